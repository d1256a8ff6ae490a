// A leaf referencing the pixel texture that serves as the head's thumbnail
// (class tag "THMB", name "THMB").
//
// Record (48 bytes): beginBlock, the leaf header, "THMB", newLine, newLine,
// "TEX ", the texture's id (0 for none), endBlock.
#pragma once

#include <cstdint>

#include "scenegraph/leaf.h"

class QVSG_THUMBNAIL : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("THMB");

  QVSG_THUMBNAIL();
  // Releases the texture.
  ~QVSG_THUMBNAIL() override;
  uint32_t getType() const override { return kTag; }

  // Releases the old texture, stores and references the new one.
  void setTexture(QVSG_NODE* node);
  QVSG_NODE* getTexture() const { return texture; }

  int write(QVSG_STREAM& stream) override;
  // An id of 0 makes the texture null; another id must name a pixel texture
  // of the pool (else 4). 3 on a wrong tag.
  int read(QVSG_STREAM& stream) override;
  // The node part and, when the source has a texture, a new "PXLT" clone of
  // it.
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  QVSG_NODE* texture = nullptr;  // referenced
};
