// The desktop's link opener as a process: one that ends with an error says so in one warning
// line, and every opener is collected once it has ended (no zombie is left behind).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/desktop/desktop_device.h"
#include "engine/log.h"
#include "support/headless_world.h"

namespace {

namespace fs = std::filesystem;

/// Our child processes: those still running with `zombiesOnly` false, else only those that have
/// ended and were not collected.
int children(bool zombiesOnly) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
        (!zombiesOnly || state == 'Z'))
      ++n;
  }
  return n;
}

}  // namespace

TEST(LinkOpener, AFailingOpenerWarnsOnceAndNoOpenerIsLeftAZombie) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> warnings;
  } cases[] = {
      {"opens", "#!/bin/sh\nexit 0\n", {}},
      {"fails", "#!/bin/sh\nexit 3\n", {"engine: xdg-open could not open \"https://example.com/page\" (exit status 3)"}},
  };
  engine::configureLog({.toStderr = false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::ofstream(dir.file("xdg-open")) << c.script;
    ::chmod(dir.file("xdg-open").c_str(), 0755);
    ::setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    engine::desktop::DesktopDevice device(/*reallyOpen=*/true, /*allowHttp=*/false, "https://store.example/?id=", "");
    engine::startLogCapture();
    ASSERT_TRUE(device.openLink("https://example.com/page"));
    // The frames go on; the opener ends on its own a little later and is collected.
    for (int frame = 0; frame < 1000 && children(false) > 0; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      device.poll();
    }
    std::vector<std::string> warnings;
    for (const std::string& line : engine::stopLogCapture())
      if (line.rfind("engine: xdg-open", 0) == 0) warnings.push_back(line);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(children(true), 0) << "an opener left behind as a zombie";
  }
}
