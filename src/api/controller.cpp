/*
 * Carries one job from its photo record to the finished head file. Run loads the photos, locates
 * the guide points, waits for late values, and only then picks and loads the templates into the
 * scene graph. The modelling, appearance and landmark stages work on that one graph, which is
 * finally sorted and written out. Failures travel two ways: a raised CoreException passes straight
 * through, while a recorded error state is polled between stages and becomes a return value.
 */
#include "api/controller.h"

#include <initializer_list>
#include <memory>

#include "api/head_output.h"
#include "api/late_value_waits.h"
#include "api/loader_buffer.h"
#include "api/node_bookmarks.h"
#include "api/pipeline_stages.h"
#include "api/pipeline_timing.h"
#include "api/stage_object.h"
#include "api/template_loader.h"
#include "api/vision_controller.h"
#include "finishing/appearance.h"
#include "finishing/creation_record.h"
#include "finishing/landmarks.h"
#include "finishing/modeller.h"
#include "finishing/mono_mask_slicer.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/small_block_pool.h"
#include "job/job_identifier.h"
#include "job/job_resources.h"
#include "job/kob.h"
#include "job/spline_knowledge.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/tag.h"

namespace {

// The same numbers as ZEP_RESULT_INTERRUPTED and ZEP_RESULT_FAILED in the public header, so Run's
// result needs no translation to be read as one of those.
constexpr int kResultInterrupted = 19;
constexpr int kResultFailed = 17;

// A failure noticed between stages: an internal code set, or an allocation
// that failed. A job whose allocation failed ends with the out-of-memory
// result and releases its head whatever its stages made of the failure (the
// job's entry sees to that), so the stages after it, and above all the
// compression of a head that would be released, would run for nothing.
bool ErrorSet() { return InternalErrorCode != 0 || AllocationFailed(); }

// The modeller's bones: the groups that the node bookmark table files under
// "BONE".
bool IsBookmarkedBone(const QVSG_SCENEGRAPH&, uint32_t groupName) {
  return FindNodeBookmark(groupName) == MakeTag("BONE");
}

struct ResourcesRelease {
  void operator()(JobResources* resources) const { ReleaseJobResources(resources); }
};

// The head template's feature points: the "FPCO" node "MOFP" of the pool.
QVSG_FPCOORDS& TemplatePoints(QVSG_SCENEGRAPH& sceneGraph) {
  // The lookup needs both the node kind and the name to match. A missing node raises, so callers
  // can use the returned reference without a null check.
  QVSG_NODE* node =
      sceneGraph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP"));
  if (node == nullptr) RaiseError(ZEP_ERR_TEMPLATE_FILE);
  return *static_cast<QVSG_FPCOORDS*>(node);
}

void SetAliasName(JobResources& resources) {
  static const char kAlias[] = "default alias";
  // sizeof includes the terminating zero, so 14 bytes are copied for the 13 visible characters and
  // the alias ends up terminated.
  for (size_t i = 0; i < sizeof kAlias; ++i) {
    resources.aliasName[i] = static_cast<uint8_t>(kAlias[i]);
  }
}

}  // namespace

int ZEPController::Run(void** outBuf, int* outLen, ZEPErrorLog* log, ZEPIdentifierMaps& maps,
                       KOB& record, const JobIdentifier& identifier, int flag) {
  TickProgress(1);
  // The holder gives the resources back on each way out of Run: the final return, the early
  // returns and an exception thrown by a stage.
  const std::unique_ptr<JobResources, ResourcesRelease> resourcesHolder(MakeJobResources());
  if (resourcesHolder == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  JobResources& resources = *resourcesHolder;

  ZEPLoaderBuffer loader;
  loader.LoadPhotoSet(record, photoSet, log);
  TickProgress(1);
  SetAliasName(resources);
  sceneGraph.init();
  TickProgress(1);
  ZEPTemplateLoader templates;
  templates.ResolveDataFiles(resources, record, log, maps);
  TickProgress(1);

  ZEPVisionController vision;
  int result = vision.LocateGuidePoints(resources, photoSet, log);
  // A result from the vision controller takes precedence; 17 is used only when it returned 0 but
  // an error state was left behind.
  if (result != 0 || ErrorSet()) return result != 0 ? result : kResultFailed;

  WaitForLivePersonData(record);
  // Any error state found after either wait is reported as 19, not 17, because a wait that ends
  // without its value counts as an interruption.
  if (ErrorSet()) return kResultInterrupted;
  WaitForLiveAccessories(record);
  if (ErrorSet()) return kResultInterrupted;
  // These choices read the record, so they must follow both waits; made earlier, they could act on
  // values still marked as not yet known.
  templates.ChooseHeadVariant(resources, record);
  templates.ChooseAccessories(resources, record, maps);

  result = vision.AnalysePhotos(resources, photoSet, log);
  if (result != 0 || ErrorSet()) return result != 0 ? result : kResultFailed;
  if (ErrorSet()) return kResultFailed;

  templates.LoadHeadTemplate(sceneGraph, resources, record, maps);
  templates.LoadAccessories(sceneGraph, resources, skinSource, hairSource, mouthImage, photoSet,
                            maps);

  // The template points lose nothing by the subtraction of an empty set;
  // it leaves them as a plain "FUND" set of their own points and curves.
  QVSG_FPCOORDS& templatePoints = TemplatePoints(sceneGraph);
  {
    QVSG_FPCOORDS empty;
    empty.setCollection(MakeTag("FUND"));
    templatePoints.subtract(templatePoints, empty);
  }
  ZEPSplineKnowledge splines;
  splines.BuildHeadSplines(templatePoints, 2);
  QVSG_FPCOORDS reconstructedPoints;
  // The reconstruction starts from a separate copy of the template's points, so both sets are
  // available to it side by side.
  reconstructedPoints.copy(templatePoints);

  RunVisionAndReconstruction(templatePoints, reconstructedPoints, resources, photoSet, log);
  if (ErrorSet()) return kResultFailed;
  TickProgress(1);
  TickProgress(1);
  // The points may have moved in the reconstruction, so their curves are built anew before the
  // modeller receives them.
  splines.BuildHeadSplines(reconstructedPoints, 2);
  TickProgress(1);

  loader.ApplyCustomHairColour(record, photoSet);

  {
    const auto modeller = NewStageObject<ZEPModeller>();
    // The modeller recognises bones through this callback, which looks in the bookmark table by
    // group name and ignores the graph it is given.
    modeller->SetBoneTest(&IsBookmarkedBone);
    PipelineStages().RunModeller(*modeller, sceneGraph, reconstructedPoints);
  }
  // The node is looked up again in the graph the modeller has just worked on, and the curves are
  // rebuilt from the points it holds now.
  splines.BuildHeadSplines(TemplatePoints(sceneGraph), 2);
  LogStageTime(log, "M: Modelling time ");
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  // Declared outside a block, unlike the modeller, because the creation record made further down
  // still needs this object.
  const auto appearance = NewStageObject<ZEPAppearance>();
  PipelineStages().RunAppearance(*appearance, sceneGraph, skinSource, hairSource, mouthImage,
                                 resources, photoSet, log);
  LogStageTime(log, "M: Appearance time ");
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  AddLandmarksAndCreation(sceneGraph, record, resources, *appearance, photoSet, identifier, flag,
                          log);
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  RemoveEyelashes(sceneGraph, record.record.gender() == 1);
  TickProgress(1);
  // Slicing is for jobs with a front view only; a single profile, left or right, is enough to skip
  // it.
  if (photoSet[ZEPPhotoSet::kLeftProfile] == nullptr &&
      photoSet[ZEPPhotoSet::kRightProfile] == nullptr) {
    const auto slicer = NewStageObject<QVMonoMaskSlicer>();
    PipelineStages().Slice(*slicer, sceneGraph);
    TickProgress(1);
  }
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  // Sorting follows the last stage that adds or removes nodes, so the order it sets is the one the
  // writer meets.
  sceneGraph.getNodePool().sortForWriting(sceneGraph.getRoot());
  LogStageTime(log, "M: total elapsed time so far ");
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  // A head that cannot be written raises an error here, so the 0 below is returned only once the
  // host's buffer and length are filled.
  WriteHeadToHostBuffer(sceneGraph, outBuf, outLen);
  TickProgress(1);
  TickProgress(1);
  return 0;
}

void ZEPController::RemoveEyelashes(QVSG_SCENEGRAPH& sceneGraph, bool remove) {
  if (!remove) return;
  auto* root = static_cast<QVSG_GROUPINGTRANSFORM*>(
      sceneGraph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, MakeTag("grt ")));
  if (root == nullptr) return;
  for (const uint32_t name :
       {MakeTag("eblw"), MakeTag("etlw"), MakeTag("ebrw"), MakeTag("etrw")}) {
    // At most one child goes per name. The loop stops right after the removal, as the child count
    // and the later positions are then no longer those it was walking; a second child of the same
    // name stays.
    for (int32_t i = 0; i < root->getNumChildren(); ++i) {
      const QVSG_GROUPINGTRANSFORM* child = root->getChild(i);
      if (child != nullptr && child->getName() == name) {
        root->removeChildAt(i);
        break;
      }
    }
  }
}

void ZEPController::AddLandmarksAndCreation(QVSG_SCENEGRAPH& graph, KOB& record,
                                            JobResources& resources, ZEPAppearance& appearance,
                                            ZEPPhotoSet& photos, const JobIdentifier& identifier,
                                            int, ZEPErrorLog*) {
  TickProgress(1);
  {
    // The creation record needs the appearance object and the photos, whereas the landmarks are
    // made from the graph alone, after the creation stage has finished with it.
    const auto misc = NewStageObject<ZEPMisc>();
    PipelineStages().RunMisc(*misc, graph, record, resources, appearance, photos, identifier);
  }
  TickProgress(1);
  {
    const auto landmarks = NewStageObject<ZEPLANDMARKS>();
    PipelineStages().CreateLandmarks(*landmarks, graph);
  }
  TickProgress(1);
}

int ZEPController::RunVisionAndReconstruction(QVSG_FPCOORDS& templatePoints,
                                              QVSG_FPCOORDS& reconstructedPoints,
                                              JobResources& resources, ZEPPhotoSet& photos,
                                              ZEPErrorLog* log) {
  // This is a new controller, not the one Run used to analyse the photos, so findings from that
  // analysis have to arrive through the resources and the photo set.
  ZEPVisionController vision;
  return vision.Reconstruct(templatePoints, reconstructedPoints, resources, photos, log);
}
