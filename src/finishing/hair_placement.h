// Moving the hair model onto the skull bone. The hair group "hgrp" is
// grafted under the group "grt " when the templates are loaded; after the
// template morph it is re-parented to the skull bone "SKBA" with the local
// transformation that keeps its world placement, so that from then on it
// follows the skull in every pose.
#pragma once

class QVSG_SCENEGRAPH;

// True when the hair group was moved. Nothing changes, and false comes
// back, when the pool lacks one of the groups "hgrp", "grt " and "SKBA",
// when "hgrp" already hangs under "SKBA", when "SKBA" lies inside the hair
// group's own subtree, or when either group is not reachable from the root.
// The hair group leaves whichever group holds it, so it always has exactly
// one parent.
bool PlaceHairOnSkull(QVSG_SCENEGRAPH& graph);
