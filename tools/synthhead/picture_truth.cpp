/*
 * Projects a scene's named points through the camera and combines them with the pixels the
 * renderer drew, giving either a JSON record of the picture or a short list of guide points. The
 * outlines come from per-row spans of the mesh id picture, so the render must belong to the same
 * scene and camera as the points. The sideways offset of the nose within the skin decides which
 * edge of the silhouette counts as the profile. Positions traced in the picture replace projected
 * ones in the model point lists and the guide points, but not in the point sets.
 */
#include "synthhead/picture_truth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "synthhead/synth_random.h"

namespace synth {

namespace {

using Json = nlohmann::json;

// Keeps three decimals: 1.23456 becomes 1235.06, then 1235, then 1.235. Halves go upwards for
// negative values too.
double Round3(double v) { return std::floor(v * 1000.0 + 0.5) / 1000.0; }

// Gives null both when the set is absent and when the id is, so callers need one check. The
// pointer leads into the scene's own points and is good only while these stay unchanged.
const NamedPoint* FindPoint(const HeadScene& scene, const std::string& id) {
  const PointSet* set = scene.FindSet("MOFP");
  if (set == nullptr) return nullptr;
  for (const NamedPoint& p : set->points) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Both ends belong to the span, so a row with a single pixel has left equal to right.
struct RowSpan {
  int y;
  int left;
  int right;
};

// Per row, the leftmost and rightmost pixel drawn by a mesh that passes.
template <typename Pass>
std::vector<RowSpan> Spans(const RenderResult& render, int width, int height, Pass pass) {
  // Rows without a passing pixel get no entry, so an index into the result is not a row number;
  // use y. Gaps within a row are not recorded. Negative ids are dropped before the test runs,
  // which lets the test use the id as an index.
  std::vector<RowSpan> spans;
  for (int y = 0; y < height; ++y) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < width; ++x) {
      const int16_t id = render.meshIds[static_cast<size_t>(y) * width + x];
      if (id < 0 || !pass(id)) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0) spans.push_back({y, left, right});
  }
  return spans;
}

// Writes y, left, right for rows within both limits, the limits included. If fromY lies below toY
// in the picture, the array is empty.
Json SpansJson(const std::vector<RowSpan>& spans, int fromY, int toY) {
  Json rows = Json::array();
  for (const RowSpan& s : spans) {
    if (s.y < fromY || s.y > toY) continue;
    rows.push_back({s.y, s.left, s.right});
  }
  return rows;
}

}  // namespace

std::string TruthJson(const HeadScene& scene, const Camera& camera, const RenderResult& render,
                      const std::string& viewName, const std::vector<ModelPointList>& modelLists,
                      const PicturePositions* traced) {
  Json truth;
  truth["view"] = viewName;
  Json cam;
  cam["width"] = camera.width;
  cam["height"] = camera.height;
  cam["model"] = camera.orthographic ? "scaled-orthographic" : "perspective";
  cam["focal"] = camera.focal;
  cam["principal_point"] = {camera.cx, camera.cy};
  cam["distance"] = camera.distance;
  cam["rotation"] = camera.rotation;
  cam["translation"] = {camera.translation.x, camera.translation.y, camera.translation.z};
  cam["matrix"] = camera.Matrix();
  cam["pixel_centres"] = "integer";
  truth["camera"] = cam;

  Json sets;
  for (const PointSet& set : scene.pointSets) {
    Json points;
    for (const NamedPoint& p : set.points) {
      double x, y, depth;
      const bool inFront = camera.Project(p.position, &x, &y, &depth);
      Json j;
      j["xyz"] = {Round3(p.position.x), Round3(p.position.y), Round3(p.position.z)};
      j["image"] = {Round3(x), Round3(y)};
      j["depth"] = Round3(depth);
      // A point that fails to project is marked not visible without looking at the depth picture.
      j["visible"] = inFront && IsVisible(render, camera, p.position, kVisibilityTolerance);
      points[p.id] = j;
    }
    Json s;
    s["collection"] = set.collection;
    s["points"] = points;
    sets[set.name] = s;
  }
  truth["point_sets"] = sets;

  const PointSet* named = scene.FindSet("MOFP");
  if (!modelLists.empty() && named != nullptr) {
    const NamedPointLookup lookup = [&](const std::string& id, double* x, double* y) {
      // A traced position wins over the projection. Without one, the result of the projection is
      // passed on, so a point that cannot be projected counts as missing and the whole list is
      // left out.
      if (traced != nullptr && traced->count(id) != 0) {
        *x = traced->at(id).first;
        *y = traced->at(id).second;
        return true;
      }
      for (const NamedPoint& p : named->points) {
        double depth = 0;
        if (p.id == id) return camera.Project(p.position, x, y, &depth);
      }
      return false;
    };
    Json lists;
    for (ModelPointList list : modelLists) {
      std::vector<double> xs, ys;
      std::string missing;
      if (!ModelPointPositions(list, lookup, &xs, &ys, &missing)) continue;
      Json points = Json::array();
      for (size_t i = 0; i < xs.size(); ++i) points.push_back({Round3(xs[i]), Round3(ys[i])});
      for (const ModelPointListInfo& info : ModelPointLists()) {
        if (info.list == list) lists[info.name] = points;
      }
    }
    truth["model_points"] = lists;
  }

  // Outlines of this picture, from its silhouette.
  const int w = camera.width;
  const int h = camera.height;
  std::vector<bool> skin(scene.meshes.size());
  // The flags are indexed by mesh id, which is the mesh's place in the list given to the renderer;
  // that list must have the order of scene.meshes.
  for (size_t i = 0; i < scene.meshes.size(); ++i) {
    skin[i] = scene.meshes[i].isSkin || scene.meshes[i].name == "henw";
  }
  const auto all = Spans(render, w, h, [](int16_t) { return true; });
  const auto skinSpans = Spans(render, w, h, [&](int16_t id) { return skin[static_cast<size_t>(id)]; });
  Json outlines;
  outlines["silhouette"] = SpansJson(all, 0, h - 1);
  outlines["skin"] = SpansJson(skinSpans, 0, h - 1);
  // The middle of the topmost drawn row, in whole pixels: a span from 101 to 104 gives 102.
  if (!all.empty()) outlines["head_top"] = {(all.front().left + all.front().right) / 2, all.front().y};
  const NamedPoint* nose = FindPoint(scene, "S9");
  const NamedPoint* mouth = FindPoint(scene, "S12");
  const NamedPoint* chin = FindPoint(scene, "FB");
  const NamedPoint* top = FindPoint(scene, "FT");
  if (nose != nullptr && mouth != nullptr && chin != nullptr && top != nullptr) {
    double nx, ny, mx, my, cx, cy, tx, ty, d;
    camera.Project(nose->position, &nx, &ny, &d);
    camera.Project(mouth->position, &mx, &my, &d);
    camera.Project(chin->position, &cx, &cy, &d);
    camera.Project(top->position, &tx, &ty, &d);
    // Which way the face looks in the picture: the nose against the middle
    // of the skin at its row.
    double middle = nx;
    // If no skin was drawn in the nose's row, middle keeps the nose's own x, the offset is 0 and
    // the picture counts as a front view.
    for (const RowSpan& s : skinSpans) {
      if (s.y == static_cast<int>(std::floor(ny + 0.5))) middle = 0.5 * (s.left + s.right);
    }
    const double facing = nx - middle;  // > 0: the face looks to the right
    // The threshold grows with the picture: at a width of 500 it is 40 pixels, so a nose at 300
    // with the skin's middle at 250 is 50 off and gives "right".
    outlines["facing"] = std::fabs(facing) < 0.08 * w ? "front" : (facing > 0 ? "right" : "left");
    const int fromY = static_cast<int>(std::floor(ty + 0.5));
    const int chinY = static_cast<int>(std::floor(cy + 0.5));
    outlines["face"] = SpansJson(skinSpans, fromY, chinY);
    outlines["jaw"] = SpansJson(skinSpans, static_cast<int>(std::floor(my + 0.5)), chinY);
    // The profile line: the silhouette's edge on the side the face looks
    // to, from the top of the head down; the back of the head the other.
    Json profile = Json::array();
    Json back = Json::array();
    // These entries are x, y pairs, unlike the y, left, right of the spans. An offset of exactly 0
    // takes the right edge as the profile.
    for (const RowSpan& s : all) {
      profile.push_back({facing >= 0 ? s.right : s.left, s.y});
      back.push_back({facing >= 0 ? s.left : s.right, s.y});
    }
    outlines["profile_line"] = profile;
    outlines["head_back"] = back;
    // The profile contour points, each at its row on the profile line.
    Json dn;
    // Only the row comes from the projected point; x is read from the silhouette's edge. Points
    // the head lacks, and points whose row has no drawn pixel, are left out.
    for (int k = 1; k <= 47; ++k) {
      const NamedPoint* p = FindPoint(scene, "DN" + std::to_string(k));
      if (p == nullptr) continue;
      double px, py;
      camera.Project(p->position, &px, &py, &d);
      const int row = static_cast<int>(std::floor(py + 0.5));
      for (const RowSpan& s : all) {
        if (s.y == row) dn["DN" + std::to_string(k)] = {facing >= 0 ? s.right : s.left, row};
      }
    }
    outlines["profile_points"] = dn;
  }
  truth["outlines"] = outlines;
  return truth.dump(1) + "\n";
}

// The list is emptied first and filled in table order, so after a failure it holds the points done
// before the failing one.
bool GuidePoints(const HeadScene& scene, const Camera& camera, GuideView view, bool rightSideShown,
                 double noisePixels, uint64_t seed, std::vector<GuidePointLine>* lines,
                 std::string* error, const PicturePositions* traced) {
  struct Code {
    int code;
    const char* tag;
  };
  static const Code kFront[] = {{13301, "EYR3"}, {13302, "EYL3"}, {13303, "FL3"},
                                {13304, "FR3"},  {13305, "FB"},   {13307, "FT"},
                                {13308, "JW23"}, {13309, "JW22"}, {13310, "S12"}};
  // The side block is read as a left profile; a host gives the points it
  // sees, and the job turns a profile that faces the other way round.
  static const Code kSideLeft[] = {{18301, "EYL3"}, {18302, "EAL1"}, {18303, "FB"}, {18304, "S8"},
                                   {18305, "S9"},   {18308, "FT"},   {18309, "S3"}};
  static const Code kSideRight[] = {{18301, "EYR3"}, {18302, "EAR1"}, {18303, "FB"}, {18304, "S8"},
                                    {18305, "S9"},   {18308, "FT"},   {18309, "S3"}};
  const Code* codes = view == GuideView::kFront ? kFront : (rightSideShown ? kSideRight : kSideLeft);
  // These counts must match the lengths of the tables above: nine front codes, seven for either
  // side.
  const int count = view == GuideView::kFront ? 9 : 7;
  Random random(seed * 31u + 7u);
  lines->clear();
  for (int i = 0; i < count; ++i) {
    const NamedPoint* p = FindPoint(scene, codes[i].tag);
    if (p == nullptr) {
      *error = std::string("the head has no point ") + codes[i].tag;
      return false;
    }
    double x, y, depth;
    if (!camera.Project(p->position, &x, &y, &depth)) {
      *error = std::string("the point ") + codes[i].tag + " lies behind the camera";
      return false;
    }
    // The traced position is taken after the projection has succeeded, so even a traced point must
    // lie in front of the camera.
    if (traced != nullptr && traced->count(codes[i].tag) != 0) {
      x = traced->at(codes[i].tag).first;
      y = traced->at(codes[i].tag).second;
    }
    // Noise is added before rounding, x first and then y. With a size of 0 nothing is drawn and
    // the seed has no effect.
    if (noisePixels > 0) {
      x += noisePixels * random.Bell();
      y += noisePixels * random.Bell();
    }
    GuidePointLine line;
    line.code = codes[i].code;
    line.x = static_cast<int>(std::floor(x + 0.5));
    line.y = static_cast<int>(std::floor(y + 0.5));
    line.tag = codes[i].tag;
    lines->push_back(line);
  }
  return true;
}

// The point's tag follows as a comment on its own line, for example 13305  120  240  # "FB". The
// tags of the tables have two to four characters, so a line stays well within the buffer.
std::string GuidePointsText(const std::vector<GuidePointLine>& lines, const std::string& comment) {
  std::string text = "# " + comment + "\n# code  x    y\n";
  for (const GuidePointLine& l : lines) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%d  %d  %d  # \"%s\"\n", l.code, l.x, l.y, l.tag.c_str());
    text += buffer;
  }
  return text;
}

}  // namespace synth
