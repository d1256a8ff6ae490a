// The template loader's choices: data-file paths, head variant, hair,
// glasses, frame colour and material, hair colour sample.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/identifier_maps.h"
#include "api/template_loader.h"
#include "foundation/file_test_util.h"
#include "job/job_resources.h"
#include "job/kob.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::TempDir;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives each test a directory with the two map files and a loader. A look-up runs in two steps: a
// numeric code becomes an identifier through the first file, and an identifier becomes a file name
// through the second, as 2900 gives HA01 and TA01 gives ta01.tga. The data files and images named
// there are not written, so these tests check paths and choices, not contents.
class TemplateChoicesTest : public qvzep_test::FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    // The codes 2901 and 9202 have no line here; the hair and glasses tests use them as unknown
    // codes.
    dir.Write("uid2qvid.txt", Text("2900,HA01\n405,HA02\n2800,HNON\n9201,SG01\n9300,SNON\n"
                                   "11201,UG01\n77,XXXX\n"));
    // Neither 90017 nor RA02 has a line, so the second profile locator and the second image of
    // HA02 are look-ups that miss. Adding either would break the tests that expect an empty path.
    dir.Write("qvid2qvhname.txt",
              Text("90007,guided.dat\n90009,guided2.dat\n90011,auto.dat\n90012,auto2.dat\n"
                   "90005,m5.dat\n90006,m6.dat\n90013,m13.dat\n90014,m14.dat\n90015,m15.dat\n"
                   "90016,m16.dat\n90018,m18.dat\nLSHT,lash.bmp\n"
                   "TA01,ta01.tga\nRA01,ra01.tga\nTA02,ta02.tga\n"
                   "SBRO,brown.bmp\nSBLA,black.bmp\nSTSH,shell.bmp\n"
                   "HRED,red.bmp\nHCAM,camel.bmp\nHGRY,grey.bmp\nHBLU,blue.bmp\n"));
    // Load reads the maps from the directory, so both files must be written before it.
    maps.Load(dir.path().c_str());
  }
  // Joins directory and name with nothing between them; the expected paths match only while the
  // maps join them in the same way.
  std::string Path(const std::string& name) const { return dir.path() + name; }

  TempDir dir;
  ZEPIdentifierMaps maps;
  ZEPTemplateLoader loader;
};

TEST_F(TemplateChoicesTest, DataFilePathsByMode) {
  for (const bool automatic : {false, true}) {
    KOB record;
    // The flag changes the main and second model only: 90007 and 90009 without it, 90011 and 90012
    // with it. The other paths are the same in both rounds.
    if (automatic) record.record.setFlags(KOBRecord::kFlagAutomaticLocation);
    JobResources resources;
    loader.ResolveDataFiles(resources, record, nullptr, maps);
    EXPECT_EQ(resources.mainModelPath, Path(automatic ? "auto.dat" : "guided.dat"));
    EXPECT_EQ(resources.secondModelPath, Path(automatic ? "auto2.dat" : "guided2.dat"));
    EXPECT_EQ(resources.sideExamplesPath, Path("m5.dat"));
    EXPECT_EQ(resources.frontExamplesPath, Path("m6.dat"));
    EXPECT_EQ(resources.appearanceModelPath, Path("m13.dat"));
    EXPECT_EQ(resources.colourAppearanceModelPath, Path("m14.dat"));
    EXPECT_EQ(resources.jetModelAPath, Path("m15.dat"));
    EXPECT_EQ(resources.profileLocatorPathA, Path("m16.dat"));
    EXPECT_STREQ(resources.profileLocatorPathB, "");  // "90017" is not in the maps
    EXPECT_EQ(resources.jetModelBPath, Path("m18.dat"));
    EXPECT_EQ(resources.eyelashImagePath, Path("lash.bmp"));
    // The guide point mark is the reverse of the automatic flag.
    EXPECT_EQ(resources.guidePointsGiven, automatic ? 0 : 1);
  }
  // A path already in a slot is replaced by the empty text of an unknown code.
  JobResources resources;
  // With old text in the slot the check can tell a slot that was emptied from one that was merely
  // left alone after the failed look-up.
  std::strcpy(resources.profileLocatorPathB, "old");
  loader.ResolveDataFiles(resources, KOB(), nullptr, maps);
  EXPECT_STREQ(resources.profileLocatorPathB, "");
}

TEST_F(TemplateChoicesTest, HeadVariant) {
  // Variant 1 needs a gender code other than 2 and an age above 14; gender 0 counts like 1 here.
  // The ages are taken in a fixed year: 1991 gives 15, so that year is 2006, and 1992 gives 14,
  // which is no longer enough. Birth year 0 gives 2006 and passes.
  const struct {
    uint16_t gender;
    uint16_t birthYear;
    uint8_t variant;
  } cases[] = {
      {1, 1985, 1}, {1, 2004, 0}, {2, 1985, 0}, {0, 1985, 1},
      {1, 1991, 1},  // 15 in the reference year
      {1, 1992, 0},  // 14
      {1, 0, 1},     // unknown birth year: far older than 14
  };
  for (const auto& c : cases) {
    KOB record;
    record.record.setGender(c.gender);
    record.record.setBirthDate(1, 1, c.birthYear);
    JobResources resources;
    loader.ChooseHeadVariant(resources, record);
    EXPECT_EQ(resources.headVariant, c.variant) << c.gender << " " << c.birthYear;
  }
}

TEST_F(TemplateChoicesTest, Hair) {
  // The texture identifiers are the hair identifier with its first letter changed to T and to R:
  // HA01 leads to TA01 and RA01. The two look-ups succeed or fail separately, as HA02 shows, where
  // only TA02 has a file name. The custom colour bit is no part of the code and must be masked off
  // before the look-up.
  const struct {
    uint32_t hairCode;
    const char* qvid;
    const char* texture;  // file name, "" for an empty path
    const char* second;
    uint8_t textureFound;
    uint8_t secondFound;
  } cases[] = {
      {0, "", "", "", 0, 0},
      {100, "", "", "", 0, 0},
      {2600, "", "", "", 0, 0},
      {100 | KOBRecord::kCustomHairColourBit, "", "", "", 0, 0},
      {2900, "HA01", "ta01.tga", "ra01.tga", 1, 1},
      {405 | KOBRecord::kCustomHairColourBit, "HA02", "ta02.tga", "", 1, 0},  // looked up as "405"
      {2800, "HNON", "", "", 0, 0},  // no hair: no texture look-ups
      {2901, "", "", "", 0, 0},      // not in the maps
  };
  for (const auto& c : cases) {
    KOB record;
    record.record.setHairCode(c.hairCode);
    JobResources resources;
    loader.ChooseAccessories(resources, record, maps);
    EXPECT_STREQ(resources.hairQVID, c.qvid) << c.hairCode;
    // An empty name must stay an empty path; Path("") would give the directory itself.
    EXPECT_EQ(resources.hairTexturePath, std::string(*c.texture ? Path(c.texture) : ""))
        << c.hairCode;
    EXPECT_EQ(resources.hairSecondPath, std::string(*c.second ? Path(c.second) : ""))
        << c.hairCode;
    EXPECT_EQ(resources.hairTextureFound, c.textureFound) << c.hairCode;
    EXPECT_EQ(resources.hairSecondFound, c.secondFound) << c.hairCode;
  }
}

TEST_F(TemplateChoicesTest, Glasses) {
  // The codes 0, 9100 and 11100 leave the identifier empty, and so does 9202, which the maps do
  // not know. 9300 does keep its identifier SNON, so a filled identifier does not yet mean that
  // there are glasses to load.
  const struct {
    uint32_t specsCode;
    const char* qvid;
  } cases[] = {{0, ""}, {9100, ""}, {11100, ""}, {9201, "SG01"}, {11201, "UG01"},
               {9300, "SNON"}, {9202, ""}};
  for (const auto& c : cases) {
    KOB record;
    record.record.setSpecsCode(c.specsCode);
    JobResources resources;
    loader.ChooseAccessories(resources, record, maps);
    EXPECT_STREQ(resources.specsQVID, c.qvid) << c.specsCode;
  }
}

TEST_F(TemplateChoicesTest, FrameColourMaterialAndTexture) {
  // The product of two floats fits a double exactly, so the cast is the only rounding. That lets
  // the colours be compared below with plain equality.
  const auto scaled = [](float v) { return static_cast<float>(static_cast<double>(v) * 0.9f); };
  const struct {
    uint32_t specsColour;
    // The lowest byte comes first: 0x235682 gives 0x82, 0x56, 0x23. The unlisted 0x123456 takes
    // over the whole of choice 1, so its bytes are those of 0x34322F and not its own.
    uint8_t bytes[3];
    const char* texture;
    // Four colours of four channels each. Only the first three channels of colours 0 and 1 are
    // scaled by 0.9; their fourth channel stays 1, and colours 2 and 3 are taken as they are.
    float colours[4][4];
  } cases[] = {
      {0x235682, {0x82, 0x56, 0x23}, "brown.bmp",
       {{scaled(0.4f), scaled(0.205f), scaled(0.008f), 1},
        {scaled(0.4f), scaled(0.205f), scaled(0.008f), 1},
        {0.5f, 0.5f, 0.5f, 1},
        {0, 0, 0, 1}}},
      {0x34322F, {0x2F, 0x32, 0x34}, "black.bmp",
       {{scaled(0.9f), scaled(0.9f), scaled(0.9f), 1},
        {scaled(0.1f), scaled(0.1f), scaled(0.1f), 1},
        {0.5f, 0.5f, 0.5f, 1},
        {0, 0, 0, 1}}},
      {0xC8C8C8, {0xC8, 0xC8, 0xC8}, "shell.bmp",
       {{scaled(1), 0, 0, 1}, {scaled(1), 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}},
      {0x123456, {0x2F, 0x32, 0x34}, "black.bmp",  // any other frame colour: choice 1
       {{scaled(0.9f), scaled(0.9f), scaled(0.9f), 1},
        {scaled(0.1f), scaled(0.1f), scaled(0.1f), 1},
        {0.5f, 0.5f, 0.5f, 1},
        {0, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    KOB record;
    record.record.setSpecsColour(c.specsColour);
    JobResources resources;
    loader.ChooseAccessories(resources, record, maps);
    EXPECT_EQ(std::memcmp(resources.specsColourBytes, c.bytes, 3), 0) << std::hex << c.specsColour;
    EXPECT_EQ(resources.specsTexturePath, Path(c.texture));
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(resources.specsMaterial.colours[i][j], c.colours[i][j])
            << std::hex << c.specsColour << " colour " << i << " channel " << j;
      }
    }
    EXPECT_EQ(resources.specsMaterial.lastValue, 0.0f);
  }
  // Glasses choice 2: colour 0 is (0.9, 0, 0, 1) after the scaling.
  KOB record;
  record.record.setSpecsColour(0xC8C8C8);
  JobResources resources;
  loader.ChooseAccessories(resources, record, maps);
  // Compares with a literal, so the factor is also checked without the helper that computes the
  // table's values.
  EXPECT_FLOAT_EQ(resources.specsMaterial.colours[0][0], 0.9f);
}

TEST_F(TemplateChoicesTest, HairColourSample) {
  // Four colours have a sample of their own and must match exactly; the last two rows, 0x102030
  // and 1, match none and fall back to the red sample.
  const struct {
    uint32_t hairColour;
    const char* sample;
  } cases[] = {{0x0000FF, "red.bmp"},  {0x00FF00, "camel.bmp"}, {0x323228, "grey.bmp"},
               {0xFF0000, "blue.bmp"}, {0x102030, "red.bmp"},   {1, "red.bmp"}};
  for (const auto& c : cases) {
    KOB record;
    record.SetHairColour(c.hairColour);
    JobResources resources;
    loader.ChooseAccessories(resources, record, maps);
    EXPECT_EQ(resources.hairColourPath, Path(c.sample)) << std::hex << c.hairColour;
    // The bytes come from the record even when the sample is the fallback: 0x102030 gives 0x30,
    // 0x20, 0x10 beside red.bmp. The frame colour differs here, since its fallback replaces the
    // bytes too.
    EXPECT_EQ(resources.hairColourBytes[0], c.hairColour & 0xFF);
    EXPECT_EQ(resources.hairColourBytes[1], (c.hairColour >> 8) & 0xFF);
    EXPECT_EQ(resources.hairColourBytes[2], (c.hairColour >> 16) & 0xFF);
  }
}

}  // namespace
