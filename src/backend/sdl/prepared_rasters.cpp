#include "backend/sdl/prepared_rasters.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <set>

#include "backend/sdl/content_file.h"
#include "backend/sdl/release_pages.h"
#include "backend/sdl/svg_bands.h"
#include "backend/sdl/svg_raster.h"
#include "backend/sdl/texture_settings.h"
#include "engine/workers.h"

namespace engine::sdl {
namespace {

constexpr std::size_t kMostJobsUnderWay = 2;
constexpr std::size_t kMostJobsStartedAFrame = 2;
/// In frames, a job started is made on the frame thread: an SVG read and parsed (a
/// background: about 4 ms natively, 30 ms on a slowed phone), a bitmap decoded.
constexpr std::size_t kMostJobsStartedAFrameInFrames = 1;
/// Pixels waiting to be made into textures (and expected of the jobs under way) before no
/// further job starts: rasterising outruns the uploads, and every waiting raster is memory
/// held twice over for a while.
constexpr std::size_t kMostPixelsWaiting = 6u << 20;

std::size_t pixelBytes(int width, int height) {
  return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
}

/// The texture format SDL_CreateTextureFromSurface picks for a surface of `format` on a
/// renderer offering `formats`: the surface's own when offered, else the first plain one with
/// alpha as the surface has it, else the first. Prepared textures take the same, so they hold
/// what the painter's own would hold.
Uint32 textureFormatFor(const std::vector<std::uint32_t>& formats, const SDL_PixelFormat& format, bool colorKey) {
  if (formats.empty()) return format.format;
  const bool needAlpha = format.Amask != 0 || colorKey;
  // A colour-keyed surface without an alpha mask cannot keep its own format: its keyed pixels have
  // to become transparent, so the search below looks for a format with alpha.
  if (!(format.Amask == 0 && colorKey))
    for (std::uint32_t f : formats)
      if (f == format.format) return f;
  for (std::uint32_t f : formats)
    if (!SDL_ISPIXELFORMAT_FOURCC(f) && (SDL_ISPIXELFORMAT_ALPHA(f) != 0) == needAlpha) return f;
  return formats.front();
}

/// `pixels` converted as SDL_CreateTextureFromSurface would convert it in the frame (null
/// stays null), so a prepared texture holds what the painter's own would.
SDL_Surface* inTextureFormat(SDL_Surface* pixels, const std::vector<std::uint32_t>& formats) {
  if (!pixels) return nullptr;
  const Uint32 format = textureFormatFor(formats, *pixels->format, SDL_HasColorKey(pixels) == SDL_TRUE);
  if (format == pixels->format->format) return pixels;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(pixels, format, 0);
  SDL_FreeSurface(pixels);
  return converted;
}

}  // namespace

std::size_t PreparedRasters::expectedBytes(const Want& w) {
  if (w.edge == 0) return pixelBytes(w.imageWidth, w.imageHeight);
  const int longest = std::max({w.imageWidth, w.imageHeight, 1});
  // Scales a side so that the longest one meets the edge, plus one pixel to cover rounding. At
  // edge 256 a 512x300 picture gives 257 x 151, so 155228 bytes. The product is taken in long long
  // so that large sizes do not overflow int.
  const auto side = [&](int v) { return static_cast<int>((static_cast<long long>(w.edge) * std::max(v, 1)) / longest) + 1; };
  return pixelBytes(side(w.imageWidth), side(w.imageHeight));
}

// Jobs hold it by shared_ptr, so it outlives PreparedRasters while a job runs. Whoever lets go
// last runs the destructor, which frees the surfaces nobody collected.
struct PreparedRasters::Mailbox {
  struct Result {
    Key key;
    std::uint64_t serial;
    SDL_Surface* pixels;  ///< null: the picture could not be rasterised
  };
  std::mutex mutex;
  std::vector<Result> results;
  ~Mailbox() {
    for (Result& r : results)
      if (r.pixels) SDL_FreeSurface(r.pixels);
  }
};

PreparedRasters::PreparedRasters(SDL_Renderer* renderer, std::string contentDir, Workers* pool)
    : renderer_(renderer), contentDir_(std::move(contentDir)), pool_(pool), mailbox_(std::make_shared<Mailbox>()) {
  // If the query fails the list stays empty, and textureFormatFor() then keeps each surface's own
  // format.
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
    textureFormats_.assign(info.texture_formats, info.texture_formats + info.num_texture_formats);
}

PreparedRasters::~PreparedRasters() {
  for (auto& [key, item] : items_) release(item);
  // A job still under way leaves its pixels in the mailbox, which goes with the last job.
}

void PreparedRasters::release(Item& item) {
  if (item.pixels) SDL_FreeSurface(item.pixels);
  if (item.texture) SDL_DestroyTexture(item.texture);
  item.pixels = nullptr;
  item.texture = nullptr;
  item.rowsUploaded = 0;
  item.bands.reset();
}

std::size_t PreparedRasters::held(const Item& item) const {
  switch (item.state) {
    case State::Queued:
    case State::Running:
      return item.expected;
    // A raster partly uploaded counts twice, once for its pixels and once for its texture, both at
    // full size.
    case State::Ready: {
      std::size_t b = 0;
      int w = 0, h = 0;
      if (item.pixels) {
        w = item.pixels->w;
        h = item.pixels->h;
        b += pixelBytes(w, h);
      }
      if (item.texture) {
        SDL_QueryTexture(item.texture, nullptr, nullptr, &w, &h);
        b += pixelBytes(w, h);
      }
      return b;
    }
    // A failed item costs nothing but stays in items_ while it is wanted, so want() finds it there
    // and does not queue the same picture again each time.
    case State::Failed:
      return 0;
  }
  return 0;
}

void PreparedRasters::recount() {
  bytes_ = 0;
  for (const auto& [key, item] : items_) bytes_ += held(item);
}

void PreparedRasters::want(const std::vector<Want>& wants, std::size_t boundBytes) {
  if (!pool_) return;
  std::vector<Key> order;
  std::set<Key> kept;
  std::size_t total = 0;
  for (const Want& w : wants) {
    Key key{w.path, w.edge};
    // A repeated key counts once, at its first and most needed place.
    if (w.edge < 0 || kept.count(key)) continue;
    auto it = items_.find(key);
    const std::size_t cost = it != items_.end() ? held(it->second) : expectedBytes(w);
    // Skips this one but keeps looking, so a smaller raster further down may still fit: with a
    // bound of 10 MB and costs of 8, 4 and 2 MB, the first and third are kept. A raster already
    // made is dropped too when it no longer fits.
    if (total + cost > boundBytes) continue;
    total += cost;
    if (it == items_.end()) {
      Item item;
      item.expected = expectedBytes(w);
      it = items_.emplace(key, item).first;
    }
    kept.insert(key);
    order.push_back(std::move(key));
  }
  for (auto it = items_.begin(); it != items_.end();) {
    if (kept.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.state == State::Running) --running_;  // its result will find no item
    release(it->second);
    it = items_.erase(it);
  }
  order_ = std::move(order);
  recount();
}

void PreparedRasters::collect() {
  std::vector<Mailbox::Result> results;
  {
    std::lock_guard lock(mailbox_->mutex);
    // Swapping keeps the lock short; jobs can post results while these are sorted out.
    results.swap(mailbox_->results);
  }
  for (Mailbox::Result& r : results) {
    auto it = items_.find(r.key);
    // The item may have been dropped, or dropped and wanted again, while its job ran. If the job
    // with serial 7 was abandoned and 8 now runs for the same key, the result of 7 is freed here
    // and running_ is left alone, having been lowered when 7 was dropped.
    if (it == items_.end() || it->second.state != State::Running || it->second.serial != r.serial) {
      if (r.pixels) SDL_FreeSurface(r.pixels);
      continue;
    }
    --running_;
    Item& item = it->second;
    item.pixels = r.pixels;
    item.state = r.pixels ? State::Ready : State::Failed;
  }
}

void PreparedRasters::startJobs() {
  std::size_t started = 0, waiting = 0;
  for (const auto& [key, item] : items_) {
    if (item.state == State::Running) waiting += item.expected;
    if (item.state == State::Ready && item.pixels) waiting += pixelBytes(item.pixels->w, item.pixels->h);
  }
  for (const Key& key : order_) {
    if (running_ >= kMostJobsUnderWay ||
        started >= (framePixels_ > 0 ? kMostJobsStartedAFrameInFrames : kMostJobsStartedAFrame))
      break;
    Item& item = items_.at(key);
    if (item.state != State::Queued) continue;
    if (waiting > 0 && waiting + item.expected > kMostPixelsWaiting) break;
    waiting += item.expected;
    item.state = State::Running;
    item.serial = nextSerial_++;
    ++running_;
    ++started;
    std::string file = contentFile(contentDir_, key.first);
    if (framePixels_ > 0 && key.second > 0) {
      item.bands = std::make_shared<SvgBands>(file, key.second);  // read now, made in rasteriseBands()
      continue;
    }
    pool_->run([mailbox = mailbox_, key, serial = item.serial, file = std::move(file), formats = textureFormats_] {
      SDL_Surface* pixels =
          inTextureFormat(key.second > 0 ? rasteriseSvgFile(file, key.second) : loadBitmapFile(file), formats);
      std::lock_guard lock(mailbox->mutex);
      mailbox->results.push_back({key, serial, pixels});
    });
  }
}

bool PreparedRasters::uploadRows(Item& item, std::size_t budget, std::size_t* used) {
  SDL_Surface* s = item.pixels;
  if (!s) return item.texture != nullptr;
  if (!item.texture) {
    item.texture = SDL_CreateTexture(renderer_, s->format->format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!item.texture) return false;
  }
  const std::size_t rowBytes = pixelBytes(s->w, 1);
  int rows = s->h - item.rowsUploaded;
  if (budget > 0) rows = std::min<int>(rows, std::max<int>(1, static_cast<int>(budget / std::max<std::size_t>(rowBytes, 1))));
  if (rows > 0) {
    const SDL_Rect band{0, item.rowsUploaded, s->w, rows};
    const auto* from = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(item.rowsUploaded) * s->pitch;
    if (SDL_UpdateTexture(item.texture, &band, from, s->pitch) != 0) return false;
    item.rowsUploaded += rows;
    // Rows in the texture are not read again: their memory goes back now rather than when
    // the last band is made, so a raster and its texture are not both held whole.
    releasePages(s->pixels, static_cast<std::size_t>(item.rowsUploaded) * static_cast<std::size_t>(s->pitch));
    if (used) *used += rowBytes * static_cast<std::size_t>(rows);
  }
  if (item.rowsUploaded >= s->h) {
    blendSmoothly(item.texture);
    SDL_FreeSurface(item.pixels);
    item.pixels = nullptr;
  }
  return true;
}

void PreparedRasters::upload(std::size_t budget) {
  std::size_t used = 0;
  for (const Key& key : order_) {
    // This check also keeps the subtraction below from wrapping round, and from passing 0, which
    // uploadRows() reads as no limit.
    if (used >= budget) break;
    Item& item = items_.at(key);
    if (item.state != State::Ready || !item.pixels) continue;
    if (!uploadRows(item, budget - used, &used)) {
      release(item);
      item.state = State::Failed;
    }
  }
}

void PreparedRasters::rasteriseBands() {
  std::size_t made = 0;
  for (const Key& key : order_) {
    if (made >= framePixels_) break;
    Item& item = items_.at(key);
    if (item.state != State::Running || !item.bands) continue;
    SvgBands& bands = *item.bands;
    const int rowsBefore = bands.rowsMade();
    const bool finished = bands.ok() && bands.advance(framePixels_ - made);
    made += std::size_t(bands.rowsMade() - rowsBefore) * std::size_t(bands.width());
    if (bands.ok() && !finished) continue;  // the budget is spent (advance makes at least one band)
    --running_;
    SDL_Surface* pixels = inTextureFormat(bands.take(), textureFormats_);
    item.bands.reset();
    item.pixels = pixels;
    item.state = pixels ? State::Ready : State::Failed;
  }
}

void PreparedRasters::advance(std::size_t uploadBytes) {
  if (!pool_) return;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  const Clock::time_point start = Clock::now();
  collect();
  startJobs();
  const Clock::time_point started = Clock::now();
  if (framePixels_ > 0) rasteriseBands();
  const Clock::time_point banded = Clock::now();
  if (uploadBytes > 0) upload(uploadBytes);
  recount();
  work_.startMs += ms(start, started);
  work_.bandsMs += ms(started, banded);
  work_.uploadMs += ms(banded, Clock::now());
}

bool PreparedRasters::take(const std::string& path, int edge, Taken* out) {
  auto it = items_.find(Key{path, edge});
  if (it == items_.end()) return false;
  Item& item = it->second;
  if (item.state == State::Ready && uploadRows(item, 0, nullptr) && item.texture && !item.pixels) {
    handOver(it, out);
    return true;
  }
  ++missed_;
  if (item.state == State::Running) --running_;
  release(item);
  items_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), Key{path, edge}), order_.end());
  recount();
  return false;
}

bool PreparedRasters::takeIfMade(const std::string& path, int edge, Taken* out) {
  auto it = items_.find(Key{path, edge});
  if (it == items_.end() || it->second.state != State::Ready || !it->second.texture || it->second.pixels) return false;
  handOver(it, out);
  return true;
}

void PreparedRasters::handOver(std::map<Key, Item>::iterator it, Taken* out) {
  Item& item = it->second;
  ++handedOver_;
  int w = 0, h = 0;
  SDL_QueryTexture(item.texture, nullptr, nullptr, &w, &h);
  *out = {item.texture, w, h};
  item.texture = nullptr;  // the painter's now
  const Key key = it->first;
  release(item);
  items_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
  recount();
}

void PreparedRasters::dropTextures() {
  for (auto& [key, item] : items_) {
    if (item.state != State::Ready) continue;
    // The rows already made into the texture were given back (releasePages), so a raster
    // begun is made again as well as a whole one.
    if (!item.pixels || item.rowsUploaded > 0) {
      // The item keeps its place in order_ and its expected size, so a coming advance() starts a
      // new job for it.
      release(item);
      item.state = State::Queued;
    } else if (item.texture) {
      SDL_DestroyTexture(item.texture);
      item.texture = nullptr;
    }
  }
  recount();
}

PreparedRasters::Counts PreparedRasters::counts() const {
  Counts c;
  c.handedOver = handedOver_;
  c.missed = missed_;
  for (const auto& [key, item] : items_) {
    ++c.held;
    if (item.state == State::Ready) {
      ++c.ready;
      if (item.texture && !item.pixels) ++c.uploaded;
    }
  }
  return c;
}

bool PreparedRasters::holds(const std::string& path, int edge) const {
  auto it = items_.find(Key{path, edge});
  return it != items_.end() && it->second.state != State::Failed;
}

bool PreparedRasters::holds(const std::string& path) const {
  // Keys sort by path and then edge, so this lands on the path's smallest edge if it has one. A
  // failed raster counts as held here.
  auto it = items_.lower_bound({path, INT_MIN});
  return it != items_.end() && it->first.first == path;
}

}  // namespace engine::sdl
