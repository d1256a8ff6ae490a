// Fixed settings of this system's scrambled data: the keystream generator's
// constants, the two fixed seeds and the data-file header.
//
// Scrambling is obfuscation, not protection: it keeps the data files from
// being read by accident or by a casual look, nothing more. Every setting is
// right here, the generator is a public design, and anybody with this file can
// unscramble (or scramble) data. Never rely on it to keep anything secret.
//
// These values are chosen once. Every writer and reader of scrambled data,
// inside the library and in tools/qvscramble, uses them; changing one makes
// all existing scrambled data unreadable.
#pragma once

#include <cstdint>

// The keystream generator (a twisted generalised feedback shift register of
// the Mersenne-Twister family).
constexpr int kKeystreamWords = 624;          // N: state words
constexpr int kKeystreamTwistDistance = 397;  // M
constexpr uint32_t kKeystreamUpperMask = 0x80000000u;  // upper part: bit 31
constexpr uint32_t kKeystreamLowerMask = 0x7fffffffu;  // lower part: bits 0..30
constexpr uint32_t kKeystreamTwist = 0x9908b0dfu;
constexpr int kKeystreamShift1 = 11;
constexpr int kKeystreamShift2 = 7;
constexpr int kKeystreamShift3 = 15;
constexpr int kKeystreamShift4 = 18;
// Applied to the word before it is shifted left, so these are the masks
// 0x9d2c5680 and 0xefc60000 of the usual tempering shifted right.
constexpr uint32_t kKeystreamMask1 = 0x9d2c5680u >> kKeystreamShift2;
constexpr uint32_t kKeystreamMask2 = 0xefc60000u >> kKeystreamShift3;
constexpr uint32_t kKeystreamSeedMultiplier = 69069u;

// Fixed seeds.
constexpr uint32_t kDirectorySeed = 0x5a3c96e1u;  // scrambled package directory records
constexpr uint32_t kImageSeed = 0x2f6b1d47u;      // scrambled BMP and TGA pixels

// Scrambled data file: a 20-byte header in front of the content.
//   0  4  magic "QV", 1, 0
//   4  4  tag "TUNs"
//   8  4  first check word (little-endian)
//  12  4  second check word
//  16  4  file seed (int32): seed, and count of keystream words discarded
// Only the first kScrambledWindow content bytes are XORed with the keystream,
// and of those only whole 4-byte words.
constexpr int kScrambledHeaderSize = 20;
constexpr int kScrambledWindow = 4096;
constexpr uint8_t kScrambledMagic[4] = {'Q', 'V', 1, 0};
constexpr uint8_t kScrambledTag[4] = {'T', 'U', 'N', 's'};
constexpr uint32_t kScrambledCheckWord1 = 0x51c7a9e3u;
constexpr uint32_t kScrambledCheckWord2 = 0x0b5ed0c4u;
// The file seed is also the number of keystream words drawn and dropped
// before the ones used; a header asking for more than this is not read (its
// open fails), so that no file can make an open take seconds.
constexpr int32_t kMaxScrambledFileSeed = 1 << 20;
