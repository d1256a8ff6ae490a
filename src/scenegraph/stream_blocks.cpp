// The compressed-block layer of QVSG_STREAM.
#include <cstring>

#include "scenegraph/stream.h"

namespace {

constexpr uint32_t kCarrySize = 8;
constexpr uint32_t kBlockHeaderSize = 8;
// Deflate codes at most 258 bytes in one match, and a match takes two bits
// at the least: no zlib data unpacks to more than 1,032 bytes a packed byte.
constexpr uint64_t kMaxUnpackedPerPackedByte = 1032;

uint32_t LoadU32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

}  // namespace

void QVSG_STREAM::discardBlock() {
  PoolDeleteArray(blockBuffer);
  blockBuffer = nullptr;
  blockData = nullptr;
  blockPosition = nullptr;
  blockMark = nullptr;
  blockLength = 0;
}

void QVSG_STREAM::setCompression(bool on) {
  // Bytes still staged are written out instead of being lost with the buffer.
  if (mode == kWriting && compressionOn) flush();
  compressionOn = on ? 1 : 0;
  if (!on) {
    discardBlock();
    return;
  }
  if (mode == kWriting) {
    if (blockBuffer == nullptr) blockBuffer = PoolNewArray<uint8_t>(kBulkThreshold);
    if (blockBuffer == nullptr) failed = true;
    blockData = nullptr;
    blockPosition = blockBuffer;
    blockMark = nullptr;
    blockLength = 0;
  } else {
    if (carry == nullptr) {
      carry = PoolNewArray<uint8_t>(kCarrySize);
      if (carry != nullptr) std::memset(carry, 0, kCarrySize);
    }
    if (carry == nullptr) failed = true;
    discardBlock();
  }
}

void QVSG_STREAM::suspendCompression(bool pause) {
  if (pause) {
    if (compressionOn) {
      compressionOn = 0;
      compressionSuspended = 1;
    }
  } else if (compressionSuspended) {
    compressionSuspended = 0;
    compressionOn = 1;
  }
}

void QVSG_STREAM::flush() {
  if (mode != kWriting || !compressionOn || blockBuffer == nullptr) return;
  const uint32_t staged = static_cast<uint32_t>(blockPosition - blockBuffer);
  if (staged == 0) return;
  writeBlock(blockBuffer, staged);
  blockPosition = blockBuffer;
  blockMark = nullptr;
}

bool QVSG_STREAM::restoreMark() {
  if (failed || blockMark == nullptr) return false;
  blockPosition = blockMark;
  return true;
}

bool QVSG_STREAM::writeBlock(const uint8_t* data, uint32_t count) {
  if (count == 0) return true;
  if (failed) return false;
  const uint32_t capacity = QVZip::compressBound(count);
  uint8_t* packed = PoolNewArray<uint8_t>(kBlockHeaderSize + capacity);
  if (packed == nullptr) {
    failed = true;
    return false;
  }
  const uint32_t packedLength =
      zip.compress(packed + kBlockHeaderSize, capacity, data, count);
  bool ok = packedLength != 0;
  if (ok) {
    std::memcpy(packed, &count, 4);
    std::memcpy(packed + 4, &packedLength, 4);
    // The whole block reaches the buffer or none of it does.
    ok = putRaw(packed, kBlockHeaderSize + packedLength);
  }
  PoolDeleteArray(packed);
  if (!ok) failed = true;
  return ok;
}

bool QVSG_STREAM::stageBytes(const uint8_t* source, uint32_t count) {
  uint32_t staged = static_cast<uint32_t>(blockPosition - blockBuffer);
  if (staged + count >= kBulkThreshold && staged > 0) {
    if (!writeBlock(blockBuffer, staged)) return false;
    blockPosition = blockBuffer;
    blockMark = nullptr;
    staged = 0;
  }
  std::memcpy(blockPosition, source, count);
  blockPosition += count;
  return true;
}

bool QVSG_STREAM::writeCompressed(const void* source, uint32_t count) {
  if (failed) return false;
  if (mode != kWriting || blockBuffer == nullptr) {
    failed = true;
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(source);
  if (count < kBulkThreshold) return stageBytes(bytes, count);
  for (uint32_t done = 0; done < count;) {
    const uint32_t piece = count - done < kBulkPiece ? count - done : kBulkPiece;
    if (!stageBytes(bytes + done, piece)) return false;
    done += piece;
  }
  return true;
}

bool QVSG_STREAM::readBlock(uint8_t* target, int32_t* rawLength) {
  const uint8_t* header = takeRaw(kBlockHeaderSize);
  if (header == nullptr) {  // truncated, or no block left
    errorCode = kBlockError;
    failed = true;
    return false;
  }
  const uint32_t raw = LoadU32(header);
  const uint32_t packedLength = LoadU32(header + 4);
  // Implausible headers are refused before anything is taken from them.
  const bool plausible = raw >= 1 && raw <= kMaxBlockLength && packedLength >= 1 &&
                         packedLength <= rawBytesLeft();
  const uint8_t* packed = plausible ? takeRaw(packedLength) : nullptr;
  if (packed == nullptr || zip.uncompress(target, raw, packed, packedLength) != raw) {
    errorCode = kBlockError;
    failed = true;
    return false;
  }
  *rawLength = static_cast<int32_t>(raw);
  return true;
}

bool QVSG_STREAM::fetchBytes(uint8_t* destination, uint32_t count) {
  if (count == 0) return true;  // nothing to fetch, also after the last block
  if (blockBuffer != nullptr &&
      (blockPosition - blockData) + static_cast<int64_t>(count) <= blockLength) {
    std::memcpy(destination, blockPosition, count);
    blockPosition += count;
    return true;
  }
  // A new block is needed. Keep the last 8 bytes of this one when the mark
  // lies within them, so that stepBack can return into them.
  int64_t markDistance = 0;
  bool keepMark = false;
  if (blockBuffer != nullptr && blockMark != nullptr) {
    markDistance = (blockData + blockLength) - blockMark;
    keepMark = markDistance >= 0 && markDistance <= static_cast<int64_t>(kCarrySize);
    if (keepMark) std::memcpy(carry, blockData + blockLength - kCarrySize, kCarrySize);
  }
  // One buffer serves every block of the stream: the carry, then up to
  // 65,535 raw bytes.
  if (blockBuffer == nullptr) {
    blockBuffer = PoolNewArray<uint8_t>(kCarrySize + kMaxBlockLength);
    if (blockBuffer == nullptr) {
      failed = true;
      return false;
    }
  }
  int32_t rawLength = 0;
  if (!readBlock(blockBuffer + kCarrySize, &rawLength)) {
    discardBlock();
    return false;
  }
  blockLength = rawLength;
  std::memcpy(blockBuffer, carry, kCarrySize);
  blockData = blockPosition = blockBuffer + kCarrySize;
  blockMark = keepMark ? blockData - markDistance : nullptr;
  // A writer of this format never splits an item below 64 KB.
  if (count > static_cast<uint32_t>(blockLength)) {
    failed = true;
    return false;
  }
  std::memcpy(destination, blockPosition, count);
  blockPosition += count;
  return true;
}

bool QVSG_STREAM::readCompressed(void* destination, uint32_t count) {
  if (failed) return false;
  if (mode != kReading || carry == nullptr) {
    failed = true;
    return false;
  }
  uint8_t* bytes = static_cast<uint8_t*>(destination);
  if (count < kBulkThreshold) return fetchBytes(bytes, count);
  for (uint32_t done = 0; done < count;) {
    const uint32_t piece = count - done < kBulkPiece ? count - done : kBulkPiece;
    if (!fetchBytes(bytes + done, piece)) return false;
    done += piece;
  }
  blockMark = nullptr;  // no stepping back over a bulk item
  return true;
}

uint64_t QVSG_STREAM::blockBytesLeft() const {
  if (blockBuffer == nullptr) return 0;
  const int64_t left = (blockData + blockLength) - blockPosition;
  return left > 0 ? static_cast<uint64_t>(left) : 0;
}

uint64_t QVSG_STREAM::SumBlockRawLengths(const uint8_t* data, uint64_t size) {
  uint64_t total = 0;
  while (size >= kBlockHeaderSize) {
    const uint32_t raw = LoadU32(data);
    const uint32_t packedLength = LoadU32(data + 4);
    if (raw < 1 || raw > kMaxBlockLength || packedLength < 1 ||
        packedLength > size - kBlockHeaderSize) {
      break;
    }
    // A block counts with no more than its packed bytes can unpack to: a
    // header that claims more (a large raw length over a byte or two) cannot
    // be read, and must not make room for a count read before it.
    const uint64_t most = kMaxUnpackedPerPackedByte * packedLength;
    total += raw < most ? raw : most;
    data += kBlockHeaderSize + packedLength;
    size -= kBlockHeaderSize + packedLength;
  }
  return total;
}
