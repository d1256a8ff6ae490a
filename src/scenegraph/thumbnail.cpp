/*
 * Keeps one counted reference to a pixel texture and stores it by node id. The setter, the
 * destructor and read all change the pointer through SetReferencedNode, so the count stays in
 * step. Copying from another thumbnail clones the texture into this node's graph instead of
 * sharing it.
 */
#include "scenegraph/thumbnail.h"

#include "scenegraph/node_reference.h"
#include "scenegraph/pixel_texture.h"

namespace {

bool IsPixelTexture(const QVSG_NODE& node) { return node.getType() == QVSG_PIXELTEXTURE::kTag; }

}  // namespace

QVSG_THUMBNAIL::QVSG_THUMBNAIL() {
  type = kTag;
  name = kTag;
}

// Passing null as the new node drops the held reference.
QVSG_THUMBNAIL::~QVSG_THUMBNAIL() { SetReferencedNode(texture, static_cast<QVSG_NODE*>(nullptr)); }

void QVSG_THUMBNAIL::setTexture(QVSG_NODE* node) { SetReferencedNode(texture, node); }

int QVSG_THUMBNAIL::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.writeUInt(MakeTag("THMB"));
  stream.newLine(0);
  stream.newLine(0);
  stream.writeUInt(MakeTag("TEX "));
  stream.writeInt(NodeIdOf(texture));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_THUMBNAIL::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("THMB")) return kReadUnexpectedTag;
  QVSG_NODE* node = nullptr;
  code = ReadTaggedNodeId(*this, stream, MakeTag("TEX "), &IsPixelTexture, &node);
  if (code != kReadOk) return code;
  // Reached only once the id has resolved, so a failed read leaves the previous texture in place.
  setTexture(node);
  stream.endReadBlock(0);
  return kReadOk;
}

void QVSG_THUMBNAIL::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_THUMBNAIL*>(source);
  // The cast also yields null for a null source or another node type; copying from itself would
  // needlessly replace the texture by its own clone.
  if (other == nullptr || other == this || other->texture == nullptr) return;
  setTexture(CloneIntoGraph(*this, *other->texture, QVSG_PIXELTEXTURE::kTag));
}
