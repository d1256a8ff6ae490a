// The layout test of the ten-point guide shape in the patch frame.
#include "foundation/float_vector.h"
#include "location/image_analysis_front.h"

namespace {

// The values are positions in the x and y vectors of CheckPointLayout, so they must follow the
// order of the guide shape.
enum Guide { E = 0, FB = 1, FR3 = 2, FL3 = 3, JW22 = 4, JW23 = 5, FT = 6, EYR3 = 7, EYL3 = 8, S12 = 9 };

struct Order {
  Guide first;
  Guide second;
};

// Each pair: first <= second - 1 on its axis.
const Order kXOrders[] = {{EYR3, E},   {E, EYL3},    {E, FL3},     {EYL3, FL3},  {FR3, E},
                          {E, JW23},   {JW22, E},    {EYR3, FT},   {FT, EYL3},   {JW22, FT},
                          {FT, JW23},  {S12, EYL3},  {FB, EYL3},   {FR3, EYR3},  {EYR3, S12},
                          {EYR3, FB},  {S12, JW23},  {FB, JW23},   {JW22, S12},  {JW22, FB}};
// The pairs chain: FT, E, S12, FB in turn put FB at least 3 below FT in y.
const Order kYOrders[] = {{FT, E},     {E, S12},     {S12, FB},    {FT, EYL3},  {FT, EYR3},
                          {EYL3, S12}, {EYR3, S12},  {FL3, JW23},  {FR3, JW22}, {EYL3, FL3},
                          {EYR3, FR3}, {JW23, FB},   {JW22, FB}};

// 10 and 11 are in order, 10 and 10.5 are not. A NaN on either side fails as well.
bool InOrder(const QVFloatVector& v, const Order& o) {
  return v.data[o.first] <= v.data[o.second] - 1.0f;
}

}  // namespace

// Stops at the first pair out of order. Too few points count as a bad layout, not as an error.
bool CheckPointLayout(const QVFloatVector& x, const QVFloatVector& y) {
  if (x.count < 10 || y.count < 10) return false;
  for (const Order& o : kXOrders) {
    if (!InOrder(x, o)) return false;
  }
  for (const Order& o : kYOrders) {
    if (!InOrder(y, o)) return false;
  }
  return true;
}
