// ZEPFPDeriver: derives the texture feature points of each photo from its
// analysed points after the reconstruction. The vision controller sets the
// three switches, then derives the front, the right and the left profile.
#pragma once

#include "foundation/small_block_pool.h"

class ZEPPhotoInfo;

class ZEPFPDeriver : public PoolObject {
 public:
  ZEPFPDeriver() = default;
  ZEPFPDeriver(const ZEPFPDeriver&) = delete;
  ZEPFPDeriver& operator=(const ZEPFPDeriver&) = delete;

  void SetUsePhotoAxis(bool value) { usePhotoAxis = value; }
  void SetAutomatic(bool value) { automatic = value; }
  void SetHeadVariant(bool value) { headVariant = value; }
  bool UsesPhotoAxis() const { return usePhotoAxis; }
  bool IsAutomatic() const { return automatic; }
  bool IsHeadVariant() const { return headVariant; }

  // Fill the photo's two texture point sets (unit and pixel coordinates).
  void DeriveFront(ZEPPhotoInfo& front);
  void DeriveRight(ZEPPhotoInfo& rightProfile);
  void DeriveLeft(ZEPPhotoInfo& leftProfile);

 private:
  bool usePhotoAxis = false;
  bool automatic = false;
  bool headVariant = false;
};
