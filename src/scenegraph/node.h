// The base of every scene-graph node: a persistent object with a class tag,
// a 4-character name, the scene graph it belongs to and optional pipeline
// data.
//
// Node classes derive from QVSG_NODE (or from a class derived from it), set
// their class tag in `type` in their constructor and implement getType.
// Calling order for a node: construct, setSceneGraph (draws the id), add it
// to the graph's pool (QVSG_NODEPOOL::addNode), then link it into the nodes
// that use it; each link takes a reference (addRef) and gives it back
// (release) when replaced or when the holder is destroyed. The pool deletes
// nodes whose reference count has fallen below 1 (purge).
//
// Node record (28 bytes): beginBlock, "CORE", the core record ("UNIQ", id),
// newLine, "TYPE", type, newLine, "NAME", name, endBlock. The record of a
// class derived directly from QVSG_NODE opens with the 32-byte node header
// "NODE" + node record (writeNodeHeader / readNodeHeader); leaf classes open
// with the leaf header (leaf.h). References between nodes are stored as the
// referenced node's id (0 for none) and resolved through the reader's own
// pool (node_reference.h).
//
// createNode makes an empty node of the class named by a class tag; its
// table is in node_factory.cpp.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

class QVSG_SCENEGRAPH;

// Base of the per-node records that the finishing stage hangs on nodes; the
// node owns and deletes it.
class QVSG_NODEUSERDATA : public PoolObject {
 public:
  virtual ~QVSG_NODEUSERDATA() = default;
};

class QVSG_NODE : public QVSG_CORE {
 public:
  static constexpr uint32_t kUnknownTag = MakeTag("????");

  QVSG_NODE();
  // Deletes userData; the id is not given back to the identifier manager.
  ~QVSG_NODE() override;
  QVSG_NODE(const QVSG_NODE&) = delete;
  QVSG_NODE& operator=(const QVSG_NODE&) = delete;

  int write(QVSG_STREAM& stream) override;
  // Reads the node record: 0, 3, or the core record's code.
  int read(QVSG_STREAM& stream) override;
  // Binds the node to graph; a node whose id is 0 draws a fresh one from the
  // graph's identifier manager.
  virtual void setSceneGraph(QVSG_SCENEGRAPH* graph);
  // The class tag, a constant of the concrete class.
  virtual uint32_t getType() const = 0;
  // Makes this node a copy of source (same class, possibly another graph):
  // here type and name; id, graph and userData stay.
  virtual void copyForeignNode(const QVSG_NODE* source);

  QVSG_SCENEGRAPH* getSceneGraph() const { return sceneGraph; }
  uint32_t getName() const { return name; }

  // A new, unbound, unreferenced node of the class with that class tag; null
  // for a tag the factory does not know and when memory is exhausted.
  static QVSG_NODE* createNode(uint32_t typeTag);

  uint32_t type = kUnknownTag;  // class tag as stored in the record
  uint32_t name = kUnknownTag;  // blank-padded 4-character name
  QVSG_SCENEGRAPH* sceneGraph = nullptr;   // not owned
  QVSG_NODEUSERDATA* userData = nullptr;   // owned; neither copied nor stored

 protected:
  // "NODE" and the node record (32 bytes).
  void writeNodeHeader(QVSG_STREAM& stream);
  // "NODE" (else 3) and the node record (its code).
  int readNodeHeader(QVSG_STREAM& stream);
};
