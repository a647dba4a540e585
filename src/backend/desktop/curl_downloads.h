#pragma once
// The desktop's downloads: libcurl transfers (curl_transport.h), pictures decoded with
// SDL_image (backend/sdl/image_decode.h), on the given workers when there are any.
#include "engine/downloads.h"

namespace engine::desktop {

class CurlDownloads final : public Downloads {
 public:
  explicit CurlDownloads(DownloadLimits limits = {}, Workers* decoders = nullptr);
};

}  // namespace engine::desktop
