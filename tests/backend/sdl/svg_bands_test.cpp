// Rasterising in bands: a band leaves out the shapes that lie wholly outside it, and what it
// makes must be exactly what the whole rasteriser makes of those rows (a margin too small
// for a thick stroke's joins would cut them off at a band's edge). Checked on the content's
// own pictures: wide strokes, miter joins, gradients and shapes crossing many bands.
#include "backend/sdl/svg_bands.h"

#include <gtest/gtest.h>
#include <nanosvg.h>
#include <nanosvgrast.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

/// The rows of `file` at `edge` as nanosvg's own rasteriser makes them band by band (every
/// shape of the picture drawn into every band).
SDL_Surface* unculledBands(const std::string& file, int edge) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  char* text = static_cast<char*>(SDL_LoadFile_RW(rw, nullptr, SDL_TRUE));
  NSVGimage* image = nsvgParse(text, "px", 96.0f);
  SDL_free(text);
  const float scale = std::min(float(edge) / image->width, float(edge) / image->height);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(SDL_ceilf(image->width * scale)), int(SDL_ceilf(image->height * scale)), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
  NSVGrasterizer* r = nsvgCreateRasterizer();
  for (int y = 0; y < s->h; y += engine::sdl::kSvgBandRows) {
    const int rows = std::min(engine::sdl::kSvgBandRows, s->h - y);
    nsvgRasterize(r, image, 0, -float(y), scale, static_cast<unsigned char*>(s->pixels) + y * s->pitch, s->w, rows, s->pitch);
  }
  nsvgDeleteRasterizer(r);
  nsvgDelete(image);
  return s;
}

}  // namespace

TEST(SvgBands, LeavingOutTheShapesOutsideABandChangesNoPixel) {
  int checked = 0;
  for (const char* folder : {"art/common", "art/shell", "art/washing"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LD_CONTENT_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".svg") continue;
      SCOPED_TRACE(entry.path().string());
      engine::sdl::SvgBands bands(entry.path().string(), 700);
      ASSERT_TRUE(bands.ok());
      // Made a band at a time, as a page makes it over frames.
      while (!bands.advance(1)) {
      }
      SDL_Surface* made = bands.take();
      SDL_Surface* whole = unculledBands(entry.path().string(), 700);
      ASSERT_NE(made, nullptr);
      ASSERT_NE(whole, nullptr);
      ASSERT_EQ(made->w, whole->w);
      ASSERT_EQ(made->h, whole->h);
      int differing = 0;
      for (int y = 0; y < made->h; ++y)
        differing += std::memcmp(static_cast<Uint8*>(made->pixels) + y * made->pitch,
                                 static_cast<Uint8*>(whole->pixels) + y * whole->pitch, std::size_t(made->w) * 4) != 0;
      EXPECT_EQ(differing, 0) << "rows differ";
      SDL_FreeSurface(made);
      SDL_FreeSurface(whole);
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

TEST(SvgBands, AFileThatIsNoPictureIsRefusedWithAReason) {
  for (const char* text : {"", "<svg width=\"0\" height=\"0\"></svg>", "not a picture"}) {
    const std::string file = std::filesystem::temp_directory_path() / "ld-svg-bands-bad.svg";
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "wb");
    SDL_RWwrite(rw, text, 1, std::strlen(text));
    SDL_RWclose(rw);
    engine::sdl::SvgBands bands(file, 64);
    EXPECT_FALSE(bands.ok()) << text;
    EXPECT_FALSE(bands.advance(0));
    EXPECT_EQ(bands.take(), nullptr);
    std::filesystem::remove(file);
  }
  engine::sdl::SvgBands missing("/nonexistent/picture.svg", 64);
  EXPECT_FALSE(missing.ok());
}
