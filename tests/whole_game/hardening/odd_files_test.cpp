// What the game opens by itself at start (the stored settings and the log in the data folder,
// a replay) must be regular files. A FIFO in their place used to block the start before the
// first frame, saying nothing; now each is refused at once with one line and the run goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "backend/desktop/log_file.h"
#include "backend/desktop/replay_file.h"
#include "backend/desktop/settings_file.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "support/headless_world.h"

namespace {

using namespace std::chrono_literals;

/// Stops a test that blocks on a FIFO from hanging: after a grace period it opens the FIFO's
/// other end (without blocking) until it succeeds, which lets a blocked open return.
class FifoWatchdog {
 public:
  FifoWatchdog(std::string fifo, int otherEndFlags) : fifo_(std::move(fifo)), flags_(otherEndFlags) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (done_cv_.wait_for(lock, 3s, [this] { return done_; })) return;
      while (!done_) {
        const int fd = ::open(fifo_.c_str(), flags_ | O_NONBLOCK);
        if (fd >= 0) {
          released_ = true;
          ::close(fd);
        }
        done_cv_.wait_for(lock, 10ms, [this] { return done_; });
      }
    });
  }
  ~FifoWatchdog() { finish(); }
  /// Ends the watch; true when the watched code had blocked and was let go.
  bool finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return released_;
  }

 private:
  std::string fifo_;
  int flags_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

/// What the code under test writes to stderr (the log's own complaints go there).
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string take() {
    restore();
    std::rewind(file_);
    std::string out;
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

TEST(OddFiles, AFifoAsTheSettingsFileIsRefusedWithoutBlocking) {
  testsupport::TempDir dir;
  const std::string path = dir.file("settings.json");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  engine::configureLog({.toStderr = false});
  engine::startLogCapture();
  FifoWatchdog watchdog(path, O_WRONLY);
  engine::SettingsStore store = engine::desktop::openSettingsFile(path);
  EXPECT_FALSE(watchdog.finish()) << "opening the settings blocked on the FIFO";
  EXPECT_FALSE(store.setInt("Sound", 1));  // kept in memory; the FIFO is not replaced
  EXPECT_EQ(store.getInt("Sound", 0), 1);
  const auto lines = engine::stopLogCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "engine: settings: cannot read " + path +
                          ": not a regular file (a FIFO) (starting on defaults; the file is kept as it is and "
                          "changes are not saved in this run)");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(OddFiles, AFifoOrAFolderAsTheLogIsRefusedWithoutBlocking) {
  testsupport::TempDir dir;
  const std::string fifo = dir.file("laundry-day.log"), folder = dir.file("folder.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const auto& [path, kind] : {std::pair{fifo, "a FIFO"}, {folder, "a folder"}}) {
    SCOPED_TRACE(kind);
    StderrCapture err;
    FifoWatchdog watchdog(path, O_RDONLY);
    engine::configureLog({.toStderr = false, .sink = std::make_shared<engine::desktop::LogFile>(path)});
    engine::logLine("a line with nowhere to go but stderr's silence");
    EXPECT_FALSE(watchdog.finish()) << "opening the log blocked on the FIFO";
    EXPECT_EQ(err.take(), "engine: cannot open log file " + path + ": not a regular file (" + kind + ")\n");
  }
  engine::configureLog({.toStderr = false});
}

TEST(OddFiles, ReplayFilesAreRegularAndSmall) {
  testsupport::TempDir dir;
  const std::string fifo = dir.file("fifo.txt"), big = dir.file("big.txt"), fine = dir.file("fine.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(big) << std::string(engine::kMaxReplayBytes - 7, '#') << "\nwait 1\n";  // one byte over
  std::ofstream(fine) << "wait 3\n" << std::string(engine::kMaxReplayBytes - 7, '#');   // at the bound
  struct Case {
    std::string file;
    bool ok;
    std::string error;
  } cases[] = {
      {fine, true, ""},
      {big, false, "larger than 1024 KiB; a replay is a few KiB"},
      {fifo, false, "cannot read: not a regular file (a FIFO)"},
      {dir.file("missing.txt"), false, "cannot read: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FifoWatchdog watchdog(fifo, O_WRONLY);
    std::string text = "left over", error;
    EXPECT_EQ(engine::desktop::readReplayFile(c.file, text, error), c.ok);
    EXPECT_FALSE(watchdog.finish());
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(text.size(), engine::kMaxReplayBytes);
    }
  }
}

}  // namespace
