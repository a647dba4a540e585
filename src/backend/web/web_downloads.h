#pragma once
// The page's downloads: fetch transfers (fetch_transport.h), pictures decoded with SDL_image
// (backend/sdl/image_decode.h) on the page's inline workers.
#include "engine/downloads.h"

namespace engine::web {

class WebDownloads final : public Downloads {
 public:
  explicit WebDownloads(DownloadLimits limits = {}, Workers* decoders = nullptr);
};

}  // namespace engine::web
