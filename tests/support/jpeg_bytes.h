#pragma once
// Hand-made progressive JPEG files for the tests: a grey picture of one flat colour, made of a
// DC scan and any number of AC scans, so the scan count can be anything without a large file.
#include <string>

namespace netfixture {

inline void put16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

/// A marker segment: FF, the marker, the length (2 + payload) and the payload.
inline void segment(std::string& out, unsigned char marker, const std::string& payload) {
  out += '\xFF';
  out += static_cast<char>(marker);
  put16(out, static_cast<unsigned>(payload.size() + 2));
  out += payload;
}

/// A progressive (SOF2) grey JPEG of `width` x `height` with `scans` scans in all: one DC scan,
/// then AC scans over coefficients 1..63. Each Huffman table has one code ("0": a DC
/// difference of 0; an end of block), so every 8x8 block is flat grey. With `emptyScans` the
/// AC scans carry no coded data at all, the form a hostile file takes to keep a decoder busy
/// at a few bytes a scan (decoders read the missing data as zeros).
inline std::string progressiveJpeg(int width, int height, int scans, bool emptyScans = false) {
  std::string out("\xFF\xD8", 2);
  segment(out, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // quantisation table 0
  std::string frame;
  frame += '\x08';  // 8-bit samples
  put16(frame, static_cast<unsigned>(height));
  put16(frame, static_cast<unsigned>(width));
  frame += std::string("\x01\x01\x11\x00", 4);  // one component: id 1, 1x1 sampling, table 0
  segment(out, 0xC2, frame);
  const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
  segment(out, 0xC4, std::string(1, '\x00') + oneCode);  // DC table 0: "0" -> difference 0
  segment(out, 0xC4, std::string(1, '\x10') + oneCode);  // AC table 0: "0" -> end of block

  const long blocks = static_cast<long>((width + 7) / 8) * ((height + 7) / 8);
  // One "0" bit per block, the last byte padded with ones.
  std::string coded(static_cast<std::size_t>(blocks / 8), '\0');
  if (blocks % 8) coded += static_cast<char>(0xFF >> (blocks % 8));
  const auto scan = [&](unsigned char first, unsigned char last, bool data) {
    std::string header("\x01\x01\x00", 3);  // one component, id 1, tables 0/0
    header += static_cast<char>(first);
    header += static_cast<char>(last);
    header += '\0';  // no successive approximation
    segment(out, 0xDA, header);
    if (data) out += coded;
  };
  scan(0, 0, true);
  for (int k = 1; k < scans; ++k) scan(1, 63, !emptyScans);
  out += "\xFF\xD9";
  return out;
}

}  // namespace netfixture
