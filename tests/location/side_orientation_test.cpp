// Side orientation and mirroring of profile photos.
#include "location/side_orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

// Takes the four floats that getPoint writes for one named point, and holds expected values in x,
// y, z, w order. The members have no initial values, so a test reads them only after Get has
// returned true.
struct Point4 {
  float x, y, z, w;
};

// The caller owns the returned record: a test deletes it, unless it has handed it to a ZEPPhotoSet
// with Replace. The collection is chosen here, before any point is set.
ZEPPhotoInfo* Profile(uint8_t kind, int32_t width = 640, int32_t height = 480) {
  ZEPPhotoInfo* photo = new ZEPPhotoInfo();
  photo->viewKind = kind;
  photo->present = 1;
  photo->photo.Resize(width, height);
  photo->fundPoints.setCollection(MakeTag("FUND"));
  return photo;
}

// The reference to an array of five characters lets only four-letter tags compile, so short names
// need their trailing spaces, as in "S8  ". The defaults z = 0 and w = 1 are also what a point
// copied to the other side's tag ends up with.
void Set(ZEPPhotoInfo& photo, const char (&id)[5], float x, float y, float z = 0, float w = 1) {
  photo.fundPoints.setPoint(MakeTag(id), x, y, z, w);
}

bool Get(const ZEPPhotoInfo& photo, const char (&id)[5], Point4* p) {
  return photo.fundPoints.getPoint(MakeTag(id), &p->x, &p->y, &p->z, &p->w);
}

// A right profile (kind 2) passes when the chin's x is greater than the right ear's, a left one
// (kind 1) when it is less than the left ear's. Both comparisons are strict, so 250 against 250
// fails on either side. Kinds 0, 3 and 4 pass whatever the points say.
TEST(SideOrientation, CheckByViewKind) {
  const struct {
    const char* name;
    uint8_t kind;
    float chinX;    // "S9  "; NAN: not set
    float rightEarX;  // "EAR1"
    float leftEarX;   // "EAL1"
    // True means that the profile faces the way its view kind says, so a left profile facing left
    // also expects true.
    bool facesRight;
  } cases[] = {
      {"right profile facing right", 2, 300, 200, NAN, true},
      {"right profile facing left", 2, 200, 300, NAN, false},
      {"right profile, chin above the ear", 2, 250, 250, NAN, false},
      {"right profile reads the right ear only", 2, 300, 200, 400, true},
      {"left profile facing left", 1, 200, NAN, 300, true},
      {"left profile facing right", 1, 300, NAN, 200, false},
      {"left profile, chin above the ear", 1, 250, NAN, 250, false},
      {"unset points read 0: chin right of 0", 2, 5, NAN, NAN, true},
      {"unset points read 0: chin left of 0", 2, -1, NAN, NAN, false},
      {"nothing set", 1, NAN, NAN, NAN, false},
      {"front", 0, 100, 200, 300, true},
      {"kind 3", 3, 100, 200, 300, true},
      {"kind 4", 4, 300, 200, 100, true},
  };
  for (const auto& c : cases) {
    ZEPPhotoInfo* photo = Profile(c.kind);
    // NAN leaves the point out of the set instead of storing a NaN, which is how the rows on unset
    // points come about.
    if (!std::isnan(c.chinX)) Set(*photo, "S9  ", c.chinX, 10);
    if (!std::isnan(c.rightEarX)) Set(*photo, "EAR1", c.rightEarX, 10);
    if (!std::isnan(c.leftEarX)) Set(*photo, "EAL1", c.leftEarX, 10);
    EXPECT_EQ(CheckSideOrientation(*photo), c.facesRight) << c.name;
    delete photo;
  }
}

// Kinds 2 and 3 turn into 1 and copy right tags to left ones; kinds 0, 1 and 4 turn into 2 and
// copy the other way. A copy takes x and y only: its z and w are 0 and 1 although the source held
// 5 and 6.
TEST(SideOrientation, SwapLabels) {
  for (const uint8_t kind : {2, 3}) {
    ZEPPhotoInfo* photo = Profile(kind);
    Set(*photo, "EYR3", 11, 12, 5, 6);
    Set(*photo, "EAR1", 21, 22, 5, 6);
    Set(*photo, "S8  ", 31, 32, 5, 6);
    SwapSideLabels(*photo);
    EXPECT_EQ(photo->viewKind, 1) << int(kind);
    Point4 p;
    ASSERT_TRUE(Get(*photo, "EYL3", &p));
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 12);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.w, 1);
    ASSERT_TRUE(Get(*photo, "EYR3", &p));  // the source stays, at the same place
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.z, 5);
    ASSERT_TRUE(Get(*photo, "EAL1", &p));
    EXPECT_EQ(p.x, 21);
    // Three points were set and two gained a left twin, which makes five.
    EXPECT_EQ(photo->fundPoints.countSetPoints(), 5);  // S8 untouched
    delete photo;
  }
  for (const uint8_t kind : {0, 1, 4}) {
    ZEPPhotoInfo* photo = Profile(kind);
    Set(*photo, "EYL3", 1, 2);
    SwapSideLabels(*photo);
    EXPECT_EQ(photo->viewKind, 2) << int(kind);
    Point4 p;
    ASSERT_TRUE(Get(*photo, "EYR3", &p));
    EXPECT_EQ(p.x, 1);
    // "EAL1" was not set: no "EAR1" appears at (0, 0).
    EXPECT_FALSE(Get(*photo, "EAR1", &p)) << int(kind);
    delete photo;
  }
}

// A mirrored x is width - 1 - x, so with width 640 the ear at 100.5 goes to 639 - 100.5 = 538.5.
// Points without a side, such as "S8  ", move in place and keep z and w, while left points are
// written under the right tags with z = 0 and w = 1.
TEST(SideOrientation, MirrorPointsOfALeftProfile) {
  ZEPPhotoInfo* photo = Profile(1, 640);
  Set(*photo, "EYL3", 0, 100, 7, 8);
  Set(*photo, "EAL1", 100.5f, 110, 7, 8);
  Set(*photo, "S8  ", 639, 120, 7, 8);
  Set(*photo, "FB  ", 320, 130);
  Set(*photo, "FT  ", 10, 140);
  MirrorPhotoPoints(*photo);
  const struct {
    uint32_t id;
    Point4 expected;
  } cases[] = {
      {MakeTag("EYR3"), {639, 100, 0, 1}},   {MakeTag("EAR1"), {538.5f, 110, 0, 1}},
      {MakeTag("S8  "), {0, 120, 7, 8}},     {MakeTag("FB  "), {319, 130, 0, 1}},
      {MakeTag("FT  "), {629, 140, 0, 1}},
      {MakeTag("EYL3"), {0, 100, 7, 8}},  // the left points keep their values
      {MakeTag("EAL1"), {100.5f, 110, 7, 8}},
  };
  for (const auto& c : cases) {
    // The tag's four bytes, read as text, name the point in a failure message.
    const std::string name(reinterpret_cast<const char*>(&c.id), 4);
    Point4 p;
    ASSERT_TRUE(photo->fundPoints.getPoint(c.id, &p.x, &p.y, &p.z, &p.w)) << name;
    EXPECT_EQ(p.x, c.expected.x) << name;
    EXPECT_EQ(p.y, c.expected.y) << name;
    EXPECT_EQ(p.z, c.expected.z) << name;
    EXPECT_EQ(p.w, c.expected.w) << name;
  }
  // "S9  " and "S3  " were not given: they do not turn up at the right edge.
  Point4 p;
  EXPECT_FALSE(Get(*photo, "S9  ", &p));
  EXPECT_FALSE(Get(*photo, "S3  ", &p));
  // Five points given plus the two new right ones.
  EXPECT_EQ(photo->fundPoints.countSetPoints(), 7);
  delete photo;
}

TEST(SideOrientation, MirrorImageReversesRowsOnly) {
  ZEPPhotoInfo* photo = Profile(1, 3, 2);
  for (int y = 0; y < 2; ++y) {
    // Each pixel records its own column and row, so a move in either direction would show.
    for (int x = 0; x < 3; ++x) photo->photo.SetPixel(x, y, QVPixel{uint8_t(x), uint8_t(y), 9});
  }
  photo->mask.Resize(3, 2);
  // The values differ within each row, so a reversed mask row would be noticed; the mask has to
  // stay as it is.
  for (int i = 0; i < 6; ++i) photo->mask.data[i] = static_cast<uint8_t>(i);
  MirrorPhotoImage(*photo);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = photo->photo.PixelAt(x, y);
      EXPECT_EQ(p[0], 2 - x);  // blue held the column
      EXPECT_EQ(p[1], y);
      EXPECT_EQ(p[2], 9);
    }
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(photo->mask.data[i], i);
  delete photo;
}

TEST(SideOrientation, LeftProfileMovesMirroredIntoTheRightSlot) {
  ZEPPhotoSet set;
  MirrorLeftSideToRight(set);  // no left profile: nothing
  set.Replace(2, Profile(2));
  MirrorLeftSideToRight(set);
  ASSERT_NE(set[2], nullptr);
  EXPECT_EQ(set[2]->viewKind, 2);

  ZEPPhotoInfo* left = Profile(1, 4, 1);
  left->photo.SetPixel(0, 0, QVPixel{1, 1, 1});
  Set(*left, "EAL1", 1, 0);
  // From here the set holds the record, so this test deletes nothing itself.
  set.Replace(1, left);
  MirrorLeftSideToRight(set);  // the old right record is deleted
  EXPECT_EQ(set[1], nullptr);
  // The same record changes slots and is not copied, so the pointer can still be read below.
  ASSERT_EQ(set[2], left);
  EXPECT_EQ(left->viewKind, 2);
  EXPECT_EQ(left->photo.PixelAt(3, 0)[0], 1);
  Point4 p;
  ASSERT_TRUE(Get(*left, "EAR1", &p));
  // The photo is 4 wide, so x = 1 becomes 3 - 1 = 2.
  EXPECT_EQ(p.x, 2);
}

}  // namespace
