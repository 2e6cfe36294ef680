#include "RconPassword.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cli {
namespace {

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Closes the descriptor on every way out of ReadPasswordFile.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : Fd(fd) {}
  ~FileDescriptor() {
    if (Fd >= 0) close(Fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  const int Fd;
};

PasswordResult Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

std::optional<std::string> CheckPassword(std::string_view password) {
  if (password.empty()) return "it is empty";
  if (password.size() > MaxPasswordLength) {
    return "it is longer than " + std::to_string(MaxPasswordLength) + " bytes";
  }
  for (char c : password) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') return "it holds a blank, which would end it early on the server";
    if (byte == '"' || byte == '\'') return "it holds a quote, which the server would read as quoting";
    if (byte == ';') return "it holds a semicolon, which would start another command on the server";
    if (byte == '\n' || byte == '\r') return "it holds a line end, which would start another command on the server";
    if (byte < 32 || byte == 127) return "it holds a control character";
  }
  return std::nullopt;
}

PasswordResult ReadPasswordFile(const std::string& path) {
  // O_NONBLOCK keeps a named pipe from hanging the open; the regular-file check refuses it.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Fd < 0) return Refused(std::string("cannot open it: ") + strerror(errno));
  // The checks look at the file that was opened, so it cannot be swapped between check and read.
  struct stat status {};
  if (fstat(file.Fd, &status) != 0) return Refused(std::string("cannot read it: ") + strerror(errno));
  if (!S_ISREG(status.st_mode)) return Refused("it is not a regular file");
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Refused("its group or others have access to it (mode " + Octal(status.st_mode) +
                   "); make it private with chmod 600");
  }

  // One password line and its line end at most; a longer first line is refused unread.
  std::string content(MaxPasswordLength + 2, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t n = read(file.Fd, content.data() + filled, content.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      WipeSecret(content);
      return Refused(std::string("cannot read it: ") + strerror(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (std::string_view(content.data(), filled).find('\n') != std::string_view::npos) break;
  }
  std::string_view line(content.data(), filled);
  const std::size_t lineEnd = line.find('\n');
  if (lineEnd == std::string_view::npos && filled == content.size()) {
    WipeSecret(content);
    return Refused("its first line is longer than " + std::to_string(MaxPasswordLength) + " bytes");
  }
  line = line.substr(0, lineEnd);
  // A file written on another system may end its line with a carriage return as well.
  if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (const std::optional<std::string> problem = CheckPassword(line)) {
    WipeSecret(content);
    return Refused("the password in it cannot be used: " + *problem);
  }
  PasswordResult result{std::string(line), {}};
  WipeSecret(content);
  return result;
}

PasswordResult PasswordFromEnvironment(const char* value) {
  if (value == nullptr) return Refused("it is not set");
  if (const std::optional<std::string> problem = CheckPassword(value)) {
    return Refused("the password in it cannot be used: " + *problem);
  }
  return {std::string(value), {}};
}

void WipeSecret(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace cli
