/*
 * Gives the Downloads base its fetch transport, picture decoder and decode queue; the cast reaches
 * the already constructed DecoderQueue base.
 */
#include "backend/web/web_downloads.h"

#include "backend/sdl/image_decode.h"
#include "backend/web/fetch_transport.h"

namespace engine::web {

WebDownloads::WebDownloads(DownloadLimits limits)
    : Downloads(std::make_unique<FetchTransport>(), sdl::decodeImage, std::move(limits),
                &static_cast<detail::DecoderQueue*>(this)->decoders) {}

}  // namespace engine::web
