// The settings file as found on disk: the fuzz bytes are the file, then a store opens it.
// Properties: never crashes; either the file is read (it stays in place, unchanged) or it is
// set aside unchanged as "<file>.corrupt-..." with one diagnostic line and the store starts
// empty; either way the store is usable: a change is written and a fresh store reads back
// every value, old and new.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/desktop/settings_file.h"
#include "support/fuzz_support.h"

namespace {

/// One folder for the whole run, on memory-backed storage when there is one (the store syncs
/// every write; on a disk that would dominate the run).
const std::string& folder() {
  // Never destroyed, so the clean-up at exit can still read it.
  static const std::string* path = [] {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/ld-fuzz-settings-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *path;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.emplace_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void clear(const std::string& dir) {
  for (const auto& name : namesIn(dir)) ::unlink((dir + "/" + name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  const std::string bytes(fuzzsupport::bytesOf(data, size));
  const std::string dir = folder();
  const std::string path = dir + "/settings.json";
  clear(dir);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  engine::startLogCapture();
  engine::SettingsStore store = engine::desktop::openSettingsFile(path);
  const std::vector<std::string> opening = engine::stopLogCapture();
  const auto before = store.entries();

  const std::vector<std::string> names = namesIn(dir);
  if (names.size() == 1 && names[0] == "settings.json") {
    FUZZ_CHECK(opening.empty(), "a file that was read gave a diagnostic: " + fuzzsupport::shown(opening.front()));
    FUZZ_CHECK(readAll(path) == bytes, "opening changed the file");
  } else {
    FUZZ_CHECK(names.size() == 1 && names[0].rfind("settings.json.corrupt-", 0) == 0,
               "after opening the folder holds " + std::to_string(names.size()) + " files, first " +
                   (names.empty() ? std::string("none") : names[0]));
    FUZZ_CHECK(readAll(dir + "/" + names[0]) == bytes, "the file set aside is not the file that was there");
    FUZZ_CHECK(opening.size() == 1 && opening[0].find("corrupt") != std::string::npos,
               std::to_string(opening.size()) + " diagnostic lines for a corrupt file");
    FUZZ_CHECK(before.empty(), "a corrupt file left values in the store");
  }

  // Usable: a change lands in the file, and a new run sees the old values with it.
  const std::string key = "fuzz.check";
  const int value = static_cast<int>(size) * 7 + 1;
  const bool hadKey = store.has(key);
  FUZZ_CHECK(store.setInt(key, value), "a change after opening was not written");
  FUZZ_CHECK(store.getInt(key, 0) == value, "the change is not in the store");
  engine::SettingsStore again = engine::desktop::openSettingsFile(path);
  FUZZ_CHECK(again.getInt(key, 0) == value, "the change did not reach the file");
  auto expected = before;
  if (!hadKey) {
    expected.emplace_back(key, std::to_string(value));
    std::sort(expected.begin(), expected.end());
  } else {
    for (auto& [k, v] : expected)
      if (k == key) v = std::to_string(value);
  }
  FUZZ_CHECK(again.entries() == expected, "a fresh store reads back other values than were kept");
  return 0;
}
