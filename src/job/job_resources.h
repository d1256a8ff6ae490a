// The per-job record through which the pipeline's stages learn where the
// job's data files are and which head, hair and glasses were chosen.
//
// The controller makes one at the start of a run and releases it on every
// return; the template loader fills it; the location, reconstruction and
// finishing stages read its fields directly.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

constexpr int kJobPathSize = 1024;

// Four RGBA colours and one further value of the glasses material.
struct SpecsMaterial {
  float colours[4][4];
  float lastValue;
};

class JobResources : public PoolObject {
 public:
  // Every byte zero except the four material colours, which are (0, 0, 0, 1).
  JobResources();
  JobResources(const JobResources&) = delete;
  JobResources& operator=(const JobResources&) = delete;

  // Data-file paths, each resolved through the identifier maps from a code.
  char mainModelPath[kJobPathSize];              // "90011" automatic, else "90007"
  char secondModelPath[kJobPathSize];            // "90012" automatic, else "90009"
  char sideExamplesPath[kJobPathSize];           // "90005"
  char frontExamplesPath[kJobPathSize];          // "90006"
  char appearanceModelPath[kJobPathSize];        // "90013"
  char colourAppearanceModelPath[kJobPathSize];  // "90014"
  char jetModelAPath[kJobPathSize];              // "90015"
  char profileLocatorPathA[kJobPathSize];        // "90016"
  char profileLocatorPathB[kJobPathSize];        // "90017"
  char jetModelBPath[kJobPathSize];              // "90018"
  char hairTexturePath[kJobPathSize];
  char hairSecondPath[kJobPathSize];
  char hairColourPath[kJobPathSize];
  char eyelashImagePath[kJobPathSize];  // "LSHT"
  char specsTexturePath[kJobPathSize];
  uint8_t hairTextureFound;
  uint8_t hairSecondFound;
  char headCode[kJobPathSize];   // "HMAT", "HQUG" or "HQUF"
  char hairQVID[kJobPathSize];   // empty = no hair model
  char specsQVID[kJobPathSize];  // empty = no glasses model
  uint16_t aliasName[kJobPathSize];  // UTF-16, zero-terminated
  uint8_t specsColourBytes[3];
  uint8_t hairColourBytes[3];
  SpecsMaterial specsMaterial;
  uint8_t headVariant;
  uint8_t guidePointsGiven;  // 1 unless the job locates guide points itself
};

// A new record in its creation state; null when memory runs out.
JobResources* MakeJobResources();

// Deletes the record; null does nothing.
void ReleaseJobResources(JobResources* resources);
