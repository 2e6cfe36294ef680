#include "ValueModes.h"

#include <cstring>
#include <iostream>

#include "Evaluate.h"
#include "Flags.h"
#include "Program.h"
#include "Report.h"

namespace cli {

int ConvertOne(const Options& options) {
  const Outcome outcome = Evaluate(options.Value, options.Switches);
  const bool valid = IsValid(outcome);
  if (options.Json) {
    JsonText json;
    WriteOutcomeJson(json, outcome);
    std::cout << json.Text() << '\n';
  } else if (valid && options.Quiet) {
    std::cout << flags::MakeCommandText(outcome.Result) << '\n';
  } else if (valid) {
    WriteValueReport(std::cout, outcome.Result, DroppedBits(outcome));
  }
  if (!valid) ReportError(InvalidValueText(outcome));
  return valid ? ExitDone : ExitInvalid;
}

int ConvertStandardInput(const Options& options, int inputFd, OutputBuffer& out) {
  bool anyInvalid = false;
  long lineNumber = 0;
  // JSON lines collect in a text of their own and go to the output in large pieces, which the
  // output buffer writes directly instead of copying them once more.
  constexpr std::size_t JsonPiece = 256 * 1024;
  JsonText json;
  const auto passJson = [&] {
    if (json.Empty()) return;
    out.Append(json.Text());
    json.Clear();
  };
  // Before the reader waits for input, everything answered so far goes out, so a person or a
  // program that writes one value and waits for its answer gets it.
  LineReader reader(inputFd, MaxLineLength, [&] {
    passJson();
    if (out.HasPending()) out.Flush();
  });
  InputLine line;
  LineReader::Result result;
  while ((result = reader.Next(line)) == LineReader::Result::Line) {
    ++lineNumber;
    // Only the line end has been removed; the value rules trim whatever else surrounds a value.
    const Outcome outcome = line.TooLong ? TooLongLine(line.Text, line.Length) : Evaluate(line.Text, options.Switches);
    const bool valid = IsValid(outcome);
    if (options.Json) {
      WriteOutcomeJson(json, outcome);
      json.EndLine();
      if (json.Text().size() >= JsonPiece) passJson();
    } else if (valid) {
      AppendBatchLine(out, outcome.Result, DroppedBits(outcome), options.Quiet);
    } else {
      out.Append('\n');
    }
    if (!valid) {
      anyInvalid = true;
      // The message follows the output line that it belongs to.
      passJson();
      ReportError(InvalidValueText(outcome, lineNumber));
    }
    if (out.Failed()) return ExitWriteError;
  }
  passJson();
  if (result == LineReader::Result::Error) {
    ReportError(std::string("read error: ") + std::strerror(reader.Error()));
    return ExitReadError;
  }
  return anyInvalid ? ExitInvalid : ExitDone;
}

int ListFlags(bool json) {
  if (json) {
    // Every flag of the table, in its order.
    JsonText list;
    AddFlagsArray(list, flags::AllFlagsValue);
    std::cout << list.Text() << '\n';
  } else {
    WriteFlagList(std::cout);
  }
  return ExitDone;
}

}  // namespace cli
