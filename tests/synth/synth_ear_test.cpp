// The synthetic ear: its contour truth, its visibility under every hair
// style, and the painted outline under the contour points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "synth/small_head.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace {

using synth::HairStyle;

using synth_test::SmallHead;

synth::SynthHead HeadWithHair(HairStyle style) {
  synth::Person person = synth::DrawPerson(12);
  person.hairStyle = style;
  return synth::BuildHead(person, SmallHead());
}

synth::Camera RightProfile() {
  synth::ViewSpec view;
  view.yaw = 90;
  return synth::MakeCamera(360, 480, 840, 60, false, view);
}

// The side analysis writes the ear points from the ear contour: "EAR1" is
// "RE1" and so on round the rim; the truth must agree, on a plain and on a
// standing-out ear.
TEST(SynthEar, ContourRunsThroughTheEarPoints) {
  const struct {
    const char* ear;
    const char* contour;
  } pairs[] = {{"EAR1", "RE1"},  {"EAR2", "RE5"},  {"EAR3", "RE7"},
               {"EAR7", "RE9"},  {"EAR4", "RE12"}, {"EAR8", "RE14"},
               {"EAR5", "RE16"}, {"EAR9", "RE18"}, {"EAR6", "RE21"}};
  for (const HairStyle style : {HairStyle::kShort, HairStyle::kLong}) {
    const synth::SynthHead head = HeadWithHair(style);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(pair.ear);
      const synth::NamedPoint* a = head.Find(pair.ear);
      const synth::NamedPoint* b = head.Find(pair.contour);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      EXPECT_NEAR(a->position.x, b->position.x, 1e-9);
      EXPECT_NEAR(a->position.y, b->position.y, 1e-9);
      EXPECT_NEAR(a->position.z, b->position.z, 1e-9);
    }
  }
}

// Long hair used to cover the whole ear; the ear now shows on every style
// (short hair still covers the ear's top).
TEST(SynthEar, EarShowsUnderEveryHairStyle) {
  const struct {
    HairStyle style;
    std::vector<std::string> visible;
  } cases[] = {
      {HairStyle::kNone, {"EAR1", "EAR2", "EAR3", "EAR4", "EAR5", "EAR6", "RE26"}},
      {HairStyle::kShort, {"EAR1", "EAR2", "RE3"}},
      {HairStyle::kLong, {"EAR1", "EAR2", "EAR3", "EAR4", "EAR5", "EAR6", "RE26"}},
  };
  const synth::Camera camera = RightProfile();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    const synth::SynthHead head = HeadWithHair(c.style);
    const synth::HeadScene scene = synth::SceneOfHead(head);
    const synth::RenderResult render = synth::Render(scene.meshes, camera, synth::RenderSettings());
    for (const std::string& id : c.visible) {
      EXPECT_TRUE(synth::IsVisible(render, camera, head.Find(id)->position, 0.05)) << id;
    }
  }
}

// The painted outline (its shadow) lies under the contour points: along
// the line from the ear's centre through a contour point the darkest pixel
// is near that point.
TEST(SynthEar, PaintedOutlineLiesUnderTheContour) {
  {
    const synth::SynthHead head = HeadWithHair(HairStyle::kNone);
    const synth::HeadScene scene = synth::SceneOfHead(head);
    const synth::Camera camera = RightProfile();
    synth::RenderSettings settings;
    settings.ambient = 1.0;
    settings.lights.clear();
    const synth::RenderResult render = synth::Render(scene.meshes, camera, settings);
    double cx, cy, depth;
    ASSERT_TRUE(camera.Project(head.Find("RE26")->position, &cx, &cy, &depth));
    for (const char* id : {"RE1", "RE4", "RE7", "RE10", "RE13", "RE16", "RE19", "RE21"}) {
      SCOPED_TRACE(id);
      double px, py;
      ASSERT_TRUE(camera.Project(head.Find(id)->position, &px, &py, &depth));
      const double reach = std::hypot(px - cx, py - cy);
      ASSERT_GT(reach, 5.0);
      double darkest = 1e9, at = 0;
      for (double t = 0.6; t <= 1.4; t += 0.01) {
        const int x = static_cast<int>(std::lround(cx + (px - cx) * t));
        const int y = static_cast<int>(std::lround(cy + (py - cy) * t));
        if (x < 0 || y < 0 || x >= camera.width || y >= camera.height) continue;
        const uint8_t* rgb = render.image.At(x, y);
        const double grey = rgb[0] + rgb[1] + rgb[2];
        if (grey < darkest) {
          darkest = grey;
          at = t;
        }
      }
      EXPECT_NEAR(at, 1.0, 0.2);
    }
  }
}

}  // namespace
