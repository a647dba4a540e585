#pragma once
// Where a content path lies on disk for the painter and what prepares its pictures.
#include <string>

namespace engine::sdl {

/// `contentPath` under `contentDir` (with or without its closing slash); an empty folder
/// leaves the path as it is.
inline std::string contentFile(const std::string& contentDir, const std::string& contentPath) {
  if (contentDir.empty()) return contentPath;
  if (contentDir.back() == '/') return contentDir + contentPath;
  return contentDir + "/" + contentPath;
}

}  // namespace engine::sdl
