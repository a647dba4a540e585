#pragma once
// A piece of the hanging activity. The player drags it onto the holder (`holder`: the
// object with the scene's ClothesCollider), where it snaps into a fixed place and becomes the
// holder's only child; the tool works it; the player carries the holder to the line
// (`clothesLine`), and when the piece touches the line a hung copy (`hungCopy`) becomes the
// line's child, the holder jumps home and the piece is removed. Eight children on the line
// complete the activity.
//
// Picture numbers of the piece's own switch: 1 snapped, 2 worked, 3 ready to hang.
// `BowOnLine` is the variant for pieces held at scale 0.3; `ClothesOnLine` also switches the
// tool "Chay" and the figure off at the end.
//
// Shares the drag gesture, but moves only while the holder does not hold exactly one piece,
// starts its glide only from a release, is lifted to "Layer5" while dragged and laid on
// "Layer3" when it arrives home, and never changes its order within a layer.
#include "engine/world.h"
#include "shared/picture_switch.h"
#include "washing/clothes_collider.h"
#include "washing/move_and_touch_chay.h"

namespace game {

/// What ClothesOnLine and BowOnLine share; each names its differences in the hooks.
class LinePiece : public engine::Behaviour {
 public:
  /// Where a piece is placed on the holder (world x, y; depth 0).
  static constexpr engine::Vec3 kSnapPlace{-0.01295218f, -1.586432f, 0};
  /// A line holding more than this many children stops the hang sound and the figure's cheer.
  static constexpr int kQuietAbove = 6;
  /// A line holding this many children completes the activity.
  static constexpr int kCompleteAt = 8;

  engine::Vec3 offset{};
  engine::Vec3 home{};    ///< taken before the first frame
  float glideSpeed = 30;  ///< glide speed, world units per second
  bool gliding = false;   ///< gliding home
  bool snapped = false;   ///< snapped onto the holder
  bool onStay = false;    ///< set with snapped; nothing reads it
  engine::Ref<engine::Object> helper;
  engine::Ref<ChangeSprite> changeSprite;  ///< the piece's own picture switch
  engine::Ref<MoveAndTouchChay> tool;
  engine::Ref<engine::Object> holder;
  engine::Ref<engine::Object> clothesLine;
  engine::Ref<engine::Animator> helperAnimator;  ///< the first animator on `helper` or below
  engine::Ref<ClothesCollider> holderBehaviour;  ///< the scene's holder behaviour, found by type
  engine::Template hungCopy;
  engine::Clip pressSound;
  engine::Clip placeSound;  ///< snapping and hanging
  engine::Ref<engine::Particles> particle1;
  engine::Ref<engine::Particles> particle2;

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;
  void onContactEnd(engine::Collider& other) override;

 protected:
  /// Fields in their order; `Leaf` is the registered class.
  template <class Leaf>
  static void describeShared(engine::Describe<Leaf>& d);

  /// Before the first frame, step 4: where the figure starts.
  virtual engine::Vec2 figureStart() const = 0;
  /// Before the first frame, step 5.
  virtual void findExtras() {}
  /// When pressed, step 1.
  virtual void logPress() {}
  /// When pressed, step 4: the holder's picture switch becomes 3 only from 2, or always.
  virtual bool readyOnlyFromWorked() const = 0;
  /// Snap, step 3: the scale on the holder.
  virtual engine::Vec3 heldScale() const = 0;
  /// Hang, step 4, after the particle effects.
  virtual void switchOffAtEnd() {}

  bool holderHoldsOne() const { return holder->childCount() == 1; }
  /// The holder's picture switch: the first on the holder or below it (the held piece's).
  ChangeSprite& holderPictures() const;

 private:
  void snap();
  void hang();
};

class ClothesOnLine : public LinePiece {
  LD_BEHAVIOUR(ClothesOnLine)
 public:
  engine::Ref<engine::Object> toolObject;  ///< the scene object "Chay"

 protected:
  engine::Vec2 figureStart() const override { return {0.5f, -0.5f}; }
  void findExtras() override;
  void logPress() override;
  bool readyOnlyFromWorked() const override { return true; }
  engine::Vec3 heldScale() const override { return {1, 1, 1}; }
  void switchOffAtEnd() override;
};

class BowOnLine : public LinePiece {
  LD_BEHAVIOUR(BowOnLine)
 protected:
  engine::Vec2 figureStart() const override { return {0, -1}; }
  bool readyOnlyFromWorked() const override { return false; }
  engine::Vec3 heldScale() const override { return {0.3f, 0.3f, 1}; }
};

}  // namespace game
