#pragma once
// Fills zones AC and AC-end of the catalogue from the promotion values of the two
// configuration lines: one picture per line, stored with its identifier text in slot 0.
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

class LoadAdsInApp : public engine::Behaviour {
  LD_BEHAVIOUR(LoadAdsInApp)
 public:
  void onCreated() override;

  /// Start line values 5 and 6: sizes zone AC with two slots and downloads the picture
  /// (step "WaitForGetImage"). Returns at once.
  void ParseDataServer(const std::string& id, const std::string& picture);
  /// End line values 0 and 1: the same for zone AC-end (step "WaitForGetImageEnd").
  void ParseDataServerEnd(const std::string& id, const std::string& picture);

 private:
  void ParseDataGame();
  void ParseDataGameEnd();

  std::string storeId;
  std::string pictureUrl;
  std::vector<std::string> entries;
  std::vector<std::string> endEntries;
  std::string endStoreId;
  std::string endPictureUrl;
  int nextEntry = 0;
};

}  // namespace game
