/*
 * Picks the front or side fields of the photo record once, then hands them to the decoder for that
 * kind.
 */
#include "api/decode_photo.h"

#include "api/photo_codecs.h"

bool DecodePhoto(QV_Bitmap* bitmap, bool front, const InputPhotos* photos) {
  const uint8_t* data = front ? photos->frontData : photos->sideData;
  const uint32_t size = front ? photos->frontSize : photos->sideSize;
  const uint8_t kind = front ? photos->frontKind : photos->sideKind;
  const uint32_t width = front ? photos->frontWidth : photos->sideWidth;
  const uint32_t height = front ? photos->frontHeight : photos->sideHeight;
  if (data == nullptr) return false;
  switch (kind) {
    case ZEP_PHOTO_RAW:
      // A raw photo must have a size the decoders would take on as well.
      if (!ImageSizeAccepted(width, height)) return false;
      // The size check above comes first because the raw kind passes no byte count: the host's
      // buffer must really hold width times height pixels.
      bitmap->SetFromRGB(data, static_cast<int32_t>(width), static_cast<int32_t>(height));
      // The bitmap's width shows whether it took on the requested size.
      return bitmap->width == static_cast<int32_t>(width);
    case ZEP_PHOTO_JPEG:
      return DecodeJPEGBuffer(bitmap, data, size);
    case ZEP_PHOTO_BMP:
      return DecodeBMPBuffer(*bitmap, data, size);
    default:
      return false;
  }
}
