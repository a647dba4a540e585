#pragma once
// The workers of a page, which has no threads (a browser gives threads only to a
// cross-origin-isolated page): each job runs at once on the frame thread, as the interface
// allows. Its result reaches the frame thread the same way as from a worker thread.
#include "engine/workers.h"

namespace engine::web {

class InlineWorkers final : public Workers {
 public:
  void run(std::function<void()> job) override {
    if (job) job();
  }
};

}  // namespace engine::web
