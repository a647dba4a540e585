#pragma once
// The baby zoom: two buttons that grow the `baby` from scale 1 to 2 while moving it down,
// and shrink it back while moving it up, a little in every frame (about 50 frames). Each
// button names the other; a press starts its own zoom and stops the other's.
//
// The move of a frame is the one chosen at the end of the frame before, so the first frame
// of a zoom moves by what the button's own `translate` held (0.04 after an interrupted zoom).
// A zoom never ends by itself: at the limit each frame re-applies the change and the limit.
#include "engine/world.h"

namespace game {

class ZoomOutBaby;

class ZoomInBaby : public engine::Behaviour {
  LD_BEHAVIOUR(ZoomInBaby)
 public:
  engine::Ref<engine::Object> baby;
  engine::Ref<ZoomOutBaby> zoomOut;
  bool onScale = false;
  engine::Vec3 translate{0, 0, 0};  ///< world units, applied (subtracted) in the next frame
  void onPressed() override;
  void onFrame() override;
};

class ZoomOutBaby : public engine::Behaviour {
  LD_BEHAVIOUR(ZoomOutBaby)
 public:
  bool onScale = false;
  engine::Ref<engine::Object> baby;
  engine::Ref<ZoomInBaby> zoomIn;
  engine::Vec3 translate{0, 0, 0};  ///< world units, applied (added) in the next frame
  void onPressed() override;
  void onFrame() override;
};

}  // namespace game
