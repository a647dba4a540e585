#pragma once
// An answer as the site builds it: status, fields and a body of text and file slices, so a
// file is streamed from disk in pieces instead of being held in memory.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http_head.h"

namespace promo {

/// An open file descriptor, closed when the last holder lets go.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

/// `text` is sent first, then `length` bytes of the response's file from `offset`.
struct BodyPiece {
  std::string text;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct Response {
  int status = 200;
  /// Content-Type, Cache-Control, ETag, ...; Date, Content-Length and Connection are added
  /// when the head is written.
  std::vector<Field> fields;
  std::vector<BodyPiece> body;
  std::shared_ptr<OpenFile> file;  ///< what the pieces' slices are read from
  bool close = false;              ///< close the connection after this answer

  void set(std::string name, std::string value) { fields.push_back({std::move(name), std::move(value)}); }
  /// A whole body of text with its Content-Type.
  void setText(int statusCode, std::string text, std::string_view type);
  std::uint64_t contentLength() const;
};

std::string_view reasonPhrase(int status);

/// The status line and fields, ending in the empty line. `keepAliveSeconds` is announced
/// when the connection stays open.
std::string headText(const Response& response, std::time_t now, int keepAliveSeconds);

}  // namespace promo
