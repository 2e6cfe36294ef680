#pragma once
// What a value and a list of switches make: the one place where dmflags decodes a value into
// its flags, switches flags by name and encodes the result, for a typed value, a line of
// standard input and the change that --apply plans for a server. Nothing here reads options or
// writes output.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Flags.h"

namespace cli {

// --on NAME or --off NAME: the flag's index in the flag model's table and its new mark.
struct FlagSwitch {
  int Flag;
  bool On;
};

// The flags of `start` after the switches, in the order given, as a toggle in the window
// would leave them; bits of `start` that belong to no flag are gone.
std::int32_t SwitchFlags(std::int32_t start, const std::vector<FlagSwitch>& switches);

// What became of one value: either a result or the reason it was refused.
struct Outcome {
  // The value as given; nothing when only switches were given.
  std::optional<std::string_view> Input;
  // A line of standard input that is too long: Input holds only its start.
  bool TooLong = false;
  std::uint64_t InputLength = 0;
  flags::FlagValueProblem Problem = flags::FlagValueProblem::None;
  std::int32_t Value = 0;
  std::int32_t Result = 0;
};

// Reads the value by the value rules (0 without one) and applies the switches.
Outcome Evaluate(std::optional<std::string_view> input, const std::vector<FlagSwitch>& switches);

// A line that is too long to be read as a value: refused, with only its start kept.
Outcome TooLongLine(std::string_view start, std::uint64_t length);

bool IsValid(const Outcome& outcome);
// "too long" or the value rules' reason; empty for a valid outcome.
std::string_view Reason(const Outcome& outcome);
// The bits of the value that belong to no flag, which the result has lost.
std::int32_t DroppedBits(const Outcome& outcome);

// The value that --apply sends: the flags of the start value (the user's VALUE, or else what the
// server holds) after the switches, and the server's own bits outside the flag table, which
// nobody asked to change, unless dropUnknown drops them.
struct Plan {
  std::int32_t Start = 0;
  std::int32_t Result = 0;
  std::int32_t Kept = 0;     // bits outside the flag table that the result keeps
  std::int32_t Dropped = 0;  // bits outside the flag table, of the start or of the server, that it loses
};

Plan MakePlan(std::int32_t current, std::optional<std::int32_t> typed, const std::vector<FlagSwitch>& switches,
              bool dropUnknown);

}  // namespace cli
