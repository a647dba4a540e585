#pragma once
// The promotion catalogue: zones of promoted games, each an array of slots that a downloader
// sizes once and pushes into as pictures arrive, and that the tiles read.
//   zone AC      filled from the start line, shown by tiles with isFirst set
//   zone AC-end  filled from the end line, shown by the other tiles
//   zone B       filled from the zone B document, shown by the quit dialog's two tiles
// A class-wide value of the run (engine/class_values.h): AppInAppGetter::of(world), kept
// across scenes, fresh in a new world. The frame thread is the only user.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/device.h"

namespace engine {
class Registry;
class World;
}  // namespace engine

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

/// One zone of the catalogue.
class PromotionZone {
 public:
  /// `name` says which zone in diagnostics ("AC-end").
  explicit PromotionZone(const char* name) : name_(name) {}

  /// The zone gets `length` empty slots (a fresh array; none for a length below 1); its fill
  /// count stays.
  void SetLength(int newLength);
  /// Puts a new entry in the next slot; when the zone is full, the count goes back to 0 and
  /// the entry replaces slot 0 without advancing the count. An unsized zone drops the entry
  /// (one diagnostic line).
  void Push(const std::string& IdApp, const engine::Sprite& imgAds);
  /// Slot `index` (possibly still empty), or null when the index lies outside the zone's
  /// length or its slots.
  GameSlot At(int index) const;

  int length = 0;               ///< the length last set
  std::vector<GameSlot> games;  ///< the slots
  int pushed = 0;               ///< the fill count: entries pushed since the last wrap

 private:
  const char* name_;
};

class AppInAppGetter {
 public:
  /// A zone B pick is one of its first four slots ...
  static constexpr int kZoneBPickSlots = 4;
  /// ... and the second pick of a pair, when it repeats the first, is drawn again from the
  /// first three.
  static constexpr int kZoneBRepickSlots = 3;

  PromotionZone zoneAC{"AC"};
  PromotionZone zoneACEnd{"AC-end"};
  PromotionZone zoneB{"B"};

  /// The run's catalogue.
  static AppInAppGetter& of(engine::World& world);

  /// Slot 0 (possibly still empty), or null when the zone has no slots.
  GameSlot GetGame_ZoneAC() const { return zoneAC.At(0); }
  GameSlot GetGame_ZoneACEnd() const { return zoneACEnd.At(0); }

  /// A random slot of zone B, picked in pairs: the second pick of a pair never equals the
  /// first (when it does, it is drawn again). Null when zone B has no slots, or the slot is
  /// empty or beyond the zone's length. Pass the world's random source.
  GameSlot GetGame_ZoneB(engine::Random& random);
  /// The same with `draw(lo, hi)` giving a uniform integer in [lo, hi).
  GameSlot GetGame_ZoneB(const std::function<int(int, int)>& draw);

  /// Declares the catalogue's values for dumps ("AppInAppGetter.LengthZoneB").
  static void registerValues(engine::Registry& r);

 private:
  int indexGame_ZoneB = 0;  ///< the last zone B pick
  int checkForReapeat = 0;  ///< picks of the pair so far: the second is drawn against the first
  int prevZoneUsed = 0;     ///< the first pick of the pair
};

}  // namespace game
