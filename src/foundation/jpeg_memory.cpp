#include "foundation/jpeg_memory.h"

#include <jerror.h>

#include "foundation/jpeg_memory_managers.h"
#include "foundation/small_block_pool.h"

// The functions below mark their jump target with setjmp. Between that point
// and the end of the library work they hold only trivially destructible
// locals, so a jump back from the error exit skips no destructor.

namespace {

char* NewMessageBuffer() {
  char* buffer = PoolNewArray<char>(kJpegMessageBufferSize);
  if (buffer != nullptr) buffer[0] = '\0';
  return buffer;
}

// Refuses multi-scan streams with an absurd number of scans while
// jpeg_start_decompress reads them.
void LimitScans(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kJpegMaxScans) ERREXIT(cinfo, JERR_NOT_COMPILED);
}

bool WithinDecodeLimits(JDIMENSION width, JDIMENSION height) {
  if (width > static_cast<JDIMENSION>(kJpegMaxSide) ||
      height > static_cast<JDIMENSION>(kJpegMaxSide)) {
    return false;
  }
  return static_cast<size_t>(width) * static_cast<size_t>(height) <= kJpegMaxPixels;
}

// The bytes of the whole-image coefficient buffers that a multi-scan stream
// needs (0 for a single-scan one): every component's blocks, padded to whole
// MCUs as the library allocates them. Valid after the header was read.
uint64_t CoefficientBufferBytes(jpeg_decompress_struct* cinfo) {
  if (!jpeg_has_multiple_scans(cinfo)) return 0;
  uint64_t bytes = 0;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& c = cinfo->comp_info[i];
    const uint64_t h = static_cast<uint64_t>(c.h_samp_factor > 0 ? c.h_samp_factor : 1);
    const uint64_t v = static_cast<uint64_t>(c.v_samp_factor > 0 ? c.v_samp_factor : 1);
    const uint64_t columns = (c.width_in_blocks + h - 1) / h * h;
    const uint64_t rows = (c.height_in_blocks + v - 1) / v * v;
    bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

// The decoder's limits: the output size, and the working memory of a
// multi-scan stream.
bool WithinDecodeLimits(jpeg_decompress_struct* cinfo) {
  return WithinDecodeLimits(cinfo->output_width, cinfo->output_height) &&
         CoefficientBufferBytes(cinfo) <= kJpegMaxCoefficientBytes;
}

// Creates the decompressor over the buffer and reads the stream header. A
// library error jumps to the caller's target; nothing here needs unwinding.
void OpenDecompressor(jpeg_decompress_struct* cinfo, char* message, const uint8_t* data,
                      size_t size) {
  jpeg_create_decompress(cinfo);
  cinfo->client_data = message;
  SetJpegMemorySource(cinfo, data, size);
  jpeg_read_header(cinfo, TRUE);
}

void CloseDecompressor(jpeg_decompress_struct* cinfo, char* message) {
  jpeg_destroy_decompress(cinfo);
  PoolDeleteArray(message);
}

// Step after the work: a counted warning fails the call.
bool NoWarnings(const jpeg_error_mgr& err) { return err.num_warnings == 0; }

}  // namespace

bool ProbeJPEGBuffer(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  if (data == nullptr) return false;
  JpegErrorManager errorManager;
  jpeg_decompress_struct cinfo;
  cinfo.err = InstallJpegErrorManager(&errorManager);
  char* message = NewMessageBuffer();
  if (message == nullptr) return false;
  cinfo.client_data = message;
  if (setjmp(errorManager.jumpTarget)) {
    CloseDecompressor(&cinfo, message);
    return false;
  }
  OpenDecompressor(&cinfo, message, data, size);
  jpeg_calc_output_dimensions(&cinfo);
  *width = static_cast<int32_t>(cinfo.output_width);
  *height = static_cast<int32_t>(cinfo.output_height);
  const bool ok = NoWarnings(errorManager.pub) && WithinDecodeLimits(&cinfo);
  CloseDecompressor(&cinfo, message);
  return ok;
}

bool DecodeJPEGBuffer(QV_Bitmap* bitmap, const uint8_t* data, size_t size) {
  if (bitmap == nullptr || data == nullptr) return false;
  JpegErrorManager errorManager;
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress;
  cinfo.err = InstallJpegErrorManager(&errorManager);
  char* message = NewMessageBuffer();
  if (message == nullptr) return false;
  cinfo.client_data = message;
  if (setjmp(errorManager.jumpTarget)) {
    CloseDecompressor(&cinfo, message);
    return false;
  }
  OpenDecompressor(&cinfo, message, data, size);

  // Three-component colour data is converted straight into blue-green-red
  // rows; grey-scale and four-component data keep their own output.
  if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&cinfo);
  bool ok = cinfo.output_components == 3 && WithinDecodeLimits(&cinfo);
  if (ok) {
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    jpeg_start_decompress(&cinfo);
    bitmap->Resize(static_cast<int32_t>(cinfo.output_width),
                   static_cast<int32_t>(cinfo.output_height));
    ok = bitmap->data != nullptr;
  }
  if (ok) {
    const size_t rowBytes = bitmap->RowBytes();
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = bitmap->data + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
      if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    jpeg_finish_decompress(&cinfo);
    ok = NoWarnings(errorManager.pub);
  }
  CloseDecompressor(&cinfo, message);
  return ok;
}

int EncodeJPEGBuffer(const QV_Bitmap& bitmap, uint8_t* buffer, int bufferSize, int quality) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  JpegErrorManager errorManager;
  jpeg_compress_struct cinfo;
  cinfo.err = InstallJpegErrorManager(&errorManager);
  char* message = NewMessageBuffer();
  if (message == nullptr) return 0;
  cinfo.client_data = message;
  if (setjmp(errorManager.jumpTarget)) {
    jpeg_destroy_compress(&cinfo);
    PoolDeleteArray(message);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  cinfo.client_data = message;
  SetJpegMemoryDestination(&cinfo, buffer, bufferSize);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.width < 0 ? 0 : bitmap.width);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.height < 0 ? 0 : bitmap.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = bitmap.RowBytes();
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = bitmap.data + static_cast<size_t>(cinfo.next_scanline) * rowBytes;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The destination counts what it copied: the exact stream length, which
  // ends with the end-of-image marker. The buffer is not cleared first
  // (clearing a raw-image-sized buffer would cost more than the encoding's
  // own copying); the bytes after the stream are left as they were.
  const int length = reinterpret_cast<JpegMemoryDestManager*>(cinfo.dest)->copied;
  const bool ok = NoWarnings(errorManager.pub);
  jpeg_destroy_compress(&cinfo);
  PoolDeleteArray(message);
  return ok ? length : 0;
}
