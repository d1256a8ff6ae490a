// qvh-dump on written head files and on files it cannot read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "support/head_file_bytes.h"
#include "support/head_mesh_fixture.h"
#include "support/head_scene_fixture.h"

#ifdef QVH_DUMP_PATH

namespace {

// The status stays -1 when the pipe cannot be opened or when the command did not exit by itself,
// so no expected exit code (0, 1 or 2) can match such a run.
struct ToolRun {
  int status = -1;
  std::string output;
};

// Runs the tool on path with stderr joined to stdout.
ToolRun RunTool(const std::string& path) {
  ToolRun run;
  // The single quotes keep the path as one word in the shell that popen starts, so a path holding
  // a single quote must not be passed. The redirection is needed because popen carries stdout
  // alone.
  const std::string command = std::string(QVH_DUMP_PATH) + " '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) run.output.append(chunk, n);
  // The pipe is read to its end before it is closed, so the tool cannot block on a full pipe.
  // pclose then waits for it and returns a wait status, which has to be unpacked to get the exit
  // code.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class QvhDumpTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    // mkstemp overwrites the six X characters in place, so the name has to be a writable array.
    // Afterwards it holds the path that the test passes on.
    char name[] = "/tmp/qvh_dump_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(fd);
    }
    paths_.push_back(name);
    return name;
  }
  // Google Test calls this after a fatal assertion too, so the temporary files go away when a test
  // stops early.
  void TearDown() override {
    for (const std::string& path : paths_) unlink(path.c_str());
  }
  std::vector<std::string> paths_;
};

TEST_F(QvhDumpTest, PrintsTheHeaderTheTreeAndTheMeshes) {
  QVSG_SCENEGRAPH graph;
  qvzep_test::BuildHeadScene(graph, 2000);
  int code = -1;
  const std::string path = WriteFile(qvzep_test::WriteHeadFile(graph, true, &code));
  ASSERT_EQ(code, 0);
  const ToolRun run = RunTool(path);
  EXPECT_EQ(run.status, 0) << run.output;
  const QVSG_GROUPINGTRANSFORM* root = graph.getRoot();
  char rootLine[64];
  // The id is known only at run time, so the line is built here. The newline in front pins the
  // indentation: two spaces for the root and two more per level, up to eight for the mesh under
  // its shape.
  std::snprintf(rootLine, sizeof(rootLine), "\n  GRPT 'ROOT' %08X\n", root->getId());
  for (const std::string& expected :
       {std::string("magic: QUCB (compact, compressed)\n"), std::string("version: 2 0 0 0 1 1 1 1\n"),
        std::string(rootLine), std::string("\n    GRPT 'NECK' "), std::string("\n    GRPT 'HEAD' "),
        std::string("\n      SHPE 'HEAD' "), std::string("\n        TRIM 'HEAD' "),
        std::string("\n      GRPT 'JAW ' "), std::string("\nmeshes:\n  TRIM 'HEAD' ")}) {
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  }
  const qvzep_test::HeadMeshLayout layout = qvzep_test::HeadMeshLayoutFor(2000);
  char counts[96];
  std::snprintf(counts, sizeof(counts), ": %d vertices, %d wedges, %d triangles\n",
                layout.numVertices(), layout.numWedges(), layout.numTriangles());
  EXPECT_NE(run.output.find(counts), std::string::npos) << counts << run.output;
  // The tree lists the shape's mesh under the shape, inside the head group.
  EXPECT_LT(run.output.find("GRPT 'HEAD'"), run.output.find("SHPE 'HEAD'"));
  // A string that is not found gives npos, the largest size_t, which would satisfy this
  // comparison. The search loop above is what proves that the JAW line is there.
  EXPECT_LT(run.output.find("SHPE 'HEAD'"), run.output.find("GRPT 'JAW '"));
}

TEST_F(QvhDumpTest, FilesItCannotReadGiveOneLineAndAFailure) {
  QVSG_SCENEGRAPH graph;
  qvzep_test::BuildHeadScene(graph, 500);
  int code = -1;
  std::vector<uint8_t> file = qvzep_test::WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);
  file.resize(file.size() / 2);
  std::vector<uint8_t> notAHeadFile = {'P', 'K', 3, 4, 0, 0, 0, 0};
  for (const std::string& path :
       {WriteFile(file), WriteFile(notAHeadFile), std::string("/nonexistent/head.qvh")}) {
    const ToolRun run = RunTool(path);
    EXPECT_EQ(run.status, 1) << path;
    // On empty output both find and size() - 1 would give the largest size_t, and the one-line
    // check below would pass, so emptiness is ruled out first.
    ASSERT_FALSE(run.output.empty());
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(run.output.rfind("qvh-dump: " + path + ": ", 0), 0u) << run.output;
  }
}

// Options are not file names: --help and -h print the usage, any other
// option is a usage error.
TEST_F(QvhDumpTest, HelpGivesUsageAndOtherOptionsAreRefused) {
  for (const char* help : {"--help", "-h"}) {
    // The option takes the place of the path. The shell strips the quotes, so the tool sees a
    // plain --help.
    const ToolRun run = RunTool(help);
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_EQ(run.output.rfind("usage: qvh-dump FILE\n", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("cannot open"), std::string::npos) << run.output;
  }
  const ToolRun other = RunTool("--verbose");
  // Status 2 marks a usage error, apart from the 1 given for a file that cannot be read.
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.output.rfind("usage: qvh-dump FILE\n", 0), 0u) << other.output;
}

}  // namespace

#endif  // QVH_DUMP_PATH
