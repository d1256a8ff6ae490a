/*
 * Turns a picture into PNG or JPEG bytes in memory and puts finished bytes on disk. WriteImageFile
 * picks the encoder from the path's ending and opens the file only once encoding has succeeded, so
 * a refused name or a failed encode leaves an existing file as it was. Both encoders refuse a
 * picture without area and hand back an empty vector on failure.
 */
#include "synthhead/image_io.h"

#include <png.h>

#include <cstdio>

#include "foundation/bitmap.h"
#include "foundation/jpeg_memory.h"

namespace synth {

namespace {

// libpng may deliver the stream in many pieces, so each is appended; the io pointer is the vector
// given to png_set_write_fn.
void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Must be passed although it does nothing: for a null flush function libpng falls back to its own,
// which takes the io pointer for a FILE.
void FlushPng(png_structp) {}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool EncodePng(const Image& image, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (image.width <= 0 || image.height <= 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // An error in the libpng calls below jumps back here, so this one branch frees the structs and
  // drops the partial output.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    bytes->clear();
    return false;
  }
  png_set_write_fn(png, bytes, &AppendPngData, &FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int32_t y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (image.width <= 0 || image.height <= 0) return false;
  QV_Bitmap bitmap;
  bitmap.SetFromRGB(image.rgb.data(), image.width, image.height);
  // The fixed part leaves room for headers when there are few pixels: 1 x 1 gives 3 + 65536 =
  // 65539 bytes.
  const int capacity = image.width * image.height * 3 + 65536;
  bytes->resize(static_cast<size_t>(capacity));
  const int length = EncodeJPEGBuffer(bitmap, bytes->data(), capacity, quality);
  if (length <= 0) {
    bytes->clear();
    return false;
  }
  bytes->resize(static_cast<size_t>(length));
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": cannot open it for writing";
    return false;
  }
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Closing flushes buffered data, so a full disk may show only here; it also runs after a short
  // write, so the handle never leaks.
  const bool closed = std::fclose(file) == 0;
  if (written != bytes.size() || !closed) {
    *error = path + ": write error";
    return false;
  }
  return true;
}

bool WriteImageFile(const std::string& path, const Image& image, int jpegQuality, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  bool encoded;
  if (EndsWith(lower, ".png")) {
    encoded = EncodePng(image, &bytes);
  } else if (EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) {
    encoded = EncodeJpeg(image, jpegQuality, &bytes);
  } else {
    *error = path + ": the name must end in .png, .jpg or .jpeg";
    return false;
  }
  if (!encoded) {
    *error = path + ": the picture cannot be encoded";
    return false;
  }
  return WriteFileBytes(path, bytes, error);
}

}  // namespace synth
