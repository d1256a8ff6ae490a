// KOBRecord: the 1,352-byte job record in its serialized byte layout.
//
// The record is kept as the bytes it is stored as; every field is read and
// written as little-endian bytes at its offset, so the in-memory form is the
// serialized form on any host.
#pragma once

#include <cstddef>
#include <cstdint>

// One guide point of a point block, as values.
struct KOBPointEntry {
  int32_t code = 0;   // point code; 0 = entry unused
  int16_t x = 0;      // pixels times the block's scale
  int16_t y = 0;
  int16_t valid = 0;  // 1 = in use
};

// One attachment entry, as values.
struct KOBAttachment {
  uint32_t type = 0;    // 6001 front photo, 6002 / 6003 side photo
  uint32_t offset = 0;  // from the start of the serialized job
  uint32_t size = 0;    // bytes
};

// The three guide-point blocks of the record.
enum class KOBBlock { Front, Side, SecondSide };

// The UTF-16 texts of the record.
enum class KOBText { FirstName, LastName, NickName, ContactAddress };

class KOBRecord;

// View of one 124-byte point block: i16 scale, i16 count, then ten entries
// of 12 bytes (i32 code, i16 x, i16 y, i16 valid, 2 bytes unused).
class KOBPointBlock {
 public:
  static constexpr int kEntries = 10;
  static constexpr size_t kBytes = 124;

  int16_t scale() const;
  void setScale(int16_t scale);
  int16_t count() const;
  void setCount(int16_t count);
  // Entries 0..9; an index outside that range reads an empty entry and
  // writes nothing.
  KOBPointEntry entry(int index) const;
  void setEntry(int index, const KOBPointEntry& entry);

 private:
  friend class KOBRecord;
  explicit KOBPointBlock(uint8_t* bytes) : bytes_(bytes) {}
  uint8_t* bytes_;
};

class KOBRecord {
 public:
  static constexpr size_t kSize = 1352;
  static constexpr uint32_t kTag = 0x00424F4Bu;  // "KOB" and a zero byte
  static constexpr int kAttachmentSlots = 8;
  static constexpr int kMaxAttachments = 7;

  // Field offsets.
  static constexpr size_t kRecordSizeOffset = 0;
  static constexpr size_t kStartTagOffset = 4;
  static constexpr size_t kCreationWordsOffset = 20;
  static constexpr size_t kPhotoColourOffset = 400;
  static constexpr size_t kHairColourOffset = 404;
  static constexpr size_t kSpecsColourOffset = 408;
  static constexpr size_t kFirstNameOffset = 440;
  static constexpr size_t kLastNameOffset = 482;
  static constexpr size_t kNickNameOffset = 524;
  static constexpr size_t kNameUnits = 21;
  static constexpr size_t kBirthDayOffset = 566;
  static constexpr size_t kBirthMonthOffset = 568;
  static constexpr size_t kBirthYearOffset = 570;
  static constexpr size_t kGenderOffset = 572;
  static constexpr size_t kContactAddressOffset = 574;
  static constexpr size_t kContactAddressUnits = 101;
  static constexpr size_t kCountryCodeOffset = 776;
  static constexpr size_t kCategoryAOffset = 780;
  static constexpr size_t kCategoryBOffset = 784;
  static constexpr size_t kCategoryCOffset = 792;
  static constexpr size_t kBodyMeasuresOffset = 802;
  static constexpr size_t kFlagsOffset = 818;
  static constexpr size_t kHairCodeOffset = 868;
  static constexpr size_t kSpecsCodeOffset = 872;
  static constexpr size_t kFrontBlockOffset = 876;
  static constexpr size_t kSideBlockOffset = 1000;
  static constexpr size_t kSecondSideBlockOffset = 1124;
  static constexpr size_t kAttachmentCountOffset = 1248;
  static constexpr size_t kAttachmentsOffset = 1252;
  static constexpr size_t kAttachmentBytes = 12;
  static constexpr size_t kEndTagOffset = 1348;

  // Bit 0 of flags: locate the guide points automatically.
  static constexpr uint16_t kFlagAutomaticLocation = 0x0001;
  // Bit 31 of hairCode: a custom colour is in hairColour.
  static constexpr uint32_t kCustomHairColourBit = 0x80000000u;

  // All bytes zero.
  KOBRecord();

  void Clear();
  // Writes the stored defaults: sizes and tags, the kept words, the creation
  // words, the names, the contact address, the category and measures.
  void SetDefaults();

  const uint8_t* Bytes() const { return bytes_; }
  // Replaces the whole record by kSize bytes.
  void CopyFrom(const uint8_t* bytes);

  // Little-endian access at any offset inside the record; an access that
  // would leave the record reads 0 and writes nothing.
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  int16_t I16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  void SetU16(size_t offset, uint16_t value);
  void SetU32(size_t offset, uint32_t value);

  uint16_t recordSize() const { return U16(kRecordSizeOffset); }
  uint32_t startTag() const { return U32(kStartTagOffset); }
  uint32_t endTag() const { return U32(kEndTagOffset); }
  uint16_t creationWord(int index) const;  // index 0..3
  uint32_t photoColour() const { return U32(kPhotoColourOffset); }
  void setPhotoColour(uint32_t v) { SetU32(kPhotoColourOffset, v); }
  uint32_t hairColour() const { return U32(kHairColourOffset); }
  void setHairColour(uint32_t v) { SetU32(kHairColourOffset, v); }
  uint32_t specsColour() const { return U32(kSpecsColourOffset); }
  void setSpecsColour(uint32_t v) { SetU32(kSpecsColourOffset, v); }
  uint16_t birthDay() const { return U16(kBirthDayOffset); }
  uint16_t birthMonth() const { return U16(kBirthMonthOffset); }
  uint16_t birthYear() const { return U16(kBirthYearOffset); }
  void setBirthDate(uint16_t day, uint16_t month, uint16_t year);
  uint16_t gender() const { return U16(kGenderOffset); }
  void setGender(uint16_t v) { SetU16(kGenderOffset, v); }
  uint32_t countryCode() const { return U32(kCountryCodeOffset); }
  uint32_t categoryA() const { return U32(kCategoryAOffset); }
  uint32_t categoryB() const { return U32(kCategoryBOffset); }
  uint32_t categoryC() const { return U32(kCategoryCOffset); }
  uint16_t bodyMeasure(int index) const;  // index 0..3
  uint16_t flags() const { return U16(kFlagsOffset); }
  void setFlags(uint16_t v) { SetU16(kFlagsOffset, v); }
  uint32_t hairCode() const { return U32(kHairCodeOffset); }
  void setHairCode(uint32_t v) { SetU32(kHairCodeOffset, v); }
  uint32_t specsCode() const { return U32(kSpecsCodeOffset); }
  void setSpecsCode(uint32_t v) { SetU32(kSpecsCodeOffset, v); }
  uint16_t attachmentCount() const { return U16(kAttachmentCountOffset); }
  void setAttachmentCount(uint16_t v) { SetU16(kAttachmentCountOffset, v); }
  // Slots 0..7; outside that range an empty attachment is read and nothing
  // is written.
  KOBAttachment attachment(int index) const;
  void setAttachment(int index, const KOBAttachment& attachment);

  KOBPointBlock block(KOBBlock which);
  const KOBPointBlock block(KOBBlock which) const;

  // Copies a UTF-16 text out: at most its field's bound, stopping at a zero
  // unit, and never more than outUnits - 1 units; out is always terminated
  // (when outUnits > 0). Returns the number of units copied.
  size_t GetText(KOBText which, char16_t* out, size_t outUnits) const;
  // Stores a UTF-16 text: at most bound - 1 units, the rest of the field
  // zero. A null text clears the field.
  void SetText(KOBText which, const char16_t* text);

 private:
  uint8_t bytes_[kSize];
};
