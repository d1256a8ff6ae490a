// The point names of the reconstruction's views: the front list (100
// names) and the right-profile list (70 names; the left profile has "EAL"
// where this one has "EAR").
#pragma once

#include <vector>

inline const std::vector<const char*>& FrontViewNames() {
  static const std::vector<const char*> names = {
      "DN29", "DN31", "EAL1", "EAL6", "EAR1", "EAR6", "EL11", "EL3",  "EL5",  "EL9",
      "ER11", "ER3",  "ER5",  "ER9",  "EYL1", "EYL2", "EYL3", "EYL4", "EYR1", "EYR2",
      "EYR3", "EYR4", "FB",   "FL1",  "FL41", "FL42", "FL5",  "FL51", "FL52", "FL53",
      "FR1",  "FR41", "FR42", "FR5",  "FR51", "FR52", "FR53", "FT",   "JW10", "JW12",
      "JW13", "JW14", "JW15", "JW16", "JW17", "JW5",  "JW6",  "JW7",  "JW8",  "JW9",
      "LBC",  "LCHB", "LCHN", "LCR0", "LCR1", "LJMI", "LOR0", "LOR1", "LOR2", "LOR3",
      "LOR4", "LOR6", "M11",  "M15",  "M17",  "M3",   "M5",   "M9",   "ML",   "MR",
      "N10",  "N2",   "N3",   "N4",   "N5",   "N7",   "N8",   "N9",   "NL3",  "NL4",
      "NR3",  "NR4",  "RBC",  "RCHB", "RCHN", "RCR0", "RCR1", "RJMI", "ROR0", "ROR1",
      "ROR2", "ROR3", "ROR4", "ROR6", "S10",  "S11",  "S12",  "S13",  "S8",   "S9"};
  return names;
}

inline const std::vector<const char*>& RightProfileViewNames() {
  static const std::vector<const char*> names = {
      "ADAM", "CHPT", "DCHN", "DN1",  "DN10", "DN11", "DN12", "DN21", "DN22", "DN23",
      "DN24", "DN25", "DN29", "DN3",  "DN31", "DN34", "DN35", "DN36", "DN37", "DN4",
      "DN42", "DN45", "DN46", "DN5",  "DN6",  "DN7",  "DN9",  "EAR1", "EAR2", "EAR3",
      "EAR4", "EAR5", "EAR6", "EAR7", "EAR8", "EAR9", "FB",   "FT",   "S1",   "S10",
      "S102", "S104", "S106", "S11",  "S12",  "S13",  "S2",   "S202", "S204", "S206",
      "S3",   "S302", "S304", "S306", "S4",   "S401", "S402", "S403", "S404", "S406",
      "S408", "S5",   "S6",   "S6.5", "S607", "S7",   "S8",   "S8.5", "S9",   "S9.5"};
  return names;
}
