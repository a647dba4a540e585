#pragma once
// The page's downloads: fetch transfers (fetch_transport.h), pictures decoded with SDL_image
// (backend/sdl/image_decode.h) on workers of their own that the page runs a job a frame
// (queued_workers.h).
#include "backend/web/queued_workers.h"
#include "engine/downloads.h"

namespace engine::web {

namespace detail {
/// Made before the Downloads base that holds a pointer to them, and destroyed after it.
struct DecoderQueue {
  QueuedWorkers decoders;
};
}  // namespace detail

class WebDownloads final : private detail::DecoderQueue, public Downloads {
 public:
  explicit WebDownloads(DownloadLimits limits = {});
  /// Where the pictures wait to be decoded: the page runs one a frame (runOne()).
  QueuedWorkers& decoders() { return DecoderQueue::decoders; }
};

}  // namespace engine::web
