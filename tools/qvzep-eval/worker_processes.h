// Items of work run in child processes, a few at a time, each handing its
// result back as bytes; the results are taken in the items' order whatever
// order the children end in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvzep_eval {

// Runs work(i) for i = 0 .. count - 1 in up to `workers` child processes at
// once (forked from this one, so each starts with this process's state);
// a child writes the bytes work(i) gives it into a file in `scratchDir` and
// ends. take(i, bytes) is called in this process in the order of i, as
// soon as item i and those before it have ended. work(i) returns false
// with a message to fail its item. False with a message when an item
// failed, a child could not start or ended without its bytes, or take
// returned false; no more items start then, and the running ones are
// waited for.
bool RunInWorkers(int count, int workers, const std::string& scratchDir,
                  const std::function<bool(int, std::vector<uint8_t>*, std::string*)>& work,
                  const std::function<bool(int, const std::vector<uint8_t>&, std::string*)>& take,
                  std::string* error);

}  // namespace qvzep_eval
