// The shared library as a host sees it: loaded at run time, its eleven
// functions looked up by name. Its job state is its own, apart from the
// static library that the rest of the test program links.
#pragma once

#include "qvzep.h"

namespace qvzep_test {

struct SharedQvzep {
  decltype(&QVZEP_GetCaps) GetCaps;
  decltype(&QVZEP_InitUserPrefs) InitUserPrefs;
  decltype(&QVZEP_InitPhotos) InitPhotos;
  decltype(&QVZEP_Init) Init;
  decltype(&QVZEP) Run;
  decltype(&QVZEP_Interrupt) Interrupt;
  decltype(&QVZEP_Free) Free;
  decltype(&QVZEP_Release) Release;
  decltype(&QVZEP_InitExtra) InitExtra;
  decltype(&QVZEP_with_kob) RunKob;
  decltype(&QVZEP_LiveUpdate) LiveUpdate;
};

// The library, loaded on the first call (which fails the test program when
// the library or one of its functions cannot be found).
const SharedQvzep& SharedLibrary();

}  // namespace qvzep_test
