/*
 * Checks the parser that turns the text of an identifier map into key and value pairs, and the
 * table that holds them. The parser tests hand literal text to ParseIdentifierMap and look either
 * at the pairs read back through Count, Key and Value, or only at the verdict and the size limits.
 * The last two tests call Append directly, with words that are too long and with an allocator that
 * fails. Cases in a loop get a fresh table, so no pairs carry over between them.
 */
#include "api/identifier_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/failing_malloc.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the pairs in index order, so comparing the result also checks order and duplicates. The
// loop must stay below Count: Key gives null for a missing entry, and a std::string must not be
// built from null.
Pairs PairsOf(const IdentifierTable& table) {
  Pairs pairs;
  for (int32_t i = 0; i < table.Count(); ++i) pairs.emplace_back(table.Key(i), table.Value(i));
  return pairs;
}

struct LineCase {
  std::string name;
  std::string text;
  Pairs pairs;
};

TEST(IdentifierMapParser, LineRules) {
  const LineCase cases[] = {
      {"comma", "2900,HA01\n", {{"2900", "HA01"}}},
      {"blank", "2900 HA01\n", {{"2900", "HA01"}}},
      {"blanks, tabs and commas mixed", " ,2900\t, ,HA01 extra words\n", {{"2900", "HA01"}}},
      {"hash comment", "#2900,HA01\n", {}},
      {"semicolon comment", ";2900,HA01\n", {}},
      {"quote comment", "'2900,HA01\n", {}},
      {"comment mark after a blank is no comment", " #29 HA01\n", {{"#29", "HA01"}}},
      {"three characters skipped", "abc\n", {}},
      {"four characters kept", "abcd\n", {{"abcd", ""}}},
      {"one word: empty value", "LSHT\n", {{"LSHT", ""}}},
      {"carriage returns dropped anywhere", "29\r00,HA\r01\r\n\r\r\r\r\n", {{"2900", "HA01"}}},
      {"carriage returns do not count toward the length", "ab\r\r\rc\n", {}},
      {"last line without line feed", "1,A\n9100,SNON", {{"9100", "SNON"}}},
      {"zero byte ends a line", std::string("9100,SNON\0LSHT,lash.dat", 23),
       {{"9100", "SNON"}, {"LSHT", "lash.dat"}}},
      {"only blanks", "      \n", {}},
      {"case and duplicates kept in order", "Key1 a\nkey1 b\nKey1 c\n",
       {{"Key1", "a"}, {"key1", "b"}, {"Key1", "c"}}},
      {"empty lines", "\n\n\n9100 SNON\n\n", {{"9100", "SNON"}}},
  };
  for (const LineCase& c : cases) {
    IdentifierTable table;
    // The size is passed on its own because one case has a zero byte inside: 9 characters, the
    // zero and 13 more make 23 bytes, and both lines must come out.
    EXPECT_TRUE(ParseIdentifierMap(c.text.data(), c.text.size(), table)) << c.name;
    EXPECT_EQ(PairsOf(table), c.pairs) << c.name;
  }
}

TEST(IdentifierMapParser, FirstKeyWinsInLookups) {
  const std::string text = "9100,SNON\n9100,SXXX\n2900 HA01\n";
  IdentifierTable table;
  ASSERT_TRUE(ParseIdentifierMap(text.data(), text.size(), table));
  EXPECT_STREQ(table.Find("9100"), "SNON");
  // Keys are compared as text, not as numbers, so a leading zero makes a different key.
  EXPECT_EQ(table.Find("09100"), nullptr);
  EXPECT_EQ(table.Find(""), nullptr);
  EXPECT_EQ(table.Find(nullptr), nullptr);
}

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

struct HostileCase {
  std::string name;
  std::string text;
  bool ok;
};

TEST(IdentifierMapParser, LimitsAndHostileFiles) {
  // The longest accepted line. One more character is refused, even when that character is the
  // comment mark, while three added carriage returns are not counted.
  const std::string longWord(1023, 'w');
  const HostileCase cases[] = {
      {"empty file", "", false},
      {"a single byte", "\n", true},
      {"line of 1023 characters", longWord + "\n", true},
      {"line of 1024 characters", longWord + "x\n", false},
      {"over-long line without line feed", longWord + "xy", false},
      {"over-long comment line", "#" + longWord + "\n", false},
      {"1023 characters plus carriage returns", longWord + "\r\r\r\n", true},
      {"1,000 pairs", Repeat("key v\n", 1000), true},
      {"1,001 pairs", Repeat("key v\n", 1001), false},
      {"many skipped lines do not count", Repeat("#\n", 5000) + Repeat("key v\n", 1000), true},
      {"binary bytes", std::string("\xFF\xFE\x01\x80 \x7F\x90\n\x00\x00\x00", 11), true},
      {"one megabyte of line feeds", std::string(kMaxIdentifierMapBytes, '\n'), true},
      {"one byte more than a megabyte", std::string(kMaxIdentifierMapBytes + 1, '\n'), false},
  };
  for (const HostileCase& c : cases) {
    IdentifierTable table;
    EXPECT_EQ(ParseIdentifierMap(c.text.data(), c.text.size(), table), c.ok) << c.name;
    // Must hold after a refusal too: the file of 1,001 pairs may not leave more than the limit
    // behind.
    EXPECT_LE(table.Count(), kMaxIdentifierPairs) << c.name;
  }
  IdentifierTable table;
  EXPECT_FALSE(ParseIdentifierMap(nullptr, 10, table));
}

TEST(IdentifierTable, AppendRefusesWhatDoesNotFit) {
  IdentifierTable table;
  const std::string word(1024, 'a');
  // The limit of 1023 characters applies to key and value separately; the count of 1 further down
  // shows that the two refused calls stored nothing.
  EXPECT_FALSE(table.Append(word.data(), 1024, "v", 1));
  EXPECT_FALSE(table.Append("k", 1, word.data(), 1024));
  EXPECT_TRUE(table.Append(word.data(), 1023, "v", 1));
  EXPECT_EQ(table.Count(), 1);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Key(0), nullptr);
}

TEST(IdentifierTable, AppendFailsCleanlyWithoutMemory) {
  // Texts above the pool's block size come from the failing malloc hook.
  const std::string word(200, 'a');
  IdentifierTable table;
  {
    qvzep_test::ScopedFailingMalloc failing;
    EXPECT_FALSE(table.Append(word.data(), word.size(), "v", 1));
  }
  // A failed append must leave no half-stored pair in the count.
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
