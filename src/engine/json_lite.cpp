/*
 * Turns JSON text into a tree of JNode values in one pass by recursive descent, and writes a
 * single text back as a JSON literal. parseJson clears the caller's node and runs a Reader, whose
 * value() picks a method by the first character, while array() and object() call value() again one
 * level deeper. These methods share one position and one line counter. The first failure fills the
 * JsonError and travels up as false, so nothing is read after it.
 */
#include "engine/json_lite.h"

#include <charconv>
#include <cstdlib>

namespace engine {

JNode::JNode() = default;
JNode::JNode(const JNode&) = default;
JNode::JNode(JNode&&) noexcept = default;
JNode& JNode::operator=(const JNode&) = default;
JNode& JNode::operator=(JNode&&) noexcept = default;
JNode::~JNode() = default;

const JNode* JNode::get(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  // A linear search. object() refuses a repeated key, so in a parsed node the first match is the
  // only one. The pointer refers into members and may dangle once that vector changes.
  for (auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

const char* JNode::typeText() const {
  switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "a true/false value";
    case Type::Number: return "a number";
    case Type::String: return "a text";
    case Type::Array: return "a list";
    case Type::Object: return "an object";
  }
  return "?";
}

namespace {

class Reader {
 public:
  Reader(std::string_view t, int maxDepth) : s_(t), maxDepth_(maxDepth) {}

  bool document(JNode& out, JsonError& err) {
    if (!value(out, 0, err)) return false;
    // Blank lines and comments may follow the value; anything else is an error, such as the 2 in
    // "1 2".
    if (!skipSpace(err)) return false;
    if (i_ != s_.size()) return fail(err, "unexpected text after the end of the document");
    return true;
  }

 private:
  // Returns false so that a caller can report and leave in one statement. The line is where
  // reading stands now: for an unclosed list that is the end of the text, not the line of its
  // bracket.
  bool fail(JsonError& err, std::string msg) {
    err.line = line_;
    err.message = std::move(msg);
    return false;
  }

  // Lines are counted only here, so reading must not go on past a newline consumed elsewhere, or
  // later line numbers come out too low. The one failure is an unclosed block comment; a lone
  // slash stays in place for the caller to refuse.
  bool skipSpace(JsonError& err) {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
        // Skips both opening characters first, so that the opening star cannot also serve as the
        // closing one.
        i_ += 2;
        bool closed = false;
        while (i_ + 1 < s_.size()) {
          if (s_[i_] == '\n') ++line_;
          if (s_[i_] == '*' && s_[i_ + 1] == '/') {
            i_ += 2;
            closed = true;
            break;
          }
          ++i_;
        }
        if (!closed) return fail(err, "comment not closed");
      } else {
        break;
      }
    }
    return true;
  }

  bool value(JNode& out, int depth, JsonError& err) {
    // The outermost value has depth 0. With a limit of 1, "[[]]" passes (depths 0 and 1), but
    // "[[1]]" fails because the 1 sits at depth 2. The limit bounds the recursion and so the stack
    // use.
    if (depth > maxDepth_) return fail(err, "nested deeper than " + std::to_string(maxDepth_) + " levels");
    if (!skipSpace(err)) return false;
    if (i_ >= s_.size()) return fail(err, "unexpected end of the document");
    // Taken after skipSpace, so it names the line where the value itself begins.
    out.line = line_;
    char c = s_[i_];
    if (c == '{') return object(out, depth, err);
    if (c == '[') return array(out, depth, err);
    if (c == '"') {
      out.type = JNode::Type::String;
      return string(out.text, err);
    }
    // substr stops at the end of the text, so a cut-off "tr" just compares unequal.
    if (c == 't' && s_.substr(i_, 4) == "true") {
      out.type = JNode::Type::Bool;
      out.boolean = true;
      i_ += 4;
      return true;
    }
    if (c == 'f' && s_.substr(i_, 5) == "false") {
      out.type = JNode::Type::Bool;
      out.boolean = false;
      i_ += 5;
      return true;
    }
    if (c == 'n' && s_.substr(i_, 4) == "null") {
      out.type = JNode::Type::Null;
      i_ += 4;
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number(out, err);
    return fail(err, std::string("unexpected character '") + c + "'");
  }

  bool number(JNode& out, JsonError& err) {
    std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    bool integer = true;
    // Gathers the characters a number may hold without checking their order; strtod judges the
    // result below. "1e3" leaves integer false although its value is whole.
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c >= '0' && c <= '9') {
        ++i_;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || (c == '-' && i_ > start)) {
        integer = false;
        ++i_;
      } else {
        break;
      }
    }
    // strtod needs a terminating NUL, which a string_view does not promise, hence the copy. It
    // must consume the whole token: for "1-2" it stops after the 1, so the number is refused.
    std::string tok(s_.substr(start, i_ - start));
    char* end = nullptr;
    double v = std::strtod(tok.c_str(), &end);
    if (end != tok.c_str() + tok.size() || tok == "-") return fail(err, "malformed number '" + tok + "'");
    out.type = JNode::Type::Number;
    out.number = v;
    out.integer = integer;
    return true;
  }

  // The first byte carries the length mark and the top bits, each further byte six more bits. For
  // example, 0xE9 becomes C3 A9.
  static void appendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3F));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }

  bool hex4(unsigned& v, JsonError& err) {
    if (i_ + 4 > s_.size()) return fail(err, "bad \\u escape");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
      else return fail(err, "bad \\u escape");
    }
    return true;
  }

  // Expects the position on the opening quote and appends to `out`, so the caller passes an empty
  // string. Used for both keys and values.
  bool string(std::string& out, JsonError& err) {
    ++i_;  // opening quote
    while (true) {
      if (i_ >= s_.size()) return fail(err, "text not closed with \"");
      char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\n') return fail(err, "line end inside a text");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return fail(err, "text not closed with \"");
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp, err)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 6 <= s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            i_ += 2;
            unsigned lo;
            if (!hex4(lo, err)) return false;
            // Characters above 0xFFFF come as two escapes, each half giving ten bits. D83D and
            // DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        default: return fail(err, std::string("unknown escape \\") + e);
      }
    }
  }

  bool array(JNode& out, int depth, JsonError& err) {
    out.type = JNode::Type::Array;
    ++i_;
    while (true) {
      if (!skipSpace(err)) return false;
      if (i_ >= s_.size()) return fail(err, "list not closed with ]");
      if (s_[i_] == ']') {
        ++i_;
        return true;
      }
      out.items.emplace_back();
      // The reference to the new item stays valid during the call, since nested reading grows only
      // that item's own vectors.
      if (!value(out.items.back(), depth + 1, err)) return false;
      if (!skipSpace(err)) return false;
      // After a comma the loop starts over and may meet the bracket at once, which is how a
      // trailing comma is accepted. At the end of the text neither branch applies, and the next
      // round reports the unclosed list.
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
      } else if (i_ < s_.size() && s_[i_] != ']') {
        return fail(err, "expected , or ] in a list");
      }
    }
  }

  bool object(JNode& out, int depth, JsonError& err) {
    out.type = JNode::Type::Object;
    ++i_;
    while (true) {
      if (!skipSpace(err)) return false;
      if (i_ >= s_.size()) return fail(err, "object not closed with }");
      if (s_[i_] == '}') {
        ++i_;
        return true;
      }
      if (s_[i_] != '"') return fail(err, "expected a \"key\" in an object");
      std::string key;
      if (!string(key, err)) return false;
      if (!skipSpace(err)) return false;
      if (i_ >= s_.size() || s_[i_] != ':') return fail(err, "expected : after \"" + key + "\"");
      ++i_;
      JNode v;
      if (!value(v, depth + 1, err)) return false;
      // Checked after the value is read, so the error names the line where the value ended. Each
      // new key is compared with all earlier ones, so the cost grows with the square of the member
      // count.
      for (auto& [k, _] : out.members)
        if (k == key) return fail(err, "key \"" + key + "\" given twice");
      out.members.emplace_back(std::move(key), std::move(v));
      if (!skipSpace(err)) return false;
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
      } else if (i_ < s_.size() && s_[i_] != '}') {
        return fail(err, "expected , or } in an object");
      }
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int line_ = 1;
  int maxDepth_;
};

}  // namespace

bool parseJson(std::string_view text, JNode& out, JsonError& error, int maxDepth) {
  // The Reader appends to texts, items and members, so a reused node must be emptied first. After
  // a failure `out` may hold the part read so far.
  out = JNode{};
  Reader r(text, maxDepth);
  return r.document(out, error);
}

std::string jsonQuoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace engine
