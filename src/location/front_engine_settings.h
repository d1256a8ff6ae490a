// What the front analyses share in driving the search engine: the progress
// checkpoint that also stops on a set error code, the loading of a model
// part with its point count checked, and the settings written before a
// load or a search.
#pragma once

#include <cstdint>

class ZEPShapeModelSearch;

// TickProgress(1); throws the internal error code when one is set.
void TickOrStop();

// Loads a part of the main model file at `path` and checks that it holds
// `points` points (a file of another shape: ZEP_ERR_MODEL_HEADER); ticks
// before and after.
void LoadFrontModelPart(ZEPShapeModelSearch& engine, const char* path, int32_t part,
                        int32_t points, bool guided);

struct FrontSearchSettings {
  float mahalanobisLimit;
  float convergenceFraction;
  int32_t iterationsPerLevel;
  int32_t startLevel;
  int32_t bandHalfWidth;
  int32_t tangentialRange;
  float searchHalfWidth;
  float varianceFraction;
};

// Writes the settings, and profile mode 2.
void ApplySettings(ZEPShapeModelSearch& engine, const FrontSearchSettings& settings);
