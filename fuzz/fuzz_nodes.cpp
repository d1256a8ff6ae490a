// Node records from untrusted bytes: every node class of the factory, and
// the bone-pose set, reads a record made of the input in a scene graph that
// already holds nodes of every kind a record may name. A read must end with
// one of the reader codes, leave a graph whose groups still form a tree, and
// leave the node in a state that can be written and copied again.
//
// Input: class selector byte, flags byte (bit 0 verbose form, bit 1
// compressed blocks), then the record.
#include <cstdint>
#include <vector>

#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/null_stream.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const uint32_t kClasses[] = {
    MakeTag("GRPT"), MakeTag("SHPE"), MakeTag("SCAC"), MakeTag("V3AC"), MakeTag("QUAC"),
    MakeTag("FPCO"), MakeTag("CREA"), MakeTag("ENHA"), MakeTag("THMB"), MakeTag("SOND"),
    MakeTag("MEMB"), MakeTag("APPE"), MakeTag("MATL"), MakeTag("PXLT"), MakeTag("PNTA"),
    MakeTag("NRMA"), MakeTag("TXCA"), MakeTag("BOWA"),
};
constexpr size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

template <typename T>
T* Add(QVSG_SCENEGRAPH& graph, uint32_t id) {
  T* node = new T;
  node->setId(id);  // small ids the input can name
  node->setSceneGraph(&graph);
  graph.getNodePool().addNode(node);
  return node;
}

// Counts the groups a walk enters; stops counting far beyond the pool.
struct Walk : QVSG_TRAVERSECALLBACK {
  int visits = 0;
  bool preTraverse(QVSG_GROUPINGTRANSFORM*) override { return ++visits > 1000; }
  void postTraverse(QVSG_GROUPINGTRANSFORM*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t selector = data[0];
  const uint8_t flags = data[1];
  const std::vector<uint8_t> record(data + 2, data + size);

  QVSG_SCENEGRAPH graph;
  auto* child = Add<QVSG_GROUPINGTRANSFORM>(graph, 1);
  auto* root = Add<QVSG_GROUPINGTRANSFORM>(graph, 2);
  root->addChild(child);
  graph.setRoot(root);
  Add<QVSG_GROUPINGTRANSFORM>(graph, 3);
  Add<QVSG_SHAPE>(graph, 4);
  Add<QVSG_MATERIAL>(graph, 5);
  Add<QVSG_PIXELTEXTURE>(graph, 6);
  Add<QVSG_APPEARANCE>(graph, 7);
  Add<QVSG_FPCOORDS>(graph, 8);

  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(record.data(), static_cast<uint32_t>(record.size()));
  stream.setVerbose((flags & 1) != 0);
  if (flags & 2) stream.setCompression(true);

  int code = 0;
  QVSG_NODE* node = nullptr;
  if (selector % (kClassCount + 1) == kClassCount) {
    code = graph.getPoseSet().read(stream);
  } else {
    node = QVSG_NODE::createNode(kClasses[selector % (kClassCount + 1)]);
    Check(node != nullptr);
    node->setSceneGraph(&graph);
    graph.getNodePool().addNode(node);
    code = node->read(stream);
  }
  Check(code == 0 || code == 3 || code == 4 || code == 6 || code == 8);

  Walk walk;
  root->traverse(&walk);
  Check(walk.visits <= graph.getNodePool().getCount());

  // Whatever the read left behind can be written and copied.
  QVSG_NULLSTREAM measure;
  if (node != nullptr) {
    node->write(measure);
    QVSG_SCENEGRAPH other;
    QVSG_NODE* copy = QVSG_NODE::createNode(node->getType());
    copy->setSceneGraph(&other);
    other.getNodePool().addNode(copy);
    copy->copyForeignNode(node);
    copy->write(measure);
  } else {
    graph.getPoseSet().write(measure);
    graph.getPoseSet().applyPose(&graph, graph.getPoseSet().getPoseName(0));
  }
  return 0;
}
