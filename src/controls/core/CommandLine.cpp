/*
 * Joins a program name and arguments into one command line, and splits a line back into its
 * arguments. A quote mark only groups text and cannot be part of an argument, so joining drops it.
 * The counting and indexing functions both split the line anew and treat element 0 as the program.
 */
#include "controls/core/CommandLine.h"

namespace controls {
namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Takes the argument that starts at pos and leaves pos just after it.
std::string TakeArgument(std::string_view text, std::size_t& pos) {
  for (;;) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    // A pair of quotes at the start of an argument counts as a gap: a "" b gives a and b.
    if (pos + 1 < text.size() && text[pos] == '"' && text[pos + 1] == '"') {
      pos += 2;
      continue;
    }
    break;
  }
  std::string argument;
  // At the length limit an unquoted argument ends and its rest begins the next one; inside quotes
  // the excess is read and dropped.
  while (pos < text.size() && !IsSeparator(text[pos]) && argument.size() < MaxArgumentLength) {
    if (text[pos] == '"') {
      ++pos;
      while (pos < text.size() && text[pos] != '"') {
        if (argument.size() < MaxArgumentLength) argument += text[pos];
        ++pos;
      }
      if (pos < text.size()) ++pos;
    } else {
      argument += text[pos];
      ++pos;
    }
  }
  return argument;
}

std::string_view UpToFirstZero(std::string_view commandLine) { return commandLine.substr(0, commandLine.find('\0')); }

}  // namespace

std::string BuildCommandLine(std::string_view program, const std::vector<std::string>& arguments) {
  std::string line;
  for (char c : program)
    if (!IsSeparator(c) && c != '"') line += c;
  if (line.empty()) line = "program";
  for (const std::string& argument : arguments) {
    std::string unquoted;
    bool quote = false;
    for (char c : argument) {
      if (c == '"') continue;
      unquoted += c;
      quote = quote || IsSeparator(c);
    }
    quote = quote || unquoted.empty();
    line += ' ';
    if (quote) line += '"';
    line += unquoted;
    if (quote) line += '"';
  }
  return line;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  const std::string_view text = UpToFirstZero(commandLine);
  std::vector<std::string> arguments;
  std::size_t pos = 0;
  for (;;) {
    std::string argument = TakeArgument(text, pos);
    // Only the end of the text gives an empty argument, because empty pairs were skipped.
    if (argument.empty()) break;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

int ParamCountOf(std::string_view commandLine) {
  const std::size_t count = SplitCommandLine(commandLine).size();
  // The program is not counted: prog a b gives 2.
  return count == 0 ? 0 : static_cast<int>(count - 1);
}

std::string ParamStrOf(std::string_view commandLine, int index) {
  if (index < 1) return {};
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (static_cast<std::size_t>(index) >= arguments.size()) return {};
  return std::move(arguments[static_cast<std::size_t>(index)]);
}

}  // namespace controls
