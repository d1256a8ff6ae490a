// Building and inspecting matrix-language arrays in tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "arraylib/mw_array.h"
#include "foundation/error_model.h"

namespace qvzep_test {

// Numeric array from rows written row by row: Mat({{1, 2}, {3, 4}}).
inline _mwArray Mat(std::initializer_list<std::initializer_list<float>> rows) {
  const int r = static_cast<int>(rows.size());
  const int c = r ? static_cast<int>(rows.begin()->size()) : 0;
  std::vector<float> columnMajor(static_cast<size_t>(r * c));
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (float v : row) columnMajor[static_cast<size_t>(i + j++ * r)] = v;
    ++i;
  }
  return _mwArray(r, c, columnMajor.data());
}

inline _mwArray Row(std::initializer_list<float> values) {
  std::vector<float> v(values);
  return _mwArray(1, static_cast<int>(v.size()), v.data());
}

inline _mwArray Col(std::initializer_list<float> values) {
  std::vector<float> v(values);
  return _mwArray(static_cast<int>(v.size()), 1, v.data());
}

// 1 x n cell array of the given elements: CellRow({Row({1}), _mwArray("x")}).
inline _mwArray CellRow(std::initializer_list<_mwArray> elements) {
  _mwArray c(1, static_cast<int>(elements.size()), 2);
  int k = 0;
  for (const _mwArray& e : elements) c.SetCellElement(k++, e);
  return c;
}

// Elements read row by row (characters as their signed codes).
inline std::vector<float> RowMajor(const _mwArray& a) {
  std::vector<float> out;
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < a.cols; ++j) out.push_back(a.ElementAt(i, j));
  }
  return out;
}

inline std::string Describe(const _mwArray& a) {
  std::ostringstream s;
  s << "type " << a.type << ", " << a.rows << " x " << a.cols;
  if ((a.type == mwTypeNumeric || a.type == mwTypeChar) && a.Numel() > 0) {
    s << ", [";
    for (int i = 0; i < a.rows; ++i) {
      for (int j = 0; j < a.cols; ++j) s << (j ? " " : "") << a.ElementAt(i, j);
      if (i + 1 < a.rows) s << "; ";
    }
    s << "]";
  }
  return s.str();
}

// A numeric array of the given shape whose elements, row by row, equal the
// expected values (NaN matches NaN).
inline ::testing::AssertionResult IsNumeric(const _mwArray& a, int rows, int cols,
                                            std::vector<float> rowMajor = {}) {
  if (a.type != mwTypeNumeric || a.rows != rows || a.cols != cols) {
    return ::testing::AssertionFailure() << "got " << Describe(a);
  }
  if (rowMajor.empty()) return ::testing::AssertionSuccess();
  const std::vector<float> got = RowMajor(a);
  if (got.size() != rowMajor.size()) return ::testing::AssertionFailure() << "got " << Describe(a);
  for (size_t k = 0; k < got.size(); ++k) {
    const bool same = (std::isnan(got[k]) && std::isnan(rowMajor[k])) || got[k] == rowMajor[k];
    if (!same) return ::testing::AssertionFailure() << "element " << k << ": got " << Describe(a);
  }
  return ::testing::AssertionSuccess();
}

// The rows of a character array as strings.
inline std::vector<std::string> CharRows(const _mwArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.rows; ++i) {
    std::string row;
    for (int j = 0; j < a.cols; ++j) row.push_back(static_cast<char>(a.ElementAsInt(i, j)));
    out.push_back(row);
  }
  return out;
}

// True when f raises CoreException 29 with the job state that goes with it.
template <typename F>
::testing::AssertionResult RaisesArrayError(F f) {
  try {
    f();
  } catch (CoreException e) {
    if (e != ZEP_ERR_ARRAY_DIMENSION) return ::testing::AssertionFailure() << "code " << e;
    if (InternalErrorCode != ZEP_ERR_ARRAY_DIMENSION) {
      return ::testing::AssertionFailure() << "InternalErrorCode " << InternalErrorCode;
    }
    if (std::memcmp(ErrorMessageBuffer, "EXCEPTION", 10) != 0) {
      return ::testing::AssertionFailure() << "message not EXCEPTION";
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

}  // namespace qvzep_test
