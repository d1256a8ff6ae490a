/*
 * Turns the bytes of a head file into flat, world-space render meshes and named point sets, and
 * puts a built head into the same HeadScene form. The bytes are parsed into a scene graph whose
 * groups are walked from the root; each group's transform is combined with its parent's before its
 * shapes become meshes and its point collections become point sets. Marker discs can be added
 * afterwards, but only to a scene that already holds a set named MOFP. Failures return false with
 * a message in *error, and a failed load may leave a partly filled scene, so use the scene only
 * after true.
 */
#include "synthhead/head_scene.h"

#include "foundation/file_access.h"
#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"

namespace synth {

namespace {

// Takes the tag's four bytes in memory order and strips the padding: the bytes "FB  " give "FB".
// Ids are compared in this short form.
std::string TagText(uint32_t tag) {
  std::string text(reinterpret_cast<const char*>(&tag), 4);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Pass w = 1 for places and w = 0 for directions. The fourth output is dropped without a division,
// so the matrix must be affine.
Vec3 Transform(const QVSG_MATRIX4X4& m, double x, double y, double z, double w) {
  const float in[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                       static_cast<float>(w)};
  float out[4];
  m.transform(in, out);
  return {out[0], out[1], out[2]};
}

class SceneCollector {
 public:
  explicit SceneCollector(HeadScene* scene) : scene_(scene) {}

  // Depth first, a group's own leaves before its child groups, which fixes the order of the meshes
  // and sets. The group must not be null; callers check that. The first error ends the whole walk.
  bool Walk(QVSG_GROUPINGTRANSFORM* group, const QVSG_MATRIX4X4& parent, int depth, std::string* error) {
    // The root has depth 0, so 65 levels pass. The limit also ends the recursion if a group
    // contains itself.
    if (depth > 64) {
      *error = "groups nested deeper than 64";
      return false;
    }
    QVSG_MATRIX4X4 local;
    group->getTransformation()->toMatrix(local);
    QVSG_MATRIX4X4 world;
    world.multiply(parent, local);
    for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
      QVSG_NODE* leaf = group->getLeaf(i);
      if (leaf == nullptr) continue;
      if (leaf->getType() == QVSG_SHAPE::kTag) {
        if (!AddShape(*static_cast<QVSG_SHAPE*>(leaf), world, error)) return false;
      } else if (leaf->getType() == QVSG_FPCOORDS::kTag) {
        AddPoints(*static_cast<QVSG_FPCOORDS*>(leaf), world);
      }
    }
    for (int32_t i = 0; i < group->getNumChildren(); ++i) {
      if (group->getChild(i) != nullptr && !Walk(group->getChild(i), world, depth + 1, error)) return false;
    }
    return true;
  }

 private:
  // True also covers a shape that is skipped; false means broken mesh data. The mesh joins the
  // scene only once complete, so a failing one leaves nothing behind, though earlier meshes stay.
  bool AddShape(const QVSG_SHAPE& shape, const QVSG_MATRIX4X4& world, std::string* error) {
    QVSG_NODE* geometry = shape.getGeometry();
    if (geometry == nullptr) return true;
    RenderMesh mesh;
    mesh.name = TagText(shape.name);
    if (geometry->getType() == QVSG_TRIANGLEMESH::kTag) {
      if (!AddMesh(*static_cast<QVSG_TRIANGLEMESH*>(geometry), world, &mesh, error)) return false;
    } else if (geometry->getType() == QVSG_PROGMESH::kTag) {
      auto* progressive = static_cast<QVSG_PROGMESH*>(geometry);
      if (progressive->getBaseMesh() == nullptr) return true;
      QVSG_PMESHITER full(progressive);
      if (!AddMesh(full, world, &mesh, error)) return false;
    } else {
      return true;  // indexed meshes are not drawn
    }
    Appearance(shape, &mesh);
    scene_->meshes.push_back(std::move(mesh));
    return true;
  }

  static bool AddMesh(const QVSG_TRIANGLEMESH& source, const QVSG_MATRIX4X4& world, RenderMesh* mesh,
                      std::string* error) {
    const int32_t vertices = source.vertices.getNumVertices();
    const int32_t wedges = source.wedges.getNumWedges();
    const int32_t triangles = source.triangles.getNumTriangles();
    if (vertices < 0 || wedges < 0 || triangles < 0) {
      *error = "mesh " + mesh->name + " has negative counts";
      return false;
    }
    // One render vertex per wedge: a wedge carries the normal and the uv.
    QVSG_MATRIX4X4 normalMatrix = world;
    // A normal must turn with the group but not move with it, so the translation is cleared.
    // Normalising afterwards removes the scale.
    for (int c = 0; c < 3; ++c) normalMatrix.at(c, 3) = 0.0f;
    for (int32_t i = 0; i < wedges; ++i) {
      QVSG_WEDGE w;
      source.wedges.getWedge(&w, i);
      if (w.vertex < 0 || w.vertex >= vertices) {
        *error = "mesh " + mesh->name + ": wedge " + std::to_string(i) + " names vertex " +
                 std::to_string(w.vertex) + " of " + std::to_string(vertices);
        return false;
      }
      QVSG_VERTEX v;
      source.vertices.getVertex(&v, w.vertex);
      mesh->positions.push_back(Transform(world, v.x, v.y, v.z, 1.0));
      if (source.hasNormals) mesh->normals.push_back(Normalised(Transform(normalMatrix, w.nx, w.ny, w.nz, 0.0)));
      mesh->uvs.push_back({w.uv[0].u, w.uv[0].v});
    }
    for (int32_t i = 0; i < triangles; ++i) {
      QVSG_TRIANGLE t;
      source.triangles.getTriangle(&t, i);
      std::array<int32_t, 3> corners{};
      for (int c = 0; c < 3; ++c) {
        if (t.wedges[c] < 0 || t.wedges[c] >= wedges) {
          *error = "mesh " + mesh->name + ": triangle " + std::to_string(i) + " names wedge " +
                   std::to_string(t.wedges[c]) + " of " + std::to_string(wedges);
          return false;
        }
        // Wedge i became render vertex i above, so a wedge index serves unchanged as a render
        // index.
        corners[c] = t.wedges[c];
      }
      mesh->triangles.push_back(corners);
    }
    // Must come after the triangles are filled in. The positions are already in world space, so
    // these normals need no transform.
    if (!source.hasNormals) ComputeVertexNormals(*mesh);
    return true;
  }

  static void Appearance(const QVSG_SHAPE& shape, RenderMesh* mesh) {
    const QVSG_NODE* node = shape.getAppearance();
    if (node == nullptr || node->getType() != QVSG_APPEARANCE::kTag) return;
    const auto* appearance = static_cast<const QVSG_APPEARANCE*>(node);
    const QVSG_NODE* material = appearance->getMaterial();
    if (material != nullptr && material->getType() == QVSG_MATERIAL::kTag) {
      const auto* m = static_cast<const QVSG_MATERIAL*>(material);
      const float* d = m->diffuse;
      // An all-black diffuse counts as not set and keeps the mesh's default colour; {0.1, 0, 0} is
      // taken.
      if (d[0] + d[1] + d[2] > 0.0f) mesh->colour = Rgb{d[0], d[1], d[2]};
    }
    const QVSG_NODE* texture = appearance->getTexture();
    if (texture == nullptr || texture->getType() != QVSG_PIXELTEXTURE::kTag) return;
    const QV_Bitmap& bitmap = static_cast<const QVSG_PIXELTEXTURE*>(texture)->image;
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.data == nullptr) return;
    // The pixels are copied because the scene graph is local to LoadHeadScene and the mesh
    // outlives it.
    auto image = std::make_shared<Image>(bitmap.width, bitmap.height);
    for (int32_t y = 0; y < bitmap.height; ++y) {
      for (int32_t x = 0; x < bitmap.width; ++x) {
        const uint8_t* p = bitmap.PixelAt(x, y);
        uint8_t* q = image->At(x, y);
        // The two images order their channels oppositely: bytes 10, 20, 30 are stored as 30, 20,
        // 10.
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
    }
    mesh->texture = image;
  }

  void AddPoints(const QVSG_FPCOORDS& set, const QVSG_MATRIX4X4& world) {
    PointSet out;
    out.name = TagText(set.name);
    out.collection = TagText(set.getCollectionType());
    for (int32_t i = 0; i < set.getNumPoints(); ++i) {
      float x, y, z, w;
      // A point without a place is left out, so indices in the result can differ from those in the
      // collection.
      if (!set.getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w)) continue;
      NamedPoint p;
      p.id = TagText(set.getPointId(static_cast<uint32_t>(i)));
      p.position = Transform(world, x, y, z, 1.0);
      out.points.push_back(p);
    }
    scene_->pointSets.push_back(std::move(out));
  }

  HeadScene* scene_;
};

}  // namespace

// The first set of that name wins. The pointer goes into pointSets and is invalid once that vector
// grows.
const PointSet* HeadScene::FindSet(const std::string& name) const {
  for (const PointSet& s : pointSets) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool ReadHeadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  // "a/b" splits into "a/" and "b"; a bare "b" is opened in "./".
  const size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  QVFile file = FileOpen(directory.c_str(), name.c_str(), "rb", false);
  if (!file.IsOpen()) {
    *error = path + ": cannot open it";
    return false;
  }
  const long size = FileSize(file);
  // Exactly 1 GiB still passes, which stays below the limit LoadHeadScene sets.
  if (size <= 0 || size > (1L << 30)) {
    FileClose(file);
    *error = path + ": empty or too large";
    return false;
  }
  bytes->resize(static_cast<size_t>(size));
  const size_t got = FileRead(bytes->data(), 1, bytes->size(), file);
  FileClose(file);
  if (got != bytes->size()) {
    *error = path + ": read error";
    return false;
  }
  return true;
}

bool LoadHeadScene(const std::vector<uint8_t>& bytes, HeadScene* scene, std::string* error) {
  *scene = HeadScene();
  // The upper bound keeps the size intact when it is narrowed to 32 bits below.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFFu) {
    *error = "not a head file (size)";
    return false;
  }
  QVSG_SCENEGRAPH graph;
  graph.init();
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  const int code = graph.readFile(stream);
  if (code != 0) {
    *error = "the head file does not read (code " + std::to_string(code) + ")";
    return false;
  }
  if (graph.getRoot() == nullptr) {
    *error = "the head file has no root group";
    return false;
  }
  SceneCollector collector(scene);
  QVSG_MATRIX4X4 identity;
  return collector.Walk(graph.getRoot(), identity, 0, error);
}

HeadScene SceneOfHead(const SynthHead& head) {
  HeadScene scene;
  scene.meshes = head.meshes;
  PointSet set;
  // AddPointMarkers looks the points up under this name.
  set.name = "MOFP";
  set.collection = "FUND";
  set.points = head.points;
  scene.pointSets.push_back(std::move(set));
  return scene;
}

}  // namespace synth

namespace synth {

bool AddPointMarkers(HeadScene* scene, const std::vector<std::string>& ids, double radius, double lift,
                     std::string* error) {
  const PointSet* set = scene->FindSet("MOFP");
  if (set == nullptr) {
    *error = "the scene has no MOFP points";
    return false;
  }
  // Discs are gathered here first, so an unknown id leaves the scene unchanged.
  std::vector<RenderMesh> markers;
  for (size_t i = 0; i < ids.size(); ++i) {
    const NamedPoint* point = nullptr;
    for (const NamedPoint& p : set->points) {
      // Without a break, the last of several points with the same id is used.
      if (p.id == ids[i]) point = &p;
    }
    if (point == nullptr) {
      *error = "MOFP has no point " + ids[i];
      return false;
    }
    // Points read from a file carry no normal; theirs is taken as the direction from (0, 1.5, 0)
    // to the point.
    Vec3 n = Length(point->normal) > 0 ? point->normal : Normalised(point->position - Vec3{0, 1.5, 0});
    // The helper must not be parallel to n, or the cross product vanishes. Within about 26 degrees
    // of the y axis, x is used instead.
    const Vec3 helper = std::fabs(n.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 a = Normalised(Cross(helper, n));
    // Already of unit length, since n and a are perpendicular unit vectors. Cross(a, b) gives n
    // back, which the winding below relies on.
    const Vec3 b = Cross(n, a);
    RenderMesh disc;
    disc.name = "mk:" + ids[i];
    disc.lit = false;
    // The surface under a flat disc curves up past its rim by a fraction of
    // a millimetre where it is hollow: the disc is drawn over it.
    disc.depthBias = radius;
    // Distinct, saturated colours.
    const double hue = static_cast<double>(i) * 0.618033988749895;
    // The fractions run 0, 0.618, 0.236, so neighbouring ids get clearly different hues. For f = 0
    // the colour is (1, 0.25, 0.25).
    const double f = hue - std::floor(hue);
    disc.colour = Rgb{0.5 + 0.5 * std::cos(2 * kPi * f), 0.5 + 0.5 * std::cos(2 * kPi * (f + 1.0 / 3)),
                      0.5 + 0.5 * std::cos(2 * kPi * (f + 2.0 / 3))};
    const Vec3 centre = point->position + n * lift;
    disc.positions.push_back(centre);
    const int segments = 24;
    for (int k = 0; k < segments; ++k) {
      const double angle = 2.0 * kPi * k / segments;
      disc.positions.push_back(centre + a * (radius * std::cos(angle)) + b * (radius * std::sin(angle)));
    }
    // Vertex 0 is the centre and 1 to 24 the rim; the modulo closes the fan, k = 23 giving {0, 24,
    // 1}.
    for (int k = 0; k < segments; ++k) {
      // Counter-clockwise about n: a, then b.
      disc.triangles.push_back({0, 1 + k, 1 + (k + 1) % segments});
    }
    markers.push_back(std::move(disc));
  }
  for (RenderMesh& m : markers) scene->meshes.push_back(std::move(m));
  return true;
}

}  // namespace synth
