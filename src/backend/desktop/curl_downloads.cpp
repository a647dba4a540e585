/*
 * Combines the libcurl transport and the SDL picture decoder with the shared Downloads logic.
 */
#include "backend/desktop/curl_downloads.h"

#include "backend/desktop/curl_transport.h"
#include "backend/sdl/image_decode.h"

namespace engine::desktop {

CurlDownloads::CurlDownloads(DownloadLimits limits, Workers* decoders)
    : Downloads(std::make_unique<CurlTransport>(), sdl::decodeImage, std::move(limits), decoders) {}

}  // namespace engine::desktop
