// ZEPFPDeriver: derives the texture feature points of each photo from its
// analysed points after the reconstruction. The vision controller sets the
// three switches, then derives the front, the right and the left profile.
//
// Each derivation walks a fixed list of named points for its kind of view:
// most are copied unchanged from the analysed sets (unit and pixel) into the
// texture sets, a few are moved by small fixed amounts in the unit set only
// (the pixel copy stays at the analysed position). Points outside the lists
// stay unset in the texture sets. A move whose reference point is not set,
// or an axis move when "FT  " and "FB  " coincide or are missing, falls back
// to the plain copy.
#pragma once

#include <cstdint>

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
  enum class Move { kPullToAxis, kScaleAlongAxis, kRaisedFB, kTowardsS9, kTowardsFB, kTurnedToDN45 };

  // Unit axis from "FB  " to "FT  " of the photo's analysed unit points;
  // no axis when either is unset or they coincide.
  void SetFaceAxis(const ZEPPhotoInfo& photo);
  void PullTowardsAxis(float& x, float& y, float factor) const;
  void ScaleAlongAxis(float& x, float& y, float factor) const;

  void CopyPoint(ZEPPhotoInfo& photo, uint32_t id) const;
  // The moved copy: the pixel point unmoved, the unit point moved; the
  // plain copy when the move's condition fails or its reference is unset.
  void CopyMoved(ZEPPhotoInfo& photo, uint32_t id, Move move, float factor = 0.0f) const;
  bool MoveApplies(Move move) const;
  bool MovePosition(const ZEPPhotoInfo& photo, Move move, float factor, float& x, float& y) const;

  void DeriveFrontCurvePoints(ZEPPhotoInfo& photo) const;
  void DeriveFrontNamedPoints(ZEPPhotoInfo& photo) const;
  // The right and left lists, side letters chosen by `right`.
  void DeriveProfileCurvePoints(ZEPPhotoInfo& photo, bool right) const;
  void DeriveProfileNamedPoints(ZEPPhotoInfo& photo, bool right) const;

  bool usePhotoAxis = false;
  bool automatic = false;
  bool headVariant = false;
  bool axisValid = false;
  float faceAxis[2] = {0.0f, 0.0f};
  float faceAxisOrigin[2] = {0.0f, 0.0f};
};
