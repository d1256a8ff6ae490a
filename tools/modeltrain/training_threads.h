// Whether training work may run on threads of its own.
#pragma once

namespace modeltrain {

// The library's small-block pool is one for the whole process and not safe
// for threads. While it holds no arena (no host has installed its
// allocation hooks, as a tool's process never does) every request goes
// straight to the C runtime's malloc and free, which are; once a job or a
// test program has started the pool, training stays on the calling thread.
bool TrainingThreadsAllowed();

}  // namespace modeltrain
