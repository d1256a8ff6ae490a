// JPEG decode and encode of a 2-megapixel photo: our wrapper against the
// bare libjpeg calls doing the same work (blue-green-red rows, one scanline
// at a time, the whole stream in memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "foundation/bitmap.h"
#include "foundation/jpeg_memory.h"
#include "support/image_fixtures.h"

namespace {

// 1632 x 1224 is 1,997,568 pixels, or 5,992,704 bytes at three bytes each without row padding.
constexpr int kWidth = 1632;
constexpr int kHeight = 1224;  // 2.0 megapixels
constexpr int kQuality = 90;

const QV_Bitmap& Photo() {
  static const QV_Bitmap photo = qvzep_test::MakePhotoBitmap(kWidth, kHeight, 11);
  return photo;
}

// Encodes the photo once, on the first call, with our own encoder. Both decode benchmarks fetch it
// before their loops, so they read the same stream and the encoding is not timed.
const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    // The raw picture size serves as the capacity. The encoder returns the bytes it wrote, and the
    // resize cuts the buffer to them, so that size() is the stream length the decoders are given.
    std::vector<uint8_t> buffer(Photo().ByteCount());
    const int n = EncodeJPEGBuffer(Photo(), buffer.data(), static_cast<int>(buffer.size()), kQuality);
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }();
  return jpeg;
}

void BM_JpegDecode_Ours(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
  QV_Bitmap bitmap;
  for (auto _ : state) {
    const bool ok = DecodeJPEGBuffer(&bitmap, jpeg.data(), jpeg.size());
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(bitmap.data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_JpegDecode_Ref(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the create call, which may already report an
    // error through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets a default output colour space, so this choice must come after it and
    // before the decompression starts.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      // libjpeg advances output_scanline with the rows it delivers, so the row address is worked
      // out afresh each time. Row 10 starts at byte 10 * 1632 * 3 = 48,960.
      JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * kWidth * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_JpegEncode_Ours(benchmark::State& state) {
  const QV_Bitmap& photo = Photo();
  std::vector<uint8_t> buffer(photo.ByteCount());
  for (auto _ : state) {
    const int n = EncodeJPEGBuffer(photo, buffer.data(), static_cast<int>(buffer.size()), kQuality);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_JpegEncode_Ref(benchmark::State& state) {
  const QV_Bitmap& photo = Photo();
  std::vector<uint8_t> buffer(photo.ByteCount());
  for (auto _ : state) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Both variables are set anew in each iteration because libjpeg writes to them: size ends as
    // the stream length, and out points elsewhere if the buffer was too small.
    unsigned char* out = buffer.data();
    unsigned long size = static_cast<unsigned long>(buffer.size());
    jpeg_mem_dest(&cinfo, &out, &size);  // writes into the given buffer
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that is set first. The quality comes after them,
    // as they would overwrite its quantisation tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      // The step is the bitmap's own RowBytes(), not kWidth * 3, so any padding at the row ends is
      // skipped.
      JSAMPROW row = photo.data + static_cast<size_t>(cinfo.next_scanline) * photo.RowBytes();
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (out != buffer.data()) std::free(out);  // only if libjpeg had to grow it
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
