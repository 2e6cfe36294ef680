// The end of the program may not wait for ever on its last steps: work that does not finish
// within the limit ends the process with the exit code it was to have; work that finishes in
// time ends nothing. Each case runs in a child process, which the case may end.

#include "controls/core/ExitDeadline.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct TOutcome {
  int ExitCode = -1;
  std::chrono::milliseconds Took{};
};

// Runs body in a child process and waits for it, at most 10 s, polling; a child still running
// then is killed and reported with exit code -1.
TOutcome InChild(const std::function<int()>& body) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(body());
  TOutcome outcome;
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      outcome.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return outcome;
    }
    std::this_thread::sleep_for(10ms);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return outcome;
}

struct TDeadlineCase {
  const char* Name;
  std::chrono::milliseconds Work;  // how long the work takes; negative: for ever
  int ExitCode;                    // what the child must end with
};

class ExitDeadlineTest : public ::testing::TestWithParam<TDeadlineCase> {};

TEST_P(ExitDeadlineTest, EndsTheProcessOnlyWhenTheWorkIsLate) {
  const TDeadlineCase& c = GetParam();
  const TOutcome outcome = InChild([&] {
    controls::RunOrExitAfter(300ms, 7, [&] {
      if (c.Work < 0ms) {
        for (;;) pause();
      }
      std::this_thread::sleep_for(c.Work);
    });
    return 0;  // the work finished in time and the process goes on
  });
  EXPECT_EQ(outcome.ExitCode, c.ExitCode);
  if (c.ExitCode == 7) {
    EXPECT_GE(outcome.Took, 300ms);
    EXPECT_LT(outcome.Took, 5000ms);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExitDeadlineTest,
                         ::testing::Values(TDeadlineCase{"WorkThatNeverEnds", -1ms, 7},
                                           TDeadlineCase{"WorkLongerThanTheLimit", 3000ms, 7},
                                           TDeadlineCase{"QuickWork", 0ms, 0},
                                           TDeadlineCase{"WorkWellWithinTheLimit", 50ms, 0}),
                         [](const auto& row) { return std::string(row.param.Name); });

// Output written before the deadline is not lost when the process is ended.
TEST(ExitDeadline, FlushesBufferedOutputBeforeEnding) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const TOutcome outcome = InChild([&] {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    std::fputs("written before the end", stdout);  // stays in the buffer: no line end, a pipe
    controls::RunOrExitAfter(100ms, 3, [] {
      for (;;) pause();
    });
    return 0;
  });
  close(pipeEnds[1]);
  char buffer[64] = {};
  const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer - 1);
  close(pipeEnds[0]);
  EXPECT_EQ(outcome.ExitCode, 3);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "written before the end");
}

// An error leaving the work calls the watch off: it reaches the caller, and the process is not
// ended later by a watch that was left running.
TEST(ExitDeadline, AnErrorFromTheWorkReachesTheCallerAndEndsNothing) {
  const TOutcome outcome = InChild([] {
    try {
      controls::RunOrExitAfter(100ms, 7, [] { throw std::runtime_error("late step failed"); });
    } catch (const std::runtime_error&) {
      std::this_thread::sleep_for(300ms);
      return 5;
    }
    return 0;
  });
  EXPECT_EQ(outcome.ExitCode, 5);
}

}  // namespace
