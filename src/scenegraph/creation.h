// The creation record (class tag "CREA", name "CREA"): who was modelled and
// how the head was made. The finishing stage fills the fields directly.
//
// Record: beginBlock, the leaf header, then tagged fields, each followed by
// a newLine, in this order: "VRS " "VRZE" "VRQV" (u32), "VRMA" "VRMI" "VRBU"
// "VRID" (int32), "FNAM" "LNAM" "NNAM" "ANAM" (only names that are present:
// u16 count n and n UTF-16 code units), "DOB " (time record), "GEN " (u8),
// "ISOC" (u32), "UFOR" "SFOR" "BUIL" (u16), "HEIG" "CHES" "WAIS" "HIPS"
// "LEGS" (float), "IDHE" "IDHA" "IDSP" (u32), "QVID" (4 x u32), "CTIM" (time
// record), "PMSK" "LOCA" (u32), "TYSK" "TYHA" "TYIR" (3 x int8), "RESE"
// (2 x u32), then "TERM" and two newLines, endBlock. 294 bytes without names;
// each present name adds 6 + 2n.
//
// Reading takes the fields in any order until "TERM"; missing fields keep
// their values, a repeated one takes the last value, and a word that is no
// field tag is skipped.
#pragma once

#include <cstdint>

#include "scenegraph/leaf.h"
#include "scenegraph/time_record.h"

class QVSG_CREATION : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("CREA");

  QVSG_CREATION();
  // Frees the four names.
  ~QVSG_CREATION() override;
  uint32_t getType() const override { return kTag; }

  // Replaces a name by a copy of n code units (a terminating zero is
  // added); null text makes the name absent.
  static void setText(uint16_t*& field, const uint16_t* text, int32_t n);
  // Code units before the terminating zero; 0 for an absent name.
  static int32_t textLength(const uint16_t* text);

  int write(QVSG_STREAM& stream) override;
  // 3 on a wrong leaf tag, a failed time record or a record that ends
  // before "TERM", 8 when a name cannot be allocated, the leaf header's code.
  int read(QVSG_STREAM& stream) override;
  // The node part and every field; names as new copies.
  void copyForeignNode(const QVSG_NODE* source) override;

  uint32_t vrs = 1;
  uint32_t vrze = 65536;
  uint32_t vrqv = 65536;
  int32_t vrma = 0;
  int32_t vrmi = 0;
  int32_t vrbu = 0;
  int32_t vrid = 0;
  uint16_t* firstName = nullptr;  // owned UTF-16 with terminating zero; null = absent
  uint16_t* lastName = nullptr;
  uint16_t* nickname = nullptr;
  uint16_t* alias = nullptr;
  QVSG_TIME dateOfBirth;
  uint8_t gender = 0;
  uint32_t countryCode = 0;
  uint16_t ufor = 0;
  uint16_t sfor = 0;
  uint16_t build = 0;
  float height = 0;
  float chest = 0;
  float waist = 0;
  float hips = 0;
  float legs = 0;
  uint32_t headId = MakeTag("FNON");
  uint32_t hairId = MakeTag("HNON");
  uint32_t specsId = MakeTag("SNON");
  uint32_t qvid[4] = {0, 0, 0, 0};
  QVSG_TIME creationTime;
  uint32_t photoMask = 0;
  uint32_t loca = 0;
  int8_t skinType[3] = {0, 0, 0};
  int8_t hairType[3] = {0, 0, 0};
  int8_t irisType[3] = {0, 0, 0};
  uint32_t reserved[2] = {0, 0};
};
