#pragma once
// Fills zone B of the catalogue from a small XML document of its own (under 1000
// characters): the root's first child lists store identifiers joined by ",", the second names
// one picture of four quarters (upper left, upper right, lower left, lower right), one per
// identifier in list order; "NONE" means no picture.
#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

class LoadAdsInApp_ZoneB : public engine::Behaviour {
  LD_BEHAVIOUR(LoadAdsInApp_ZoneB)
 public:
  std::string LinkServer;  ///< address of the zone B document

  void onCreated() override;
  void onFirstFrame() override;

  /// Downloads the document (step "WaitForRequestData").
  void RequestFromServer();
  /// Reads the document, sizes zone B and starts the picture.
  void ParseDataServer(const std::string& data);
  /// Stores the next identifier; `pictureUrl` is the picture address for the first one and "NONE"
  /// for the others (no new download).
  void ParseDataGame(const std::string& pictureUrl);
  /// Pushes the current identifier with its quarter and moves on.
  void setImage();

 private:
  std::string document;
  std::optional<std::vector<engine::Sprite>> mSprites;  ///< the four quarters, once cut
  std::string storeId;
  std::vector<std::string> entries;
  int nextEntry = 0;
};

}  // namespace game
