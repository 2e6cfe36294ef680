#pragma once
// Runs a program as a child process with the given arguments and standard input, and collects
// its standard output, standard error and exit status. The setup can give the child a file
// or nothing as standard input, a file as standard output, or a reader of standard output that
// has gone away, and can leave SIGPIPE ignored as a service manager does. It can also keep the
// writes to standard error apart, to show how a program splits its messages into writes.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ProcessSetup {
  std::string Input;                      // written to standard input through a pipe
  std::optional<std::string> StdinPath;   // standard input opened from this path instead
  bool StdinClosed = false;               // the child starts with no standard input at all
  std::optional<std::string> StdoutPath;  // standard output opened on this path instead of collected
  bool StdoutReaderGone = false;          // the reading end of standard output is closed at once
  bool SigpipeIgnored = false;            // SIGPIPE ignored in the child instead of its default
  // Standard error is a socket that keeps the bounds of each write, so that the writes can be
  // told apart in ProcessResult::StderrWrites.
  bool StderrWritesKept = false;
};

struct ProcessResult {
  std::string Stdout;
  std::string Stderr;
  std::vector<std::string> StderrWrites;  // with StderrWritesKept: each write to standard error
  int Status = -1;                        // the exit status, or 128 plus the signal that ended the process
  std::size_t InputWritten = 0;           // how much of the input the child took before it closed it
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const ProcessSetup& setup);
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input);

// A child process talked to line by line, as a person at a terminal or a program waiting for
// each answer would: write some input, then wait a bounded time for output.
class InteractiveProcess {
 public:
  InteractiveProcess(const std::string& program, const std::vector<std::string>& args);
  ~InteractiveProcess();
  InteractiveProcess(const InteractiveProcess&) = delete;
  InteractiveProcess& operator=(const InteractiveProcess&) = delete;

  void Write(const std::string& text);
  // Standard output up to and including the next line feed, or nothing when none came in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Closes standard input and waits for the exit status.
  int Finish();

 private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
  std::string FPending;
};
