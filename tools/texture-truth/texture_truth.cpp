/*
 * Renders a synthetic person as photos with known cameras, lets the appearance stage texture the
 * head from them, and measures how closely the re-rendered head matches the photos. The
 * constructor prepares the head, renders, scene graph, photo records and the partly magenta skin
 * source. RunAppearance calls the texture builders one by one, while RunStage goes through the
 * stage's Run and first gives the records their projected points; both sow texture coordinates and
 * keep a region map. Measure then reads the results back from the graph, so it belongs after one
 * of them. SeamStep compares two skin textures.
 */
#include "texture-truth/texture_truth.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "finishing/head_region_map.h"
#include "finishing/uv_sower.h"
#include "job/spline_knowledge.h"
#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/spline.h"
#include "synthhead/image_io.h"

namespace texture_truth {

namespace {

constexpr int kPhotoWidth = 600;
constexpr int kPhotoHeight = 800;
constexpr double kFocal = 1250.0;
constexpr double kDistance = 60.0;

// Pads a short name with spaces and cuts a long one after four characters: "FT" becomes "FT" and
// two spaces. Names that share their first four characters would share a tag.
uint32_t Tag(const std::string& text) {
  char padded[5] = "    ";
  for (size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
  return MakeTag(padded);
}

// The node is handed to the graph's pool; callers use the returned pointer but never delete it.
template <typename T>
T* AddNode(QVSG_SCENEGRAPH& graph, const std::string& name) {
  T* node = new T;
  node->setSceneGraph(&graph);
  node->name = Tag(name);
  graph.getNodePool().addNode(node);
  return node;
}

// Swaps red and blue, since the bitmap's pixels are blue first. The offset brightens every channel
// alike and clips at the ends: 240 with an offset of 25 gives 255, not 265.
QV_Bitmap ToBitmap(const synth::Image& image, int offset) {
  QV_Bitmap out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      auto shift = [offset](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(static_cast<int>(v) + offset, 0, 255));
      };
      out.SetPixel(x, y, QVPixel{shift(p[2]), shift(p[1]), shift(p[0])});
    }
  }
  return out;
}

// The way back from ToBitmap, without an offset: bytes 0 and 2 change places again.
synth::Image ToImage(const QV_Bitmap& bitmap) {
  synth::Image out(bitmap.width, bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t* p = bitmap.PixelAt(x, y);
      uint8_t* q = out.At(x, y);
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return out;
}

void SetCamera(ZEPPhotoInfo& record, const synth::Camera& camera) {
  const auto m = camera.Matrix();
  record.cameraMatrix.Resize(3, 4, true);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) record.cameraMatrix(r, c) = static_cast<float>(m[r][c]);
  }
  record.cameraMatrix(2, 3) = 1.0f;
}

// The triangle mesh of a render mesh: one wedge per vertex.
QVSG_TRIANGLEMESH* MakeMesh(QVSG_SCENEGRAPH& graph, const synth::RenderMesh& source) {
  // Vertex i, wedge i and source vertex i stay the same index throughout, and a triangle uses one
  // index for both its vertex and its wedge. Measure relies on this when it copies the wedges'
  // coordinates back by index.
  auto* mesh = AddNode<QVSG_TRIANGLEMESH>(graph, source.name);
  const int32_t n = static_cast<int32_t>(source.positions.size());
  mesh->hasNormals = 1;
  mesh->uvLayers = 1;
  mesh->vertices.resize(n);
  mesh->wedges.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    QVSG_VERTEX v;
    v.x = static_cast<float>(source.positions[i].x);
    v.y = static_cast<float>(source.positions[i].y);
    v.z = static_cast<float>(source.positions[i].z);
    mesh->vertices.setVertex(i, v);
    QVSG_WEDGE w;
    w.vertex = i;
    // Normals and texture coordinates may be fewer than the positions; the wedges beyond them keep
    // their default values.
    if (i < static_cast<int32_t>(source.normals.size())) {
      w.nx = static_cast<float>(source.normals[i].x);
      w.ny = static_cast<float>(source.normals[i].y);
      w.nz = static_cast<float>(source.normals[i].z);
    }
    if (i < static_cast<int32_t>(source.uvs.size())) {
      w.uv[0].u = static_cast<float>(source.uvs[i][0]);
      w.uv[0].v = static_cast<float>(source.uvs[i][1]);
    }
    mesh->wedges.setWedge(i, w);
  }
  const int32_t t = static_cast<int32_t>(source.triangles.size());
  mesh->triangles.resize(t);
  for (int32_t i = 0; i < t; ++i) {
    QVSG_TRIANGLE tri;
    for (int k = 0; k < 3; ++k) {
      tri.vertices[k] = source.triangles[i][k];
      tri.wedges[k] = source.triangles[i][k];
    }
    mesh->triangles.setTriangle(i, tri);
  }
  return mesh;
}

QVSG_BBOX MeshBox(const QVSG_TRIANGLEMESH& mesh) {
  QVSG_BBOX box;
  const QVSG_VERTEX* v = mesh.vertices.getData();
  for (int32_t i = 0; i < mesh.vertices.getNumVertices(); ++i) box.extend(v[i].x, v[i].y, v[i].z);
  return box;
}

// The stage's wedge function over every wedge of a triangle mesh.
void SowWedges(QVSG_TRIANGLEMESH& mesh, QVSG_PROGMESH::QVSG_WEDGE_FUNCTION& function) {
  const QVSG_VERTEX* v = mesh.vertices.getData();
  for (int32_t i = 0; i < mesh.wedges.getNumWedges(); ++i) {
    // The whole of `out` replaces the wedge, so the function must also carry over the fields it
    // does not change.
    QVSG_WEDGE in, out;
    mesh.wedges.getWedge(&in, i);
    function.apply(&out, v[in.vertex], in);
    mesh.wedges.setWedge(i, out);
  }
}

// Takes a literal of exactly four characters. The cast holds because the search is by node kind as
// well as by name; callers check the result for null.
const QVSG_TRIANGLEMESH* FindMesh(const QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  return static_cast<const QVSG_TRIANGLEMESH*>(
      graph.getNodePool().findNode(QVSG_TRIANGLEMESH::kTag, MakeTag(name)));
}

// Points into the texture node, so the result is valid only while that node and its image live.
const QV_Bitmap* FindTexture(const QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  const auto* texture = static_cast<const QVSG_PIXELTEXTURE*>(
      graph.getNodePool().findNode(QVSG_PIXELTEXTURE::kTag, MakeTag(name)));
  return texture != nullptr ? &texture->image : nullptr;
}

// The error is summed over three channels, hence the 3: one pixel with a sum of 300 has a mean of
// 100 and gives 28.1 dB. No pixels at all give 0, a perfect match 99 instead of infinity.
double Psnr(double squaredError, int64_t count) {
  if (count == 0) return 0.0;
  const double mse = squaredError / (3.0 * static_cast<double>(count));
  return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// The world point a camera shows at pixel (x, y) at camera depth z.
synth::Vec3 SurfacePoint(const synth::Camera& camera, int x, int y, double z) {
  // Pixels per cm: the same at every depth for an orthographic camera (focal 1250 at distance 60
  // gives 20.8), shrinking with z for a perspective one.
  const double scale = camera.orthographic ? camera.focal / camera.distance : camera.focal / z;
  const double c[3] = {(x - camera.cx) / scale - camera.translation.x,
                       (y - camera.cy) / scale - camera.translation.y, z - camera.translation.z};
  const auto& r = camera.rotation;
  // Multiplies by the transposed rotation, which is its inverse. The translation has to come off
  // first, because it is given in camera coordinates.
  return {r[0][0] * c[0] + r[1][0] * c[1] + r[2][0] * c[2],
          r[0][1] * c[0] + r[1][1] * c[1] + r[2][1] * c[2],
          r[0][2] * c[0] + r[1][2] * c[1] + r[2][2] * c[2]};
}

// The transition zones of the region map, between the front (region 0) and
// the sides (1 and 2).
bool InSeamBand(int region) { return region >= 3 && region <= 6; }

double Luminance(const uint8_t* bgr) { return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]; }

}  // namespace

// The order matters: the graph is built from the head, and the photo records need the renders and
// cameras. Without a profile, sideRender stays empty and the two profile slots are not filled.
TruthJob::TruthJob(const TruthOptions& options) {
  synth::HeadOptions headOptions;
  headOptions.textureSize = 512;
  headOptions.eyeballs = true;
  head = synth::BuildHead(synth::DrawPerson(options.seed), headOptions);
  synth::ViewSpec front;
  synth::ViewSpec side;
  side.yaw = 90.0;
  frontCamera = synth::MakeCamera(kPhotoWidth, kPhotoHeight, kFocal, kDistance, true, front);
  sideCamera = synth::MakeCamera(kPhotoWidth, kPhotoHeight, kFocal, kDistance, true, side);
  synth::RenderSettings settings;
  frontRender = synth::Render(head.meshes, frontCamera, settings);
  if (options.withProfile) sideRender = synth::Render(head.meshes, sideCamera, settings);
  resources = MakeJobResources();
  BuildGraph();
  MakePhotos(options);
  // The template skin texture: the synthetic map above the cylinder map,
  // magenta (to be filled from the photos) below.
  skinSource = ToBitmap(*head.skinTexture, 0);
  if (skinSource.width != 512 || skinSource.height != 512) skinSource.Resize(512, 512);
  // Rows 0 to 120 keep the synthetic map; the 391 rows below become pure magenta, the exact colour
  // that Measure later counts as unfilled.
  for (int y = 121; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) skinSource.SetPixel(x, y, QVPixel{255, 0, 255});
  }
}

TruthJob::~TruthJob() { ReleaseJobResources(resources); }

void TruthJob::BuildGraph() {
  auto* root = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
  graph.setRoot(root);
  for (const synth::RenderMesh& source : head.meshes) {
    // Only the head and the two eyeballs enter the graph. Other meshes of the head still show in
    // the renders, and so in the photos.
    if (source.name != "henw" && source.name != "eylw" && source.name != "eyrw") continue;
    // Group, shape, appearance and mesh all carry the same name; a search tells them apart by node
    // kind.
    auto* group = AddNode<QVSG_GROUPINGTRANSFORM>(graph, source.name);
    root->addChild(group);
    auto* shape = AddNode<QVSG_SHAPE>(graph, source.name);
    auto* look = AddNode<QVSG_APPEARANCE>(graph, source.name);
    QVSG_TRIANGLEMESH* mesh = MakeMesh(graph, source);
    shape->setGeometry(mesh);
    shape->setAppearance(look);
    group->addLeaf(shape);
  }
  auto* points = AddNode<QVSG_FPCOORDS>(graph, "MOFP");
  points->setCollection(MakeTag("FUND"));
  for (const synth::NamedPoint& p : head.points) {
    points->setPoint(Tag(p.id), static_cast<float>(p.position.x), static_cast<float>(p.position.y),
                     static_cast<float>(p.position.z), 1.0f);
  }
  ZEPSplineKnowledge splines;
  // Must follow the loop above, since the curves are built from these points. Measure later asks
  // the same node for its "FMSK" curve.
  splines.BuildHeadSplines(*points);
  root->addLeaf(points);
}

// Averages a square of 2r + 1 pixels a side, leaving out what falls outside the image; a window
// wholly outside gives 0. The result is in red, green, blue order although the bitmap is blue
// first.
void TruthJob::WindowMean(const QV_Bitmap& image, int cx, int cy, int r, double out[3]) {
  double sum[3] = {0, 0, 0};
  int count = 0;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const uint8_t* p = image.PixelAt(x, y);
      sum[0] += p[2];
      sum[1] += p[1];
      sum[2] += p[0];
      ++count;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = count > 0 ? sum[c] / count : 0.0;
}

void TruthJob::MakePhotos(const TruthOptions& options) {
  auto* front = new ZEPPhotoInfo();
  front->viewKind = kViewFront;
  front->present = 1;
  front->photo = ToBitmap(frontRender.image, 0);
  SetCamera(*front, frontCamera);
  // The skin colour the colour matcher would keep: the mean of the cheeks
  // and forehead as the front photo shows them, here a window on the nose.
  const synth::NamedPoint* nose = head.Find("DN25");
  // The photo's centre stands in when the head has no "DN25", so that the window below still lies
  // in the picture.
  double x = kPhotoWidth / 2.0, y = kPhotoHeight / 2.0, depth = 0.0;
  if (nose != nullptr) frontCamera.Project(nose->position, &x, &y, &depth);
  double skin[3];
  // A window of 13 by 13 pixels, centred 40 pixels above the projected point.
  WindowMean(front->photo, static_cast<int>(x), static_cast<int>(y) - 40, 6, skin);
  for (int c = 0; c < 3; ++c) front->colourValues[6 + c] = static_cast<float>(skin[c]);
  const synth::Rgb& iris = head.person.iris;
  front->colourValues[12] = static_cast<float>(255.0 * iris.r);
  front->colourValues[13] = static_cast<float>(255.0 * iris.g);
  front->colourValues[14] = static_cast<float>(255.0 * iris.b);
  for (int c = 9; c < 12; ++c) front->colourValues[c] = -1.0f;
  photos.Replace(ZEPPhotoSet::kFront, front);
  if (options.withProfile) {
    auto* side = new ZEPPhotoInfo();
    side->viewKind = kViewRightProfile;
    side->present = 1;
    // Only the profile takes the exposure offset; the front photo is always converted with 0, so
    // the two photos differ in brightness by this amount.
    side->photo = ToBitmap(sideRender.image, options.profileExposure);
    SetCamera(*side, sideCamera);
    // As the pipeline does with a single profile: the left profile is the
    // right one mirrored, its camera the right camera seen in the mirror.
    auto* left = new ZEPPhotoInfo();
    left->MirrorFrom(*side);
    left->present = 1;
    left->cameraMatrix.Resize(3, 4, true);
    // Mirroring sends column x to width - 1 - x: in a photo 600 wide, column 100 lands on 499.
    const float w1 = static_cast<float>(side->photo.width - 1);
    for (int c = 0; c < 4; ++c) {
      // The mirrored camera sees a point (X, Y, Z) where the right one sees (-X, Y, Z). For the
      // picture's x, that flip and the reversed columns cancel in the X term and leave a minus on
      // the others; for y only the X term changes sign.
      const float sign = c == 0 ? 1.0f : -1.0f;
      left->cameraMatrix(0, c) = sign * side->cameraMatrix(0, c);
      left->cameraMatrix(1, c) = (c == 0 ? -1.0f : 1.0f) * side->cameraMatrix(1, c);
    }
    // Added after the loop, which assigns this element and would overwrite an earlier sum.
    left->cameraMatrix(0, 3) += w1;
    left->cameraMatrix(2, 3) = 1.0f;
    photos.Replace(ZEPPhotoSet::kRightProfile, side);
    photos.Replace(ZEPPhotoSet::kLeftProfile, left);
  }
}

// A map of the job's own for Measure, because RunAppearance takes its map away from the appearance
// object at the end. Without it Measure finds no seam pixels and reports a seam PSNR of 0.
void TruthJob::KeepRegionMap() {
  regions_ = std::make_unique<ZEPHeadRegionMap>();
  regions_->Build(graph);
}

void TruthJob::RunAppearance() {
  SowTextureCoordinates();
  KeepRegionMap();
  auto* map = new ZEPHeadRegionMap();
  // The map is set and built before the first texture call and withdrawn after the last, so it
  // serves this run only.
  appearance.SetRegionMap(map);
  map->Build(graph);
  appearance.BuildSkinTexture(graph, skinSource, *resources, photos);
  appearance.BuildLeftEyeTexture(graph, photos);
  appearance.BuildRightEyeTexture(graph, photos);
  appearance.SetRegionMap(nullptr);
}

// Projects the true 3D points through each record's own camera, so that the 2D points agree
// exactly with its matrix. Both point sets get the same positions; empty slots are skipped.
void TruthJob::SetTexturePoints() {
  for (int slot = 0; slot < ZEPPhotoSet::kSlots; ++slot) {
    ZEPPhotoInfo* record = photos[slot];
    if (record == nullptr) continue;
    record->reconProjection.setCollection(MakeTag("FUND"));
    record->texturePoints.setCollection(MakeTag("FUND"));
    for (const synth::NamedPoint& p : head.points) {
      float u, v, w;
      record->ProjectPoint(static_cast<float>(p.position.x), static_cast<float>(p.position.y),
                           static_cast<float>(p.position.z), &u, &v, &w);
      record->reconProjection.setPoint(Tag(p.id), u, v, 0.0f, 1.0f);
      record->texturePoints.setPoint(Tag(p.id), u, v, 0.0f, 1.0f);
    }
  }
}

void TruthJob::RunStage() {
  SowTextureCoordinates();
  KeepRegionMap();
  SetTexturePoints();
  // The hair source stays empty and the mouth is one even grey, so neither brings any detail of
  // its own into the run.
  QV_Bitmap hairSource;
  QV_Bitmap mouth(64, 32);
  mouth.Fill(200);
  appearance.Run(graph, skinSource, hairSource, mouth, *resources, photos, nullptr);
}

// Overwrites the coordinates that MakeMesh copied from the source: the head gets a cylinder
// projection, each eye a planar one, fitted to the box of its own mesh. A mesh that is missing is
// passed over, and a head whose projection fails keeps its old coordinates.
void TruthJob::SowTextureCoordinates() {
  // Texture coordinates as the stage's sower gives them (the meshes here
  // are triangle meshes, which its walk leaves alone).
  for (const char* name : {"henw", "eylw", "eyrw"}) {
    auto* mesh = static_cast<QVSG_TRIANGLEMESH*>(
        graph.getNodePool().findNode(QVSG_TRIANGLEMESH::kTag, Tag(name)));
    if (mesh == nullptr) continue;
    const QVSG_BBOX box = MeshBox(*mesh);
    if (std::string(name) == "henw") {
      QV_CYLPROJECTION projection;
      if (!QVUVSOW::MakeHeadProjection(QVSG_MATRIX4X4(), box, projection)) continue;
      QVUVSOW_WEDGEFN function(projection);
      SowWedges(*mesh, function);
    } else {
      QV_PLANARPROJECTION projection;
      QVUVSOW::MakeEyeProjection(QVSG_MATRIX4X4(), box, projection);
      QVUVSOW_WEDGEFN_EYE function(projection);
      SowWedges(*mesh, function);
    }
  }
}

const QV_Bitmap* TruthJob::SkinTexture() const { return FindTexture(graph, "KGTX"); }

const QV_Bitmap* TruthJob::EyeTexture(bool left) const {
  return left ? FindTexture(graph, "LYTX") : FindTexture(graph, "RYTX");
}

// Renders the textured head again through the photos' cameras and compares pixel by pixel. Without
// a skin texture only the coverage is filled in and the other figures keep their defaults.
TextureFigures TruthJob::Measure() const {
  TextureFigures figures;
  figures.coverage = appearance.SkinCoverage();
  const QV_Bitmap* skin = SkinTexture();
  if (skin == nullptr) return figures;
  for (int y = 0; y < skin->height; ++y) {
    for (int x = 0; x < skin->width; ++x) {
      const uint8_t* p = skin->PixelAt(x, y);
      // Only the exact colour counts; a pixel blended even slightly with its neighbours is no
      // longer taken for magenta.
      if (p[0] == 255 && p[1] == 0 && p[2] == 255) ++figures.magentaLeft;
    }
  }
  // The head re-rendered with the stage's texture coordinates and texture,
  // unlit (the photos' light is in the texture).
  const QVSG_TRIANGLEMESH* headMesh = FindMesh(graph, "henw");
  // A copy in the same order, so the head itself stays untouched and a mesh index means the same
  // mesh in the old and the new render.
  std::vector<synth::RenderMesh> meshes = head.meshes;
  size_t skinIndex = 0;
  for (size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i].name != "henw" || headMesh == nullptr) continue;
    skinIndex = i;
    for (int32_t w = 0; w < headMesh->wedges.getNumWedges() &&
                        w < static_cast<int32_t>(meshes[i].uvs.size());
         ++w) {
      QVSG_WEDGE wedge;
      headMesh->wedges.getWedge(&wedge, w);
      meshes[i].uvs[w] = {wedge.uv[0].u, wedge.uv[0].v};
    }
    meshes[i].texture = std::make_shared<synth::Image>(ToImage(*skin));
    meshes[i].lit = false;
  }
  // The same default settings as the photos were rendered with, so that background, blur and noise
  // add no difference.
  synth::RenderSettings settings;
  // The face: the box of the front mask curve's points in the front photo,
  // a tenth in from each side.
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  const auto* set = static_cast<const QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP")));
  if (const QVSG_SPLINE* curve = set != nullptr ? set->getCurve(MakeTag("FMSK")) : nullptr) {
    for (int32_t i = 0; i < curve->getCount(); ++i) {
      QVSG_SPLINEPOINT p;
      curve->getPoint(i, &p);
      double px, py, depth;
      frontCamera.Project({p.x, p.y, p.z}, &px, &py, &depth);
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
  }
  // A box from 200 to 400 is compared from 220 to 380. Without a curve the limits stay inverted,
  // no pixel passes, and the face PSNR becomes 0.
  const double mx = 0.1 * (x1 - x0), my = 0.1 * (y1 - y0);
  double seamError = 0;
  int64_t seamCount = 0;
  // Returns the PSNR inside the face box and writes the one over the whole skin to allPsnr. The
  // seam sums are captured from outside, so that they gather over both views.
  auto compare = [&](const synth::RenderResult& truth, const synth::Camera& camera, bool face,
                     double* allPsnr) {
    const synth::RenderResult again = synth::Render(meshes, camera, settings);
    if (!dumpDirectory.empty()) {
      std::string error;
      const std::string view = face ? "front" : "side";
      synth::WriteImageFile(dumpDirectory + "/" + view + "-photo.png", truth.image, 95, &error);
      synth::WriteImageFile(dumpDirectory + "/" + view + "-again.png", again.image, 95, &error);
      synth::WriteImageFile(dumpDirectory + "/skin.png", ToImage(*skin), 95, &error);
    }
    double faceError = 0, allError = 0;
    int64_t faceCount = 0, allCount = 0;
    for (int y = 0; y < truth.image.height; ++y) {
      for (int x = 0; x < truth.image.width; ++x) {
        const size_t i = static_cast<size_t>(y) * truth.image.width + x;
        // Both renders must show the skin mesh here; this leaves out the background and the other
        // meshes, and ensures that the depth used below was really drawn.
        if (truth.meshIds[i] != static_cast<int16_t>(skinIndex) ||
            again.meshIds[i] != static_cast<int16_t>(skinIndex)) {
          continue;
        }
        double e = 0;
        for (int c = 0; c < 3; ++c) {
          const double d = double(truth.image.At(x, y)[c]) - again.image.At(x, y)[c];
          e += d * d;
        }
        allError += e;
        ++allCount;
        if (face && x >= x0 + mx && x <= x1 - mx && y >= y0 + my && y <= y1 - my) {
          faceError += e;
          ++faceCount;
        }
        if (regions_ != nullptr) {
          // The region is looked up from the 3D point under the pixel, not from the picture, so
          // one rule finds the bands in either view.
          const synth::Vec3 p = SurfacePoint(camera, x, y, again.depth[i]);
          uint8_t band = 0;
          const int region = regions_->Classify(static_cast<float>(p.x), static_cast<float>(p.y),
                                                static_cast<float>(p.z), 0, 0, 0, 0, &band);
          if (InSeamBand(region)) {
            seamError += e;
            ++seamCount;
          }
        }
      }
    }
    *allPsnr = Psnr(allError, allCount);
    return Psnr(faceError, faceCount);
  };
  figures.frontPsnr = compare(frontRender, frontCamera, true, &figures.frontSkinPsnr);
  if (photos[ZEPPhotoSet::kRightProfile] != nullptr) {
    // The returned face value is dropped: the face box is in front photo pixels and has no meaning
    // in the profile.
    compare(sideRender, sideCamera, false, &figures.profilePsnr);
  }
  // Taken only now, when every view has added its part.
  figures.seamPsnr = Psnr(seamError, seamCount);
  // Iris: the eye texture's centre against the front photo at the front of
  // the eyeball.
  const QV_Bitmap& photo = photos[ZEPPhotoSet::kFront]->photo;
  for (bool left : {true, false}) {
    const QV_Bitmap* eye = EyeTexture(left);
    const QVSG_TRIANGLEMESH* mesh = FindMesh(graph, left ? "eylw" : "eyrw");
    if (eye == nullptr || mesh == nullptr) continue;
    const QVSG_VERTEX* v = mesh->vertices.getData();
    int32_t front = 0;
    for (int32_t i = 1; i < mesh->vertices.getNumVertices(); ++i) {
      // The vertex with the greatest z is the foremost point of the eyeball.
      if (v[i].z > v[front].z) front = i;
    }
    double px, py, depth;
    frontCamera.Project({v[front].x, v[front].y, v[front].z}, &px, &py, &depth);
    double truth[3], made[3];
    // Adding 0.5 rounds to the nearest pixel (312.6 becomes 313). The photo is averaged over 3 by
    // 3 pixels, the texture's centre over 5 by 5.
    WindowMean(photo, static_cast<int>(px + 0.5), static_cast<int>(py + 0.5), 1, truth);
    WindowMean(*eye, eye->width / 2, eye->height / 2, 2, made);
    // Keeps the largest difference over both eyes and all channels, so a single wrong channel
    // decides the figure.
    for (int c = 0; c < 3; ++c) figures.irisError = std::max(figures.irisError, std::fabs(truth[c] - made[c]));
  }
  return figures;
}

// Averages the brightness change between the textures down each column and returns its sharpest
// jump along the left half. An even change gives 0 however large it is; only a change that varies
// from column to column counts.
double SeamStep(const QV_Bitmap& base, const QV_Bitmap& shifted, double* farOffset) {
  const int w = std::min(base.width, shifted.width);
  const int h = std::min(base.height, shifted.height);
  // The rows scale with the height: 160 to 379 at 512, 80 to 189 at 256.
  const int r0 = 160 * h / 512, r1 = 380 * h / 512;
  std::vector<double> mean(static_cast<size_t>(w), 0.0);
  for (int x = 0; x < w; ++x) {
    for (int y = r0; y < r1; ++y) {
      mean[x] += Luminance(shifted.PixelAt(x, y)) - Luminance(base.PixelAt(x, y));
    }
    // The lower limit of 1 avoids a division by zero when the texture is too low for the band to
    // hold a row.
    mean[x] /= std::max(r1 - r0, 1);
  }
  double step = 0.0;
  // Columns two apart are compared, so a jump spread over two columns counts in full: means of 0,
  // 4 and 8 give 8.
  for (int x = 2; x < w / 2; ++x) step = std::max(step, std::fabs(mean[x] - mean[x - 2]));
  // The offset is read an eighth of the way across, at column 64 of 512.
  if (farOffset != nullptr) *farOffset = w > 0 ? mean[static_cast<size_t>(w / 8)] : 0.0;
  return step;
}

}  // namespace texture_truth
