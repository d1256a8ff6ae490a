#include "make-sample-data/sample_identifier_maps.h"

#include <vector>

namespace {

struct CodeRange {
  int first;
  int last;
  const char* identifier;
};

// Hair: short hair for the 2xx and 4xx styles, long hair for the 27xx and
// 29xx styles. Glasses: the 92xx styles clear, the 112xx styles tinted
// (an identifier beginning with 'U').
const CodeRange kCodes[] = {
    {201, 202, "HA01"},     {400, 401, "HA01"},     {405, 410, "HA01"},
    {2701, 2702, "HA02"},   {2900, 2910, "HA02"},   {2800, 2800, "HNON"},
    {9201, 9212, "SG01"},   {11201, 11212, "UG01"}, {9300, 9300, "SNON"},
};

}  // namespace

std::string CodeMapText() {
  std::string text =
      "# Hair and glasses style codes to the identifiers of their models.\n"
      "# Written by make-sample-data.\n";
  for (const CodeRange& r : kCodes) {
    for (int code = r.first; code <= r.last; ++code) {
      text += std::to_string(code) + "," + r.identifier + "\n";
    }
  }
  return text;
}

bool AddSampleIdentifierMaps(SampleDataSet& set, std::string& error) {
  for (const CodeRange& r : kCodes) {
    const std::string id = r.identifier;
    if (id != "HNON" && id != "SNON" && set.FindByKey(id) == nullptr) {
      error = "the code map names " + id + ", which the data set does not hold";
      return false;
    }
  }
  SampleDataFile codes;
  codes.fileName = "uid2qvid.txt";
  const std::string codeText = CodeMapText();
  codes.content.assign(codeText.begin(), codeText.end());
  SampleDataFile names;
  names.fileName = "qvid2qvhname.txt";
  const std::string nameText = NameMapText(set);
  names.content.assign(nameText.begin(), nameText.end());
  if (!set.Add(std::move(codes)) || !set.Add(std::move(names))) {
    error = "cannot add the identifier maps";
    return false;
  }
  return true;
}
