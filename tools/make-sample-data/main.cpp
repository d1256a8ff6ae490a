// make-sample-data: writes the sample data set of this project.
//
//   make-sample-data OUTDIR [--renders N | --trained-from SETDIR]
//
// writes every file of the set into the directory OUTDIR (made when
// missing) and the same files as a ZIP package of stored entries,
// OUTDIR.zip. Some files are stored scrambled, so that a job on the sample
// data reads through every path of the file layer. The model files are
// trained on N rendered persons (default 24; more for real training), the
// side models on half as many. The output is the same, byte for byte, on
// every run. With --trained-from the model files are not trained but taken
// from SETDIR, the directory of a set written before: the rest of the set
// is remade in seconds (a build for another processor must write the same
// bytes, and training there may take long, under an emulator say).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "make-sample-data/sample_data_set.h"
#include "make-sample-data/sample_models.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/count_option.h"
#include "qvscramble/package_writer.h"
#include "synthhead/image_io.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "make-sample-data: %s\n", what.c_str());
  return 1;
}

// Writes a file of its own beside `path` and renames it into place, so that
// a job reading the set while it is rewritten (a build relinking the tool
// beside a running evaluation, say) finds each file whole, old or new.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string partial = path + ".partial-" + std::to_string(getpid());
  std::string error;
  if (synth::WriteFileBytes(partial, bytes, &error) && std::rename(partial.c_str(), path.c_str()) == 0) {
    return true;
  }
  std::remove(partial.c_str());
  return false;
}

bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int renders = kSampleModelRenders;
  std::string trainedFrom;
  bool usage = argc != 2 && argc != 4;
  if (argc == 4 && std::string(argv[2]) == "--renders") {
    long long value = 0;
    renders = modeltrain::ParseCountOption(argv[3], modeltrain::kMinTrainingPersons, 100000, &value) ? static_cast<int>(value) : 0;
    usage = renders == 0;
  } else if (argc == 4 && std::string(argv[2]) == "--trained-from") {
    trainedFrom = argv[3];
    usage = trainedFrom.empty();
  } else if (argc == 4) {
    usage = true;
  }
  if (usage || argv[1][0] == '\0' || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: make-sample-data OUTDIR [--renders N | --trained-from SETDIR]\n"
                 "writes the sample data set into OUTDIR/ and as the package OUTDIR.zip;\n"
                 "its model files are trained on N rendered persons (default %d, at least %d),\n"
                 "or copied from SETDIR, a set written before\n",
                 kSampleModelRenders, modeltrain::kMinTrainingPersons);
    return 2;
  }
  std::string outDir = argv[1];
  while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();

  // A wrong folder is told before the set is made, not after.
  struct stat trainedFolder;
  if (!trainedFrom.empty() &&
      (stat(trainedFrom.c_str(), &trainedFolder) != 0 || !S_ISDIR(trainedFolder.st_mode))) {
    return Fail("no directory " + trainedFrom);
  }

  SampleDataSet set;
  std::string error;
  if (!BuildSampleDataSet(set, error, renders, trainedFrom)) return Fail(error);

  if (!MakeDirectory(outDir)) return Fail("cannot make the directory " + outDir);
  std::vector<PackageEntrySource> entries;
  for (const SampleDataFile& file : set.Files()) {
    const std::vector<uint8_t> stored = SampleDataSet::StoredBytes(file);
    if (stored.empty()) return Fail("cannot store " + file.fileName);
    if (!WriteWhole(outDir + "/" + file.fileName, stored)) {
      return Fail("cannot write " + outDir + "/" + file.fileName);
    }
    PackageEntrySource entry;
    entry.name = file.fileName;
    entry.data = stored;
    entry.scrambledRecord = file.scrambledPackageRecord;
    entries.push_back(std::move(entry));
  }
  if (!WriteWhole(outDir + ".zip", BuildPackage(entries, "qvzep sample data"))) {
    return Fail("cannot write " + outDir + ".zip");
  }
  return 0;
}
