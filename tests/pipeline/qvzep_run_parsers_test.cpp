// The command line and the points files of qvzep-run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "points_file.h"

namespace {

TEST(PointsFile, AcceptedAndRefusedTexts) {
  const struct {
    const char* text;
    size_t maxPoints;
    bool ok;
    size_t count;
    const char* error;  // part of the message
  } cases[] = {
      {"13301 222 190\n13302 305 187\n", 9, true, 2, ""},
      {"# comment\n\n  13301\t222  190   # eye\r\n13302 305 187", 9, true, 2, ""},
      {"13301 -32768 32767\n", 9, true, 1, ""},
      {"13301 222\n", 9, false, 0, "f:1: expected"},
      {"13301 222 190 7\n", 9, false, 0, "f:1: unexpected text"},
      {"\n13301 2x2 190\n", 9, false, 0, "f:2: expected"},
      {"0 1 2\n", 9, false, 0, "code 0"},
      {"13301 40000 1\n", 9, false, 0, "-32768..32767"},
      {"13301 99999999999 1\n", 9, false, 0, "expected"},
      {"1 1 1\n2 2 2\n3 3 3\n", 2, false, 0, "f:3: more than 2 points"},
      {"# nothing\n", 9, false, 0, "no points"},
  };
  for (const auto& c : cases) {
    std::vector<GuidePoint> points;
    std::string error;
    EXPECT_EQ(ParsePoints(c.text, "f", c.maxPoints, points, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(points.size(), c.count) << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
  }
  std::vector<GuidePoint> points;
  std::string error;
  ASSERT_TRUE(ParsePoints("13310 265 277\n", "f", 9, points, error));
  EXPECT_EQ(points[0].code, 13310);
  EXPECT_EQ(points[0].x, 265);
  EXPECT_EQ(points[0].y, 277);
  EXPECT_FALSE(ReadPointsFile("/nonexistent/points", 9, points, error));
}

bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
  args.insert(args.begin(), "qvzep-run");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

const std::vector<std::string> kRequired = {"--front", "f.jpg", "--front-points", "f.pts",
                                            "--data",  "d/",    "--out",          "o.qvh"};

TEST(Options, PreferencesAndTheirLateValues) {
  Options options;
  std::string error;
  std::vector<std::string> args = kRequired;
  for (const char* a : {"--gender", "later", "--age=later:child", "--hair", "201",
                        "--hair-colour", "10,20,30", "--glasses", "later:9201",
                        "--frame-colour", "2"}) {
    args.push_back(a);
  }
  ASSERT_TRUE(Parse(args, options, error)) << error;
  const Preferences& p = options.prefs;
  EXPECT_TRUE(p.gender.later && p.gender.ask);
  EXPECT_TRUE(p.age.later && !p.age.ask);

  const UserPrefs initial = p.Initial();
  EXPECT_EQ(initial.sexCode, ZEP_SEX_LATER);
  EXPECT_EQ(initial.ageCode, ZEP_AGE_LATER);
  EXPECT_EQ(initial.hairCode, 201);
  EXPECT_EQ(initial.hairColourChoice, -2);
  EXPECT_EQ(initial.hairBlue, 30);
  EXPECT_EQ(initial.specsCode, ZEP_SPECS_LATER);  // the frame colour comes with the glasses

  const UserPrefs final = p.Final();
  EXPECT_EQ(final.ageCode, 1);
  EXPECT_EQ(final.specsCode, 9201);
  EXPECT_EQ(final.specsColourChoice, 2);
}

TEST(Options, UsageErrors) {
  const struct {
    std::vector<std::string> extra;
    bool withRequired;
    const char* error;
  } cases[] = {
      {{}, false, "--front and --front-points are required"},
      {{"--side", "s.jpg"}, true, "go together"},
      {{"--gender", "2"}, true, "--gender: value \"2\""},
      {{"--age", "old"}, true, "--age"},
      {{"--hair-colour", "1,2"}, true, "--hair-colour"},
      {{"--hair-colour", "1,2,256"}, true, "--hair-colour"},
      {{"--glasses", "later:x"}, true, "--glasses"},
      {{"--bogus"}, true, "unknown argument"},
      {{"--out"}, true, "--out needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.withRequired ? kRequired : std::vector<std::string>{};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Options options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  Options options;
  std::string error;
  EXPECT_TRUE(Parse({"--help"}, options, error));
  EXPECT_TRUE(options.help);
}

}  // namespace
