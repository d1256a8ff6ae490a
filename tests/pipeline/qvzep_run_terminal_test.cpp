// qvzep-run on a terminal (a pseudo-terminal): the progress bar of the
// sample job fills step by step and ends "done" with result 0; Ctrl-C
// (SIGINT) while the bar moves stops the job with result 19, which is also
// the program's exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include "sample_job.h"
#include "support/build_paths.h"

namespace {

#if defined(QVZEP_RUN_PATH)
constexpr bool kHaveProgram = true;
#define QVZEP_RUN_PROGRAM QVZEP_RUN_PATH
#else
constexpr bool kHaveProgram = false;
#define QVZEP_RUN_PROGRAM ""
#endif

struct Finished {
  bool started = false;  // false: no pseudo-terminal could be had
  std::string output;    // all the terminal showed
  int status = -1;       // exit status, -1 when not exited normally
};

// Runs the sample job on a pseudo-terminal. interruptAfterSteps > 0 sends
// SIGINT once the bar shows that many steps. Every wait is bounded (two
// minutes in all); a program still running then is killed.
Finished RunOnTerminal(int interruptAfterSteps, const std::string& out) {
  Finished f;
  const std::string source = qvzep_test::SourceDirPath();
  const std::string photo = source + "/samples/grace_hopper.jpg";
  const std::string points = source + "/samples/grace_hopper.front-points";
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return f;
  f.started = true;
  if (pid == 0) {
    execl(QVZEP_RUN_PROGRAM, "qvzep-run", "--front", photo.c_str(), "--front-points",
          points.c_str(), "--data", qvzep_test::kSampleDataDir, "--out", out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool interrupted = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program ended (EIO on the closed terminal)
    f.output.append(buffer, static_cast<size_t>(n));
    if (interruptAfterSteps > 0 && !interrupted &&
        f.output.find(" " + std::to_string(interruptAfterSteps) + " steps") != std::string::npos) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return f;
}

// The fills of the bar, in the order drawn ("[###....] working").
std::set<size_t> BarFills(const std::string& output) {
  std::set<size_t> fills;
  for (size_t at = output.find('['); at != std::string::npos; at = output.find('[', at + 1)) {
    const size_t end = output.find(']', at);
    if (end == std::string::npos) break;
    const std::string bar = output.substr(at + 1, end - at - 1);
    if (bar.find_first_not_of("#.") == std::string::npos) fills.insert(bar.find('.'));
  }
  return fills;
}

class QvzepRunTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveProgram || !qvzep_test::kHaveSampleData) {
      GTEST_SKIP() << "qvzep-run or the sample data set is not built";
    }
    out_ = ::testing::TempDir() + "qvzep_run_terminal.qvh";
    std::remove(out_.c_str());
  }
  std::string out_;
};

TEST_F(QvzepRunTerminal, TheBarFillsAndEndsDone) {
#if defined(QVZEP_EMULATED_JOBS)
  GTEST_SKIP() << "a whole job takes half a minute in a 32-bit build under the emulator";
#endif
  const Finished f = RunOnTerminal(0, out_);
  if (!f.started) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(f.status, 0) << f.output;
  EXPECT_NE(f.output.find("] done"), std::string::npos) << f.output;
  EXPECT_NE(f.output.find("result 0 ZEP_RESULT_OK"), std::string::npos) << f.output;
  // The bar is redrawn at every step: it passes through many fills on its
  // way from empty to full.
  const std::set<size_t> fills = BarFills(f.output);
  EXPECT_GE(fills.size(), 10u) << f.output;
  EXPECT_EQ(fills.count(std::string::npos), 1u) << "never full";
}

TEST_F(QvzepRunTerminal, CtrlCEndsTheJobWithResult19) {
  const Finished f = RunOnTerminal(5, out_);
  if (!f.started) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(f.status, 19) << f.output;
  EXPECT_NE(f.output.find("] failed"), std::string::npos) << f.output;
  EXPECT_NE(f.output.find("result 19 ZEP_RESULT_INTERRUPTED"), std::string::npos) << f.output;
  EXPECT_NE(access(out_.c_str(), F_OK), 0) << "an interrupted job wrote its head file";
}

}  // namespace
