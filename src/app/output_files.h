#pragma once
// Files and folders the command line asks the game to write (--dump, --screenshot,
// --shots-dir): their folders are made before the first frame, so a mistyped path fails at
// once instead of after a whole run.
#include <string>

namespace app {

/// Makes the folder that will hold `file` (and the folders above it). False with `error`
/// set ("cannot create the folder X: reason") when that fails.
bool makeFolderFor(const std::string& file, std::string& error);
/// Makes `folder` and the folders above it. False with `error` set when that fails.
bool makeFolder(const std::string& folder, std::string& error);

}  // namespace app
