// The whole appearance stage on a rendered person with a front photo only:
// the nodes it makes, the materials' colours, the hair textures and their
// alpha by file kind, and the eyelash texture from a BMP's red channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "finishing/appearance.h"
#include "foundation/bitmap.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "scenegraph/appearance.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "support/scene_nodes.h"
#include "texture-truth/texture_truth.h"

namespace {

namespace fs = std::filesystem;

// A 32-bit TGA file, top row first, every pixel (b, g, r, alpha).
void WriteTga(const std::string& path, int w, int h, uint8_t alpha) {
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(w & 0xFF);
  bytes[13] = static_cast<uint8_t>(w >> 8);
  bytes[14] = static_cast<uint8_t>(h & 0xFF);
  bytes[15] = static_cast<uint8_t>(h >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t v = static_cast<uint8_t>((i % 2) != 0 ? 150 : 90);
    bytes.insert(bytes.end(), {v, v, v, alpha});
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void WriteFlatBmp(const std::string& path, int w, int h) {
  QV_Bitmap image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.SetPixel(x, y, QVPixel{10, 20, static_cast<uint8_t>(x * 30 + y)});
    }
  }
  WriteBMP(image, path.c_str());
}

// Hair groups under "hgrp": "hgr1", "hgr2" and "hgrh", each with one shape
// whose appearance is named after its group.
void AddHairGroups(QVSG_SCENEGRAPH& graph) {
  auto* hair = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "hgrp");
  graph.getRoot()->addChild(hair);
  for (const char* name : {"hgr1", "hgr2", "hgrh"}) {
    auto* group = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, name);
    hair->addChild(group);
    auto* shape = qvzep_test::AddNode<QVSG_SHAPE>(graph, name);
    shape->setAppearance(qvzep_test::AddNode<QVSG_APPEARANCE>(graph, name));
    group->addLeaf(shape);
  }
}

template <typename T>
T* Find(QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  return static_cast<T*>(graph.getNodePool().findNode(T::kTag, MakeTag(name)));
}

class AppearanceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrorState();
    // A folder of its own: tests of this fixture run side by side in other
    // processes, where the fixture may lie at the same address.
    std::string pattern = (fs::temp_directory_path() / "qvzep-appearance-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    // Data files are read from the job's data directory.
    SetDataDirectory((directory.string() + "/").c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    SetDataDirectory(nullptr);
    ClearErrorState();
  }
  std::string Path(const char* name) const { return (directory / name).string(); }
  static void SetPath(char* field, const std::string& path) {
    std::snprintf(field, kJobPathSize, "%s", path.c_str());
  }

  fs::path directory;
};

TEST_F(AppearanceRun, AFrontOnlyJobDressesTheHeadEyesTeethHairAndLashes) {
  texture_truth::TruthOptions options;
  options.seed = 1000001;
  options.withProfile = false;
  texture_truth::TruthJob job(options);
  AddHairGroups(job.graph);
  WriteTga(Path("hair1.tga"), 256, 256, 77);
  WriteFlatBmp(Path("hair2.bmp"), 256, 256);
  WriteFlatBmp(Path("hat.bmp"), 64, 64);
  WriteFlatBmp(Path("lash.bmp"), 8, 4);
  SetPath(job.resources->hairTexturePath, Path("hair1.tga"));
  SetPath(job.resources->hairSecondPath, Path("hair2.bmp"));
  SetPath(job.resources->hairColourPath, Path("hat.bmp"));
  SetPath(job.resources->eyelashImagePath, Path("lash.bmp"));
  job.RunStage();
  QVSG_SCENEGRAPH& graph = job.graph;

  // Skin.
  auto* head = Find<QVSG_APPEARANCE>(graph, "henw");
  auto* skin = Find<QVSG_PIXELTEXTURE>(graph, "KGTX");
  auto* skinMaterial = Find<QVSG_MATERIAL>(graph, "MASK");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(head->getTexture(), skin);
  EXPECT_EQ(head->getMaterial(), skinMaterial);
  EXPECT_EQ(skin->image.width, 512);
  EXPECT_EQ(skin->quality, 85);
  EXPECT_EQ(skinMaterial->diffuse[3], 1.0f);
  EXPECT_EQ(skinMaterial->emissive[3], 0.0f);
  EXPECT_EQ(skinMaterial->shininess, 5.0f);
  EXPECT_EQ(skinMaterial->dsid, 0);
  EXPECT_GT(job.appearance.SkinCoverage(), 0.95f);

  // Eyes and teeth.
  auto* leftEye = Find<QVSG_PIXELTEXTURE>(graph, "LYTX");
  ASSERT_NE(leftEye, nullptr);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "eylw")->getTexture(), leftEye);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "eyrw")->getMaterial(), Find<QVSG_MATERIAL>(graph, "MARE"));
  EXPECT_EQ(leftEye->image.width, 128);
  EXPECT_EQ(leftEye->quality, 90);
  auto* teeth = Find<QVSG_PIXELTEXTURE>(graph, "MOTX");
  ASSERT_NE(teeth, nullptr);
  EXPECT_EQ(teeth->image.width, 64);
  EXPECT_EQ(teeth->quality, 60);

  // Hair: the TGA's alpha is kept and makes the material's ambient alpha 0.
  auto* hair1 = Find<QVSG_PIXELTEXTURE>(graph, "HATX");
  auto* hair2 = Find<QVSG_PIXELTEXTURE>(graph, "HAT2");
  auto* hat = Find<QVSG_PIXELTEXTURE>(graph, "HTTX");
  auto* hairMaterial = Find<QVSG_MATERIAL>(graph, "MAHA");
  ASSERT_TRUE(hair1 && hair2 && hat && hairMaterial);
  EXPECT_EQ(hair1->hasAlpha, 1);
  EXPECT_EQ(hair1->alpha.Row(10)[10], 77);
  EXPECT_EQ(hair2->hasAlpha, 0);
  EXPECT_EQ(hat->image.PixelAt(1, 2)[2], 32);  // copied as read
  EXPECT_EQ(hairMaterial->ambient[3], 0.0f);
  EXPECT_EQ(hairMaterial->dsid, 1);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "hgr1")->getTexture(), hair1);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "hgr2")->getTexture(), hair2);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "hgrh")->getTexture(), nullptr);
  EXPECT_EQ(Find<QVSG_APPEARANCE>(graph, "hgrh")->getMaterial(), hairMaterial);
  // Without a profile and without a hair colour (-1) the hair turns black
  // at the coarse level: the recoloured texture is dark.
  EXPECT_LT(hair1->image.PixelAt(128, 128)[1], 60);

  // Eyelashes: alpha from the BMP's red channel, colour black.
  auto* lashes = Find<QVSG_PIXELTEXTURE>(graph, "LATX");
  auto* lashMaterial = Find<QVSG_MATERIAL>(graph, "MALA");
  ASSERT_TRUE(lashes && lashMaterial);
  EXPECT_EQ(lashes->hasAlpha, 1);
  EXPECT_EQ(lashes->alpha.Row(3)[2], 63);
  EXPECT_EQ(lashes->image.PixelAt(2, 3)[2], 0);
  EXPECT_EQ(lashes->quality, 30);
  EXPECT_EQ(lashMaterial->ambient[3], 0.0f);
  EXPECT_EQ(lashMaterial->dsid, 1);
  // No glasses group: no glasses texture.
  EXPECT_EQ(Find<QVSG_PIXELTEXTURE>(graph, "SPTX"), nullptr);
  // The stage released its region map.
  EXPECT_EQ(job.appearance.RegionMap(), nullptr);
}

TEST_F(AppearanceRun, ABmpFirstHairTextureKeepsTheHairMaterialOpaque) {
  QVSG_SCENEGRAPH graph;
  graph.setRoot(qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT"));
  AddHairGroups(graph);
  WriteFlatBmp(Path("hair1.bmp"), 512, 512);
  WriteFlatBmp(Path("hair2.bmp"), 256, 256);
  WriteFlatBmp(Path("hat.bmp"), 16, 16);
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                  &ReleaseJobResources);
  SetPath(resources->hairTexturePath, Path("hair1.bmp"));
  SetPath(resources->hairSecondPath, Path("hair2.bmp"));
  SetPath(resources->hairColourPath, Path("hat.bmp"));
  ZEPPhotoSet photos;
  auto* front = new ZEPPhotoInfo();
  front->colourValues[9] = 200.0f;
  front->colourValues[10] = 100.0f;
  front->colourValues[11] = 50.5f;
  photos.Replace(ZEPPhotoSet::kFront, front);
  ZEPAppearance appearance;
  appearance.BuildHairTextures(graph, *resources, photos, nullptr);
  auto* hairMaterial = Find<QVSG_MATERIAL>(graph, "MAHA");
  ASSERT_NE(hairMaterial, nullptr);
  EXPECT_EQ(hairMaterial->ambient[3], 1.0f);
  EXPECT_EQ(Find<QVSG_PIXELTEXTURE>(graph, "HATX")->hasAlpha, 0);
  const uint8_t* hairBytes = appearance.HairColourBytes();
  EXPECT_EQ(hairBytes[0], 50);
  EXPECT_EQ(hairBytes[1], 100);
  EXPECT_EQ(hairBytes[2], 200);
  // The front's hair patch became a flat 256 x 256 image of its colour.
  EXPECT_EQ(front->hairSample.width, 256);
  EXPECT_EQ(front->hairSample.PixelAt(7, 9)[2], 200);
}

TEST(AppearanceHair, AHeadWithoutHairGroupGetsNoHairTexturesOrMaterial) {
  QVSG_SCENEGRAPH graph;
  graph.setRoot(qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT"));
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                  &ReleaseJobResources);
  ZEPPhotoSet photos;
  ZEPAppearance appearance;
  appearance.BuildHairTextures(graph, *resources, photos, nullptr);
  EXPECT_EQ(Find<QVSG_MATERIAL>(graph, "MAHA"), nullptr);
  EXPECT_EQ(Find<QVSG_PIXELTEXTURE>(graph, "HATX"), nullptr);
}

}  // namespace
