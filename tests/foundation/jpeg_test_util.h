// JPEG streams made with bare libjpeg calls, independent of the wrapper under
// test: grey-scale, four-component, progressive with a chosen scan script,
// tables only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace qvzep_test {

struct RawJpegOptions {
  int width = 16;
  int height = 16;
  int components = 3;               // 1 grey, 3 RGB, 4 CMYK
  int quality = 90;
  bool progressive = false;
  bool fullChroma = false;          // every component at full resolution (4:4:4)
  std::vector<jpeg_scan_info> scans;  // custom scan script when not empty
};

// A compressor with the standard error handler writing into libjpeg's own
// memory destination; the stream and the compressor go with it.
struct MemoryCompressor {
  MemoryCompressor() {
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
  }
  MemoryCompressor(const MemoryCompressor&) = delete;
  MemoryCompressor& operator=(const MemoryCompressor&) = delete;
  ~MemoryCompressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
  // The stream written so far.
  std::vector<uint8_t> Stream() const { return std::vector<uint8_t>(out, out + outSize); }

  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
};

// Encodes interleaved samples (RGB order for 3 components) with libjpeg's
// own memory destination.
inline std::vector<uint8_t> EncodeRawJpeg(const RawJpegOptions& o, const uint8_t* samples) {
  MemoryCompressor compressor;
  jpeg_compress_struct& cinfo = compressor.cinfo;
  cinfo.image_width = static_cast<JDIMENSION>(o.width);
  cinfo.image_height = static_cast<JDIMENSION>(o.height);
  cinfo.input_components = o.components;
  cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE : (o.components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, o.quality, TRUE);
  if (o.fullChroma) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  if (o.progressive) jpeg_simple_progression(&cinfo);
  if (!o.scans.empty()) {
    cinfo.scan_info = o.scans.data();
    cinfo.num_scans = static_cast<int>(o.scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(o.width) * o.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(samples) + cinfo.next_scanline * stride;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return compressor.Stream();
}

// Samples where every channel is a ramp, different per channel.
inline std::vector<uint8_t> RampSamples(int width, int height, int components) {
  std::vector<uint8_t> s(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        s[(static_cast<size_t>(y) * width + x) * components + c] =
            static_cast<uint8_t>((x * 7 + y * 3 + c * 60) & 0xff);
      }
    }
  }
  return s;
}

// Only the table segments: SOI, DQT/DHT, EOI.
inline std::vector<uint8_t> TablesOnlyJpeg() {
  MemoryCompressor compressor;
  jpeg_compress_struct& cinfo = compressor.cinfo;
  cinfo.image_width = 8;
  cinfo.image_height = 8;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_write_tables(&cinfo);
  return compressor.Stream();
}

// A valid progressive script of 1 + 3 x 63 x 3 = 568 scans: one DC scan,
// then every AC coefficient of every component on its own, in three
// successive-approximation passes.
inline std::vector<jpeg_scan_info> LongScanScript() {
  std::vector<jpeg_scan_info> scans;
  jpeg_scan_info dc{};
  dc.comps_in_scan = 3;
  dc.component_index[0] = 0;
  dc.component_index[1] = 1;
  dc.component_index[2] = 2;
  dc.Ss = dc.Se = 0;
  dc.Ah = dc.Al = 0;
  scans.push_back(dc);
  for (int pass = 0; pass < 3; ++pass) {
    const int al = 2 - pass;
    for (int c = 0; c < 3; ++c) {
      for (int k = 1; k < 64; ++k) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = c;
        s.Ss = s.Se = k;
        s.Ah = pass == 0 ? 0 : al + 1;
        s.Al = al;
        scans.push_back(s);
      }
    }
  }
  return scans;
}

// Offset of the start-of-frame marker (FFC0 .. FFC2), or 0 when absent.
inline size_t FindFrameHeader(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) return i;
  }
  return 0;
}

// Offset of the first start-of-scan marker (FFDA), or 0 when absent.
inline size_t FindScanHeader(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i;
  }
  return 0;
}

// Rewrites the frame size of a stream (the entropy data no longer matches).
inline void SetFrameSize(std::vector<uint8_t>* jpeg, uint16_t width, uint16_t height) {
  const size_t sof = FindFrameHeader(*jpeg);
  (*jpeg)[sof + 5] = static_cast<uint8_t>(height >> 8);
  (*jpeg)[sof + 6] = static_cast<uint8_t>(height & 0xff);
  (*jpeg)[sof + 7] = static_cast<uint8_t>(width >> 8);
  (*jpeg)[sof + 8] = static_cast<uint8_t>(width & 0xff);
}

}  // namespace qvzep_test
