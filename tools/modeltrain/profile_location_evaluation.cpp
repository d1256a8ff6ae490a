/*
 * Scores a profile locator against a synthetic picture whose true points are known. The photo is
 * padded and located, and each flagged level's two points are brought back to photo pixels by
 * subtracting the padding's origin before they are compared with the truth. The smallest errors
 * over the flagged levels are kept apart from those of the level whose scale suits the head. A run
 * without candidates still succeeds, and its error fields stay at -1.
 */
#include "modeltrain/profile_location_evaluation.h"

#include <cmath>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/int_power.h"
#include "foundation/job_state.h"
#include "location/face_locator.h"
#include "location/front_photo_helpers.h"
#include "modeltrain/side_photo.h"

namespace modeltrain {

namespace {

// Window rows of "S8  " and "FB  " (32 rows apart at level 0).
constexpr double kWindowRows = 32.0;

}  // namespace

bool EvaluateProfileLocation(ZEPFaceLocator& locator, uint64_t seed, ProfileLocationResult* result,
                             std::string* error) {
  *result = ProfileLocationResult();
  result->seed = seed;
  const SidePhoto photo(seed);
  double ax, ay, bx, by;
  if (!photo.Point("S8", &ax, &ay) || !photo.Point("FB", &bx, &by)) {
    *error = "a right profile without \"S8\" or \"FB\"";
    return false;
  }
  result->ds = std::hypot(bx - ax, by - ay);
  // The best vertical line for both points runs midway between them, leaving each half the
  // horizontal gap away: a gap of 10 with ds = 100 gives 0.05.
  result->lean = std::fabs(bx - ax) * 0.5 / result->ds;
  const double mx = (ax + bx) * 0.5;
  QV_Bitmap padded;
  PadPhoto(padded, photo.Photo());
  const PaddedPhotoOrigin origin = PaddedOrigin(photo.Photo());
  const double offsetX = origin.x;
  const double offsetY = origin.y;
  QVFloatVector levels[kProfileLevelVectors];
  uint8_t flags[kProfileLevelFlags] = {};
  int32_t first = 0, last = 0;
  ResetJobState();
  try {
    locator.LocateProfile(levels, padded, "", false, nullptr, &first, &last, flags);
  } catch (...) {
    *error = "the locator raised " + std::to_string(InternalErrorCode);
    return false;
  }
  result->first = first;
  result->last = last;
  // The level whose window scale is nearest the head's.
  const double scale = std::fabs(by - ay) / kWindowRows;
  double bestFit = 1e300;
  // `last` is the lower end of the level range and `first` the upper; the second condition keeps k
  // inside the flags array.
  for (int k = last; k <= first && k < kProfileLevelFlags; ++k) {
    if (flags[k] == 0 || levels[k].count != 4) continue;
    ++result->flagged;
    const float* v = levels[k].data;
    // A candidate holds x1, x2, y1, y2, so the upper point is v[0] with v[2] and the lower one
    // v[1] with v[3].
    const double ea = std::hypot(v[0] - offsetX - ax, v[2] - offsetY - ay);
    const double eb = std::hypot(v[1] - offsetX - bx, v[3] - offsetY - by);
    const double e = std::max(ea, eb) / result->ds;
    // The upright error keeps the true heights but puts both points at the middle x, which takes
    // the unavoidable lean out of the measure.
    const double ua = std::hypot(v[0] - offsetX - mx, v[2] - offsetY - ay);
    const double ub = std::hypot(v[1] - offsetX - mx, v[3] - offsetY - by);
    const double u = std::max(ua, ub) / result->ds;
    if (result->bestError < 0 || e < result->bestError) result->bestError = e;
    if (result->bestUpright < 0 || u < result->bestUpright) result->bestUpright = u;
    // The logarithm weighs too large and too small by the same factor alike. Points 64 rows apart
    // give scale 2, which level 3 fits best, since 1.26 cubed is about 2.0.
    const double fit = std::fabs(std::log(IntPower(1.26f, k) / scale));
    if (fit < bestFit) {
      bestFit = fit;
      result->bestLevel = k;
      result->bestLevelError = e;
      result->bestLevelUpright = u;
      result->topDx = (v[0] - offsetX - ax) / result->ds;
      result->topDy = (v[2] - offsetY - ay) / result->ds;
      result->bottomDx = (v[1] - offsetX - bx) / result->ds;
      result->bottomDy = (v[3] - offsetY - by) / result->ds;
    }
  }
  return true;
}

}  // namespace modeltrain
