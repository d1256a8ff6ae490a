// The images of the sample data set: skin sources, mouth, eyelashes, hair
// textures and colour samples, glasses textures; made from integer
// arithmetic only, so every run gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "make-sample-data/sample_data_set.h"

// An image as the encoders take it: rows top to bottom, blue, green, red
// (and alpha) bytes per pixel.
struct SampleImage {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> pixels;  // width * height * (hasAlpha ? 4 : 3)

  SampleImage(int32_t w, int32_t h, bool alpha);
  uint8_t* At(int32_t x, int32_t y);
  void Set(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);
};

// A 24-bit BMP file (rows bottom-up, each padded to 4 bytes).
std::vector<uint8_t> EncodeBmp(const SampleImage& image);
// A 32-bit uncompressed TGA file (type 2, rows bottom-up, 8 alpha bits).
std::vector<uint8_t> EncodeTga(const SampleImage& image);

// A value 0 .. 255 from a position and a seed; the same inputs give the same
// value everywhere.
uint8_t HashNoise(uint32_t x, uint32_t y, uint32_t seed);

// Adds the images under their data codes and identifiers.
bool AddSampleImages(SampleDataSet& set, std::string& error);
