#pragma once
// A class registry of plain components, with no widgets behind them, for the tests and the fuzz
// target of the form-description reader. It mirrors the shape of the real one: a TForm base with
// role Form, an abstract TControl, controls, containers, a popup menu and its items, with
// between them a property of every kind. The test form TTestForm publishes fields and handlers
// the way TForm1 does.
//
// Every property write is logged in the form ("EFlag.Text"), and a write made while the form is
// not Loading is counted, so a test can see the order of the writes and the state they ran in.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/core/ClassInfo.h"
#include "controls/core/Component.h"
#include "controls/core/Exceptions.h"

class TTestPopupMenu;

// What the FailWith property of every test class throws: a setter that fails.
class ETestSetterFailure : public Exception {
 public:
  using Exception::Exception;
};

class TTestFormBase : public TComponent {
 public:
  static constexpr const char* ClassName = "TForm";
  TTestFormBase() : TComponent(nullptr) {}
  void Loaded() override;

  std::string Caption;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::uint32_t Color = 0;
  int FontHeight = 0;
  unsigned FontStyle = 0;
  int Position = 0;
  bool ShowHint = false;
  TTestPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnShow;

  std::vector<std::string> Log;   // "<component>.<property>", "new <component>", "Loaded <component>", "handler <name>"
  int WritesWhileNotLoading = 0;  // property writes made while Loading() was false
  int HandlerCalls = 0;
};

// Every component of the test registry: it remembers what it was created in.
class TTestComponent : public TComponent {
 public:
  TTestComponent(TComponent* owner, TComponent* enclosing) : TComponent(owner), Enclosing(enclosing) {}
  void SetName(const std::string& name) override;
  void Loaded() override;

  TComponent* Enclosing;
};

class TTestControl : public TTestComponent {
 public:
  static constexpr const char* ClassName = "TControl";
  using TTestComponent::TTestComponent;

  int Left = 0, Top = 0, Width = 0, Height = 0;
  unsigned Anchors = 0;
  int Align = 0;
  std::uint32_t Color = 0;
  int FontHeight = 0;
  std::uint32_t FontColor = 0;
  std::string Caption;
  std::string Hint;
  bool ShowHint = false;
  TTestPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnClick;
};

class TTestEdit : public TTestControl {
 public:
  static constexpr const char* ClassName = "TEdit";
  using TTestControl::TTestControl;

  // Like a real edit field: a different text raises OnChange, unless the form is loading.
  void SetText(const std::string& text);
  // A typed key goes through OnKeyPress, unless the form is loading.
  void TypeKey(char32_t key);

  std::string Text;
  int MaxLength = 0;
  bool ReadOnly = false;
  TNotifyEvent OnChange;
  TKeyPressEvent OnKeyPress;
};

class TTestLabel : public TTestControl {
 public:
  static constexpr const char* ClassName = "TLabel";
  using TTestControl::TTestControl;
  TTestEdit* FocusControl = nullptr;
};

class TTestCheckListBox : public TTestControl {
 public:
  static constexpr const char* ClassName = "TCheckListBox";
  using TTestControl::TTestControl;
  std::vector<std::string> Items;
  int ItemHeight = 0;
  TNotifyEvent OnClickCheck;
};

class TTestPanel : public TTestControl {
 public:
  static constexpr const char* ClassName = "TPanel";
  using TTestControl::TTestControl;
  int BevelOuter = 0;
};

class TTestGroupBox : public TTestControl {
 public:
  static constexpr const char* ClassName = "TGroupBox";
  using TTestControl::TTestControl;
};

class TTestPopupMenu : public TTestComponent {
 public:
  static constexpr const char* ClassName = "TPopupMenu";
  using TTestComponent::TTestComponent;
  int Left = 0, Top = 0;
};

class TTestMenuItem : public TTestComponent {
 public:
  static constexpr const char* ClassName = "TMenuItem";
  using TTestComponent::TTestComponent;
  std::string Caption;
  TNotifyEvent OnClick;
};

// The form of the tests, with published fields and handlers like TForm1's.
class TTestForm : public TTestFormBase {
 public:
  static constexpr const char* ClassName = "TTestForm";

  void FormShow(TObject* sender);
  void EFlagChange(TObject* sender);
  void SelectAll1Click(TObject* sender);
  void CheckListBox1ClickCheck(TObject* sender);
  void EFlagKeyPress(TObject* sender, char32_t& key);
  // Notes whether every published field was bound by the time the form is told it is loaded.
  void Loaded() override;

  bool FieldsBoundWhenLoaded = false;

  TTestCheckListBox* CheckListBox1 = nullptr;
  TTestPanel* Panel2 = nullptr;
  TTestEdit* EFlag = nullptr;
  TTestPopupMenu* PopupMenu1 = nullptr;
  TTestMenuItem* SelectAll1 = nullptr;
};

// The registry with TForm, TControl (abstract), TEdit, TLabel, TCheckListBox, TPanel,
// TGroupBox, TPopupMenu and TMenuItem.
const TClassRegistry& TestRegistry();
// TTestForm as the reader sees it, on TestRegistry().
const TFormClassInfo& TestFormClass();
