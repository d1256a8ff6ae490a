// Argument reading shared by the builtins.
#include "arraylib/mw_array.h"
#include "arraylib/mw_array_internal.h"

float ReadScalarArgument(const _mwArray& arg) {
  // As arg.Extract(1, 1).ScalarValue(): a numeric or character array with no
  // element reads as 0, every other tag raises.
  if (arg.type != mwTypeNumeric && arg.type != mwTypeChar) RaiseArrayError();
  if (arg.rows < 1 || arg.cols < 1) return 0.0f;
  return arg.ElementAt(0);
}

int32_t ReadCountArgument(const _mwArray& arg) { return TruncToInt(ReadScalarArgument(arg)); }

int CountSupplied(const _mwArray* const* args, int n) {
  int supplied = 0;
  for (int k = 0; k < n; ++k) supplied += args[k]->IsNotSupplied() ? 0 : 1;
  return supplied;
}

FloatElements::FloatElements(const _mwArray& a) {
  if (a.Numel() == 0) return;  // nothing to read, whatever the type
  if (a.type == mwTypeNumeric) {
    view_ = a.Floats();
    return;
  }
  if (a.type != mwTypeChar) RaiseArrayError();
  const int32_t n = a.Numel();
  owned_ = PoolNewArray<float>(static_cast<size_t>(n));
  if (!owned_) RaiseArrayError();
  for (int32_t k = 0; k < n; ++k) owned_[k] = static_cast<float>(static_cast<signed char>(a.Chars()[k]));
  view_ = owned_;
}

FloatElements::~FloatElements() { PoolDeleteArray(owned_); }
