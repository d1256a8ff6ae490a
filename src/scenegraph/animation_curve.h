// Animation curves: leaves holding a time-ordered list of keys. Scalar
// curves ("SCAC") hold scalar keys; vector ("V3AC") and rotation ("QUAC")
// curves hold none, since no key class has their types. Head files carry
// them only when a template holds them; they are written back as read.
//
// Curve header (40 bytes): "ANIM", "LEAF" and the leaf record, each level
// in its own block. A vector or rotation curve's record is the header; a
// scalar curve's is the header, (newLine, time, newLine, value) per key and
// newLine, "END ".
#pragma once

#include <cstdint>

#include "scenegraph/animation_key.h"
#include "scenegraph/leaf.h"

class QVSG_ANIMATIONCURVE : public QVSG_LEAF {
 public:
  // Deletes the keys.
  ~QVSG_ANIMATIONCURVE() override;

  // Appends the key when its type is the curve's (the curve owns it from
  // then on); otherwise nothing happens and the key stays the caller's.
  void addKey(QVSG_ANIMATIONKEY* key);
  QVSG_ANIMATIONKEY* getKeys() const { return keys; }
  // Deletes every key.
  void clearKeys();

  // The header.
  int write(QVSG_STREAM& stream) override;
  // The header: 3 on a wrong tag, the leaf record's code.
  int read(QVSG_STREAM& stream) override;

 protected:
  void writeHeader(QVSG_STREAM& stream);
  int readHeader(QVSG_STREAM& stream);

  QVSG_ANIMATIONKEY* keys = nullptr;  // owned list

 private:
  QVSG_ANIMATIONKEY* last = nullptr;  // the last key of the list
};

class QVSG_SCALARANIMATIONCURVE : public QVSG_ANIMATIONCURVE {
 public:
  static constexpr uint32_t kTag = MakeTag("SCAC");
  QVSG_SCALARANIMATIONCURVE() { type = kTag; }
  uint32_t getType() const override { return kTag; }

  int write(QVSG_STREAM& stream) override;
  // Replaces the keys by the record's. Keys are read until a word equal to
  // "END " (also a key time with those bits); 3 when the data ends first,
  // 6 when stepping back over a key's first word fails, 8 without memory.
  int read(QVSG_STREAM& stream) override;
};

class QVSG_VECTOR3ANIMATIONCURVE : public QVSG_ANIMATIONCURVE {
 public:
  static constexpr uint32_t kTag = MakeTag("V3AC");
  QVSG_VECTOR3ANIMATIONCURVE() { type = kTag; }
  uint32_t getType() const override { return kTag; }
};

class QVSG_QUATERNIONANIMATIONCURVE : public QVSG_ANIMATIONCURVE {
 public:
  static constexpr uint32_t kTag = MakeTag("QUAC");
  QVSG_QUATERNIONANIMATIONCURVE() { type = kTag; }
  uint32_t getType() const override { return kTag; }
};
