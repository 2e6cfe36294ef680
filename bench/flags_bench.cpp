// The flag model's operations, each over a fixed mix of inputs so that no one branch is measured
// alone: ParseFlagValue over texts that read and texts that do not, DecodeFlags and EncodeFlags
// over values and marks with bits inside and outside the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Flags.h"

using namespace flags;

namespace {

// What reaches ParseFlagValue from the value field: typed numbers, pasted forms, and mistakes.
const std::vector<std::string>& ValidTexts() {
  static const std::vector<std::string> texts = {
      "0",  "6",  "64",  "4095",       "1984575", "2147483647", "007", "0000000000000000042",
      "+5", "-0", "$1F", "0x7fffffff", "X1f",     "$000000001", " 42", "\t1984575\r\n",
  };
  return texts;
}

const std::vector<std::string>& InvalidTexts() {
  static const std::vector<std::string> texts = {
      "",
      "   ",
      "2147483648",
      "9999999999",
      "-5",
      "-2147483649",
      "$80000000",
      "$100000000",
      "0x",
      "-$10",
      "00x10",
      "12a",
      "1.0",
      "1 2",
      "\xC2\xA0"
      "42",
      "\xD9\xA4",
  };
  return texts;
}

std::vector<std::string> MixedTexts() {
  std::vector<std::string> mixed;
  const auto& valid = ValidTexts();
  const auto& invalid = InvalidTexts();
  for (std::size_t i = 0; i < std::max(valid.size(), invalid.size()); ++i) {
    if (i < valid.size()) mixed.push_back(valid[i]);
    if (i < invalid.size()) mixed.push_back(invalid[i]);
  }
  return mixed;
}

void ParseTexts(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseFlagValue(texts[i]));
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseFlagValue_Mixed(benchmark::State& state) { ParseTexts(state, MixedTexts()); }
void BM_ParseFlagValue_Valid(benchmark::State& state) { ParseTexts(state, ValidTexts()); }
void BM_ParseFlagValue_Invalid(benchmark::State& state) { ParseTexts(state, InvalidTexts()); }

const std::array<std::int32_t, 8> Values = {0, 1, 63, 64, 4095, 393216, 1984575, SelectAllValue};

void BM_DecodeFlags(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    FlagMarks marks = DecodeFlags(Values[i]);
    benchmark::DoNotOptimize(marks);
    i = (i + 1) % Values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EncodeFlags(benchmark::State& state) {
  std::array<FlagMarks, Values.size()> marks;
  for (std::size_t i = 0; i < Values.size(); ++i) marks[i] = DecodeFlags(Values[i]);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeFlags(marks[i]));
    i = (i + 1) % marks.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// What the check handler does with the marks: the value, then the command text.
void BM_MakeCommandText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MakeCommandText(Values[i] & AllFlagsValue));
    i = (i + 1) % Values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ParseFlagValue_Mixed);
BENCHMARK(BM_ParseFlagValue_Valid);
BENCHMARK(BM_ParseFlagValue_Invalid);
BENCHMARK(BM_DecodeFlags);
BENCHMARK(BM_EncodeFlags);
BENCHMARK(BM_MakeCommandText);

BENCHMARK_MAIN();
