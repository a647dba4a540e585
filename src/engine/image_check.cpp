#include "engine/image_check.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t bigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

unsigned bigEndian16(const unsigned char* p) { return (unsigned{p[0]} << 8) | unsigned{p[1]}; }

// The first chunk of a PNG must be IHDR: length 13, then width and height (big-endian, below 2^31).
bool readPngHeader(const unsigned char* p, std::size_t size, int* width, int* height) {
  if (size < 24) return false;
  if (bigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t w = bigEndian32(p + 16), h = bigEndian32(p + 20);
  if (w > INT_MAX || h > INT_MAX) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Every chunk (length, type, data, CRC) must lie within the bytes, up to and including IEND.
// The PNG reader behind SDL2_image does not see the end of an in-memory file: a file cut
// short makes it read the missing bytes over and over, for ever.
bool pngChunksComplete(const unsigned char* p, std::size_t size) {
  std::size_t pos = 8;
  while (size - pos >= 12) {
    const std::uint32_t length = bigEndian32(p + pos);
    if (length > INT_MAX || length > size - pos - 12) return false;
    if (std::memcmp(p + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + std::size_t{length};
  }
  return false;
}

// Start-of-frame markers carry the size: C0..CF except C4 (DHT), C8 (JPG) and CC (DAC).
bool isStartOfFrame(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments after SOI up to the first start-of-frame. Entropy-coded data only
// follows SOS, so a scan that starts before any frame header means there is no size to read.
bool readJpegHeader(const unsigned char* p, std::size_t size, int* width, int* height) {
  std::size_t pos = 2;
  while (pos < size) {
    if (p[pos] != 0xFF) return false;
    while (pos < size && p[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return false;
    const unsigned char marker = p[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
    if (pos + 2 > size) return false;
    const unsigned length = bigEndian16(p + pos);
    if (length < 2) return false;
    if (isStartOfFrame(marker)) {
      // length(2) precision(1) height(2) width(2)
      if (length < 7 || pos + 7 > size) return false;
      *height = static_cast<int>(bigEndian16(p + pos + 3));
      *width = static_cast<int>(bigEndian16(p + pos + 5));
      return true;
    }
    pos += length;
  }
  return false;
}

// Entropy-coded data runs to the next marker: 0xFF followed by a byte other than 0x00 (a
// stuffed 0xFF), a restart marker (D0..D7, which stay inside the scan) or another 0xFF (fill).
std::size_t endOfEntropyData(const unsigned char* p, std::size_t size, std::size_t pos) {
  while (pos < size) {
    const void* found = std::memchr(p + pos, 0xFF, size - pos);
    if (!found) return size;
    pos = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - p);
    std::size_t next = pos + 1;
    while (next < size && p[next] == 0xFF) ++next;
    if (next >= size) return size;
    const unsigned char m = p[next];
    if (m != 0x00 && !(m >= 0xD0 && m <= 0xD7)) return next - 1;  // at the marker's last 0xFF
    pos = next + 1;
  }
  return size;
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

int countJpegScans(std::string_view bytes, int stopAbove) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  int scans = 0;
  std::size_t pos = 2;  // after SOI
  while (pos + 1 < size && scans <= stopAbove) {
    if (p[pos] != 0xFF) break;  // not a marker: what follows is not read as more scans
    while (pos < size && p[pos] == 0xFF) ++pos;
    if (pos >= size) break;
    const unsigned char marker = p[pos++];
    if (marker == 0xD9) break;                                           // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length field
    if (pos + 2 > size) break;
    const std::size_t length = bigEndian16(p + pos);
    if (length < 2) break;
    pos += length;
    if (marker == 0xDA) {
      ++scans;
      pos = endOfEntropyData(p, size, pos);
    }
  }
  return scans;
}

bool readImageHeader(std::string_view bytes, int* width, int* height, std::string* kind) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  int w = 0, h = 0;
  const char* found = nullptr;
  if (size >= 8 && std::memcmp(p, kPngSignature, 8) == 0) {
    if (readPngHeader(p, size, &w, &h)) found = "png";
  } else if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
    if (readJpegHeader(p, size, &w, &h)) found = "jpeg";
  }
  if (!found) return false;
  if (width) *width = w;
  if (height) *height = h;
  if (kind) *kind = found;
  return true;
}

bool checkImage(std::string_view bytes, int maxSide, ImageHeader* header, std::string* error) {
  int width = 0, height = 0;
  std::string kind;
  if (!readImageHeader(bytes, &width, &height, &kind)) {
    setError(error, "not a PNG or JPEG image");
    return false;
  }
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
    setError(error, "image size " + std::to_string(width) + "x" + std::to_string(height) +
                        " outside 1.." + std::to_string(maxSide));
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    setError(error, "image file too large");
    return false;
  }
  if (kind == "png" && !pngChunksComplete(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
    setError(error, "truncated PNG (a chunk runs past the end, or no IEND)");
    return false;
  }
  if (kind == "jpeg") {
    const int scans = countJpegScans(bytes, kMaxJpegScans);
    if (scans > kMaxJpegScans) {
      setError(error, "JPEG with more than " + std::to_string(kMaxJpegScans) + " scans");
      return false;
    }
  }
  if (header) *header = {width, height, std::move(kind)};
  return true;
}

}  // namespace engine
