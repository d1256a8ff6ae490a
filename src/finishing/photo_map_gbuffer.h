// QV_GBUFFER_OLDMAP: the photo-map g-buffer of the skin texture. For every
// texel it keeps the head-surface sample farthest from the vertical axis,
// asks the head region map which photo paints it, and records the texel's
// colour in that photo and in the front photo and both profiles. Finish
// merges the chosen colours into the template texture (its magenta pixels
// are what the photos fill); Blend hands the grid to the blender.
#pragma once

#include <cstdint>

#include "finishing/texture_gbuffer.h"
#include "foundation/pixel.h"

class JobResources;

struct ZEPPhotoMapTexel {
  static constexpr uint8_t kEmpty = 10;

  float score;
  QVPixel colour;       // from the photo chosen for the texel
  QVPixel frontColour;  // slot 0
  QVPixel leftColour;   // slot 1
  QVPixel rightColour;  // slot 2
  uint8_t photo;        // 0 front, 1 left, 2 right; kEmpty: no sample
  uint8_t region;
  uint8_t band;         // 0, 255 or 128
  bool firstPass;
};

class QV_GBUFFER_OLDMAP : public QV_GBUFFER2 {
 public:
  QV_GBUFFER_OLDMAP() = default;
  ~QV_GBUFFER_OLDMAP() override;

  // Raises ZEP_ERR_NO_MEMORY when the rows cannot be allocated.
  void Resize(uint32_t width, uint32_t height) override;
  void WriteSample(int x, int y, const ZEPTRIANGLE& triangle) override;
  void Finish() override;

  // Runs the blender over this buffer.
  void Blend(JobResources& resources, ZEPPhotoSet& photoSet);

  // 0 for the first rasterising pass, 1 for the second: a texel written in
  // the first pass is never changed by the second.
  void SetPass(int pass) { pass_ = pass; }

  // The texel at (x, y); null outside the grid.
  ZEPPhotoMapTexel* Texel(int x, int y) const;
  ZEPPhotoSet* PhotoSet() const { return photoSet_; }
  QV_Bitmap* Destination() const { return destination_; }

  // The front record's skin colour bytes, or white without a front record.
  QVPixel FrontSkinColour() const;

 private:
  void FreeRows();
  // The bilinear colour of the photo at the layer's unit coordinates, the
  // pixel position limited to 0 .. size - 2.
  static QVPixel SampleLimited(const QV_Bitmap& photo, float u, float v);

  ZEPPhotoMapTexel** rows_ = nullptr;  // height rows of width texels, owned
  int pass_ = 0;
};
