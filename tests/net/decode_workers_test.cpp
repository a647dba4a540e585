// Downloaded pictures decode on the worker pool, never inside poll(): the frame thread only
// picks up the finished picture and runs the continuation.
#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "net/png_bytes.h"
#include "platform/downloads.h"
#include "platform/image_decode.h"
#include "platform/log.h"
#include "platform/worker_pool.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using engine::DownloadResult;
using engine::Downloads;

class DecodeWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::configureLog({false, ""});
    server.get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(netfixture::encodePng(3, 2, netfixture::testPixels(3, 2)), "image/png");
    });
    server.get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!doctype html><p>no picture</p>", "image/png");
    });
    server.start();
  }

  /// Holds the one worker until open(): whatever is queued behind waits.
  void holdTheWorker() {
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> running = started->get_future();
    workers.run([started, gate = gate_.get_future().share()] {
      started->set_value();
      gate.wait();
    });
    running.wait();
  }
  void openTheWorker() { gate_.set_value(); }

  /// Polls until the body has arrived and its decode is queued (the guard only stops a hang).
  void pollUntilDecoding(Downloads& downloads) {
    for (int i = 0; i < 500 && downloads.decoding() == 0; ++i) downloads.poll(10);
    ASSERT_EQ(downloads.decoding(), 1u);
  }

  engine::WorkerPool workers{1, engine::releaseDecoderThreadState};
  std::promise<void> gate_;  // if never opened, its end lets a held worker go
  testsupport::LoopbackServer server;  // declared last: stops before the members above go
};

TEST_F(DecodeWorkers, TheContinuationWaitsForTheWorkerNotTheOtherWayRound) {
  Downloads downloads({}, &workers);
  holdTheWorker();
  std::optional<DownloadResult> picture, page;
  downloads.getImage(server.url("/picture.png"), 1, [&](const DownloadResult& r) { picture = r; });
  downloads.getImage(server.url("/page.html"), 1, [&](const DownloadResult& r) { page = r; });
  for (int i = 0; i < 500 && downloads.decoding() < 2; ++i) downloads.poll(10);
  ASSERT_EQ(downloads.decoding(), 2u);
  for (int i = 0; i < 10; ++i) downloads.poll(5);  // frames go on while the worker is held
  EXPECT_FALSE(picture);
  EXPECT_FALSE(page);
  EXPECT_EQ(workers.busy(), 3u);  // the holder and both decodes: none ran on this thread
  EXPECT_EQ(downloads.inFlight(), 2u);

  openTheWorker();
  ASSERT_TRUE(workers.waitIdle(10s));
  downloads.poll();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->ok) << picture->error;
  EXPECT_EQ(picture->image->width, 3);
  EXPECT_EQ(picture->image->rgba, netfixture::testPixels(3, 2));
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->ok);
  EXPECT_EQ(page->error, "not a PNG or JPEG image");
  EXPECT_EQ(downloads.inFlight(), 0u);
}

TEST_F(DecodeWorkers, ACancelledOwnerNeverGetsItsPicture) {
  Downloads downloads({}, &workers);
  holdTheWorker();
  int calls = 0;
  downloads.getImage(server.url("/picture.png"), 7, [&](const DownloadResult&) { ++calls; });
  pollUntilDecoding(downloads);
  downloads.cancelOwner(7);  // its behaviour was removed while the picture decodes
  EXPECT_EQ(downloads.inFlight(), 0u);
  openTheWorker();
  ASSERT_TRUE(workers.waitIdle(10s));
  downloads.poll();
  downloads.poll(50);
  EXPECT_EQ(calls, 0);
}

TEST_F(DecodeWorkers, DownloadsMayGoWhileTheirDecodeIsQueued) {
  holdTheWorker();
  {
    Downloads downloads({}, &workers);
    downloads.getImage(server.url("/picture.png"), 1, [](const DownloadResult&) { FAIL() << "ran after destruction"; });
    pollUntilDecoding(downloads);
  }
  openTheWorker();  // the decode runs now and finds nobody to tell (checked under ASan)
  EXPECT_TRUE(workers.waitIdle(10s));
}

// A headless frame that waits for the network waits for the decode of what arrived too, so a
// run with a network wait gets its picture in the same frame on every machine.
TEST_F(DecodeWorkers, AWaitingPollAlsoWaitsForTheDecode) {
  Downloads downloads({}, &workers);
  std::optional<DownloadResult> picture;
  downloads.getImage(server.url("/picture.png"), 1, [&](const DownloadResult& r) { picture = r; });
  for (int i = 0; i < 100 && !picture; ++i) {
    downloads.poll(2000);
    EXPECT_EQ(downloads.decoding(), 0u) << "a poll returned with its decode still running";
  }
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->ok) << picture->error;
}

}  // namespace
