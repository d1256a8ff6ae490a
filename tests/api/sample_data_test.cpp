// The sample data set: the same bytes on every run, every file reachable
// from the directory and from the package, the scrambled forms, the codes
// a host may send, and the templates' structure and geometry.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "api/validate_job.h"
#include "foundation/file_test_util.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"
#include "support/build_paths.h"
#include "support/sample_data_location.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::ReadFileBytes;
using qvzep_test::SampleDataLocation;
using qvzep_test::SampleSource;

[[maybe_unused]] std::map<std::string, Bytes> DirectoryFiles(const std::string& directory) {
  std::map<std::string, Bytes> files;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") files[name] = ReadFileBytes(directory + "/" + name);
    }
    closedir(dir);
  }
  return files;
}

// The name map's pairs, read from the file itself.
std::vector<std::pair<std::string, std::string>> NameMap() {
  const Bytes text = ReadFileBytes(qvzep_test::SampleDataDir() + "qvid2qvhname.txt");
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string line;
  for (const uint8_t c : text) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    const size_t comma = line.find(',');
    if (!line.empty() && line[0] != '#' && comma != std::string::npos) {
      pairs.push_back({line.substr(0, comma), line.substr(comma + 1)});
    }
    line.clear();
  }
  return pairs;
}

uint32_t Tag(const std::string& text) {
  char padded[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
  return MakeTag(padded);
}

class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override { QVZEP_REQUIRE_SAMPLE_DATA(); }
};

// The files the model trainers write.
const char* const kTrainedFiles[] = {"model_front_guided.bin", "examples_front.bin",
                                     "model_front_auto.bin",   "appearance_face.bin",
                                     "appearance_chin.bin",    "model_side_guided.bin",
                                     "model_side_auto.bin",    "examples_side.bin",
                                     "jets_profile_a.bin",     "jets_profile_b.bin",
                                     "profile_locator.bin",    "profile_peaks.bin"};

TEST_F(SampleDataTest, TwoRunsWriteTheSameBytes) {
#ifndef MAKE_SAMPLE_DATA_PATH
  GTEST_SKIP() << "make-sample-data is not built";
#else
  // The set the build reads is an earlier run of the tool, maybe of another
  // build. A 64-bit run must write it again byte for byte. The trained model
  // files go through the C library's atan2, sin and cos (frames, phases of
  // the Gabor jets, the renderer's camera), whose 32-bit x86 versions round
  // some results differently: there two runs must agree with each other, and
  // every other file with the set. A 32-bit build is often run under an
  // emulator, where training on the default renders takes minutes, so its
  // runs train on the fewest renders the tool takes (only the trained files
  // depend on the count). An emulator (QVZEP_EMULATED=1) gives every run of a
  // 32-bit program the same addresses, so a second run there would repeat
  // the first step for step, and training there takes many minutes: it runs
  // once, with the model files of the set instead of its own training, and
  // must then write the whole set and its package byte for byte. Under
  // AddressSanitizer training on the default renders takes minutes too (the
  // longest test of that build): there the run trains on the fewest renders
  // as well, and every file but the trained ones must be the set's (the
  // plain build compares those).
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool sanitized = true;
#else
  constexpr bool sanitized = false;
#endif
  const bool narrow = sizeof(void*) == 4;
  const char* emulatedSetting = std::getenv("QVZEP_EMULATED");
  const bool emulated = emulatedSetting != nullptr && std::string(emulatedSetting) == "1";
  const bool twoRuns = narrow && !emulated;
  const bool trains = !narrow || twoRuns;
  const bool fewestRenders = trains && (narrow || sanitized);
  const std::string tool = std::string("'") + MAKE_SAMPLE_DATA_PATH + "'";
  qvzep_test::TempDir dir;
  std::vector<std::string> commands;
  for (const char* run : {"a", "b"}) {
    if (!twoRuns && run[0] == 'b') break;
    const std::string models = !trains ? " --trained-from '" + qvzep_test::SampleDataDir() + "'"
                               : fewestRenders ? std::string(" --renders 4")
                                               : std::string();
    commands.push_back(tool + " '" + dir.path() + run + "'" + models);
  }
  // Two runs write folders of their own: they run side by side.
  std::vector<int> statuses(commands.size(), -1);
  std::vector<std::thread> runs;
  for (size_t i = 0; i < commands.size(); ++i) {
    runs.emplace_back([&commands, &statuses, i] { statuses[i] = std::system(commands[i].c_str()); });
  }
  for (std::thread& run : runs) run.join();
  for (size_t i = 0; i < commands.size(); ++i) ASSERT_EQ(statuses[i], 0) << commands[i];
  const std::map<std::string, Bytes> a = DirectoryFiles(dir.path() + "a");
  EXPECT_GT(a.size(), 20u);
  const Bytes zipA = ReadFileBytes(dir.path() + "a.zip");
  EXPECT_FALSE(zipA.empty());
  std::map<std::string, Bytes> built = DirectoryFiles(qvzep_test::SampleDataDir());
  if (fewestRenders) {
    if (twoRuns) {
      EXPECT_TRUE(a == DirectoryFiles(dir.path() + "b"));
      EXPECT_EQ(zipA, ReadFileBytes(dir.path() + "b.zip"));
    }
    std::map<std::string, Bytes> rest = a;
    for (const char* trained : kTrainedFiles) {
      ASSERT_EQ(a.count(trained), 1u) << trained;
      ASSERT_EQ(built.count(trained), 1u) << trained;
      EXPECT_FALSE(a.at(trained).empty()) << trained;
      rest.erase(trained);
      built.erase(trained);
    }
    EXPECT_TRUE(rest == built);
  } else {
    EXPECT_TRUE(a == built);
    EXPECT_EQ(zipA, ReadFileBytes(qvzep_test::SampleDataPackage()));
  }
  // Wrong use: no output directory; model files from a folder that is not there.
  EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " '" + dir.path() + "c' --trained-from '" + dir.path() +
                         "missing' 2>/dev/null").c_str()),
            0);
#endif
}

TEST_F(SampleDataTest, EveryFileFromTheDirectoryAndFromThePackage) {
  const auto pairs = NameMap();
  ASSERT_GT(pairs.size(), 20u);
  std::map<std::string, Bytes> contents;
  for (const SampleSource source : {SampleSource::Directory, SampleSource::Package}) {
    SampleDataLocation data(source);
    for (const auto& pair : pairs) {
      const Bytes content = data.Read(pair.first.c_str());
      EXPECT_FALSE(content.empty()) << pair.first << " from the " << SourceName(source);
      if (source == SampleSource::Directory) {
        contents[pair.first] = content;
      } else {
        EXPECT_EQ(content, contents[pair.first]) << pair.first;
      }
    }
  }
}

TEST_F(SampleDataTest, SomeFilesAreStoredScrambled) {
  const std::string dir = qvzep_test::SampleDataDir();
  const Bytes head = ReadFileBytes(dir + "hquf.qvh");
  ASSERT_GT(head.size(), 4u);
  EXPECT_EQ(std::string(head.begin(), head.begin() + 2), "QV");  // scrambled data file
  const Bytes skin = ReadFileBytes(dir + "skin_front.bmp");
  ASSERT_GT(skin.size(), 2u);
  EXPECT_EQ(std::string(skin.begin(), skin.begin() + 2), "CM");  // scrambled BMP
  const Bytes hair = ReadFileBytes(dir + "ta01.tga");
  ASSERT_GT(hair.size(), 2u);
  EXPECT_EQ(hair[2], 3);  // scrambled TGA
  // Read through the file layer they are plain again.
  SampleDataLocation data(SampleSource::Directory);
  const Bytes plainHead = data.Read("HQUF");
  ASSERT_GT(plainHead.size(), 4u);
  EXPECT_EQ(std::string(plainHead.begin(), plainHead.begin() + 4), "QUCB");
}

TEST_F(SampleDataTest, EveryHairAndGlassesCodeOfAHostHasItsModel) {
  SampleDataLocation data(SampleSource::Package);
  int hairCodes = 0;
  int glassesCodes = 0;
  for (int code = 2; code < 12000; ++code) {
    const bool hair = IsAcceptedHairCode(code) && code != 100;
    const bool glasses = IsAcceptedSpecsCode(code) && code != 9100;
    if (!hair && !glasses) continue;
    hairCodes += hair;
    glassesCodes += glasses;
    char identifier[kIdentifierTextSize] = {};
    ASSERT_TRUE(data.Maps().FindQVID(std::to_string(code).c_str(), identifier)) << code;
    QVSG_SCENEGRAPH model;
    EXPECT_EQ(data.ReadGraph(identifier, model), 0) << code << " " << identifier;
    const char* group = hair ? "hgrp" : "SGEO";
    EXPECT_NE(model.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag,
                                           Tag(group)),
              nullptr)
        << identifier;
    if (hair) {
      for (const char first : {'T', 'R'}) {
        identifier[0] = first;
        EXPECT_FALSE(data.Read(identifier).empty()) << code << " " << identifier;
      }
    }
  }
  EXPECT_EQ(hairCodes, 23);
  EXPECT_EQ(glassesCodes, 24);
}

// The groups the pipeline looks up in a head.
const char* const kHeadGroups[] = {"grt ", "henw", "eylw", "eyrw", "eblw", "etlw",
                                   "ebrw", "etrw", "thtw", "thbw", "SKBA"};

struct Point3 {
  float x, y, z;
};

Point3 Point(const QVSG_FPCOORDS& set, const char (&id)[5]) {
  Point3 p{0, 0, 0};
  float w;
  EXPECT_TRUE(set.getPoint(MakeTag(id), &p.x, &p.y, &p.z, &w)) << id;
  return p;
}

TEST_F(SampleDataTest, HeadTemplates) {
  SampleDataLocation data(SampleSource::Directory);
  for (const char* code : {"HQUG", "HQUF", "HMAT"}) {
    QVSG_SCENEGRAPH head;
    ASSERT_EQ(data.ReadGraph(code, head), 0) << code;
    const QVSG_NODEPOOL& pool = head.getNodePool();
    for (const char* name : kHeadGroups) {
      EXPECT_NE(pool.findNode(QVSG_GROUPINGTRANSFORM::kTag, Tag(name)), nullptr) << code << " " << name;
    }
    ASSERT_NE(head.getRoot(), nullptr);
    EXPECT_EQ(head.getRoot()->getName(), MakeTag("grt "));
    // The eyelash groups hang right under the root.
    for (const char* name : {"eblw", "etlw", "ebrw", "etrw"}) {
      const auto* group = static_cast<QVSG_GROUPINGTRANSFORM*>(pool.findNode(
          QVSG_GROUPINGTRANSFORM::kTag, Tag(name)));
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->getParent(), head.getRoot()) << name;
    }

    // The template points: every "FUND" point, in centimetres, y up, the
    // face toward +z, the person's right at x < 0.
    const auto* points =
        static_cast<const QVSG_FPCOORDS*>(pool.findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP")));
    ASSERT_NE(points, nullptr) << code;
    EXPECT_EQ(points->getCollectionType(), MakeTag("FUND"));
    EXPECT_EQ(points->countSetPoints(), 432);
    const Point3 ft = Point(*points, "FT  "), fb = Point(*points, "FB  ");
    const Point3 earRight = Point(*points, "EAR1"), earLeft = Point(*points, "EAL1");
    const Point3 nose = Point(*points, "S9  ");
    EXPECT_GT(ft.y - fb.y, 12.0f) << code;
    EXPECT_LT(ft.y - fb.y, 25.0f) << code;
    EXPECT_LT(earRight.x, -5.0f);
    EXPECT_NEAR(earLeft.x, -earRight.x, 1e-5);
    EXPECT_GT(nose.z, earRight.z + 5.0f);
    EXPECT_NEAR(nose.x, 0.0f, 1e-5);

    // The head and the eyes are progressive meshes whose reserved data
    // holds two more meshes; their wedges carry normals, the cylinder map's
    // coordinates and the reference coordinates (the head's within 0 .. 1
    // in front of the ears).
    for (const char* part : {"henw", "eylw", "eyrw"}) {
      const auto* shape = static_cast<const QVSG_SHAPE*>(pool.findNode(QVSG_SHAPE::kTag, Tag(part)));
      ASSERT_NE(shape, nullptr) << code << " " << part;
      ASSERT_NE(shape->getGeometry(), nullptr);
      ASSERT_EQ(shape->getGeometry()->getType(), QVSG_PROGMESH::kTag) << code << " " << part;
      auto* progressive = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
      EXPECT_EQ(progressive->getName(), Tag(part));
      ASSERT_NE(progressive->getBaseMesh(), nullptr);
      EXPECT_EQ(progressive->getBaseMesh()->checkOrientation(), 1) << code << " " << part;
      EXPECT_EQ(progressive->getBaseMesh()->uvLayers, 2);
      EXPECT_EQ(progressive->getBaseMesh()->hasNormals, 1);
      EXPECT_EQ(progressive->getBaseMesh()->hasRefTexCoords, 1);
      const QVSG_PMESH_RESERVED* reserved = progressive->getReservedData();
      ASSERT_NE(reserved, nullptr) << code << " " << part;
      ASSERT_GE(reserved->getNumMeshes(), 2);
      ASSERT_NE(reserved->getMesh(1), nullptr);
      EXPECT_GT(progressive->getSplits().getCount(), 0);
    }
    const auto* headShape =
        static_cast<const QVSG_SHAPE*>(pool.findNode(QVSG_SHAPE::kTag, MakeTag("henw")));
    auto* progressive = static_cast<QVSG_PROGMESH*>(headShape->getGeometry());
    QVSG_PMESHITER full(progressive);
    int32_t inCylinderRows = 0;
    for (int32_t i = 0; i < full.wedges.getNumWedges(); ++i) {
      QVSG_WEDGE w;
      full.wedges.getWedge(&w, i);
      if (w.uv[0].v * 511.0f >= 120.5f && w.uv[0].v <= 1.001f) ++inCylinderRows;  // (stored in 16 bits)
    }
    EXPECT_EQ(inCylinderRows, full.wedges.getNumWedges()) << code;
    // The template points lie on the head mesh at full detail.
    const QVSG_TRIANGLEMESH& mesh = full;
    double farthest = 0;
    for (int32_t i = 0; i < points->getNumPoints(); ++i) {
      float x, y, z, w;
      points->getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w);
      EXPECT_EQ(w, 1.0f);
      double nearest = 1e9;
      for (int32_t v = 0; v < mesh.vertices.getNumVertices(); ++v) {
        QVSG_VERTEX vertex;
        mesh.vertices.getVertex(&vertex, v);
        const double d = std::hypot(vertex.x - x, vertex.y - y, vertex.z - z);
        if (d < nearest) nearest = d;
      }
      if (nearest > farthest) farthest = nearest;
    }
    EXPECT_LT(farthest, 1.0) << code;  // within a mesh cell of the surface

    // The glasses points of the head, the piercing points, the bone poses.
    const struct {
      const char* set;
      const char* collection;
      int32_t count;
    } sets[] = {{"SFPH", "SPC0", 4}, {"PIFP", "PIR0", 52}};
    for (const auto& c : sets) {
      const auto* set = static_cast<const QVSG_FPCOORDS*>(pool.findNode(QVSG_FPCOORDS::kTag, Tag(c.set)));
      ASSERT_NE(set, nullptr) << code << " " << c.set;
      EXPECT_EQ(set->getCollectionType(), Tag(c.collection));
      EXPECT_EQ(set->countSetPoints(), c.count) << code << " " << c.set;
    }
    const QVSG_BONEPOSE_SET& poses = head.getPoseSet();
    ASSERT_GE(poses.getNumPoses(), 1) << code;
    EXPECT_GE(poses.findTarget(MakeTag("SKBA")), 0);
    EXPECT_GE(poses.findTarget(MakeTag("VC5 ")), 0);
    EXPECT_NE(pool.findNode(QVSG_GROUPINGTRANSFORM::kTag, MakeTag("VC5 ")), nullptr);
  }
}

TEST_F(SampleDataTest, HairAndGlassesModels) {
  SampleDataLocation data(SampleSource::Package);
  for (const char* code : {"HA01", "HA02"}) {
    QVSG_SCENEGRAPH hair;
    ASSERT_EQ(data.ReadGraph(code, hair), 0) << code;
    for (const char* name : {"hgrp", "hgr1", "hgr2", "hgrh"}) {
      EXPECT_NE(hair.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag,
                                            Tag(name)),
                nullptr)
          << code << " " << name;
    }
  }
  for (const char* code : {"SG01", "UG01"}) {
    QVSG_SCENEGRAPH glasses;
    ASSERT_EQ(data.ReadGraph(code, glasses), 0) << code;
    for (const char* name : {"SGEO", "RIMR", "RIML", "BRID", "ARMR", "ARML", "LNFR", "LNFL"}) {
      EXPECT_NE(glasses.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag,
                                               Tag(name)),
                nullptr)
          << code << " " << name;
    }
    const auto* points = static_cast<const QVSG_FPCOORDS*>(
        glasses.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("SFPS")));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getCollectionType(), MakeTag("SPC0"));
    EXPECT_EQ(points->countSetPoints(), 8);
  }
}

TEST_F(SampleDataTest, QvhDumpPrintsEveryTemplate) {
#ifndef QVH_DUMP_PATH
  GTEST_SKIP() << "qvh-dump is not built";
#else
  // The stored files are given to the tool as they are: scrambled templates
  // are printed from their plain content, as the file layer delivers it.
  std::map<std::string, std::string> fileOf;
  for (const auto& pair : NameMap()) fileOf[pair.first] = pair.second;
  qvzep_test::TempDir dir;
  const struct {
    const char* code;
    const char* expected;  // a line of the printed tree
  } cases[] = {
      {"HQUG", "GRPT 'grt '"}, {"HQUF", "FPCO 'MOFP'"}, {"HMAT", "GRPT 'SKBA'"},
      {"HA01", "GRPT 'hgrp'"}, {"HA02", "GRPT 'hgr2'"}, {"SG01", "GRPT 'SGEO'"},
      {"UG01", "FPCO 'SFPS'"},
  };
  bool sawScrambled = false;
  for (const auto& c : cases) {
    ASSERT_EQ(fileOf.count(c.code), 1u) << c.code;
    const std::string path = qvzep_test::SampleDataDir() + fileOf[c.code];
    const Bytes stored = ReadFileBytes(path);
    sawScrambled = sawScrambled || (stored.size() > 2 && stored[0] == 'Q' && stored[1] == 'V');
    const std::string command =
        std::string("'") + QVH_DUMP_PATH + "' '" + path + "' > '" + (dir / "dump.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.code;
    const Bytes dump = ReadFileBytes(dir / "dump.txt");
    const std::string text(dump.begin(), dump.end());
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.code << "\n" << text;
    EXPECT_NE(text.find("TRIM"), std::string::npos) << c.code;
  }
  EXPECT_TRUE(sawScrambled);
#endif
}

}  // namespace
