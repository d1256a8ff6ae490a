/*
 * Collects g-buffers and, for each mesh a scene walk hands over, rasterises its triangles into all
 * of them. A progressive mesh is first turned into a plain triangle mesh and then takes the same
 * path as any other. Vertices are transformed and projected once into pooled arrays, and triangles
 * look their corners up there through the wedges. The g-buffers, the photo set and the reserved
 * mesh index therefore have to be set before the walk begins.
 */
#include "finishing/texture_callback.h"

#include "finishing/texture_gbuffer.h"
#include "finishing/triangle_rasteriser.h"
#include "foundation/error_model.h"
#include "foundation/pool_buffer.h"
#include "job/photo_info.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/triangle_mesh.h"

// Only the pointer is kept, so the buffer must outlive the walk. A buffer added twice takes two
// slots and gets every triangle twice.
bool QVTEXTURECALLBACK::AddGBuffer(QV_GBUFFER2* buffer) {
  if (buffer == nullptr || bufferCount >= kMaxGBuffers) return false;
  buffers[bufferCount++] = buffer;
  return true;
}

void QVTEXTURECALLBACK::OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                                       QVSG_SHAPE*) {
  const int32_t triangleCount = mesh->triangles.getNumTriangles();
  const int32_t wedgeCount = mesh->wedges.getNumWedges();
  const int32_t vertexCount = mesh->vertices.getNumVertices();
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  const QVSG_VERTEX* vertices = mesh->vertices.getData();
  if (triangles == nullptr || vertices == nullptr || vertexCount <= 0) return;

  // Every vertex goes to world space and into every photo once; the
  // triangles then share the results of their corners.
  const size_t n = static_cast<size_t>(vertexCount);
  PoolBuffer<float> positions(4 * n);
  if (!positions.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (size_t i = 0; i < n; ++i) {
    const float local[4] = {vertices[i].x, vertices[i].y, vertices[i].z, 1.0f};
    world.transform(local, &positions[4 * i]);
  }
  // Without a photo set every entry stays null; the triangles are still rasterised, with photo
  // coordinates of zero.
  const ZEPPhotoInfo* photos[ZEPPhotoSet::kSlots] = {};
  int photoCount = 0;
  for (int slot = 0; slot < ZEPPhotoSet::kSlots && photoSet != nullptr; ++slot) {
    photos[slot] = (*photoSet)[slot];
    if (photos[slot] != nullptr) ++photoCount;
  }
  // One block of 2 * n floats per photo present, packed without gaps for empty slots. With photos
  // in slots 0 and 3 and n = 100, slot 3 is column 1 and its block starts at float 200.
  PoolBuffer<float> photoCoords(2 * n * static_cast<size_t>(photoCount));
  if (!photoCoords.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  int photoColumn[ZEPPhotoSet::kSlots] = {};
  int column = 0;
  for (int slot = 0; slot < ZEPPhotoSet::kSlots; ++slot) {
    if (photos[slot] == nullptr) continue;
    photoColumn[slot] = column;
    float* out = photoCoords.get() + 2 * n * static_cast<size_t>(column);
    for (size_t i = 0; i < n; ++i) {
      float w;
      photos[slot]->ProjectPoint(positions[4 * i], positions[4 * i + 1], positions[4 * i + 2],
                                 &out[2 * i], &out[2 * i + 1], &w);
    }
    ++column;
  }

  // One object serves all triangles. Reset clears the positions only, so the layers of empty slots
  // keep the zeros from the constructor, as nothing below writes to them.
  ZEPTRIANGLE triangle;
  for (int32_t t = 0; t < triangleCount; ++t) {
    float cornerPositions[3][4];
    float normals[3][3];
    float texCoords[3][2];
    int32_t cornerVertex[3];
    bool usable = true;
    for (int k = 0; k < 3 && usable; ++k) {
      const int32_t w = triangles[t].wedges[k];
      // The indices come from the mesh data and are used to address the arrays, so one corner out
      // of range drops the whole triangle.
      if (w < 0 || w >= wedgeCount) {
        usable = false;
        break;
      }
      const QVSG_WEDGE& wedge = *mesh->wedges.at(w);
      if (wedge.vertex < 0 || wedge.vertex >= vertexCount) {
        usable = false;
        break;
      }
      // Position and photo coordinates belong to the vertex, normal and texture coordinates to the
      // wedge; this index is kept to fetch the photo coordinates later.
      cornerVertex[k] = wedge.vertex;
      for (int c = 0; c < 4; ++c) cornerPositions[k][c] = positions[4 * static_cast<size_t>(wedge.vertex) + c];
      normals[k][0] = wedge.nx;
      normals[k][1] = wedge.ny;
      normals[k][2] = wedge.nz;
      texCoords[k][0] = wedge.uv[0].u;
      texCoords[k][1] = wedge.uv[0].v;
    }
    if (!usable) continue;
    triangle.Reset();
    triangle.SetPositions(cornerPositions);
    triangle.SetTexCoords(texCoords);
    triangle.SetNormals(normals);
    for (int slot = 0; slot < ZEPPhotoSet::kSlots; ++slot) {
      if (photos[slot] == nullptr) continue;
      const float* in = photoCoords.get() + 2 * n * static_cast<size_t>(photoColumn[slot]);
      float coords[3][2];
      for (int k = 0; k < 3; ++k) {
        coords[k][0] = in[2 * static_cast<size_t>(cornerVertex[k])];
        coords[k][1] = in[2 * static_cast<size_t>(cornerVertex[k]) + 1];
      }
      triangle.SetPhotoTexCoords(slot, coords);
    }
    // Rasterise copies the corner values when it is called, so all photo layers have to be set by
    // now.
    for (int b = 0; b < bufferCount; ++b) triangle.Rasterise(*buffers[b]);
  }
}

void QVTEXTURECALLBACK::OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                                          QVSG_SHAPE* shape) {
  // The visited mesh is the fallback: the default index kNoReservedMesh lies beyond any ordinary
  // mesh count, and a null entry is passed over too.
  QVSG_PROGMESH* source = mesh;
  const QVSG_PMESH_RESERVED* reserved = mesh->getReservedData();
  if (reserved != nullptr && reservedMeshIndex >= 0 &&
      reserved->getNumMeshes() > reservedMeshIndex &&
      reserved->getMesh(reservedMeshIndex) != nullptr) {
    source = reserved->getMesh(reservedMeshIndex);
  }
  QVSG_PMESHITER full(source);
  // Scene graph and name are taken from the visited mesh even when the triangles come from a
  // reserved one.
  full.sceneGraph = mesh->getSceneGraph();
  full.name = mesh->getName();
  OnTriangleMesh(world, &full, shape);
}
