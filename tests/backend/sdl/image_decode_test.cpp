/*
 * Tests two ways of reading an image held in memory: readImageHeader, which takes size and kind
 * from the leading bytes, and decodeImage, which turns a whole file into RGBA pixels or returns
 * null with a reason. Inputs come from the byte helpers here, the netfixture builders and
 * SDL_image's encoders. Much of the code pins the order of work: side lengths and JPEG scan counts
 * are judged before the costly decoding. The tests share no state.
 */
#include "backend/sdl/image_decode.h"
#include "engine/image_check.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "support/jpeg_bytes.h"
#include "support/png_bytes.h"

namespace {

using engine::sdl::decodeImage;
using engine::readImageHeader;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A JPEG head: SOI, an APP0 segment, a DHT segment (C4 is not a frame header), then `sof`.
std::string jpegHead(int sofMarker, int width, int height) {
  std::string out = bytes({0xFF, 0xD8});
  // The explicit length 14 keeps the NUL bytes, the first of which would otherwise end the string
  // after JFIF. The segment length 0x10 counts its own two bytes: 2 + 14 = 16.
  out += bytes({0xFF, 0xE0, 0x00, 0x10}) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  out += bytes({0xFF, 0xC4, 0x00, 0x05, 0x00, 0x00, 0x00});
  // The doubled FF puts a fill byte before the marker, which a reader has to skip. Sizes are
  // big-endian with height first: 300x200 gives 00 C8 01 2C. Length 0x11 is 17: eight bytes here,
  // counted from the length field, plus the nine below.
  out += bytes({0xFF, 0xFF, sofMarker, 0x00, 0x11, 0x08, height >> 8, height & 0xFF, width >> 8,
                width & 0xFF, 0x03});
  out += std::string(9, '\x11');
  return out;
}

// Encodes with SDL_image: PNG losslessly, JPEG at high quality. `rgba` rows top first.
std::string encodeWithSdl(int width, int height, std::vector<std::uint8_t> rgba, bool jpeg) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_RGBA32);
  // A memory stream cannot grow, so the buffer starts at 1 MiB and is cut to the bytes written.
  // The 0 passed to the savers leaves `rw` open, because its position gives the file size and must
  // be read before closing.
  std::string buffer(1 << 20, '\0');
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const int rc = jpeg ? IMG_SaveJPG_RW(surface, rw, 0, 95) : IMG_SavePNG_RW(surface, rw, 0);
  const auto size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  if (rc != 0) return {};
  buffer.resize(static_cast<std::size_t>(size));
  return buffer;
}

// The cut points follow from the layouts. A PNG keeps its height in bytes 20..23, so 23 bytes stop
// one short. In jpegHead the frame's FF FF starts at byte 27 (2 + 18 + 7): 32 bytes end just after
// the frame's length field, 22 just after the DHT marker. A JPEG height of 0 counts as found, but
// a PNG width of 2^31 does not, as it exceeds a signed 32-bit int.
TEST(ImageHeader, Table) {
  const std::string png = netfixture::pngSignatureAndHeader(640, 480);
  struct Case {
    const char* name;
    std::string data;
    bool found;
    int width, height;
    const char* kind;
  } cases[] = {
      {"png", png, true, 640, 480, "png"},
      {"png huge", netfixture::pngSignatureAndHeader(20000, 20000), true, 20000, 20000, "png"},
      {"png cut in the header", png.substr(0, 23), false, 0, 0, ""},
      {"png signature only", png.substr(0, 8), false, 0, 0, ""},
      {"png without IHDR first", png.substr(0, 12) + "IDAT" + png.substr(16), false, 0, 0, ""},
      {"png width over 2^31", netfixture::pngSignatureAndHeader(0x80000000u, 1), false, 0, 0, ""},
      {"jpeg baseline", jpegHead(0xC0, 300, 200), true, 300, 200, "jpeg"},
      {"jpeg extended", jpegHead(0xC1, 17, 4000), true, 17, 4000, "jpeg"},
      {"jpeg progressive", jpegHead(0xC2, 1024, 768), true, 1024, 768, "jpeg"},
      {"jpeg lossless arithmetic", jpegHead(0xCF, 5, 6), true, 5, 6, "jpeg"},
      {"jpeg height left to DNL", jpegHead(0xC0, 64, 0), true, 64, 0, "jpeg"},
      {"jpeg cut in the frame header", jpegHead(0xC0, 300, 200).substr(0, 32), false, 0, 0, ""},
      {"jpeg cut before any frame", jpegHead(0xC0, 300, 200).substr(0, 22), false, 0, 0, ""},
      {"jpeg scan before frame", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 0xFF,
                                        0xC0, 0, 17, 8, 0, 1, 0, 1}),
       false, 0, 0, ""},
      {"jpeg segment length below 2", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xC0}),
       false, 0, 0, ""},
      {"gif", "GIF89a\x10\x00\x10\x00", false, 0, 0, ""},
      {"svg", "<svg width=\"10\" height=\"10\"/>", false, 0, 0, ""},
      {"empty", "", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = -1, height = -1;
    std::string kind = "unset";
    EXPECT_EQ(readImageHeader(c.data, &width, &height, &kind), c.found);
    if (!c.found) continue;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(ImageDecode, PngPixelsRoundTrip) {
  // No SDL_Init anywhere in this program: decoding from memory works without it.
  for (bool handMade : {true, false}) {
    SCOPED_TRACE(handMade ? "hand-made PNG" : "SDL_image PNG");
    const auto pixels = netfixture::testPixels(5, 3);
    // The fixture's file is built apart from SDL_image's encoder, so a failure in one pass only
    // points at that encoding. The unequal sides 5 and 3 would expose swapped dimensions.
    const std::string file =
        handMade ? netfixture::encodePng(5, 3, pixels) : encodeWithSdl(5, 3, pixels, false);
    ASSERT_FALSE(file.empty());
    std::string error;
    auto image = decodeImage(file, 4096, &error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->rgba, pixels);
  }
}

TEST(ImageDecode, JpegDecodes) {
  // Top half red, bottom half blue: checks the row order survives a lossy round trip.
  const int w = 16, h = 16;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool top = y < h / 2;
      pixels.insert(pixels.end(), {std::uint8_t(top ? 230 : 10), 10, std::uint8_t(top ? 10 : 230), 255});
    }
  const std::string file = encodeWithSdl(w, h, pixels, true);
  ASSERT_FALSE(file.empty());
  int hw = 0, hh = 0;
  ASSERT_TRUE(readImageHeader(file, &hw, &hh, nullptr));
  EXPECT_EQ(hw, w);
  EXPECT_EQ(hh, h);
  std::string error;
  auto image = decodeImage(file, 4096, &error);
  ASSERT_NE(image, nullptr) << error;
  ASSERT_EQ(image->width, w);
  ASSERT_EQ(image->height, h);
  const auto at = [&](int x, int y, int channel) { return image->rgba[(y * w + x) * 4 + channel]; };
  // Rows 2 and 13 lie well away from the colour edge between rows 7 and 8, where lossy coding
  // blurs most. The limits 180 and 60 leave 50 levels of slack from the encoded 230 and 10. Alpha
  // must come back as 255 although JPEG stores none.
  EXPECT_GT(at(3, 2, 0), 180);
  EXPECT_LT(at(3, 2, 2), 60);
  EXPECT_LT(at(3, 13, 0), 60);
  EXPECT_GT(at(3, 13, 2), 180);
  EXPECT_EQ(at(3, 13, 3), 255);
}

TEST(ImageDecode, SizeIsCheckedBeforeDecoding) {
  const auto pixels = netfixture::testPixels(4, 4);
  const std::string file = netfixture::encodePng(4, 4, pixels);
  std::string error;
  EXPECT_NE(decodeImage(file, 4, &error), nullptr) << error;
  EXPECT_EQ(decodeImage(file, 3, &error), nullptr);
  EXPECT_EQ(error, "image size 4x4 outside 1..3");

  // A header that declares 20000x20000 followed by a tiny stream: refused on the header alone.
  std::string bomb = netfixture::pngSignatureAndHeader(20000, 20000);
  // The image data is a valid zlib stream of zero bytes, so only the header claims the size.
  // Pixels for it would take 20000 * 20000 * 4 bytes, 1.6 GB.
  netfixture::chunk(bomb, "IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11));
  netfixture::chunk(bomb, "IEND", "");
  EXPECT_EQ(decodeImage(bomb, 4096, &error), nullptr);
  EXPECT_EQ(error, "image size 20000x20000 outside 1..4096");

  EXPECT_EQ(decodeImage(netfixture::pngSignatureAndHeader(0, 10), 4096, &error), nullptr);
  // The text 0x10 means width 0 by height 10, not a hexadecimal number.
  EXPECT_EQ(error, "image size 0x10 outside 1..4096");
}

TEST(ImageDecode, BrokenFilesFail) {
  const std::string png = netfixture::encodePng(16, 16, netfixture::testPixels(16, 16));
  std::string corrupt = png;
  // The signature and IHDR chunk fill the first 33 bytes, so starting at 45 leaves the size
  // readable, and the last 12 bytes, the IEND chunk, stay intact. XOR with a nonzero value changes
  // each byte it touches, so the failure has to come from what lies between.
  for (std::size_t i = 45; i < corrupt.size() - 12; i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  const std::string jpeg = encodeWithSdl(16, 16, netfixture::testPixels(16, 16), true);
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"png truncated after the header", png.substr(0, 60)},
      {"png with damaged data", corrupt},
      {"jpeg truncated after the frame header", jpeg.substr(0, jpeg.find("\xFF\xDA") + 4)},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"},
      {"html", "<!doctype html><title>x</title>"},
      {"gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(decodeImage(c.data, 4096, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(decodeImage("plain text", 4096, nullptr), nullptr);  // error pointer is optional
}

// Each scan of a progressive JPEG is a pass over the whole picture: 10,000 empty scans of a
// 4096x4096 picture (100 KB) kept a decoder busy for a quarter of a minute. The scans are
// counted before decoding.
TEST(ImageDecode, JpegScansAreCountedBeforeDecoding) {
  // The expected messages spell out 100, so a change to kMaxJpegScans means changing them as well.
  // The last case allows sides of 4096, which lets its picture pass the size check and leaves the
  // refusal to the scan count.
  const int bound = engine::kMaxJpegScans;
  struct Case {
    const char* name;
    std::string data;
    int maxSide;
    const char* error;  // nullptr: decodes
  } cases[] = {
      {"ten scans, as the usual progression", netfixture::progressiveJpeg(40, 24, 10), 2048, nullptr},
      {"scans at the bound", netfixture::progressiveJpeg(40, 24, bound), 2048, nullptr},
      {"one scan over the bound", netfixture::progressiveJpeg(40, 24, bound + 1), 2048, "JPEG with more than 100 scans"},
      {"10,000 empty scans", netfixture::progressiveJpeg(4096, 4096, 10000, true), 4096, "JPEG with more than 100 scans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto image = decodeImage(c.data, c.maxSide, &error);
    if (!c.error) {
      ASSERT_NE(image, nullptr) << error;
      EXPECT_EQ(image->width, 40);
      EXPECT_EQ(image->rgba.size(), 40u * 24 * 4);
    } else {
      EXPECT_EQ(image, nullptr);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(ImageDecode, ScanCountSkipsEntropyCodedData) {
  // Inside a scan, FF 00 is a stuffed data byte, FF D0..D7 a restart marker and FF FF fill:
  // none of them ends the scan, so none may hide or fake a start of scan.
  const std::string one = netfixture::progressiveJpeg(8, 8, 1);
  const std::string head = one.substr(0, one.size() - 2);  // without its end of image
  const std::string sos("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10);
  const std::string end("\xFF\xD9", 2);
  // `head` already holds one scan. In the first case, dropping the stuffed 00 would leave FF DA
  // and give 3 instead of 2. In the fill case the last FF of the data is also the first byte of
  // the next marker, hence `sos.substr(1)`.
  struct Case {
    const char* name;
    std::string data;
    int scans;
  } cases[] = {
      {"stuffed FF DA inside data", head + sos + std::string("\x12\xFF\x00\xDA\x34", 5) + end, 2},
      {"restart markers inside data", head + sos + std::string("\x12\xFF\xD0\x34\xFF\xD7", 6) + sos + end, 3},
      {"fill bytes before the next marker", head + sos + std::string("\x12\xFF\xFF\xFF", 4) + sos.substr(1) + end, 3},
      {"data cut inside a scan", head + sos + std::string("\x12\xFF", 2), 2},
      {"nothing after the end of image counts", head + end + sos + sos, 1},
      {"the usual progression", netfixture::progressiveJpeg(64, 64, 10), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::countJpegScans(c.data, 1000), c.scans);
  }
  // Counting ends at limit + 1, here 101 of 500, which is enough to refuse a file; a result above
  // the limit is not the true number of scans.
  EXPECT_EQ(engine::countJpegScans(netfixture::progressiveJpeg(8, 8, 500, true), 100), 101);  // stops early
}

}  // namespace
