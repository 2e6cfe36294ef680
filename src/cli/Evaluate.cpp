/*
 * Computes results by decoding a value into marks, setting the switched ones and encoding them
 * again. Evaluate and MakePlan share SwitchFlags for this, so both switch alike. No state is kept
 * between calls.
 */
#include "Evaluate.h"

namespace cli {

std::int32_t SwitchFlags(std::int32_t start, const std::vector<FlagSwitch>& switches) {
  flags::FlagMarks marks = flags::DecodeFlags(start);
  // A later switch for the same flag overwrites an earlier one.
  for (const FlagSwitch& s : switches) marks[s.Flag] = s.On;
  return flags::EncodeFlags(marks);
}

Outcome Evaluate(std::optional<std::string_view> input, const std::vector<FlagSwitch>& switches) {
  Outcome outcome;
  // Only a view is stored, so the caller's text must outlive the outcome.
  outcome.Input = input;
  if (input) {
    // The reason is looked up only for a refused value: batch mode reads most lines once.
    outcome.Value = flags::ParseFlagValue(*input);
    // A negative value marks a refusal; resetting it to 0 leaves DroppedBits nothing to report.
    if (outcome.Value < 0) {
      outcome.Problem = flags::ExplainFlagValue(*input);
      outcome.Value = 0;
      return outcome;
    }
  }
  outcome.Result = SwitchFlags(outcome.Value, switches);
  return outcome;
}

Outcome TooLongLine(std::string_view start, std::uint64_t length) {
  Outcome outcome;
  outcome.Input = start;
  outcome.TooLong = true;
  outcome.InputLength = length;
  return outcome;
}

bool IsValid(const Outcome& outcome) { return !outcome.TooLong && outcome.Problem == flags::FlagValueProblem::None; }

std::string_view Reason(const Outcome& outcome) {
  return outcome.TooLong ? "too long" : flags::DescribeProblem(outcome.Problem);
}

std::int32_t DroppedBits(const Outcome& outcome) { return outcome.Value & ~flags::AllFlagsValue; }

Plan MakePlan(std::int32_t current, std::optional<std::int32_t> typed, const std::vector<FlagSwitch>& switches,
              bool dropUnknown) {
  Plan plan;
  plan.Start = typed.value_or(current);
  plan.Kept = dropUnknown ? 0 : current & ~flags::AllFlagsValue;
  plan.Result = SwitchFlags(plan.Start, switches) | plan.Kept;
  // An outside bit that only the typed value has is lost even without dropUnknown, because Kept
  // comes from current alone.
  plan.Dropped = (plan.Start | current) & ~flags::AllFlagsValue & ~plan.Result;
  return plan;
}

}  // namespace cli
