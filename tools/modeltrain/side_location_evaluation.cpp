/*
 * Runs the side analysis on photos with known points and reports its codes and the largest guide
 * point error. Step B finds the guide points and a score, and step D goes on from them; the
 * runners differ in whether the points come from step B, from the truth or from a search started
 * at the true place. Step B swaps the photo for a padded copy, so the truth is moved by the
 * margins before it is compared, and step D must get that same copy. The paths in the resources
 * must be set beforehand.
 */
#include "modeltrain/side_location_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "location/face_locator.h"
#include "location/front_photo_helpers.h"
#include "location/image_analysis_side.h"
#include "location/side_profile_location.h"
#include "modeltrain/face_free_photo.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

namespace {

const char* const kGuideIds[7] = {"S8", "FB", "S9", "EYR3", "EAR1", "FT", "S3"};

// Tags have four characters, so a shorter name is filled up with blanks: "S8" becomes "S8  ".
// Characters after the fourth are dropped.
uint32_t Tag(const std::string& id) {
  char t[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < id.size() && i < 4; ++i) t[i] = id[i];
  return MakeTag(t);
}

// Sets the field from the file of the code; false (the code added to the
// message) when the folder has none.
bool SetPath(const std::map<std::string, std::string>& files, const char* code, char* field,
             std::string* error) {
  const auto it = files.find(code);
  if (it == files.end()) {
    *error += *error == "" ? std::string("no file for data code ") + code : std::string(", ") + code;
    return false;
  }
  std::snprintf(field, kJobPathSize, "%s", it->second.c_str());
  return true;
}

// The arguments the side analyses take besides the side photo and sets.
struct SideCall {
  QV_Bitmap front{64, 64};
  QV_AlphaBitmap frontMask{64, 64};
  QV_AlphaBitmap sideMask;
  QVSG_FPCOORDS analysed;
  QVSG_FPCOORDS frontSet;
  QV_Bitmap hairPatch;
  float colours[15] = {};
  // The side mask takes the size the photo has at this moment: the original size for step B, the
  // padded size for a step D that follows it. The front picture and its mask are uniform, so the
  // front side adds no detail of its own.
  explicit SideCall(const QV_Bitmap& photo) : sideMask(photo.width, photo.height) {
    front.Fill(128);
    frontMask.Fill(13);
  }
};

// Step B on the photo (replaced by its padded copy); its code.
int StepB(QV_Bitmap& photo, QVSG_FPCOORDS& guides, JobResources& resources, float* score) {
  SideCall call(photo);
  ResetJobState();
  try {
    ZEPImageAnalysisSide analyser;
    analyser.AutomaticMarkedPoints_Template(guides, call.front, call.frontMask, photo,
                                            call.sideMask, nullptr, call.analysed, 2, call.colours,
                                            call.hairPatch, resources, call.frontSet, *score);
  } catch (...) {
    // An exception that left no engine code gives -1, so a failure can't be mistaken for the 0 of
    // success.
    return InternalErrorCode != 0 ? InternalErrorCode : -1;
  }
  return 0;
}

// The largest distance of the seven points from the truth (moved by the
// padding), over D_s; `at` gives a found point.
template <typename Found>
double WorstGuideError(const PicturePoints& truth, double ox, double oy, Found at) {
  // The truth must hold both points, as at() throws otherwise. Dividing by their distance makes
  // the error independent of the photo's scale: 5 pixels at a distance of 250 give 0.02.
  const auto s8 = truth.at("S8");
  const auto fb = truth.at("FB");
  const double d = std::hypot(s8.first - fb.first, s8.second - fb.second);
  double worst = 0;
  for (int i = 0; i < 7; ++i) {
    const auto it = truth.find(kGuideIds[i]);
    float x = 0, y = 0;
    // One missing point makes the whole result 1e9, so an incomplete set can't pass as a good one.
    if (it == truth.end() || !at(i, &x, &y)) return 1e9;
    worst = std::max(worst, std::hypot(x - (it->second.first + ox), y - (it->second.second + oy)) / d);
  }
  return worst;
}

// Step D on the photo from the guide points; its code.
int StepD(QV_Bitmap& photo, QVSG_FPCOORDS& guides, JobResources& resources, float score) {
  SideCall call(photo);
  ResetJobState();
  try {
    ZEPImageAnalysisSide analyser;
    analyser.DoAnalysisReadAsNeed_PostAuto(guides, call.front, call.frontMask, photo,
                                           call.sideMask, nullptr, call.analysed, 2,
                                           call.colours, call.hairPatch, resources, call.frontSet,
                                           score);
  } catch (...) {
    return InternalErrorCode != 0 ? InternalErrorCode : -1;
  }
  return 0;
}

}  // namespace

bool ReadDataCodes(const std::string& dir, std::map<std::string, std::string>* files,
                   std::string* error) {
  // Slashes at the end are cut off, but a folder that is just "/" keeps its one character.
  std::string folder = dir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::ifstream list(folder + "/qvid2qvhname.txt");
  if (!list) {
    *error = "cannot read " + folder + "/qvid2qvhname.txt";
    return false;
  }
  std::string line;
  while (std::getline(list, line)) {
    // Lines without a comma are skipped. The text before the first comma is the code, and a code
    // that appears twice keeps its last file.
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    // A list with Windows line ends leaves a carriage return on the name, which would become part
    // of the path; blanks at the end are cut for the same reason.
    std::string name = line.substr(comma + 1);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    (*files)[line.substr(0, comma)] = folder + "/" + name;
  }
  return true;
}

bool AutomaticSideResources(const std::map<std::string, std::string>& files,
                            JobResources* resources, std::string* error) {
  resources->guidePointsGiven = 0;
  error->clear();
  // SetPath stands before "&& all" in the lines below, so each code is tried even after one has
  // failed and the message lists all that are absent, such as "no file for data code 90012,
  // 90015".
  bool all = SetPath(files, "90012", resources->secondModelPath, error);
  all = SetPath(files, "90005", resources->sideExamplesPath, error) && all;
  all = SetPath(files, "90015", resources->jetModelAPath, error) && all;
  all = SetPath(files, "90016", resources->profileLocatorPathA, error) && all;
  all = SetPath(files, "90017", resources->profileLocatorPathB, error) && all;
  all = SetPath(files, "90018", resources->jetModelBPath, error) && all;
  return all;
}

StepBOutcome RunStepB(const SidePicture& picture, JobResources& resources, bool stepD) {
  return RunStepBOnPhoto(picture.Photo(), picture.PhotoPoints(), resources, stepD);
}

StepBOutcome RunStepBOnPhoto(const QV_Bitmap& original, const PicturePoints& truth,
                             JobResources& resources, bool stepD) {
  StepBOutcome outcome;
  QV_Bitmap photo;
  // Step B replaces the photo it is given, so it works on a copy and the caller's picture stays as
  // it was.
  photo.CopyFrom(original);
  // The padded photo's margins.
  const double ox = static_cast<int32_t>(0.25 * photo.width);
  // The cast drops the fraction: a height of 602 gives 150.5 and so a margin of 150. A margin
  // other than the one used for padding would show up as a point error.
  const double oy = static_cast<int32_t>(0.25 * photo.height);
  QVSG_FPCOORDS guides;
  guides.setCollection(MakeTag("FUND"));
  outcome.code = StepB(photo, guides, resources, &outcome.score);
  // Without guide points there is nothing to compare and nothing for step D to start from.
  if (outcome.code != 0) return outcome;
  outcome.worstError = WorstGuideError(truth, ox, oy, [&](int i, float* x, float* y) {
    float z, w;
    return guides.getPoint(Tag(kGuideIds[i]), x, y, &z, &w);
  });
  if (stepD) outcome.stepDCode = StepD(photo, guides, resources, outcome.score);
  return outcome;
}

// No padding takes place here, so the true points are set at their own places in the original
// photo, without margins.
int RunStepDFromTruth(const SidePicture& picture, JobResources& resources, float score) {
  QV_Bitmap photo;
  photo.CopyFrom(picture.Photo());
  QVSG_FPCOORDS guides;
  guides.setCollection(MakeTag("FUND"));
  for (const char* id : kGuideIds) {
    const auto p = picture.PhotoPoints().at(id);
    guides.setPoint(Tag(id), static_cast<float>(p.first), static_cast<float>(p.second), 0, 1);
  }
  return StepD(photo, guides, resources, score);
}

StepBOutcome RunStepBFromTruth(const SidePicture& picture, JobResources& resources) {
  StepBOutcome outcome;
  QV_Bitmap padded;
  PadPhoto(padded, picture.Photo());
  const double ox = static_cast<int32_t>(0.25 * picture.Photo().width);
  const double oy = static_cast<int32_t>(0.25 * picture.Photo().height);
  const PicturePoints& truth = picture.PhotoPoints();
  const auto s8 = truth.at("S8");
  const auto fb = truth.at("FB");
  const float mx = static_cast<float>((s8.first + fb.first) * 0.5 + ox);
  const float my = static_cast<float>((s8.second + fb.second) * 0.5 + oy);
  const float half =
      static_cast<float>(0.5 * std::hypot(s8.first - fb.first, s8.second - fb.second));
  ProfileProposals proposals;
  // The box is x, x, top, bottom. With "S8" at (600, 300), "FB" at (600, 500) and margins of 100,
  // it is 700, 700, 400, 600. A tilted pair gives an upright line of the same length about the
  // same midpoint.
  proposals.boxes[0].Resize(4, false);
  proposals.boxes[0].data[0] = mx;
  proposals.boxes[0].data[1] = mx;
  proposals.boxes[0].data[2] = my - half;
  proposals.boxes[0].data[3] = my + half;
  proposals.flags[0] = 1;
  ResetJobState();
  try {
    ZEPFaceLocator locator;
    locator.BuildProfileModel();
    ZEPShapeModelSearch a, b;
    LoadProfileJetModel(a, resources.jetModelAPath, true);
    LoadProfileJetModel(b, resources.jetModelBPath, false);
    const LocatedProfile located = LocateProfileShape(proposals, locator, a, b, padded);
    outcome.score = located.score;
    outcome.worstError = WorstGuideError(truth, ox, oy, [&](int i, float* x, float* y) {
      // Guide i is read from the model point listed for it, so that list must keep the order of
      // kGuideIds.
      const int32_t p = kJetModelGuidePoints[i];
      *x = located.x.data[p];
      *y = located.y.data[p];
      return true;
    });
  } catch (...) {
    outcome.code = InternalErrorCode != 0 ? InternalErrorCode : -1;
  }
  return outcome;
}

// There is no truth to compare with, so worstError keeps its initial value and the codes are the
// result: a step B code of 0 means that points were accepted on a photo without a face, and step D
// is then tried on them.
StepBOutcome RunStepsWithoutFace(uint64_t seed, JobResources& resources) {
  QV_Bitmap photo;
  RenderFaceFreePhoto(seed, 480, 600, &photo);
  QVSG_FPCOORDS guides;
  guides.setCollection(MakeTag("FUND"));
  StepBOutcome outcome;
  outcome.code = StepB(photo, guides, resources, &outcome.score);
  if (outcome.code == 0) outcome.stepDCode = StepD(photo, guides, resources, outcome.score);
  return outcome;
}

}  // namespace modeltrain
