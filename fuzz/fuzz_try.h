// Runs one load or computation of a harness, the library's error state
// cleared first; the errors it raises are the expected outcome of most
// inputs and end the step.
#pragma once

#include "foundation/error_model.h"
#include "foundation/zep_exception.h"

template <typename Step>
void FuzzTry(Step step) {
  ClearErrorState();
  try {
    step();
  } catch (CoreException) {
  } catch (const ZEPException&) {
  }
}
