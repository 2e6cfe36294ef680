#include "main.h"

#include "Flags.h"
#include "controls/Dialogs.h"
#include "controls/Parameters.h"
#include "controls/Shell.h"
#include "controls/StandardClasses.h"
#include "controls/core/FormReader.h"

using namespace flags;

TForm1* Form1 = nullptr;

const std::string_view ContactAddress = VARNOK_CONTACT_ADDRESS;

extern const char MainFormDescription[];

std::string_view TForm1::Description() { return MainFormDescription; }

const TFormClassInfo& TForm1::ClassInfo() {
  static const TFormClassInfo info = TFormClassInfo(ClassName, StandardClasses())
                                         .Field("CheckListBox1", &TForm1::CheckListBox1)
                                         .Field("PopupMenu1", &TForm1::PopupMenu1)
                                         .Field("SelectAll1", &TForm1::SelectAll1)
                                         .Field("DeselectAll1", &TForm1::DeselectAll1)
                                         .Field("N1", &TForm1::N1)
                                         .Field("Cancel1", &TForm1::Cancel1)
                                         .Field("Panel2", &TForm1::Panel2)
                                         .Field("Label1", &TForm1::Label1)
                                         .Field("GroupBox1", &TForm1::GroupBox1)
                                         .Field("EFlag", &TForm1::EFlag)
                                         .Field("GroupBox2", &TForm1::GroupBox2)
                                         .Field("ECmd", &TForm1::ECmd)
                                         .Field("Label2", &TForm1::Label2)
                                         .Handler("EFlagChange", &TForm1::EFlagChange)
                                         .Handler("DeselectAll1Click", &TForm1::DeselectAll1Click)
                                         .Handler("SelectAll1Click", &TForm1::SelectAll1Click)
                                         .Handler("Label1Click", &TForm1::Label1Click)
                                         .Handler("FormShow", &TForm1::FormShow)
                                         .Handler("CheckListBox1ClickCheck", &TForm1::CheckListBox1ClickCheck)
                                         .Handler("EFlagKeyPress", &TForm1::EFlagKeyPress);
  return info;
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  ReadForm(*this, ClassInfo(), Description(), "main.form");
  InFlagChange = false;
}

// The value field changed, by the user or by a write from code. The field keeps exactly what
// was typed or pasted; only its colour, and for assistive technology its invalid-entry mark,
// say whether that is a valid value.
void TForm1::EFlagChange(TObject*) {
  const std::int32_t value = ParseFlagValue(EFlag->Text());
  InFlagChange = true;
  const TScopeExit idle([this] { InFlagChange = false; });
  if (value < 0) {
    EFlag->Font()->SetColor(clRed);
    EFlag->SetInvalidEntry(true);
    ApplyFlags(0);
  } else {
    EFlag->Font()->SetColor(clWindowText);
    EFlag->SetInvalidEntry(false);
    ApplyFlags(value);
  }
}

void TForm1::ApplyFlags(std::int32_t Value) {
  {
    // Marks written here are not the user's toggles, and the check handler is called once
    // below instead of once per mark.
    CheckListBox1->OnClickCheck = nullptr;
    const TScopeExit reattach(
        [this] { CheckListBox1->OnClickCheck = TNotifyEvent(this, &TForm1::CheckListBox1ClickCheck); });
    const FlagMarks marks = DecodeFlags(Value);
    for (int i = 0; i < FlagCount; ++i) CheckListBox1->SetChecked(i, marks[i]);
  }
  CheckListBox1ClickCheck(this);
}

// The marks changed: the command always shows them. Outside a typed value the field is
// rewritten too, with its change handler detached so that nothing feeds back into the marks.
void TForm1::CheckListBox1ClickCheck(TObject*) {
  FlagMarks marks{};
  for (int i = 0; i < FlagCount; ++i) marks[i] = CheckListBox1->Checked(i);
  const std::int32_t value = EncodeFlags(marks);
  ECmd->SetText(MakeCommandText(value));
  if (InFlagChange) return;
  EFlag->OnChange = nullptr;
  const TScopeExit reattach([this] { EFlag->OnChange = TNotifyEvent(this, &TForm1::EFlagChange); });
  EFlag->SetText(FormatFlagValue(value));
  EFlag->Font()->SetColor(clWindowText);
  EFlag->SetInvalidEntry(false);
}

void TForm1::SelectAll1Click(TObject*) { ApplyFlags(SelectAllValue); }

void TForm1::DeselectAll1Click(TObject*) { EFlag->SetText(FormatFlagValue(0)); }

// Only digits and control characters other than Enter reach the value field from the keyboard.
void TForm1::EFlagKeyPress(TObject*, char32_t& Key) {
  const char32_t c = Key;
  if ((c >= 32 && !(c >= '0' && c <= '9')) || c == 13) Key = 0;
}

// The first command-line argument, when it is a valid value, is the starting value, written
// in plain decimal.
void TForm1::FormShow(TObject*) {
  if (ParamCount() < 1) return;
  const std::int32_t value = ParseFlagValue(ParamStr(1));
  if (value < 0) return;
  EFlag->SetText(FormatFlagValue(value));
}

void TForm1::Label1Click(TObject*) {
  if (!ShellExecute("open", std::string("mailto:").append(ContactAddress)))
    ShowMessage("Error: Can't open mail program");
}
