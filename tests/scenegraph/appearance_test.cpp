/*
 * Checks the records of materials, pixel textures and the appearances that tie them to a shape.
 * The tests fill nodes in a scene graph, write them to a buffer, compare bytes where the form is
 * exact, and read them back into the same or a second graph. Nodes refer to each other by stored
 * id, so a referenced node has to be in the reading graph before the node that names it. The
 * graph's texture storage mode decides whether an image is written as JPEG, which is compared
 * within a tolerance, or raw, which is compared exactly. Optional parts at the end of a record are
 * probed by tag, and a tag that belongs to the next record must stay unread.
 */
#include "scenegraph/appearance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/shape.h"
#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;
using Bytes = std::vector<uint8_t>;

TEST(MaterialTest, NewMaterialRoundTripsIn125Bytes) {
  QVSG_SCENEGRAPH graph;
  auto* material = AddNode<QVSG_MATERIAL>(graph, "SKIN");
  StreamBuffer buffer;
  EXPECT_EQ(material->write(buffer.writer()), 0);
  // The node header takes 32 bytes, the four colours 4 x (4 + 16) = 80, the shininess 4 + 4 and
  // the flag 4 + 1, which makes 125.
  EXPECT_EQ(buffer.bytes().size(), 125u);
  QVSG_NODE* node = nullptr;
  QVSG_SCENEGRAPH other;
  ASSERT_EQ(ReadNode(other, Name("MATL"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_MATERIAL*>(node);
  for (const float* colour : {back->diffuse, back->ambient, back->specular, back->emissive}) {
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 1}));
  }
  EXPECT_EQ(back->shininess, 0.0f);
  EXPECT_EQ(back->dsid, 0);
}

TEST(MaterialTest, ColoursAreStoredDiffuseEmissiveSpecularAmbient) {
  QVSG_SCENEGRAPH graph;
  auto* material = AddNode<QVSG_MATERIAL>(graph, "HAIR");
  // Each colour gets its own range of values, so two colours swapped in the record would show up:
  // the last emissive component is 30 + 3 = 33.
  for (int k = 0; k < 4; ++k) {
    material->diffuse[k] = 1.0f + static_cast<float>(k);
    material->ambient[k] = 10.0f + static_cast<float>(k);
    material->specular[k] = 20.0f + static_cast<float>(k);
    material->emissive[k] = 30.0f + static_cast<float>(k);
  }
  material->shininess = 8;
  material->dsid = 1;
  StreamBuffer buffer;
  material->write(buffer.writer());
  RecordBytes expected;
  expected.nodeHeader(material->getId(), "MATL", "HAIR");
  // The record's order differs from the order in which the members are filled above, and the byte
  // comparison pins it.
  for (const auto& part : {std::make_pair("DIFF", 1.0f), std::make_pair("EMIS", 30.0f),
                           std::make_pair("SPEC", 20.0f), std::make_pair("AMBT", 10.0f)}) {
    expected.raw(part.first, 4);
    for (int k = 0; k < 4; ++k) expected.f32(part.second + static_cast<float>(k));
  }
  expected.tag("SHIN").f32(8).tag("DSID").u8(1);
  EXPECT_EQ(buffer.bytes(), expected.take());
  QVSG_MATERIAL back;
  back.setSceneGraph(&graph);
  ASSERT_EQ(back.read(buffer.reader()), 0);
  EXPECT_EQ(back.ambient[0], 10.0f);
  EXPECT_EQ(back.emissive[3], 33.0f);
  EXPECT_EQ(back.dsid, 1);
}

TEST(MaterialTest, RecordWithoutFlagKeepsTheFlag) {
  const Bytes record = RecordBytes()
                           .nodeHeader(3, "MATL")
                           .tag("DIFF").f32(1).f32(1).f32(1).f32(1)
                           .tag("EMIS").f32(0).f32(0).f32(0).f32(1)
                           .tag("SPEC").f32(0).f32(0).f32(0).f32(1)
                           .tag("AMBT").f32(0).f32(0).f32(0).f32(1)
                           .tag("SHIN").f32(2)
                           .take();
  // At the end of the data, and followed by the next record.
  for (bool followed : {false, true}) {
    Bytes bytes = record;
    if (followed) bytes.insert(bytes.end(), {'N', 'O', 'D', 'E'});
    qvzep_test::ReadStream stream(bytes);
    QVSG_MATERIAL material;
    // A value that is not the default, so that a read which reset the flag would be noticed.
    material.dsid = 7;
    EXPECT_EQ(material.read(stream), 0) << followed;
    EXPECT_EQ(material.dsid, 7);
    EXPECT_EQ(material.diffuse[1], 1.0f);
    if (followed) {
      uint32_t next = 0;
      stream.get().readUInt(&next);
      EXPECT_EQ(next, MakeTag("NODE"));
    }
  }
}

TEST(AppearanceTest, TextureWithoutMaterial) {
  QVSG_SCENEGRAPH graph;
  auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph, "EYES");
  auto* look = AddNode<QVSG_APPEARANCE>(graph);
  look->setTexture(texture);
  EXPECT_EQ(texture->getRefCount(), 1);
  StreamBuffer buffer;
  look->write(buffer.writer());
  // An absent reference is stored as id 0 under its tag, so the record keeps the same layout with
  // or without a material.
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .nodeHeader(look->getId(), "APPE")
                                .tag("MAT ").i32(0)
                                .tag("TEX ").u32(texture->getId())
                                .take());
  QVSG_NODE* node = nullptr;
  // Reading into the graph that already holds the texture lets the stored id resolve to that same
  // node. Its count goes from 1 to 2, one for each appearance.
  ASSERT_EQ(ReadNode(graph, Name("APPE"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_APPEARANCE*>(node);
  EXPECT_EQ(back->getMaterial(), nullptr);
  EXPECT_EQ(back->getTexture(), texture);
  EXPECT_EQ(texture->getRefCount(), 2);

  QVSG_SCENEGRAPH target;
  auto* copy = AddNode<QVSG_APPEARANCE>(target);
  // Copying into another graph cannot share the texture, since a node belongs to one graph. The
  // copy makes its own texture there, held once.
  copy->copyForeignNode(look);
  EXPECT_EQ(copy->getMaterial(), nullptr);
  ASSERT_NE(copy->getTexture(), nullptr);
  EXPECT_NE(copy->getTexture(), texture);
  EXPECT_EQ(copy->getTexture()->getSceneGraph(), &target);
  EXPECT_EQ(copy->getTexture()->name, Name("EYES"));
  EXPECT_EQ(copy->getTexture()->getRefCount(), 1);
}

// A w x h image of a fixed colour, or of noise.
void Paint(QV_Bitmap& image, int w, int h, bool noise) {
  image.Resize(w, h);
  // Seeding on each call makes the noise the same in each run, whichever tests ran before.
  std::srand(7);
  for (size_t i = 0; i < image.ByteCount(); ++i) {
    // The plain image repeats the bytes 40, 100, 160, one for each channel of a pixel.
    image.data[i] = noise ? static_cast<uint8_t>(std::rand()) : static_cast<uint8_t>(40 + 60 * (i % 3));
  }
}

TEST(PixelTextureTest, SmallAndNoisyImagesAreStoredWhole) {
  const struct {
    int w, h;
    bool noise;
  } cases[] = {{4, 4, false}, {1, 1, false}, {4, 4, true}, {96, 64, true}};
  // No storage mode is set here, and the graph's default writes JPEG.
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.w << "x" << test.h << (test.noise ? " noise" : ""));
    QVSG_SCENEGRAPH graph;
    auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph);
    Paint(texture->image, test.w, test.h, test.noise);
    StreamBuffer buffer;
    EXPECT_EQ(texture->write(buffer.writer()), 0);
    EXPECT_GT(texture->jpegLength, 0);
    // The JPEG data of the small ones is longer than their pixels.
    if (test.w <= 4) {
      // A 4 x 4 image has 48 bytes of pixels and a 1 x 1 image 3, less than JPEG needs for its
      // headers and tables alone. The larger stored length must be accepted.
      EXPECT_GT(texture->jpegLength, test.w * test.h * 3);
    }
    // After the write the encoded data is no longer held, while its length stays and is compared
    // with the length read back.
    EXPECT_EQ(texture->jpegBuffer, nullptr);
    QVSG_NODE* node = nullptr;
    ASSERT_EQ(ReadNode(graph, Name("PXLT"), buffer.reader(), &node), 0);
    auto* back = static_cast<QVSG_PIXELTEXTURE*>(node);
    EXPECT_EQ(back->image.width, test.w);
    EXPECT_EQ(back->image.height, test.h);
    EXPECT_EQ(back->jpegLength, texture->jpegLength);
    // JPEG loses too much of random noise to compare it by pixel, so the noisy cases check only
    // size and length.
    if (!test.noise) {
      for (size_t i = 0; i < back->image.ByteCount(); ++i) {
        EXPECT_NEAR(back->image.data[i], texture->image.data[i], 3) << i;
      }
    }
  }
}

TEST(PixelTextureTest, RawFormWithAlphaIsExact) {
  QVSG_SCENEGRAPH graph;
  graph.setTextureStorageMode(1);
  auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph, "LASH");
  Paint(texture->image, 3, 2, true);
  texture->hasAlpha = 1;
  texture->alpha.Resize(3, 2);
  for (int i = 0; i < 6; ++i) texture->alpha.data[i] = static_cast<uint8_t>(i * 40);
  StreamBuffer buffer;
  texture->write(buffer.writer());
  // Each BITM block holds byte count, width, height and then the bytes: 3 x 2 x 3 = 18 for colour
  // and 3 x 2 = 6 for alpha. The alpha block is the same form behind an ALPH tag.
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .nodeHeader(texture->getId(), "PXLT", "LASH")
                                .tag("BITM").i32(18).i32(3).i32(2)
                                .raw(texture->image.data, 18)
                                .tag("ALPH").tag("BITM").i32(6).i32(3).i32(2)
                                .raw(texture->alpha.data, 6)
                                .take());
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, Name("PXLT"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_PIXELTEXTURE*>(node);
  EXPECT_EQ(Bytes(back->image.data, back->image.data + 18),
            Bytes(texture->image.data, texture->image.data + 18));
  EXPECT_EQ(back->hasAlpha, 1);
  EXPECT_EQ(Bytes(back->alpha.data, back->alpha.data + 6),
            Bytes(texture->alpha.data, texture->alpha.data + 6));
}

TEST(PixelTextureTest, EmptyImagesAndNoAlpha) {
  for (int mode : {0, 1}) {
    QVSG_SCENEGRAPH graph;
    graph.setTextureStorageMode(mode);
    auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph);
    StreamBuffer buffer;
    texture->write(buffer.writer());
    // A foreign tag right behind the record shows whether the reader, on its way to look for an
    // alpha part, gives back what it did not use.
    buffer.writer().writeUInt(MakeTag("NEXT"));
    // An empty image ends after its zero length; no width, height or data follow, and no ALPH tag
    // appears without alpha.
    EXPECT_EQ(buffer.bytes(), RecordBytes()
                                  .nodeHeader(texture->getId(), "PXLT")
                                  .tag(mode == 0 ? "JPSZ" : "BITM").i32(0)
                                  .tag("NEXT")
                                  .take());
    QVSG_MEMORYSTREAM& in = buffer.reader();
    QVSG_NODE* node = nullptr;
    ASSERT_EQ(ReadNode(graph, Name("PXLT"), in, &node), 0);
    auto* back = static_cast<QVSG_PIXELTEXTURE*>(node);
    EXPECT_EQ(back->image.ByteCount(), 0u);
    EXPECT_EQ(back->hasAlpha, 0);
    uint32_t next = 0;
    in.readUInt(&next);
    EXPECT_EQ(next, MakeTag("NEXT"));
  }
}

TEST(PixelTextureTest, CopyTakesTheColourImageOnly) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_PIXELTEXTURE>(a, "HAIR");
  Paint(source->image, 5, 5, true);
  source->hasAlpha = 1;
  source->alpha.Resize(5, 5);
  // Differs from the default of 100, which the copy is expected to have afterwards.
  source->quality = 85;
  auto* copy = AddNode<QVSG_PIXELTEXTURE>(b);
  copy->copyForeignNode(source);
  EXPECT_EQ(copy->name, Name("HAIR"));
  // 5 x 5 pixels of three bytes make the 75 bytes compared.
  EXPECT_EQ(Bytes(copy->image.data, copy->image.data + 75), Bytes(source->image.data, source->image.data + 75));
  EXPECT_EQ(copy->hasAlpha, 0);
  EXPECT_EQ(copy->alpha.ByteCount(), 0u);
  EXPECT_EQ(copy->quality, 100);
}

TEST(TexturedShapeTest, RoundTripsInBothTextureForms) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "JPEG" : "raw");
    QVSG_SCENEGRAPH graph;
    graph.setTextureStorageMode(mode);
    auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph, "SKIN");
    Paint(texture->image, 4, 4, false);
    texture->hasAlpha = 1;
    texture->alpha.Resize(4, 4);
    texture->alpha.Fill(200);
    auto* material = AddNode<QVSG_MATERIAL>(graph, "SKIN");
    material->shininess = 12;
    auto* look = AddNode<QVSG_APPEARANCE>(graph, "SKIN");
    look->setMaterial(material);
    look->setTexture(texture);
    auto* shape = AddNode<QVSG_SHAPE>(graph, "HEAD");
    shape->setAppearance(look);
    // Referenced nodes first, as a file stores them.
    StreamBuffer buffer(/*compressed=*/true);
    for (QVSG_NODE* node : std::vector<QVSG_NODE*>{texture, material, look, shape}) {
      EXPECT_EQ(node->write(buffer.writer()), 0);
    }

    // The reading graph is never told the storage mode, so the reader has to recognise either form
    // by the tag in the record.
    QVSG_SCENEGRAPH other;
    QVSG_MEMORYSTREAM& in = buffer.reader();
    std::vector<QVSG_NODE*> read;
    // Must follow the order of the writes above. The results are kept by position: 0 texture, 1
    // material, 2 appearance, 3 shape.
    for (const char* tag : {"PXLT", "MATL", "APPE", "SHPE"}) {
      QVSG_NODE* node = nullptr;
      ASSERT_EQ(ReadNode(other, Name(tag), in, &node), 0) << tag;
      read.push_back(node);
    }
    auto* shapeBack = static_cast<QVSG_SHAPE*>(read[3]);
    ASSERT_EQ(shapeBack->getAppearance(), read[2]);
    auto* lookBack = static_cast<QVSG_APPEARANCE*>(read[2]);
    EXPECT_EQ(lookBack->getMaterial(), read[1]);
    EXPECT_EQ(static_cast<QVSG_MATERIAL*>(read[1])->shininess, 12.0f);
    ASSERT_EQ(lookBack->getTexture(), read[0]);
    auto* textureBack = static_cast<QVSG_PIXELTEXTURE*>(read[0]);
    EXPECT_EQ(textureBack->image.width, 4);
    EXPECT_EQ(textureBack->image.height, 4);
    // The raw form must match exactly; JPEG may be off by up to 3 levels.
    EXPECT_NEAR(textureBack->image.data[2], texture->image.data[2], mode == 0 ? 3 : 0);
    EXPECT_EQ(textureBack->hasAlpha, 1);
    ASSERT_EQ(textureBack->alpha.ByteCount(), 16u);
    EXPECT_EQ(textureBack->alpha.data[15], 200);
  }
}

}  // namespace
