// The template loader on the sample data set, from the data directory and
// from the package: the head template chosen, hair and glasses grafted, the
// skin and mouth images, and the failures of templates and grafts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/template_loader.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "foundation/file_test_util.h"
#include "job/job_resources.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "qvscramble/package_writer.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "support/image_fixtures.h"
#include "support/sample_data_location.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::CaughtCode;
using qvzep_test::SampleDataLocation;
using qvzep_test::SampleSource;

// The tests that loop over this list expect the same result from loose files and from the package.
const SampleSource kSources[] = {SampleSource::Directory, SampleSource::Package};

// Returns null when the graph has no such group. The cast is valid because the search asks for
// nodes of this type's tag only. The array parameter takes literals of exactly four characters, so
// short names must be written with their padding, as in "grt ".
QVSG_GROUPINGTRANSFORM* FindGroup(const QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  return static_cast<QVSG_GROUPINGTRANSFORM*>(
      graph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, MakeTag(name)));
}

const QVSG_FPCOORDS* FindPoints(const QVSG_SCENEGRAPH& graph, const char (&name)[5]) {
  return static_cast<const QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag(name)));
}

// A null set gives -1000 instead of a crash. Two null sets would compare equal, so a caller has to
// assert at least one of them first.
float PointY(const QVSG_FPCOORDS* set, const char (&id)[5]) {
  float x, y = -1000, z, w;
  if (set != nullptr) set->getPoint(MakeTag(id), &x, &y, &z, &w);
  return y;
}

class TemplateLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { QVZEP_REQUIRE_SAMPLE_DATA(); }
  ZEPTemplateLoader loader;
};

TEST_F(TemplateLoadingTest, HeadTemplateByGenderAgeAndCreationWord) {
  // A fourth creation word of 2 selects HMAT whatever the gender and age are. With 0 or 1 the head
  // variant decides: HQUG for variant 1, HQUF for variant 0.
  const struct {
    uint16_t gender;
    uint16_t birthYear;
    uint16_t fourthCreationWord;
    const char* head;
  } cases[] = {
      {1, 1985, 0, "HQUG"}, {1, 2004, 0, "HQUF"}, {2, 1985, 0, "HQUF"},
      {1, 1985, 2, "HMAT"}, {2, 2004, 2, "HMAT"}, {1, 1985, 1, "HQUG"},
  };
  for (const SampleSource source : kSources) {
    SampleDataLocation data(source);
    for (const auto& c : cases) {
      KOB record;
      record.record.setGender(c.gender);
      record.record.setBirthDate(1, 1, c.birthYear);
      // The creation words are 16 bits wide, so the fourth begins 3 * 2 = 6 bytes after the first.
      record.record.SetU16(KOBRecord::kCreationWordsOffset + 6, c.fourthCreationWord);
      JobResources resources;
      // The variant travels to LoadHeadTemplate inside the resources, so this call has to come
      // first.
      loader.ChooseHeadVariant(resources, record);
      QVSG_SCENEGRAPH output;
      output.init();
      loader.LoadHeadTemplate(output, resources, record, data.Maps());
      EXPECT_STREQ(resources.headCode, c.head) << SourceName(source);
      // The whole template became the output: compare with the file itself.
      QVSG_SCENEGRAPH file;
      ASSERT_EQ(data.ReadGraph(c.head, file), 0) << c.head;
      ASSERT_NE(output.getRoot(), nullptr);
      EXPECT_EQ(output.getRoot()->getName(), MakeTag("grt "));
      const QVSG_FPCOORDS* points = FindPoints(output, "MOFP");
      ASSERT_NE(points, nullptr);
      EXPECT_EQ(points->countSetPoints(), 432);
      EXPECT_EQ(PointY(points, "FT  "), PointY(FindPoints(file, "MOFP"), "FT  ")) << c.head;
      // Equal node counts show that no node of the template was lost on the way and that nothing
      // was added.
      EXPECT_EQ(output.getNodePool().getCount(), file.getNodePool().getCount()) << c.head;
      // The height of the point "FT  " differs between the three templates and so serves as a
      // fingerprint: it must equal that of the chosen file and differ from the other two.
      for (const char* other : {"HQUG", "HQUF", "HMAT"}) {
        if (std::strcmp(other, c.head) == 0) continue;
        QVSG_SCENEGRAPH otherFile;
        ASSERT_EQ(data.ReadGraph(other, otherFile), 0);
        EXPECT_NE(PointY(points, "FT  "), PointY(FindPoints(otherFile, "MOFP"), "FT  "))
            << c.head << " is not " << other;
      }
    }
  }
}

// A head with hair and glasses, as the pipeline loads them.
struct LoadedHead {
  QVSG_SCENEGRAPH graph;
  JobResources resources;
  QV_Bitmap skin;
  QV_Bitmap hairSource;
  QV_Bitmap mouth;
};

// Runs the loader's steps in the order they depend on each other. The two Choose calls only fill
// the resources, which the Load calls then read. The head must be in the graph before the
// accessories, because hair is grafted under "grt " and glasses under "SKBA", and a missing group
// makes LoadAccessories fail.
void LoadHead(const SampleDataLocation& data, KOB& record, const ZEPPhotoSet& photos,
              LoadedHead& head) {
  ZEPTemplateLoader loader;
  loader.ChooseHeadVariant(head.resources, record);
  loader.ChooseAccessories(head.resources, record, data.Maps());
  head.graph.init();
  loader.LoadHeadTemplate(head.graph, head.resources, record, data.Maps());
  loader.LoadAccessories(head.graph, head.resources, head.skin, head.hairSource, head.mouth,
                         photos, data.Maps());
}

TEST_F(TemplateLoadingTest, HairUnderTheRootAndGlassesUnderTheSkullBase) {
  for (const SampleSource source : kSources) {
    SampleDataLocation data(source);
    KOB record;
    record.record.setHairCode(2900);   // long hair "HA02" (stored scrambled)
    record.record.setSpecsCode(9201);  // "SG01"
    ZEPPhotoSet photos;
    LoadedHead head;
    LoadHead(data, record, photos, head);
    EXPECT_STREQ(head.resources.hairQVID, "HA02");
    EXPECT_STREQ(head.resources.specsQVID, "SG01");
    EXPECT_EQ(head.resources.hairTextureFound, 1);
    EXPECT_EQ(head.resources.hairSecondFound, 1);
    QVSG_GROUPINGTRANSFORM* hair = FindGroup(head.graph, "hgrp");
    ASSERT_NE(hair, nullptr) << SourceName(source);
    EXPECT_EQ(hair->getParent(), head.graph.getRoot());
    ASSERT_NE(FindGroup(head.graph, "hgr1"), nullptr);
    // The inner hair group still hangs under "hgrp", so the graft moves the hair as one subtree
    // and does not flatten it.
    EXPECT_EQ(FindGroup(head.graph, "hgr1")->getParent(), hair);
    QVSG_GROUPINGTRANSFORM* glasses = FindGroup(head.graph, "SGEO");
    ASSERT_NE(glasses, nullptr) << SourceName(source);
    // Glasses go one level deeper than hair: their parent is the skull base group, not the root.
    EXPECT_EQ(glasses->getParent(), FindGroup(head.graph, "SKBA"));
    ASSERT_NE(FindGroup(head.graph, "RIMR"), nullptr);
    // The point set of the glasses comes along with their groups.
    EXPECT_NE(FindPoints(head.graph, "SFPS"), nullptr);
    // The template's own root group of the glasses is not grafted.
    EXPECT_EQ(FindGroup(head.graph, "SFPH"), nullptr);
    // Every child group stands before its parent in the pool.
    const QVSG_NODEPOOL& pool = head.graph.getNodePool();
    int hairIndex = -1, rootIndex = -1;
    for (int32_t i = 0; i < pool.getCount(); ++i) {
      if (pool.getNode(i) == hair) hairIndex = i;
      if (pool.getNode(i) == head.graph.getRoot()) rootIndex = i;
    }
    EXPECT_LT(hairIndex, rootIndex);

    // The grafted head writes as a head file and reads back whole.
    std::vector<uint8_t> buffer(8u << 20);
    QVSG_MEMORYSTREAM out;
    // The stream works in the test's own block of 8 << 20 = 8388608 bytes, which the whole written
    // head has to fit. The vector must outlive both streams.
    out.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(head.graph.writeFile(out), 0);
    QVSG_SCENEGRAPH back;
    back.init();
    QVSG_MEMORYSTREAM in;
    // Reading is limited to the size the writer reports, so the unused rest of the buffer is not
    // taken for file content.
    in.setReadBuffer(buffer.data(), static_cast<uint32_t>(out.getSize()));
    ASSERT_EQ(back.readFile(in), 0);
    // One name from each part: "hgr2" comes from the hair, "ARML" from the glasses and "MOFP" from
    // the head itself.
    EXPECT_NE(FindGroup(back, "hgr2"), nullptr);
    EXPECT_NE(FindGroup(back, "ARML"), nullptr);
    EXPECT_EQ(FindPoints(back, "MOFP")->countSetPoints(), 432);
  }
}

TEST_F(TemplateLoadingTest, NoHairAndNoGlasses) {
  const struct {
    // The first pair leaves both identifiers empty. The second pair fills them with names that
    // stand for nothing to graft, which the loader has to recognise before it looks for a
    // template. Both must end with the bare head.
    uint32_t hairCode;
    uint32_t specsCode;
  } cases[] = {{100, 9100}, {2800, 9300}};  // not looked up; "HNON" and "SNON"
  for (const auto& c : cases) {
    SampleDataLocation data(SampleSource::Directory);
    KOB record;
    record.record.setHairCode(c.hairCode);
    record.record.setSpecsCode(c.specsCode);
    ZEPPhotoSet photos;
    LoadedHead head;
    LoadHead(data, record, photos, head);
    EXPECT_EQ(FindGroup(head.graph, "hgrp"), nullptr) << c.hairCode;
    EXPECT_EQ(FindGroup(head.graph, "SGEO"), nullptr) << c.specsCode;
    EXPECT_EQ(head.resources.hairTextureFound, 0);
  }
}

TEST_F(TemplateLoadingTest, SkinSampleByProfileAndTheMouthImage) {
  for (const SampleSource source : kSources) {
    SampleDataLocation data(source);
    for (const bool profile : {false, true}) {
      KOB record;
      // Codes 100 and 9100 keep hair and glasses out, so only the skin and mouth images are at
      // work here.
      record.record.setHairCode(100);
      record.record.setSpecsCode(9100);
      ZEPPhotoSet photos;
      // An entry for the right profile without any picture in it is enough to switch the skin
      // sample.
      if (profile) photos.Replace(kViewRightProfile, new ZEPPhotoInfo());
      LoadedHead head;
      LoadHead(data, record, photos, head);
      // The image of the data code, read the way the loader reads it.
      char path[kIdentifierTextSize];
      // Data code 30001 is the sample used with a profile photo, 30004 the one without. The path
      // comes from the same maps the loader uses, so it fits the directory and the package alike.
      ASSERT_TRUE(data.Maps().FindFilePath(profile ? "30001" : "30004", path));
      QV_Bitmap expected;
      ReadBMP(expected, path);
      ASSERT_EQ(head.skin.width, 512) << SourceName(source);
      EXPECT_EQ(qvzep_test::BitmapBytes(head.skin), qvzep_test::BitmapBytes(expected));
      // Magenta marks what the photos fill: more of it with profiles.
      int magenta = 0;
      // Counts along one row across the full width of 512. The test for 255, 0, 255 holds
      // whichever end of the pixel the red byte is on.
      for (int32_t x = 0; x < 512; ++x) {
        const uint8_t* p = head.skin.PixelAt(x, 230);
        magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
      }
      // Compares two truth values, so it checks both ways: more than 300 magenta pixels with a
      // profile, at most 300 without.
      EXPECT_EQ(magenta > 300, profile) << magenta;
      EXPECT_GT(head.mouth.width, 0);
      EXPECT_EQ(head.hairSource.width, 0);  // not loaded here
    }
  }
}

TEST_F(TemplateLoadingTest, AMissingGroupFailsWith13) {
  SampleDataLocation data(SampleSource::Package);
  JobResources resources;
  // The identifier is set by hand, which skips the look-up of a hair code. The sample data does
  // have HA01, so its template loads and the failure comes from the graft.
  std::strcpy(resources.hairQVID, "HA01");
  QVSG_SCENEGRAPH empty;  // no head: no "grt " for the hair
  empty.init();
  ZEPPhotoSet photos;
  QV_Bitmap skin, hair, mouth;
  EXPECT_EQ(CaughtCode([&] { loader.LoadAccessories(empty, resources, skin, hair, mouth, photos,
                                                    data.Maps()); }),
            ZEP_ERR_GRAFT_GROUP);
  EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
  // Glasses need the skull base.
  JobResources glasses;
  // These are fresh resources with no hair identifier, so the failure can only come from the
  // glasses and not from the hair again.
  std::strcpy(glasses.specsQVID, "UG01");
  EXPECT_EQ(CaughtCode([&] { loader.LoadAccessories(empty, glasses, skin, hair, mouth, photos,
                                                    data.Maps()); }),
            ZEP_ERR_GRAFT_GROUP);
}

// Maps that name the sample templates and some broken ones, as a data
// directory of their own or as a package in a directory of its own.
class BrokenTemplatesTest : public qvzep_test::FileLayerTest,
                            public ::testing::WithParamInterface<SampleSource> {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    QVZEP_REQUIRE_SAMPLE_DATA();
    const Bytes head = qvzep_test::ReadFileBytes(qvzep_test::SampleDataDir() + "hqug.qvh");
    const Bytes hair = qvzep_test::ReadFileBytes(qvzep_test::SampleDataDir() + "ha01.qvh");
    ASSERT_FALSE(head.empty());
    // Each code leads to a different defect: HQUG to a file that is never written, HQUF to the
    // first half of a head, HMAT to a complete hair model, and HA01 to a file of zero bytes.
    const std::string names = "HQUG,missing.qvh\nHQUF,cut.qvh\nHMAT,hair.qvh\nHA01,empty.qvh\n";
    const std::string codes = "2900,HA01\n";
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"cut.qvh", Bytes(head.begin(), head.begin() + static_cast<long>(head.size() / 2))},
        {"hair.qvh", hair},
        {"empty.qvh", {}},
        {"uid2qvid.txt", Bytes(codes.begin(), codes.end())},
        {"qvid2qvhname.txt", Bytes(names.begin(), names.end())},
    };
    // As a directory the files lie loose. As a package only broken.zip is written, so the maps and
    // templates can be found nowhere but inside it.
    if (GetParam() == SampleSource::Directory) {
      for (const auto& f : files) dir.Write(f.first, f.second);
    } else {
      std::vector<PackageEntrySource> entries;
      for (const auto& f : files) {
        PackageEntrySource e;
        e.name = f.first;
        e.data = f.second;
        entries.push_back(e);
      }
      CreateFileTable();
      // Write returns the path of the file it made, which becomes the package path.
      SetPackage(dir.Write("broken.zip", BuildPackage(entries)).c_str());
    }
    SetDataDirectory(dir.path().c_str());
    // Load comes last because it needs the source to be in place: in the package case the two map
    // files exist only in the archive set above.
    maps.Load(dir.path().c_str());
  }
  qvzep_test::TempDir dir;
  ZEPIdentifierMaps maps;
  ZEPTemplateLoader loader;
};

TEST_P(BrokenTemplatesTest, TemplatesThatCannotBeLoadedFailWith12) {
  // With the birth year 1985 below, gender 1 leads to HQUG and gender 2 to HQUF, while the
  // creation word 2 leads to HMAT. Each row thus reaches one of the broken entries.
  const struct {
    const char* name;
    uint16_t gender;
    uint16_t fourthCreationWord;
  } heads[] = {
      {"missing file", 1, 0},               // HQUG
      {"half a file", 2, 0},                // HQUF
      {"a hair model: no MOFP set", 1, 2},  // HMAT
  };
  for (const auto& c : heads) {
    KOB record;
    record.record.setGender(c.gender);
    record.record.setBirthDate(1, 1, 1985);
    record.record.SetU16(KOBRecord::kCreationWordsOffset + 6, c.fourthCreationWord);
    JobResources resources;
    loader.ChooseHeadVariant(resources, record);
    QVSG_SCENEGRAPH output;
    output.init();
    // The code is global and keeps its value from case to case, so it is cleared to keep an
    // earlier failure from passing for this one.
    InternalErrorCode = 0;
    EXPECT_EQ(CaughtCode([&] { loader.LoadHeadTemplate(output, resources, record, maps); }),
              ZEP_ERR_TEMPLATE_FILE)
        << c.name;
    // The hair model is a readable file, so for that row the check for the point set must come
    // before anything is put into the output.
    EXPECT_EQ(output.getRoot(), nullptr) << c.name;  // nothing half-grafted
  }
  // The code with which the accessories of these resources fail to load.
  const auto accessoriesCode = [&](JobResources& resources) {
    // The graph has no head, so a graft would fail with ZEP_ERR_GRAFT_GROUP. Getting the template
    // code instead shows that the file is read before the group is looked for.
    QVSG_SCENEGRAPH output;
    output.init();
    ZEPPhotoSet photos;
    QV_Bitmap skin, hair, mouth;
    return CaughtCode(
        [&] { loader.LoadAccessories(output, resources, skin, hair, mouth, photos, maps); });
  };
  // An empty hair file, and a hair identifier the maps do not name.
  for (const char* qvid : {"HA01", "HA99"}) {
    JobResources resources;
    std::strcpy(resources.hairQVID, qvid);
    // A name the maps lack and a file without content end in the same code.
    EXPECT_EQ(accessoriesCode(resources), ZEP_ERR_TEMPLATE_FILE) << qvid;
  }
  // The skin sample is missing from these maps: the BMP reader's code.
  JobResources resources;
  // With no hair and no glasses set, loading still goes on to the images, and the missing skin
  // sample stops it there.
  EXPECT_EQ(accessoriesCode(resources), ZEP_ERR_BMP_READ);
}

INSTANTIATE_TEST_SUITE_P(DirectoryAndPackage, BrokenTemplatesTest,
                         ::testing::Values(SampleSource::Directory, SampleSource::Package),
                         [](const ::testing::TestParamInfo<SampleSource>& info) {
                           // The source's name becomes part of the test name, where GoogleTest
                           // takes only letters, digits and underscores, and each name must be
                           // unique.
                           return std::string(qvzep_test::SourceName(info.param));
                         });

}  // namespace
