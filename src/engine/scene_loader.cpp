/*
 * Builds scenes and prefabs from JSON into a BuiltScene that owns its objects. The entry functions
 * parse the text and run one loader over it, which walks templates first, then objects, going down
 * through children, prefabs and components. Field loading calls back into the loader for pictures,
 * sounds, texts and object paths, and lookups that need the finished tree are put off until the
 * end. Problems leave as exceptions whose message carries file and line; the check functions turn
 * them into a returned string, empty on success.
 */
#include "engine/scene_loader.h"

#include <algorithm>

#include "engine/deployment.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {

// Carries a message that already has its file and line. It is not a LoadError, so the handlers
// around an outer file let it pass and do not put their own file in front.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

/// Builds the objects of one scene file (and the prefabs it uses) into a BuiltScene for
/// `world`, which gives the registry, the content, the deployment and the ids. A file that
/// fails to load leaves nothing behind: what was built goes with the loader.
class SceneLoader : public LoadContext {
 public:
  SceneLoader(World& world, std::string sceneName, BuiltScene::Kind kind, Noting noting)
      : w_(world), noting_(noting) {
    built_.kind = kind;
    built_.name = std::move(sceneName);
  }

  void build(const std::string& file, const JNode& root) {
    files_.push_back(file);
    try {
      if (!root.isObject()) throw LoadError(root.line, "a scene file holds one JSON object");
      // Unknown keys are refused so that a misspelt key fails the load instead of being ignored.
      // "scene" and "comment" are accepted but not read here.
      for (auto& [k, v] : root.members) {
        if (k != "scene" && k != "objects" && k != "templates" && k != "comment")
          throw LoadError(v.line, "unknown key \"" + k + "\" (a scene has \"scene\", \"objects\", \"templates\")");
      }
      if (const JNode* t = root.get("templates")) {
        if (!t->isArray()) throw LoadError(t->line, "\"templates\" must be a list of objects");
        for (auto& n : t->items) {
          // A template joins the list only once it is complete, so while it is being built
          // templateNamed() finds just the ones listed before it.
          Object& o = buildObject(n, nullptr, true);
          o.markTemplate();
          built_.templates.push_back(&o);
        }
      }
      if (const JNode* objs = root.get("objects")) {
        if (!objs->isArray()) throw LoadError(objs->line, "\"objects\" must be a list of objects");
        for (auto& n : objs->items) built_.roots.push_back(&buildObject(n, nullptr, false));
      }
      // Must come after both lists are built, and stays inside the try so that a failed lookup
      // gets a file and line as well.
      resolveDeferred();
    } catch (const LoadError& e) {
      throw FileError(files_.back() + ":" + std::to_string(e.line) + ": " + e.what());
    }
  }

  /// Builds one prefab file as the one top-level object.
  void buildLone(const std::string& prefabPath) {
    // Makes up the entry {"prefab": path}, so a lone prefab takes the same route, with the same
    // checks, as one used in a scene. The bracketed name stands for this entry in messages.
    files_.push_back("<" + prefabPath + ">");
    JNode use, path;
    use.type = JNode::Type::Object;
    path.type = JNode::Type::String;
    path.text = prefabPath;
    use.members.emplace_back("prefab", path);
    try {
      built_.roots.push_back(&buildObject(use, nullptr, false));
      resolveDeferred();
    } catch (const LoadError& e) {
      throw FileError(files_.back() + ":" + std::to_string(e.line) + ": " + e.what());
    }
  }

  /// What was built, handed over whole.
  BuiltScene take() { return std::move(built_); }

  // ---- LoadContext ----

  void defer(std::function<void()> resolve) override {
    // Keeps the current "~" root with the lookup: by the time it runs, the walk has left this
    // template or prefab and relRoot_ would be something else.
    deferred_.push_back({std::move(resolve), relRoot_, files_.back()});
  }

  // Finds an object by "Root/Child/..." or, from the enclosing template or prefab, by
  // "~/Child/...". Roots and templates are listed only when fully built, so a reference to a later
  // object has to go through defer().
  Object& objectAt(const std::string& path, int line) override {
    if (path.empty()) throw LoadError(line, "empty object path");
    Object* found = nullptr;
    if (path.rfind("~/", 0) == 0 || path == "~") {
      if (!relRoot_) throw LoadError(line, "\"~/\" paths work only inside a template or prefab");
      found = path == "~" ? relRoot_ : walk(relRoot_, path.substr(2));
    } else {
      std::string first = path.substr(0, path.find('/'));
      // Roots may share a name, so a failed walk moves on to the next one: with two "Door" roots,
      // "Door/Handle" finds the second if only that one has a "Handle". Templates are tried only
      // when no root fits.
      for (Object* r : built_.roots) {
        if (r->name() != first) continue;
        auto slash = path.find('/');
        found = slash == std::string::npos ? r : walk(r, path.substr(slash + 1));
        if (found) break;
      }
      if (!found)
        for (Object* t : built_.templates)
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
    for (Object* t : built_.templates)
      if (t->name() == name) return *t;
    throw LoadError(line, "no template \"@" + name + "\" (templates must be listed before use)");
  }

  // Takes null (a default Sprite), a path (the whole image) or an object with an "image" and
  // optional details.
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
    // The size is needed even for a plain path, since the region starts out as the full image: 64
    // by 32 gives {0, 0, 64, 32} until a "region" replaces it.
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
    // Only checks that the file exists; its contents are not read here.
    if (!w_.content().exists(n.text)) throw LoadError(n.line, "no sound \"" + n.text + "\" in the content");
    return Clip{n.text};
  }

  std::string text(const JNode& n) override {
    if (n.isString()) return n.text;
    // Exactly one member is allowed, so a setting with any extra key next to it is refused as a
    // wrong type.
    if (n.isObject() && n.members.size() == 1 && n.get("setting") && n.get("setting")->isString()) {
      const std::string& key = n.get("setting")->text;
      if (!w_.deployment().has(key)) throw LoadError(n.line, "no deployment setting \"" + key + "\"");
      return w_.deployment().text(key);
    }
    // No return follows: this relies on fieldTypeError not returning.
    fieldTypeError(n, "a text or {\"setting\": \"key\"}");
  }

  // The multiplier is odd, so modulo 2^32 no two ids that differ in their low 32 bits give the
  // same seed.
  std::uint32_t seed() override { return static_cast<std::uint32_t>(w_.nextId() * 2654435761u); }

 private:
  struct Deferred {
    std::function<void()> fn;
    Object* relRoot;
    std::string file;
  };

  // Called before the path is used to reach the content, for images, sounds and prefabs alike.
  // Scene names get their own check in parseSceneFile().
  static void refuseOutside(const std::string& path, const char* what, int line) {
    if (Content::leavesFolder(path))
      throw LoadError(line, std::string(what) + " path \"" + path + "\" leads out of the content folder");
  }

  /// Runs the lookups that wait for every object of the file (references may point forward).
  void resolveDeferred() {
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      // Copied, and looped by index with the size read afresh, because a lookup may defer another
      // one: that can move the vector's elements, and the new entry still gets its turn.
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

  // Follows names down from `from`, taking the first child that matches at each level without
  // going back to try a namesake. Returns null as soon as a part is not found.
  static Object* walk(Object* from, const std::string& rest) {
    Object* cur = from;
    std::size_t start = 0;
    // The "<=" lets a trailing slash count as one more, empty part: "A/" looks for a child of A
    // with an empty name instead of quietly giving A.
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

  // Creates the object before its children, so parents come before their descendants in
  // built_.objects. The returned reference survives later additions, because the vector holds
  // pointers and growing it does not move the objects.
  Object& buildObject(const JNode& n, Object* parent, bool isTemplateRoot) {
    if (!n.isObject()) throw LoadError(n.line, "an object entry must be a JSON object");
    // Comes before the key check because a prefab use allows other keys: no "components" or
    // "children". The template flag can be dropped, since buildPrefab() treats the prefab's root
    // as one anyway.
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
    // Saved and put back so that "~" nests: inside a prefab used in a template it means the
    // prefab's root, and after that the template's root again.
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

  // Builds the prefab's own root object first, then lays the name and transform of this use over
  // it.
  Object& buildPrefab(const JNode& inst, const JNode& pf, Object* parent) {
    for (auto& [k, v] : inst.members) {
      static const char* keys[] = {"prefab", "name", "active", "position", "scale", "rotation", "comment"};
      if (std::none_of(std::begin(keys), std::end(keys), [&key = k](const char* x) { return key == x; }))
        throw LoadError(v.line, "unknown key \"" + k + "\" in a prefab use (prefab, name, active, position, scale, rotation)");
    }
    if (!pf.isString()) fieldTypeError(pf, "a prefab path");
    refuseOutside(pf.text, "prefab", pf.line);
    // files_ holds the files being built right now, so A using B using A is caught at the second
    // A, before it recurses without end. Two uses side by side are fine, as the first has been
    // popped by then.
    if (std::count(files_.begin(), files_.end(), w_.content().pathOf(pf.text)) > 0)
      throw LoadError(pf.line, "prefab \"" + pf.text + "\" uses itself");
    auto text = w_.content().read(pf.text);
    if (!text) throw LoadError(pf.line, "no prefab \"" + pf.text + "\" in the content");
    // Noted at every use, so a prefab used twice is listed twice, and ahead of the prefabs nested
    // in it.
    if (noting_ == Noting::NamesAndPrefabs) built_.prefabs.push_back(pf.text);
    JNode root;
    JsonError err;
    std::string file = w_.content().pathOf(pf.text);
    if (!parseJson(*text, root, err)) throw FileError(file + ":" + std::to_string(err.line) + ": " + err.message);
    files_.push_back(file);
    Object* o = nullptr;
    try {
      o = &buildObject(root, parent, true);
    } catch (const LoadError& e) {
      // Turned into a FileError here because the line number belongs to the prefab's file; a
      // handler further out would pair it with its own file.
      throw FileError(file + ":" + std::to_string(e.line) + ": " + e.what());
    }
    // Popped before the overrides are read: they stand in the using file, and so do the lines of
    // any errors in them.
    files_.pop_back();
    if (const JNode* nm = inst.get("name")) {
      if (!nm->isString()) fieldTypeError(*nm, "a name");
      o->setName(nm->text);
    }
    // Runs a second time on the same object, after the prefab's own values. A use that gives only
    // "scale" keeps the prefab's position, rotation and active state.
    applyTransform(*o, inst);
    return *o;
  }

  // Only touches what the entry gives; a missing key leaves the object's present value alone,
  // which prefab overrides depend on.
  void applyTransform(Object& o, const JNode& n) {
    if (const JNode* a = n.get("active")) {
      if (!a->isBool()) fieldTypeError(*a, "true or false");
      o.setActiveAtStart(a->boolean);
    }
    if (const JNode* p = n.get("position")) {
      Vec3 v;
      FieldTraits<Vec3>::load(v, *p, *this);
      o.setLocalPosition(v);
    }
    if (const JNode* s = n.get("scale")) {
      // A single number scales x and y and leaves z at 1: 2 gives {2, 2, 1}, and [2, 3] gives {2,
      // 3, 1}.
      if (s->isNumber()) {
        float k = numberOf(*s);
        o.setLocalScale({k, k, 1});
      } else {
        if (!s->isArray() || s->items.size() < 2 || s->items.size() > 3) fieldTypeError(*s, "a number or [x, y(, z)]");
        o.setLocalScale({numberOf(s->items[0]), numberOf(s->items[1]), s->items.size() > 2 ? numberOf(s->items[2]) : 1});
      }
    }
    if (const JNode* r = n.get("rotation")) o.setLocalRotation(numberOf(*r));
  }

  // built_ owns every object, children included; the lists of roots and templates hold plain
  // pointers into it.
  Object& newObject(const std::string& name, Object* parent) {
    built_.objects.push_back(std::make_unique<Object>(w_, name, parent));
    return *built_.objects.back();
  }

  void buildComponent(Object& o, const JNode& n) {
    if (!n.isObject()) throw LoadError(n.line, "a component must be a JSON object with a \"type\"");
    const JNode* t = n.get("type");
    if (!t || !t->isString()) throw LoadError(n.line, "a component needs a \"type\"");
    const ComponentType* type = w_.registry().find(t->text);
    if (!type) throw LoadError(t->line, "unknown component type \"" + t->text + "\"");
    std::unique_ptr<Component> made = type->make();
    // Taken before the pointer is moved into the object; moving a unique_ptr leaves the component
    // where it is, so `c` still works below.
    Component& c = *made;
    loadFields(c, n, type->fields, type->name, type->builtIn ? "component" : "behaviour", *this);
    o.attach(std::move(made));
    // Runs last, so the hook finds the component with its fields loaded and already attached to
    // its object.
    if (type->afterLoad) type->afterLoad(c, *this);
    if (noting_ == Noting::NamesAndPrefabs)
      for (const FieldSpec& f : type->fields)
        if (f.names.kind != FieldNames::Kind::Nothing) {
          // A field the file leaves out is noted too, under the line of the component's "type",
          // since it may still name something by its default.
          const JNode* v = n.get(f.name);
          built_.names.push_back({files_.back(), v ? v->line : t->line, &c, &f});
        }
  }

  World& w_;
  Noting noting_;
  BuiltScene built_;
  // The files being built, innermost last: the scene or lone entry at the bottom, then each prefab
  // inside it.
  std::vector<std::string> files_;
  std::vector<Deferred> deferred_;
  // What "~" stands for at the moment; null outside templates and prefabs, where such paths are
  // refused.
  Object* relRoot_ = nullptr;
};

namespace {

/// Reads and parses the file of scene `name`; problems name the file.
JNode parseSceneFile(World& world, const std::string& name, std::string& file) {
  // Set first, because each message below starts with it and the caller needs it for the build.
  file = world.content().sceneFile(name);
  if (Content::leavesFolder("scenes/" + name + ".json"))
    throw std::runtime_error(file + ": scene \"" + name + "\" is outside the content folder");
  auto text = world.content().read("scenes/" + name + ".json");
  if (!text) throw std::runtime_error(file + ": no scene \"" + name + "\"");
  JNode root;
  JsonError err;
  if (!parseJson(*text, root, err)) throw std::runtime_error(file + ":" + std::to_string(err.line) + ": " + err.message);
  return root;
}

}  // namespace

BuiltScene buildSceneFile(World& world, const std::string& sceneName, Noting noting) {
  std::string file;
  JNode root = parseSceneFile(world, sceneName, file);
  SceneLoader loader(world, sceneName, BuiltScene::Kind::Scene, noting);
  loader.build(file, root);
  return loader.take();
}

// Takes the JSON from memory, so messages show the scene name in angle brackets in place of a
// file. Prefabs, images and sounds it mentions still come from the world's content.
BuiltScene buildSceneText(World& world, const std::string& sceneName, const std::string& text) {
  JNode root;
  JsonError err;
  std::string file = "<" + sceneName + ">";
  if (!parseJson(text, root, err)) throw std::runtime_error(file + ":" + std::to_string(err.line) + ": " + err.message);
  SceneLoader loader(world, sceneName, BuiltScene::Kind::Scene, Noting::ObjectsOnly);
  loader.build(file, root);
  return loader.take();
}

// A prefab has no scene name of its own, so the result carries that of the world's current scene.
BuiltScene buildPrefabFile(World& world, const std::string& prefabPath, Noting noting) {
  SceneLoader loader(world, world.sceneName(), BuiltScene::Kind::Prefab, noting);
  loader.buildLone(prefabPath);
  return loader.take();
}

std::string checkSceneFile(World& scratch, const std::string& sceneName) {
  return inspectBuiltScene(scratch, sceneName, nullptr);
}

std::string inspectSceneFile(World& scratch, const std::string& sceneName,
                             const std::function<void(const std::vector<Object*>& roots)>& inspect) {
  // An empty callback must be passed on as null. Wrapped in the lambda it would look set, switch
  // on the noting of names and then throw when called.
  if (!inspect) return inspectBuiltScene(scratch, sceneName, nullptr);
  return inspectBuiltScene(scratch, sceneName, [&](const BuiltScene& b) { inspect(b.roots); });
}

// The built scene is destroyed before this returns, so `inspect` must not keep pointers into it. A
// standard exception thrown by `inspect` is returned as the problem, just like a load error.
std::string inspectBuiltScene(World& scratch, const std::string& sceneName,
                              const std::function<void(const BuiltScene&)>& inspect) {
  try {
    BuiltScene built = buildSceneFile(scratch, sceneName, inspect ? Noting::NamesAndPrefabs : Noting::ObjectsOnly);
    if (inspect) inspect(built);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string checkPrefabFile(World& scratch, const std::string& prefabPath,
                            const std::function<void(const BuiltScene&)>& inspect) {
  try {
    // Names and prefabs are noted only when there is a callback to look at them.
    BuiltScene built = buildPrefabFile(scratch, prefabPath, inspect ? Noting::NamesAndPrefabs : Noting::ObjectsOnly);
    if (inspect) inspect(built);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace engine
