/*
 * Drives the live photo and preference records through a cycle of set, update and read-back, and
 * checks which fields an update may change. SetLiveRecords puts a known start in place,
 * QVZEP_LiveUpdate or MarkLiveRecordsUnknown alters it, and ReadLiveRecords copies the result out
 * for comparison. The live copies, the error code and the interrupt request are global state, so
 * each test sets the live copies before it acts on them. The last two tests cover a read that
 * meets an error code or a pending interrupt.
 */
#include "api/live_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

// The address is what counts: both arrays hold one zero byte, and the record comparison sees the
// pointers, so a photo taken by mistake shows up as kLateBytes in place of kStartBytes.
const uint8_t kStartBytes[1] = {0};
const uint8_t kLateBytes[1] = {0};

// The live copies a job starts with: every value known.
struct StartRecords {
  InputPhotos photos;
  UserPrefs prefs;
  // The Init calls must come first because the assignments override only some fields. The others
  // keep their initial values; the interrupt test, for one, expects hairCode to read back as 100.
  StartRecords() {
    QVZEP_InitPhotos(&photos);
    QVZEP_InitUserPrefs(&prefs);
    photos.frontData = kStartBytes;
    photos.frontKind = ZEP_PHOTO_JPEG;
    photos.frontPoints[0] = {13301, 5, 6};
    // Data and size are filled although the kind is ZEP_PHOTO_LATER, so a field left alone can be
    // told from a cleared one: withdrawal has to turn size 11 into 0.
    photos.sideData = kStartBytes;
    photos.sideKind = ZEP_PHOTO_LATER;
    photos.sideSize = 11;
    photos.sidePoints[0] = {18301, 7, 8};
    prefs.hairColourChoice = -2;
    prefs.hairRed = 10;
    prefs.hairGreen = 20;
    prefs.hairBlue = 30;
    prefs.specsColourChoice = 2;
  }
};

struct Live {
  InputPhotos photos;
  UserPrefs prefs;
};

Live ReadBack() {
  Live live;
  // A field that the read fails to fill keeps this pattern and differs from the expected record.
  std::memset(&live, 0xEE, sizeof live);
  EXPECT_TRUE(ReadLiveRecords(&live.photos, &live.prefs));
  return live;
}

struct UpdateCase {
  std::string name;
  std::function<void(InputPhotos&, UserPrefs&)> update;  // applied to copies of the start
  std::function<void(InputPhotos&, UserPrefs&)> expect;   // expected change of the live copy
};

TEST(LiveUpdate, TakesOnlyKnownValues) {
  // Changes that the live copy takes as they are: each is the expected
  // change of its case and the whole update, or a part of it.
  const auto hairKnown = [](InputPhotos&, UserPrefs& p) {
    p.hairCode = 2701;
    p.hairColourChoice = 3;
    p.hairRed = 1;
    p.hairGreen = 2;
    p.hairBlue = 3;
  };
  const auto specsKnown = [](InputPhotos&, UserPrefs& p) {
    p.specsCode = 9201;
    p.specsColourChoice = 0;
  };
  const auto sideArrives = [](InputPhotos& ph, UserPrefs&) {
    ph.sideKind = ZEP_PHOTO_RAW;
    ph.sideData = kLateBytes;
    ph.sideSize = 12;
    ph.sideWidth = 2;
    ph.sideHeight = 2;
  };
  const auto sideWithdrawn = [](InputPhotos& ph, UserPrefs&) {
    ph.sideKind = 0;
    ph.sideData = nullptr;
    ph.sideSize = 0;
  };
  // Code 2 means unknown for sexCode and ageCode, code 1 for hairCode and specsCode. An unknown
  // code leaves the live field alone, and for hair and specs also the choice and colours that go
  // with it.
  const UpdateCase cases[] = {
      {"sex not yet known, age 1: only the age changes",
       [](InputPhotos&, UserPrefs& p) { p.sexCode = 2; p.ageCode = 0; },
       [](InputPhotos&, UserPrefs& p) { p.ageCode = 0; }},
      {"age not yet known, sex 0",
       [](InputPhotos&, UserPrefs& p) { p.ageCode = 2; p.sexCode = 0; },
       [](InputPhotos&, UserPrefs& p) { p.sexCode = 0; }},
      {"hair not yet known keeps choice and colour bytes",
       [](InputPhotos&, UserPrefs& p) {
         p.hairCode = 1;
         p.hairColourChoice = 3;
         p.hairRed = p.hairGreen = p.hairBlue = 99;
       },
       [](InputPhotos&, UserPrefs&) {}},
      {"hair known takes code, choice and colour bytes", hairKnown, hairKnown},
      {"specs not yet known keeps the colour choice",
       [](InputPhotos&, UserPrefs& p) { p.specsCode = 1; p.specsColourChoice = 0; },
       [](InputPhotos&, UserPrefs&) {}},
      {"specs known takes code and choice", specsKnown, specsKnown},
      {"side kind 4 changes no photo field",
       [](InputPhotos& ph, UserPrefs&) {
         ph.sideKind = ZEP_PHOTO_LATER;
         ph.sideData = kLateBytes;
         ph.sideWidth = 640;
       },
       [](InputPhotos&, UserPrefs&) {}},
      {"side photo arrives: kind, data, size, width, height, nothing else",
       [=](InputPhotos& ph, UserPrefs& p) {
         sideArrives(ph, p);
         // None of these three belongs to an arriving side photo. The expected change is
         // sideArrives alone, so any of them reaching the live copy fails the case.
         ph.sidePoints[0].x = 99;
         ph.frontData = kLateBytes;
         ph.frontWidth = 77;
       },
       sideArrives},
      {"side photo withdrawn with kind 0", sideWithdrawn, sideWithdrawn},
  };
  for (const UpdateCase& c : cases) {
    // Each case sets the live copies anew, so no change carries over from the case before.
    const StartRecords start;
    SetLiveRecords(start.photos, start.prefs);
    InputPhotos photos = start.photos;
    UserPrefs prefs = start.prefs;
    c.update(photos, prefs);
    EXPECT_EQ(QVZEP_LiveUpdate(&photos, &prefs), 0) << c.name;

    // Built from the start, not from the update, so a field that expect does not touch must still
    // hold its start value.
    Live expected{start.photos, start.prefs};
    c.expect(expected.photos, expected.prefs);
    const Live live = ReadBack();
    EXPECT_EQ(std::memcmp(&live.photos, &expected.photos, sizeof(InputPhotos)), 0) << c.name;
    EXPECT_EQ(std::memcmp(&live.prefs, &expected.prefs, sizeof(UserPrefs)), 0) << c.name;
  }
}

TEST(LiveUpdate, NullRecordsAreSkipped) {
  const StartRecords start;
  SetLiveRecords(start.photos, start.prefs);
  UserPrefs prefs = start.prefs;
  prefs.sexCode = 0;
  EXPECT_EQ(QVZEP_LiveUpdate(nullptr, &prefs), 0);
  EXPECT_EQ(QVZEP_LiveUpdate(nullptr, nullptr), 0);
  const Live live = ReadBack();
  EXPECT_EQ(live.prefs.sexCode, 0);
  EXPECT_EQ(live.photos.sideKind, ZEP_PHOTO_LATER);
  // A call that has nothing to copy must not leave the busy marker raised either.
  EXPECT_EQ(LiveUpdateBusy.load(), 0);
}

TEST(LiveRecords, MarkedUnknownUntilUpdated) {
  const StartRecords start;
  SetLiveRecords(start.photos, start.prefs);
  MarkLiveRecordsUnknown();
  Live live = ReadBack();
  // These are the codes that an update ignores, so a read before the first update gets unknown
  // values and not those of the start.
  EXPECT_EQ(live.prefs.sexCode, 2);
  EXPECT_EQ(live.prefs.ageCode, 2);
  EXPECT_EQ(live.prefs.hairCode, 1);
  EXPECT_EQ(live.prefs.specsCode, 1);
  EXPECT_EQ(live.photos.sideKind, ZEP_PHOTO_LATER);
  EXPECT_EQ(live.photos.sideData, nullptr);
  EXPECT_EQ(live.photos.frontData, nullptr);

  UserPrefs update = start.prefs;
  update.sexCode = 2;  // still unknown
  update.ageCode = 0;
  QVZEP_LiveUpdate(nullptr, &update);
  live = ReadBack();
  EXPECT_EQ(live.prefs.sexCode, 2);
  EXPECT_EQ(live.prefs.ageCode, 0);
}

TEST(ReadLiveRecords, WithAnErrorCodeCopiesNothing) {
  const StartRecords start;
  SetLiveRecords(start.photos, start.prefs);
  InternalErrorCode = ZEP_ERR_TEMPLATE_FILE;
  RequestInterrupt();  // not turned into 49 either: the job already failed
  UserPrefs prefs;
  std::memset(&prefs, 0x5A, sizeof prefs);
  // The result is true although nothing is copied, so it does not tell the caller whether the
  // record was filled.
  EXPECT_TRUE(ReadLiveRecords(nullptr, &prefs));
  EXPECT_EQ(prefs.sexCode, 0x5A5A5A5A);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_TEMPLATE_FILE);
}

TEST(ReadLiveRecords, InterruptRaises49AfterTheCopy) {
  const StartRecords start;
  SetLiveRecords(start.photos, start.prefs);
  RequestInterrupt();
  // Gives the message some text, so that the empty string found afterwards proves it was cleared.
  std::memset(ErrorMessageBuffer, 'x', 4);
  UserPrefs prefs;
  std::memset(&prefs, 0, sizeof prefs);
  int thrown = -1;
  try {
    ReadLiveRecords(nullptr, &prefs);
  } catch (CoreException e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, 49);
  EXPECT_EQ(InternalErrorCode, 49);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  EXPECT_EQ(prefs.hairCode, 100);  // copied before the throw
  // The throw leaves the read early, and the busy marker has to be down by then.
  EXPECT_EQ(LiveUpdateBusy.load(), 0);
}

}  // namespace
