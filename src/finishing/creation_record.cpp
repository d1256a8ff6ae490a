/*
 * Writes the closing data of a head file: the creation record, the time stamp in the header and a
 * small picture of the face. Run takes the measured colours from its colour source, fills the
 * record from the job record, the job resources, the photo set and the identifier, stamps the
 * header and adds the thumbnail last. It has to follow the appearance stage, whose measured
 * colours it stores. The helpers turn job codes, names and byte strings into the forms the record
 * uses, with 0 or a given default for values that do not fit.
 */
#include "finishing/creation_record.h"

#include <cmath>
#include <cstring>

#include "finishing/appearance.h"
#include "finishing/pooled_node.h"
#include "foundation/bitmap.h"
#include "job/job_identifier.h"
#include "job/job_resources.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "scenegraph/creation.h"
#include "scenegraph/head_file_header.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/tag.h"
#include "scenegraph/thumbnail.h"

namespace {

constexpr uint32_t kFirstCountryCode = 40001;
constexpr int kCountries = 238;
// Two letters per country, row i for the code 40001 + i.
constexpr char kCountryLetters[] =
    "AFALDZASADAOAIAQAGARAMAWAUATAZBSBHBDBBBYBEBZBJBMBTBOBABWBVBRIOBNBGBFBIKHCMCACVKYCFTD"
    "CLCNHKMOCXCCCOKMCGCDCKCRCIHRCUCYCZDKDJDMDOTPECEGSVGQEREEETFKFOFJFIFRGFPFTFGAGMGEDEGH"
    "GIGRGLGDGPGUGTGNGWGYHTHMHNHUISINIDIRIQIEILITJMJPJOKZKEKIKRKPKWKGLALVLBLSLRLYLILTLUMK"
    "MGMWMYMVMLMTMHMQMRMUYTMXFMMDMCMNMSMAMZMMNANRNPANNLNCNZNINENGNUNFMPNOOMPKPWPAPGPYPEPH"
    "PNPLPTPRQARERORURWSHKNLCPMVCWSSMSTSASNSCSLSGSKSISBSOZAGSESLKSDSRSJSZSECHSYTWTJTZTHTG"
    "TKTOTTTNTRTMTCTVUGUAAEUKUSUMUYUZVUVAVEVNVGVIWFEHYEYUZMZW";
static_assert(sizeof(kCountryLetters) == 2 * kCountries + 1, "two letters per country");

// The index of value in first .. first + count - 1, plus 1; 0 outside.
uint16_t CodeInRange(uint32_t value, uint32_t first, uint32_t count) {
  // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
  // value. With first 41501 and count 5, 41503 gives 3, while 41500 and 41506 give 0.
  return value >= first && value - first < count ? static_cast<uint16_t>(value - first + 1) : 0;
}

// The zero-terminated UTF-16 text of at most maxUnits units at the offset
// of the record into the field (absent when the text is empty).
void CopyRecordText(const KOBRecord& record, size_t offset, size_t maxUnits, uint16_t*& field) {
  uint16_t text[KOBRecord::kContactAddressUnits];
  int32_t n = 0;
  // A field filled to its last unit has no terminator, so the length limit ends the loop. The
  // second limit keeps the write inside the local buffer whatever maxUnits is.
  while (static_cast<size_t>(n) < maxUnits && static_cast<size_t>(n) < KOBRecord::kContactAddressUnits) {
    const uint16_t unit = record.U16(offset + 2 * static_cast<size_t>(n));
    if (unit == 0) break;
    text[n++] = unit;
  }
  QVSG_CREATION::setText(field, n > 0 ? text : nullptr, n);
}

// The bytes 12 34 56 78 (hex) give 0x12345678.
uint32_t BigEndianWord(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// The bytes 12 34 56 78 (hex) give 0x78563412.
uint32_t LittleEndianWord(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t LittleEndianHalf(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A blue-green-red triple as the record stores it: red first.
void StoreReversed(const uint8_t (&bgr)[3], int8_t (&out)[3]) {
  // The cast keeps the bit pattern but changes the sign of large values: blue 10, green 20, red
  // 200 is stored as -56, 20, 10. Readers must go back to unsigned bytes.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int8_t>(bgr[2 - i]);
}

// A record can exist without a photo in it, so the present flag is checked as well as the pointer.
bool IsLoaded(const ZEPPhotoSet& photos, int slot) {
  const ZEPPhotoInfo* photo = photos[slot];
  return photo != nullptr && photo->present != 0;
}

}  // namespace

uint32_t ZEPMisc::CountryTag(uint32_t code) {
  // Rows count from 1 so that 0 can mean an unknown code. Code 40002 gives row 2, whose letters
  // start at index 2, and the tag is two blanks followed by "AL".
  const uint16_t row = CodeInRange(code, kFirstCountryCode, kCountries);
  if (row == 0) return 0;
  const char* letters = kCountryLetters + 2 * (row - 1);
  return MakeTag({' ', ' ', letters[0], letters[1], '\0'});
}

// Makes a four-character tag, cutting longer names and padding shorter ones with blanks, so "AB"
// becomes "AB" and two blanks. A null or empty name gives the tag passed as none.
uint32_t ZEPMisc::TemplateTag(const char* name, uint32_t none) {
  if (name == nullptr || name[0] == '\0') return none;
  char padded[5] = "    ";
  for (int i = 0; i < 4 && name[i] != '\0'; ++i) padded[i] = name[i];
  return MakeTag({padded[0], padded[1], padded[2], padded[3], '\0'});
}

void ZEPMisc::Now(QVSG_TIME& out) const {
  const std::time_t now = clock(nullptr);
  std::tm utc{};
  // When the time cannot be converted, out keeps the values it had.
  if (gmtime_r(&now, &utc) == nullptr) return;
  out.second = static_cast<uint8_t>(utc.tm_sec);
  out.minute = static_cast<uint8_t>(utc.tm_min);
  out.hour = static_cast<uint8_t>(utc.tm_hour);
  // Days are stored from 0, and tm_mon already counts that way, so only the day is reduced: 1
  // March is stored as day 0, month 2. The time is UTC.
  out.day = static_cast<uint8_t>(utc.tm_mday - 1);
  out.month = static_cast<uint8_t>(utc.tm_mon);
  out.year = utc.tm_year + 1900;
}

bool ZEPMisc::Run(QVSG_SCENEGRAPH& sceneGraph, KOB& record, JobResources& resources,
                  ZEPAppearance& appearance, ZEPPhotoSet& photoSet,
                  const JobIdentifier& identifier) {
  // A colour source set on this object takes precedence over the appearance stage. The colours are
  // copied out before anything is written.
  const ZEPMeasuredColourSource& source =
      colourSource != nullptr ? *colourSource : static_cast<const ZEPMeasuredColourSource&>(appearance);
  const ZEPMeasuredColours colours = source.MeasuredColours();
  FillCreationRecord(sceneGraph, record, resources, colours, photoSet, identifier);
  StampHeader(sceneGraph);
  // The result speaks for the thumbnail only. The creation record and the header are already
  // written when this returns false.
  return AddThumbnail(sceneGraph, photoSet);
}

void ZEPMisc::FillCreationRecord(QVSG_SCENEGRAPH& sceneGraph, const KOB& kob,
                                 const JobResources& resources,
                                 const ZEPMeasuredColours& colours, const ZEPPhotoSet& photoSet,
                                 const JobIdentifier& identifier) {
  auto* creation = NewRootLeaf<QVSG_CREATION>(sceneGraph, MakeTag("CRHI"));
  const KOBRecord& record = kob.record;
  creation->vrs = 1;
  creation->vrze = 0x20000;
  creation->vrqv = 0x10000;
  creation->vrma = record.I16(KOBRecord::kCreationWordsOffset);
  creation->vrmi = record.I16(KOBRecord::kCreationWordsOffset + 2);
  creation->vrbu = record.I16(KOBRecord::kCreationWordsOffset + 4);
  creation->vrid = record.I16(KOBRecord::kCreationWordsOffset + 6);
  CopyRecordText(record, KOBRecord::kFirstNameOffset, KOBRecord::kNameUnits, creation->firstName);
  CopyRecordText(record, KOBRecord::kLastNameOffset, KOBRecord::kNameUnits, creation->lastName);
  CopyRecordText(record, KOBRecord::kNickNameOffset, KOBRecord::kNameUnits, creation->nickname);
  // The length is counted up to the terminator but never past the size of the array, so an alias
  // that fills it is still read within bounds.
  int32_t aliasLength = 0;
  while (aliasLength < kJobPathSize && resources.aliasName[aliasLength] != 0) ++aliasLength;
  QVSG_CREATION::setText(creation->alias, resources.aliasName, aliasLength);

  // Day and month are stored counting from 1; a missing date wraps to 255.
  creation->dateOfBirth.day = static_cast<uint8_t>(record.Bytes()[KOBRecord::kBirthDayOffset] - 1);
  creation->dateOfBirth.month =
      static_cast<uint8_t>(record.Bytes()[KOBRecord::kBirthMonthOffset] - 1);
  // The year is stored as it stands, without the shift applied to day and month.
  creation->dateOfBirth.year = record.I16(KOBRecord::kBirthYearOffset);
  const int16_t gender = record.I16(KOBRecord::kGenderOffset);
  // Only 1 and 2 pass through; every other value, negative ones included, becomes 0.
  creation->gender = gender == 1 || gender == 2 ? static_cast<uint8_t>(gender) : 0;
  creation->countryCode = CountryTag(record.U32(KOBRecord::kCountryCodeOffset));
  creation->ufor = CodeInRange(record.U32(KOBRecord::kCategoryAOffset), 41501, 5);
  creation->sfor = CodeInRange(record.U32(KOBRecord::kCategoryBOffset), 42001, 7);
  creation->build = CodeInRange(record.U32(KOBRecord::kCategoryCOffset), 41001, 5);
  creation->height = record.I16(KOBRecord::kBodyMeasuresOffset);
  creation->waist = record.I16(KOBRecord::kBodyMeasuresOffset + 2);
  creation->chest = record.I16(KOBRecord::kBodyMeasuresOffset + 4);
  creation->hips = record.I16(KOBRecord::kBodyMeasuresOffset + 6);
  creation->legs = record.I16(KOBRecord::kBodyMeasuresOffset + 6);
  creation->headId = TemplateTag(resources.headCode, MakeTag("FNON"));
  creation->hairId = TemplateTag(resources.hairQVID, MakeTag("HNON"));
  creation->specsId = TemplateTag(resources.specsQVID, MakeTag("SNON"));

  const uint8_t* id = identifier.bytes;
  // The first eight bytes are read as little-endian fields of 4, 2 and 2 bytes, the last eight in
  // plain order. Bytes 00 to 0F (hex) give 0x03020100, 0x07060504, 0x08090A0B and 0x0C0D0E0F.
  creation->qvid[0] = LittleEndianWord(id);
  creation->qvid[1] = (static_cast<uint32_t>(LittleEndianHalf(id + 6)) << 16) |
                      LittleEndianHalf(id + 4);
  creation->qvid[2] = BigEndianWord(id + 8);
  creation->qvid[3] = BigEndianWord(id + 12);
  Now(creation->creationTime);

  // Bit 0 stands for the front photo and bit 1 for a profile. Two profiles count no more than one,
  // so the value stays within 0 to 3.
  creation->photoMask = (IsLoaded(photoSet, ZEPPhotoSet::kFront) ? 1u : 0u) +
                        (IsLoaded(photoSet, ZEPPhotoSet::kLeftProfile) ||
                                 IsLoaded(photoSet, ZEPPhotoSet::kRightProfile)
                             ? 2u
                             : 0u);
  creation->loca = 16;
  StoreReversed(colours.skin, creation->skinType);
  StoreReversed(colours.hair, creation->hairType);
  StoreReversed(colours.iris, creation->irisType);
}

void ZEPMisc::StampHeader(QVSG_SCENEGRAPH& sceneGraph) {
  QVSG_QVHHEADER_v1& header = sceneGraph.getHeader();
  // The clock is read again here, so this stamp can be slightly later than the creation time in
  // the record.
  Now(header.created);
  header.word0 = 16;
  header.word1 = 64;
  header.word2 = 0;
  header.word3 = 0;
  header.word4 = 0;
  header.word5 = 0;
}

// Frames the face by the bounds of the front photo's analysis points plus a margin, clips that box
// to the photo and scales it so that its longer side is 128 pixels. It returns false without
// adding a node when there is no front photo, no usable point or too small a box.
bool ZEPMisc::AddThumbnail(QVSG_SCENEGRAPH& sceneGraph, const ZEPPhotoSet& photoSet) {
  const ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front == nullptr) return false;
  const QVSG_FPCOORDS& points = front->analysisPoints;
  bool any = false;
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  for (int32_t i = 0; i < points.getNumPoints(); ++i) {
    float x, y, z, w;
    if (!points.getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w)) continue;
    // An infinite coordinate would stretch the box without limit, so such a point is dropped as a
    // whole.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!any) {
      xmin = xmax = x;
      ymin = ymax = y;
      any = true;
    }
    xmin = std::fmin(xmin, x);
    xmax = std::fmax(xmax, x);
    ymin = std::fmin(ymin, y);
    ymax = std::fmax(ymax, y);
  }
  if (!any) return false;
  // The size is taken before an edge moves, so opposite sides get equal margins. Points spanning x
  // 200 to 300 and y 100 to 250 give a box of 180 to 320 by 85 to 265.
  const float width = xmax - xmin;
  const float height = ymax - ymin;
  xmin -= 0.2f * width;
  xmax += 0.2f * width;
  ymin -= 0.1f * height;
  ymax += 0.1f * height;
  // The box stays five pixels clear of each border: in a photo 640 wide, x runs from 5 to at most
  // 634.
  const float right = static_cast<float>(front->photo.width - 6);
  const float bottom = static_cast<float>(front->photo.height - 6);
  xmin = std::fmax(xmin, 5.0f);
  ymin = std::fmax(ymin, 5.0f);
  xmax = std::fmin(xmax, right);
  ymax = std::fmin(ymax, bottom);
  const float boxWidth = xmax - xmin;
  const float boxHeight = ymax - ymin;
  // A box under one pixel has no face to show (and no size to scale by).
  if (!(boxWidth >= 1.0f) || !(boxHeight >= 1.0f)) return false;

  int32_t thumbWidth = 128;
  int32_t thumbHeight = 128;
  // The longer side keeps 128 and the other follows in proportion. A box of 140 by 180 has the
  // factor 0.711, so the width becomes 99.6, rounded to 100.
  if (boxWidth > boxHeight) {
    const float factor = 128.0f / boxWidth;
    thumbHeight = static_cast<int32_t>(factor * boxHeight + 0.5);
  } else {
    const float factor = 128.0f / boxHeight;
    thumbWidth = static_cast<int32_t>(factor * boxWidth + 0.5);
  }
  // A very narrow box can round to nothing: 1 by 400 gives 0.32, which rounds to 0, and the target
  // rectangle below would then wrap at width - 1.
  if (thumbWidth < 1) thumbWidth = 1;
  if (thumbHeight < 1) thumbHeight = 1;

  // The nodes are made only after the last early return, so a photo without a usable face leaves
  // no empty thumbnail in the graph.
  auto* thumbnail = NewRootLeaf<QVSG_THUMBNAIL>(sceneGraph, MakeTag("THUM"));
  auto* texture = NewPooledNode<QVSG_PIXELTEXTURE>(sceneGraph, MakeTag("THTX"));
  texture->quality = 40;
  thumbnail->setTexture(texture);
  texture->image.Resize(thumbWidth, thumbHeight);
  // The rectangles list first and last x, then first and last y, with the last pixel included,
  // hence the - 1.
  const QVPixelRect target{0, static_cast<uint32_t>(thumbWidth - 1), 0,
                           static_cast<uint32_t>(thumbHeight - 1)};
  // Adding 0.5 rounds to the nearest pixel. The clipping above keeps the values positive, as the
  // unsigned casts require.
  const QVPixelRect source{static_cast<uint32_t>(xmin + 0.5f), static_cast<uint32_t>(xmax + 0.5f),
                           static_cast<uint32_t>(ymin + 0.5f), static_cast<uint32_t>(ymax + 0.5f)};
  return texture->image.CopyRectScaled(target, front->photo, source);
}
