// Every link the game opens on the desktop passes the link policy and reaches the opener as
// exactly one argument, without a shell. A spy "xdg-open" (first on PATH) records the
// arguments it was given; a spy "xdg-mime" answers whether a "market:" handler is registered.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "backend/desktop/desktop_device.h"
#include "engine/log.h"
#include "support/headless_world.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeScript(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
  ::chmod(file.c_str(), 0755);
}

/// A folder first on PATH holding the spies; each call of the opener leaves one record file
/// holding its argument count, a newline, then each argument followed by a NUL byte.
class SpyOpener {
 public:
  SpyOpener() : savedPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    fs::create_directories(records());
    fs::create_directories(bin());
    writeScript(bin() / "xdg-open",
                "#!/bin/sh\n"
                "out=\"" + records().string() + "/open-$$\"\n"
                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
                "[ -e /proc/$$/fd/" + std::to_string(kWatchedFd) + " ] && : > '" + (dir() / "inherited").string() + "'\n"
                "mv \"$out.part\" \"$out.rec\"\n");
    writeScript(bin() / "xdg-mime",
                "#!/bin/sh\n"
                "[ -e /proc/$$/fd/" + std::to_string(kWatchedFd) + " ] && : > '" + (dir() / "inherited").string() + "'\n"
                "[ \"$*\" = 'query default x-scheme-handler/market' ] && cat '" + (dir() / "market-handler").string() +
                    "' 2>/dev/null\n"
                "exit 0\n");
    ::setenv("PATH", (bin().string() + ":" + savedPath_).c_str(), 1);
  }
  ~SpyOpener() { ::setenv("PATH", savedPath_.c_str(), 1); }

  /// A descriptor number the test holds open, without close-on-exec, while it opens links.
  static constexpr int kWatchedFd = 57;
  /// Whether any opener call saw `kWatchedFd` open.
  bool openerInherited() const { return fs::exists(dir() / "inherited"); }

  void registerMarketHandler() { std::ofstream(dir() / "market-handler") << "store-app.desktop\n"; }

  /// The argument lists of the opener calls so far; waits for `expected` of them to finish
  /// (the opener runs on its own), at most 20 s.
  std::vector<std::vector<std::string>> calls(std::size_t expected) const {
    for (int i = 0; i < 2000 && finished().size() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::vector<std::string>> out;
    for (const auto& file : finished()) {
      const std::string text = readAll(file);
      const std::size_t newline = text.find('\n');
      std::vector<std::string> args;
      for (std::size_t at = newline + 1; at < text.size();) {
        const std::size_t nul = text.find('\0', at);
        args.push_back(text.substr(at, nul - at));
        at = nul + 1;
      }
      EXPECT_EQ(text.substr(0, newline), std::to_string(args.size())) << "argument count and arguments disagree";
      out.push_back(args);
    }
    return out;
  }
  void clear() const {
    for (const auto& file : fs::directory_iterator(records())) fs::remove(file.path());
  }

 private:
  fs::path dir() const { return folder_.path(); }
  fs::path bin() const { return dir() / "bin"; }
  fs::path records() const { return dir() / "records"; }
  std::vector<fs::path> finished() const {
    std::vector<fs::path> out;
    for (const auto& file : fs::directory_iterator(records()))
      if (file.path().extension() == ".rec") out.push_back(file.path());
    return out;
  }

  testsupport::TempDir folder_;
  std::string savedPath_;
};

const std::string kStorePage = "https://store.example/details?id=";

struct LinkCase {
  const char* what;
  std::string link;
  bool allowHttp;
  std::string opened;  ///< what the opener gets as its one argument; empty: refused
};

std::vector<LinkCase> linkCases() {
  return {
      {"an option", "-h", true, ""},
      {"a long option", "--flag=x", true, ""},
      {"spaces", "https://example.com/a b c", true, ""},
      {"a newline", "https://example.com/\nxdg-open file:///etc/passwd", true, ""},
      {"a NUL byte", std::string("https://example.com/\0--help", 26), true, ""},
      {"a tab", "https://example.com/\tx", true, ""},
      {"a file link", "file:///etc/passwd", true, ""},
      {"a script link", "javascript:alert(1)", true, ""},
      {"a shell command", "$(touch /tmp/x)", true, ""},
      {"quotes", "https://example.com/\"';ls", true, ""},
      {"an empty package part", "market://details?id=a..b", true, ""},
      {"a package with ';'", "market://details?id=com.a;x", true, ""},
      {"a package with an option after it", "market://details?id=com.a --x", true, ""},
      {"another market link", "market://launch?id=com.a.b", true, ""},
      {"a user in the host", "https://user@evil.example/", true, ""},
      {"2 KB of text", "https://example.com/" + std::string(2048, 'a'), true, ""},
      {"http while refused", "http://example.com/page", false, ""},
      {"a good https link", "https://example.com/privacy?lang=en#top", true, "https://example.com/privacy?lang=en#top"},
      {"http while allowed", "http://example.com/page", true, "http://example.com/page"},
      {"a store search", "market://search?q=pub:Kite+Studio", true, "market://search?q=pub:Kite+Studio"},
      {"a store details link", "market://details?id=com.kitestudio.laundry_day", true,
       kStorePage + "com.kitestudio.laundry_day"},
  };
}

std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

TEST(SafeLinks, OnlyAllowedLinksReachTheOpenerAsExactlyOneArgument) {
  SpyOpener spy;
  engine::configureLog({.toStderr = false});
  for (const LinkCase& c : linkCases()) {
    SCOPED_TRACE(c.what);
    spy.clear();
    engine::desktop::DesktopDevice device(/*reallyOpen=*/true, c.allowHttp, kStorePage, "");
    engine::startLogCapture();
    const bool opened = device.openLink(c.link);
    const std::vector<std::string> log = engine::stopLogCapture();
    EXPECT_EQ(opened, !c.opened.empty());
    if (c.opened.empty()) {
      EXPECT_TRUE(device.opened.empty());
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(countStartingWith(log, "engine: refused to open \""), 1u) << log[0];
      // A good link opened next is the only one the opener ever sees.
      ASSERT_TRUE(device.openLink("https://example.com/next"));
      const auto calls = spy.calls(1);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], std::vector<std::string>{"https://example.com/next"});
    } else {
      EXPECT_EQ(device.opened, std::vector<std::string>{c.opened});
      EXPECT_EQ(countStartingWith(log, "engine: refused"), 0u);
      const auto calls = spy.calls(1);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], std::vector<std::string>{c.opened});
    }
  }
}

// The refused-link line names the link, but never a password it carries (the download lines
// drop it the same way).
TEST(SafeLinks, ARefusedLinkIsLoggedWithoutItsUserAndPassword) {
  SpyOpener spy;
  engine::configureLog({.toStderr = false});
  struct Case {
    const char* what;
    std::string link, storePage, line;
  } cases[] = {
      {"user and password", "https://user:s3cret@evil.example/x?y=1", kStorePage,
       "engine: refused to open \"https://evil.example/x?y=1\": link has no plain host"},
      {"user only, http refused", "http://admin@host.example/", kStorePage,
       "engine: refused to open \"http://host.example/\": http links are not allowed by the settings"},
      {"an @ in the path stays", "ftp://host.example/a@b", kStorePage,
       "engine: refused to open \"ftp://host.example/a@b\": scheme not allowed (only market:, https: and, where "
       "allowed, http:)"},
      {"a store page setting with a password", "market://details?id=com.kitestudio.x", "https://u:pw@store.example/?id=",
       "engine: refused to open \"https://store.example/?id=com.kitestudio.x\": store web page: link has no plain host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::desktop::DesktopDevice device(/*reallyOpen=*/true, /*allowHttp=*/false, c.storePage, "");
    engine::startLogCapture();
    EXPECT_FALSE(device.openLink(c.link));
    const auto log = engine::stopLogCapture();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], c.line);
  }
  EXPECT_TRUE(spy.calls(0).empty());
}

TEST(SafeLinks, StoreDetailsGoToTheMarketHandlerWhenOneIsRegistered) {
  SpyOpener spy;
  spy.registerMarketHandler();
  engine::configureLog({.toStderr = false});
  engine::desktop::DesktopDevice device(true, true, kStorePage, "");
  ASSERT_TRUE(device.openLink("market://details?id=com.kitestudio.laundryday"));
  const auto calls = spy.calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{"market://details?id=com.kitestudio.laundryday"});
}

TEST(SafeLinks, AStorePageSettingThatFailsThePolicyIsRefusedToo) {
  SpyOpener spy;
  engine::configureLog({.toStderr = false});
  for (const std::string page : {"", "--help=", "file:///tmp/", "http://store.example/details?id="}) {
    SCOPED_TRACE("store page \"" + page + "\"");
    engine::desktop::DesktopDevice device(true, /*allowHttp=*/false, page, "");
    engine::startLogCapture();
    EXPECT_FALSE(device.openLink("market://details?id=com.kitestudio.laundryday"));
    const std::vector<std::string> log = engine::stopLogCapture();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(countStartingWith(log, "engine: refused to open \""), 1u) << log[0];
    EXPECT_TRUE(device.opened.empty());
  }
  EXPECT_TRUE(spy.calls(0).empty());
}

// Sockets, the settings file and the log are the game's own: the opener (and the browser it
// starts) must not hold them.
TEST(SafeLinks, TheOpenerInheritsNoneOfTheGamesFiles) {
  SpyOpener spy;
  spy.registerMarketHandler();  // the handler query runs a program too
  engine::configureLog({.toStderr = false});
  const int held = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC, as a library might leave it
  ASSERT_GE(held, 0);
  ASSERT_EQ(::dup2(held, SpyOpener::kWatchedFd), SpyOpener::kWatchedFd);
  ::close(held);
  engine::desktop::DesktopDevice device(true, true, kStorePage, "");
  ASSERT_TRUE(device.openLink("market://details?id=com.kitestudio.laundryday"));
  ASSERT_TRUE(device.openLink("https://example.com/"));
  EXPECT_EQ(spy.calls(2).size(), 2u);
  ::close(SpyOpener::kWatchedFd);
  EXPECT_FALSE(spy.openerInherited());
}

TEST(SafeLinks, HeadlessRunsOpenNothing) {
  SpyOpener spy;
  engine::configureLog({.toStderr = false});
  engine::desktop::DesktopDevice device(/*reallyOpen=*/false, true, kStorePage, "");
  engine::startLogCapture();
  EXPECT_TRUE(device.openLink("https://example.com/"));
  EXPECT_FALSE(device.openLink("-h"));
  const std::vector<std::string> log = engine::stopLogCapture();
  EXPECT_EQ(device.opened, std::vector<std::string>{"https://example.com/"});
  EXPECT_EQ(log, (std::vector<std::string>{"engine: would open https://example.com/",
                                           "engine: refused to open \"-h\": link starts with '-'"}));
  // Give a wrongly started opener time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(spy.calls(0).empty());
}

}  // namespace
