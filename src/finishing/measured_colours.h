// The skin, hair and iris colours that the appearance stage measures from
// the photos and the creation record stores. Each is a blue-green-red byte
// triple: the skin colour is the front photo's colour bytes, the hair colour
// comes from the photo that serves as the hair-colour source, the iris
// colour from the front photo's eye colour.
#pragma once

#include <cstdint>

struct ZEPMeasuredColours {
  uint8_t skin[3] = {0, 0, 0};
  uint8_t hair[3] = {0, 0, 0};
  uint8_t iris[3] = {0, 0, 0};
};

// What the appearance stage implements so that the creation record can ask
// it for the colours once it has run.
class ZEPMeasuredColourSource {
 public:
  virtual ~ZEPMeasuredColourSource() = default;
  virtual ZEPMeasuredColours MeasuredColours() const = 0;
};
