// The fitter's reader of side model files and the inversion of its profile
// covariance cells.
#include <algorithm>
#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "shapemodel/model_file_reader.h"
#include "shapemodel/model_sections.h"

namespace {

// One block of the file: into the fitter when fitter is not null, else
// passed over with its counts checked.
void FitterBlock(ModelFileReader& reader, int32_t number, ZEPColourModelFitter* fitter) {
  // Blocks follow one another without an index, so skipping must consume exactly what reading
  // would. The block number fixes the layout: 0 and 1 carry the profile table with covariances and
  // means, 2 carries the further tables and jets, and from 3 on an extent pair alone follows the
  // shape section.
  const int32_t kind = reader.Integer();
  reader.Require(kind >= 1 && kind <= 4);
  const bool keep = fitter != nullptr;
  // Such a block holds just the prior maps and offsets. The function returns here, so the contour,
  // shape and jet members keep their values.
  if (kind == 4) {
    ReadPriorSection(reader, keep ? &fitter->priorMaps : nullptr,
                     keep ? &fitter->priorOffsets : nullptr);
    return;
  }
  int32_t r = 0, s = 0;
  if (keep) {
    ZEPColourModelFitter& f = *fitter;
    ReadContourSectionInto(reader, ContourSectionTarget{&f.contourCount, &f.contourWidth,
                                                        &f.contourPoints, &f.contourOpen,
                                                        &f.contourLengths, nullptr});
    ReadShapeSectionInto(reader, ShapeSectionTarget{f.varianceFraction, &f.coordCount,
                                                    &f.modeCount, &f.meanShape, &f.meanX,
                                                    &f.meanY, &f.eigenvalues, &f.eigenvectors,
                                                    &f.modes, &f.modesT, &f.usedEigenvalues});
    // Checked once both sections are in, because the valid point numbers depend on the shape's
    // coordCount.
    CheckContourTable(reader, f.contourPoints, f.contourCount, f.contourLengths,
                      f.coordCount / 2);
    // Contour count and width are needed on both paths: they are extents of the tables below, so a
    // skipped block must learn them too.
    r = f.contourCount;
    s = f.contourWidth;
  } else {
    SkipContourSection(reader, false, &r, &s);
    SkipShapeSection(reader);
  }
  QVFloatArray6D unused;
  // Reading and skipping go through one call with the same extents, which keeps the two paths in
  // step in the file.
  auto table = [&](QVFloatArray6D* t, int32_t e0, int32_t e1, int32_t e2, int32_t e3, int32_t e4,
                   int32_t e5) {
    if (keep) reader.ReadTable(*t, e0, e1, e2, e3, e4, e5);
    else reader.SkipTable(e0, e1, e2, e3, e4, e5);
  };
  // Takes a pointer to member so that a null fitter is never dereferenced; when skipping, the
  // unused table stands in.
  auto member = [&](QVFloatArray6D ZEPColourModelFitter::*m) {
    return keep ? &(fitter->*m) : &unused;
  };
  // Each call replaces the values of the one before. In block 2 profileLength ends as the length
  // belonging to tableE, while levelCount is finally set to t1 below.
  auto extents = [&](int32_t levels, int32_t length) {
    if (!keep) return;
    fitter->levelCount = levels;
    fitter->profileLength = length;
  };
  int32_t first = 0, last = 0;
  if (number == 2) {
    // The order of extent pairs and tables here is the order in the file; moving one would misread
    // everything after it.
    ReadExtentPair(reader, &first, &last);
    table(member(&ZEPColourModelFitter::tableA), first, r, s, last, 1, 1);
    extents(first, last);
  }
  int32_t y1 = 0, y4 = 0;
  // Read for every block number, including those from 3 on that have no profile table.
  ReadExtentPair(reader, &y1, &y4);
  extents(y1, y4);
  int32_t z[3] = {0, 0, 0};
  if (number < 2) {
    for (int32_t& v : z) v = reader.Count();
    if (keep) {
      // The cells are 2 x 2 covariances of the (r, g) chromaticity.
      reader.Require(z[1] == 2 && z[2] == 2);
      fitter->sampleCount = z[0];
      fitter->cellRows = z[1];
      fitter->cellCols = z[2];
    }
  }
  if (number < 3) table(member(&ZEPColourModelFitter::profileTable), y1, r, s, y4, 1, 1);
  if (number < 2) {
    table(member(&ZEPColourModelFitter::profileCovTable), y1, r, s, z[0], z[1], z[2]);
    table(member(&ZEPColourModelFitter::profileMeanTable), y1, r, s, z[0], z[1], 1);
  }
  if (number == 2) {
    ReadExtentPair(reader, &first, &last);
    table(member(&ZEPColourModelFitter::tableD), first, r, s, last, 1, 1);
    extents(first, last);
    ReadExtentPair(reader, &first, &last);
    table(member(&ZEPColourModelFitter::tableE), first, r, s, last, 1, 1);
    extents(first, last);
    const int32_t t1 = reader.Count();
    const int32_t t2 = reader.Count();
    const int32_t t3 = reader.Count();
    // The jet tables put the example count second, before contour and slot, unlike the profile
    // tables, where contour and slot follow the level directly.
    table(member(&ZEPColourModelFitter::jetTable1), t1, t2, r, s, t3, 1);
    table(member(&ZEPColourModelFitter::jetTable2), t1, t2, r, s, t3, 1);
    if (keep) {
      fitter->levelCount = t1;
      fitter->jetExampleCount = t2;
      fitter->jetLength = t3;
      fitter->jetFlag = 1;
    }
  } else if (keep) {
    // Clears the flag left by an earlier load of block 2, so the jet tables of that load do not
    // count as present.
    fitter->jetFlag = 0;
  }
}

// The inverse of a covariance cell: closed form, or the pseudo-inverse when
// that is not finite; zeros when neither is.
void InvertCell(const QV_MATRIX& cell, QV_MATRIX& inverse) {
  // A singular cell such as (1 2; 2 4) has determinant 0, so the closed form divides by zero; the
  // finite test catches this.
  inverse.Invert(cell);
  auto finite = [](const QV_MATRIX& m) {
    for (int32_t i = 0; i < m.Rows() * m.Cols(); ++i) {
      if (!std::isfinite(m.Data()[i])) return false;
    }
    return true;
  };
  if (finite(inverse)) return;
  QV_MATRIX identity(2, 2);
  identity.Zero();
  identity(0, 0) = 1.0f;
  identity(1, 1) = 1.0f;
  // A cell that itself holds NaN or infinity has no useful solution, so it goes straight to the
  // zeros below.
  if (finite(cell)) {
    inverse.SolveLeastSquares(cell, identity);
    if (inverse.Rows() == 2 && inverse.Cols() == 2 && finite(inverse)) return;
  }
  inverse.Resize(2, 2, true);
}

}  // namespace

// Loads block number block, counted from 0. The leading integer has to be 1000 when guide points
// are given and 4000 otherwise, so a file of the other sort is refused before any member changes.
void ZEPColourModelFitter::LoadModelPart(const char* path, int32_t block, int32_t spare,
                                         uint8_t guidePointsGiven) {
  (void)spare;
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  reader.Require(reader.Remaining() >= 1);
  reader.Require(reader.Integer() == (guidePointsGiven != 0 ? 1000 : 4000));
  reader.Require(block >= 0);
  // Block lengths vary with their counts, so the earlier blocks have to be walked through to find
  // the start of the wanted one. For block 2, blocks 0 and 1 are passed over first.
  for (int32_t b = 0; b < block; ++b) FitterBlock(reader, b, nullptr);
  FitterBlock(reader, block, this);
}

// Needs the covariances of a block 0 or 1 already loaded and startLevel set, since the extents are
// compared with the members that LoadModelPart fills. Levels above startLevel are not inverted and
// stay zero.
void ZEPColourModelFitter::InvertProfileCovariances() {
  const QVFloatArray6D& cov = profileCovTable;
  const int32_t extents[6] = {levelCount, contourCount, contourWidth, sampleCount, cellRows,
                              cellCols};
  bool fits = cellRows == 2 && cellCols == 2 && startLevel >= 0 && startLevel < levelCount;
  // Stops at the first axis that differs. The strides below are computed from the members, so a
  // table of another shape would be indexed wrongly.
  for (int32_t axis = 0; axis < 6 && fits; ++axis) fits = cov.Extent(axis) == extents[axis];
  if (!fits || cov.Data() == nullptr) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  profileInvCov.Resize(extents[0], extents[1], extents[2], extents[3], extents[4], extents[5]);
  std::fill_n(profileInvCov.Data(), profileInvCov.Total(), 0.0f);
  // A cell's four elements sit at strides of the first four extents.
  const int64_t cellStride = int64_t{extents[0]} * extents[1] * extents[2] * extents[3];
  const int64_t rowStride = cellStride;
  // First index fastest: with extents 3, 1, 68, 5 the stride is 1020, element (1, 0) lies 1020
  // after the base, (0, 1) 2040 and (1, 1) 3060.
  const int64_t colStride = cellStride * 2;
  QV_MATRIX cell(2, 2), inverse(2, 2);
  for (int32_t a = 0; a <= startLevel; ++a) {
    for (int32_t c = 0; c < extents[1]; ++c) {
      for (int32_t e = 0; e < extents[2]; ++e) {
        for (int32_t i = 0; i < extents[3]; ++i) {
          // With the same extents, a = 1, c = 0, e = 2, i = 1 gives 1 + 3 * (2 + 68) = 211. The
          // 64-bit factors keep the products from overflowing 32 bits.
          const int64_t base =
              a + int64_t{extents[0]} * (c + int64_t{extents[1]} * (e + int64_t{extents[2]} * i));
          for (int32_t k = 0; k < 2; ++k) {
            for (int32_t j = 0; j < 2; ++j) {
              cell(k, j) = cov.Data()[base + k * rowStride + j * colStride];
            }
          }
          // A small amount on the diagonal keeps flat cells invertible: an all-zero covariance
          // becomes 10^-6 on the diagonal, with an inverse of about 10^6 there.
          cell(0, 0) += 1e-6f;
          cell(1, 1) += 1e-6f;
          InvertCell(cell, inverse);
          for (int32_t k = 0; k < 2; ++k) {
            for (int32_t j = 0; j < 2; ++j) {
              profileInvCov.Data()[base + k * rowStride + j * colStride] = inverse(k, j);
            }
          }
        }
      }
    }
  }
}
