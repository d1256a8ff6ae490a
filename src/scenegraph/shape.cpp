/*
 * Saves, restores and clones a leaf's links to one geometry and one appearance node. write stores
 * only the ids of the two nodes; read turns ids back into nodes and passes them to the same
 * setters that cloning uses. Those setters go through SetReferencedNode, so the fields should not
 * be assigned directly.
 */
#include "scenegraph/shape.h"

#include "scenegraph/node_reference.h"

namespace {

bool IsAppearanceNode(const QVSG_NODE& node) { return node.getType() == MakeTag("APPE"); }

}  // namespace

QVSG_SHAPE::QVSG_SHAPE() { type = kTag; }

QVSG_SHAPE::~QVSG_SHAPE() {
  SetReferencedNode(geometry, static_cast<QVSG_NODE*>(nullptr));
  SetReferencedNode(appearance, static_cast<QVSG_NODE*>(nullptr));
}

bool QVSG_SHAPE::isGeometryNode(const QVSG_NODE& node) {
  const uint32_t t = node.getType();
  return t == MakeTag("TRIM") || t == MakeTag("ITRM") || t == MakeTag("PROG");
}

void QVSG_SHAPE::setGeometry(QVSG_NODE* node) { SetReferencedNode(geometry, node); }

void QVSG_SHAPE::setAppearance(QVSG_NODE* node) { SetReferencedNode(appearance, node); }

int QVSG_SHAPE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.newLine(0);
  // The six words from here on take 24 bytes, which with the 36-byte leaf header make up the
  // record's 60; newLine adds none.
  stream.writeUInt(MakeTag("GEOM"));
  stream.writeInt(NodeIdOf(geometry));
  stream.newLine(0);
  stream.writeUInt(MakeTag("APPE"));
  stream.writeInt(NodeIdOf(appearance));
  stream.newLine(0);
  stream.writeUInt(MakeTag("BONE"));
  stream.writeInt(0);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_SHAPE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  const struct {
    uint32_t tag;
    QVSG_NODEFILTER filter;
    void (QVSG_SHAPE::*set)(QVSG_NODE*);
  } fields[] = {{MakeTag("GEOM"), &QVSG_SHAPE::isGeometryNode, &QVSG_SHAPE::setGeometry},
                {MakeTag("APPE"), &IsAppearanceNode, &QVSG_SHAPE::setAppearance}};
  // Fields are matched by position, so the table must keep the order used in write. If the
  // appearance fails, a geometry already set stays set.
  for (const auto& field : fields) {
    QVSG_NODE* node = nullptr;
    code = ReadTaggedNodeId(*this, stream, field.tag, field.filter, &node);
    if (code != kReadOk) return code;
    if (node != nullptr) (this->*field.set)(node);
  }
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("BONE")) return kReadUnexpectedTag;
  int32_t ignored = 0;
  stream.readInt(&ignored);
  stream.endReadBlock(0);
  // A BONE value cut off by the end of the data reads as 0, so only the failure flag reveals it.
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_SHAPE::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const QVSG_SHAPE* shape = dynamic_cast<const QVSG_SHAPE*>(source);
  // Returning here leaves this shape's present geometry and appearance in place.
  if (shape == nullptr || shape->geometry == nullptr) return;
  setGeometry(CloneIntoGraph(*this, *shape->geometry, shape->geometry->getType()));
  if (shape->appearance == nullptr) return;
  setAppearance(CloneIntoGraph(*this, *shape->appearance, shape->appearance->getType()));
}
