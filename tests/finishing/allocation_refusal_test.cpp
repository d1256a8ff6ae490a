// Objects of the finishing stage that cannot be allocated raise the
// out-of-memory error instead of being used through a null pointer.
#include <gtest/gtest.h>

#include <memory>

#include "finishing/appearance.h"
#include "finishing/landmarks.h"
#include "finishing/modeller.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "job/job_resources.h"
#include "job/photo_info.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "support/failing_malloc.h"
#include "support/job_reset.h"
#include "support/scene_nodes.h"

namespace {

// The code f raised while every allocation was refused, or -1.
template <typename F>
int RaisedWhileRefusing(F f) {
  // Stays -1 when f returns normally, so a missing exception fails the comparison in the test.
  int code = -1;
  {
    // The refusal ends with this block, before the clean-up below and the test's own reporting
    // need memory again.
    qvzep_test::ScopedFailingMalloc failing;
    try {
      f();
    } catch (CoreException e) {
      code = e;
    }
  }
  // The recorded failure and the job state are global to the test program, so both are reset here
  // for the next test.
  ClearAllocationFailure();
  qvzep_test::ResetJobState();
  return code;
}

TEST(FinishingAllocationRefusal, TheModellerRaisesWithoutItsMorph) {
  // The modeller is built inside the lambda because its constructor is what must raise.
  EXPECT_EQ(RaisedWhileRefusing([] { ZEPModeller modeller; }), ZEP_ERR_NO_MEMORY);
}

TEST(FinishingAllocationRefusal, TheLandmarksRaiseWithoutTheirPointSet) {
  // The graph and its root are made before the refusal starts, so only the allocations of
  // CreateLandmarks can fail.
  QVSG_SCENEGRAPH graph;
  graph.setRoot(qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT"));
  ZEPLANDMARKS landmarks;
  EXPECT_EQ(RaisedWhileRefusing([&] { landmarks.CreateLandmarks(graph); }), ZEP_ERR_NO_MEMORY);
}

TEST(FinishingAllocationRefusal, TheAppearanceRunRaisesWithoutItsRegionMap) {
  QVSG_SCENEGRAPH graph;
  graph.setRoot(qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT"));
  // The job resources come from a factory and go back through its release function, also when the
  // test ends early.
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                  &ReleaseJobResources);
  ZEPPhotoSet photos;
  QV_Bitmap skin, spare, mouth;
  ZEPAppearance appearance;
  EXPECT_EQ(RaisedWhileRefusing([&] {
              appearance.Run(graph, skin, spare, mouth, *resources, photos, nullptr);
            }),
            ZEP_ERR_NO_MEMORY);
}

}  // namespace
