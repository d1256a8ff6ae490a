// Fitting a glasses model (the group "SGEO") to the morphed head: the whole
// model is scaled to the head's ear-to-ear width, the nose pads, rims and
// lenses of each side move onto the head's nose-pad points, each arm moves
// to the ear point and turns to meet its hinge, and the bridge stretches
// between the new pad positions. Positions are world positions of the
// points of the sets "SFPH" (on the head: "SP01" right ear, "SP02" left
// ear, "SP03" right nose pad, "SP04" left nose pad) and "SFPS" (on the
// glasses: "SP01"/"SP02" right/left arm point, "SP03"/"SP04" right/left
// bridge end, "SP05"/"SP06" right/left pad, "SP07"/"SP08" right/left
// hinge), and world origins and matrices of the named groups of the model.
#pragma once

#include "foundation/small_block_pool.h"
#include "scenegraph/vector3.h"

class QVSG_SCENEGRAPH;

// H0 to H3: "SFPH" "SP01" to "SP04".
class SpecsHeadPoints : public PoolObject {
 public:
  QVSG_VECTOR3 h[4];
};

// S0 to S7: "SFPS" "SP01" to "SP08".
class SpecsPoints : public PoolObject {
 public:
  QVSG_VECTOR3 s[8];
};

// The whole fit. True when it was done. False, with nothing changed, when
// the model or head lacks one of the two point sets, one of the twelve
// points, or one of the groups "SGEO", "BRID", "NPL ", "RIML", "LNFL",
// "LNBL", "ARML", "NPR ", "RIMR", "LNFR", "LNBR", "ARMR" (or one of them
// is not reachable from the root), and when the ear-to-ear, hinge-to-hinge
// or bridge width in world x is below 1e-6.
bool FitSpecsToHead(QVSG_SCENEGRAPH& graph);

// The world positions of the twelve points, read between a location walk
// and its clean-up walk. A point that is missing leaves its entry as it
// was; true when all twelve were read.
bool GetSpecsFittingPoints(QVSG_SCENEGRAPH& graph, SpecsHeadPoints& head, SpecsPoints& specs);

// The steps of the fit after the scaling, with the points read after it;
// the groups must exist (FitSpecsToHead checks them).
void FitSpecsLeft(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs);
void FitSpecsRight(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs);
// Moves the bridge ends with their pads and stretches the bridge in x only;
// a bridge narrower than 1e-6 is moved but not stretched.
void FitSpecsBridge(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs);
