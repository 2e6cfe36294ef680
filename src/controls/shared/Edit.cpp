// What the edit field decides the same way on every desktop: the key filter, the length limit
// and when OnChange is raised for the user's edits.

#include "controls/Edit.h"

#include <algorithm>

#include "controls/core/Events.h"

void TEdit::UserChangedText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  Raise(OnChange);
}

bool TEdit::FilterKey(char32_t& key) {
  if (OnKeyPress && !Loading()) {
    TKeyPressEvent handler = OnKeyPress;
    // A handler that fails refuses the character: the error box has told the user.
    if (!ProtectedCall([&] { handler(this, key); })) key = 0;
  }
  return key != 0;
}

void TEdit::SetMaxLength(int length) {
  FMaxLength = std::max(0, length);
  ApplyMaxLength();
}

bool TEdit::AcceptsLength(int length) const {
  if (FMaxLength == 0 || length <= FMaxLength) return true;
  // The characters of the text as it stands, before the edit: those that do not start a UTF-8
  // sequence continue one.
  const auto standing = std::count_if(FText.begin(), FText.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return length < standing;
}

void TEdit::SetAutoSize(bool value) {
  FAutoSize = value;
  if (!Loading()) AdjustSize();
}
