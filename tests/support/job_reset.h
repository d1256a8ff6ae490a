// Puts the process-wide job state back to what a fresh job sees.
#pragma once

namespace qvzep_test {
void ResetJobState();
}
