#pragma once
// Small files the SDL backend tests make for themselves: a temporary content folder,
// solid and four-quadrant PNGs, square-wave WAVs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sdltest {

constexpr std::uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff,
                        kYellow = 0xffff00ff, kWhite = 0xffffffff, kBlack = 0x000000ff;

/// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ld-sdl-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const {
    std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    return p.string();
  }
  void write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(file(relative), std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

/// Writes a PNG whose pixels are given by `colourAt(x, y)` (0xRRGGBBAA, y from the top).
template <typename F>
inline void writePng(const std::string& path, int w, int h, F colourAt) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = colourAt(x, y);
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
    }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

/// 16x16: upper left red, upper right green, lower left blue, lower right yellow.
inline void writeQuadrants(const std::string& path) {
  writePng(path, 16, 16, [](int x, int y) {
    if (y < 8) return x < 8 ? kRed : kGreen;
    return x < 8 ? kBlue : kYellow;
  });
}

/// 16-bit stereo 44100 Hz clip of the given length at one level in every sample. Voices
/// mixed together are heard at the sum of their levels whichever mixing buffer each started
/// in (square waves summed depend on their phases, which depend on that start: three of
/// them can cancel each other's peaks).
inline std::string levelWav(double seconds, int amplitude) {
  const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 44100);
  const std::uint32_t dataBytes = frames * 4;
  std::string out;
  auto u32 = [&out](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff)); };
  auto u16 = [&out](std::uint16_t v) { out.push_back(char(v & 0xff)); out.push_back(char(v >> 8)); };
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);          // PCM
  u16(2);          // channels
  u32(44100);      // rate
  u32(44100 * 4);  // bytes per second
  u16(4);          // block align
  u16(16);         // bits
  out += "data";
  u32(dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(amplitude);
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v));
  }
  return out;
}

inline int channelOf(std::uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xff); }

/// Whether two 0xRRGGBBAA colours differ by at most `tolerance` in each of R, G, B.
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance = 8) {
  for (int shift : {24, 16, 8})
    if (std::abs(channelOf(a, shift) - channelOf(b, shift)) > tolerance) return false;
  return true;
}

}  // namespace sdltest
