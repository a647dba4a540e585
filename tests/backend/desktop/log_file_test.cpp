// The log file in the player's data folder is appended to by every run and must not grow
// without end on a device that is played every day for years.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backend/desktop/log_file.h"
#include "engine/log.h"
#include "support/headless_world.h"

namespace {

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LogFile, APastRunsLinesAreKeptAndABigLogMovesAside) {
  testsupport::TempDir dir;
  const std::string log = dir.file("laundry-day.log"), old = log + ".1";
  std::ofstream(log) << "yesterday\n";
  engine::configureLog({.toStderr = false, .sink = std::make_shared<engine::desktop::LogFile>(log)});
  engine::logLine("today");
  engine::configureLog({.toStderr = false});
  EXPECT_EQ(readAll(log), "yesterday\ntoday\n");
  EXPECT_FALSE(std::filesystem::exists(old));

  // Past the limit, the file (and not a line of it) becomes the ".1" file, replacing the
  // one before; the new run starts a fresh file.
  std::ofstream(old) << "the year before\n";
  const std::string big(engine::desktop::kLogFileKeepBytes, 'x');
  std::ofstream(log, std::ios::app) << big << '\n';
  engine::configureLog({.toStderr = false, .sink = std::make_shared<engine::desktop::LogFile>(log)});
  engine::logLine("tomorrow");
  engine::configureLog({.toStderr = false});
  EXPECT_EQ(readAll(log), "tomorrow\n");
  EXPECT_EQ(readAll(old), "yesterday\ntoday\n" + big + "\n");
}

TEST(LogFile, ALogThatPassesTheLimitWhileTheGameRunsMovesAsideInWholeLines) {
  testsupport::TempDir dir;
  const std::string log = dir.file("laundry-day.log"), old = log + ".1";
  engine::configureLog({.toStderr = false, .sink = std::make_shared<engine::desktop::LogFile>(log)});
  // An ironed piece waiting on its board logs a line each frame of each piece: far past the
  // limit in one long session.
  const std::string line = "sdasdas";
  const long long lines = 3 * engine::desktop::kLogFileKeepBytes / static_cast<long long>(line.size() + 1);
  for (long long i = 0; i < lines; ++i) engine::logLine(line);
  engine::configureLog({.toStderr = false});
  const std::string now = readAll(log), before = readAll(old);
  EXPECT_LE(static_cast<long long>(now.size()), engine::desktop::kLogFileKeepBytes);
  EXPECT_LE(static_cast<long long>(before.size()), engine::desktop::kLogFileKeepBytes + static_cast<long long>(line.size()) + 1);
  EXPECT_FALSE(before.empty());
  // Whole lines only, in both files.
  for (const std::string* f : {&now, &before}) {
    ASSERT_FALSE(f->empty());
    EXPECT_EQ(f->back(), '\n');
    EXPECT_EQ(f->find("sdasdassdasdas"), std::string::npos);
    EXPECT_EQ(f->find("\n\n"), std::string::npos);
  }
}

// Lines quote what servers send; whatever that is, the file stays valid UTF-8.
TEST(LogFile, BytesThatAreNotUtf8AreWrittenEscaped) {
  testsupport::TempDir dir;
  const std::string log = dir.file("laundry-day.log");
  engine::configureLog({.toStderr = false, .sink = std::make_shared<engine::desktop::LogFile>(log)});
  engine::startLogCapture();
  engine::logLine("zone B: \xFF\xFE<\xC3\xA9>");
  engine::logEngine("value \"5\xC3\" is not a decimal integer");
  const auto captured = engine::stopLogCapture();
  engine::configureLog({.toStderr = false});
  const std::string expected = "zone B: \\xFF\\xFE<\xC3\xA9>\nengine: value \"5\\xC3\" is not a decimal integer\n";
  EXPECT_EQ(readAll(log), expected);
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0] + "\n" + captured[1] + "\n", expected);
}

}  // namespace
