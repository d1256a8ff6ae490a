/*
 * Paints the textures of the head from the photo records and attaches them, with new materials, to
 * nodes of the scene graph. Run builds the region map, prepares the records and fits their warps,
 * and then calls the hair, skin, eye, teeth, glasses and eyelash stages in turn. Skin and eyes
 * share one scheme: a QVUVSOW traversal, then two texture traversals that feed a g-buffer which
 * also holds the region map. Each stage looks up its nodes by tag. Colours and coverage measured
 * on the way stay in the object after the region map is released.
 */
#include "finishing/appearance.h"

#include <algorithm>
#include <cmath>

#include "finishing/appearance_nodes.h"
#include "finishing/eye_gbuffer.h"
#include "finishing/hair_appearance_callback.h"
#include "finishing/hair_texture_synthesis.h"
#include "finishing/head_region_map.h"
#include "finishing/photo_map_gbuffer.h"
#include "finishing/texture_callback.h"
#include "finishing/uv_sower.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "job/photo_info.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/named_group.h"
#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/tag.h"

namespace {

constexpr int kSkinSize = 512;
constexpr int kEyeSize = 128;
// The hair patch a colour source gets when it has none worth the name.
constexpr int kFlatHairPatchSize = 256;
// Colour values (counted from 0) of a photo record.
constexpr int kSkinColourValue = 6;
// Three values in a row belong to a colour, red first, so hair takes 9 to 11. BuildHairTextures
// treats -1 in one of them as a colour that is not known.
constexpr int kHairColourValue = 9;
constexpr int kEyeColourValue = 12;

constexpr uint32_t kProfilePoints[3] = {MakeTag("S1  "), MakeTag("S2  "), MakeTag("S3  ")};

uint8_t ColourByte(float v) {
  // The negated test also catches NaN, which would make the cast below undefined. Values are
  // truncated, not rounded: 254.9 gives 254, and the marker -1 gives 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// R, G, B floats from `first` on, as blue, green, red bytes.
void ColourValuesToBytes(const ZEPPhotoInfo& record, int first, uint8_t out[3]) {
  out[0] = ColourByte(record.colourValues[first + 2]);
  out[1] = ColourByte(record.colourValues[first + 1]);
  out[2] = ColourByte(record.colourValues[first]);
}

// Every pixel of the image becomes the colour (blue, green, red).
void FillFlat(QV_Bitmap& image, const uint8_t colour[3]) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.SetPixel(x, y, QVPixel{colour[0], colour[1], colour[2]});
    }
  }
}

// A snapshot of the three profile points of one record. The coordinates in xy count only where the
// matching set entry is true.
struct ProfilePointState {
  bool set[3];
  float xy[3][2];
};

ProfilePointState ProfilePoints(const ZEPPhotoInfo& record) {
  ProfilePointState state{};
  for (int i = 0; i < 3; ++i) {
    float z, w;
    state.set[i] =
        record.texturePoints.getPoint(kProfilePoints[i], &state.xy[i][0], &state.xy[i][1], &z, &w);
  }
  return state;
}

// A point that appeared or vanished counts as moved, and coordinates are compared only when both
// snapshots have the point. The comparison is exact, so the smallest change counts.
bool ProfilePointsMoved(const ProfilePointState& a, const ProfilePointState& b) {
  for (int i = 0; i < 3; ++i) {
    if (a.set[i] != b.set[i]) return true;
    if (a.set[i] && (a.xy[i][0] != b.xy[i][0] || a.xy[i][1] != b.xy[i][1])) return true;
  }
  return false;
}

// A hair texture: the file's colour and, for a TGA file, its alpha.
QVSG_PIXELTEXTURE* MakeHairTexture(QVSG_SCENEGRAPH& graph, uint32_t name, const char* path,
                                   QV_TEXSYNTH_HAIR3& synthesis, bool* tga, ZEPErrorLog* log) {
  QV_Bitmap image;
  QV_AlphaBitmap alpha;
  *tga = ReadHairImage(path, image, alpha);
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, name, 85);
  texture->image.Resize(image.width, image.height);
  if (*tga) {
    texture->alpha.Resize(image.width, image.height);
    texture->hasAlpha = 1;
  }
  // The synthesis object outlives this call and is used again for the second layer, while image is
  // a local. The pointer is therefore lent for this one call and cleared again before image goes
  // out of scope.
  synthesis.sample = &image;
  synthesis.Synthesise(texture->image, texture->alpha, log);
  synthesis.sample = nullptr;
  // The alpha of the file is copied in after the synthesis, so it replaces whatever Synthesise
  // left in the alpha plane.
  if (*tga) texture->alpha.CopyFrom(alpha);
  return texture;
}

// The share of texels from the cylinder map's first row down that a photo
// reached.
float PhotoCoverage(const QV_GBUFFER_OLDMAP& buffer) {
  const int w = static_cast<int>(buffer.Width()), h = static_cast<int>(buffer.Height());
  // Row 121 belongs to a map 512 texels wide and is scaled with the actual width: 512 gives row
  // 121, and 256 gives 60.5, which rounds to 61.
  const int top = static_cast<int>(std::floor(121.0f * static_cast<float>(w) / 512.0f + 0.5f));
  int64_t filled = 0, total = 0;
  for (int y = std::max(top, 0); y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ++total;
      if (buffer.Texel(x, y)->photo != ZEPPhotoMapTexel::kEmpty) ++filled;
    }
  }
  // A buffer with no rows below the start row has a total of 0 and reports 0 instead of dividing
  // by it.
  return total > 0 ? static_cast<float>(static_cast<double>(filled) / static_cast<double>(total))
                   : 0.0f;
}

}  // namespace

ZEPAppearance::~ZEPAppearance() { ReleaseRegionMap(); }

ZEPMeasuredColours ZEPAppearance::MeasuredColours() const {
  ZEPMeasuredColours colours;
  for (int i = 0; i < 3; ++i) {
    colours.skin[i] = skinColour_[i];
    colours.hair[i] = hairColour_[i];
    colours.iris[i] = eyeColour_[i];
  }
  return colours;
}

void ZEPAppearance::ReleaseRegionMap() {
  delete regionMap_;
  regionMap_ = nullptr;
}

void ZEPAppearance::SetRegionMap(ZEPHeadRegionMap* map) {
  // Setting the map that is already held must do nothing, since the release below would delete it
  // and leave the member pointing at freed memory. Otherwise the object takes ownership of the new
  // map.
  if (map == regionMap_) return;
  ReleaseRegionMap();
  regionMap_ = map;
}

void ZEPAppearance::Run(QVSG_SCENEGRAPH& sceneGraph, QV_Bitmap& skinSource, QV_Bitmap&,
                        QV_Bitmap& mouthImage, JobResources& resources, ZEPPhotoSet& photoSet,
                        ZEPErrorLog* log) {
  TickProgress(1);
  SetRegionMap(new ZEPHeadRegionMap());
  if (regionMap_ == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  TickProgress(1);
  regionMap_->Build(sceneGraph);

  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile];
  ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
  bool profileMoved = false;
  for (ZEPPhotoInfo* record : {front, left, right}) {
    if (record == nullptr) continue;
    // PrepareForTexturing can change the texture points of a record, so they are captured before
    // and after the call. Only a change on a profile matters here; the front record is prepared
    // but not compared.
    const ProfilePointState before = ProfilePoints(*record);
    record->PrepareForTexturing();
    if (record != front && ProfilePointsMoved(before, ProfilePoints(*record))) profileMoved = true;
  }
  // When preparing moved a point on either profile and both exist, the right profile takes the
  // mirrored points of the left one, so the two sides agree. This comes before the warps are
  // fitted, so the fit of the right record runs on its final points.
  if (left != nullptr && right != nullptr && profileMoved) {
    right->CopyMirroredProfile(left->texturePoints);
  }
  if (front != nullptr) front->FitFrontWarp();
  if (left != nullptr) left->FitSideWarp();
  if (right != nullptr) right->FitSideWarp();

  TickProgress(1);
  BuildHairTextures(sceneGraph, resources, photoSet, log);
  TickProgress(1);
  BuildSkinTexture(sceneGraph, skinSource, resources, photoSet);
  TickProgress(1);
  BuildLeftEyeTexture(sceneGraph, photoSet);
  TickProgress(1);
  BuildRightEyeTexture(sceneGraph, photoSet);
  TickProgress(1);
  BuildTeethTexture(sceneGraph, mouthImage);
  TickProgress(1);
  BuildSpecsTexture(sceneGraph, resources);
  TickProgress(1);
  BuildEyelashTexture(sceneGraph, resources);
  TickProgress(1);
  // The skin and eye stages pass this map to their g-buffers, so it can go only after them. Those
  // buffers are locals of their stages and no longer exist here.
  ReleaseRegionMap();
}

// Picks a photo record as colour source, gives it a hair patch of even colour where one is needed,
// and lets a single synthesis object colour both hair layers. The finished textures and their
// shared material are then handed to the whole hair group by one traversal. Without the "hgrp"
// group nothing is made and the hair colour stays as it was.
void ZEPAppearance::BuildHairTextures(QVSG_SCENEGRAPH& graph, JobResources& resources,
                                      ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  QVSG_GROUPINGTRANSFORM* hair = FindGroup(graph, MakeTag("hgrp"));
  QVSG_GROUPINGTRANSFORM* first = FindGroup(graph, MakeTag("hgr1"));
  QVSG_GROUPINGTRANSFORM* second = FindGroup(graph, MakeTag("hgr2"));
  QVSG_GROUPINGTRANSFORM* hat = FindGroup(graph, MakeTag("hgrh"));
  if (hair == nullptr) return;

  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
  // The right profile is preferred, and the front photo serves only when there is none. With
  // neither, source is null and the measured hair colour is left alone.
  ZEPPhotoInfo* source = right != nullptr ? right : front;
  if (source != nullptr) {
    bool known = front != nullptr;
    uint8_t colour[3] = {0, 0, 0};  // blue, green, red
    if (front != nullptr) {
      // One missing component is enough to reject the colour: front values 120, -1, 60 leave known
      // false, and the right profile then keeps its own patch.
      for (int c = 0; c < 3; ++c) known = known && front->colourValues[kHairColourValue + c] != -1.0f;
      if (known) ColourValuesToBytes(*front, kHairColourValue, colour);
    }
    if (source == right) {
      if (known) {
        // A profile without a side analysis has only its 1 x 1 patch; the
        // synthesis needs five pyramid levels of it.
        if (right->hairSample.width < kFlatHairPatchSize / 16 ||
            right->hairSample.height < kFlatHairPatchSize / 16) {
          right->hairSample.Resize(kFlatHairPatchSize, kFlatHairPatchSize);
        }
        // The patch of the profile is painted with the hair colour of the front photo, so the
        // texture follows the front view even though the profile is the source.
        FillFlat(right->hairSample, colour);
      }
    } else {
      front->hairSample.Resize(kFlatHairPatchSize, kFlatHairPatchSize);
      FillFlat(front->hairSample, colour);
    }
    // The reported colour is read from the source record itself. With a right profile it can
    // therefore differ from the front colour that was just painted into the patch.
    ColourValuesToBytes(*source, kHairColourValue, hairColour_);
  }
  QV_TEXSYNTH_HAIR3 synthesis;
  synthesis.colourSource = source;
  // The colour preparation depends on the source and not on a layer, so it runs once, after the
  // patch is final and before the first Synthesise.
  synthesis.PrepareColour(log);

  QVSG_PIXELTEXTURE* firstTexture = nullptr;
  QVSG_PIXELTEXTURE* secondTexture = nullptr;
  QVSG_PIXELTEXTURE* hatTexture = nullptr;
  bool firstIsTga = false;
  if (first != nullptr) {
    firstTexture = MakeHairTexture(graph, MakeTag("HATX"), resources.hairTexturePath, synthesis,
                                   &firstIsTga, log);
  }
  if (second != nullptr) {
    bool tga = false;
    secondTexture = MakeHairTexture(graph, MakeTag("HAT2"), resources.hairSecondPath, synthesis,
                                    &tga, log);
  }
  if (hat != nullptr) {
    QV_Bitmap image;
    QV_AlphaBitmap alpha;
    // The hat image goes into its texture unchanged, without synthesis. ReadHairImage needs
    // somewhere to put an alpha plane, but the hat texture does not take it over.
    ReadHairImage(resources.hairColourPath, image, alpha);
    hatTexture = MakeTexture(graph, MakeTag("HTTX"), 85);
    hatTexture->image.CopyFrom(image);
  }
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  static constexpr float kNone[4] = {0, 0, 0, 0};
  // Only the file type of the first layer decides the ambient alpha: 0 for a TGA file, 1 for a BMP
  // or when there is no first layer. The second layer has no say in it.
  const float ambient[4] = {1, 1, 1, firstIsTga ? 0.0f : 1.0f};
  QVSG_MATERIAL* material =
      MakeMaterial(graph, MakeTag("MAHA"), kWhite, ambient, kWhite, kNone, 5.0f, 1);

  QVHAIRAPPCALLBACK callback;
  // A layer whose group was not found stays null here, so the callback has to cope with missing
  // textures.
  callback.firstLayer = firstTexture;
  callback.secondLayer = secondTexture;
  callback.hatTexture = hatTexture;
  callback.material = material;
  callback.SetGroupMask(ZEP_TRAVERSECALLBACK::kAllGroups);
  TickProgress(1);
  hair->traverse(&callback);
}

// Rasterises the head meshes into a 512 x 512 g-buffer in two passes, blends the result into a
// bitmap and attaches that as the skin texture.
void ZEPAppearance::BuildSkinTexture(QVSG_SCENEGRAPH& graph, QV_Bitmap& skinSource,
                                     JobResources& resources, ZEPPhotoSet& photoSet) {
  TickProgress(1);
  // The sower visits the same mesh group as the texture callback below, and must do so first
  // because the texture passes work on what it leaves in the graph.
  QVUVSOW sower;
  sower.SetGroupMask(ZEP_TRAVERSECALLBACK::kHeadNew);
  sower.Traverse(graph);

  QV_Bitmap destination(kSkinSize, kSkinSize);
  destination.Fill(0);
  QV_GBUFFER_OLDMAP buffer;
  buffer.Resize(kSkinSize, kSkinSize);
  // The buffer holds plain pointers to destination, the skin source and the region map, so all of
  // them must outlive it. The region map has to be set before this stage is called.
  buffer.Init(&photoSet, regionMap_, &destination, &skinSource);

  if (ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront]) {
    // The bytes are stored in the front record as well as here, and before the passes and Blend,
    // which both receive the photo set. Without a front photo the skin colour keeps its earlier
    // value.
    ColourValuesToBytes(*front, kSkinColourValue, front->colourBytes);
    std::copy(front->colourBytes, front->colourBytes + 3, skinColour_);
  }

  // Both passes write to the same buffer, so the second builds on the first. The callback is made
  // anew each time, which keeps the reserved mesh index of pass 1 out of pass 0; the eye stage
  // reserves it in the other pass.
  for (int pass = 0; pass < 2; ++pass) {
    buffer.SetPass(pass);
    QVTEXTURECALLBACK callback;
    callback.AddGBuffer(&buffer);
    callback.SetPhotoSet(&photoSet);
    callback.SetGroupMask(ZEP_TRAVERSECALLBACK::kHeadNew);
    if (pass == 1) callback.SetReservedMeshIndex(1);
    callback.Traverse(graph);
    buffer.Finish();
  }
  // Coverage has to be taken before Blend, which fills the holes. Afterwards the share would no
  // longer tell how much came from photos.
  skinCoverage_ = PhotoCoverage(buffer);
  buffer.Blend(resources, photoSet);

  QVSG_MATERIAL* material = MakeWhiteMaterial(graph, MakeTag("MASK"));
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, MakeTag("KGTX"), 85);
  // Blend has written its result into destination through the pointer given to Init, so the copy
  // must come after it.
  texture->image.CopyFrom(destination);
  DressAppearance(graph, MakeTag("henw"), texture, material);
}

// Does the work for either eye; the two callers differ only in node names and mesh group. Both
// calls read the same front values, so the second one stores the same iris colour again.
void ZEPAppearance::BuildEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet,
                                    uint32_t appearanceName, int groupMask,
                                    uint32_t materialName, uint32_t textureName) {
  if (const ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront]) {
    ColourValuesToBytes(*front, kEyeColourValue, eyeColour_);
  }
  QVSG_MATERIAL* material = MakeWhiteMaterial(graph, materialName);
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, textureName, 90);
  DressAppearance(graph, appearanceName, texture, material);

  QVUVSOW sower;
  sower.SetGroupMask(groupMask);
  sower.Traverse(graph);

  // The buffer paints straight into the image of the texture node, so the image needs its size
  // before Init. There is no template picture for the eyes, hence the null source.
  texture->image.Resize(kEyeSize, kEyeSize);
  QV_GBUFFER_EYE buffer;
  buffer.Resize(kEyeSize, kEyeSize);
  buffer.Init(&photoSet, regionMap_, &texture->image, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    QVTEXTURECALLBACK callback;
    callback.AddGBuffer(&buffer);
    callback.SetPhotoSet(&photoSet);
    callback.SetGroupMask(groupMask);
    if (pass == 0) callback.SetReservedMeshIndex(1);
    callback.Traverse(graph);
    buffer.Finish();
    // Clearing the scores lets the second pass compete afresh instead of against the scores of the
    // first. The skin stage has no such step between its passes.
    if (pass == 0) buffer.ClearScores();
  }
}

void ZEPAppearance::BuildLeftEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet) {
  BuildEyeTexture(graph, photoSet, MakeTag("eylw"), ZEP_TRAVERSECALLBACK::kLeftEye,
                  MakeTag("MALE"), MakeTag("LYTX"));
}

void ZEPAppearance::BuildRightEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet) {
  BuildEyeTexture(graph, photoSet, MakeTag("eyrw"), ZEP_TRAVERSECALLBACK::kRightEye,
                  MakeTag("MARE"), MakeTag("RYTX"));
}

void ZEPAppearance::BuildTeethTexture(QVSG_SCENEGRAPH& graph, QV_Bitmap& mouthImage) {
  QVSG_MATERIAL* material = MakeWhiteMaterial(graph, MakeTag("MATH"));
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, MakeTag("MOTX"), 60);
  // Both teeth appearances share one texture node and one material node, so a change to either
  // node shows in both.
  DressAppearance(graph, MakeTag("thtw"), texture, material);
  DressAppearance(graph, MakeTag("thbw"), texture, material);
  texture->image.CopyFrom(mouthImage);
}

void ZEPAppearance::BuildSpecsTexture(QVSG_SCENEGRAPH& graph, JobResources& resources) {
  QVSG_GROUPINGTRANSFORM* specs = FindGroup(graph, MakeTag("SGEO"));
  // Leaving before the file is read means that a head without glasses needs no glasses texture
  // file.
  if (specs == nullptr) return;
  QV_Bitmap image;
  // The image is read before the node is made, so an unreadable file raises its error without
  // leaving an empty texture in the pool.
  ReadBMP(image, resources.specsTexturePath);
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, MakeTag("SPTX"), 90);
  QV_SPECSCALLBACK callback;
  for (int c = 0; c < 4; ++c) {
    callback.ambient[c] = callback.diffuse[c] = callback.specular[c] = 1.0f;
    callback.emissive[c] = 0.0f;
  }
  callback.shininess = 10.0f;
  callback.texture = texture;
  // The first letter of the glasses identifier alone selects tinting; an empty identifier gives
  // false.
  callback.tinted = resources.specsQVID[0] == 'U';
  callback.SetGroupMask(ZEP_TRAVERSECALLBACK::kAllGroups);
  TickProgress(1);
  specs->traverse(&callback);
  texture->image.CopyFrom(image);
}

void ZEPAppearance::BuildEyelashTexture(QVSG_SCENEGRAPH& graph, JobResources& resources) {
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  static constexpr float kClear[4] = {1, 1, 1, 0};
  static constexpr float kNone[4] = {0, 0, 0, 0};
  // The ambient alpha is 0, as in the hair material with a TGA first layer. Both materials go with
  // a texture that carries alpha.
  QVSG_MATERIAL* material =
      MakeMaterial(graph, MakeTag("MALA"), kWhite, kClear, kWhite, kNone, 5.0f, 1);
  QVSG_PIXELTEXTURE* texture = MakeTexture(graph, MakeTag("LATX"), 30);
  // One texture and one material serve all four eyelash appearances, and DressAppearance passes
  // over a name the graph does not have.
  for (uint32_t name : {MakeTag("eblw"), MakeTag("etlw"), MakeTag("ebrw"), MakeTag("etrw")}) {
    DressAppearance(graph, name, texture, material);
  }
  QV_Bitmap image;
  ReadBMP(image, resources.eyelashImagePath);
  texture->alpha.Resize(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = texture->alpha.Row(y);
    // Pixels are stored blue, green, red, so index 2 is the red byte, and it becomes the opacity:
    // red 200 gives alpha 200.
    for (int x = 0; x < image.width; ++x) row[x] = image.PixelAt(x, y)[2];
  }
  texture->hasAlpha = 1;
  texture->image.Resize(image.width, image.height);
  // The colour plane is plain black, so the shape of the lashes comes from the alpha plane alone.
  texture->image.Fill(0);
}
