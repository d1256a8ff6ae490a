/*
 * Folds the job records into one Summary and writes records and summary as JSON or Markdown text.
 * Summarise turns the measures of single jobs into counts, medians and success shares, and keeps
 * the figures in one map by JSON key. A key absent from that map is how a figure that nothing
 * could be measured for reaches the writers. Both summary writers read the map through Figure, so
 * a key must be spelled alike in Summarise, kFigureKeys and kTargets, or it comes out as null or
 * "not measured". Summarise leaves stageSeconds empty; the Markdown has a stage table only if the
 * caller fills it.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "result_texts.h"

namespace qvzep_eval {
namespace {

// With no values the key is left as it was, so the 0 that Median returns for an empty list cannot
// pass for a measured figure.
void PutMedian(std::map<std::string, double>* figures, const char* key, const std::vector<double>& v) {
  if (!v.empty()) (*figures)[key] = Median(v);
}

// Six significant digits, not six decimals: 0.0312345678 becomes 0.0312346 and 1234567 becomes
// 1.23457e+06.
std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Summary figures in plain decimals with six places, which programs
// without floating point (a CMake script) can compare.
std::string Figure(const Summary& s, const char* key) {
  const auto it = s.figures.find(key);
  // JSON has no form for NaN or infinity, so these are written like an absent figure.
  if (it == s.figures.end() || !std::isfinite(it->second)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", it->second);
  return text;
}

// The name given for -1 serves as the mark of an unknown result, so -1 itself, the default of a
// JobRecord, counts as unnamed. The std::string on the left makes this a comparison of characters,
// not of pointers.
bool Named(int result) {
  return std::string(DescribeResult(result).name) != DescribeResult(-1).name;
}

// The summary's keys with a figure, in the order they are written.
const char* const kFigureKeys[] = {
    "front_points_median_D", "side_dn_median_Ds",  "mofp_rms_3d_height",
    "front_only_xy_rms_height", "front_psnr_db",   "auto_front_success",
    "auto_front_side_success", "seconds_per_job_median", "smsk_surface_rms_height",
    "front_psnr_on_head_db", "front_psnr_stretched_db", "auto_side_dn_median_Ds",
    "front_psnr_as_textured_db"};

// One row of the Markdown table. Only limit and atMost decide whether the target is met; the
// target text is merely shown, so a changed limit needs its text changed too.
struct Target {
  const char* key;
  const char* what;
  const char* target;
  bool atMost;
  double limit;
};

// Rows appear in this order. auto_front_side_success and auto_side_dn_median_Ds have no target
// here and so appear only in the JSON.
const Target kTargets[] = {
    {"front_points_median_D", "guided front: median 2D error of the front points, D", "<= 0.04", true, 0.04},
    {"side_dn_median_Ds", "guided side: median error of DN1-DN47, D_s", "<= 0.04", true, 0.04},
    {"mofp_rms_3d_height", "front + side guided: 3D RMS of \"MOFP\", FT-FB height", "<= 0.03", true, 0.03},
    {"front_only_xy_rms_height", "front only guided: x/y RMS of \"MOFP\", FT-FB height", "<= 0.03", true, 0.03},
    {"front_psnr_db", "texture: front-region PSNR, dB", ">= 25", false, 25},
    {"front_psnr_on_head_db", "texture: PSNR where the drawn head covers the front region (colours without the outline), dB", ">= 25 (as the region)", false, 25},
    {"front_psnr_stretched_db", "texture: front-region PSNR with the head aligned by a 3D affine map instead (its proportions taken out), dB", ">= 25 (as the region)", false, 25},
    {"front_psnr_as_textured_db", "texture: PSNR where the head, drawn where its texture was taken from the front photo (the job's own camera and warp), covers the front region (shape, cameras and outline taken out), dB", ">= 25 (as the region)", false, 25},
    {"auto_front_success", "automatic front: share of jobs ending with 0", ">= 0.9", false, 0.9},
    {"smsk_surface_rms_height", "front + side guided: surface distance inside SMSK (RMS along the front rays), FT-FB height", "<= 0.03 (as the 3D RMS)", true, 0.03},
    {"seconds_per_job_median", "guided front + side job, processor seconds (median)", "< 1 (2-megapixel photos, one core)", true, 1},
};

}  // namespace

// Sorts its own copy, so the caller's order is kept. An even count gives the mean of the middle
// two: {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Each record runs through a chain of filters, and where a count stands in that chain decides
// which jobs it covers: results and modes take all of them, texels the readable heads, and the
// quality medians only guided heads without NaN or error.
Summary Summarise(const std::vector<JobRecord>& records,
                  const std::map<std::string, double>& analysed, bool identicalReruns) {
  Summary s;
  s.jobs = static_cast<int>(records.size());
  s.identicalReruns = identicalReruns;
  // The analysed medians go in first; a figure computed below under the same key would replace
  // them.
  s.figures = analysed;
  std::vector<double> rms3d, xy, psnr, psnrOnHead, psnrStretched, psnrAsTextured, seconds, surface;
  int autoFront = 0, autoFrontDone = 0, autoSide = 0, autoSideDone = 0;
  for (const JobRecord& r : records) {
    s.results[r.result] += 1;
    // A new result starts with an array of zeros, as the map value-initialises it. The mode's
    // number is the index, so it must stay below kModeCount.
    s.resultsByMode[r.result][static_cast<int>(r.mode)] += 1;
    if (!Named(r.result)) ++s.unnamedResults;
    if (r.mode == JobMode::kAutoFront) {
      ++autoFront;
      autoFrontDone += r.result == 0 ? 1 : 0;
    } else if (r.mode == JobMode::kAutoFrontSide) {
      ++autoSide;
      autoSideDone += r.result == 0 ? 1 : 0;
    } else if (r.mode == JobMode::kGuidedFrontSide) {
      // Taken before the result is checked, so the time of failed jobs enters the median as well.
      seconds.push_back(r.seconds);
    }
    if (r.result != 0) continue;
    const HeadMeasures& m = r.measures;
    if (!m.loaded) {
      ++s.unreadableHeads;
      continue;
    }
    // Added before the NaN check: a head with a NaN still counts its texels, an unreadable one
    // does not.
    s.magentaTexels += m.magentaTexels;
    if (m.nan) {
      ++s.nanHeads;
      continue;
    }
    // A head dropped here for its error raises no counter of its own; it is only missing from the
    // medians.
    if (!m.error.empty() || !Guided(r.mode)) continue;
    (r.mode == JobMode::kGuidedFrontSide ? rms3d : xy)
        .push_back(r.mode == JobMode::kGuidedFrontSide ? m.rms3d : m.xyRms);
    // The PSNR medians pool both kinds of guided job, unlike the two geometric errors above.
    psnr.push_back(m.frontPsnr);
    psnrOnHead.push_back(m.frontPsnrOnHead);
    psnrStretched.push_back(m.frontPsnrStretched);
    // Values of 0 or less stay out so that they cannot pull the median down.
    if (m.frontPsnrAsTextured > 0) psnrAsTextured.push_back(m.frontPsnrAsTextured);
    // With no pixel compared, an RMS of 0 would look like a perfect match.
    if (r.mode == JobMode::kGuidedFrontSide && m.smskPixels > 0) surface.push_back(m.smskSurfaceRms);
  }
  PutMedian(&s.figures, "mofp_rms_3d_height", rms3d);
  PutMedian(&s.figures, "front_only_xy_rms_height", xy);
  PutMedian(&s.figures, "front_psnr_db", psnr);
  PutMedian(&s.figures, "front_psnr_on_head_db", psnrOnHead);
  PutMedian(&s.figures, "front_psnr_stretched_db", psnrStretched);
  PutMedian(&s.figures, "front_psnr_as_textured_db", psnrAsTextured);
  PutMedian(&s.figures, "seconds_per_job_median", seconds);
  PutMedian(&s.figures, "smsk_surface_rms_height", surface);
  // Failed jobs are in the divisor: 9 successes in 10 jobs give 0.9, which just meets the target.
  // Without such jobs the key stays absent and nothing is divided by zero.
  if (autoFront > 0) s.figures["auto_front_success"] = static_cast<double>(autoFrontDone) / autoFront;
  if (autoSide > 0) s.figures["auto_front_side_success"] = static_cast<double>(autoSideDone) / autoSide;
  return s;
}

std::string RecordsJson(const std::vector<JobRecord>& records) {
  std::string out = "[\n";
  for (size_t i = 0; i < records.size(); ++i) {
    const JobRecord& r = records[i];
    const HeadMeasures& m = r.measures;
    out += "  {\"seed\": " + std::to_string(r.seed) + ", \"mode\": \"" + ModeName(r.mode) +
           "\", \"result\": " + std::to_string(r.result) + ", \"seconds\": " + Number(r.seconds);
    // Negative means not analysed, and the key is then left out; an error of exactly 0 is written.
    if (r.frontPointError >= 0) out += ", \"front_points_D\": " + Number(r.frontPointError);
    if (r.sideProfileError >= 0) out += ", \"side_dn_Ds\": " + Number(r.sideProfileError);
    if (!r.endedBy.empty()) {
      out += ", \"ended_by\": \"" + r.endedBy + "\", \"internal_code\": " + std::to_string(r.endCode);
    }
    // Written for each successful job, even one whose head Summarise keeps out of the medians, so
    // head_read and nan must be looked at before the numbers.
    if (r.result == 0) {
      out += ", \"head_read\": " + std::string(m.loaded ? "true" : "false") +
             ", \"nan\": " + (m.nan ? "true" : "false") +
             ", \"points_compared\": " + std::to_string(m.pointsCompared) +
             ", \"mofp_rms_3d_height\": " + Number(m.rms3d) +
             ", \"xy_rms_height\": " + Number(m.xyRms) + ", \"front_psnr_db\": " + Number(m.frontPsnr) +
             ", \"front_psnr_on_head_db\": " + Number(m.frontPsnrOnHead) +
             ", \"front_psnr_stretched_db\": " + Number(m.frontPsnrStretched) +
             ", \"front_psnr_as_textured_db\": " + Number(m.frontPsnrAsTextured) +
             ", \"smsk_surface_rms_height\": " + Number(m.smskSurfaceRms) +
             ", \"smsk_pixels\": " + std::to_string(m.smskPixels) +
             ", \"magenta_texels\": " + std::to_string(m.magentaTexels);
    }
    // No comma after the last record; an empty list gives just the two brackets.
    out += i + 1 < records.size() ? "},\n" : "}\n";
  }
  return out + "]\n";
}

std::string SummaryJson(const Summary& s) {
  std::string out = "{\n  \"jobs\": " + std::to_string(s.jobs) + ",\n  \"results\": {";
  bool first = true;
  for (const auto& r : s.results) {
    out += std::string(first ? "" : ", ") + "\"" + std::to_string(r.first) + "\": " + std::to_string(r.second);
    first = false;
  }
  out += "},\n  \"unnamed_results\": " + std::to_string(s.unnamedResults) + ",\n";
  // Each figure may end in a comma because fixed fields always follow; identical_reruns closes the
  // object without one.
  for (const char* key : kFigureKeys) out += std::string("  \"") + key + "\": " + Figure(s, key) + ",\n";
  out += "  \"magenta_texels\": " + std::to_string(s.magentaTexels) + ",\n";
  out += "  \"nan_heads\": " + std::to_string(s.nanHeads) + ",\n";
  out += "  \"unreadable_heads\": " + std::to_string(s.unreadableHeads) + ",\n";
  out += std::string("  \"identical_reruns\": ") + (s.identicalReruns ? "true" : "false") + "\n}\n";
  return out;
}

// The last seed is inclusive: 20 persons from seed 100 are shown as 100 to 119.
std::string SummaryMarkdown(const Summary& s, int persons, uint64_t firstSeed) {
  std::string out = "qvzep-eval: " + std::to_string(persons) + " persons (seeds " +
                    std::to_string(firstSeed) + " to " +
                    std::to_string(firstSeed + static_cast<uint64_t>(persons) - 1) + "), " +
                    std::to_string(s.jobs) + " jobs\n\n| figure | value | target | met |\n|---|---|---|---|\n";
  for (const Target& t : kTargets) {
    const std::string value = Figure(s, t.key);
    const auto it = s.figures.find(t.key);
    // Also guards the iterator, which may be at the end and is read only when there is a value.
    const bool measured = value != "null";
    // Compares the unrounded figure: 0.0400000004 is shown as 0.040000 yet misses a limit of 0.04.
    const bool met = measured && (t.atMost ? it->second <= t.limit : it->second >= t.limit);
    out += std::string("| ") + t.what + " | " + (measured ? value : "not measured") + " | " + t.target +
           " | " + (measured ? (met ? "yes" : "no") : "-") + " |\n";
  }
  out += "| magenta texels left, all heads | " + std::to_string(s.magentaTexels) + " | 0 | " +
         (s.magentaTexels == 0 ? "yes" : "no") + " |\n";
  out += "| heads with a NaN | " + std::to_string(s.nanHeads) + " | 0 | " + (s.nanHeads == 0 ? "yes" : "no") + " |\n";
  out += std::string("| reruns byte-identical | ") + (s.identicalReruns ? "true" : "false") + " | true | " +
         (s.identicalReruns ? "yes" : "no") + " |\n\n| result | name |";
  for (JobMode mode : kAllModes) out += std::string(" ") + ModeName(mode) + " |";
  // Six cells: result, name and one for each of the four modes. A mode added to kAllModes needs
  // another cell here.
  out += "\n|---|---|---|---|---|---|\n";
  for (const auto& r : s.resultsByMode) {
    out += "| " + std::to_string(r.first) + " | " + DescribeResult(r.first).name + " |";
    // These cells follow the modes' numbers while the header follows kAllModes, so that list must
    // be in numeric order for the columns to match.
    for (int jobs : r.second) out += " " + std::to_string(jobs) + " |";
    out += "\n";
  }
  if (s.stageSeconds.empty()) return out;
  out += "\n| stage of a guided front + side job | processor seconds (median) |\n|---|---|\n";
  for (const auto& stage : s.stageSeconds) out += "| " + stage.first + " | " + Number(stage.second) + " |\n";
  return out;
}

}  // namespace qvzep_eval
