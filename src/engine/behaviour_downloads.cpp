// A behaviour's downloads: continuations run as the behaviour's moments, never after it has gone.
#include "engine/world.h"

#include "engine/downloads.h"
#include "engine/log.h"

namespace engine {

namespace {
// Text and image downloads share this path; `image` only picks the call made on Downloads.
void startDownload(Behaviour& b, bool image, const std::string& url, const char* step,
                   std::function<void(const DownloadResult&)> done) {
  World& w = b.world();
  Downloads* d = w.services().downloads;
  Ref<Behaviour> self(b.anchor(), "behaviour");
  // The wrapper holds a Ref instead of a pointer: if the behaviour has gone when the result comes,
  // get() gives null and `done` is dropped. `step` is kept as a bare pointer, so its text must
  // outlive the download, as a string literal does.
  auto wrapped = [self, step, done = std::move(done)](const DownloadResult& r) {
    if (Behaviour* me = self.get()) me->world().guarded(*me, step, [&] { done(r); });
  };
  if (!d) {
    logEngine(std::string("no downloads in this run: ") + url);
    // Without a downloader the continuation still gets a result, with `error` set, through the
    // same wrapper.
    w.post([wrapped] {
      DownloadResult r;
      r.error = "downloads are off";
      wrapped(r);
    });
    return;
  }
  if (image)
    d->getImage(url, b.id(), wrapped);
  else
    d->getText(url, b.id(), wrapped);
}
}  // namespace

void Behaviour::downloadText(const std::string& url, const char* step, std::function<void(const DownloadResult&)> done) {
  startDownload(*this, false, url, step, std::move(done));
}

void Behaviour::downloadImage(const std::string& url, const char* step,
                              std::function<void(const DownloadResult&)> done) {
  startDownload(*this, true, url, step, std::move(done));
}

}  // namespace engine
