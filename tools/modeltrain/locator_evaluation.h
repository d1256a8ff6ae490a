// Measures the face locator (LocateFace) on held-out synthetic front
// pictures of many kinds: the face (top of the forehead "FT" to the chin
// "FB") between a given smallest and largest share of the picture's
// height, placed anywhere the picture holds it, under a drawn light,
// ambient level, sensor noise and background (flat, gradient, noise or
// clutter, of a drawn colour), the head turned a little.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/float_vector.h"
#include "modeltrain/training_picture.h"

class JobResources;

namespace modeltrain {

class FaceLocatorTraining;

struct LocatorPictureOptions {
  int width = 640;
  int height = 480;
  double smallestFace = 0.15;  // FT-FB height / picture height
  double largestFace = 0.90;
  bool lightHeads = false;  // coarser heads that render faster (tests)
  // Located as the automatic front analysis locates: on the picture
  // widened by a quarter on every side (see LocateWidened).
  bool widened = false;
};

// A picture and its truth: the outer eye corners' midpoint, their
// distance D and the chin's row, and the picture positions of the head's
// named points (so that a training seed's picture can train the locator).
class LocatorPicture : public PicturePointSet {
 public:
  // False with a message when a point the truth needs is not in view.
  bool Render(uint64_t seed, const LocatorPictureOptions& options, std::string* error);

  QV_Bitmap photo;
  double eyeX = 0, eyeY = 0, d = 0, chinY = 0;
  double faceShare = 0;  // FT-FB height / picture height
  int background = 0;     // synth::Background
};

struct LocatorResult {
  uint64_t seed = 0;
  int errorCode = 0;       // the locator's internal code (0 = located)
  double faceShare = 0;
  int background = 0;      // synth::Background of the picture
  double centreError = 0;  // |box centre - eye midpoint| in x, / D
  double eyeLineError = 0; // |row 31 - eye line|, / D
  double chinError = 0;    // |row 60 - "FB" row|, / D
  double box[4] = {0, 0, 0, 0};  // the located box (photo pixels)
  double truth[4] = {0, 0, 0, 0};  // eye midpoint x, y, D, chin row
  // Centre and eye line within 0.15 D, chin within 0.2 D.
  bool Hit() const {
    return errorCode == 0 && centreError <= 0.15 && eyeLineError <= 0.15 && chinError <= 0.2;
  }
};

// Where the locator's data come from: the automatic main model file
// alone (no training); the file's matrices with the feature jets of
// model parts 6 and 7 replaced by the training's; or, with wholeLocator,
// everything from the training (the file is not read).
struct LocatorDataSource {
  const FaceLocatorTraining* training = nullptr;
  bool wholeLocator = false;
};

// Job resources whose main model is the automatic one of the directory
// (null when out of memory).
using AutoJobResources = std::unique_ptr<JobResources, void (*)(JobResources*)>;
AutoJobResources MakeAutoJobResources(const std::string& dataDirectory);

// LocateFace on one photo with the data of `source` (the main model file
// of `resources`); the locator's internal code (0: the box is written).
int LocateWithData(QV_Bitmap& photo, const JobResources& resources,
                   const LocatorDataSource& source, QVFloatVector* box);

// LocateWithData on the photo widened by a quarter on every side, as the
// automatic front analysis hands it to the locator; the box comes back in
// the photo's own pixels.
int LocateWidened(const QV_Bitmap& photo, const JobResources& resources,
                  const LocatorDataSource& source, QVFloatVector* box);

// LocateFace with the automatic main model file of the data directory on
// `renders` pictures of the seeds firstSeed, firstSeed + 1, ...; false
// with a message when a picture cannot be made (the locator's failures
// are results).
bool EvaluateLocator(const std::string& dataDirectory, uint64_t firstSeed, int renders,
                     const LocatorPictureOptions& options, const LocatorDataSource& source,
                     std::vector<LocatorResult>* results, std::string* error);

}  // namespace modeltrain
