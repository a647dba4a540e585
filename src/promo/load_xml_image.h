#pragma once
// The two full-screen promotions: LoadXmlImage (on the service object "LoadAdsApp")
// downloads each picture when its configuration line names it; XmlImage is the popup placed
// in a scene, which decides when created whether it shows its promotion or hides itself.
#include <string>

#include "engine/world.h"
#include "services/test_connect.h"

namespace game {

class LoadXmlImage : public engine::Behaviour {
  LD_BEHAVIOUR(LoadXmlImage)
 public:
  std::string firstStoreId;      ///< store identifier of the first promotion
  engine::Sprite firstPicture;   ///< its picture; empty until downloaded
  engine::Sprite secondPicture;  ///< picture of the second promotion
  std::string secondStoreId;     ///< store identifier of the second promotion

  void onCreated() override;
  /// Start line values 8 and 7: stores the identifier and downloads the picture (step
  /// "WaitForGetImage"). Returns at once.
  void ParseDataServer(const std::string& parsedImageLink, const std::string& idTogo);
  /// End line values 3 and 2: the same for the second promotion ("WaitForGetImageEnd").
  void ParseDataServerEnd(const std::string& parsedImageLink, const std::string& idTogo);
};

class XmlImage : public engine::Behaviour {
  LD_BEHAVIOUR(XmlImage)
 public:
  engine::Ref<engine::SpriteDrawing> drawing;  ///< where the picture shows
  bool isFirst = false;  ///< set: the first promotion; clear: the second

  void onCreated() override;
  /// Removes the popup and opens the promoted game's store details page, when the popup's
  /// promotion has a picture and an identifier; otherwise nothing.
  void gotoLink();
  /// Removes the popup's own object.
  void DestroyXmlImage();

 private:
  bool hasPromotion() const;
  engine::Ref<TestConnect> probe;
  engine::Ref<LoadXmlImage> loader;
};

}  // namespace game
