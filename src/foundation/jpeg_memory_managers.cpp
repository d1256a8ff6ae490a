/*
 * Connects libjpeg to blocks of memory and turns its fatal errors into a jump back to the calling
 * function. The Set functions fill manager structs whose callbacks the library then runs during a
 * decode or encode. Those structs come from the library object's permanent pool, so they live
 * until the object is destroyed. The error manager has to be installed and its jump target set
 * before anything that can fail, including the Set functions, which allocate.
 */
#include "foundation/jpeg_memory_managers.h"

#include <cstring>

#include <jerror.h>

// ---------------------------------------------------------------------------
// Errors

jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager* manager) {
  jpeg_error_mgr* pub = jpeg_std_error(&manager->pub);
  pub->error_exit = JpegErrorExit;
  pub->output_message = JpegOutputMessage;
  return pub;
}

void JpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  auto* buffer = static_cast<char*>(cinfo->client_data);
  if (buffer == nullptr) return;
  const size_t length = strnlen(text, sizeof text - 1);
  // Keeps at most 199 characters, which leaves the last of the 200 bytes for the terminator.
  const size_t kept = length < kJpegMessageBufferSize - 1 ? length : kJpegMessageBufferSize - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
}

void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  // The cast holds because pub is the first member of JpegErrorManager; moving it would break the
  // jump.
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  // The jump runs no destructors, so the frames it leaves must not hold C++ objects that need one.
  std::longjmp(manager->jumpTarget, 1);
}

// ---------------------------------------------------------------------------
// Source

namespace {

void InitJpegSource(j_decompress_ptr) {}

boolean FillJpegSource(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EMPTY);
  return FALSE;  // not reached
}

void SkipJpegSource(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // Skipping exactly to the end is allowed; the next read then asks for a refill and fails there.
  if (static_cast<unsigned long>(count) > src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EMPTY);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermJpegSource(j_decompress_ptr) {}

}  // namespace

void SetJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size) {
  if (cinfo->src == nullptr) {
    cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySourceManager)));
  }
  jpeg_source_mgr* src = cinfo->src;
  src->init_source = InitJpegSource;
  src->fill_input_buffer = FillJpegSource;
  src->skip_input_data = SkipJpegSource;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = TermJpegSource;
  // The block is read in place, so it must stay valid until decoding is over.
  src->next_input_byte = data;
  src->bytes_in_buffer = size;
}

// ---------------------------------------------------------------------------
// Destination

namespace {

JpegMemoryDestManager* DestOf(j_compress_ptr cinfo) {
  return reinterpret_cast<JpegMemoryDestManager*>(cinfo->dest);
}

// Copies n staged bytes into the caller's buffer, or fails the call when they
// do not fit.
void CopyStaged(j_compress_ptr cinfo, int n) {
  JpegMemoryDestManager* dest = DestOf(cinfo);
  // The sum is formed in 64 bits so that it cannot overflow. With size 5000 and a 5096-byte
  // stream, the first 4096 bytes are copied, then the last 1000 fail the test.
  if (static_cast<long long>(dest->copied) + n > dest->size) ERREXIT(cinfo, JERR_BUFFER_SIZE);
  std::memcpy(dest->next, dest->staging, static_cast<size_t>(n));
  dest->next += n;
  dest->copied += n;
}

void InitJpegDestination(j_compress_ptr cinfo) {
  JpegMemoryDestManager* dest = DestOf(cinfo);
  // Image-pool memory is released when the image is finished or aborted, so each image gets a new
  // staging buffer.
  dest->staging = static_cast<uint8_t*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegStagingSize));
  dest->pub.next_output_byte = dest->staging;
  dest->pub.free_in_buffer = kJpegStagingSize;
  dest->copied = 0;
}

boolean EmptyJpegDestination(j_compress_ptr cinfo) {
  JpegMemoryDestManager* dest = DestOf(cinfo);
  // The library calls this with the staging buffer full, so its whole size is copied whatever
  // free_in_buffer says.
  CopyStaged(cinfo, kJpegStagingSize);
  dest->pub.next_output_byte = dest->staging;
  dest->pub.free_in_buffer = kJpegStagingSize;
  return TRUE;
}

void TermJpegDestination(j_compress_ptr cinfo) {
  // Only the used part is flushed: 3096 bytes free means 1000 to copy.
  const int n = kJpegStagingSize - static_cast<int>(DestOf(cinfo)->pub.free_in_buffer);
  if (n > 0) CopyStaged(cinfo, n);
}

}  // namespace

void SetJpegMemoryDestination(j_compress_ptr cinfo, uint8_t* buffer, int size) {
  // A manager already attached is reused as a JpegMemoryDestManager, so one of another kind must
  // not be there.
  if (cinfo->dest == nullptr) {
    cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemoryDestManager)));
  }
  JpegMemoryDestManager* dest = DestOf(cinfo);
  dest->pub.init_destination = InitJpegDestination;
  dest->pub.empty_output_buffer = EmptyJpegDestination;
  dest->pub.term_destination = TermJpegDestination;
  dest->next = buffer;
  dest->staging = nullptr;
  dest->size = size;
  dest->copied = 0;
}
