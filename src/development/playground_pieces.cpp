/*
 * A draggable piece is moved by the shared drag helper, with `offset`, `gliding` and `home`
 * carrying the gesture from one event to the next. Release only sets a flag; the frame handler
 * then does the gliding. A second, independent piece plays a sound and a particle burst on
 * request.
 */
#include "development/playground_pieces.h"

#include "shared/drag_gesture.h"

namespace game {

// ---- DragHomePiece ----

void DragHomePiece::describe(engine::Describe<DragHomePiece>& d) {
  d.field("comeBack", &DragHomePiece::glideSpeed);
  d.field("lamp", &DragHomePiece::lamp);
  d.field("light", &DragHomePiece::light);
  d.field("touchSound", &DragHomePiece::touchSound);
  d.state("home", &DragHomePiece::home);
  d.state("offset", &DragHomePiece::offset);
  d.state("checkMove", &DragHomePiece::gliding);
  d.state("restLayer", &DragHomePiece::restLayer);
}

void DragHomePiece::onFirstFrame() {
  // Home and layer are read from the object as the scene placed it, so moving it in the scene also
  // moves its glide target.
  home = self().position();
  restLayer = self().get<engine::SpriteDrawing>("sprite drawing")->layer;
}

void DragHomePiece::onFrame() {
  // A true result ends the glide, and later frames leave the piece alone until the next release.
  if (gliding && DragGesture::glide(self(), home, glideSpeed)) gliding = false;
}

void DragHomePiece::onPressed() {
  DragGesture::press(self(), offset, gliding);
  DragGesture::drawOn(self(), "Layer5");
}

void DragHomePiece::onDragged() { DragGesture::follow(self(), offset); }

void DragHomePiece::onReleased() {
  gliding = true;
  DragGesture::drawOn(self(), restLayer);
}

void DragHomePiece::onContactBegin(engine::Collider& other) {
  if (!lamp.is(&other)) return;
  light->setState(1);
  // Nothing remembers earlier touches, so leaving the lamp and touching it again replays the
  // sound.
  world().playClipAt(touchSound, self().position());
}

void DragHomePiece::onContactEnd(engine::Collider& other) {
  if (lamp.is(&other)) light->setState(0);
}

// ---- PlayOnMessage ----

void PlayOnMessage::describe(engine::Describe<PlayOnMessage>& d) {
  d.field("sound", &PlayOnMessage::sound);
  d.op("Play", &PlayOnMessage::Play);
}

void PlayOnMessage::Play() {
  world().playClipAt(sound, self().position());
  engine::Particles& effect = self().get<engine::Particles>("particle effect").require();
  effect.stop();  // a new play restarts the burst
  effect.play();
}

}  // namespace game
