/*
 * Turns parsed JSON nodes into typed field values, and some of those values back into JSON for
 * dumps. Each loader checks the node's shape before it writes, and a mismatch ends in a LoadError
 * carrying the node's line. Operation arguments pass through one text parser, whether they were
 * written as numbers or strings. Templates are resolved at once, while object references are
 * queued on the LoadContext and filled in later.
 */
#include "engine/field_kinds.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

// Tries int, then float, then falls back to text; a number counts only if it uses up the whole
// string. "12" gives Int with f = 12, "2.5" gives Float with i = 2, and "12abc" stays Text. The
// original spelling is kept in s in each case.
OpArg OpArg::fromText(const std::string& text) {
  OpArg a;
  a.s = text;
  int i = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), i);
  if (r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty()) {
    a.kind = Kind::Int;
    a.i = i;
    a.f = float(i);
    return a;
  }
  char* end = nullptr;
  float f = std::strtof(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size()) {
    a.kind = Kind::Float;
    a.f = f;
    a.i = int(f);
    return a;
  }
  a.kind = Kind::Text;
  return a;
}

std::string objectPathOf(const Object* o) { return o ? o->path() : std::string(); }

json dumpSprite(const Sprite& s) {
  if (s.empty()) return nullptr;
  return s.describe();
}

// Always throws, so callers may read the node straight after their check without returning.
void fieldTypeError(const JNode& n, const char* wanted) {
  throw LoadError(n.line, std::string("expected ") + wanted + ", found " + n.typeText());
}

float numberOf(const JNode& n) {
  if (!n.isNumber()) fieldTypeError(n, "a number");
  return static_cast<float>(n.number);
}

void FieldTraits<int>::load(int& v, const JNode& n, LoadContext&) {
  if (!n.isNumber() || !n.integer) fieldTypeError(n, "a whole number");
  // Converting a double outside int's range is undefined: refuse it first.
  if (n.number < double(std::numeric_limits<int>::min()) || n.number > double(std::numeric_limits<int>::max()))
    throw LoadError(n.line, "number outside the 32-bit range");
  v = static_cast<int>(n.number);
}

void FieldTraits<Vec3>::load(Vec3& v, const JNode& n, LoadContext&) {
  if (!n.isArray() || n.items.size() < 2 || n.items.size() > 3) fieldTypeError(n, "a list of 2 or 3 numbers");
  v.x = numberOf(n.items[0]);
  v.y = numberOf(n.items[1]);
  // A two-element list is accepted: [3, 4] loads as (3, 4, 0).
  v.z = n.items.size() > 2 ? numberOf(n.items[2]) : 0;
}

void FieldTraits<Vec2>::load(Vec2& v, const JNode& n, LoadContext&) {
  if (!n.isArray() || n.items.size() != 2) fieldTypeError(n, "[x, y]");
  v = {numberOf(n.items[0]), numberOf(n.items[1])};
}

void FieldTraits<Color>::load(Color& v, const JNode& n, LoadContext&) {
  if (!n.isArray() || n.items.size() < 3 || n.items.size() > 4) fieldTypeError(n, "[r, g, b(, a)] from 0 to 1");
  v = {numberOf(n.items[0]), numberOf(n.items[1]), numberOf(n.items[2]), n.items.size() > 3 ? numberOf(n.items[3]) : 1};
}

void FieldTraits<OpArg>::load(OpArg& v, const JNode& n, LoadContext& c) {
  if (n.isNull()) {
    v = {};
    return;
  }
  if (!n.isNumber()) {
    v = OpArg::fromText(c.text(n));
    return;
  }
  // Whole numbers need their own format: %g keeps six significant digits, so 1234567 would become
  // 1.23457e+06 and parse as a Float.
  char buf[64];
  if (n.integer)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n.number));
  else
    std::snprintf(buf, sizeof buf, "%g", n.number);
  v = OpArg::fromText(buf);
}

json FieldTraits<OpArg>::dump(const OpArg& v) {
  switch (v.kind) {
    case OpArg::Kind::None: return nullptr;
    case OpArg::Kind::Int: return v.i;
    case OpArg::Kind::Float: return v.f;
    case OpArg::Kind::Text: return v.s;
  }
  return nullptr;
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
  // The job runs after this function returns, so path and line are copied, while the field and the
  // context are held by address: both must stay in place until it has run. The field's existing
  // label is carried over to the new reference.
  c.defer([target, path, line, &c] {
    Object& o = c.objectAt(path, line);
    *target = Ref<Object>(o.anchor(), target->label());
  });
}

// Splits at the last colon: "A/B:Label" means the Label on A/B, and without a type the first
// component that passes accepts is taken. A named type must pass accepts too.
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
  throw LoadError(line, "\"" + path + "\" has no " + (type.empty() ? std::string(wanted) : type) +
                            (type.empty() || type == wanted ? "" : std::string(" that is a ") + wanted));
}

}  // namespace engine
