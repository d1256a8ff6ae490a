// The node bookmark table: the node names of the template heads in a fixed
// order, divided into sections by "bookmark_" rows (geometry, bones, feature
// points, glasses, membership weights, expressions and visemes, wig poses,
// glasses poses, piercings, scalp, MPEG-4 points, hair, end).
#pragma once

#include <cstdint>

struct NodeBookmarkRow {
  const char* name;  // null in the row that ends the table
  uint32_t id;       // 4-character node id, blank-padded
};

constexpr int kNodeBookmarkRows = 745;

// The rows in order, followed by the row whose name is null.
extern const NodeBookmarkRow NodeBookmarkTable[kNodeBookmarkRows + 1];

// The id of the section that a node id lies in: the last "bookmark_" row at
// or before the first row with that id. An id that is not in the table gives
// the last section, "END ". ("CHUR" is filed twice; the first, under
// "BONE", counts.)
uint32_t FindNodeBookmark(uint32_t nodeId);
