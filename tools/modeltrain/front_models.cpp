/*
 * Builds the bytes of the main model and of the example set from rendered persons. For each seed
 * TrainFrontModels draws a picture, takes its true points through FrontShapesOfPicture and its
 * pixels through PatchOfPicture and BuildPatchPyramid, and computes jets at those points. Shapes
 * and patch are both mapped by the anchors of PatchAnchors, which is what lets a shape coordinate
 * be used as a patch position. Once the pictures are done, the shape sections are trained and
 * everything is written in one fixed order: parts, then records, then tables.
 */
#include "modeltrain/front_models.h"

#include <cmath>

#include "foundation/gaussian_pyramid.h"
#include "scenegraph/tag.h"
#include "shapemodel/gabor_filter_bank.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

// Parts 0-3 lie one after another at the start of the 101-point set, so each offset is the sum of
// the counts before it: 18, 18 + 18 = 36, 36 + 24 = 60. A changed count must be carried into the
// offsets and the contours.
const int kFrontPartPoints[kFrontPartCount] = {18, 18, 24, 18, 101, 190};
const int kFeatureSetOffset[kJetPartCount] = {0, 18, 36, 60};

namespace {

// Index in the 190-point list where the 101-point set begins; 89 + 101 = 190, so that set is the
// tail of the list.
constexpr int kHeadSetPoints = 89;
constexpr float kMainModelFormatGuided = 1000.0f;

// Both ends are included, and a first above last counts down: Run(18, 12) gives the seven indices
// 18, 17, ... 12.
std::vector<int> Run(int first, int last) {
  std::vector<int> out;
  if (first <= last) {
    for (int k = first; k <= last; ++k) out.push_back(k);
  } else {
    for (int k = first; k >= last; --k) out.push_back(k);
  }
  return out;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool GuidePoint(const TrainingPicture& picture, const char* id, float* x, float* y,
                std::string* error) {
  double px = 0, py = 0;
  // On a missing point x and y keep their old values, so callers must test the result before using
  // them.
  if (!picture.Point(id, &px, &py)) {
    *error = std::string("the picture has no point ") + id;
    return false;
  }
  *x = static_cast<float>(px);
  *y = static_cast<float>(py);
  return true;
}

// The anchors of the patch frame: the eye centre and "FB  ".
bool PatchAnchors(const TrainingPicture& picture, float anchors[4], std::string* error) {
  float rx, ry, lx, ly;
  // The tests stop at the first missing point, so the message names that one. "FB" goes straight
  // into the last two anchors; the eye centre has no point of its own and is averaged below.
  if (!GuidePoint(picture, "EYR3", &rx, &ry, error) || !GuidePoint(picture, "EYL3", &lx, &ly, error) ||
      !GuidePoint(picture, "FB", &anchors[2], &anchors[3], error)) {
    return false;
  }
  anchors[0] = (rx + lx) * 0.5f;
  anchors[1] = (ry + ly) * 0.5f;
  return true;
}

// The loop runs over xs, so ys must hold at least as many values.
void SetVectors(const std::vector<float>& xs, const std::vector<float>& ys, QVFloatVector& vx,
                QVFloatVector& vy) {
  vx.Resize(static_cast<int32_t>(xs.size()), false);
  vy.Resize(static_cast<int32_t>(ys.size()), false);
  for (size_t i = 0; i < xs.size(); ++i) {
    vx.data[i] = xs[i];
    vy.data[i] = ys[i];
  }
}

// x's then y's of two vectors.
std::vector<float> Shape(const QVFloatVector& vx, const QVFloatVector& vy, int32_t first,
                         int32_t count) {
  // Point i has its x at i and its y at count + i. For the 24 mouth points the x's fill 0-23 and
  // the y's 24-47.
  std::vector<float> shape(static_cast<size_t>(2 * count));
  for (int32_t i = 0; i < count; ++i) {
    shape[static_cast<size_t>(i)] = vx.data[first + i];
    shape[static_cast<size_t>(count + i)] = vy.data[first + i];
  }
  return shape;
}

}  // namespace

// Releasing first lets a used pyramid be passed in. The source, level limit, subsampling and
// kernel must all be set before BuildLevels, which works from them.
void BuildPatchPyramid(const QV_Bitmap& patch, QV_GaussianPyramid& pyramid) {
  pyramid.Release();
  pyramid.SetSourceCopy(patch);
  pyramid.SetMaxLevels(5);
  pyramid.SetAverageSubsampling(true);
  // The taps add up to 1 within rounding, so smoothing keeps the mean brightness from level to
  // level.
  const float taps[5] = {0.0544887f, 0.2442013f, 0.4026199f, 0.2442013f, 0.0544887f};
  pyramid.SetKernel(taps, 5);
  pyramid.BuildLevels(false);
}

namespace {

// Jet tables of one part in file order (level, example, row, slot,
// component), magnitudes and phases.
struct PartJets {
  std::vector<float> magnitudes;
  std::vector<float> phases;
};

}  // namespace

// Within a part the rows name each point exactly once, which makes every true point yield one jet:
// the mouth has 14 + 5 + 5 = 24, the nose 5 + 5 + 8 = 18, an eye 12 + 6 = 18. The tables are
// static, so the returned reference stays valid. Parts 0 and 1 share the eye rows.
const std::vector<ContourRow>& FrontPartContours(int part) {
  static const std::vector<ContourRow> eye = {{Run(0, 11), false}, {Run(12, 17), false}};
  static const std::vector<ContourRow> mouth = {
      {Joined(Run(0, 6), Run(18, 12)), false}, {Run(11, 7), true}, {Run(19, 23), true}};
  static const std::vector<ContourRow> nose = {
      {Run(0, 4), true}, {Run(5, 9), true}, {Joined(Run(14, 17), Run(13, 10)), true}};
  return part == 2 ? mouth : (part == 3 ? nose : eye);
}

bool PatchOfPicture(const TrainingPicture& picture, QV_Bitmap& patch, std::string* error) {
  float anchors[4];
  if (!PatchAnchors(picture, anchors, error)) return false;
  ZEPShapeModelSearch frames;
  // These must be the same anchors that map the shapes in FrontShapesOfPicture, or the jets would
  // be taken beside the true points.
  frames.ExtractPatch(patch, picture.Photo(), anchors[0], anchors[1], anchors[2], anchors[3]);
  return true;
}

bool FrontShapesOfPicture(const TrainingPicture& picture, FrontPartShapes* shapes,
                          std::string* error) {
  float anchors[4];
  if (!PatchAnchors(picture, anchors, error)) return false;
  std::vector<double> fx, fy;
  if (!picture.ListPositions(synth::ModelPointList::kFullFace, &fx, &fy, error)) return false;
  QVFloatVector px, py, qx, qy;
  const std::vector<float> photoX(fx.begin(), fx.end()), photoY(fy.begin(), fy.end());
  // Two copies of the photo positions are needed because each mapping below rewrites its vectors
  // in place.
  SetVectors(photoX, photoY, px, py);
  SetVectors(photoX, photoY, qx, qy);
  // The frames of the engine: the patch frame of the anchors, and the
  // feature-point frame of the guide points as the front analysis sets them.
  ZEPShapeModelSearch frames;
  frames.PhotoToPatch(px, py, anchors[0], anchors[1], anchors[2], anchors[3]);
  frames.referencePoints.setCollection(MakeTag("FUND"));
  const struct {
    uint32_t tag;
    const char* id;
  } references[] = {{MakeTag("EYR3"), "EYR3"}, {MakeTag("EYL3"), "EYL3"}, {MakeTag("FB  "), "FB"},
                    {MakeTag("FR3 "), "FR3"},  {MakeTag("FL3 "), "FL3"}};
  // The engine's tags are four characters padded with blanks, while the picture's ids are not,
  // hence the pairs. All five references must be set before PhotoToPatchByFeaturePoints is called.
  for (const auto& r : references) {
    float x, y;
    if (!GuidePoint(picture, r.id, &x, &y, error)) return false;
    frames.referencePoints.setPoint(r.tag, x, y, 0.0f, 1.0f);
  }
  frames.PhotoToPatchByFeaturePoints(qx, qy);
  for (int part = 0; part < kJetPartCount; ++part) {
    // For the mouth this starts at 89 + 36 = 125 and takes points 125-148.
    shapes->parts[part] =
        Shape(px, py, kHeadSetPoints + kFeatureSetOffset[part], kFrontPartPoints[part]);
  }
  // Part 4 contains the points of parts 0-3 again, in the same frame. Part 5 alone comes from the
  // feature-point copy.
  shapes->parts[4] = Shape(px, py, kHeadSetPoints, 101);
  shapes->parts[5] = Shape(qx, qy, 0, 190);
  shapes->fullInPatch = Shape(px, py, 0, 190);
  // The guide shape: eye centre, "FB  ", "FR3 ", "FL3 ", "JW22", "JW23",
  // "FT  ", "EYR3", "EYL3", "S12 ".
  std::vector<float> gx(10), gy(10);
  // Slot 0 is the computed eye centre, so the nine named points go to slots 1-9. A missing one
  // fails the call after the parts have been filled, so the shapes count only when the result is
  // true.
  gx[0] = anchors[0];
  gy[0] = anchors[1];
  const char* const ids[] = {"FB", "FR3", "FL3", "JW22", "JW23", "FT", "EYR3", "EYL3", "S12"};
  for (size_t i = 0; i < 9; ++i) {
    if (!GuidePoint(picture, ids[i], &gx[i + 1], &gy[i + 1], error)) return false;
  }
  QVFloatVector vx, vy;
  SetVectors(gx, gy, vx, vy);
  frames.PhotoToPatch(vx, vy, anchors[0], anchors[1], anchors[2], anchors[3]);
  shapes->guideInPatch = Shape(vx, vy, 0, 10);
  return true;
}

namespace {

// The example set: one example a training face, each its outline's x's
// then y's; first matrix the 190-point shape, second the 100-point
// outline (one point a row); everything at twice the patch frame.
std::vector<uint8_t> ExampleSetBytes(const std::vector<std::vector<float>>& fullShapes) {
  const size_t n = fullShapes.size();
  // The outlines as the example choice resamples a shape's outline.
  ZEPShapeModelSearch resampler;
  const std::vector<int>& loop = synth::FrontOutlineLoop();
  QVFloatVector indices(static_cast<int32_t>(loop.size()), false);
  for (size_t i = 0; i < loop.size(); ++i) indices.data[i] = static_cast<float>(loop[i]);
  std::vector<std::vector<double>> ox(n), oy(n);
  for (size_t e = 0; e < n; ++e) {
    const std::vector<float>& f = fullShapes[e];
    QVFloatVector doubled(static_cast<int32_t>(f.size()), false);
    // The shape is doubled before resampling, so the outline samples come out at the doubled scale
    // and are written below without another factor.
    for (size_t i = 0; i < f.size(); ++i) doubled.data[i] = 2.0f * f[i];
    QV_MATRIX outline;
    resampler.ResampleSelectedPoints(doubled, outline, indices, synth::kFrontOutlineSamples);
    for (int32_t i = 0; i < outline.Rows(); ++i) {
      ox[e].push_back(outline(i, 0));
      oy[e].push_back(outline(i, 1));
    }
  }
  // The width is taken from the first outline, so there must be at least one example and all
  // outlines must have equally many samples. 100 samples give 200 columns.
  const size_t d = 2 * ox[0].size();
  ModelFileWriter out;
  out.PutCount(n);
  out.PutCount(d);
  std::vector<float> table(n * d);
  for (size_t e = 0; e < n; ++e) {
    const size_t samples = ox[e].size();
    for (size_t i = 0; i < samples; ++i) {
      // Column-major with the example running fastest. With 12 examples and 100 samples, the first
      // y of example 3 is at 3 + 12 * 100 = 1203.
      table[e + n * i] = static_cast<float>(ox[e][i]);
      table[e + n * (samples + i)] = static_cast<float>(oy[e][i]);
    }
  }
  out.Put(table);
  for (const std::vector<float>& f : fullShapes) {
    out.PutCount(f.size() / 2);
    out.PutCount(2);
    // A shape's x's followed by its y's are already the two columns of a points-by-2 matrix, so
    // the values go out in their stored order.
    for (float v : f) out.Put(2.0f * v);
  }
  for (size_t e = 0; e < n; ++e) {
    out.PutCount(ox[e].size());
    out.PutCount(2);
    for (double v : ox[e]) out.Put(static_cast<float>(v));
    for (double v : oy[e]) out.Put(static_cast<float>(v));
  }
  return out.Bytes();
}

}  // namespace

bool TrainFrontModels(const FrontTrainingOptions& options, FrontModelFiles* files,
                      std::string* error) {
  const int examples = options.renders;
  // The sum is one past the last seed used, so equality is allowed: with a limit of 1000000, first
  // seed 999988 and 12 persons end at 999999. Persons used for evaluation thus stay out of the
  // training.
  if (examples < 3 || options.firstSeed + static_cast<uint64_t>(examples) > synth::kFirstEvaluationSeed) {
    *error = "the renders must be at least 3 training persons (seeds below 1000000)";
    return false;
  }
  std::vector<std::vector<float>> shapes[kFrontPartCount];
  std::vector<std::vector<float>> fullShapes;
  PartJets jets[kJetPartCount];
  for (int part = 0; part < kJetPartCount; ++part) {
    const std::vector<ContourRow>& rows = FrontPartContours(part);
    // One value for each level, example, row, slot and component. The zero fill matters because a
    // row with fewer points than the table's width leaves its last slots unwritten.
    const size_t size = static_cast<size_t>(kJetLevels) * examples * rows.size() *
                        ContourWidth(rows) * kJetComponents;
    jets[part].magnitudes.assign(size, 0.0f);
    jets[part].phases.assign(size, 0.0f);
  }
  ZEPGaborFilterBank bank(5, 1);
  for (int e = 0; e < examples; ++e) {
    const TrainingPicture picture(options.firstSeed + static_cast<uint64_t>(e),
                                  LensChoice::kDrawn, options.spread);
    FrontPartShapes truth;
    if (!FrontShapesOfPicture(picture, &truth, error)) return false;
    for (int part = 0; part < kFrontPartCount; ++part) shapes[part].push_back(truth.parts[part]);
    fullShapes.push_back(truth.fullInPatch);

    // Jets at the true points, as the matcher computes them at level 0.
    QV_Bitmap patch;
    if (!PatchOfPicture(picture, patch, error)) return false;
    QV_GaussianPyramid pyramid;
    BuildPatchPyramid(patch, pyramid);
    for (int part = 0; part < kJetPartCount; ++part) {
      const std::vector<ContourRow>& rows = FrontPartContours(part);
      const size_t h = rows.size(), w = ContourWidth(rows);
      const std::vector<float>& shape = truth.parts[part];
      const size_t n = shape.size() / 2;
      for (size_t i = 0; i < h; ++i) {
        for (size_t j = 0; j < rows[i].points.size(); ++j) {
          const size_t point = static_cast<size_t>(rows[i].points[j]);
          // The bank holds only the jet just computed, so its values are copied out before the
          // next point.
          ComputeMultiScaleJet(bank, pyramid, 0, shape[point], shape[n + point], 1);
          for (size_t level = 0; level < kJetLevels; ++level) {
            for (size_t m = 0; m < kJetComponents; ++m) {
              // The level runs fastest, then example, row, slot and component. For 12 examples and
              // the mouth's 3 rows, level 1, example 2, row 1, slot 3, component 0 is at 1 + 3 *
              // (2 + 12 * (1 + 3 * 3)) = 367.
              const size_t at = level + kJetLevels * (e + examples * (i + h * (j + w * m)));
              // The bank keeps 16 coefficients a level and the first 8 are taken: level 2 reads
              // 32-39.
              const size_t coefficient = 16 * level + m;
              jets[part].magnitudes[at] = bank.magnitudes[coefficient];
              jets[part].phases[at] = bank.phases[coefficient];
            }
          }
        }
      }
    }
  }

  ShapeSectionData sections[kFrontPartCount];
  for (int part = 0; part < kFrontPartCount; ++part) {
    // This is the last step that can fail. The output files are filled only after it, so a failed
    // call leaves them as they were.
    if (!TrainShapeSection(shapes[part], &sections[part], error)) return false;
  }
  const float levels = static_cast<float>(kJetLevels);
  const float count = static_cast<float>(examples);
  const float components = static_cast<float>(kJetComponents);
  ModelFileWriter out;
  out.Put(kMainModelFormatGuided);
  out.PutCount(kFrontPartCount);
  out.PutCount(kJetPartCount);  // landmark records: one a jet part
  out.PutCount(0);              // matrices
  for (int part = 0; part < kFrontPartCount; ++part) {
    const bool withJets = part < kJetPartCount;
    // Parts 4 and 5 write a single 0 here instead of the 2 and the contours, and a single 0 after
    // the shape instead of the jet sizes and record reference.
    out.Put(withJets ? 2.0f : 0.0f);
    if (withJets) PutContourSection(out, FrontPartContours(part), true);
    out.PutShapeSection(sections[part]);
    if (withJets) {
      out.Put({levels, count, components});
      // The part number serves as the record number, so the records and their tables below must be
      // written in part order.
      out.Put({1.0f, static_cast<float>(part), 1.0f});  // its record, taken in
    } else {
      out.Put(0.0f);
    }
  }
  // The end is the byte count so far, so it must be taken after the last part and before the first
  // record.
  files->mainPartsEnd = out.Bytes().size();
  for (int part = 0; part < kJetPartCount; ++part) {
    const std::vector<ContourRow>& rows = FrontPartContours(part);
    // These sizes describe the tables written below and must match the layout in which the jets
    // were filled.
    out.Put({2.0f, static_cast<float>(rows.size()), static_cast<float>(ContourWidth(rows)), levels,
             count, components});
  }
  files->mainRecordsEnd = out.Bytes().size();
  for (int part = 0; part < kJetPartCount; ++part) {
    PutContourTables(out, FrontPartContours(part));
    out.Put(jets[part].magnitudes);
    out.Put(jets[part].phases);
  }
  files->mainModel = out.Bytes();
  // The example set takes the 190 points in the patch frame, not part 5, whose points are in the
  // feature-point frame.
  files->exampleSet = ExampleSetBytes(fullShapes);
  return true;
}

}  // namespace modeltrain
