#pragma once
// The pieces of a value report that every mode of dmflags prints alike: the list of flags a
// value switches on, the line that names bits belonging to no flag, and the JSON for the flags.
// Keeping them in one place keeps a server's report in the same shape as a typed value's.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

using Json = nlohmann::ordered_json;

// "flags on: none", or "flags on:" and one line per flag of the value: its value, its bit
// number and its label. Bits outside the flag table are not listed.
void WriteFlagsOn(std::ostream& out, std::int32_t value);

// "LABEL: N (bits 6, 7 belong to no flag)" for nonzero bits, with `remark` added inside the
// brackets after the bit list; nothing for zero.
void WriteBitsLine(std::ostream& out, std::string_view label, std::int32_t bits, std::string_view remark);

// The numbers of the bits set in a value, lowest first.
std::vector<int> BitsOf(std::int32_t value);

// One object per flag the value switches on: name, bit and value.
Json FlagsJson(std::int32_t value);

// One line of JSON; bytes that are not valid UTF-8 become U+FFFD instead of failing.
std::string DumpJson(const Json& json);

}  // namespace cli
