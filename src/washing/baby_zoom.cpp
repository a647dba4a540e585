/*
 * Runs two opposite zooms on one shared object, a fixed step per frame. Each press clears the
 * other button's `onScale`, which keeps the two frame steps from working against each other.
 */
#include "washing/baby_zoom.h"

namespace game {

namespace {
// The depth scale changes by 1 per frame as well; drawings and contact areas ignore it.
constexpr engine::Vec3 kScaleStep{0.02f, 0.02f, 1};
constexpr engine::Vec3 kMoveStep{0, 0.04f, 0};
}  // namespace

// ---- ZoomInBaby ----

void ZoomInBaby::describe(engine::Describe<ZoomInBaby>& d) {
  d.field("baby", &ZoomInBaby::baby);
  d.field("zoomOut", &ZoomInBaby::zoomOut);
  d.field("onScale", &ZoomInBaby::onScale);
  d.state("translate", &ZoomInBaby::translate);
}

void ZoomInBaby::onPressed() {
  onScale = true;
  zoomOut->onScale = false;
}

void ZoomInBaby::onFrame() {
  if (!onScale) return;
  baby->setPosition(baby->position() - translate);
  baby->setLocalScale(baby->localScale() + kScaleStep);
  // Starting at scale 1 with a zero move, the limit comes after about 50 frames and 49 moves,
  // roughly 1.96 units down. The depth scale has by then grown to about 51 and is put back to 1
  // here.
  if (baby->localScale().x >= 2) {
    baby->setLocalScale({2, 2, 1});
    translate = {0, 0, 0};
  } else {
    translate = kMoveStep;
  }
}

// ---- ZoomOutBaby ----

void ZoomOutBaby::describe(engine::Describe<ZoomOutBaby>& d) {
  d.field("onScale", &ZoomOutBaby::onScale);
  d.field("baby", &ZoomOutBaby::baby);
  d.field("zoomIn", &ZoomOutBaby::zoomIn);
  d.state("translate", &ZoomOutBaby::translate);
}

void ZoomOutBaby::onPressed() {
  onScale = true;
  zoomIn->onScale = false;
}

void ZoomOutBaby::onFrame() {
  if (!onScale) return;
  baby->setLocalScale(baby->localScale() - kScaleStep);
  baby->setPosition(baby->position() + translate);
  // From a depth scale of 1 the shrinking takes it below zero on the way; this reset restores it.
  if (baby->localScale().x <= 1) {
    baby->setLocalScale({1, 1, 1});
    translate = {0, 0, 0};
  } else {
    translate = kMoveStep;
  }
}

}  // namespace game
