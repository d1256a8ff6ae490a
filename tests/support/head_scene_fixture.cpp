#include "support/head_scene_fixture.h"

#include <cstdio>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"

namespace qvzep_test {

namespace {

template <typename T>
T* Add(QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  T* node = new T;
  node->setSceneGraph(&graph);
  node->name = MakeTag(name);
  graph.getNodePool().addNode(node);
  return node;
}

}  // namespace

QVSG_TRIANGLEMESH* BuildHeadScene(QVSG_SCENEGRAPH& graph, int32_t triangles) {
  auto* root = Add<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
  auto* head = Add<QVSG_GROUPINGTRANSFORM>(graph, "HEAD");
  auto* jaw = Add<QVSG_GROUPINGTRANSFORM>(graph, "JAW ");
  auto* neck = Add<QVSG_GROUPINGTRANSFORM>(graph, "NECK");
  root->addChild(neck);
  root->addChild(head);
  head->addChild(jaw);
  head->getTransformation()->setTranslation(0.0f, 0.02f, 0.0f);
  jaw->getTransformation()->setTranslation(0.0f, -0.03f, 0.04f);
  graph.setRoot(root);

  auto* mesh = Add<QVSG_TRIANGLEMESH>(graph, "HEAD");
  MakeHeadMesh(*mesh, triangles);
  auto* shape = Add<QVSG_SHAPE>(graph, "HEAD");
  shape->setGeometry(mesh);
  head->addLeaf(shape);

  graph.getNodePool().sortForWriting(root);
  return mesh;
}

std::string DescribeScene(const QVSG_SCENEGRAPH& graph) {
  std::string out;
  char line[200];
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
    if (node->getType() == QVSG_GROUPINGTRANSFORM::kTag) {
      const auto* group = static_cast<const QVSG_GROUPINGTRANSFORM*>(node);
      out += " children";
      for (int32_t c = 0; c < group->getNumChildren(); ++c) {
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
    }
    out += "\n";
  }
  std::snprintf(line, sizeof(line), "root %08X\n",
                graph.getRoot() != nullptr ? graph.getRoot()->getId() : 0u);
  out += line;
  return out;
}

}  // namespace qvzep_test
