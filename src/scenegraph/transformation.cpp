/*
 * Holds a rotation, scale and translation, and converts them to and from a matrix and a stream
 * record. Each part has a cached identity flag, which the setters, the matrix decomposition and
 * the reader refresh after storing the part. toMatrix relies on those flags, while write tests the
 * values themselves. Code that changes a part through the pointer getters therefore affects what
 * is written, but may not affect the matrix.
 */
#include "scenegraph/transformation.h"

#include <cfloat>
#include <cmath>

#include "scenegraph/matrix4x4.h"

namespace {

// The comparison is strict: the next float above 1 is exactly 2^-23 away from it and counts as
// different. A NaN is near nothing, so it clears the flag of its part.
bool Near(float value, float target) { return std::fabs(value - target) < FLT_EPSILON; }

}  // namespace

QVSG_TRANSFORMATION::QVSG_TRANSFORMATION() = default;

// The flags are taken over as they are, not recomputed from the copied parts.
void QVSG_TRANSFORMATION::copy(const QVSG_TRANSFORMATION& other) {
  rotationIsIdentity = other.rotationIsIdentity;
  scaleIsOne = other.scaleIsOne;
  translationIsZero = other.translationIsZero;
  rotation.copy(other.rotation);
  scale.assign(other.scale);
  translation.assign(other.translation);
}

void QVSG_TRANSFORMATION::setIdentity() {
  rotation = QVSG_QUATERNION();
  scale = QVSG_VECTOR3(1.0f, 1.0f, 1.0f);
  translation = QVSG_VECTOR3();
  rotationIsIdentity = scaleIsOne = translationIsZero = 1;
}

// (0, 0, 0, -1) describes the same rotation as (0, 0, 0, 1) but does not set the flag, so it is
// still multiplied in by toMatrix.
void QVSG_TRANSFORMATION::updateRotationFlag() {
  rotationIsIdentity = Near(rotation.x, 0.0f) && Near(rotation.y, 0.0f) &&
                       Near(rotation.z, 0.0f) && Near(rotation.w, 1.0f);
}

void QVSG_TRANSFORMATION::updateScaleFlag() {
  scaleIsOne = Near(scale.x, 1.0f) && Near(scale.y, 1.0f) && Near(scale.z, 1.0f);
}

void QVSG_TRANSFORMATION::updateTranslationFlag() {
  translationIsZero =
      Near(translation.x, 0.0f) && Near(translation.y, 0.0f) && Near(translation.z, 0.0f);
}

bool QVSG_TRANSFORMATION::setRotation(const QVSG_QUATERNION& q) {
  rotation.copy(q);
  updateRotationFlag();
  return rotationIsIdentity != 0;
}

bool QVSG_TRANSFORMATION::setScale(float x, float y, float z) {
  scale = QVSG_VECTOR3(x, y, z);
  updateScaleFlag();
  return scaleIsOne != 0;
}

bool QVSG_TRANSFORMATION::setTranslation(float x, float y, float z) {
  translation = QVSG_VECTOR3(x, y, z);
  updateTranslationFlag();
  return translationIsZero != 0;
}

// Scale is compared with 0, not 1, because it is a difference: equal scales of 2 give 2 - 2 = 0. A
// default transformation, with scale 1, is thus not a zero delta.
bool QVSG_TRANSFORMATION::isZeroDelta(const QVSG_TRANSFORMATION* delta) {
  if (delta == nullptr) return true;
  const QVSG_VECTOR3& t = delta->translation;
  const QVSG_VECTOR3& s = delta->scale;
  const QVSG_QUATERNION& r = delta->rotation;
  return Near(t.x, 0.0f) && Near(t.y, 0.0f) && Near(t.z, 0.0f) && Near(s.x, 0.0f) &&
         Near(s.y, 0.0f) && Near(s.z, 0.0f) && Near(r.x, 0.0f) && Near(r.y, 0.0f) &&
         Near(r.z, 0.0f) && Near(r.w, 1.0f);
}

// Each part is multiplied in from the left, so the scale acts first on a point and the translation
// last. With scale 2 and translation 5 along x, a point at x = 1 goes to 2 and then 7; the reverse
// order would give 12.
void QVSG_TRANSFORMATION::toMatrix(QVSG_MATRIX4X4& m) const {
  m.setIdentity();
  QVSG_MATRIX4X4 part;
  if (!scaleIsOne) {
    part.setScale(scale.x, scale.y, scale.z);
    m.multiply(part, m);
  }
  if (!rotationIsIdentity) {
    part.setRotation(rotation);
    m.multiply(part, m);
  }
  if (!translationIsZero) {
    part.setTranslation(translation.x, translation.y, translation.z);
    m.multiply(part, m);
  }
}

// In M = T R S the fourth column is the translation, and each of the first three is a rotation
// axis times its scale, so column lengths give the scales. With c0 along x, a second column (0, 3,
// 0) gives s1 = 3 and u1 = (0, 1, 0). The columns must keep a nonzero length after the correction,
// as each is divided by it.
bool QVSG_TRANSFORMATION::setFromMatrix(const QVSG_MATRIX4X4& m) {
  translation = QVSG_VECTOR3(m.at(0, 3), m.at(1, 3), m.at(2, 3));
  const QVSG_VECTOR3 c0(m.at(0, 0), m.at(1, 0), m.at(2, 0));
  const QVSG_VECTOR3 c1(m.at(0, 1), m.at(1, 1), m.at(2, 1));
  const QVSG_VECTOR3 c2(m.at(0, 2), m.at(1, 2), m.at(2, 2));
  auto dot = [](const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  float s0 = c0.length();
  QVSG_VECTOR3 u0;
  u0.scale(c0, 1.0f / s0);
  // The later axes are made orthogonal to c0 itself, not to the unit axis,
  // and the third axis is not corrected against the second.
  QVSG_VECTOR3 c1p;
  QVSG_VECTOR3 shift;
  shift.scale(c0, dot(c0, c1));
  c1p.subtract(c1, shift);
  float s1 = c1p.length();
  QVSG_VECTOR3 u1;
  u1.scale(c1p, 1.0f / s1);
  QVSG_VECTOR3 c2p;
  shift.scale(c0, dot(c0, c2));
  c2p.subtract(c2, shift);
  float s2 = c2p.length();
  QVSG_VECTOR3 u2;
  u2.scale(c2p, 1.0f / s2);

  QVSG_MATRIX4X4 axes;
  const QVSG_VECTOR3* rows[3] = {&u0, &u1, &u2};
  for (int r = 0; r < 3; ++r) {
    axes.at(r, 0) = rows[r]->x;
    axes.at(r, 1) = rows[r]->y;
    axes.at(r, 2) = rows[r]->z;
  }
  const float det = u0.x * (u1.y * u2.z - u1.z * u2.y) - u0.y * (u1.x * u2.z - u1.z * u2.x) +
                    u0.z * (u1.x * u2.y - u1.y * u2.x);
  // A quaternion cannot express a mirroring, so the sign moves into the scales. Negating three
  // rows flips the determinant, and negating the scales as well keeps each product of axis and
  // scale. For diag(-1, 1, 1) the axes become diag(1, -1, -1), a half turn about x, with scales
  // (-1, -1, -1).
  if (det < 0.0f) {
    axes.negate3x3();
    s0 = -s0;
    s1 = -s1;
    s2 = -s2;
  }
  rotation.setFromMatrix(axes);
  scale = QVSG_VECTOR3(s0, s1, s2);
  // The parts were stored without the setters, so all three flags have to be brought up to date
  // here.
  updateRotationFlag();
  updateScaleFlag();
  updateTranslationFlag();
  return rotationIsIdentity != 0;
}

int QVSG_TRANSFORMATION::write(QVSG_STREAM& stream) {
  // These exact tests are stricter than the flags: a translation of 1e-8 sets translationIsZero
  // yet is still written, so no small value is lost.
  const bool hasRotation = !rotation.isIdentity();
  const bool hasScale = !scale.isOne();
  const bool hasTranslation = !translation.isZero();
  const int8_t bits = static_cast<int8_t>((hasRotation ? 1 : 0) | (hasScale ? 2 : 0) |
                                          (hasTranslation ? 4 : 0));
  // Rotation plus translation gives bits 1 + 4 = 5 and a record of 4 + 1 + 16 + 12 = 33 bytes.
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("CODE"));
  stream.writeChar(bits);
  if (hasRotation) {
    stream.writeFloat(rotation.x).writeFloat(rotation.y).writeFloat(rotation.z);
    stream.writeFloat(rotation.w);
  }
  if (hasScale) stream.writeFloat(scale.x).writeFloat(scale.y).writeFloat(scale.z);
  if (hasTranslation) {
    stream.writeFloat(translation.x).writeFloat(translation.y).writeFloat(translation.z);
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_TRANSFORMATION::read(QVSG_STREAM& stream) {
  // Parts at identity are absent from the record, so they must be reset first or they would keep
  // their old values.
  setIdentity();
  stream.beginReadBlock(0);
  auto readRotation = [&] {
    stream.readFloat(&rotation.x).readFloat(&rotation.y).readFloat(&rotation.z);
    stream.readFloat(&rotation.w);
    updateRotationFlag();
  };
  auto readScale = [&] {
    stream.readFloat(&scale.x).readFloat(&scale.y).readFloat(&scale.z);
    updateScaleFlag();
  };
  auto readTranslation = [&] {
    stream.readFloat(&translation.x).readFloat(&translation.y).readFloat(&translation.z);
    updateTranslationFlag();
  };
  for (;;) {
    // Reset on each pass, so that a read that stores nothing cannot repeat the previous tag; 0
    // matches none of the tags below.
    uint32_t tag = 0;
    stream.readUInt(&tag);
    if (tag == MakeTag("CODE")) {
      int8_t bits = 0;
      stream.readChar(&bits);
      // The parts carry no tags of their own in this form, so the order must match write:
      // rotation, scale, translation.
      if (bits & 1) readRotation();
      if (bits & 2) readScale();
      if (bits & 4) readTranslation();
      // The bits have named every part, so this form needs no end mark; the tagged form goes round
      // the loop until "TERM" or an unknown tag.
      break;
    }
    if (tag == MakeTag("QUAT")) {
      readRotation();
    } else if (tag == MakeTag("SCAL")) {
      readScale();
    } else if (tag == MakeTag("TRAN")) {
      readTranslation();
    } else if (tag == MakeTag("CORE")) {
      const int code = QVSG_CORE::read(stream);
      if (code != kReadOk) return code;
    } else if (tag == MakeTag("PIV ") || tag == MakeTag("UNIT")) {
      bool ignored = false;
      stream.readBool(&ignored);
    } else if (tag == MakeTag("M2S ")) {
      // nothing follows
    } else if (tag == MakeTag("TERM")) {
      break;
    } else {
      // The tag belongs to whatever follows this record, so it is handed back for the next reader.
      if (!stream.stepBack()) return kReadStepBackFailed;
      break;
    }
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
