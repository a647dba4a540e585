#include "engine/dump.h"

#include "engine/registry.h"
#include "engine/settings_store.h"
#include "engine/utf8.h"
#include "engine/world.h"

namespace engine {
namespace {

// Fields keep downloaded text as it came (a zone B document, a configuration line: any bytes
// a server sends), and JSON holds UTF-8 only: every text, keys included, is made valid.
void makeValidUtf8(json& j) {
  // Numbers, booleans and null match no branch and stay as they are.
  if (j.is_string()) {
    auto& text = j.get_ref<std::string&>();
    if (!validUtf8(text)) text = utf8Escaped(text);
  } else if (j.is_array()) {
    for (json& item : j) makeValidUtf8(item);
  } else if (j.is_object()) {
    // Keys can't be changed in place, so the object is rebuilt. Each value is cleaned while still
    // in j, then moved out, and j is replaced only after the loop.
    json clean = json::object();
    for (auto& [key, value] : j.items()) {
      makeValidUtf8(value);
      clean[utf8Escaped(key)] = std::move(value);
    }
    j = std::move(clean);
  }
}

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

/// The component's type and every field of its table under the key scene files use.
json dumpComponent(const Component& c) {
  const ComponentType* type = c.type();
  json j = type ? dumpFields(c, type->fields) : json::object();
  j["type"] = c.typeName();
  return j;
}

// The result may still hold invalid UTF-8, on which nlohmann's dump() throws by default, so
// callers clean it first.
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
  // Starting from an explicit array makes an object without components give [] instead of null.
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
  for (auto& c : w.registry().classValues()) cls[c.name] = c.get(w.classValues());
  j["classValues"] = cls;
  json settings = json::object();
  for (auto& [k, v] : w.settings().entries()) settings[k] = v;
  j["settings"] = settings;
  makeValidUtf8(j);
  return j;
}

}  // namespace engine
