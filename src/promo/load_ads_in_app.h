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
  void ParseDataServer(const std::string& gifID1, const std::string& gifimg1);
  /// End line values 0 and 1: the same for zone AC-end (step "WaitForGetImageEnd").
  void ParseDataServerEnd(const std::string& gifID1, const std::string& gifimg1);

 private:
  void ParseDataGame();
  void ParseDataGameEnd();

  std::string linkID;
  std::string linkImg;
  std::vector<std::string> ListDatagame;
  std::vector<std::string> ListDatagameEnd;
  std::string linkIDEnd;
  std::string linkImgEnd;
  int indexGame = 0;
};

}  // namespace game
