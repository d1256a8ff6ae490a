// Packed array blocks inside a record: tag (u32, the record's "..SZ" tag),
// length L (u32) and the L bytes of one packed block (compact_array.h).
//
// Writers return 0, or 8 when the block cannot be packed (out of memory, or
// an integer range that needs 32 bits): the stream is then failed and
// nothing of the block is written. Readers return 0; 3 for another tag, with
// the stream left as it is, as for any unexpected tag of a record (the pool
// reader goes on with the next node); 3 for a length beyond the data or a
// block that does not hold count values, and then the stream is failed; 8
// when the bytes cannot be allocated. The element count comes from the
// record, never from the block.
#pragma once

#include <cstdint>

#include "scenegraph/stream.h"

int WritePackedInts(QVSG_STREAM& stream, uint32_t tag, const void* values, int32_t count,
                    int32_t stride = 4, int width = 32);
int ReadPackedInts(QVSG_STREAM& stream, uint32_t tag, void* values, int32_t count,
                   int32_t stride = 4, int width = 32);
int WritePackedFloats(QVSG_STREAM& stream, uint32_t tag, const void* values, int32_t count,
                      int32_t stride = 4, int bits = 16);
int ReadPackedFloats(QVSG_STREAM& stream, uint32_t tag, void* values, int32_t count,
                     int32_t stride = 4);
