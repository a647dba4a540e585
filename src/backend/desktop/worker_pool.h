#pragma once
// The desktop's workers: threads for work that must not run on the frame thread (see
// engine/workers.h).
//
// Threads start on demand, up to the count given, so a run that never needs them makes none.
// Jobs start in the order they were given. Every member may be called from any thread. A pool
// of no threads (or one where no thread can be started, as on a platform without threads)
// runs each job at once on the thread that gives it: slower for that thread, nothing lost.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/workers.h"

namespace engine::desktop {

class WorkerPool final : public Workers {
 public:
  /// `threads` workers at most; 0: jobs run at once in run(). `atThreadEnd` runs on each worker
  /// just before it ends (libraries that keep per-thread state, as SDL does, free it there).
  explicit WorkerPool(std::size_t threads, std::function<void()> atThreadEnd = {});
  /// stop().
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `job` (or runs it at once: see above). After stop() the job is dropped at once
  /// (destroyed, never run).
  void run(std::function<void()> job) override;

  /// Blocks until no job is queued or running, or `timeout` has passed; true when idle.
  /// Tests use it to step frames only once the work is done.
  bool waitIdle(std::chrono::milliseconds timeout);

  /// Jobs queued or running.
  std::size_t busy() const;
  /// Worker threads started so far.
  std::size_t threads() const;

  /// Drops the jobs still queued (destroyed, never run), waits for the running ones and ends
  /// the threads. Idempotent.
  void stop();

 private:
  void work();
  /// Runs a job on the calling thread, counted as running.
  void runHere(std::function<void()>& job);

  const std::size_t maxThreads_;
  std::function<void()> atThreadEnd_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;   // a job was queued, or stop
  std::condition_variable idle_;   // a job ended
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;  // workers waiting for a job
  bool stopping_ = false;
  bool reportedNoThread_ = false;
};

}  // namespace engine::desktop
