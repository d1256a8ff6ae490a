// qvzep-eval: whole jobs through the library's public interface on
// synthetic persons, measured against their truth.
//
//   qvzep-eval --data PATH --out DIR [--persons N] [--first-seed S]
//              [--size WxH] [--modes LIST] [--keep-heads] [--orthographic]
//              [--distance CM] [--workers N]
//   qvzep-eval --data PATH --soak JOBS [--first-seed S] [--size WxH]
//
// For each of N persons (default 10; seeds S, S + 1, ..., default 3000000,
// apart from the training seeds below 1000000 and the other evaluations'
// from 1000000) a front photo and a right profile are drawn (light,
// background, JPEG quality 70-95 and face size vary with the seed) with
// their guide points placed as a user would ("FR3"/"FL3" on the cheek edge
// the photo shows) and moved by pixel noise (within +-2 px), and four jobs
// run: guided front, guided front + side (through QVZEP), automatic front,
// automatic front + side (a serialized job record through QVZEP_with_kob,
// as a host that leaves the guide points to the library sends it). Each head is read back and compared with the person: the
// 3D RMS of its "MOFP" points after a 7-parameter similarity (front + side)
// or their x/y RMS after an in-plane similarity (front only), in units of
// the FT-FB height; the PSNR of the head re-rendered through the true front
// camera in the face region (also where the head covers it, and with the
// head aligned by a 3D affine map instead, which takes its proportions
// out of the figure); the PSNR of the head drawn at the places of the
// front photo from which the job took its texture (the job's own front
// camera and texture warp, where the drawn head covers the face region:
// front_psnr_as_textured_db, what the texturing keeps of the photo with
// the shape, the cameras and the outline taken out; texture_view.h);
// magenta texels; non-finite values. The
// front and side analyses' points are taken as the job's analyses hand them
// on (the stages' registry), and their mean error per photo is measured in
// units of the outer-eye-corner distance D (the front's 190-point shape)
// and of D_s = |S8 - FB| (the profile's DN1-DN47; the automatic side
// analysis's points are moved out of its padded photo first, and their
// median over the automatic front + side jobs is reported apart as
// auto_side_dn_median_Ds); the same registry times
// each stage of the guided front + side jobs. The first
// person's guided jobs run twice and must write the same bytes (head files
// carry a fixed creation time, see fixed_clock.cpp).
//
// --modes runs only the listed kinds of job (comma-separated: guided-front,
// guided-front-side, auto-front, auto-front-side; default all four).
//
// --orthographic takes the photos with scaled orthographic cameras of the
// pinholes' scale at the head (60 cm away) instead of the pinholes: what
// the reconstruction's own cameras assume, so that the share of an error
// that the photos' perspective causes can be told from the rest.
//
// --distance CM (default 60, 30 .. 1000; not with --orthographic) takes
// the photos from that far with a lens as much longer, so that the faces
// keep their size: how the figures depend on the perspective of the photos
// (a portrait from arm's length against one from across a room).
//
// Writes DIR/jobs.json (one record per job), DIR/summary.json,
// DIR/summary.md and DIR/points.md (per kind of job, how much wider,
// taller and deeper than the truth the heads are, and every compared
// "MOFP" point, the worst first, with the direction in which it misses:
// the mouth and chin rows are there even when the ears fill the top), and with
// --keep-heads DIR/heads/SEED-MODE.qvh, SEED-MODE-compare.png (the front
// photo, the head drawn through the true front camera, their difference in
// the PSNR region), SEED-MODE-as-textured.png (the same with the head
// drawn where its texture came from) and what the jobs read:
// DIR/heads/SEED-front.jpg,
// SEED-side.jpg and their guide points SEED.front-points, SEED.side-points
// (as qvzep-run reads them).
//
// Timings are processor seconds (one core, whatever else runs).
//
// --workers N runs up to N persons at once, each in a process of its own
// (default 1: all in this one); the files written are the same whatever N
// is (their timings aside), the persons reported in the order of seeds.
//
// --soak runs JOBS guided front jobs of one person in this process and
// fails when the resident size grows more than 2 MB after job 10 or a file
// stays open.
//
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "eval_person.h"
#include "job_endings.h"
#include "job_modes.h"
#include "person_run.h"
#include "point_offsets.h"
#include "qvzep.h"
#include "soak.h"
#include "stage_timing.h"
#include "summary.h"
#include "synthhead/image_io.h"
#include "synthhead/synth_random.h"
#include "worker_processes.h"

namespace {

using namespace qvzep_eval;

struct Options {
  std::string data;
  std::string out;
  int persons = 10;
  uint64_t firstSeed = kFirstPersonSeed;
  PhotoSettings photo;
  bool keepHeads = false;
  std::vector<JobMode> modes{std::begin(kAllModes), std::end(kAllModes)};
  int soak = 0;
  int workers = 1;
};

int Usage(const char* message) {
  std::fprintf(stderr,
               "qvzep-eval: %s\nusage: qvzep-eval --data PATH --out DIR [--persons N] "
               "[--first-seed S] [--size WxH] [--modes LIST] [--keep-heads] [--orthographic]\n"
               "                  [--distance CM] [--workers N]\n"
               "       qvzep-eval --data PATH --soak JOBS [--first-seed S] [--size WxH]\n",
               message);
  return 2;
}

bool ParseCount(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<long>(v);
  return true;
}

bool ParseModes(const std::string& text, std::vector<JobMode>* modes);

int Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keep-heads") {
      o->keepHeads = true;
      continue;
    }
    if (arg == "--orthographic") {
      o->photo.orthographic = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("option " + arg + " needs a value").c_str());
    const char* value = argv[++i];
    long number = 0;
    if (arg == "--data") {
      o->data = value;
    } else if (arg == "--out") {
      o->out = value;
    } else if (arg == "--persons") {
      if (!ParseCount(value, 1, 10000, &number)) return Usage("--persons takes 1 .. 10000");
      o->persons = static_cast<int>(number);
    } else if (arg == "--modes") {
      if (!ParseModes(value, &o->modes)) {
        return Usage("--modes takes a list of guided-front, guided-front-side, auto-front, "
                     "auto-front-side, separated by commas");
      }
    } else if (arg == "--workers") {
      if (!ParseCount(value, 1, 256, &number)) return Usage("--workers takes 1 .. 256");
      o->workers = static_cast<int>(number);
    } else if (arg == "--soak") {
      if (!ParseCount(value, 1, 1000000, &number)) return Usage("--soak takes 1 .. 1000000 jobs");
      o->soak = static_cast<int>(number);
    } else if (arg == "--first-seed") {
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(value, &end, 10);
      if (*value == '-' || end == value || *end != '\0' || seed < synth::kFirstEvaluationSeed) {
        return Usage("--first-seed takes an evaluation seed (1000000 or more)");
      }
      o->firstSeed = seed;
    } else if (arg == "--distance") {
      if (!ParseCount(value, 30, 1000, &number)) return Usage("--distance takes 30 .. 1000 cm");
      o->photo.distance = static_cast<double>(number);
    } else if (arg == "--size") {
      int w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 ||
          h > 8192) {
        return Usage("--size takes WxH, 64 .. 8192 each");
      }
      o->photo.width = w;
      o->photo.height = h;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (o->data.empty()) return Usage("--data is required");
  if (o->photo.orthographic && o->photo.distance != kDefaultPhotoDistance) {
    return Usage("--orthographic photos have no distance: leave out --distance");
  }
  if (o->soak == 0 && o->out.empty()) return Usage("--out is required");
  return 0;
}

// A directory is named with its trailing separator, as the library expects.
std::string DataLocation(std::string path) {
  struct stat info;
  if (path.back() != '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) path += '/';
  return path;
}

bool Write(const std::string& path, const std::string& text) {
  std::string error;
  if (synth::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()), &error)) return true;
  std::fprintf(stderr, "qvzep-eval: %s\n", error.c_str());
  return false;
}

// A comma-separated list of mode keys (job_modes.h); false on an unknown
// key, a repeat or an empty list.
bool ParseModes(const std::string& text, std::vector<JobMode>* modes) {
  modes->clear();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string key = text.substr(start, end - start);
    bool known = false;
    for (JobMode mode : kAllModes) {
      if (key != ModeKey(mode)) continue;
      for (JobMode chosen : *modes) {
        if (chosen == mode) return false;
      }
      modes->push_back(mode);
      known = true;
    }
    if (!known) return false;
    start = end + 1;
  }
  return !modes->empty();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage("help");
      return 0;
    }
  }
  Options o;
  if (const int code = Parse(argc, argv, &o)) return code;
  const std::string data = DataLocation(o.data);
  if (QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0) != 0) {
    std::fprintf(stderr, "qvzep-eval: the library is not ready\n");
    return 1;
  }
  std::string error;
  if (o.soak > 0) {
    EvalPerson person;
    if (!MakePerson(o.firstSeed, o.photo, &person, &error)) {
      std::fprintf(stderr, "qvzep-eval: %s\n", error.c_str());
      return 1;
    }
    return Soak(person, data, o.soak);
  }
  mkdir(o.out.c_str(), 0777);
  if (o.keepHeads) mkdir((o.out + "/heads").c_str(), 0777);

  TimedStages capture;
  SetPipelineStages(&capture);
  PersonSettings settings;
  settings.data = data;
  settings.out = o.out;
  settings.photo = o.photo;
  settings.modes = o.modes;
  settings.keepHeads = o.keepHeads;
  // The first person's guided jobs run twice and must write the same bytes.
  const auto runPerson = [&](int p, PersonRun* run, std::string* message) {
    PersonSettings own = settings;
    own.checkReruns = p == 0;
    return RunPerson(o.firstSeed + static_cast<uint64_t>(p), own, capture, run, message);
  };
  std::vector<JobRecord> records;
  std::vector<double> frontErrors, sideErrors, autoSideErrors;
  std::map<std::string, std::vector<double>> stageSeconds;  // guided front + side jobs
  PointOffsetTable offsets;
  bool identical = true;
  const auto gather = [&](PersonRun& run) {
    for (JobRecord& record : run.records) {
      if (record.mode == JobMode::kGuidedFront && record.frontPointError >= 0) {
        frontErrors.push_back(record.frontPointError);
      }
      if (record.mode == JobMode::kGuidedFrontSide && record.sideProfileError >= 0) {
        sideErrors.push_back(record.sideProfileError);
      }
      if (record.mode == JobMode::kAutoFrontSide && record.sideProfileError >= 0) {
        autoSideErrors.push_back(record.sideProfileError);
      }
      if (record.result == ZEP_RESULT_OK) offsets.Add(ModeName(record.mode), record.measures.offsets);
      record.measures.offsets.clear();
      records.push_back(std::move(record));
    }
    for (const auto& stage : run.stageSeconds) stageSeconds[stage.first].push_back(stage.second);
    identical = identical && run.identicalReruns;
    std::fputs(run.log.c_str(), stdout);
    std::fflush(stdout);
  };
  if (o.workers == 1) {
    for (int p = 0; p < o.persons; ++p) {
      PersonRun run;
      if (!runPerson(p, &run, &error)) {
        std::fprintf(stderr, "qvzep-eval: %s\n", error.c_str());
        return 1;
      }
      gather(run);
    }
  } else {
    const auto work = [&](int p, std::vector<uint8_t>* bytes, std::string* message) {
      PersonRun run;
      if (!runPerson(p, &run, message)) return false;
      *bytes = PersonRunBytes(run);
      return true;
    };
    const auto take = [&](int p, const std::vector<uint8_t>& bytes, std::string* message) {
      PersonRun run;
      if (!ReadPersonRun(bytes, &run)) {
        *message = "person " + std::to_string(o.firstSeed + static_cast<uint64_t>(p)) +
                   ": its worker's result is not whole";
        return false;
      }
      gather(run);
      return true;
    };
    if (!RunInWorkers(o.persons, o.workers, o.out, work, take, &error)) {
      std::fprintf(stderr, "qvzep-eval: %s\n", error.c_str());
      return 1;
    }
  }
  SetPipelineStages(nullptr);
  std::map<std::string, double> analysed;
  if (!frontErrors.empty()) analysed["front_points_median_D"] = Median(frontErrors);
  if (!sideErrors.empty()) analysed["side_dn_median_Ds"] = Median(sideErrors);
  if (!autoSideErrors.empty()) analysed["auto_side_dn_median_Ds"] = Median(autoSideErrors);
  Summary summary = Summarise(records, analysed, identical);
  for (const auto& stage : stageSeconds) summary.stageSeconds[stage.first] = Median(stage.second);
  const std::string table =
      (o.photo.orthographic ? "Photos by scaled orthographic cameras (--orthographic).\n\n" : "") +
      (o.photo.distance != kDefaultPhotoDistance
           ? "Photos from " + std::to_string(static_cast<int>(o.photo.distance)) +
                 " cm (--distance).\n\n"
           : "") +
      SummaryMarkdown(summary, o.persons, o.firstSeed) + JobEndingsMarkdown(records);
  if (!Write(o.out + "/jobs.json", RecordsJson(records)) ||
      !Write(o.out + "/summary.json", SummaryJson(summary)) ||
      !Write(o.out + "/summary.md", table) || !Write(o.out + "/points.md", offsets.Markdown(SIZE_MAX))) {
    return 1;
  }
  std::printf("\n%s", table.c_str());
  return 0;
}
