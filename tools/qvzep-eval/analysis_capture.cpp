/*
 * Records what the analysis and appearance stages produce while a job runs, and scores the
 * recorded points against the synthetic person's true positions. Each stage override calls the
 * base stage first and copies afterwards, because the results exist only then. The error functions
 * project the person's points through the photo's camera and average the distances over a fixed
 * set of names. Analysed and true points are paired by name, so both maps must spell the names
 * alike.
 */
#include "analysis_capture.h"

#include <cmath>
#include <set>

#include "foundation/bitmap.h"
#include "scenegraph/fp_coords.h"
#include "synthhead/model_point_dictionary.h"

namespace qvzep_eval {
namespace {

PixelPoints Copy(const QVSG_FPCOORDS& set) {
  PixelPoints points;
  for (int32_t i = 0; i < set.getNumPoints(); ++i) {
    float x = 0, y = 0, z = 0, w = 0;
    if (!set.getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w)) continue;
    const uint32_t id = set.getPointId(static_cast<uint32_t>(i));
    std::string name;
    // The id packs four characters, lowest byte first, padded at the end: 0x20204246 reads as "FB"
    // and two spaces and is trimmed to "FB", the form the lookups use.
    for (int b = 0; b < 4; ++b) name += static_cast<char>((id >> (8 * b)) & 0xFF);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    // A repeated name keeps its last position.
    points[name] = {x, y};
  }
  return points;
}

// The true picture positions of the person's named points in a view.
PixelPoints Truth(const EvalPerson& person, const synth::Camera& camera) {
  PixelPoints points;
  for (const synth::NamedPoint& p : person.head.points) {
    double x = 0, y = 0, depth = 0;
    // A point the camera cannot project is left out here and so drops out of the mean.
    if (camera.Project(p.position, &x, &y, &depth)) points[p.id] = {x, y};
  }
  return points;
}

double Distance(const PixelPoints& a, const PixelPoints& b, const std::string& id, bool* found) {
  const auto i = a.find(id);
  const auto j = b.find(id);
  *found = i != a.end() && j != b.end();
  return *found ? std::hypot(i->second.first - j->second.first, i->second.second - j->second.second) : 0;
}

// Divides the mean distance by the true distance between points a and b, which makes it
// independent of picture size: errors of 2 and 4 pixels with a and b 60 apart give 3 / 60 = 0.05.
// Names missing from either map are skipped, and -1 means that no name matched or that a and b
// give no usable unit.
double MeanError(const PixelPoints& analysed, const PixelPoints& truth,
                 const std::set<std::string>& names, const char* a, const char* b) {
  bool found = false;
  const auto i = truth.find(a);
  const auto j = truth.find(b);
  const double unit =
      i == truth.end() || j == truth.end()
          ? 0.0
          : std::hypot(i->second.first - j->second.first, i->second.second - j->second.second);
  double sum = 0;
  int count = 0;
  for (const std::string& id : names) {
    const double e = Distance(analysed, truth, id, &found);
    if (!found) continue;
    sum += e;
    ++count;
  }
  return count == 0 || unit <= 0 ? -1 : sum / count / unit;
}

}  // namespace

void AnalysisCapture::DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                         const ZEPAnalysisArguments& a) {
  ZEPPipelineStages::DoAnalysisMetaData(analyser, a);
  front = Copy(*a.analysisSet);
}

void AnalysisCapture::DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                           const ZEPAnalysisArguments& a) {
  ZEPPipelineStages::DoAnalysisReadAsNeed(analyser, a);
  CopySide(a);
}

void AnalysisCapture::DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                                    const ZEPAnalysisArguments& a,
                                                    float profileSearchScore) {
  ZEPPipelineStages::DoAnalysisReadAsNeed_PostAuto(analyser, a, profileSearchScore);
  CopySide(a);
}

void AnalysisCapture::CopySide(const ZEPAnalysisArguments& a) {
  // Points and bitmap size are taken together, since SideProfileError needs the size to move these
  // points. If both side stages run, the later copy replaces the earlier.
  side = Copy(*a.analysisSet);
  sideWidth = a.otherPhoto->width;
  sideHeight = a.otherPhoto->height;
}

void AnalysisCapture::RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                                    QV_Bitmap& skinSource, QV_Bitmap& hairSource, QV_Bitmap& mouthImage,
                                    JobResources& resources, ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  ZEPPipelineStages::RunAppearance(appearance, sceneGraph, skinSource, hairSource, mouthImage, resources,
                                   photoSet, log);
  const ZEPPhotoInfo* record = photoSet[ZEPPhotoSet::kFront];
  // Without a front record the view from an earlier job stays until Clear.
  if (record != nullptr) frontTexture = std::make_unique<FrontTextureView>(*record);
}

// Needed between jobs: a job that stops before a stage leaves the previous job's data in place,
// which would then be scored as its own.
void AnalysisCapture::Clear() {
  frontTexture.reset();
  front.clear();
  side.clear();
  sideWidth = 0;
  sideHeight = 0;
}

double FrontPointError(const PixelPoints& analysed, const EvalPerson& person) {
  static const std::set<std::string> names = [] {
    std::set<std::string> n;
    for (const synth::ModelPointRef& ref : synth::ModelPoints(synth::ModelPointList::kFullFace)) {
      // Only a reference to one named point can be looked up by name in the truth map.
      if (ref.chain.size() == 1) n.insert(ref.chain[0]);
    }
    return n;
  }();
  if (analysed.empty()) return -1;
  return MeanError(analysed, Truth(person, person.front.camera), names, "EYR3", "EYL3");
}

double SideProfileError(const PixelPoints& analysed, int seenWidth, int seenHeight,
                        const EvalPerson& person) {
  static const std::set<std::string> names = [] {
    std::set<std::string> n;
    for (int i = 1; i <= 47; ++i) n.insert("DN" + std::to_string(i));
    return n;
  }();
  if (analysed.empty()) return -1;
  const synth::Camera& camera = person.side.camera;
  const PixelPoints inPhoto =
      ToPhotoPixels(analysed, seenWidth, seenHeight, camera.width, camera.height);
  if (inPhoto.empty()) return -1;
  return MeanError(inPhoto, Truth(person, camera), names, "S8", "FB");
}

}  // namespace qvzep_eval
