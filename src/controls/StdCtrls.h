#pragma once
// The standard controls: the single-line edit field, the label and the group box.

#include <string>

#include "Controls.h"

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
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  void AdjustSize() override;
  void Loaded() override;

  // Raised after each change of the text, by the user or by a write from code.
  TNotifyEvent OnChange;
  // Raised for each typed character before the field receives it.
  TKeyPressEvent OnKeyPress;

  // The toolkit reports a change of the widget's text.
  void WidgetTextChanged(const std::string& text);
  // Runs the key filter on one typed character; false when it was refused.
  bool FilterKey(char32_t& key);

 protected:
  void ApplyColor() override;

 private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FAutoSize = true;
};

class TLabel : public TControl {
 public:
  static constexpr const char* ClassName = "TLabel";
  explicit TLabel(TComponent* owner);

  void SetText(const std::string& text) override;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  void AdjustSize() override;

  // The primary button went down on the label and came up over it.
  void WidgetClicked();

 protected:
  void ApplyColor() override;

 private:
  bool FAutoSize = true;
  bool FTransparent = false;
};

class TGroupBox : public TWinControl {
 public:
  static constexpr const char* ClassName = "TGroupBox";
  explicit TGroupBox(TComponent* owner);
  void SetText(const std::string& text) override;
};

