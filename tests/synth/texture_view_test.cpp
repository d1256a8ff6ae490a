// qvzep-eval's drawing of a head where its texture was taken from the front
// photo: through a photo record whose camera is the true camera, the head
// lands on the pixels the true camera shows it on, nearer surfaces in front
// (a depth axis of the wrong sign would show the back of the head and the
// eyelids behind the eyeballs); with the texture warp enabled the drawing
// moves as the warp moves the photo's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "scenegraph/tag.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "support/scene_nodes.h"
#include "texture_view.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 400;

// A front record whose camera is `camera` (scaled orthographic: the third
// row (0, 0, 0, 1)). With a shift, the warp is enabled and every point of
// the head is a texture point `shift` pixels to the right of its
// projection.
std::unique_ptr<ZEPPhotoInfo> Record(const synth::Camera& camera, const synth::SynthHead& head,
                                     double shift) {
  auto owned = std::make_unique<ZEPPhotoInfo>();
  ZEPPhotoInfo& record = *owned;
  record.viewKind = 0;
  record.photo = QV_Bitmap(kWidth, kHeight);
  record.cameraMatrix.Resize(3, 4, true);
  const auto m = camera.Matrix();
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) record.cameraMatrix(r, c) = static_cast<float>(m[r][c]);
  }
  record.cameraMatrix(2, 3) = 1.0f;
  if (shift == 0) return owned;
  record.warpEnabled = 1;
  record.reconProjection.setCollection(MakeTag("FUND"));
  record.texturePoints.setCollection(MakeTag("FUND"));
  for (size_t i = 0; i < head.points.size(); i += 7) {
    double x = 0, y = 0, depth = 0;
    camera.Project(head.points[i].position, &x, &y, &depth);
    const float u = static_cast<float>(x / (kWidth - 1)), v = static_cast<float>(y / (kHeight - 1));
    const uint32_t name = qvzep_test::Name(head.points[i].id.c_str());
    record.reconProjection.setPoint(name, u, v, 0.0f, 1.0f);
    record.texturePoints.setPoint(name, u + static_cast<float>(shift / (kWidth - 1)), v, 0.0f, 1.0f);
  }
  return owned;
}

// A plate behind the head, seen from both sides: only a drawing that
// keeps the nearer surface shows the head in front of it.
synth::RenderMesh Backdrop() {
  synth::RenderMesh plate;
  plate.name = "back";
  plate.colour = {0.1, 0.6, 0.2};
  plate.lit = false;
  plate.positions = {{-40, -40, -15}, {40, -40, -15}, {40, 40, -15}, {-40, 40, -15}};
  plate.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
  return plate;
}

TEST(FrontTextureView, DrawsTheHeadWhereTheRecordsCameraAndWarpPutIt) {
  struct Case {
    const char* what;
    double yaw;
    int shift;  // pixels, through the texture warp
  };
  const Case cases[] = {
      {"front camera, no warp", 0, 0},
      {"camera turned 35 degrees, no warp", 35, 0},
      {"front camera, warp moving every point 6 pixels right", 0, 6},
  };
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(1000003));
  synth::HeadScene scene = synth::SceneOfHead(head);
  scene.meshes.push_back(Backdrop());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    synth::ViewSpec view;
    view.yaw = c.yaw;
    const synth::Camera camera = synth::MakeCamera(kWidth, kHeight, 650, 60, true, view);
    std::vector<synth::RenderMesh> meshes = scene.meshes;
    for (synth::RenderMesh& mesh : meshes) mesh.lit = false;
    synth::RenderSettings settings;
    settings.noise = 0;
    const synth::RenderResult truth = synth::Render(meshes, camera, settings);
    const qvzep_eval::FrontTextureView textureView(*Record(camera, head, c.shift));
    const synth::RenderResult drawn = textureView.Draw(scene);
    // Every pixel of the truth's head and plate, moved by the shift,
    // against the drawing: the same mesh nearly everywhere (edges may
    // differ by a rounding), and its colours.
    int headPixels = 0, sameMesh = 0;
    double squared = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x + c.shift < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        if (truth.meshIds[i] < 0) continue;
        const size_t j = i + static_cast<size_t>(c.shift);
        ++headPixels;
        if (drawn.meshIds[j] != truth.meshIds[i]) continue;
        ++sameMesh;
        for (int k = 0; k < 3; ++k) {
          const double d = static_cast<double>(drawn.image.rgb[j * 3 + k]) - truth.image.rgb[i * 3 + k];
          squared += d * d;
        }
      }
    }
    ASSERT_GT(headPixels, 20000);
    EXPECT_GT(sameMesh, 0.995 * headPixels);
    const double psnr = 10 * std::log10(255.0 * 255.0 * 3 * sameMesh / std::max(squared, 1e-9));
    EXPECT_GT(psnr, 40.0);
  }
}

}  // namespace
