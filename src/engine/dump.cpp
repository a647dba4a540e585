#include "engine/dump.h"

#include "engine/settings_store.h"
#include "engine/utf8.h"
#include "engine/world.h"

namespace engine {
namespace {

// Fields keep downloaded text as it came (a zone B document, a configuration line: any bytes
// a server sends), and JSON holds UTF-8 only: every text, keys included, is made valid.
void makeValidUtf8(json& j) {
  if (j.is_string()) {
    auto& text = j.get_ref<std::string&>();
    if (!validUtf8(text)) text = utf8Escaped(text);
  } else if (j.is_array()) {
    for (json& item : j) makeValidUtf8(item);
  } else if (j.is_object()) {
    json clean = json::object();
    for (auto& [key, value] : j.items()) {
      makeValidUtf8(value);
      clean[utf8Escaped(key)] = std::move(value);
    }
    j = std::move(clean);
  }
}

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json vec(Vec2 v) { return json::array({v.x, v.y}); }

json dumpComponent(const Component& c) {
  json j;
  j["type"] = c.typeName();
  if (c.isBehaviour()) {
    auto& b = static_cast<const Behaviour&>(c);
    if (b.type())
      for (auto& f : b.type()->fields) j[f.name] = f.dump(b);
  } else if (auto* s = dynamic_cast<const SpriteDrawing*>(&c)) {
    j["sprite"] = dumpSprite(s->sprite);
    j["layer"] = s->layer;
    j["order"] = s->order;
    j["enabled"] = s->enabled;
  } else if (auto* a = dynamic_cast<const Animator*>(&c)) {
    j["state"] = a->state;
    j["enabled"] = a->enabled;
    j["speed"] = a->speed;
  } else if (auto* k = dynamic_cast<const Collider*>(&c)) {
    j["shape"] = k->shape == Collider::Shape::Box ? "box" : "circle";
    j["size"] = vec(k->size);
    j["radius"] = k->radius;
    j["offset"] = vec(k->offset);
    j["trigger"] = k->trigger;
    j["enabled"] = k->enabled;
  } else if (auto* s = dynamic_cast<const SoundSource*>(&c)) {
    j["clip"] = s->clip.empty() ? json(nullptr) : json(s->clip.path);
    j["playing"] = s->playRequested() && !s->paused();
    j["paused"] = s->paused();
  } else if (auto* p = dynamic_cast<const Particles*>(&c)) {
    j["playing"] = p->isPlaying();
    j["layer"] = p->layer;
    j["order"] = p->order;
    j["particles"] = p->particles().size();
  } else if (auto* cam = dynamic_cast<const Camera*>(&c)) {
    j["aspect"] = cam->aspect;
    j["halfHeight"] = cam->halfHeight;
  } else if (auto* t = dynamic_cast<const TextLabel*>(&c)) {
    j["text"] = t->text;
    j["enabled"] = t->enabled;
  } else if (auto* t = dynamic_cast<const ScreenText*>(&c)) {
    j["text"] = t->text;
    j["fontSize"] = t->fontSize;
    j["enabled"] = t->enabled;
  } else if (auto* h = dynamic_cast<const HitTester*>(&c)) {
    j["blocking"] = h->blocking;
  } else if (auto* ctl = dynamic_cast<const Control*>(&c)) {
    j["target"] = ctl->target ? json(ctl->target->path()) : json(nullptr);
    j["operation"] = ctl->operation;
    j["enabled"] = ctl->enabled;
  }
  return j;
}

json dumpObjectAsIs(const Object& o) {
  json j;
  j["path"] = o.path();
  j["name"] = o.name();
  j["active"] = o.activeSelf();
  j["activeInScene"] = o.activeInScene();
  j["position"] = vec(o.position());
  j["localScale"] = vec(o.localScale());
  j["rotation"] = o.rotation();
  j["children"] = o.childCount();
  json comps = json::array();
  for (auto& c : o.components()) comps.push_back(dumpComponent(*c));
  j["components"] = comps;
  return j;
}

}  // namespace

json dumpObject(const Object& o) {
  json j = dumpObjectAsIs(o);
  makeValidUtf8(j);
  return j;
}

json dumpWorld(World& w) {
  json j;
  j["scene"] = w.sceneName();
  j["frame"] = w.frameCount();
  j["gameTime"] = w.gameTime();
  j["timeScale"] = w.timeScale();
  j["soundPaused"] = w.soundPaused();
  j["gameStoppedBy"] = std::vector<std::string>(w.gameStopHolders().begin(), w.gameStopHolders().end());
  j["masterVolume"] = w.masterVolume();
  json objs = json::array();
  for (Object* o : w.allObjects()) objs.push_back(dumpObjectAsIs(*o));
  j["objects"] = objs;
  json cls = json::object();
  for (auto& c : w.registry().classValues()) cls[c.name] = c.get();
  j["classValues"] = cls;
  json settings = json::object();
  for (auto& [k, v] : w.settings().entries()) settings[k] = v;
  j["settings"] = settings;
  makeValidUtf8(j);
  return j;
}

}  // namespace engine
