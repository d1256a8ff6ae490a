// Four-character tags of the scene graph (record tags, class tags, node
// names). A tag is a u32 whose lowest byte is the first character, so that
// writing it little-endian puts the characters in reading order.
#pragma once

#include <cstdint>

constexpr uint32_t MakeTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}
