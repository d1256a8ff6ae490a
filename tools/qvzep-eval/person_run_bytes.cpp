// A person's run as bytes, for a worker process to hand it back: fixed-size
// little-endian fields as this machine lays them out (the bytes never leave
// the machine), strings and lists led by their length.
#include <cstring>

#include "person_run.h"

namespace qvzep_eval {

namespace {

// Appends values in call order with no tags or padding. The bytes do not describe themselves, so
// Reader has to ask for the same types in the same order, and a field added on one side needs its
// counterpart at the same place on the other.
class Writer {
 public:
  // T must be trivially copyable. Callers spell T out where the width has to be fixed, such as one
  // byte for a bool.
  template <typename T>
  void Put(T value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    // A copy rather than a cast, because values land at unaligned offsets: after a single flag
    // byte the next field starts one byte further on.
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  void PutText(const std::string& text) {
    Put(static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void PutPoint(const synth::Vec3& p) {
    Put(p.x);
    Put(p.y);
    Put(p.z);
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Every read checks what is left; after a failed one the reader stays
// failed and reads zeros.
class Reader {
 public:
  // Keeps a reference, so the vector has to outlive the reader.
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  template <typename T>
  T Get() {
    T value{};
    // at_ never passes the end, so the subtraction cannot wrap.
    if (!ok_ || bytes_.size() - at_ < sizeof(T)) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string GetText() {
    const uint32_t size = Get<uint32_t>();
    // The length is compared with the bytes left before the string is built, so a corrupt length
    // cannot ask for a huge allocation.
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      return std::string();
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return text;
  }
  synth::Vec3 GetPoint() {
    synth::Vec3 p;
    p.x = Get<double>();
    p.y = Get<double>();
    p.z = Get<double>();
    return p;
  }
  // A count of items each at least `itemSize` bytes long, refused when the
  // bytes left cannot hold them.
  uint32_t GetCount(size_t itemSize) {
    const uint32_t count = Get<uint32_t>();
    // Dividing avoids the overflow that count * itemSize could have. With 160 bytes left and items
    // of 80, a count of 2 passes and 3 is refused.
    if (ok_ && count > (bytes_.size() - at_) / itemSize) ok_ = false;
    return ok_ ? count : 0;
  }
  // Bytes left over count as a failure too, not just missing ones.
  bool Whole() const { return ok_ && at_ == bytes_.size(); }
  bool ok() const { return ok_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

constexpr uint32_t kRunMark = 0x31525651;  // "QVR1"

void PutMeasures(Writer& w, const HeadMeasures& m) {
  w.Put<uint8_t>(m.loaded);
  w.PutText(m.error);
  w.Put<uint8_t>(m.nan);
  w.Put<int32_t>(m.pointsCompared);
  // GetMeasures lists the same members in the same order. Since all are doubles, swapping two on
  // one side would go unnoticed and exchange their values.
  for (double value : {m.rms3d, m.xyRms, m.frontPsnr, m.frontPsnrOnHead, m.frontPsnrStretched,
                       m.frontPsnrAsTextured, m.smskSurfaceRms}) {
    w.Put(value);
  }
  w.Put<int32_t>(m.magentaTexels);
  w.Put<int32_t>(m.smskPixels);
  w.Put(static_cast<uint32_t>(m.offsets.size()));
  for (const PointOffset& offset : m.offsets) {
    w.PutText(offset.id);
    w.PutPoint(offset.truth);
    w.PutPoint(offset.offset);
  }
}

void GetMeasures(Reader& r, HeadMeasures* m) {
  m->loaded = r.Get<uint8_t>() != 0;
  m->error = r.GetText();
  m->nan = r.Get<uint8_t>() != 0;
  m->pointsCompared = r.Get<int32_t>();
  for (double* value : {&m->rms3d, &m->xyRms, &m->frontPsnr, &m->frontPsnrOnHead,
                        &m->frontPsnrStretched, &m->frontPsnrAsTextured, &m->smskSurfaceRms}) {
    *value = r.Get<double>();
  }
  m->magentaTexels = r.Get<int32_t>();
  m->smskPixels = r.Get<int32_t>();
  // The smallest offset is 52 bytes: 4 for the length of an empty id and 48 for two points of
  // three doubles.
  const uint32_t offsets = r.GetCount(sizeof(uint32_t) + 6 * sizeof(double));
  m->offsets.resize(offsets);
  for (PointOffset& offset : m->offsets) {
    offset.id = r.GetText();
    offset.truth = r.GetPoint();
    offset.offset = r.GetPoint();
  }
}

}  // namespace

// The layout is the mark, the counted records, the counted stages, the rerun flag and the log.
std::vector<uint8_t> PersonRunBytes(const PersonRun& run) {
  Writer w;
  w.Put(kRunMark);
  w.Put(static_cast<uint32_t>(run.records.size()));
  for (const JobRecord& record : run.records) {
    w.Put<uint64_t>(record.seed);
    w.Put<int32_t>(static_cast<int32_t>(record.mode));
    w.Put<int32_t>(record.result);
    w.Put(record.seconds);
    w.Put(record.frontPointError);
    w.Put(record.sideProfileError);
    w.PutText(record.endedBy);
    w.Put<int32_t>(record.endCode);
    PutMeasures(w, record.measures);
  }
  w.Put(static_cast<uint32_t>(run.stageSeconds.size()));
  for (const auto& stage : run.stageSeconds) {
    w.PutText(stage.first);
    w.Put(stage.second);
  }
  w.Put<uint8_t>(run.identicalReruns);
  w.PutText(run.log);
  return w.Take();
}

bool ReadPersonRun(const std::vector<uint8_t>& bytes, PersonRun* run) {
  Reader r(bytes);
  PersonRun read;
  // Input too short for the mark reads as 0 and is refused here as well.
  if (r.Get<uint32_t>() != kRunMark) return false;
  // The smallest record: its fixed fields and empty texts and lists.
  const uint32_t records = r.GetCount(80);
  // The accepted count allows at most one record per 80 bytes left, which bounds this allocation
  // by the input's size.
  read.records.resize(records);
  for (JobRecord& record : read.records) {
    record.seed = r.Get<uint64_t>();
    const int32_t mode = r.Get<int32_t>();
    // The range check protects the index below. The mode was written as its enum value and is read
    // as a position in kAllModes, so the two have to agree for a mode to survive the trip.
    if (mode < 0 || mode >= kModeCount) return false;
    record.mode = kAllModes[mode];
    record.result = r.Get<int32_t>();
    record.seconds = r.Get<double>();
    record.frontPointError = r.Get<double>();
    record.sideProfileError = r.Get<double>();
    record.endedBy = r.GetText();
    record.endCode = r.Get<int32_t>();
    GetMeasures(r, &record.measures);
    // Stops at the first broken record instead of filling the rest with zeros.
    if (!r.ok()) return false;
  }
  const uint32_t stages = r.GetCount(sizeof(uint32_t) + sizeof(double));
  for (uint32_t i = 0; i < stages && r.ok(); ++i) {
    std::string name = r.GetText();
    const double seconds = r.Get<double>();
    read.stageSeconds.push_back({std::move(name), seconds});
  }
  read.identicalReruns = r.Get<uint8_t>() != 0;
  read.log = r.GetText();
  // Everything was read into a local run, so on false the caller's run is untouched.
  if (!r.Whole()) return false;
  *run = std::move(read);
  return true;
}

}  // namespace qvzep_eval
