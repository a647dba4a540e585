#pragma once
// The workers of a page, which has no threads (a browser gives threads only to a
// cross-origin-isolated page): each job runs at once on the frame thread, as the interface
// allows. Its result reaches the frame thread the same way as from a worker thread.
#include <chrono>

#include "engine/workers.h"

namespace engine::web {

class InlineWorkers final : public Workers {
 public:
  void run(std::function<void()> job) override {
    if (!job) return;
    const auto start = std::chrono::steady_clock::now();
    job();
    jobsMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  /// Milliseconds the jobs have taken on the frame thread so far (read-only; for
  /// measurements of where a frame's time went).
  double jobsMs() const { return jobsMs_; }

 private:
  double jobsMs_ = 0;
};

}  // namespace engine::web
