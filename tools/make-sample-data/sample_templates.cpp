#include "make-sample-data/sample_templates.h"

#include <cmath>
#include <vector>

#include "synthhead/feature_directions.h"
#include "make-sample-data/sample_geometry.h"
#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

uint32_t Tag(const std::string& text) {
  char padded[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
  return MakeTag(padded);
}

// A scene graph being built: every node made, named, bound to the graph,
// pooled and linked in that order.
class TemplateGraph {
 public:
  TemplateGraph() { graph_.init(); }

  QVSG_GROUPINGTRANSFORM* Root(const char* name) {
    QVSG_GROUPINGTRANSFORM* root = NewNode<QVSG_GROUPINGTRANSFORM>(name);
    graph_.setRoot(root);
    return root;
  }
  QVSG_GROUPINGTRANSFORM* Group(QVSG_GROUPINGTRANSFORM* parent, const char* name) {
    QVSG_GROUPINGTRANSFORM* group = NewNode<QVSG_GROUPINGTRANSFORM>(name);
    parent->addChild(group);
    return group;
  }
  // A shape of the mesh under the group; shape, mesh and appearance take its
  // name. The appearance has neither material nor texture: the finishing
  // stage gives it both.
  void Shape(QVSG_GROUPINGTRANSFORM* group, const SampleMesh& mesh) {
    const std::string name(reinterpret_cast<const char*>(&group->name), 4);
    QVSG_TRIANGLEMESH* geometry = NewNode<QVSG_TRIANGLEMESH>(name.c_str());
    FillMesh(*geometry, mesh);
    QVSG_SHAPE* shape = NewNode<QVSG_SHAPE>(name.c_str());
    shape->setGeometry(geometry);
    shape->setAppearance(NewNode<QVSG_APPEARANCE>(name.c_str()));
    group->addLeaf(shape);
  }
  QVSG_FPCOORDS* FeaturePoints(QVSG_GROUPINGTRANSFORM* group, const char* name,
                               const char* collection) {
    QVSG_FPCOORDS* set = NewNode<QVSG_FPCOORDS>(name);
    set->setCollection(Tag(collection));
    group->addLeaf(set);
    return set;
  }

  // The head file, compressed, as the scene graph's writer makes it.
  bool Write(std::vector<uint8_t>& bytes) {
    graph_.getNodePool().sortForWriting(graph_.getRoot());
    for (uint32_t size = 1u << 20; size <= (1u << 28); size *= 2) {
      bytes.assign(size, 0);
      QVSG_MEMORYSTREAM stream;
      stream.setWriteBuffer(bytes.data(), size);
      if (graph_.writeFile(stream) == 0) {
        bytes.resize(static_cast<size_t>(stream.getSize()));
        return true;
      }
    }
    return false;
  }

 private:
  template <typename T>
  T* NewNode(const char* name) {
    T* node = static_cast<T*>(QVSG_NODE::createNode(T::kTag));
    node->setSceneGraph(&graph_);
    node->name = Tag(name);
    graph_.getNodePool().addNode(node);
    return node;
  }

  static void FillMesh(QVSG_TRIANGLEMESH& out, const SampleMesh& mesh) {
    out.hasNormals = 1;
    out.uvLayers = 1;
    out.vertices.resize(static_cast<int32_t>(mesh.positions.size()));
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      QVSG_VERTEX v;
      v.x = static_cast<float>(mesh.positions[i].x);
      v.y = static_cast<float>(mesh.positions[i].y);
      v.z = static_cast<float>(mesh.positions[i].z);
      out.vertices.setVertex(static_cast<int32_t>(i), v);
    }
    out.wedges.resize(static_cast<int32_t>(mesh.wedges.size()));
    for (size_t i = 0; i < mesh.wedges.size(); ++i) {
      const SampleWedge& s = mesh.wedges[i];
      QVSG_WEDGE w;
      w.vertex = s.vertex;
      w.nx = static_cast<float>(s.normal.x);
      w.ny = static_cast<float>(s.normal.y);
      w.nz = static_cast<float>(s.normal.z);
      w.uv[0].u = static_cast<float>(s.u);
      w.uv[0].v = static_cast<float>(s.v);
      out.wedges.setWedge(static_cast<int32_t>(i), w);
    }
    out.triangles.resize(static_cast<int32_t>(mesh.triangles.size()));
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
      QVSG_TRIANGLE t;
      for (int c = 0; c < 3; ++c) t.wedges[c] = mesh.triangles[i][c];
      out.triangles.setTriangle(static_cast<int32_t>(i), t);
    }
  }

  QVSG_SCENEGRAPH graph_;
};

const HeadShape kAdultHead{7.6, 11.6, 9.8, 1.5, 1.0, 1.0};   // "HQUG"
const HeadShape kYouthHead{7.1, 10.9, 9.2, 1.4, 0.8, 0.7};   // "HQUF"
const HeadShape kOtherHead{7.4, 11.2, 9.5, 1.5, 0.9, 0.85};  // "HMAT"

// The upper (sign 1) or lower (sign -1) lid of an eye (side 1: the left
// eye at phi > 0), from the outer to the inner corner, `lift` above the skin.
std::vector<Vec3> EyeLid(const HeadSurface& surface, double side, double sign, double lift) {
  std::vector<Vec3> lid;
  for (int k = 0; k <= 8; ++k) {
    const double t = k / 8.0;
    const double theta = 73.0 - sign * (sign > 0 ? 3.5 : 2.5) * std::sin(3.14159265358979 * t);
    const double phi = side * (29.0 - 18.0 * t);
    lid.push_back(surface.At(theta, phi) + surface.NormalAt(theta, phi) * lift);
  }
  return lid;
}

// A row of teeth behind the lips: an arc at the height of the upper (sign
// 1) or lower (sign -1) lip, hanging toward the mouth line.
SampleMesh Teeth(const HeadSurface& surface, double sign) {
  std::vector<Vec3> arc;
  const double theta = sign > 0 ? 104.0 : 108.0;
  for (int k = 0; k <= 12; ++k) {
    const double phi = -30.0 + 5.0 * k;
    arc.push_back(surface.At(theta, phi) - surface.NormalAt(theta, phi) * 0.8);
  }
  return Band(arc, Vec3{0, -sign, 0}, 0.9);
}

// Every point of the "FUND" collection on the head surface (w = 1): the
// middle line and the right side by their directions, the left side as
// their mirrors.
bool PlaceFeaturePoints(const HeadSurface& surface, QVSG_FPCOORDS& set, std::string& error) {
  QVSG_FPCOORDS right;
  right.setCollection(MakeTag("FUND"));
  for (const synth::FeaturePointDirection& d : synth::RightAndMiddleFeaturePoints()) {
    uint32_t index;
    if (!right.getPointIndex(Tag(d.id), &index)) {
      error = "feature point " + d.id + " is not a point of the FUND collection";
      return false;
    }
    if (right.isPointSet(index)) {
      error = "feature point " + d.id + " is placed twice";
      return false;
    }
    const Vec3 p = surface.At(d.theta, d.phi);
    right.setPointAt(index, static_cast<float>(p.x), static_cast<float>(p.y),
                     static_cast<float>(p.z), 1.0f);
  }
  QVSG_FPCOORDS mirrored;
  mirrored.copyMirrored(right);
  set.copy(right);
  for (int32_t i = 0; i < set.getNumPoints(); ++i) {
    float x, y, z, w;
    if (set.isPointSet(static_cast<uint32_t>(i))) continue;
    if (mirrored.getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w)) {
      set.setPointAt(static_cast<uint32_t>(i), -x, y, z, w);
    }
  }
  if (set.countSetPoints() != set.getNumPoints()) {
    error = "not every FUND point has a place on the head";
    return false;
  }
  return true;
}

bool HeadTemplate(const HeadShape& shape, std::vector<uint8_t>& bytes, std::string& error) {
  const HeadSurface surface(shape);
  TemplateGraph graph;
  QVSG_GROUPINGTRANSFORM* root = graph.Root("grt");
  if (!PlaceFeaturePoints(surface, *graph.FeaturePoints(root, "MOFP", "FUND"), error)) return false;
  graph.Shape(graph.Group(root, "henw"), HeadMesh(surface, 96, 48));
  for (const double side : {1.0, -1.0}) {
    const bool left = side > 0;
    const Vec3 eye = surface.At(72.0, side * 20.0) - surface.NormalAt(72.0, side * 20.0) * 1.3;
    graph.Shape(graph.Group(root, left ? "eylw" : "eyrw"), Sphere(eye, 1.25, 16, 12));
    graph.Shape(graph.Group(root, left ? "etlw" : "etrw"),
                Band(EyeLid(surface, side, 1.0, 0.15), Normalised(Vec3{0, 0.4, 0.6}), 0.7));
    graph.Shape(graph.Group(root, left ? "eblw" : "ebrw"),
                Band(EyeLid(surface, side, -1.0, 0.15), Normalised(Vec3{0, -0.4, 0.6}), 0.4));
  }
  graph.Shape(graph.Group(root, "thtw"), Teeth(surface, 1.0));
  graph.Shape(graph.Group(root, "thbw"), Teeth(surface, -1.0));
  // The skull base: the glasses are grafted under it.
  graph.Group(root, "SKBA");
  if (graph.Write(bytes)) return true;
  error = "cannot write a head template";
  return false;
}

// Hair: the cap down to a line that is low at the back, a second layer
// behind, and a band along the hairline in front.
double ShortHairLine(double phi) { return 40.0 + 70.0 * (1.0 - std::cos(phi * 3.14159265358979 / 180.0)) / 2.0; }
double LongHairLine(double phi) { return 36.0 + 114.0 * std::pow((1.0 - std::cos(phi * 3.14159265358979 / 180.0)) / 2.0, 0.8); }
double ShortBackLayer(double) { return 112.0; }
double LongBackLayer(double) { return 150.0; }

bool HairModel(double (*hairLine)(double), double (*backLayer)(double), std::vector<uint8_t>& bytes,
               std::string& error) {
  const HeadSurface surface(kAdultHead);
  TemplateGraph graph;
  QVSG_GROUPINGTRANSFORM* group = graph.Group(graph.Root("HRT"), "hgrp");
  graph.Shape(graph.Group(group, "hgr1"), CapMesh(surface, 0.5, hairLine, 64, 24));
  graph.Shape(graph.Group(group, "hgr2"),
              SurfacePatch(surface, 0.9, 60.0, backLayer, 110.0, 250.0, 32, 16));
  std::vector<Vec3> hairline;
  for (int k = 0; k <= 16; ++k) {
    const double phi = -60.0 + 7.5 * k;
    const double theta = hairLine(phi);
    hairline.push_back(surface.At(theta, phi) + surface.NormalAt(theta, phi) * 0.5);
  }
  graph.Shape(graph.Group(group, "hgrh"), Band(hairline, Vec3{0, 1, 0}, 1.5));
  if (graph.Write(bytes)) return true;
  error = "cannot write a hair model";
  return false;
}

// Glasses: two rims round lenses in front of the eyes, a bridge, two arms
// back to the ears, two nose pads, and the glasses' feature points.
bool GlassesModel(double lensHalfWidth, double lensHalfHeight, std::vector<uint8_t>& bytes,
                  std::string& error) {
  const HeadSurface surface(kAdultHead);
  TemplateGraph graph;
  QVSG_GROUPINGTRANSFORM* glasses = graph.Group(graph.Root("SFPH"), "SGEO");
  QVSG_FPCOORDS* points = graph.FeaturePoints(glasses, "SFPS", "SPC0");
  const double kPiValue = 3.14159265358979;
  Vec3 lensCentre[2];
  for (int s = 0; s < 2; ++s) {
    const double side = s == 0 ? -1.0 : 1.0;  // right, then left
    const bool left = side > 0;
    const Vec3 centre = surface.At(72.0, side * 20.0) + Vec3{0, 0, 2.2};
    lensCentre[s] = centre;
    std::vector<Vec3> rim;
    for (int k = 0; k < 24; ++k) {
      const double a = 2.0 * kPiValue * k / 24;
      rim.push_back(centre + Vec3{lensHalfWidth * std::cos(a), lensHalfHeight * std::sin(a), 0});
    }
    graph.Shape(graph.Group(glasses, left ? "RIML" : "RIMR"), Tube(rim, 0.15, 6, true));
    graph.Shape(graph.Group(glasses, left ? "LNFL" : "LNFR"),
                Disc(centre, Vec3{1, 0, 0}, Vec3{0, 1, 0}, lensHalfWidth, lensHalfHeight, 24));
    // The arm from the outer rim back over the ear.
    const Vec3 hinge = centre + Vec3{side * lensHalfWidth, 0.3, 0};
    const Vec3 ear = surface.At(76.0, side * 95.0) + surface.NormalAt(76.0, side * 95.0) * 0.4;
    const Vec3 behind = surface.At(86.0, side * 112.0) + surface.NormalAt(86.0, side * 112.0) * 0.4;
    graph.Shape(graph.Group(glasses, left ? "ARML" : "ARMR"),
                Tube({hinge, hinge + (ear - hinge) * 0.5, ear, behind}, 0.15, 6, false));
    const Vec3 pad = surface.At(80.0, side * 7.0) + surface.NormalAt(80.0, side * 7.0) * 0.3;
    graph.Shape(graph.Group(glasses, left ? "NPL" : "NPR"), Sphere(pad, 0.3, 8, 6));
    // SP01/SP02 outer rims, SP03/SP04 arm ends, SP05/SP06 pads, SP07/SP08
    // lens centres (right first).
    const Vec3 marks[4] = {hinge, behind, pad, centre};
    for (int m = 0; m < 4; ++m) {
      char id[5] = {'S', 'P', '0', char('1' + 2 * m + s), '\0'};
      points->setPoint(MakeTag(id), static_cast<float>(marks[m].x), static_cast<float>(marks[m].y),
                       static_cast<float>(marks[m].z), 1.0f);
    }
  }
  const Vec3 innerRight = lensCentre[0] + Vec3{lensHalfWidth, 0.4, 0};
  const Vec3 innerLeft = lensCentre[1] - Vec3{lensHalfWidth, -0.4, 0};
  const Vec3 top = (innerRight + innerLeft) * 0.5 + Vec3{0, 0.3, 0.3};
  graph.Shape(graph.Group(glasses, "BRID"), Tube({innerRight, top, innerLeft}, 0.15, 6, false));
  if (graph.Write(bytes)) return true;
  error = "cannot write a glasses model";
  return false;
}

}  // namespace

bool AddSampleTemplates(SampleDataSet& set, std::string& error) {
  std::vector<uint8_t> bytes;
  const struct {
    const char* key;
    const char* file;
    const HeadShape* shape;
    SampleStorage storage;
    bool scrambledRecord;
  } heads[] = {
      {"HQUG", "hqug.qvh", &kAdultHead, SampleStorage::Plain, false},
      {"HQUF", "hquf.qvh", &kYouthHead, SampleStorage::ScrambledData, true},
      {"HMAT", "hmat.qvh", &kOtherHead, SampleStorage::Plain, true},
  };
  for (const auto& h : heads) {
    if (!HeadTemplate(*h.shape, bytes, error)) return false;
    if (!AddSampleFile(set, h.key, h.file, bytes, h.storage, h.scrambledRecord, error)) return false;
  }
  if (!HairModel(&ShortHairLine, &ShortBackLayer, bytes, error) ||
      !AddSampleFile(set, "HA01", "ha01.qvh", bytes, SampleStorage::Plain, false, error)) {
    return false;
  }
  if (!HairModel(&LongHairLine, &LongBackLayer, bytes, error) ||
      !AddSampleFile(set, "HA02", "ha02.qvh", bytes, SampleStorage::ScrambledData, false, error)) {
    return false;
  }
  if (!GlassesModel(2.4, 1.7, bytes, error) ||
      !AddSampleFile(set, "SG01", "sg01.qvh", bytes, SampleStorage::Plain, false, error)) {
    return false;
  }
  if (!GlassesModel(2.2, 1.5, bytes, error) ||
      !AddSampleFile(set, "UG01", "ug01.qvh", bytes, SampleStorage::Plain, true, error)) {
    return false;
  }
  return true;
}
