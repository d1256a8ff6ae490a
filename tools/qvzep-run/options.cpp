/*
 * Turns the argument list into an Options value, and the preferences in it into the UserPrefs
 * records for a job. ParseOptions walks the arguments, storing paths directly and sending
 * preference values through ParsePreference, which handles the late forms and leaves the value
 * itself to ParsePreferenceValue. Checks that involve several options wait until the walk is over,
 * so argument order does not matter to them. Initial() builds on Final() and blanks what comes
 * later. Parsing writes into the caller's Options as it goes, so after a false return that object
 * may be partly filled.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts text only when strtol consumes all of it and the result fits 32 bits, so "12x" and
// "3000000000" are refused. Empty text is turned away first: strtol would convert nothing, leave
// end on the terminator and so pass the end test as 0. value is written on success only.
bool ParseInt(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would make a
  // good number look bad.
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// "255,128,0" is cut at its commas into 255, 128 and 0. The parts gather in a local array, so rgb
// keeps its former colour when one of them is refused.
bool ParseRgb(const std::string& text, uint8_t rgb[3]) {
  int32_t parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', start);
    // The first two parts must be followed by a comma and the third must not, so "1,2" and
    // "1,2,3,4" both fail here.
    if ((i < 2) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
    if (!ParseInt(part, parts[i]) || parts[i] < 0 || parts[i] > 255) return false;
    // After the third part comma is npos and this wraps to 0, which nothing reads.
    start = comma + 1;
  }
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(parts[i]);
  return true;
}

// Gives the parsers one way to reach a preference by its kind; the reference points into prefs and
// lives no longer than it. A new kind needs a case here and in ParsePreferenceValue, plus a row in
// kPreferenceOptions. Without the case here it would share the gender slot through the final
// return.
Preference& Slot(PreferenceKind kind, Preferences& prefs) {
  switch (kind) {
    case PreferenceKind::Gender: return prefs.gender;
    case PreferenceKind::Age: return prefs.age;
    case PreferenceKind::Hair: return prefs.hair;
    case PreferenceKind::HairColour: return prefs.hairColour;
    case PreferenceKind::Glasses: return prefs.glasses;
    case PreferenceKind::FrameColour: return prefs.frameColour;
  }
  return prefs.gender;
}

struct PreferenceOption {
  const char* name;
  PreferenceKind kind;
};

// ParseOptions compares whole names, so "--hair" does not catch "--hair-colour" and the order of
// the rows is free.
const PreferenceOption kPreferenceOptions[] = {
    {"--gender", PreferenceKind::Gender},        {"--age", PreferenceKind::Age},
    {"--hair", PreferenceKind::Hair},            {"--hair-colour", PreferenceKind::HairColour},
    {"--glasses", PreferenceKind::Glasses},      {"--frame-colour", PreferenceKind::FrameColour},
};

// "VALUE", "later" or "later:VALUE".
bool ParsePreference(PreferenceKind kind, const std::string& text, Preferences& prefs) {
  // The flags follow the last spelling given: "--age later --age child" clears both again and ends
  // as a plain value.
  Preference& slot = Slot(kind, prefs);
  // The bare word leaves slot.value alone, so it keeps the default or what an earlier option set.
  if (text == "later") {
    slot.later = true;
    slot.ask = true;
    return true;
  }
  // The six characters compared are then cut off, so "later:201" passes "201" on. With nothing
  // after the colon the value is empty, which ParsePreferenceValue refuses for every kind. The
  // flags change only once the value is accepted.
  if (text.compare(0, 6, "later:") == 0) {
    if (!ParsePreferenceValue(kind, text.substr(6), prefs)) return false;
    slot.later = true;
    slot.ask = false;
    return true;
  }
  slot.later = false;
  slot.ask = false;
  return ParsePreferenceValue(kind, text, prefs);
}

bool ParseCount(const std::string& text, uint64_t& value) {
  // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge count; asking
  // for a digit first shuts out both.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  value = parsed;
  return true;
}

}  // namespace

bool ParseAllocationFailureMode(const std::string& text, AllocationFailureMode& mode) {
  // Parsing into a local copy keeps mode untouched when the text is refused. "all" leaves count at
  // 0, "5" gives count 5 with the default seed 1, and "5:7" gives count 5 with seed 7.
  AllocationFailureMode parsed;
  parsed.enabled = true;
  if (text != "all") {
    const size_t colon = text.find(':');
    // A typed 0 is refused because a count of 0 already stands for every point. Without a colon,
    // find returns npos and substr takes the whole text.
    if (!ParseCount(text.substr(0, colon), parsed.count) || parsed.count == 0) return false;
    if (colon != std::string::npos && !ParseCount(text.substr(colon + 1), parsed.seed)) {
      return false;
    }
  }
  mode = parsed;
  return true;
}

// Stores the value only; the later and ask flags belong to ParsePreference and stay as they are.
// On false, the slot's value and hairRgb keep what they held before.
bool ParsePreferenceValue(PreferenceKind kind, const std::string& text, Preferences& prefs) {
  Preference& slot = Slot(kind, prefs);
  switch (kind) {
    case PreferenceKind::Gender:
      if (text != "0" && text != "1") return false;
      slot.value = text[0] - '0';
      return true;
    case PreferenceKind::Age:
      if (text == "child") {
        slot.value = 1;
      } else if (text == "adult") {
        slot.value = 0;
      } else {
        return false;
      }
      return true;
    case PreferenceKind::HairColour:
      // A comma decides the form: "10,20,30" fills hairRgb and sets the marker -2, while "2" goes
      // in as a plain number and leaves hairRgb alone.
      if (text.find(',') != std::string::npos) {
        if (!ParseRgb(text, prefs.hairRgb)) return false;
        slot.value = -2;
        return true;
      }
      return ParseInt(text, slot.value);
    case PreferenceKind::Hair:
    case PreferenceKind::Glasses:
    case PreferenceKind::FrameColour:
      // These codes are checked only for being 32-bit integers, not for being on the list that the
      // help text gives.
      return ParseInt(text, slot.value);
  }
  return false;
}

// Takes the full record and overwrites its late parts. Hair style and colour are held back as a
// pair, and so are glasses and frame colour: with "--hair 201 --hair-colour later" the 201 is
// withheld too and appears only in Final().
UserPrefs Preferences::Initial() const {
  UserPrefs p = Final();
  if (gender.later) p.sexCode = ZEP_SEX_LATER;
  if (age.later) p.ageCode = ZEP_AGE_LATER;
  if (HairLater()) {
    p.hairCode = ZEP_HAIR_LATER;
    // The colour fields are reset along with the style, so a custom colour parsed from
    // "later:10,20,30" does not show in the starting record.
    p.hairColourChoice = -1;
    p.hairRed = p.hairGreen = p.hairBlue = 0;
  }
  if (GlassesLater()) {
    p.specsCode = ZEP_SPECS_LATER;
    p.specsColourChoice = -1;
  }
  return p;
}

UserPrefs Preferences::Final() const {
  UserPrefs p;
  // Has to run before the assignments, so that they have the last word over whatever it puts in
  // the record.
  QVZEP_InitUserPrefs(&p);
  p.sexCode = gender.value;
  p.ageCode = age.value;
  p.hairCode = hair.value;
  p.hairColourChoice = hairColour.value;
  // Copied whatever hairColour.value is; the three bytes are zero unless an R,G,B value was
  // parsed.
  p.hairRed = hairRgb[0];
  p.hairGreen = hairRgb[1];
  p.hairBlue = hairRgb[2];
  p.specsCode = glasses.value;
  p.specsColourChoice = frameColour.value;
  return p;
}

// Each false return sets error. True is also returned for help, with the required options
// unchecked, so the caller has to look at options.help before using the rest. When an option is
// repeated, the last value wins.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  struct PathOption {
    const char* name;
    std::string Options::*field;
  };
  // Member pointers let one loop fill any of these strings, so another path option needs just a
  // field and a row.
  const PathOption paths[] = {
      {"--front", &Options::front}, {"--front-points", &Options::frontPoints},
      {"--side", &Options::side},   {"--side-points", &Options::sidePoints},
      {"--data", &Options::data},   {"--out", &Options::out},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    // Only the first '=' splits, so a value may contain more of them: "--out=a=b" stores "a=b". A
    // switch that takes no value is not recognised in this form; "--verbose=1" ends as an unknown
    // argument.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasValue = true;
    }
    // The value of "--name value": the next argument.
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        error = name + " needs a value";
        return false;
      }
      // i is captured by reference, so the main loop steps over the argument used here. It is
      // taken as it stands, even with a leading dash, which "--hair-colour -1" relies on.
      value = argv[++i];
      return true;
    };
    bool known = false;
    for (const PathOption& p : paths) {
      if (name != p.name) continue;
      known = true;
      if (!takeValue()) return false;
      options.*(p.field) = value;
    }
    for (const PreferenceOption& p : kPreferenceOptions) {
      if (name != p.name) continue;
      known = true;
      if (!takeValue()) return false;
      if (!ParsePreference(p.kind, value, options.prefs)) {
        error = name + ": value \"" + value + "\" is not accepted (see --help)";
        return false;
      }
    }
    if (name == "--fail-allocations") {
      known = true;
      if (!takeValue()) return false;
      if (!ParseAllocationFailureMode(value, options.failAllocations)) {
        error = name + ": value \"" + value + "\" is not accepted (see --help)";
        return false;
      }
    }
    if (!known) {
      error = "unknown argument \"" + arg + "\" (see --help)";
      return false;
    }
  }
  // An empty path counts as not given, so "--front=" is refused here as well.
  if (options.front.empty() || options.frontPoints.empty()) {
    error = "--front and --front-points are required";
    return false;
  }
  // True when exactly one of the two is present; both or neither pass.
  if (options.side.empty() != options.sidePoints.empty()) {
    error = "--side and --side-points go together";
    return false;
  }
  // The output path may be absent only in allocation failure mode, while the data path is needed
  // in both modes.
  if (options.data.empty() || (options.out.empty() && !options.failAllocations.enabled)) {
    error = "--data and --out are required";
    return false;
  }
  return true;
}

// Returns a string literal, which the caller must not free. The defaults it names repeat the
// initial values in Preferences, and the point codes repeat the lists that HasAllPoints is meant
// to be given, so a change to either has to be made here too. Inside the raw string, a closing
// parenthesis directly followed by a double quote would end the text.
const char* HelpText() {
  return R"(Usage: qvzep-run --front PHOTO --front-points FILE
                 [--side PHOTO --side-points FILE]
                 [--gender G] [--age A] [--hair H] [--hair-colour C]
                 [--glasses S] [--frame-colour F]
                 --data PATH --out FILE
       qvzep-run ... --data PATH --fail-allocations all|N[:SEED]

Builds a textured 3D head model (a QVH head file) from a front photo and,
optionally, a side photo, through the qvzep library (libqvzep.so), exactly
as a host application does.

Photos
  --front PHOTO         the front photo, a JPEG or BMP file
  --front-points FILE   its guide points: one point per line, "code x y",
                        x and y in pixels from the top-left corner; '#'
                        starts a comment. All nine points are needed,
                        codes 13301-13305 and 13307-13310 (a file without
                        one of them is refused before the job starts):
                        13301 and 13302 the outer
                        corners of the eyes on the image's left and right,
                        13304 and 13303 the face outline at the ears on the
                        left and right, 13309 and 13308 the jaw line below
                        the mouth on the left and right, 13305 the bottom of
                        the chin, 13307 the top of the forehead where the
                        hairline runs (under a fringe, where it would run;
                        not on the brows), 13310 the middle of the mouth.
  --side PHOTO          a side photo (profile), JPEG or BMP
  --side-points FILE    its guide points: all seven are needed, codes
                        18301-18305, 18308 and 18309: 18301 the outer
                        corner of the eye, 18302 the bottom of the ear lobe,
                        18303 the bottom of the chin, 18304 the root of the
                        nose between the eyes, 18305 the tip of the nose,
                        18308 the top of the forehead on the head's outline,
                        18309 the back of the head on its outline, above and
                        behind the ear.

Preferences (each may also be given as "later": the job starts without the
value and waits for it; qvzep-run then asks for it on the terminal and hands
it to the job. "later:VALUE" hands VALUE over without asking.)
  --gender G            0 or 1 (default 1; code 1 gets no eyelash geometry)
  --age A               child or adult (default adult)
  --hair H              hair style code: 100 (none, default), 201, 202, 400,
                        401, 405-410, 2701, 2702, 2900-2910
  --hair-colour C       -1 (the style's own, default), 0 to 3 (colour
                        samples), or R,G,B for a custom colour (0-255 each)
  --glasses S           glasses style code: 9100 (none, default), 9201-9212,
                        11201-11212
  --frame-colour F      -1 (default), 0, 1 or 2

Data and output
  --data PATH           the data location: a directory (a trailing '/' is
                        added when PATH is an existing directory) or a ZIP
                        package of the data files
  --out FILE            where the head file is written (only on success)

While the job runs, a progress bar is shown on the terminal. Ctrl-C asks the
job to stop (it then ends with result 19); a second Ctrl-C ends the program
at once. At the end the program prints the job's result, its name and its
meaning.

Stage times
  --verbose, -v         writes to the standard error stream, as the job
                        passes the end of each of its stages, the wall and
                        processor time since the previous stage (the first
                        from the job's start): front analysis ("front search
                        time"), side analysis ("side search time"),
                        templates, skin colour and reconstruction ("Recon
                        time"), modelling, appearance, the finishing steps
                        ("total elapsed time so far") and the rest of the job
                        (the head file); then the whole job's wall and
                        processor time. The progress bar is not drawn. The
                        library writes the stage lines when the environment
                        variable QVZEP_STAGE_TIMES is set, which this option
                        does.

If the job ends with result 7 or 17 and the data location is a package
holding compressed entries, the program says so: only stored (uncompressed)
entries are read, so such a package fails at the first file it should
supply.

Allocation failures
  --fail-allocations all|N[:SEED]
                        instead of one job, runs it once to count the
                        allocations it makes through the host's malloc
                        hook (the library's own memory arena refused, so
                        that every allocation reaches the hook), then once
                        per allocation point with exactly that allocation
                        failing: every point ("all"), or N points chosen by
                        SEED (default 1). Every such job must end with
                        result 17 and leave no allocation behind. Late
                        preferences are handed over from the start, no
                        head file is written and --out is not needed. Exit
                        status 0 when every job ended cleanly, 1 otherwise.

Exit status: 0 when the head file was written (result 0); otherwise the
job's result (1 to 22); 64 for a usage error, 66 when an input file cannot
be read or a guide-point file lacks a point, 73 when the output file cannot
be written.
)";
}
