/*
 * Gives typed access to a job record that is held purely as its serialized bytes. Record fields
 * pass through the bounds-checked U16, U32, SetU16 and SetU32, which assemble or split
 * little-endian values byte by byte, so neither host byte order nor alignment matters. Point
 * blocks are views holding a pointer into the record: changes through them are immediately changes
 * to the record, and a view must not outlive it. Only CopyFrom and Clear touch all the bytes;
 * SetDefaults and the setters leave the other fields as they were.
 */
#include "job/kob_record.h"

#include <cstring>

namespace {

constexpr size_t kEntryBytes = 12;
constexpr size_t kEntriesOffset = 4;

// The lower address holds the low byte: bytes 0x48, 0x05 read as 0x0548, which is 1352.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The bound is counted in 16-bit units, so a field takes twice that many bytes: 21 units at offset
// 440 end at 482, where the next name starts.
struct TextField {
  size_t offset;
  size_t units;
};

TextField FieldOf(KOBText which) {
  switch (which) {
    case KOBText::FirstName:
      return {KOBRecord::kFirstNameOffset, KOBRecord::kNameUnits};
    case KOBText::LastName:
      return {KOBRecord::kLastNameOffset, KOBRecord::kNameUnits};
    case KOBText::NickName:
      return {KOBRecord::kNickNameOffset, KOBRecord::kNameUnits};
    // The last enumerator leaves the switch for the final return, so a value outside the
    // enumeration also gets a valid field.
    case KOBText::ContactAddress:
      break;
  }
  return {KOBRecord::kContactAddressOffset, KOBRecord::kContactAddressUnits};
}

size_t BlockOffset(KOBBlock which) {
  switch (which) {
    case KOBBlock::Front:
      return KOBRecord::kFrontBlockOffset;
    case KOBBlock::Side:
      return KOBRecord::kSideBlockOffset;
    case KOBBlock::SecondSide:
      break;
  }
  return KOBRecord::kSecondSideBlockOffset;
}

// These checks tie the offsets together, so a changed offset or size stops the build instead of
// shifting fields. The sums are 1124 + 124 = 1248, 1252 + 8 * 12 = 1348, 1348 + 4 = 1352 and 4 +
// 10 * 12 = 124.
static_assert(KOBRecord::kSecondSideBlockOffset + KOBPointBlock::kBytes ==
                  KOBRecord::kAttachmentCountOffset,
              "point blocks end where the attachment count starts");
static_assert(KOBRecord::kAttachmentsOffset +
                      KOBRecord::kAttachmentSlots * KOBRecord::kAttachmentBytes ==
                  KOBRecord::kEndTagOffset,
              "attachments end where the end tag starts");
static_assert(KOBRecord::kEndTagOffset + 4 == KOBRecord::kSize, "end tag closes the record");
static_assert(kEntriesOffset + KOBPointBlock::kEntries * kEntryBytes == KOBPointBlock::kBytes,
              "ten entries fill a point block");

}  // namespace

// --- KOBPointBlock ---------------------------------------------------------

int16_t KOBPointBlock::scale() const { return static_cast<int16_t>(ReadU16(bytes_)); }
void KOBPointBlock::setScale(int16_t scale) { WriteU16(bytes_, static_cast<uint16_t>(scale)); }
int16_t KOBPointBlock::count() const { return static_cast<int16_t>(ReadU16(bytes_ + 2)); }
void KOBPointBlock::setCount(int16_t count) { WriteU16(bytes_ + 2, static_cast<uint16_t>(count)); }

KOBPointEntry KOBPointBlock::entry(int index) const {
  KOBPointEntry e;
  if (index < 0 || index >= kEntries) return e;
  // Entry 9 starts at 4 + 12 * 9 = 112 and ends at 124, the end of the block.
  const uint8_t* p = bytes_ + kEntriesOffset + kEntryBytes * static_cast<size_t>(index);
  e.code = static_cast<int32_t>(ReadU32(p));
  e.x = static_cast<int16_t>(ReadU16(p + 4));
  e.y = static_cast<int16_t>(ReadU16(p + 6));
  e.valid = static_cast<int16_t>(ReadU16(p + 8));
  return e;
}

// Writes 10 of the entry's 12 bytes; the last two keep whatever they held, so loaded bytes survive
// a rewrite.
void KOBPointBlock::setEntry(int index, const KOBPointEntry& e) {
  if (index < 0 || index >= kEntries) return;
  uint8_t* p = bytes_ + kEntriesOffset + kEntryBytes * static_cast<size_t>(index);
  WriteU32(p, static_cast<uint32_t>(e.code));
  WriteU16(p + 4, static_cast<uint16_t>(e.x));
  WriteU16(p + 6, static_cast<uint16_t>(e.y));
  WriteU16(p + 8, static_cast<uint16_t>(e.valid));
}

// --- KOBRecord -------------------------------------------------------------

KOBRecord::KOBRecord() { Clear(); }

void KOBRecord::Clear() { std::memset(bytes_, 0, kSize); }

// Does not zero anything beyond the fields it writes, so a fresh record needs Clear beforehand.
// The size and both tags set here are the values KOB::Load demands of a serialized record.
void KOBRecord::SetDefaults() {
  SetU16(kRecordSizeOffset, static_cast<uint16_t>(kSize));
  SetU32(kStartTagOffset, kTag);
  SetU16(8, 1);
  SetU16(10, 1);
  SetU32(16, 1);
  const uint16_t creationWords[4] = {1, 2, 84, 0};
  for (int i = 0; i < 4; ++i) SetU16(kCreationWordsOffset + 2 * i, creationWords[i]);
  SetText(KOBText::FirstName, u"");
  SetText(KOBText::LastName, u"Factory");
  SetText(KOBText::NickName, u"Blank");
  SetText(KOBText::ContactAddress, u"support@qvzep.example");
  SetU16(788, 0xFFFF);
  SetU32(kCategoryCOffset, 41003);
  SetU32(796, 15);
  SetU16(800, 1);
  const uint16_t measures[4] = {73, 32, 36, 32};
  for (int i = 0; i < 4; ++i) SetU16(kBodyMeasuresOffset + 2 * i, measures[i]);
  SetU32(864, 5100);
  SetU32(kEndTagOffset, kTag);
}

// Always reads kSize bytes and checks nothing; the caller must have made sure that many are there,
// as KOB::Load does with its size test.
void KOBRecord::CopyFrom(const uint8_t* bytes) { std::memcpy(bytes_, bytes, kSize); }

uint16_t KOBRecord::U16(size_t offset) const {
  // Comparing with kSize - 2 rather than adding to the offset avoids wrapping for huge offsets.
  // The last readable 16-bit offset is 1350, and for 32 bits it is 1348.
  return offset <= kSize - 2 ? ReadU16(bytes_ + offset) : 0;
}

uint32_t KOBRecord::U32(size_t offset) const {
  return offset <= kSize - 4 ? ReadU32(bytes_ + offset) : 0;
}

void KOBRecord::SetU16(size_t offset, uint16_t value) {
  if (offset <= kSize - 2) WriteU16(bytes_ + offset, value);
}

void KOBRecord::SetU32(size_t offset, uint32_t value) {
  if (offset <= kSize - 4) WriteU32(bytes_ + offset, value);
}

uint16_t KOBRecord::creationWord(int index) const {
  // Needed besides the check in U16, because index 4 would still lie inside the record and return
  // bytes of another field.
  if (index < 0 || index >= 4) return 0;
  return U16(kCreationWordsOffset + 2 * static_cast<size_t>(index));
}

uint16_t KOBRecord::bodyMeasure(int index) const {
  if (index < 0 || index >= 4) return 0;
  return U16(kBodyMeasuresOffset + 2 * static_cast<size_t>(index));
}

void KOBRecord::setBirthDate(uint16_t day, uint16_t month, uint16_t year) {
  SetU16(kBirthDayOffset, day);
  SetU16(kBirthMonthOffset, month);
  SetU16(kBirthYearOffset, year);
}

KOBAttachment KOBRecord::attachment(int index) const {
  KOBAttachment a;
  // Slot 7 starts at 1252 + 84 = 1336 and ends at the end tag; without this test slot 8 would read
  // the tag as an attachment type.
  if (index < 0 || index >= kAttachmentSlots) return a;
  const size_t at = kAttachmentsOffset + kAttachmentBytes * static_cast<size_t>(index);
  a.type = U32(at);
  a.offset = U32(at + 4);
  a.size = U32(at + 8);
  return a;
}

void KOBRecord::setAttachment(int index, const KOBAttachment& a) {
  if (index < 0 || index >= kAttachmentSlots) return;
  const size_t at = kAttachmentsOffset + kAttachmentBytes * static_cast<size_t>(index);
  SetU32(at, a.type);
  SetU32(at + 4, a.offset);
  SetU32(at + 8, a.size);
}

// The view points into this record, so setting a count or entry through it needs no writing back.
KOBPointBlock KOBRecord::block(KOBBlock which) {
  return KOBPointBlock(bytes_ + BlockOffset(which));
}

const KOBPointBlock KOBRecord::block(KOBBlock which) const {
  // The view is const: only its readers can be called on it.
  return KOBPointBlock(const_cast<uint8_t*>(bytes_) + BlockOffset(which));
}

size_t KOBRecord::GetText(KOBText which, char16_t* out, size_t outUnits) const {
  if (out == nullptr || outUnits == 0) return 0;
  const TextField field = FieldOf(which);
  // One unit of out is reserved for the terminator. With outUnits 5 the stored text "Factory"
  // gives a limit of 4, so "Fact" is copied and 4 returned. A field with no zero unit ends at its
  // own bound.
  const size_t limit = field.units < outUnits - 1 ? field.units : outUnits - 1;
  size_t n = 0;
  for (; n < limit; ++n) {
    const uint16_t unit = U16(field.offset + 2 * n);
    if (unit == 0) break;
    out[n] = static_cast<char16_t>(unit);
  }
  out[n] = 0;
  return n;
}

void KOBRecord::SetText(KOBText which, const char16_t* text) {
  const TextField field = FieldOf(which);
  size_t n = 0;
  if (text != nullptr) {
    // Stops one unit short of the bound, so a stored text always ends in a zero unit: a name keeps
    // at most 20 units.
    for (; n + 1 < field.units && text[n] != 0; ++n) {
      SetU16(field.offset + 2 * n, static_cast<uint16_t>(text[n]));
    }
  }
  // Zeroing the whole remainder also removes the tail of a longer earlier text; with a null text n
  // is still 0, so the entire field is cleared.
  for (; n < field.units; ++n) SetU16(field.offset + 2 * n, 0);
}
