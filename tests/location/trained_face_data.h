// Face data for the face locator trained on synthetic front renders of
// training persons (seeds below 1,000,000): level counts of the three
// feature maps and Gabor jets, measured on cut-outs of the renders aligned
// to the locator's window.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "location/face_jet_scores.h"
#include "location/face_locator.h"
#include "location/feature_maps.h"
#include "location/histogram_equalisation.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace qvzep_test {

// Builds face locator data in memory by rendering synthetic heads and measuring them. RenderFront
// supplies a photo with its two eye corners, AlignedCutOut warps it into the window's frame, and
// Train adds that face's level counts and jets to the tables. The TrainedFaceData constructor runs
// this for each training render, smooths the counts once, then points its FaceModelData at its own
// members. Trained hands out one shared instance.
constexpr int32_t kPhotoWidth = 240;
constexpr int32_t kPhotoHeight = 320;
constexpr int32_t kTrainingRenders = 12;
constexpr int32_t kMargin = 8;  // around the window in an aligned cut-out

struct FrontRender {
  QV_Bitmap photo;
  double leftX = 0, leftY = 0;    // outer eye corner on the picture's left
  double rightX = 0, rightY = 0;  // and on its right
  double Distance() const { return std::hypot(rightX - leftX, rightY - leftY); }
};

inline synth::HeadOptions SmallHead() {
  synth::HeadOptions options;
  options.textureSize = 256;
  options.segments = 128;
  options.rings = 72;
  return options;
}

// The seed fixes the person, the yaw and the noise, so equal arguments describe the same picture.
// Yaw runs through whole steps from -3 to 3: seed 1000 leaves remainder 6 and gives 3, seed 1001
// gives -3.
inline FrontRender RenderFront(uint64_t seed, double focal, synth::Background background,
                               int32_t width = kPhotoWidth, int32_t height = kPhotoHeight) {
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed), SmallHead());
  const synth::HeadScene scene = synth::SceneOfHead(head);
  synth::ViewSpec view;
  view.yaw = static_cast<double>(seed % 7) - 3.0;
  const synth::Camera camera =
      synth::MakeCamera(width, height, focal, 60.0, false, view);
  synth::RenderSettings settings;
  settings.background = background;
  settings.seed = seed;
  settings.noise = 2.0;
  const synth::RenderResult render = synth::Render(scene.meshes, camera, settings);
  FrontRender out;
  out.photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  double ax, ay, bx, by, depth;
  camera.Project(head.Find("EYR3")->position, &ax, &ay, &depth);
  camera.Project(head.Find("EYL3")->position, &bx, &by, &depth);
  // Left and right mean the picture's sides, so the corners are ordered by projected x. Both
  // coordinates swap together; otherwise the eye line's tilt would change sign.
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  out.leftX = ax;
  out.leftY = ay;
  out.rightX = bx;
  out.rightY = by;
  return out;
}

// The render resampled so that the outer eye corners land on window
// pixels (15, 31) and (39, 31) of a window at (kMargin, kMargin).
inline void AlignedCutOut(const FrontRender& r, QV_Bitmap& out) {
  // k is photo pixels per window pixel, and c and s are the cosine and sine of the eye line's
  // tilt. With corners 48 px apart k is 2: cut-out column 23 gives du = 0, the left corner, and
  // column 47 gives du = 48, the right one. The corners must differ, since the distance is a
  // divisor.
  const double k = r.Distance() / 24.0;
  const double c = (r.rightX - r.leftX) / r.Distance();
  const double s = (r.rightY - r.leftY) / r.Distance();
  out.Resize(kFaceWindowWidth + 2 * kMargin, kFaceWindowHeight + 2 * kMargin);
  for (int32_t v = 0; v < out.height; ++v) {
    for (int32_t u = 0; u < out.width; ++u) {
      const double du = (u - kMargin - 15) * k;
      const double dv = (v - kMargin - 31) * k;
      const float x = static_cast<float>(r.leftX + c * du - s * dv);
      const float y = static_cast<float>(r.leftY + s * du + c * dv);
      out.SetPixel(u, v, r.photo.SampleBilinear(x, y));
    }
  }
}

// Face data trained on aligned cut-outs: level counts of the three maps
// per window pixel, and every training face's jets as examples.
struct TrainedFaceData {
  // In the three count matrices a row is one of 16 levels and a column is one window pixel.
  QV_MATRIX orientation{16, kFaceWindowPixels};
  QV_MATRIX rank{16, kFaceWindowPixels};
  QV_MATRIX magnitude{16, kFaceWindowPixels};
  QV_MATRIX windowJets[4];
  // a and b hold magnitudes and phases for the points outside part B, c and d the same pair for
  // part B.
  JetTableList a, b, c, d;
  FaceModelData data;

  TrainedFaceData() {
    // Train only adds to the counts, so they must start at zero.
    orientation.Zero();
    rank.Zero();
    magnitude.Zero();
    for (QV_MATRIX& m : windowJets) m.Resize(kTrainingRenders, 16, true);
    Tables(a, kFaceJetRecordsA);
    Tables(b, kFaceJetRecordsA);
    Tables(c, kFaceJetRecordsB);
    Tables(d, kFaceJetRecordsB);
    ZEPGaborFilterBank bank(1);
    for (int32_t e = 0; e < kTrainingRenders; ++e) {
      const uint64_t seed = 1000 + static_cast<uint64_t>(e);
      const FrontRender r = RenderFront(seed, 260.0 + 20.0 * e,
                                        e % 2 ? synth::Background::kGradient : synth::Background::kFlat);
      Train(r, e, bank);
    }
    Smooth(orientation, true);
    Smooth(rank, false);
    Smooth(magnitude, false);
    // data holds pointers into this object, so it is valid only while the object lives, and a
    // copied object's data would still point at the original.
    data.orientation = &orientation;
    data.rank = &rank;
    data.magnitude = &magnitude;
    for (int32_t i = 0; i < 4; ++i) data.windowJets[i] = &windowJets[i];
    data.partA = {&a, &b, kTrainingRenders};
    data.partB = {&c, &d, kTrainingRenders};
  }

  // A few training faces give histograms far narrower than a face varies:
  // each count is spread over the neighbouring levels (circularly for
  // orientation), keeping the pixel's total.
  static void Smooth(QV_MATRIX& m, bool circular) {
    // The weights sum to 1, which keeps each pixel's total. A single count at level 0 leaves 8/11
    // there when clamped, because the two lower shares fold back; when circular, 2/11 goes to
    // level 15 and 1/11 to level 14.
    const float weights[5] = {1.0f / 11, 2.0f / 11, 5.0f / 11, 2.0f / 11, 1.0f / 11};
    for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
      // The result is gathered apart from m, so counts already spread are not spread again within
      // the pass.
      float spread[16] = {};
      for (int32_t l = 0; l < 16; ++l) {
        for (int32_t k = -2; k <= 2; ++k) {
          int32_t t = l + k;
          if (circular) t = (t + 16) % 16;
          else t = std::min(std::max(t, 0), 15);
          spread[t] += weights[k + 2] * m(l, p);
        }
      }
      for (int32_t l = 0; l < 16; ++l) m(l, p) = spread[l];
    }
  }

  static void Tables(JetTableList& list, int32_t n) {
    list.Resize(n);
    for (int32_t r = 0; r < n; ++r) {
      // Train fills just the kFaceJetLevel entries, so the other levels keep the zeros written
      // here.
      list.Table(r).Resize(8, kTrainingRenders, kFaceJetPoints, 3, 1, 1);
      std::fill(list.Table(r).Data(), list.Table(r).Data() + list.Table(r).Total(), 0.0f);
    }
  }

  // Adds one face to the counts and writes its jets under index example, which must be below
  // kTrainingRenders.
  void Train(const FrontRender& r, int32_t example, ZEPGaborFilterBank& bank) {
    QV_Bitmap cut;
    AlignedCutOut(r, cut);
    QVGreyBitmapFloat grey;
    grey.SetFromMeanGrey(cut);
    QV_Bitmap maps[3];
    // The maps are computed on the whole cut-out, so pixels at the window's border have real
    // neighbours from the margin.
    OrientationMap(grey, maps[0]);
    RankTransformMap(grey, maps[1]);
    GradientMagnitudeMap(grey, maps[2]);
    QVGreyBitmapByte bytes[3], windows[3];
    for (int32_t i = 0; i < 3; ++i) {
      bytes[i].SetFromRed(maps[i]);
      windows[i].Allocate(kFaceWindowWidth, kFaceWindowHeight);
      windows[i].CopyBlock(0, 0, bytes[i], kMargin, kMargin, kFaceWindowWidth, kFaceWindowHeight);
    }
    // Equalising follows the crop, so margin pixels do not influence the levels. Orientation is
    // left as it is, because its values are directions.
    EqualiseHistogram(windows[1], 1);
    EqualiseHistogramQuadrants(windows[2], 1);
    QV_MATRIX* counts[3] = {&orientation, &rank, &magnitude};
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
        const uint8_t v = windows[i].data[p];
        // An orientation of 255 casts no vote; it would otherwise count as level 15. An
        // orientation column can therefore total less than the number of renders.
        if (i == 0 && v == 255) continue;
        (*counts[i])(v / 16, p) += 1.0f;
      }
    }
    for (const FeatureJetPoint& f : kFeatureJetPoints) {
      // These jets come from the unequalised cut-out, hence the margin offset. The window jets
      // below come from the equalised crop and use window coordinates directly.
      bank.ComputeJet(grey, kMargin + f.dx, kMargin + f.dy);
      JetTableList& mags = f.partB ? c : a;
      JetTableList& phases = f.partB ? d : b;
      for (int32_t k = 0; k < 8; ++k) {
        *mags.Element(f.record, k, example, f.point, kFaceJetLevel) = bank.magnitudes[k];
        *phases.Element(f.record, k, example, f.point, kFaceJetLevel) = bank.phases[k];
      }
    }
    QVGreyBitmapFloat window;
    window.Allocate(kFaceWindowWidth, kFaceWindowHeight);
    window.CopyBlock(0, 0, grey, kMargin, kMargin, kFaceWindowWidth, kFaceWindowHeight);
    EqualiseHistogram(window, 1);
    for (const WindowJetPoint& w : kWindowJetPoints) {
      bank.ComputeJet(window, w.x, w.y);
      for (int32_t k = 0; k < 8; ++k) {
        // Each example is one row: magnitudes in columns 0-7, phases in 8-15.
        windowJets[w.matrix](example, k) = bank.magnitudes[k];
        windowJets[w.matrix](example, 8 + k) = bank.phases[k];
      }
    }
  }
};

// The first call does all the rendering and training; later calls return the same object, which
// stays at one address as its internal pointers require.
inline const TrainedFaceData& Trained() {
  static const std::unique_ptr<TrainedFaceData> data(new TrainedFaceData);
  return *data;
}

}  // namespace qvzep_test
