/*
 * Packs a name into a four-byte id and unpacks it again: "FB" becomes 0x20204246 and reads back as
 * "FB", while an id of four blanks gives an empty name.
 */
#include "reconstruction/fp_tags.h"

uint32_t PaddedTag(const ZEPString& name) {
  uint32_t id = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = name.Text()[i];
    id |= static_cast<uint32_t>(static_cast<unsigned char>(c == 0 ? ' ' : c)) << (8 * i);
  }
  return id;
}

ZEPString TrimmedTag(uint32_t id) {
  char text[4];
  int length = 0;
  while (length < 4) {
    const char c = static_cast<char>((id >> (8 * length)) & 0xFF);
    if (c == ' ' || c == 0) break;
    text[length++] = c;
  }
  ZEPString tag;
  if (length > 0) tag.Set(text, length);
  return tag;
}
