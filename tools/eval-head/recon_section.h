// The reconstruction section of eval-head's tables.
#pragma once

namespace recon_eval {

// Per person and noise level, averaged over the camera poses: the RMS
// error of each point group, of the triangulated and of all reconstructed
// points (per cent of the "FT"-"FB" height), the camera errors, and the
// invariants' largest offsets; then the front-only jobs (x/y only).
void PrintReconstructionTable();

}  // namespace recon_eval
