#include "worker_processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "synthhead/image_io.h"

namespace qvzep_eval {

namespace {

std::string ResultPath(const std::string& scratchDir, int item) {
  return scratchDir + "/.worker-" + std::to_string(getpid()) + "-" + std::to_string(item);
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// In the child: the item's bytes into its file, or its message with the
// exit status telling which. Never returns.
[[noreturn]] void RunChild(int item, const std::string& path,
                           const std::function<bool(int, std::vector<uint8_t>*, std::string*)>& work) {
  std::vector<uint8_t> bytes;
  std::string message;
  const bool done = work(item, &bytes, &message);
  if (!done) bytes.assign(message.begin(), message.end());
  std::string writeError;
  if (!synth::WriteFileBytes(path, bytes, &writeError)) {
    std::fprintf(stderr, "qvzep-eval: %s\n", writeError.c_str());
    std::fflush(stderr);
    _exit(3);
  }
  // _exit: the parent's buffers and exit handlers are the parent's.
  _exit(done ? 0 : 1);
}

}  // namespace

bool RunInWorkers(int count, int workers, const std::string& scratchDir,
                  const std::function<bool(int, std::vector<uint8_t>*, std::string*)>& work,
                  const std::function<bool(int, const std::vector<uint8_t>&, std::string*)>& take,
                  std::string* error) {
  if (workers < 1) workers = 1;
  std::map<pid_t, int> running;  // child -> item
  std::map<int, int> ended;      // item -> exit status, not yet taken
  int next = 0;                  // the next item to start
  int taken = 0;                 // items taken so far
  bool failed = false;
  std::fflush(nullptr);  // nothing buffered here may be written twice
  while (taken < count && (!failed || !running.empty())) {
    while (!failed && next < count && static_cast<int>(running.size()) < workers) {
      const std::string path = ResultPath(scratchDir, next);  // named by this process
      const pid_t child = fork();
      if (child < 0) {
        *error = "cannot start a worker process";
        failed = true;
        break;
      }
      if (child == 0) RunChild(next, path, work);
      running[child] = next++;
    }
    if (running.empty()) break;
    int status = 0;
    const pid_t child = waitpid(-1, &status, 0);
    if (child < 0) {
      if (errno == EINTR) continue;
      *error = "lost the worker processes";
      return false;
    }
    const auto found = running.find(child);
    if (found == running.end()) continue;
    const int item = found->second;
    running.erase(found);
    ended[item] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Take the items that have ended in order.
    while (!failed && ended.count(taken) != 0) {
      const int code = ended[taken];
      ended.erase(taken);
      const std::string path = ResultPath(scratchDir, taken);
      std::vector<uint8_t> bytes;
      const bool read = (code == 0 || code == 1) && ReadWhole(path, &bytes);
      std::remove(path.c_str());
      if (!read) {
        *error = "item " + std::to_string(taken) + ": its worker ended with " +
                 std::to_string(code) + " and no result";
        failed = true;
      } else if (code == 1) {
        *error = std::string(bytes.begin(), bytes.end());
        failed = true;
      } else if (!take(taken, bytes, error)) {
        failed = true;
      } else {
        ++taken;
      }
    }
  }
  // Files of items ended but never taken.
  for (const auto& item : ended) std::remove(ResultPath(scratchDir, item.first).c_str());
  return !failed && taken == count;
}

}  // namespace qvzep_eval
