/*
 * Measures a response's body and writes its head as HTTP/1.1 text. headText() takes the status
 * line's words from reasonPhrase() and the announced size from contentLength(), so status, fields,
 * body and `close` must be final before it is called.
 */
#include "response.h"

#include <unistd.h>

#include "caching.h"

namespace promo {

OpenFile::~OpenFile() {
  // A negative descriptor stands for no file and is not passed to close().
  if (fd_ >= 0) ::close(fd_);
}

void Response::setText(int statusCode, std::string text, std::string_view type) {
  status = statusCode;
  set("Content-Type", std::string(type));
  // Earlier pieces are dropped here, while set() only appends: a second call on the same response
  // would leave two Content-Type fields.
  body.clear();
  body.push_back({std::move(text), 0, 0});
}

std::uint64_t Response::contentLength() const {
  std::uint64_t total = 0;
  // A piece with 40 bytes of text and a slice of 100 counts 140.
  for (const BodyPiece& piece : body) total += piece.text.size() + piece.length;
  return total;
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string headText(const Response& response, std::time_t now, int keepAliveSeconds) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reasonPhrase(response.status)) +
                    "\r\nDate: " + httpDate(now) + "\r\n";
  for (const Field& f : response.fields) out += f.name + ": " + f.value + "\r\n";
  // 204 and 304 carry no body and no length of one.
  if (response.status != 204 && response.status != 304)
    out += "Content-Length: " + std::to_string(response.contentLength()) + "\r\n";
  // HTTP/1.1 keeps a connection open by default, so only the closing case needs a Connection
  // field.
  if (response.close) {
    out += "Connection: close\r\n";
  } else {
    out += "Keep-Alive: timeout=" + std::to_string(keepAliveSeconds) + "\r\n";
  }
  out += "\r\n";
  return out;
}

}  // namespace promo
