/*
 * Builds the point and curve names that take part in a view type as a character matrix. Constant
 * tables hold the names, and each public function picks the tables for its type and passes them to
 * NameRows. NameRows counts the names first, sizes the matrix once and then fills it row by row.
 * The row order is therefore the order of the groups and, within a group, of its table.
 */
#include "reconstruction/view_name_lists.h"

#include <cstring>
#include <initializer_list>

namespace {

// Profile points other than the ear; "S12" is listed twice.
const char* const kProfilePoints[] = {
    "FT",   "FB",   "S1",   "S2",   "S3",   "S4",   "S5",   "S6",   "S6.5", "S7",   "S8",
    "S8.5", "S9",   "S9.5", "S10",  "S11",  "S12",  "S13",  "S12",  "S102", "S104", "S106",
    "S202", "S204", "S206", "S302", "S304", "S306", "S401", "S402", "S403", "S404", "S406",
    "S408", "S607", "DN1",  "DN3",  "DN4",  "DN5",  "DN6",  "DN7",  "DN9",  "DN10", "DN11",
    "DN12", "DN21", "DN22", "DN23", "DN24", "DN25", "DN29", "DN31", "DN34", "DN35", "DN36",
    "DN37", "DN42", "DN45", "DN46", "ADAM", "CHPT", "DCHN"};
const char* const kRightEar[] = {"EAR1", "EAR2", "EAR3", "EAR4", "EAR5",
                                 "EAR6", "EAR7", "EAR8", "EAR9"};
const char* const kLeftEar[] = {"EAL1", "EAL2", "EAL3", "EAL4", "EAL5",
                                "EAL6", "EAL7", "EAL8", "EAL9"};

// Front points; "S8" is listed a second time at the end.
const char* const kFrontPoints[] = {
    "FT",   "FB",   "S8",   "S9",   "S10",  "S11",  "S12",  "S13",  "DN29", "DN31", "EAR1",
    "EAR6", "EAL1", "EAL6", "EYR1", "EYR2", "EYR3", "EYR4", "EYL1", "EYL2", "EYL3", "EYL4",
    "ER3",  "ER5",  "ER9",  "ER11", "EL3",  "EL5",  "EL9",  "EL11", "FR1",  "FR41", "FR42",
    "FR5",  "FR51", "FR52", "FR53", "FL1",  "FL41", "FL42", "FL5",  "FL51", "FL52", "FL53",
    "JW5",  "JW6",  "JW7",  "JW8",  "JW9",  "JW10", "JW12", "JW13", "JW14", "JW15", "JW16",
    "JW17", "LBC",  "RBC",  "LCHB", "RCHB", "LCHN", "RCHN", "LCR0", "LCR1", "RCR0", "RCR1",
    "LJMI", "RJMI", "LOR0", "LOR1", "LOR2", "LOR3", "LOR4", "LOR6", "ROR0", "ROR1", "ROR2",
    "ROR3", "ROR4", "ROR6", "M3",   "M5",   "M9",   "M11",  "M15",  "M17",  "ML",   "MR",
    "N2",   "N3",   "N4",   "N5",   "N7",   "N8",   "N9",   "N10",  "NL3",  "NL4",  "NR3",
    "NR4",  "S8"};

// Ten names, FCTR to SCT4 plus ULIP, LLIP and MOUT, also stand in kLeftCurves, so a matrix built
// from both tables holds each of them twice.
const char* const kRightCurves[] = {
    "FCTR", "FCT1", "SCT0", "SCT1", "SCT2", "SCT3", "SCT4", "RUEY", "RLEY",
    "RERP", "RELP", "REBR", "RORB", "RCHK", "RCRS", "NOSR", "NORR", "ULIP",
    "LLIP", "MOUT", "REA1", "REA2", "REA3", "REA4", "REA5"};
const char* const kLeftCurves[] = {
    "FCTR", "FCT1", "SCT0", "SCT1", "SCT2", "SCT3", "SCT4", "LUEY", "LLEY",
    "LERP", "LELP", "LEBR", "LORB", "LCHK", "LCRS", "NOSL", "NORL", "ULIP",
    "LLIP", "MOUT", "LEA1", "LEA2", "LEA3", "LEA4", "LEA5"};
const char* const kNeckCurves[] = {"LNEK", "RNEK"};

// Borrows a table without copying it. The tables are static, so the pointer stays valid for the
// whole run.
struct NameGroup {
  const char* const* names;
  int count;
};

// Taking the array by reference lets the compiler deduce N, so a name added to a table is counted
// without further edits.
template <int N>
NameGroup Group(const char* const (&names)[N]) {
  return {names, N};
}

// The names of the groups, one per row, blank-padded to 4 characters.
_mwArray NameRows(std::initializer_list<NameGroup> groups) {
  // The total is needed before the matrix is made, as it is sized once: a right profile has 62
  // profile points and 9 ear points, which gives 71 rows.
  int total = 0;
  for (const NameGroup& g : groups) total += g.count;
  _mwArray rows(total, 4, 1);
  int r = 0;
  for (const NameGroup& g : groups) {
    // r is not reset between groups, so each group continues below the previous one.
    for (int k = 0; k < g.count; ++k, ++r) {
      const char* name = g.names[k];
      const int length = static_cast<int>(std::strlen(name));
      // Writes exactly four characters per row: "FT" becomes "FT" and two blanks, while "S6.5"
      // fills the row. A name longer than four characters would be cut.
      for (int j = 0; j < 4; ++j) rows.SetCharElement(r, j, j < length ? name[j] : ' ');
    }
  }
  return rows;
}

}  // namespace

_mwArray ViewPointNameRows(int viewType) {
  switch (viewType) {
    case 0:
      return NameRows({Group(kProfilePoints), Group(kRightEar)});
    case 1:
      return NameRows({Group(kFrontPoints)});
    case 2:
      return NameRows({Group(kProfilePoints), Group(kLeftEar)});
    default:
      return MakeEmptyArray();
  }
}

// The front view joins both sides and the neck: 25 + 25 + 2 = 52 rows, including the names that
// the two sides share.
_mwArray ViewCurveNameRows(int viewType) {
  switch (viewType) {
    case 0:
      return NameRows({Group(kRightCurves)});
    case 1:
      return NameRows({Group(kRightCurves), Group(kLeftCurves), Group(kNeckCurves)});
    case 2:
      return NameRows({Group(kLeftCurves)});
    default:
      return MakeEmptyArray();
  }
}
