// The shapes of the automatic front analysis's models on a training
// picture: the 188-point shape (the 98-point face, the 24-point top of the
// head, the 66-point face outline) in photo pixels, its 74-, 98-, 164- and
// 188-point selections, their contours, and the frames the searches work
// in: the working frame of the face box (the eye midpoint and the chin
// straight below it, as the face locator reports them) and the detail
// frame of the outer eye corners.
#pragma once

#include <string>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/model_file_writer.h"
#include "modeltrain/training_picture.h"

namespace modeltrain {

// Point counts of the four automatic shapes.
constexpr int kAuto74 = 74;
constexpr int kAuto98 = 98;
constexpr int kAuto164 = 164;
constexpr int kAuto188 = 188;

// The contour rows of a shape (74, 98, 164 or 188 points), the points of
// its searched rows and the row of each point (its first row).
const std::vector<ContourRow>& AutoContours(int points);

// Shapes of one picture, x's then y's each: the 74-point shape in the
// working frame, the others in the detail frame.
struct AutoShapes {
  float box[4] = {0, 0, 0, 0};  // centre x, centre x, eye-line y, chin y (photo)
  // The photo anchors of the working frame (ax, ay, bx, by): the box's eye
  // midpoint and chin line, turned about the eye midpoint for a rolled view.
  float anchors[4] = {0, 0, 0, 0};
  std::vector<float> working74;
  std::vector<float> detail98, detail164, detail188;
  float eyeCorners[4] = {0, 0, 0, 0};  // working frame: point 24, then point 0
};
bool AutoShapesOfPicture(const TrainingPicture& picture, AutoShapes* shapes, std::string* error);

// The same picture seen with the head rolled `rollDegrees` further (positive
// turns the picture clockwise, as the camera's roll): the face box and the
// shapes of the turned picture, and working-frame anchors in the original
// photo that resample it as the turned picture's working frame would. With
// a roll of 0 the same as AutoShapesOfPicture.
bool RolledAutoShapesOfPicture(const TrainingPicture& picture, double rollDegrees,
                               AutoShapes* shapes, std::string* error);

// The pyramids the searches read (5 levels, the searches' kernel): the
// working image of the face box and the detail image of the eye corners.
void BuildWorkingPyramid(const TrainingPicture& picture, const AutoShapes& shapes,
                         QV_GaussianPyramid& pyramid);
void BuildDetailPyramid(const TrainingPicture& picture, const AutoShapes& shapes,
                        QV_GaussianPyramid& pyramid);

// A shape (x's then y's) at a pyramid level, as the searches place it, and
// the unit tangents of its points along the shape's contours (each point
// takes those of the first row that holds it).
void ShapeAtLevel(const std::vector<float>& shape, int level, const std::vector<ContourRow>& rows,
                  std::vector<float>* xs, std::vector<float>* ys, std::vector<float>* tx,
                  std::vector<float>* ty);

}  // namespace modeltrain
