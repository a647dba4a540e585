#pragma once
// Where work that must not stall a frame runs (decoding downloaded pictures, rasterising the
// next scene's pictures). A job is a plain function; it hands its result back
// to the frame thread itself, through a queue the frame thread drains (World::post, or a
// mailbox of the part that asked, as Downloads keeps), so nothing a job touches needs to
// outlive the workers. The desktop runs jobs on threads (backend/desktop/worker_pool.h); a
// platform without threads runs them on the frame thread, at once or a few per frame.
#include <functional>

namespace engine {

class Workers {
 public:
  virtual ~Workers() = default;
  /// Queues `job`, or runs it at once on the calling thread. Callable from any thread. Jobs
  /// start in the order they were given; one given after the workers stopped is dropped
  /// (destroyed, never run).
  virtual void run(std::function<void()> job) = 0;
};

}  // namespace engine
