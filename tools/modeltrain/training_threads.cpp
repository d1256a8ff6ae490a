/*
 * Decides from the small-block pool's current state whether training may use threads.
 */
#include "modeltrain/training_threads.h"

#include "foundation/small_block_pool.h"

namespace modeltrain {

bool TrainingThreadsAllowed() { return !GetSmallBlockPoolStats().hasArena; }

}  // namespace modeltrain
