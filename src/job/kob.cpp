/*
 * Fills the job record and its two photo bitmaps, from a serialized blob or from the host's
 * preferences. Reset gives the starting state, Load replaces the record as a whole, and
 * ApplyUserPrefs changes single fields of it. Load checks a separate copy first, and only then
 * rescales the point blocks and decodes the photos, since those steps rely on the checked counts.
 * Values not yet known are kept in the record itself, as zeros for person data and as the LATER
 * codes for hair and glasses, and the query methods test for these.
 */
#include "job/kob.h"

#include <initializer_list>

#include "foundation/error_model.h"
#include "foundation/jpeg_memory.h"

namespace {

constexpr uint32_t kLow24 = 0x00FFFFFFu;

void EmptyBitmap(QV_Bitmap& bitmap) { bitmap.Resize(0, 0); }

// The count is stored signed, so negative values have to be refused as well; the highest accepted
// count is 9.
bool UsableCount(int16_t count) { return count >= 0 && count < KOBPointBlock::kEntries; }

// The block is a view, so although it is passed by value its writes land in the record's own
// bytes. Division truncates towards zero: at scale 4, x = 10 becomes 2 and x = -10 becomes -2. The
// count must already have passed UsableCount.
void RescaleBlock(KOBPointBlock block) {
  const int16_t scale = block.scale();
  // A scale of 0 cannot be divided by; such a block keeps both its coordinates and its zero scale.
  if (scale == 0) return;
  const int16_t count = block.count();
  for (int i = 0; i < count; ++i) {
    KOBPointEntry e = block.entry(i);
    // Promoted to int: -32768 / -1 does not overflow before the narrowing.
    e.x = static_cast<int16_t>(e.x / scale);
    e.y = static_cast<int16_t>(e.y / scale);
    block.setEntry(i, e);
  }
  block.setScale(1);
}

bool IsSecondHairFamily(int32_t hairCode) {
  return hairCode == 201 || hairCode == 202 || hairCode == 2701 || hairCode == 2702;
}

}  // namespace

int32_t ReferenceYear() { return 2006; }

KOB::KOB() { Reset(); }

KOB::~KOB() = default;

void KOB::Reset() {
  EmptyBitmap(frontBitmap);
  EmptyBitmap(sideBitmap);
  // Clearing comes first because SetDefaults writes only some of the fields.
  record.Clear();
  record.SetDefaults();
  record.setBirthDate(1, 1, 1900);
  record.setGender(1);
  record.setHairColour(1);
  record.setSpecsColour(0x34322F);
  KOBPointBlock front = record.block(KOBBlock::Front);
  front.setScale(1);
  front.setCount(0);
  record.block(KOBBlock::Side).setCount(0);
}

int KOB::Load(const void* blob, size_t size) {
  if (blob == nullptr || size < KOBRecord::kSize) return 1;
  const auto* bytes = static_cast<const uint8_t*>(blob);

  // Checks run on a copy, so every return of 1 leaves the current record untouched.
  KOBRecord incoming;
  incoming.CopyFrom(bytes);
  if (incoming.recordSize() != KOBRecord::kSize) return 1;
  if (incoming.startTag() != KOBRecord::kTag || incoming.endTag() != KOBRecord::kTag) return 1;
  for (KOBBlock which : {KOBBlock::Front, KOBBlock::Side, KOBBlock::SecondSide}) {
    if (!UsableCount(incoming.block(which).count())) return 1;
  }
  if (incoming.attachmentCount() > KOBRecord::kMaxAttachments) return 1;

  record = incoming;
  sidePhotoPending = 0;
  for (KOBBlock which : {KOBBlock::Front, KOBBlock::Side, KOBBlock::SecondSide}) {
    RescaleBlock(record.block(which));
  }
  DecodeAttachments(bytes, size);
  return 0;
}

void KOB::DecodeAttachments(const uint8_t* blob, size_t size) {
  const int count = record.attachmentCount();
  for (int i = 0; i < count; ++i) {
    const KOBAttachment a = record.attachment(i);
    QV_Bitmap* target = nullptr;
    if (a.type == kFrontAttachment) {
      target = &frontBitmap;
    } else if (a.type == kSideAttachment || a.type == kSecondSideAttachment) {
      target = &sideBitmap;
    } else {
      continue;
    }
    // The offset is tested first so that the subtraction cannot wrap. With a blob of 2000 bytes,
    // offset 1900 and size 200 fail because only 100 bytes remain.
    const bool inside = a.offset <= size && a.size <= size - a.offset;
    if (!inside || !DecodeJPEGBuffer(target, blob + a.offset, a.size)) {
      RaiseError(ZEP_ERR_KOB_ATTACHMENT);
    }
  }
}

bool KOB::HasPhoto(bool front) const {
  const QV_Bitmap& bitmap = front ? frontBitmap : sideBitmap;
  return bitmap.width != 0 && bitmap.height != 0;
}

void KOB::SetAgeCode(bool child, bool unknown) {
  if (unknown) {
    record.setBirthDate(0, 0, 0);
    return;
  }
  // With the reference year 2006, a child is stored as born in 2004 and anyone else in 1985.
  const int32_t years = child ? 2 : 21;
  record.setBirthDate(1, 1, static_cast<uint16_t>(ReferenceYear() - years));
}

bool KOB::IsPersonDataMissing() const { return record.gender() == 0 || record.birthYear() == 0; }

void KOB::SetHairColour(uint32_t rgb) { record.setHairColour(rgb & kLow24); }

uint32_t KOB::GetHairColour() const { return record.hairColour() & kLow24; }

uint32_t KOB::GetPhotoColour() const { return record.photoColour() & kLow24; }

void KOB::SetHairColourChoice(int32_t choice) {
  switch (choice) {
    case 1:
      record.setHairColour(0xFF0000);
      break;
    case 2:
      record.setHairColour(0x323228);
      break;
    case 3:
      record.setHairColour(0x00FF00);
      break;
    default:
      record.setHairColour(0x0000FF);
      break;
  }
}

int KOB::GetSpecsColourChoice() const {
  const uint32_t colour = record.specsColour();
  if (colour == 0x235682) return 0;
  if (colour == 0xC8C8C8) return 2;
  return 1;
}

bool KOB::AreAccessoriesPending() const {
  return record.specsCode() == ZEP_SPECS_LATER || record.hairCode() == ZEP_HAIR_LATER;
}

void KOB::ApplyUserPrefs(const UserPrefs& prefs, bool knownOnly) {
  if (!(knownOnly && prefs.ageCode == ZEP_AGE_LATER)) {
    SetAgeCode(prefs.ageCode == 1, prefs.ageCode == ZEP_AGE_LATER);
  }
  if (!(knownOnly && prefs.sexCode == ZEP_SEX_LATER)) {
    // A late value becomes 0, which IsPersonDataMissing reports; host code 0 becomes 2 and any
    // other code becomes 1.
    const uint16_t gender = prefs.sexCode == ZEP_SEX_LATER ? 0 : prefs.sexCode == 0 ? 2 : 1;
    record.setGender(gender);
  }

  if (prefs.hairCode != ZEP_HAIR_LATER) {
    uint32_t hairCode = static_cast<uint32_t>(prefs.hairCode);
    if (IsSecondHairFamily(prefs.hairCode)) {
      // For these hair codes both negative choices give one fixed colour, and the custom-colour
      // bit stays clear.
      if (prefs.hairColourChoice == -1 || prefs.hairColourChoice == -2) {
        record.setHairColour(0xFF0000);
      } else {
        SetHairColourChoice(prefs.hairColourChoice);
      }
    } else if (prefs.hairColourChoice == -2) {
      // Red goes in the lowest byte: red 16, green 32 and blue 48 give 0x302010.
      SetHairColour(static_cast<uint32_t>(prefs.hairRed) |
                    (static_cast<uint32_t>(prefs.hairGreen) << 8) |
                    (static_cast<uint32_t>(prefs.hairBlue) << 16));
      hairCode |= KOBRecord::kCustomHairColourBit;
    }
    record.setHairCode(hairCode);
  } else if (!knownOnly) {
    record.setHairCode(ZEP_HAIR_LATER);
  }

  if (prefs.specsCode != ZEP_SPECS_LATER) {
    record.setSpecsCode(static_cast<uint32_t>(prefs.specsCode));
    switch (prefs.specsColourChoice) {
      // A choice of -1 keeps the frame colour already in the record.
      case -1:
        break;
      case 0:
        record.setSpecsColour(0x235682);
        break;
      case 2:
        record.setSpecsColour(0xC8C8C8);
        break;
      default:
        record.setSpecsColour(0x34322F);
        break;
    }
  } else if (!knownOnly) {
    record.setSpecsCode(ZEP_SPECS_LATER);
  }
}
