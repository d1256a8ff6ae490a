// Decoding a photo of the host's photos record into a bitmap.
#pragma once

#include "api/host_records.h"
#include "foundation/bitmap.h"

// Decodes the front photo (front true) or the side photo by its kind: raw
// R, G, B rows of the given width and height, or a JPEG or BMP file image of
// the given byte size; any other kind decodes nothing. Returns true when a photo was
// decoded. A raw photo without a usable size (a side of 0 or above the
// decoders' limit) is refused.
bool DecodePhoto(QV_Bitmap* bitmap, bool front, const InputPhotos* photos);
