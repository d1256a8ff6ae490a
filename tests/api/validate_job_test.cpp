/*
 * Checks ValidateJob through its return code, where 0 means the job is accepted and other numbers
 * name the check that failed. The table test starts each case from a job that passes, applies one
 * small change and compares the code, so a mismatch points at that change. Cases with two faults
 * pin down which code is reported when several checks fail. A separate test covers null records,
 * which have no fields to change.
 */
#include "api/validate_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Shared by both photos, so their data pointers are non-null. Cases set a pointer to null but
// leave these bytes alone.
const uint8_t kBytes[4] = {1, 2, 3, 4};

// A job that passes every check: front and side photo with guide points.
struct ValidJob {
  InputPhotos photos;
  UserPrefs prefs;
  // The init calls run first, so the fields set afterwards stand on top of the initial records.
  // Only the first guide point of each photo gets a code; the others keep what the init call gave
  // them.
  ValidJob() {
    QVZEP_InitPhotos(&photos);
    QVZEP_InitUserPrefs(&prefs);
    photos.frontData = kBytes;
    photos.frontKind = ZEP_PHOTO_JPEG;
    photos.frontPoints[0].code = 13301;
    photos.sideData = kBytes;
    photos.sideKind = ZEP_PHOTO_BMP;
    photos.sidePoints[0].code = 18301;
  }
};

struct Case {
  std::string name;
  // Edits the passing job in place; an empty body leaves it valid.
  std::function<void(ValidJob&)> change;
  int expected;
};

// The code of a later check replaces that of an earlier one. Hair code 3 alone gives 13 and specs
// code 5 alone gives 15, while both together give 15.
TEST(ValidateJob, TableOfChecks) {
  const Case cases[] = {
      {"valid job", [](ValidJob&) {}, 0},
      {"all preferences not yet known",
       [](ValidJob& j) {
         // These codes stand for unknown preferences and must pass, unlike hair code 3 or specs
         // code 5.
         j.prefs.sexCode = 2;
         j.prefs.ageCode = 2;
         j.prefs.hairCode = 1;
         j.prefs.specsCode = 1;
       },
       0},
      {"hair code 3", [](ValidJob& j) { j.prefs.hairCode = 3; }, 13},
      {"hair code 2911", [](ValidJob& j) { j.prefs.hairCode = 2911; }, 13},
      {"hair code 404", [](ValidJob& j) { j.prefs.hairCode = 404; }, 13},
      {"hair codes at range edges",
       [](ValidJob& j) { j.prefs.hairCode = 2910; j.prefs.specsCode = 11212; }, 0},
      {"hair colour -3", [](ValidJob& j) { j.prefs.hairColourChoice = -3; }, 14},
      {"hair colour 4", [](ValidJob& j) { j.prefs.hairColourChoice = 4; }, 14},
      {"specs code 5", [](ValidJob& j) { j.prefs.specsCode = 5; }, 15},
      {"specs code 9200", [](ValidJob& j) { j.prefs.specsCode = 9200; }, 15},
      {"specs colour -2", [](ValidJob& j) { j.prefs.specsColourChoice = -2; }, 16},
      {"specs colour 3", [](ValidJob& j) { j.prefs.specsColourChoice = 3; }, 16},
      {"later check wins: hair 3 and specs 5",
       [](ValidJob& j) { j.prefs.hairCode = 3; j.prefs.specsCode = 5; }, 15},
      {"front code 13306", [](ValidJob& j) { j.photos.frontPoints[4].code = 13306; }, 10},
      {"front code 13311 in the last entry",
       [](ValidJob& j) { j.photos.frontPoints[8].code = 13311; }, 10},
      {"front code of the side list",
       [](ValidJob& j) { j.photos.frontPoints[1].code = 18301; }, 10},
      {"front data null", [](ValidJob& j) { j.photos.frontData = nullptr; }, 3},
      {"front kind 0", [](ValidJob& j) { j.photos.frontKind = 0; }, 9},
      {"front kind 5", [](ValidJob& j) { j.photos.frontKind = 5; }, 9},
      {"front kind 4 accepted", [](ValidJob& j) { j.photos.frontKind = 4; }, 0},
      {"front code then null data: data wins",
       [](ValidJob& j) { j.photos.frontPoints[0].code = 13306; j.photos.frontData = nullptr; }, 3},
      {"side code 18306", [](ValidJob& j) { j.photos.sidePoints[2].code = 18306; }, 11},
      {"side code 18307", [](ValidJob& j) { j.photos.sidePoints[6].code = 18307; }, 11},
      {"side codes 18308 and 18309",
       [](ValidJob& j) { j.photos.sidePoints[1].code = 18308; j.photos.sidePoints[2].code = 18309; },
       0},
      {"side kind 0", [](ValidJob& j) { j.photos.sideKind = 0; }, 9},
      {"side kind 5", [](ValidJob& j) { j.photos.sideKind = 5; }, 9},
      {"side kind 4 accepted", [](ValidJob& j) { j.photos.sideKind = 4; }, 0},
      {"side code then side kind: kind wins",
       [](ValidJob& j) { j.photos.sidePoints[0].code = 1; j.photos.sideKind = 0; }, 9},
      {"no side data: side fields are not looked at",
       [](ValidJob& j) {
         // Kind 9 and point code 5 would give 9 or 11 if they were read. The expected 0 shows that
         // null side data skips both checks.
         j.photos.sideData = nullptr;
         j.photos.sideKind = 9;
         j.photos.sidePoints[0].code = 5;
       },
       0},
      {"no side data keeps an earlier failure",
       [](ValidJob& j) { j.photos.sideData = nullptr; j.prefs.hairCode = 0; }, 13},
  };
  for (const Case& c : cases) {
    // A new job for each case keeps one change from leaking into the next.
    ValidJob job;
    c.change(job);
    EXPECT_EQ(ValidateJob(&job.prefs, &job.photos), c.expected) << c.name;
  }
}

// Null preferences are reported before null photos, so two nulls give 12. Null photos share code 9
// with an unsupported photo kind.
TEST(ValidateJob, NullRecordsReturnAtOnce) {
  ValidJob job;
  EXPECT_EQ(ValidateJob(nullptr, &job.photos), 12);
  EXPECT_EQ(ValidateJob(nullptr, nullptr), 12);
  EXPECT_EQ(ValidateJob(&job.prefs, nullptr), 9);
}

}  // namespace
