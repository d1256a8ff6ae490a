// Hair texture synthesis: recolours a neutral hair texture image to the
// person's hair. QV_TEXSYNTH_HAIR3 keeps the image's band-pass levels (its
// strands and highlights) and replaces its coarsest level by a low-pass
// image of the hair colour taken from a photo record's hair patch.
#pragma once

#include "foundation/bitmap.h"
#include "foundation/small_block_pool.h"

class QV_AlphaBitmap;
class ZEPErrorLog;
class ZEPPhotoInfo;

class QV_TEXTURESYNTHESIS : public PoolObject {
 public:
  QV_TEXTURESYNTHESIS() = default;
  virtual ~QV_TEXTURESYNTHESIS() = default;
  QV_TEXTURESYNTHESIS(const QV_TEXTURESYNTHESIS&) = delete;
  QV_TEXTURESYNTHESIS& operator=(const QV_TEXTURESYNTHESIS&) = delete;

  virtual void Synthesise(QV_Bitmap& destination, QV_AlphaBitmap& alpha, ZEPErrorLog* log) = 0;
};

class QV_TEXSYNTH_HAIR3 : public QV_TEXTURESYNTHESIS {
 public:
  // Levels of the sample's pyramid: 4 for a 256-wide sample, 5 for a
  // 512-wide one; both have a 32 x 32 coarsest level.
  static int LevelsForWidth(int width);

  // The colour image: level 4 of a 5-level Gaussian pyramid of the colour
  // source's hair patch (its last level when the patch is too small for 5).
  void PrepareColour(ZEPErrorLog* log);
  // The recoloured sample into the destination (resized to the sample).
  // A sample whose width is neither 256 nor 512, or that is not square, is
  // copied as it is. The alpha image and the log are not used.
  void Synthesise(QV_Bitmap& destination, QV_AlphaBitmap& alpha, ZEPErrorLog* log) override;

  const QV_Bitmap* sample = nullptr;         // borrowed
  const ZEPPhotoInfo* colourSource = nullptr;  // borrowed
  QV_Bitmap colourImage;
};
