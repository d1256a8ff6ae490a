// QV_GBUFFER_EYE: paints an eye texture from the front photo alone. Each
// cell keeps the sample farthest from the head's vertical axis and the
// front photo's colour there; cells no sample reached finish white.
#pragma once

#include <cstdint>

#include "finishing/texture_gbuffer.h"
#include "foundation/pixel.h"

class QV_GBUFFER_EYE : public QV_GBUFFER2 {
 public:
  QV_GBUFFER_EYE() = default;
  ~QV_GBUFFER_EYE() override;

  // Raises ZEP_ERR_NO_MEMORY when the cells cannot be allocated.
  void Resize(uint32_t width, uint32_t height) override;
  void WriteSample(int x, int y, const ZEPTRIANGLE& triangle) override;
  void Finish() override;
  // Every score back to 0; filled flags and colours stay.
  void ClearScores();

 private:
  struct Cell {
    float score;
    bool filled;
    QVPixel colour;
  };
  Cell* cells_ = nullptr;  // width x height, owned
};
