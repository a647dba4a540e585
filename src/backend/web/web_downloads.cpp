/*
 * Builds the shared Downloads on a fetch transport of its own and the SDL picture decoder.
 */
#include "backend/web/web_downloads.h"

#include "backend/sdl/image_decode.h"
#include "backend/web/fetch_transport.h"

namespace engine::web {

WebDownloads::WebDownloads(DownloadLimits limits, Workers* decoders)
    : Downloads(std::make_unique<FetchTransport>(), sdl::decodeImage, std::move(limits), decoders) {}

}  // namespace engine::web
