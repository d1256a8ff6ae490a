// Remembers the answer of a yes/no test of 24-bit colours, so that a test
// asked for every pixel of a photo is worked out once per distinct colour.
// The test must give the same answer for a colour every time it is asked.
//
// Two bits per colour (answered, yes) in one block of 4 MiB from calloc,
// whose untouched pages cost nothing. When the block cannot be had, every
// question goes to the test: the answers are the same, only slower.
#pragma once

#include <cstddef>
#include <cstdint>

class ColourAnswerMemo {
 public:
  ColourAnswerMemo();
  ~ColourAnswerMemo();
  ColourAnswerMemo(const ColourAnswerMemo&) = delete;
  ColourAnswerMemo& operator=(const ColourAnswerMemo&) = delete;

  // test(colour) for the colour's low 24 bits, asked at most once per colour
  // while the memo has its storage.
  template <class Test>
  bool Answer(uint32_t colour, Test&& test) {
    colour &= kColourMask;
    if (answered_ == nullptr) return test(colour);
    const size_t word = colour >> 6;
    const uint64_t bit = uint64_t{1} << (colour & 63u);
    if ((answered_[word] & bit) == 0) {
      if (test(colour)) yes_[word] |= bit;
      answered_[word] |= bit;
    }
    return (yes_[word] & bit) != 0;
  }

  // False when the storage could not be had (every question is then asked).
  bool Remembers() const { return answered_ != nullptr; }

 private:
  static constexpr uint32_t kColourMask = 0xFFFFFFu;
  static constexpr size_t kWords = (size_t{1} << 24) / 64;

  uint64_t* answered_ = nullptr;  // kWords words, then the kWords of yes_
  uint64_t* yes_ = nullptr;
};
