/*
 * Turns a person's photos and guide points into one library call and copies the head it returns
 * into the outcome. The two mode predicates decide which photo fields RunJob fills and which entry
 * point it calls. The photo record points into the person's JPEG buffers, so these must stay
 * unchanged until the call returns.
 */
#include "job_modes.h"

#include <cstring>

#include "cpu_clock.h"
#include "qvzep.h"
#include "serialized_job.h"

namespace qvzep_eval {
namespace {

// Lines past the capacity are dropped; with fewer lines, the remaining entries keep what
// QVZEP_InitPhotos left there.
void CopyGuides(const std::vector<synth::GuidePointLine>& lines, GuidePoint* out, size_t capacity) {
  for (size_t i = 0; i < lines.size() && i < capacity; ++i) {
    out[i].code = lines[i].code;
    out[i].x = lines[i].x;
    out[i].y = lines[i].y;
  }
}

}  // namespace

const char* ModeName(JobMode mode) {
  switch (mode) {
    case JobMode::kGuidedFront:
      return "guided front";
    case JobMode::kGuidedFrontSide:
      return "guided front + side";
    case JobMode::kAutoFront:
      return "automatic front";
    case JobMode::kAutoFrontSide:
      return "automatic front + side";
  }
  return "?";
}

const char* ModeKey(JobMode mode) {
  // Indexed by the enum's value, so the order must match JobMode: kAutoFront is 2 and gives
  // "auto-front".
  const char* const keys[] = {"guided-front", "guided-front-side", "auto-front", "auto-front-side"};
  return keys[static_cast<int>(mode)];
}

bool Guided(JobMode mode) { return mode == JobMode::kGuidedFront || mode == JobMode::kGuidedFrontSide; }
bool WithSide(JobMode mode) {
  return mode == JobMode::kGuidedFrontSide || mode == JobMode::kAutoFrontSide;
}

JobOutcome RunJob(const EvalPerson& person, JobMode mode, const std::string& data) {
  InputPhotos photos;
  UserPrefs prefs;
  QVZEP_InitPhotos(&photos);
  QVZEP_InitUserPrefs(&prefs);
  photos.frontData = person.front.jpeg.data();
  photos.frontSize = static_cast<uint32_t>(person.front.jpeg.size());
  photos.frontKind = ZEP_PHOTO_JPEG;
  if (Guided(mode)) CopyGuides(person.front.guides, photos.frontPoints, ZEP_FRONT_POINT_COUNT);
  if (WithSide(mode)) {
    photos.sideData = person.side.jpeg.data();
    photos.sideSize = static_cast<uint32_t>(person.side.jpeg.size());
    photos.sideKind = ZEP_PHOTO_JPEG;
    if (Guided(mode)) CopyGuides(person.side.guides, photos.sidePoints, ZEP_SIDE_POINT_COUNT);
  }
  JobOutcome outcome;
  void* head = nullptr;
  int length = 0;
  if (Guided(mode)) {
    const double start = ProcessSeconds();
    outcome.result = QVZEP(&photos, &prefs, &head, &length, data.c_str());
    outcome.seconds = ProcessSeconds() - start;
  } else {
    // Serialized before the clock starts, so that the seconds cover the library call alone, as in
    // the guided branch.
    const std::vector<uint8_t> job = SerializeJob(photos, prefs);
    const double start = ProcessSeconds();
    outcome.result = QVZEP_with_kob(job.data(), static_cast<uint32_t>(job.size()), &head,
                                    &length, 0, 0, data.c_str());
    outcome.seconds = ProcessSeconds() - start;
  }
  // The bytes are copied out before QVZEP_Free gets the buffer; a failed job leaves the outcome's
  // head empty.
  if (outcome.result == ZEP_RESULT_OK && head != nullptr && length > 0) {
    const uint8_t* bytes = static_cast<const uint8_t*>(head);
    outcome.head.assign(bytes, bytes + length);
  }
  QVZEP_Free(head);
  return outcome;
}

}  // namespace qvzep_eval
