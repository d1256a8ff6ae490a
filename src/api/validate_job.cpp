/*
 * Checks the host's preference and photo records field by field and reduces the outcome to one API
 * result. The small predicates hold the accepted codes, and ValidateJob applies them without
 * changing either record.
 */
#include "api/validate_job.h"

namespace {

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

bool IsAcceptedFrontPointCode(int32_t code) {
  // 13306 lies between the two ranges and is refused.
  return code == 0 || InRange(code, 13301, 13305) || InRange(code, 13307, 13310);
}

bool IsAcceptedSidePointCode(int32_t code) {
  return code == 0 || InRange(code, 18301, 18305) || code == 18308 || code == 18309;
}

bool IsAcceptedHairCode(int32_t code) {
  return code == 1 || code == 100 || code == 201 || code == 202 || code == 400 ||
         code == 401 || InRange(code, 405, 410) || code == 2701 || code == 2702 ||
         InRange(code, 2900, 2910);
}

bool IsAcceptedSpecsCode(int32_t code) {
  return code == 1 || code == 9100 || InRange(code, 9201, 9212) || InRange(code, 11201, 11212);
}

int ValidateJob(const UserPrefs* prefs, const InputPhotos* photos) {
  if (prefs == nullptr) return ZEP_RESULT_NO_PREFS;
  if (photos == nullptr) return ZEP_RESULT_PHOTO_KIND;

  // A failing check overwrites the result instead of returning, so the order of the checks is
  // their priority: with all else valid, a bad hair code together with null front data gives
  // ZEP_RESULT_FRONT_PHOTO.
  int result = ZEP_RESULT_OK;
  if (!IsAcceptedHairCode(prefs->hairCode)) result = ZEP_RESULT_HAIR_CODE;
  if (!InRange(prefs->hairColourChoice, -2, 3)) result = ZEP_RESULT_HAIR_COLOUR;
  if (!IsAcceptedSpecsCode(prefs->specsCode)) result = ZEP_RESULT_SPECS_CODE;
  if (!InRange(prefs->specsColourChoice, -1, 2)) result = ZEP_RESULT_SPECS_COLOUR;
  for (const GuidePoint& point : photos->frontPoints) {
    if (!IsAcceptedFrontPointCode(point.code)) result = ZEP_RESULT_FRONT_POINT_CODE;
  }
  if (photos->frontData == nullptr) result = ZEP_RESULT_FRONT_PHOTO;
  if (!InRange(photos->frontKind, ZEP_PHOTO_RAW, ZEP_PHOTO_LATER)) result = ZEP_RESULT_PHOTO_KIND;
  // Without side data the side points and side kind are not looked at, and the result so far
  // stands.
  if (photos->sideData == nullptr) return result;

  for (const GuidePoint& point : photos->sidePoints) {
    if (!IsAcceptedSidePointCode(point.code)) result = ZEP_RESULT_SIDE_POINT_CODE;
  }
  if (!InRange(photos->sideKind, ZEP_PHOTO_RAW, ZEP_PHOTO_LATER)) result = ZEP_RESULT_PHOTO_KIND;
  return result;
}
