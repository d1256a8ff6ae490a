// The look of a shape (class tag "APPE"): one material node and one texture
// node, both referenced, either may be null.
//
// Record (48 bytes): beginBlock, the node header, newLine, "MAT ", the
// material's id, newLine, "TEX ", the texture's id, endBlock; 0 for none.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_APPEARANCE : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("APPE");

  QVSG_APPEARANCE();
  // Releases material and texture.
  ~QVSG_APPEARANCE() override;
  uint32_t getType() const override { return kTag; }

  // Each releases the old node, stores the new one (null allowed) and
  // references it.
  void setMaterial(QVSG_NODE* node);
  QVSG_NODE* getMaterial() const { return material; }
  void setTexture(QVSG_NODE* node);
  QVSG_NODE* getTexture() const { return texture; }

  int write(QVSG_STREAM& stream) override;
  // An id of 0 makes the field null; another id must name a material
  // ("MAT ") or a texture ("TEX ") of the pool, else 4. 3 on a wrong tag.
  int read(QVSG_STREAM& stream) override;
  // The node part; then a new "MATL" clone of the source's material and,
  // independently, a new "PXLT" clone of its texture.
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  QVSG_NODE* material = nullptr;  // referenced
  QVSG_NODE* texture = nullptr;   // referenced
};
