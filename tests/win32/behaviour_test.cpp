// The main window's behaviour on Windows: the table of user actions that every desktop's window
// runs (BehaviourTable.h), driven inside the process by the input that Windows itself delivers:
// key messages through the message loop and its translation into characters, mouse messages at
// the check glyph, the input method's committed characters, Ctrl+V, Shift+Insert and WM_PASTE
// with a real clipboard, and the context-menu request with the menu's access keys.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "BehaviourTable.h"
#include "Flags.h"
#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/core/CommandLine.h"
#include "main.h"

namespace behaviour {
void PrintTo(const TRow& row, std::ostream* out) { *out << row.Name; }
}  // namespace behaviour

namespace {

// What a message box of the program said; boxes are closed as they appear, so that a box that
// should not have come shows in the test instead of stopping it.
struct TBoxSeen {
  std::string Caption;
  std::string Text;
};

class TBoxWatch {
 public:
  TBoxWatch() : FThread([this] { Watch(); }) {}
  ~TBoxWatch() {
    FStop = true;
    FThread.join();
  }
  std::vector<TBoxSeen> Seen() {
    const std::lock_guard lock(FMutex);
    return FSeen;
  }

 private:
  void Watch() {
    const DWORD process = GetCurrentProcessId();
    while (!FStop) {
      HWND box = nullptr;
      while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner != process || !IsWindowVisible(box)) continue;
        wchar_t caption[256] = {}, text[1024] = {};
        GetWindowTextW(box, caption, 256);
        GetDlgItemTextW(box, 0xFFFF, text, 1024);
        {
          const std::lock_guard lock(FMutex);
          FSeen.push_back({win32::Narrow(caption), win32::Narrow(text)});
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::atomic<bool> FStop = false;
  std::mutex FMutex;
  std::vector<TBoxSeen> FSeen;
  std::thread FThread;
};

// The virtual key and modifiers of a key named as in the scripts: "Return", "Ctrl+A", "Home".
struct TKey {
  WORD Key = 0;
  bool Ctrl = false;
  bool Shift = false;
  bool Extended = false;  // a key of the extended set, such as the keypad's Enter
};

TKey KeyNamed(std::string name) {
  TKey key;
  for (;;) {
    if (name.rfind("Ctrl+", 0) == 0) {
      key.Ctrl = true;
      name = name.substr(5);
    } else if (name.rfind("Shift+", 0) == 0) {
      key.Shift = true;
      name = name.substr(6);
    } else {
      break;
    }
  }
  static const std::pair<const char*, WORD> named[] = {
      {"Return", VK_RETURN}, {"Home", VK_HOME},     {"End", VK_END},     {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT},
      {"Up", VK_UP},         {"Down", VK_DOWN},     {"Left", VK_LEFT},   {"Right", VK_RIGHT},   {"Backspace", VK_BACK},
      {"Delete", VK_DELETE}, {"Insert", VK_INSERT}, {"Space", VK_SPACE}, {"Escape", VK_ESCAPE}, {"Menu", VK_APPS},
  };
  for (const auto& [text, vk] : named)
    if (name == text) key.Key = vk;
  if (name == "Enter") {
    key.Key = VK_RETURN;
    key.Extended = true;
  }
  if (!key.Key && name.size() == 1) key.Key = static_cast<WORD>(VkKeyScanW(static_cast<wchar_t>(name[0])) & 0xFF);
  return key;
}

class TWin32Driver {
 public:
  explicit TWin32Driver(const std::string& commandLine = "varnok-dmflags") : FApplication(commandLine) {
    Application->SetTitle("Varnok dmflags");
    Form = new TForm1(Application);
    Form->Show();
    Pump();
  }
  ~TWin32Driver() {
    SetModifiers(false, false, false);
    delete Form;
    Pump();
  }
  TWin32Driver(const TWin32Driver&) = delete;
  TWin32Driver& operator=(const TWin32Driver&) = delete;

  TForm1* Form;

  HWND Value() const { return Form->EFlag->Native()->Window; }
  HWND Command() const { return Form->ECmd->Native()->Window; }
  HWND Flags() const { return Form->CheckListBox1->Native()->Window; }

  static std::string WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return win32::Narrow(text);
  }
  // The value field's text colour as the field is drawn: the colour its container gives the
  // drawing context for it.
  bool Red() const {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(GetParent(Value()), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Value()));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour == RGB(255, 0, 0);
  }
  std::int32_t MarkedValue() const {
    flags::FlagMarks marks{};
    for (int i = 0; i < flags::FlagCount; ++i) marks[i] = Form->CheckListBox1->Checked(i);
    return flags::EncodeFlags(marks);
  }
  bool Idle() const {
    return !Form->TestHookApplyingTypedValue() && Form->EFlag->OnChange == TNotifyEvent(Form, &TForm1::EFlagChange) &&
           Form->CheckListBox1->OnClickCheck == TNotifyEvent(Form, &TForm1::CheckListBox1ClickCheck);
  }

  // Dispatches what is waiting, through the program's own message loop.
  static void Pump() {
    for (int i = 0; i < 3; ++i) win32::ProcessMessages();
  }

  // The thread's keyboard state, which the translation of keys into characters and the controls
  // read: the modifiers held down or not.
  static void SetModifiers(bool ctrl, bool shift, bool alt) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
    SetKeyboardState(state);
  }
  // The focus as the user brings it to a field: a click at its right end, which places the caret
  // after the text; the list takes it as it is.
  void Focus(HWND window) {
    if (GetFocus() == window) return;
    if (window != Value() && window != Command()) {
      SetFocus(window);
      return;
    }
    RECT rect;
    GetClientRect(window, &rect);
    const LPARAM at = MAKELPARAM(rect.right - 2, rect.bottom / 2);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    Pump();
  }
  // A key press and release as the keyboard delivers it to the focused window; the message loop
  // translates it into its character.
  void Press(HWND window, const TKey& key, bool alt = false) {
    Focus(window);
    SetModifiers(key.Ctrl, key.Shift, alt);
    const UINT scan = MapVirtualKeyW(key.Key, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (key.Extended ? (1 << 24) : 0) | (alt ? (1 << 29) : 0);
    const LPARAM up = down | (1u << 30) | (1u << 31);
    PostMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key.Key, down);
    PostMessageW(window, alt ? WM_SYSKEYUP : WM_KEYUP, key.Key, up);
    Pump();
    SetModifiers(false, false, false);
  }
  // Characters as the keyboard types them: a key of the layout where there is one, else the
  // character itself, as the layout's dead keys and input methods hand it over.
  void Type(HWND window, const std::string& text, bool alt = false) {
    Focus(window);
    for (wchar_t c : win32::Widen(text)) {
      const SHORT scan = c < 0x80 ? VkKeyScanW(c) : -1;
      if (scan != -1 && (scan & 0xFF) != 0xFF) {
        Press(window, {static_cast<WORD>(scan & 0xFF), (scan & 0x200) != 0, (scan & 0x100) != 0}, alt);
      } else {
        PostMessageW(window, alt ? WM_SYSCHAR : WM_CHAR, c, 1);
        Pump();
      }
    }
  }
  // What an input method sends: the text being composed, or the text it commits.
  void PreEdit(HWND window) {
    Focus(window);
    SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    SendMessageW(window, WM_IME_COMPOSITION, 0, 0x0008 /* GCS_COMPSTR */);
    Pump();
  }
  void Commit(HWND window, const std::string& text) {
    Focus(window);
    for (wchar_t c : win32::Widen(text)) PostMessageW(window, WM_IME_CHAR, c, 1);
    PostMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    Pump();
  }
  // The clipboard: a text, or only something that is no text.
  static void SetClipboard(const std::wstring* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
      HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(wchar_t));
      auto* chars = static_cast<wchar_t*>(GlobalLock(data));
      text->copy(chars, text->size());
      chars[text->size()] = 0;
      GlobalUnlock(data);
      SetClipboardData(CF_UNICODETEXT, data);
    } else {
      // A bitmap of one pixel: the clipboard holds something, but no text.
      HDC screen = GetDC(nullptr);
      SetClipboardData(CF_BITMAP, CreateCompatibleBitmap(screen, 1, 1));
      ReleaseDC(nullptr, screen);
    }
    CloseClipboard();
  }

  // The UTF-16 offset of the value field's code point index n, so that a caret never falls
  // inside a surrogate pair; past the end, the end.
  std::size_t Utf16Offset(int n) const {
    const std::wstring text = win32::Widen(WindowText(Value()));
    std::size_t offset = 0;
    for (int i = 0; i < n && offset < text.size(); ++i) offset += IS_HIGH_SURROGATE(text[offset]) ? 2 : 1;
    return offset;
  }
  // Selects code points from..to of the value field, or places the caret when they are equal.
  void Select(int from, int to) {
    Focus(Value());
    SendMessageW(Value(), EM_SETSEL, Utf16Offset(from), static_cast<LPARAM>(Utf16Offset(to)));
    Pump();
  }

  // The list's points: the middle of item index's check glyph, and a point on its text.
  POINT CheckPoint(int index) const {
    RECT rect{};
    SendMessageW(Flags(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return {rect.left + Form->CheckListBox1->CheckStripWidth() / 2, (rect.top + rect.bottom) / 2};
  }
  POINT TextPoint(int index) const {
    RECT rect{};
    SendMessageW(Flags(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return {rect.left + Form->CheckListBox1->CheckStripWidth() + 20, (rect.top + rect.bottom) / 2};
  }
  void Mouse(UINT message, POINT at, WPARAM buttons) {
    PostMessageW(Flags(), message, buttons, MAKELPARAM(at.x, at.y));
    Pump();
  }
  void Click(POINT at) {
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, at, 0);
  }
  void DoubleClick(POINT at) {
    Click(at);
    Mouse(WM_LBUTTONDBLCLK, at, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, at, 0);
  }

  // The context menu's item with this caption, chosen by its access key: the key waits in the
  // queue for the menu's own loop, and the list's context-menu request from the keyboard opens
  // the menu.
  void Choose(const std::string& caption) {
    wchar_t key = 0;
    for (int i = 0; i < Form->PopupMenu1->Count(); ++i) {
      const std::string shown = Form->PopupMenu1->Items(i)->ShownCaption();
      std::string plain;
      for (char c : shown)
        if (c != '&') plain += c;
      const std::size_t amp = shown.find('&');
      if (plain == caption && amp != std::string::npos) key = static_cast<wchar_t>(shown[amp + 1]);
    }
    ASSERT_NE(key, 0) << "the context menu has no item '" << caption << "' with an access key";
    SetFocus(Flags());
    const WORD vk = static_cast<WORD>(VkKeyScanW(key) & 0xFF);
    PostMessageW(Flags(), WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16));
    SendMessageW(Flags(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Flags()), MAKELPARAM(-1, -1));
    Pump();
  }
  // Opens the context menu the same way and dismisses it with Escape.
  void DismissMenu() {
    SetFocus(Flags());
    PostMessageW(Flags(), WM_KEYDOWN, VK_ESCAPE,
                 1 | (static_cast<LPARAM>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC)) << 16));
    SendMessageW(Flags(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Flags()), MAKELPARAM(-1, -1));
    Pump();
  }

  void Run(const std::string& script) {
    std::size_t start = 0;
    while (start < script.size()) {
      std::size_t end = script.find(", ", start);
      if (end == std::string::npos) end = script.size();
      Step(script.substr(start, end - start));
      start = end + 2;
    }
  }

  void Step(const std::string& step) {
    const std::size_t colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string text = colon == std::string::npos ? std::string() : step.substr(colon + 1);
    if (verb == "type") {
      Type(Value(), text);
    } else if (verb == "type-with-alt") {
      Type(Value(), text, true);
    } else if (verb == "pre-edit") {
      PreEdit(Value());
    } else if (verb == "commit") {
      Commit(Value(), text);
    } else if (verb == "paste-over-all") {
      const std::wstring wide = win32::Widen(text);
      SetClipboard(&wide);
      Press(Value(), {'A', true, false});
      Press(Value(), {'V', true, false});
    } else if (verb == "paste-nothing-over-all") {
      SetClipboard(nullptr);
      Press(Value(), {'A', true, false});
      Press(Value(), {'V', true, false});
    } else if (verb == "shift-insert-over-all") {
      const std::wstring wide = win32::Widen(text);
      SetClipboard(&wide);
      Press(Value(), {'A', true, false});
      Press(Value(), {VK_INSERT, false, true});
    } else if (verb == "paste") {
      const std::wstring wide = win32::Widen(text);
      SetClipboard(&wide);
      Press(Value(), {'V', true, false});
    } else if (verb == "caret") {
      Select(std::stoi(text), std::stoi(text));
    } else if (verb == "select") {
      const std::size_t dots = text.find("..");
      ASSERT_NE(dots, std::string::npos) << "no range in step '" << step << "'";
      Select(std::stoi(text.substr(0, dots)), std::stoi(text.substr(dots + 2)));
    } else if (verb == "backspace-at") {
      Select(std::stoi(text), std::stoi(text));
      Press(Value(), {VK_BACK});
    } else if (verb == "delete-at") {
      Select(std::stoi(text), std::stoi(text));
      Press(Value(), {VK_DELETE});
    } else if (verb == "cut") {
      Press(Value(), {'X', true, false});
    } else if (verb == "dismiss-menu") {
      DismissMenu();
    } else if (verb == "press") {
      const TKey key = KeyNamed(text);
      ASSERT_NE(key.Key, 0) << "unknown key '" << text << "'";
      Press(Value(), key);
    } else if (verb == "list-key") {
      const TKey key = KeyNamed(text);
      ASSERT_NE(key.Key, 0) << "unknown key '" << text << "'";
      Press(Flags(), key);
    } else if (verb == "backspace-at-end") {
      Press(Value(), {VK_END});
      Press(Value(), {VK_BACK});
    } else if (verb == "click-check") {
      Click(CheckPoint(std::stoi(text)));
    } else if (verb == "click-text") {
      Click(TextPoint(std::stoi(text)));
    } else if (verb == "double-click-check") {
      DoubleClick(CheckPoint(std::stoi(text)));
    } else if (verb == "space-in-list") {
      Press(Flags(), {VK_SPACE});
    } else if (verb == "choose") {
      Choose(text);
    } else if (verb == "type-in-command") {
      Press(Command(), {VK_END});
      Type(Command(), text);
    } else if (verb == "commit-in-command") {
      PreEdit(Command());
      Commit(Command(), text);
    } else if (verb == "paste-in-command") {
      const std::wstring wide = win32::Widen(text);
      SetClipboard(&wide);
      Press(Command(), {VK_END});
      Press(Command(), {'V', true, false});
      Press(Command(), {VK_INSERT, false, true});
      SendMessageW(Command(), WM_PASTE, 0, 0);
    } else if (verb == "cut-in-command") {
      Press(Command(), {'A', true, false});
      Press(Command(), {'X', true, false});
      Press(Command(), {VK_DELETE, false, true});
      SendMessageW(Command(), WM_CUT, 0, 0);
    } else if (verb == "delete-in-command") {
      Press(Command(), {'A', true, false});
      Press(Command(), {VK_DELETE});
      SendMessageW(Command(), WM_CLEAR, 0, 0);
    } else if (verb == "backspace-in-command") {
      Press(Command(), {VK_END});
      Press(Command(), {VK_BACK});
      Press(Command(), {'Z', true, false});
    } else {
      FAIL() << "unknown step '" << step << "'";
    }
  }

 private:
  TApplication FApplication;
};

// The window's state in one line: the field's text as the control and its window hold it, its
// colour, the value of the marks, the command, and whether the form is idle.
std::string State(const std::string& text, const std::string& shown, bool red, std::int32_t marks,
                  const std::string& command, bool idle) {
  return "text '" + text + "' shown '" + shown + "' " + (red ? "red" : "window text") + " marks " +
         std::to_string(marks) + " command '" + command + "' " + (idle ? "idle" : "NOT IDLE");
}
std::string State(TWin32Driver& d) {
  return State(d.Form->EFlag->Text(), TWin32Driver::WindowText(d.Value()), d.Red(), d.MarkedValue(),
               d.Form->ECmd->Text(), d.Idle());
}
std::string State(const behaviour::TResult& r) { return State(r.Text, r.Text, r.Red, r.Marks, r.Command, true); }

TEST(BehaviourTest, SequenceFromStartUp) {
  TWin32Driver d;
  TBoxWatch boxes;
  int n = 1;
  for (const behaviour::TRow& step : behaviour::Sequence) {
    d.Run(step.Script);
    const std::string name = "step " + std::to_string(n++) + " (" + step.Script + "): ";
    EXPECT_EQ(name + State(d), name + State(step.After));
  }
  EXPECT_TRUE(boxes.Seen().empty());
}

class UserActionsTest : public testing::TestWithParam<behaviour::TRow> {};

TEST_P(UserActionsTest, LeaveTheWindowAsOnEveryDesktop) {
  TWin32Driver d;
  TBoxWatch boxes;
  d.Run(GetParam().Script);
  EXPECT_EQ(State(d), State(GetParam().After));
  EXPECT_TRUE(boxes.Seen().empty());
}

std::string RowName(const testing::TestParamInfo<behaviour::TRow>& info) {
  std::string name;
  for (char c : std::string(info.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, UserActionsTest, testing::ValuesIn(behaviour::UserActions), RowName);
INSTANTIATE_TEST_SUITE_P(WindowReview, UserActionsTest, testing::ValuesIn(behaviour::WindowReviewActions), RowName);

class CommandFieldTest : public testing::TestWithParam<const char*> {};

// Nothing the user types, composes, pastes, cuts or deletes changes the command field.
TEST_P(CommandFieldTest, ChangesOnlyByTheFormsWrites) {
  TWin32Driver d;
  d.Run("type:5");
  ASSERT_EQ(d.Form->ECmd->Text(), "set dmflags 5");
  d.Run(GetParam());
  EXPECT_EQ(TWin32Driver::WindowText(d.Command()), "set dmflags 5");
  EXPECT_EQ(d.Form->ECmd->Text(), "set dmflags 5");
  EXPECT_EQ(d.Form->EFlag->Text(), "05");
}

INSTANTIATE_TEST_SUITE_P(Table, CommandFieldTest, testing::ValuesIn(behaviour::CommandFieldScripts),
                         [](const testing::TestParamInfo<const char*>& row) {
                           std::string name;
                           for (char c : std::string(row.param))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
