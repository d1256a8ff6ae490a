// The fixed feature-point vocabularies: point ids in index order, the id of
// each point's left/right mirror partner, and the named curves of the "FUND"
// collection. The mirror relation is symmetric in every table (a tested
// property).
//
// Mirror partners of "FUND" follow its id families: a right-side id pairs
// with the left-side id of the same number (FRn/FLn, EARn/EALn, EYRn/EYLn,
// NRn/NLn, RORn/LORn, RCRn/LCRn, URn/ULn, REn/LEn, NERn/NELn, ERRn/ERLn,
// FFRx/FFLx, TXRx/TXLx and the named pairs FHR/FHL, MR/ML, BR/BL, RJMI/LJMI,
// RBC/LBC, RCHB/LCHB, RCHN/LCHN, RCHM/LCHM, RCHC/LCHC); the eye contours
// pair in reverse order (ERn with EL(8-n) for n 1..7, EL(20-n) for 8..12,
// EL(31-n) for 13..18); the mouth runs M1-M7, M8-M12, M13-M19 and M20-M24,
// the nose pairs Nn/N(n+5) (1..5), Nn/N(n+4) (11..14) and N125/N165, and the
// jaw JWn/JW(22-n) (1..21) and JW22/JW23, each reversed; every other id lies
// on the middle line and is its own mirror.
#include "scenegraph/fp_vocabularies.h"

namespace {

// A feature-point id of up to four characters, blank-padded.
constexpr uint32_t FpId(const char* text) {
  // The four bytes are OR-ed into this value one by one, so it has to start at zero. In the
  // constexpr tables below the whole packing runs at compile time, which leaves plain integers
  // that can be compared with a single ==.
  uint32_t id = 0;
  // Once set, this flag stays set, so every position after the terminator becomes a blank and the
  // text is not read again.
  bool ended = false;
  // The loop makes four passes whatever the length of the text. An empty text therefore gives four
  // blanks (0x20202020) and not 0, and anything after the fourth character is ignored: "FFR10"
  // would pack to the same id as "FFR1". New names have to stay distinct within four characters,
  // as "FFRA" does after "FFR9".
  for (int i = 0; i < 4; ++i) {
    // The order of the two conditions matters. For "FT" the terminator is text[2], and testing
    // ended first keeps the next pass from reading text[3], which lies outside the literal. In a
    // constant expression such a read would not compile.
    if (!ended && text[i] == 0) ended = true;
    // The cast to uint8_t comes before the widening, because a plain char may be signed: a
    // character above 0x7F would otherwise be sign-extended and its one bits would spill into the
    // bytes of the later characters.
    const uint32_t c = ended ? uint32_t{' '} : static_cast<uint8_t>(text[i]);
    // The first character goes into the lowest byte. "FT" becomes 0x46 | 0x54 << 8 | 0x20 << 16 |
    // 0x20 << 24 = 0x20205446. Ids compared as numbers therefore sort by their last character
    // first, not alphabetically.
    id |= c << (8 * i);
  }
  // The blanks are part of the id: "2.1" ends in 0x20 and "2.10" in 0x30, so the two stay
  // different. An id built elsewhere with zero bytes as padding would equal none of the short ids
  // here.
  return id;
}

// "PIR0": 52 points.
constexpr uint32_t kPiercingPoints[] = {
    FpId("PE00"), FpId("PE01"), FpId("PE02"), FpId("PE03"), FpId("PR01"), FpId("PR02"),
    FpId("PR03"), FpId("PR04"), FpId("PR05"), FpId("PR06"), FpId("PR07"), FpId("PR08"),
    FpId("PR09"), FpId("PR10"), FpId("PR11"), FpId("PR12"), FpId("PR13"), FpId("PR14"),
    FpId("PR15"), FpId("PR16"), FpId("PR17"), FpId("PR18"), FpId("PR19"), FpId("PR20"),
    FpId("PN01"), FpId("PN02"), FpId("PN03"), FpId("PN04"), FpId("PN05"), FpId("PN06"),
    FpId("PN07"), FpId("PN08"), FpId("PT01"), FpId("PT02"), FpId("PL01"), FpId("PL02"),
    FpId("PL03"), FpId("PL04"), FpId("PL05"), FpId("PL06"), FpId("PL07"), FpId("PL08"),
    FpId("PL09"), FpId("PL10"), FpId("PL11"), FpId("PL12"), FpId("PC01"), FpId("PC02"),
    FpId("PC03"), FpId("PC04"), FpId("PH01"), FpId("PH02"),
};
// Entry i is the partner of the point at index i in the table above, given as an id and not as an
// index, so both tables must be edited at the same position. In most groups the partner is two
// places away: PE00 at index 0 names PE02, and index 2 names PE00 again. PN01/PN02 and PN07/PN08
// are direct neighbours. PT01, PT02, PL01, PL02, PL07, PL08, PH01 and PH02 name themselves, which
// marks a point without a partner; there is no null entry.
constexpr uint32_t kPiercingMirrors[] = {
    FpId("PE02"), FpId("PE03"), FpId("PE00"), FpId("PE01"), FpId("PR03"), FpId("PR04"),
    FpId("PR01"), FpId("PR02"), FpId("PR07"), FpId("PR08"), FpId("PR05"), FpId("PR06"),
    FpId("PR11"), FpId("PR12"), FpId("PR09"), FpId("PR10"), FpId("PR15"), FpId("PR16"),
    FpId("PR13"), FpId("PR14"), FpId("PR19"), FpId("PR20"), FpId("PR17"), FpId("PR18"),
    FpId("PN02"), FpId("PN01"), FpId("PN05"), FpId("PN06"), FpId("PN03"), FpId("PN04"),
    FpId("PN08"), FpId("PN07"), FpId("PT01"), FpId("PT02"), FpId("PL01"), FpId("PL02"),
    FpId("PL05"), FpId("PL06"), FpId("PL03"), FpId("PL04"), FpId("PL07"), FpId("PL08"),
    FpId("PL11"), FpId("PL12"), FpId("PL09"), FpId("PL10"), FpId("PC03"), FpId("PC04"),
    FpId("PC01"), FpId("PC02"), FpId("PH01"), FpId("PH02"),
};

// "SCA0": 69 points.
constexpr uint32_t kHairPoints[] = {
    FpId("PM00"), FpId("PM01"), FpId("PM02"), FpId("PM03"), FpId("PM04"), FpId("PM05"),
    FpId("PM06"), FpId("PM07"), FpId("PM08"), FpId("PM09"), FpId("PM10"), FpId("PM11"),
    FpId("PM12"), FpId("PM13"), FpId("PM14"), FpId("PM15"), FpId("PM16"), FpId("L00"),
    FpId("L01"), FpId("L02"), FpId("L03"), FpId("L04"), FpId("L05"), FpId("L06"),
    FpId("L07"), FpId("L08"), FpId("L09"), FpId("L10"), FpId("L11"), FpId("L12"),
    FpId("L13"), FpId("L14"), FpId("L15"), FpId("L16"), FpId("R00"), FpId("R01"),
    FpId("R02"), FpId("R03"), FpId("R04"), FpId("R05"), FpId("R06"), FpId("R07"),
    FpId("R08"), FpId("R09"), FpId("R10"), FpId("R11"), FpId("R12"), FpId("R13"),
    FpId("R14"), FpId("R15"), FpId("R16"), FpId("PTL0"), FpId("PTL1"), FpId("PTL2"),
    FpId("PTL3"), FpId("PTL4"), FpId("PTL5"), FpId("PTL6"), FpId("PTL7"), FpId("PTL8"),
    FpId("PTR0"), FpId("PTR1"), FpId("PTR2"), FpId("PTR3"), FpId("PTR4"), FpId("PTR5"),
    FpId("PTR6"), FpId("PTR7"), FpId("PTR8"),
};
// The partners are whole blocks apart. The PM ids at indexes 0 to 16 are their own mirrors, L00 to
// L16 (17 to 33) pair with R00 to R16 (34 to 50), and PTL0 to PTL8 (51 to 59) with PTR0 to PTR8
// (60 to 68). L05 at index 22, for example, names R05, which sits at 22 + 17 = 39. An id inserted
// into one side needs its counterpart in the other, or the rest of the block pairs wrongly.
constexpr uint32_t kHairMirrors[] = {
    FpId("PM00"), FpId("PM01"), FpId("PM02"), FpId("PM03"), FpId("PM04"), FpId("PM05"),
    FpId("PM06"), FpId("PM07"), FpId("PM08"), FpId("PM09"), FpId("PM10"), FpId("PM11"),
    FpId("PM12"), FpId("PM13"), FpId("PM14"), FpId("PM15"), FpId("PM16"), FpId("R00"),
    FpId("R01"), FpId("R02"), FpId("R03"), FpId("R04"), FpId("R05"), FpId("R06"),
    FpId("R07"), FpId("R08"), FpId("R09"), FpId("R10"), FpId("R11"), FpId("R12"),
    FpId("R13"), FpId("R14"), FpId("R15"), FpId("R16"), FpId("L00"), FpId("L01"),
    FpId("L02"), FpId("L03"), FpId("L04"), FpId("L05"), FpId("L06"), FpId("L07"),
    FpId("L08"), FpId("L09"), FpId("L10"), FpId("L11"), FpId("L12"), FpId("L13"),
    FpId("L14"), FpId("L15"), FpId("L16"), FpId("PTR0"), FpId("PTR1"), FpId("PTR2"),
    FpId("PTR3"), FpId("PTR4"), FpId("PTR5"), FpId("PTR6"), FpId("PTR7"), FpId("PTR8"),
    FpId("PTL0"), FpId("PTL1"), FpId("PTL2"), FpId("PTL3"), FpId("PTL4"), FpId("PTL5"),
    FpId("PTL6"), FpId("PTL7"), FpId("PTL8"),
};

// "SPC0": 8 points.
constexpr uint32_t kSpecsPoints[] = {
    FpId("SP01"), FpId("SP02"), FpId("SP03"), FpId("SP04"), FpId("SP05"), FpId("SP06"),
    FpId("SP07"), FpId("SP08"),
};
// Neighbours are exchanged: indexes 0 and 1 name each other, then 2 and 3, and so on. No point
// here is its own mirror, so the vocabulary has to keep an even number of points.
constexpr uint32_t kSpecsMirrors[] = {
    FpId("SP02"), FpId("SP01"), FpId("SP04"), FpId("SP03"), FpId("SP06"), FpId("SP05"),
    FpId("SP08"), FpId("SP07"),
};

// "MP40": 84 points.
constexpr uint32_t kMpeg4Points[] = {
    FpId("2.1"), FpId("2.2"), FpId("2.3"), FpId("2.4"), FpId("2.5"), FpId("2.6"),
    FpId("2.7"), FpId("2.8"), FpId("2.9"), FpId("2.10"), FpId("2.11"), FpId("2.12"),
    FpId("2.13"), FpId("2.14"), FpId("3.1"), FpId("3.2"), FpId("3.3"), FpId("3.4"),
    FpId("3.5"), FpId("3.6"), FpId("3.7"), FpId("3.8"), FpId("3.9"), FpId("3.10"),
    FpId("3.11"), FpId("3.12"), FpId("3.13"), FpId("3.14"), FpId("4.1"), FpId("4.2"),
    FpId("4.3"), FpId("4.4"), FpId("4.5"), FpId("4.6"), FpId("5.1"), FpId("5.2"),
    FpId("5.3"), FpId("5.4"), FpId("6.1"), FpId("6.2"), FpId("6.3"), FpId("6.4"),
    FpId("7.1"), FpId("8.1"), FpId("8.2"), FpId("8.3"), FpId("8.4"), FpId("8.5"),
    FpId("8.6"), FpId("8.7"), FpId("8.8"), FpId("8.9"), FpId("8.10"), FpId("9.1"),
    FpId("9.2"), FpId("9.3"), FpId("9.4"), FpId("9.5"), FpId("9.6"), FpId("9.7"),
    FpId("9.8"), FpId("9.9"), FpId("9.10"), FpId("9.11"), FpId("9.12"), FpId("9.13"),
    FpId("9.14"), FpId("9.15"), FpId("A.1"), FpId("A.2"), FpId("A.3"), FpId("A.4"),
    FpId("A.5"), FpId("A.6"), FpId("A.7"), FpId("A.8"), FpId("A.9"), FpId("A.10"),
    FpId("B.1"), FpId("B.2"), FpId("B.3"), FpId("B.4"), FpId("B.5"), FpId("B.6"),
};
// The pairing follows no single formula, so a new id needs its partner looked up and not
// calculated. Mostly neighbouring numbers swap, such as 2.4 with 2.5, but 3.7 to 3.12 pair from
// the outside in (3.7 with 3.12, 3.8 with 3.11, 3.9 with 3.10; the numbers add up to 19). Others,
// among them 2.1, 7.1 and 9.8 to 9.12, are their own mirrors.
constexpr uint32_t kMpeg4Mirrors[] = {
    FpId("2.1"), FpId("2.2"), FpId("2.3"), FpId("2.5"), FpId("2.4"), FpId("2.7"),
    FpId("2.6"), FpId("2.9"), FpId("2.8"), FpId("2.10"), FpId("2.12"), FpId("2.11"),
    FpId("2.14"), FpId("2.13"), FpId("3.2"), FpId("3.1"), FpId("3.4"), FpId("3.3"),
    FpId("3.6"), FpId("3.5"), FpId("3.12"), FpId("3.11"), FpId("3.10"), FpId("3.9"),
    FpId("3.8"), FpId("3.7"), FpId("3.14"), FpId("3.13"), FpId("4.2"), FpId("4.1"),
    FpId("4.4"), FpId("4.3"), FpId("4.6"), FpId("4.5"), FpId("5.2"), FpId("5.1"),
    FpId("5.4"), FpId("5.3"), FpId("6.1"), FpId("6.2"), FpId("6.4"), FpId("6.3"),
    FpId("7.1"), FpId("8.1"), FpId("8.2"), FpId("8.4"), FpId("8.3"), FpId("8.6"),
    FpId("8.5"), FpId("8.8"), FpId("8.7"), FpId("8.10"), FpId("8.9"), FpId("9.2"),
    FpId("9.1"), FpId("9.3"), FpId("9.5"), FpId("9.4"), FpId("9.7"), FpId("9.6"),
    FpId("9.8"), FpId("9.9"), FpId("9.10"), FpId("9.11"), FpId("9.12"), FpId("9.14"),
    FpId("9.13"), FpId("9.15"), FpId("A.2"), FpId("A.1"), FpId("A.4"), FpId("A.3"),
    FpId("A.6"), FpId("A.5"), FpId("A.8"), FpId("A.7"), FpId("A.10"), FpId("A.9"),
    FpId("B.1"), FpId("B.3"), FpId("B.2"), FpId("B.4"), FpId("B.5"), FpId("B.6"),
};

// "LAND": 80 points.
constexpr uint32_t kLandPoints[] = {
    FpId("FT"), FpId("S2"), FpId("S7"), FpId("S8"), FpId("S9"), FpId("S10"),
    FpId("S11"), FpId("S12"), FpId("S13"), FpId("EAR1"), FpId("EAL1"), FpId("EYR3"),
    FpId("EYR4"), FpId("EYL3"), FpId("EYL4"), FpId("MR"), FpId("ML"), FpId("RCHB"),
    FpId("LCHB"), FpId("CHPT"), FpId("RBC"), FpId("LBC"), FpId("SP01"), FpId("SP02"),
    FpId("SP03"), FpId("SP04"), FpId("PE00"), FpId("PE01"), FpId("PE02"), FpId("PE03"),
    FpId("PR01"), FpId("PR02"), FpId("PR03"), FpId("PR04"), FpId("PR05"), FpId("PR06"),
    FpId("PR07"), FpId("PR08"), FpId("PR09"), FpId("PR10"), FpId("PR11"), FpId("PR12"),
    FpId("PR13"), FpId("PR14"), FpId("PR15"), FpId("PR16"), FpId("PR17"), FpId("PR18"),
    FpId("PR19"), FpId("PR20"), FpId("PN01"), FpId("PN02"), FpId("PN03"), FpId("PN04"),
    FpId("PN05"), FpId("PN06"), FpId("PN07"), FpId("PN08"), FpId("PT01"), FpId("PT02"),
    FpId("PL01"), FpId("PL02"), FpId("PL03"), FpId("PL04"), FpId("PL05"), FpId("PL06"),
    FpId("PL07"), FpId("PL08"), FpId("PL09"), FpId("PL10"), FpId("PL11"), FpId("PL12"),
    FpId("PC01"), FpId("PC02"), FpId("PC03"), FpId("PC04"), FpId("PH01"), FpId("PH02"),
    FpId("SKBA"), FpId("VC5"),
};
// Indexes 26 to 77 repeat the complete "PIR0" sequence, PE00 to PH02, with the same partners, so a
// changed pair there has to be changed here as well. Its indexes do not carry over: PE00 is 0 in
// "PIR0" and 26 here. Code that moves points between vocabularies must go through the id. The ids
// shared with "FUND", such as EAR1 and MR, also have the same partners in both tables.
constexpr uint32_t kLandMirrors[] = {
    FpId("FT"), FpId("S2"), FpId("S7"), FpId("S8"), FpId("S9"), FpId("S10"),
    FpId("S11"), FpId("S12"), FpId("S13"), FpId("EAL1"), FpId("EAR1"), FpId("EYL3"),
    FpId("EYL4"), FpId("EYR3"), FpId("EYR4"), FpId("ML"), FpId("MR"), FpId("LCHB"),
    FpId("RCHB"), FpId("CHPT"), FpId("LBC"), FpId("RBC"), FpId("SP02"), FpId("SP01"),
    FpId("SP04"), FpId("SP03"), FpId("PE02"), FpId("PE03"), FpId("PE00"), FpId("PE01"),
    FpId("PR03"), FpId("PR04"), FpId("PR01"), FpId("PR02"), FpId("PR07"), FpId("PR08"),
    FpId("PR05"), FpId("PR06"), FpId("PR11"), FpId("PR12"), FpId("PR09"), FpId("PR10"),
    FpId("PR15"), FpId("PR16"), FpId("PR13"), FpId("PR14"), FpId("PR19"), FpId("PR20"),
    FpId("PR17"), FpId("PR18"), FpId("PN02"), FpId("PN01"), FpId("PN05"), FpId("PN06"),
    FpId("PN03"), FpId("PN04"), FpId("PN08"), FpId("PN07"), FpId("PT01"), FpId("PT02"),
    FpId("PL01"), FpId("PL02"), FpId("PL05"), FpId("PL06"), FpId("PL03"), FpId("PL04"),
    FpId("PL07"), FpId("PL08"), FpId("PL11"), FpId("PL12"), FpId("PL09"), FpId("PL10"),
    FpId("PC03"), FpId("PC04"), FpId("PC01"), FpId("PC02"), FpId("PH01"), FpId("PH02"),
    FpId("SKBA"), FpId("VC5"),
};

// "FUND": 432 points.
constexpr uint32_t kFundPoints[] = {
    FpId("FT"), FpId("FB"), FpId("FR1"), FpId("FR3"), FpId("FR4"), FpId("FR5"),
    FpId("FL1"), FpId("FL3"), FpId("FL4"), FpId("FL5"), FpId("S1"), FpId("S2"),
    FpId("S3"), FpId("S4"), FpId("S5"), FpId("S6"), FpId("S7"), FpId("S8"),
    FpId("S9"), FpId("S10"), FpId("S11"), FpId("S12"), FpId("S13"), FpId("FHR"),
    FpId("FHL"), FpId("EAR1"), FpId("EAR2"), FpId("EAR3"), FpId("EAR4"), FpId("EAR5"),
    FpId("EAR6"), FpId("EAL1"), FpId("EAL2"), FpId("EAL3"), FpId("EAL4"), FpId("EAL5"),
    FpId("EAL6"), FpId("EYR1"), FpId("EYR2"), FpId("EYR3"), FpId("EYR4"), FpId("EYL1"),
    FpId("EYL2"), FpId("EYL3"), FpId("EYL4"), FpId("MR"), FpId("ML"), FpId("NR1"),
    FpId("NR2"), FpId("NR3"), FpId("NR4"), FpId("NL1"), FpId("NL2"), FpId("NL3"),
    FpId("NL4"), FpId("BR"), FpId("BL"), FpId("DCHN"), FpId("ADAM"), FpId("S8.5"),
    FpId("ROR0"), FpId("ROR1"), FpId("ROR2"), FpId("ROR3"), FpId("ROR4"), FpId("LOR0"),
    FpId("LOR1"), FpId("LOR2"), FpId("LOR3"), FpId("LOR4"), FpId("RCR0"), FpId("RCR1"),
    FpId("LCR0"), FpId("LCR1"), FpId("RCHB"), FpId("RCHN"), FpId("RCHM"), FpId("LCHB"),
    FpId("LCHN"), FpId("LCHM"), FpId("RJMI"), FpId("LJMI"), FpId("S9.5"), FpId("S6.5"),
    FpId("CHPT"), FpId("RBC"), FpId("LBC"), FpId("RCR2"), FpId("LCR2"), FpId("ROR5"),
    FpId("ROR6"), FpId("LOR5"), FpId("LOR6"), FpId("RCHC"), FpId("LCHC"), FpId("UF0"),
    FpId("UF1"), FpId("UF2"), FpId("UF3"), FpId("UF4"), FpId("UF5"), FpId("UF6"),
    FpId("UL0"), FpId("UL1"), FpId("UL2"), FpId("UL3"), FpId("UL4"), FpId("UL5"),
    FpId("UL6"), FpId("UR0"), FpId("UR1"), FpId("UR2"), FpId("UR3"), FpId("UR4"),
    FpId("UR5"), FpId("UR6"), FpId("ER1"), FpId("ER2"), FpId("ER3"), FpId("ER4"),
    FpId("ER5"), FpId("ER6"), FpId("ER7"), FpId("ER8"), FpId("ER9"), FpId("ER10"),
    FpId("ER11"), FpId("ER12"), FpId("ER13"), FpId("ER14"), FpId("ER15"), FpId("ER16"),
    FpId("ER17"), FpId("ER18"), FpId("EL1"), FpId("EL2"), FpId("EL3"), FpId("EL4"),
    FpId("EL5"), FpId("EL6"), FpId("EL7"), FpId("EL8"), FpId("EL9"), FpId("EL10"),
    FpId("EL11"), FpId("EL12"), FpId("EL13"), FpId("EL14"), FpId("EL15"), FpId("EL16"),
    FpId("EL17"), FpId("EL18"), FpId("M1"), FpId("M2"), FpId("M3"), FpId("M4"),
    FpId("M5"), FpId("M6"), FpId("M7"), FpId("M8"), FpId("M9"), FpId("M10"),
    FpId("M11"), FpId("M12"), FpId("M13"), FpId("M14"), FpId("M15"), FpId("M16"),
    FpId("M17"), FpId("M18"), FpId("M19"), FpId("M20"), FpId("M21"), FpId("M22"),
    FpId("M23"), FpId("M24"), FpId("N1"), FpId("N2"), FpId("N3"), FpId("N4"),
    FpId("N5"), FpId("N6"), FpId("N7"), FpId("N8"), FpId("N9"), FpId("N10"),
    FpId("N11"), FpId("N12"), FpId("N125"), FpId("N13"), FpId("N14"), FpId("N15"),
    FpId("N16"), FpId("N165"), FpId("N17"), FpId("N18"), FpId("JW1"), FpId("JW2"),
    FpId("JW3"), FpId("JW4"), FpId("JW5"), FpId("JW6"), FpId("JW7"), FpId("JW8"),
    FpId("JW9"), FpId("JW10"), FpId("JW11"), FpId("JW12"), FpId("JW13"), FpId("JW14"),
    FpId("JW15"), FpId("JW16"), FpId("JW17"), FpId("JW18"), FpId("JW19"), FpId("JW20"),
    FpId("JW21"), FpId("JW22"), FpId("JW23"), FpId("RE1"), FpId("RE2"), FpId("RE3"),
    FpId("RE4"), FpId("RE5"), FpId("RE6"), FpId("RE7"), FpId("RE8"), FpId("RE9"),
    FpId("RE10"), FpId("RE11"), FpId("RE12"), FpId("RE13"), FpId("RE14"), FpId("RE15"),
    FpId("RE16"), FpId("RE17"), FpId("RE18"), FpId("RE19"), FpId("RE20"), FpId("RE21"),
    FpId("RE22"), FpId("RE23"), FpId("RE24"), FpId("RE25"), FpId("RE26"), FpId("RE27"),
    FpId("RE28"), FpId("RE29"), FpId("RE30"), FpId("RE31"), FpId("RE32"), FpId("RE33"),
    FpId("RE34"), FpId("RE35"), FpId("DN1"), FpId("DN2"), FpId("DN3"), FpId("DN4"),
    FpId("DN5"), FpId("DN6"), FpId("DN7"), FpId("DN8"), FpId("DN9"), FpId("DN10"),
    FpId("DN11"), FpId("DN12"), FpId("DN13"), FpId("DN14"), FpId("DN15"), FpId("DN16"),
    FpId("DN17"), FpId("DN18"), FpId("DN19"), FpId("DN20"), FpId("DN21"), FpId("DN22"),
    FpId("DN23"), FpId("DN24"), FpId("DN25"), FpId("DN26"), FpId("DN27"), FpId("DN28"),
    FpId("DN29"), FpId("DN30"), FpId("DN31"), FpId("DN32"), FpId("DN33"), FpId("DN34"),
    FpId("DN35"), FpId("DN36"), FpId("DN37"), FpId("DN38"), FpId("DN39"), FpId("DN40"),
    FpId("DN41"), FpId("DN42"), FpId("DN43"), FpId("DN44"), FpId("DN45"), FpId("DN46"),
    FpId("DN47"), FpId("LE1"), FpId("LE2"), FpId("LE3"), FpId("LE4"), FpId("LE5"),
    FpId("LE6"), FpId("LE7"), FpId("LE8"), FpId("LE9"), FpId("LE10"), FpId("LE11"),
    FpId("LE12"), FpId("LE13"), FpId("LE14"), FpId("LE15"), FpId("LE16"), FpId("LE17"),
    FpId("LE18"), FpId("LE19"), FpId("LE20"), FpId("LE21"), FpId("LE22"), FpId("LE23"),
    FpId("LE24"), FpId("LE25"), FpId("LE26"), FpId("LE27"), FpId("LE28"), FpId("LE29"),
    FpId("LE30"), FpId("LE31"), FpId("LE32"), FpId("LE33"), FpId("LE34"), FpId("LE35"),
    FpId("FR41"), FpId("FR42"), FpId("FR51"), FpId("FR52"), FpId("FR53"), FpId("FL41"),
    FpId("FL42"), FpId("FL51"), FpId("FL52"), FpId("FL53"), FpId("S102"), FpId("S104"),
    FpId("S106"), FpId("S202"), FpId("S204"), FpId("S206"), FpId("S302"), FpId("S304"),
    FpId("S306"), FpId("S401"), FpId("S402"), FpId("S403"), FpId("S404"), FpId("S406"),
    FpId("S408"), FpId("S607"), FpId("EAR7"), FpId("EAR8"), FpId("EAR9"), FpId("EAL7"),
    FpId("EAL8"), FpId("EAL9"), FpId("NER1"), FpId("NER2"), FpId("NEL1"), FpId("NEL2"),
    FpId("ERR1"), FpId("ERR2"), FpId("ERR3"), FpId("ERR4"), FpId("ERR5"), FpId("ERR6"),
    FpId("ERR7"), FpId("ERR8"), FpId("ERL1"), FpId("ERL2"), FpId("ERL3"), FpId("ERL4"),
    FpId("ERL5"), FpId("ERL6"), FpId("ERL7"), FpId("ERL8"), FpId("FFR1"), FpId("FFR2"),
    FpId("FFR3"), FpId("FFR4"), FpId("FFR5"), FpId("FFR6"), FpId("FFR7"), FpId("FFR8"),
    FpId("FFR9"), FpId("FFRA"), FpId("FFL1"), FpId("FFL2"), FpId("FFL3"), FpId("FFL4"),
    FpId("FFL5"), FpId("FFL6"), FpId("FFL7"), FpId("FFL8"), FpId("FFL9"), FpId("FFLA"),
    FpId("TXR1"), FpId("TXR2"), FpId("TXR3"), FpId("TXR4"), FpId("TXR5"), FpId("TXR6"),
    FpId("TXR7"), FpId("TXR8"), FpId("TXR9"), FpId("TXRA"), FpId("TXRB"), FpId("TXRC"),
    FpId("TXL1"), FpId("TXL2"), FpId("TXL3"), FpId("TXL4"), FpId("TXL5"), FpId("TXL6"),
    FpId("TXL7"), FpId("TXL8"), FpId("TXL9"), FpId("TXLA"), FpId("TXLB"), FpId("TXLC"),
};
// As an example of a reversed contour, ER1 at index 116 names EL7 (8 - 1), and EL7 at index 140
// names ER1 again. Runs that reverse onto themselves have a middle point that is its own mirror:
// M4, M10, M16, M22 and JW11 (22 - 11). The ERR/ERL ids do not follow the ER/EL rule, since ERR1
// pairs with ERL1 by equal number. Both 432-entry tables have to keep the same order, because a
// shift by one entry would send every later point to a wrong partner without any error.
constexpr uint32_t kFundMirrors[] = {
    FpId("FT"), FpId("FB"), FpId("FL1"), FpId("FL3"), FpId("FL4"), FpId("FL5"),
    FpId("FR1"), FpId("FR3"), FpId("FR4"), FpId("FR5"), FpId("S1"), FpId("S2"),
    FpId("S3"), FpId("S4"), FpId("S5"), FpId("S6"), FpId("S7"), FpId("S8"),
    FpId("S9"), FpId("S10"), FpId("S11"), FpId("S12"), FpId("S13"), FpId("FHL"),
    FpId("FHR"), FpId("EAL1"), FpId("EAL2"), FpId("EAL3"), FpId("EAL4"), FpId("EAL5"),
    FpId("EAL6"), FpId("EAR1"), FpId("EAR2"), FpId("EAR3"), FpId("EAR4"), FpId("EAR5"),
    FpId("EAR6"), FpId("EYL1"), FpId("EYL2"), FpId("EYL3"), FpId("EYL4"), FpId("EYR1"),
    FpId("EYR2"), FpId("EYR3"), FpId("EYR4"), FpId("ML"), FpId("MR"), FpId("NL1"),
    FpId("NL2"), FpId("NL3"), FpId("NL4"), FpId("NR1"), FpId("NR2"), FpId("NR3"),
    FpId("NR4"), FpId("BL"), FpId("BR"), FpId("DCHN"), FpId("ADAM"), FpId("S8.5"),
    FpId("LOR0"), FpId("LOR1"), FpId("LOR2"), FpId("LOR3"), FpId("LOR4"), FpId("ROR0"),
    FpId("ROR1"), FpId("ROR2"), FpId("ROR3"), FpId("ROR4"), FpId("LCR0"), FpId("LCR1"),
    FpId("RCR0"), FpId("RCR1"), FpId("LCHB"), FpId("LCHN"), FpId("LCHM"), FpId("RCHB"),
    FpId("RCHN"), FpId("RCHM"), FpId("LJMI"), FpId("RJMI"), FpId("S9.5"), FpId("S6.5"),
    FpId("CHPT"), FpId("LBC"), FpId("RBC"), FpId("LCR2"), FpId("RCR2"), FpId("LOR5"),
    FpId("LOR6"), FpId("ROR5"), FpId("ROR6"), FpId("LCHC"), FpId("RCHC"), FpId("UF0"),
    FpId("UF1"), FpId("UF2"), FpId("UF3"), FpId("UF4"), FpId("UF5"), FpId("UF6"),
    FpId("UR0"), FpId("UR1"), FpId("UR2"), FpId("UR3"), FpId("UR4"), FpId("UR5"),
    FpId("UR6"), FpId("UL0"), FpId("UL1"), FpId("UL2"), FpId("UL3"), FpId("UL4"),
    FpId("UL5"), FpId("UL6"), FpId("EL7"), FpId("EL6"), FpId("EL5"), FpId("EL4"),
    FpId("EL3"), FpId("EL2"), FpId("EL1"), FpId("EL12"), FpId("EL11"), FpId("EL10"),
    FpId("EL9"), FpId("EL8"), FpId("EL18"), FpId("EL17"), FpId("EL16"), FpId("EL15"),
    FpId("EL14"), FpId("EL13"), FpId("ER7"), FpId("ER6"), FpId("ER5"), FpId("ER4"),
    FpId("ER3"), FpId("ER2"), FpId("ER1"), FpId("ER12"), FpId("ER11"), FpId("ER10"),
    FpId("ER9"), FpId("ER8"), FpId("ER18"), FpId("ER17"), FpId("ER16"), FpId("ER15"),
    FpId("ER14"), FpId("ER13"), FpId("M7"), FpId("M6"), FpId("M5"), FpId("M4"),
    FpId("M3"), FpId("M2"), FpId("M1"), FpId("M12"), FpId("M11"), FpId("M10"),
    FpId("M9"), FpId("M8"), FpId("M19"), FpId("M18"), FpId("M17"), FpId("M16"),
    FpId("M15"), FpId("M14"), FpId("M13"), FpId("M24"), FpId("M23"), FpId("M22"),
    FpId("M21"), FpId("M20"), FpId("N6"), FpId("N7"), FpId("N8"), FpId("N9"),
    FpId("N10"), FpId("N1"), FpId("N2"), FpId("N3"), FpId("N4"), FpId("N5"),
    FpId("N15"), FpId("N16"), FpId("N165"), FpId("N17"), FpId("N18"), FpId("N11"),
    FpId("N12"), FpId("N125"), FpId("N13"), FpId("N14"), FpId("JW21"), FpId("JW20"),
    FpId("JW19"), FpId("JW18"), FpId("JW17"), FpId("JW16"), FpId("JW15"), FpId("JW14"),
    FpId("JW13"), FpId("JW12"), FpId("JW11"), FpId("JW10"), FpId("JW9"), FpId("JW8"),
    FpId("JW7"), FpId("JW6"), FpId("JW5"), FpId("JW4"), FpId("JW3"), FpId("JW2"),
    FpId("JW1"), FpId("JW23"), FpId("JW22"), FpId("LE1"), FpId("LE2"), FpId("LE3"),
    FpId("LE4"), FpId("LE5"), FpId("LE6"), FpId("LE7"), FpId("LE8"), FpId("LE9"),
    FpId("LE10"), FpId("LE11"), FpId("LE12"), FpId("LE13"), FpId("LE14"), FpId("LE15"),
    FpId("LE16"), FpId("LE17"), FpId("LE18"), FpId("LE19"), FpId("LE20"), FpId("LE21"),
    FpId("LE22"), FpId("LE23"), FpId("LE24"), FpId("LE25"), FpId("LE26"), FpId("LE27"),
    FpId("LE28"), FpId("LE29"), FpId("LE30"), FpId("LE31"), FpId("LE32"), FpId("LE33"),
    FpId("LE34"), FpId("LE35"), FpId("DN1"), FpId("DN2"), FpId("DN3"), FpId("DN4"),
    FpId("DN5"), FpId("DN6"), FpId("DN7"), FpId("DN8"), FpId("DN9"), FpId("DN10"),
    FpId("DN11"), FpId("DN12"), FpId("DN13"), FpId("DN14"), FpId("DN15"), FpId("DN16"),
    FpId("DN17"), FpId("DN18"), FpId("DN19"), FpId("DN20"), FpId("DN21"), FpId("DN22"),
    FpId("DN23"), FpId("DN24"), FpId("DN25"), FpId("DN26"), FpId("DN27"), FpId("DN28"),
    FpId("DN29"), FpId("DN30"), FpId("DN31"), FpId("DN32"), FpId("DN33"), FpId("DN34"),
    FpId("DN35"), FpId("DN36"), FpId("DN37"), FpId("DN38"), FpId("DN39"), FpId("DN40"),
    FpId("DN41"), FpId("DN42"), FpId("DN43"), FpId("DN44"), FpId("DN45"), FpId("DN46"),
    FpId("DN47"), FpId("RE1"), FpId("RE2"), FpId("RE3"), FpId("RE4"), FpId("RE5"),
    FpId("RE6"), FpId("RE7"), FpId("RE8"), FpId("RE9"), FpId("RE10"), FpId("RE11"),
    FpId("RE12"), FpId("RE13"), FpId("RE14"), FpId("RE15"), FpId("RE16"), FpId("RE17"),
    FpId("RE18"), FpId("RE19"), FpId("RE20"), FpId("RE21"), FpId("RE22"), FpId("RE23"),
    FpId("RE24"), FpId("RE25"), FpId("RE26"), FpId("RE27"), FpId("RE28"), FpId("RE29"),
    FpId("RE30"), FpId("RE31"), FpId("RE32"), FpId("RE33"), FpId("RE34"), FpId("RE35"),
    FpId("FL41"), FpId("FL42"), FpId("FL51"), FpId("FL52"), FpId("FL53"), FpId("FR41"),
    FpId("FR42"), FpId("FR51"), FpId("FR52"), FpId("FR53"), FpId("S102"), FpId("S104"),
    FpId("S106"), FpId("S202"), FpId("S204"), FpId("S206"), FpId("S302"), FpId("S304"),
    FpId("S306"), FpId("S401"), FpId("S402"), FpId("S403"), FpId("S404"), FpId("S406"),
    FpId("S408"), FpId("S607"), FpId("EAL7"), FpId("EAL8"), FpId("EAL9"), FpId("EAR7"),
    FpId("EAR8"), FpId("EAR9"), FpId("NEL1"), FpId("NEL2"), FpId("NER1"), FpId("NER2"),
    FpId("ERL1"), FpId("ERL2"), FpId("ERL3"), FpId("ERL4"), FpId("ERL5"), FpId("ERL6"),
    FpId("ERL7"), FpId("ERL8"), FpId("ERR1"), FpId("ERR2"), FpId("ERR3"), FpId("ERR4"),
    FpId("ERR5"), FpId("ERR6"), FpId("ERR7"), FpId("ERR8"), FpId("FFL1"), FpId("FFL2"),
    FpId("FFL3"), FpId("FFL4"), FpId("FFL5"), FpId("FFL6"), FpId("FFL7"), FpId("FFL8"),
    FpId("FFL9"), FpId("FFLA"), FpId("FFR1"), FpId("FFR2"), FpId("FFR3"), FpId("FFR4"),
    FpId("FFR5"), FpId("FFR6"), FpId("FFR7"), FpId("FFR8"), FpId("FFR9"), FpId("FFRA"),
    FpId("TXL1"), FpId("TXL2"), FpId("TXL3"), FpId("TXL4"), FpId("TXL5"), FpId("TXL6"),
    FpId("TXL7"), FpId("TXL8"), FpId("TXL9"), FpId("TXLA"), FpId("TXLB"), FpId("TXLC"),
    FpId("TXR1"), FpId("TXR2"), FpId("TXR3"), FpId("TXR4"), FpId("TXR5"), FpId("TXR6"),
    FpId("TXR7"), FpId("TXR8"), FpId("TXR9"), FpId("TXRA"), FpId("TXRB"), FpId("TXRC"),
};

// The 48 curves of "FUND": id, mirror curve, point ids in order.
constexpr uint32_t kFundCurveIds[] = {
    FpId("FCTR"), FpId("FCT1"), FpId("SCT0"), FpId("SCT1"), FpId("SCT2"), FpId("SCT3"),
    FpId("SCT4"), FpId("RUEY"), FpId("RLEY"), FpId("RERP"), FpId("RELP"), FpId("LUEY"),
    FpId("LLEY"), FpId("LERP"), FpId("LELP"), FpId("RORB"), FpId("LORB"), FpId("RCHK"),
    FpId("LCHK"), FpId("REBR"), FpId("LEBR"), FpId("RCRS"), FpId("LCRS"), FpId("NOSR"),
    FpId("NOSL"), FpId("NORR"), FpId("NORL"), FpId("RNST"), FpId("LNST"), FpId("REA1"),
    FpId("REA2"), FpId("REA3"), FpId("REA4"), FpId("REA5"), FpId("LEA1"), FpId("LEA2"),
    FpId("LEA3"), FpId("LEA4"), FpId("LEA5"), FpId("ULIP"), FpId("LLIP"), FpId("MOUT"),
    FpId("RNEK"), FpId("LNEK"), FpId("MASK"), FpId("FMSK"), FpId("SMSK"), FpId("CMSK"),
};
// This table is parallel to kFundCurveIds: RUEY at position 7 names LUEY, and position 11 names
// RUEY back. There are 17 such pairs, and the other 14 curves name themselves. The entry says only
// which curve is the counterpart. It does not promise that the points of both curves match
// position by position; NOSR and NOSL, for example, run in opposite directions.
constexpr uint32_t kFundCurveMirrors[] = {
    FpId("FCTR"), FpId("FCT1"), FpId("SCT0"), FpId("SCT1"), FpId("SCT2"), FpId("SCT3"),
    FpId("SCT4"), FpId("LUEY"), FpId("LLEY"), FpId("LERP"), FpId("LELP"), FpId("RUEY"),
    FpId("RLEY"), FpId("RERP"), FpId("RELP"), FpId("LORB"), FpId("RORB"), FpId("LCHK"),
    FpId("RCHK"), FpId("LEBR"), FpId("REBR"), FpId("LCRS"), FpId("RCRS"), FpId("NOSL"),
    FpId("NOSR"), FpId("NORL"), FpId("NORR"), FpId("LNST"), FpId("RNST"), FpId("LEA1"),
    FpId("LEA2"), FpId("LEA3"), FpId("LEA4"), FpId("LEA5"), FpId("REA1"), FpId("REA2"),
    FpId("REA3"), FpId("REA4"), FpId("REA5"), FpId("ULIP"), FpId("LLIP"), FpId("MOUT"),
    FpId("LNEK"), FpId("RNEK"), FpId("MASK"), FpId("FMSK"), FpId("SMSK"), FpId("CMSK"),
};
// The point order is the path of the curve, not index order. The list is symmetric about FT at
// position 8: the point at position p has its mirror at 16 - p, so EAR1 at 0 faces EAL1 at 16.
// Mirroring therefore gives the same curve run backwards. A point added on one side needs its
// partner on the other to keep this true.
constexpr uint32_t kCurveFCTR[] = {
    FpId("EAR1"), FpId("EAR6"), FpId("FR41"), FpId("FR42"), FpId("FR5"), FpId("FR51"),
    FpId("FR52"), FpId("FR53"), FpId("FT"), FpId("FL53"), FpId("FL52"), FpId("FL51"),
    FpId("FL5"), FpId("FL42"), FpId("FL41"), FpId("EAL6"), FpId("EAL1"),
};
// It starts at EAL1, where FCTR ends, and ends at EAR1, where FCTR starts, so the two curves
// together close a loop. Here position p faces 18 - p around FB at position 9. JW11, the jaw point
// that is its own mirror, is not used; JW12 and JW10 stand on either side of FB.
constexpr uint32_t kCurveFCT1[] = {
    FpId("EAL1"), FpId("JW17"), FpId("LJMI"), FpId("JW16"), FpId("JW15"), FpId("JW14"),
    FpId("JW13"), FpId("FL1"), FpId("JW12"), FpId("FB"), FpId("JW10"), FpId("FR1"),
    FpId("JW9"), FpId("JW8"), FpId("JW7"), FpId("JW6"), FpId("RJMI"), FpId("JW5"),
    FpId("EAR1"),
};
// SCT0 to SCT4 form one chain in which each curve starts with the last point of the one before:
// S8, S9, S10 and S12 are the joints. Changing an end point means changing the neighbouring curve
// too, or the chain breaks. The five lists have 31 + 8 + 6 + 6 + 14 = 65 entries for 61 different
// points, all of them their own mirrors. Names do not give the order: S6.5 stands between DN3 and
// DN4, and FT between S403 and S404.
constexpr uint32_t kCurveSCT0[] = {
    FpId("S1"), FpId("S102"), FpId("S104"), FpId("S106"), FpId("S2"), FpId("S202"),
    FpId("S204"), FpId("S206"), FpId("S3"), FpId("S302"), FpId("S304"), FpId("S306"),
    FpId("S4"), FpId("S401"), FpId("S402"), FpId("S403"), FpId("FT"), FpId("S404"),
    FpId("S406"), FpId("S408"), FpId("S5"), FpId("S6"), FpId("S607"), FpId("DN1"),
    FpId("DN3"), FpId("S6.5"), FpId("DN4"), FpId("S7"), FpId("DN5"), FpId("DN6"),
    FpId("S8"),
};
// S8.5 belongs between DN9 and DN10. Sorting this list by name or by point index would fold the
// curve back on itself.
constexpr uint32_t kCurveSCT1[] = {
    FpId("S8"), FpId("DN7"), FpId("DN9"), FpId("S8.5"), FpId("DN10"), FpId("DN11"),
    FpId("DN12"), FpId("S9"),
};
// The first and last entries are the joints S9 and S10; only the four points between them belong
// to this curve alone.
constexpr uint32_t kCurveSCT2[] = {
    FpId("S9"), FpId("DN21"), FpId("S9.5"), FpId("DN22"), FpId("DN23"), FpId("S10"),
};
// S11 lies on this curve and is also the middle of ULIP, and S12 at the end is the middle of MOUT.
// A curve refers to points by id, so moving such a point affects every curve that names it.
constexpr uint32_t kCurveSCT3[] = {
    FpId("S10"), FpId("DN24"), FpId("DN25"), FpId("S11"), FpId("DN29"), FpId("S12"),
};
// The last link of the chain ends at ADAM, with no curve following. S13 is also the middle of
// LLIP, and FB the middle of FCT1.
constexpr uint32_t kCurveSCT4[] = {
    FpId("S12"), FpId("DN31"), FpId("S13"), FpId("DN34"), FpId("DN35"), FpId("DN36"),
    FpId("CHPT"), FpId("DN37"), FpId("FB"), FpId("DN42"), FpId("DCHN"), FpId("DN45"),
    FpId("DN46"), FpId("ADAM"),
};
// RUEY and RLEY have the same two ends, EYR3 and EYR4, and differ only in the three points
// between, so together they enclose an outline. An end point replaced in one has to be replaced in
// the other.
constexpr uint32_t kCurveRUEY[] = {
    FpId("EYR3"), FpId("ER3"), FpId("EYR1"), FpId("ER5"), FpId("EYR4"),
};
// The ER numbers fall here (11, then 9) while they rise in RUEY (3, then 5), because both curves
// run from EYR3 to EYR4.
constexpr uint32_t kCurveRLEY[] = {
    FpId("EYR3"), FpId("ER11"), FpId("EYR2"), FpId("ER9"), FpId("EYR4"),
};
// It joins the second point of RUEY to the second point of RLEY. RELP below does the same with
// their fourth points, ER5 and ER9.
constexpr uint32_t kCurveRERP[] = {
    FpId("ER3"), FpId("ER11"),
};
constexpr uint32_t kCurveRELP[] = {
    FpId("ER5"), FpId("ER9"),
};
// The EL numbers look swapped against RUEY but are right: the contours pair in reverse, so ER3
// corresponds to EL5 (8 - 3) and ER5 to EL3. With that, each position here holds the mirror of the
// same position in RUEY.
constexpr uint32_t kCurveLUEY[] = {
    FpId("EYL3"), FpId("EL5"), FpId("EYL1"), FpId("EL3"), FpId("EYL4"),
};
// This is the position by position mirror of RLEY: ER11 becomes EL9 (20 - 11) and ER9 becomes
// EL11.
constexpr uint32_t kCurveLLEY[] = {
    FpId("EYL3"), FpId("EL9"), FpId("EYL2"), FpId("EL11"), FpId("EYL4"),
};
// These are the fourth points of LUEY and LLEY. LELP takes their second points, EL5 and EL9.
constexpr uint32_t kCurveLERP[] = {
    FpId("EL3"), FpId("EL11"),
};
constexpr uint32_t kCurveLELP[] = {
    FpId("EL5"), FpId("EL9"),
};
// ROR5 and ROR6 are the two ends although their numbers follow ROR4. ROR0 to ROR4 have the indexes
// 60 to 64 and the ends 89 and 90, so the order along the curve can be taken only from this list.
constexpr uint32_t kCurveRORB[] = {
    FpId("ROR5"), FpId("ROR4"), FpId("ROR3"), FpId("ROR2"), FpId("ROR1"), FpId("ROR0"),
    FpId("ROR6"),
};
// It has the same order as RORB with LOR ids, so equal positions of the two curves are mirror
// partners.
constexpr uint32_t kCurveLORB[] = {
    FpId("LOR5"), FpId("LOR4"), FpId("LOR3"), FpId("LOR2"), FpId("LOR1"), FpId("LOR0"),
    FpId("LOR6"),
};
// RCHC closes the curve although its index is 93, well away from the other three at 74 to 76.
constexpr uint32_t kCurveRCHK[] = {
    FpId("RCHB"), FpId("RCHN"), FpId("RCHM"), FpId("RCHC"),
};
constexpr uint32_t kCurveLCHK[] = {
    FpId("LCHB"), FpId("LCHN"), FpId("LCHM"), FpId("LCHC"),
};
// Two points are the shortest list used in these tables. Such a curve gives only its ends and no
// point between them.
constexpr uint32_t kCurveREBR[] = {
    FpId("BR"), FpId("RBC"),
};
constexpr uint32_t kCurveLEBR[] = {
    FpId("BL"), FpId("LBC"),
};
constexpr uint32_t kCurveRCRS[] = {
    FpId("RCR0"), FpId("RCR1"), FpId("RCR2"),
};
constexpr uint32_t kCurveLCRS[] = {
    FpId("LCR0"), FpId("LCR1"), FpId("LCR2"),
};
// N1 and N5 of the same run are not part of this curve; its ends are NR3 and NR4.
constexpr uint32_t kCurveNOSR[] = {
    FpId("NR3"), FpId("N2"), FpId("N3"), FpId("N4"), FpId("NR4"),
};
// This list runs the other way from its mirror curve. Position p corresponds to position 4 - p of
// NOSR: NL4 at 0 faces NR4 at 4, and N9 at 1 faces N4 at 3 (N4 pairs with N(4+5)). Code that
// carries one curve over to the other has to match points by mirror id and not by position.
constexpr uint32_t kCurveNOSL[] = {
    FpId("NL4"), FpId("N9"), FpId("N8"), FpId("N7"), FpId("NL3"),
};
constexpr uint32_t kCurveNORR[] = {
    FpId("NR1"), FpId("NR2"),
};
constexpr uint32_t kCurveNORL[] = {
    FpId("NL1"), FpId("NL2"),
};
constexpr uint32_t kCurveRNST[] = {
    FpId("N15"), FpId("S165"), FpId("N18"),
};
constexpr uint32_t kCurveLNST[] = {
    FpId("N11"), FpId("S125"), FpId("N14"),
};
// REA1 to REA5 are a chain from EAR1 to EAR6, each starting where the previous one ends. EAR7,
// EAR8 and EAR9 are the middle points of the last three links, so the numbers do not rise along
// the path.
constexpr uint32_t kCurveREA1[] = {
    FpId("EAR1"), FpId("EAR2"),
};
constexpr uint32_t kCurveREA2[] = {
    FpId("EAR2"), FpId("EAR3"),
};
constexpr uint32_t kCurveREA3[] = {
    FpId("EAR3"), FpId("EAR7"), FpId("EAR4"),
};
constexpr uint32_t kCurveREA4[] = {
    FpId("EAR4"), FpId("EAR8"), FpId("EAR5"),
};
constexpr uint32_t kCurveREA5[] = {
    FpId("EAR5"), FpId("EAR9"), FpId("EAR6"),
};
// LEA1 to LEA5 repeat the chain REA1 to REA5 link by link with EAL ids, in the same direction.
constexpr uint32_t kCurveLEA1[] = {
    FpId("EAL1"), FpId("EAL2"),
};
constexpr uint32_t kCurveLEA2[] = {
    FpId("EAL2"), FpId("EAL3"),
};
constexpr uint32_t kCurveLEA3[] = {
    FpId("EAL3"), FpId("EAL7"), FpId("EAL4"),
};
constexpr uint32_t kCurveLEA4[] = {
    FpId("EAL4"), FpId("EAL8"), FpId("EAL5"),
};
constexpr uint32_t kCurveLEA5[] = {
    FpId("EAL5"), FpId("EAL9"), FpId("EAL6"),
};
// ULIP, LLIP and MOUT all run from MR to ML and differ in the three points between. In each of
// them the second and fourth points are mirror partners around a middle point that is its own
// mirror, here M3 and M5 (8 - 3) around S11.
constexpr uint32_t kCurveULIP[] = {
    FpId("MR"), FpId("M3"), FpId("S11"), FpId("M5"), FpId("ML"),
};
// M15 and M17 are partners within the run M13 to M19, where the numbers of a pair add up to 32.
constexpr uint32_t kCurveLLIP[] = {
    FpId("MR"), FpId("M15"), FpId("S13"), FpId("M17"), FpId("ML"),
};
// The M numbers fall here, M11 before M9, because the curve runs from MR to ML like the other two.
// Their sum is 20, the rule for M8 to M12.
constexpr uint32_t kCurveMOUT[] = {
    FpId("MR"), FpId("M11"), FpId("S12"), FpId("M9"), FpId("ML"),
};
constexpr uint32_t kCurveRNEK[] = {
    FpId("NER1"), FpId("NER2"),
};
constexpr uint32_t kCurveLNEK[] = {
    FpId("NEL1"), FpId("NEL2"),
};
// S5 appears at both ends to close the loop, so 11 entries stand for ten different points. Code
// that treats the entries as distinct points would count S5 twice. Position p faces 10 - p around
// ADAM at position 5.
constexpr uint32_t kCurveMASK[] = {
    FpId("S5"), FpId("FHR"), FpId("BR"), FpId("RCHM"), FpId("JW9"), FpId("ADAM"),
    FpId("JW13"), FpId("LCHM"), FpId("BL"), FpId("FHL"), FpId("S5"),
};
constexpr uint32_t kCurveFMSK[] = {
    FpId("FR5"), FpId("EAR6"), FpId("FFR4"), FpId("FFR3"), FpId("ADAM"), FpId("LJMI"),
    FpId("EAL1"), FpId("EAL6"), FpId("FL5"),
};
constexpr uint32_t kCurveSMSK[] = {
    FpId("FHR"), FpId("BR"), FpId("NR"), FpId("MR"), FpId("FR1"), FpId("ADAM"),
    FpId("FL1"), FpId("ML"), FpId("NL"), FpId("BL"), FpId("FHL"),
};
// This is the same loop as MASK, but opened and closed at S4 where MASK uses S5. The repeated
// first point must change together with the last, or the outline no longer closes.
constexpr uint32_t kCurveCMSK[] = {
    FpId("S4"), FpId("FHR"), FpId("BR"), FpId("RCHM"), FpId("JW9"), FpId("ADAM"),
    FpId("JW13"), FpId("LCHM"), FpId("BL"), FpId("FHL"), FpId("S4"),
};

// Row i belongs to the id at position i of kFundCurveIds; nothing in a row names its curve, so a
// row out of order would give a curve the points of another. The lengths are typed by hand because
// the pointer does not carry the size of its array. SCT0 at row 2, for example, has five lines of
// six ids and one more, 31. A length that is too small drops the end of the curve, and one that is
// too large reads past the array.
constexpr QVFPCURVE kFundCurvePoints[] = {
    {17, kCurveFCTR},
    {19, kCurveFCT1},
    {31, kCurveSCT0},
    {8, kCurveSCT1},
    {6, kCurveSCT2},
    {6, kCurveSCT3},
    {14, kCurveSCT4},
    {5, kCurveRUEY},
    {5, kCurveRLEY},
    {2, kCurveRERP},
    {2, kCurveRELP},
    {5, kCurveLUEY},
    {5, kCurveLLEY},
    {2, kCurveLERP},
    {2, kCurveLELP},
    {7, kCurveRORB},
    {7, kCurveLORB},
    {4, kCurveRCHK},
    {4, kCurveLCHK},
    {2, kCurveREBR},
    {2, kCurveLEBR},
    {3, kCurveRCRS},
    {3, kCurveLCRS},
    {5, kCurveNOSR},
    {5, kCurveNOSL},
    {2, kCurveNORR},
    {2, kCurveNORL},
    {3, kCurveRNST},
    {3, kCurveLNST},
    {2, kCurveREA1},
    {2, kCurveREA2},
    {3, kCurveREA3},
    {3, kCurveREA4},
    {3, kCurveREA5},
    {2, kCurveLEA1},
    {2, kCurveLEA2},
    {3, kCurveLEA3},
    {3, kCurveLEA4},
    {3, kCurveLEA5},
    {5, kCurveULIP},
    {5, kCurveLLIP},
    {5, kCurveMOUT},
    {2, kCurveRNEK},
    {2, kCurveLNEK},
    {11, kCurveMASK},
    {9, kCurveFMSK},
    {11, kCurveSMSK},
    {11, kCurveCMSK},
};

// Each row holds the type, the number of points with its two parallel tables, and the number of
// curves with its three. The counts are literals and have to be changed together with the tables.
// Vocabularies without curves have a count of 0 and null pointers, so the count must be checked
// before a curve table is used. The rows are constants, which makes them usable even while other
// static objects are being constructed.
constexpr QVFPVOCABULARY kVocabularies[] = {
    {FpId("PIR0"), 52, kPiercingPoints, kPiercingMirrors, 0, nullptr, nullptr, nullptr},
    {FpId("SCA0"), 69, kHairPoints, kHairMirrors, 0, nullptr, nullptr, nullptr},
    {FpId("SPC0"), 8, kSpecsPoints, kSpecsMirrors, 0, nullptr, nullptr, nullptr},
    {FpId("MP40"), 84, kMpeg4Points, kMpeg4Mirrors, 0, nullptr, nullptr, nullptr},
    {FpId("LAND"), 80, kLandPoints, kLandMirrors, 0, nullptr, nullptr, nullptr},
    {FpId("FUND"), 432, kFundPoints, kFundMirrors, 48, kFundCurveIds, kFundCurveMirrors,
     kFundCurvePoints},
};

}  // namespace

// Returns the row for a type, or null when there is none. The row has static storage, so the
// pointer stays valid for the whole run, must not be deleted, and is the same for each call with
// the same type. Type 0, which a set without collection reports, matches nothing. "BETA" has no
// row either: to get the tables it stands for, the caller has to ask for "FUND".
const QVFPVOCABULARY* FindFpVocabulary(uint32_t type) {
  // The rows are taken by reference, since the address of the element is returned. With a copy as
  // loop variable the result would point to an object that is gone after the call.
  for (const QVFPVOCABULARY& vocabulary : kVocabularies) {
    // The comparison covers the whole packed id, so case and padding count. The types of the six
    // rows are all different, so their order has no effect on the result.
    if (vocabulary.type == type) return &vocabulary;
  }
  // An unknown type is an ordinary result here and not an error, so the caller has to test for
  // null before it reads a count or a table.
  return nullptr;
}
