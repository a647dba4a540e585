// Download bounds from the deployment settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/download_settings.h"
#include "engine/log.h"

namespace {

// These numbers are the ones in the game's own settings.json, not the built-in defaults, so a
// change to that file has to be made here as well.
TEST(DownloadSettings, TheGamesSettingsFileGivesItsBounds) {
  engine::Deployment d;
  d.loadFile(std::string(LD_CONTENT_DIR) + "/settings.json");
  engine::DownloadLimits l = engine::downloadLimitsFrom(d);
  EXPECT_EQ(l.maxTextBytes, 65536u);
  EXPECT_EQ(l.maxImageBytes, 8388608u);
  EXPECT_EQ(l.maxRedirects, 3);
  EXPECT_EQ(l.connectTimeoutMs, 10000);
  EXPECT_EQ(l.totalTimeoutMs, 30000);
  EXPECT_EQ(l.lowSpeedBytesPerSecond, 64);
  EXPECT_EQ(l.lowSpeedSeconds, 10);
  EXPECT_EQ(l.maxImageSide, 2048);
  EXPECT_EQ(l.caFile, "");
  EXPECT_FALSE(l.allowHttp);  // the shipped game speaks https only
  // A deployment that does not mention plain http does not get it.
  EXPECT_FALSE(engine::downloadLimitsFrom(engine::Deployment{}).allowHttp);
}

TEST(DownloadSettings, ValuesOverrideAndBadValuesKeepTheBuiltInBound) {
  // Capture has to start before the limits are read, because the complaints about bad values are
  // logged during that call.
  engine::startLogCapture();
  engine::configureLog({.toStderr = false});
  engine::Deployment d;
  // Each bad value fails in its own way: -5 is below the least allowed 1, "many" is no number, 2.5
  // is not whole, and 5000000000 is whole but above 2147483647, the most a 32-bit int holds. The 0
  // for totalTimeoutMs is a good value and must come through.
  d.set("downloads", {{"maxTextBytes", 1000},
                      {"maxImageBytes", -5},
                      {"maxRedirects", "many"},
                      {"totalTimeoutMs", 0},
                      {"maxImageSide", 5000000000LL},
                      {"lowSpeedSeconds", 2.5}});
  d.set("caFile", "/etc/ssl/maker.pem");
  d.set("allowHttp", false);
  // Comparing with a default-constructed object keeps these checks right when a built-in bound
  // changes. The expected log lines below spell the bounds out as 8388608, 3, 10 and 2048 and
  // would need the same change.
  engine::DownloadLimits builtIn;
  engine::DownloadLimits l = engine::downloadLimitsFrom(d);
  EXPECT_EQ(l.maxTextBytes, 1000u);
  EXPECT_EQ(l.maxImageBytes, builtIn.maxImageBytes);
  EXPECT_EQ(l.maxRedirects, builtIn.maxRedirects);
  EXPECT_EQ(l.totalTimeoutMs, 0);  // no total bound
  EXPECT_EQ(l.maxImageSide, builtIn.maxImageSide);
  EXPECT_EQ(l.lowSpeedSeconds, builtIn.lowSpeedSeconds);
  EXPECT_EQ(l.connectTimeoutMs, builtIn.connectTimeoutMs);  // absent
  EXPECT_EQ(l.caFile, "/etc/ssl/maker.pem");
  EXPECT_FALSE(l.allowHttp);
  auto log = engine::stopLogCapture();
  std::vector<std::string> want = {
      "engine: settings: downloads.maxImageBytes must be a whole number from 1; the built-in bound 8388608 stays",
      "engine: settings: downloads.maxRedirects must be a whole number from 0; the built-in bound 3 stays",
      "engine: settings: downloads.lowSpeedSeconds must be a whole number from 0; the built-in bound 10 stays",
      "engine: settings: downloads.maxImageSide must be a whole number from 1; the built-in bound 2048 stays",
  };
  for (const auto& line : want) EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
  // With each wanted line found exactly once, an equal size means nothing else was logged, such as
  // a complaint about the accepted 0 or the absent connectTimeoutMs. The order of the lines is not
  // checked.
  EXPECT_EQ(log.size(), want.size());
}

}  // namespace
