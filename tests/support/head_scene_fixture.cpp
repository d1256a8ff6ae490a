/*
 * Assembles a small but complete head scene and prints scenes as text for comparison. Add creates
 * each node and registers it in the graph's pool; BuildHeadScene then links the nodes into a tree,
 * fills their data, records two poses and sorts the pool once everything is in place.
 * DescribeScene walks the pool in its current order, so its output reflects that sorting as well
 * as the ids and links.
 */
#include "support/head_scene_fixture.h"

#include <cstdio>

#include "scenegraph/appearance.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/fp_collection.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"

namespace qvzep_test {

namespace {

// The node is handed to the pool and not freed here. The array parameter accepts only literals of
// four characters plus the terminator, so a short name without padding does not compile.
template <typename T>
T* Add(QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  T* node = new T;
  node->setSceneGraph(&graph);
  node->name = MakeTag(name);
  graph.getNodePool().addNode(node);
  return node;
}

}  // namespace

// The order matters: the named groups exist before the mesh weights are converted, and both poses
// are stored before the jaw returns to rest.
QVSG_TRIANGLEMESH* BuildHeadScene(QVSG_SCENEGRAPH& graph, int32_t triangles) {
  auto* root = Add<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
  auto* head = Add<QVSG_GROUPINGTRANSFORM>(graph, "HEAD");
  auto* jaw = Add<QVSG_GROUPINGTRANSFORM>(graph, "JAW ");
  auto* neck = Add<QVSG_GROUPINGTRANSFORM>(graph, "NECK");
  root->addChild(neck);
  root->addChild(head);
  head->addChild(jaw);
  // These translations are the rest position that the "REST" pose records further down.
  head->getTransformation()->setTranslation(0.0f, 0.02f, 0.0f);
  jaw->getTransformation()->setTranslation(0.0f, -0.03f, 0.04f);
  graph.setRoot(root);

  auto* mesh = Add<QVSG_TRIANGLEMESH>(graph, "HEAD");
  // The mesh already belongs to the graph here, which the weight conversions at the end of
  // MakeHeadMesh need to find bone and group names.
  MakeHeadMesh(*mesh, triangles);
  auto* shape = Add<QVSG_SHAPE>(graph, "HEAD");
  shape->setGeometry(mesh);
  head->addLeaf(shape);

  // The skin: a material and a texture of flat 8 x 8 tiles with an alpha
  // image.
  auto* appearance = Add<QVSG_APPEARANCE>(graph, "SKIN");
  auto* material = Add<QVSG_MATERIAL>(graph, "SKIN");
  auto* texture = Add<QVSG_PIXELTEXTURE>(graph, "SKIN");
  texture->image.Resize(32, 32);
  texture->alpha.Resize(32, 32);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      // The tile index runs from 0 to 15, so the value stays within 0 to 225 and fits a byte.
      // Pixel (17, 9) is in tile 2 x 4 + 1 = 9 and gets 135, with 120 as its complement.
      const uint8_t tile = static_cast<uint8_t>(((x / 8) * 4 + y / 8) * 15);
      texture->image.SetPixel(x, y, QVPixel{tile, static_cast<uint8_t>(255 - tile), 128});
      // The left half is opaque and the right half transparent, so an alpha image that is lost or
      // mirrored shows up.
      texture->alpha.Row(y)[x] = static_cast<uint8_t>(x < 16 ? 255 : 0);
    }
  }
  texture->hasAlpha = 1;
  appearance->setMaterial(material);
  appearance->setTexture(texture);
  shape->setAppearance(appearance);

  // Feature points of the face on the mesh.
  auto* points = Add<QVSG_FPCOORDS>(graph, "FPTS");
  points->setCollection(MakeTag("FUND"));
  // Read after the collection is chosen, since the collection decides which points there are.
  const int32_t numPoints = points->getNumPoints();
  const QVSG_VERTEX* vertex = mesh->vertices.getData();
  // Only every third point is set, so the scene holds both set and unset points.
  for (int32_t i = 0; i < numPoints; i += 3) {
    // The large stride scatters the points over the mesh, and the modulo keeps the index valid for
    // small meshes. With 10012 vertices, point 3 takes vertex 23757 % 10012 = 3733.
    const QVSG_VERTEX& v = vertex[(i * 7919) % mesh->vertices.getNumVertices()];
    points->setPointAt(static_cast<uint32_t>(i), v.x, v.y, v.z, 1.0f);
  }
  head->addLeaf(points);

  // A rig of two poses: at rest, and with the jaw open.
  QVSG_BONEPOSE_SET& poses = graph.getPoseSet();
  poses.setNumPoses(2);
  poses.setNumTargets(2);
  // Both counts are set before the storage is allocated, and the names are filled in before
  // storePose looks a pose up by its tag.
  poses.allocate();
  poses.setTargetName(0, MakeTag("HEAD"));
  poses.setTargetName(1, MakeTag("JAW "));
  poses.getPose(0)->name = MakeTag("REST");
  poses.getPose(1)->name = MakeTag("OPEN");
  poses.storePose(&graph, MakeTag("REST"));
  // Storing a pose captures the graph's current transforms, so the jaw is moved only after "REST"
  // is stored. It drops by 0.005 and moves back by 0.002.
  jaw->getTransformation()->setTranslation(0.0f, -0.035f, 0.038f);
  poses.storePose(&graph, MakeTag("OPEN"));
  // Puts the jaw back, so the graph is left in its rest position and not with the jaw open.
  poses.applyPose(&graph, MakeTag("REST"));

  // Comes last, when all nodes are in the pool and reachable from the root.
  graph.getNodePool().sortForWriting(root);
  return mesh;
}

std::string DescribeScene(const QVSG_SCENEGRAPH& graph) {
  std::string out;
  char line[200];
  // Takes the lowest byte as the first character: 0x44414548 gives "HEAD".
  auto tag = [](uint32_t t) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((t >> (8 * i)) & 0xFF);
    return s;
  };
  const QVSG_NODEPOOL& pool = graph.getNodePool();
  for (int32_t i = 0; i < pool.getCount(); ++i) {
    const QVSG_NODE* node = pool.getNode(i);
    if (node == nullptr) continue;
    std::snprintf(line, sizeof(line), "%s '%s' %08X", tag(node->getType()).c_str(),
                  tag(node->getName()).c_str(), node->getId());
    out += line;
    // The type tag is checked before each static_cast. Nodes of other classes get only the common
    // part of the line.
    if (node->getType() == QVSG_GROUPINGTRANSFORM::kTag) {
      const auto* group = static_cast<const QVSG_GROUPINGTRANSFORM*>(node);
      out += " children";
      for (int32_t c = 0; c < group->getNumChildren(); ++c) {
        // Ids are printed because names are not unique: a group, a shape and a mesh are all called
        // "HEAD". Appending one id at a time keeps long lists clear of the buffer's size.
        std::snprintf(line, sizeof(line), " %08X", group->getChild(c)->getId());
        out += line;
      }
      out += " leaves";
      for (int32_t c = 0; c < group->getNumLeaves(); ++c) {
        std::snprintf(line, sizeof(line), " %08X", group->getLeaf(c)->getId());
        out += line;
      }
    } else if (node->getType() == QVSG_SHAPE::kTag) {
      const auto* shape = static_cast<const QVSG_SHAPE*>(node);
      // A missing geometry or appearance prints as id 00000000.
      std::snprintf(line, sizeof(line), " geometry %08X appearance %08X",
                    shape->getGeometry() != nullptr ? shape->getGeometry()->getId() : 0u,
                    shape->getAppearance() != nullptr ? shape->getAppearance()->getId() : 0u);
      out += line;
    } else if (node->getType() == QVSG_TRIANGLEMESH::kTag) {
      const auto* mesh = static_cast<const QVSG_TRIANGLEMESH*>(node);
      std::snprintf(line, sizeof(line),
                    " vertices %d wedges %d triangles %d normals %d layers %d bones %d groups %d",
                    mesh->vertices.getNumVertices(), mesh->wedges.getNumWedges(),
                    mesh->triangles.getNumTriangles(), mesh->hasNormals, mesh->uvLayers,
                    mesh->hasBones, mesh->hasMembership);
      out += line;
    } else if (node->getType() == QVSG_PIXELTEXTURE::kTag) {
      const auto* texture = static_cast<const QVSG_PIXELTEXTURE*>(node);
      std::snprintf(line, sizeof(line), " %dx%d alpha %d", texture->image.width,
                    texture->image.height, texture->hasAlpha);
      out += line;
    } else if (node->getType() == QVSG_FPCOORDS::kTag) {
      const auto* points = static_cast<const QVSG_FPCOORDS*>(node);
      std::snprintf(line, sizeof(line), " %s points %d set %d",
                    tag(points->getCollectionType()).c_str(), points->getNumPoints(),
                    points->countSetPoints());
      out += line;
    }
    out += "\n";
  }
  const QVSG_BONEPOSE_SET& poses = graph.getPoseSet();
  out += "poses";
  for (int32_t i = 0; i < poses.getNumPoses(); ++i) out += " " + tag(poses.getPoseName(i));
  out += " targets";
  for (int32_t i = 0; i < poses.getNumTargets(); ++i) out += " " + tag(poses.getTargetName(i));
  out += "\n";
  std::snprintf(line, sizeof(line), "root %08X\n",
                graph.getRoot() != nullptr ? graph.getRoot()->getId() : 0u);
  out += line;
  return out;
}

}  // namespace qvzep_test
