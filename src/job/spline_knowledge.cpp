/*
 * Turns the set points of a feature-point set into its 48 curves, using fixed tables for the left
 * profile, right profile, front and 3D head. Each public builder only picks a curve table and a
 * point list; BuildCurves does the work for all four. A table row names a run in the point list,
 * and the row's position decides which curve of the set is written. The builders keep no state
 * between calls and read the points as they are at that moment, so they must run after the points
 * have reached their final positions.
 */
#include "job/spline_knowledge.h"

#include "scenegraph/spline.h"
#include "scenegraph/tag.h"

namespace {

// This sizes the three curve tables and bounds the loop in BuildCurves, whose array reference
// parameter accepts only tables of this length. A table with too many rows does not compile. One
// with too few does, and its missing rows are zero: their count of 0 makes BuildCurves skip them,
// so those curves keep their old contents.
constexpr int kCurveCount = 48;

// One curve of a builder's table: its id (the id of the "FUND" curve at the
// same index; the builder goes by the index) and its points, as a run of
// the table's point list.
struct CurveEntry {
  // The three tables list the same ids in the same order, for example "FCTR" at index 0, "MOUT" at
  // 41 and "MASK" at 44. BuildCurves does not read this field, so moving a row changes which curve
  // is written even though its id moves along with it. A new order has to be applied to all three
  // tables and to the sets that receive the curves.
  uint32_t curveId;
  // Index of the run's first id in the point list that goes with the table. In these tables it
  // equals the previous row's first plus its count: in the profile table "SCT0" starts at 7 with
  // 14 ids, so "SCT1" starts at 21. Inserting an id into a list therefore means raising the count
  // of its own row and the first of every later row.
  int32_t first;
  // Number of ids in the run, whether or not their points are set, so it is the upper limit for
  // the length of the built spline. An id that occurs twice in a run counts twice: "MASK" begins
  // and ends with "S5  ", which closes the curve and makes up two of its 11 entries.
  int32_t count;
};

// Left profile: the point lists of the 48 curves, one after the other.
const uint32_t kLeftPoints[] = {
    MakeTag("FT  "), MakeTag("EAL6"), MakeTag("EAL1"), MakeTag("EAL1"), MakeTag("LJMI"),
    MakeTag("FL1 "), MakeTag("FB  "), MakeTag("S1  "), MakeTag("S2  "), MakeTag("S3  "),
    MakeTag("S4  "), MakeTag("FT  "), MakeTag("S5  "), MakeTag("S6  "), MakeTag("DN1 "),
    MakeTag("DN2 "), MakeTag("DN3 "), MakeTag("DN4 "), MakeTag("S6.5"), MakeTag("S7  "),
    MakeTag("DN5 "), MakeTag("DN5 "), MakeTag("DN6 "), MakeTag("DN7 "), MakeTag("DN8 "),
    MakeTag("DN9 "), MakeTag("DN10"), MakeTag("DN11"), MakeTag("DN12"), MakeTag("DN13"),
    MakeTag("DN14"), MakeTag("DN15"), MakeTag("DN15"), MakeTag("DN16"), MakeTag("DN17"),
    MakeTag("DN18"), MakeTag("DN19"), MakeTag("DN20"), MakeTag("DN21"), MakeTag("DN22"),
    MakeTag("DN23"), MakeTag("DN23"), MakeTag("DN24"), MakeTag("DN25"), MakeTag("DN26"),
    MakeTag("DN27"), MakeTag("DN28"), MakeTag("DN29"), MakeTag("DN29"), MakeTag("DN30"),
    MakeTag("DN31"), MakeTag("DN32"), MakeTag("DN33"), MakeTag("DN34"), MakeTag("DN35"),
    MakeTag("DN36"), MakeTag("DN37"), MakeTag("DN38"), MakeTag("DN39"), MakeTag("DN40"),
    MakeTag("DN41"), MakeTag("DN42"), MakeTag("DN43"), MakeTag("DN44"), MakeTag("DN45"),
    MakeTag("DN46"), MakeTag("DN47"), MakeTag("EYR3"), MakeTag("EYR1"), MakeTag("EYR4"),
    MakeTag("EYR3"), MakeTag("EYR2"), MakeTag("EYR4"), MakeTag("ER3 "), MakeTag("ER11"),
    MakeTag("ER5 "), MakeTag("ER9 "), MakeTag("EYL3"), MakeTag("EYL1"), MakeTag("EYL4"),
    MakeTag("EYL3"), MakeTag("EYL2"), MakeTag("EYL4"), MakeTag("EL3 "), MakeTag("EL11"),
    MakeTag("EL5 "), MakeTag("EL9 "), MakeTag("ROR5"), MakeTag("ROR4"), MakeTag("ROR3"),
    MakeTag("ROR2"), MakeTag("ROR1"), MakeTag("ROR0"), MakeTag("ROR6"), MakeTag("LOR5"),
    MakeTag("LOR4"), MakeTag("LOR3"), MakeTag("LOR2"), MakeTag("LOR1"), MakeTag("LOR0"),
    MakeTag("LOR6"), MakeTag("RCHB"), MakeTag("RCHN"), MakeTag("RCHM"), MakeTag("RCHC"),
    MakeTag("LCHB"), MakeTag("LCHN"), MakeTag("LCHM"), MakeTag("LCHC"), MakeTag("BR  "),
    MakeTag("RBC "), MakeTag("S7  "), MakeTag("BL  "), MakeTag("LBC "), MakeTag("S7  "),
    MakeTag("NR4 "), MakeTag("RCR0"), MakeTag("RCR1"), MakeTag("RCR2"), MakeTag("FR1 "),
    MakeTag("NL4 "), MakeTag("LCR0"), MakeTag("LCR1"), MakeTag("LCR2"), MakeTag("FL1 "),
    MakeTag("NR3 "), MakeTag("NR4 "), MakeTag("NL4 "), MakeTag("NL3 "), MakeTag("NR1 "),
    MakeTag("NR2 "), MakeTag("NL2 "), MakeTag("NL1 "), MakeTag("N15 "), MakeTag("N165"),
    MakeTag("N18 "), MakeTag("N11 "), MakeTag("N125"), MakeTag("N14 "), MakeTag("EAR1"),
    MakeTag("EAR2"), MakeTag("EAR2"), MakeTag("EAR3"), MakeTag("EAR3"), MakeTag("EAR7"),
    MakeTag("EAR4"), MakeTag("EAR4"), MakeTag("EAR8"), MakeTag("EAR5"), MakeTag("EAR5"),
    MakeTag("EAR9"), MakeTag("EAR6"), MakeTag("EAL1"), MakeTag("EAL2"), MakeTag("EAL2"),
    MakeTag("EAL3"), MakeTag("EAL3"), MakeTag("EAL7"), MakeTag("EAL4"), MakeTag("EAL4"),
    MakeTag("EAL8"), MakeTag("EAL5"), MakeTag("EAL5"), MakeTag("EAL9"), MakeTag("EAL6"),
    MakeTag("MR  "), MakeTag("S11 "), MakeTag("ML  "), MakeTag("MR  "), MakeTag("S13 "),
    MakeTag("ML  "), MakeTag("MR  "), MakeTag("S12 "), MakeTag("ML  "), MakeTag("NER1"),
    MakeTag("NER2"), MakeTag("NEL1"), MakeTag("NEL2"), MakeTag("S5  "), MakeTag("FR5 "),
    MakeTag("FR4 "), MakeTag("FR3 "), MakeTag("RJMI"), MakeTag("ADAM"), MakeTag("LJMI"),
    MakeTag("FL3 "), MakeTag("FL4 "), MakeTag("FL5 "), MakeTag("S5  "), MakeTag("ADAM"),
    MakeTag("ADAM"), MakeTag("ADAM"),
};

// The curves of both profiles: the left and the right point list run the
// same lengths in the same order.
const CurveEntry kProfileCurves[kCurveCount] = {
    {MakeTag("FCTR"), 0, 3},
    {MakeTag("FCT1"), 3, 4},
    {MakeTag("SCT0"), 7, 14},
    {MakeTag("SCT1"), 21, 11},
    {MakeTag("SCT2"), 32, 9},
    {MakeTag("SCT3"), 41, 7},
    {MakeTag("SCT4"), 48, 19},
    {MakeTag("RUEY"), 67, 3},
    {MakeTag("RLEY"), 70, 3},
    {MakeTag("RERP"), 73, 2},
    {MakeTag("RELP"), 75, 2},
    {MakeTag("LUEY"), 77, 3},
    {MakeTag("LLEY"), 80, 3},
    {MakeTag("LERP"), 83, 2},
    {MakeTag("LELP"), 85, 2},
    {MakeTag("RORB"), 87, 7},
    {MakeTag("LORB"), 94, 7},
    {MakeTag("RCHK"), 101, 4},
    {MakeTag("LCHK"), 105, 4},
    {MakeTag("REBR"), 109, 3},
    {MakeTag("LEBR"), 112, 3},
    {MakeTag("RCRS"), 115, 5},
    {MakeTag("LCRS"), 120, 5},
    {MakeTag("NOSR"), 125, 2},
    {MakeTag("NOSL"), 127, 2},
    {MakeTag("NORR"), 129, 2},
    {MakeTag("NORL"), 131, 2},
    {MakeTag("RNST"), 133, 3},
    {MakeTag("LNST"), 136, 3},
    {MakeTag("REA1"), 139, 2},
    {MakeTag("REA2"), 141, 2},
    {MakeTag("REA3"), 143, 3},
    {MakeTag("REA4"), 146, 3},
    {MakeTag("REA5"), 149, 3},
    {MakeTag("LEA1"), 152, 2},
    {MakeTag("LEA2"), 154, 2},
    {MakeTag("LEA3"), 156, 3},
    {MakeTag("LEA4"), 159, 3},
    {MakeTag("LEA5"), 162, 3},
    {MakeTag("ULIP"), 165, 3},
    {MakeTag("LLIP"), 168, 3},
    {MakeTag("MOUT"), 171, 3},
    {MakeTag("RNEK"), 174, 2},
    {MakeTag("LNEK"), 176, 2},
    {MakeTag("MASK"), 178, 11},
    {MakeTag("FMSK"), 189, 1},
    {MakeTag("SMSK"), 190, 1},
    {MakeTag("CMSK"), 191, 1},
};

// Right profile: the point lists of the 48 curves, one after the other.
const uint32_t kRightPoints[] = {
    MakeTag("FT  "), MakeTag("EAR6"), MakeTag("EAR1"), MakeTag("EAR1"), MakeTag("RJMI"),
    MakeTag("FR1 "), MakeTag("FB  "), MakeTag("S1  "), MakeTag("S2  "), MakeTag("S3  "),
    MakeTag("S4  "), MakeTag("FT  "), MakeTag("S5  "), MakeTag("S6  "), MakeTag("DN1 "),
    MakeTag("DN2 "), MakeTag("DN3 "), MakeTag("DN4 "), MakeTag("S6.5"), MakeTag("S7  "),
    MakeTag("DN5 "), MakeTag("DN5 "), MakeTag("DN6 "), MakeTag("DN7 "), MakeTag("DN8 "),
    MakeTag("DN9 "), MakeTag("DN10"), MakeTag("DN11"), MakeTag("DN12"), MakeTag("DN13"),
    MakeTag("DN14"), MakeTag("DN15"), MakeTag("DN15"), MakeTag("DN16"), MakeTag("DN17"),
    MakeTag("DN18"), MakeTag("DN19"), MakeTag("DN20"), MakeTag("DN21"), MakeTag("DN22"),
    MakeTag("DN23"), MakeTag("DN23"), MakeTag("DN24"), MakeTag("DN25"), MakeTag("DN26"),
    MakeTag("DN27"), MakeTag("DN28"), MakeTag("DN29"), MakeTag("DN29"), MakeTag("DN30"),
    MakeTag("DN31"), MakeTag("DN32"), MakeTag("DN33"), MakeTag("DN34"), MakeTag("DN35"),
    MakeTag("DN36"), MakeTag("DN37"), MakeTag("DN38"), MakeTag("DN39"), MakeTag("DN40"),
    MakeTag("DN41"), MakeTag("DN42"), MakeTag("DN43"), MakeTag("DN44"), MakeTag("DN45"),
    MakeTag("DN46"), MakeTag("DN47"), MakeTag("EYR3"), MakeTag("EYR1"), MakeTag("EYR4"),
    MakeTag("EYR3"), MakeTag("EYR2"), MakeTag("EYR4"), MakeTag("ER3 "), MakeTag("ER11"),
    MakeTag("ER5 "), MakeTag("ER9 "), MakeTag("EYL3"), MakeTag("EYL1"), MakeTag("EYL4"),
    MakeTag("EYL3"), MakeTag("EYL2"), MakeTag("EYL4"), MakeTag("EL3 "), MakeTag("EL11"),
    MakeTag("EL5 "), MakeTag("EL9 "), MakeTag("ROR5"), MakeTag("ROR4"), MakeTag("ROR3"),
    MakeTag("ROR2"), MakeTag("ROR1"), MakeTag("ROR0"), MakeTag("ROR6"), MakeTag("LOR5"),
    MakeTag("LOR4"), MakeTag("LOR3"), MakeTag("LOR2"), MakeTag("LOR1"), MakeTag("LOR0"),
    MakeTag("LOR6"), MakeTag("RCHB"), MakeTag("RCHN"), MakeTag("RCHM"), MakeTag("RCHC"),
    MakeTag("LCHB"), MakeTag("LCHN"), MakeTag("LCHM"), MakeTag("LCHC"), MakeTag("BR  "),
    MakeTag("RBC "), MakeTag("S7  "), MakeTag("BL  "), MakeTag("LBC "), MakeTag("S7  "),
    MakeTag("NR4 "), MakeTag("RCR0"), MakeTag("RCR1"), MakeTag("RCR2"), MakeTag("FR1 "),
    MakeTag("NL4 "), MakeTag("LCR0"), MakeTag("LCR1"), MakeTag("LCR2"), MakeTag("FL1 "),
    MakeTag("NR3 "), MakeTag("NR4 "), MakeTag("NL4 "), MakeTag("NL3 "), MakeTag("NR1 "),
    MakeTag("NR2 "), MakeTag("NL2 "), MakeTag("NL1 "), MakeTag("N15 "), MakeTag("N165"),
    MakeTag("N18 "), MakeTag("N11 "), MakeTag("N125"), MakeTag("N14 "), MakeTag("EAR1"),
    MakeTag("EAR2"), MakeTag("EAR2"), MakeTag("EAR3"), MakeTag("EAR3"), MakeTag("EAR7"),
    MakeTag("EAR4"), MakeTag("EAR4"), MakeTag("EAR8"), MakeTag("EAR5"), MakeTag("EAR5"),
    MakeTag("EAR9"), MakeTag("EAR6"), MakeTag("EAL1"), MakeTag("EAL2"), MakeTag("EAL2"),
    MakeTag("EAL3"), MakeTag("EAL3"), MakeTag("EAL7"), MakeTag("EAL4"), MakeTag("EAL4"),
    MakeTag("EAL8"), MakeTag("EAL5"), MakeTag("EAL5"), MakeTag("EAL9"), MakeTag("EAL6"),
    MakeTag("MR  "), MakeTag("S11 "), MakeTag("ML  "), MakeTag("MR  "), MakeTag("S13 "),
    MakeTag("ML  "), MakeTag("MR  "), MakeTag("S12 "), MakeTag("ML  "), MakeTag("NER1"),
    MakeTag("NER2"), MakeTag("NEL1"), MakeTag("NEL2"), MakeTag("S5  "), MakeTag("FR5 "),
    MakeTag("FR4 "), MakeTag("FR3 "), MakeTag("RJMI"), MakeTag("ADAM"), MakeTag("LJMI"),
    MakeTag("FL3 "), MakeTag("FL4 "), MakeTag("FL5 "), MakeTag("S5  "), MakeTag("FR5 "),
    MakeTag("FHR "), MakeTag("S4  "),
};
// The last profile row starts at 191 and has one id, so both lists must hold 192 ids. This check
// compares only the lengths; the order within the lists has to be kept by hand, because two
// exchanged ids would still compile. The lists differ where the side matters, such as "EAL6"
// against "EAR6" in the first run, and in the last three runs, where the left list has "ADAM"
// three times and the right one has "FR5 ", "FHR " and "S4  ".
static_assert(sizeof kRightPoints == sizeof kLeftPoints, "both profiles go by kProfileCurves");

// Front: the point lists of the 48 curves, one after the other.
const uint32_t kFrontPoints[] = {
    MakeTag("JW18"), MakeTag("FL4 "), MakeTag("FL5 "), MakeTag("FT  "), MakeTag("FR5 "),
    MakeTag("FR4 "), MakeTag("JW4 "), MakeTag("JW4 "), MakeTag("JW5 "), MakeTag("JW6 "),
    MakeTag("JW7 "), MakeTag("JW8 "), MakeTag("JW9 "), MakeTag("JW10"), MakeTag("JW11"),
    MakeTag("JW12"), MakeTag("JW13"), MakeTag("JW14"), MakeTag("JW15"), MakeTag("JW16"),
    MakeTag("JW17"), MakeTag("JW18"), MakeTag("FT  "), MakeTag("S8  "), MakeTag("S8  "),
    MakeTag("S9  "), MakeTag("S9  "), MakeTag("S10 "), MakeTag("S10 "), MakeTag("M4  "),
    MakeTag("M10 "), MakeTag("M10 "), MakeTag("M16 "), MakeTag("FB  "), MakeTag("ADAM"),
    MakeTag("ER1 "), MakeTag("ER2 "), MakeTag("ER3 "), MakeTag("ER4 "), MakeTag("ER5 "),
    MakeTag("ER6 "), MakeTag("ER7 "), MakeTag("ER1 "), MakeTag("ER12"), MakeTag("ER11"),
    MakeTag("ER10"), MakeTag("ER9 "), MakeTag("ER8 "), MakeTag("ER7 "), MakeTag("ER3 "),
    MakeTag("ER14"), MakeTag("ER11"), MakeTag("ER5 "), MakeTag("ER17"), MakeTag("ER9 "),
    MakeTag("EL7 "), MakeTag("EL6 "), MakeTag("EL5 "), MakeTag("EL4 "), MakeTag("EL3 "),
    MakeTag("EL2 "), MakeTag("EL1 "), MakeTag("EL7 "), MakeTag("EL8 "), MakeTag("EL9 "),
    MakeTag("EL10"), MakeTag("EL11"), MakeTag("EL12"), MakeTag("EL1 "), MakeTag("EL3 "),
    MakeTag("EL14"), MakeTag("EL11"), MakeTag("EL5 "), MakeTag("EL17"), MakeTag("EL9 "),
    MakeTag("ROR5"), MakeTag("ROR4"), MakeTag("ROR3"), MakeTag("ROR2"), MakeTag("ROR1"),
    MakeTag("ROR0"), MakeTag("ROR6"), MakeTag("LOR5"), MakeTag("LOR4"), MakeTag("LOR3"),
    MakeTag("LOR2"), MakeTag("LOR1"), MakeTag("LOR0"), MakeTag("LOR6"), MakeTag("RCHB"),
    MakeTag("RCHN"), MakeTag("RCHM"), MakeTag("RCHC"), MakeTag("LCHB"), MakeTag("LCHN"),
    MakeTag("LCHM"), MakeTag("LCHC"), MakeTag("BR  "), MakeTag("RBC "), MakeTag("S7  "),
    MakeTag("BL  "), MakeTag("LBC "), MakeTag("S7  "), MakeTag("N1  "), MakeTag("N2  "),
    MakeTag("RCR0"), MakeTag("RCR1"), MakeTag("RCR2"), MakeTag("FR1 "), MakeTag("N6  "),
    MakeTag("N7  "), MakeTag("LCR0"), MakeTag("LCR1"), MakeTag("LCR2"), MakeTag("FL1 "),
    MakeTag("N1  "), MakeTag("N2  "), MakeTag("N3  "), MakeTag("N4  "), MakeTag("N5  "),
    MakeTag("N10 "), MakeTag("N9  "), MakeTag("N8  "), MakeTag("N7  "), MakeTag("N6  "),
    MakeTag("ROR5"), MakeTag("ROR4"), MakeTag("ROR3"), MakeTag("NR1 "), MakeTag("NR2 "),
    MakeTag("NL2 "), MakeTag("NL1 "), MakeTag("LOR3"), MakeTag("LOR4"), MakeTag("LOR5"),
    MakeTag("N15 "), MakeTag("N16 "), MakeTag("N17 "), MakeTag("N18 "), MakeTag("N11 "),
    MakeTag("N12 "), MakeTag("N13 "), MakeTag("N14 "), MakeTag("EAR1"), MakeTag("EAR2"),
    MakeTag("EAR2"), MakeTag("EAR3"), MakeTag("EAR3"), MakeTag("EAR7"), MakeTag("EAR4"),
    MakeTag("EAR4"), MakeTag("EAR8"), MakeTag("EAR5"), MakeTag("EAR5"), MakeTag("EAR9"),
    MakeTag("EAR6"), MakeTag("EAL1"), MakeTag("EAL2"), MakeTag("EAL2"), MakeTag("EAL3"),
    MakeTag("EAL3"), MakeTag("EAL7"), MakeTag("EAL4"), MakeTag("EAL4"), MakeTag("EAL8"),
    MakeTag("EAL5"), MakeTag("EAL5"), MakeTag("EAL9"), MakeTag("EAL6"), MakeTag("M1  "),
    MakeTag("M2  "), MakeTag("M3  "), MakeTag("M4  "), MakeTag("M5  "), MakeTag("M6  "),
    MakeTag("M7  "), MakeTag("M1  "), MakeTag("M14 "), MakeTag("M15 "), MakeTag("M16 "),
    MakeTag("M17 "), MakeTag("M18 "), MakeTag("M7  "), MakeTag("M1  "), MakeTag("M12 "),
    MakeTag("M11 "), MakeTag("M10 "), MakeTag("M9  "), MakeTag("M8  "), MakeTag("M7  "),
    MakeTag("NER1"), MakeTag("NER2"), MakeTag("NEL1"), MakeTag("NEL2"), MakeTag("S5  "),
    MakeTag("FR5 "), MakeTag("FR4 "), MakeTag("FR3 "), MakeTag("RJMI"), MakeTag("ADAM"),
    MakeTag("LJMI"), MakeTag("FL3 "), MakeTag("FL4 "), MakeTag("FL5 "), MakeTag("S5  "),
    MakeTag("FR5 "), MakeTag("FHR "), MakeTag("S4  "),
};

// The runs cover kFrontPoints from 0 to 207, so that list must hold 208 ids. Curves that meet
// repeat the shared id, since each run is read on its own: "FCTR" covers 0 to 6 and ends with "JW4
// ", and "FCT1" covers 7 to 21, starts with "JW4 " and ends with "JW18", where "FCTR" began.
// Together they form a closed outline. The "SCT" curves join in the same way, at "S8  ", "S9  ",
// "S10 " and "M10 ". Removing a repeated id as a duplicate would open a gap and shift the later
// runs.
const CurveEntry kFrontCurves[kCurveCount] = {
    {MakeTag("FCTR"), 0, 7},
    {MakeTag("FCT1"), 7, 15},
    {MakeTag("SCT0"), 22, 2},
    {MakeTag("SCT1"), 24, 2},
    {MakeTag("SCT2"), 26, 2},
    {MakeTag("SCT3"), 28, 3},
    {MakeTag("SCT4"), 31, 4},
    {MakeTag("RUEY"), 35, 7},
    {MakeTag("RLEY"), 42, 7},
    {MakeTag("RERP"), 49, 3},
    {MakeTag("RELP"), 52, 3},
    {MakeTag("LUEY"), 55, 7},
    {MakeTag("LLEY"), 62, 7},
    {MakeTag("LERP"), 69, 3},
    {MakeTag("LELP"), 72, 3},
    {MakeTag("RORB"), 75, 7},
    {MakeTag("LORB"), 82, 7},
    {MakeTag("RCHK"), 89, 4},
    {MakeTag("LCHK"), 93, 4},
    {MakeTag("REBR"), 97, 3},
    {MakeTag("LEBR"), 100, 3},
    {MakeTag("RCRS"), 103, 6},
    {MakeTag("LCRS"), 109, 6},
    {MakeTag("NOSR"), 115, 5},
    {MakeTag("NOSL"), 120, 5},
    {MakeTag("NORR"), 125, 5},
    {MakeTag("NORL"), 130, 5},
    {MakeTag("RNST"), 135, 4},
    {MakeTag("LNST"), 139, 4},
    {MakeTag("REA1"), 143, 2},
    {MakeTag("REA2"), 145, 2},
    {MakeTag("REA3"), 147, 3},
    {MakeTag("REA4"), 150, 3},
    {MakeTag("REA5"), 153, 3},
    {MakeTag("LEA1"), 156, 2},
    {MakeTag("LEA2"), 158, 2},
    {MakeTag("LEA3"), 160, 3},
    {MakeTag("LEA4"), 163, 3},
    {MakeTag("LEA5"), 166, 3},
    {MakeTag("ULIP"), 169, 7},
    {MakeTag("LLIP"), 176, 7},
    {MakeTag("MOUT"), 183, 7},
    {MakeTag("RNEK"), 190, 2},
    {MakeTag("LNEK"), 192, 2},
    {MakeTag("MASK"), 194, 11},
    {MakeTag("FMSK"), 205, 1},
    {MakeTag("SMSK"), 206, 1},
    {MakeTag("CMSK"), 207, 1},
};

// 3d head: the point lists of the 48 curves, one after the other.
const uint32_t kHeadPoints[] = {
    MakeTag("EAR1"), MakeTag("EAR6"), MakeTag("FR41"), MakeTag("FR42"), MakeTag("FR5 "),
    MakeTag("FR51"), MakeTag("FR52"), MakeTag("FR53"), MakeTag("FT  "), MakeTag("FL53"),
    MakeTag("FL52"), MakeTag("FL51"), MakeTag("FL5 "), MakeTag("FL42"), MakeTag("FL41"),
    MakeTag("EAL6"), MakeTag("EAL1"), MakeTag("EAL1"), MakeTag("JW17"), MakeTag("LJMI"),
    MakeTag("JW16"), MakeTag("JW15"), MakeTag("JW14"), MakeTag("JW13"), MakeTag("FL1 "),
    MakeTag("JW12"), MakeTag("FB  "), MakeTag("JW10"), MakeTag("FR1 "), MakeTag("JW9 "),
    MakeTag("JW8 "), MakeTag("JW7 "), MakeTag("JW6 "), MakeTag("RJMI"), MakeTag("JW5 "),
    MakeTag("EAR1"), MakeTag("S1  "), MakeTag("S102"), MakeTag("S104"), MakeTag("S106"),
    MakeTag("S2  "), MakeTag("S202"), MakeTag("S204"), MakeTag("S206"), MakeTag("S3  "),
    MakeTag("S302"), MakeTag("S304"), MakeTag("S306"), MakeTag("S4  "), MakeTag("S401"),
    MakeTag("S402"), MakeTag("S403"), MakeTag("FT  "), MakeTag("S404"), MakeTag("S406"),
    MakeTag("S408"), MakeTag("S5  "), MakeTag("S6  "), MakeTag("S607"), MakeTag("DN1 "),
    MakeTag("DN3 "), MakeTag("S6.5"), MakeTag("DN4 "), MakeTag("S7  "), MakeTag("DN5 "),
    MakeTag("DN6 "), MakeTag("S8  "), MakeTag("S8  "), MakeTag("DN7 "), MakeTag("DN9 "),
    MakeTag("S8.5"), MakeTag("DN10"), MakeTag("DN11"), MakeTag("DN12"), MakeTag("S9  "),
    MakeTag("S9  "), MakeTag("DN21"), MakeTag("S9.5"), MakeTag("DN22"), MakeTag("DN23"),
    MakeTag("S10 "), MakeTag("S10 "), MakeTag("DN24"), MakeTag("DN25"), MakeTag("S11 "),
    MakeTag("DN29"), MakeTag("S12 "), MakeTag("S12 "), MakeTag("DN31"), MakeTag("S13 "),
    MakeTag("DN34"), MakeTag("DN35"), MakeTag("DN36"), MakeTag("CHPT"), MakeTag("DN37"),
    MakeTag("FB  "), MakeTag("DN42"), MakeTag("DCHN"), MakeTag("DN45"), MakeTag("DN46"),
    MakeTag("ADAM"), MakeTag("EYR3"), MakeTag("ER3 "), MakeTag("EYR1"), MakeTag("ER5 "),
    MakeTag("EYR4"), MakeTag("EYR3"), MakeTag("ER11"), MakeTag("EYR2"), MakeTag("ER9 "),
    MakeTag("EYR4"), MakeTag("ER3 "), MakeTag("ER11"), MakeTag("ER5 "), MakeTag("ER9 "),
    MakeTag("EYL3"), MakeTag("EL5 "), MakeTag("EYL1"), MakeTag("EL3 "), MakeTag("EYL4"),
    MakeTag("EYL3"), MakeTag("EL9 "), MakeTag("EYL2"), MakeTag("EL11"), MakeTag("EYL4"),
    MakeTag("EL3 "), MakeTag("EL11"), MakeTag("EL5 "), MakeTag("EL9 "), MakeTag("ROR5"),
    MakeTag("ROR4"), MakeTag("ROR3"), MakeTag("ROR2"), MakeTag("ROR1"), MakeTag("ROR0"),
    MakeTag("ROR6"), MakeTag("LOR5"), MakeTag("LOR4"), MakeTag("LOR3"), MakeTag("LOR2"),
    MakeTag("LOR1"), MakeTag("LOR0"), MakeTag("LOR6"), MakeTag("RCHB"), MakeTag("RCHN"),
    MakeTag("RCHM"), MakeTag("RCHC"), MakeTag("LCHB"), MakeTag("LCHN"), MakeTag("LCHM"),
    MakeTag("LCHC"), MakeTag("BR  "), MakeTag("RBC "), MakeTag("BL  "), MakeTag("LBC "),
    MakeTag("N1  "), MakeTag("RCR0"), MakeTag("RCR1"), MakeTag("RCR2"), MakeTag("FR1 "),
    MakeTag("N6  "), MakeTag("LCR0"), MakeTag("LCR1"), MakeTag("LCR2"), MakeTag("FL1 "),
    MakeTag("NR3 "), MakeTag("N2  "), MakeTag("N3  "), MakeTag("N4  "), MakeTag("NR4 "),
    MakeTag("NL4 "), MakeTag("N9  "), MakeTag("N8  "), MakeTag("N7  "), MakeTag("NL3 "),
    MakeTag("NR1 "), MakeTag("NR2 "), MakeTag("NL1 "), MakeTag("NL2 "), MakeTag("N15 "),
    MakeTag("N165"), MakeTag("N18 "), MakeTag("N11 "), MakeTag("N125"), MakeTag("N14 "),
    MakeTag("EAR1"), MakeTag("EAR2"), MakeTag("EAR2"), MakeTag("EAR3"), MakeTag("EAR3"),
    MakeTag("EAR7"), MakeTag("EAR4"), MakeTag("EAR4"), MakeTag("EAR8"), MakeTag("EAR5"),
    MakeTag("EAR5"), MakeTag("EAR9"), MakeTag("EAR6"), MakeTag("EAL1"), MakeTag("EAL2"),
    MakeTag("EAL2"), MakeTag("EAL3"), MakeTag("EAL3"), MakeTag("EAL7"), MakeTag("EAL4"),
    MakeTag("EAL4"), MakeTag("EAL8"), MakeTag("EAL5"), MakeTag("EAL5"), MakeTag("EAL9"),
    MakeTag("EAL6"), MakeTag("MR  "), MakeTag("M3  "), MakeTag("S11 "), MakeTag("M5  "),
    MakeTag("ML  "), MakeTag("MR  "), MakeTag("M15 "), MakeTag("S13 "), MakeTag("M17 "),
    MakeTag("ML  "), MakeTag("MR  "), MakeTag("M9  "), MakeTag("S12 "), MakeTag("M11 "),
    MakeTag("ML  "), MakeTag("NER1"), MakeTag("NER2"), MakeTag("NEL1"), MakeTag("NEL2"),
    MakeTag("S5  "), MakeTag("FR5 "), MakeTag("FR4 "), MakeTag("FR3 "), MakeTag("RJMI"),
    MakeTag("ADAM"), MakeTag("LJMI"), MakeTag("FL3 "), MakeTag("FL4 "), MakeTag("FL5 "),
    MakeTag("S5  "), MakeTag("TXRA"), MakeTag("TXRB"), MakeTag("TXRC"), MakeTag("FFRA"),
    MakeTag("FFR8"), MakeTag("FFR2"), MakeTag("RCHC"), MakeTag("JW8 "), MakeTag("ADAM"),
    MakeTag("JW14"), MakeTag("LCHC"), MakeTag("FFL2"), MakeTag("FFL8"), MakeTag("FFLA"),
    MakeTag("TXLC"), MakeTag("TXLB"), MakeTag("TXLA"), MakeTag("TXR9"), MakeTag("TXR8"),
    MakeTag("ROR5"), MakeTag("EYR3"), MakeTag("RCR0"), MakeTag("MR  "), MakeTag("FR1 "),
    MakeTag("ADAM"), MakeTag("FL1 "), MakeTag("ML  "), MakeTag("LCR0"), MakeTag("EYL3"),
    MakeTag("LOR5"), MakeTag("TXL8"), MakeTag("TXL9"), MakeTag("FHR "), MakeTag("TXR5"),
    MakeTag("BR  "), MakeTag("RCHB"), MakeTag("RCHN"), MakeTag("RCHM"), MakeTag("RCR2"),
    MakeTag("JW9 "), MakeTag("ADAM"), MakeTag("JW13"), MakeTag("LCR2"), MakeTag("LCHM"),
    MakeTag("LCHN"), MakeTag("LCHB"), MakeTag("BL  "), MakeTag("TXL5"), MakeTag("FHL "),
};

// The runs cover kHeadPoints from 0 to 289, so that list must hold 290 ids. The head uses denser
// runs than the photo views for several curves: "SCT0" has 31 ids here, against 14 in a profile
// and 2 in the front view. The last three curves are real lines here, with 17, 15 and 17 ids,
// while the photo tables give them a single id each. The start of "CMSK" shows the arithmetic:
// "SMSK" starts at 258 and has 15 ids, so the next run starts at 273.
const CurveEntry kHeadCurves[kCurveCount] = {
    {MakeTag("FCTR"), 0, 17},
    {MakeTag("FCT1"), 17, 19},
    {MakeTag("SCT0"), 36, 31},
    {MakeTag("SCT1"), 67, 8},
    {MakeTag("SCT2"), 75, 6},
    {MakeTag("SCT3"), 81, 6},
    {MakeTag("SCT4"), 87, 14},
    {MakeTag("RUEY"), 101, 5},
    {MakeTag("RLEY"), 106, 5},
    {MakeTag("RERP"), 111, 2},
    {MakeTag("RELP"), 113, 2},
    {MakeTag("LUEY"), 115, 5},
    {MakeTag("LLEY"), 120, 5},
    {MakeTag("LERP"), 125, 2},
    {MakeTag("LELP"), 127, 2},
    {MakeTag("RORB"), 129, 7},
    {MakeTag("LORB"), 136, 7},
    {MakeTag("RCHK"), 143, 4},
    {MakeTag("LCHK"), 147, 4},
    {MakeTag("REBR"), 151, 2},
    {MakeTag("LEBR"), 153, 2},
    {MakeTag("RCRS"), 155, 5},
    {MakeTag("LCRS"), 160, 5},
    {MakeTag("NOSR"), 165, 5},
    {MakeTag("NOSL"), 170, 5},
    {MakeTag("NORR"), 175, 2},
    {MakeTag("NORL"), 177, 2},
    {MakeTag("RNST"), 179, 3},
    {MakeTag("LNST"), 182, 3},
    {MakeTag("REA1"), 185, 2},
    {MakeTag("REA2"), 187, 2},
    {MakeTag("REA3"), 189, 3},
    {MakeTag("REA4"), 192, 3},
    {MakeTag("REA5"), 195, 3},
    {MakeTag("LEA1"), 198, 2},
    {MakeTag("LEA2"), 200, 2},
    {MakeTag("LEA3"), 202, 3},
    {MakeTag("LEA4"), 205, 3},
    {MakeTag("LEA5"), 208, 3},
    {MakeTag("ULIP"), 211, 5},
    {MakeTag("LLIP"), 216, 5},
    {MakeTag("MOUT"), 221, 5},
    {MakeTag("RNEK"), 226, 2},
    {MakeTag("LNEK"), 228, 2},
    {MakeTag("MASK"), 230, 11},
    {MakeTag("FMSK"), 241, 17},
    {MakeTag("SMSK"), 258, 15},
    {MakeTag("CMSK"), 273, 17},
};

// Builds every curve of the table that has at least one point set in the
// set; a curve without any keeps what it held.
void BuildCurves(QVSG_FPCOORDS& set, const CurveEntry (&curves)[kCurveCount],
                 const uint32_t* points) {
  // The curves are independent of one another: each pass reads points and writes one curve, and no
  // point is changed. A curve that cannot be built therefore does not affect the ones after it,
  // and the order of the rows matters only for the index they write to.
  for (int32_t index = 0; index < kCurveCount; ++index) {
    const CurveEntry& entry = curves[index];
    // The point list arrives as a bare pointer without a length, so nothing here can notice a run
    // that goes past its end. The caller must pass the list that belongs to the table, and first +
    // count of each row must stay within it.
    const uint32_t* ids = points + entry.first;
    // The set points are counted before the spline is made, so that it can be given its exact
    // length once and has no unused entries at its end.
    int32_t setCount = 0;
    float x;
    float y;
    float z;
    float w;
    // The coordinates read here are discarded; only the result of getPoint matters. The variables
    // are filled again in the second pass, and their values are used only when getPoint returns
    // true.
    for (int32_t i = 0; i < entry.count; ++i) {
      if (set.getPoint(ids[i], &x, &y, &z, &w)) ++setCount;
    }
    // Without this an empty spline would replace the curve already stored at this index. Skipping
    // leaves the earlier curve in place, so a caller that needs a clean result has to start with a
    // set whose curves are empty. One set point is enough to go on, and the result is then a
    // spline with a single point.
    if (setCount == 0) continue;
    QVSG_SPLINE spline;
    // The length is the number of set points, not entry.count. For "FCTR" of the front view, with
    // 7 ids of which 2 are not set, the spline gets 5 points.
    spline.resize(setCount);
    // A separate write position closes the gaps that unset points leave. In the front "SCT4" the
    // ids are "M10 ", "M16 ", "FB  " and "ADAM"; if "M16 " is not set, "FB  " goes to position 1
    // and "ADAM" to position 2, and the curve runs straight from "M10 " to "FB  ".
    int32_t next = 0;
    // This pass visits the same ids in the same order as the count did, and the set has not
    // changed in between, so next ends equal to setCount and each position of the spline is
    // written once. A change to the test in one loop has to be made in the other too, or the
    // writes no longer match the length.
    for (int32_t i = 0; i < entry.count; ++i) {
      if (set.getPoint(ids[i], &x, &y, &z, &w)) spline.setPoint(next++, QVSG_SPLINEPOINT{x, y, z, w});
    }
    // The spline carries coordinates and no ids, so it records where the points were at this call.
    // That is why MirrorPointSet flips x first and builds the curves afterwards. The write goes to
    // the position of the row, so the set needs its curves in the order of the table.
    set.setCurveAt(index, spline);
  }
}

}  // namespace

ZEPSplineKnowledge::~ZEPSplineKnowledge() = default;

// Shares its curve table with the right profile and differs only in the point list, so a change to
// a run in kProfileCurves needs matching edits in both lists. Its outline goes through the left
// ear and jaw points.
void ZEPSplineKnowledge::BuildLeftSplines(QVSG_FPCOORDS& set) {
  BuildCurves(set, kProfileCurves, kLeftPoints);
}

// Used for a right profile, including one that MirrorFrom made from a left profile. The points
// must already be stored under their mirror ids, because the outline looks for "EAR6", "EAR1" and
// "RJMI" and would pass over points still stored under the left ids.
void ZEPSplineKnowledge::BuildRightSplines(QVSG_FPCOORDS& set) {
  BuildCurves(set, kProfileCurves, kRightPoints);
}

// The outline follows the "JW" points from "JW4 " to "JW18", which the profile lists do not
// contain. Table and list must be exchanged together: these runs reach index 207, beyond the 192
// ids of a profile list.
void ZEPSplineKnowledge::BuildFrontSplines(QVSG_FPCOORDS& set) {
  BuildCurves(set, kFrontCurves, kFrontPoints);
}

// Works on the points of the 3D head, where z is a real coordinate; BuildCurves passes z and w on
// unchanged, so the same code serves flat and spatial sets. The list contains ids that the photo
// lists lack, such as "S102" or "TXRA", and those not set in the given set simply shorten their
// curves.
void ZEPSplineKnowledge::BuildHeadSplines(QVSG_FPCOORDS& set, int) {
  BuildCurves(set, kHeadCurves, kHeadPoints);
}
