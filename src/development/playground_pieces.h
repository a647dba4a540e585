#pragma once
// Small pieces of the Playground scene, the scene that shows what the engine can do.
#include <string>

#include "engine/world.h"

namespace game {

/// A piece to drag with the shared drag gesture. Let go, it glides home at `glideSpeed` world
/// units per second. While its area touches `lamp`, `light` shows state 1 (else 0); the first
/// touch plays `touchSound`. Carried on "Layer5", back on its own layer when let go.
class DragHomePiece : public engine::Behaviour {
  LD_BEHAVIOUR(DragHomePiece)
 public:
  float glideSpeed = 30;
  engine::Ref<engine::Collider> lamp;
  engine::Ref<engine::Animator> light;
  engine::Clip touchSound;

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;
  void onContactEnd(engine::Collider& other) override;

 private:
  engine::Vec3 home{};
  engine::Vec3 offset{};
  bool gliding = false;
  std::string restLayer = "Default";
};

/// Reached by the message "Play": plays the particle effect on its object and `sound`.
class PlayOnMessage : public engine::Behaviour {
  LD_BEHAVIOUR(PlayOnMessage)
 public:
  engine::Clip sound;
  void Play();
};

}  // namespace game
