// Fuzz target of the command-line splitter behind ParamCount and ParamStr. Every input is a whole
// command line. Besides never crashing, the split must hold no double quote in any argument and
// no argument longer than 4096 characters, ParamCount and ParamStr must tell the same story as
// the full split, the split must match a second reading written here as a one-pass state machine
// over the text, and writing the arguments back with BuildCommandLine must split to the same
// arguments again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "controls/core/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

[[noreturn]] void Fail(const char* what, std::string_view line, std::size_t index) {
  std::fprintf(stderr, "cmdline_fuzz: %s (argument %zu)\n  command line (%zu bytes):", what, index, line.size());
  for (unsigned char c : line.substr(0, 512)) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, line.size() > 512 ? " ...\n" : "\n");
  std::abort();
}

void Check(bool ok, const char* what, std::string_view line, std::size_t index = 0) {
  if (!ok) Fail(what, line, index);
}

// The second reading. It walks the text once, character by character, in one of three states,
// instead of taking one argument at a time as the splitter does.
Args SplitByStates(std::string_view line) {
  const std::string_view text = line.substr(0, line.find('\0'));
  enum class State { Between, InArgument, InQuotes };
  State state = State::Between;
  Args arguments;
  std::string current;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const bool separator = static_cast<unsigned char>(c) <= 32;
    switch (state) {
      case State::Between:
        if (separator) {
          ++i;
        } else if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          i += 2;
        } else {
          state = State::InArgument;
        }
        break;
      case State::InArgument:
        // A full argument ends before this character, which then starts the next one.
        if (current.size() == controls::MaxArgumentLength || separator) {
          arguments.push_back(current);
          current.clear();
          state = State::Between;
        } else if (c == '"') {
          state = State::InQuotes;
          ++i;
        } else {
          current += c;
          ++i;
        }
        break;
      case State::InQuotes:
        if (c == '"') {
          state = State::InArgument;
        } else if (current.size() < controls::MaxArgumentLength) {
          current += c;
        }
        ++i;
        break;
    }
  }
  if (!current.empty()) arguments.push_back(current);
  return arguments;
}

void CheckCommandLine(std::string_view line) {
  const Args arguments = controls::SplitCommandLine(line);

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    Check(!arguments[i].empty(), "an argument is never empty", line, i);
    Check(arguments[i].find('"') == std::string::npos, "no argument holds a double quote", line, i);
    Check(arguments[i].find('\0') == std::string::npos, "no argument holds a byte 0", line, i);
    Check(arguments[i].size() <= controls::MaxArgumentLength, "no argument is longer than 4096 characters", line, i);
  }

  Check(arguments == SplitByStates(line), "the split differs from the one-pass reading", line);

  const int count = controls::ParamCountOf(line);
  Check(count == (arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1),
        "ParamCount is the number of arguments after argument 0", line);
  // ParamStr splits afresh on every call, so asking for every argument of a long line would
  // make one input cost the square of its length. The first and the last argument, one past
  // the last, and one in between that the input picks tell enough.
  const int picked = count > 0 ? 1 + static_cast<int>(line.size() % static_cast<std::size_t>(count)) : 1;
  for (const int index : {1, picked, count, count + 1}) {
    if (index < 1) continue;
    const std::string argument = controls::ParamStrOf(line, index);
    if (index <= count) {
      Check(argument == arguments[static_cast<std::size_t>(index)], "ParamStr gives argument i of the split", line,
            static_cast<std::size_t>(index));
    } else {
      Check(argument.empty(), "ParamStr past ParamCount is empty", line, static_cast<std::size_t>(index));
    }
  }

  // Split arguments are exactly those that BuildCommandLine can carry: none is empty, none
  // holds a double quote or a byte 0, none is too long. The program's name is a fixed token.
  if (arguments.empty()) return;
  std::vector<std::string> expected(arguments);
  expected.front() = "program";
  const std::string rebuilt =
      controls::BuildCommandLine("program", std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  Check(controls::SplitCommandLine(rebuilt) == expected, "the rebuilt command line splits to the same arguments", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
