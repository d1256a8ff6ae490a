#include "finishing/texture_callback.h"

#include "finishing/texture_gbuffer.h"
#include "finishing/triangle_rasteriser.h"
#include "job/photo_info.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/triangle_mesh.h"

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
  if (triangles == nullptr || vertices == nullptr) return;
  ZEPTRIANGLE triangle;
  for (int32_t t = 0; t < triangleCount; ++t) {
    float positions[3][4];
    float normals[3][3];
    float texCoords[3][2];
    bool usable = true;
    for (int k = 0; k < 3 && usable; ++k) {
      const int32_t w = triangles[t].wedges[k];
      if (w < 0 || w >= wedgeCount) {
        usable = false;
        break;
      }
      const QVSG_WEDGE& wedge = *mesh->wedges.at(w);
      if (wedge.vertex < 0 || wedge.vertex >= vertexCount) {
        usable = false;
        break;
      }
      const QVSG_VERTEX& v = vertices[wedge.vertex];
      const float local[4] = {v.x, v.y, v.z, 1.0f};
      world.transform(local, positions[k]);
      normals[k][0] = wedge.nx;
      normals[k][1] = wedge.ny;
      normals[k][2] = wedge.nz;
      texCoords[k][0] = wedge.uv[0].u;
      texCoords[k][1] = wedge.uv[0].v;
    }
    if (!usable) continue;
    triangle.Reset();
    triangle.SetPositions(positions);
    triangle.SetTexCoords(texCoords);
    triangle.SetNormals(normals);
    if (photoSet != nullptr) {
      for (int i = 0; i < ZEPPhotoSet::kSlots; ++i) {
        const ZEPPhotoInfo* photo = (*photoSet)[i];
        if (photo == nullptr) continue;
        float coords[3][2];
        for (int k = 0; k < 3; ++k) {
          float w;
          photo->ProjectPoint(positions[k][0], positions[k][1], positions[k][2], &coords[k][0],
                              &coords[k][1], &w);
        }
        triangle.SetPhotoTexCoords(i, coords);
      }
    }
    for (int b = 0; b < bufferCount; ++b) triangle.Rasterise(*buffers[b]);
  }
}

void QVTEXTURECALLBACK::OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                                          QVSG_SHAPE* shape) {
  QVSG_PROGMESH* source = mesh;
  const QVSG_PMESH_RESERVED* reserved = mesh->getReservedData();
  if (reserved != nullptr && reservedMeshIndex >= 0 &&
      reserved->getNumMeshes() > reservedMeshIndex &&
      reserved->getMesh(reservedMeshIndex) != nullptr) {
    source = reserved->getMesh(reservedMeshIndex);
  }
  QVSG_PMESHITER full(source);
  full.sceneGraph = mesh->getSceneGraph();
  full.name = mesh->getName();
  OnTriangleMesh(world, &full, shape);
}
