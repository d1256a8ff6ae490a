// Work vectors of the Numerical-Recipes-style routines.
//
// The routines are written with 1-based indices, as in their textbook form,
// while every vector and matrix they touch is stored 0-based: index i of a
// vector allocated for [nl, nh] lives at element i - nl of its block, and the
// index views below translate 1-based indices onto 0-based storage (a pointer
// one element before a block is never formed).
//
// Arithmetic convention of these routines: every step works on its float
// operands widened to double and is rounded back to float where it is stored.
#pragma once

// A block of (nh - nl + 2) floats from std::malloc (one spare float at the
// end); element 0 stands for index nl. Null when malloc fails.
float* AllocVector(long nl, long nh);

// Releases a block of AllocVector (null does nothing).
void FreeVector(float* v, long nl, long nh);

// Error report of the numeric routines. This build reports nothing: the call
// returns and the routine carries on.
void ReportNumericError(const char* text);

// 1-based view of a float vector stored 0-based.
struct OneBasedVector {
  float* first;  // element with index 1
  [[gnu::always_inline]] float& operator[](int i) const { return first[i - 1]; }
};

// Widens a float operand for one arithmetic step.
[[gnu::always_inline]] inline double Wide(float v) { return static_cast<double>(v); }
