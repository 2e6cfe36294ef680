#include "Program.h"

#include <unistd.h>

#include <algorithm>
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

namespace {

std::string MessageLineEnd = "\n";

}  // namespace

void SetMessageLineEnd(std::string_view lineEnd) { MessageLineEnd = lineEnd; }

void WriteMessage(std::string_view text) {
  std::string withLineEnds;
  if (MessageLineEnd != "\n") {
    for (char c : text) {
      if (c == '\n') {
        withLineEnds += MessageLineEnd;
      } else {
        withLineEnds += c;
      }
    }
    text = withLineEnds;
  }
  std::cout.flush();
  // A pipe or a terminal takes a message of this size whole; only an interrupted or partial
  // write, which then cannot be helped, sends the rest in a second write.
  while (!text.empty()) {
    // At most 1 GiB per write, which Windows' write (an unsigned int count) takes too.
    const auto written =
        write(STDERR_FILENO, text.data(), static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30)));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ReportError(std::string_view text) { WriteMessage(ErrorLine(text)); }

}  // namespace cli
