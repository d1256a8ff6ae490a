// The lower face outline as a front picture draws it. Down each side the
// outline is the visible cheek edge: the occluding contour of the face (or,
// where hair hangs over it, the hair's edge on the cheek) from "FR3 " /
// "FL3 " at its height, until it meets the jaw line painted under the
// chin; then it follows that jaw line through "JW22" / "JW23" to "FB  ".
// Where the cheekbone's outer slope turns away on a head turned away and
// the cheek shows again beyond it, that fold is not the edge.
// Above it the temple points "FR4 " / "FL4 " lie on the head's visible
// edge at their height, where the outline runs up past the ear.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/renderer.h"

namespace synth {

using PicturePositions = std::map<std::string, std::pair<double, double>>;

// Sets the picture positions of "FR3", "FL3", "FR4" and "FL4" to the
// visible edge and adds the in-between points of the outline chains (see
// FrontOutlineChain). Where a side's contour cannot be found, that side's
// chain runs along the straight lines between its named points.
// The projections of "FR4"/"FL4" on the face, about 20 degrees in front
// of the ear, are kept under FaceTemplePointId.
void TraceFrontOutline(const SynthHead& head, const Camera& camera, const RenderResult& render,
                       PicturePositions* points);

// "FR4F" / "FL4F": the temple point where the head names it on the face.
// The automatic shapes' face outline runs over the forehead through it;
// no analysed point carries the id.
const std::string& FaceTemplePointId(bool rightSide);

}  // namespace synth
