#pragma once
// Finding a flag by the name a user types. Names are the twelve labels of the flag model,
// matched without regard to ASCII case, with blanks, hyphens and underscores alike, blanks
// around the name dropped and a run of them counted as one, so that "No Armor", "no-armor",
// "NO_ARMOR", " no  armor " and "no - armor" all name the same flag.

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The index of the flag in the flag model's table, or nothing when no label matches.
std::optional<int> FindFlag(std::string_view name);

// The label written in lower case with hyphens, the form a script would type: "no-armor".
std::string ScriptName(std::string_view label);

}  // namespace cli
