// libFuzzer target for the form-description reader. Every input must either fail with an
// EReadError that points inside the text, or pass the checks and then build into a fresh test
// form with every published field set, every write made while the form was loading, and no
// handler run. Anything else aborts, so the fuzzer reports it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TestRegistry.h"
#include "controls/core/FormReader.h"

namespace {

constexpr std::string_view FileName = "fuzz.form";

[[noreturn]] void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "formreader_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Lines as the reader counts them: split at '\n', a final '\n' opens no line of its own.
int LineCount(std::string_view text) {
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && i + 1 < text.size()) ++lines;
  return lines;
}

// Characters in a line (1-based), the continuation bytes of UTF-8 not counted.
int LineLength(std::string_view text, int line) {
  std::size_t i = 0;
  for (int l = 1; l < line; ++l) i = text.find('\n', i) + 1;
  int length = 0;
  for (; i < text.size() && text[i] != '\n'; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++length;
  return length;
}

void CheckPosition(std::string_view text, const EReadError& e) {
  if (e.Line < 1 || e.Line > LineCount(text)) Broken("error line outside the text", e.Message);
  if (e.Column < 1 || e.Column > LineLength(text, e.Line) + 1) Broken("error column outside its line", e.Message);
  const std::string prefix =
      std::string(FileName) + ":" + std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": ";
  if (e.Message.compare(0, prefix.size(), prefix) != 0) Broken("message does not start with its position", e.Message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TFormClassInfo& formClass = TestFormClass();

  TObjectNode root;
  try {
    root = ParseFormDescription(text, FileName);
    CheckFormDescription(root, formClass, FileName);
  } catch (const EReadError& e) {
    CheckPosition(text, e);
    return 0;
  }

  TTestForm form;
  try {
    BuildForm(form, formClass, root);
  } catch (const ETestSetterFailure&) {
    // The test classes' FailWith property throws on purpose; the form must still stop loading.
    if (form.Loading()) Broken("form still loading after a failed build", root.Name);
    if (form.HandlerCalls != 0) Broken("handler ran during a failed build", root.Name);
    return 0;
  }
  for (const TPublishedField& field : formClass.Fields)
    if (!field.IsSet(form)) Broken("published field not set", field.Name);
  if (form.HandlerCalls != 0) Broken("handler ran while reading", root.Name);
  if (form.WritesWhileNotLoading != 0) Broken("property written while not loading", root.Name);
  if (form.Loading()) Broken("form still loading after the build", root.Name);
  return 0;
}
