#include "promo/load_xml_image.h"

#include "engine/downloads.h"
#include "promo/app_in_app_ads.h"
#include "promo/runtime_picture.h"

namespace game {

// ---- LoadXmlImage ----

void LoadXmlImage::describe(engine::Describe<LoadXmlImage>& d) {
  d.field("GooglePlayId", &LoadXmlImage::GooglePlayId);
  d.field("mySprite", &LoadXmlImage::mySprite);
  d.field("mySpriteEnd", &LoadXmlImage::mySpriteEnd);
  d.field("GooglePlayIdEnd", &LoadXmlImage::GooglePlayIdEnd);
}

void LoadXmlImage::onCreated() { world().keepAcrossScenes(self()); }

void LoadXmlImage::ParseDataServer(const std::string& parsedImageLink, const std::string& idTogo) {
  GooglePlayId = idTogo;
  downloadImage(parsedImageLink, "WaitForGetImage", [this](const engine::DownloadResult& r) {
    if (r.ok && r.image) mySprite = engine::Sprite::fromImage(r.image);
  });
}

void LoadXmlImage::ParseDataServerEnd(const std::string& parsedImageLink, const std::string& idTogo) {
  GooglePlayIdEnd = idTogo;
  downloadImage(parsedImageLink, "WaitForGetImageEnd", [this](const engine::DownloadResult& r) {
    if (r.ok && r.image) mySpriteEnd = engine::Sprite::fromImage(r.image);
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
      drawing->sprite = isFirst ? loader->mySprite : loader->mySpriteEnd;
    }
  }
}

bool XmlImage::hasPromotion() const {
  const engine::Sprite& picture = isFirst ? loader->mySprite : loader->mySpriteEnd;
  const std::string& id = isFirst ? loader->GooglePlayId : loader->GooglePlayIdEnd;
  return !picture.empty() && !id.empty();
}

void XmlImage::gotoLink() {
  if (!hasPromotion()) return;
  self().remove();
  world().device().openLink(marketDetailsLink(isFirst ? loader->GooglePlayId : loader->GooglePlayIdEnd));
}

void XmlImage::DestroyXmlImage() { self().remove(); }

}  // namespace game
