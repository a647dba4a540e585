/*
 * Turns parsed scene data and operation text into typed values, and finds behaviour types, fields
 * and operations by name. A node of the wrong kind ends in a LoadError carrying its line number.
 * Templates are resolved while the field is read, but object references are queued on the load
 * context and filled in later. The closing part builds sprites over runtime images and describes
 * sprites as text.
 */
#include "engine/registry.h"

#include <atomic>

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/world.h"

namespace engine {

// Tries a whole number, then a float, then falls back to text; the original string is kept in
// every case. "12" gives Int with f = 12, "1.5" gives Float with i = 1, and "12px" stays Text.
OpArg OpArg::fromText(const std::string& text) {
  OpArg a;
  a.s = text;
  int i = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), i);
  // The end check matters: for "1.5" the integer parse succeeds with 1 but stops at the point, and
  // the text must go on to the float attempt.
  if (r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty()) {
    a.kind = Kind::Int;
    a.i = i;
    a.f = float(i);
    return a;
  }
  char* end = nullptr;
  float f = std::strtof(text.c_str(), &end);
  // Without the empty check, "" would count as fully read and become the float 0.
  if (!text.empty() && end == text.c_str() + text.size()) {
    a.kind = Kind::Float;
    a.f = f;
    a.i = int(f);
    return a;
  }
  a.kind = Kind::Text;
  return a;
}

const FieldSpec* BehaviourType::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationSpec* BehaviourType::op(const std::string& n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const BehaviourType* Registry::find(const std::string& name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

void Registry::resetClassValues() const {
  // Entries without a reset function keep their value.
  for (auto& c : classValues_)
    if (c.reset) c.reset();
}

std::string objectPathOf(const Object* o) { return o ? o->path() : std::string(); }

json dumpSprite(const Sprite& s) {
  if (s.empty()) return nullptr;
  return s.describe();
}

// Always throws, so callers use the node after the check without returning.
void fieldTypeError(const JNode& n, const char* wanted) {
  throw LoadError(n.line, std::string("expected ") + wanted + ", found " + n.typeText());
}

float numberOf(const JNode& n) {
  if (!n.isNumber()) fieldTypeError(n, "a number");
  return static_cast<float>(n.number);
}

void FieldTraits<int>::load(int& v, const JNode& n, LoadContext&) {
  if (!n.isNumber() || !n.integer) fieldTypeError(n, "a whole number");
  // Checked before the cast, because converting an out-of-range double to int is undefined. A
  // double holds both limits exactly.
  if (n.number < double(std::numeric_limits<int>::min()) || n.number > double(std::numeric_limits<int>::max()))
    throw LoadError(n.line, "number outside the 32-bit range");
  v = static_cast<int>(n.number);
}

void FieldTraits<Vec3>::load(Vec3& v, const JNode& n, LoadContext&) {
  if (!n.isArray() || n.items.size() < 2 || n.items.size() > 3) fieldTypeError(n, "a list of 2 or 3 numbers");
  v.x = numberOf(n.items[0]);
  v.y = numberOf(n.items[1]);
  // With two numbers the depth is 0, not the field's previous value.
  v.z = n.items.size() > 2 ? numberOf(n.items[2]) : 0;
}

void FieldTraits<Template>::load(Template& v, const JNode& n, LoadContext& c) {
  if (n.isNull()) {
    v.ref.reset();
    return;
  }
  if (!n.isString() || n.text.empty() || n.text[0] != '@') fieldTypeError(n, "a template \"@Name\"");
  Object& t = c.templateNamed(n.text.substr(1), n.line);
  v.ref = t.ref("template");
}

// Writes the same "@Name" or null form that load() accepts.
json FieldTraits<Template>::dump(const Template& v) { return v ? json("@" + v.ref->name()) : json(nullptr); }

void FieldTraits<Ref<Object>>::load(Ref<Object>& v, const JNode& n, LoadContext& c) {
  if (n.isNull()) {
    v.reset();
    return;
  }
  if (!n.isString()) fieldTypeError(n, "an object path");
  std::string path = n.text;
  int line = n.line;
  Ref<Object>* target = &v;
  // The path and line are copied, so the node need not outlive this call. The field and the
  // context are captured by address: both must stay in place until the deferred step runs.
  c.defer([target, path, line, &c] {
    Object& o = c.objectAt(path, line);
    *target = Ref<Object>(o.anchor(), target->label());
  });
}

// Splits at the last colon: "Door/Lock:Switch" looks for a Switch on the object "Door/Lock".
// Without a type, the first component that `accepts` approves is taken; with one, both the name
// and `accepts` must agree.
Component* componentFor(const std::string& spec, int line, LoadContext& c,
                        const std::function<bool(Component*)>& accepts, const char* wanted) {
  std::string path = spec, type;
  auto colon = spec.rfind(':');
  if (colon != std::string::npos) {
    path = spec.substr(0, colon);
    type = spec.substr(colon + 1);
  }
  Object& o = c.objectAt(path, line);
  for (auto& comp : o.components()) {
    if (!type.empty() && type != comp->typeName()) continue;
    if (accepts(comp.get())) return comp.get();
  }
  // Names the requested type if there is one, adding "that is a ..." when it differs from the
  // wanted kind.
  throw LoadError(line, "\"" + path + "\" has no " + (type.empty() ? std::string(wanted) : type) +
                            (type.empty() || type == wanted ? "" : std::string(" that is a ") + wanted));
}

// ---- Sprite ----

std::uint64_t newRuntimeImageId() {
  // Atomic, so concurrent callers get distinct ids. The first is 1, which leaves 0 for describe()
  // to print when there is no image.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

std::string Sprite::describe() const {
  std::string s = path.empty() ? "runtime:" + std::to_string(runtime ? runtime->id : 0) : path;
  // The region is added only when it is not the whole image: the 32 by 32 corner of a larger
  // "a.png" reads "a.png[0,0,32,32]".
  if (region.x != 0 || region.y != 0 || region.w != imageWidth || region.h != imageHeight)
    s += "[" + std::to_string(region.x) + "," + std::to_string(region.y) + "," + std::to_string(region.w) + "," +
         std::to_string(region.h) + "]";
  return s;
}

Sprite Sprite::fromImage(std::shared_ptr<const RuntimeImage> image, PixelRect region) {
  Sprite s;
  // The size is read before the pointer is moved away below; a null image counts as 0 by 0.
  s.imageWidth = image ? image->width : 0;
  s.imageHeight = image ? image->height : 0;
  s.runtime = std::move(image);
  s.region = region;
  s.pivot = {0.5f, 0.5f};
  s.pixelsPerUnit = 100;
  return s;
}

Sprite Sprite::fromImage(std::shared_ptr<const RuntimeImage> image) {
  // Computed in its own statement, since `image` is empty once moved into the call.
  PixelRect r{0, 0, image ? image->width : 0, image ? image->height : 0};
  return fromImage(std::move(image), r);
}

}  // namespace engine
