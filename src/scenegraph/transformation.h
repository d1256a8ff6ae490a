// The local transformation of a group node: rotation quaternion, scale and
// translation, with a flag per part that says whether the part is at
// identity (within 2^-23 per component); toMatrix applies only the parts
// whose flag is clear, as M = T R S.
//
// Record as written: beginBlock, "CODE", present bits (writeChar: 1 rotation,
// 2 scale, 4 translation; exact tests against identity), the present parts
// (4, 3 and 3 floats), endBlock; identity is the 5 bytes "CODE", 0. The
// reader also accepts the tagged parts "QUAT", "SCAL", "TRAN", a "CORE"
// record, "PIV " and "UNIT" (a bool each, ignored), "M2S " and the end mark
// "TERM"; another tag is stepped back over and ends the record.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"
#include "scenegraph/quaternion.h"
#include "scenegraph/vector3.h"

class QVSG_MATRIX4X4;

class QVSG_TRANSFORMATION : public QVSG_CORE {
 public:
  QVSG_TRANSFORMATION();
  QVSG_TRANSFORMATION(const QVSG_TRANSFORMATION&) = default;
  QVSG_TRANSFORMATION& operator=(const QVSG_TRANSFORMATION&) = default;

  // Copies the flags and the three parts.
  void copy(const QVSG_TRANSFORMATION& other);
  // Back to identity: all three flags set.
  void setIdentity();
  // Each stores its part, recomputes that part's flag and returns the flag.
  bool setRotation(const QVSG_QUATERNION& q);
  bool setScale(float x, float y, float z);
  bool setTranslation(float x, float y, float z);
  // The parts, for changes in place (the flags are then not recomputed).
  QVSG_QUATERNION* getRotation() { return &rotation; }
  QVSG_VECTOR3* getScale() { return &scale; }
  QVSG_VECTOR3* getTranslation() { return &translation; }
  bool isRotationIdentity() const { return rotationIsIdentity != 0; }
  bool isScaleOne() const { return scaleIsOne != 0; }
  bool isTranslationZero() const { return translationIsZero != 0; }

  // True for null, and for a difference of two transformations (translation
  // and scale subtracted, rotation divided) that is zero: translation and
  // scale within 2^-23 of 0, rotation within 2^-23 of (0, 0, 0, 1), each
  // component.
  static bool isZeroDelta(const QVSG_TRANSFORMATION* delta);

  // m = T R S, skipping the parts whose flag is set.
  void toMatrix(QVSG_MATRIX4X4& m) const;
  // Decomposes m into translation, rotation and scale (a negative axis
  // determinant negates all three scales); returns the rotation flag.
  bool setFromMatrix(const QVSG_MATRIX4X4& m);

  int write(QVSG_STREAM& stream) override;
  // 0; 6 when stepping back over an unknown tag fails; a nonzero code of an
  // embedded "CORE" record; 3 when the stream failed.
  int read(QVSG_STREAM& stream) override;

 private:
  void updateRotationFlag();
  void updateScaleFlag();
  void updateTranslationFlag();

  uint8_t rotationIsIdentity = 1;
  uint8_t scaleIsOne = 1;
  uint8_t translationIsZero = 1;
  QVSG_QUATERNION rotation;
  QVSG_VECTOR3 scale{1.0f, 1.0f, 1.0f};
  QVSG_VECTOR3 translation;
};
