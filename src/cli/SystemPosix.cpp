/*
 * Gives the server modes their random bytes and carries a secret from a file or the environment
 * into a string that the caller owns and can wipe afterwards. The functions share no state, but
 * dump protection covers a secret only from the moment it is turned on, so it belongs before the
 * first read of one. Failures come back as false or as a reason to put in a message.
 */
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "System.h"

namespace cli::sys {
namespace {

// Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes "0644".
// The mask leaves at most four digits, so the text fits.
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Closes the descriptor on every way out of ReadPrivateFile.
class FileDescriptor {
 public:
  // Takes the result of open as it is; a negative one is kept, and the destructor then closes
  // nothing.
  explicit FileDescriptor(int fd) : Fd(fd) {}
  ~FileDescriptor() {
    if (Fd >= 0) close(Fd);
  }
  // A copy would close the same number twice, and by then it could belong to another open file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  const int Fd;
};

}  // namespace

// A short result is continued where it stopped, and an interrupted call uses up a round. On false
// the buffer may be partly filled, so none of it should be used.
bool RandomBytes(unsigned char* data, std::size_t size) {
  std::size_t filled = 0;
  // A bounded number of calls: getrandom gives at least 256 bytes per call once the pool is ready.
  for (int round = 0; round < 16 && filled < size; ++round) {
    const ssize_t n = getrandom(data + filled, size - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    filled += static_cast<std::size_t>(n);
  }
  return filled == size;
}

std::optional<std::string> KeepOutOfCoreDumps() {
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
    return std::string("cannot make the process non-dumpable: ") + strerror(errno);
  // The hard limit goes to 0 with the soft one, so an unprivileged process cannot raise it again.
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) return std::string("cannot turn off core files: ") + strerror(errno);
  return std::nullopt;
}

void WipeMemory(void* data, std::size_t size) { explicit_bzero(data, size); }

// The size of `buffer`, not its capacity, bounds the read, so the caller sizes it first. After a
// failed read `filled` still counts the bytes that had arrived, which need wiping too.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& buffer, std::size_t& filled) {
  filled = 0;
  // O_NOFOLLOW refuses a symbolic link as the last part of the path; O_NONBLOCK keeps a named
  // pipe from hanging the open, and the regular-file check then refuses it.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (file.Fd < 0 && errno == ELOOP) return "it is a symbolic link; give the path of the file itself";
  if (file.Fd < 0) return std::string("cannot open it: ") + strerror(errno);
  struct stat status {};
  if (fstat(file.Fd, &status) != 0) return std::string("cannot read it: ") + strerror(errno);
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  const uid_t user = geteuid();
  if (status.st_uid != user) {
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ", not " + std::to_string(user) +
           "); only a file of the user who runs dmflags is taken";
  }
  // Mode 0640 leaves 040 under this mask and is refused; 0600 and 0400 leave 0 and pass.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return "its group or others have access to it (mode " + Octal(status.st_mode) + "); make it private with chmod 600";
  }
  while (filled < buffer.size()) {
    const ssize_t n = read(file.Fd, buffer.data() + filled, buffer.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot read it: ") + strerror(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    // One read can bring bytes beyond the line feed, and `filled` counts them, so the caller has
    // to cut the line.
    if (std::string_view(buffer.data(), filled).find('\n') != std::string_view::npos) break;
  }
  return std::nullopt;
}

bool ReadEnvironment(const char* name, std::string& value, std::size_t room) {
  value.clear();
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  const std::string_view found(text);
  // Reserving first lets the value be written once into its final memory; growing later would
  // leave an unwiped copy behind. A variable that is set but empty gives true and an empty value.
  value.reserve(std::max(room, found.size()));
  value.assign(found);
  return true;
}

bool InputWaiting(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

void WaitUntilReady(int fd, bool forWriting) {
  pollfd ready{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  // Only an interruption by a signal repeats the wait, which has no time limit; any other poll
  // error ends it without telling the caller.
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace cli::sys
