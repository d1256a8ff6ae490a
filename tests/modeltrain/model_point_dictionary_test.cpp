// The model point dictionary: list sizes, the indices the analyses pin or
// write by name, and that every entry is a place on a synthetic head.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modeltrain/training_picture.h"
#include "synthhead/model_point_dictionary.h"

namespace {

using synth::ModelPointList;

std::string NameAt(ModelPointList list, size_t index) {
  const synth::ModelPointRef& ref = synth::ModelPoints(list)[index];
  return ref.chain.size() == 1 ? ref.chain[0] : std::string();
}

TEST(ModelPointDictionary, ListsHaveTheirModelSizes) {
  const struct {
    const char* name;
    size_t count;
  } cases[] = {{"right-eye", 18}, {"left-eye", 18}, {"mouth", 24},         {"nose", 18},
               {"feature-set", 101}, {"full-face", 190}, {"front-outline", 100}};
  for (const auto& c : cases) {
    ModelPointList list;
    ASSERT_TRUE(synth::FindModelPointList(c.name, &list)) << c.name;
    if (list != ModelPointList::kFrontOutline) {
      EXPECT_EQ(synth::ModelPoints(list).size(), c.count) << c.name;
    }
    bool listed = false;
    for (const synth::ModelPointListInfo& info : synth::ModelPointLists()) {
      if (info.list == list) listed = static_cast<size_t>(info.count) == c.count;
    }
    EXPECT_TRUE(listed) << c.name;
  }
  ModelPointList list;
  EXPECT_FALSE(synth::FindModelPointList("ear", &list));
}

// The indices the guided analysis pins guide points on and the names the
// front point writer gives the feature and head sets.
TEST(ModelPointDictionary, PinnedAndWrittenIndicesNameTheirPoints) {
  const struct {
    ModelPointList list;
    size_t index;
    const char* id;
  } cases[] = {
      {ModelPointList::kFeatureSet, 0, "ER1"},    {ModelPointList::kFeatureSet, 24, "EL7"},
      {ModelPointList::kFeatureSet, 45, "M10"},   {ModelPointList::kFeatureSet, 81, "FR3"},
      {ModelPointList::kFeatureSet, 85, "FB"},    {ModelPointList::kFeatureSet, 89, "FL3"},
      {ModelPointList::kFeatureSet, 94, "JW22"},  {ModelPointList::kFeatureSet, 98, "JW23"},
      {ModelPointList::kFeatureSet, 60, "N1"},    {ModelPointList::kFeatureSet, 77, "N18"},
      {ModelPointList::kFullFace, 0, "FT"},       {ModelPointList::kFullFace, 1, "FB"},
      {ModelPointList::kFullFace, 19, "EAR1"},    {ModelPointList::kFullFace, 51, "DCHN"},
      {ModelPointList::kFullFace, 74, "RJMI"},    {ModelPointList::kFullFace, 75, "LJMI"},
      {ModelPointList::kFullFace, 77, "S6.5"},    {ModelPointList::kFullFace, 88, "LCHC"},
      {ModelPointList::kFullFace, 89, "ER1"},     {ModelPointList::kFullFace, 170, "FR3"},
      {ModelPointList::kFullFace, 174, "FB"},     {ModelPointList::kFullFace, 178, "FL3"},
      {ModelPointList::kFullFace, 183, "JW22"},   {ModelPointList::kFullFace, 187, "JW23"},
      {ModelPointList::kMouth, 0, "M1"},          {ModelPointList::kLeftEye, 6, "EL7"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameAt(c.list, c.index), c.id) << c.index;
}

// On a rendered person every entry has a place; the outer eye corners of
// the contours are the guide points, the outline closes on "FR3 ", and a
// place along a chain lies between its neighbours on the jaw line.
TEST(ModelPointDictionary, EveryEntryIsAPlaceOnARenderedHead) {
  const modeltrain::TrainingPicture picture(1000000);
  std::vector<double> xs, ys;
  std::string error;
  for (const synth::ModelPointListInfo& info : synth::ModelPointLists()) {
    ASSERT_TRUE(picture.ListPositions(info.list, &xs, &ys, &error)) << info.name << ": " << error;
    ASSERT_EQ(xs.size(), static_cast<size_t>(info.count)) << info.name;
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_TRUE(xs[i] > 0 && xs[i] < 600 && ys[i] > 0 && ys[i] < 800) << info.name << " " << i;
    }
  }
  double gx = 0, gy = 0;
  ASSERT_TRUE(picture.ListPositions(ModelPointList::kFeatureSet, &xs, &ys, &error));
  ASSERT_TRUE(picture.Point("EYR3", &gx, &gy));
  EXPECT_NEAR(xs[0], gx, 1e-9);
  EXPECT_NEAR(ys[0], gy, 1e-9);
  ASSERT_TRUE(picture.Point("EYL3", &gx, &gy));
  EXPECT_NEAR(xs[24], gx, 1e-9);
  EXPECT_NEAR(ys[24], gy, 1e-9);
  // The right eye lies on the picture's left, the chin below the mouth.
  EXPECT_LT(xs[0], xs[24]);
  EXPECT_GT(ys[85], ys[45]);
  // Jaw places 82-84 run from "FR3 " (81) down to "FB  " (85).
  for (size_t i = 82; i <= 85; ++i) EXPECT_GT(ys[i], ys[i - 1]) << i;

  std::vector<double> fx, fy;
  ASSERT_TRUE(picture.ListPositions(ModelPointList::kFullFace, &fx, &fy, &error));
  ASSERT_TRUE(picture.ListPositions(ModelPointList::kFrontOutline, &xs, &ys, &error));
  EXPECT_NEAR(xs.front(), fx[3], 1e-3);
  EXPECT_NEAR(ys.front(), fy[3], 1e-3);
  EXPECT_NEAR(xs.back(), fx[3], 1e-3);
  EXPECT_NEAR(ys.back(), fy[3], 1e-3);
}

}  // namespace

namespace {

// The fixed indices of the later models follow their nesting: the 164-point
// shape's indices from 98 on are the 188-point shape's from 122 on, its
// first 98 the 188-point shape's first 98.
TEST(ModelPointDictionary, FixedIndicesOfLaterModelsNest) {
  const std::vector<synth::FixedModelIndex>& fixed = synth::FixedIndicesOfLaterModels();
  auto find = [&](int model, int index) -> const synth::FixedModelIndex* {
    for (const synth::FixedModelIndex& f : fixed) {
      if (f.modelPoints == model && f.index == index) return &f;
    }
    return nullptr;
  };
  int checked = 0;
  for (const synth::FixedModelIndex& f : fixed) {
    EXPECT_LT(f.index, f.modelPoints);
    EXPECT_LT(f.secondIndex, f.modelPoints);
    if (f.modelPoints != 164) continue;
    const synth::FixedModelIndex* big = find(188, f.index < 98 ? f.index : f.index + 24);
    ASSERT_NE(big, nullptr) << f.index;
    EXPECT_STREQ(big->id, f.id);
    ++checked;
  }
  EXPECT_EQ(checked, 8);
  // The eye corners sit where the feature set has them.
  EXPECT_EQ(NameAt(ModelPointList::kFeatureSet, static_cast<size_t>(find(74, 0)->index)), "ER1");
  EXPECT_EQ(NameAt(ModelPointList::kFeatureSet, static_cast<size_t>(find(74, 24)->index)), "EL7");
}

}  // namespace
