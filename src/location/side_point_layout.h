// The layout test of the seven side guide points (normalised frame) that
// the automatic full analysis runs before any search: the ear behind the
// chin, the top of the head above and behind the eye, and so on, each with
// a margin of one pixel.
#pragma once

#include "location/side_guide_points.h"

// Returns when the layout is possible, else raises ZEP_ERR_SIDE_LAYOUT.
// Non-finite points fail the test.
void CheckPointLayout(const SideGuidePoints& guide);
