#include "recon_truth.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "job/spline_knowledge.h"
#include "reconstruction/view_name_lists.h"
#include "scenegraph/tag.h"
#include "synthhead/person.h"
#include "synthhead/synth_random.h"

namespace recon_eval {
namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 800;
constexpr double kFocal = 1250.0;
constexpr double kDistance = 60.0;

uint32_t IdOf(const std::string& name) {
  uint32_t id = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = i < static_cast<int>(name.size()) ? name[static_cast<size_t>(i)] : ' ';
    id |= static_cast<uint32_t>(static_cast<unsigned char>(c)) << (8 * i);
  }
  return id;
}

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Points that the front analysis writes from others: a copy of one point,
// or the midpoint of two (the second name empty for a copy), in its order.
struct Derived {
  const char* name;
  const char* a;
  const char* b;
};
const std::vector<Derived>& FrontDerived() {
  static const std::vector<Derived> derived = {
      {"EYR1", "ER4", ""},   {"EYR2", "ER10", ""},  {"EYR3", "ER1", ""},  {"EYR4", "ER7", ""},
      {"EYL1", "EL4", ""},   {"EYL2", "EL10", ""},  {"EYL4", "EL1", ""},  {"EYL3", "EL7", ""},
      {"MR", "M1", "M13"},   {"S11", "M4", ""},     {"ML", "M7", "M19"},  {"S12", "M10", "M22"},
      {"S13", "M16", ""},    {"FR3", "JW4", ""},    {"EAR1", "JW4", ""},  {"EAR6", "FR4", ""},
      {"FL3", "JW18", ""},   {"EAL1", "JW18", ""},  {"EAL6", "FL4", ""},  {"FB", "JW11", ""},
      {"NR3", "N2", ""},     {"NL3", "N7", ""},     {"NR4", "N4", ""},    {"NL4", "N9", ""},
      {"S10", "N5", "N10"},  {"S8", "EYR3", "EYL3"}};
  return derived;
}
// The jaw points that the front analysis finds where the truth has the
// ears and the chin.
const std::map<std::string, std::string>& FrontJawTruth() {
  static const std::map<std::string, std::string> jaw = {
      {"JW4", "EAR1"}, {"FR4", "EAR6"}, {"JW18", "EAL1"}, {"FL4", "EAL6"}, {"JW11", "FB"}};
  return jaw;
}

// The names of a view type's point list, with the points that the analyses
// write besides them: the front's eye, mouth and nose contours and the jaw
// points that carry the face outline, the profile's whole line of "DN"
// points.
std::set<std::string> ViewNames(int viewType) {
  std::set<std::string> names;
  if (viewType == 0) {
    for (int k = 1; k <= 47; ++k) names.insert("DN" + std::to_string(k));
  }
  if (viewType == 1) {
    for (int k = 1; k <= 18; ++k) {
      names.insert("ER" + std::to_string(k));
      names.insert("EL" + std::to_string(k));
      names.insert("N" + std::to_string(k));
    }
    for (int k = 1; k <= 24; ++k) names.insert("M" + std::to_string(k));
    for (const auto& jaw : FrontJawTruth()) names.insert(jaw.first);
    for (const Derived& d : FrontDerived()) names.insert(d.name);
  }
  const _mwArray rows = ViewPointNameRows(viewType);
  for (int i = 0; i < rows.rows; ++i) {
    std::string name;
    for (int j = 0; j < rows.cols; ++j) name += static_cast<char>(rows.ElementAsInt(i, j));
    names.insert(Trimmed(name));
  }
  return names;
}


bool IsNose(const std::string& n) {
  static const std::set<std::string> profile = {"S6", "S6.5", "S607", "S7", "S8", "S8.5",
                                                "DN1", "DN2", "DN3", "DN4", "DN5", "DN6",
                                                "DN7", "DN8", "DN9"};
  return profile.count(n) > 0 || (n.size() > 1 && n[0] == 'N' && n != "NER1" && n != "NER2" &&
                                  n != "NEL1" && n != "NEL2");
}

bool IsChin(const std::string& n) {
  static const std::set<std::string> chin = {"S12", "S13", "CHPT", "DCHN", "FB",  "DN29",
                                             "DN30", "DN31", "DN32", "DN33", "DN34", "DN35",
                                             "DN36", "DN37", "JW10", "JW12", "RCHB", "LCHB",
                                             "RCHN", "LCHN"};
  return chin.count(n) > 0;
}

// A smooth local scaling: the points of a group grow by factor about
// their centroid, the points around them by a share that falls off with
// the distance (so that the curves of the head stay smooth).
void ScaleGroup(std::vector<synth::Vec3>& points, const std::vector<synth::NamedPoint>& named,
                bool (*member)(const std::string&), double factor) {
  synth::Vec3 centre;
  int count = 0;
  for (size_t i = 0; i < named.size(); ++i) {
    if (!member(named[i].id)) continue;
    centre = centre + points[i];
    ++count;
  }
  if (count == 0) return;
  centre = centre * (1.0 / count);
  double radius = 0;
  for (size_t i = 0; i < named.size(); ++i) {
    if (member(named[i].id)) radius = std::fmax(radius, synth::Length(points[i] - centre));
  }
  if (!(radius > 0)) return;
  for (synth::Vec3& p : points) {
    const double d = synth::Length(p - centre) / radius;
    const double weight = std::exp(-d * d);
    p = p + (p - centre) * ((factor - 1.0) * weight);
  }
}

// The points of the profile line (the "SCT0" to "SCT4" curves of the
// collection, in their order) as indices into the collection.
std::vector<size_t> ProfileLine(size_t pointCount) {
  QVSG_FPCOORDS vocabulary;
  vocabulary.setCollection(MakeTag("FUND"));
  std::vector<size_t> line;
  for (const char* curve : {"SCT0", "SCT1", "SCT2", "SCT3", "SCT4"}) {
    const uint32_t id = IdOf(curve);
    for (int32_t k = 0; k < vocabulary.getCurvePointCount(id); ++k) {
      uint32_t pointId = 0, index = 0;
      if (!vocabulary.getCurvePoint(id, k, &pointId) || !vocabulary.getPointIndex(pointId, &index)) {
        continue;
      }
      bool seen = false;
      for (const size_t i : line) seen |= i == index;
      if (index < pointCount && !seen) line.push_back(index);
    }
  }
  return line;
}

// The point of the polyline through the exact positions of the line at arc
// length s (clamped to the line).
std::array<double, 2> PointAlong(const std::vector<size_t>& line,
                                 const std::vector<std::array<double, 2>>& exact, double s) {
  for (size_t k = 1; k < line.size(); ++k) {
    const std::array<double, 2>& a = exact[line[k - 1]];
    const std::array<double, 2>& b = exact[line[k]];
    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (s <= length || k + 1 == line.size()) {
      const double t = length > 0 ? std::fmin(1.0, std::fmax(0.0, s / length)) : 0.0;
      return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
    }
    s -= length;
  }
  return exact[line.front()];
}

synth::HeadOptions LightOptions() {
  synth::HeadOptions options;
  options.textureSize = 512;
  options.segments = 128;
  options.rings = 96;
  options.neckRings = 10;
  options.shoulders = false;
  return options;
}

// Zero mean, unit variance (Box-Muller on the generator's uniforms).
double Gaussian(synth::Random& random) {
  const double u1 = 1.0 - random.Uniform();
  const double u2 = random.Uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * synth::kPi * u2);
}

const synth::Vec3 kTarget{0, 0.5, 0};

size_t IndexOf(const std::vector<synth::NamedPoint>& named, const char* id) {
  for (size_t i = 0; i < named.size(); ++i) {
    if (named[i].id == id) return i;
  }
  return named.size();
}

// The heads of the jobs carry their jaw points where the reconstruction
// expects them; the synthetic head places some of them otherwise: the jaw
// chain of the contour fit and the template's jaw curve run "EAR1", "JW5",
// "RJMI", "JW6", ..., "JW9", "FR1", "JW10", "FB" and on to the left ear,
// and the front analysis writes "EAR1" from "JW4". The synthetic "JW4" and
// "JW5" lie above the ear lobe, "RJMI" between "JW7" and "JW8" and "FR1"
// above the jaw, so the curve zigzagged and the fit moved jaw points by up
// to 3 units. "JW5", "RJMI" and "FR1" (and their left partners) take the
// midpoints of their neighbours in the chain.
void PlaceReferencePoints(std::vector<synth::Vec3>& points, const std::vector<synth::NamedPoint>& named) {
  auto at = [&](const char* id) -> synth::Vec3* {
    const size_t i = IndexOf(named, id);
    return i < points.size() ? &points[i] : nullptr;
  };
  const char* const between[][3] = {{"JW5", "EAR1", "JW6"},  {"JW17", "EAL1", "JW16"},
                                    {"RJMI", "JW5", "JW6"},  {"LJMI", "JW17", "JW16"},
                                    {"FR1", "JW9", "JW10"},  {"FL1", "JW13", "JW12"}};
  for (const auto& b : between) {
    synth::Vec3* p = at(b[0]);
    const synth::Vec3* a = at(b[1]);
    const synth::Vec3* c = at(b[2]);
    if (p != nullptr && a != nullptr && c != nullptr) *p = (*a + *c) * 0.5;
  }
}

// A level camera with the view's yaw and roll, scaled orthographic or a
// pinhole.
synth::Camera ViewCamera(double yaw, double roll, bool perspective) {
  synth::ViewSpec view;
  view.yaw = yaw;
  view.roll = roll;
  view.target = kTarget;
  return synth::MakeCamera(kWidth, kHeight, kFocal, kDistance, !perspective, view);
}

}  // namespace

namespace {

const std::vector<synth::NamedPoint>& BuiltTemplate() {
  static const std::vector<synth::NamedPoint> named =
      synth::BuildHead(synth::MeanPerson(), LightOptions()).points;
  return named;
}

const std::vector<synth::Vec3>& BuiltDeformed() {
  static const std::vector<synth::Vec3> deformed = [] {
    synth::Person person = synth::MeanPerson();
    person.shape[synth::kFaceWidth] = 1.0;
    person.shape[synth::kFaceLength] = 0.8;
    person.shape[synth::kHeadDepth] = -0.8;
    person.shape[synth::kJawWidth] = 0.7;
    person.shape[synth::kEyeSpacing] = 1.0;
    person.shape[synth::kMouthWidth] = 0.8;
    person.shape[synth::kBrowHeight] = -0.6;
    const std::vector<synth::NamedPoint> own = synth::BuildHead(person, LightOptions()).points;
    std::vector<synth::Vec3> points;
    for (const auto& p : own) points.push_back(p.position);
    ScaleGroup(points, own, IsNose, 1.3);
    ScaleGroup(points, own, IsChin, 0.7);
    return points;
  }();
  return deformed;
}

}  // namespace

const std::vector<synth::NamedPoint>& TemplatePoints() {
  static const std::vector<synth::NamedPoint> points = [] {
    std::vector<synth::NamedPoint> named = BuiltTemplate();
    const std::vector<synth::Vec3> placed = PersonPoints(PersonShape::kTemplate, false);
    for (size_t i = 0; i < named.size(); ++i) named[i].position = placed[i];
    return named;
  }();
  return points;
}

std::vector<synth::Vec3> PersonPoints(PersonShape shape, bool asBuilt) {
  const std::vector<synth::NamedPoint>& named = BuiltTemplate();
  std::vector<synth::Vec3> points;
  if (shape == PersonShape::kTemplate) {
    for (const auto& p : named) points.push_back(p.position);
  } else {
    points = BuiltDeformed();
  }
  if (!asBuilt) PlaceReferencePoints(points, named);
  return points;
}

std::unique_ptr<ZEPPhotoInfo> ViewRecord(const std::vector<synth::Vec3>& points,
                                         const synth::Camera& camera, int viewType,
                                         double noiseSigma, uint64_t noiseSeed, bool deriveFront,
                                         bool outlineEars) {
  std::unique_ptr<ZEPPhotoInfo> photo(new ZEPPhotoInfo());
  photo->viewKind = viewType == 1 ? kViewFront : kViewRightProfile;
  photo->present = 1;
  photo->photo.Resize(camera.width, camera.height);
  photo->analysisPoints.setCollection(MakeTag("FUND"));
  const std::set<std::string> names = ViewNames(viewType);
  const std::vector<synth::NamedPoint>& named = TemplatePoints();
  // Every point measured once (with its noise); an aliased point takes the
  // measurement of the point it copies.
  synth::Random random(noiseSeed);
  std::vector<std::array<double, 2>> measured(named.size());
  std::vector<std::array<double, 2>> exact(named.size());
  for (size_t i = 0; i < named.size(); ++i) {
    double depth = 0;
    camera.Project(points[i], &exact[i][0], &exact[i][1], &depth);
  }
  // The profile analysis finds the points of the profile line on the
  // profile contour: their error runs along the line.
  const std::vector<size_t> line = viewType == 0 ? ProfileLine(named.size()) : std::vector<size_t>();
  // A point lies on the line when its exact projection is within a pixel of
  // it; arc is its arc length along the line.
  std::vector<double> arc(named.size(), -1.0);
  double travelled = 0;
  for (size_t k = 1; k < line.size(); ++k) {
    const std::array<double, 2>& a = exact[line[k - 1]];
    const std::array<double, 2>& b = exact[line[k]];
    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (length > 0) {
      for (size_t i = 0; i < named.size(); ++i) {
        const double t = std::fmin(1.0, std::fmax(0.0, ((exact[i][0] - a[0]) * (b[0] - a[0]) +
                                                         (exact[i][1] - a[1]) * (b[1] - a[1])) /
                                                            (length * length)));
        const double gap = std::hypot(a[0] + t * (b[0] - a[0]) - exact[i][0],
                                      a[1] + t * (b[1] - a[1]) - exact[i][1]);
        if (gap < 1.0 && arc[i] < 0) arc[i] = travelled + t * length;
      }
    }
    travelled += length;
  }
  for (size_t i = 0; i < named.size(); ++i) {
    const double dx = noiseSigma > 0 ? noiseSigma * Gaussian(random) : 0.0;
    const double dy = noiseSigma > 0 ? noiseSigma * Gaussian(random) : 0.0;
    if (arc[i] >= 0 && noiseSigma > 0) {
      measured[i] = PointAlong(line, exact, arc[i] + dx);
    } else {
      measured[i] = {exact[i][0] + dx, exact[i][1] + dy};
    }
  }
  std::map<std::string, std::array<double, 2>> written;
  for (size_t i = 0; i < named.size(); ++i) {
    size_t source = i;
    const auto jaw = FrontJawTruth().find(named[i].id);
    const bool earOnOutline = outlineEars && jaw != FrontJawTruth().end() && jaw->second.rfind("EA", 0) == 0;
    if (viewType == 1 && jaw != FrontJawTruth().end() && !earOnOutline) {
      for (size_t k = 0; k < named.size(); ++k) {
        if (named[k].id == jaw->second) source = k;
      }
    }
    if (names.count(named[i].id) > 0) written[named[i].id] = measured[source];
  }
  if (viewType == 1 && deriveFront) {
    for (const Derived& d : FrontDerived()) {
      const std::array<double, 2> a = written[d.a];
      const std::array<double, 2> b = *d.b != 0 ? written[d.b] : a;
      written[d.name] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
    }
  }
  for (const auto& point : written) {
    uint32_t index = 0;
    if (!photo->analysisPoints.getPointIndex(IdOf(point.first), &index)) continue;
    photo->analysisPoints.setPointAt(index, static_cast<float>(point.second[0]),
                                     static_cast<float>(point.second[1]), 0.0f, 1.0f);
  }
  photo->PixelFPsToUnit(photo->analysisPointsUnit, photo->analysisPoints);
  ZEPSplineKnowledge splines;
  if (viewType == 1) {
    splines.BuildFrontSplines(photo->analysisPoints);
    splines.BuildFrontSplines(photo->analysisPointsUnit);
  } else {
    splines.BuildRightSplines(photo->analysisPoints);
    splines.BuildRightSplines(photo->analysisPointsUnit);
  }
  return photo;
}

TruthJob BuildTruthJob(const TruthCase& c) {
  TruthJob job;
  job.templateLeaf.reset(new QVSG_FPCOORDS());
  job.templateLeaf->setCollection(MakeTag("FUND"));
  const std::vector<synth::NamedPoint>& named = TemplatePoints();
  const std::vector<synth::Vec3> positions = PersonPoints(PersonShape::kTemplate, c.asBuilt);
  for (size_t i = 0; i < named.size(); ++i) {
    uint32_t index = 0;
    if (!job.templateLeaf->getPointIndex(IdOf(named[i].id), &index)) continue;
    const synth::Vec3 p = positions[i];
    job.templateLeaf->setPointAt(index, static_cast<float>(p.x), static_cast<float>(p.y),
                                 static_cast<float>(p.z), 1.0f);
  }
  ZEPSplineKnowledge splines;
  splines.BuildHeadSplines(*job.templateLeaf, 2);
  job.outputLeaf.reset(new QVSG_FPCOORDS());
  job.outputLeaf->copy(*job.templateLeaf);

  job.truth = PersonPoints(c.shape, c.asBuilt);
  job.frontCamera = ViewCamera(c.frontYaw, c.frontRoll, c.perspective);
  job.rightCamera = ViewCamera(90.0 + c.profileYaw, c.profileRoll, c.perspective);
  job.photoSet.reset(new ZEPPhotoSet());
  job.photoSet->Replace(ZEPPhotoSet::kFront,
                        ViewRecord(job.truth, job.frontCamera, 1, c.noiseSigma, c.noiseSeed, c.deriveFront,
                                   c.outlineEars).release());
  if (c.withProfile) {
    std::unique_ptr<ZEPPhotoInfo> right =
        ViewRecord(job.truth, job.rightCamera, 0, c.noiseSigma, c.noiseSeed + 1, false);
    std::unique_ptr<ZEPPhotoInfo> left(new ZEPPhotoInfo());
    left->MirrorFrom(*right);
    job.photoSet->Replace(ZEPPhotoSet::kRightProfile, right.release());
    job.photoSet->Replace(ZEPPhotoSet::kLeftProfile, left.release());
  }
  return job;
}

}  // namespace recon_eval
