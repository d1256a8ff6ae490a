// face-realism [--count N] [--first SEED] [--cascades DIR] [--size WxH]
//              [--profile-yaw DEG] [--scale-factor F] [--save-misses DIR]
//              [--save-found DIR] [--breakdown FILE]
//              [--ambient A] [--key I] [--fill I] [--key-direction X,Y,Z]
//              [--background-grey G] [--equalise 0|1]
// face-realism --photo FILE [--photo FILE ...] [--cascades DIR]
//              [--scale-factor F] [--equalise 0|1]
//
// Renders N synthetic persons of the evaluation seeds (from SEED on, by
// default the first evaluation seed) in front and in right profile, with
// varied backgrounds, and counts in how many pictures OpenCV's Haar
// cascades find a face: the frontal cascade on the front pictures, the
// profile cascade on the profiles and on their mirror images (the cascade
// knows one facing; the grey picture as it is, 3 neighbours, the scale
// step of --scale-factor, 1.1 by default). Prints both rates and the
// profile rate by kind of background (the profile cascade leans on the
// face's outline against it); exits with 0 when the two rates reach 90 %
// and 70 %, else 1 (2 for a wrong command line or missing cascades). The
// lighting options replace the renderer's default light (ambient, key and
// fill intensities, the key light's direction in camera coordinates as the
// renderer takes it), to see how the rates follow the light.
//
// --background-grey paints every picture's background grey (its colours G
// and 0.8 G, 0 .. 1; the kinds as drawn, a cluttered one's boxes and discs
// in their own colours over it), to see how the profile rate follows the
// face's brightness against the background: the profile cascade finds one
// of these heads that is darker than the background around it far more
// often than one that is lighter.
//
// --equalise 1 hands the cascades the picture's histogram-equalised copy,
// as the rates were measured until a real photograph showed what that
// does: the equalisation is over the whole picture, so the face's grey
// levels follow the background. A real profile photograph with its sky
// painted in 40 colours drawn like the backgrounds here was found on 8
// with it and on all 40 without it (--photo); the renders' rates hardly
// move.
//
// --photo runs the same two cascades, with the same settings, on
// photographs instead of renders and prints for each whether each cascade
// finds a face and where (the profile cascade on the photo and on its
// mirror image), so that what the synthetic rates show can be checked
// against real faces.
//
// --save-misses and --save-found write the pictures the cascades miss or
// find into DIR (front-SEED.png, side-SEED.png). --breakdown prints the
// profile rate by the persons' attributes (hair style, tones and contrasts
// of skin, hair and brows, background, each shape parameter by thirds:
// which persons the profile cascade misses) and writes one line per
// profile picture with its attributes and hit into FILE.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hit_breakdown.h"
#include "picture_attributes.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/image_io.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_random.h"

namespace {

// The grey picture the cascades are handed.
cv::Mat Grey(const cv::Mat& colour, int conversion, bool equalise) {
  cv::Mat grey;
  cv::cvtColor(colour, grey, conversion);
  if (equalise) cv::equalizeHist(grey, grey);
  return grey;
}

cv::Mat Grey(const synth::Image& image, bool equalise) {
  const cv::Mat rgb(image.height, image.width, CV_8UC3, const_cast<uint8_t*>(image.rgb.data()));
  return Grey(rgb, cv::COLOR_RGB2GRAY, equalise);
}

std::vector<cv::Rect> Detect(cv::CascadeClassifier& cascade, const cv::Mat& grey, int minSize,
                             double scaleFactor) {
  std::vector<cv::Rect> faces;
  cascade.detectMultiScale(grey, faces, scaleFactor, 3, 0, cv::Size(minSize, minSize));
  return faces;
}

bool Finds(cv::CascadeClassifier& cascade, const cv::Mat& grey, int minSize, double scaleFactor) {
  return !Detect(cascade, grey, minSize, scaleFactor).empty();
}

// The faces the profile cascade finds in the picture's mirror image (it
// knows one facing), in the picture's own coordinates.
std::vector<cv::Rect> DetectMirrored(cv::CascadeClassifier& profile, const cv::Mat& grey, int minSize,
                                     double scaleFactor) {
  cv::Mat mirrored;
  cv::flip(grey, mirrored, 1);
  std::vector<cv::Rect> faces = Detect(profile, mirrored, minSize, scaleFactor);
  for (cv::Rect& r : faces) r.x = grey.cols - r.x - r.width;
  return faces;
}

void PrintFaces(const char* label, const std::vector<cv::Rect>& faces) {
  std::printf(" %s %zu", label, faces.size());
  for (const cv::Rect& r : faces) std::printf(" [%d,%d %dx%d]", r.x, r.y, r.width, r.height);
}

// The cascades on photographs, as on the renders: the face at least a sixth
// of the picture's width, 3 neighbours. Faces the profile cascade finds in
// the mirror image are given in the photo's own coordinates. 2 when a
// photo cannot be read.
int MeasurePhotos(const std::vector<std::string>& photos, cv::CascadeClassifier& frontal,
                  cv::CascadeClassifier& profile, double scaleFactor, bool equalise) {
  for (const std::string& path : photos) {
    const cv::Mat colour = cv::imread(path, cv::IMREAD_COLOR);
    if (colour.empty()) {
      std::fprintf(stderr, "face-realism: cannot read %s\n", path.c_str());
      return 2;
    }
    const cv::Mat grey = Grey(colour, cv::COLOR_BGR2GRAY, equalise);
    const int minSize = grey.cols / 6;
    std::printf("%s:", path.c_str());
    PrintFaces("front", Detect(frontal, grey, minSize, scaleFactor));
    PrintFaces("profile", Detect(profile, grey, minSize, scaleFactor));
    PrintFaces("profile-mirrored", DetectMirrored(profile, grey, minSize, scaleFactor));
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200;
  uint64_t first = synth::kFirstEvaluationSeed;
  std::string cascades = "/usr/share/opencv4/haarcascades";
  std::string saveDir;
  std::string foundDir;
  std::string breakdownFile;
  double profileYaw = 90.0;
  double scaleFactor = 1.1;
  int width = 300;
  int height = 400;
  synth::RenderSettings lighting;
  double backgroundGrey = -1.0;  // the drawn colours
  bool equalise = false;
  std::vector<std::string> photos;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--count") {
      count = std::atoi(argv[i + 1]);
    } else if (arg == "--first") {
      first = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (arg == "--cascades") {
      cascades = argv[i + 1];
    } else if (arg == "--scale-factor") {
      scaleFactor = std::atof(argv[i + 1]);
      if (!(scaleFactor > 1.001 && scaleFactor < 2.0)) {
        std::fprintf(stderr, "face-realism: --scale-factor takes 1.001 .. 2\n");
        return 2;
      }
    } else if (arg == "--ambient" || arg == "--key" || arg == "--fill") {
      const double value = std::atof(argv[i + 1]);
      if (!(value >= 0.0 && value <= 2.0)) {
        std::fprintf(stderr, "face-realism: %s takes 0 .. 2\n", arg.c_str());
        return 2;
      }
      (arg == "--ambient" ? lighting.ambient
                          : lighting.lights[arg == "--key" ? 0 : 1].intensity) = value;
    } else if (arg == "--key-direction") {
      synth::Vec3& d = lighting.lights[0].direction;
      if (std::sscanf(argv[i + 1], "%lf,%lf,%lf", &d.x, &d.y, &d.z) != 3 || synth::Length(d) < 1e-6) {
        std::fprintf(stderr, "face-realism: --key-direction takes X,Y,Z (not all 0)\n");
        return 2;
      }
    } else if (arg == "--background-grey") {
      backgroundGrey = std::atof(argv[i + 1]);
      if (!(backgroundGrey >= 0.0 && backgroundGrey <= 1.0)) {
        std::fprintf(stderr, "face-realism: --background-grey takes 0 .. 1\n");
        return 2;
      }
    } else if (arg == "--equalise") {
      const std::string value = argv[i + 1];
      if (value != "0" && value != "1") {
        std::fprintf(stderr, "face-realism: --equalise takes 0 or 1\n");
        return 2;
      }
      equalise = value == "1";
    } else if (arg == "--photo") {
      photos.push_back(argv[i + 1]);
    } else if (arg == "--profile-yaw") {
      profileYaw = std::atof(argv[i + 1]);
    } else if (arg == "--save-misses") {
      saveDir = argv[i + 1];
    } else if (arg == "--save-found") {
      foundDir = argv[i + 1];
    } else if (arg == "--breakdown") {
      breakdownFile = argv[i + 1];
    } else if (arg == "--size") {
      if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2 || width < 64 || height < 64) {
        std::fprintf(stderr, "face-realism: --size takes WxH\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "face-realism: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (argc % 2 == 0 || count <= 0) {
    std::fprintf(stderr, "usage: face-realism [--count N] [--first SEED] [--cascades DIR] [--size WxH]\n"
                 "  [--profile-yaw DEG] [--scale-factor F] [--save-misses DIR]\n"
                 "  [--save-found DIR] [--breakdown FILE]\n"
                 "  [--ambient A] [--key I] [--fill I] [--key-direction X,Y,Z]\n"
                 "  [--background-grey G] [--equalise 0|1]\n"
                 "       face-realism --photo FILE [--photo FILE ...] [--cascades DIR]\n"
                 "  [--scale-factor F] [--equalise 0|1]\n");
    return 2;
  }
  cv::CascadeClassifier frontal;
  cv::CascadeClassifier profile;
  if (!frontal.load(cascades + "/haarcascade_frontalface_default.xml") ||
      !profile.load(cascades + "/haarcascade_profileface.xml")) {
    std::fprintf(stderr, "face-realism: cannot load the cascades from %s\n", cascades.c_str());
    return 2;
  }
  if (!photos.empty()) return MeasurePhotos(photos, frontal, profile, scaleFactor, equalise);
  const double focal = 1250.0 * width / 600.0;
  int frontFound = 0;
  int profileFound = 0;
  int byBackground[synth::kBackgroundKinds][2] = {};  // profiles found, pictures
  realism::HitBreakdown breakdown;
  for (int i = 0; i < count; ++i) {
    const uint64_t seed = first + static_cast<uint64_t>(i);
    synth::Random random(seed ^ 0x5A5A5A5Aull);
    synth::HeadOptions options;
    options.textureSize = 512;
    const synth::Person person = synth::DrawPerson(seed);
    const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(person, options));
    synth::RenderSettings settings = lighting;
    settings.background = static_cast<synth::Background>(random.Below(synth::kBackgroundKinds));
    settings.backgroundColour = {random.Range(0.2, 0.95), random.Range(0.2, 0.95), random.Range(0.2, 0.95)};
    settings.backgroundColour2 = {random.Range(0.1, 0.9), random.Range(0.1, 0.9), random.Range(0.1, 0.9)};
    settings.noise = random.Range(0.0, 4.0);
    if (backgroundGrey >= 0.0) {
      settings.backgroundColour = {backgroundGrey, backgroundGrey, backgroundGrey};
      settings.backgroundColour2 = synth::Scale(settings.backgroundColour, 0.8);
    }
    settings.seed = seed;
    synth::ViewSpec view;
    view.yaw = random.Range(-5.0, 5.0);
    view.pitch = random.Range(-5.0, 5.0);
    view.roll = random.Range(-5.0, 5.0);
    const synth::Camera front = synth::MakeCamera(width, height, focal, 60.0, false, view);
    const synth::RenderResult frontRender = synth::Render(scene.meshes, front, settings);
    const bool frontHit = Finds(frontal, Grey(frontRender.image, equalise), width / 6, scaleFactor);
    frontFound += frontHit ? 1 : 0;
    view.yaw = profileYaw + random.Range(-5.0, 5.0);
    const synth::Camera side = synth::MakeCamera(width, height, focal, 60.0, false, view);
    const synth::RenderResult sideRender = synth::Render(scene.meshes, side, settings);
    const cv::Mat grey = Grey(sideRender.image, equalise);
    const bool sideHit = Finds(profile, grey, width / 6, scaleFactor) ||
                         !DetectMirrored(profile, grey, width / 6, scaleFactor).empty();
    profileFound += sideHit ? 1 : 0;
    int* kind = byBackground[static_cast<int>(settings.background)];
    kind[0] += sideHit ? 1 : 0;
    kind[1] += 1;
    breakdown.Add(seed, realism::PictureAttributes(person, settings, view.yaw), sideHit);
    std::string error;
    const std::string& frontDir = frontHit ? foundDir : saveDir;
    const std::string& sideDir = sideHit ? foundDir : saveDir;
    if (!frontDir.empty()) {
      synth::WriteImageFile(frontDir + "/front-" + std::to_string(seed) + ".png", frontRender.image, 90, &error);
    }
    if (!sideDir.empty()) {
      synth::WriteImageFile(sideDir + "/side-" + std::to_string(seed) + ".png", sideRender.image, 90, &error);
    }
  }
  const double frontRate = 100.0 * frontFound / count;
  const double profileRate = 100.0 * profileFound / count;
  std::printf("front: %d of %d (%.1f %%), right profile: %d of %d (%.1f %%)\n", frontFound, count,
              frontRate, profileFound, count, profileRate);
  std::printf("right profile by background:");
  for (int k = 0; k < synth::kBackgroundKinds; ++k) {
    std::printf(" %s %d of %d", synth::kBackgroundNames[k], byBackground[k][0], byBackground[k][1]);
  }
  std::printf("\n");
  if (!breakdownFile.empty()) {
    std::printf("right profile by the person's and the picture's attributes (widest spread first):\n");
    breakdown.PrintTable(stdout);
    std::FILE* rows = std::fopen(breakdownFile.c_str(), "w");
    if (rows == nullptr) {
      std::fprintf(stderr, "face-realism: cannot write %s\n", breakdownFile.c_str());
      return 2;
    }
    breakdown.WriteRows(rows);
    std::fclose(rows);
  }
  return frontRate >= 90.0 && profileRate >= 70.0 ? 0 : 1;
}
