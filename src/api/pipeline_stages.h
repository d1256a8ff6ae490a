// Every call that the controller and the vision controller make into the
// location, reconstruction and finishing stages goes through one object of
// this class. Its operations call the stages themselves; a test program may
// install an object of a derived class (SetPipelineStages) that records the
// calls or stands in for a stage. The stage objects are made, kept and
// deleted by the controllers; each operation receives the object it works on.
#pragma once

#include <cstdint>

class JobResources;
class KOB;
class QV3D_HeadRecSoS;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVMonoMaskSlicer;
class QVSG_FPCOORDS;
class QVSG_SCENEGRAPH;
class ZEPAppearance;
class ZEPErrorLog;
class ZEPFPDeriver;
class ZEPImageAnalysisFront;
class ZEPImageAnalysisSide;
class ZEPLANDMARKS;
class ZEPMisc;
class ZEPModeller;
class ZEPPhotoInfo;
class ZEPPhotoSet;
class ZEPSkinColourMatcher;
struct JobIdentifier;

// The argument list of every photo analysis, built from the analysed photo
// and the front photo.
struct ZEPAnalysisArguments {
  QVSG_FPCOORDS* fundSet = nullptr;       // the analysed photo's "FUND" set
  QV_Bitmap* frontPhoto = nullptr;
  QV_AlphaBitmap* frontMask = nullptr;
  QV_Bitmap* otherPhoto = nullptr;        // front analyses: the right profile (or null);
  QV_AlphaBitmap* otherMask = nullptr;    // profile analyses: the analysed profile
  ZEPErrorLog* log = nullptr;
  QVSG_FPCOORDS* analysisSet = nullptr;   // the analysed photo's analysis set, pixels
  uint8_t viewKind = 0;
  float* colourValues = nullptr;          // the analysed photo's 15 colour values
  QV_Bitmap* hairSample = nullptr;
  JobResources* resources = nullptr;
  QVSG_FPCOORDS* frontAnalysisSet = nullptr;  // profile analyses only
};

class ZEPPipelineStages {
 public:
  ZEPPipelineStages() = default;
  virtual ~ZEPPipelineStages();
  ZEPPipelineStages(const ZEPPipelineStages&) = delete;
  ZEPPipelineStages& operator=(const ZEPPipelineStages&) = delete;

  // Location.
  virtual void DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a);
  virtual void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                  const ZEPAnalysisArguments& a);
  virtual void AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                              const ZEPAnalysisArguments& a,
                                              float& profileSearchScore);
  virtual void DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                             const ZEPAnalysisArguments& a,
                                             float profileSearchScore);
  virtual void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                    const ZEPAnalysisArguments& a);

  // Reconstruction.
  virtual void MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                             ZEPErrorLog* log);
  virtual void Reconstruct(QV3D_HeadRecSoS& reconstruction, QVSG_FPCOORDS& templatePoints,
                           ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                           QVSG_FPCOORDS& reconstructedPoints, bool headVariant);
  virtual void DeriveFront(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo);
  virtual void DeriveRight(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo);
  virtual void DeriveLeft(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo);

  // Finishing.
  virtual void RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                           QVSG_FPCOORDS& reconstructedPoints);
  virtual void RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                             QV_Bitmap& skinSource, QV_Bitmap& hairSource,
                             QV_Bitmap& mouthImage, JobResources& resources,
                             ZEPPhotoSet& photoSet, ZEPErrorLog* log);
  virtual bool RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record,
                       JobResources& resources, ZEPAppearance& appearance,
                       ZEPPhotoSet& photoSet, const JobIdentifier& identifier);
  virtual void CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph);
  virtual void Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph);
};

// The object the controllers call: the one installed last, or the stages
// themselves.
ZEPPipelineStages& PipelineStages();

// Installs the object the controllers call from now on; null reinstalls the
// stages themselves. The caller keeps ownership. Between jobs only.
void SetPipelineStages(ZEPPipelineStages* stages);
