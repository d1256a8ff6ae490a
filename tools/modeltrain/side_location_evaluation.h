// Measures automatic side location on rendered right profiles: step B
// (the seven guide points found on the photo alone) against the rendered
// truth, step D (the full analysis) run from step B's points, and both
// steps on pictures without a face, which one of them must refuse.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "job/job_resources.h"
#include "modeltrain/side_picture.h"

namespace modeltrain {

// The data files of a folder by data code ("90012" -> its path), read from
// the folder's qvid2qvhname.txt. False with a message when the list cannot
// be read.
bool ReadDataCodes(const std::string& dir, std::map<std::string, std::string>* files,
                   std::string* error);

// Sets the job resources of an automatic side analysis from the folder's
// files: "90012" side model, "90005" examples, "90015"-"90018" jet models
// and profile locator data. Every code found is set; false with a message
// naming the codes that are missing.
bool AutomaticSideResources(const std::map<std::string, std::string>& files,
                            JobResources* resources, std::string* error);

struct StepBOutcome {
  int code = 0;             // of step B (0: it found the points)
  double worstError = -1;   // largest distance of the seven points / D_s
  int stepDCode = -1;       // of step D from step B's points (-1: not run)
  float score = 0.0f;       // step B's search score
};

// Step B on the picture's photo, and with `stepD` step D after it. D_s is
// |"S8  " - "FB  "| in the photo.
StepBOutcome RunStepB(const SidePicture& picture, JobResources& resources, bool stepD);
// The same on any right profile photo with the positions of its named
// points (those of the seven guide points at least).
StepBOutcome RunStepBOnPhoto(const QV_Bitmap& photo, const PicturePoints& truth,
                             JobResources& resources, bool stepD);

// Step B's jet-model search alone, from one proposal made of the truth
// (the midpoint of "S8  " and "FB  " and their distance, on a vertical
// line) with a locator without data, so that the second locator pass
// scores every candidate alike: the code and the worst of the seven
// points / D_s. Reads "90015" and "90018" of the resources.
StepBOutcome RunStepBFromTruth(const SidePicture& picture, JobResources& resources);

// Step D alone on the picture's photo, from the seven true guide points
// and a given profile search score: its code.
int RunStepDFromTruth(const SidePicture& picture, JobResources& resources, float score);

// Step B on a 480 x 600 picture of the background alone (every second one
// cluttered, the others noisy) and, when it keeps a profile, step D from
// its points: their codes and step B's score.
StepBOutcome RunStepsWithoutFace(uint64_t seed, JobResources& resources);

}  // namespace modeltrain
