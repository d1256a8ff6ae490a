// Making the appearance stage's nodes: every node is made by the node
// factory, bound to the scene graph and added to its pool.
#pragma once

#include <cstdint>

class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_APPEARANCE;
class QVSG_MATERIAL;
class QVSG_PIXELTEXTURE;
class QVSG_SCENEGRAPH;

// A new material named `name` with the given diffuse, ambient, specular and
// emissive colours (RGBA), shininess and flag. Raises ZEP_ERR_NO_MEMORY when
// the node cannot be made.
QVSG_MATERIAL* MakeMaterial(QVSG_SCENEGRAPH& graph, uint32_t name, const float diffuse[4],
                            const float ambient[4], const float specular[4],
                            const float emissive[4], float shininess, uint8_t flag);
// The plain white material of skin, eyes and teeth: all colours (1, 1, 1,
// 1) but emissive (0, 0, 0, 0), shininess 5, flag 0.
QVSG_MATERIAL* MakeWhiteMaterial(QVSG_SCENEGRAPH& graph, uint32_t name);
// A new, empty pixel texture named `name` with that JPEG quality.
QVSG_PIXELTEXTURE* MakeTexture(QVSG_SCENEGRAPH& graph, uint32_t name, int32_t quality);

QVSG_APPEARANCE* FindAppearance(QVSG_SCENEGRAPH& graph, uint32_t name);
// Gives the named appearance, when it exists, the texture and material.
void DressAppearance(QVSG_SCENEGRAPH& graph, uint32_t name, QVSG_PIXELTEXTURE* texture,
                     QVSG_MATERIAL* material);

// Reads a hair texture image, choosing the reader from the file's own
// header: BMP ("BM" or "CM") without alpha, anything else as a 32-bit TGA
// with alpha. Returns true when the file was a TGA image (alpha filled).
// The readers raise their codes for files they cannot read.
bool ReadHairImage(const char* path, QV_Bitmap& colour, QV_AlphaBitmap& alpha);
