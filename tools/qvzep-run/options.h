// The command line of qvzep-run.
#pragma once

#include <cstdint>
#include <string>

#include "qvzep.h"

// One preference: its value and whether the job starts without it. A value
// that comes later is handed to the running job when it waits for it
// (QVZEP_LiveUpdate); with ask set it is first asked for on the terminal.
struct Preference {
  int32_t value = 0;
  bool later = false;
  bool ask = false;
};

enum class PreferenceKind { Gender, Age, Hair, HairColour, Glasses, FrameColour };

struct Preferences {
  Preference gender{1};
  Preference age{0};
  Preference hair{100};
  Preference hairColour{-1};  // -2: the custom colour below
  uint8_t hairRgb[3] = {};
  Preference glasses{9100};
  Preference frameColour{-1};

  bool PersonLater() const { return gender.later || age.later; }
  bool HairLater() const { return hair.later || hairColour.later; }
  bool GlassesLater() const { return glasses.later || frameColour.later; }

  // The record the job starts with: values that come later marked as not
  // yet known (gender and age 2, hair and glasses 1).
  UserPrefs Initial() const;
  // The record with every value known.
  UserPrefs Final() const;
};

// Parses the value of a preference (without "later"); false when it is not
// one of the accepted spellings.
bool ParsePreferenceValue(PreferenceKind kind, const std::string& text, Preferences& prefs);

// --fail-allocations: run the job once per allocation point, failing it.
struct AllocationFailureMode {
  bool enabled = false;
  uint64_t count = 0;  // points to try; 0 = every one
  uint64_t seed = 1;   // chooses the points when count is not 0
};

struct Options {
  std::string front, frontPoints, side, sidePoints, data, out;
  Preferences prefs;
  AllocationFailureMode failAllocations;
  bool verbose = false;  // the time of each stage of the job to stderr
  bool help = false;
};

// "all", "N" or "N:SEED" (N > 0); false when not one of them.
bool ParseAllocationFailureMode(const std::string& text, AllocationFailureMode& mode);

// False with a message on a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The text of --help.
const char* HelpText();
