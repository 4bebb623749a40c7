/*
 * Turns a PNG file held in memory into rows of RGB pixels. The chunks are walked first: the header
 * gives the size and channels, and the data chunks are joined into one zlib stream. That stream is
 * then inflated in one go, and the row filters are undone from top to bottom, as a row may depend
 * on the one above.
 */
#include "tests/support/png_image.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// The bytes pass through uint8_t because a signed char such as 0x89 would spread its sign over the
// higher bits. 00 00 01 00 gives 256.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// Picks the neighbour closest to a + b - c. For 10, 20, 10 that sum is 20, so b wins; ties go to
// a, then b, as PNG requires.
int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

// `error` is written on failure only, so it should come in empty. A failed image may already have
// its size set.
PngImage ReadPng(const std::string& bytes, std::string& error) {
  PngImage image;
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) {
    error = "not a PNG file";
    return image;
  }
  std::string compressed;
  int channels = 0;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    uint32_t length = BigEndian32(bytes, at);
    std::string type = bytes.substr(at + 4, 4);
    // The 12 bytes are the chunk's length, type and CRC fields, four each.
    if (at + 12 + length > bytes.size()) {
      error = "chunk past the end";
      return image;
    }
    std::string data = bytes.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = static_cast<int>(BigEndian32(data, 0));
      image.height = static_cast<int>(BigEndian32(data, 4));
      int depth = static_cast<uint8_t>(data[8]), colour = static_cast<uint8_t>(data[9]);
      int interlace = static_cast<uint8_t>(data[12]);
      // RGB has three channels and RGBA four; 0 marks other colour types and, after the loop, a
      // file without a header.
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || channels == 0 || interlace != 0) {
        error = "not 8-bit RGB(A) without interlace";
        return image;
      }
    } else if (type == "IDAT") {
      // The stream may be split between chunks at any byte, so it can be inflated only when
      // joined.
      compressed += data;
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (channels == 0 || image.width <= 0 || image.height <= 0) {
    error = "no image header";
    return image;
  }
  size_t stride = static_cast<size_t>(image.width) * channels;
  // One filter byte precedes each row: 4 by 2 RGB pixels need (12 + 1) * 2 = 26 bytes.
  std::vector<uint8_t> raw((stride + 1) * image.height);
  uLongf rawLength = raw.size();
  if (uncompress(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawLength != raw.size()) {
    error = "image data does not inflate to its size";
    return image;
  }
  // The row above the first counts as zeros.
  std::vector<uint8_t> previous(stride, 0), row(stride);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; y++) {
    const uint8_t* line = &raw[y * (stride + 1)];
    uint8_t filter = line[0];
    for (size_t i = 0; i < stride; i++) {
      // "Left" is the same channel of the pixel before, already restored, hence `row` and not
      // `line`.
      int left = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
      int up = previous[i];
      int upLeft = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
      int predicted = filter == 0 ? 0
                      : filter == 1 ? left
                      : filter == 2 ? up
                      : filter == 3 ? (left + up) / 2
                                    : Paeth(left, up, upLeft);
      // The cast wraps modulo 256, as the filters need: 250 + 10 gives 4.
      row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
    }
    // Alpha, if present, is dropped.
    for (int x = 0; x < image.width; x++)
      image.pixels[static_cast<size_t>(y) * image.width + x] = {row[x * channels],
                                                                row[x * channels + 1],
                                                                row[x * channels + 2]};
    previous = row;
  }
  return image;
}
