// The face locator's data of the automatic main model file, trained on
// pictures of synthetic persons aligned to the locator's 54 x 66 window
// (the eye corners on row 31 about column 26.5, the chin on row 60, so
// that the outer eye corners fall near (15, 31) and (39, 31) and the mouth
// corners near (20, 50) and (34, 50)): per window pixel, the counts of the 16 levels of the orientation,
// rank and magnitude maps (matrices 0, 1 and 4 of the file's matrix list),
// and the Gabor jets of the equalised grey window at the four window points
// of the window-jet scores (matrices 8, 9, 12 and 13).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "location/face_model_data.h"
#include "modeltrain/model_file_writer.h"
#include "modeltrain/training_picture.h"

namespace modeltrain {

// Counts of every pixel's histogram after training: the same for any
// number of pictures, so that the locator's vote and distance terms keep
// their balance.
constexpr float kLocatorHistogramTotal = 160.0f;

class FaceLocatorTraining {
 public:
  FaceLocatorTraining();

  // Adds the picture's level counts (over a few scales and shifts around
  // the aligned window, as the search meets a face between its levels and
  // positions) and one jet per window point. False with a message when
  // the picture lacks an alignment point.
  bool Add(const PicturePointSet& picture, const QV_Bitmap& photo, std::string* error);

  // Matrix m of the file's list (m < count): the trained matrices, and a
  // 1 x 1 zero for every other. The template matrices are smoothed over
  // neighbouring levels and scaled to kLocatorHistogramTotal a pixel.
  void PutMatrices(ModelFileWriter& out, int count) const;

  // The template matrix of map 0 (orientation), 1 (rank) or 2 (magnitude)
  // as written, element (level, pixel) at level + 16 pixel; and the jets of
  // window point k (rows of 16 values).
  std::vector<float> TemplateMatrix(int map) const;
  const std::vector<float>& Jets(int k) const { return jets_[k]; }
  int Pictures() const { return pictures_; }

  // The feature jets of the locator's fine pass (measured on the aligned
  // luminance at the window points of the 20 feature-jet slots) in the
  // layout the locator reads from model parts 6 and 7: one table a
  // landmark record (component, picture, point, level), the jets at level
  // 2, every other element 0. For measuring the locator where the model
  // parts' own records do not have that layout.
  void FeatureJets(JetTableList* magnitudesA, JetTableList* phasesA, JetTableList* magnitudesB,
                   JetTableList* phasesB) const;

 private:
  std::vector<float> counts_[3];  // (level, pixel)
  std::vector<float> jets_[4];    // row after row
  std::vector<float> featureJets_;  // per picture, per feature point: 8 magnitudes, 8 phases
  int pictures_ = 0;
};

}  // namespace modeltrain
