#include "make-sample-data/sample_templates.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "scenegraph/bone_pose_set.h"
#include "scenegraph/material.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_surface.h"
#include "synthhead/person.h"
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

// A mesh of a template with shared vertices: per wedge a normal, the
// texture coordinates of the cylinder map (layer 0) and the reference
// coordinates of the face mask (layer 1 and the reference pair).
struct TemplateWedge {
  int32_t vertex = 0;
  synth::Vec3 normal;
  double u = 0, v = 0;
  double refU = -1, refV = -1;
};
struct TemplateMesh {
  std::vector<synth::Vec3> positions;
  std::vector<TemplateWedge> wedges;
  std::vector<std::array<int32_t, 3>> triangles;
};

// The reference coordinates of canonical (theta, phi): u = 0.5 + phi / 240
// (the face mask's sides lie just behind the ears; the back of the head
// falls outside 0 .. 1), v = theta / 155 from the top of the head to the
// neck.
double ReferenceU(double phi) { return 0.5 + phi / 240.0; }
double ReferenceV(double theta) { return theta / synth::kNeckTheta; }

// The render mesh as a template mesh: vertices at the same place (the seam
// behind the head, the top) become one, each render vertex a wedge; a
// triangle that loses a corner so is dropped. With `gridSegments` (a
// surface grid of that many segments), the reference coordinates follow
// from the cylinder coordinates and the top is closed by a zigzag across the
// first ring instead of a fan round one vertex; otherwise the reference
// coordinates are (-1, -1) (no reference: the mask slicer uses its plane).
TemplateMesh ToTemplateMesh(const synth::RenderMesh& mesh, int gridSegments) {
  const bool surfaceGrid = gridSegments > 0;
  TemplateMesh out;
  std::map<std::array<long long, 3>, int32_t> index;
  std::vector<int32_t> vertexOf(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const synth::Vec3 p = mesh.positions[i];
    const std::array<long long, 3> key = {std::llround(p.x * 1e5), std::llround(p.y * 1e5),
                                          std::llround(p.z * 1e5)};
    auto found = index.find(key);
    if (found == index.end()) {
      found = index.emplace(key, static_cast<int32_t>(out.positions.size())).first;
      out.positions.push_back(p);
    }
    vertexOf[i] = found->second;
    TemplateWedge w;
    w.vertex = found->second;
    w.normal = mesh.normals[i];
    w.u = mesh.uvs[i][0];
    w.v = mesh.uvs[i][1];
    if (surfaceGrid) {
      const double phi = (w.u - 0.5) * 360.0;
      const double theta = (w.v * 511.0 - synth::kCylinderTopRow) / (511.0 - synth::kCylinderTopRow) *
                           synth::kNeckTheta;
      w.refU = ReferenceU(phi);
      w.refV = ReferenceV(theta);
    }
    out.wedges.push_back(w);
  }
  const int32_t top = surfaceGrid ? vertexOf[0] : -1;
  for (const auto& t : mesh.triangles) {
    const int32_t a = vertexOf[t[0]], b = vertexOf[t[1]], c = vertexOf[t[2]];
    if (a == b || b == c || a == c) continue;
    if (a == top || b == top || c == top) continue;
    out.triangles.push_back(t);
  }
  if (surfaceGrid) {
    // The first ring's wedges, in order round the head; the triangles keep
    // the ring's order, so they face up like the fan did.
    const int32_t ring = gridSegments + 1;
    int32_t low = 0;
    int32_t high = gridSegments - 1;
    while (high - low >= 2) {
      out.triangles.push_back({ring + low, ring + low + 1, ring + high});
      ++low;
      if (high - low >= 2) {
        out.triangles.push_back({ring + low, ring + high - 1, ring + high});
        --high;
      }
    }
  }
  // Only the wedges and vertices the triangles use stay, in their order.
  std::vector<int32_t> wedgeIndex(out.wedges.size(), -1);
  std::vector<int32_t> vertexIndex(out.positions.size(), -1);
  TemplateMesh used;
  for (auto& t : out.triangles) {
    for (int32_t& corner : t) {
      if (wedgeIndex[corner] < 0) {
        TemplateWedge w = out.wedges[corner];
        if (vertexIndex[w.vertex] < 0) {
          vertexIndex[w.vertex] = static_cast<int32_t>(used.positions.size());
          used.positions.push_back(out.positions[w.vertex]);
        }
        w.vertex = vertexIndex[w.vertex];
        wedgeIndex[corner] = static_cast<int32_t>(used.wedges.size());
        used.wedges.push_back(w);
      }
      corner = wedgeIndex[corner];
    }
  }
  used.triangles = out.triangles;
  return used;
}

// A sample mesh as a template mesh without reference coordinates.
TemplateMesh FromSampleMesh(const SampleMesh& mesh) {
  TemplateMesh out;
  for (const Vec3& p : mesh.positions) out.positions.push_back({p.x, p.y, p.z});
  for (const SampleWedge& w : mesh.wedges) {
    TemplateWedge t;
    t.vertex = w.vertex;
    t.normal = {w.normal.x, w.normal.y, w.normal.z};
    t.u = w.u;
    t.v = w.v;
    out.wedges.push_back(t);
  }
  out.triangles = mesh.triangles;
  return out;
}

// The head surface of a person with the sample geometry's vector type.
class PersonSurface {
 public:
  explicit PersonSurface(const synth::Person& person) : surface_(person) {}
  Vec3 At(double theta, double phi) const { return From(surface_.At(theta, phi)); }
  Vec3 NormalAt(double theta, double phi) const { return From(surface_.NormalAt(theta, phi)); }
  const synth::HeadSurface& Synth() const { return surface_; }

 private:
  static Vec3 From(synth::Vec3 v) { return {v.x, v.y, v.z}; }
  synth::HeadSurface surface_;
};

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
    FillTemplateMesh(*geometry, FromSampleMesh(mesh), false);
    QVSG_SHAPE* shape = NewNode<QVSG_SHAPE>(name.c_str());
    shape->setGeometry(geometry);
    shape->setAppearance(NewNode<QVSG_APPEARANCE>(name.c_str()));
    group->addLeaf(shape);
  }
  // A shape whose geometry is a progressive mesh built from the mesh (at
  // most maxCollapses edge collapses), the node named like the group; with
  // `reserved` meshes, the base mesh's reserved data holds them as further
  // progressive meshes (at full detail).
  bool ProgShape(QVSG_GROUPINGTRANSFORM* group, const TemplateMesh& mesh, int maxCollapses,
                 const std::vector<const TemplateMesh*>& reserved, std::string& error) {
    const std::string name(reinterpret_cast<const char*>(&group->name), 4);
    QVSG_PROGMESH* progressive = Build(mesh, name.c_str(), maxCollapses, true, error);
    if (progressive == nullptr) return false;
    if (!reserved.empty()) {
      progressive->createReservedData();
      QVSG_PMESH_RESERVED* data = progressive->getReservedData();
      data->setNumMeshes(static_cast<int32_t>(reserved.size()));
      for (size_t k = 0; k < reserved.size(); ++k) {
        QVSG_PROGMESH* held = Build(*reserved[k], name.c_str(), 0, false, error);
        if (held == nullptr) return false;
        data->setMesh(static_cast<int32_t>(k), held);
      }
    }
    QVSG_SHAPE* shape = NewNode<QVSG_SHAPE>(name.c_str());
    shape->setGeometry(progressive);
    shape->setAppearance(NewNode<QVSG_APPEARANCE>(name.c_str()));
    group->addLeaf(shape);
    return true;
  }
  // The group's shape gets a material of the colour.
  void SetMaterial(QVSG_GROUPINGTRANSFORM* group, float r, float g, float b, float alpha) {
    for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
      QVSG_NODE* leaf = group->getLeaf(i);
      if (leaf->getType() != QVSG_SHAPE::kTag) continue;
      QVSG_NODE* appearance = static_cast<QVSG_SHAPE*>(leaf)->getAppearance();
      if (appearance == nullptr) continue;
      QVSG_MATERIAL* material = NewNode<QVSG_MATERIAL>(reinterpret_cast<const char*>(&group->name));
      const float colour[4] = {r, g, b, alpha};
      for (int c = 0; c < 4; ++c) {
        material->diffuse[c] = colour[c];
        material->ambient[c] = c < 3 ? colour[c] * 0.3f : alpha;
      }
      static_cast<QVSG_APPEARANCE*>(appearance)->setMaterial(material);
    }
  }
  QVSG_SCENEGRAPH& Graph() { return graph_; }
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

  // A progressive mesh of the mesh: pooled (a shape's geometry) or held
  // (owned by reserved data; its base mesh is pooled all the same).
  QVSG_PROGMESH* Build(const TemplateMesh& mesh, const char* name, int maxCollapses, bool pooled,
                       std::string& error) {
    QVSG_TRIANGLEMESH source;
    source.setSceneGraph(&graph_);
    FillTemplateMesh(source, mesh, true);
    QVSG_PROGMESH* progressive = new QVSG_PROGMESH;
    progressive->setSceneGraph(&graph_);
    progressive->name = Tag(name);
    if (pooled) graph_.getNodePool().addNode(progressive);
    QVSG_QUADRIC_POINT point;
    QVSG_QUADRIC_ERROR cost;
    cost.setVertexStrategy(&point);
    progressive->setStrategies(&point, &cost);
    progressive->build(&source, maxCollapses);
    progressive->setStrategies(nullptr, nullptr);
    if (progressive->getBaseMesh() == nullptr || progressive->numTriangles != source.triangles.getNumTriangles()) {
      error = std::string("cannot build the progressive mesh ") + name + " (code " +
              std::to_string(progressive->errorCode) + ", element " + std::to_string(progressive->errorElement1) +
              ", " + std::to_string(progressive->numTriangles) + " of " +
              std::to_string(source.triangles.getNumTriangles()) + " triangles)";
      if (!pooled) delete progressive;
      return nullptr;
    }
    progressive->getBaseMesh()->name = Tag(name);
    return progressive;
  }

  // With `reference`, the reference coordinates are stored as the second
  // layer and as the wedges' reference pair.
  static void FillTemplateMesh(QVSG_TRIANGLEMESH& out, const TemplateMesh& mesh, bool reference) {
    out.hasNormals = 1;
    out.hasRefTexCoords = reference ? 1 : 0;
    out.uvLayers = reference ? 2 : 1;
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
      const TemplateWedge& s = mesh.wedges[i];
      QVSG_WEDGE w;
      w.vertex = s.vertex;
      w.nx = static_cast<float>(s.normal.x);
      w.ny = static_cast<float>(s.normal.y);
      w.nz = static_cast<float>(s.normal.z);
      w.uv[0].u = static_cast<float>(s.u);
      w.uv[0].v = static_cast<float>(s.v);
      if (reference) {
        w.uv[1].u = static_cast<float>(s.refU);
        w.uv[1].v = static_cast<float>(s.refV);
        w.refU = static_cast<float>(s.refU);
        w.refV = static_cast<float>(s.refV);
      }
      out.wedges.setWedge(static_cast<int32_t>(i), w);
    }
    out.triangles.resize(static_cast<int32_t>(mesh.triangles.size()));
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
      QVSG_TRIANGLE t;
      for (int c = 0; c < 3; ++c) t.wedges[c] = mesh.triangles[i][c];
      out.triangles.setTriangle(static_cast<int32_t>(i), t);
    }
    out.updateTriangleVertices();
  }


  QVSG_SCENEGRAPH graph_;
};

// The hair models keep the proportions of the adult head's ellipsoid.
const HeadShape kAdultHead{7.6, 11.6, 9.8, 1.5, 1.0, 1.0};

// The persons of the head templates: "HQUG" is the generator's mean
// person, "HQUF" a smaller, younger head, "HMAT" a head between them.
synth::Person TemplatePerson(const char* code) {
  synth::Person person = synth::MeanPerson();
  person.hairStyle = synth::HairStyle::kNone;
  auto& s = person.shape;
  if (std::string(code) == "HQUF") {
    s[synth::kFaceWidth] = -1.2;
    s[synth::kFaceLength] = -1.5;
    s[synth::kHeadDepth] = -1.2;
    s[synth::kNoseLength] = -1.0;
    s[synth::kNoseProjection] = -1.0;
    s[synth::kChinProjection] = -1.0;
    s[synth::kEyeSize] = 0.8;
  } else if (std::string(code) == "HMAT") {
    s[synth::kFaceWidth] = -0.5;
    s[synth::kFaceLength] = -0.7;
    s[synth::kHeadDepth] = -0.5;
    s[synth::kNoseLength] = -0.4;
    s[synth::kChinProjection] = -0.5;
  }
  return person;
}

// The upper (sign 1) or lower (sign -1) lid of an eye (side 1: the left
// eye at phi > 0), from the outer to the inner corner, `lift` above the skin.
std::vector<Vec3> EyeLid(const PersonSurface& surface, double side, double sign, double lift) {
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
SampleMesh Teeth(const PersonSurface& surface, double sign) {
  std::vector<Vec3> arc;
  const double theta = sign > 0 ? 104.0 : 108.0;
  for (int k = 0; k <= 12; ++k) {
    const double phi = -30.0 + 5.0 * k;
    arc.push_back(surface.At(theta, phi) - surface.NormalAt(theta, phi) * 0.8);
  }
  return Band(arc, Vec3{0, -sign, 0}, 0.9);
}

// Every point of the "FUND" collection at its place on the head mesh
// (w = 1).
bool PlaceFeaturePoints(const synth::SynthHead& head, QVSG_FPCOORDS& set, std::string& error) {
  for (const synth::NamedPoint& p : head.points) {
    char id[5] = {' ', ' ', ' ', ' ', '\0'};
    for (size_t i = 0; i < p.id.size() && i < 4; ++i) id[i] = p.id[i];
    set.setPoint(MakeTag(id), static_cast<float>(p.position.x), static_cast<float>(p.position.y),
                 static_cast<float>(p.position.z), 1.0f);
  }
  if (set.countSetPoints() != set.getNumPoints()) {
    error = "not every FUND point has a place on the head";
    return false;
  }
  return true;
}

// A point of the head's surface at canonical (theta, phi), lifted along
// the normal.
void SetSurfacePoint(QVSG_FPCOORDS& set, const char (&id)[5], const PersonSurface& surface,
                     double theta, double phi, double lift) {
  const Vec3 p = surface.At(theta, phi) + surface.NormalAt(theta, phi) * lift;
  set.setPoint(MakeTag(id), static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
               1.0f);
}

// The piercing points: ear lobes and rims, eyebrows, nose, lips, tongue,
// chin and navel-free face spots, each side mirrored.
void PlacePiercingPoints(const PersonSurface& surface, QVSG_FPCOORDS& set) {
  QVSG_FPCOORDS right;
  right.setCollection(MakeTag("PIR0"));
  struct Place {
    const char* id;
    double theta, phi, lift;
  };
  std::vector<Place> places;
  // Right ear: the lobe and the rim up over the top (PR01 .. PR20).
  static const char* const kRim[] = {"PR01", "PR02", "PR03", "PR04", "PR05", "PR06", "PR07",
                                     "PR08", "PR09", "PR10", "PR11", "PR12", "PR13", "PR14",
                                     "PR15", "PR16", "PR17", "PR18", "PR19", "PR20"};
  for (int k = 0; k < 20; ++k) {
    const double a = synth::kPi * (0.5 + 1.2 * k / 19.0);
    places.push_back({kRim[k], 83.0 - 10.0 * std::sin(a), -96.0 + 5.5 * std::cos(a), 0.3});
  }
  places.insert(places.end(), {{"PE00", 95, -94, 0.3}, {"PE01", 93, -97, 0.3}, {"PE02", 63, -29, 0.1},
                               {"PE03", 62, -13, 0.1}, {"PN01", 91, -8, 0.1}, {"PN02", 89, -6, 0.1},
                               {"PN03", 86, -3, 0.1}, {"PN04", 94, 0, 0.05}, {"PN05", 80, -4, 0.1},
                               {"PN06", 92, -9, 0.1}, {"PN07", 84, -2, 0.1}, {"PN08", 88, 0, 0.1},
                               {"PT01", 106, -1.5, -0.6}, {"PT02", 106, 1.5, -0.6},
                               {"PL01", 103, -6, 0.05}, {"PL02", 102.5, -3, 0.05},
                               {"PL03", 102, 0, 0.05}, {"PL04", 108, -6, 0.05},
                               {"PL05", 108.5, -3, 0.05}, {"PL06", 109, 0, 0.05},
                               {"PL07", 104.5, -12, 0.05}, {"PL08", 106.5, -12, 0.05},
                               {"PL09", 101, -8, 0.05}, {"PL10", 110, -8, 0.05},
                               {"PL11", 101, 0, 0.05}, {"PL12", 111, 0, 0.05},
                               {"PC01", 118, -5, 0.05}, {"PC02", 120, 0, 0.05}, {"PC03", 95, -30, 0.05},
                               {"PC04", 100, -33, 0.05}, {"PH01", 62, -24, 0.1}, {"PH02", 63, -18, 0.1}});
  for (const Place& p : places) {
    char id[5] = {p.id[0], p.id[1], p.id[2], p.id[3], '\0'};
    const Vec3 v = surface.At(p.theta, p.phi) + surface.NormalAt(p.theta, p.phi) * p.lift;
    right.setPoint(MakeTag(id), static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 1.0f);
  }
  // The unset ones are the mirrors of set ones.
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
}

bool HeadTemplate(const char* code, std::vector<uint8_t>& bytes, std::string& error) {
  const synth::Person person = TemplatePerson(code);
  const PersonSurface surface(person);
  synth::HeadOptions options;
  options.textureSize = 512;
  options.segments = 96;
  options.rings = 64;
  options.neckRings = 0;
  options.eyeballs = true;
  const synth::SynthHead head = synth::BuildHead(person, options);
  synth::HeadOptions coarse = options;
  coarse.segments = 48;
  coarse.rings = 32;
  const synth::SynthHead lower = synth::BuildHead(person, coarse);

  TemplateGraph graph;
  QVSG_GROUPINGTRANSFORM* root = graph.Root("grt");
  QVSG_FPCOORDS* points = graph.FeaturePoints(root, "MOFP", "FUND");
  if (!PlaceFeaturePoints(head, *points, error)) return false;
  // The head and the eyes are progressive meshes; their reserved data holds
  // the same part at a lower (mesh 0) and at the full resolution (mesh 1).
  for (const char* name : {"henw", "eylw", "eyrw"}) {
    const synth::RenderMesh* full = nullptr;
    const synth::RenderMesh* less = nullptr;
    for (const auto& m : head.meshes) {
      if (m.name == name) full = &m;
    }
    for (const auto& m : lower.meshes) {
      if (m.name == name) less = &m;
    }
    if (full == nullptr || less == nullptr) {
      error = std::string("the synthetic head has no ") + name;
      return false;
    }
    const bool grid = std::string(name) == "henw";
    const TemplateMesh fullMesh = ToTemplateMesh(*full, grid ? options.segments : 0);
    const TemplateMesh lessMesh = ToTemplateMesh(*less, grid ? coarse.segments : 0);
    const int collapses = static_cast<int>(fullMesh.positions.size() / 2);
    if (!graph.ProgShape(graph.Group(root, name), fullMesh, collapses, {&lessMesh, &fullMesh}, error)) {
      return false;
    }
  }
  for (const double side : {1.0, -1.0}) {
    const bool left = side > 0;
    graph.Shape(graph.Group(root, left ? "etlw" : "etrw"),
                Band(EyeLid(surface, side, 1.0, 0.15), Normalised(Vec3{0, 0.4, 0.6}), 0.7));
    graph.Shape(graph.Group(root, left ? "eblw" : "ebrw"),
                Band(EyeLid(surface, side, -1.0, 0.15), Normalised(Vec3{0, -0.4, 0.6}), 0.4));
  }
  graph.Shape(graph.Group(root, "thtw"), Teeth(surface, 1.0));
  graph.Shape(graph.Group(root, "thbw"), Teeth(surface, -1.0));
  // The bones: the skull base (the glasses are grafted under it) and the
  // neck vertebra, placed inside the head; pose 0 of the pose set names
  // them.
  QVSG_GROUPINGTRANSFORM* skull = graph.Group(root, "SKBA");
  const synth::Vec3 earRight = head.Find("EAR4")->position;
  skull->getTransformation()->setTranslation(0.0f, static_cast<float>(earRight.y), -1.0f);
  QVSG_GROUPINGTRANSFORM* neck = graph.Group(root, "VC5");
  neck->getTransformation()->setTranslation(0.0f, static_cast<float>(head.Find("ADAM")->position.y),
                                            -2.0f);
  QVSG_BONEPOSE_SET& poses = graph.Graph().getPoseSet();
  poses.setNumPoses(1);
  poses.setNumTargets(2);
  if (!poses.allocate()) {
    error = "cannot make the pose set";
    return false;
  }
  poses.setTargetName(0, MakeTag("SKBA"));
  poses.setTargetName(1, MakeTag("VC5 "));
  poses.getPose(0)->name = MakeTag("DEFT");
  poses.storePose(&graph.Graph(), MakeTag("DEFT"));
  // The glasses points of the head: the ears and the nose pads.
  QVSG_FPCOORDS* specs = graph.FeaturePoints(root, "SFPH", "SPC0");
  SetSurfacePoint(*specs, "SP01", surface, 76.0, -95.0, 0.4);
  SetSurfacePoint(*specs, "SP02", surface, 76.0, 95.0, 0.4);
  SetSurfacePoint(*specs, "SP03", surface, 79.0, -6.5, 0.15);
  SetSurfacePoint(*specs, "SP04", surface, 79.0, 6.5, 0.15);
  PlacePiercingPoints(surface, *graph.FeaturePoints(root, "PIFP", "PIR0"));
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
  // The cap, the hairline band inside it and the layer behind, each a
  // progressive mesh.
  QVSG_GROUPINGTRANSFORM* cap = graph.Group(group, "hgr1");
  const TemplateMesh capMesh = FromSampleMesh(CapMesh(surface, 0.5, hairLine, 64, 24));
  if (!graph.ProgShape(cap, capMesh, static_cast<int>(capMesh.positions.size() / 2), {}, error)) return false;
  const TemplateMesh back = FromSampleMesh(SurfacePatch(surface, 0.9, 60.0, backLayer, 110.0, 250.0, 32, 16));
  if (!graph.ProgShape(graph.Group(group, "hgr2"), back, static_cast<int>(back.positions.size() / 2), {},
                       error)) {
    return false;
  }
  std::vector<Vec3> hairline;
  for (int k = 0; k <= 16; ++k) {
    const double phi = -60.0 + 7.5 * k;
    const double theta = hairLine(phi);
    hairline.push_back(surface.At(theta, phi) + surface.NormalAt(theta, phi) * 0.5);
  }
  const TemplateMesh band = FromSampleMesh(Band(hairline, Vec3{0, 1, 0}, 1.5));
  if (!graph.ProgShape(graph.Group(cap, "hgrh"), band, static_cast<int>(band.positions.size() / 4), {},
                       error)) {
    return false;
  }
  if (graph.Write(bytes)) return true;
  error = "cannot write a hair model";
  return false;
}

// Glasses: two rims round lenses in front of the eyes, a bridge, two arms
// back to the ears, two nose pads, and the glasses' feature points.
bool GlassesModel(double lensHalfWidth, double lensHalfHeight, std::vector<uint8_t>& bytes,
                  std::string& error) {
  const PersonSurface surface(TemplatePerson("HQUG"));
  TemplateGraph graph;
  QVSG_GROUPINGTRANSFORM* glasses = graph.Group(graph.Root("SFPH"), "SGEO");
  QVSG_FPCOORDS* points = graph.FeaturePoints(glasses, "SFPS", "SPC0");
  Vec3 lensCentre[2], armEnd[2], pad[2], hinge[2];
  for (int s = 0; s < 2; ++s) {
    const double side = s == 0 ? -1.0 : 1.0;  // right, then left
    const bool left = side > 0;
    const Vec3 eye = surface.At(72.5, side * 20.0);
    const Vec3 centre = Vec3{eye.x, eye.y, eye.z + 1.8};
    lensCentre[s] = centre;
    std::vector<Vec3> rim;
    for (int k = 0; k < 24; ++k) {
      const double a = 2.0 * synth::kPi * k / 24;
      rim.push_back(centre + Vec3{lensHalfWidth * std::cos(a), lensHalfHeight * std::sin(a), 0});
    }
    QVSG_GROUPINGTRANSFORM* rimGroup = graph.Group(glasses, left ? "RIML" : "RIMR");
    graph.Shape(rimGroup, Tube(rim, 0.15, 6, true));
    graph.SetMaterial(rimGroup, 0.2f, 0.2f, 0.22f, 1.0f);
    // The lens: a front face and a back face just behind it.
    QVSG_GROUPINGTRANSFORM* front = graph.Group(glasses, left ? "LNFL" : "LNFR");
    graph.Shape(front, Disc(centre, Vec3{1, 0, 0}, Vec3{0, 1, 0}, lensHalfWidth, lensHalfHeight, 24));
    graph.SetMaterial(front, 0.85f, 0.9f, 0.95f, 0.2f);
    QVSG_GROUPINGTRANSFORM* backFace = graph.Group(glasses, left ? "LNBL" : "LNBR");
    graph.Shape(backFace, Disc(centre - Vec3{0, 0, 0.1}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, lensHalfWidth,
                               lensHalfHeight, 24));
    graph.SetMaterial(backFace, 0.85f, 0.9f, 0.95f, 0.2f);
    // The arm from the hinge at the outer rim back over the ear.
    hinge[s] = centre + Vec3{side * lensHalfWidth, 0.3, 0};
    const Vec3 ear = surface.At(76.0, side * 95.0) + surface.NormalAt(76.0, side * 95.0) * 0.4;
    armEnd[s] = surface.At(86.0, side * 112.0) + surface.NormalAt(86.0, side * 112.0) * 0.4;
    QVSG_GROUPINGTRANSFORM* arm = graph.Group(glasses, left ? "ARML" : "ARMR");
    graph.Shape(arm, Tube({hinge[s], hinge[s] + (ear - hinge[s]) * 0.5, ear, armEnd[s]}, 0.15, 6, false));
    graph.SetMaterial(arm, 0.2f, 0.2f, 0.22f, 1.0f);
    pad[s] = surface.At(79.0, side * 6.5) + surface.NormalAt(79.0, side * 6.5) * 0.3;
    QVSG_GROUPINGTRANSFORM* padGroup = graph.Group(glasses, left ? "NPL" : "NPR");
    graph.Shape(padGroup, Sphere(pad[s], 0.3, 8, 6));
    graph.SetMaterial(padGroup, 0.9f, 0.9f, 0.9f, 0.5f);
  }
  const Vec3 bridgeRight = lensCentre[0] + Vec3{lensHalfWidth, 0.4, 0};
  const Vec3 bridgeLeft = lensCentre[1] - Vec3{lensHalfWidth, -0.4, 0};
  const Vec3 top = (bridgeRight + bridgeLeft) * 0.5 + Vec3{0, 0.3, 0.3};
  QVSG_GROUPINGTRANSFORM* bridge = graph.Group(glasses, "BRID");
  graph.Shape(bridge, Tube({bridgeRight, top, bridgeLeft}, 0.15, 6, false));
  graph.SetMaterial(bridge, 0.2f, 0.2f, 0.22f, 1.0f);
  // SP01/SP02 the arms' ends, SP03/SP04 the bridge's ends, SP05/SP06 the
  // pads, SP07/SP08 the hinges (right first).
  const Vec3 marks[8] = {armEnd[0], armEnd[1], bridgeRight, bridgeLeft, pad[0], pad[1], hinge[0], hinge[1]};
  for (int m = 0; m < 8; ++m) {
    char id[5] = {'S', 'P', '0', char('1' + m), '\0'};
    points->setPoint(MakeTag(id), static_cast<float>(marks[m].x), static_cast<float>(marks[m].y),
                     static_cast<float>(marks[m].z), 1.0f);
  }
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
    SampleStorage storage;
    bool scrambledRecord;
  } heads[] = {
      {"HQUG", "hqug.qvh", SampleStorage::Plain, false},
      {"HQUF", "hquf.qvh", SampleStorage::ScrambledData, true},
      {"HMAT", "hmat.qvh", SampleStorage::Plain, true},
  };
  for (const auto& h : heads) {
    if (!HeadTemplate(h.key, bytes, error)) return false;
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
