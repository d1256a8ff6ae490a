/*
 * Pins down both the values and the byte layout of a 1352-byte record. The tests write through
 * typed accessors and inspect the raw bytes, or write raw units and read them back as text, so a
 * change of offset, width or byte order shows. They also hold the record to its bounds: accesses
 * that do not fit read as zero or write nothing. A new record is all zero until SetDefaults or a
 * setter is called, and several checks rely on that.
 */
#include "job/kob_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KOBRecord, DefaultsAreStoredLittleEndianAtTheirOffsets) {
  KOBRecord record;
  record.SetDefaults();
  const uint8_t* b = record.Bytes();
  // The strings carry explicit lengths because many contain zero bytes, at which a plain literal
  // would end. Numbers have their low byte first: 1352 = 0x0548 is stored as 48 05, and 41003 =
  // 0xA02B as 2B A0 00 00.
  const struct {
    size_t offset;
    std::string bytes;
  } expected[] = {
      {0, std::string("\x48\x05", 2)},               // recordSize 1352
      {4, std::string("KOB\0", 4)},                  // start tag
      {8, std::string("\x01\x00\x01\x00", 4)},       // kept words
      {16, std::string("\x01\x00\x00\x00", 4)},
      {20, std::string("\x01\x00\x02\x00\x54\x00\x00\x00", 8)},  // creation words
      {482, std::string("F\0a\0c\0t\0o\0r\0y\0\0\0", 16)},       // lastName
      {524, std::string("B\0l\0a\0n\0k\0\0\0", 12)},             // nickName
      {788, std::string("\xFF\xFF", 2)},
      {792, std::string("\x2B\xA0\x00\x00", 4)},  // categoryC 41003
      {796, std::string("\x0F\x00\x00\x00", 4)},
      {800, std::string("\x01\x00", 2)},
      {802, std::string("\x49\x00\x20\x00\x24\x00\x20\x00", 8)},  // 73, 32, 36, 32
      {864, std::string("\xEC\x13\x00\x00", 4)},                  // 5100
      {1348, std::string("KOB\0", 4)},                            // end tag
  };
  for (const auto& e : expected) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + e.offset), e.bytes.size()), e.bytes)
        << "offset " << e.offset;
  }
  EXPECT_EQ(record.recordSize(), 1352);
  EXPECT_EQ(record.startTag(), KOBRecord::kTag);
  EXPECT_EQ(record.endTag(), KOBRecord::kTag);
  EXPECT_EQ(record.creationWord(3), 0);
  EXPECT_EQ(record.bodyMeasure(1), 32);
  EXPECT_EQ(record.categoryC(), 41003u);
  EXPECT_EQ(record.hairCode(), 0u);
  char16_t text[32];
  EXPECT_EQ(record.GetText(KOBText::FirstName, text, 32), 0u);
  EXPECT_EQ(record.GetText(KOBText::ContactAddress, text, 32) > 0, true);
}

TEST(KOBRecord, PointBlocksAreLittleEndianAndBounded) {
  KOBRecord record;
  // The block is a view: what is set through it lands in the record's own bytes.
  KOBPointBlock side = record.block(KOBBlock::Side);
  side.setScale(4);
  side.setCount(2);
  side.setEntry(1, {18301, 400, -6, 1});
  side.setEntry(10, {1, 1, 1, 1});  // no such entry: nothing written
  side.setEntry(-1, {1, 1, 1, 1});
  const uint8_t* b = record.Bytes() + KOBRecord::kSideBlockOffset;
  const std::string expected("\x04\x00\x02\x00", 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), expected);
  // Entries follow a 4-byte header and take 12 bytes each, so entry 1 starts at 4 + 12 = 16. The
  // bytes are code 18301 = 0x477D, x 400 = 0x0190, y -6 = 0xFFFA, then the valid mark.
  const std::string entry1("\x7D\x47\x00\x00\x90\x01\xFA\xFF\x01\x00\x00\x00", 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4 + 12), 12), entry1);
  const KOBPointEntry e = record.block(KOBBlock::Side).entry(1);
  EXPECT_EQ(e.code, 18301);
  EXPECT_EQ(e.x, 400);
  EXPECT_EQ(e.y, -6);
  EXPECT_EQ(e.valid, 1);
  EXPECT_EQ(record.block(KOBBlock::Side).entry(10).code, 0);
  // Nothing else of the record was touched.
  for (size_t i = 0; i < KOBRecord::kSize; ++i) {
    // 28 bytes are the header plus entries 0 and 1: 4 + 2 * 12.
    if (i >= KOBRecord::kSideBlockOffset && i < KOBRecord::kSideBlockOffset + 28) continue;
    ASSERT_EQ(record.Bytes()[i], 0) << i;
  }
}

TEST(KOBRecord, AttachmentsAndOutOfRangeAccess) {
  KOBRecord record;
  record.setAttachment(7, {6001, 0x01020304u, 0xA0B0C0D0u});
  record.setAttachment(8, {6002, 1, 1});
  const KOBAttachment a = record.attachment(7);
  EXPECT_EQ(a.type, 6001u);
  EXPECT_EQ(a.offset, 0x01020304u);
  EXPECT_EQ(a.size, 0xA0B0C0D0u);
  // Slots take 12 bytes and the offset field starts 4 bytes in; 0x04 is the low byte of
  // 0x01020304.
  EXPECT_EQ(record.Bytes()[KOBRecord::kAttachmentsOffset + 7 * 12 + 4], 0x04);
  EXPECT_EQ(record.attachment(8).type, 0u);
  EXPECT_EQ(record.endTag(), 0u);  // slot 8 would have overwritten the end tag
  // Four bytes from here would end one past the record, so the read gives 0 as a whole.
  EXPECT_EQ(record.U32(KOBRecord::kSize - 3), 0u);
  // Only one of the two bytes would fit, and not even that one is written.
  record.SetU16(KOBRecord::kSize - 1, 0xFFFF);
  EXPECT_EQ(record.Bytes()[KOBRecord::kSize - 1], 0);
}

TEST(KOBRecord, TextsAreCopiedWithinTheirBound) {
  KOBRecord record;
  // A first name that fills its 21 units without a terminator runs straight
  // into the last name; the copy stops at the bound.
  for (size_t i = 0; i < KOBRecord::kNameUnits; ++i) {
    // Written unit by unit because SetText would keep room for a terminator.
    record.SetU16(KOBRecord::kFirstNameOffset + 2 * i, static_cast<uint16_t>(u'a' + i));
  }
  record.SetText(KOBText::LastName, u"Z");
  char16_t text[64];
  EXPECT_EQ(record.GetText(KOBText::FirstName, text, 64), KOBRecord::kNameUnits);
  EXPECT_EQ(text[20], u'a' + 20);
  EXPECT_EQ(text[21], 0);
  // A short output buffer bounds the copy too.
  EXPECT_EQ(record.GetText(KOBText::FirstName, text, 4), 3u);
  // Four units of output hold three characters and the terminator.
  EXPECT_EQ(std::u16string(text), u"abc");
  EXPECT_EQ(record.GetText(KOBText::FirstName, nullptr, 4), 0u);
  // Storing a long text keeps room for the terminator.
  record.SetText(KOBText::NickName, u"0123456789012345678901234567890");
  // 31 characters were given; the field keeps 20, and its unit 20, at byte 40, stays the
  // terminator.
  EXPECT_EQ(record.GetText(KOBText::NickName, text, 64), 20u);
  EXPECT_EQ(record.U16(KOBRecord::kNickNameOffset + 40), 0);
  EXPECT_EQ(record.birthDay(), 0);  // the field after the nickname is untouched
  record.SetText(KOBText::NickName, nullptr);
  EXPECT_EQ(record.GetText(KOBText::NickName, text, 64), 0u);
}

}  // namespace
