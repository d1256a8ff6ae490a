// The adjustments of a photo record's texture points before texturing.
#include <cmath>
#include <initializer_list>

#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

struct Point2 {
  float x;
  float y;
};

bool ReadXY(const QVSG_FPCOORDS& set, uint32_t id, Point2* p) {
  float z;
  float w;
  return set.getPoint(id, &p->x, &p->y, &z, &w);
}

// The mean of two set points, as they are in the set now.
bool Midpoint(const QVSG_FPCOORDS& set, uint32_t a, uint32_t b, Point2* centre) {
  Point2 pa;
  Point2 pb;
  if (!ReadXY(set, a, &pa) || !ReadXY(set, b, &pb)) return false;
  centre->x = (pa.x + pb.x) / 2.0f;
  centre->y = (pa.y + pb.y) / 2.0f;
  return true;
}

double Distance(Point2 a, Point2 b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The ear contour, 21 points: "RE1 " .. "RE21" or "LE1 " .. "LE21".
uint32_t EarContourId(bool right, int n) {
  char text[5] = {right ? 'R' : 'L', 'E', ' ', ' ', '\0'};
  if (n < 10) {
    text[2] = static_cast<char>('0' + n);
  } else {
    text[2] = static_cast<char>('0' + n / 10);
    text[3] = static_cast<char>('0' + n % 10);
  }
  return MakeTag(text);
}

// The set contour point nearest to p (the first of equal distances); false
// when no contour point is set.
bool NearestContourPoint(const QVSG_FPCOORDS& set, bool right, Point2 p, Point2* nearest) {
  double best = 1e20;
  bool found = false;
  for (int n = 1; n <= 21; ++n) {
    Point2 e;
    if (!ReadXY(set, EarContourId(right, n), &e)) continue;
    const double d = Distance(p, e);
    if (d < best) {
      best = d;
      *nearest = e;
      found = true;
    }
  }
  return found;
}

const uint32_t kS1 = MakeTag("S1  ");
const uint32_t kS2 = MakeTag("S2  ");
const uint32_t kS3 = MakeTag("S3  ");
const uint32_t kFT = MakeTag("FT  ");
const uint32_t kFB = MakeTag("FB  ");

}  // namespace

void ZEPPhotoInfo::CopyMirroredProfile(const QVSG_FPCOORDS& otherTexturePoints) {
  for (uint32_t id : {kS1, kS2, kS3}) {
    float x;
    float y;
    float z;
    float w;
    if (!otherTexturePoints.getPoint(id, &x, &y, &z, &w)) continue;
    float ownX;
    float ownY;
    float ownZ = 0.0f;
    float ownW = 0.0f;
    texturePoints.getPoint(id, &ownX, &ownY, &ownZ, &ownW);
    texturePoints.setPoint(id, 1.0f - x, y, ownZ, ownW);
  }
}

void ZEPPhotoInfo::AdjustTextureFPs(QVSG_FPCOORDS& set) {
  Point2 c;
  if (viewKind == kViewFront) {
    Point2 ft;
    Point2 fb;
    if (!ReadXY(set, kFT, &ft) || !ReadXY(set, kFB, &fb)) return;
    // The weights add up to 0.99.
    c.x = static_cast<float>(0.66 * ft.x + 0.33 * fb.x);
    c.y = static_cast<float>(0.66 * ft.y + 0.33 * fb.y);
    for (uint32_t id : {kFT, MakeTag("FR5 "), MakeTag("FL5 ")}) {
      MovePointToward(set, c.x, c.y, id, 0.05f);
    }
    return;
  }
  if (viewKind != kViewLeftProfile && viewKind != kViewRightProfile) return;
  const bool right = viewKind == kViewRightProfile;

  // 1. The profile points before the adjustment.
  float saved[3][2] = {};
  bool savedSet[3] = {};
  const uint32_t profileIds[3] = {kS1, kS2, kS3};
  for (int k = 0; k < 3; ++k) {
    Point2 p;
    savedSet[k] = ReadXY(set, profileIds[k], &p);
    if (savedSet[k]) {
      saved[k][0] = p.x;
      saved[k][1] = p.y;
    }
  }
  const auto move = [&](std::initializer_list<uint32_t> ids, float t) {
    for (uint32_t id : ids) MovePointToward(set, c.x, c.y, id, t);
  };

  // 2. The forehead and nose line toward the middle of the nose and the brow.
  if (Midpoint(set, MakeTag("DN37"), MakeTag("S4  "), &c)) {
    move({MakeTag("S304"), MakeTag("S306"), MakeTag("S4  "), MakeTag("S401"), MakeTag("S402")},
         0.3f);
    move({kS3, kFT}, 0.1f);
  }
  // 3. The throat.
  if (Midpoint(set, kS1, MakeTag("DN45"), &c)) {
    move({MakeTag("DN45"), MakeTag("DN46"), MakeTag("ADAM")}, 0.3f);
  }
  // 4. The chin, toward the saved "S3  " and the chin point.
  Point2 chin;
  const bool haveChin = ReadXY(set, MakeTag("DCHN"), &chin);
  if (savedSet[2] && haveChin) {
    c.x = (saved[2][0] + chin.x) / 2.0f;
    c.y = (saved[2][1] + chin.y) / 2.0f;
    move({MakeTag("DN42"), MakeTag("DCHN")}, 0.2f);
  }
  // 5. The jaw line toward the middle of the jaw and the ear.
  if (Midpoint(set, kFB, right ? MakeTag("EAR1") : MakeTag("EAL1"), &c)) {
    move({MakeTag("DN37"), MakeTag("CHPT"), MakeTag("DN36"), kFB, MakeTag("DN34"),
          MakeTag("DN35"), right ? MakeTag("FR1 ") : MakeTag("FL1 ")},
         0.1f);
  }
  // 6. The top of the head toward the moved "DN36" and the chin point as
  //    read in step 4.
  Point2 dn36;
  if (haveChin && ReadXY(set, MakeTag("DN36"), &dn36)) {
    c.x = (dn36.x + chin.x) / 2.0f;
    c.y = (dn36.y + chin.y) / 2.0f;
    MovePointToward(set, c.x, c.y, kS1, 0.2f);
    MovePointToward(set, c.x, c.y, MakeTag("S102"), 0.175f);
    MovePointToward(set, c.x, c.y, MakeTag("S104"), 0.15f);
    MovePointToward(set, c.x, c.y, MakeTag("S106"), 0.125f);
    MovePointToward(set, c.x, c.y, kS2, 0.1f);
  }
  // 7.
  PushPointsOffEar(set, saved, savedSet);
}

void ZEPPhotoInfo::PushPointsOffEar(QVSG_FPCOORDS& set, const float saved[3][2],
                                    const bool savedSet[3]) {
  const bool right = viewKind == kViewRightProfile;
  Point2 ft;
  Point2 fb;
  Point2 reference;
  if (!ReadXY(set, kFT, &ft) || !ReadXY(set, kFB, &fb) ||
      !ReadXY(set, right ? MakeTag("RE26") : MakeTag("LE26"), &reference)) {
    return;
  }
  const double margin = 0.05 * Distance(ft, fb);
  const uint32_t ids[3] = {kS1, kS2, kS3};

  // The contour points nearest to the saved and to the current points, all
  // found before any point moves.
  Point2 current[3];
  bool currentSet[3];
  Point2 nearSaved[3];
  Point2 nearCurrent[3];
  bool haveNearSaved[3];
  bool haveNearCurrent[3];
  for (int k = 0; k < 3; ++k) {
    currentSet[k] = ReadXY(set, ids[k], &current[k]);
    const Point2 o{saved[k][0], saved[k][1]};
    haveNearSaved[k] = savedSet[k] && NearestContourPoint(set, right, o, &nearSaved[k]);
    haveNearCurrent[k] = currentSet[k] && NearestContourPoint(set, right, current[k], &nearCurrent[k]);
  }

  for (int k = 0; k < 3; ++k) {
    if (!currentSet[k]) continue;
    const Point2 o{saved[k][0], saved[k][1]};
    const Point2* edge = nullptr;
    if (haveNearSaved[k] &&
        Distance(o, reference) < margin + Distance(nearSaved[k], reference)) {
      edge = &nearSaved[k];
    } else if (haveNearCurrent[k] &&
               Distance(current[k], reference) < margin + Distance(nearCurrent[k], reference)) {
      edge = &nearCurrent[k];
    }
    if (edge == nullptr) continue;
    earAdjusted = 1;
    const double length = Distance(*edge, reference);
    if (length == 0.0) continue;
    float x;
    float y;
    float z;
    float w;
    set.getPoint(ids[k], &x, &y, &z, &w);
    const double scale = margin / length;
    set.setPoint(ids[k], static_cast<float>(edge->x + scale * (edge->x - reference.x)),
                 static_cast<float>(edge->y + scale * (edge->y - reference.y)), z, w);
  }
}
