#pragma once
// The promotion catalogue: process-wide zones of promoted games, each an array of slots that
// a downloader sizes once and pushes into as pictures arrive, and that the tiles read.
//   zone AC      filled from the start line, shown by tiles with isFirst set
//   zone AC-end  filled from the end line, shown by the other tiles
//   zone B       filled from the zone B document, shown by the quit dialog's two tiles
// Everything is class-wide; the frame thread is the only user.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/device.h"

namespace engine {
class Registry;
}

namespace game {

/// One catalogue entry: a store identifier text and its picture (empty Sprite: none).
class GameInit {
 public:
  /// Zone B: one store identifier. Zones AC and AC-end: the four identifiers of the picture's
  /// quarters joined by "," (empty when the picture failed to download).
  std::string link;
  engine::Sprite imgShow;

  GameInit() = default;
  GameInit(std::string linkNew, engine::Sprite sprite) : link(std::move(linkNew)), imgShow(std::move(sprite)) {}

  const std::string& GetLink() const { return link; }
  const engine::Sprite& GetImage() const { return imgShow; }
  void SetLink(std::string linkNew) { link = std::move(linkNew); }
  void SetImage(engine::Sprite sprite) { imgShow = std::move(sprite); }
};

/// A slot: an entry, or null while empty.
using GameSlot = std::shared_ptr<GameInit>;

class AppInAppGetter {
 public:
  static std::vector<GameSlot> games_zoneAC;
  static std::vector<GameSlot> games_zoneB;
  static std::vector<GameSlot> games_zoneACEnd;
  static int LengthZoneAC;
  static int LengthZoneB;
  static int LengthZoneACEnd;

  /// The zone gets `length` empty slots (a fresh array); its fill count stays.
  static void SetLengthGameZoneAC(int length);
  static void SetLengthGameZoneACEnd(int length);
  static void SetLengthGameZoneB(int length);

  /// Puts a new entry in the next slot; when the zone is full, the count goes back to 0 and
  /// the entry replaces slot 0 without advancing the count.
  static void PushGame_ZoneAC(const std::string& IdApp, const engine::Sprite& imgAds);
  static void PushGame_ZoneACEnd(const std::string& IdApp, const engine::Sprite& imgAds);
  static void PushGame_ZoneB(const std::string& IdApp, const engine::Sprite& imgAds);

  /// Slot 0 (possibly still empty), or null when the zone has no slots.
  static GameSlot GetGame_ZoneAC();
  static GameSlot GetGame_ZoneACEnd();

  /// A random slot of zone B, picked in pairs: the second pick of a pair never equals the
  /// first (when it does, it is drawn again from 0..2). Null when zone B has no slots, or the
  /// slot is empty or beyond the zone's length. Pass the world's random source.
  static GameSlot GetGame_ZoneB(engine::Random& random);
  /// The same with `draw(lo, hi)` giving a uniform integer in [lo, hi).
  static GameSlot GetGame_ZoneB(const std::function<int(int, int)>& draw);

  /// Registers the class-wide values (dumps show them; reset restores the start of a run).
  static void registerValues(engine::Registry& r);
  /// Back to the start of a run: every zone unsized, every count 0.
  static void reset();

 private:
  static int CountGameIDPush_ZoneAC;
  static int CountGameIDPush_ZoneACEnd;
  static int CountGameIDPush_ZoneB;
  static int indexGame_ZoneB;
  static int checkForReapeat;
  static int prevZoneUsed;
};

}  // namespace game
