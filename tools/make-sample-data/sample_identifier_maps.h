// The two identifier maps of the sample data set: "UID2QVID.txt" (hair and
// glasses style codes to model identifiers) and "QVID2QVHName.txt"
// (identifiers and data codes to file names), stored as "uid2qvid.txt" and
// "qvid2qvhname.txt".
#pragma once

#include <string>

#include "make-sample-data/sample_data_set.h"

// The code map's text. Every hair and glasses code that a host may send maps
// to one of the models of the set; two further codes, which only a
// serialized job record can carry, map to "HNON" and "SNON" (no hair, no
// glasses).
std::string CodeMapText();

// Adds both maps. The code map must name only identifiers that the set
// holds (or "HNON" / "SNON"), else false with a message.
bool AddSampleIdentifierMaps(SampleDataSet& set, std::string& error);
