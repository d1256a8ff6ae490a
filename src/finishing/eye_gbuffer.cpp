/*
 * Gathers one colour for each texel of an eye texture and writes the result to the destination
 * bitmap. Resize allocates and empties the cells, WriteSample lets samples compete for a cell by
 * score, and Finish copies the winners out. ClearScores between two passes lets the second pass
 * repaint cells the first one filled.
 */
#include "finishing/eye_gbuffer.h"

#include "finishing/triangle_rasteriser.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "job/photo_info.h"

QV_GBUFFER_EYE::~QV_GBUFFER_EYE() {
  if (cells_ != nullptr) PoolDeleteArray(cells_);
}

void QV_GBUFFER_EYE::Resize(uint32_t width, uint32_t height) {
  if (cells_ != nullptr) PoolDeleteArray(cells_);
  cells_ = nullptr;
  width_ = 0;
  height_ = 0;
  // The product is taken in size_t so that a large grid does not wrap in 32 bits; an empty grid
  // keeps no cells.
  const size_t count = static_cast<size_t>(width) * height;
  if (count == 0) return;
  cells_ = PoolNewArray<Cell>(count);
  if (cells_ == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  for (size_t i = 0; i < count; ++i) cells_[i] = Cell{0.0f, false, QVPixel{0, 0, 0}};
  width_ = width;
  height_ = height;
}

void QV_GBUFFER_EYE::WriteSample(int x, int y, const ZEPTRIANGLE& triangle) {
  // Samples outside the grid are dropped.
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= width_ || static_cast<uint32_t>(y) >= height_) {
    return;
  }
  Cell& cell = cells_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
  const float score = Score(triangle.PositionX(), triangle.PositionZ());
  // Ties keep the earlier sample, and a score of 0 or NaN never fills a cell.
  if (!(score > cell.score)) return;
  cell.score = score;
  cell.filled = true;
  const ZEPPhotoInfo* front = photoSet_ != nullptr ? (*photoSet_)[ZEPPhotoSet::kFront] : nullptr;
  // Without a front photo the cell counts as filled but keeps its earlier colour, black after
  // Resize.
  if (front == nullptr) return;
  float px, py;
  front->photo.UnitToPixel(triangle.PhotoU(0), triangle.PhotoV(0), &px, &py);
  cell.colour = front->photo.SampleBilinear(px, py);
}

void QV_GBUFFER_EYE::Finish() {
  if (destination_ == nullptr || cells_ == nullptr) return;
  for (uint32_t y = 0; y < height_; ++y) {
    for (uint32_t x = 0; x < width_; ++x) {
      const Cell& cell = cells_[static_cast<size_t>(y) * width_ + x];
      destination_->SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                             cell.filled ? cell.colour : QVPixel{255, 255, 255});
    }
  }
}

void QV_GBUFFER_EYE::ClearScores() {
  const size_t count = static_cast<size_t>(width_) * height_;
  for (size_t i = 0; i < count; ++i) cells_[i].score = 0.0f;
}
