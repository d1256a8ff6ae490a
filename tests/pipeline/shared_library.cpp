/*
 * Loads the library once and hands out a table of its functions; a failed load or lookup prints
 * the reason and aborts the process.
 */
#include "shared_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "support/build_paths.h"

namespace qvzep_test {

namespace {

// The pointer type is deduced from the field passed in; dlsym knows only the name, so name and
// field must be paired correctly.
template <typename Function>
void Find(void* handle, const char* name, Function& function) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "%s not found in %s\n", name, QVZEP_SHARED_LIBRARY);
    std::abort();
  }
  function = reinterpret_cast<Function>(symbol);
}

SharedQvzep Load() {
  // Kept loaded until the process ends.
  void* handle = dlopen(QVZEP_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", QVZEP_SHARED_LIBRARY, dlerror());
    std::abort();
  }
  SharedQvzep q;
  Find(handle, "QVZEP_GetCaps", q.GetCaps);
  Find(handle, "QVZEP_InitUserPrefs", q.InitUserPrefs);
  Find(handle, "QVZEP_InitPhotos", q.InitPhotos);
  Find(handle, "QVZEP_Init", q.Init);
  Find(handle, "QVZEP", q.Run);
  Find(handle, "QVZEP_Interrupt", q.Interrupt);
  Find(handle, "QVZEP_Free", q.Free);
  Find(handle, "QVZEP_Release", q.Release);
  Find(handle, "QVZEP_InitExtra", q.InitExtra);
  Find(handle, "QVZEP_with_kob", q.RunKob);
  Find(handle, "QVZEP_LiveUpdate", q.LiveUpdate);
  return q;
}

}  // namespace

// The static is initialised once, even when several threads make the first call, and every caller
// shares that table.
const SharedQvzep& SharedLibrary() {
  static const SharedQvzep library = Load();
  return library;
}

}  // namespace qvzep_test
