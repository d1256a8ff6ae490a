// The node bookmark table and the section look-up over it.
#include "api/node_bookmarks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scenegraph/tag.h"

namespace {

TEST(NodeBookmarks, TableShape) {
  int rows = 0;
  std::vector<std::pair<uint32_t, int>> sections;  // section id, rows under it
  // The table ends at a row with a null name. A row with "bookmark_" in its name opens a section,
  // and the rows after it belong to that section until the next such row.
  for (const NodeBookmarkRow* row = NodeBookmarkTable; row->name != nullptr; ++row) {
    ++rows;
    if (std::strstr(row->name, "bookmark_") != nullptr) {
      sections.push_back({row->id, 0});
    } else {
      // Stops the test before back() is called on an empty vector.
      ASSERT_FALSE(sections.empty()) << "a node row before the first section";
      ++sections.back().second;
    }
  }
  // Section rows count too, but the closing null row does not: 13 sections and 732 node rows make
  // 745.
  EXPECT_EQ(rows, kNodeBookmarkRows);
  const std::vector<std::pair<uint32_t, int>> expected = {
      {MakeTag("GEOM"), 26}, {MakeTag("BONE"), 78}, {MakeTag("FPTS"), 257},
      {MakeTag("SPEC"), 22}, {MakeTag("MEMB"), 13}, {MakeTag("EXVI"), 81},
      {MakeTag("WPST"), 30}, {MakeTag("SPST"), 0},  {MakeTag("PERC"), 53},
      {MakeTag("SCAL"), 71}, {MakeTag("MPEG"), 85}, {MakeTag("HAIR"), 16},
      {MakeTag("END "), 0}};
  // Comparing the vectors checks the order of the sections as well as their sizes.
  EXPECT_EQ(sections, expected);
}

TEST(NodeBookmarks, SectionOfAnId) {
  // END is the answer for an unknown id and also for END itself, so a caller cannot tell the two
  // apart by the result.
  const struct {
    uint32_t id;
    uint32_t section;
  } cases[] = {
      {MakeTag("MOFP"), MakeTag("FPTS")}, {MakeTag("grt "), MakeTag("GEOM")},
      {MakeTag("thb4"), MakeTag("GEOM")}, {MakeTag("SKBA"), MakeTag("BONE")},
      {MakeTag("CHUR"), MakeTag("BONE")},  // filed twice: the first row counts
      {MakeTag("DEFT"), MakeTag("EXVI")}, {MakeTag("SGEO"), MakeTag("SPEC")},
      {MakeTag("TXLC"), MakeTag("FPTS")}, {MakeTag("2.10"), MakeTag("MPEG")},
      {MakeTag("B.6 "), MakeTag("MPEG")}, {MakeTag("hgrp"), MakeTag("HAIR")},
      {MakeTag("MP40"), MakeTag("HAIR")}, {MakeTag("PH02"), MakeTag("PERC")},
      {MakeTag("GEOM"), MakeTag("GEOM")},  // a section row is in its own section
      {MakeTag("SPST"), MakeTag("SPST")}, {MakeTag("END "), MakeTag("END ")},
      {MakeTag("ZZZZ"), MakeTag("END ")},  // unknown
      {MakeTag("grt1") + 1, MakeTag("END ")}, {0, MakeTag("END ")},
  };
  for (const auto& c : cases) {
    // On failure the four bytes of the id are printed as text, in memory order.
    EXPECT_EQ(FindNodeBookmark(c.id), c.section) << std::string(reinterpret_cast<const char*>(&c.id), 4);
  }
}

}  // namespace
