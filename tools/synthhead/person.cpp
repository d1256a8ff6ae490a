/*
 * Picks a person's colours and style from small tables, either fixed for the mean head or drawn
 * from a seed. Every drawn value comes from one random stream in a set order, so a new draw placed
 * in the middle changes everything after it for every seed. Skin is settled first, because the lip
 * colour is mixed from it and the tone decides which eye and hair colours may be chosen.
 */
#include "synthhead/person.h"

#include "synthhead/synth_random.h"

namespace synth {

namespace {

// Skin colours from the darkest to the lightest tone.
const Rgb kSkinTones[] = {
    {0.30, 0.19, 0.13}, {0.45, 0.30, 0.21}, {0.62, 0.44, 0.33},
    {0.76, 0.57, 0.45}, {0.86, 0.68, 0.57}, {0.93, 0.78, 0.69},
};

// Tone 0.5 gives 2.5 on the scale of 0 to 5, halfway between the third and fourth colours. Tone 1
// would start at the last colour, so the index steps back by one and the share becomes 1.
Rgb SkinOfTone(double tone) {
  const int last = static_cast<int>(sizeof kSkinTones / sizeof kSkinTones[0]) - 1;
  const double at = tone * last;
  int i = static_cast<int>(at);
  if (i >= last) i = last - 1;
  return Mix(kSkinTones[i], kSkinTones[i + 1], at - i);
}

const Rgb kIrisColours[] = {
    {0.22, 0.13, 0.07},  // dark brown
    {0.40, 0.25, 0.12},  // brown
    {0.35, 0.38, 0.20},  // hazel
    {0.30, 0.45, 0.35},  // green
    {0.30, 0.45, 0.62},  // blue
    {0.42, 0.48, 0.52},  // grey
};

const Rgb kHairColours[] = {
    {0.05, 0.04, 0.04},  // black
    {0.16, 0.10, 0.07},  // dark brown
    {0.33, 0.21, 0.12},  // brown
    {0.62, 0.48, 0.30},  // dark blond
    {0.82, 0.70, 0.48},  // blond
    {0.50, 0.20, 0.08},  // red
    {0.55, 0.54, 0.52},  // grey
};

// Each channel gets its own factor, so the hue shifts as well as the brightness; 0.08 allows
// factors from 0.96 to 1.04.
Rgb Vary(Random& random, Rgb c, double amount) {
  return {c.r * (1.0 + amount * (random.Uniform() - 0.5)),
          c.g * (1.0 + amount * (random.Uniform() - 0.5)),
          c.b * (1.0 + amount * (random.Uniform() - 0.5))};
}

}  // namespace

Person MeanPerson() {
  Person person;
  person.skin = SkinOfTone(person.skinTone);
  person.lip = Mix(person.skin, Rgb{0.55, 0.22, 0.24}, 0.45);
  return person;
}

Person DrawPerson(uint64_t seed) {
  Random random(seed);
  Person person;
  for (double& p : person.shape) p = random.Bell();
  person.skinTone = random.Uniform();
  person.skin = Vary(random, SkinOfTone(person.skinTone), 0.08);
  person.lip = Mix(person.skin, Rgb{0.55, 0.22, 0.24}, random.Range(0.25, 0.55));
  const int irisCount = static_cast<int>(sizeof kIrisColours / sizeof kIrisColours[0]);
  const int hairCount = static_cast<int>(sizeof kHairColours / sizeof kHairColours[0]);
  // Dark skin goes with dark eyes and hair more often than not.
  const bool dark = person.skinTone < 0.45;
  // Below(2) reaches only the first two entries, so the darkest colours must stay at the front of
  // both tables.
  person.iris = Vary(random, kIrisColours[dark ? random.Below(2) : random.Below(irisCount)], 0.15);
  person.hair = Vary(random, kHairColours[dark ? random.Below(2) : random.Below(hairCount)], 0.12);
  person.brow = Mix(person.hair, Rgb{0.08, 0.06, 0.05}, random.Range(0.2, 0.6));
  const double style = random.Uniform();
  person.hairStyle = style < 0.12 ? HairStyle::kNone
                                  : (style < 0.6 ? HairStyle::kShort : HairStyle::kLong);
  person.browThickness = random.Range(0.6, 1.5);
  person.hairline = random.Range(-4.0, 6.0);
  person.textureSeed = static_cast<uint32_t>(random.Next() & 0xFFFFFFFFu);
  person.clothing = {random.Range(0.05, 0.9), random.Range(0.05, 0.9), random.Range(0.05, 0.9)};
  return person;
}

}  // namespace synth
