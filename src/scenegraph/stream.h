// The byte stream through which every scene-graph record is written and read.
//
// Record code calls typed writes and reads (bool, double, float, 32-, 16- and
// 8-bit integers, raw runs) and structuring calls (line ends, nested blocks);
// it never touches bytes. Every item is its in-memory bytes, least
// significant first, with nothing between items. A 4-character tag is a u32
// (see scenegraph/tag.h).
//
// Two concrete streams exist: QVSG_MEMORYSTREAM (a caller's buffer) and
// QVSG_NULLSTREAM (counts bytes only).
//
// Block compression. When compression is on, a memory stream stages written
// items in a 64 KB buffer and writes them out as zlib blocks
//   u32 raw length n (1..65535), u32 packed length p, p bytes of zlib data;
// reading unpacks one block at a time. An item below 64 KB never straddles a
// block; larger items travel in pieces of 1,024 bytes. The last 8 bytes of
// the previous block are kept while reading so that stepBack works across a
// block boundary. Record code sees no difference.
//
// Failure state. A stream carries a sticky failure flag (hasFailed). It is set
// by a write that does not fit the buffer, a failed compression, a read past
// the end, a damaged or implausible block (raw length 0 or above 65,535,
// packed length beyond the bytes that remain, data that does not unpack to
// its raw length), an item that does not fit the block just fetched, a count
// that checkCount rejects, or by record code through setFailed. Once failed:
//   - writes transfer nothing;
//   - reads transfer nothing and store zero in their destination (false, 0,
//     0.0, zero bytes), so a reader that loops on a tag meets a tag that
//     matches nothing;
//   - stepBack returns false.
// setWriteBuffer/setReadBuffer of the memory stream start a fresh pass and
// clear the flag. errorCode keeps its own meaning: 7 once a compressed block
// failed to unpack; it is never cleared.
//
// Counts read from a stream must pass checkCount before anything is
// allocated from them.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/zip.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "scene-graph streams copy items as little-endian memory");

class QVSG_STREAM : public PoolObject {
 public:
  static constexpr uint8_t kWriting = 0;
  static constexpr uint8_t kReading = 1;
  // errorCode after a compressed block failed to unpack.
  static constexpr int32_t kBlockError = 7;
  // Largest raw length of one block, and the piece size of larger items.
  static constexpr uint32_t kMaxBlockLength = 65535;
  static constexpr uint32_t kBulkPiece = 1024;
  // Items of this size or more travel in pieces.
  static constexpr uint32_t kBulkThreshold = 65536;

  QVSG_STREAM();
  virtual ~QVSG_STREAM();
  QVSG_STREAM(const QVSG_STREAM&) = delete;
  QVSG_STREAM& operator=(const QVSG_STREAM&) = delete;

  // --- The stream interface (callers pass 0 to the int arguments). --------
  virtual QVSG_STREAM& newLine(int = 0) = 0;
  virtual QVSG_STREAM& endBlock(int = 0) = 0;
  virtual QVSG_STREAM& beginBlock(int = 0) = 0;
  virtual QVSG_STREAM& writeBool(bool value) = 0;  // 1 byte, 0 or 1
  virtual QVSG_STREAM& writeDouble(double value) = 0;
  virtual QVSG_STREAM& writeFloat(float value) = 0;
  virtual QVSG_STREAM& writeUInt(uint32_t value) = 0;  // tags, lengths
  virtual QVSG_STREAM& writeInt(int32_t value) = 0;    // counts, ids
  virtual QVSG_STREAM& writeShort(int16_t value) = 0;
  virtual QVSG_STREAM& writeUShort(uint16_t value) = 0;
  virtual QVSG_STREAM& writeChar(int8_t value) = 0;
  virtual QVSG_STREAM& writeUChar(uint8_t value) = 0;
  // count raw bytes; nothing when data is null.
  virtual QVSG_STREAM& writeBytes(const void* data, uint32_t count) = 0;
  virtual QVSG_STREAM& endReadBlock(int = 0) = 0;
  virtual QVSG_STREAM& beginReadBlock(int = 0) = 0;
  virtual QVSG_STREAM& readBool(bool* value) = 0;  // true for any nonzero byte
  virtual QVSG_STREAM& readDouble(double* value) = 0;
  virtual QVSG_STREAM& readFloat(float* value) = 0;
  virtual QVSG_STREAM& readUInt(uint32_t* value) = 0;
  virtual QVSG_STREAM& readInt(int32_t* value) = 0;
  virtual QVSG_STREAM& readShort(int16_t* value) = 0;
  virtual QVSG_STREAM& readUShort(uint16_t* value) = 0;
  virtual QVSG_STREAM& readChar(int8_t* value) = 0;
  virtual QVSG_STREAM& readUChar(uint8_t* value) = 0;
  virtual QVSG_STREAM& readBytes(void* data, uint32_t count) = 0;
  // Moves the read position back to where it was before the last item, so
  // that it (a tag, as a rule) can be read again. Goes back one item only.
  // False when that is not possible (also once the stream has failed).
  virtual bool stepBack() = 0;

  // Upper bound of the bytes that reads can still deliver (logical bytes:
  // with compression on, the unpacked bytes of the current block and of the
  // well-formed block headers that follow, each block counted with at most
  // the 1,032 bytes a packed byte of zlib data can unpack to).
  virtual uint64_t readBytesLeftBound() const = 0;

  // --- Block layer. --------------------------------------------------------
  // On in write mode: a 65,536-byte staging buffer, empty. On in read mode:
  // the 8-byte carry; the current block is discarded so the next read fetches
  // a fresh one. Off: the block buffer is discarded. In write mode bytes
  // still staged are written out as a block before the layer is reset.
  void setCompression(bool on);
  // Pause (true) / resume (false) the layer around plain items such as the
  // head-file header; buffers and staged bytes stay.
  void suspendCompression(bool pause);
  // Writes the staged bytes as one block (write mode, layer on).
  void flush();

  // --- State. ---------------------------------------------------------------
  uint8_t getMode() const { return mode; }
  bool isWriting() const { return mode == kWriting; }
  bool isReading() const { return mode == kReading; }
  bool isCompressionOn() const { return compressionOn != 0; }
  bool isCompressionSuspended() const { return compressionSuspended != 0; }
  // Record form: false = compact (packed arrays), true = verbose.
  bool isVerbose() const { return verbose != 0; }
  void setVerbose(bool on) { verbose = on ? 1 : 0; }
  int32_t getErrorCode() const { return errorCode; }
  bool hasFailed() const { return failed; }
  void setFailed() { failed = true; }
  // For counts read from the stream: true when count >= 0 and count items of
  // at least bytesEach stream bytes (0 counts as 1) can still be read.
  // Otherwise the stream fails and the result is false.
  bool checkCount(int64_t count, uint32_t bytesEach);

 protected:
  // The medium below the block layer, all or nothing: putRaw appends plain
  // bytes; takeRaw consumes count plain bytes and returns where they are
  // (null when fewer are left).
  virtual bool putRaw(const void* data, uint32_t count);
  virtual const uint8_t* takeRaw(uint32_t count);
  // Plain bytes left to takeRaw.
  virtual uint64_t rawBytesLeft() const;

  void markPosition() { blockMark = blockPosition; }
  // The common case of an item inside the current block or staging buffer,
  // inline: mark, copy, advance. False when the full path is needed.
  bool readFromBlock(void* destination, uint32_t count) {
    if (blockBuffer == nullptr || mode != kReading || count >= kBulkThreshold ||
        (blockPosition - blockData) + static_cast<int64_t>(count) > blockLength) {
      return false;
    }
    blockMark = blockPosition;
    __builtin_memcpy(destination, blockPosition, count);
    blockPosition += count;
    return true;
  }
  bool stageInBlock(const void* source, uint32_t count) {
    if (blockBuffer == nullptr || mode != kWriting ||
        static_cast<uint64_t>(blockPosition - blockBuffer) + count >= kBulkThreshold) {
      return false;
    }
    blockMark = blockPosition;
    __builtin_memcpy(blockPosition, source, count);
    blockPosition += count;
    return true;
  }
  bool restoreMark();
  // One item through the block layer; false (stream failed) when it could
  // not be transferred. A failed read leaves the destination untouched; the
  // caller zeroes it.
  bool writeCompressed(const void* source, uint32_t count);
  bool readCompressed(void* destination, uint32_t count);
  // Logical bytes left in the current block.
  uint64_t blockBytesLeft() const;
  // Sum of the raw lengths of the well-formed block headers in data[0, size),
  // each at most 1,032 times the block's packed length.
  static uint64_t SumBlockRawLengths(const uint8_t* data, uint64_t size);
  // Frees the block buffer and forgets position and mark.
  void discardBlock();

  int32_t errorCode = 0;
  uint8_t mode = kWriting;
  uint8_t compressionOn = 0;
  uint8_t compressionSuspended = 0;
  uint8_t verbose = 1;
  bool failed = false;

  int32_t blockLength = 0;
  uint8_t* blockBuffer = nullptr;    // owned: staging buffer or current block
  uint8_t* blockData = nullptr;      // reading: first data byte of the block
  uint8_t* blockPosition = nullptr;  // next byte to stage or to read
  uint8_t* blockMark = nullptr;      // position before the last item
  uint8_t* carry = nullptr;          // owned: last 8 bytes of the previous block
  QVZip zip;

 private:
  bool writeBlock(const uint8_t* data, uint32_t count);
  bool stageBytes(const uint8_t* source, uint32_t count);
  bool fetchBytes(uint8_t* destination, uint32_t count);
  // Reads and unpacks the next block into target (room for 65,535 bytes);
  // false (stream failed) when it is missing, implausible or damaged.
  bool readBlock(uint8_t* target, int32_t* rawLength);
};
