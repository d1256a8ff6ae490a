// The sample data set: every file of a data location, by the key under
// which the identifier maps name it, with its bytes as stored and the form
// in which it is stored.
//
// The set grows by parts: each part (identifier maps, images, templates, and
// later the models of the analysis stages) adds its files with Add. The name
// map "QVID2QVHName.txt" is made from the keys of the files added, so a new
// file is named by adding it, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SampleStorage {
  Plain,           // the content as it is
  ScrambledData,   // a scrambled data file (header and keystream window)
  ScrambledImage,  // a BMP or TGA with scrambled pixels ("CM", TGA type 3)
};

struct SampleDataFile {
  std::string key;       // identifier or data code in the name map; empty: not mapped
  std::string fileName;  // lower case, no directory
  std::vector<uint8_t> content;  // the plain content
  SampleStorage storage = SampleStorage::Plain;
  bool scrambledPackageRecord = false;  // its central-directory record in the package
};

class SampleDataSet {
 public:
  // Adds a file. Fails (false, nothing added) for a file name that is not
  // lower case, holds a directory part or is taken, and for a key that is
  // taken.
  bool Add(SampleDataFile file);

  const std::vector<SampleDataFile>& Files() const { return files_; }
  const SampleDataFile* FindByKey(const std::string& key) const;

  // The bytes as stored in the directory and in the package.
  static std::vector<uint8_t> StoredBytes(const SampleDataFile& file);

 private:
  std::vector<SampleDataFile> files_;
};

// Adds one file as SampleDataSet::Add does; false with "cannot add <name>"
// when it is refused.
bool AddSampleFile(SampleDataSet& set, const char* key, const char* fileName,
                   std::vector<uint8_t> content, SampleStorage storage, bool scrambledRecord,
                   std::string& error);

// "key,fileName" lines of every mapped file, in the order they were added,
// under a comment header.
std::string NameMapText(const SampleDataSet& set);

// Every part of the sample data set, in a fixed order, the models trained on
// modelRenders persons, or read from the set in the directory trainedFrom
// when that is not empty. False with a message when a part cannot be made.
bool BuildSampleDataSet(SampleDataSet& set, std::string& error, int modelRenders,
                        const std::string& trainedFrom = std::string());
