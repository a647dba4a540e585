// The worker pool: jobs off the calling thread, in order, on at most the threads given, and a
// stop that drops what waits and lets what runs finish.
#include "backend/desktop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, RunsJobsInOrderOffTheCallingThreadOnDemand) {
  std::atomic<int> ended{0};
  engine::desktop::WorkerPool pool(1, [&] { ++ended; });
  EXPECT_EQ(pool.threads(), 0u);  // nothing started before it is needed
  std::mutex m;
  std::vector<int> order;
  std::set<std::thread::id> where;
  for (int i = 0; i < 20; ++i)
    pool.run([&, i] {
      std::lock_guard lock(m);
      order.push_back(i);
      where.insert(std::this_thread::get_id());
    });
  ASSERT_TRUE(pool.waitIdle(10s));
  EXPECT_EQ(pool.busy(), 0u);
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
  ASSERT_EQ(where.size(), 1u);
  EXPECT_NE(*where.begin(), std::this_thread::get_id());
  pool.stop();
  EXPECT_EQ(ended, 1);  // the thread-end hook ran on the one worker
}

TEST(WorkerPool, NeverMoreThreadsThanGiven) {
  engine::desktop::WorkerPool pool(2);
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<int> running{0}, most{0};
  for (int i = 0; i < 6; ++i)
    pool.run([&] {
      const int now = ++running;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      gate.wait();
      --running;
    });
  EXPECT_EQ(pool.threads(), 2u);
  EXPECT_FALSE(pool.waitIdle(20ms));  // held at the gate
  open.set_value();
  ASSERT_TRUE(pool.waitIdle(10s));
  EXPECT_LE(most, 2);
}

TEST(WorkerPool, StopDropsQueuedJobsAndWaitsForTheRunningOne) {
  engine::desktop::WorkerPool pool(1);
  auto started = std::make_shared<std::promise<void>>();
  std::future<void> running = started->get_future();
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<bool> firstDone{false};
  std::atomic<int> laterRan{0};
  auto dropped = std::make_shared<int>(0);  // held by the queued jobs: freed when they go
  pool.run([&, started] {
    started->set_value();
    gate.wait();
    firstDone = true;
  });
  for (int i = 0; i < 3; ++i) pool.run([&, dropped] { ++laterRan; });
  running.wait();
  std::thread opener([&] {
    std::this_thread::sleep_for(50ms);
    open.set_value();
  });
  pool.stop();  // returns only once the running job has ended
  opener.join();
  EXPECT_TRUE(firstDone);
  EXPECT_EQ(laterRan, 0);
  EXPECT_EQ(dropped.use_count(), 1);
  pool.run([&, dropped] { ++laterRan; });  // after stop: dropped at once
  EXPECT_EQ(dropped.use_count(), 1);
  EXPECT_TRUE(pool.waitIdle(0ms));
  EXPECT_EQ(laterRan, 0);
}

// Where no thread may run (a pool of none, or a platform without threads), a job runs at once
// on the thread that gives it: nothing waits for a worker that never comes.
TEST(WorkerPool, APoolOfNoThreadsRunsEachJobAtOnce) {
  engine::desktop::WorkerPool pool(0);
  std::thread::id where;
  bool ran = false;
  pool.run([&] {
    ran = true;
    where = std::this_thread::get_id();
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(pool.threads(), 0u);
  EXPECT_TRUE(pool.waitIdle(0ms));
}

}  // namespace
