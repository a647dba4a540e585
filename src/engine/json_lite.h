#pragma once
// A small JSON reader that keeps the line of every value, for content files whose errors must
// name file and line. Accepts // and /* */ comments and trailing commas. Depth-limited.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct JNode {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  bool integer = false;  ///< the number was written without fraction or exponent
  std::string text;
  std::vector<JNode> items;                            ///< arrays
  std::vector<std::pair<std::string, JNode>> members;  ///< objects, in file order
  int line = 0;

  // Declared here and defaulted in json_lite.cpp, where JNode is complete: some compilers
  // (clang 14 with C++20's constexpr containers) otherwise need the member vectors' element
  // type complete inside the class.
  JNode();
  JNode(const JNode&);
  JNode(JNode&&) noexcept;
  JNode& operator=(const JNode&);
  JNode& operator=(JNode&&) noexcept;
  ~JNode();

  bool isNull() const { return type == Type::Null; }
  bool isBool() const { return type == Type::Bool; }
  bool isNumber() const { return type == Type::Number; }
  bool isString() const { return type == Type::String; }
  bool isArray() const { return type == Type::Array; }
  bool isObject() const { return type == Type::Object; }
  /// The member `key` of an object, or nullptr.
  const JNode* get(std::string_view key) const;
  const char* typeText() const;
};

struct JsonError {
  int line = 0;
  std::string message;
};

/// Parses `text`. On failure returns false and fills `error`.
bool parseJson(std::string_view text, JNode& out, JsonError& error, int maxDepth = 128);

/// `text` as a JSON string literal, quotes included: `"` and `\` escaped, control characters
/// as \u00XX; other bytes pass as they are (text that is UTF-8 stays UTF-8).
std::string jsonQuoted(std::string_view text);

}  // namespace engine
