// The fields of every built-in component: the keys a scene file sets (with their kinds and
// defaults, which are the members' own), the own state a dump shows, and the loader's last
// steps. The scene loader, the copier, the dump and the content check read these tables and
// nothing else; docs/scene-format.md lists the same keys for content writers.
#include <algorithm>
#include <string>

#include "engine/components.h"
#include "engine/registry.h"

namespace engine {

// ---- Kinds only built-ins use --------------------------------------------------------------

/// Clips by the animator's state: {"0": clip, "1": clip, "default": clip}; "default" is kept
/// under -1 and plays for a state without a clip of its own.
template <>
struct FieldTraits<std::map<int, AnimationClip>> {
  // Built on first use from AnimationClip::describe() and shared by load() and dump(), so the keys
  // read and the keys written come from one list.
  static const std::vector<FieldOf<AnimationClip>>& clipFields() {
    static const std::vector<FieldOf<AnimationClip>> fields = [] {
      std::vector<FieldOf<AnimationClip>> f;
      FieldTable<AnimationClip, AnimationClip> d(f);
      AnimationClip::describe(d);
      return f;
    }();
    return fields;
  }
  // Entries are merged into `v`: a state named in the file replaces the clip held under it, and
  // states the file leaves out keep theirs. An error part way leaves the clips already stored in
  // place.
  static void load(std::map<int, AnimationClip>& v, const JNode& n, LoadContext& c) {
    if (!n.isObject()) fieldTypeError(n, "an object of clips by state (\"0\", \"1\", \"default\")");
    for (auto& [key, clipNode] : n.members) {
      int state = -1;
      if (key != "default") {
        try {
          std::size_t used = 0;
          state = std::stoi(key, &used);
          // std::stoi stops at the first character it cannot use, so "1x" would pass as 1; `used`
          // is then 1 against a size of 2 and the key is refused. The throw lands in the catch
          // below, together with stoi's own for text without a number or beyond int's range, so
          // all of them give one message with the clip's line.
          if (used != key.size()) throw std::invalid_argument(key);
        } catch (...) {
          throw LoadError(clipNode.line, "clip key \"" + key + "\" is not a state number or \"default\"");
        }
      }
      if (!clipNode.isObject()) fieldTypeError(clipNode, "a clip object");
      AnimationClip clip;
      // The clip starts fresh, so a key the file omits leaves the member's own default and not a
      // value from a clip loaded before it.
      loadFields(clip, clipNode, clipFields(), "An animation clip", "clip", c);
      v[state] = std::move(clip);
    }
  }
  static json dump(const std::map<int, AnimationClip>& v) {
    json j = json::object();
    // State -1 goes back to "default", so the dumped keys have the form load() takes.
    for (const auto& [state, clip] : v) j[state == -1 ? "default" : std::to_string(state)] = dumpFields(clip, clipFields());
    return j;
  }
};

void AnimationClip::describe(FieldTable<AnimationClip, AnimationClip>& d) {
  d.field("frames", &AnimationClip::frames);
  d.field("fps", &AnimationClip::fps);
  d.field("loop", &AnimationClip::loop);
  d.field("spin", &AnimationClip::spinDegPerSecond);
  // One key covers two members here and in the next two lines. Animator::advance() leaves the
  // motion out when its amplitude is 0 or its period is not positive.
  d.pair("bob", &AnimationClip::bobAmplitude, &AnimationClip::bobPeriod);
  d.pair("pulse", &AnimationClip::pulseAmplitude, &AnimationClip::pulsePeriod);
  d.pair("swing", &AnimationClip::swingDegrees, &AnimationClip::swingPeriod);
  d.field("offset", &AnimationClip::offset);
  d.field("scale", &AnimationClip::scale);
  d.field("hidden", &AnimationClip::hidden);
  d.field("alpha", &AnimationClip::alpha);
}

// ---- The tables ----------------------------------------------------------------------------

void SpriteDrawing::describe(Describe<SpriteDrawing>& d) {
  // An Animator on the same object writes its current frame into this very member, so while it
  // plays a clip with frames, the field holds that frame and not the picture the file set.
  d.field("image", &SpriteDrawing::sprite);
  d.field("layer", &SpriteDrawing::layer);
  d.field("order", &SpriteDrawing::order);
  d.field("enabled", &SpriteDrawing::enabled);
  d.field("tint", &SpriteDrawing::tint);
}

void Animator::describe(Describe<Animator>& d) {
  d.field("state", &Animator::state);
  d.field("enabled", &Animator::enabled);
  d.field("speed", &Animator::speed);
  d.field("clips", &Animator::clips);
}

void Collider::describe(Describe<Collider>& d) {
  d.choice("shape", &Collider::shape, {{"box", Shape::Box}, {"circle", Shape::Circle}});
  // The box tests use `size` and the circle tests `radius`; the one that does not fit the chosen
  // shape has no effect on them.
  d.field("size", &Collider::size);
  d.field("radius", &Collider::radius);
  d.field("offset", &Collider::offset);
  d.field("trigger", &Collider::trigger);
  d.field("enabled", &Collider::enabled);
}

void SoundSource::describe(Describe<SoundSource>& d) {
  d.field("clip", &SoundSource::clip);
  d.field("volume", &SoundSource::volume);
  d.field("loop", &SoundSource::loop);
  d.field("playOnAwake", &SoundSource::playOnAwake);
  // Does not go through SoundSource::isPlaying(), which asks the audio device whether the voice
  // still sounds.
  d.state("playing", [](const SoundSource& s) { return s.playRequested() && !s.paused(); });
  d.state("paused", [](const SoundSource& s) { return s.paused(); });
}

void Particles::describe(Describe<Particles>& d) {
  d.field("sprites", &Particles::sprites);
  d.field("rate", &Particles::rate);
  d.field("burst", &Particles::burst);
  d.field("duration", &Particles::duration);
  d.field("loop", &Particles::loop);
  // For life, speed and angle the order of the two bounds does not matter: Particles::spawn()
  // sorts them before drawing, so 3 and 1 give the same range as 1 and 3.
  d.pair("life", &Particles::lifeMin, &Particles::lifeMax);
  d.pair("speed", &Particles::speedMin, &Particles::speedMax);
  d.pair("angle", &Particles::angleMin, &Particles::angleMax);
  d.field("gravity", &Particles::gravity);
  // Not a range like the pairs above: spawn() draws no random value between these two.
  d.pair("size", &Particles::sizeStart, &Particles::sizeEnd);
  d.field("spin", &Particles::spin);
  d.field("radius", &Particles::spawnRadius);
  d.field("fade", &Particles::fade);
  d.field("max", &Particles::maxParticles);
  d.field("playOnAwake", &Particles::playOnAwake);
  d.field("layer", &Particles::layer);
  d.field("order", &Particles::order);
  d.state("playing", [](const Particles& p) { return p.isPlaying(); });
  d.state("particles", [](const Particles& p) { return p.particles().size(); });
  // Each emitter of a scene gets a random sequence of its own; a copy goes on with its
  // source's.
  d.afterLoad([](Particles& p, LoadContext& c) {
    // A file's 20000 becomes 5000, and -3 becomes 0, at which spawn() adds nothing.
    p.maxParticles = std::clamp(p.maxParticles, 0, 5000);
    p.seed(c.seed());
  });
  d.copiedState(&Particles::rng_);
}

void Camera::describe(Describe<Camera>& d) {
  // Together with `aspect` this sets the world area in view: 5 with an aspect of 1.5 shows 15 by
  // 10 units. Camera::worldToScreen() divides by both, so neither may be 0.
  d.field("halfHeight", &Camera::halfHeight);
  d.field("aspect", &Camera::aspect);
  d.field("main", &Camera::main);
  d.field("background", &Camera::background);
}

void TextLabel::describe(Describe<TextLabel>& d) {
  d.field("text", &TextLabel::text);
  d.field("size", &TextLabel::size);
  d.field("color", &TextLabel::color);
  d.field("outline", &TextLabel::outline);
  d.field("layer", &TextLabel::layer);
  d.field("order", &TextLabel::order);
  d.field("enabled", &TextLabel::enabled);
  d.field("anchor", &TextLabel::anchor);
}

void ScreenText::describe(Describe<ScreenText>& d) {
  d.field("text", &ScreenText::text);
  d.field("fontSize", &ScreenText::fontSize);
  d.field("position", &ScreenText::position);
  d.field("color", &ScreenText::color);
  d.field("outline", &ScreenText::outline);
  d.field("anchor", &ScreenText::anchor);
  d.field("enabled", &ScreenText::enabled);
}

void HitTester::describe(Describe<HitTester>& d) {
  d.choice("blocking", &HitTester::blocking, {{"none", None}, {"flat", Flat}, {"solid", Solid}, {"all", All}});
}

// No keys to set: the component's one piece of state shown, raisedAt_, is taken from the world's
// ids on activation.
void OnTop::describe(Describe<OnTop>&) {}

void Control::describe(Describe<Control>& d) {
  d.field("target", &Control::target);
  // A control that does nothing on a click says so with null, and Control::onClicked() then
  // returns early. receiver() makes the same choice of object as onClicked() does, so the two must
  // change together.
  d.field("operation", &Control::operation, required("null for one that only takes taps"),
          operationOn(&Control::receiver, &Control::argument));
  d.field("argument", &Control::argument);
  d.field("enabled", &Control::enabled);
}

// ---- The types -----------------------------------------------------------------------------

const ComponentType* SpriteDrawing::type() const { return &builtInType<SpriteDrawing>(); }
// The same builtInType entries make up builtInTypes() below; a new built-in component needs both
// its override here and a place in that list.
const ComponentType* Animator::type() const { return &builtInType<Animator>(); }
const ComponentType* Collider::type() const { return &builtInType<Collider>(); }
const ComponentType* SoundSource::type() const { return &builtInType<SoundSource>(); }
const ComponentType* Particles::type() const { return &builtInType<Particles>(); }
const ComponentType* Camera::type() const { return &builtInType<Camera>(); }
const ComponentType* TextLabel::type() const { return &builtInType<TextLabel>(); }
const ComponentType* ScreenText::type() const { return &builtInType<ScreenText>(); }
const ComponentType* HitTester::type() const { return &builtInType<HitTester>(); }
const ComponentType* OnTop::type() const { return &builtInType<OnTop>(); }
const ComponentType* Control::type() const { return &builtInType<Control>(); }

// The list is made once and holds plain pointers to the types' tables, which it does not own.
const std::vector<const ComponentType*>& builtInTypes() {
  static const std::vector<const ComponentType*> all = {
      &builtInType<SpriteDrawing>(), &builtInType<Animator>(),   &builtInType<Collider>(),
      &builtInType<SoundSource>(),   &builtInType<Particles>(),  &builtInType<Camera>(),
      &builtInType<TextLabel>(),     &builtInType<ScreenText>(), &builtInType<HitTester>(),
      &builtInType<OnTop>(),         &builtInType<Control>()};
  return all;
}

}  // namespace engine
