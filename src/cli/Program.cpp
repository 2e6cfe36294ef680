#include "Program.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace cli {

std::string ErrorLine(std::string_view text) {
  std::string line;
  line.reserve(ProgramName.size() + 2 + text.size() + 1);
  line += ProgramName;
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

void WriteMessage(std::string_view message) {
  std::cout.flush();
  // A pipe or a terminal takes a message of this size whole; only an interrupted or partial
  // write, which then cannot be helped, sends the rest in a second write.
  while (!message.empty()) {
    const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    message.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ReportError(std::string_view text) { WriteMessage(ErrorLine(text)); }

}  // namespace cli
