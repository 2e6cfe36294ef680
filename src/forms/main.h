#pragma once
// The main window: the value field EFlag, the flag list CheckListBox1 and the command field ECmd
// show one flag value three ways and are kept in step by the handlers below. The layout and the
// event bindings are data, in main.form, read when the form is created.

#include <cstdint>
#include <string_view>

#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/PopupMenu.h"

// The author's contact address, set when the program is built.
extern const std::string_view ContactAddress;

class TForm1 : public TForm {
 public:
  static constexpr const char* ClassName = "TForm1";

  // Published components, filled from the form description.
  TCheckListBox* CheckListBox1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* SelectAll1 = nullptr;
  TMenuItem* DeselectAll1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Cancel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TLabel* Label1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TEdit* EFlag = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TEdit* ECmd = nullptr;
  TLabel* Label2 = nullptr;

  // Published handlers, bound by name from the form description.
  void EFlagChange(TObject* Sender);
  void DeselectAll1Click(TObject* Sender);
  void SelectAll1Click(TObject* Sender);
  void Label1Click(TObject* Sender);
  void FormShow(TObject* Sender);
  void CheckListBox1ClickCheck(TObject* Sender);
  void EFlagKeyPress(TObject* Sender, char32_t& Key);

  explicit TForm1(TComponent* Owner);

  // What the form publishes to the form-description reader.
  static const TFormClassInfo& ClassInfo();
  // The form description that the constructor reads.
  static std::string_view Description();

  // True only while a typed value is being applied; the form is idle when it is false.
  bool ApplyingTypedValue() const { return InFlagChange; }

 private:
  // Sets the twelve marks from the value, then brings the command field up to date.
  void ApplyFlags(std::int32_t Value);

  bool InFlagChange = false;
};

extern TForm1* Form1;
