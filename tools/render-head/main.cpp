// render-head: pictures of heads with exact ground truth.
//
//   render-head (--head FILE.qvh | --person SEED) --out IMAGE.png|.jpg
//               [--view front|right|left|yaw:DEG] [--truth TRUTH.json]
//               [--guide-points FILE] [--guide-noise PIXELS] [--seed N]
//               [--size WxH] [--focal PIXELS] [--distance CM] [--ortho]
//               [--pitch DEG] [--roll DEG] [--yaw DEG]
//               [--ambient A] [--key I] [--fill I]
//               [--background flat|gradient|noise|clutter]
//               [--noise SIGMA] [--blur SIGMA] [--quality Q] [--markers ID,ID,...]
//               [--model-points LIST,LIST,...]
//   render-head (--head FILE.qvh | --person SEED) --out IMAGE.png --three-views
//               [--photo PHOTO.jpg] [--size WxH] [lighting options]
//
// --head renders a head file (a template or a job's output) with its
// textures; --person renders the synthetic person of the seed (seeds below
// 1000000 are the training persons, from 1000000 on the evaluation ones).
// "right" shows the person's right side (the face looks to the picture's
// right), yaw:DEG turns the camera round the head by DEG degrees toward the
// person's right. The defaults make a plain front portrait of 600 x 800
// pixels. --three-views draws the head from the front, the right and at 45
// degrees into one picture, each view a panel of --size framed on the head
// (after the photo given with --photo, scaled to the panel height). --seed drives the background, the sensor noise and the guide-point
// noise. Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "synthhead/camera.h"
#include "synthhead/front_outline.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/image_io.h"
#include "synthhead/model_point_dictionary.h"
#include "synthhead/person.h"
#include "synthhead/picture_truth.h"
#include "synthhead/renderer.h"
#include "three_views.h"

namespace {

// What the command line asks for. Parse overwrites the defaults, and several of them also mean
// "not given": the empty strings and the negative light values.
struct Options {
  std::string head;
  // Kept apart from the seed because 0 is a valid seed and so cannot stand for "no person".
  bool person = false;
  uint64_t personSeed = 0;
  std::string view = "front";
  std::string out;
  std::string truth;
  std::string guidePoints;
  bool threeViews = false;
  std::string photo;
  double guideNoise = 0;
  uint64_t seed = 1;
  int width = 600;
  int height = 800;
  double focal = 1250;
  double distance = 60;
  bool ortho = false;
  double pitch = 0;
  double roll = 0;
  double yaw = 0;
  // The three light values are accepted from 0 to 4, so -1 can only mean that the option was
  // absent; main then keeps the value RenderSettings starts with.
  double ambient = -1;
  double key = -1;
  double fill = -1;
  std::string background = "flat";
  double noise = 0;
  double blur = 0;
  int quality = 90;
  std::vector<std::string> markers;
  std::vector<synth::ModelPointList> modelLists;
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake.
void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: render-head (--head FILE.qvh | --person SEED) --out IMAGE.png|.jpg\n"
               "  [--view front|right|left|yaw:DEG] [--truth FILE.json] [--guide-points FILE]\n"
               "  [--guide-noise PX] [--seed N] [--size WxH] [--focal PX] [--distance CM] [--ortho]\n"
               "  [--pitch DEG] [--roll DEG] [--yaw DEG] [--ambient A] [--key I] [--fill I]\n"
               "  [--background flat|gradient|noise|clutter] [--noise SIGMA] [--blur SIGMA]\n"
               "  [--quality Q] [--markers ID,ID,...] [--model-points LIST,LIST,...]\n"
               "       render-head (--head FILE.qvh | --person SEED) --out IMAGE.png --three-views\n"
               "  [--photo PHOTO.jpg] [--size WxH] [--ambient A] [--key I] [--fill I]\n"
               "  --three-views draws the front, the right profile and the three-quarter view\n"
               "  side by side, each a panel of --size framed on the head, after the photo\n"
               "  (a JPEG, scaled to the panel height) when --photo names one.\n"
               "  --model-points adds model point lists to the truth: right-eye, left-eye, mouth,\n"
               "  nose, feature-set, full-face, front-outline, side-upper-profile,\n"
               "  side-lower-profile, side-ear, side-model, side-outline, side-prior-part\n");
}

// Returns the exit code for a wrong command line, so that a caller can report and leave in one
// statement. The code is not 0, which is what makes main stop after Parse.
int Usage(const char* message) {
  std::fprintf(stderr, "render-head: %s\n", message);
  PrintUsage(stderr);
  return 2;
}

// Accepts the text only if all of it is one number within low .. high, both ends included. On
// failure *value keeps what it had.
bool ParseDouble(const char* text, double low, double high, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The range test is written as a negated "inside" because strtod also reads "nan": each
  // comparison with it is false, so it is refused. An end still at the start means that no number
  // was found, as with an empty text.
  if (end == text || *end != '\0' || !(v >= low && v <= high)) return false;
  *value = v;
  return true;
}

bool ParseUnsigned(const char* text, uint64_t* value) {
  // strtoull would take a leading minus and wrap the number round, turning -1 into the largest
  // value.
  if (*text == '\0' || *text == '-') return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // If no digit was read, end still points at the start of the text, so "abc" fails here as well
  // as "12x".
  if (*end != '\0') return false;
  *value = v;
  return true;
}

// Gives the camera's yaw in degrees and whether the picture counts as a front view, which later
// selects the kind of guide points and whether the outline is traced.
bool ParseView(const std::string& view, double* yaw, bool* front) {
  *front = false;
  if (view == "front") {
    *yaw = 0;
    *front = true;
    return true;
  }
  if (view == "right") {
    *yaw = 90;
    return true;
  }
  if (view == "left") {
    *yaw = -90;
    return true;
  }
  // The limits are strict: yaw:30 is a front view, while yaw:45 and yaw:-45 already count as side
  // views. A bad number falls through to the failure below.
  if (view.compare(0, 4, "yaw:") == 0 && ParseDouble(view.c_str() + 4, -180, 180, yaw)) {
    *front = *yaw > -45 && *yaw < 45;
    return true;
  }
  return false;
}

// 0: parsed; otherwise the exit code.
int Parse(int argc, char** argv, Options* o) {
  // Options are taken from left to right, so a repeated single-value option keeps its last value,
  // while the marker and model point lists grow. The two options without a value must be handled
  // before the next argument is consumed.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ortho") {
      o->ortho = true;
      continue;
    }
    if (arg == "--three-views") {
      o->threeViews = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("option " + arg + " needs a value").c_str());
    // The next argument is taken as it stands, even with a leading dash, so that negative numbers
    // such as --yaw -10 work.
    const char* value = argv[++i];
    double number = 0;
    if (arg == "--head") {
      o->head = value;
    } else if (arg == "--person") {
      if (!ParseUnsigned(value, &o->personSeed)) return Usage("--person takes a seed (0 or more)");
      o->person = true;
    } else if (arg == "--view") {
      o->view = value;
    } else if (arg == "--out") {
      o->out = value;
    } else if (arg == "--photo") {
      o->photo = value;
    } else if (arg == "--truth") {
      o->truth = value;
    } else if (arg == "--guide-points") {
      o->guidePoints = value;
    } else if (arg == "--guide-noise") {
      if (!ParseDouble(value, 0, 100, &o->guideNoise)) return Usage("--guide-noise takes 0 .. 100 pixels");
    } else if (arg == "--seed") {
      if (!ParseUnsigned(value, &o->seed)) return Usage("--seed takes a number (0 or more)");
    } else if (arg == "--size") {
      int w = 0, h = 0;
      char tail = 0;
      // The extra %c catches trailing text: "600x800" fills two fields and passes, "600x800px"
      // fills three and is refused, and "600x" fills only one.
      if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
        return Usage("--size takes WxH, 16 .. 8192 each");
      }
      o->width = w;
      o->height = h;
    } else if (arg == "--focal") {
      if (!ParseDouble(value, 10, 1e6, &o->focal)) return Usage("--focal takes 10 .. 1e6 pixels");
    } else if (arg == "--distance") {
      if (!ParseDouble(value, 20, 1e4, &o->distance)) return Usage("--distance takes 20 .. 10000 cm");
    } else if (arg == "--pitch" || arg == "--roll" || arg == "--yaw") {
      // The number goes through a local variable first, because the three options share one range
      // check and the target field is chosen only afterwards.
      if (!ParseDouble(value, -90, 90, &number)) return Usage((arg + " takes -90 .. 90 degrees").c_str());
      (arg == "--pitch" ? o->pitch : (arg == "--roll" ? o->roll : o->yaw)) = number;
    } else if (arg == "--ambient" || arg == "--key" || arg == "--fill") {
      if (!ParseDouble(value, 0, 4, &number)) return Usage((arg + " takes 0 .. 4").c_str());
      (arg == "--ambient" ? o->ambient : (arg == "--key" ? o->key : o->fill)) = number;
    } else if (arg == "--background") {
      o->background = value;
    } else if (arg == "--noise") {
      if (!ParseDouble(value, 0, 100, &o->noise)) return Usage("--noise takes 0 .. 100");
    } else if (arg == "--blur") {
      if (!ParseDouble(value, 0, 50, &o->blur)) return Usage("--blur takes 0 .. 50 pixels");
    } else if (arg == "--quality") {
      // A fraction is cut off, so 90.7 becomes 90; the lower limit of 1 keeps the whole number
      // from becoming 0.
      if (!ParseDouble(value, 1, 100, &number)) return Usage("--quality takes 1 .. 100");
      o->quality = static_cast<int>(number);
    } else if (arg == "--model-points") {
      std::string text = value;
      size_t start = 0;
      while (start <= text.size()) {
        // Without a further comma the name runs to the end of the text. For "mouth,nose" the
        // commas are at 5 and, clipped, at 10; start then becomes 11, past the size, and the loop
        // ends. An empty name is looked up like any other.
        const size_t comma = std::min(text.find(',', start), text.size());
        synth::ModelPointList list;
        if (!synth::FindModelPointList(text.substr(start, comma - start), &list)) {
          return Usage("--model-points takes names of model point lists");
        }
        o->modelLists.push_back(list);
        start = comma + 1;
      }
    } else if (arg == "--markers") {
      std::string list = value;
      size_t start = 0;
      while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string id = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty parts are skipped, so "a,,b" gives two markers. The ids are not checked here, as
        // that needs the loaded scene.
        if (!id.empty()) o->markers.push_back(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  // The two sides are equal when both sources are given and also when neither is, so this one test
  // refuses both cases.
  if (o->head.empty() == !o->person) return Usage("give one of --head and --person");
  if (o->out.empty()) return Usage("--out is required");
  if (!o->photo.empty() && !o->threeViews) return Usage("--photo goes with --three-views");
  // The three-view branch of main returns before the code that writes these files, so the request
  // is refused instead of being dropped silently.
  if (o->threeViews && (!o->truth.empty() || !o->guidePoints.empty())) {
    return Usage("--three-views writes no truth and no guide points");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for before anything is parsed, so it is shown with exit code 0 even if the rest
  // of the command line is wrong.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    }
  }
  Options o;
  if (const int code = Parse(argc, argv, &o)) return code;
  double viewYaw = 0;
  bool frontView = false;
  // The view and background names are checked before a head is loaded or built, so a mistake in
  // them ends with code 2 and writes no picture.
  if (!ParseView(o.view, &viewYaw, &frontView)) return Usage("--view takes front, right, left or yaw:DEG");

  synth::RenderSettings settings;
  if (o.background == "flat") {
    settings.background = synth::Background::kFlat;
  } else if (o.background == "gradient") {
    settings.background = synth::Background::kGradient;
  } else if (o.background == "noise") {
    settings.background = synth::Background::kNoise;
  } else if (o.background == "clutter") {
    settings.background = synth::Background::kClutter;
  } else {
    return Usage("--background takes flat, gradient, noise or clutter");
  }
  // Only values that were given replace the defaults of the settings. A given 0 is applied too,
  // which switches that light off.
  if (o.ambient >= 0) settings.ambient = o.ambient;
  if (o.key >= 0) settings.lights[0].intensity = o.key;
  if (o.fill >= 0) settings.lights[1].intensity = o.fill;
  settings.noise = o.noise;
  settings.blur = o.blur;
  settings.seed = o.seed;

  // Both sources end in this scene, and the drawing code below works on it alone. The person is
  // kept beside it because the outline tracing needs it again after rendering.
  synth::HeadScene scene;
  synth::SynthHead person;
  std::string error;
  if (o.person) {
    person = synth::BuildHead(synth::DrawPerson(o.personSeed));
    scene = synth::SceneOfHead(person);
  } else {
    std::vector<uint8_t> bytes;
    // Loading runs only if reading succeeded, and both report through the same error text.
    if (!synth::ReadHeadFileBytes(o.head, &bytes, &error) || !synth::LoadHeadScene(bytes, &scene, &error)) {
      std::fprintf(stderr, "render-head: %s\n", error.c_str());
      return 1;
    }
    if (scene.meshes.empty()) {
      std::fprintf(stderr, "render-head: %s: the head file holds no mesh to draw\n", o.head.c_str());
      return 1;
    }
  }
  // The markers join the scene before the two ways of drawing part, so they show in a single
  // picture and in all three views.
  if (!o.markers.empty() && !synth::AddPointMarkers(&scene, o.markers, 0.12, 0.02, &error)) {
    std::fprintf(stderr, "render-head: %s\n", error.c_str());
    return 1;
  }
  // This branch uses the size, the light and picture settings, the photo and the quality. The
  // camera options (view, focal length, distance, ortho and the angles) have no effect here, as
  // the views frame the head themselves.
  if (o.threeViews) {
    synth::Image picture;
    if (!render_head::RenderThreeViews(scene, o.width, o.height, 10, settings, o.photo, &picture,
                                       &error) ||
        !synth::WriteImageFile(o.out, picture, o.quality, &error)) {
      std::fprintf(stderr, "render-head: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  synth::ViewSpec view;
  // The two yaws add up: --view right with --yaw 10 gives 100 degrees.
  view.yaw = viewYaw + o.yaw;
  view.pitch = o.pitch;
  view.roll = o.roll;
  const synth::Camera camera =
      synth::MakeCamera(o.width, o.height, o.focal, o.distance, o.ortho, view);
  // This one result feeds the image file, the traced outline and the truth, so they all describe
  // the same picture.
  const synth::RenderResult render = synth::Render(scene.meshes, camera, settings);
  // The picture is written first; if a later step fails, the exit code is 1 but the image file is
  // already there.
  if (!synth::WriteImageFile(o.out, render.image, o.quality, &error)) {
    std::fprintf(stderr, "render-head: %s\n", error.c_str());
    return 1;
  }
  // A front picture of a synthetic person: the lower face outline as the
  // picture draws it.
  synth::PicturePositions traced;
  // Stays empty for a head file or a side view. It is still passed on below, so the truth and the
  // guide points must be made after this line.
  if (o.person && frontView) synth::TraceFrontOutline(person, camera, render, &traced);
  if (!o.truth.empty()) {
    const std::string json = synth::TruthJson(scene, camera, render, o.view, o.modelLists, &traced);
    if (!synth::WriteFileBytes(o.truth, std::vector<uint8_t>(json.begin(), json.end()), &error)) {
      std::fprintf(stderr, "render-head: %s\n", error.c_str());
      return 1;
    }
  }
  if (!o.guidePoints.empty()) {
    std::vector<synth::GuidePointLine> lines;
    // The kind of guide points follows --view alone; a turn given with --yaw does not change it.
    const synth::GuideView guideView = frontView ? synth::GuideView::kFront : synth::GuideView::kSide;
    // The side is told by the sign of the summed yaw: --view left with --yaw 10 gives -80, so the
    // flag is false. The noise uses the same seed as the render settings.
    if (!synth::GuidePoints(scene, camera, guideView, view.yaw > 0, o.guideNoise, o.seed, &lines, &error,
                            &traced)) {
      std::fprintf(stderr, "render-head: %s\n", error.c_str());
      return 1;
    }
    // The second argument is a title that records the kind of points, the image name and its size
    // in pixels.
    const std::string text = synth::GuidePointsText(
        lines, std::string(frontView ? "Front" : "Side") + " guide points of " + o.out + " (" +
                   std::to_string(o.width) + " x " + std::to_string(o.height) + " pixels)");
    if (!synth::WriteFileBytes(o.guidePoints, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
      std::fprintf(stderr, "render-head: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
