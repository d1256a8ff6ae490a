// The synthetic heads: persons, the head's named points and mask curves,
// the renderer's determinism and the exactness of the picture truth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "finishing/head_region_map.h"
#include "job/spline_knowledge.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/spline.h"
#include "scenegraph/tag.h"
#include "support/head_file_bytes.h"
#include "support/job_reset.h"
#include "support/sample_data.h"
#include "synth/small_head.h"
#include "synth/view_names.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/head_surface.h"
#include "synthhead/image_io.h"
#include "synthhead/person.h"
#include "synthhead/picture_truth.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_random.h"

namespace {

using synth::NamedPoint;
using synth::Vec3;

using synth_test::SmallHead;

std::map<std::string, Vec3> PointsOf(const synth::SynthHead& head) {
  std::map<std::string, Vec3> points;
  for (const NamedPoint& p : head.points) points[p.id] = p.position;
  return points;
}

// The mean person and four drawn ones (two of training seeds, two of
// evaluation seeds): the persons the head's shape checks run on.
std::vector<synth::Person> MeanAndDrawnPersons() {
  std::vector<synth::Person> persons = {synth::MeanPerson()};
  for (const uint64_t seed : {5u, 17u, 1000005u, 1000020u}) persons.push_back(synth::DrawPerson(seed));
  return persons;
}

TEST(SynthPerson, HasTwentyShapeParametersAndVariesEveryTrait) {
  static_assert(synth::kShapeParameterCount >= 20, "a person has at least 20 shape parameters");
  std::set<int> styles;
  double darkest = 1, lightest = 0;
  double low[synth::kShapeParameterCount], high[synth::kShapeParameterCount];
  for (int i = 0; i < synth::kShapeParameterCount; ++i) low[i] = high[i] = 0;
  for (uint64_t seed = 0; seed < 60; ++seed) {
    const synth::Person p = synth::DrawPerson(seed);
    styles.insert(static_cast<int>(p.hairStyle));
    darkest = std::min(darkest, p.skinTone);
    lightest = std::max(lightest, p.skinTone);
    for (int i = 0; i < synth::kShapeParameterCount; ++i) {
      EXPECT_LE(std::fabs(p.shape[i]), 2.0);
      low[i] = std::min(low[i], p.shape[i]);
      high[i] = std::max(high[i], p.shape[i]);
    }
  }
  EXPECT_EQ(styles.size(), 3u);
  EXPECT_LT(darkest, 0.15);
  EXPECT_GT(lightest, 0.85);
  for (int i = 0; i < synth::kShapeParameterCount; ++i) {
    EXPECT_LT(low[i], -0.8) << "parameter " << i;
    EXPECT_GT(high[i], 0.8) << "parameter " << i;
  }
}

TEST(SynthPerson, SameSeedSamePersonOtherSeedOtherPerson) {
  const synth::Person a = synth::DrawPerson(7);
  const synth::Person b = synth::DrawPerson(7);
  const synth::Person c = synth::DrawPerson(8);
  EXPECT_EQ(a.shape, b.shape);
  EXPECT_EQ(a.textureSeed, b.textureSeed);
  EXPECT_NE(a.shape, c.shape);
}

TEST(SynthHead, EveryViewListNameIsAPoint) {
  const synth::SynthHead head = synth::BuildHead(synth::MeanPerson(), SmallHead());
  ASSERT_EQ(FrontViewNames().size(), 100u);
  ASSERT_EQ(RightProfileViewNames().size(), 70u);
  for (const std::string& name : FrontViewNames()) EXPECT_NE(head.Find(name), nullptr) << name;
  for (const std::string& right : RightProfileViewNames()) {
    EXPECT_NE(head.Find(right), nullptr) << right;
    if (right.compare(0, 3, "EAR") == 0) {
      EXPECT_NE(head.Find("EAL" + right.substr(3)), nullptr);
    }
  }
  for (const char* name : {"NER1", "NER2", "NEL1", "NEL2", "DN35", "DN45", "S2", "S7", "RCHB",
                           "LCHB", "CHPT", "RBC", "LBC", "EYR4", "EYL4"}) {
    EXPECT_NE(head.Find(name), nullptr) << name;
  }
  for (int k = 1; k <= 9; ++k) {
    EXPECT_NE(head.Find("EAR" + std::to_string(k)), nullptr);
    EXPECT_NE(head.Find("EAL" + std::to_string(k)), nullptr);
  }
}

TEST(SynthHead, ProfilePointsSitOnTheirContourPoints) {
  const synth::SynthHead head = synth::BuildHead(synth::MeanPerson(), SmallHead());
  const char* const pairs[][2] = {{"S8", "DN5"},   {"S8.5", "DN10"}, {"S9", "DN15"},
                                  {"S9.5", "DN18"}, {"S10", "DN23"}, {"S11", "DN26"},
                                  {"S12", "DN29"},  {"S13", "DN32"}, {"CHPT", "DN37"},
                                  {"FB", "DN40"},   {"DCHN", "DN44"}, {"ADAM", "DN47"}};
  for (const auto& pair : pairs) {
    const Vec3 d = head.Find(pair[0])->position - head.Find(pair[1])->position;
    EXPECT_LT(synth::Length(d), 1e-9) << pair[0] << " " << pair[1];
  }
  // The contour runs down the middle of the face.
  for (int k = 1; k < 47; ++k) {
    const Vec3 a = head.Find("DN" + std::to_string(k))->position;
    const Vec3 b = head.Find("DN" + std::to_string(k + 1))->position;
    EXPECT_NEAR(a.x, 0.0, 1e-6);
    EXPECT_GT(a.y, b.y) << "DN" << k;
  }
}

TEST(SynthHead, SideGuidePointsMeanWhatTheSideAnalysisExpects) {
  const synth::SynthHead head = synth::BuildHead(synth::MeanPerson(), SmallHead());
  const auto p = PointsOf(head);
  // In a right profile the picture's x runs with z: FT lies above and
  // behind the eye, S3 above and behind the ear, FT above S3.
  EXPECT_LT(p.at("FT").z, p.at("EYR3").z - 0.2);
  EXPECT_GT(p.at("FT").y, p.at("EYR3").y + 1.0);
  EXPECT_LT(p.at("S3").z, p.at("EAR1").z - 1.0);
  EXPECT_GT(p.at("S3").y, p.at("EAR1").y + 1.0);
  EXPECT_GT(p.at("FT").y, p.at("S3").y);
  EXPECT_LT(p.at("FT").z, p.at("S8").z - 1.0);
  EXPECT_GT(p.at("FT").y, p.at("S8").y + 1.0);
  EXPECT_GT(p.at("EYR3").y, p.at("EAR1").y + 0.3);
  EXPECT_GT(p.at("EYR3").y, p.at("S9").y);
}

// Seen from the side the chin guide point lies nearly below the point
// between the eyes (the profile locator takes the two on one vertical
// line): FB is the chin's lowest point in front, with the throat running
// back from it at a gentle slope, not a point down the slope under the
// jaw. The outer eye corner lies well behind the nose root.
TEST(SynthHead, ProfileChinBelowTheNoseRootAndEyeCornerBehindIt) {
  const std::vector<synth::Person> persons = MeanAndDrawnPersons();
  for (size_t i = 0; i < persons.size(); ++i) {
    SCOPED_TRACE(i);
    const auto p = PointsOf(synth::BuildHead(persons[i], SmallHead()));
    const Vec3 s8 = p.at("S8"), fb = p.at("FB"), chin = p.at("CHPT"), throat = p.at("DCHN");
    const double lean = std::atan2(std::fabs(s8.z - fb.z), s8.y - fb.y) * 180.0 / synth::kPi;
    EXPECT_LT(lean, 10.0);
    EXPECT_LT(chin.z - fb.z, 1.4);
    EXPECT_LT(fb.y - throat.y, 0.5 * (fb.z - throat.z));
    EXPECT_GT(s8.z - p.at("EYR3").z, 1.25);
    EXPECT_GT(s8.z - p.at("EYL3").z, 1.25);
  }
}

// Seen from the side the forehead rises almost upright from the brows
// before the skull turns back over the top: the top of the forehead "FT"
// lies less than 2.3 cm behind the brows' middle "S7", its profile leaning
// back from the upright by less than 27 degrees (a forehead receding from
// just above the brows leaves the eyes standing out in front of it).
TEST(SynthHead, ForeheadRisesAlmostUprightFromTheBrows) {
  const std::vector<synth::Person> persons = MeanAndDrawnPersons();
  for (size_t i = 0; i < persons.size(); ++i) {
    SCOPED_TRACE(i);
    const auto p = PointsOf(synth::BuildHead(persons[i], SmallHead()));
    const Vec3 brows = p.at("S7"), top = p.at("FT");
    const double lean = std::atan2(brows.z - top.z, top.y - brows.y) * 180.0 / synth::kPi;
    EXPECT_LT(brows.z - top.z, 2.3);
    EXPECT_LT(lean, 27.0);
    EXPECT_GT(lean, 5.0);
  }
}

// The cheekbone stands out on the side of the face, below the outer eye
// corner, where a profile shows its light and shade: its crest rises at
// least 5.5 mm above the chord from 6 degrees above it to 6 degrees below
// it (without a cheekbone the rise is about 0).
TEST(SynthHead, CheekboneStandsOutOnTheSideOfTheFace) {
  const std::vector<synth::Person> persons = MeanAndDrawnPersons();
  for (size_t i = 0; i < persons.size(); ++i) {
    const synth::HeadSurface surface(persons[i]);
    for (const double phi : {-44.0, 44.0}) {
      SCOPED_TRACE(testing::Message() << "person " << i << ", phi " << phi);
      const Vec3 chord = (surface.At(76.0, phi) + surface.At(88.0, phi)) * 0.5;
      EXPECT_GT(synth::Dot(surface.At(82.0, phi) - chord, surface.NormalAt(82.0, phi)), 0.55);
    }
  }
}

// The painted shadow under the jaw: a clear step across the jaw line at
// the chin and along the jaw, none behind the ear, where there is no jaw
// (seen from the side it would cross the nape as a dark band).
TEST(SynthHead, JawShadowEndsUnderTheEar) {
  const std::vector<synth::Person> persons = MeanAndDrawnPersons();
  struct Case {
    double phi;
    bool shadowed;
  };
  for (const Case c : {Case{0.0, true}, Case{30.0, true}, Case{-60.0, true}, Case{125.0, false},
                       Case{-150.0, false}, Case{180.0, false}}) {
    for (size_t i = 0; i < persons.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "phi " << c.phi << ", person " << i);
      const double jaw = synth::JawLine(c.phi);
      const double above = synth::Luminance(synth::SkinPaint(persons[i], jaw - 3.0, c.phi, false));
      const double below = synth::Luminance(synth::SkinPaint(persons[i], jaw + 3.0, c.phi, false));
      if (c.shadowed) {
        EXPECT_LT(below, 0.85 * above);
      } else {
        EXPECT_GT(below, 0.97 * above);
      }
    }
  }
}

// The front analysis writes the nose base "S10" as the midpoint of the nose
// contour's ends "N5" and "N10", and the wing points "NR4"/"NL4" as "N4"/"N9":
// on the synthetic heads that midpoint lies on the profile's nose base,
// level with it, below the contour point before each end, and "N4" is where
// "NR4" is.
TEST(SynthHead, FrontNoseContourHoldsThePointsTheFrontWritesFromIt) {
  const std::vector<synth::Person> persons = MeanAndDrawnPersons();
  for (size_t i = 0; i < persons.size(); ++i) {
    SCOPED_TRACE(i);
    const auto p = PointsOf(synth::BuildHead(persons[i], SmallHead()));
    const double height = p.at("FT").y - p.at("FB").y;
    const Vec3 right = p.at("N5"), left = p.at("N10"), base = p.at("S10");
    EXPECT_NEAR(0.5 * (right.x + left.x), base.x, 1e-9);
    EXPECT_NEAR(0.5 * (right.y + left.y), base.y, 0.01 * height);
    EXPECT_LT(right.y, p.at("N4").y);
    EXPECT_LT(left.y, p.at("N9").y);
    EXPECT_LT(synth::Length(p.at("N4") - p.at("NR4")), 1e-9);
    EXPECT_LT(synth::Length(p.at("N9") - p.at("NL4")), 1e-9);
  }
}

// The mask curves as the "FUND" collection lists them: their two halves
// (from the first point and from the last point toward the middle) descend,
// and the inner face curve SMSK lies inside CMSK, which lies inside FMSK.
// (The head region map reads the curves that the head's spline knowledge
// builds, through the texture outline "TXR"/"TXL" instead:
// ExpectHeadMaskCurvesOfPoints below.)
struct CurveHalf {
  std::vector<Vec3> points;  // descending in y
  double XAt(double y) const {
    if (y >= points.front().y) return points.front().x;
    for (size_t i = 1; i < points.size(); ++i) {
      if (y >= points[i].y) {
        const double t = (points[i - 1].y - y) / (points[i - 1].y - points[i].y);
        return points[i - 1].x + (points[i].x - points[i - 1].x) * t;
      }
    }
    return points.back().x;
  }
};

void CurveHalves(const std::map<std::string, Vec3>& points, const char (&curve)[5], CurveHalf* first,
                 CurveHalf* second) {
  QVSG_FPCOORDS set;
  set.setCollection(MakeTag("FUND"));
  const uint32_t id = MakeTag(curve);
  const int32_t m = set.getCurvePointCount(id);
  ASSERT_GT(m, 2) << curve;
  std::vector<std::string> ids;
  for (int32_t i = 0; i < m; ++i) {
    uint32_t pointId = 0;
    ASSERT_TRUE(set.getCurvePoint(id, i, &pointId));
    std::string name(reinterpret_cast<const char*>(&pointId), 4);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    ids.push_back(name);
  }
  first->points.clear();
  second->points.clear();
  for (int32_t i = 0; i < m / 2; ++i) {
    if (points.count(ids[i])) first->points.push_back(points.at(ids[i]));
  }
  for (int32_t i = m - 1; i > m / 2; --i) {
    if (points.count(ids[i])) second->points.push_back(points.at(ids[i]));
  }
}

void ExpectMaskCurves(const std::map<std::string, Vec3>& points) {
  CurveHalf f1, f2, c1, c2, s1, s2;
  CurveHalves(points, "FMSK", &f1, &f2);
  CurveHalves(points, "CMSK", &c1, &c2);
  CurveHalves(points, "SMSK", &s1, &s2);
  const struct {
    const char* name;
    const CurveHalf* half;
  } halves[] = {{"FMSK first", &f1}, {"FMSK second", &f2}, {"CMSK first", &c1},
                {"CMSK second", &c2}, {"SMSK first", &s1}, {"SMSK second", &s2}};
  for (const auto& h : halves) {
    ASSERT_GE(h.half->points.size(), 2u) << h.name;
    for (size_t i = 1; i < h.half->points.size(); ++i) {
      EXPECT_LT(h.half->points[i].y, h.half->points[i - 1].y) << h.name << " climbs at " << i;
    }
  }
  // Nesting over the face, from the inner curve's start down to the neck.
  const double top = std::min(s1.points.front().y, s2.points.front().y);
  const double bottom = points.at("ADAM").y;
  for (int k = 0; k <= 100; ++k) {
    const double y = top + (bottom - top) * k / 100.0;
    EXPECT_LE(f1.XAt(y), c1.XAt(y)) << "y " << y;
    EXPECT_LE(c1.XAt(y), s1.XAt(y)) << "y " << y;
    EXPECT_LE(s1.XAt(y), s2.XAt(y)) << "y " << y;
    EXPECT_LE(s2.XAt(y), c2.XAt(y)) << "y " << y;
    EXPECT_LE(c2.XAt(y), f2.XAt(y)) << "y " << y;
  }
}

// The point id padded with blanks to four characters.
uint32_t PointTag(const std::string& id) {
  char padded[5] = "    ";
  for (size_t i = 0; i < 4 && i < id.size(); ++i) padded[i] = id[i];
  return MakeTag(padded);
}

// The head mask curves as the head region map reads them. The head's
// spline knowledge builds "FMSK", "CMSK" and "SMSK" from the points; the map
// writes each curve half downward from its first point (a segment that
// climbs writes nothing, and above the first point the boundary goes
// straight up), the first half into the right boundary table and the
// second into the left one. At every slice the front region ("SMSK") must
// lie inside the transition zone ("CMSK"), which must lie inside the face
// outline ("FMSK").
void ExpectBoundariesNest(const ZEPHeadRegionMap& map) {
  for (int s = 0; s <= ZEPHeadRegionMap::kSlices; ++s) {
    const float t2 = map.Entry(2, s).x, t3 = map.Entry(3, s).x, t4 = map.Entry(4, s).x;
    const float t5 = map.Entry(5, s).x, t6 = map.Entry(6, s).x, t7 = map.Entry(7, s).x;
    EXPECT_TRUE(t2 <= t4 && t4 <= t6 && t6 < t7 && t7 <= t5 && t5 <= t3)
        << "slice " << s << ": " << t2 << " " << t4 << " " << t6 << " | " << t7 << " " << t5 << " " << t3;
  }
}

// Every segment of every curve half descends in the map's slices, so that
// each one writes its slices.
void ExpectHeadMaskCurvesDescend(const QVSG_FPCOORDS& points, const ZEPHeadRegionMap& map) {
  for (const char* name : {"FMSK", "CMSK", "SMSK"}) {
    const QVSG_SPLINE* curve = points.getCurve(MakeTag({name[0], name[1], name[2], name[3], '\0'}));
    ASSERT_NE(curve, nullptr) << name;
    const int32_t m = curve->getCount();
    ASSERT_GE(m, 3) << name;
    auto slice = [curve, &map](int32_t i) {
      QVSG_SPLINEPOINT p{};
      curve->getPoint(i, &p);
      return map.SliceOf(p.y);
    };
    for (int32_t i = 1; i < m / 2; ++i) {
      EXPECT_GE(slice(i), slice(i - 1)) << name << " first half climbs to point " << i;
    }
    for (int32_t i = m - 2; i > m / 2; --i) {
      EXPECT_GE(slice(i), slice(i + 1)) << name << " second half climbs to point " << i;
    }
  }
}

// The points' head mask curves written into a map over the given head box.
void ExpectHeadMaskCurvesOfPoints(QVSG_FPCOORDS& points, const QVSG_BBOX& box) {
  ZEPSplineKnowledge().BuildHeadSplines(points);
  auto map = std::make_unique<ZEPHeadRegionMap>();
  map->SetBox(box);
  const struct {
    const char* name;
    int evenTable;
  } curves[] = {{"FMSK", 2}, {"CMSK", 4}, {"SMSK", 6}};
  for (const auto& curve : curves) {
    const char* name = curve.name;
    const QVSG_SPLINE* spline = points.getCurve(MakeTag({name[0], name[1], name[2], name[3], '\0'}));
    ASSERT_NE(spline, nullptr) << name;
    ASSERT_TRUE(map->WriteCurve(*spline, curve.evenTable)) << name;
  }
  ExpectHeadMaskCurvesDescend(points, *map);
  ExpectBoundariesNest(*map);
}

// A synthetic head's curves over the box of its skin mesh (the map's box
// is that of the skin, teeth and eye meshes).
void ExpectHeadMaskCurvesOfHead(const synth::SynthHead& head) {
  QVSG_FPCOORDS set;
  set.setCollection(MakeTag("FUND"));
  for (const NamedPoint& p : head.points) {
    set.setPoint(PointTag(p.id), float(p.position.x), float(p.position.y), float(p.position.z), 1.0f);
  }
  QVSG_BBOX box;
  for (const synth::RenderMesh& mesh : head.meshes) {
    if (mesh.name != "henw" && mesh.name != "eylw" && mesh.name != "eyrw") continue;
    for (const Vec3& v : mesh.positions) box.extend(float(v.x), float(v.y), float(v.z));
  }
  ASSERT_FALSE(box.isEmpty());
  ExpectHeadMaskCurvesOfPoints(set, box);
}

const char* const kFaceRegionPoints[] = {
    "FT",   "S5",   "S6",   "S7",   "S8",   "S9",   "S10",  "S11",  "S12", "S13",
    "CHPT", "EYR1", "EYR2", "EYR3", "EYR4", "EYL1", "EYL2", "EYL3", "EYL4", "BR",
    "BL",   "MR",   "ML",   "RBC",  "LBC",  "FHR",  "FHL",  "FR1",  "FL1"};

TEST(SynthHead, MaskCurvesDescendAndNestForTheMeanAndDrawnPersons) {
  const auto mean = synth::BuildHead(synth::MeanPerson(), SmallHead());
  ExpectMaskCurves(PointsOf(mean));
  ExpectHeadMaskCurvesOfHead(mean);
  // 1000053 and 1000129: wide cheeks, where the outer and the middle curve
  // come closest.
  for (const uint64_t seed : {3u, 11u, 1000001u, 1000053u, 1000129u}) {
    SCOPED_TRACE(seed);
    const auto head = synth::BuildHead(synth::DrawPerson(seed), SmallHead());
    ExpectMaskCurves(PointsOf(head));
    ExpectHeadMaskCurvesOfHead(head);
  }
}

TEST(SynthHead, FaceAndForeheadLieInFrontOfTheRegionMapsPlane) {
  const auto points = PointsOf(synth::BuildHead(synth::MeanPerson(), SmallHead()));
  for (const char* name : kFaceRegionPoints) EXPECT_GE(points.at(name).z, 6.2) << name;
}

TEST(SynthHead, NamedPointsFollowTheShape) {
  synth::Person wide = synth::MeanPerson();
  wide.shape[synth::kEyeSpacing] = 2.0;
  wide.shape[synth::kNoseLength] = 2.0;
  const auto mean = PointsOf(synth::BuildHead(synth::MeanPerson(), SmallHead()));
  const auto moved = PointsOf(synth::BuildHead(wide, SmallHead()));
  EXPECT_LT(moved.at("EYR4").x, mean.at("EYR4").x - 0.1);  // the eyes apart
  EXPECT_GT(moved.at("EYL4").x, mean.at("EYL4").x + 0.1);
  EXPECT_LT(moved.at("S9").y, mean.at("S9").y - 0.1);      // the nose tip lower
}

// The sample head templates carry the same points and curves.
TEST(SynthTemplates, SampleHeadsHoldEveryViewNameAndNestedMaskCurves) {
  if (!qvzep_test::HaveSampleData()) GTEST_SKIP() << "the sample data set is not built";
  for (const char* file : {"hqug.qvh", "hquf.qvh", "hmat.qvh"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    std::string error;
    synth::HeadScene scene;
    ASSERT_TRUE(synth::ReadHeadFileBytes(qvzep_test::SampleDataDir() + file, &bytes, &error)) << error;
    ASSERT_TRUE(synth::LoadHeadScene(bytes, &scene, &error)) << error;
    const synth::PointSet* set = scene.FindSet("MOFP");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->collection, "FUND");
    std::map<std::string, Vec3> points;
    for (const NamedPoint& p : set->points) points[p.id] = p.position;
    EXPECT_EQ(points.size(), 432u);
    for (const std::string& name : FrontViewNames()) EXPECT_EQ(points.count(name), 1u) << name;
    for (const std::string& name : RightProfileViewNames()) {
      EXPECT_EQ(points.count(name), 1u) << name;
      if (name.compare(0, 3, "EAR") == 0) {
        EXPECT_EQ(points.count("EAL" + name.substr(3)), 1u) << name;
      }
    }
    for (const char* name : kFaceRegionPoints) EXPECT_GE(points.at(name).z, 6.2) << name;
    ExpectMaskCurves(points);
    // The renderer draws the template: its eyes are seen from the front.
    const synth::Camera camera = synth::MakeCamera(90, 120, 210, 60, false, synth::ViewSpec());
    const synth::RenderResult render = synth::Render(scene.meshes, camera, synth::RenderSettings());
    EXPECT_TRUE(synth::IsVisible(render, camera, points.at("S9"), synth::kVisibilityTolerance));
    EXPECT_FALSE(synth::IsVisible(render, camera, points.at("S3"), synth::kVisibilityTolerance));
  }
}

// The face as the library's head region map sorts it on a sample template
// (its "MOFP" curves built as above, written into the map's boundary
// tables over the template's head box): every curve half descends, the
// front region lies inside the transition zone and the transition zone
// inside the face outline at every height, and the middle of
// the face, from the forehead over the eyes to the chin, is front region,
// not a band between the eyes.
const char* const kFrontRegionPoints[] = {"FT",   "S5",   "S6",   "S7",   "S8",   "S9",  "S10",
                                          "S11",  "S12",  "S13",  "CHPT", "EYR1", "EYR2", "EYR4",
                                          "EYL1", "EYL2", "EYL4", "RBC",  "LBC",  "NR4",  "NL4"};

void ExpectFrontRegionOfTemplate(const std::string& file) {
  qvzep_test::ResetJobState();
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(synth::ReadHeadFileBytes(qvzep_test::SampleDataDir() + file, &bytes, &error)) << error;
  QVSG_SCENEGRAPH graph;
  ASSERT_EQ(qvzep_test::ReadHeadFile(graph, bytes), 0);
  auto* points = static_cast<QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP")));
  ASSERT_NE(points, nullptr);
  ZEPSplineKnowledge().BuildHeadSplines(*points);
  auto map = std::make_unique<ZEPHeadRegionMap>();
  map->Build(graph);
  ExpectHeadMaskCurvesDescend(*points, *map);
  ExpectBoundariesNest(*map);
  for (const char* name : kFrontRegionPoints) {
    float x, y, z, w;
    ASSERT_TRUE(points->getPoint(PointTag(name), &x, &y, &z, &w)) << name;
    EXPECT_EQ(map->Classify(x, y, z, 0, 0, 1, 0, nullptr), 0) << name << " at slice " << map->SliceOf(y);
  }
}

TEST(SynthTemplates, RegionMapGivesTheMiddleOfTheFaceToTheFrontPhoto) {
  if (!qvzep_test::HaveSampleData()) GTEST_SKIP() << "the sample data set is not built";
  for (const char* file : {"hqug.qvh", "hquf.qvh", "hmat.qvh"}) {
    SCOPED_TRACE(file);
    ExpectFrontRegionOfTemplate(file);
  }
}

TEST(SynthRender, SameSeedSameBytes) {
  const auto render = [](uint64_t seed) {
    const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(synth::DrawPerson(seed), SmallHead()));
    synth::RenderSettings settings;
    settings.background = synth::Background::kClutter;
    settings.noise = 3.0;
    settings.seed = seed;
    const synth::Camera camera = synth::MakeCamera(90, 120, 210, 60, false, synth::ViewSpec());
    std::vector<uint8_t> png;
    EXPECT_TRUE(synth::EncodePng(synth::Render(scene.meshes, camera, settings).image, &png));
    return png;
  };
  EXPECT_EQ(render(7), render(7));
  EXPECT_NE(render(7), render(8));
}

// The picture truth is exact: markers drawn at the named points come out
// centred on the points' 2D truth.
struct MarkerCase {
  const char* name;
  double yaw;
  std::vector<std::string> points;
};

TEST(SynthRender, MarkersLandOnTheTruth) {
  const MarkerCase cases[] = {
      {"front", 0.0, {"EYR3", "EYL3", "FT", "S11", "CHPT", "RCHN", "LCHN", "RCHB", "LCHB", "BR", "BL", "S8"}},
      {"right profile", 90.0, {"FR4", "EAR1", "FR5", "EAR6", "RCHB", "FR3", "RJMI", "JW6"}},
      {"yaw 30", 30.0, {"EYR3", "EYL4", "FT", "S11", "CHPT", "FR3", "RCHB", "BR", "S8"}},
  };
  // A drawn shape without hair, so that the points on the scalp show.
  synth::Person person = synth::DrawPerson(12);
  person.hairStyle = synth::HairStyle::kNone;
  const synth::SynthHead head = synth::BuildHead(person, SmallHead());
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    synth::HeadScene scene = synth::SceneOfHead(head);
    const size_t firstMarker = scene.meshes.size();
    std::string error;
    ASSERT_TRUE(synth::AddPointMarkers(&scene, c.points, 0.2, 0.01, &error)) << error;
    synth::ViewSpec view;
    view.yaw = c.yaw;
    const synth::Camera camera = synth::MakeCamera(360, 480, 840, 60, false, view);
    const synth::RenderResult render = synth::Render(scene.meshes, camera, synth::RenderSettings());
    for (size_t i = 0; i < c.points.size(); ++i) {
      SCOPED_TRACE(c.points[i]);
      double sx = 0, sy = 0;
      int n = 0;
      for (int y = 0; y < camera.height; ++y) {
        for (int x = 0; x < camera.width; ++x) {
          if (render.meshIds[static_cast<size_t>(y) * camera.width + x] ==
              static_cast<int16_t>(firstMarker + i)) {
            sx += x;
            sy += y;
            ++n;
          }
        }
      }
      ASSERT_GT(n, 8) << "the marker is hidden";
      double tx, ty, depth;
      ASSERT_TRUE(camera.Project(head.Find(c.points[i])->position, &tx, &ty, &depth));
      EXPECT_NEAR(sx / n, tx, 0.5);
      EXPECT_NEAR(sy / n, ty, 0.5);
    }
  }
}

TEST(SynthRender, TruthMatrixProjectsThePointsAndMarksHiddenOnes) {
  const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(synth::DrawPerson(5), SmallHead()));
  for (const bool ortho : {false, true}) {
    synth::ViewSpec view;
    view.yaw = 90;
    view.pitch = 8;
    view.roll = -6;
    const synth::Camera camera = synth::MakeCamera(120, 160, 280, 60, ortho, view);
    const synth::RenderResult render = synth::Render(scene.meshes, camera, synth::RenderSettings());
    const nlohmann::json truth = nlohmann::json::parse(synth::TruthJson(scene, camera, render, "right"));
    const auto& p = truth["camera"]["matrix"];
    for (const char* id : {"EYR3", "EYL3", "S9", "EAR1", "EAL1"}) {
      const auto& point = truth["point_sets"]["MOFP"]["points"][id];
      const double X = point["xyz"][0], Y = point["xyz"][1], Z = point["xyz"][2];
      double h[3];
      for (int r = 0; r < 3; ++r) {
        h[r] = p[r][0].get<double>() * X + p[r][1].get<double>() * Y + p[r][2].get<double>() * Z +
               p[r][3].get<double>();
      }
      EXPECT_NEAR(h[0] / h[2], point["image"][0].get<double>(), 0.05) << id;
      EXPECT_NEAR(h[1] / h[2], point["image"][1].get<double>(), 0.05) << id;
    }
    const auto& points = truth["point_sets"]["MOFP"]["points"];
    EXPECT_TRUE(points["EYR3"]["visible"].get<bool>());
    EXPECT_TRUE(points["EAR1"]["visible"].get<bool>());
    EXPECT_FALSE(points["EYL3"]["visible"].get<bool>());
    EXPECT_FALSE(points["EAL1"]["visible"].get<bool>());
    EXPECT_EQ(truth["outlines"]["facing"], "right");
    EXPECT_FALSE(truth["outlines"]["profile_points"].empty());
  }
}

TEST(SynthRender, GuidePointsCarryTheNineFrontAndSevenSideCodes) {
  const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(synth::MeanPerson(), SmallHead()));
  const synth::Camera camera = synth::MakeCamera(300, 400, 700, 60, false, synth::ViewSpec());
  std::vector<synth::GuidePointLine> lines;
  std::string error;
  ASSERT_TRUE(synth::GuidePoints(scene, camera, synth::GuideView::kFront, false, 0, 1, &lines, &error));
  const std::vector<int> front = {13301, 13302, 13303, 13304, 13305, 13307, 13308, 13309, 13310};
  ASSERT_EQ(lines.size(), front.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].code, front[i]);
  // "EYR3" (the person's right eye) lies on the picture's left.
  EXPECT_LT(lines[0].x, lines[1].x);
  EXPECT_LT(lines[5].y, lines[0].y);  // FT above the eyes
  ASSERT_TRUE(synth::GuidePoints(scene, camera, synth::GuideView::kSide, true, 2.0, 1, &lines, &error));
  const std::vector<int> side = {18301, 18302, 18303, 18304, 18305, 18308, 18309};
  ASSERT_EQ(lines.size(), side.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].code, side[i]);
  EXPECT_EQ(lines[0].tag, "EYR3");
  const std::string text = synth::GuidePointsText(lines, "test");
  EXPECT_NE(text.find("18309  "), std::string::npos);
}

// A head file may hold any coordinates: a triangle reaching far beyond the
// picture draws the part inside it, one with a corner that is not a number
// draws nothing, and texture coordinates that are not numbers take the
// texture's first texel.
TEST(SynthRender, DrawsWhatFarOrBrokenTrianglesCover) {
  synth::Camera camera;  // scaled orthographic, one pixel per unit, depth = z
  camera.width = 8;
  camera.height = 6;
  camera.orthographic = true;
  camera.focal = 1.0;
  camera.distance = 1.0;
  camera.cx = 0.0;
  camera.cy = 0.0;
  auto texture = std::make_shared<synth::Image>(2, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      uint8_t* p = texture->At(x, y);
      p[0] = static_cast<uint8_t>(x == 0 && y == 0 ? 200 : 10);
      p[1] = 40;
      p[2] = 90;
    }
  }
  const double far = 1e10;
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::array<Vec3, 3> corners;
    double u;  // every corner's texture coordinates (u, u)
    bool fillsPicture;
  } cases[] = {
      {"corners 10^10 pixels away", {{{-far, -far, 10}, {-far, 3 * far, 10}, {3 * far, -far, 10}}}, 0.5, true},
      {"texture coordinates not numbers", {{{-20, -20, 10}, {-20, 60, 10}, {60, -20, 10}}}, nan, true},
      {"a corner not a number", {{{-20, -20, 10}, {-20, 60, 10}, {nan, -20, 10}}}, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    synth::RenderMesh mesh;
    mesh.positions.assign(c.corners.begin(), c.corners.end());
    mesh.uvs.assign(3, {c.u, c.u});
    mesh.triangles.push_back({0, 1, 2});
    mesh.texture = texture;
    mesh.lit = false;
    const synth::RenderResult render = synth::Render({mesh}, camera, synth::RenderSettings());
    const int16_t expected = c.fillsPicture ? 0 : -1;
    for (int16_t id : render.meshIds) {
      ASSERT_EQ(id, expected);
    }
    if (std::isnan(c.u)) {
      EXPECT_EQ(render.image.At(3, 2)[0], 200);
    }
  }
  // A point far outside the picture is not visible in it.
  synth::RenderResult empty;
  empty.depth.assign(static_cast<size_t>(camera.width) * camera.height, 0.0f);
  EXPECT_FALSE(synth::IsVisible(empty, camera, Vec3{1e12, 3, 10}, 0.1));
  EXPECT_FALSE(synth::IsVisible(empty, camera, Vec3{nan, 3, 10}, 0.1));
  EXPECT_TRUE(synth::IsVisible(empty, camera, Vec3{4, 3, 10}, 0.1));
}

TEST(SynthScene, RefusesBytesThatAreNoHeadFile) {
  synth::HeadScene scene;
  std::string error;
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {0x51, 0x56, 0x48}, std::vector<uint8_t>(4096, 0xFF), std::vector<uint8_t>(100, 0)};
  for (const auto& bytes : cases) {
    EXPECT_FALSE(synth::LoadHeadScene(bytes, &scene, &error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
}

TEST(SynthRandom, SequenceIsFixed) {
  synth::Random random(42);
  const uint64_t first = random.Next();
  synth::Random again(42);
  EXPECT_EQ(again.Next(), first);
  for (int i = 0; i < 1000; ++i) {
    const double b = random.Bell();
    EXPECT_GE(b, -2.0);
    EXPECT_LE(b, 2.0);
    const double u = random.Uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_GE(synth::kFirstEvaluationSeed, 1000000u);
}

}  // namespace
