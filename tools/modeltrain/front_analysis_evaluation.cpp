/*
 * Runs the front analysis on rendered pictures whose true points are known, or on a caller's
 * photo, and turns the outcome into error figures, codes or guide points. Apart from the code
 * lookup, the public functions get their resources from DataResources once per call, and all
 * renders of a loop share them. Found points land in a tagged collection and are read back through
 * kFrontGuideIds, whose order indexes the result arrays. The engine reports failure by a thrown
 * CoreException and the global InternalErrorCode; here that becomes a result code, while a false
 * return means the run could not be prepared.
 */
#include "modeltrain/front_analysis_evaluation.h"

#include <cmath>
#include <memory>

#include "api/loader_buffer.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/float_vector.h"
#include "job/job_resources.h"
#include "location/front_search_choice.h"
#include "location/image_analysis_front.h"
#include "modeltrain/auto_front_given_box.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/face_free_photo.h"
#include "modeltrain/front_models.h"
#include "modeltrain/locator_evaluation.h"
#include "modeltrain/training_picture.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/model_point_dictionary.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

// The tag is the four-character form the point collections use, filled up with spaces; the id is
// the plain name TrainingPicture::Point takes. The order is part of the interface: guideErrors,
// guideOffsets and the points arrays follow it, and EvaluateGuidedFront addresses entries 3 to 7
// by number.
const GuideShift kFrontGuideIds[9] = {{"EYR3", "EYR3"}, {"EYL3", "EYL3"}, {"S12 ", "S12"},
                                      {"FB  ", "FB"},   {"FR3 ", "FR3"},  {"FL3 ", "FL3"},
                                      {"JW22", "JW22"}, {"JW23", "JW23"}, {"FT  ", "FT"}};

namespace {

// Needs at least four characters, since reading past the end of a std::string is undefined.
// Shorter ids go through Padded first.
uint32_t Tag(const std::string& text) {
  const char four[5] = {text[0], text[1], text[2], text[3], 0};
  return MakeTag(four);
}

// "FB" becomes "FB" with two spaces; an id of four or more characters comes back unchanged.
std::string Padded(std::string id) {
  while (id.size() < 4) id += ' ';
  return id;
}

// The "FUND" tag each index of the 190-point shape is written under, or
// empty for the jaw points the analysis does not name.
std::vector<std::string> FullFaceTags() {
  // One entry is pushed for each shape point, empty or not, so that an index here is also the
  // index into the true positions of the same list.
  std::vector<std::string> tags;
  const std::vector<synth::ModelPointRef>& refs = synth::ModelPoints(synth::ModelPointList::kFullFace);
  for (size_t i = 0; i < refs.size(); ++i) {
    // Shape indices 89 to 166 become features 0 to 77. Lower indices turn negative and take the
    // branch by name, and index 167 onwards is the jaw.
    const int feature = static_cast<int>(i) - 89;
    if (feature >= 78) {
      // Pairs of feature number and index into names: shape index 183 is feature 94, which picks
      // names[3], "JW7 ". A jaw feature not listed keeps an empty tag.
      const int jaw[5][2] = {{81, 0}, {85, 1}, {89, 2}, {94, 3}, {98, 4}};
      const char* const names[5] = {"JW4 ", "JW11", "JW18", "JW7 ", "JW15"};
      std::string tag;
      for (const auto& j : jaw) {
        if (j[0] == feature) tag = names[j[1]];
      }
      tags.push_back(tag);
    } else {
      // Only a point whose chain is a single id has a name to be looked up by; the others get an
      // empty string, which the comparison skips.
      tags.push_back(refs[i].chain.size() == 1 ? Padded(refs[i].chain[0]) : std::string());
    }
  }
  return tags;
}

using ResourcesPtr = std::unique_ptr<JobResources, void (*)(JobResources*)>;

// Resources of a job that reads the models of the data directory (guided
// or automatic); null with a message when memory runs out.
ResourcesPtr DataResources(const std::string& directory, bool guided, std::string* dataDirectory,
                           std::string* error) {
  *dataDirectory = directory;
  while (dataDirectory->size() > 1 && dataDirectory->back() == '/') dataDirectory->pop_back();
  // "data//" has become "data" by now, while a lone "/" is kept because it names the root.
  SetDataDirectory(dataDirectory->c_str());
  // The deleter travels with the pointer, so every early return of a caller still releases the
  // resources.
  ResourcesPtr resources(MakeJobResources(), ReleaseJobResources);
  if (!resources) {
    *error = "no memory for the job resources";
    return resources;
  }
  const std::string dir = *dataDirectory + "/";
  // The target must hold kJobPathSize characters, the bound snprintf writes within, terminating
  // null included.
  const auto path = [&dir](char* out, const char* file) {
    std::snprintf(out, kJobPathSize, "%s%s", dir.c_str(), file);
  };
  path(resources->mainModelPath, guided ? kMainModelGuidedFile : kMainModelAutoFile);
  path(resources->frontExamplesPath, kFrontExampleSetFile);
  path(resources->appearanceModelPath, kFaceAppearanceFile);
  path(resources->colourAppearanceModelPath, kChinAppearanceFile);
  // Must agree with the main model chosen above: the guided file goes with 1, the automatic file
  // with 0.
  resources->guidePointsGiven = guided ? 1 : 0;
  return resources;
}

// The nine guide points a run placed (-1 where it placed none), in the
// order of kFrontGuideIds.
void ReadFoundGuidePoints(const QVSG_FPCOORDS& guide, int code, float points[9][2]) {
  for (int k = 0; k < 9; ++k) {
    float z = 0, w = 0;
    points[k][0] = points[k][1] = -1.0f;
    // After a failed run nothing is read, so all nine pairs stay at -1 and a caller cannot take
    // leftovers for found points.
    if (code == 0) guide.getPoint(Tag(kFrontGuideIds[k].tag), &points[k][0], &points[k][1], &z, &w);
  }
}

// DoAnalysisAuto on a photo; the internal code it ended with.
int RunAuto(QV_Bitmap& photo, QVSG_FPCOORDS& guide, JobResources& resources,
            const FaceModelData* faceData) {
  QV_AlphaBitmap mask;
  QV_Bitmap hair;
  QVSG_FPCOORDS points;
  float colours[15] = {};
  // The error state is global. Without this, a code left by an earlier run would be returned as
  // this one's.
  ClearErrorState();
  guide.setCollection(MakeTag("FUND"));
  ZEPImageAnalysisFront analyser;
  analyser.faceData = faceData;
  try {
    analyser.DoAnalysisAuto(guide, photo, mask, nullptr, nullptr, nullptr, points, 0, colours, hair,
                            resources);
  } catch (CoreException) {
  }
  // The code must be copied before the state is cleared. It is taken from the global rather than
  // from the exception, so a code set without a throw is reported too.
  const int code = InternalErrorCode;
  ClearErrorState();
  return code;
}

}  // namespace

int FrontGuideIndexOfCode(int32_t code) {
  uint32_t tag = 0;
  try {
    // The mapping throws for a code it does not know. That ends as -1, just like a known code
    // whose tag is not among the nine.
    tag = ZEPLoaderBuffer::MapFrontPointCode(code);
  } catch (CoreException) {
    ClearErrorState();  // a code outside the job's map
    return -1;
  }
  for (int k = 0; k < 9; ++k) {
    if (Tag(kFrontGuideIds[k].tag) == tag) return k;
  }
  return -1;
}

bool EvaluateAutoFront(const GuidedFrontOptions& options, std::vector<AutoFrontResult>* results,
                       std::string* error) {
  results->clear();
  std::string dataDirectory;
  ResourcesPtr resources = DataResources(options.dataDirectory, false, &dataDirectory, error);
  if (!resources) return false;
  for (int r = 0; r < options.renders; ++r) {
    AutoFrontResult result;
    // Consecutive seeds make each render repeatable alone: with the defaults, render 3 has seed
    // 1000003.
    result.seed = options.firstSeed + static_cast<uint64_t>(r);
    const TrainingPicture picture(result.seed, LensChoice::kReference, options.spread);
    double rx = 0, ry = 0, lx = 0, ly = 0;
    picture.Point("EYR3", &rx, &ry);
    picture.Point("EYL3", &lx, &ly);
    result.d = std::hypot(rx - lx, ry - ly);
    // The analysis may pad the photo, so it works on a copy; the picture's own width is needed
    // afterwards to find the margin.
    QV_Bitmap photo(picture.Photo());
    QVSG_FPCOORDS guide;
    if (options.truthFaceBox) {
      double bx = 0, by = 0;
      picture.Point("FB", &bx, &by);
      float box[4];
      FaceBoxFromPoints(rx, ry, lx, ly, by, box);
      guide.setCollection(MakeTag("FUND"));
      FirstFaceSearch first;
      result.errorCode =
          RunAutoFrontWithBox(photo, box, guide, *resources, false, options.faceData, &first);
      // The search ran with the quality test off, so an implausible summary does not stop the
      // analysis and is only recorded here.
      result.firstSearchPlausible = FaceSearchPlausible(first.summary);
    } else {
      result.errorCode = RunAuto(photo, guide, *resources, options.faceData);
    }
    result.photoWidth = photo.width;
    // After a failure the guide errors keep their initial 0, so errorCode has to be checked before
    // they are read as a good result.
    if (result.errorCode == 0) {
      // A padded photo moved every point by the same margin.
      const double pad = 0.5 * (photo.width - picture.Photo().width);
      // A 400 pixel wide picture padded to 500 gives a margin of 50, and a true point at x 120 is
      // then expected at 170.
      for (int k = 0; k < 9; ++k) {
        const GuideShift& g = kFrontGuideIds[k];
        double tx = 0, ty = 0;
        float x = 0, y = 0, z = 0, w = 0;
        if (!picture.Point(g.id, &tx, &ty) || !guide.getPoint(Tag(g.tag), &x, &y, &z, &w)) {
          // Large enough to decide worstGuideError through fmax, so one missing point fails any
          // sensible limit. Its offsets stay 0.
          result.guideErrors[k] = 1e9;
        } else {
          result.guideOffsets[k][0] = (x - (tx + pad)) / result.d;
          result.guideOffsets[k][1] = (y - (ty + pad)) / result.d;
          result.guideErrors[k] = std::hypot(x - (tx + pad), y - (ty + pad)) / result.d;
        }
        result.worstGuideError = std::fmax(result.worstGuideError, result.guideErrors[k]);
      }
    }
    results->push_back(result);
  }
  return true;
}

// A true return says only that the analysis was run; whether it succeeded is in *code.
bool RunAutoFrontOnPhoto(const std::string& dataDirectory, QV_Bitmap& photo, int* code,
                         float points[9][2], std::string* error) {
  std::string directory;
  ResourcesPtr resources = DataResources(dataDirectory, false, &directory, error);
  if (!resources) return false;
  QVSG_FPCOORDS guide;
  *code = RunAuto(photo, guide, *resources, nullptr);
  ReadFoundGuidePoints(guide, *code, points);
  return true;
}

bool LocateFaceAsAnalysed(const std::string& dataDirectory, const QV_Bitmap& photo, int* code,
                          float box[4], std::string* error) {
  std::string directory;
  ResourcesPtr resources = DataResources(dataDirectory, false, &directory, error);
  if (!resources) return false;
  QVFloatVector found;
  *code = LocateWidened(photo, *resources, LocatorDataSource(), &found);
  // The box is exactly four values. Any other count is turned into a failure, which also keeps the
  // copy below within the vector; on failure the caller's box is left untouched.
  if (*code == 0 && found.count != 4) *code = ZEP_ERR_FACE_NOT_FOUND;
  for (int k = 0; k < 4 && *code == 0; ++k) box[k] = found.data[k];
  return true;
}

bool RunAutoFrontOnPhotoWithBox(const std::string& dataDirectory, QV_Bitmap& photo,
                                const float box[4], int* code, float points[9][2],
                                FirstFaceSearch* first, std::string* error) {
  std::string directory;
  ResourcesPtr resources = DataResources(dataDirectory, false, &directory, error);
  if (!resources) return false;
  QVSG_FPCOORDS guide;
  // RunAuto selects this collection itself; on the path with a given box it is done here, before
  // the analysis writes its points.
  guide.setCollection(MakeTag("FUND"));
  *code = RunAutoFrontWithBox(photo, box, guide, *resources, true, nullptr, first);
  ReadFoundGuidePoints(guide, *code, points);
  return true;
}

bool EvaluateFaceFreePictures(const GuidedFrontOptions& options, std::vector<int>* codes,
                              std::string* error) {
  codes->clear();
  std::string dataDirectory;
  ResourcesPtr resources = DataResources(options.dataDirectory, false, &dataDirectory, error);
  if (!resources) return false;
  for (int r = 0; r < options.renders; ++r) {
    const uint64_t seed = options.firstSeed + static_cast<uint64_t>(r);
    QV_Bitmap photo;
    RenderFaceFreePhoto(seed, 400, 500, &photo);
    QVSG_FPCOORDS guide;
    // Entry r belongs to seed firstSeed + r. A 0 means the analysis completed on a picture that
    // has no face.
    codes->push_back(RunAuto(photo, guide, *resources, options.faceData));
  }
  return true;
}

bool EvaluateGuidedFront(const GuidedFrontOptions& options, std::vector<GuidedFrontResult>* results,
                         std::string* error) {
  results->clear();
  std::string dataDirectory;
  ResourcesPtr resources = DataResources(options.dataDirectory, true, &dataDirectory, error);
  if (!resources) return false;
  const std::vector<std::string> tags = FullFaceTags();
  for (int r = 0; r < options.renders; ++r) {
    GuidedFrontResult result;
    result.seed = options.firstSeed + static_cast<uint64_t>(r);
    const TrainingPicture picture(result.seed, LensChoice::kReference, options.spread);
    std::vector<double> tx, ty;
    if (!picture.ListPositions(synth::ModelPointList::kFullFace, &tx, &ty, error)) return false;
    QVSG_FPCOORDS guide;
    guide.setCollection(MakeTag("FUND"));
    // A generator of its own, seeded from the picture's seed, gives a render the same displaced
    // guide points whichever other renders are in the run.
    synth::Random noise(result.seed ^ 0x6A1DEull);
    double guideX[9], guideY[9];
    for (int k = 0; k < 9; ++k) {
      if (!picture.Point(kFrontGuideIds[k].id, &guideX[k], &guideY[k])) {
        *error = std::string("the picture has no point ") + kFrontGuideIds[k].id;
        return false;
      }
      // Both coordinates move independently, so a noise of 2 pixels can shift a point by up to
      // about 2.8. The moved values are kept, because the jaw check below compares with them and
      // not with the truth.
      guideX[k] += noise.Range(-options.guideNoise, options.guideNoise);
      guideY[k] += noise.Range(-options.guideNoise, options.guideNoise);
      guide.setPoint(Tag(kFrontGuideIds[k].tag), static_cast<float>(guideX[k]),
                     static_cast<float>(guideY[k]), 0.0f, 1.0f);
    }
    double rx = 0, ry = 0, lx = 0, ly = 0;
    picture.Point("EYR3", &rx, &ry);
    picture.Point("EYL3", &lx, &ly);
    result.d = std::hypot(rx - lx, ry - ly);
    QV_Bitmap photo(picture.Photo());
    QV_AlphaBitmap mask;
    QV_Bitmap hair;
    QVSG_FPCOORDS points;
    float colours[15] = {};
    ClearErrorState();
    ZEPImageAnalysisFront analyser;
    try {
      analyser.DoAnalysisMetaData(guide, photo, mask, nullptr, nullptr, nullptr, points, 0, colours,
                                  hair, *resources);
    } catch (CoreException) {
      // A failed render still gets its entry, with the error figures at 0, and the loop goes on to
      // the next seed.
      result.errorCode = InternalErrorCode;
      ClearErrorState();
      results->push_back(result);
      continue;
    }
    double sum = 0, eyeSum = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
      if (tags[i].empty()) continue;
      float x = 0, y = 0, z = 0, w = 0;
      // A point the analysis did not write is left out of both the sum and the count, so it does
      // not distort the mean.
      if (!points.getPoint(Tag(tags[i]), &x, &y, &z, &w)) continue;
      const double e = std::hypot(x - tx[i], y - ty[i]);
      sum += e;
      result.namedPoints += 1;
      // The eye contours are the first 36 features, shape indices 89 to 124.
      if (i >= 89 && i < 89 + 36) eyeSum += e;
    }
    result.meanError = sum / result.namedPoints / result.d;
    result.eyeError = eyeSum / 36.0 / result.d;
    // The jaw points that carry guide points.
    const struct {
      const char* tag;
      // Index into guideX and guideY. JW7 and JW15 are held to entries 6 and 7, which were placed
      // under the tags JW22 and JW23.
      int guide;
    } carried[5] = {{"FR3 ", 4}, {"FB  ", 3}, {"FL3 ", 5}, {"JW7 ", 6}, {"JW15", 7}};
    for (const auto& c : carried) {
      float x = 0, y = 0, z = 0, w = 0;
      points.getPoint(Tag(c.tag), &x, &y, &z, &w);
      // The guide points were stored as float, so the kept doubles are narrowed the same way;
      // otherwise rounding alone would show as a deviation of a point that was carried over
      // exactly.
      result.invariantError = std::fmax(
          result.invariantError,
          std::hypot(x - static_cast<float>(guideX[c.guide]), y - static_cast<float>(guideY[c.guide])));
    }
    results->push_back(result);
  }
  return true;
}

}  // namespace modeltrain
