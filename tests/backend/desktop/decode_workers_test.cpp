// Downloaded pictures decode on the worker pool, never inside poll(): the frame thread only
// picks up the finished picture and runs the continuation.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "support/jpeg_bytes.h"
#include "support/png_bytes.h"
#include "backend/desktop/curl_downloads.h"
#include "backend/desktop/worker_pool.h"
#include "backend/sdl/image_decode.h"
#include "engine/log.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using engine::DownloadResult;
using engine::Downloads;
using engine::desktop::CurlDownloads;

class DecodeWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::configureLog({.toStderr = false});
    server.get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(netfixture::encodePng(3, 2, netfixture::testPixels(3, 2)), "image/png");
    });
    // Two answers sent together once both were asked for: a picture that is slow to decode
    // (2048x2048, 100 scans, 9 KB) and one that is quick.
    server.get("/together/slow.jpg", [this](const httplib::Request&, httplib::Response& res) {
      waitForBoth();
      res.set_content(netfixture::progressiveJpeg(2048, 2048, 100, true), "image/jpeg");
    });
    server.get("/together/quick.png", [this](const httplib::Request&, httplib::Response& res) {
      waitForBoth();
      res.set_content(netfixture::encodePng(3, 2, netfixture::testPixels(3, 2)), "image/png");
    });
    server.get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!doctype html><p>no picture</p>", "image/png");
    });
    server.start();
  }

  void waitForBoth() {
    ++asked;
    for (int i = 0; i < 2000 && asked < 2; ++i)
      if (!server.sleepUnlessStopping(std::chrono::milliseconds(1))) return;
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

  engine::desktop::WorkerPool workers{1, engine::sdl::releaseDecoderThreadState};
  std::promise<void> gate_;  // if never opened, its end lets a held worker go
  std::atomic<int> asked{0};
  testsupport::LoopbackServer server;  // declared last: stops before the members above go
};

TEST_F(DecodeWorkers, TheContinuationWaitsForTheWorkerNotTheOtherWayRound) {
  CurlDownloads downloads({}, &workers);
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
  CurlDownloads downloads({}, &workers);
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
    CurlDownloads downloads({}, &workers);
    downloads.getImage(server.url("/picture.png"), 1, [](const DownloadResult&) { FAIL() << "ran after destruction"; });
    pollUntilDecoding(downloads);
  }
  openTheWorker();  // the decode runs now and finds nobody to tell (checked under ASan)
  EXPECT_TRUE(workers.waitIdle(10s));
}

// A headless frame that waits for the network waits for the decodes of what arrived too, all
// of them, so a run with a network wait gets its pictures in the same frames, in the same
// order and with the same ids on every machine.
TEST_F(DecodeWorkers, AWaitingPollWaitsForEveryDecode) {
  engine::desktop::WorkerPool two(2, engine::sdl::releaseDecoderThreadState);  // the small one may finish first
  engine::DownloadLimits limits;
  limits.receiveBytesPerPoll = 0;  // no budget: both bodies may arrive in one poll
  CurlDownloads downloads(limits, &two);
  std::vector<std::string> order;
  std::vector<std::uint64_t> ids;
  for (const char* path : {"/together/slow.jpg", "/together/quick.png"})
    downloads.getImage(server.url(path), 1, [&, path](const DownloadResult& r) {
      EXPECT_TRUE(r.ok) << path << ": " << r.error;
      order.push_back(path);
      if (r.image) ids.push_back(r.image->id);
    });
  // Send both requests, then let both answers wait in the socket: one poll takes in both.
  for (int i = 0; i < 500 && asked < 2; ++i) downloads.poll(10);
  ASSERT_EQ(asked, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 100 && order.size() < 2; ++i) {
    downloads.poll(2000);
    EXPECT_EQ(downloads.decoding(), 0u) << "a poll returned with a decode still running";
  }
  ASSERT_EQ(order.size(), 2u);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_LT(ids[0], ids[1]);  // ids in the order of the callbacks
}

TEST_F(DecodeWorkers, WithoutThreadsThePictureStillArrives) {
  engine::desktop::WorkerPool none(0);
  CurlDownloads downloads({}, &none);
  std::optional<DownloadResult> picture;
  downloads.getImage(server.url("/picture.png"), 1, [&](const DownloadResult& r) { picture = r; });
  for (int i = 0; i < 500 && !picture; ++i) downloads.poll(10);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->ok) << picture->error;
  EXPECT_EQ(picture->image->rgba, netfixture::testPixels(3, 2));
}

}  // namespace
