#include "backend/desktop/log_file.h"

#include <cstdio>
#include <filesystem>

#include "backend/desktop/regular_file.h"

namespace engine::desktop {

LogFile::LogFile(std::string path) : path_(std::move(path)) { open(); }

void LogFile::open() {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path_, ec);
  if (ec) size = 0;
  if (size > static_cast<std::uintmax_t>(kLogFileKeepBytes)) {
    std::filesystem::rename(path_, path_ + ".1", ec);  // on failure: keep appending
    if (!ec) size = 0;
  }
  // A FIFO or a device there would block the start or swallow the lines: regular files only.
  if (std::string why; !regularOrAbsent(path_, &why)) {
    std::fprintf(stderr, "engine: cannot open log file %s: %s\n", path_.c_str(), why.c_str());
    return;
  }
  file_.open(path_, std::ios::app);
  bytes_ = size;
  if (!file_) std::fprintf(stderr, "engine: cannot open log file %s\n", path_.c_str());
}

void LogFile::write(std::string_view line) {
  if (!file_.is_open()) return;
  file_ << line << '\n';
  file_.flush();
  bytes_ += line.size() + 1;
  if (bytes_ > static_cast<std::uintmax_t>(kLogFileKeepBytes)) {
    file_.close();
    open();
  }
}

}  // namespace engine::desktop
