/*
 * Scores the face locator on rendered heads whose true positions are known. For each seed
 * EvaluateLocator has LocatorPicture::Render draw a picture, runs LocateWithData on it, directly
 * or through LocateWidened, and divides the box errors by the eye distance. The engine reports
 * failures through the shared InternalErrorCode, so each run clears it before and after and
 * returns its value. A picture that cannot be rendered ends the evaluation, while a locator
 * failure is recorded and the loop goes on.
 */
#include "modeltrain/locator_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/float_vector.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "location/front_photo_helpers.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/face_locator_training.h"
#include "shapemodel/shape_model_search.h"
#include "modeltrain/training_picture.h"
#include "synthhead/person.h"

namespace modeltrain {

namespace {

// Only a starting value: Render scales the focal length once it has measured the face.
constexpr double kReferenceFocal = 1000.0;
constexpr double kCameraDistance = 60.0;
constexpr double kEdgeShare = 0.02;  // the face keeps this share of the height from the edges

synth::HeadOptions LightHeadOptions() {
  synth::HeadOptions options;
  options.textureSize = 256;
  options.segments = 128;
  options.rings = 72;
  return options;
}

bool Project(const synth::SynthHead& head, const synth::Camera& camera, const char* id, double* x,
             double* y, std::string* error) {
  const synth::NamedPoint* point = head.Find(id);
  double depth = 0;
  if (point == nullptr || !camera.Project(point->position, x, y, &depth)) {
    *error = std::string("the head's point ") + id + " is not in the picture";
    return false;
  }
  return true;
}

// The values are drawn in written order, also within the braces, so adding or moving a draw
// changes the later ones and with them the picture of every seed.
synth::RenderSettings DrawLighting(synth::Random& random, uint64_t seed) {
  synth::RenderSettings settings;
  settings.background = static_cast<synth::Background>(random.Below(synth::kBackgroundKinds));
  settings.backgroundColour = {random.Range(0.05, 0.95), random.Range(0.05, 0.95),
                               random.Range(0.05, 0.95)};
  settings.backgroundColour2 = {random.Range(0.05, 0.95), random.Range(0.05, 0.95),
                                random.Range(0.05, 0.95)};
  settings.ambient = random.Range(0.22, 0.5);
  settings.lights[0].direction = {random.Range(-0.8, 0.8), random.Range(-0.8, 0.1), -0.7};
  settings.lights[0].intensity = random.Range(0.35, 0.7);
  settings.lights[1].intensity = random.Range(0.0, 0.3);
  settings.noise = random.Range(0.0, 4.0);
  settings.seed = seed;
  return settings;
}

// The locator on a photo; its internal code (0: the box is written).
// A training's matrix as the loader leaves it: element (row, column).
void FillMatrix(const std::vector<float>& columnMajor, int rows, int columns, QV_MATRIX* m) {
  m->Resize(rows, columns, true);
  for (int c = 0; c < columns; ++c) {
    // Column-major source: with 3 rows, element (1, 2) is at 1 + 3 * 2 = 7.
    for (int r = 0; r < rows; ++r) (*m)(r, c) = columnMajor[static_cast<size_t>(r + rows * c)];
  }
}

}  // namespace

int LocateWithData(QV_Bitmap& photo, const JobResources& resources,
                   const LocatorDataSource& source, QVFloatVector* box) {
  // Without this an error left by earlier work would be returned as the result of this run.
  ClearErrorState();
  ZEPFaceLocator locator;
  const FaceLocatorTraining* featureJets = source.training;
  try {
    if (featureJets == nullptr) {
      locator.LocateFace(*box, photo, resources, false, nullptr);
    } else {
      ShapeSearchHolder holder;
      if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
      FaceModelData model;
      // The model keeps pointers to these matrices, so they are declared beside it and live until
      // the locator has run.
      QV_MATRIX templates[3], windowJets[4];
      // A whole locator takes templates and window jets from the training. Otherwise they come
      // from the main model file, and only the feature jets below are the training's.
      if (source.wholeLocator) {
        for (int i = 0; i < 3; ++i) {
          FillMatrix(featureJets->TemplateMatrix(i), kTemplateLevels, kFaceWindowPixels,
                     &templates[i]);
        }
        for (int k = 0; k < 4; ++k) {
          const int n = featureJets->Pictures();
          windowJets[k].Resize(n, 16, true);
          const std::vector<float>& rows = featureJets->Jets(k);
          for (int e = 0; e < n; ++e) {
            // The jets are stored row by row, 16 to a picture, unlike the column-major templates:
            // component 5 of picture 2 is at 37.
            for (int c = 0; c < 16; ++c) windowJets[k](e, c) = rows[static_cast<size_t>(e * 16 + c)];
          }
          model.windowJets[k] = &windowJets[k];
        }
        model.orientation = &templates[0];
        model.rank = &templates[1];
        model.magnitude = &templates[2];
      } else {
        // The file must be loaded before its matrices can be taken, and the holder stays in scope
        // until the locator has used them.
        holder.engine->LoadLandmarkModel(resources.mainModelPath, false);
        TakeFaceMatrices(*holder.engine, &model);
      }
      JetTableList magnitudesA, phasesA, magnitudesB, phasesB;
      featureJets->FeatureJets(&magnitudesA, &phasesA, &magnitudesB, &phasesB);
      const int32_t examples = featureJets->Pictures();
      model.partA = {&magnitudesA, &phasesA, examples};
      model.partB = {&magnitudesB, &phasesB, examples};
      locator.LocateFaceWithModel(*box, photo, model);
    }
  } catch (CoreException) {
  }
  // The catch needs no body because the failure is read here. The code must be saved before the
  // state is cleared.
  const int code = InternalErrorCode;
  ClearErrorState();
  return code;
}

int LocateWidened(const QV_Bitmap& photo, const JobResources& resources,
                  const LocatorDataSource& source, QVFloatVector* box) {
  QV_Bitmap widened;
  ClearErrorState();
  try {
    PadPhoto(widened, photo);
  } catch (CoreException) {
  }
  const int padCode = InternalErrorCode;
  ClearErrorState();
  // A failed padding returns its own code, and the locator is not run.
  if (padCode != 0) return padCode;
  const int code = LocateWithData(widened, resources, source, box);
  // A box without four values is handed back unshifted, and the caller decides by its count.
  if (code != 0 || box->count != 4) return code;
  const PaddedPhotoOrigin origin = PaddedOrigin(photo);
  const float dx = static_cast<float>(origin.x);
  const float dy = static_cast<float>(origin.y);
  // The box holds two x's and then two y's. Subtracting the photo's origin in the padded picture
  // brings them back to photo pixels: with origin (100, 50), x 260 becomes 160.
  const float shift[4] = {dx, dx, dy, dy};
  for (int k = 0; k < 4; ++k) box->data[k] -= shift[k];
  return 0;
}

AutoJobResources MakeAutoJobResources(const std::string& dataDirectory) {
  // Trailing slashes are dropped so the joined path has just one, but a lone "/" is kept.
  std::string directory = dataDirectory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  SetDataDirectory(directory.c_str());
  AutoJobResources resources(MakeJobResources(), ReleaseJobResources);
  if (resources) {
    // This replaces the main model path in the resources with the automatic model's;
    // LocateWithData loads its matrices from there.
    std::snprintf(resources->mainModelPath, kJobPathSize, "%s/%s", directory.c_str(),
                  kMainModelAutoFile);
  }
  return resources;
}

bool LocatorPicture::Render(uint64_t seed, const LocatorPictureOptions& options,
                            std::string* error) {
  LocatorPicture* picture = this;
  const synth::SynthHead head = synth::BuildHead(
      synth::DrawPerson(seed), options.lightHeads ? LightHeadOptions() : TrainingHeadOptions());
  // The view, size, place and light: their own stream of the seed.
  synth::Random random(seed ^ 0x10CA7E5Eull);
  synth::ViewSpec view;
  view.yaw = random.Range(-8.0, 8.0);
  view.pitch = random.Range(-6.0, 6.0);
  view.roll = random.Range(-6.0, 6.0);
  const double share = random.Range(options.smallestFace, options.largestFace);
  const double w = options.width, h = options.height;
  synth::Camera camera =
      synth::MakeCamera(options.width, options.height, kReferenceFocal, kCameraDistance, false, view);
  double tx, ty, bx, by;
  if (!Project(head, camera, "FT", &tx, &ty, error) || !Project(head, camera, "FB", &bx, &by, error)) {
    return false;
  }
  // The picture scales with the focal length about the principal point.
  camera.focal *= share * h / std::hypot(bx - tx, by - ty);
  if (!Project(head, camera, "FT", &tx, &ty, error) || !Project(head, camera, "FB", &bx, &by, error)) {
    return false;
  }
  const double faceHeight = std::fabs(by - ty);
  // How far the face centre may move from the middle. Height 800 and a face of 400 leave 200 - 16
  // = 184, which keeps top and chin 16 pixels from the edges. A face too large for the picture
  // gets no room and stays centred.
  const double roomY = std::max(0.0, 0.5 * (h - faceHeight) - kEdgeShare * h);
  // The face height stands in for its width here, and no edge share is taken off.
  const double roomX = std::max(0.0, 0.5 * w - 0.5 * faceHeight);
  const double wantX = 0.5 * w + random.Range(-roomX, roomX);
  const double wantY = 0.5 * h + random.Range(-roomY, roomY);
  // Moving the principal point shifts all projected points equally, so the face's size and view
  // stay as set.
  camera.cx += wantX - 0.5 * (tx + bx);
  camera.cy += wantY - 0.5 * (ty + by);
  const synth::RenderSettings settings = DrawLighting(random, seed);
  background = static_cast<int>(settings.background);
  const synth::RenderResult render = synth::Render(head.meshes, camera, settings);
  picture->photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  // The true points are taken only now that the camera is final; earlier projections no longer
  // match the picture.
  ProjectNamedPoints(head, camera, &points_);
  double rx, ry, lx, ly, fx, fy, topX, topY;
  if (!Project(head, camera, "EYR3", &rx, &ry, error) ||
      !Project(head, camera, "EYL3", &lx, &ly, error) ||
      !Project(head, camera, "FB", &fx, &fy, error) ||
      !Project(head, camera, "FT", &topX, &topY, error)) {
    return false;
  }
  picture->eyeX = 0.5 * (rx + lx);
  picture->eyeY = 0.5 * (ry + ly);
  // The eye distance is the unit of the errors in EvaluateLocator.
  picture->d = std::hypot(rx - lx, ry - ly);
  picture->chinY = fy;
  picture->faceShare = std::hypot(fx - topX, fy - topY) / h;
  return true;
}

bool EvaluateLocator(const std::string& dataDirectory, uint64_t firstSeed, int renders,
                     const LocatorPictureOptions& options, const LocatorDataSource& source,
                     std::vector<LocatorResult>* results, std::string* error) {
  results->clear();
  const AutoJobResources resources = MakeAutoJobResources(dataDirectory);
  if (!resources) {
    *error = "no memory for the job resources";
    return false;
  }
  for (int r = 0; r < renders; ++r) {
    LocatorResult result;
    result.seed = firstSeed + static_cast<uint64_t>(r);
    LocatorPicture picture;
    // Results of earlier seeds stay in the list when a render fails.
    if (!picture.Render(result.seed, options, error)) return false;
    result.faceShare = picture.faceShare;
    result.background = picture.background;
    QVFloatVector box;
    result.errorCode = options.widened
                           ? LocateWidened(picture.photo, *resources, source, &box)
                           : LocateWithData(picture.photo, *resources, source, &box);
    result.truth[0] = picture.eyeX;
    result.truth[1] = picture.eyeY;
    result.truth[2] = picture.d;
    result.truth[3] = picture.chinY;
    // Errors are computed only for a full box, so they mean something only where the error code is
    // 0. Values 0, 2 and 3 are compared; value 1 is kept but not scored. An eye centre 6 pixels
    // off at an eye distance of 120 gives 0.05.
    if (result.errorCode == 0 && box.count == 4) {
      for (int i = 0; i < 4; ++i) result.box[i] = box.data[i];
      result.centreError = std::fabs(box.data[0] - picture.eyeX) / picture.d;
      result.eyeLineError = std::fabs(box.data[2] - picture.eyeY) / picture.d;
      result.chinError = std::fabs(box.data[3] - picture.chinY) / picture.d;
    } else if (result.errorCode == 0) {
      result.errorCode = -1;  // located nothing without saying so
    }
    results->push_back(result);
  }
  return true;
}

}  // namespace modeltrain
