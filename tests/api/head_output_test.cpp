// The output step: the head file in one buffer from the host's hook, never
// cut short, never smaller than 614,400 bytes.
#include "api/head_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "support/head_scene_fixture.h"

namespace {

// A malloc hook that remembers the size of every block it hands out and
// can refuse blocks of one size.
std::map<void*, size_t> g_blocks;
size_t g_refusedSize = 0;

void* RecordingMalloc(size_t size) {
  if (size == g_refusedSize) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) g_blocks[block] = size;
  return block;
}

void RecordingFree(void* block) {
  g_blocks.erase(block);
  std::free(block);
}

class HeadOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_blocks.clear();
    g_refusedSize = 0;
    SetAllocatorHooks(&RecordingMalloc, &RecordingFree);
  }
  void TearDown() override { SetAllocatorHooks(&std::malloc, &std::free); }

  // The head written into the host's buffer, read back and described.
  std::string WriteAndReadBack(int32_t triangles, size_t* bufferSize, int* length) {
    std::string written;
    {
      QVSG_SCENEGRAPH graph;
      graph.init();
      qvzep_test::BuildHeadScene(graph, triangles);
      written = qvzep_test::DescribeScene(graph);
      void* buffer = nullptr;
      WriteHeadToHostBuffer(graph, &buffer, length);
      EXPECT_NE(buffer, nullptr);
      if (buffer == nullptr) return {};
      *bufferSize = g_blocks.at(buffer);
      QVSG_SCENEGRAPH read;
      read.init();
      QVSG_MEMORYSTREAM stream;
      stream.setReadBuffer(buffer, static_cast<uint32_t>(*length));
      EXPECT_EQ(read.readFile(stream), 0);
      EXPECT_EQ(qvzep_test::DescribeScene(read), written);
      RecordingFree(buffer);
    }
    return written;
  }
};

TEST_F(HeadOutputTest, HeadsSmallAndLargeAreWrittenWhole) {
  size_t bufferSize = 0;
  int length = 0;
  WriteAndReadBack(2000, &bufferSize, &length);
  EXPECT_EQ(bufferSize, kHeadBufferSize);
  EXPECT_GT(length, 0);
  EXPECT_LT(static_cast<uint32_t>(length), kHeadBufferSize);

  // Far more than fits into 614,400 bytes: one larger buffer, and the
  // smaller one handed back.
  WriteAndReadBack(50000, &bufferSize, &length);
  EXPECT_GT(static_cast<uint32_t>(length), kHeadBufferSize);
  EXPECT_GE(bufferSize, static_cast<size_t>(length));
  for (const auto& block : g_blocks) EXPECT_NE(block.second, kHeadBufferSize);
}

TEST_F(HeadOutputTest, NoBufferFromTheHookFailsTheJob) {
  QVSG_SCENEGRAPH graph;
  graph.init();
  qvzep_test::BuildHeadScene(graph, 500);
  g_refusedSize = kHeadBufferSize;
  void* buffer = reinterpret_cast<void*>(1);
  int length = 0;
  EXPECT_THROW(WriteHeadToHostBuffer(graph, &buffer, &length), CoreException);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_NO_MEMORY);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, static_cast<int>(kHeadBufferSize));
}

}  // namespace
