/*
 * Checks an exception class that pairs a code with printf-style text in memory of its own. The
 * tests build exceptions directly and compare code and text, covering the cases that leave no
 * text, the length limit, copying, replacement and failed allocation. The last test throws one and
 * checks that the global error code and buffer are not written.
 */
#include "foundation/zep_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/error_model.h"
#include "support/failing_malloc.h"

namespace {

std::string MessageOf(const ZEPException& e) {
  return e.Message() == nullptr ? std::string("<null>") : std::string(e.Message());
}

TEST(ZEPException, MessageDependsOnCodeAndText) {
  EXPECT_EQ(MessageOf(ZEPException(10, "NormGen Could not allocate memory")), "<null>");
  EXPECT_EQ(MessageOf(ZEPException(10, "value %d", 7)), "<null>");
  EXPECT_EQ(MessageOf(ZEPException(5, "%s", "")), "<null>");
  EXPECT_EQ(MessageOf(ZEPException(5, "value %d of %s", 42, "table")), "value 42 of table");
  EXPECT_EQ(ZEPException(5, "x").Code(), 5);
  EXPECT_EQ(ZEPException(10, "x").Code(), 10);
}

TEST(ZEPException, LongTextIsCutTo511Characters) {
  const std::string longText(700, 'a');
  // The limit applies to the expanded text, not to the two-character format.
  const ZEPException e(3, "%s", longText.c_str());
  EXPECT_EQ(MessageOf(e), std::string(511, 'a'));
}

TEST(ZEPException, CopiesOwnTheirText) {
  const ZEPException original(4, "code %d", 4);
  const ZEPException copy(original);
  EXPECT_EQ(MessageOf(copy), "code 4");
  EXPECT_EQ(copy.Code(), 4);
  // Equal text would not reveal a shared buffer, so the pointers are compared.
  EXPECT_NE(copy.Message(), original.Message());

  const ZEPException noText(10, "ignored");
  const ZEPException noTextCopy(noText);
  EXPECT_EQ(noTextCopy.Message(), nullptr);
  EXPECT_EQ(noTextCopy.Code(), 10);

  ZEPException assigned(7, "before");
  assigned = original;
  EXPECT_EQ(MessageOf(assigned), "code 4");
  EXPECT_NE(assigned.Message(), original.Message());
  const ZEPException& same = assigned;
  assigned = same;
  // Source and target are the same object here, so the text must survive its own replacement.
  EXPECT_EQ(MessageOf(assigned), "code 4");
}

TEST(ZEPException, SetMessageReplacesOrClears) {
  ZEPException e(3, "first");
  e.SetMessage("second");
  EXPECT_EQ(MessageOf(e), "second");
  // The argument points into the buffer being replaced, so it has to be copied before that buffer
  // is released.
  e.SetMessage(e.Message() + 3);  // text inside the current copy
  EXPECT_EQ(MessageOf(e), "ond");
  e.SetMessage("");
  EXPECT_EQ(e.Message(), nullptr);
  e.SetMessage("again");
  e.SetMessage(nullptr);
  EXPECT_EQ(e.Message(), nullptr);
}

TEST(ZEPException, WithoutMemoryKeepsNoText) {
  qvzep_test::ScopedFailingMalloc failing;
  const ZEPException e(3, "text");
  EXPECT_EQ(e.Message(), nullptr);
  EXPECT_EQ(e.Code(), 3);
}

TEST(ZEPException, ThrowingLeavesTheErrorStateAlone) {
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  try {
    throw ZEPException(10, "NormGen Could not allocate memory");
  } catch (const ZEPException& e) {
    EXPECT_EQ(e.Code(), 10);
    EXPECT_EQ(e.Message(), nullptr);
  }
  // Not reset by this test, which counts on the code being 0 at its start.
  EXPECT_EQ(InternalErrorCode, 0);
  EXPECT_EQ(ErrorMessageBuffer[0], 'x');
}

}  // namespace
