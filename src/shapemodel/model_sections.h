// The sections that several model files share: the shape section (mean
// shape, eigenvalues, eigenvectors) and the contour section (contour table,
// open flags, point counts and, in main-model parts, point flags).
#pragma once

#include <cstdint>

#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "shapemodel/model_file_reader.h"

class ZEPShapeModelSearch;

// Where a shape section goes: the members of the engine or of the colour
// fitter that hold a shape model.
struct ShapeSectionTarget {
  float varianceFraction;
  int32_t* coordCount;
  int32_t* modeCount;
  QVFloatVector* meanShape;
  QVFloatVector* meanX;
  QVFloatVector* meanY;
  QVFloatVector* allEigenvalues;
  QVFloatArray6D* eigenvectors;
  QV_MATRIX* modes;
  QV_MATRIX* modesT;
  QVFloatVector* usedEigenvalues;
};

// Where a contour section goes; flags is null for sections without the
// point-flag table.
struct ContourSectionTarget {
  int32_t* contourCount;
  int32_t* contourWidth;
  QVFloatArray6D* points;
  QVFloatVector* open;
  QVFloatVector* lengths;
  QVFloatArray6D* flags;
};

// Modes kept for a variance fraction: the first i >= 1 whose cumulative
// fraction (single precision) reaches the fraction, plus one; all modes when
// none does or there is at most one.
int32_t UsedModeCount(const float* eigenvalues, int32_t count, float varianceFraction);

// Reads a shape section into the engine's shape model. Refused: a
// coordinate count that is 0 or odd, an eigenvalue sum that is not positive
// (or not finite), a kept eigenvalue that is not positive.
void ReadShapeSection(ModelFileReader& reader, ZEPShapeModelSearch& engine);
// The same into any holder of a shape model; the eigenvector table is kept.
void ReadShapeSectionInto(ModelFileReader& reader, const ShapeSectionTarget& target);
// Passes over a shape section, checking its counts; returns 2N.
int32_t SkipShapeSection(ModelFileReader& reader);

// Reads a contour section (with the point-flag table when withFlags) into
// the engine's contour members. Point counts must lie in 2..s.
void ReadContourSection(ModelFileReader& reader, ZEPShapeModelSearch& engine, bool withFlags);
// The same when the contour count r and width s have been read already.
void ReadContourTables(ModelFileReader& reader, ZEPShapeModelSearch& engine, int32_t r,
                       int32_t s, bool withFlags);
// A contour section (r, s and the tables) into any holder of contour tables.
void ReadContourSectionInto(ModelFileReader& reader, const ContourSectionTarget& target);
// Passes over a contour section; its contour count and width.
void SkipContourSection(ModelFileReader& reader, bool withFlags, int32_t* r, int32_t* s);
// Every used slot of the engine's contour table must name a point 1..N.
void CheckContourPoints(ModelFileReader& reader, const ZEPShapeModelSearch& engine,
                        int32_t pointCount);
void CheckContourTable(ModelFileReader& reader, const QVFloatArray6D& points, int32_t r,
                       const QVFloatVector& lengths, int32_t pointCount);

// The prior-map section of a kind-4 side block: 9 maps of 160 x 120 values,
// then 18 values.
constexpr int32_t kPriorMaps = 9;
constexpr int32_t kPriorWidth = 160;
constexpr int32_t kPriorHeight = 120;
constexpr int32_t kPriorValues = 18;

// Reads the prior-map section into maps and values, or passes over it when
// they are null.
void ReadPriorSection(ModelFileReader& reader, QVFloatArray6D* maps, QVFloatVector* values);

// Four values of which the first and the last count: the level count and
// the profile length of the table that follows.
void ReadExtentPair(ModelFileReader& reader, int32_t* first, int32_t* last);

// True when a profile of `length` samples serves the profile kind: odd per
// channel, a multiple of 3 for colour. Kinds outside 0..3 accept any length.
bool ProfileLengthFits(int32_t profileKind, int32_t length);
