#pragma once
// The quit dialog (the scene object "DialogQuit"): leave or stay, and when there is a
// connection also the game's own store page (to rate it) and two tiles with games of zone B
// of the promotion catalogue. And MoreGame, a button that opens the store page of the
// maker's games.
#include <optional>
#include <string>

#include "engine/world.h"

namespace game {

using engine::Object;
using engine::Ref;

class TestConnect;

/// Two layouts: with promotion (promotionBackground, rateButton, tileFrames, promotionNo,
/// promotionYes, tile1, tile2) and without (plainBackground, plainNo, plainYes). The layout is
/// decided when the dialog is created and at every opening; the connection is not watched
/// while it is open. The scene's FullScreen holds the game stop while the dialog is open;
/// however the dialog closes (its continue control, a no button, leaving with its scene),
/// that hold goes with it.
class DialogQuit : public engine::Behaviour {
  LD_BEHAVIOUR(DialogQuit)
 public:
  static constexpr const char* kStopHolder = "quit dialog";
  struct ClassWide {
    /// The game's own store identifier, from the deployment setting "gameStoreId".
    std::optional<std::string> myURL;
  };
  Ref<Object> rateButton;
  Ref<Object> promotionBackground, plainBackground;
  Ref<Object> tileFrames;
  Ref<Object> promotionNo, plainNo;
  Ref<Object> promotionYes, plainYes;
  Ref<Object> tile1, tile2;

  void onCreated() override;
  void onActivated() override;
  void onDeactivated() override;
  /// Releases the dialog's hold on the game stop and quits the app.
  void QuitGame();
  /// Releases the dialog's hold on the game stop, shows the banner where the scene's
  /// FullScreen enables it, closes.
  void ContinueGame();
  /// Opens the game's own store details page.
  void MoreGame();
  /// The layout without promotion; tile1 and tile2 stay as they are.
  void layoutWithoutPromotion();

  /// myURL, read from the deployment the first time it is needed.
  static const std::string& storeId(engine::World& world);


 private:
  void layoutWithPromotion();
  Ref<TestConnect> probe;
};

/// One of the dialog's two zone B tiles. It changes only when the dialog calls it; a press
/// (while its contact area is enabled) opens the store details page of `shownStoreId`.
class AppInAppAdsZoneB : public engine::Behaviour {
  LD_BEHAVIOUR(AppInAppAdsZoneB)
 public:
  std::string shownStoreId;

  void onCreated() override;
  void onPressed() override;
  /// Picks a zone B entry and shows it; without one (or without connection) the dialog
  /// switches to its layout without promotion.
  void ShowAds();
  /// Hides the drawing and disables the contact area.
  void hideTile();

 private:
  void fetchMissing();
  Ref<engine::SpriteDrawing> drawing;
  Ref<engine::Collider> tapArea;
  Ref<TestConnect> probe;
};

/// Opens `myURL` (by default the deployment's "storeGamesPage") when pressed.
class MoreGame : public engine::Behaviour {
  LD_BEHAVIOUR(MoreGame)
 public:
  std::optional<std::string> myURL;
  void onCreated() override;
  void onPressed() override;
};

/// "market://details?id=" + a store identifier.
std::string storeDetailsLink(const std::string& storeId);

}  // namespace game
