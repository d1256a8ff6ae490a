#include "api/library_readiness.h"

namespace {

// Alive from static initialisation on; its
// destructor runs with the other static destructors at process exit.
class StaticsSentinel {
 public:
  StaticsSentinel() = default;
  ~StaticsSentinel() { alive_ = false; }
  bool Alive() const { return alive_; }

 private:
  bool alive_ = true;
};

StaticsSentinel sentinel;

}  // namespace

bool LibraryStaticsAlive() { return sentinel.Alive(); }
