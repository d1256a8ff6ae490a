/*
 * Renders each training person once and takes the points, profiles and jets of both models from
 * that one picture. The place lists and the contours must agree: a contour's numbers index the
 * places, and its row and slot index the tables. Each person's samples go into the tables while
 * the jets are also added to running sums, which become example 0 after the last person. Then the
 * shape sections are trained, and the two files are filled only when both have succeeded.
 */
#include "modeltrain/side_jet_models.h"

#include <cmath>

#include "foundation/gaussian_pyramid.h"
#include "modeltrain/shape_statistics.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/gabor_filter_bank.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/profile_sampler.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

namespace {

constexpr float kJetModelFormat = 10.0f;
constexpr int kJetComponents = 8;
constexpr int kCandidatePyramidLevels = 6;  // the frame pyramid of a candidate
constexpr int kGreyDerivative = 2;

// Both ends are included: Run(21, 27) gives seven numbers.
std::vector<int> Run(int first, int last) {
  std::vector<int> out;
  for (int k = first; k <= last; ++k) out.push_back(k);
  return out;
}

// The example profiles (level, row, slot, sample, example) and jets
// (level, example, row, slot, component) of one model, file order.
struct JetModelTables {
  // Levels, contours, slots in a contour, samples in a profile, and examples. They stand before
  // the vectors because members are initialised in the order of declaration and the table sizes
  // are computed from them. Slots past the end of a shorter contour stay 0 in the tables.
  int g, h, w, p, e;
  std::vector<float> profiles, magnitudes, phases;
  JetModelTables(const std::vector<ContourRow>& rows, int examples)
      : g(kJetModelLevels), h(static_cast<int>(rows.size())),
        w(static_cast<int>(ContourWidth(rows))), p(kJetModelProfileLength), e(examples),
        profiles(static_cast<size_t>(g) * h * w * p * e, 0.0f),
        magnitudes(static_cast<size_t>(g) * e * h * w * kJetComponents, 0.0f),
        phases(magnitudes.size(), 0.0f) {}
  // The level runs fastest and the example slowest. With model A's 3 levels and 5 contours, level
  // 2, row 1, slot 1, sample 0 of example 0 is at 2 + 3 * (1 + 5) = 20.
  size_t ProfileAt(int level, int row, int slot, int sample, int example) const {
    return static_cast<size_t>(level) +
           static_cast<size_t>(g) *
               (row + static_cast<size_t>(h) *
                          (slot + static_cast<size_t>(w) *
                                      (sample + static_cast<size_t>(p) * example)));
  }
  // Unlike in the profiles, the example comes directly after the level: the same entry of the next
  // example is 3 places on, and the component runs slowest.
  size_t JetAt(int level, int example, int row, int slot, int m) const {
    return static_cast<size_t>(level) +
           static_cast<size_t>(g) *
               (example + static_cast<size_t>(e) *
                              (row + static_cast<size_t>(h) * (slot + static_cast<size_t>(w) * m)));
  }
};

// The tables of one person's frame shape at levels 0-2 of its frame
// pyramid, as the displacement step samples them (no half-pixel shift, the
// grey-derivative profile along each contour's normal, the one-level jet at
// the rounded level pixel) as example `example`; the jets of example 0 are
// left to the mean: every person's magnitudes and magnitude-weighted
// phasors are summed into `meanMag`, `sumCos`, `sumSin` at example 0's
// entries.
void AddPerson(QVPyramid& pyramid, ZEPGaborFilterBank& bank, const std::vector<float>& shape,
               const std::vector<ContourRow>& rows, int example, JetModelTables& t,
               std::vector<double>& meanMag, std::vector<double>& sumCos,
               std::vector<double>& sumSin) {
  const size_t n = shape.size() / 2;
  std::vector<float> profile(static_cast<size_t>(t.p));
  for (int level = 0; level < t.g; ++level) {
    // Positions halve with each level: a point at 500 is sampled at 250 on level 1 and at 125 on
    // level 2.
    const float f = std::ldexp(1.0f, -level);
    const QV_Bitmap& image = *pyramid.GetLevel(level);
    const QVGreyBitmapFloat& grey = *pyramid.GetLevelAsLuminance(level);
    for (int row = 0; row < t.h; ++row) {
      const ContourRow& contour = rows[static_cast<size_t>(row)];
      const int32_t count = static_cast<int32_t>(contour.points.size());
      QVFloatVector x(count, false), y(count, false), ax, ay, bx, by, tx, ty;
      for (int32_t j = 0; j < count; ++j) {
        const size_t point = static_cast<size_t>(contour.points[static_cast<size_t>(j)]);
        x.data[j] = shape[point] * f;
        y.data[j] = shape[n + point] * f;
      }
      // All points of the contour are scaled before this call, as the normals are worked out from
      // the contour as a whole and not from single points.
      ContourNormals(x, y, ax, ay, bx, by, tx, ty, 1.0f, contour.open ? 1 : 0);
      for (int32_t j = 0; j < count; ++j) {
        SamplePointProfile(image, x.data[j], y.data[j], tx.data[j], ty.data[j], kGreyDerivative,
                           t.p, 0, true, profile.data());
        // The profile of person 0 is stored like the others; only its jet gives up its place to
        // the mean.
        for (int i = 0; i < t.p; ++i) t.profiles[t.ProfileAt(level, row, j, i, example)] = profile[i];
        bank.levelCount = 1;
        // Adding 0.5 before the cut rounds to the nearest pixel: 124.6 becomes 125 and 124.4
        // becomes 124.
        bank.ComputeJet(grey, TruncatePixel(x.data[j] + 0.5f), TruncatePixel(y.data[j] + 0.5f));
        for (int m = 0; m < kJetComponents; ++m) {
          const float magnitude = bank.magnitudes[m], phase = bank.phases[m];
          if (example > 0) {
            t.magnitudes[t.JetAt(level, example, row, j, m)] = magnitude;
            t.phases[t.JetAt(level, example, row, j, m)] = phase;
          }
          const size_t at = t.JetAt(level, 0, row, j, m);
          meanMag[at] += magnitude;
          // Angles can't be averaged directly: 3.1 and -3.1 would give 0, although both lie close
          // to pi. Their summed cosines and sines point to pi, and the weight lets strong
          // responses count for more than weak ones, whose phase is less certain.
          sumCos[at] += magnitude * std::cos(phase);
          sumSin[at] += magnitude * std::sin(phase);
        }
      }
    }
  }
}

std::vector<uint8_t> JetModelFile(const std::vector<ContourRow>& rows, const JetModelTables& t,
                                  const ShapeSectionData& shape) {
  ModelFileWriter out;
  out.Put(kJetModelFormat);
  out.Put(0.0f);
  // The counts go out in the order contours, slots, levels, samples, examples, which is not the
  // nesting order of the tables that follow.
  out.Put({static_cast<float>(t.h), static_cast<float>(t.w), static_cast<float>(t.g),
           static_cast<float>(t.p), static_cast<float>(t.e)});
  PutContourTables(out, rows);
  out.Put(t.profiles);
  out.PutCount(kJetComponents);
  out.Put(t.magnitudes);
  out.Put(t.phases);
  out.PutShapeSection(shape);
  return out.Bytes();
}

}  // namespace

// The midpoint lies past the centre of the picture, which is at 459: 500 pixels are left before it
// in x and y and 418 after it.
SideFrame CandidateSideFrame() {
  SideFrame frame;
  frame.size = 918;
  frame.origin = 500.0;
  frame.upright = true;
  return frame;
}

// A place's position in the list is its model point number, and the contours, the pins and the
// guide point numbers rely on it. Inserting a place shifts all later ones: "S8" is point 9 of
// model A and point 20 of model B. The list lengths must also match kJetModelAPoints and
// kJetModelBPoints.
const std::vector<JetModelPlace>& JetModelPlaces(bool modelB) {
  static const std::vector<JetModelPlace> a = {
      // 0-20: the middle line from the back of the neck over the head and
      // down the face to the throat.
      {"S1", nullptr}, {"S2", nullptr}, {"S3", nullptr}, {"S4", nullptr}, {"FT", nullptr},
      {"S5", nullptr}, {"S6", nullptr}, {"S7", nullptr}, {"DN3", nullptr}, {"S8", nullptr},
      {"S8.5", nullptr}, {"S9", nullptr}, {"S9.5", nullptr}, {"S10", nullptr}, {"S11", nullptr},
      {"S12", nullptr}, {"S13", nullptr}, {"CHPT", nullptr}, {"FB", nullptr}, {"DCHN", nullptr},
      {"ADAM", nullptr},
      // 21-27: the jaw from below the ear to the chin.
      {"JW6", nullptr}, {"JW7", nullptr}, {"JW8", nullptr}, {"JW9", nullptr}, {"FR1", nullptr},
      {"JW10", nullptr}, {"JW11", nullptr},
      // 28-31: brow and eye; 32-36: nose wing, mouth corner, cheek.
      {"BR", nullptr}, {"EYR1", nullptr}, {"EYR2", nullptr}, {"EYR3", nullptr},
      {"NR3", nullptr}, {"NR4", nullptr}, {"MR", nullptr}, {"RCHB", nullptr}, {"RCHN", nullptr},
      // 37-42: the ear rim from the lobe round to its front top.
      {"EAR1", nullptr}, {"EAR2", nullptr}, {"EAR3", nullptr}, {"EAR4", nullptr},
      {"EAR5", nullptr}, {"EAR6", nullptr}};
  static const std::vector<JetModelPlace> b = {
      // The middle line from the back of the neck to "S10 ", denser over
      // the nose.
      {"S1", nullptr}, {"S102", nullptr}, {"S104", nullptr}, {"S106", nullptr}, {"S2", nullptr},
      {"S202", nullptr}, {"S204", nullptr}, {"S206", nullptr}, {"S3", nullptr}, {"S302", nullptr},
      {"S304", nullptr}, {"S306", nullptr}, {"S4", nullptr}, {"S402", nullptr}, {"FT", nullptr},
      {"S5", nullptr}, {"S6", nullptr}, {"S7", nullptr}, {"DN3", nullptr}, {"DN4", nullptr},
      {"S8", nullptr}, {"DN6", nullptr}, {"DN8", nullptr}, {"S8.5", nullptr}, {"DN11", nullptr},
      {"DN12", nullptr}, {"DN13", nullptr}, {"DN14", nullptr}, {"S9", nullptr}, {"DN16", nullptr},
      {"DN16", "DN17"}, {"DN17", nullptr}, {"S9.5", nullptr}, {"DN19", "DN20"},
      {"DN21", "DN22"}, {"S10", nullptr}};
  return modelB ? b : a;
}

// Model A's five open runs hold 21 + 7 + 4 + 5 + 6 = 43 points, each point once, so each is
// sampled once a level. No contour joins two runs, so a normal at the end of the jaw takes nothing
// from the brow.
const std::vector<ContourRow>& JetModelContours(bool modelB) {
  static const std::vector<ContourRow> a = {{Run(0, 20), true},  {Run(21, 27), true},
                                            {Run(28, 31), true}, {Run(32, 36), true},
                                            {Run(37, 42), true}};
  static const std::vector<ContourRow> b = {{Run(0, kJetModelBPoints - 1), true}};
  return modelB ? b : a;
}

// Stops at the first point the picture lacks and names it in the message; the shape then has its
// full length but is filled only up to that point.
bool JetModelShape(const PicturePointSet& picture, bool modelB, std::vector<float>* shape,
                   std::string* error) {
  const std::vector<JetModelPlace>& places = JetModelPlaces(modelB);
  const size_t n = places.size();
  shape->assign(2 * n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    if (!picture.Point(places[i].id, &x, &y)) {
      *error = std::string("the head lacks the point ") + places[i].id;
      return false;
    }
    if (places[i].second != nullptr) {
      double x2 = 0, y2 = 0;
      if (!picture.Point(places[i].second, &x2, &y2)) {
        *error = std::string("the head lacks the point ") + places[i].second;
        return false;
      }
      // A midpoint gives model B a place between two named points: its point 30 lies halfway
      // between points 29 and 31, so x values of 600 and 604 give 602.
      x = (x + x2) * 0.5;
      y = (y + y2) * 0.5;
    }
    (*shape)[i] = static_cast<float>(x);
    (*shape)[n + i] = static_cast<float>(y);
  }
  return true;
}

bool TrainSideJetModels(const SideTrainingOptions& options, SideJetModelFiles* files,
                        std::string* error) {
  const int examples = options.renders;
  // The last seed used is firstSeed + examples - 1, so a sum equal to the limit is still allowed:
  // with the limit at 1000000, ten renders from 999990 end at 999999.
  if (examples < 3 ||
      options.firstSeed + static_cast<uint64_t>(examples) > synth::kFirstEvaluationSeed) {
    *error = "the renders must be at least 3 training persons (seeds below 1000000)";
    return false;
  }
  std::vector<std::vector<float>> shapes[2];
  JetModelTables tables[2] = {JetModelTables(JetModelContours(false), examples),
                              JetModelTables(JetModelContours(true), examples)};
  std::vector<double> meanMag[2], sumCos[2], sumSin[2];
  for (int model = 0; model < 2; ++model) {
    // The sums have the full size of the jet tables, although only example 0's entries are used,
    // so that JetAt gives the index for both.
    const size_t size = tables[model].magnitudes.size();
    meanMag[model].assign(size, 0.0);
    sumCos[model].assign(size, 0.0);
    sumSin[model].assign(size, 0.0);
  }
  ZEPGaborFilterBank bank(5, 1);  // as a jet search prepares it
  for (int e = 0; e < examples; ++e) {
    const SidePicture picture(options.firstSeed + static_cast<uint64_t>(e), CandidateSideFrame());
    QV_GaussianPyramid pyramid;
    BuildSidePyramid(picture.Frame(), pyramid, kCandidatePyramidLevels);
    for (int model = 0; model < 2; ++model) {
      const bool modelB = model == 1;
      std::vector<float> shape;
      if (!JetModelShape(picture, modelB, &shape, error)) return false;
      AddPerson(pyramid, bank, shape, JetModelContours(modelB), e, tables[model], meanMag[model],
                sumCos[model], sumSin[model]);
      // Added only after AddPerson has sampled the picture, which needs plain frame positions;
      // added earlier, it would move each sample 200 pixels away. A point at 500 is trained as
      // 700.
      for (float& v : shape) v += kJetModelShapeOffset;
      shapes[model].push_back(std::move(shape));
    }
  }
  // Example 0: the mean magnitudes and the phases of the summed phasors.
  for (int model = 0; model < 2; ++model) {
    JetModelTables& t = tables[model];
    for (int level = 0; level < t.g; ++level) {
      for (int row = 0; row < t.h; ++row) {
        for (int slot = 0; slot < t.w; ++slot) {
          for (int m = 0; m < kJetComponents; ++m) {
            const size_t at = t.JetAt(level, 0, row, slot, m);
            // The magnitude is divided by the number of persons. The phase needs no division,
            // since a common factor doesn't change the angle that atan2 returns. Slots without a
            // point have zero sums and stay 0 in both tables.
            t.magnitudes[at] = static_cast<float>(meanMag[model][at] / examples);
            t.phases[at] = static_cast<float>(std::atan2(sumSin[model][at], sumCos[model][at]));
          }
        }
      }
    }
  }
  ShapeSectionData sections[2];
  for (int model = 0; model < 2; ++model) {
    if (!TrainShapeSection(shapes[model], &sections[model], error)) return false;
  }
  files->modelA = JetModelFile(JetModelContours(false), tables[0], sections[0]);
  files->modelB = JetModelFile(JetModelContours(true), tables[1], sections[1]);
  return true;
}

}  // namespace modeltrain
