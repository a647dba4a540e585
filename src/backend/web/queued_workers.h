#pragma once
// Workers that keep their jobs for a quiet moment of the frame: run() queues a job and
// runOne() runs the oldest on the frame thread. The page's downloads decode their pictures on
// them: run at once, a decode (60 ms for a promotion picture on a mid-range phone) lay inside
// the game step that received the picture, on top of that frame's own work; the page runs one
// instead of the frame's other piece of work (src/web/main.cpp). Jobs still queued when the
// workers go are dropped, never run, as the interface allows.
#include <chrono>
#include <deque>
#include <functional>

#include "engine/workers.h"

namespace engine::web {

class QueuedWorkers final : public Workers {
 public:
  void run(std::function<void()> job) override {
    if (job) jobs_.push_back(std::move(job));
  }
  /// Runs the oldest queued job; false when none waits.
  bool runOne() {
    if (jobs_.empty()) return false;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    const auto start = std::chrono::steady_clock::now();
    job();
    jobsMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
  }
  std::size_t waiting() const { return jobs_.size(); }
  /// Milliseconds the jobs have taken so far (read-only; for measurements of where a frame's
  /// time went).
  double jobsMs() const { return jobsMs_; }

 private:
  std::deque<std::function<void()>> jobs_;
  double jobsMs_ = 0;
};

}  // namespace engine::web
