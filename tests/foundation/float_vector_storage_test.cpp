// Storage rule, resizing, assignment and exchange of QVFloatVector.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/float_vector_array_holder.h"
#include "foundation/float_vector_test_util.h"
#include "support/failing_malloc.h"

namespace {

using qvzep_test::Elements;
using qvzep_test::MakeSequence;
using qvzep_test::MakeVector;

// Tests the flag and the pointer together, because they can differ: a plainly constructed vector
// has the flag set but a null data pointer, and so gives false here.
bool OnInlineBuffer(const QVFloatVector& v) {
  return v.usesInlineBuffer && v.data == v.inlineBuffer;
}

TEST(FloatVectorStorage, PlainConstructorIsEmpty) {
  const QVFloatVector v;
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.data, nullptr);
  EXPECT_TRUE(v.usesInlineBuffer);
  EXPECT_EQ(v.extra, 0.0f);
}

// 40 is the last count that fits inline and 41 the first that needs the heap. A vector made with
// count 0 already points at its inline buffer, unlike a plainly constructed one, whose data is
// null.
TEST(FloatVectorStorage, InlineUpTo40ElementsHeapAbove) {
  struct Case {
    int32_t count;
    bool inlineBuffer;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{40, true}, Case{41, false},
                        Case{1000, false}}) {
    SCOPED_TRACE(c.count);
    QVFloatVector v(c.count, true);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(OnInlineBuffer(v), c.inlineBuffer);
    EXPECT_EQ(v.extra, 0.0f);
    EXPECT_EQ(Elements(v), std::vector<float>(static_cast<size_t>(c.count), 0.0f));
  }
}

// The inline buffer is part of the object, so a copied data pointer would still lead into the
// original. Counts 40 and 41 check this on both sides of the limit. The extra value is
// deliberately absent from the copy.
TEST(FloatVectorStorage, CopyHasOwnStorageAndNoExtra) {
  for (int32_t count : {3, 40, 41, 90}) {
    SCOPED_TRACE(count);
    QVFloatVector original = MakeSequence(count);
    original.extra = 5.0f;
    const QVFloatVector copy(original);
    EXPECT_EQ(Elements(copy), Elements(original));
    EXPECT_NE(copy.data, original.data);
    EXPECT_EQ(OnInlineBuffer(copy), count <= kFloatVectorInlineCount);
    EXPECT_EQ(copy.extra, 0.0f);
  }
}

// An equal count keeps the block, and the flag alone decides whether the elements survive or are
// zeroed. A new count picks the storage again by size: 41 to 40 leaves the heap, 40 to 60 returns
// to it.
TEST(FloatVectorStorage, ResizeChangesStorageOnlyWithTheCount) {
  QVFloatVector v = MakeSequence(41);
  float* const block = v.data;
  v.Resize(41, false);
  EXPECT_EQ(v.data, block);
  EXPECT_EQ(Elements(v), Elements(MakeSequence(41)));

  v.Resize(41, true);
  EXPECT_EQ(v.data, block);
  EXPECT_EQ(Elements(v), std::vector<float>(41, 0.0f));

  v.Resize(40, false);  // back to the inline buffer
  // Only count and storage are checked here, because without the zero flag nothing is promised
  // about the elements after a change of count.
  EXPECT_EQ(v.count, 40);
  EXPECT_TRUE(OnInlineBuffer(v));

  v.Resize(60, true);
  EXPECT_FALSE(v.usesInlineBuffer);
  EXPECT_EQ(Elements(v), std::vector<float>(60, 0.0f));

  QVFloatVector small = MakeVector({1, 2, 3});
  small.Resize(3, true);
  EXPECT_EQ(Elements(small), std::vector<float>(3, 0.0f));
}

// A failed allocation raises nothing: the vector ends empty on its inline buffer, and the old
// elements are lost. Callers that ask for more than 40 elements must look at count before they
// write.
TEST(FloatVectorStorage, WithoutMemoryALongVectorStaysEmpty) {
  qvzep_test::ScopedFailingMalloc failing;
  QVFloatVector made(41, true);
  EXPECT_EQ(made.count, 0);
  EXPECT_TRUE(OnInlineBuffer(made));

  QVFloatVector resized = MakeVector({1, 2});
  resized.Resize(100, true);
  EXPECT_EQ(resized.count, 0);
  EXPECT_TRUE(OnInlineBuffer(resized));
  resized.Resize(5, true);  // inline sizes need no memory
  EXPECT_EQ(Elements(resized), std::vector<float>(5, 0.0f));
}

// Equal counts copy into the storage the target already has, so pointers into it stay good. The
// target keeps its own extra value, here 0.
TEST(FloatVectorAssign, SameCountCopiesElementsButNotExtra) {
  for (int32_t count : {0, 4, 50}) {
    SCOPED_TRACE(count);
    QVFloatVector source = MakeSequence(count, 2.0f);
    source.extra = 9.0f;
    QVFloatVector target(count, true);
    float* const storage = target.data;
    target.Assign(source);
    EXPECT_EQ(Elements(target), Elements(source));
    EXPECT_EQ(target.data, storage);
    EXPECT_EQ(target.extra, 0.0f);
  }
}

// The counts must be equal, not merely fit: 3 and 4 would both go into the inline buffer and are
// still refused. The check has to come before the first write, since the target is compared with
// its old contents afterwards.
TEST(FloatVectorAssign, OtherCountRaisesSizeMismatchAndChangesNothing) {
  struct Case {
    int32_t targetCount;
    int32_t sourceCount;
  };
  for (const Case& c : {Case{3, 4}, Case{4, 3}, Case{0, 2}, Case{45, 44}}) {
    SCOPED_TRACE(testing::Message() << c.targetCount << " <- " << c.sourceCount);
    // Clears what the previous case left, so the code and the text checked below come from this
    // Assign.
    ClearErrorState();
    QVFloatVector target = MakeSequence(c.targetCount, 1.0f);
    const QVFloatVector source = MakeSequence(c.sourceCount, 7.0f);
    int32_t thrown = -1;
    try {
      target.Assign(source);
    } catch (CoreException e) {
      thrown = e;
    }
    EXPECT_EQ(thrown, ZEP_ERR_SIZE_MISMATCH);
    EXPECT_EQ(InternalErrorCode, 46);
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
    EXPECT_EQ(Elements(target), Elements(MakeSequence(c.targetCount, 1.0f)));
  }
}

// Self-assignment has equal counts and must leave the elements alone. The operator keeps the same
// rule as Assign, so it throws instead of resizing the target.
TEST(FloatVectorAssign, SelfAndOperatorForm) {
  QVFloatVector v = MakeVector({1, 2, 3});
  v.Assign(v);
  EXPECT_EQ(Elements(v), (std::vector<float>{1, 2, 3}));

  QVFloatVector w(3, true);
  w = v;
  EXPECT_EQ(Elements(w), Elements(v));
  QVFloatVector longer(4, true);
  EXPECT_THROW(longer = v, CoreException);
  EXPECT_EQ(longer.count, 4);
}

// Heap blocks can change hands by pointer, but inline elements live inside the object and must be
// copied. The pairs cover both inline, both heap and each mixed order; in a mixed pair the short
// vector's elements have to be moved before its data pointer is replaced.
TEST(FloatVectorSwap, ExchangesCountsElementsAndExtras) {
  struct Case {
    int32_t countA;
    int32_t countB;
  };
  for (const Case& c : {Case{3, 5}, Case{0, 40}, Case{50, 60}, Case{3, 50}, Case{50, 3},
                        Case{40, 41}}) {
    SCOPED_TRACE(testing::Message() << c.countA << " <-> " << c.countB);
    QVFloatVector a = MakeSequence(c.countA, 1.0f);
    QVFloatVector b = MakeSequence(c.countB, 100.0f);
    a.extra = 1.5f;
    b.extra = 2.5f;
    // Null marks a vector that was inline before the swap. The pointers must be taken now, since
    // Swap changes them.
    float* const heapA = a.usesInlineBuffer ? nullptr : a.data;
    float* const heapB = b.usesInlineBuffer ? nullptr : b.data;

    a.Swap(b);

    EXPECT_EQ(Elements(a), Elements(MakeSequence(c.countB, 100.0f)));
    EXPECT_EQ(Elements(b), Elements(MakeSequence(c.countA, 1.0f)));
    EXPECT_EQ(a.extra, 2.5f);
    EXPECT_EQ(b.extra, 1.5f);
    // A heap block changes owner; an inline vector uses its own buffer.
    if (heapB != nullptr) {
      EXPECT_EQ(a.data, heapB);
    } else {
      EXPECT_TRUE(OnInlineBuffer(a));
    }
    if (heapA != nullptr) {
      EXPECT_EQ(b.data, heapA);
    } else {
      EXPECT_TRUE(OnInlineBuffer(b));
    }
  }
}

// The plainly constructed side has a null data pointer, so Swap must point it at its own buffer as
// well as copy the elements. Swapping a vector with itself must do no harm, even when it is empty.
TEST(FloatVectorSwap, EmptyVectorTakesTheOthersElements) {
  QVFloatVector empty;
  QVFloatVector filled = MakeVector({4, 5});
  empty.Swap(filled);
  EXPECT_EQ(Elements(empty), (std::vector<float>{4, 5}));
  EXPECT_TRUE(OnInlineBuffer(empty));
  EXPECT_EQ(filled.count, 0);
  filled.Swap(filled);
  EXPECT_EQ(filled.count, 0);
}

TEST(FloatVectorArrayHolder, MakesEmptyVectors) {
  FloatVectorArrayHolder holder(3);
  ASSERT_NE(holder.vectors, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(holder.vectors[i].count, 0);
    EXPECT_EQ(holder.vectors[i].data, nullptr);
  }
  holder.vectors[1].Resize(100, true);  // released with the holder
  EXPECT_EQ(holder.vectors[1].count, 100);
}

// Both a negative count and a failed allocation leave a null array instead of raising, so users
// must check vectors before indexing. The temporaries also run the destructor with that null
// pointer.
TEST(FloatVectorArrayHolder, NullWhenTheArrayCannotBeMade) {
  EXPECT_EQ(FloatVectorArrayHolder(-1).vectors, nullptr);
  qvzep_test::ScopedFailingMalloc failing;
  EXPECT_EQ(FloatVectorArrayHolder(2).vectors, nullptr);
}

#ifdef QVZEP_POOL_POISONING
// Under the sanitizer the inline slots past the count are out of bounds, as
// the bytes past a block are, whichever way the vector got its count.
TEST(FloatVectorStorageDeathTest, SlotPastTheCountOfAShortVectorIsReported) {
  struct Case {
    const char* what;
    int32_t count;
    void (*shape)(QVFloatVector& v);  // brings v to its final state
  };
  // Each row reaches 3 inline elements by another route, since each route has to mark the slots
  // past the count. In the last row the contents alternate: after the first swap v holds 3
  // elements, after the second 50 on the heap, after the third 3 again.
  const Case cases[] = {
      {"made with 3", 3, [](QVFloatVector&) {}},
      {"resized from 30 to 3", 30, [](QVFloatVector& v) { v.Resize(3, true); }},
      {"swapped with a vector of 3", 30,
       [](QVFloatVector& v) {
         QVFloatVector three(3, true);
         v.Swap(three);
       }},
      {"swapped with a vector of 3 from the heap", 50,
       [](QVFloatVector& v) {
         QVFloatVector three(3, true);
         v.Swap(three);
         v.Swap(three);
         v.Swap(three);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The statement runs in a child process. A wrong final state aborts without the expected text,
    // and reaching exit(0) counts as no death, so both fail the test. The volatile pointer keeps
    // the compiler from dropping the writes.
    EXPECT_DEATH(
        {
          QVFloatVector v(c.count, true);
          c.shape(v);
          if (v.count != 3 || !OnInlineBuffer(v)) std::abort();
          volatile float* slots = v.inlineBuffer;
          slots[2] = 1.0f;  // the last element is usable
          slots[3] = 1.0f;
          std::exit(0);
        },
        "AddressSanitizer: use-after-poison");
  }
}

// The reverse of the case above: growing by Resize and by Swap must both open the slots again. All
// 40 are written directly, and the sum, 80, reads them back through the vector.
TEST(FloatVectorStorageDeathTest, InlineSlotsAreUsableAgainWhenTheCountGrows) {
  QVFloatVector v(3, true);
  v.Resize(kFloatVectorInlineCount, true);
  QVFloatVector w(5, false);
  w.Swap(v);
  ASSERT_TRUE(OnInlineBuffer(w));
  volatile float* slots = w.inlineBuffer;
  for (int32_t i = 0; i < kFloatVectorInlineCount; ++i) slots[i] = 2.0f;
  EXPECT_EQ(w.Sum(), 2.0f * kFloatVectorInlineCount);
}
#endif

}  // namespace
