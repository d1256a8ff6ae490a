// The creation record, the header stamp and the thumbnail; the landmarks.
#include "finishing/creation_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "finishing/appearance.h"
#include "finishing/landmarks.h"
#include "foundation/error_model.h"
#include "job/job_identifier.h"
#include "job/job_resources.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "scene_building.h"
#include "scenegraph/creation.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/thumbnail.h"
#include "support/job_reset.h"

namespace {

using qvzep_test::Name;

// 2026-12-15 01:02:03 UTC.
std::time_t FixedClock(std::time_t* out) {
  const std::time_t t = 1797296523;
  // Follows the std::time convention, giving the value both as the result and through the pointer
  // when there is one, so it can stand in for the clock in ZEPMisc.
  if (out != nullptr) *out = t;
  return t;
}

// Supplies known colours in place of measured ones. Each triple is blue, green, red with three
// different values, so a record that kept the order would show: skin {10, 20, 30} must end up with
// 30 first.
class FixedColours : public ZEPMeasuredColourSource {
 public:
  ZEPMeasuredColours MeasuredColours() const override {
    ZEPMeasuredColours c;
    const uint8_t skin[3] = {10, 20, 30}, hair[3] = {40, 50, 60}, iris[3] = {70, 80, 200};
    std::memcpy(c.skin, skin, 3);
    std::memcpy(c.hair, hair, 3);
    std::memcpy(c.iris, iris, 3);
    return c;
  }
};

// A photo of the given size whose analysed points span the box.
ZEPPhotoInfo* FrontPhoto(int width, int height, float x0, float y0, float x1, float y1) {
  // The caller receives a heap object; the tests pass it straight to ZEPPhotoSet::Replace and
  // never delete it themselves.
  auto* photo = new ZEPPhotoInfo;
  photo->present = 1;
  photo->photo.Resize(width, height);
  // One flat grey value, so scaling cannot change it and the thumbnail test may expect 90 at any
  // pixel inside the picture. The count takes three bytes per pixel with no gap between rows.
  std::memset(photo->photo.data, 90, static_cast<size_t>(width) * height * 3);
  photo->analysisPoints.setCollection(MakeTag("FUND"));
  // Two opposite corners are enough to fix the extent of the set: x0 to x1 across and y0 to y1
  // down.
  photo->analysisPoints.setPoint(Name("FT"), x0, y0, 0, 1);
  photo->analysisPoints.setPoint(Name("FB"), x1, y1, 0, 1);
  return photo;
}

// Looks only at the leaves directly under the root, not inside child groups. The tag is compared
// before the name, which makes the downcast to T valid. Returns the first match, or null if there
// is none.
template <typename T>
T* FindLeaf(QVSG_SCENEGRAPH& graph, uint32_t name) {
  QVSG_GROUPINGTRANSFORM* root = graph.getRoot();
  for (int32_t i = 0; i < root->getNumLeaves(); ++i) {
    QVSG_NODE* leaf = root->getLeaf(i);
    if (leaf != nullptr && leaf->getType() == T::kTag && leaf->getName() == name) {
      return static_cast<T*>(leaf);
    }
  }
  return nullptr;
}

class CreationRecordTest : public ::testing::Test {
 protected:
  // The clock and the colour source are replaced before any run, so the record depends on nothing
  // but the values set here and in the test itself.
  void SetUp() override {
    qvzep_test::ResetJobState();
    finishing_test::AddGroup(graph, "grt ", nullptr);
    kob.record.Clear();
    misc.SetClock(FixedClock);
    misc.SetColourSource(&colours);
    photos.Replace(ZEPPhotoSet::kFront, FrontPhoto(400, 400, 150, 100, 250, 300));
  }

  // Gives back the record found in the fixture's graph, or null. As FindLeaf stops at the first
  // match, a test that runs the stage twice needs a fresh graph for the second run.
  QVSG_CREATION* Run() {
    misc.Run(graph, kob, *resources, appearance, photos, identifier);
    return FindLeaf<QVSG_CREATION>(graph, Name("CRHI"));
  }

  QVSG_SCENEGRAPH graph;
  KOB kob;
  std::unique_ptr<JobResources> resources{new JobResources};
  ZEPAppearance appearance;
  ZEPPhotoSet photos;
  JobIdentifier identifier;
  // Declared before misc, which is given its address: members are destroyed in reverse order, so
  // the colours outlive the object that points to them.
  FixedColours colours;
  ZEPMisc misc;
};

// Fills the raw job record by byte offset, runs the stage once and compares the fields of the
// creation node one by one.
TEST_F(CreationRecordTest, RecordFieldsFromTheJob) {
  KOBRecord& r = kob.record;
  r.SetU16(20, 3);
  // Stored as 0xFFFE in the unsigned word; the expected vrid of -2 shows that the stage reads it
  // back as signed.
  r.SetU16(26, static_cast<uint16_t>(-2));
  const char* first = "Ann";
  // The name is held as 16-bit units, hence the step of two bytes per letter. No terminator is
  // written, so the expected length of 3 relies on the record having been cleared in SetUp.
  for (int i = 0; i < 3; ++i) r.SetU16(KOBRecord::kFirstNameOffset + 2 * i, static_cast<uint16_t>(first[i]));
  r.SetU16(KOBRecord::kGenderOffset, 2);
  r.SetU32(KOBRecord::kCountryCodeOffset, 40001);
  // The category codes are translated, not copied: ufor, sfor and build are expected as the small
  // numbers 5, 0 and 1.
  r.SetU32(KOBRecord::kCategoryAOffset, 41505);
  r.SetU32(KOBRecord::kCategoryBOffset, 42008);
  r.SetU32(KOBRecord::kCategoryCOffset, 41001);
  // Four measurements are written but five are checked: hips and legs are both expected to be 100,
  // the value at offset 808.
  r.SetU16(802, 180);
  r.SetU16(804, 80);
  r.SetU16(806, 95);
  r.SetU16(808, 100);
  // Four letters fill a tag exactly, while the two letters of the hair name are padded at the end,
  // giving "AB  ".
  std::strcpy(resources->headCode, "HQUG");
  std::strcpy(resources->hairQVID, "AB");
  std::strcpy(resources->specsQVID, "");
  // Sixteen different bytes, 1 to 16, so that the place of each one can be read off the four words
  // of qvid.
  for (int i = 0; i < 16; ++i) identifier.bytes[i] = static_cast<uint8_t>(i + 1);

  QVSG_CREATION* c = Run();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->vrze, 0x20000u);
  EXPECT_EQ(c->vrqv, 0x10000u);
  EXPECT_EQ(c->vrma, 3);
  EXPECT_EQ(c->vrid, -2);
  ASSERT_EQ(QVSG_CREATION::textLength(c->firstName), 3);
  EXPECT_EQ(c->firstName[0], 'A');
  EXPECT_EQ(c->lastName, nullptr);
  // No birth date: day and month wrap to 255.
  EXPECT_EQ(c->dateOfBirth.day, 255);
  EXPECT_EQ(c->dateOfBirth.month, 255);
  EXPECT_EQ(c->dateOfBirth.year, 0);
  EXPECT_EQ(c->gender, 2);
  EXPECT_EQ(c->countryCode, MakeTag("  AF"));
  EXPECT_EQ(c->ufor, 5);
  EXPECT_EQ(c->sfor, 0);
  EXPECT_EQ(c->build, 1);
  EXPECT_EQ(c->height, 180.0f);
  EXPECT_EQ(c->waist, 80.0f);
  EXPECT_EQ(c->chest, 95.0f);
  EXPECT_EQ(c->hips, 100.0f);
  EXPECT_EQ(c->legs, 100.0f);
  EXPECT_EQ(c->headId, MakeTag("HQUG"));
  EXPECT_EQ(c->hairId, MakeTag("AB  "));
  EXPECT_EQ(c->specsId, MakeTag("SNON"));
  // The byte order changes half way. Bytes 1 to 4 give 0x04030201, lowest byte first, and so do
  // bytes 5 to 8; bytes 9 to 12 give 0x090A0B0C, highest byte first, and so do the last four.
  EXPECT_EQ(c->qvid[0], 0x04030201u);
  EXPECT_EQ(c->qvid[1], 0x08070605u);
  EXPECT_EQ(c->qvid[2], 0x090A0B0Cu);
  EXPECT_EQ(c->qvid[3], 0x0D0E0F10u);
  EXPECT_EQ(c->creationTime.year, 2026);
  // Month and day count from zero, so 15 December is stored as month 11 and day 14, while year,
  // hour and second are stored as they are.
  EXPECT_EQ(c->creationTime.month, 11);
  EXPECT_EQ(c->creationTime.day, 14);
  EXPECT_EQ(c->creationTime.hour, 1);
  EXPECT_EQ(c->creationTime.second, 3);
  EXPECT_EQ(c->loca, 16u);
  // Blue-green-red triples stored red first.
  EXPECT_EQ(c->skinType[0], 30);
  EXPECT_EQ(c->skinType[2], 10);
  EXPECT_EQ(c->hairType[0], 60);
  // 200 does not fit a signed byte, so the cast compares the stored bits as an unsigned value
  // whatever the sign of the field's type.
  EXPECT_EQ(static_cast<uint8_t>(c->irisType[0]), 200);
  EXPECT_EQ(graph.getHeader().word0, 16u);
  EXPECT_EQ(graph.getHeader().word1, 64u);
  EXPECT_EQ(graph.getHeader().created.year, 2026);
}

TEST_F(CreationRecordTest, CountryCodesAndTemplateNames) {
  // Rows of the table across its length, with the run where the letters of
  // neighbouring rows are easily shifted into one another.
  const struct {
    uint32_t code;
    // Four characters and the terminator. Country letters sit at the right behind two spaces,
    // unlike template names, which are padded at the end.
    char tag[5];
  } kCountries[] = {{40001, "  AF"}, {40076, "  FR"}, {40083, "  DE"}, {40108, "  JP"},
                    {40174, "  RE"}, {40175, "  RO"}, {40176, "  RU"}, {40177, "  RW"},
                    {40178, "  SH"}, {40222, "  UK"}, {40223, "  US"}, {40238, "  ZW"}};
  for (const auto& country : kCountries) {
    EXPECT_EQ(ZEPMisc::CountryTag(country.code), MakeTag(country.tag)) << country.code;
  }
  // 40000 and 40239 lie directly outside the first and last codes checked above, so they catch a
  // range test that is off by one. An unknown code gives 0.
  EXPECT_EQ(ZEPMisc::CountryTag(40000), 0u);
  EXPECT_EQ(ZEPMisc::CountryTag(40239), 0u);
  EXPECT_EQ(ZEPMisc::CountryTag(0), 0u);
  EXPECT_EQ(ZEPMisc::TemplateTag("", MakeTag("FNON")), MakeTag("FNON"));
  // Only the first four letters count, and a shorter name is filled up with spaces.
  EXPECT_EQ(ZEPMisc::TemplateTag("HQUGLONG", 0), MakeTag("HQUG"));
  EXPECT_EQ(ZEPMisc::TemplateTag("H", 0), MakeTag("H   "));
}

TEST_F(CreationRecordTest, PhotoMaskCountsLoadedFrontAndSides) {
  EXPECT_EQ(Run()->photoMask, 1u);
  // The side photo has neither pixels nor points: the present flag alone must raise the mask from
  // 1 to 3, which adds bit 1 to the front's bit 0.
  auto* side = new ZEPPhotoInfo;
  side->present = 1;
  photos.Replace(ZEPPhotoSet::kRightProfile, side);
  QVSG_SCENEGRAPH second;
  finishing_test::AddGroup(second, "grt ", nullptr);
  misc.Run(second, kob, *resources, appearance, photos, identifier);
  EXPECT_EQ(FindLeaf<QVSG_CREATION>(second, Name("CRHI"))->photoMask, 3u);
}

// The box is 40 larger than the span of the points each way. Scaling its height of 240 to 128
// makes the width 140 * 128 / 240 = 74.67, rounded to 75.
TEST_F(CreationRecordTest, ThumbnailOfTheFaceBox) {
  // Points spanning 100 x 200 give a 140 x 240 box and a 75 x 128 picture.
  EXPECT_TRUE(misc.AddThumbnail(graph, photos));
  auto* thumb = FindLeaf<QVSG_THUMBNAIL>(graph, Name("THUM"));
  ASSERT_NE(thumb, nullptr);
  auto* texture = static_cast<QVSG_PIXELTEXTURE*>(thumb->getTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name, Name("THTX"));
  EXPECT_EQ(texture->quality, 40);
  EXPECT_EQ(texture->image.width, 75);
  EXPECT_EQ(texture->image.height, 128);
  EXPECT_EQ(texture->image.PixelAt(37, 64)[0], 90);
}

TEST_F(CreationRecordTest, NoThumbnailWithoutAFaceBox) {
  struct Case {
    const char* what;
    float x1, y1;
  };
  // One point (or two on a vertical line): a box under a pixel wide.
  for (const Case c : {Case{"one point", 150, 100}, Case{"a line", 150, 300}}) {
    SCOPED_TRACE(c.what);
    photos.Replace(ZEPPhotoSet::kFront, FrontPhoto(400, 400, 150, 100, c.x1, c.y1));
    // The count is taken just before the call, so an unchanged count afterwards proves that a
    // refused thumbnail leaves no half-built node in the pool.
    const int32_t pooled = graph.getNodePool().getCount();
    EXPECT_FALSE(misc.AddThumbnail(graph, photos));
    EXPECT_EQ(graph.getNodePool().getCount(), pooled);
  }
  // An empty front slot must be refused in the same way as a box that is too narrow.
  photos.Replace(ZEPPhotoSet::kFront, nullptr);
  EXPECT_FALSE(misc.AddThumbnail(graph, photos));
  EXPECT_EQ(FindLeaf<QVSG_THUMBNAIL>(graph, Name("THUM")), nullptr);
}

// The landmark sources as the morphed head holds them.
class LandmarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvzep_test::ResetJobState();
    QVSG_GROUPINGTRANSFORM* root = finishing_test::AddGroup(graph, "grt ", nullptr);
    mofp = Set(root, "MOFP", "FUND");
    for (const char* id : {"FT", "S2", "S7", "S8", "S9", "S10", "S11", "S12", "S13", "EAR1", "EAL1",
                           "EYR3", "EYR4", "EYL3", "EYL4", "MR", "ML", "RCHB", "LCHB", "CHPT",
                           "RBC", "LBC"}) {
      mofp->setPoint(Name(id), 1, 2, 3, 1);
    }
    QVSG_FPCOORDS* specs = Set(root, "SFPH", "SPC0");
    for (const char* id : {"SP01", "SP02", "SP03", "SP04"}) specs->setPoint(Name(id), 4, 5, 6, 1);
    QVSG_FPCOORDS* piercings = Set(root, "PIFP", "PIR0");
    // Filled by index because the loop takes the number of points from the set itself, which works
    // only after Set has chosen the collection. Each x equals its index, so the points differ.
    for (int32_t i = 0; i < piercings->getNumPoints(); ++i) {
      piercings->setPointAt(static_cast<uint32_t>(i), static_cast<float>(i), 0, 0, 1);
    }
    skull = finishing_test::AddGroup(graph, "SKBA", root);
    // An offset of its own lets the test recognise the "SKBA" landmark as this group's position,
    // with y = 7.
    finishing_test::Place(skull, {0.0f, 7.0f, -1.0f});
    finishing_test::AddGroup(graph, "VC5 ", root);
  }
  QVSG_FPCOORDS* Set(QVSG_GROUPINGTRANSFORM* group, const char* name, const char* collection) {
    auto* set = qvzep_test::AddNode<QVSG_FPCOORDS>(graph, name);
    set->setCollection(Name(collection));
    group->addLeaf(set);
    return set;
  }

  QVSG_SCENEGRAPH graph;
  QVSG_FPCOORDS* mofp = nullptr;
  QVSG_GROUPINGTRANSFORM* skull = nullptr;
};

TEST_F(LandmarksTest, EightyPointsFromTheirSources) {
  ZEPLANDMARKS landmarks;
  landmarks.CreateLandmarks(graph);
  auto* land = FindLeaf<QVSG_FPCOORDS>(graph, Name("LAND"));
  ASSERT_NE(land, nullptr);
  EXPECT_EQ(land->getNumPoints(), 80);
  // Eighty slots alone would not show that each was filled, so the points that are set are counted
  // too.
  EXPECT_EQ(land->countSetPoints(), 80);
  float x, y, z, w;
  ASSERT_TRUE(land->getPoint(Name("SKBA"), &x, &y, &z, &w));
  EXPECT_EQ(y, 7.0f);
  EXPECT_EQ(w, 1.0f);
  ASSERT_TRUE(land->getPoint(Name("SP03"), &x, &y, &z, &w));
  EXPECT_EQ(z, 6.0f);
}

TEST_F(LandmarksTest, AMissingSourcePointFailsWithCode36) {
  QVSG_FPCOORDS copy;
  copy.copy(*mofp);
  QVSG_FPCOORDS drop;
  drop.setCollection(MakeTag("FUND"));
  drop.setPoint(Name("CHPT"), 0, 0, 0, 1);
  // Takes one point away: mofp is rewritten as its own copy less the points set in drop, here only
  // "CHPT".
  mofp->subtract(copy, drop);
  ZEPLANDMARKS landmarks;
  try {
    landmarks.CreateLandmarks(graph);
    // Reached only if nothing was thrown. FAIL leaves the test at once, skipping the reset at the
    // end.
    FAIL() << "nothing raised";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_LANDMARKS);
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_LANDMARKS);
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
  }
  // The failure leaves its code and message in global state, which is cleared so that later tests
  // in the process do not see it.
  qvzep_test::ResetJobState();
}

}  // namespace
