// Objects that the controllers make for one stage: allocated from the pool
// (or the host's allocator) and released on every way out of the stage.
#pragma once

#include <memory>

#include "foundation/error_model.h"

// A new T, owned by the returned pointer; ZEP_ERR_NO_MEMORY when it cannot
// be allocated.
template <typename T>
std::unique_ptr<T> NewStageObject() {
  T* object = new T();  // pool operator new: null when memory runs out
  if (object == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  return std::unique_ptr<T>(object);
}
