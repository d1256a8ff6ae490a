/*
 * Decides whether a profile faces the side its view kind names, and changes it to the other side
 * in one of two ways. Swapping labels copies the eye and ear points to the other side's tags and
 * leaves coordinates and pixels alone; mirroring reflects both the points and the photo. All of it
 * works on the guide points and view kind stored in the photo record, and the view kind is changed
 * only after the points have been handled.
 */
#include "location/side_orientation.h"

#include <algorithm>
#include <vector>

#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

struct GuidePoint4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  bool set = false;
};

// A point that is not in the set comes back as zeros with set false, so callers that must tell it
// from a real point at 0 have to look at the flag.
GuidePoint4 ReadGuidePoint(const ZEPPhotoInfo& photo, uint32_t id) {
  GuidePoint4 p;
  float x;
  float y;
  float z;
  float w;
  if (photo.fundPoints.getPoint(id, &x, &y, &z, &w)) {
    p.x = x;
    p.y = y;
    p.z = z;
    p.w = w;
    p.set = true;
  }
  return p;
}

// Copies the x and y of one guide point to another id (z 0, w 1).
void CopyGuidePoint(ZEPPhotoInfo& photo, uint32_t from, uint32_t to) {
  const GuidePoint4 p = ReadGuidePoint(photo, from);
  // When the source is missing, whatever the target id already holds stays in place.
  if (p.set) photo.fundPoints.setPoint(to, p.x, p.y, 0.0f, 1.0f);
}

}  // namespace

bool CheckSideOrientation(const ZEPPhotoInfo& photo) {
  const float chinX = ReadGuidePoint(photo, MakeTag("S9  ")).x;
  if (photo.viewKind == kViewRightProfile) {
    return chinX > ReadGuidePoint(photo, MakeTag("EAR1")).x;
  }
  if (photo.viewKind == kViewLeftProfile) {
    return ReadGuidePoint(photo, MakeTag("EAL1")).x > chinX;
  }
  return true;
}

void SwapSideLabels(ZEPPhotoInfo& photo) {
  if (photo.viewKind == kViewRightProfile || photo.viewKind == 3) {
    CopyGuidePoint(photo, MakeTag("EYR3"), MakeTag("EYL3"));
    CopyGuidePoint(photo, MakeTag("EAR1"), MakeTag("EAL1"));
    photo.viewKind = kViewLeftProfile;
  } else {
    CopyGuidePoint(photo, MakeTag("EYL3"), MakeTag("EYR3"));
    CopyGuidePoint(photo, MakeTag("EAL1"), MakeTag("EAR1"));
    photo.viewKind = kViewRightProfile;
  }
}

void MirrorPhotoPoints(ZEPPhotoInfo& photo) {
  const double pivot = static_cast<double>(static_cast<float>(photo.photo.width - 1));
  // Pixel centres run from 0 to width - 1, so in a photo 640 wide x = 100 becomes 539 and x = 0
  // becomes 639. Applying it twice leads back to the start, apart from rounding.
  const auto mirrored = [pivot](float x) { return static_cast<float>(pivot - x); };
  const struct {
    uint32_t from;
    uint32_t to;
    bool ownDepth;  // keep z and w, else z 0 and w 1
  } moves[] = {
      {MakeTag("EYL3"), MakeTag("EYR3"), false}, {MakeTag("EAL1"), MakeTag("EAR1"), false},
      {MakeTag("S8  "), MakeTag("S8  "), true},  {MakeTag("FB  "), MakeTag("FB  "), true},
      {MakeTag("S9  "), MakeTag("S9  "), true},  {MakeTag("FT  "), MakeTag("FT  "), true},
      {MakeTag("S3  "), MakeTag("S3  "), true},
  };
  // All seven are read before any is written.
  GuidePoint4 points[7];
  for (int i = 0; i < 7; ++i) points[i] = ReadGuidePoint(photo, moves[i].from);
  for (int i = 0; i < 7; ++i) {
    const GuidePoint4& p = points[i];
    if (!p.set) continue;
    photo.fundPoints.setPoint(moves[i].to, mirrored(p.x), p.y, moves[i].ownDepth ? p.z : 0.0f,
                              moves[i].ownDepth ? p.w : 1.0f);
  }
}

void MirrorPhotoImage(ZEPPhotoInfo& photo) {
  QV_Bitmap& bitmap = photo.photo;
  if (bitmap.data == nullptr) return;
  const size_t rowBytes = bitmap.RowBytes();
  // A separate row is needed because reversing in place from one end would overwrite pixels still
  // to be read. Bytes of a row beyond the last pixel are written back as zero.
  std::vector<uint8_t> row(rowBytes);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* stored = bitmap.data + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < bitmap.width; ++x) {
      // Moves whole pixels of 3 bytes, keeping the byte order within each: in a row of 4 pixels,
      // target 0 takes stored pixel 3.
      std::copy(stored + static_cast<size_t>(bitmap.width - 1 - x) * 3,
                stored + static_cast<size_t>(bitmap.width - x) * 3, row.data() + static_cast<size_t>(x) * 3);
    }
    std::copy(row.begin(), row.end(), stored);
  }
}

void MirrorLeftSideToRight(ZEPPhotoSet& photoSet, ZEPErrorLog*) {
  if (photoSet[kViewLeftProfile] == nullptr) return;
  // The record leaves the left slot before it enters the right one, so the two slots do not both
  // hold it. The pointer stays in use afterwards for the mirroring.
  ZEPPhotoInfo* profile = photoSet.Take(kViewLeftProfile);
  photoSet.Replace(kViewRightProfile, profile);
  MirrorPhotoPoints(*profile);
  MirrorPhotoImage(*profile);
  profile->viewKind = kViewRightProfile;
}
