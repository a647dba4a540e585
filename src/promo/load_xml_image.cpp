#include "promo/load_xml_image.h"

#include "engine/downloads.h"
#include "promo/app_in_app_ads.h"
#include "promo/runtime_picture.h"

namespace game {

// ---- LoadXmlImage ----

void LoadXmlImage::describe(engine::Describe<LoadXmlImage>& d) {
  d.field("GooglePlayId", &LoadXmlImage::firstStoreId);
  d.field("mySprite", &LoadXmlImage::firstPicture);
  d.field("mySpriteEnd", &LoadXmlImage::secondPicture);
  d.field("GooglePlayIdEnd", &LoadXmlImage::secondStoreId);
}

// Popups in later scenes read these fields, so the object must outlive the scene that created it.
void LoadXmlImage::onCreated() { world().keepAcrossScenes(self()); }

void LoadXmlImage::ParseDataServer(const std::string& parsedImageLink, const std::string& idTogo) {
  firstStoreId = idTogo;
  downloadImage(parsedImageLink, "WaitForGetImage", [this](const engine::DownloadResult& r) {
    if (r.ok && r.image) firstPicture = engine::Sprite::fromImage(r.image);
  });
}

void LoadXmlImage::ParseDataServerEnd(const std::string& parsedImageLink, const std::string& idTogo) {
  secondStoreId = idTogo;
  downloadImage(parsedImageLink, "WaitForGetImageEnd", [this](const engine::DownloadResult& r) {
    if (r.ok && r.image) secondPicture = engine::Sprite::fromImage(r.image);
  });
}

// ---- XmlImage ----

void XmlImage::describe(engine::Describe<XmlImage>& d) {
  d.field("myXmlImage", &XmlImage::drawing);
  d.field("isFirst", &XmlImage::isFirst);
  d.state("Testconnect", &XmlImage::probe);
  d.state("loadXmlImage", &XmlImage::loader);
  d.op("gotoLink", &XmlImage::gotoLink);
  d.op("DestroyXmlImage", &XmlImage::DestroyXmlImage);
}

void XmlImage::onCreated() {
  engine::Ref<engine::Object> service = world().find("LoadAdsApp");
  loader = service->get<LoadXmlImage>();
  probe = service->get<TestConnect>();
  bool reachable = probe->InternetConnect();
  if (!reachable || !probe->Connected) self().setActive(false);
  if (probe->Connected) {
    if (!hasPromotion()) {
      self().setActive(false);
    } else {
      drawing->sprite = isFirst ? loader->firstPicture : loader->secondPicture;
    }
  }
}

bool XmlImage::hasPromotion() const {
  const engine::Sprite& picture = isFirst ? loader->firstPicture : loader->secondPicture;
  const std::string& id = isFirst ? loader->firstStoreId : loader->secondStoreId;
  return !picture.empty() && !id.empty();
}

void XmlImage::gotoLink() {
  if (!hasPromotion()) return;
  self().remove();
  world().device().openLink(marketDetailsLink(isFirst ? loader->firstStoreId : loader->secondStoreId));
}

void XmlImage::DestroyXmlImage() { self().remove(); }

}  // namespace game
