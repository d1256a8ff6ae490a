// Photo-set loading: records from the job record, guide points, bitmaps,
// orientation repair and mirroring, and the custom hair colour.
#include "api/loader_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "location/side_orientation.h"
#include "scenegraph/tag.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

struct GuideEntry {
  int32_t code;
  int16_t x;
  int16_t y;
};

// With scale 1 the coordinates arrive as photo pixels. Filling a block again sets its count anew,
// which the point-code test uses to cut the front block from nine entries to one.
void FillBlock(KOB& record, KOBBlock which, const std::vector<GuideEntry>& entries) {
  KOBPointBlock block = record.record.block(which);
  block.setScale(1);
  block.setCount(static_cast<int16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    KOBPointEntry e;
    e.code = entries[i].code;
    e.x = entries[i].x;
    e.y = entries[i].y;
    e.valid = 1;
    block.setEntry(static_cast<int>(i), e);
  }
}

// Nine entries inside the 200 x 240 photo; 13306 is left out. The tests later count nine set
// points and look for 13308 under its tag JW23 at x 130.
const std::vector<GuideEntry> kFrontPoints = {
    {13301, 80, 100}, {13302, 120, 100}, {13303, 140, 150}, {13304, 60, 150}, {13305, 100, 220},
    {13307, 100, 40}, {13308, 130, 200}, {13309, 70, 200},  {13310, 100, 180}};

// Seven points of a left profile (block "side"): facing left when the ear
// lies right of the chin point.
std::vector<GuideEntry> LeftProfilePoints(int16_t earX, int16_t chinX) {
  return {{18301, 60, 90},    {18302, earX, 100}, {18303, 50, 200}, {18304, 30, 140},
          {18305, chinX, 160}, {18308, 60, 40},   {18309, 120, 20}};
}

// Seven points of a right profile (block "second side").
std::vector<GuideEntry> RightProfilePoints(int16_t earX, int16_t chinX) {
  return {{23301, 140, 90},    {23302, earX, 100}, {23303, 150, 200}, {23304, 170, 140},
          {23305, chinX, 160}, {23306, 140, 40},   {23307, 80, 20}};
}

// The array parameter admits only literals of exactly four characters, so a shorter tag has to be
// padded with blanks, as in "S9  ".
float X(const ZEPPhotoInfo& photo, const char (&id)[5], bool* found = nullptr) {
  float x = -1, y, z, w;
  const bool ok = photo.fundPoints.getPoint(MakeTag(id), &x, &y, &z, &w);
  if (found != nullptr) *found = ok;
  return x;
}

// A guided record with a 200 x 240 front photo and, when given, a side
// photo of 201 columns whose first column is marked.
KOB* GuidedRecord() {
  // The caller owns the record and deletes it. The automatic-location flag is not set, so the
  // loader enters the guide points.
  KOB* record = new KOB();
  record->frontBitmap = qvzep_test::MakeNoiseBitmap(200, 240, 1);
  FillBlock(*record, KOBBlock::Front, kFrontPoints);
  return record;
}

void AddSidePhoto(KOB& record) {
  record.sideBitmap = qvzep_test::MakeNoiseBitmap(201, 240, 2);
  // The mark tells whether the photo was mirrored: it stays in column 0 or ends in column 200.
  record.sideBitmap.SetPixel(0, 0, QVPixel{1, 2, 3});
}

TEST(LoadPhotoSet, FrontRecordAndItsGuidePoints) {
  KOB* record = GuidedRecord();
  record->record.setPhotoColour(0x112233);
  ZEPPhotoSet set;
  ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
  ZEPPhotoInfo* front = set[0];
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->viewKind, kViewFront);
  EXPECT_EQ(front->present, 1);
  EXPECT_EQ(front->photo.width, 200);
  EXPECT_EQ(record->frontBitmap.width, 1);  // a 1 x 1 bitmap stays behind
  EXPECT_EQ(record->frontBitmap.height, 1);
  // The photo colour is split from the high byte down, so 0x112233 gives 0x11, 0x22, 0x33.
  EXPECT_EQ(front->colourBytes[0], 0x11);
  EXPECT_EQ(front->colourBytes[1], 0x22);
  EXPECT_EQ(front->colourBytes[2], 0x33);
  EXPECT_EQ(front->fundPoints.getCollectionType(), MakeTag("FUND"));
  EXPECT_EQ(front->fundPoints.countSetPoints(), 9);
  EXPECT_EQ(X(*front, "JW23"), 130.0f);
  float u, v, z, w;
  ASSERT_TRUE(front->guidePoints.getPoint(MakeTag("FT  "), &u, &v, &z, &w));
  // guidePoints holds fractions of the last pixel index, while fundPoints keeps pixels. Code 13307
  // at (100, 40) in a 200 x 240 photo becomes 100/199 and 40/239.
  EXPECT_FLOAT_EQ(u, 100.0f / 199.0f);
  EXPECT_FLOAT_EQ(v, 40.0f / 239.0f);
  EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(w, 1.0f);
  for (int slot = 1; slot < ZEPPhotoSet::kSlots; ++slot) EXPECT_EQ(set[slot], nullptr) << slot;
  delete record;
}

TEST(LoadPhotoSet, PointCodesOfSerializedRecords) {
  const struct {
    const char* name;
    KOBBlock block;
    int32_t code;
    int32_t raised;  // -1: entered
  } cases[] = {
      {"front 13306 is S9", KOBBlock::Front, 13306, -1},
      {"side 18306 has no point", KOBBlock::Side, 18306, ZEP_ERR_POINT_CODE},
      {"side 18307 is S3", KOBBlock::Side, 18307, -1},
      {"front code in the second side block", KOBBlock::SecondSide, 13301, ZEP_ERR_POINT_CODE},
      {"empty entry inside the count", KOBBlock::Front, 0, ZEP_ERR_POINT_CODE},
  };
  for (const auto& c : cases) {
    KOB* record = GuidedRecord();
    AddSidePhoto(*record);
    // For the front block this replaces the nine points; for a side block it comes in addition to
    // them, so the front points still load without error.
    FillBlock(*record, c.block, {{c.code, 10, 10}});
    ZEPPhotoSet set;
    // A raised error leaves its code behind, so it is cleared to keep one case from affecting the
    // next.
    InternalErrorCode = 0;
    // CaughtCode gives -1 when nothing was thrown, which is why the table uses -1 for an accepted
    // code.
    EXPECT_EQ(CaughtCode([&] { ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr); }), c.raised)
        << c.name;
    delete record;
  }
  KOB* record = GuidedRecord();
  FillBlock(*record, KOBBlock::Front, {{13306, 10, 11}});
  ZEPPhotoSet set;
  ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
  EXPECT_EQ(X(*set[0], "S9  "), 10.0f);
  delete record;
}

TEST(LoadPhotoSet, WithoutAFrontPhotoTheJobFails) {
  for (const bool automatic : {false, true}) {
    KOB record;
    if (automatic) record.record.setFlags(KOBRecord::kFlagAutomaticLocation);
    ZEPPhotoSet set;
    InternalErrorCode = 0;
    EXPECT_EQ(CaughtCode([&] { ZEPLoaderBuffer().LoadPhotoSet(record, set, nullptr); }),
              ZEP_ERR_FRONT_PHOTO);
    // The failed load must not leave a front record in the set.
    EXPECT_EQ(set[0], nullptr);
  }
}

TEST(LoadPhotoSet, AutomaticRecordsEnterNoGuidePoints) {
  for (const bool pending : {true, false}) {
    KOB* record = GuidedRecord();
    record->record.setFlags(KOBRecord::kFlagAutomaticLocation);
    // Both blocks hold points, so the zero counts below show that an automatic record ignores them
    // and not that there were none.
    FillBlock(*record, KOBBlock::Side, LeftProfilePoints(150, 40));
    if (pending) {
      record->SetSidePhotoPending(true);
    } else {
      AddSidePhoto(*record);
    }
    ZEPPhotoSet set;
    ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
    EXPECT_EQ(set[0]->fundPoints.countSetPoints(), 0);
    EXPECT_EQ(set[0]->guidePoints.getCollectionType(), 0u);
    // The side photo goes straight to [2] as a right profile. Without points there is nothing to
    // tell its direction by, and it is not mirrored.
    ASSERT_NE(set[2], nullptr);
    EXPECT_EQ(set[1], nullptr);
    EXPECT_EQ(set[2]->viewKind, kViewRightProfile);
    EXPECT_EQ(set[2]->present, 1);
    EXPECT_EQ(set[2]->fundPoints.getCollectionType(), MakeTag("FUND"));
    EXPECT_EQ(set[2]->fundPoints.countSetPoints(), 0);
    // A pending photo already gets its profile record, with width 0 until there is a bitmap.
    EXPECT_EQ(set[2]->photo.width, pending ? 0 : 201);  // unmirrored
    delete record;
  }
  // Without a side photo to come, no profile record.
  KOB* record = GuidedRecord();
  record->record.setFlags(KOBRecord::kFlagAutomaticLocation);
  ZEPPhotoSet set;
  ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
  EXPECT_EQ(set[2], nullptr);
  delete record;
}

// The profiles a guided record ends with: at most one, in [2], facing right.
TEST(LoadPhotoSet, OrientationRepairAndMirroring) {
  struct Case {
    const char* name;
    bool left;        // a left-profile block
    // True means that the profile faces its own way: it selects LeftProfilePoints(150, 40), with
    // the ear right of the chin, which faces left.
    bool leftFacesRight;
    bool right;       // a right-profile block
    bool rightFacesRight;
    bool mirrored;    // [2] holds the side photo mirrored
    const char* from; // the block whose points [2] holds ("left", "right")
  };
  // The direction of the points decides about mirroring, not the block they came from. A left
  // block that faces left is mirrored into [2]; one that faces right is already a right profile
  // and is kept as it is. With two blocks one profile survives: the left block's when both face
  // their way, the right block's, mirrored, when both face the wrong way.
  const Case cases[] = {
      {"left profile facing its way", true, true, false, false, true, "left"},
      {"left profile facing the wrong way", true, false, false, false, false, "left"},
      {"right profile facing the wrong way", false, false, true, false, true, "right"},
      {"right profile facing its way", false, false, true, true, false, "right"},
      {"both facing the wrong way", true, false, true, false, true, "right"},
      {"both facing their way: the second is discarded", true, true, true, true, true, "left"},
  };
  for (const Case& c : cases) {
    KOB* record = GuidedRecord();
    AddSidePhoto(*record);
    // Left block: ear at 150, chin at 40 faces left (its way); swapped, it
    // faces right. Right block: chin at 170, ear at 60 faces right.
    if (c.left) {
      FillBlock(*record, KOBBlock::Side,
                c.leftFacesRight ? LeftProfilePoints(150, 40) : LeftProfilePoints(40, 150));
    }
    if (c.right) {
      FillBlock(*record, KOBBlock::SecondSide,
                c.rightFacesRight ? RightProfilePoints(60, 170) : RightProfilePoints(170, 60));
    }
    ZEPPhotoSet set;
    ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
    EXPECT_EQ(set[1], nullptr) << c.name;
    ASSERT_NE(set[2], nullptr) << c.name;
    const ZEPPhotoInfo& profile = *set[2];
    EXPECT_EQ(profile.viewKind, kViewRightProfile) << c.name;
    EXPECT_TRUE(CheckSideOrientation(profile)) << c.name;
    // The side photo went to the first profile slot that took it: with two
    // blocks the right record got only the 1 x 1 left-over.
    const bool sidePhoto = std::string(c.from) == "left" || !c.left;
    if (sidePhoto) {
      ASSERT_EQ(profile.photo.width, 201) << c.name;
      // Column 0 of 201 lands in column 200 when mirrored.
      const uint8_t* marked = profile.photo.PixelAt(c.mirrored ? 200 : 0, 0);
      EXPECT_EQ(marked[0], 1) << c.name;
      EXPECT_EQ(marked[2], 3) << c.name;
    } else {
      EXPECT_EQ(profile.photo.width, 1) << c.name;
    }
    // The eye point of the block, mirrored about the photo width or not.
    const float eyeX = std::string(c.from) == "left" ? 60.0f : 140.0f;
    // Mirroring turns x into width - 1 - x. With 201 columns the left block's eye moves from 60 to
    // 200 - 60 = 140. With the 1 x 1 bitmap the pivot is 0, so the right block's eye moves from
    // 140 to -140.
    const float pivot = static_cast<float>(profile.photo.width - 1);
    // The side map enters the left block's eye as EYL3, yet it is looked up here as EYR3: turning
    // the record into a right profile also changes the side of its tags.
    EXPECT_EQ(X(profile, "EYR3"), c.mirrored ? pivot - eyeX : eyeX) << c.name;
    delete record;
  }
}

TEST(ApplyCustomHairColour, FrontHairColour) {
  const struct {
    const char* name;
    uint32_t hairCode;
    uint32_t specsCode;
    float expected[3];
    // The custom bit is removed once the colour has been applied. While either code is 1 the bit
    // stays, so the colour is still there to apply when the accessories are known.
    uint32_t hairCodeAfter;
  } cases[] = {
      {"custom colour", 405u | KOBRecord::kCustomHairColourBit, 9100, {10, 20, 30}, 405},
      {"no custom colour", 405, 9100, {-1, -1, -1}, 405},
      {"accessories pending", 1, 9100, {7, 7, 7}, 1},
      {"glasses pending", 405u | KOBRecord::kCustomHairColourBit, 1, {7, 7, 7},
       405u | KOBRecord::kCustomHairColourBit},
  };
  for (const auto& c : cases) {
    KOB* record = GuidedRecord();
    record->record.setHairCode(c.hairCode);
    record->record.setSpecsCode(c.specsCode);
    // Packed with the lowest byte first, the reverse of the photo colour: 10, 20 and 30 come out
    // in this order.
    record->SetHairColour(10 + 256 * 20 + 65536 * 30);
    ZEPPhotoSet set;
    ZEPLoaderBuffer().LoadPhotoSet(*record, set, nullptr);
    // No outcome produces 7, so finding it afterwards means the values were not touched. Applying
    // no colour would give -1.
    for (int i = 0; i < 3; ++i) set[0]->colourValues[9 + i] = 7;
    // Needs the front record that LoadPhotoSet made. A new loader object will do, since the record
    // and the set carry everything from one step to the next.
    ZEPLoaderBuffer().ApplyCustomHairColour(*record, set);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(set[0]->colourValues[9 + i], c.expected[i]) << c.name;
    EXPECT_EQ(record->record.hairCode(), c.hairCodeAfter) << c.name;
    delete record;
  }
}

}  // namespace
