// The automatic side location pads the side photo by a quarter of its size
// on each side and replaces the job's side photo by the padded copy, so the
// points of an automatic side analysis are pixels of the padded photo. The
// evaluation compares them with the truth in pixels of the photo it made.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace qvzep_eval {

using PixelPoints = std::map<std::string, std::pair<double, double>>;  // by name, no blanks

// Where the photo of width x height pixels lies inside the bitmap of
// seenWidth x seenHeight the analysis worked on: (0, 0) when the bitmap is
// the photo itself, the quarter offsets when it is the padded copy; false
// for any other size.
bool PhotoOffsetInAnalysedBitmap(int seenWidth, int seenHeight, int width, int height,
                                 double* dx, double* dy);

// The points moved from the analysed bitmap's pixels into the photo's;
// empty when the bitmap's size is neither the photo's nor the padded one.
PixelPoints ToPhotoPixels(const PixelPoints& points, int seenWidth, int seenHeight, int width,
                          int height);

}  // namespace qvzep_eval
