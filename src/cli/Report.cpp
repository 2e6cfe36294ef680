/*
 * Turns values, server replies and planned changes into the text and the JSON that the program
 * prints. The text reports share two helpers, one that lists the flags a value switches on and one
 * that names bits outside the flag table. The JSON of valid values goes through AddValueMembers,
 * which fixes the order of the members; its callers open the object before it and close it
 * afterwards, except that PlanJson leaves it open. Batch lines go straight into the output buffer,
 * because that path runs once per input line. The only state kept between calls is the prebuilt
 * JSON text of the flag objects, and messages about bad input are returned as strings for the
 * caller to write.
 */
#include "Report.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "FlagNames.h"
#include "Flags.h"
#include "Program.h"
#include "Text.h"
#include "TextQuoting.h"

namespace cli {
namespace {

// {"name":"No Health","bit":0,"value":1} for each flag, written once: a batch of JSON writes
// them again for every line.
const std::array<std::string, flags::FlagCount>& FlagObjects() {
  // The lambda runs on the first call only, and initialization of a local static is safe when
  // several threads arrive at once. The texts follow the order of the flag table, so index i here
  // is index i in FlagBits and FlagLabels.
  static const std::array<std::string, flags::FlagCount> objects = [] {
    std::array<std::string, flags::FlagCount> made;
    for (int i = 0; i < flags::FlagCount; ++i) {
      JsonText json;
      json.BeginObject()
          .Add("name", flags::FlagLabels[i])
          .Add("bit", flags::FlagBits[i])
          .Add("value", std::int32_t{1} << flags::FlagBits[i])
          .EndObject();
      made[i] = json.Text();
    }
    return made;
  }();
  return objects;
}

// Visits only the set bits, lowest first: countr_zero finds the lowest one and `rest & (rest - 1)`
// clears it. For 192 it writes 6, is left with 128, writes 7 and stops at 0, which gives [6,7].
// The unsigned copy lets bit 31 of a negative value be handled like the others.
void AddBitsArray(JsonText& json, std::int32_t value) {
  // The numbers 0 to 31 as text, so that a batch line converts none of them again.
  static constexpr std::string_view Numbers[32] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                                   "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
                                                   "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};
  json.BeginArray();
  for (auto rest = static_cast<std::uint32_t>(value); rest != 0; rest &= rest - 1)
    json.Raw(Numbers[std::countr_zero(rest)]);
  json.EndArray();
}

// Right-aligns a text in a column. The width is compared first because the unsigned subtraction
// would wrap around for a longer text, which is returned uncut instead.
std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(width > text.size() ? width - text.size() : 0, ' ');
  padded += text;
  return padded;
}

}  // namespace

std::vector<int> BitsOf(std::int32_t value) {
  std::vector<int> bits;
  for (int bit = 0; bit < 32; ++bit) {
    // Shifting the unsigned form brings in zeros from the top, so a negative value yields bit 31
    // once and no copies of its sign.
    if ((static_cast<std::uint32_t>(value) >> bit) & 1u) bits.push_back(bit);
  }
  return bits;
}

void WriteFlagsOn(std::ostream& out, std::int32_t value) {
  const flags::FlagMarks marks = flags::DecodeFlags(value);
  bool any = false;
  for (bool mark : marks) any = any || mark;
  if (!any) {
    out << "flags on: none\n";
    return;
  }
  out << "flags on:\n";
  for (int i = 0; i < flags::FlagCount; ++i) {
    if (!marks[i]) continue;
    out << Padded(flags::FormatFlagValue(std::int32_t{1} << flags::FlagBits[i]), 9) << "  bit "
        << Padded(flags::FormatFlagValue(flags::FlagBits[i]), 2) << "  " << flags::FlagLabels[i] << '\n';
  }
}

void WriteBitsLine(std::ostream& out, std::string_view label, std::int32_t bits, std::string_view remark) {
  // Callers pass their bits without testing them first and rely on zero printing nothing.
  if (bits == 0) return;
  const std::vector<int> numbers = BitsOf(bits);
  out << label << ": " << flags::FormatFlagValue(bits) << (numbers.size() > 1 ? " (bits" : " (bit");
  for (std::size_t k = 0; k < numbers.size(); ++k) out << (k == 0 ? " " : ", ") << numbers[k];
  out << (numbers.size() > 1 ? " belong" : " belongs") << " to no flag" << remark << ")\n";
}

void WriteValueReport(std::ostream& out, std::int32_t result, std::int32_t dropped) {
  out << flags::MakeCommandText(result) << '\n';
  WriteFlagsOn(out, result);
  WriteBitsLine(out, "dropped", dropped, "");
}

void WriteServerHeader(std::ostream& out, std::string_view endpoint, const StatusReply& reply) {
  out << "server:  " << endpoint << '\n';
  // A server's name and map are text from outside, shown escaped on lines of their own.
  if (reply.Hostname) out << "name:    " << text::EscapeForTerminal(*reply.Hostname) << '\n';
  if (reply.Map) out << "map:     " << text::EscapeForTerminal(*reply.Map) << '\n';
  out << "dmflags: " << flags::FormatFlagValue(reply.Dmflags) << '\n';
}

void WritePlanReport(std::ostream& out, const Plan& plan) {
  out << flags::MakeCommandText(plan.Result) << '\n';
  WriteFlagsOn(out, plan.Result);
  WriteBitsLine(out, "kept", plan.Kept, "; the server has them");
  WriteBitsLine(out, "dropped", plan.Dropped, "");
}

void WriteFlagList(std::ostream& out) {
  out << "bit      value  name\n";
  for (int i = 0; i < flags::FlagCount; ++i) {
    out << Padded(flags::FormatFlagValue(flags::FlagBits[i]), 3)
        << Padded(flags::FormatFlagValue(std::int32_t{1} << flags::FlagBits[i]), 11) << "  " << flags::FlagLabels[i]
        << '\n';
  }
}

void AppendBatchLine(OutputBuffer& out, std::int32_t result, std::int32_t dropped, bool quiet) {
  out.Append(flags::CommandPrefix);
  out.AppendNumber(result);
  // Quiet lines end right after the number. Otherwise both tabs are written even when no flag is
  // on, so the third column is then empty but still there for a script that splits on tabs.
  if (!quiet) {
    out.Append('\t');
    out.AppendNumber(dropped);
    out.Append('\t');
    const flags::FlagMarks marks = flags::DecodeFlags(result);
    bool first = true;
    for (int i = 0; i < flags::FlagCount; ++i) {
      if (!marks[i]) continue;
      if (!first) out.Append(", ");
      out.Append(flags::FlagLabels[i]);
      first = false;
    }
  }
  out.Append('\n');
}

std::string InvalidValueText(const Outcome& outcome, std::optional<long> line) {
  std::string message;
  if (line) message += "line " + std::to_string(*line) + ": ";
  message += "invalid value " + QuoteForMessage(outcome.Input.value_or(""));
  // A line over the limit is explained by its length and the limit, and Reason is not asked; the
  // dots after the quoted text show that the line went on.
  if (outcome.TooLong) {
    message += "...: too long (" + std::to_string(outcome.InputLength) + " bytes; at most " +
               std::to_string(MaxLineLength) + ")";
  } else {
    message += ": ";
    message += Reason(outcome);
  }
  return message;
}

std::string UnknownFlagMessage(std::string_view name) {
  // ErrorLine already ends its text with a line end, so the list starts on a line of its own. The
  // finished message carries the program name and can be written as it is, without ReportError,
  // which would add the name again.
  std::string message = ErrorLine("unknown flag " + QuoteForMessage(name));
  message += "Valid flag names (any case; blanks, hyphens and underscores alike):\n";
  for (std::string_view label : flags::FlagLabels) {
    message += "  ";
    message += label;
    message += "  (" + ScriptName(label) + ")\n";
  }
  return message;
}

void AddFlagsArray(JsonText& json, std::int32_t value) {
  const std::array<std::string, flags::FlagCount>& objects = FlagObjects();
  json.BeginArray();
  for (int i = 0; i < flags::FlagCount; ++i) {
    // The mask keeps just the lowest bit after the shift, so the sign bits that shifting a
    // negative value brings in do not matter.
    if ((value >> flags::FlagBits[i]) & 1) json.Raw(objects[i]);
  }
  json.EndArray();
}

void AddValueMembers(JsonText& json, std::optional<std::string_view> input, std::int32_t value, std::int32_t result,
                     std::int32_t dropped) {
  json.Add("input", input).Add("valid", true).Add("value", value).Add("result", result);
  // The command as a JSON string, written without the allocation of MakeCommandText: a batch
  // writes one per line.
  char command[48] = "\"";
  // The opening quote sits at index 0, the prefix follows from index 1, and the limit given to
  // to_chars holds back one byte for the closing quote. A 32-bit number takes at most 11
  // characters, so the prefix may be up to 35 bytes long before the buffer must grow. Raw writes
  // the text unescaped, so the prefix must not hold a character that JSON escapes.
  std::memcpy(command + 1, flags::CommandPrefix.data(), flags::CommandPrefix.size());
  char* end = std::to_chars(command + 1 + flags::CommandPrefix.size(), command + sizeof command - 1, result).ptr;
  *end++ = '"';
  json.Key("command").Raw(std::string_view(command, static_cast<std::size_t>(end - command)));
  AddFlagsArray(json.Key("flags"), result);
  json.Add("dropped", dropped);
  AddBitsArray(json.Key("droppedBits"), dropped);
}

void WriteOutcomeJson(JsonText& json, const Outcome& outcome) {
  json.BeginObject();
  if (IsValid(outcome)) {
    AddValueMembers(json, outcome.Input, outcome.Value, outcome.Result, DroppedBits(outcome));
  } else {
    json.Add("input", outcome.Input).Add("valid", false).Add("error", Reason(outcome));
    if (outcome.TooLong) json.Add("inputLength", static_cast<std::int64_t>(outcome.InputLength));
  }
  json.EndObject();
}

void AddServerMembers(JsonText& json, std::string_view endpoint, const StatusReply& reply) {
  json.Add("server", endpoint).Add("hostname", reply.Hostname).Add("map", reply.Map);
}

JsonText QueryJson(std::string_view endpoint, const StatusReply& reply) {
  JsonText json;
  json.BeginObject();
  AddServerMembers(json, endpoint, reply);
  // The input member is the server's own text for the value. Switching no flags leaves the result
  // as the value's known flags, and the mask gives the rest as dropped.
  AddValueMembers(json, reply.DmflagsText, reply.Dmflags, SwitchFlags(reply.Dmflags, {}),
                  reply.Dmflags & ~flags::AllFlagsValue);
  json.EndObject();
  return json;
}

JsonText PlanJson(std::string_view endpoint, const StatusReply& reply, const Plan& plan,
                  const std::optional<std::string>& input) {
  JsonText json;
  json.BeginObject();
  AddServerMembers(json, endpoint, reply);
  // `before` is what the server reported, while the `value` member that follows is the plan's
  // start.
  json.Add("before", reply.Dmflags);
  AddValueMembers(json, input ? std::optional<std::string_view>(*input) : std::nullopt, plan.Start, plan.Result,
                  plan.Dropped);
  json.Add("kept", plan.Kept);
  AddBitsArray(json.Key("keptBits"), plan.Kept);
  return json;
}

}  // namespace cli
