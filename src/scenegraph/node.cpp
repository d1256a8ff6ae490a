/*
 * Stores, reads, binds and copies the data that node classes share. A derived class opens its own
 * record with writeNodeHeader or readNodeHeader, which put a "NODE" tag before that shared record.
 * These call write and read by qualified name, so an override that uses them does not call itself.
 */
#include "scenegraph/node.h"

#include "scenegraph/scene_graph.h"

QVSG_NODE::QVSG_NODE() = default;

QVSG_NODE::~QVSG_NODE() { delete userData; }

int QVSG_NODE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeCorePart(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("TYPE"));
  stream.writeUInt(type);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NAME"));
  stream.writeUInt(name);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_NODE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readCorePart(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("TYPE")) return kReadUnexpectedTag;
  stream.readUInt(&type);
  stream.readUInt(&tag);
  if (tag != MakeTag("NAME")) return kReadUnexpectedTag;
  stream.readUInt(&name);
  stream.endReadBlock(0);
  // One check at the end covers the reads of type and name and the closing of the block.
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_NODE::setSceneGraph(QVSG_SCENEGRAPH* graph) {
  sceneGraph = graph;
  // A node that already has an id keeps it when bound again.
  if (graph != nullptr && getId() == 0) setId(graph->getIdManager().newId());
}

void QVSG_NODE::copyForeignNode(const QVSG_NODE* source) {
  type = source->type;
  name = source->name;
}

void QVSG_NODE::writeNodeHeader(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("NODE"));
  QVSG_NODE::write(stream);
}

int QVSG_NODE::readNodeHeader(QVSG_STREAM& stream) {
  if (!ReadExpectedTag(stream, MakeTag("NODE"))) return kReadUnexpectedTag;
  return QVSG_NODE::read(stream);
}
