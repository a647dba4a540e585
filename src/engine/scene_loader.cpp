#include "engine/scene_loader.h"

#include <algorithm>
#include <filesystem>

#include "engine/deployment.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {

struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

/// Builds the objects of one scene file (and the prefabs it uses) into a world, detached from
/// the running scene until commit(): a file that fails to load changes nothing.
class SceneLoader : public LoadContext {
 public:
  SceneLoader(World& world, std::string sceneName) : w_(world), scene_(std::move(sceneName)) {}

  /// Keeps what the content check needs (names with their lines, prefabs used) while building.
  void record(BuiltScene* into) { record_ = into; }

  ~SceneLoader() override {
    if (!committed_) discard();
  }

  void build(const std::string& file, const JNode& root) {
    files_.push_back(file);
    try {
      if (!root.isObject()) throw LoadError(root.line, "a scene file holds one JSON object");
      for (auto& [k, v] : root.members) {
        if (k != "scene" && k != "objects" && k != "templates" && k != "comment")
          throw LoadError(v.line, "unknown key \"" + k + "\" (a scene has \"scene\", \"objects\", \"templates\")");
      }
      if (const JNode* t = root.get("templates")) {
        if (!t->isArray()) throw LoadError(t->line, "\"templates\" must be a list of objects");
        for (auto& n : t->items) {
          Object& o = buildObject(n, nullptr, true);
          o.isTemplate_ = true;
          templates_.push_back(&o);
        }
      }
      if (const JNode* objs = root.get("objects")) {
        if (!objs->isArray()) throw LoadError(objs->line, "\"objects\" must be a list of objects");
        for (auto& n : objs->items) roots_.push_back(&buildObject(n, nullptr, false));
      }
      resolveDeferred();
    } catch (const LoadError& e) {
      throw FileError(files_.back() + ":" + std::to_string(e.line) + ": " + e.what());
    }
  }

  /// What was built, for the content check (before the loader discards it).
  void describeBuilt(BuiltScene& b) const {
    b.name = scene_;
    b.roots = roots_;
    b.templates = templates_;
  }

  /// The built scene's top-level objects (detached until commit).
  const std::vector<Object*>& roots() const { return roots_; }

  /// Builds one prefab file as a new top-level object for the running scene (see spawn()).
  Object& buildLone(const std::string& prefabPath) {
    files_.push_back("<" + prefabPath + ">");
    JNode use, path;
    use.type = JNode::Type::Object;
    path.type = JNode::Type::String;
    path.text = prefabPath;
    use.members.emplace_back("prefab", path);
    try {
      Object& o = buildObject(use, nullptr, false);
      roots_.push_back(&o);
      resolveDeferred();
      return o;
    } catch (const LoadError& e) {
      throw FileError(files_.back() + ":" + std::to_string(e.line) + ": " + e.what());
    }
  }

  /// Adds the built objects to the running scene and runs their creation moments.
  void spawn() {
    committed_ = true;
    for (Object* r : roots_) w_.roots_.push_back(r);
    w_.structureDirty_ = true;
    for (Object* r : roots_)
      if (r->activeInScene()) w_.runCreateActivate(*r);
  }

  /// Replaces the running scene with the built one and runs the creation moments. A gate
  /// open over the old scene goes with it (its link is dropped).
  void commit() {
    committed_ = true;
    w_.linkGate_->close();
    w_.unloadScene();
    w_.roots_ = roots_;
    w_.templates_ = templates_;
    w_.sceneName_ = scene_;
    w_.structureDirty_ = true;
    for (Object* r : roots_)
      if (r->activeInScene()) w_.runCreateActivate(*r);
  }

  // ---- LoadContext ----

  void defer(std::function<void()> resolve) override {
    deferred_.push_back({std::move(resolve), relRoot_, files_.back()});
  }

  Object& objectAt(const std::string& path, int line) override {
    if (path.empty()) throw LoadError(line, "empty object path");
    Object* found = nullptr;
    if (path.rfind("~/", 0) == 0 || path == "~") {
      if (!relRoot_) throw LoadError(line, "\"~/\" paths work only inside a template or prefab");
      found = path == "~" ? relRoot_ : walk(relRoot_, path.substr(2));
    } else {
      std::string first = path.substr(0, path.find('/'));
      for (Object* r : roots_) {
        if (r->name() != first) continue;
        auto slash = path.find('/');
        found = slash == std::string::npos ? r : walk(r, path.substr(slash + 1));
        if (found) break;
      }
      if (!found)
        for (Object* t : templates_)
          if (t->name() == first) {
            auto slash = path.find('/');
            found = slash == std::string::npos ? t : walk(t, path.substr(slash + 1));
            if (found) break;
          }
    }
    if (!found) throw LoadError(line, "no object \"" + path + "\" in this scene");
    return *found;
  }

  Object& templateNamed(const std::string& name, int line) override {
    for (Object* t : templates_)
      if (t->name() == name) return *t;
    throw LoadError(line, "no template \"@" + name + "\" (templates must be listed before use)");
  }

  Sprite sprite(const JNode& n) override {
    Sprite s;
    const JNode* img = &n;
    if (n.isNull()) return s;
    if (n.isObject()) {
      for (auto& [k, v] : n.members)
        if (k != "image" && k != "region" && k != "pivot" && k != "ppu")
          throw LoadError(v.line, "unknown key \"" + k + "\" in a picture (image, region, pivot, ppu)");
      img = n.get("image");
      if (!img) throw LoadError(n.line, "a picture needs an \"image\"");
    }
    if (!img->isString()) fieldTypeError(*img, "an image path");
    refuseOutside(img->text, "image", img->line);
    s.path = img->text;
    auto size = w_.content().imageSize(s.path);
    if (!size) throw LoadError(img->line, "no image \"" + s.path + "\" in the content (or it has no size)");
    s.imageWidth = size->first;
    s.imageHeight = size->second;
    s.region = {0, 0, s.imageWidth, s.imageHeight};
    if (n.isObject()) {
      if (const JNode* r = n.get("region")) {
        if (!r->isArray() || r->items.size() != 4) fieldTypeError(*r, "[x, y, w, h]");
        int xywh[4];
        for (int i = 0; i < 4; ++i) FieldTraits<int>::load(xywh[i], r->items[std::size_t(i)], *this);
        s.region = {xywh[0], xywh[1], xywh[2], xywh[3]};
      }
      if (const JNode* p = n.get("pivot")) {
        if (!p->isArray() || p->items.size() != 2) fieldTypeError(*p, "[x, y]");
        s.pivot = {numberOf(p->items[0]), numberOf(p->items[1])};
      }
      if (const JNode* p = n.get("ppu")) s.pixelsPerUnit = numberOf(*p);
      if (s.pixelsPerUnit <= 0) throw LoadError(n.line, "\"ppu\" must be above 0");
    }
    return s;
  }

  Clip clip(const JNode& n) override {
    if (n.isNull()) return {};
    if (!n.isString()) fieldTypeError(n, "a sound path");
    refuseOutside(n.text, "sound", n.line);
    if (!w_.content().exists(n.text)) throw LoadError(n.line, "no sound \"" + n.text + "\" in the content");
    return Clip{n.text};
  }

  std::string text(const JNode& n) override {
    if (n.isString()) return n.text;
    if (n.isObject() && n.members.size() == 1 && n.get("setting") && n.get("setting")->isString()) {
      const std::string& key = n.get("setting")->text;
      if (!w_.deployment().has(key)) throw LoadError(n.line, "no deployment setting \"" + key + "\"");
      return w_.deployment().text(key);
    }
    fieldTypeError(n, "a text or {\"setting\": \"key\"}");
  }

  std::uint32_t seed() override { return static_cast<std::uint32_t>(w_.nextId() * 2654435761u); }

 private:
  struct Deferred {
    std::function<void()> fn;
    Object* relRoot;
    std::string file;
  };

  static void refuseOutside(const std::string& path, const char* what, int line) {
    if (Content::leavesFolder(path))
      throw LoadError(line, std::string(what) + " path \"" + path + "\" leads out of the content folder");
  }

  /// Runs the lookups that wait for every object of the file (references may point forward).
  void resolveDeferred() {
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      Deferred d = deferred_[i];
      relRoot_ = d.relRoot;
      files_.push_back(d.file);
      try {
        d.fn();
      } catch (...) {
        files_.pop_back();
        throw;
      }
      files_.pop_back();
    }
  }

  static Object* walk(Object* from, const std::string& rest) {
    Object* cur = from;
    std::size_t start = 0;
    while (cur && start <= rest.size()) {
      auto slash = rest.find('/', start);
      std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Object* next = nullptr;
      for (Object* k : cur->children())
        if (k->name() == part) {
          next = k;
          break;
        }
      cur = next;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return cur;
  }

  Object& buildObject(const JNode& n, Object* parent, bool isTemplateRoot) {
    if (!n.isObject()) throw LoadError(n.line, "an object entry must be a JSON object");
    if (const JNode* pf = n.get("prefab")) return buildPrefab(n, *pf, parent);
    for (auto& [k, v] : n.members) {
      static const char* keys[] = {"name", "active", "position", "scale", "rotation", "components", "children", "comment"};
      if (std::none_of(std::begin(keys), std::end(keys), [&key = k](const char* x) { return key == x; }))
        throw LoadError(v.line, "unknown key \"" + k + "\" in an object");
    }
    std::string name = "Object";
    if (const JNode* nm = n.get("name")) {
      if (!nm->isString()) fieldTypeError(*nm, "a name");
      name = nm->text;
    }
    Object& o = newObject(name, parent);
    Object* savedRel = relRoot_;
    if (isTemplateRoot) relRoot_ = &o;
    applyTransform(o, n);
    if (const JNode* c = n.get("components")) {
      if (!c->isArray()) throw LoadError(c->line, "\"components\" must be a list");
      for (auto& cn : c->items) buildComponent(o, cn);
    }
    if (const JNode* ch = n.get("children")) {
      if (!ch->isArray()) throw LoadError(ch->line, "\"children\" must be a list");
      for (auto& cn : ch->items) buildObject(cn, &o, false);
    }
    relRoot_ = savedRel;
    return o;
  }

  Object& buildPrefab(const JNode& inst, const JNode& pf, Object* parent) {
    for (auto& [k, v] : inst.members) {
      static const char* keys[] = {"prefab", "name", "active", "position", "scale", "rotation", "comment"};
      if (std::none_of(std::begin(keys), std::end(keys), [&key = k](const char* x) { return key == x; }))
        throw LoadError(v.line, "unknown key \"" + k + "\" in a prefab use (prefab, name, active, position, scale, rotation)");
    }
    if (!pf.isString()) fieldTypeError(pf, "a prefab path");
    refuseOutside(pf.text, "prefab", pf.line);
    if (std::count(files_.begin(), files_.end(), w_.content().pathOf(pf.text)) > 0)
      throw LoadError(pf.line, "prefab \"" + pf.text + "\" uses itself");
    auto text = w_.content().read(pf.text);
    if (!text) throw LoadError(pf.line, "no prefab \"" + pf.text + "\" in the content");
    if (record_) record_->prefabs.push_back(pf.text);
    JNode root;
    JsonError err;
    std::string file = w_.content().pathOf(pf.text);
    if (!parseJson(*text, root, err)) throw FileError(file + ":" + std::to_string(err.line) + ": " + err.message);
    files_.push_back(file);
    Object* o = nullptr;
    try {
      o = &buildObject(root, parent, true);
    } catch (const LoadError& e) {
      throw FileError(file + ":" + std::to_string(e.line) + ": " + e.what());
    }
    files_.pop_back();
    if (const JNode* nm = inst.get("name")) {
      if (!nm->isString()) fieldTypeError(*nm, "a name");
      o->setName(nm->text);
    }
    applyTransform(*o, inst);
    return *o;
  }

  void applyTransform(Object& o, const JNode& n) {
    if (const JNode* a = n.get("active")) {
      if (!a->isBool()) fieldTypeError(*a, "true or false");
      o.activeSelf_ = a->boolean;
    }
    if (const JNode* p = n.get("position")) {
      Vec3 v;
      FieldTraits<Vec3>::load(v, *p, *this);
      o.localPosition_ = v;
    }
    if (const JNode* s = n.get("scale")) {
      if (s->isNumber()) {
        float k = numberOf(*s);
        o.localScale_ = {k, k, 1};
      } else {
        if (!s->isArray() || s->items.size() < 2 || s->items.size() > 3) fieldTypeError(*s, "a number or [x, y(, z)]");
        o.localScale_ = {numberOf(s->items[0]), numberOf(s->items[1]), s->items.size() > 2 ? numberOf(s->items[2]) : 1};
      }
    }
    if (const JNode* r = n.get("rotation")) o.localRotation_ = numberOf(*r);
  }

  Object& newObject(const std::string& name, Object* parent) {
    w_.owned_.push_back(std::make_unique<Object>(w_, name));
    Object& o = *w_.owned_.back();
    if (parent) {
      o.parent_ = parent;
      parent->children_.push_back(&o);
    }
    built_.push_back(&o);
    return o;
  }

  void buildComponent(Object& o, const JNode& n) {
    if (!n.isObject()) throw LoadError(n.line, "a component must be a JSON object with a \"type\"");
    const JNode* t = n.get("type");
    if (!t || !t->isString()) throw LoadError(n.line, "a component needs a \"type\"");
    const ComponentType* type = w_.registry().find(t->text);
    if (!type) throw LoadError(t->line, "unknown component type \"" + t->text + "\"");
    std::unique_ptr<Component> made = type->make();
    Component& c = *made;
    loadFields(c, n, type->fields, type->name, type->builtIn ? "component" : "behaviour", *this);
    o.attach(std::move(made));
    if (type->afterLoad) type->afterLoad(c, *this);
    if (record_)
      for (const FieldSpec& f : type->fields)
        if (f.names.kind != FieldNames::Kind::Nothing) {
          const JNode* v = n.get(f.name);
          record_->names.push_back({files_.back(), v ? v->line : t->line, &c, &f});
        }
  }

  void discard() {
    std::set<Object*> doomed(built_.begin(), built_.end());
    w_.owned_.erase(std::remove_if(w_.owned_.begin(), w_.owned_.end(), [&](auto& u) { return doomed.count(u.get()) > 0; }),
                    w_.owned_.end());
  }

  World& w_;
  std::string scene_;
  std::vector<std::string> files_;
  std::vector<Object*> roots_, templates_, built_;
  std::vector<Deferred> deferred_;
  Object* relRoot_ = nullptr;
  bool committed_ = false;
  BuiltScene* record_ = nullptr;
};

void World::loadParsedScene(const std::string& name, const std::string& file, const JNode& root) {
  SceneLoader loader(*this, name);
  loader.build(file, root);
  loader.commit();
  if (onSceneLoaded) onSceneLoaded(name);
}

Object& World::spawnPrefab(const std::string& path) {
  SceneLoader loader(*this, sceneName_);
  Object& root = loader.buildLone(path);
  loader.spawn();
  return root;
}

namespace {
void refuseSceneOutside(const std::string& file, const std::string& name) {
  if (Content::leavesFolder("scenes/" + name + ".json"))
    throw std::runtime_error(file + ": scene \"" + name + "\" is outside the content folder");
}
}  // namespace

void World::loadSceneNow(const std::string& name) {
  std::string file = content_.sceneFile(name);
  refuseSceneOutside(file, name);
  auto text = content_.read("scenes/" + name + ".json");
  if (!text) throw std::runtime_error(file + ": no scene \"" + name + "\"");
  JNode root;
  JsonError err;
  if (!parseJson(*text, root, err)) throw std::runtime_error(file + ":" + std::to_string(err.line) + ": " + err.message);
  loadParsedScene(name, file, root);
}

void World::loadSceneText(const std::string& name, const std::string& text) {
  JNode root;
  JsonError err;
  std::string file = "<" + name + ">";
  if (!parseJson(text, root, err)) throw std::runtime_error(file + ":" + std::to_string(err.line) + ": " + err.message);
  loadParsedScene(name, file, root);
}

std::string checkSceneFile(World& scratch, const std::string& sceneName) {
  return inspectBuiltScene(scratch, sceneName, nullptr);
}

std::string inspectSceneFile(World& scratch, const std::string& sceneName,
                             const std::function<void(const std::vector<Object*>& roots)>& inspect) {
  if (!inspect) return inspectBuiltScene(scratch, sceneName, nullptr);
  return inspectBuiltScene(scratch, sceneName, [&](const BuiltScene& b) { inspect(b.roots); });
}

std::string inspectBuiltScene(World& scratch, const std::string& sceneName,
                              const std::function<void(const BuiltScene&)>& inspect) {
  std::string file = scratch.content().sceneFile(sceneName);
  if (Content::leavesFolder("scenes/" + sceneName + ".json")) return file + ": scene \"" + sceneName + "\" is outside the content folder";
  auto text = scratch.content().read("scenes/" + sceneName + ".json");
  if (!text) return file + ": no scene \"" + sceneName + "\"";
  JNode root;
  JsonError err;
  if (!parseJson(*text, root, err)) return file + ":" + std::to_string(err.line) + ": " + err.message;
  BuiltScene built;
  try {
    SceneLoader loader(scratch, sceneName);
    if (inspect) loader.record(&built);
    loader.build(file, root);
    if (inspect) {
      loader.describeBuilt(built);
      inspect(built);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string checkPrefabFile(World& scratch, const std::string& prefabPath,
                            const std::function<void(const BuiltScene&)>& inspect) {
  BuiltScene built;
  try {
    SceneLoader loader(scratch, scratch.sceneName());
    if (inspect) loader.record(&built);
    loader.buildLone(prefabPath);
    if (inspect) {
      loader.describeBuilt(built);
      inspect(built);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace engine
