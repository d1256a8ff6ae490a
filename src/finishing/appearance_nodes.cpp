/*
 * Creates named material and texture nodes in the pool of a scene graph, attaches them to
 * appearances and reads hair images of either file type. The making functions all go through
 * MakeNode, which either returns a node already in the pool or raises an error, so callers need no
 * null check.
 */
#include "finishing/appearance_nodes.h"

#include <cstring>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/tga_image.h"
#include "scenegraph/appearance.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/scene_graph.h"

namespace {

// The type tag must match the class the caller casts the result to, because that cast is
// unchecked.
QVSG_NODE* MakeNode(QVSG_SCENEGRAPH& graph, uint32_t type, uint32_t name) {
  QVSG_NODE* node = QVSG_NODE::createNode(type);
  // This relies on RaiseError not returning, since the node is used right below.
  if (node == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  node->setSceneGraph(&graph);
  node->name = name;
  if (graph.getNodePool().addNode(node) < 0) {
    // A node the pool has refused belongs to nobody else, so it is deleted here before the error
    // is raised.
    delete node;
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  return node;
}

}  // namespace

QVSG_MATERIAL* MakeMaterial(QVSG_SCENEGRAPH& graph, uint32_t name, const float diffuse[4],
                            const float ambient[4], const float specular[4],
                            const float emissive[4], float shininess, uint8_t flag) {
  auto* material = static_cast<QVSG_MATERIAL*>(MakeNode(graph, QVSG_MATERIAL::kTag, name));
  std::memcpy(material->diffuse, diffuse, sizeof(material->diffuse));
  std::memcpy(material->ambient, ambient, sizeof(material->ambient));
  std::memcpy(material->specular, specular, sizeof(material->specular));
  std::memcpy(material->emissive, emissive, sizeof(material->emissive));
  material->shininess = shininess;
  material->dsid = flag;
  return material;
}

QVSG_MATERIAL* MakeWhiteMaterial(QVSG_SCENEGRAPH& graph, uint32_t name) {
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  static constexpr float kNone[4] = {0, 0, 0, 0};
  return MakeMaterial(graph, name, kWhite, kWhite, kWhite, kNone, 5.0f, 0);
}

QVSG_PIXELTEXTURE* MakeTexture(QVSG_SCENEGRAPH& graph, uint32_t name, int32_t quality) {
  auto* texture =
      static_cast<QVSG_PIXELTEXTURE*>(MakeNode(graph, QVSG_PIXELTEXTURE::kTag, name));
  texture->quality = quality;
  return texture;
}

QVSG_APPEARANCE* FindAppearance(QVSG_SCENEGRAPH& graph, uint32_t name) {
  return static_cast<QVSG_APPEARANCE*>(graph.getNodePool().findNode(QVSG_APPEARANCE::kTag, name));
}

void DressAppearance(QVSG_SCENEGRAPH& graph, uint32_t name, QVSG_PIXELTEXTURE* texture,
                     QVSG_MATERIAL* material) {
  QVSG_APPEARANCE* appearance = FindAppearance(graph, name);
  // A missing appearance is no error. The texture and material stay in the pool without being
  // attached here.
  if (appearance == nullptr) return;
  appearance->setTexture(texture);
  appearance->setMaterial(material);
}

bool ReadHairImage(const char* path, QV_Bitmap& colour, QV_AlphaBitmap& alpha) {
  uint8_t magic[2] = {0, 0};
  QVFile file = FileOpen(path, "rb", true);
  const size_t got = FileRead(magic, 1, 2, file);
  // The probe is closed first because both readers are given the path and not this handle.
  FileClose(file);
  // A file shorter than two bytes fails this test and goes to the TGA reader, which then has to
  // reject it.
  const bool bmp = got == 2 && (magic[0] == 'B' || magic[0] == 'C') && magic[1] == 'M';
  if (bmp) {
    ReadBMP(colour, path);
    // The emptied plane keeps alpha from an earlier image from surviving in the bitmap of the
    // caller.
    alpha.Resize(0, 0);
    return false;
  }
  ReadTGA(colour, alpha, path);
  return true;
}
