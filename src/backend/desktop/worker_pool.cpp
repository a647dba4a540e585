#include "backend/desktop/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "engine/log.h"

namespace engine::desktop {

WorkerPool::WorkerPool(std::size_t threads, std::function<void()> atThreadEnd)
    : maxThreads_(threads), atThreadEnd_(std::move(atThreadEnd)) {}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::run(std::function<void()> job) {
  std::function<void()> dropped, now;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      dropped = std::move(job);
    } else if (maxThreads_ == 0) {
      now = std::move(job);
    } else {
      queue_.push_back(std::move(job));
      // A new thread only when every started one is busy.
      if (waiting_ < queue_.size() && threads_.size() < maxThreads_) {
        try {
          threads_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
          // The workers already started take the job; with none, it runs here.
          if (threads_.empty()) {
            if (!reportedNoThread_) logEngine(std::string("cannot start a worker thread: ") + e.what() + "; jobs run at once");
            reportedNoThread_ = true;
            now = std::move(queue_.back());
            queue_.pop_back();
          }
        }
      }
      wake_.notify_one();
    }
  }
  // Outside the lock: the job, and the captures of a dropped one, may do anything.
  dropped = nullptr;
  if (now) runHere(now);
}

namespace {
/// Runs `job`, then lets it go (its captures go before the job counts as done).
void runGuarded(std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    logEngine(std::string("a worker's job failed: ") + e.what());
  } catch (...) {
    logEngine("a worker's job failed");
  }
  job = nullptr;
}
}  // namespace

void WorkerPool::runHere(std::function<void()>& job) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  runGuarded(job);
  std::lock_guard lock(mutex_);
  --running_;
  idle_.notify_all();
}

void WorkerPool::work() {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "ld-worker");  // for debuggers and /proc
#endif
  std::unique_lock lock(mutex_);
  while (true) {
    ++waiting_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --waiting_;
    if (stopping_) break;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    runGuarded(job);
    lock.lock();
    --running_;
    idle_.notify_all();
  }
  lock.unlock();
  if (atThreadEnd_) atThreadEnd_();
}

bool WorkerPool::waitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && running_ == 0; });
}

std::size_t WorkerPool::busy() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

std::size_t WorkerPool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    threads.swap(threads_);
  }
  wake_.notify_all();
  idle_.notify_all();
  for (std::thread& t : threads) t.join();
  dropped.clear();
}

}  // namespace engine::desktop
