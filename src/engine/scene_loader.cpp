/*
 * Builds a scene, or one prefab, from JSON into objects of a World. A SceneLoader walks the parsed
 * tree, makes each object with its components and children, and puts off lookups that need the
 * finished tree until the whole file is built. Only then does commit() replace the running scene,
 * or spawn() add to it; a loader destroyed without either takes its objects out of the world
 * again. The World methods load for real, while the check functions at the end build in a scratch
 * world, let a callback look at the result and give back an error text. Nested prefabs share one
 * loader, whose file stack and "~" anchor follow the file being read.
 */
#include "engine/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/deployment.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {

// An error whose text already holds file and line. It is not a LoadError, so the handlers around
// an outer prefab or scene let it pass and don't put their own file name in front of it.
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

  // Also runs while an exception from build() or buildLone() unwinds the caller, which is how a
  // half-built tree leaves the world.
  ~SceneLoader() override {
    if (!committed_) discard();
  }

  // Templates come first, then objects, then the deferred lookups: templateNamed() sees only
  // templates already listed, and objectAt() searches roots that are added one by one. A LoadError
  // knows just its line, so the file name is joined to it here.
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
          // Added only after its whole tree is built, so a direct templateNamed() call made while
          // a template is being built finds the earlier ones, not the template itself.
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
    // The angle brackets mark this entry as a label for messages. As it differs from the prefab's
    // own path, the self-use test in buildPrefab() does not take the first use for a loop.
    files_.push_back("<" + prefabPath + ">");
    // Makes the node that {"prefab": path} would give in a scene file, so a lone prefab takes the
    // same route and checks as one placed in a scene.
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
    // Set before any creation code runs: once the objects are linked into the world, the
    // destructor must not discard them, even if a creation moment throws.
    committed_ = true;
    for (Object* r : roots_) w_.roots_.push_back(r);
    w_.structureDirty_ = true;
    // Walks the loader's own list rather than w_.roots_, which may grow when a creation moment
    // spawns another prefab.
    for (Object* r : roots_)
      if (r->activeInScene()) w_.runCreateActivate(*r);
  }

  /// Replaces the running scene with the built one and runs the creation moments. A gate
  /// open over the old scene goes with it (its link is dropped).
  void commit() {
    committed_ = true;
    w_.linkGate_->close();
    // The old scene is unloaded while the world's root and template lists still describe it; the
    // new lists go in afterwards.
    w_.unloadScene();
    w_.roots_ = roots_;
    w_.templates_ = templates_;
    w_.sceneName_ = scene_;
    w_.structureDirty_ = true;
    // Only active roots get their creation moments here. Templates are stored in the world but not
    // run.
    for (Object* r : roots_)
      if (r->activeInScene()) w_.runCreateActivate(*r);
  }

  // ---- LoadContext ----

  void defer(std::function<void()> resolve) override {
    // The anchor and file are saved with the lookup because both will have moved on by the time
    // resolveDeferred() calls it.
    deferred_.push_back({std::move(resolve), relRoot_, files_.back()});
  }

  // Finds an object by a path of names split by "/". "~" is the current template or prefab root
  // and "~/a" a child of it; other paths start at a top-level name, with roots tried before
  // templates. For "Door/Lock", first is "Door" and walk() gets "Lock". Where several roots share
  // the name, the search goes on to the next one if the rest of the path is not found under the
  // first. A path that leads nowhere is an error, so callers always get a real object.
  Object& objectAt(const std::string& path, int line) override {
    if (path.empty()) throw LoadError(line, "empty object path");
    Object* found = nullptr;
    if (path.rfind("~/", 0) == 0 || path == "~") {
      // relRoot_ is null while a plain scene object is built, as it has no enclosing template or
      // prefab to count from.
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

  // The first template in list order wins when two share a name. A call made through defer() runs
  // after all templates are in and can therefore see later ones too.
  Object& templateNamed(const std::string& name, int line) override {
    for (Object* t : templates_)
      if (t->name() == name) return *t;
    throw LoadError(line, "no template \"@" + name + "\" (templates must be listed before use)");
  }

  // Reads a picture as null (an empty Sprite), a plain path, or an object with "image" and
  // optional settings. The image must have a known size in the content, since the region defaults
  // to the whole picture: a 64 by 32 image gives {0, 0, 64, 32}.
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
        s.region = {whole(r->items[0]), whole(r->items[1]), whole(r->items[2]), whole(r->items[3])};
      }
      if (const JNode* p = n.get("pivot")) {
        if (!p->isArray() || p->items.size() != 2) fieldTypeError(*p, "[x, y]");
        s.pivot = {numberOf(p->items[0]), numberOf(p->items[1])};
      }
      if (const JNode* p = n.get("ppu")) s.pixelsPerUnit = numberOf(*p);
      // Zero and negative values are refused here, at load, with the line of the picture.
      if (s.pixelsPerUnit <= 0) throw LoadError(n.line, "\"ppu\" must be above 0");
    }
    return s;
  }

  // Null gives an empty Clip. Otherwise only the path is kept, after a check that the content has
  // such a file; the sound itself is not read here.
  Clip clip(const JNode& n) override {
    if (n.isNull()) return {};
    if (!n.isString()) fieldTypeError(n, "a sound path");
    refuseOutside(n.text, "sound", n.line);
    if (!w_.content().exists(n.text)) throw LoadError(n.line, "no sound \"" + n.text + "\" in the content");
    return Clip{n.text};
  }

  // A setting is looked up once, at load, and its text copied into the field. The object form must
  // hold the one key "setting", so even a "comment" beside it is refused. The function ends on
  // fieldTypeError() with no return after it, so that call must always throw.
  std::string text(const JNode& n) override {
    if (n.isString()) return n.text;
    if (n.isObject() && n.members.size() == 1 && n.get("setting") && n.get("setting")->isString()) {
      const std::string& key = n.get("setting")->text;
      if (!w_.deployment().has(key)) throw LoadError(n.line, "no deployment setting \"" + key + "\"");
      return w_.deployment().text(key);
    }
    fieldTypeError(n, "a text or {\"setting\": \"key\"}");
  }

 private:
  // A lookup put off until the tree is complete, with the "~" anchor and file name that were
  // current when it was asked for.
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
    // Goes by index and copies the entry, since a lookup may itself call defer(): that grows the
    // vector and could move its elements, and the added lookup is then run in this same loop.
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

  // Follows one name per step and takes the first child that matches, without going back. With two
  // children "b" of which only the second has a "c", "b/c" gives null. A trailing slash leaves an
  // empty last part, which only a child with an empty name matches.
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

  // Makes one object and, by recursion, its children. An entry with "prefab" goes to buildPrefab()
  // before the key check, because the two forms allow different keys: a prefab use can't add
  // components or children. The isTemplateRoot flag is not passed on there, as a prefab always
  // becomes its own "~" anchor.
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
    // The new object becomes the anchor for "~" paths in its components and children. The saved
    // anchor is put back at the end, so that siblings following a nested prefab count from the
    // outer root again.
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

  // Builds the prefab file's root in place of the use, then lays the use's own name and transform
  // over it. Keys the use leaves out keep the prefab's values; a given position replaces the
  // prefab's and is not added to it.
  Object& buildPrefab(const JNode& inst, const JNode& pf, Object* parent) {
    for (auto& [k, v] : inst.members) {
      static const char* keys[] = {"prefab", "name", "active", "position", "scale", "rotation", "comment"};
      if (std::none_of(std::begin(keys), std::end(keys), [&key = k](const char* x) { return key == x; }))
        throw LoadError(v.line, "unknown key \"" + k + "\" in a prefab use (prefab, name, active, position, scale, rotation)");
    }
    if (!pf.isString()) fieldTypeError(pf, "a prefab path");
    refuseOutside(pf.text, "prefab", pf.line);
    // files_ holds the files now open, so this catches loops of any length: if A uses B and B uses
    // A, the stack is scene, A, B when A comes up again. Using A twice side by side is fine,
    // because the first use has been popped by then.
    if (std::count(files_.begin(), files_.end(), w_.content().pathOf(pf.text)) > 0)
      throw LoadError(pf.line, "prefab \"" + pf.text + "\" uses itself");
    auto text = w_.content().read(pf.text);
    if (!text) throw LoadError(pf.line, "no prefab \"" + pf.text + "\" in the content");
    // Noted per use, so a prefab used twice is listed twice.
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
    // Popped before the use's own keys are read: those stand in the using file, and an error in
    // them must be reported with that file's name and line.
    files_.pop_back();
    if (const JNode* nm = inst.get("name")) {
      if (!nm->isString()) fieldTypeError(*nm, "a name");
      // Deferred lookups run later and so find the object by this name, not by the one in the
      // prefab file.
      o->setName(nm->text);
    }
    applyTransform(*o, inst);
    return *o;
  }

  // Sets only what the node names, which lets buildPrefab() call it a second time for the
  // overrides. The fields are written directly on the detached object.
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
      // One number scales x and y alike and leaves z at 1: 2 gives {2, 2, 1}. A list may omit z,
      // so [2, 3] gives {2, 3, 1}.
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

  // The world owns the object from the start, but it is not among the world's roots until commit()
  // or spawn(). The reference stays good while owned_ grows, since each object has its own
  // allocation. built_ must get every object made here, children included, or discard() would
  // leave it behind.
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

  // Turns a misspelt setting into an error instead of passing over it in silence. "type" and
  // "comment" are allowed on any node checked here.
  static void checkKeys(const JNode& n, std::initializer_list<const char*> keys, const char* what) {
    for (auto& [k, v] : n.members) {
      if (k == "type" || k == "comment") continue;
      if (std::none_of(keys.begin(), keys.end(), [&key = k](const char* x) { return key == x; }))
        throw LoadError(v.line, std::string(what) + " has no setting \"" + k + "\"");
    }
  }

  static Color color(const JNode& n) {
    if (!n.isArray() || n.items.size() < 3 || n.items.size() > 4) fieldTypeError(n, "[r, g, b(, a)] from 0 to 1");
    return {numberOf(n.items[0]), numberOf(n.items[1]), numberOf(n.items[2]), n.items.size() > 3 ? numberOf(n.items[3]) : 1};
  }
  static Vec2 vec2(const JNode& n) {
    if (!n.isArray() || n.items.size() != 2) fieldTypeError(n, "[x, y]");
    return {numberOf(n.items[0]), numberOf(n.items[1])};
  }
  static bool flag(const JNode& n) {
    if (!n.isBool()) fieldTypeError(n, "true or false");
    return n.boolean;
  }
  // Refuses fractions rather than rounding them: 2.5 is an error, not 2.
  static int whole(const JNode& n) {
    if (!n.isNumber() || !n.integer) fieldTypeError(n, "a whole number");
    // Converting a double outside int's range is undefined: refuse it first.
    if (n.number < double(std::numeric_limits<int>::min()) || n.number > double(std::numeric_limits<int>::max()))
      throw LoadError(n.line, "number outside the 32-bit range");
    return static_cast<int>(n.number);
  }
  std::string str(const JNode& n) { return text(n); }

  // Keys that are left out keep the AnimationClip defaults. "bob", "pulse" and "swing" are pairs
  // of strength and period: "bob": [0.2, 1.5] means amplitude 0.2 and period 1.5.
  AnimationClip animationClip(const JNode& n) {
    if (!n.isObject()) fieldTypeError(n, "a clip object");
    checkKeys(n, {"frames", "fps", "loop", "spin", "bob", "pulse", "swing", "offset", "scale", "hidden", "alpha"},
              "An animation clip");
    AnimationClip c;
    if (auto* f = n.get("frames")) {
      if (!f->isArray()) fieldTypeError(*f, "a list of pictures");
      for (auto& s : f->items) c.frames.push_back(sprite(s));
    }
    if (auto* v = n.get("fps")) c.fps = numberOf(*v);
    if (auto* v = n.get("loop")) c.loop = flag(*v);
    if (auto* v = n.get("spin")) c.spinDegPerSecond = numberOf(*v);
    if (auto* v = n.get("bob")) {
      Vec2 b = vec2(*v);
      c.bobAmplitude = b.x;
      c.bobPeriod = b.y;
    }
    if (auto* v = n.get("pulse")) {
      Vec2 b = vec2(*v);
      c.pulseAmplitude = b.x;
      c.pulsePeriod = b.y;
    }
    if (auto* v = n.get("swing")) {
      Vec2 b = vec2(*v);
      c.swingDegrees = b.x;
      c.swingPeriod = b.y;
    }
    if (auto* v = n.get("offset")) c.offset = vec2(*v);
    if (auto* v = n.get("scale")) c.scale = numberOf(*v);
    if (auto* v = n.get("hidden")) c.hidden = flag(*v);
    if (auto* v = n.get("alpha")) c.alpha = numberOf(*v);
    return c;
  }

  // Adds one component to the object. Built-in types are matched first, so a registered behaviour
  // with one of their names would not be reached; any other type is looked up in the registry. For
  // the built-in types, a key that is absent leaves the component's default.
  void buildComponent(Object& o, const JNode& n) {
    if (!n.isObject()) throw LoadError(n.line, "a component must be a JSON object with a \"type\"");
    const JNode* t = n.get("type");
    if (!t || !t->isString()) throw LoadError(n.line, "a component needs a \"type\"");
    const std::string& type = t->text;
    if (type == "Sprite") {
      checkKeys(n, {"image", "layer", "order", "enabled", "tint"}, "Sprite");
      auto& c = o.add<SpriteDrawing>();
      if (auto* v = n.get("image")) c.sprite = sprite(*v);
      if (auto* v = n.get("layer")) c.layer = str(*v);
      if (auto* v = n.get("order")) c.order = whole(*v);
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
      if (auto* v = n.get("tint")) c.tint = color(*v);
    } else if (type == "Animator") {
      checkKeys(n, {"state", "enabled", "speed", "clips"}, "Animator");
      auto& c = o.add<Animator>();
      if (auto* v = n.get("state")) c.state = whole(*v);
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
      if (auto* v = n.get("speed")) c.speed = numberOf(*v);
      if (auto* v = n.get("clips")) {
        if (!v->isObject()) fieldTypeError(*v, "an object of clips by state (\"0\", \"1\", \"default\")");
        for (auto& [k, cn] : v->members) {
          // "default" is stored as state -1. A key written "-1" lands in the same slot, and the
          // later of the two wins.
          int state = -1;
          if (k != "default") {
            try {
              std::size_t used = 0;
              state = std::stoi(k, &used);
              // std::stoi stops at the first character that is not a digit: "12x" gives 12 with
              // used at 2 of 3 characters, and is refused. The catch below also covers keys with
              // no number and numbers too big for an int.
              if (used != k.size()) throw std::invalid_argument(k);
            } catch (...) {
              throw LoadError(cn.line, "clip key \"" + k + "\" is not a state number or \"default\"");
            }
          }
          c.clips[state] = animationClip(cn);
        }
      }
    } else if (type == "Collider") {
      checkKeys(n, {"shape", "size", "radius", "offset", "trigger", "enabled"}, "Collider");
      auto& c = o.add<Collider>();
      if (auto* v = n.get("shape")) {
        std::string s = str(*v);
        if (s == "box") c.shape = Collider::Shape::Box;
        else if (s == "circle") c.shape = Collider::Shape::Circle;
        else throw LoadError(v->line, "shape must be \"box\" or \"circle\"");
      }
      if (auto* v = n.get("size")) c.size = vec2(*v);
      if (auto* v = n.get("radius")) c.radius = numberOf(*v);
      if (auto* v = n.get("offset")) c.offset = vec2(*v);
      if (auto* v = n.get("trigger")) c.trigger = flag(*v);
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
    } else if (type == "Sound") {
      checkKeys(n, {"clip", "volume", "loop", "playOnAwake"}, "Sound");
      auto& c = o.add<SoundSource>();
      if (auto* v = n.get("clip")) c.clip = clip(*v);
      if (auto* v = n.get("volume")) c.volume = numberOf(*v);
      if (auto* v = n.get("loop")) c.loop = flag(*v);
      if (auto* v = n.get("playOnAwake")) c.playOnAwake = flag(*v);
    } else if (type == "Particles") {
      checkKeys(n, {"sprites", "rate", "burst", "duration", "loop", "life", "speed", "angle", "gravity", "size", "spin",
                    "radius", "fade", "max", "playOnAwake", "layer", "order"},
                "Particles");
      auto& c = o.add<Particles>();
      auto& k = c.config;
      if (auto* v = n.get("sprites")) {
        if (!v->isArray()) fieldTypeError(*v, "a list of pictures");
        for (auto& s : v->items) k.sprites.push_back(sprite(s));
      }
      if (auto* v = n.get("rate")) k.rate = numberOf(*v);
      if (auto* v = n.get("burst")) k.burst = whole(*v);
      if (auto* v = n.get("duration")) k.duration = numberOf(*v);
      if (auto* v = n.get("loop")) k.loop = flag(*v);
      if (auto* v = n.get("life")) {
        Vec2 r = vec2(*v);
        k.lifeMin = r.x;
        k.lifeMax = r.y;
      }
      if (auto* v = n.get("speed")) {
        Vec2 r = vec2(*v);
        k.speedMin = r.x;
        k.speedMax = r.y;
      }
      if (auto* v = n.get("angle")) {
        Vec2 r = vec2(*v);
        k.angleMin = r.x;
        k.angleMax = r.y;
      }
      if (auto* v = n.get("gravity")) k.gravity = numberOf(*v);
      if (auto* v = n.get("size")) {
        Vec2 r = vec2(*v);
        k.sizeStart = r.x;
        k.sizeEnd = r.y;
      }
      if (auto* v = n.get("spin")) k.spin = numberOf(*v);
      if (auto* v = n.get("radius")) k.spawnRadius = numberOf(*v);
      if (auto* v = n.get("fade")) k.fade = flag(*v);
      // Brought into range without an error: 9000 becomes 5000 and -3 becomes 0.
      if (auto* v = n.get("max")) k.maxParticles = std::clamp(whole(*v), 0, 5000);
      if (auto* v = n.get("playOnAwake")) k.playOnAwake = flag(*v);
      if (auto* v = n.get("layer")) c.layer = str(*v);
      if (auto* v = n.get("order")) c.order = whole(*v);
      // The seed comes from a world id, so emitters with different ids don't move alike. The
      // multiplier is odd, so ids that differ in their low 32 bits still give different seeds
      // after the cut to 32 bits.
      c.seed(static_cast<std::uint32_t>(w_.nextId() * 2654435761u));
    } else if (type == "Camera") {
      checkKeys(n, {"halfHeight", "aspect", "main", "background"}, "Camera");
      auto& c = o.add<Camera>();
      if (auto* v = n.get("halfHeight")) c.halfHeight = numberOf(*v);
      if (auto* v = n.get("aspect")) c.aspect = numberOf(*v);
      if (auto* v = n.get("main")) c.main = flag(*v);
      if (auto* v = n.get("background")) c.background = color(*v);
    } else if (type == "Label") {
      checkKeys(n, {"text", "size", "color", "outline", "layer", "order", "enabled", "anchor"}, "Label");
      auto& c = o.add<TextLabel>();
      if (auto* v = n.get("text")) c.text = str(*v);
      if (auto* v = n.get("size")) c.size = numberOf(*v);
      if (auto* v = n.get("color")) c.color = color(*v);
      if (auto* v = n.get("outline")) c.outline = color(*v);
      if (auto* v = n.get("layer")) c.layer = str(*v);
      if (auto* v = n.get("order")) c.order = whole(*v);
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
      if (auto* v = n.get("anchor")) c.anchor = vec2(*v);
    } else if (type == "ScreenText") {
      checkKeys(n, {"text", "fontSize", "position", "color", "outline", "anchor", "enabled"}, "ScreenText");
      auto& c = o.add<ScreenText>();
      if (auto* v = n.get("text")) c.text = str(*v);
      if (auto* v = n.get("fontSize")) c.fontSize = numberOf(*v);
      if (auto* v = n.get("position")) c.position = vec2(*v);
      if (auto* v = n.get("color")) c.color = color(*v);
      if (auto* v = n.get("outline")) c.outline = color(*v);
      if (auto* v = n.get("anchor")) c.anchor = vec2(*v);
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
    } else if (type == "HitTester") {
      checkKeys(n, {"blocking"}, "HitTester");
      auto& c = o.add<HitTester>();
      if (auto* v = n.get("blocking")) {
        // A value that is not text becomes an empty string, which matches no mode and ends in the
        // error below.
        std::string b = v->isString() ? v->text : "";
        if (b == "none") c.blocking = HitTester::None;
        else if (b == "flat") c.blocking = HitTester::Flat;
        else if (b == "solid") c.blocking = HitTester::Solid;
        else if (b == "all") c.blocking = HitTester::All;
        else throw LoadError(v->line, "blocking must be \"none\", \"flat\", \"solid\" or \"all\"");
      }
    } else if (type == "OnTop") {
      checkKeys(n, {}, "OnTop");
      o.add<OnTop>();
    } else if (type == "Control") {
      checkKeys(n, {"target", "operation", "argument", "enabled"}, "Control");
      auto& c = o.add<Control>();
      if (auto* v = n.get("target")) FieldTraits<Ref<Object>>::load(c.target, *v, *this);
      // "operation": null makes a tap catcher: the control takes the taps that reach it and
      // calls nothing (a popup's backdrop). Leaving the key out is a slip.
      const JNode* op = n.get("operation");
      bool catcher = op && op->isNull();
      if (op && !catcher) c.operation = str(*op);
      // The argument is kept as text whatever its JSON type: 3 becomes "3" and 2.5 becomes "2.5".
      // "%g" keeps six significant digits, so 0.1234567 becomes "0.123457". hasArgument tells an
      // empty argument from none.
      if (auto* v = n.get("argument")) {
        c.hasArgument = true;
        if (v->isNumber()) {
          char buf[64];
          if (v->integer)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v->number));
          else
            std::snprintf(buf, sizeof buf, "%g", v->number);
          c.argument = buf;
        } else {
          c.argument = str(*v);
        }
      }
      if (auto* v = n.get("enabled")) c.enabled = flag(*v);
      if (c.operation.empty() && !catcher)
        throw LoadError(n.line, "a Control needs an \"operation\" (null for one that only takes taps)");
      // op can't be null here: without the key, the operation would be empty and the check above
      // would have thrown.
      if (record_ && !catcher) record_->names.push_back({files_.back(), op->line, nullptr, nullptr, &c});
    } else {
      const BehaviourType* bt = w_.registry().find(type);
      if (!bt) throw LoadError(t->line, "unknown component type \"" + type + "\"");
      auto b = bt->make();
      b->type_ = bt;
      // Taken before the move into attach(), because the record keeps the behaviour's address. The
      // fields are loaded while the behaviour is still unattached, so one that fails to load never
      // reaches the object.
      Behaviour& ref = *b;
      for (auto& [k, v] : n.members) {
        if (k == "type" || k == "comment") continue;
        const FieldSpec* f = bt->field(k);
        if (!f) throw LoadError(v.line, type + " has no field \"" + k + "\"");
        if (!f->editable) throw LoadError(v.line, type + "." + k + " is not set in scene files (it is the behaviour's own state)");
        f->load(ref, v, *this);
      }
      if (record_)
        for (const FieldSpec& f : bt->fields)
          if (f.names.kind != FieldNames::Kind::Nothing) {
            // A field that names something is recorded even when the scene file doesn't set it, so
            // its default can be checked too; the line is then that of the component's "type".
            const JNode* v = n.get(f.name);
            record_->names.push_back({files_.back(), v ? v->line : t->line, &ref, &f, nullptr});
          }
      o.attach(std::move(b));
    }
  }

  // Removes exactly the objects this loader made, in one pass over the world's list. Other objects
  // in the world stay, which matters when a prefab fails to build while a scene is running.
  void discard() {
    std::set<Object*> doomed(built_.begin(), built_.end());
    w_.owned_.erase(std::remove_if(w_.owned_.begin(), w_.owned_.end(), [&](auto& u) { return doomed.count(u.get()) > 0; }),
                    w_.owned_.end());
  }

  World& w_;
  std::string scene_;
  // The files being read, innermost last. The last entry names the file for errors and records,
  // and the whole stack serves the self-use test.
  std::vector<std::string> files_;
  // roots_ and templates_ hold top-level objects only; built_ holds every object made, at any
  // depth. None of them owns anything, as the world does.
  std::vector<Object*> roots_, templates_, built_;
  std::vector<Deferred> deferred_;
  // The object that "~" stands for, or null outside a template or prefab.
  Object* relRoot_ = nullptr;
  bool committed_ = false;
  // Null unless a check asked for a record. It is not owned and must outlive the build.
  BuiltScene* record_ = nullptr;
};

// If build() throws, commit() is never reached and the running scene goes on as before. The
// callback comes last, after the creation moments of the new scene.
void World::loadParsedScene(const std::string& name, const std::string& file, const JNode& root) {
  SceneLoader loader(*this, name);
  loader.build(file, root);
  loader.commit();
  if (onSceneLoaded) onSceneLoaded(name);
}

// The returned object belongs to the world. Its creation moments have already run, unless it is
// inactive.
Object& World::spawnPrefab(const std::string& path) {
  SceneLoader loader(*this, sceneName_);
  Object& root = loader.buildLone(path);
  loader.spawn();
  return root;
}

namespace {
// Tests the path as it will be read, with folder and ending, and not the bare scene name.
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

// Loads a scene from text in memory. The name in angle brackets takes the place of a file path in
// error messages.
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
  // An empty callback must be passed on as empty. Wrapped in the lambda it would count as set, and
  // calling it would throw, so that a good scene would come back with an error text.
  if (!inspect) return inspectBuiltScene(scratch, sceneName, nullptr);
  return inspectBuiltScene(scratch, sceneName, [&](const BuiltScene& b) { inspect(b.roots); });
}

// Gives an empty string when the scene builds, otherwise the error text. Nothing is committed, so
// no creation moments run and the scratch world keeps none of the objects.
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
      // Must be called while the loader is alive: the pointers in built lead to objects that are
      // discarded when the try block ends, so the callback must not keep them. An exception thrown
      // by the callback is returned as error text as well.
      inspect(built);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The same check for a single prefab, built the way spawnPrefab() does but never spawned. The
// record carries the scratch world's current scene name, since a prefab has none of its own.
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
