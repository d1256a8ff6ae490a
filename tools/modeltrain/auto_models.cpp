#include "modeltrain/auto_models.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>

#include "foundation/gaussian_pyramid.h"
#include "modeltrain/auto_shapes.h"
#include "modeltrain/face_locator_training.h"
#include "modeltrain/held_out_spread.h"
#include "modeltrain/locator_jet_rows.h"
#include "modeltrain/training_threads.h"
#include "shapemodel/gabor_filter_bank.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

namespace {

constexpr float kAutomaticFormat = 4000.0f;
constexpr int kGuidedRecords = 4;  // the records of parts 0-3
constexpr int kDerivativeProfile = 2;

// Jet tables of one landmark record in file order (level, example, row,
// slot, component): magnitudes and phases.
struct JetTables {
  int g = 0, e = 0, h = 0, w = 0;
  std::vector<float> magnitudes, phases;
  JetTables(int levels, int examples, const std::vector<ContourRow>& rows)
      : g(levels), e(examples), h(static_cast<int>(rows.size())),
        w(static_cast<int>(ContourWidth(rows))),
        magnitudes(static_cast<size_t>(g) * e * h * w * kJetComponents, 0.0f),
        phases(magnitudes.size(), 0.0f) {}
  size_t At(int level, int example, int row, int slot, int m) const {
    return static_cast<size_t>(level) +
           static_cast<size_t>(g) *
               (example + static_cast<size_t>(e) *
                              (row + static_cast<size_t>(h) * (slot + static_cast<size_t>(w) * m)));
  }
};

// Example profiles in file order (level, row, slot, sample, example).
struct ProfileTables {
  int g = 0, h = 0, w = 0, p = 0, f = 0;
  std::vector<float> values;
  ProfileTables(int levels, int rowCount, int width, int length, int examples)
      : g(levels), h(rowCount), w(width), p(length), f(examples),
        values(static_cast<size_t>(g) * h * w * p * f, 0.0f) {}
  float* At(int level, int row, int slot, int example) {
    return &values[static_cast<size_t>(level) +
                   static_cast<size_t>(g) *
                       (row + static_cast<size_t>(h) *
                                  (slot + static_cast<size_t>(w) * static_cast<size_t>(p) *
                                              static_cast<size_t>(example)))];
  }
  // Sample i of a profile starts at At(...) and steps by g h w.
  size_t SampleStride() const { return static_cast<size_t>(g) * h * w; }
};

// The jets of every contour point of a shape at every level of a pyramid,
// as example `example`.
void AddJets(ZEPGaborFilterBank& bank, JetTables& t, QVPyramid& pyramid,
             const std::vector<float>& shape, const std::vector<ContourRow>& rows, int example) {
  for (int level = 0; level < t.g; ++level) {
    std::vector<float> xs, ys, tx, ty;
    ShapeAtLevel(shape, level, rows, &xs, &ys, &tx, &ty);
    for (int row = 0; row < t.h; ++row) {
      const std::vector<int>& points = rows[static_cast<size_t>(row)].points;
      for (size_t slot = 0; slot < points.size(); ++slot) {
        const size_t p = static_cast<size_t>(points[slot]);
        bank.levelCount = 1;
        bank.ComputeJet(*pyramid.GetLevelAsLuminance(level),
                        TruncatePixel(xs[p] + 0.5f), TruncatePixel(ys[p] + 0.5f));
        for (int m = 0; m < kJetComponents; ++m) {
          const size_t at = t.At(level, example, row, static_cast<int>(slot), m);
          t.magnitudes[at] = bank.magnitudes[m];
          t.phases[at] = bank.phases[m];
        }
      }
    }
  }
}

// The normalised grey-derivative profile of `length` samples at a point of
// a level, as a search at the true position samples it.
void PointProfile(QVPyramid& pyramid, int level, const std::vector<float>& xs,
                  const std::vector<float>& ys, const std::vector<float>& tx,
                  const std::vector<float>& ty, size_t point, int length, float* out) {
  SamplePointProfile(*pyramid.GetLevel(level), xs[point], ys[point], tx[point], ty[point],
                     kDerivativeProfile, length, 0, true, out);
}

// The profiles of every contour point of a shape, as example `example`.
void AddProfiles(ProfileTables& t, QVPyramid& pyramid, const std::vector<float>& shape,
                 const std::vector<ContourRow>& rows, int example) {
  std::vector<float> values(static_cast<size_t>(t.p));
  for (int level = 0; level < t.g; ++level) {
    std::vector<float> xs, ys, tx, ty;
    ShapeAtLevel(shape, level, rows, &xs, &ys, &tx, &ty);
    for (int row = 0; row < t.h; ++row) {
      const std::vector<int>& points = rows[static_cast<size_t>(row)].points;
      for (size_t slot = 0; slot < points.size(); ++slot) {
        PointProfile(pyramid, level, xs, ys, tx, ty, static_cast<size_t>(points[slot]), t.p,
                     values.data());
        float* first = t.At(level, row, static_cast<int>(slot), example);
        for (int i = 0; i < t.p; ++i) first[static_cast<size_t>(i) * t.SampleStride()] = values[i];
      }
    }
  }
}

// An appearance engine: its rows (local point numbers) and example table.
struct AppearanceEngine {
  std::vector<ContourRow> rows;
  ProfileTables table;
};

// The six per-part engines of the 74- and 98-point searches: sub-part rows
// of 12, 3, 3 (each eye), 12, 12 (the mouth), 5, 5, 4, 4 (the nose), 10 and
// 10 (the two lower outlines).
std::vector<AppearanceEngine> PartEngines(int examples) {
  const std::vector<std::vector<int>> sizes = {{12, 3, 3}, {12, 3, 3}, {12, 12},
                                               {5, 5, 4, 4}, {10}, {10}};
  std::vector<AppearanceEngine> engines;
  for (const std::vector<int>& subParts : sizes) {
    std::vector<ContourRow> rows;
    int next = 0;
    for (int n : subParts) {
      ContourRow row;
      for (int k = 0; k < n; ++k) row.points.push_back(next++);
      row.open = true;
      rows.push_back(row);
    }
    const int width = *std::max_element(subParts.begin(), subParts.end());
    engines.push_back({rows, ProfileTables(kPartProfileLevels, static_cast<int>(rows.size()),
                                           width, kPartProfileLength, examples)});
  }
  return engines;
}

// One picture's examples of the six engines: the 74-point shape's points
// on the working pyramid (parts 0, 1, 3, 4, 5), the 98-point shape's mouth
// on the detail pyramid (part 2).
void AddPartProfiles(std::vector<AppearanceEngine>& engines, QVPyramid& working,
                     QVPyramid& detail, const AutoShapes& shapes, int example) {
  std::vector<float> values(kPartProfileLength);
  for (int level = 0; level < kPartProfileLevels; ++level) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool mouth = pass == 1;
      const std::vector<float>& shape = mouth ? shapes.detail98 : shapes.working74;
      const int points = mouth ? kAuto98 : kAuto74;
      std::vector<float> xs, ys, tx, ty;
      ShapeAtLevel(shape, level, AutoContours(points), &xs, &ys, &tx, &ty);
      for (int i = mouth ? 36 : 0; i < (mouth ? 60 : kAuto74); ++i) {
        int part = 0, sub = 0, index = 0;
        if (mouth) ZEPShapeModelSearch::MapPoint98(i, &part, &sub, &index);
        else ZEPShapeModelSearch::MapPoint74(i, &part, &sub, &index);
        PointProfile(mouth ? detail : working, level, xs, ys, tx, ty, static_cast<size_t>(i),
                     kPartProfileLength, values.data());
        ProfileTables& t = engines[static_cast<size_t>(part)].table;
        float* first = t.At(level, sub, index, example);
        for (int k = 0; k < t.p; ++k) first[static_cast<size_t>(k) * t.SampleStride()] = values[k];
      }
    }
  }
}

// The chin engine: side 0 holds positions 0-21 at landmarks 98-119 of the
// 164-point shape, side 1 at landmarks 120-141 (the colour search reads
// 110-119 as side 0 positions 12-21 and 120-129 as side 1 positions 0-9).
AppearanceEngine ChinEngine(int examples) {
  std::vector<ContourRow> rows(2);
  for (int q = 0; q < kChinPositions; ++q) {
    rows[0].points.push_back(98 + q);
    rows[1].points.push_back(120 + q);
  }
  rows[0].open = rows[1].open = true;
  return {rows, ProfileTables(kColourProfileLevels, 2, kChinPositions, kChinWindowLength,
                              examples)};
}

// The untrimmed R + G + B window of the appearance edge at the true point:
// the first e - 2 samples from e / 2 before the point, the last two 0, the
// whole divided by its mean times e / 19 (the edge matcher's profile
// length) when the mean is not too small.
void AddChinWindows(AppearanceEngine& chin, QVPyramid& detail, const AutoShapes& shapes,
                    int example) {
  const int e = kChinWindowLength;
  const int he = (e - 1) / 2;
  std::vector<float> window(static_cast<size_t>(e));
  ProfileTables& t = chin.table;
  for (int level = 0; level < t.g; ++level) {
    std::vector<float> xs, ys, tx, ty;
    ShapeAtLevel(shapes.detail164, level, AutoContours(kAuto164), &xs, &ys, &tx, &ty);
    for (int side = 0; side < 2; ++side) {
      for (int q = 0; q < kChinPositions; ++q) {
        const size_t p = static_cast<size_t>(chin.rows[static_cast<size_t>(side)].points[q]);
        QVFloatVector lineX, lineY, red, green, blue;
        BuildProfileLine(xs[p], ys[p], -ty[p], tx[p], tx[p], ty[p], static_cast<float>(he), e, 0,
                         lineX, lineY);
        SampleColourSums(*detail.GetLevel(level), lineX, lineY, tx[p], ty[p], 0, true, red, green,
                         blue);
        float sum = 0.0f;
        for (int i = 0; i < e; ++i) {
          window[i] = i >= e - 2 ? 0.0f : red.data[i] + green.data[i] + blue.data[i];
          sum += window[i];
        }
        const float mean = sum / static_cast<float>(e);
        if (std::fabs(mean) >= 0.001f) {
          const float divisor = mean * static_cast<float>(e) / static_cast<float>(kColourProfileLength);
          for (float& v : window) v /= divisor;
        }
        float* first = t.At(level, side, q, example);
        for (int i = 0; i < e; ++i) first[static_cast<size_t>(i) * t.SampleStride()] = window[i];
      }
    }
  }
}

// The roll of the head in a picture's working frame: the angle of the line
// from point 0 to point 24 (the outer eye corners), in degrees.
double EyeLineRoll(const std::vector<float>& working74) {
  const size_t n = working74.size() / 2;
  return 57.29577951308232 * std::atan2(working74[n + 24] - working74[n], working74[24] - working74[0]);
}

// Threads that add a person's rolled views side by side. Each view fills
// its own slots of the tables, with a filter bank of its thread's own, so
// the tables are the same whichever thread adds which view.
constexpr unsigned kRolledViewThreads = 4;

// The 74-point examples beyond the persons (slots person + m renders, m = 1,
// 2, ...): the person's picture turned about its eye midpoint so that the
// rolls of the example set spread evenly over the rolls the search meets.
// A jet does not turn with the face: with the persons' own rolls alone the
// nearest examples of a rolled face hold its search short of the roll.
// Measured and left (eval-models --models auto, within 1.5 px at the end /
// for the kept shape): these views re-rendered with a turn and light of
// their own, 80/82 -> 82/81 of seeds 1000000-99; with also their shapes in
// the 74-point model, 160/165 -> 165/165 of seeds 1000000-199 and 40/36 ->
// 42/38 of 1000200-249 (the lower outlines lag the turn less; the kept
// shape no better on 1000000-99), for twice the training time.
bool AddRolledViews(const TrainingPicture& picture, const AutoShapes& upright, int person,
                    int renders, JetTables& jets74, const std::vector<ContourRow>& jetRows74,
                    std::vector<AppearanceEngine>& parts, std::string* error) {
  constexpr double kGoldenFraction = 0.6180339887498949;
  const double ownRoll = EyeLineRoll(upright.working74);
  std::vector<int> slots;
  for (int slot = person + renders; slot < jets74.e; slot += renders) slots.push_back(slot);
  std::vector<std::string> errors(slots.size());
  std::vector<char> added(slots.size(), 0);
  std::vector<std::exception_ptr> thrown(kRolledViewThreads);
  std::atomic<size_t> next{0};
  const auto addViews = [&](unsigned thread) {
    try {
      ZEPGaborFilterBank bank;
      for (size_t k = next++; k < slots.size(); k = next++) {
        const int slot = slots[k];
        double spread = (slot + 0.5) * kGoldenFraction;
        spread -= std::floor(spread);
        const double roll = kRolledViewRange * (2.0 * spread - 1.0);
        AutoShapes shapes;
        if (!RolledAutoShapesOfPicture(picture, roll - ownRoll, &shapes, &errors[k])) continue;
        QV_GaussianPyramid working, detail;
        BuildWorkingPyramid(picture, shapes, working);
        BuildDetailPyramid(picture, shapes, detail);
        AddJets(bank, jets74, working, shapes.working74, jetRows74, slot);
        AddPartProfiles(parts, working, detail, shapes, slot);
        added[k] = 1;
      }
    } catch (...) {
      thrown[thread] = std::current_exception();
    }
  };
  if (TrainingThreadsAllowed()) {
    std::vector<std::thread> threads;
    const size_t count = std::min<size_t>(kRolledViewThreads, slots.size());
    for (unsigned thread = 0; thread < count; ++thread) threads.emplace_back(addViews, thread);
    for (std::thread& thread : threads) thread.join();
  } else {
    addViews(0);
  }
  for (const std::exception_ptr& exception : thrown) {
    if (exception) std::rethrow_exception(exception);
  }
  // The first view that failed, in slot order.
  for (size_t k = 0; k < slots.size(); ++k) {
    if (!added[k]) {
      *error = errors[k];
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> AppearanceFile(const std::vector<AppearanceEngine>& engines) {
  ModelFileWriter out;
  out.Put(0.0f);
  out.PutCount(engines.size());
  for (const AppearanceEngine& engine : engines) {
    const ProfileTables& t = engine.table;
    out.Put({static_cast<float>(t.h), static_cast<float>(t.w), static_cast<float>(t.g),
             static_cast<float>(t.p), static_cast<float>(t.f)});
    PutContourTables(out, engine.rows);
    out.Put(t.values);
  }
  return out.Bytes();
}

// A contour section whose point flags mark the points first..last.
void PutContoursWithActive(ModelFileWriter& out, const std::vector<ContourRow>& rows, int first,
                           int last) {
  out.PutCount(rows.size());
  out.PutCount(ContourWidth(rows));
  PutContourTables(out, rows);
  const size_t r = rows.size();
  std::vector<float> flags(r * ContourWidth(rows), 0.0f);
  for (size_t c = 0; c < r; ++c) {
    for (size_t j = 0; j < rows[c].points.size(); ++j) {
      const int p = rows[c].points[j];
      flags[c + r * j] = p >= first && p <= last ? 1.0f : 0.0f;
    }
  }
  out.Put(flags);
}

void PutListedRecord(ModelFileWriter& out, int record) {
  out.Put({1.0f, static_cast<float>(record), 1.0f});
}

}  // namespace

bool TrainAutoModels(const FrontTrainingOptions& options, const FrontModelFiles& guided,
                     AutoModelFiles* files, std::string* error) {
  const int renders = options.renders;
  if (renders < kMinTrainingPersons || options.firstSeed + static_cast<uint64_t>(renders) > synth::kFirstEvaluationSeed) {
    *error = "the renders must be at least 4 training persons (seeds below 1000000)";
    return false;
  }
  // The outline model's shapes also read the persons after them.
  const int outlinePersons = renders * kOutlineShapePersonsPerRender;
  if (options.firstSeed + static_cast<uint64_t>(outlinePersons) > synth::kFirstEvaluationSeed) {
    *error = "the outline model's persons reach the evaluation seeds";
    return false;
  }
  if (guided.mainPartsEnd < 16 || guided.mainPartsEnd > guided.mainRecordsEnd ||
      guided.mainRecordsEnd > guided.mainModel.size()) {
    *error = "the guided main model lacks its section offsets";
    return false;
  }
  // The 74-point matcher pairs jet and profile example k, and its centre
  // score reads example 156: with fewer persons than that, example k is
  // person k mod renders seen with another roll of the head (see
  // AddRolledViews).
  const int examples74 = std::max(renders, kMinFace74Examples);
  const std::vector<ContourRow>& rows74 = AutoContours(kAuto74);
  const std::vector<ContourRow>& rows98 = AutoContours(kAuto98);
  const std::vector<ContourRow>& rows164 = AutoContours(kAuto164);
  const std::vector<ContourRow>& rows188 = AutoContours(kAuto188);
  const std::vector<ContourRow> jetRows74 = LocatorJetRows(rows74);
  JetTables jets74(kFace74Levels, examples74, jetRows74);
  JetTables jets98(kFace98Levels, renders, rows98);
  ProfileTables profiles164(kColourProfileLevels, static_cast<int>(rows164.size()),
                            static_cast<int>(ContourWidth(rows164)), kColourProfileLength, renders);
  ProfileTables profiles188(kColourProfileLevels, static_cast<int>(rows188.size()),
                            static_cast<int>(ContourWidth(rows188)), kColourProfileLength, renders);
  std::vector<AppearanceEngine> parts = PartEngines(examples74);
  AppearanceEngine chin = ChinEngine(renders);
  std::vector<std::vector<float>> shapes74, shapes98, shapes164, shapes188;
  ZEPGaborFilterBank bank;
  FaceLocatorTraining locator;
  for (int r = 0; r < renders; ++r) {
    const TrainingPicture picture(options.firstSeed + static_cast<uint64_t>(r),
                                  LensChoice::kReference, options.spread);
    if (!locator.Add(picture, picture.Photo(), error)) return false;
    AutoShapes shapes;
    if (!AutoShapesOfPicture(picture, &shapes, error)) return false;
    shapes74.push_back(shapes.working74);
    shapes98.push_back(shapes.detail98);
    shapes164.push_back(shapes.detail164);
    shapes188.push_back(shapes.detail188);
    QV_GaussianPyramid working, detail;
    BuildWorkingPyramid(picture, shapes, working);
    BuildDetailPyramid(picture, shapes, detail);
    AddJets(bank, jets74, working, shapes.working74, jetRows74, r);
    AddPartProfiles(parts, working, detail, shapes, r);
    if (!AddRolledViews(picture, shapes, r, renders, jets74, jetRows74, parts, error)) {
      return false;
    }
    AddJets(bank, jets98, detail, shapes.detail98, rows98, r);
    AddProfiles(profiles164, detail, shapes.detail164, rows164, r);
    AddProfiles(profiles188, detail, shapes.detail188, rows188, r);
    AddChinWindows(chin, detail, shapes, r);
  }
  // The outline model's further persons: their shapes alone.
  for (int r = renders; r < outlinePersons; ++r) {
    const TrainingPicture picture(options.firstSeed + static_cast<uint64_t>(r),
                                  LensChoice::kReference, options.spread);
    AutoShapes shapes;
    if (!AutoShapesOfPicture(picture, &shapes, error)) return false;
    shapes164.push_back(shapes.detail164);
  }
  ShapeSectionData section74, section98, section164, section188;
  if (!TrainShapeSection(shapes74, &section74, error) ||
      !TrainShapeSection(shapes98, &section98, error) ||
      !TrainShapeSection(shapes164, &section164, error) ||
      !TrainShapeSection(shapes188, &section188, error)) {
    return false;
  }
  // The 74-point search keeps its parameters within a Mahalanobis limit.
  // The modes are widened until the person farthest out, left out of the
  // model, lies well inside it: a new person's true shape is then never
  // clipped, and the limit only stops shapes far beyond any person's.
  if (WidenToHeldOutShapes(shapes74, kFace74VarianceFraction, kFace74HeldOutNorm, &section74,
                           error) == 0) {
    return false;
  }

  const std::vector<uint8_t>& g = guided.mainModel;
  ModelFileWriter out;
  out.Put(kAutomaticFormat);
  out.PutCount(kAutoPartCount);
  out.PutCount(kGuidedRecords + 4);
  out.PutCount(kAutoMatrixCount);
  std::vector<uint8_t> bytes = out.Bytes();
  bytes.insert(bytes.end(), g.begin() + 16, g.begin() + static_cast<std::ptrdiff_t>(guided.mainPartsEnd));
  ModelFileWriter parts6to13;
  {
    ModelFileWriter& p = parts6to13;
    p.Put(2.0f);  // part 6
    PutContoursWithActive(p, rows74, 0, kAuto74 - 1);
    p.PutShapeSection(section74);
    p.Put({static_cast<float>(kFace74Levels), static_cast<float>(examples74),
           static_cast<float>(kJetComponents)});
    PutListedRecord(p, kGuidedRecords);
    p.Put(2.0f);  // part 7: the mouth is searched
    PutContoursWithActive(p, rows98, 36, 59);
    p.PutShapeSection(section98);
    p.Put({static_cast<float>(kFace98Levels), static_cast<float>(renders),
           static_cast<float>(kJetComponents)});
    PutListedRecord(p, kGuidedRecords + 1);
    for (int part = 8; part <= 13; ++part) {
      if (part == 11 || part == 13) {
        const bool outline = part == 11;
        p.Put(1.0f);
        if (outline) PutContoursWithActive(p, rows164, 98, 163);
        else PutContoursWithActive(p, rows188, 98, 121);
        p.PutShapeSection(outline ? section164 : section188);
        p.Put({static_cast<float>(kColourProfileLevels), 0.0f, 0.0f,
               static_cast<float>(kColourProfileLength)});
        PutListedRecord(p, kGuidedRecords + (outline ? 2 : 3));
      } else {
        p.Put(0.0f);  // a shape-only placeholder
        p.PutShapeSection(section74);
        p.Put(0.0f);
      }
    }
  }
  bytes.insert(bytes.end(), parts6to13.Bytes().begin(), parts6to13.Bytes().end());
  bytes.insert(bytes.end(), g.begin() + static_cast<std::ptrdiff_t>(guided.mainPartsEnd),
               g.begin() + static_cast<std::ptrdiff_t>(guided.mainRecordsEnd));
  ModelFileWriter rest;
  const auto jetRecord = [&rest](const JetTables& t) {
    rest.Put({2.0f, static_cast<float>(t.h), static_cast<float>(t.w), static_cast<float>(t.g),
              static_cast<float>(t.e), static_cast<float>(kJetComponents)});
  };
  const auto profileRecord = [&rest](const ProfileTables& t) {
    rest.Put({1.0f, static_cast<float>(t.h), static_cast<float>(t.w), static_cast<float>(t.g), 0.0f,
              0.0f, static_cast<float>(t.p)});
  };
  jetRecord(jets74);
  jetRecord(jets98);
  profileRecord(profiles164);
  profileRecord(profiles188);
  ModelFileWriter tables;
  for (const auto& [rows, t] : {std::pair<const std::vector<ContourRow>*, const JetTables*>{&jetRows74, &jets74},
                                {&rows98, &jets98}}) {
    PutContourTables(tables, *rows);
    tables.Put(t->magnitudes);
    tables.Put(t->phases);
  }
  for (const auto& [rows, t] :
       {std::pair<const std::vector<ContourRow>*, const ProfileTables*>{&rows164, &profiles164},
        {&rows188, &profiles188}}) {
    PutContourTables(tables, *rows);
    tables.PutCount(static_cast<size_t>(t->f));
    tables.Put(t->values);
  }
  locator.PutMatrices(tables, kAutoMatrixCount);
  bytes.insert(bytes.end(), rest.Bytes().begin(), rest.Bytes().end());
  bytes.insert(bytes.end(), g.begin() + static_cast<std::ptrdiff_t>(guided.mainRecordsEnd), g.end());
  bytes.insert(bytes.end(), tables.Bytes().begin(), tables.Bytes().end());
  files->mainModel = std::move(bytes);
  files->faceAppearance = AppearanceFile(parts);
  files->chinAppearance = AppearanceFile({chin});
  return true;
}

}  // namespace modeltrain
