/*
 * Tests the object that wraps the record: its state after construction, the effect of host
 * preferences, and loading from a byte blob. The preference cases form a table in which each row
 * prepares a fresh object, changes a few default preferences, applies them and checks the result.
 * The load tests build a valid blob and then damage or extend it. Loading fails in two ways that
 * must be told apart: a bad record returns 1 and changes nothing, while a bad attachment raises an
 * internal code and sets the global error state.
 */
#include "job/kob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "support/kob_blob.h"

namespace {

using qvzep_test::KobBlob;
using qvzep_test::MakeJpeg;

TEST(KOB, ResetValues) {
  // Construction alone must give these values, unlike a bare record, which starts as zeros. The
  // specs colour 0x34322F is the one that reads back as choice 1.
  KOB kob;
  const KOBRecord& r = kob.record;
  EXPECT_EQ(r.recordSize(), 1352);
  EXPECT_EQ(r.birthDay(), 1);
  EXPECT_EQ(r.birthMonth(), 1);
  EXPECT_EQ(r.birthYear(), 1900);
  EXPECT_EQ(r.gender(), 1);
  EXPECT_EQ(r.hairColour(), 1u);
  EXPECT_EQ(r.specsColour(), 0x34322Fu);
  EXPECT_EQ(r.block(KOBBlock::Front).scale(), 1);
  EXPECT_EQ(r.block(KOBBlock::Front).count(), 0);
  EXPECT_EQ(r.block(KOBBlock::Side).scale(), 0);
  EXPECT_EQ(kob.GetSpecsColourChoice(), 1);
  EXPECT_FALSE(kob.IsPersonDataMissing());
  EXPECT_FALSE(kob.AreAccessoriesPending());
  EXPECT_FALSE(kob.IsSidePhotoPending());
  EXPECT_FALSE(kob.HasPhoto(true));
  EXPECT_FALSE(kob.HasPhoto(false));
}

// ---------------------------------------------------------------------------
// ApplyUserPrefs

struct PrefsCase {
  std::string name;
  std::function<void(UserPrefs&)> prefs;  // applied to the host defaults
  // When true, a code meaning "not yet known" leaves the field as it was instead of storing the
  // unknown state.
  bool knownOnly;
  std::function<void(KOB&)> before;       // applied to a reset record first
  std::function<void(const KOB&)> check;
};

// Starting from the host defaults lets a row set only the fields it is about.
UserPrefs DefaultPrefs() {
  UserPrefs p;
  QVZEP_InitUserPrefs(&p);
  return p;
}

void ExpectBirth(const KOB& k, int day, int month, int year) {
  EXPECT_EQ(k.record.birthDay(), day);
  EXPECT_EQ(k.record.birthMonth(), month);
  EXPECT_EQ(k.record.birthYear(), year);
}

TEST(KOBApplyUserPrefs, Table) {
  auto none = [](KOB&) {};
  // "Not yet known" is code 2 for age and sex but 1 for hair and specs. Other unexpected values
  // fall back to a known state: age 77 counts as adult, and sex 7 gives gender 1 just as sex 1
  // does.
  const PrefsCase cases[] = {
      {"child", [](UserPrefs& p) { p.ageCode = 1; }, false, none,
       [](const KOB& k) { ExpectBirth(k, 1, 1, 2004); }},
      {"adult", [](UserPrefs& p) { p.ageCode = 0; }, false, none,
       [](const KOB& k) { ExpectBirth(k, 1, 1, 1985); }},
      {"adult from any other value", [](UserPrefs& p) { p.ageCode = 77; }, false, none,
       [](const KOB& k) { ExpectBirth(k, 1, 1, 1985); }},
      {"age not yet known", [](UserPrefs& p) { p.ageCode = 2; }, false, none,
       [](const KOB& k) {
         // The zero date replaces the reset date of 1.1.1900 and makes the person data count as
         // missing.
         ExpectBirth(k, 0, 0, 0);
         EXPECT_TRUE(k.IsPersonDataMissing());
       }},
      {"age not yet known, known only: unchanged", [](UserPrefs& p) { p.ageCode = 2; }, true,
       none, [](const KOB& k) { ExpectBirth(k, 1, 1, 1900); }},
      {"sex 0", [](UserPrefs& p) { p.sexCode = 0; }, false, none,
       [](const KOB& k) { EXPECT_EQ(k.record.gender(), 2); }},
      {"sex 1", [](UserPrefs& p) { p.sexCode = 1; }, false,
       [](KOB& k) { k.record.setGender(2); },
       [](const KOB& k) { EXPECT_EQ(k.record.gender(), 1); }},
      {"sex 7", [](UserPrefs& p) { p.sexCode = 7; }, false,
       [](KOB& k) { k.record.setGender(2); },
       [](const KOB& k) { EXPECT_EQ(k.record.gender(), 1); }},
      {"sex not yet known", [](UserPrefs& p) { p.sexCode = 2; }, false, none,
       [](const KOB& k) {
         // Gender 0 is stored for unknown, beside 1 and 2 for the known sexes, and is enough by
         // itself to mark the person data as missing.
         EXPECT_EQ(k.record.gender(), 0);
         EXPECT_TRUE(k.IsPersonDataMissing());
       }},
      {"sex not yet known, known only: unchanged", [](UserPrefs& p) { p.sexCode = 2; }, true,
       none, [](const KOB& k) { EXPECT_EQ(k.record.gender(), 1); }},
      {"hair 100 custom colour",
       [](UserPrefs& p) {
         p.hairCode = 100;
         p.hairColourChoice = -2;
         p.hairRed = 10;
         p.hairGreen = 20;
         p.hairBlue = 30;
       },
       false, none,
       [](const KOB& k) {
         // The red component goes into the low byte and blue into the third: 10, 20, 30 become
         // 0x0A, 0x14, 0x1E and so 0x1E140A. The top bit of the stored hair code marks the custom
         // colour.
         EXPECT_EQ(k.record.hairColour(), 0x1E140Au);
         EXPECT_EQ(k.record.hairCode(), 100u | 0x80000000u);
         EXPECT_EQ(k.GetHairColour(), 0x1E140Au);
       }},
      {"hair 202 custom colour gives red and no flag",
       [](UserPrefs& p) {
         p.hairCode = 202;
         p.hairColourChoice = -2;
         p.hairRed = 10;
       },
       false, none,
       [](const KOB& k) {
         // Hair 202 ignores the custom components: a fixed colour is stored and the hair code
         // keeps its top bit clear.
         EXPECT_EQ(k.record.hairColour(), 0xFF0000u);
         EXPECT_EQ(k.record.hairCode(), 202u);
       }},
      {"hair 2701 choice -1", [](UserPrefs& p) { p.hairCode = 2701; p.hairColourChoice = -1; },
       false, none, [](const KOB& k) { EXPECT_EQ(k.record.hairColour(), 0xFF0000u); }},
      {"hair 201 choice 2", [](UserPrefs& p) { p.hairCode = 201; p.hairColourChoice = 2; }, false,
       none, [](const KOB& k) { EXPECT_EQ(k.record.hairColour(), 0x323228u); }},
      {"hair 2702 choice 3", [](UserPrefs& p) { p.hairCode = 2702; p.hairColourChoice = 3; },
       false, none, [](const KOB& k) { EXPECT_EQ(k.record.hairColour(), 0x00FF00u); }},
      {"hair 202 choice 0", [](UserPrefs& p) { p.hairCode = 202; p.hairColourChoice = 0; }, false,
       none, [](const KOB& k) { EXPECT_EQ(k.record.hairColour(), 0x0000FFu); }},
      {"hair 100 choice 2 leaves the colour",
       [](UserPrefs& p) { p.hairCode = 100; p.hairColourChoice = 2; }, false,
       [](KOB& k) { k.record.setHairColour(0x123456); },
       [](const KOB& k) {
         // With hair 100 a numbered choice has no effect on the colour, unlike the rows for 201,
         // 202 and 2702. The planted 0x123456 differs from the reset colour, so a return to that
         // would show as well.
         EXPECT_EQ(k.record.hairColour(), 0x123456u);
         EXPECT_EQ(k.record.hairCode(), 100u);
       }},
      {"hair not yet known", [](UserPrefs& p) { p.hairCode = 1; p.hairColourChoice = -2; }, false,
       [](KOB& k) { k.record.setHairCode(2900); },
       [](const KOB& k) {
         // The unknown code replaces the planted 2900, and the custom choice -2 is ignored with
         // it: the colour stays at its reset value 1 and the code gets no top bit.
         EXPECT_EQ(k.record.hairCode(), 1u);
         EXPECT_EQ(k.record.hairColour(), 1u);
         EXPECT_TRUE(k.AreAccessoriesPending());
       }},
      {"hair not yet known, known only: unchanged", [](UserPrefs& p) { p.hairCode = 1; }, true,
       [](KOB& k) { k.record.setHairCode(2900); },
       [](const KOB& k) { EXPECT_EQ(k.record.hairCode(), 2900u); }},
      {"specs 9201 choice 0", [](UserPrefs& p) { p.specsCode = 9201; p.specsColourChoice = 0; },
       false, none,
       [](const KOB& k) {
         // Choices 0, 1 and 2 store 0x235682, 0x34322F and 0xC8C8C8. Choice 1 is also the reset
         // colour, so its row below first plants another one.
         EXPECT_EQ(k.record.specsCode(), 9201u);
         EXPECT_EQ(k.record.specsColour(), 0x235682u);
         EXPECT_EQ(k.GetSpecsColourChoice(), 0);
       }},
      {"specs choice 2", [](UserPrefs& p) { p.specsColourChoice = 2; }, false, none,
       [](const KOB& k) {
         EXPECT_EQ(k.record.specsColour(), 0xC8C8C8u);
         EXPECT_EQ(k.GetSpecsColourChoice(), 2);
       }},
      {"specs choice 1", [](UserPrefs& p) { p.specsColourChoice = 1; }, false,
       [](KOB& k) { k.record.setSpecsColour(0x235682); },
       [](const KOB& k) { EXPECT_EQ(k.record.specsColour(), 0x34322Fu); }},
      {"specs choice -1 leaves the colour", [](UserPrefs& p) { p.specsColourChoice = -1; }, false,
       [](KOB& k) { k.record.setSpecsColour(0xC8C8C8); },
       [](const KOB& k) { EXPECT_EQ(k.record.specsColour(), 0xC8C8C8u); }},
      {"specs not yet known", [](UserPrefs& p) { p.specsCode = 1; p.specsColourChoice = 0; },
       false, none,
       [](const KOB& k) {
         EXPECT_EQ(k.record.specsCode(), 1u);
         // Choice 0 would have stored 0x235682, but an unknown specs code keeps the colour from
         // being applied.
         EXPECT_EQ(k.record.specsColour(), 0x34322Fu);
         EXPECT_TRUE(k.AreAccessoriesPending());
       }},
      {"specs not yet known, known only: unchanged", [](UserPrefs& p) { p.specsCode = 1; }, true,
       [](KOB& k) { k.record.setSpecsCode(9100); },
       [](const KOB& k) { EXPECT_EQ(k.record.specsCode(), 9100u); }},
  };
  for (const PrefsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row keeps one row's changes from reaching the next. The row's own
    // preparation has to run before the preferences are applied.
    KOB kob;
    c.before(kob);
    UserPrefs prefs = DefaultPrefs();
    c.prefs(prefs);
    kob.ApplyUserPrefs(prefs, c.knownOnly);
    c.check(kob);
  }
}

TEST(KOB, HairColourHelpers) {
  KOB kob;
  // The colour setter drops the top byte, so 0xAB123456 is kept as 0x123456.
  kob.SetHairColour(0xAB123456);
  EXPECT_EQ(kob.record.hairColour(), 0x123456u);
  // Set on the record directly, so the getter has to deliver the lower 24 bits alone.
  kob.record.setPhotoColour(0xFF010203);
  EXPECT_EQ(kob.GetPhotoColour(), 0x010203u);
  const struct {
    // Choices 1, 2 and 3 have colours of their own; -7 gets the same colour as 0.
    int choice;
    uint32_t colour;
  } choices[] = {{1, 0xFF0000}, {2, 0x323228}, {3, 0x00FF00}, {0, 0x0000FF}, {-7, 0x0000FF}};
  for (const auto& c : choices) {
    kob.SetHairColourChoice(c.choice);
    EXPECT_EQ(kob.GetHairColour(), c.colour) << c.choice;
  }
}

// ---------------------------------------------------------------------------
// Load

int LoadBytes(KOB& kob, const std::vector<uint8_t>& bytes) {
  return kob.Load(bytes.data(), bytes.size());
}

// Loads and returns the internal code raised, or 0.
int LoadRaising(KOB& kob, const std::vector<uint8_t>& bytes) {
  // Load's return value is dropped here, so 0 means only that nothing was raised. A refused record
  // gives 0 too, which is why callers also check the bitmaps.
  try {
    LoadBytes(kob, bytes);
  } catch (CoreException e) {
    return e;
  }
  return 0;
}

struct RefusalCase {
  std::string name;
  std::function<void(KobBlob&)> change;
  size_t cut = 0;  // bytes taken off the end
};

TEST(KOBLoad, RefusalsLeaveTheRecordAsItWas) {
  // The limits are probed one step past: a point count of 9 loads in the next test, 10 does not.
  // Each tag row changes a single byte, and for the end tag it is the final zero, so all four
  // bytes have to match.
  const RefusalCase cases[] = {
      {"one byte short", [](KobBlob&) {}, 1},
      {"record size 1351", [](KobBlob& b) { b.Record().SetU16(0, 1351); }},
      {"start tag", [](KobBlob& b) { b.Record().SetU32(4, 0x00424F4C); }},
      {"end tag", [](KobBlob& b) { b.Record().SetU32(1348, 0x42424F4B); }},
      {"front count 10", [](KobBlob& b) { b.Record().block(KOBBlock::Front).setCount(10); }},
      {"side count 10", [](KobBlob& b) { b.Record().block(KOBBlock::Side).setCount(10); }},
      {"second side count 10",
       [](KobBlob& b) { b.Record().block(KOBBlock::SecondSide).setCount(10); }},
      {"negative count", [](KobBlob& b) { b.Record().block(KOBBlock::Side).setCount(-1); }},
      {"eight attachments", [](KobBlob& b) { b.Record().setAttachmentCount(8); }},
      {"attachment count 65535", [](KobBlob& b) { b.Record().setAttachmentCount(0xFFFF); }},
  };
  for (const RefusalCase& c : cases) {
    KobBlob blob;
    blob.Record().setGender(2);  // would show if the record were taken
    c.change(blob);
    std::vector<uint8_t> bytes = blob.Bytes();
    // Cut after the change, so the row that shortens the blob still starts from a valid record.
    bytes.resize(bytes.size() - c.cut);
    KOB kob;
    // A successful load clears this flag, so finding it still set shows that a refusal leaves the
    // state outside the record alone as well.
    kob.SetSidePhotoPending(true);
    const KOB fresh;
    EXPECT_EQ(LoadBytes(kob, bytes), 1) << c.name;
    // The whole record is compared with one that never saw a load, so a partial copy would show.
    EXPECT_EQ(std::memcmp(kob.record.Bytes(), fresh.record.Bytes(), KOBRecord::kSize), 0)
        << c.name;
    EXPECT_TRUE(kob.IsSidePhotoPending()) << c.name;
  }
  KOB kob;
  // Null with a nonzero size and a valid pointer with size 0 are both refused by return value, not
  // by a raise.
  EXPECT_EQ(kob.Load(nullptr, 2000), 1);
  const uint8_t one = 0;
  EXPECT_EQ(kob.Load(&one, 0), 1);
  // LoadFromMemory reports the refusal as false, where Load returns 1.
  EXPECT_FALSE(kob.LoadFromMemory(&one, 1));
}

TEST(KOBLoad, TakesTheRecordAndRescalesPointBlocks) {
  KobBlob blob;
  KOBRecord& r = blob.Record();
  r.setGender(2);
  r.setFlags(1);
  KOBPointBlock front = r.block(KOBBlock::Front);
  front.setScale(4);
  front.setCount(2);
  front.setEntry(0, {13301, 400, -6, 1});
  front.setEntry(1, {13302, -7, 7, 1});
  front.setEntry(2, {13303, 400, 400, 1});  // past the count: not divided
  KOBPointBlock side = r.block(KOBBlock::Side);
  // Scale 0 cannot be a divisor: the block must come through with its points and its scale
  // unchanged.
  side.setScale(0);
  side.setCount(1);
  side.setEntry(0, {18301, 50, 60, 1});
  KOBPointBlock second = r.block(KOBBlock::SecondSide);
  // A negative scale divides too, and count 9 makes entry 8 the last one reached. -32768 / -1 =
  // 32768 does not fit in 16 bits, which makes it the edge case for storing the result.
  second.setScale(-1);
  second.setCount(9);
  second.setEntry(8, {18302, -32768, 5, 1});

  KOB kob;
  kob.SetSidePhotoPending(true);
  ASSERT_EQ(LoadBytes(kob, blob.Bytes()), 0);
  EXPECT_FALSE(kob.IsSidePhotoPending());
  EXPECT_EQ(kob.record.gender(), 2);
  EXPECT_EQ(kob.record.flags(), 1);

  const KOBPointBlock f = kob.record.block(KOBBlock::Front);
  // Scale 1 records that the points are already divided.
  EXPECT_EQ(f.scale(), 1);
  EXPECT_EQ(f.entry(0).x, 100);
  EXPECT_EQ(f.entry(0).y, -1);  // truncated toward zero
  // -7 / 4 = -1.75 becomes -1; an arithmetic shift by two would give -2 here and for the -6 above.
  EXPECT_EQ(f.entry(1).x, -1);
  EXPECT_EQ(f.entry(1).y, 1);
  EXPECT_EQ(f.entry(2).x, 400);
  const KOBPointBlock s = kob.record.block(KOBBlock::Side);
  EXPECT_EQ(s.scale(), 0);
  EXPECT_EQ(s.entry(0).x, 50);
  const KOBPointBlock t = kob.record.block(KOBBlock::SecondSide);
  EXPECT_EQ(t.scale(), 1);
  EXPECT_EQ(t.entry(8).x, -32768);  // 32768 wraps back into 16 bits
  EXPECT_EQ(t.entry(8).y, -5);
}

TEST(KOBLoad, AttachmentsDecodeIntoTheBitmaps) {
  KobBlob blob;
  // Attachments are handled in order, so the result depends on the sequence: the last front
  // picture wins, and unknown types in between must not stop the ones after them.
  blob.Attach(KOB::kFrontAttachment, MakeJpeg(16, 8));
  blob.Attach(7000, std::vector<uint8_t>(5, 0xEE));  // unknown type: skipped
  blob.AttachRaw(7001, 0xFFFFFFF0u, 0x100);          // skipped before its range is looked at
  blob.Attach(KOB::kSideAttachment, MakeJpeg(8, 24));
  blob.Attach(KOB::kFrontAttachment, MakeJpeg(32, 16, 200, 10, 10));  // replaces the first
  KOB kob;
  ASSERT_EQ(LoadRaising(kob, blob.Bytes()), 0);
  EXPECT_EQ(kob.frontBitmap.width, 32);
  EXPECT_EQ(kob.frontBitmap.height, 16);
  // JPEG is lossy, so the colour is compared with a tolerance.
  EXPECT_NEAR(kob.frontBitmap.PixelAt(3, 3)[0], 200, 3);
  EXPECT_EQ(kob.sideBitmap.width, 8);
  EXPECT_EQ(kob.sideBitmap.height, 24);
  EXPECT_TRUE(kob.HasPhoto(true));
  EXPECT_TRUE(kob.HasPhoto(false));

  KobBlob second;
  second.Attach(KOB::kSecondSideAttachment, MakeJpeg(8, 8));
  KOB other;
  ASSERT_EQ(LoadRaising(other, second.Bytes()), 0);
  // A second-side picture alone counts as a side photo, which is what the argument false asks for;
  // true asks for the front.
  EXPECT_TRUE(other.HasPhoto(false));
  EXPECT_FALSE(other.HasPhoto(true));
}

TEST(KOBLoad, AttachmentBoundsAndBadDataRaise11) {
  // With no data attached the blob is just the 1352-byte record, so offset 1352 is its end. In 32
  // bits 0xFFFFFFF0 + 0x20 wraps to 0x10 and 16 + 0xFFFFFFFF to 15, both seemingly inside; the
  // range check must not rely on such a sum. The empty attachment and the record itself lie within
  // range and must fail as images.
  const std::vector<uint8_t> jpeg = MakeJpeg(8, 8);
  const struct {
    std::string name;
    std::function<void(KobBlob&)> attach;
  } cases[] = {
      {"offset past the end",
       [&](KobBlob& b) { b.AttachRaw(KOB::kFrontAttachment, 1352 + 1, 0); }},
      {"length past the end",
       [&](KobBlob& b) { b.AttachRaw(KOB::kSideAttachment, 1352, 1); }},
      {"offset plus length wraps 32 bits",
       [&](KobBlob& b) { b.AttachRaw(KOB::kFrontAttachment, 0xFFFFFFF0u, 0x20); }},
      {"length wraps 32 bits",
       [&](KobBlob& b) { b.AttachRaw(KOB::kFrontAttachment, 16, 0xFFFFFFFFu); }},
      {"empty attachment", [&](KobBlob& b) { b.AttachRaw(KOB::kFrontAttachment, 1352, 0); }},
      {"not a JPEG", [&](KobBlob& b) { b.Attach(KOB::kSideAttachment, {1, 2, 3, 4, 5, 6}); }},
      {"truncated JPEG",
       [&](KobBlob& b) {
         b.Attach(KOB::kFrontAttachment, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40));
       }},
      {"the record itself as the JPEG",
       [&](KobBlob& b) { b.AttachRaw(KOB::kFrontAttachment, 0, 1352); }},
  };
  for (const auto& c : cases) {
    KobBlob blob;
    c.attach(blob);
    KOB kob;
    // Cleared for each row so that the text checked below comes from this row's raise.
    std::memset(ErrorMessageBuffer, 0, 16);
    EXPECT_EQ(LoadRaising(kob, blob.Bytes()), ZEP_ERR_KOB_ATTACHMENT) << c.name;
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_KOB_ATTACHMENT) << c.name;
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION") << c.name;
    // Put back to 0 so that the next row, or a later test, does not see this row's code.
    InternalErrorCode = 0;
  }
}

}  // namespace
