#include "make-sample-data/sample_data_set.h"

#include <algorithm>
#include <cctype>

#include "make-sample-data/sample_identifier_maps.h"
#include "make-sample-data/sample_images.h"
#include "make-sample-data/sample_models.h"
#include "make-sample-data/sample_templates.h"
#include "qvscramble/data_file_writer.h"
#include "qvscramble/image_writer.h"

namespace {

bool LowerCaseFileName(const std::string& name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || std::isupper(static_cast<unsigned char>(c));
  });
}

// A fixed seed per file, from its name, so that every run stores the same bytes.
int32_t FileSeed(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int32_t>(h % 4096u);
}

}  // namespace

bool SampleDataSet::Add(SampleDataFile file) {
  if (!LowerCaseFileName(file.fileName)) return false;
  for (const SampleDataFile& f : files_) {
    if (f.fileName == file.fileName) return false;
    if (!file.key.empty() && f.key == file.key) return false;
  }
  files_.push_back(std::move(file));
  return true;
}

const SampleDataFile* SampleDataSet::FindByKey(const std::string& key) const {
  for (const SampleDataFile& f : files_) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::vector<uint8_t> SampleDataSet::StoredBytes(const SampleDataFile& file) {
  switch (file.storage) {
    case SampleStorage::ScrambledData:
      return ScrambleDataFile(file.content, FileSeed(file.fileName));
    case SampleStorage::ScrambledImage: {
      std::vector<uint8_t> bytes = file.content;
      const bool bmp = bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M';
      const bool done = bmp ? ToggleScrambledBMP(bytes) : ToggleScrambledTGA(bytes);
      return done ? bytes : std::vector<uint8_t>();
    }
    case SampleStorage::Plain:
      break;
  }
  return file.content;
}

std::string NameMapText(const SampleDataSet& set) {
  std::string text =
      "# Identifiers and data codes to the file names of the sample data set.\n"
      "# Written by make-sample-data.\n";
  for (const SampleDataFile& f : set.Files()) {
    if (!f.key.empty()) text += f.key + "," + f.fileName + "\n";
  }
  return text;
}

bool BuildSampleDataSet(SampleDataSet& set, std::string& error, int modelRenders,
                        const std::string& trainedFrom) {
  // A new kind of data file comes as one more part here, before the maps: a
  // function that adds its files under their data codes, in a file of its
  // own.
  if (!AddSampleImages(set, error)) return false;
  if (!AddSampleTemplates(set, error)) return false;
  if (!AddSampleModels(set, modelRenders, trainedFrom, error)) return false;
  // The maps come last: the name map lists every file added before it.
  return AddSampleIdentifierMaps(set, error);
}

bool AddSampleFile(SampleDataSet& set, const char* key, const char* fileName,
                   std::vector<uint8_t> content, SampleStorage storage, bool scrambledRecord,
                   std::string& error) {
  SampleDataFile file;
  file.key = key;
  file.fileName = fileName;
  file.content = std::move(content);
  file.storage = storage;
  file.scrambledPackageRecord = scrambledRecord;
  if (set.Add(std::move(file))) return true;
  error = std::string("cannot add ") + fileName;
  return false;
}
