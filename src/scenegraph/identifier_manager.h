// Hands out the unique ids of one scene graph.
//
// Every construction reseeds the id generator with 0 (see
// identifier_random.h), so the ids depend only on the sequence of
// constructions and newId calls on the job's thread: a fresh manager's first
// ids are 0x00261E27, 0x52F60985, 0x22972E15. Ids lie in 1 to 0x7FFF7FFF.
//
// Record: beginBlock, "CORE", the core record, newLine, "NNUM", n (int32),
// n x (newLine, id int32) for the nonzero entries in array order, endBlock.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

class QVSG_IDENTIFIERMANAGER : public QVSG_CORE {
 public:
  QVSG_IDENTIFIERMANAGER();
  ~QVSG_IDENTIFIERMANAGER() override;
  QVSG_IDENTIFIERMANAGER(const QVSG_IDENTIFIERMANAGER&) = delete;
  QVSG_IDENTIFIERMANAGER& operator=(const QVSG_IDENTIFIERMANAGER&) = delete;

  // Draws hi, then lo, id = hi << 16 | lo, again while the id is 0 or taken;
  // records and returns it. 0 when the table cannot grow (no id recorded).
  uint32_t newId();
  // False when an entry equals id.
  bool isUnused(uint32_t id) const;
  // Sets the first entry equal to id to 0; the entry stays counted.
  void releaseId(uint32_t id);

  int write(QVSG_STREAM& stream) override;
  // Expects "CORE" (else 3), passes on a nonzero code of the core record,
  // expects "NNUM" (else 3), reads n; a negative n or one beyond the data
  // gives 3, a table that cannot be allocated 8; then the n ids replace the
  // table.
  int read(QVSG_STREAM& stream) override;

  // Entries in use (released ones included) and the table.
  int32_t getCount() const { return count; }
  const uint32_t* getIds() const { return ids; }

 private:
  int32_t count = 0;
  int32_t capacity = 0;
  uint32_t* ids = nullptr;  // owned; 0 = released
};
