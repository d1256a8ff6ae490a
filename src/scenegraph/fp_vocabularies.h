// The constant tables behind the feature-point collections: each
// vocabulary's point ids in index order, the mirror partner of each point
// and, for "FUND", the named curves with their point lists.
//
// Quirks of the "FUND" curve lists, kept as they are: RNST names S165 and
// LNST S125, and SMSK names NR and NL; none of the four is a point id of the
// vocabulary. MASK and CMSK are closed (the first id repeats at the end).
#pragma once

#include <cstdint>

// The points of one curve.
struct QVFPCURVE {
  int32_t count;
  const uint32_t* points;  // constant table, not owned
};

struct QVFPVOCABULARY {
  uint32_t type;
  int32_t numPoints;
  const uint32_t* pointIds;
  const uint32_t* mirrorIds;
  int32_t numCurves;
  const uint32_t* curveIds;
  const uint32_t* mirrorCurveIds;
  const QVFPCURVE* curvePoints;
};

// The vocabulary of type "PIR0", "SCA0", "SPC0", "MP40", "LAND" or "FUND";
// null for any other type.
const QVFPVOCABULARY* FindFpVocabulary(uint32_t type);
