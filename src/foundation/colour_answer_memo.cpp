/*
 * Obtains one zeroed block for both bit tables, so freeing answered_ also releases yes_.
 */
#include "foundation/colour_answer_memo.h"

#include <cstdlib>

ColourAnswerMemo::ColourAnswerMemo() {
  answered_ = static_cast<uint64_t*>(std::calloc(2 * kWords, sizeof(uint64_t)));
  if (answered_ != nullptr) yes_ = answered_ + kWords;
}

ColourAnswerMemo::~ColourAnswerMemo() { std::free(answered_); }
