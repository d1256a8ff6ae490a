#include "api/job_photo.h"

#include "api/decode_photo.h"
#include "foundation/error_model.h"

bool DecodeJobPhoto(QV_Bitmap* bitmap, bool front, const InputPhotos* photos) {
  const uint8_t kind = front ? photos->frontKind : photos->sideKind;
  if (kind != ZEP_PHOTO_RAW && kind != ZEP_PHOTO_JPEG && kind != ZEP_PHOTO_BMP) return false;
  if (DecodePhoto(bitmap, front, photos)) return true;
  // A failed decode may have left a sized bitmap of undefined pixels.
  QV_Bitmap empty;
  bitmap->Swap(empty);
  if (!front) RaiseError(ZEP_ERR_SIDE_PHOTO);
  RaiseError(kind == ZEP_PHOTO_JPEG ? ZEP_ERR_FRONT_JPEG : ZEP_ERR_FRONT_PHOTO);
}
