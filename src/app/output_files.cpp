/*
 * Creates the folders an output file needs, reporting failure as false plus a message.
 */
#include "app/output_files.h"

#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

bool makeFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && fs::is_directory(folder, ec)) return true;
  error = "cannot create the folder " + folder + ": " + (ec ? ec.message() : "a file of that name is in the way");
  return false;
}

// A bare name such as shot.png has an empty parent path, which makeFolder accepts as nothing to
// do.
bool makeFolderFor(const std::string& file, std::string& error) {
  return makeFolder(fs::path(file).parent_path().string(), error);
}

}  // namespace app
