/*
 * Pins down the ids a manager hands out, the record it writes and how its reader answers damaged
 * records. Ids are built from draws of one generator that the managers share, and constructing a
 * manager reseeds it, so the order of constructions and calls decides the expected numbers.
 * Records are put together tag by tag with the append helpers, then compared with the output of
 * write or fed to read.
 */
#include "scenegraph/identifier_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "scenegraph/identifier_random.h"
#include "support/stream_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvzep_test::Append;
using qvzep_test::AppendU32;
using qvzep_test::StreamBuffer;

TEST(IdentifierManagerTest, FirstIdsArePinned) {
  QVSG_IDENTIFIERMANAGER manager;
  // An id takes two 15-bit draws, the first in the high half: seed 0 yields 0x0026 and 0x1E27,
  // hence 0x00261E27.
  EXPECT_EQ(manager.newId(), 0x00261E27u);
  EXPECT_EQ(manager.newId(), 0x52F60985u);
  EXPECT_EQ(manager.newId(), 0x22972E15u);
}

TEST(IdentifierManagerTest, EveryConstructionRestartsTheSequence) {
  QVSG_IDENTIFIERMANAGER first;
  first.newId();
  first.newId();
  // Restarts the shared draws: second gets 0x00261E27, then first meets 0x52F60985, which it
  // already owns, skips it and returns the third id.
  QVSG_IDENTIFIERMANAGER second;
  EXPECT_EQ(second.newId(), 0x00261E27u);
  // The first manager draws from the restarted sequence but never repeats
  // one of its own ids.
  EXPECT_EQ(first.newId(), 0x22972E15u);
}

TEST(IdentifierManagerTest, GeneratorMatchesTheLinearCongruentialRule) {
  SeedIdentifierRandom(0);
  uint32_t state = 0;
  for (int i = 0; i < 1000; ++i) {
    // Unsigned wrap-around supplies the modulus 2^32. From 0 the state becomes 2531011, whose bits
    // 16 to 30 give 38, the 0x26 that opens the first pinned id.
    state = state * 214013u + 2531011u;
    ASSERT_EQ(NextIdentifierRandom(), static_cast<int32_t>((state >> 16) & 0x7FFF));
  }
}

TEST(IdentifierManagerTest, IdsAreUniquePositiveAndKeepBits15And31Clear) {
  QVSG_IDENTIFIERMANAGER manager;
  std::set<uint32_t> seen;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t id = manager.newId();
    ASSERT_GE(id, 1u);
    // A draw is at most 0x7FFF, so the top bit of both halves stays clear.
    ASSERT_EQ(id & 0x80008000u, 0u);
    ASSERT_TRUE(seen.insert(id).second);
    ASSERT_FALSE(manager.isUnused(id));
  }
  EXPECT_EQ(manager.getCount(), 5000);
}

TEST(IdentifierManagerTest, RecordStoresTheIdsStillInUse) {
  QVSG_IDENTIFIERMANAGER manager;
  const uint32_t a = manager.newId();
  const uint32_t b = manager.newId();
  const uint32_t c = manager.newId();
  manager.releaseId(b);
  EXPECT_TRUE(manager.isUnused(b));
  // A released id still counts here, while write leaves it out, hence the count of 2 in the
  // record.
  EXPECT_EQ(manager.getCount(), 3);
  StreamBuffer buffer;
  EXPECT_EQ(manager.write(buffer.writer()), 0);
  Bytes expected;
  Append(expected, "CORE");
  Append(expected, "UNIQ");
  AppendU32(expected, 0);
  Append(expected, "NNUM");
  AppendU32(expected, 2);
  AppendU32(expected, a);
  AppendU32(expected, c);
  EXPECT_EQ(buffer.bytes(), expected);

  QVSG_IDENTIFIERMANAGER back;
  EXPECT_EQ(back.read(buffer.reader()), 0);
  ASSERT_EQ(back.getCount(), 2);
  EXPECT_EQ(back.getIds()[0], a);
  EXPECT_EQ(back.getIds()[1], c);
  EXPECT_FALSE(back.isUnused(c));
}

TEST(IdentifierManagerTest, ReaderRejectsBadRecords) {
  // The stated count n and the number of ids appended are independent, so a record can promise
  // more ids than it holds.
  auto record = [](const char (&first)[5], const char (&second)[5], int32_t n, int ids) {
    Bytes bytes;
    Append(bytes, first);
    Append(bytes, "UNIQ");
    AppendU32(bytes, 0);
    Append(bytes, second);
    AppendU32(bytes, static_cast<uint32_t>(n));
    for (int i = 0; i < ids; ++i) AppendU32(bytes, 100 + i);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int code;
  } const cases[] = {
      {"wrong first tag", record("CORX", "NNUM", 1, 1), 3},
      {"wrong count tag", record("CORE", "NNUX", 1, 1), 3},
      {"negative count", record("CORE", "NNUM", -1, 0), 3},
      {"count beyond the data", record("CORE", "NNUM", 0x10000000, 3), 3},
      {"count one beyond the data", record("CORE", "NNUM", 4, 3), 3},
      {"truncated core record", Bytes{'C', 'O', 'R', 'E', 'U', 'N', 'I', 'Q', 1}, 3},
      {"good", record("CORE", "NNUM", 3, 3), 0},
  };
  for (const Case& c : cases) {
    QVSG_IDENTIFIERMANAGER manager;
    QVSG_MEMORYSTREAM s;
    s.setReadBuffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(manager.read(s), c.code) << c.name;
    // A refused record must leave the manager empty, with no partly read ids.
    EXPECT_EQ(manager.getCount(), c.code == 0 ? 3 : 0) << c.name;
  }
}

}  // namespace
