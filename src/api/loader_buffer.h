// ZEPLoaderBuffer: turns the job record into the controller's photo set,
// one ZEPPhotoInfo per photo with its bitmap and, when guide points are
// given, its guide points as named "FUND" points; maps the host's point
// codes to feature-point tags; later hands a custom hair colour to the front
// photo record. The controller makes one on the stack for each use.
#pragma once

#include <cstdint>

class KOB;
class ZEPErrorLog;
class ZEPPhotoSet;

class ZEPLoaderBuffer {
 public:
  ZEPLoaderBuffer() = default;
  virtual ~ZEPLoaderBuffer() = default;

  // Makes the records of the photo set from the job record and moves the
  // record's bitmaps into them. With guide points given the set ends with
  // at most one profile, in slot [2], facing right. A job record without a
  // front photo raises ZEP_ERR_FRONT_PHOTO (10); an unknown point code
  // raises ZEP_ERR_POINT_CODE (3).
  void LoadPhotoSet(KOB& record, ZEPPhotoSet& photoSet, ZEPErrorLog* log);

  // Nothing while the accessories are pending. Otherwise the front record's
  // hair colour (colour values 10 to 12) := the custom colour of the record
  // when bit 31 of its hair code is set (the bit is then cleared), else -1.
  void ApplyCustomHairColour(KOB& record, ZEPPhotoSet& photoSet);

  // The host's numeric point codes as 4-character feature-point tags; any
  // code not in the map raises ZEP_ERR_POINT_CODE (3).
  static uint32_t MapFrontPointCode(int32_t code);
  static uint32_t MapSidePointCode(int32_t code);
  static uint32_t MapSecondSidePointCode(int32_t code);
};
