/*
 * Holds references to a material and a texture node and stores them in the record as node ids. The
 * setters, the destructor and the reader all change the two fields through SetReferencedNode,
 * which keeps the reference handling in one place. Copying from another appearance clones its
 * nodes instead of sharing them.
 */
#include "scenegraph/appearance.h"

#include "scenegraph/material.h"
#include "scenegraph/node_reference.h"
#include "scenegraph/pixel_texture.h"

namespace {

bool IsMaterialNode(const QVSG_NODE& node) { return node.getType() == QVSG_MATERIAL::kTag; }

// Accepts every class derived from QVSG_TEXTURE, whereas the material test wants one exact tag.
bool IsTextureNode(const QVSG_NODE& node) {
  return dynamic_cast<const QVSG_TEXTURE*>(&node) != nullptr;
}

}  // namespace

QVSG_APPEARANCE::QVSG_APPEARANCE() { type = kTag; }

QVSG_APPEARANCE::~QVSG_APPEARANCE() {
  SetReferencedNode(material, static_cast<QVSG_NODE*>(nullptr));
  SetReferencedNode(texture, static_cast<QVSG_NODE*>(nullptr));
}

void QVSG_APPEARANCE::setMaterial(QVSG_NODE* node) { SetReferencedNode(material, node); }

void QVSG_APPEARANCE::setTexture(QVSG_NODE* node) { SetReferencedNode(texture, node); }

int QVSG_APPEARANCE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("MAT "));
  stream.writeInt(NodeIdOf(material));
  stream.newLine(0);
  stream.writeUInt(MakeTag("TEX "));
  stream.writeInt(NodeIdOf(texture));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_APPEARANCE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  // The entries stand in the order in which write puts out the fields, and the loop reads them in
  // that order. If the second entry fails, the material has already been replaced.
  const struct {
    uint32_t tag;
    QVSG_NODEFILTER filter;
    void (QVSG_APPEARANCE::*set)(QVSG_NODE*);
  } fields[] = {{MakeTag("MAT "), &IsMaterialNode, &QVSG_APPEARANCE::setMaterial},
                {MakeTag("TEX "), &IsTextureNode, &QVSG_APPEARANCE::setTexture}};
  for (const auto& field : fields) {
    QVSG_NODE* node = nullptr;
    code = ReadTaggedNodeId(*this, stream, field.tag, field.filter, &node);
    if (code != kReadOk) return code;
    (this->*field.set)(node);
  }
  stream.endReadBlock(0);
  return kReadOk;
}

void QVSG_APPEARANCE::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_APPEARANCE*>(source);
  // A source of another class contributes its node part only, and copying from itself would clone
  // its own nodes needlessly.
  if (other == nullptr || other == this) return;
  // A null field in the source leaves this node's present material as it is. The texture below
  // behaves the same way.
  if (other->material != nullptr) {
    setMaterial(CloneIntoGraph(*this, *other->material, QVSG_MATERIAL::kTag));
  }
  if (other->texture != nullptr) {
    setTexture(CloneIntoGraph(*this, *other->texture, QVSG_PIXELTEXTURE::kTag));
  }
}
