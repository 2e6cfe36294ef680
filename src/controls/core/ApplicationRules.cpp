/*
 * Shapes three short texts: an error message, the program's name from its command line, and a path
 * cut to a maximum length.
 */
#include "controls/core/ApplicationRules.h"

#include <vector>

#include "controls/core/CommandLine.h"

namespace controls {

std::string ErrorBoxText(const std::string& message) {
  std::string text = message;
  // Letters and digits sort after '.', so "Disk full" gains a stop while "Stop!" stays.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string ProgramNameOf(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLine(commandLine);
  return arguments.empty() ? std::string("program") : arguments.front();
}

std::string ProgramPathParam(const std::string& path) { return path.substr(0, MaxProgramPathLength); }

}  // namespace controls
