/*
 * Checks that raising an error writes its text into ErrorMessageBuffer, stores the code in
 * InternalErrorCode and throws that code as a CoreException. Buffer and code are globals that
 * outlive each test, so tests that look at the buffer first fill it with 'x' or clear it, which
 * shows exactly which bytes a raise touches. CatchRaise turns the throw into a number that can be
 * compared.
 */
#include "foundation/error_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int32_t CatchRaise(int32_t code, ErrorText text) {
  try {
    ThrowCoreException(code, text);
  } catch (CoreException e) {
    return static_cast<int32_t>(e);
  }
  ADD_FAILURE() << "raise did not throw";
  return -1;
}

TEST(ErrorModel, RaiseWritesTextStoresCodeAndThrowsIt) {
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  EXPECT_EQ(CatchRaise(ZEP_ERR_TEMPLATE_FILE, ErrorText::Exception), 12);
  EXPECT_EQ(InternalErrorCode, 12);
  // Ten bytes are the nine letters and the terminating zero; everything after them must keep its
  // 'x', so a raise does not pad the buffer.
  EXPECT_EQ(std::memcmp(ErrorMessageBuffer, "EXCEPTION", 10), 0);
  for (int i = 10; i < kErrorMessageBufferSize; ++i) ASSERT_EQ(ErrorMessageBuffer[i], 'x') << i;
}

TEST(ErrorModel, EmptyTextClearsOnlyTheFirstByte) {
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  EXPECT_EQ(CatchRaise(ZEP_ERR_INTERRUPTED, ErrorText::Empty), 49);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  for (int i = 1; i < kErrorMessageBufferSize; ++i) ASSERT_EQ(ErrorMessageBuffer[i], 'x') << i;
}

TEST(ErrorModel, AfterJobStartAnEmptyRaiseLeavesTheBufferZero) {
  // An empty raise writes a single zero, so the remaining bytes are zero only because of this
  // call.
  ClearErrorState();
  EXPECT_EQ(CatchRaise(ZEP_ERR_BITMAP_ROW, ErrorText::Empty), 20);
  for (int i = 0; i < kErrorMessageBufferSize; ++i) ASSERT_EQ(ErrorMessageBuffer[i], '\0') << i;
}

TEST(ErrorModel, SecondRaiseOverwritesTheCode) {
  CatchRaise(ZEP_ERR_BMP_READ, ErrorText::Exception);
  CatchRaise(ZEP_ERR_DEGENERATE, ErrorText::Exception);
  EXPECT_EQ(InternalErrorCode, 30);
}

TEST(ErrorModel, DefaultTextPerCode) {
  // Codes whose default text is empty: 20 must leave '\0' in the first byte, while 12, not listed
  // here, leaves the 'E' of "EXCEPTION".
  const std::vector<int32_t> empty = {2, 17, 19, 20, 21, 26, 27, 49};
  for (int32_t code : {2, 3, 11, 12, 13, 16, 17, 19, 20, 21, 22, 23, 24, 26, 27, 29, 30, 34, 35,
                       36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 49, 50, 51}) {
    const bool isEmpty = std::find(empty.begin(), empty.end(), code) != empty.end();
    EXPECT_EQ(DefaultErrorText(code), isEmpty ? ErrorText::Empty : ErrorText::Exception) << code;
    std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
    try {
      RaiseError(code);
    } catch (CoreException e) {
      EXPECT_EQ(static_cast<int32_t>(e), code);
    }
    EXPECT_EQ(InternalErrorCode, code);
    EXPECT_EQ(ErrorMessageBuffer[0], isEmpty ? '\0' : 'E') << code;
  }
}

TEST(ErrorModel, ClearErrorStateZeroesEverything) {
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  InternalErrorCode = 7;
  ClearErrorState();
  EXPECT_EQ(InternalErrorCode, 0);
  for (int i = 0; i < kErrorMessageBufferSize; ++i) ASSERT_EQ(ErrorMessageBuffer[i], '\0');
}

}  // namespace
