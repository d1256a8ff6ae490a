/*
 * Decides whether one attempt of a cost cascade applies, by putting window tests at two guide
 * points to the fitter, and on success writes three cost types. A caller can raise the attempt
 * from 0 until one is accepted; attempt 3 needs no test, so the search ends there at the latest.
 */
#include "location/side_cost_selection.h"

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"

namespace {

void Assign(int32_t types[3], int32_t a, int32_t b, int32_t c) {
  types[0] = a;
  types[1] = b;
  types[2] = c;
}

}  // namespace

bool SelectProfileCosts(ZEPColourModelFitter& fitter, int32_t attempt, ProfilePart part,
                        bool automatic, const SideGuidePoints& guide, int32_t featureTypes[3]) {
  const float x1 = guide.x[kGuideS9];
  const float y1 = guide.y[kGuideS9];
  const bool upper = part == ProfilePart::kUpper;
  // The window type and the second point must change together: 2 goes with the upper profile's
  // point, 3 with the lower's. The first point serves both.
  const int32_t secondType = upper ? 2 : 3;
  const float x2 = upper ? guide.x[kGuideS8] : guide.x[kGuideFB];
  const float y2 = upper ? guide.y[kGuideS8] : guide.y[kGuideFB];
  switch (attempt) {
    case 0: {
      const bool first = automatic ? fitter.WindowLacksChromaBelow(1, x1, y1)
                                   : fitter.WindowLacksChroma(1, x1, y1);
      const bool second = automatic ? fitter.WindowLacksChromaBelow(secondType, x2, y2)
                                    : fitter.WindowLacksChroma(secondType, x2, y2);
      // Both windows must pass; one alone leaves the types untouched.
      if (!(first && second)) return false;
      Assign(featureTypes, 1, 2, 3);
      return true;
    }
    case 1: {
      const bool first =
          automatic ? fitter.WindowLacksRgbBelow(1, x1, y1) : fitter.WindowLacksRgb(1, x1, y1);
      const bool second = automatic ? fitter.WindowLacksRgbBelow(secondType, x2, y2)
                                    : fitter.WindowLacksRgb(secondType, x2, y2);
      if (!(first && second)) return false;
      Assign(featureTypes, 4, 5, 22);
      return true;
    }
    case 2: {
      // Both tests run: each clears the flags of the clusters it finds.
      const bool first = automatic ? fitter.WindowLacksChromaClustersBelow(1, x1, y1)
                                   : fitter.WindowLacksChromaClusters(1, x1, y1);
      const bool second = automatic ? fitter.WindowLacksChromaClustersBelow(secondType, x2, y2)
                                    : fitter.WindowLacksChromaClusters(secondType, x2, y2);
      // Read after both tests, since they clear the flags. A flag already clear on entry counts
      // too, as nothing here sets them beforehand.
      bool anyClear = false;
      for (int32_t k = 0; k < kChromaClusterCount; ++k) anyClear |= fitter.chromaUseFlags[k] == 0;
      if (!(first && second && anyClear)) return false;
      // The types equal those of attempt 0; what differs is that at least one chromaticity flag is
      // now clear. When the attempt is refused instead, flags cleared by the tests stay clear.
      Assign(featureTypes, 1, 2, 3);
      return true;
    }
    case 3:
      Assign(featureTypes, 19, 20, 22);
      return true;
    default:
      RaiseError(ZEP_ERR_SIDE_PART);
  }
}
