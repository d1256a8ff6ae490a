// Point tables for the reconstruction step tests.
#pragma once

#include <initializer_list>
#include <utility>

#include "fund_fixture.h"
#include "reconstruction/head_fp.h"
#include "reconstruction/index_rows.h"

namespace recon_test {

// A name as the reconstruction holds it.
inline ZEPString Tag(const char* text) {
  ZEPString name;
  name.Set(text, 0);
  return name;
}

struct TablePoint {
  const char* name;
  int row;  // collection row, 1-based
  std::initializer_list<float> values;
};

// A "FUND" table of rows x cols holding the listed points, in list order.
inline void FillTable(QV3D_HeadFP& set, int rows, int cols, std::initializer_list<TablePoint> points) {
  set.Reset(MakeTag("FUND"), rows, cols);
  for (const TablePoint& p : points) {
    int c = 0;
    for (const float v : p.values) set.SetFloatElement(p.row - 1, c++, v);
    AppendToRow(set.pointIndices, static_cast<float>(p.row));
    ZEPString name;
    name.Set(p.name, 0);
    set.pointNames.Append(name);
  }
}

}  // namespace recon_test
