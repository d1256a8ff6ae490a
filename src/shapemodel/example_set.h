// Example-set files: count n, length d, the n x d examples (stored column by
// column), then n first and n second matrices (rows, columns, table each).
#pragma once

#include <cstdint>

#include "foundation/qv_matrix.h"

// Reads the file into examples (n x d, row i = example i) and two new arrays
// of n matrices that the caller releases with delete[] (null when n is 0).
// Refused files raise ZEP_ERR_MODEL_VERSION; nothing is handed out then.
void ReadExampleSet(const char* path, QV_MATRIX& examples, QV_MATRIX** first, QV_MATRIX** second);
