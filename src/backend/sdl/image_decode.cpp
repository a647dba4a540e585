#include "backend/sdl/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/image_check.h"

namespace engine::sdl {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::shared_ptr<RuntimeImage> decodeImage(std::string_view bytes, int maxSide, std::string* error) {
  ImageHeader header;
  if (!checkImage(bytes, maxSide, &header, error)) return nullptr;
  const int width = header.width, height = header.height;

  // SDL_image sets its loaders up on first use, without a lock: do it once before decoders on
  // several threads (and the painter on the frame thread) can meet there.
  static std::once_flag loadersReady;
  std::call_once(loadersReady, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    setError(error, std::string("cannot read image: ") + SDL_GetError());
    return nullptr;
  }
  // The loader for the kind found, and no other: IMG_LoadTyped_RW sniffs the content and would
  // hand a JPEG-looking file that holds "<svg" to the SVG rasteriser, at the size it declares.
  SDL_Surface* loaded = header.kind == "png" ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!loaded) {
    setError(error, std::string("cannot decode ") + header.kind + ": " + IMG_GetError());
    return nullptr;
  }
  // The decoder reads its own idea of the size; hold it to the same bounds as the header.
  if (loaded->w != width || loaded->h != height) {
    setError(error, "decoded size differs from the header");
    SDL_FreeSurface(loaded);
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    setError(error, std::string("cannot convert image: ") + SDL_GetError());
    return nullptr;
  }

  auto image = std::make_shared<RuntimeImage>();
  image->width = width;
  image->height = height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  image->rgba.resize(rowBytes * static_cast<std::size_t>(height));
  const bool locked = SDL_MUSTLOCK(rgba) ? SDL_LockSurface(rgba) == 0 : true;
  if (!locked) {
    setError(error, std::string("cannot read image pixels: ") + SDL_GetError());
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(image->rgba.data() + rowBytes * static_cast<std::size_t>(y),
                src + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), rowBytes);
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

void releaseDecoderThreadState() { SDL_TLSCleanup(); }

}  // namespace engine::sdl
