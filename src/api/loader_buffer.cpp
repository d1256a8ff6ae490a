#include "api/loader_buffer.h"

#include <initializer_list>
#include <new>

#include "foundation/error_model.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "location/side_orientation.h"
#include "scenegraph/tag.h"

namespace {

const uint32_t kFundCollection = MakeTag("FUND");

ZEPPhotoInfo* NewPhotoRecord(uint8_t viewKind) {
  ZEPPhotoInfo* record = new ZEPPhotoInfo();
  // Out of memory sets no internal code: the job ends with result 21.
  if (record == nullptr) throw std::bad_alloc();
  record->viewKind = viewKind;
  record->present = 1;
  record->fundPoints.setCollection(kFundCollection);
  return record;
}

// Enters the first `count` entries of a point block into the record's
// "FUND" set as pixels (z 0, w 1), each code through the block's map.
void EnterGuidePoints(ZEPPhotoInfo& record, const KOBPointBlock& block,
                      uint32_t (*map)(int32_t)) {
  const int count = block.count();
  for (int i = 0; i < count; ++i) {
    const KOBPointEntry entry = block.entry(i);
    record.fundPoints.setPoint(map(entry.code), static_cast<float>(entry.x),
                               static_cast<float>(entry.y), 0.0f, 1.0f);
  }
}

// The record's bitmap moves into the photo; a 1 x 1 bitmap stays behind.
void MoveBitmap(QV_Bitmap& from, ZEPPhotoInfo& record) {
  record.photo.Swap(from);
  from.Resize(1, 1);
}

bool FacesRight(const ZEPPhotoSet& set, int slot) {
  return set[slot] == nullptr || CheckSideOrientation(*set[slot]);
}

}  // namespace

void ZEPLoaderBuffer::LoadPhotoSet(KOB& record, ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  const bool automatic = (record.record.flags() & KOBRecord::kFlagAutomaticLocation) != 0;

  // Every later stage works on the front photo: without one the job ends here.
  if (!record.HasPhoto(true)) RaiseError(ZEP_ERR_FRONT_PHOTO);
  ZEPPhotoInfo* front = NewPhotoRecord(kViewFront);
  photoSet.Replace(kViewFront, front);
  const uint32_t photoColour = record.record.photoColour();
  front->colourBytes[0] = static_cast<uint8_t>(photoColour >> 16);
  front->colourBytes[1] = static_cast<uint8_t>(photoColour >> 8);
  front->colourBytes[2] = static_cast<uint8_t>(photoColour);

  if (automatic) {
    if (record.IsSidePhotoPending() || record.HasPhoto(false)) {
      photoSet.Replace(kViewRightProfile, NewPhotoRecord(kViewRightProfile));
    }
  } else {
    if (record.record.block(KOBBlock::Side).count() > 0) {
      photoSet.Replace(kViewLeftProfile, NewPhotoRecord(kViewLeftProfile));
    }
    if (record.record.block(KOBBlock::SecondSide).count() > 0) {
      photoSet.Replace(kViewRightProfile, NewPhotoRecord(kViewRightProfile));
    }
    EnterGuidePoints(*front, record.record.block(KOBBlock::Front), &MapFrontPointCode);
    if (photoSet[kViewRightProfile] != nullptr) {
      EnterGuidePoints(*photoSet[kViewRightProfile], record.record.block(KOBBlock::SecondSide),
                       &MapSecondSidePointCode);
    }
    if (photoSet[kViewLeftProfile] != nullptr) {
      EnterGuidePoints(*photoSet[kViewLeftProfile], record.record.block(KOBBlock::Side),
                       &MapSidePointCode);
    }
  }

  // The bitmaps: the front photo, and the side photo for the first profile
  // slot that takes it.
  MoveBitmap(record.frontBitmap, *front);
  if (photoSet[kViewLeftProfile] != nullptr) {
    MoveBitmap(record.sideBitmap, *photoSet[kViewLeftProfile]);
  }
  if (photoSet[kViewRightProfile] != nullptr) {
    MoveBitmap(record.sideBitmap, *photoSet[kViewRightProfile]);
  }
  if (automatic) return;

  for (int slot : {kViewFront, kViewRightProfile, kViewLeftProfile}) {
    ZEPPhotoInfo* photo = photoSet[slot];
    if (photo != nullptr) photo->PixelFPsToUnit(photo->guidePoints, photo->fundPoints);
  }

  // Orientation repair: a profile that faces the wrong way is relabelled as
  // the other side and takes the other slot.
  const bool leftRight = FacesRight(photoSet, kViewLeftProfile);
  const bool rightRight = FacesRight(photoSet, kViewRightProfile);
  if (!leftRight && rightRight) {
    ZEPPhotoInfo* profile = photoSet.Take(kViewLeftProfile);
    SwapSideLabels(*profile);
    photoSet.Replace(kViewRightProfile, profile);
  } else if (leftRight && !rightRight) {
    ZEPPhotoInfo* profile = photoSet.Take(kViewRightProfile);
    SwapSideLabels(*profile);
    photoSet.Replace(kViewLeftProfile, profile);
  } else if (!leftRight && !rightRight) {
    photoSet.SwapSlots(kViewLeftProfile, kViewRightProfile);
    SwapSideLabels(*photoSet[kViewLeftProfile]);
    SwapSideLabels(*photoSet[kViewRightProfile]);
  }

  MirrorLeftSideToRight(photoSet, log);
}

void ZEPLoaderBuffer::ApplyCustomHairColour(KOB& record, ZEPPhotoSet& photoSet) {
  if (record.AreAccessoriesPending()) return;
  ZEPPhotoInfo* front = photoSet[kViewFront];
  const uint32_t hairCode = record.record.hairCode();
  float colour[3] = {-1.0f, -1.0f, -1.0f};
  if ((hairCode & KOBRecord::kCustomHairColourBit) != 0) {
    const uint32_t rgb = record.GetHairColour();
    colour[0] = static_cast<float>(rgb & 0xFF);
    colour[1] = static_cast<float>((rgb >> 8) & 0xFF);
    colour[2] = static_cast<float>((rgb >> 16) & 0xFF);
    record.record.setHairCode(hairCode & ~KOBRecord::kCustomHairColourBit);
  }
  if (front == nullptr) return;
  for (int i = 0; i < 3; ++i) front->colourValues[9 + i] = colour[i];
}
