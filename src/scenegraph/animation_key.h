// Keys of animation curves: a time and a value, linked into a list that the
// curve owns. Only scalar keys exist as a class.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/tag.h"

class QVSG_ANIMATIONKEY : public PoolObject {
 public:
  QVSG_ANIMATIONKEY() = default;
  // Deletes the keys that follow, one after the other (a long list does not
  // deepen the call stack).
  virtual ~QVSG_ANIMATIONKEY();
  QVSG_ANIMATIONKEY(const QVSG_ANIMATIONKEY&) = delete;
  QVSG_ANIMATIONKEY& operator=(const QVSG_ANIMATIONKEY&) = delete;

  // The tag of the curve class the key belongs to.
  virtual uint32_t getType() const = 0;
  // The value becomes its zero.
  virtual void clear() = 0;
  // Copies the value (not the time).
  virtual void copyValue(const QVSG_ANIMATIONKEY& other) = 0;
  // Sets this key's value between a and b.
  virtual void interpolate(float t, const QVSG_ANIMATIONKEY& a, const QVSG_ANIMATIONKEY& b) = 0;

  float time = 0;
  QVSG_ANIMATIONKEY* next = nullptr;  // owned
};

class QVSG_SCALARANIMATIONKEY : public QVSG_ANIMATIONKEY {
 public:
  uint32_t getType() const override { return MakeTag("SCAC"); }
  void clear() override { value = 0; }
  // Nothing for a key of another type.
  void copyValue(const QVSG_ANIMATIONKEY& other) override;
  // value = (1 - t) b + t a, in double precision (t = 0 gives b, t = 1 a).
  void interpolate(float t, const QVSG_ANIMATIONKEY& a, const QVSG_ANIMATIONKEY& b) override;

  float value = 0;
};
