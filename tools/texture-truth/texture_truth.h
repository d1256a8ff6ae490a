// Ground truth for the appearance stage: a synthetic person rendered from
// the front and as a right profile through known scaled-orthographic
// cameras; its skin mesh, eyeballs and true 3D feature points become the
// stage's scene graph, the renders and cameras its photo set. The stage's
// textures are then measured against the renders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "finishing/appearance.h"
#include "finishing/head_region_map.h"
#include "foundation/bitmap.h"
#include "job/job_resources.h"
#include "job/photo_info.h"
#include "scenegraph/scene_graph.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/renderer.h"

namespace texture_truth {

struct TruthOptions {
  uint64_t seed = 1000000;
  int profileExposure = 0;  // added to every channel of the profile photo
  bool withProfile = true;
};

struct TextureFigures {
  double coverage = 0;        // texels in rows >= 121 filled from a photo
  int magentaLeft = 0;        // magenta pixels in the skin texture
  double frontPsnr = 0;       // re-rendered head vs the front photo, face region
  double frontSkinPsnr = 0;   // ... over all skin the front photo shows
  double profilePsnr = 0;     // ... vs the profile photo, all skin it shows
  double seamPsnr = 0;        // ... vs the photos, skin in the seam bands
  double irisError = 0;       // largest channel difference, both eyes
};

class TruthJob {
 public:
  explicit TruthJob(const TruthOptions& options);
  ~TruthJob();
  TruthJob(const TruthJob&) = delete;
  TruthJob& operator=(const TruthJob&) = delete;

  // The appearance stage's region map, skin texture and eye textures. The
  // stage's photo preparation and warps are left out (the cameras are
  // exact), and the texture coordinates are sown on the triangle meshes
  // with the stage's own projections.
  void RunAppearance();

  // The whole stage (ZEPAppearance::Run) as the pipeline calls it: the
  // photos' texture points and the reconstruction's projections are set to
  // the true points' projections first, so that the stage's texture warps
  // start from the truth. The meshes get their texture coordinates as in
  // RunAppearance. The data files the stage reads (eyelash, hair, glasses)
  // are the caller's to name in `resources`.
  void RunStage();

  // The skin texture ("KGTX") and an eye texture ("LYTX", "RYTX") made by
  // the stage; null before RunAppearance.
  const QV_Bitmap* SkinTexture() const;
  const QV_Bitmap* EyeTexture(bool left) const;

  // The skin texture measured against the photos. The seam bands are the
  // surface the region map puts in the transition zones (regions 3 to 6)
  // between the front and each profile: the stage finds its seams in them
  // and blends across them there.
  TextureFigures Measure() const;

  // When set, Measure writes the skin texture, the photos and the head
  // re-rendered through their cameras into this directory as PNG files.
  std::string dumpDirectory;

  synth::SynthHead head;
  synth::Camera frontCamera;
  synth::Camera sideCamera;
  synth::RenderResult frontRender;
  synth::RenderResult sideRender;
  QVSG_SCENEGRAPH graph;
  ZEPPhotoSet photos;
  QV_Bitmap skinSource;
  JobResources* resources = nullptr;
  ZEPAppearance appearance;

 private:
  void BuildGraph();
  // Builds the head's region map as the stage does, for Measure.
  void KeepRegionMap();
  void MakePhotos(const TruthOptions& options);
  void SowTextureCoordinates();
  void SetTexturePoints();
  // The photo's mean over a (2 r + 1)^2 window, R, G, B.
  static void WindowMean(const QV_Bitmap& image, int cx, int cy, int r, double out[3]);

  std::unique_ptr<ZEPHeadRegionMap> regions_;
};

// The steepest rise, over two texture columns, of the mean luminance
// difference between two skin textures (rows 160 .. 380 of 512, the right
// profile's half): what is left of a brightness step between the photos
// after blending.
double SeamStep(const QV_Bitmap& base, const QV_Bitmap& shifted, double* farOffset);

}  // namespace texture_truth
