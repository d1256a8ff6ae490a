#pragma once
// Elementary functions computed by the library itself, so that every build
// (64-bit and 32-bit x86, any C library) gets the same bits from the same
// arguments: the C libraries of the two targets round sin, exp, pow and the
// like differently in their last bits, and a search that compares scores
// then ends in other points. Every function here uses only IEEE double
// additions, multiplications, divisions and square roots (no fused
// multiply-add, no extended precision), with results within about one unit
// in the last place for the arguments the library uses.
//
// The float overloads compute in double and round once, as the library's
// float call sites expect float results.

namespace qvmath {

double Exp(double x);
double Log(double x);
double Log2(double x);
double Pow(double x, double y);
double Sin(double x);
double Cos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Hypot(double x, double y);
// out[i] = Exp(x[i]) for i < count, the same bits, faster over many
// non-positive arguments.
void ExpOfEach(const double* x, double* out, int count);

inline float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
inline float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
inline float Log2(float x) { return static_cast<float>(Log2(static_cast<double>(x))); }
inline float Pow(float x, float y) {
  return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}
inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
inline float Atan(float x) { return static_cast<float>(Atan(static_cast<double>(x))); }
inline float Atan2(float y, float x) {
  return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Hypot(float x, float y) {
  return static_cast<float>(Hypot(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace qvmath
