// Variants of a function for wider vector units, chosen when the library is
// loaded (function multiversioning: the loader runs a resolver that asks the
// processor what it has). Only on x86-64 with GCC or Clang, and not under
// ThreadSanitizer, whose runtime is not ready when the loader runs the
// resolver. Where QV_CPU_VARIANTS is 0 a file compiles its plain variant
// alone; QV_PLAIN_VARIANT marks that variant either way.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define QV_CPU_VARIANTS 1
#define QV_PLAIN_VARIANT __attribute__((target("default")))
#else
#define QV_CPU_VARIANTS 0
#define QV_PLAIN_VARIANT
#endif

