// Reads the PNG screenshots a browser writes (8-bit RGB or RGBA, not
// interlaced) into plain pixels for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// The image in `bytes`; `error` says why it could not be read.
PngImage ReadPng(const std::string& bytes, std::string& error);
