// The template loader's choices: data-file paths, head variant, hair and
// glasses.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "api/identifier_maps.h"
#include "api/template_loader.h"
#include "job/job_resources.h"
#include "job/kob.h"

static_assert(kIdentifierTextSize == kJobPathSize, "looked-up texts fit the resource slots");

namespace {

// A path looked up into a fresh buffer and copied into its slot: a code the
// maps do not know leaves the slot empty. True when the code was found.
bool ResolvePath(const ZEPIdentifierMaps& maps, const char* code, char (&slot)[kJobPathSize]) {
  char path[kIdentifierTextSize] = {};
  const bool found = maps.FindFilePath(code, path);
  std::memcpy(slot, path, sizeof path);
  return found;
}

// The identifier of a style code, written in decimal; empty when unknown.
void ResolveIdentifier(const ZEPIdentifierMaps& maps, uint32_t code, char (&slot)[kJobPathSize]) {
  char text[32];
  std::snprintf(text, sizeof text, "%u", code);
  char identifier[kIdentifierTextSize] = {};
  maps.FindQVID(text, identifier);
  std::memcpy(slot, identifier, sizeof identifier);
}

bool CodeIsOneOf(uint32_t code, std::initializer_list<uint32_t> codes) {
  for (uint32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

// The glasses frames: frame value, identifier of the texture, the four
// material colours (colours 0 and 1 before their scaling) and the last value.
struct FrameChoice {
  uint32_t frameValue;
  const char* textureCode;
  float colours[4][4];
  float lastValue;
};

const FrameChoice kFrames[3] = {
    {0x235682, "SBRO", {{0.4f, 0.205f, 0.008f, 1}, {0.4f, 0.205f, 0.008f, 1}, {0.5f, 0.5f, 0.5f, 1},
                        {0, 0, 0, 1}}, 0},
    {0x34322F, "SBLA", {{0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.5f, 0.5f, 0.5f, 1},
                        {0, 0, 0, 1}}, 0},
    {0xC8C8C8, "STSH", {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, 0},
};

// The colour sample of a hair colour value.
const char* HairColourSample(uint32_t colour) {
  switch (colour) {
    case 0x00FF00:
      return "HCAM";
    case 0x323228:
      return "HGRY";
    case 0xFF0000:
      return "HBLU";
    default:
      return "HRED";  // 0x0000FF and any other value
  }
}

}  // namespace

void ZEPTemplateLoader::ResolveDataFiles(JobResources& resources, const KOB& record, ZEPErrorLog*,
                                         const ZEPIdentifierMaps& maps) {
  const bool automatic = (record.record.flags() & KOBRecord::kFlagAutomaticLocation) != 0;
  ResolvePath(maps, automatic ? "90011" : "90007", resources.mainModelPath);
  ResolvePath(maps, automatic ? "90012" : "90009", resources.secondModelPath);
  ResolvePath(maps, "90005", resources.sideExamplesPath);
  ResolvePath(maps, "90006", resources.frontExamplesPath);
  ResolvePath(maps, "90013", resources.appearanceModelPath);
  ResolvePath(maps, "90014", resources.colourAppearanceModelPath);
  ResolvePath(maps, "90015", resources.jetModelAPath);
  ResolvePath(maps, "90016", resources.profileLocatorPathA);
  ResolvePath(maps, "90017", resources.profileLocatorPathB);
  ResolvePath(maps, "90018", resources.jetModelBPath);
  ResolvePath(maps, "LSHT", resources.eyelashImagePath);
  resources.guidePointsGiven = automatic ? 0 : 1;
}

void ZEPTemplateLoader::ChooseHeadVariant(JobResources& resources, const KOB& record) {
  const int32_t age = ReferenceYear() - static_cast<int32_t>(record.record.birthYear());
  resources.headVariant = (record.record.gender() != 2 && age > 14) ? 1 : 0;
}

void ZEPTemplateLoader::ChooseAccessories(JobResources& resources, const KOB& record,
                                          const ZEPIdentifierMaps& maps) {
  // 1. Hair: the code without its custom-colour bit.
  resources.hairQVID[0] = '\0';
  const uint32_t hairCode = record.record.hairCode() & ~KOBRecord::kCustomHairColourBit;
  if (!CodeIsOneOf(hairCode, {0, 100, 2600})) {
    ResolveIdentifier(maps, hairCode, resources.hairQVID);
    if (std::strcmp(resources.hairQVID, "HNON") != 0) {
      char texture[kJobPathSize];
      std::memcpy(texture, resources.hairQVID, sizeof texture);
      texture[0] = 'T';
      resources.hairTextureFound = ResolvePath(maps, texture, resources.hairTexturePath) ? 1 : 0;
      texture[0] = 'R';
      resources.hairSecondFound = ResolvePath(maps, texture, resources.hairSecondPath) ? 1 : 0;
    }
  }

  // 2. Glasses: the whole code.
  resources.specsQVID[0] = '\0';
  const uint32_t specsCode = record.record.specsCode();
  if (!CodeIsOneOf(specsCode, {0, 9100, 11100})) {
    ResolveIdentifier(maps, specsCode, resources.specsQVID);
  }

  // 3. Frame colour, material and texture.
  const FrameChoice& frame = kFrames[record.GetSpecsColourChoice()];
  resources.specsColourBytes[0] = static_cast<uint8_t>(frame.frameValue);
  resources.specsColourBytes[1] = static_cast<uint8_t>(frame.frameValue >> 8);
  resources.specsColourBytes[2] = static_cast<uint8_t>(frame.frameValue >> 16);
  std::memcpy(resources.specsMaterial.colours, frame.colours, sizeof frame.colours);
  resources.specsMaterial.lastValue = frame.lastValue;
  ResolvePath(maps, frame.textureCode, resources.specsTexturePath);
  const double scale = 0.9f;
  for (int colour = 0; colour < 2; ++colour) {
    for (int channel = 0; channel < 3; ++channel) {
      float& value = resources.specsMaterial.colours[colour][channel];
      value = static_cast<float>(static_cast<double>(value) * scale);
    }
  }

  // 4. Hair colour.
  const uint32_t hairColour = record.GetHairColour();
  resources.hairColourBytes[0] = static_cast<uint8_t>(hairColour);
  resources.hairColourBytes[1] = static_cast<uint8_t>(hairColour >> 8);
  resources.hairColourBytes[2] = static_cast<uint8_t>(hairColour >> 16);
  ResolvePath(maps, HairColourSample(hairColour), resources.hairColourPath);
}
