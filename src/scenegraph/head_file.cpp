// The QVH head file around the scene-graph record: a plain header (magic,
// version block, header records, end mark) and the body "SCGR" + record,
// which in the compressed forms travels in zlib blocks.
//
//   offset  0  magic: "QUGB" compact plain, "QUCB" compact compressed,
//               "QUGI" verbose plain, "QUCI" verbose compressed
//           4  "V   " and eight u32 version words 2, 0, 0, 0, 1, 1, 1, 1
//          40  "H<  ", "afx1", stated length 25, the header record (37 bytes)
//          89  "H?  "
//          93  body
#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

constexpr uint32_t kCompactPlain = MakeTag("QUGB");
constexpr uint32_t kCompactCompressed = MakeTag("QUCB");
constexpr uint32_t kVerbosePlain = MakeTag("QUGI");
constexpr uint32_t kVerboseCompressed = MakeTag("QUCI");
constexpr uint32_t kVersionTag = MakeTag("V   ");
constexpr uint32_t kHeaderRecordTag = MakeTag("H<  ");
constexpr uint32_t kHeaderEndTag = MakeTag("H?  ");
constexpr uint32_t kBodyTag = MakeTag("SCGR");
constexpr uint32_t kWrittenVersion[8] = {2, 0, 0, 0, 1, 1, 1, 1};

// The result of a read whose parts all reported success: the stream may
// still have failed underneath.
int StreamResult(const QVSG_STREAM& stream) {
  if (stream.getErrorCode() == QVSG_STREAM::kBlockError) return QVSG_STREAM::kBlockError;
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

}  // namespace

int QVSG_SCENEGRAPH::writeHeader(QVSG_STREAM& stream) {
  const bool compressed = stream.isCompressionOn() || stream.isCompressionSuspended();
  const bool paused = stream.isCompressionOn();
  if (paused) stream.suspendCompression(true);
  uint32_t magic = 0;
  if (stream.isVerbose()) {
    magic = compressed ? kVerboseCompressed : kVerbosePlain;
  } else {
    magic = compressed ? kCompactCompressed : kCompactPlain;
  }
  stream.writeUInt(magic);
  stream.writeUInt(kVersionTag);
  for (int i = 0; i < 8; ++i) {
    stream.writeUInt(kWrittenVersion[i]);
    if (i >= 3) stream.newLine(0);
  }
  stream.writeUInt(kHeaderRecordTag);
  stream.writeUInt(QVSG_QVHHEADER_v1::kTag);
  stream.writeUInt(static_cast<uint32_t>(QVSG_QVHHEADER_v1::getSize()));
  header.write(stream);
  stream.writeUInt(kHeaderEndTag);
  stream.newLine(0);
  if (paused) stream.suspendCompression(false);
  return kReadOk;
}

int QVSG_SCENEGRAPH::writeFile(QVSG_STREAM& stream) {
  // A verbose compressed file ("QUCI") is refused by every reader: write
  // nothing rather than a file that cannot be read back.
  if (stream.isVerbose() && (stream.isCompressionOn() || stream.isCompressionSuspended())) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  nodePool.purge();
  writeHeader(stream);
  stream.writeUInt(kBodyTag);
  const int code = write(stream);
  if (stream.isCompressionOn()) stream.flush();
  if (code != kReadOk) return code;
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_SCENEGRAPH::readHeader(QVSG_STREAM& stream) {
  stream.setCompression(false);
  uint32_t magic = 0;
  stream.readUInt(&magic);
  if (stream.isVerbose()) {
    if (magic != kVerbosePlain) return kReadUnexpectedTag;
  } else if (magic == kCompactCompressed) {
    stream.setCompression(true);
  } else if (magic != kCompactPlain) {
    return kReadUnexpectedTag;
  }
  const bool paused = stream.isCompressionOn();
  if (paused) stream.suspendCompression(true);
  int code = kReadOk;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  for (;;) {
    if (tag == kVersionTag) {
      for (uint32_t& word : version) stream.readUInt(&word);
    } else if (tag == kHeaderRecordTag) {
      uint32_t recordTag = 0;
      int32_t length = 0;
      stream.readUInt(&recordTag);
      stream.readInt(&length);
      if (recordTag == QVSG_QVHHEADER_v1::kTag) {
        header.read(stream);
      } else if (stream.checkCount(length, 1)) {
        uint8_t skipped = 0;
        for (int32_t i = 0; i < length; ++i) stream.readUChar(&skipped);
      }
    } else if (tag == kHeaderEndTag) {
      break;
    } else {
      // No end mark: the tag belongs to the body.
      if (!stream.stepBack()) code = kReadStepBackFailed;
      break;
    }
    if (stream.hasFailed()) break;
    stream.readUInt(&tag);
  }
  if (paused) stream.suspendCompression(false);
  if (code != kReadOk) return code;
  return StreamResult(stream) != kReadOk ? kReadUnexpectedTag : kReadOk;
}

int QVSG_SCENEGRAPH::readBody(QVSG_STREAM& stream) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != kBodyTag) {
    const int result = StreamResult(stream);
    return result != kReadOk ? result : kReadUnexpectedTag;
  }
  const int code = read(stream);
  // A damaged block shows first as a tag that does not match: report it as
  // the damaged block it is.
  const int result = StreamResult(stream);
  if (result == QVSG_STREAM::kBlockError) return result;
  if (code != kReadOk) return code;
  if (result != kReadOk) return result;
  applyFirstPose();
  return kReadOk;
}

int QVSG_SCENEGRAPH::readFile(QVSG_STREAM& stream) {
  resetReadAllowance();
  const int code = readHeader(stream);
  if (code != kReadOk) return code;
  return readBody(stream);
}
