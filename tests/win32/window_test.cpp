// The main window on Windows regardless of what the user types: its geometry at 96 dpi, the tab
// order through the dialog manager, the check strip's edge, and the labels that name the
// controls for assistive technology.

#include <gtest/gtest.h>

#include <string>

#include "Win32Control.h"
#include "Win32Text.h"
#include "main.h"

namespace {

class TWindow {
 public:
  TWindow() : FApplication("varnok-dmflags") {
    Application->SetTitle("Varnok dmflags");
    Form = new TForm1(Application);
    Form->Show();
    Pump();
  }
  ~TWindow() {
    delete Form;
    Pump();
  }
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  static void Pump() {
    for (int i = 0; i < 3; ++i) win32::ProcessMessages();
  }
  static HWND WindowOf(const TControl* control) { return control->Native()->Window; }
  // A window's rectangle in its parent's client coordinates.
  static RECT InParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  void Key(WORD key, bool shift = false) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16));
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16));
    Pump();
    state[VK_SHIFT] = state[VK_LSHIFT] = 0;
    SetKeyboardState(state);
  }

  TForm1* Form;

 private:
  TApplication FApplication;
};

struct TPlace {
  const char* Name;
  int Left, Top, Width, Height;  // in the parent's client area, at 96 dpi
};

void PrintTo(const TPlace& place, std::ostream* out) { *out << place.Name; }

class GeometryTest : public testing::TestWithParam<TPlace> {};

// At 96 dpi with the form font every control stands where the layout puts it.
TEST_P(GeometryTest, IsTheLayoutsAt96Dpi) {
  TWindow w;
  const TPlace& p = GetParam();
  const TControl* control = dynamic_cast<const TControl*>(w.Form->FindComponent(p.Name));
  ASSERT_NE(control, nullptr);
  const RECT r = TWindow::InParent(TWindow::WindowOf(control));
  EXPECT_EQ(r.left, p.Left);
  EXPECT_EQ(r.top, p.Top);
  EXPECT_EQ(r.right - r.left, p.Width);
  EXPECT_EQ(r.bottom - r.top, p.Height);
}

INSTANTIATE_TEST_SUITE_P(Controls, GeometryTest,
                         testing::Values(TPlace{"CheckListBox1", 0, 45, 197, 164}, TPlace{"Panel2", 0, 0, 197, 45},
                                         TPlace{"GroupBox1", 1, 0, 81, 43}, TPlace{"EFlag", 8, 15, 66, 21},
                                         TPlace{"GroupBox2", 0, 209, 197, 39}, TPlace{"ECmd", 4, 13, 186, 21},
                                         TPlace{"Label2", 88, 8, 58, 13}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(WindowTest, ClientAreaIs197By248At96Dpi) {
  TWindow w;
  RECT client;
  GetClientRect(TWindow::WindowOf(w.Form), &client);
  EXPECT_EQ(client.right, 197);
  EXPECT_EQ(client.bottom, 248);
  EXPECT_FALSE(w.Form->VertScrollBarVisible());
  // The twelve items take 156 of the list's 160 inner pixels: no scroll bar.
  EXPECT_EQ(SendMessageW(TWindow::WindowOf(w.Form->CheckListBox1), LB_GETITEMHEIGHT, 0, 0), 13);
  EXPECT_EQ(GetWindowLongPtrW(TWindow::WindowOf(w.Form->CheckListBox1), GWL_STYLE) & WS_VSCROLL, 0);
}

// A window lower than its content shows a scroll bar at its right edge; the list then has no
// height left, and the two bands keep theirs.
TEST(WindowTest, ScrollsWhenLowerThanTheContent) {
  TWindow w;
  w.Form->SetClientSize(197, 60);
  TWindow::Pump();
  EXPECT_TRUE(w.Form->VertScrollBarVisible());
  EXPECT_EQ(w.Form->CheckListBox1->Height(), 0);
  EXPECT_EQ(w.Form->GroupBox2->Top(), 45);
  w.Form->SetClientSize(297, 248);
  TWindow::Pump();
  EXPECT_FALSE(w.Form->VertScrollBarVisible());
  EXPECT_EQ(w.Form->CheckListBox1->Width(), 297);
  EXPECT_EQ(w.Form->ECmd->Width(), 286);
  EXPECT_EQ(w.Form->EFlag->Left(), 8);
}

// The focus starts in the list; Tab goes to the value field with its text selected, then to the
// command field, and back to the list; Shift+Tab goes the other way.
TEST(WindowTest, TabOrder) {
  TWindow w;
  HWND list = TWindow::WindowOf(w.Form->CheckListBox1), value = TWindow::WindowOf(w.Form->EFlag),
       command = TWindow::WindowOf(w.Form->ECmd);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(w.Form->CheckListBox1->ItemIndex(), -1);
  w.Key(VK_TAB);
  EXPECT_EQ(GetFocus(), value);
  DWORD start = 9, end = 9;
  SendMessageW(value, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 1u);
  w.Key(VK_TAB);
  EXPECT_EQ(GetFocus(), command);
  w.Key(VK_TAB);
  EXPECT_EQ(GetFocus(), list);
  w.Key(VK_TAB, true);
  EXPECT_EQ(GetFocus(), command);
  w.Key(VK_TAB, true);
  EXPECT_EQ(GetFocus(), value);
}

// A value of the field's full length is shown whole, with the caret at its end or at its start:
// the field's 2-pixel frame and 1-pixel margins leave the 60 pixels that ten digits take.
TEST(WindowTest, TheLongestValueIsShownWhole) {
  TWindow w;
  HWND value = TWindow::WindowOf(w.Form->EFlag);
  w.Form->EFlag->SetText("2147483647");
  for (const int caret : {10, 0}) {
    SendMessageW(value, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    SendMessageW(value, EM_SCROLLCARET, 0, 0);
    TWindow::Pump();
    EXPECT_EQ(LOWORD(SendMessageW(value, EM_POSFROMCHAR, 0, 0)), 1) << "caret at " << caret;
    EXPECT_EQ(LOWORD(SendMessageW(value, EM_POSFROMCHAR, 9, 0)), 55) << "caret at " << caret;
  }
  RECT client;
  GetClientRect(value, &client);
  EXPECT_EQ(client.right, 62);
}

// Exactly three controls show a hint, with the application's timing: after the pointer has
// rested 500 ms, for 2500 ms, and at once when it moves on to another control with a hint.
TEST(WindowTest, Hints) {
  TWindow w;
  HWND hints = w.Form->Native()->Hints->Handle();
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(SendMessageW(hints, TTM_GETTOOLCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(hints, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
  EXPECT_EQ(SendMessageW(hints, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
  EXPECT_EQ(SendMessageW(hints, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 0);
  const auto hint = [&](const TControl* control) {
    wchar_t text[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = TWindow::WindowOf(w.Form);
    tool.uId = reinterpret_cast<UINT_PTR>(TWindow::WindowOf(control));
    tool.lpszText = text;
    SendMessageW(hints, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    return win32::Narrow(text);
  };
  EXPECT_EQ(hint(w.Form->Label1), "Email suggestions/comments");
  EXPECT_EQ(hint(w.Form->EFlag), "Enter flag value");
  EXPECT_EQ(hint(w.Form->ECmd), "Command line to set the flags");
  EXPECT_EQ(hint(w.Form->CheckListBox1), "");
}

struct TPress {
  int X;  // in the list's client area, from the item's leading edge
  bool Toggles;
};

void PrintTo(const TPress& press, std::ostream* out) { *out << "x " << press.X; }

class CheckStripTest : public testing::TestWithParam<TPress> {};

// The check strip is the glyph (11 pixels for a 13-pixel item) and 2 pixels: a press one pixel
// inside its edge toggles the mark, one pixel outside only selects the item.
TEST_P(CheckStripTest, TogglesOnlyInsideTheStrip) {
  TWindow w;
  HWND list = TWindow::WindowOf(w.Form->CheckListBox1);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + GetParam().X, (item.top + item.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  TWindow::Pump();
  EXPECT_EQ(w.Form->CheckListBox1->Checked(3), GetParam().Toggles);
  EXPECT_EQ(w.Form->CheckListBox1->ItemIndex(), 3);
  EXPECT_EQ(w.Form->ECmd->Text(), GetParam().Toggles ? "set dmflags 8" : "");
}

INSTANTIATE_TEST_SUITE_P(Edge, CheckStripTest,
                         testing::Values(TPress{0, true}, TPress{6, true}, TPress{12, true}, TPress{13, false},
                                         TPress{40, false}));

// The standard controls' accessible views (MSAA and UI Automation) name a field or a list by the
// static label that stands just before it among its siblings: the value field "DM Flags", the
// list "Flags", the command field "Command line". The label is there, before its control.
TEST(WindowTest, AccessibleNamesStandBeforeTheirControls) {
  TWindow w;
  const auto name = [](HWND window) {
    HWND label = GetWindow(window, GW_HWNDPREV);
    wchar_t className[16] = {}, text[64] = {};
    if (!label || !GetClassNameW(label, className, 16) || lstrcmpiW(className, L"Static") != 0) return std::string();
    GetWindowTextW(label, text, 64);
    return win32::Narrow(text);
  };
  EXPECT_EQ(name(TWindow::WindowOf(w.Form->EFlag)), "DM Flags");
  EXPECT_EQ(name(TWindow::WindowOf(w.Form->CheckListBox1)), "Flags");
  EXPECT_EQ(name(TWindow::WindowOf(w.Form->ECmd)), "Command line");
}

}  // namespace
