#include "make-sample-data/sample_images.h"

#include <cmath>

#include <algorithm>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

struct Rgb {
  int red;
  int green;
  int blue;
};

// The template skin texture of the head (512 x 512): skin with a fine grain;
// magenta marks the region that the photos fill. It is laid out for the
// head's cylinder map: rows from 121 down are the head from its top (theta
// 0) to the neck (theta 155), the middle column is the front, each column
// 1/511 of a turn. The photos fill the face from the forehead down to the
// neck: the front photo alone to 60 degrees each side, with profiles to 150
// degrees, round the head but for its back.
SampleImage SkinSource(bool withProfile) {
  SampleImage image(512, 512, false);
  const double halfWidth = (withProfile ? 150.0 : 60.0) / 360.0 * 511.0;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const int grain = HashNoise(x, y, 11) / 16 - 8;
      const int shade = (y * 24) / 512;  // a little darker towards the neck
      const double theta = (y - 121.0) / 390.0 * 155.0;
      const double across = std::fabs(x - 255.5) / halfWidth;
      const double down = (theta - 92.0) / 60.0;  // -1 at the forehead, 1 below the chin
      const bool fill = y >= 121 && across * across + down * down * down * down <= 1.0;
      if (fill) {
        image.Set(x, y, 255, 0, 255);
      } else {
        image.Set(x, y, Clamp(222 - shade + grain), Clamp(178 - shade + grain),
                  Clamp(150 - shade + grain));
      }
    }
  }
  return image;
}

// The teeth texture: a row of teeth between the gums.
SampleImage MouthImage() {
  SampleImage image(256, 64, false);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int grain = HashNoise(x, y, 23) / 32 - 4;
      if (y < 10 || y >= 54) {
        image.Set(x, y, Clamp(196 + grain), Clamp(96 + grain), Clamp(104 + grain));
      } else if (x % 32 < 2 || y == 31 || y == 32) {
        image.Set(x, y, 150, 140, 128);  // gaps between the teeth
      } else {
        image.Set(x, y, Clamp(240 + grain), Clamp(236 + grain), Clamp(222 + grain));
      }
    }
  }
  return image;
}

// The eyelash image: its red channel is the eyelashes' alpha; the strokes
// lean outward and thin towards their tips.
SampleImage EyelashImage() {
  SampleImage image(128, 32, false);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 128; ++x) image.Set(x, y, 0, 0, 0);
  }
  for (int lash = 0; lash < 24; ++lash) {
    const int root = 4 + lash * 5;
    for (int y = 31; y >= 4; --y) {
      const int x = root + (31 - y) * (lash - 12) / 24;
      const int value = 120 + (y - 4) * 135 / 27;
      for (int dx = 0; dx < (y > 18 ? 2 : 1); ++dx) {
        if (x + dx >= 0 && x + dx < 128) image.Set(x + dx, y, Clamp(value), 0, 0);
      }
    }
  }
  return image;
}

// A hair texture with alpha, 256 pixels square: streaks of the base colour,
// the alpha falling off towards the strand ends at the bottom and in the
// gaps between strands.
SampleImage HairTexture(Rgb base, uint32_t seed) {
  const int size = 256;
  SampleImage image(size, size, true);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int streak = HashNoise(x / 2, 0, seed) / 4 - 32;
      const int grain = HashNoise(x, y, seed + 1) / 16 - 8;
      const int strand = HashNoise(x / 4, 1, seed + 2);
      int alpha = strand > 40 ? 255 : 90;
      if (y > size * 3 / 4) alpha = alpha * (size - 1 - y) / (size / 4 - 1);
      image.Set(x, y, Clamp(base.red + streak + grain), Clamp(base.green + streak + grain),
                Clamp(base.blue + streak + grain), Clamp(alpha));
    }
  }
  return image;
}

// A plain sample of a colour with a light grain.
SampleImage ColourSample(Rgb colour, uint32_t seed) {
  SampleImage image(64, 64, false);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int grain = HashNoise(x, y, seed) / 16 - 8;
      image.Set(x, y, Clamp(colour.red + grain), Clamp(colour.green + grain),
                Clamp(colour.blue + grain));
    }
  }
  return image;
}

// A glasses frame texture: the frame colour with a lighter sheen band; the
// tortoiseshell one is mottled.
SampleImage FrameTexture(Rgb colour, bool mottled, uint32_t seed) {
  SampleImage image(64, 64, false);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int sheen = (y >= 20 && y < 28) ? 40 : 0;
      const int mottle = mottled ? (HashNoise(x / 4, y / 4, seed) / 3 - 42) : 0;
      image.Set(x, y, Clamp(colour.red + sheen + mottle), Clamp(colour.green + sheen + mottle / 2),
                Clamp(colour.blue + sheen));
    }
  }
  return image;
}

bool AddImage(SampleDataSet& set, const char* key, const char* fileName, const SampleImage& image,
              SampleStorage storage, std::string& error, bool scrambledRecord = false) {
  return AddSampleFile(set, key, fileName, image.hasAlpha ? EncodeTga(image) : EncodeBmp(image),
                       storage, scrambledRecord, error);
}

}  // namespace

SampleImage::SampleImage(int32_t w, int32_t h, bool alpha)
    : width(w), height(h), hasAlpha(alpha),
      pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * (alpha ? 4 : 3), 0) {}

uint8_t* SampleImage::At(int32_t x, int32_t y) {
  return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                 (hasAlpha ? 4 : 3)];
}

void SampleImage::Set(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                      uint8_t alpha) {
  uint8_t* p = At(x, y);
  p[0] = blue;
  p[1] = green;
  p[2] = red;
  if (hasAlpha) p[3] = alpha;
}

std::vector<uint8_t> EncodeBmp(const SampleImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
  const size_t pixelBytes = stride * static_cast<size_t>(image.height);
  std::vector<uint8_t> out(54 + pixelBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(image.width));
  Put32(out, 22, static_cast<uint32_t>(image.height));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, static_cast<uint32_t>(pixelBytes));
  Put32(out, 38, 2835);  // 72 dots per inch
  Put32(out, 42, 2835);
  const size_t source = static_cast<size_t>(image.hasAlpha ? 4 : 3);
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = &out[54 + stride * static_cast<size_t>(image.height - 1 - y)];
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p =
          &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                         static_cast<size_t>(x)) * source];
      std::copy(p, p + 3, row + static_cast<size_t>(x) * 3);
    }
  }
  return out;
}

std::vector<uint8_t> EncodeTga(const SampleImage& image) {
  std::vector<uint8_t> out(18 + static_cast<size_t>(image.width) * image.height * 4, 0);
  out[2] = 2;  // uncompressed true colour
  Put16(out, 12, static_cast<uint32_t>(image.width));
  Put16(out, 14, static_cast<uint32_t>(image.height));
  out[16] = 32;
  out[17] = 8;  // 8 alpha bits, rows bottom-up
  size_t at = 18;
  for (int32_t y = image.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                        static_cast<size_t>(x)) * (image.hasAlpha ? 4 : 3)];
      out[at++] = p[0];
      out[at++] = p[1];
      out[at++] = p[2];
      out[at++] = image.hasAlpha ? p[3] : 255;
    }
  }
  return out;
}

uint8_t HashNoise(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<uint8_t>(h >> 24);
}

bool AddSampleImages(SampleDataSet& set, std::string& error) {
  // Skin sources: with profiles, and without (stored scrambled).
  if (!AddImage(set, "30001", "skin_profiles.bmp", SkinSource(true), SampleStorage::Plain, error)) {
    return false;
  }
  if (!AddImage(set, "30004", "skin_front.bmp", SkinSource(false), SampleStorage::ScrambledImage,
                error, true)) {
    return false;
  }
  if (!AddImage(set, "40001", "mouth.bmp", MouthImage(), SampleStorage::Plain, error)) return false;
  if (!AddImage(set, "LSHT", "lash.bmp", EyelashImage(), SampleStorage::Plain, error)) return false;

  // Hair textures of the hair models: 'T' and 'R' in place of the first
  // letter of the hair identifier; TGA with alpha.
  const struct {
    const char* texture;
    const char* textureFile;
    const char* second;
    const char* secondFile;
    Rgb colour;
  } hair[] = {
      {"TA01", "ta01.tga", "RA01", "ra01.tga", {92, 64, 40}},
      {"TA02", "ta02.tga", "RA02", "ra02.tga", {70, 48, 30}},
  };
  uint32_t seed = 100;
  for (const auto& h : hair) {
    if (!AddImage(set, h.texture, h.textureFile, HairTexture(h.colour, seed),
                  SampleStorage::ScrambledImage, error)) {
      return false;
    }
    if (!AddImage(set, h.second, h.secondFile, HairTexture(h.colour, seed + 7),
                  SampleStorage::Plain, error)) {
      return false;
    }
    seed += 20;
  }

  // Hair colour samples.
  const struct {
    const char* key;
    const char* file;
    Rgb colour;
  } colours[] = {
      {"HRED", "hair_red.bmp", {150, 62, 36}},
      {"HCAM", "hair_camel.bmp", {190, 150, 96}},
      {"HGRY", "hair_grey.bmp", {140, 140, 136}},
      {"HBLU", "hair_blue.bmp", {36, 40, 64}},
  };
  for (const auto& c : colours) {
    if (!AddImage(set, c.key, c.file, ColourSample(c.colour, seed++), SampleStorage::Plain,
                  error)) {
      return false;
    }
  }

  // Glasses frame textures.
  const struct {
    const char* key;
    const char* file;
    Rgb colour;
    bool mottled;
  } frames[] = {
      {"SBRO", "frame_brown.bmp", {110, 64, 30}, false},
      {"SBLA", "frame_black.bmp", {30, 30, 32}, false},
      {"STSH", "frame_tortoiseshell.bmp", {150, 90, 40}, true},
  };
  for (const auto& f : frames) {
    if (!AddImage(set, f.key, f.file, FrameTexture(f.colour, f.mottled, seed++),
                  SampleStorage::Plain, error)) {
      return false;
    }
  }
  return true;
}
