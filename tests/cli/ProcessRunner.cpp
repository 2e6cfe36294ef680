/*
 * Starts child programs with posix_spawn and talks to them over pipes, either in one go or line by
 * line. RunProcess wires the descriptors, starts the child through Spawn, then feeds the input and
 * drains both outputs in one poll loop, and reaps the child only once both outputs have ended.
 * InteractiveProcess keeps its pipes open between calls, so a caller alternates Write and ReadLine
 * and ends with Finish; the destructor kills a child that was not finished. Failed system calls
 * that go through Check surface as std::runtime_error.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// The message comes from errno, so nothing that changes errno may run between the failing call and
// this one.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Spawns the program; file actions and attributes are the caller's, the argument list is built here.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, posix_spawn_file_actions_t* actions,
            bool sigpipeIgnored) {
  // The child may exit before it has read all its input; a write then must fail, not kill us.
  signal(SIGPIPE, SIG_IGN);

  // An ignored signal stays ignored across exec, so the child gets SIGPIPE's default back
  // unless the case asks for it ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With SIGPIPE ignored for the child this set stays empty: the flag then resets nothing and the
  // child inherits the SIG_IGN set above.
  sigset_t defaults;
  sigemptyset(&defaults);
  if (!sigpipeIgnored) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    // posix_spawn returns its error number instead of setting errno, which is where Check looks.
    errno = spawned;
    Check(false, "posix_spawn");
  }
  return pid;
}

// Reaps the child, so call it once per pid. A child ended by SIGKILL gives 128 + 9 = 137, the same
// as a plain exit with 137.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) Check(errno == EINTR, "waitpid");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  ProcessSetup setup;
  setup.Input = input;
  return RunProcess(program, args, setup);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const ProcessSetup& setup) {
  int in[2], out[2], err[2];
  // Close-on-exec leaves the child only the copies that dup2 makes at 0, 1 and 2. If it also
  // inherited in[1], it would never see the end of its own input.
  Check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0, "pipe");
  // A sequenced-packet socket hands each write over as one record, where a pipe would join them.
  if (setup.StderrWritesKept) {
    Check(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, err) == 0, "socketpair");
  } else {
    Check(pipe2(err, O_CLOEXEC) == 0, "pipe");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.StdinClosed) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else if (setup.StdinPath) {
    posix_spawn_file_actions_addopen(&actions, 0, setup.StdinPath->c_str(), O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  }
  if (setup.StdoutPath) {
    // Opened without O_CREAT or O_TRUNC, so the path must already exist.
    posix_spawn_file_actions_addopen(&actions, 1, setup.StdoutPath->c_str(), O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  pid_t pid = -1;
  try {
    pid = Spawn(program, args, &actions, setup.SigpipeIgnored);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must go from this process too: while out[1] or err[1] is open here, the reads
  // below never return 0 and the loop would not end.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  ProcessResult result;
  const std::string& input = setup.Input;
  std::size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // POLLOUT promises only some room. A blocking write of a long input could stall here while the
    // child is stalled on a full output pipe that nobody reads.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  bool outOpen = !setup.StdoutPath && !setup.StdoutReaderGone;
  if (!outOpen) close(out[0]);
  bool errOpen = true;
  char buffer[65536];
  // Ends when both outputs are closed, not when the child exits, so a grandchild that holds one of
  // them keeps the loop going.
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    // poll skips negative descriptors and leaves their revents 0, which also covers inFd once it
    // is -1.
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      Check(false, "poll");
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // The child closed its standard input: the rest of the input is not taken.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    for (int k = 0; k < 2; ++k) {
      // A hang-up can arrive with data still queued, so it is read like ordinary input until read
      // returns 0.
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        (k == 0 ? result.Stdout : result.Stderr).append(buffer, static_cast<std::size_t>(n));
        if (k == 1 && setup.StderrWritesKept) result.StderrWrites.emplace_back(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (k == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  // Still open if the outputs ended before all input was written. It must be closed before the
  // wait, or a child reading to the end of its input would never exit.
  if (inFd >= 0) close(inFd);
  if (!setup.StdoutPath && !setup.StdoutReaderGone) close(out[0]);
  close(err[0]);
  // Counts bytes the pipe accepted, which can be more than the child actually read.
  result.InputWritten = written;
  result.Status = WaitForExit(pid);
  return result;
}

// Standard error is not redirected: the child shares this process's.
InteractiveProcess::InteractiveProcess(const std::string& program, const std::vector<std::string>& args) {
  int in[2], out[2];
  Check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  try {
    FPid = Spawn(program, args, &actions, false);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  FIn = in[1];
  FOut = out[0];
}

InteractiveProcess::~InteractiveProcess() {
  if (FIn >= 0) close(FIn);
  if (FOut >= 0) close(FOut);
  if (FPid > 0) {
    // Closing its input need not end the child, so it is killed before the wait. After Finish,
    // FPid is -1 and this is skipped.
    kill(FPid, SIGKILL);
    WaitForExit(FPid);
  }
}

void InteractiveProcess::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(FIn, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Spawn has SIGPIPE ignored, so writing to a child that has gone throws here instead of ending
    // this process.
    Check(n > 0, "write");
    done += static_cast<std::size_t>(n);
  }
}

// Bytes after the line feed wait in FPending: if one read brings "a\nb\nc", two calls return "a\n"
// and "b\n", and "c" stays until its line feed comes. The deadline is fixed at entry, so partial
// reads do not extend it.
std::optional<std::string> InteractiveProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = FPending.find('\n'); end != std::string::npos) {
      std::string line = FPending.substr(0, end + 1);
      FPending.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{FOut, POLLIN, 0};
    const int n = poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    Check(n >= 0, "poll");
    if (n == 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(FOut, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End of output looks the same to the caller as a timeout; an unfinished last line stays in
    // FPending.
    if (got <= 0) return std::nullopt;
    FPending.append(buffer, static_cast<std::size_t>(got));
  }
}

// FOut stays open, so ReadLine can still fetch what the child left in the pipe.
int InteractiveProcess::Finish() {
  close(FIn);
  FIn = -1;
  const int status = WaitForExit(FPid);
  FPid = -1;
  return status;
}
