#pragma once
// The single-line edit field. Its text is the control's own: a write from code compares first
// and raises OnChange once when it changed, each edit by the user raises OnChange once, and
// every typed character passes OnKeyPress first.

#include <string>

#include "controls/Control.h"

class TEditWidget;

class TEdit : public TWinControl {
 public:
  static constexpr const char* ClassName = "TEdit";
  explicit TEdit(TComponent* owner);

  std::string Text() const override { return FText; }
  // Compares first, byte for byte: an equal text changes nothing and raises nothing. A new
  // text is stored and raises OnChange once, before the write returns.
  void SetText(const std::string& text) override;

  int MaxLength() const { return FMaxLength; }
  // The user's typing and pasting never make the text longer; 0 means no limit. An edit that
  // would go past it is refused whole, so a paste is never cut into a different number.
  void SetMaxLength(int length);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // On (the default), the field is one line of its font high.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // Whether the text is no valid entry for the field. Only the form knows what is valid, so it
  // says so; assistive technology then hears it, as the eye sees the colour the form gives it.
  bool InvalidEntry() const { return FInvalidEntry; }
  void SetInvalidEntry(bool value);

  void Loaded() override;

  // Raised after each change of the text, by the user or by a write from code.
  TNotifyEvent OnChange;
  // Raised for each typed character before the field receives it.
  TKeyPressEvent OnKeyPress;

  static void Publish(TClassRegistry& registry);

 protected:
  void AdjustSize() override;
  void ApplyColor() override;

 private:
  friend class TEditWidget;
  friend struct TNativeControl;
  // The widget's text changed: by the user's edit, or as the echo of a write from code, which
  // then equals the stored text.
  void UserChangedText(const std::string& text);
  // Runs the key filter on one typed character; false when it was refused.
  bool FilterKey(char32_t& key);
  // Whether an edit of the user's that gives a text of length characters is taken: not when it
  // is longer than the limit, unless it makes the text shorter. A text written from code may
  // pass the limit; the user can then shorten it, but never make it longer again.
  bool AcceptsLength(int length) const;
  // The backend's field follows a changed length limit (the room it gives the longest text).
  void ApplyMaxLength();

  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FAutoSize = true;
  bool FInvalidEntry = false;
};
