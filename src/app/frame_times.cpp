#include "app/frame_times.h"

#include <cerrno>
#include <cstring>

#include "app/output_files.h"

namespace app {

FrameTimes::~FrameTimes() {
  std::string ignored;
  close(ignored);
}

bool FrameTimes::open(const std::string& file, std::string& error) {
  if (file.empty()) return true;
  if (!makeFolderFor(file, error)) return false;
  out_ = std::fopen(file.c_str(), "w");
  if (!out_) {
    error = "cannot write the frame times " + file + ": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  return true;
}

void FrameTimes::end(const std::string& scene, long long frame) {
  if (!out_) return;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
  // The three fields split on blanks: a blank in a scene's file name is written as '_', and
  // a frame before any scene as "-".
  std::string name = scene.empty() ? "-" : scene;
  for (char& c : name)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
  std::fprintf(out_, "%s %lld %.3f\n", name.c_str(), frame, ms);
}

bool FrameTimes::close(std::string& error) {
  if (!out_) return true;
  const bool ok = std::ferror(out_) == 0;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (ok && closed) return true;
  error = "cannot write the frame times " + file_;
  return false;
}

}  // namespace app
