// Internal operations of the array library: subscript reading, growth,
// reference building, write-back and deletion, and small helpers shared by
// the builtins. Not part of the public interface.
#pragma once

#include <cstdint>

#include "arraylib/mw_array.h"

// Raises CoreException ZEP_ERR_ARRAY_DIMENSION.
[[noreturn]] void RaiseArrayError();

// Truncates toward zero; a NaN gives the smallest value, values outside the
// int range are clamped to [INT32_MIN + 1, INT32_MAX].
inline int32_t TruncToInt(float value) {
  if (!(value == value)) return INT32_MIN + 1;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN + 1;
  return static_cast<int32_t>(value);
}

// rows x cols, raising when either is negative or the product exceeds the
// int range.
int32_t CheckedElementCount(int64_t rows, int64_t cols);

// Number of entries a subscript contributes in the two-subscript forms: the
// dimension's size for a colon, 0 for an empty index, else max(rows, cols).
int32_t SubscriptCount(const _mwArray& sub, int32_t dimSize);
// 0-based position named by entry k of a subscript (the colon: k itself).
int32_t SubscriptPosition(const _mwArray& sub, int32_t k);

// Rule of the builtins for a scalar argument: element (1, 1) read as Extract
// (1, 1) followed by ScalarValue (0 for a numeric or character array with no
// element; raises for other tags).
float ReadScalarArgument(const _mwArray& arg);
// The same, truncated toward zero.
int32_t ReadCountArgument(const _mwArray& arg);

// The elements of a numeric or character array as floats (a character as
// its signed code), in storage order; raises for other types that have
// elements. A numeric
// array is read in place, a character array through a converted copy.
class FloatElements {
 public:
  explicit FloatElements(const _mwArray& a);
  FloatElements(const FloatElements&) = delete;
  FloatElements& operator=(const FloatElements&) = delete;
  ~FloatElements();
  const float* data() const { return view_; }
  float operator[](int32_t k) const { return view_[k]; }

 private:
  const float* view_ = nullptr;
  float* owned_ = nullptr;
};

// Number of optional arguments supplied (type other than mwTypeNotSupplied).
int CountSupplied(const _mwArray* const* args, int n);

// Subscript reading into out from source S (braces: the cell-content form).
void Gather(_mwArray& out, const _mwArray& S, const _mwArray& I, const _mwArray& J,
            bool braces);
void GatherLinear(_mwArray& out, const _mwArray& S, const _mwArray& index, bool braces);

// Growth of G; every grown array gives up its link and index list.
void Grow(_mwArray& G, int32_t r, int32_t c);
void GrowToIndices(_mwArray& G, const _mwArray& I, const _mwArray& J);
void GrowLinear(_mwArray& G, int32_t n);
void GrowToLinearIndices(_mwArray& G, const _mwArray& index);

// Sizing of an owner before a reference is built on it.
void PrepareSubscriptOwner(_mwArray& A, const _mwArray& I, const _mwArray& J, mwType type);
void PrepareLinearOwner(_mwArray& A, const _mwArray& index, mwType type);

// Builds the reference A(I, J) (or A(index)) in out.
void MakeSubscriptReference(_mwArray& A, _mwArray& out, const _mwArray& I, const _mwArray& J,
                            bool braces);
void MakeLinearSubscriptReference(_mwArray& A, _mwArray& out, const _mwArray& index,
                                  bool braces);

// Write-back of value V into owner A at the positions of list; an empty V
// deletes them.
void ScatterInto(_mwArray& A, const _mwArray& V, bool refBraced, bool valueBraced,
                 const mwIndexList& list);
// A(positions) = [].
void DeleteElements(_mwArray& A, const mwIndexList& list);

// Element k of S copied to element dst of out (both of S's type); cells
// element by element. Raises for types without storage.
void CopyElement(_mwArray& out, int32_t dst, const _mwArray& S, int32_t src);
// Gives G the type, shape and storage of fresh (left empty); G gives up its
// link and index list as a copy into it would.
void ReplaceWith(_mwArray& G, _mwArray& fresh);

// Link bookkeeping: makes holder hold a new link to owner (count 1, not
// fresh), and adds / removes a hold on an existing link.
void AttachNewLink(_mwArray& holder, _mwArray& owner);
void HoldLink(_mwArray& holder, mwSubscriptLink* link);
