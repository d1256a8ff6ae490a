// The command line and the points files of qvzep-run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "photo_file.h"
#include "points_file.h"

namespace {

TEST(PointsFile, AcceptedAndRefusedTexts) {
  // Lines are counted with the blank ones, so the bad number after an empty first line is reported
  // at f:2. Both ends of -32768..32767 are accepted; 40000 is read as a number and refused for its
  // range, while 99999999999 is refused as if no number stood there. With maxPoints 2 the third
  // point is the one refused, at its own line.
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
      // The count is compared for accepted texts only; the 0 in the refused rows is a filler.
      EXPECT_EQ(points.size(), c.count) << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
  }
  std::vector<GuidePoint> points;
  std::string error;
  // An assertion, since the lines below index points[0] and a failed parse could leave the vector
  // empty.
  ASSERT_TRUE(ParsePoints("13310 265 277\n", "f", 9, points, error));
  EXPECT_EQ(points[0].code, 13310);
  EXPECT_EQ(points[0].x, 265);
  EXPECT_EQ(points[0].y, 277);
  EXPECT_FALSE(ReadPointsFile("/nonexistent/points", 9, points, error));
}

// The job needs every guide point; a partial file is refused before the job
// with the missing codes named.
TEST(PointsFile, EveryGuidePointIsNeeded) {
  // The front codes skip 13306 and the side codes skip 18306 and 18307. The last row has seven
  // lines like the complete side set but gives 18308 twice, so counting points is not enough:
  // 18309 must still be missed.
  const struct {
    const char* text;
    bool side;
    bool ok;
    const char* error;
  } cases[] = {
      {"13301 1 1\n13302 1 1\n13303 1 1\n13304 1 1\n13305 1 1\n13307 1 1\n13308 1 1\n"
       "13309 1 1\n13310 1 1\n",
       false, true, ""},
      {"13301 1 1\n13302 1 1\n13303 1 1\n13304 1 1\n13305 1 1\n", false, false,
       "f: no point for code 13307, 13308, 13309, 13310; the job needs all 9 front guide points"},
      {"18301 1 1\n18302 1 1\n18303 1 1\n18304 1 1\n18305 1 1\n18308 1 1\n18309 1 1\n",
       true, true, ""},
      {"18301 1 1\n18302 1 1\n18303 1 1\n18304 1 1\n18305 1 1\n18308 1 1\n18308 1 1\n",
       true, false, "f: no point for code 18309; the job needs all 7 side guide points"},
  };
  for (const auto& c : cases) {
    std::vector<GuidePoint> points;
    std::string error;
    // Parsing accepts partial sets and repeated codes; only HasAllPoints judges whether the set is
    // complete.
    ASSERT_TRUE(ParsePoints(c.text, "f", 9, points, error)) << error;
    EXPECT_EQ(HasAllPoints(points, c.side ? kSidePointCodes : kFrontPointCodes, "f",
                           c.side ? "side" : "front", error),
              c.ok)
        << c.text;
    // The whole message is compared here, not a part of it, so the list of missing codes and its
    // order are fixed too.
    if (!c.ok) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// The channel count of a JPEG frame header, found past other segments; 0
// when there is none within the bytes.
TEST(PhotoFile, JpegColourChannels) {
  using Bytes = std::vector<uint8_t>;
  // The length field, 4, counts its own two bytes and the two payload bytes after it, but not the
  // marker; a reader must skip by this rule to land on the next marker.
  const Bytes app0 = {0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46};
  // Length 0x0B is 11: two length bytes, the precision, two bytes each for height and width, the
  // channel count and three bytes for one component. The component part stays the same for 3 or 4
  // channels, so the expected number comes from the count byte and not from the segment's length.
  auto frame = [](uint8_t marker, uint8_t channels) {
    return Bytes{0xFF, marker, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, channels, 1, 0x11, 0};
  };
  auto jpeg = [&](const Bytes& segments) {
    Bytes b = {0xFF, 0xD8};
    b.insert(b.end(), segments.begin(), segments.end());
    return b;
  };
  Bytes grey = app0;
  const Bytes greyFrame = frame(0xC0, 1);
  grey.insert(grey.end(), greyFrame.begin(), greyFrame.end());
  // The cut header keeps 8 bytes and ends within the width, before the count byte at index 9. The
  // overlong segment claims 65535 bytes with a single one behind its length. Marker 0xC4 lies
  // among the frame markers' numbers but starts a Huffman table, so its content must not be taken
  // for a channel count.
  const struct {
    const char* what;
    Bytes bytes;
    int channels;
  } cases[] = {
      {"greyscale after APP0", jpeg(grey), 1},
      {"progressive CMYK", jpeg(frame(0xC2, 4)), 4},
      {"colour", jpeg(frame(0xC1, 3)), 3},
      {"Huffman table is no frame", jpeg(Bytes{0xFF, 0xC4, 0x00, 0x02}), 0},
      {"cut in the frame header", jpeg(Bytes(greyFrame.begin(), greyFrame.begin() + 8)), 0},
      {"segment longer than the file", jpeg(Bytes{0xFF, 0xE1, 0xFF, 0xFF, 0}), 0},
      {"scan before any frame", jpeg(Bytes{0xFF, 0xDA, 0x00, 0x02}), 0},
      {"no marker", jpeg(Bytes{0x12, 0x34, 0x56, 0x78}), 0},
      {"start of image only", jpeg(Bytes{}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(JpegColourChannels(c.bytes), c.channels) << c.what;
  EXPECT_EQ(JpegColourLayout(1), "greyscale (1 channel)");
  EXPECT_EQ(JpegColourLayout(4), "CMYK or YCCK (4 channels)");
  EXPECT_EQ(JpegColourLayout(2), "2-channel");
}

// Takes the arguments by value because argv needs writable characters. The program name goes in
// before any pointer is collected, since an insertion may move the strings and leave earlier
// pointers dangling.
bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
  args.insert(args.begin(), "qvzep-run");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Enough for a successful parse by itself; tests add their own arguments to a copy.
const std::vector<std::string> kRequired = {"--front", "f.jpg", "--front-points", "f.pts",
                                            "--data",  "d/",    "--out",          "o.qvh"};

TEST(Options, PreferencesAndTheirLateValues) {
  Options options;
  std::string error;
  std::vector<std::string> args = kRequired;
  // Mixes the two spellings of a value, after an equals sign and as the next argument.
  for (const char* a : {"--gender", "later", "--age=later:child", "--hair", "201",
                        "--hair-colour", "10,20,30", "--glasses", "later:9201",
                        "--frame-colour", "2"}) {
    args.push_back(a);
  }
  ASSERT_TRUE(Parse(args, options, error)) << error;
  const Preferences& p = options.prefs;
  // A bare "later" sets ask as well, as it brings no value; "later:child" already holds the value
  // to hand over, so ask stays clear.
  EXPECT_TRUE(p.gender.later && p.gender.ask);
  EXPECT_TRUE(p.age.later && !p.age.ask);

  // Initial holds the codes that announce a later value, while options given outright, such as
  // hair 201, are in it from the start. An explicit colour triple shows as choice -2 with its
  // parts in the colour fields.
  const UserPrefs initial = p.Initial();
  EXPECT_EQ(initial.sexCode, ZEP_SEX_LATER);
  EXPECT_EQ(initial.ageCode, ZEP_AGE_LATER);
  EXPECT_EQ(initial.hairCode, 201);
  EXPECT_EQ(initial.hairColourChoice, -2);
  EXPECT_EQ(initial.hairBlue, 30);
  EXPECT_EQ(initial.specsCode, ZEP_SPECS_LATER);  // the frame colour comes with the glasses

  // Final puts the values after the colon in place of the announcements: "later:child" becomes age
  // code 1 and "later:9201" becomes glasses 9201, now joined by their frame colour.
  const UserPrefs final = p.Final();
  EXPECT_EQ(final.ageCode, 1);
  EXPECT_EQ(final.specsCode, 9201);
  EXPECT_EQ(final.specsColourChoice, 2);
}

// The stage times are asked for by a switch that takes no value, anywhere
// on the line.
TEST(Options, VerboseIsASwitch) {
  const struct {
    std::vector<std::string> args;
    bool verbose;
  } cases[] = {
      {kRequired, false},
      {{"--verbose", "--front", "f.jpg", "--front-points", "f.pts", "--data", "d/", "--out",
        "o.qvh"},
       true},
      {{"--front", "f.jpg", "-v", "--front-points", "f.pts", "--data", "d/", "--out", "o.qvh"},
       true},
  };
  // The points file is checked as well because a switch that swallowed the argument after it would
  // lose "--front-points" in the "-v" row.
  for (const auto& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, options, error)) << error;
    EXPECT_EQ(options.verbose, c.verbose);
    EXPECT_EQ(options.frontPoints, "f.pts");
  }
}

TEST(Options, UsageErrors) {
  // Apart from the first row, the extra arguments follow a complete command line, so the expected
  // message can only come from them. The lone "--out" stands last and is refused although an
  // earlier "--out" had its value.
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
      {{"--verbose=yes"}, true, "unknown argument"},  // a switch without a value
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.withRequired ? kRequired : std::vector<std::string>{};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Fresh for each row, so that no value or message of an earlier row can satisfy the checks.
    Options options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  Options options;
  std::string error;
  // Help is accepted without the otherwise required options.
  EXPECT_TRUE(Parse({"--help"}, options, error));
  EXPECT_TRUE(options.help);
}

}  // namespace
