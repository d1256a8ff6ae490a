/*
 * Checks the boxes, time record, matrices, quaternions, vectors and transformations that the scene
 * graph calculates with, mostly against small results worked out by hand. Several tests pass the
 * destination as an operand too, since callers may do the same. The records are compared byte for
 * byte with hand-built ones, and readers are given cut or mistagged data. The last test compares
 * matrix inversion bit for bit with a plain cofactor version kept here, and the separate
 * last-column routine with the full inverse.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <cmath>
#include <vector>

#include "scenegraph/bbox.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/quaternion.h"
#include "scenegraph/time_record.h"
#include "scenegraph/transformation.h"
#include "scenegraph/vector3.h"
#include "support/stream_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvzep_test::Append;
using qvzep_test::AppendU32;
using qvzep_test::StreamBuffer;

constexpr float kHalfSqrt2 = 0.70710678f;

// Appends the bit pattern of the float, copied with memcpy because reading a float through an
// integer pointer is undefined behaviour.
void AppendFloat(Bytes& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  AppendU32(out, bits);
}

TEST(BoxTest, EmptyExtendAndIntersect) {
  QVSG_BBOX box;
  EXPECT_TRUE(box.isEmpty());
  // An empty box has its minimum at the largest float, so the first point extended into it becomes
  // both minimum and maximum.
  EXPECT_EQ(box.xmin, FLT_MAX);
  box.extend(1, 2, 3);
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ((std::vector<float>{box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax}),
            (std::vector<float>{1, 1, 2, 2, 3, 3}));
  QVSG_BBOX a;
  QVSG_BBOX b;
  a.set(0, 1, 0, 1, 0, 1);
  b.set(2, 3, 0, 1, 0, 1);
  QVSG_BBOX c;
  // The larger minimum and the smaller maximum are taken: x runs from 2 to 1. Such an inverted
  // range is how disjoint boxes come out empty.
  c.intersect(a, b);
  EXPECT_EQ(c.xmin, 2);
  EXPECT_EQ(c.xmax, 1);
  EXPECT_TRUE(c.isEmpty());
  // Destination and both operands are one box, which must survive unchanged.
  a.intersect(a, a);
  EXPECT_FALSE(a.isEmpty());

  QVSG_INT_BBOX pixels;
  EXPECT_TRUE(pixels.isEmpty());
  EXPECT_EQ(pixels.xmin, INT32_MAX);
  EXPECT_EQ(pixels.xmax, INT32_MIN);
  QVSG_INT_BBOX p;
  QVSG_INT_BBOX q;
  p.set(0, 10, 0, 10, 0, 0);
  q.set(5, 20, -5, 3, 0, 0);
  // x is 5 to 10 and y is 0 to 3, again the larger minimum and the smaller maximum.
  pixels.intersect(p, q);
  EXPECT_EQ((std::vector<int32_t>{pixels.xmin, pixels.xmax, pixels.ymin, pixels.ymax}),
            (std::vector<int32_t>{5, 10, 0, 3}));
}

TEST(TimeRecordTest, RecordBytesAndRoundTrip) {
  QVSG_TIME time;
  time.second = 59;
  time.minute = 30;
  time.hour = 23;
  time.day = 30;
  time.month = 11;
  time.year = 2024;
  StreamBuffer buffer;
  EXPECT_EQ(time.write(buffer.writer()), 0);
  Bytes expected;
  Append(expected, "T?  ");
  // One byte each for second, minute, hour, day and month, in that order; the year follows as four
  // bytes.
  for (uint8_t b : {59, 30, 23, 30, 11}) expected.push_back(b);
  AppendU32(expected, 2024);
  EXPECT_EQ(buffer.bytes(), expected);
  QVSG_TIME back;
  EXPECT_EQ(back.read(buffer.reader()), 0);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 11);
  EXPECT_EQ(back.second, 59);

  Bytes wrong = expected;
  // Spoils the tag alone, so the refusal cannot come from the length or the fields.
  wrong[1] = 'X';
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(wrong.data(), static_cast<uint32_t>(wrong.size()));
  EXPECT_EQ(QVSG_TIME().read(s), 3);
  // The tag and the five single bytes take 9, so 10 bytes leave one of the year's four.
  s.setReadBuffer(expected.data(), 10);  // cut inside the year
  EXPECT_EQ(QVSG_TIME().read(s), 3);
}

TEST(MatrixTest, BasicOperations) {
  QVSG_MATRIX4X4 t;
  t.setTranslation(1, 2, 3);
  // The translation sits in the last column of a row-major matrix, at elements 3, 7 and 11.
  EXPECT_EQ(t.e[3], 1);
  EXPECT_EQ(t.e[7], 2);
  EXPECT_EQ(t.e[11], 3);
  QVSG_MATRIX4X4 s;
  s.setScale(2, 3, 4);
  QVSG_MATRIX4X4 m;
  // The right operand acts first: (1, 1, 1) is scaled to (2, 3, 4), then moved to (3, 5, 7). The
  // other order would give (4, 9, 16).
  m.multiply(t, s);
  const float in[4] = {1, 1, 1, 1};
  float out[4];
  m.transform(in, out);
  EXPECT_EQ((std::vector<float>(out, out + 4)), (std::vector<float>{3, 5, 7, 1}));
  m.multiply(m, m);  // the destination may be an operand
  m.transform(in, out);
  // The squared matrix applies the step twice: x goes from 1 to 3, then to 2 * 3 + 1 = 7.
  EXPECT_EQ(out[0], 2 * 3 + 1);
  float inPlace[4] = {1, 1, 1, 1};
  m.transform(inPlace, inPlace);  // the output may be the input
  EXPECT_EQ((std::vector<float>(inPlace, inPlace + 4)), (std::vector<float>(out, out + 4)));

  QVSG_MATRIX4X4 inverse;
  // invert returns the determinant of its argument, here 2 * 3 * 4.
  EXPECT_FLOAT_EQ(inverse.invert(s), 24.0f);
  EXPECT_FLOAT_EQ(inverse.at(1, 1), 1.0f / 3);
  QVSG_MATRIX4X4 general;
  const float values[16] = {2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 1, 2, 0, 0, 0, 1};
  std::memcpy(general.e, values, sizeof values);
  inverse.invert(general);
  QVSG_MATRIX4X4 product;
  product.multiply(general, inverse);
  // Indices divisible by 5 are the diagonal: 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.e[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6) << i;

  QVSG_MATRIX4X4 singular;
  singular.setZero();
  QVSG_MATRIX4X4 untouched;
  untouched.setTranslation(5, 5, 5);
  // A determinant of zero is the failure signal, and the destination keeps its former contents, so
  // a caller has to test the result before using the matrix.
  EXPECT_EQ(untouched.invert(singular), 0.0f);
  EXPECT_EQ(untouched.e[3], 5);

  QVSG_MATRIX4X4 transposed;
  transposed.transpose(t);
  EXPECT_EQ(transposed.at(3, 0), 1);
  transposed.negate3x3();
  EXPECT_EQ(transposed.at(0, 0), -1);
  // The last diagonal element lies outside the 3 x 3 part and keeps its sign.
  EXPECT_EQ(transposed.at(3, 3), 1);
}

TEST(MatrixTest, StackOwnsCopies) {
  QVSG_MATRIXSTACK stack;
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_EQ(stack.top(), nullptr);
  QVSG_MATRIX4X4 m;
  for (int i = 0; i < 5; ++i) {
    m.setTranslation(static_cast<float>(i), 0, 0);
    ASSERT_NE(stack.push(m), nullptr);
  }
  EXPECT_EQ(stack.top()->e[3], 4);
  // pop hands the matrix over to the caller, who must delete it, while top leaves it with the
  // stack.
  QVSG_MATRIX4X4* top = stack.pop();
  EXPECT_EQ(top->e[3], 4);
  delete top;
  EXPECT_EQ(stack.getDepth(), 4);
  // The rest is deleted with the stack (ASan reports leaks otherwise).
}

TEST(QuaternionTest, ProductInverseAndEdgeCases) {
  const QVSG_QUATERNION z90(0, 0, kHalfSqrt2, kHalfSqrt2);
  QVSG_QUATERNION z180;
  // Two quarter turns about z make a half turn: z = 2 * 0.7071^2 = 1 and w = 0.5 - 0.5 = 0.
  z180.multiply(z90, z90);
  EXPECT_NEAR(z180.z, 1.0f, 1e-6);
  EXPECT_NEAR(z180.w, 0.0f, 1e-6);
  QVSG_QUATERNION q;
  q.setInverse(QVSG_QUATERNION(0, 0, 0, 2));
  // The result has unit length, so an input of 2 gives 1 and not 1/2.
  EXPECT_EQ(q.w, 1.0f);
  q.setInverse(QVSG_QUATERNION(0, 0, 0, 0.001f));
  EXPECT_NEAR(q.w, 1000.0f, 1e-2);  // n = 1e-6 is not above 1e-5: divided by n
  q.setInverse(z90);
  // The vector part changes sign, which reverses the turn.
  EXPECT_NEAR(q.z, -kHalfSqrt2, 1e-6);
  EXPECT_TRUE(QVSG_QUATERNION().isIdentity());
}

TEST(VectorTest, NormalizeAndCross) {
  QVSG_VECTOR3 small(0.005f, 0, 0);
  // A length of 0.005 is too short to normalize, and the vector stays as it was.
  small.normalize();
  EXPECT_EQ(small.x, 0.005f);
  QVSG_VECTOR3 v(3, 0, 4);
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  QVSG_VECTOR3 c(1, 0, 0);
  // The left operand is also the destination, so the components must not be overwritten while they
  // are still needed.
  c.cross(c, QVSG_VECTOR3(0, 1, 0));
  EXPECT_EQ(c.z, 1);
  EXPECT_TRUE(QVSG_VECTOR3(1, 1, 1).isOne());
  EXPECT_TRUE(QVSG_VECTOR3().isZero());

  QVSG_POINT3 a{1, 2, 3};
  QVSG_POINT3 b{4, 5, 6};
  QVSG_POINT3 out;
  EXPECT_EQ(dot3(a, b), 32);
  cross3(&out, a, b);
  EXPECT_EQ((std::vector<float>{out.x, out.y, out.z}), (std::vector<float>{-3, 6, -3}));
  a.subtract(&out, b);
  EXPECT_EQ(out.x, -3);
  EXPECT_EQ(a.scaled(&out, 2)->z, 6);
  // The result 6 is 2 * 3, which shows that scaled wrote to out and left a alone; scale changes a
  // itself.
  EXPECT_EQ(a.scale(3)->y, 6);
}

// Scale by 2, a quarter turn about z and a step of 1 along x: parts chosen so that a wrong order
// of application changes the result.
QVSG_TRANSFORMATION Example() {
  QVSG_TRANSFORMATION t;
  t.setScale(2, 2, 2);
  t.setRotation(QVSG_QUATERNION(0, 0, kHalfSqrt2, kHalfSqrt2));
  t.setTranslation(1, 0, 0);
  return t;
}

TEST(TransformationTest, ToMatrixAppliesScaleThenRotationThenTranslation) {
  QVSG_MATRIX4X4 m;
  // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 2, 0).
  Example().toMatrix(m);
  const float p[4] = {1, 0, 0, 1};
  float out[4];
  m.transform(p, out);
  EXPECT_NEAR(out[0], 1, 1e-6);
  EXPECT_NEAR(out[1], 2, 1e-6);
  EXPECT_NEAR(out[2], 0, 1e-6);
}

TEST(TransformationTest, SetFromMatrixRecoversTheParts) {
  QVSG_MATRIX4X4 m;
  Example().toMatrix(m);
  QVSG_TRANSFORMATION t;
  // The return value tells whether the matrix was the identity, so it is false here and true for
  // the default matrix at the end.
  EXPECT_FALSE(t.setFromMatrix(m));
  EXPECT_NEAR(t.getScale()->x, 2, 1e-6);
  EXPECT_NEAR(t.getScale()->z, 2, 1e-6);
  EXPECT_NEAR(t.getRotation()->z, kHalfSqrt2, 1e-6);
  EXPECT_NEAR(t.getRotation()->w, kHalfSqrt2, 1e-6);
  EXPECT_NEAR(t.getTranslation()->x, 1, 1e-6);
  EXPECT_TRUE(t.isScaleOne() == false && t.isTranslationZero() == false);

  QVSG_MATRIX4X4 mirror;
  mirror.setScale(-1, 1, 1);
  // A mirror is no rotation, so the sign goes into all three scale factors. What remains is a half
  // turn about x, diagonal (1, -1, -1), which times -1 gives back (-1, 1, 1).
  t.setFromMatrix(mirror);
  EXPECT_EQ((std::vector<float>{t.getScale()->x, t.getScale()->y, t.getScale()->z}),
            (std::vector<float>{-1, -1, -1}));
  EXPECT_EQ((std::vector<float>{t.getRotation()->x, t.getRotation()->y, t.getRotation()->z,
                                t.getRotation()->w}),
            (std::vector<float>{1, 0, 0, 0}));

  EXPECT_TRUE(t.setFromMatrix(QVSG_MATRIX4X4()));
  EXPECT_TRUE(t.isScaleOne() && t.isTranslationZero());
}

TEST(TransformationTest, TinyRotationCountsAsIdentity) {
  QVSG_TRANSFORMATION t;
  // setRotation returns true when it takes the rotation for the identity. Applied in full, this
  // one would leave about -1e-8 in element 1, which the exact comparison below would catch.
  EXPECT_TRUE(t.setRotation(QVSG_QUATERNION(0, 0, 5e-9f, 1)));
  t.setTranslation(1, 2, 3);
  QVSG_MATRIX4X4 m;
  t.toMatrix(m);
  EXPECT_EQ(m.e[1], 0.0f);  // the rotation was skipped
  EXPECT_EQ(m.e[3], 1.0f);
}

TEST(TransformationTest, RecordWritesOnlyThePartsThatAreNotIdentity) {
  StreamBuffer identity;
  QVSG_TRANSFORMATION().write(identity.writer());
  EXPECT_EQ(identity.bytes(), (Bytes{'C', 'O', 'D', 'E', 0}));

  QVSG_TRANSFORMATION t;
  t.setTranslation(1, 0, 0);
  StreamBuffer buffer;
  t.write(buffer.writer());
  Bytes expected;
  Append(expected, "CODE");
  // The byte after the tag says which parts follow; 4 announces the translation alone, and 0 above
  // announced none.
  expected.push_back(4);
  AppendFloat(expected, 1);
  AppendFloat(expected, 0);
  AppendFloat(expected, 0);
  EXPECT_EQ(buffer.bytes(), expected);

  StreamBuffer full;
  Example().write(full.writer());
  QVSG_TRANSFORMATION back;
  EXPECT_EQ(back.read(full.reader()), 0);
  // Exact equality is right here, because the record keeps the bits of the floats.
  EXPECT_EQ(back.getRotation()->z, kHalfSqrt2);
  EXPECT_EQ(back.getScale()->y, 2);
  EXPECT_EQ(back.getTranslation()->x, 1);
  EXPECT_FALSE(back.isRotationIdentity());
}

TEST(TransformationTest, ReaderOfTheTaggedForm) {
  Bytes bytes;
  Append(bytes, "CORE");
  Append(bytes, "UNIQ");
  AppendU32(bytes, 77);
  Append(bytes, "PIV ");
  bytes.push_back(1);
  Append(bytes, "M2S ");
  Append(bytes, "TRAN");
  for (float v : {4.0f, 5.0f, 6.0f}) AppendFloat(bytes, v);
  Append(bytes, "UNIT");
  bytes.push_back(0);
  Append(bytes, "SCAL");
  for (float v : {1.0f, 1.0f, 1.0f}) AppendFloat(bytes, v);
  // An unknown tag ends the transformation. It has to stay in the stream for whoever reads next,
  // which the last lines check.
  Append(bytes, "NEXT");  // not ours: stepped back over
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  QVSG_TRANSFORMATION t;
  EXPECT_EQ(t.read(s), 0);
  EXPECT_EQ(t.getId(), 77u);
  EXPECT_EQ(t.getTranslation()->y, 5);
  EXPECT_TRUE(t.isScaleOne());
  uint32_t tag = 0;
  s.readUInt(&tag);
  EXPECT_EQ(tag, MakeTag("NEXT"));
}

TEST(TransformationTest, ReaderStopsOnAFailedStream) {
  // Tags repeated up to the end: the reader must not loop on the last value.
  Bytes bytes;
  Append(bytes, "M2S ");
  // The tag announces a rotation, but the data ends before its values.
  Append(bytes, "QUAT");
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  QVSG_TRANSFORMATION t;
  // A stream that runs dry gives 6, whereas the wrong tag below gives 3.
  EXPECT_EQ(t.read(s), 6);
  EXPECT_TRUE(s.hasFailed());
  Bytes badCore;
  Append(badCore, "CORE");
  Append(badCore, "UNIX");
  s.setReadBuffer(badCore.data(), static_cast<uint32_t>(badCore.size()));
  EXPECT_EQ(t.read(s), 3);
}

// The inverse by cofactors written out plainly: each 3 x 3 minor copied
// out and expanded along its first row, the determinant summed along row 0,
// every element the cofactor over it.
float PlainInverse(const float m[16], float out[16]) {
  // The determinant of the 3 x 3 matrix left when row r and column c are struck out.
  auto minor = [m](int r, int c) {
    float k[9];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        if (i != r && j != c) k[n++] = m[4 * i + j];
      }
    }
    return k[0] * (k[4] * k[8] - k[5] * k[7]) - k[1] * (k[3] * k[8] - k[5] * k[6]) +
           k[2] * (k[3] * k[7] - k[4] * k[6]);
  };
  float cofactor[16];
  for (int i = 0; i < 16; ++i) {
    const float value = minor(i / 4, i % 4);
    // Signs alternate like a chessboard, plus where row and column add up to an even number.
    cofactor[i] = (i / 4 + i % 4) % 2 == 0 ? value : -value;
  }
  float det = 0.0f;
  // The order of these sums matters: float addition is not associative, and the result is compared
  // bit for bit with invert.
  for (int j = 0; j < 4; ++j) det += m[j] * cofactor[j];
  if (det == 0.0f) return 0.0f;
  // The cofactors are transposed on the way out: element 3, in row 0 and column 3, takes cofactor
  // 12, from row 3 and column 0.
  for (int i = 0; i < 16; ++i) out[i] = cofactor[4 * (i % 4) + i / 4] / det;
  return det;
}

}  // namespace

// The quadric solve reads only the last column of the inverse: computed
// alone it must be bit for bit what invert gives, determinant included; and
// invert bit for bit the plain cofactor inverse.
TEST(MathTypesTest, InvertedLastColumnIsInvertsLastColumn) {
  struct Case {
    const char* what;
    float values[16];
  };
  // The edge cases are aimed at float limits. "tiny" has a determinant near 1e-60, which
  // underflows to zero, and "singular" has a second row twice the first. "huge" overflows to
  // infinities whose difference is a NaN.
  const Case cases[] = {
      {"general", {2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 1, 2, 0, 0, 0, 1}},
      {"quadric-like", {0.3f, -0.1f, 0.02f, 1.5f, -0.1f, 0.7f, 0.05f, -2.0f, 0.02f, 0.05f, 0.01f, 0.3f, 0, 0, 0, 1}},
      {"tiny", {1e-20f, 0, 0, 1e-20f, 0, 1e-20f, 0, 0, 0, 0, 1e-20f, 0, 0, 0, 0, 1}},
      {"singular", {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge", {3e30f, 1e30f, 0, 2e30f, 1e30f, 3e30f, 0, 1, 0, 0, 3e30f, 1, 0, 0, 0, 1}},
  };
  uint32_t state = 7;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits, shifted to be centred on zero and divided by 2^20, give values from -8 to
    // just below 8.
    return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 20);
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (int r = 0; r < 200; ++r) {
    Case c{"random", {}};
    for (float& v : c.values) v = next();
    // The bottom row becomes 0, 0, 0, 1, as in the quadric-like case.
    c.values[12] = c.values[13] = c.values[14] = 0.0f;
    c.values[15] = 1.0f;
    all.push_back(c);
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    QVSG_MATRIX4X4 m;
    std::memcpy(m.e, c.values, sizeof m.e);
    QVSG_MATRIX4X4 inverse;
    // invert leaves its destination alone when the determinant is zero, so it gets defined
    // contents first.
    inverse.setZero();
    const float det = inverse.invert(m);
    float plain[16] = {};
    const float plainDet = PlainInverse(c.values, plain);
    // Compared as bytes because a NaN is unequal to itself and because == would let 0 pass for -0.
    EXPECT_EQ(std::memcmp(&plainDet, &det, sizeof det), 0) << plainDet << " vs " << det;
    // A NaN also differs from zero, so the elements of the "huge" case are compared too.
    if (det != 0.0f) {
      EXPECT_EQ(std::memcmp(plain, inverse.e, sizeof plain), 0);
    }
    float column[3] = {-1.0f, -1.0f, -1.0f};
    const float alone = QVSG_MATRIX4X4::InvertedLastColumn(m, column);
    EXPECT_EQ(std::memcmp(&alone, &det, sizeof det), 0) << alone << " vs " << det;
    // Without an inverse there is no column to compare; the determinants have already been
    // matched.
    if (det == 0.0f) continue;
    // Three rows are enough, as the routine returns no fourth element.
    for (int i = 0; i < 3; ++i) {
      const float full = inverse.at(i, 3);
      EXPECT_EQ(std::memcmp(&column[i], &full, sizeof full), 0) << i << ": " << column[i] << " vs " << full;
    }
  }
}
