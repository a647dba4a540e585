#include "backend/test_ads/ad_overlay.h"

#include "engine/overlay_picture.h"
#include "engine/view_fit.h"

namespace engine::test_ads {
namespace {

/// A rectangle of the view (fractions from its upper left corner) in the camera's world
/// coordinates.
struct Placement {
  Vec2 centre, size;
};

Placement place(const CameraView& cam, float fx, float fy, float fw, float fh) {
  float width = 2 * cam.halfHeight * cam.aspect, height = 2 * cam.halfHeight;
  float left = cam.centre.x - width / 2, top = cam.centre.y + height / 2;
  return {{left + (fx + fw / 2) * width, top - (fy + fh / 2) * height}, {fw * width, fh * height}};
}

void sprite(DrawList& list, const Content& content, const char* path, const Placement& p, Color tint = {}) {
  appendPicture(list, content, path, p.centre, p.size, tint);
}

void label(DrawList& list, const std::string& text, float fx, float fy, float px) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.text.text = text;
  item.text.screenSpace = true;
  item.text.position = {fx, 1 - fy};  // screen texts count from the lower left
  item.text.size = px;
  item.text.color = {1, 1, 1, 1};
  item.text.outline = {0.23f, 0.2f, 0.33f, 1};
  list.items.push_back(std::move(item));
}

}  // namespace

void appendAdOverlay(DrawList& list, const TestAdsView& view, int w, int h, const Content& content) {
  // Both follow the view: its height sizes the banner strip and the labels. The
  // interstitial's backdrop spans the view, so the bands continue it and nothing of the game
  // shows beside the advert.
  const float viewHeight = fitView(w, h, list.camera.aspect).height;
  if (view.interstitialVisible) {
    sprite(list, content, AdOverlayPictures::kBackdrop, place(list.camera, 0, 0, 1, 1), {0.16f, 0.13f, 0.26f, 1});
    sprite(list, content, AdOverlayPictures::kInterstitial, place(list.camera, 0.08f, 0.1f, 0.84f, 0.8f));
    label(list, view.label + " - " + view.interstitialCreative, 0.5f, 0.05f, viewHeight * 0.04f);
    const auto& c = view.closeButton;
    sprite(list, content, AdOverlayPictures::kClose, place(list.camera, c.x, c.y, c.w, c.h));
    return;
  }
  if (view.bannerVisible && viewHeight >= 1) {
    const int viewPixels = static_cast<int>(viewHeight + 0.5f);
    float fh = float(TestAdsView::bannerHeight(viewPixels)) / float(viewPixels);
    sprite(list, content, AdOverlayPictures::kBanner, place(list.camera, 0, 0, 1, fh));
    label(list, view.label, 0.06f, fh / 2, viewHeight * fh * 0.35f);
  }
}

}  // namespace engine::test_ads
