#pragma once
// What dmflags prints about a value, as text and as JSON: for a typed value or a line of
// standard input, for a server's value (--query) and for the change that --apply plans. Each
// report is built here once, so that a server's report keeps the shape of a typed value's, and
// JSON members and messages are written in one place. Nothing here decides anything; the
// results come from Evaluate.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "BatchIo.h"
#include "Evaluate.h"
#include "JsonText.h"
#include "StatusReply.h"

namespace cli {

// The longest line of standard input that is read as a value. No value needs more than eleven
// characters, so this leaves room for any blanks and leading zeros that a script may produce,
// and a longer line is refused without being kept, whatever its length.
inline constexpr std::size_t MaxLineLength = 4096;

// The numbers of the bits set in a value, lowest first.
std::vector<int> BitsOf(std::int32_t value);

// Text.

// "flags on: none", or "flags on:" and one line per flag of the value: its value, its bit
// number and its label. Bits outside the flag table are not listed.
void WriteFlagsOn(std::ostream& out, std::int32_t value);

// "LABEL: N (bits 6, 7 belong to no flag)" for nonzero bits, with `remark` added inside the
// brackets after the bit list; nothing for zero.
void WriteBitsLine(std::ostream& out, std::string_view label, std::int32_t bits, std::string_view remark);

// The report of a value: the command, the flags it switches on and the bits it dropped.
void WriteValueReport(std::ostream& out, std::int32_t result, std::int32_t dropped);

// The lines that head a server's report: its address, name and map, and its value.
void WriteServerHeader(std::ostream& out, std::string_view endpoint, const StatusReply& reply);

// The report of what --apply sends: the command, its flags, and the server's bits outside the
// flag table that it keeps and that it drops.
void WritePlanReport(std::ostream& out, const Plan& plan);

// The twelve flags with their bit numbers and values, as --list prints them.
void WriteFlagList(std::ostream& out);

// One result line of batch mode: the command, and unless quiet, the dropped bits and the names
// of the flags, separated by tabs. It runs once per input line, so it appends to the output
// buffer directly, without the stream layer and without any allocation.
void AppendBatchLine(OutputBuffer& out, std::int32_t result, std::int32_t dropped, bool quiet);

// "invalid value 'TEXT': REASON", with "line N: " before it for a line of standard input.
std::string InvalidValueText(const Outcome& outcome, std::optional<long> line = std::nullopt);

// A message that names an unknown flag and lists the valid names.
std::string UnknownFlagMessage(std::string_view name);

// JSON.

// The members of a value's object, in their order: input (null without one), valid, value,
// result, command, flags, dropped and droppedBits.
void AddValueMembers(JsonText& json, std::optional<std::string_view> input, std::int32_t value, std::int32_t result,
                     std::int32_t dropped);

// The object of one value, valid or refused; a refused one has input, valid and error, and
// for a line that is too long inputLength.
void WriteOutcomeJson(JsonText& json, const Outcome& outcome);

// The members that name a server: server (the address that answered), hostname and map.
void AddServerMembers(JsonText& json, std::string_view endpoint, const StatusReply& reply);

// The whole object of a server's value.
JsonText QueryJson(std::string_view endpoint, const StatusReply& reply);

// The object of what --apply sends, left open for the members that tell what became of it:
// the server's members, before, the value's members for the result, kept and keptBits.
JsonText PlanJson(std::string_view endpoint, const StatusReply& reply, const Plan& plan,
                  const std::optional<std::string>& input);

// The array of the flags a value switches on: one object with name, bit and value per flag.
void AddFlagsArray(JsonText& json, std::int32_t value);

}  // namespace cli
