#pragma once
// What the server answers: the probe, the sample store's pages and the files under the
// root and the mounted folders. Read-only: methods other than GET and HEAD are refused.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "http_head.h"
#include "response.h"

namespace promo {

struct Site {
  std::filesystem::path root;  ///< canonical
  std::vector<Mount> mounts;
  std::string base;  ///< what "{{BASE}}" becomes, without a trailing "/"
  /// Told one line when the store's catalogue cannot be read (file:line: what).
  std::function<void(const std::string&)> complain;
};

/// The answer to one request. HEAD gets GET's answer (the caller leaves the body out).
Response answer(const Site& site, const RequestHead& request);

}  // namespace promo
