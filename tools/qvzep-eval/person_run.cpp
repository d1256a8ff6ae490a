/*
 * Draws one synthetic person and runs it through each configured job mode, turning every job into
 * a record of errors, times and measures. The capture object carries what the stages saw out of
 * RunJob, so it is cleared before a job and read before a rerun can add to it. A job that ends
 * badly still gives a record; only drawing the person or writing a kept file can stop the run.
 */
#include "person_run.h"

#include <cstdio>

#include "head_measures.h"
#include "point_offsets.h"
#include "qvzep.h"
#include "synthhead/image_io.h"

namespace qvzep_eval {

namespace {

// The part of a guided front + side job outside the timed stages.
const char kOtherStageSeconds[] = "other (photos, templates, head file)";

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  return synth::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

// Guide points as qvzep-run reads them: "code x y" per line.
std::string PointsText(const std::vector<synth::GuidePointLine>& points) {
  std::string text;
  for (const auto& p : points) {
    text += std::to_string(p.code) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  }
  return text;
}

// What the jobs of the person read: its photos and guide points.
bool KeepPhotos(const EvalPerson& person, const std::string& stem, std::string* error) {
  return synth::WriteFileBytes(stem + "-front.jpg", person.front.jpeg, error) &&
         synth::WriteFileBytes(stem + "-side.jpg", person.side.jpeg, error) &&
         WriteText(stem + ".front-points", PointsText(person.front.guides), error) &&
         WriteText(stem + ".side-points", PointsText(person.side.guides), error);
}

}  // namespace

// The run is reset first. When a file write fails inside the loop, it is left with the records of
// the modes finished before, and possibly the stage times of the current one.
bool RunPerson(uint64_t seed, const PersonSettings& settings, TimedStages& capture, PersonRun* run,
               std::string* error) {
  *run = PersonRun();
  EvalPerson person;
  if (!MakePerson(seed, settings.photo, &person, error)) return false;
  const std::string stem = settings.out + "/heads/" + std::to_string(person.seed);
  if (settings.keepHeads && !KeepPhotos(person, stem, error)) return false;
  for (JobMode mode : settings.modes) {
    // Stage times add up and the first failing stage sticks, so without this a job would inherit
    // both from the one before.
    capture.Clear();
    const JobOutcome outcome = RunJob(person, mode, settings.data);
    JobRecord record;
    record.frontPointError = FrontPointError(capture.front, person);
    record.sideProfileError =
        SideProfileError(capture.side, capture.sideWidth, capture.sideHeight, person);
    if (mode == JobMode::kGuidedFrontSide) {
      double staged = 0;
      // The map yields the stages in order of name. The remainder follows them: a job of 5.0 s
      // with stages of 1.5 and 3.0 s leaves 0.5 s.
      for (const auto& stage : capture.seconds) {
        run->stageSeconds.push_back(stage);
        staged += stage.second;
      }
      run->stageSeconds.push_back({kOtherStageSeconds, outcome.seconds - staged});
    }
    record.endedBy = capture.endedBy;
    record.endCode = capture.endCode;
    record.seed = person.seed;
    record.mode = mode;
    record.result = outcome.result;
    record.seconds = outcome.seconds;
    synth::Image comparison, asTextured;
    // Without a head the measures keep their defaults.
    if (outcome.result == ZEP_RESULT_OK) {
      record.measures = MeasureHead(outcome.head, person, settings.keepHeads ? &comparison : nullptr,
                                    capture.frontTexture.get(),
                                    settings.keepHeads ? &asTextured : nullptr);
    }
    // This stays below the reads of capture, because the second job runs through the same stages.
    // After one mismatch the short circuit skips the reruns of later modes.
    if (settings.checkReruns && Guided(mode)) {
      run->identicalReruns =
          run->identicalReruns && RunJob(person, mode, settings.data).head == outcome.head;
    }
    const std::string headStem = stem + "-" + ModeKey(mode);
    // An image of width 0 was not drawn by MeasureHead and gets no file.
    if (settings.keepHeads && outcome.result == ZEP_RESULT_OK &&
        (!synth::WriteFileBytes(headStem + ".qvh", outcome.head, error) ||
         (comparison.width > 0 && !synth::WriteImageFile(headStem + "-compare.png", comparison, 0, error)) ||
         (asTextured.width > 0 &&
          !synth::WriteImageFile(headStem + "-as-textured.png", asTextured, 0, error)))) {
      return false;
    }
    char line[160];
    std::snprintf(line, sizeof line, "person %llu, %s: result %d, %.2f s\n",
                  static_cast<unsigned long long>(person.seed), ModeName(mode), outcome.result,
                  outcome.seconds);
    run->log += line;
    run->records.push_back(std::move(record));
  }
  return true;
}

}  // namespace qvzep_eval
