// "FUND" feature-point sets for the reconstruction tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "arraylib/zep_string_array.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace recon_test {

// The blank-padded id of a short name.
inline uint32_t Id(const std::string& name) {
  // Packs the first character into the lowest byte: "FT" becomes 0x20205446, with 'F' (0x46)
  // lowest and two blanks on top. Characters after the fourth are ignored.
  uint32_t id = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = i < static_cast<int>(name.size()) ? name[static_cast<size_t>(i)] : ' ';
    // The cast to unsigned char comes first, since a negative char would sign-extend and set every
    // higher byte of the id.
    id |= static_cast<uint32_t>(static_cast<unsigned char>(c)) << (8 * i);
  }
  return id;
}

inline void UseFund(QVSG_FPCOORDS& set) { set.setCollection(MakeTag("FUND")); }

inline ZEPStringArray Names(std::initializer_list<const char*> names) {
  ZEPStringArray list;
  for (const char* n : names) {
    ZEPString tag;
    tag.Set(n, 0);
    list.Append(tag);
  }
  return list;
}

inline std::string NameAt(const ZEPStringArray& list, int i) { return list[i].Text(); }

}  // namespace recon_test
