/*
 * Wraps the windows, tooltips, menus, message loop and fonts of Windows for the control layer.
 * Windows sends a control's notifications and color questions to its parent, so the form, panel,
 * group box and parking procedures pass them through ReflectChildMessage and Reflect back to the
 * child, which answers in its own procedure. Form, panel, group box and label are tied to their
 * windows by a pointer stored right after creation. The form and the label report user actions
 * through the hooks given to Create.
 */
#include "Win32Native.h"

#include <windowsx.h>

#include <map>
#include <tuple>

#include "Win32Text.h"

namespace win32 {
namespace {

// The resource identifier of the application icon in the program's resources.
constexpr const wchar_t* MainIconName = L"MAINICON";

// The static initializer runs the body once, so a creator can call this each time. Both classes
// start with DefWindowProcW; Create swaps in the real procedure per window.
void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.style = CS_DBLCLKS;
    form.lpfnWndProc = DefWindowProcW;
    form.hInstance = Instance();
    form.hIcon = LoadIconW(Instance(), MainIconName);
    form.hIconSm = static_cast<HICON>(LoadImageW(Instance(), MainIconName, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be a system color index plus one, because index 0 is a color too and a
    // null brush means no erasing.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = FormClassName;
    RegisterClassExW(&form);
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    // The bevel follows the window's edges, so a new width or height must repaint the whole panel
    // and not just the uncovered part.
    panel.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = DefWindowProcW;
    panel.hInstance = Instance();
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = PanelClassName;
    RegisterClassExW(&panel);
    return true;
  }();
  (void)registered;
}

// The container answers what its children ask of it by asking the children themselves.
bool ReflectChildMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return Reflect(message, wParam, lParam, result);
    default:
      return false;
  }
}

LRESULT CALLBACK ParkingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectChildMessage(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The first parent of controls made before their real one is known, created on first use without
// WS_VISIBLE and without a size. Its procedure reflects messages, so parked controls are answered
// too.
HWND ParkingWindow() {
  static const HWND parking = [] {
    RegisterClasses();
    WNDCLASSEXW parkingClass{};
    parkingClass.cbSize = sizeof parkingClass;
    parkingClass.lpfnWndProc = ParkingProcedure;
    parkingClass.hInstance = Instance();
    parkingClass.lpszClassName = L"VarnokParking";
    RegisterClassExW(&parkingClass);
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"VarnokParking", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(),
                           nullptr);
  }();
  return parking;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// A top byte of 0x80 marks a system color whose index is the low byte. 0x80000005 gives 5, while
// 0x000000FF and 0x81000005 give -1, a plain color.
int SystemColorIndex(unsigned color) {
  if ((color & 0xFF000000u) != 0x80000000u) return -1;
  return static_cast<int>(color & 0xFFu);
}

// A system color is looked up at each call, so callers keep the unsigned value and convert when
// they paint; a stored COLORREF would miss a change of the Windows colors.
COLORREF ToColorRef(unsigned color) {
  const int index = SystemColorIndex(color);
  return index >= 0 ? GetSysColor(index) : static_cast<COLORREF>(color & 0x00FFFFFFu);
}

// Callers must not delete the brush: system ones belong to Windows, the others to the static map,
// which holds one per color value. A WM_CTLCOLOR answer needs this, as its brush is used after the
// handler returns.
HBRUSH BrushOf(unsigned color) {
  const int index = SystemColorIndex(color);
  if (index >= 0) return GetSysColorBrush(index);
  static std::map<unsigned, HBRUSH> brushes;
  HBRUSH& brush = brushes[color];
  if (!brush) brush = CreateSolidBrush(ToColorRef(color));
  return brush;
}

// Sends the message back to the child that it concerns, with ReflectBase added and the parameters
// unchanged. False means no such child or an unanswered question, and the container goes on with
// its own handling.
bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND child = nullptr;
  switch (message) {
    case WM_COMMAND:
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_NOTIFY:
      child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
      child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      return false;  // the list sets its item height itself once it is made
    default:
      child = reinterpret_cast<HWND>(lParam);
      break;
  }
  if (!child || !IsWindow(child)) return false;
  // A child that does not know the reflected message answers 0 through DefWindowProc; the
  // controls here answer every one they take with a nonzero result or a brush.
  result = SendMessageW(child, ReflectBase + message, wParam, lParam);
  // For a color question zero means that no brush was given, so the parent's default must answer.
  // The three named messages count as handled whatever the child returns.
  return result != 0 || message == WM_COMMAND || message == WM_NOTIFY || message == WM_DRAWITEM;
}

// The id is fixed at 1, so a second call with the same window and procedure replaces the data
// instead of stacking another hook. The data pointer comes back with each message and must stay
// valid that long.
void Subclass(HWND window, SUBCLASSPROC procedure, void* data) {
  SetWindowSubclass(window, procedure, 1, reinterpret_cast<DWORD_PTR>(data));
}

// ---- the form

TNativeForm::~TNativeForm() { Destroy(); }

HWND TNativeForm::Create(const std::string& caption, THooks hooks) {
  RegisterClasses();
  FHooks = std::move(hooks);
  FWindow =
      CreateWindowExW(WS_EX_CONTROLPARENT, FormClassName, Widen(caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, 205, 282, nullptr, nullptr, Instance(), nullptr);
  // The pointer goes in before the procedure that reads it. What CreateWindowExW itself sent went
  // to DefWindowProcW, so no hook ran for a form still being made.
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TNativeForm::Procedure));
  return FWindow;
}

// A second call does nothing, so the destructor may follow an explicit call. The stored pointer is
// cleared before DestroyWindow, so the messages sent during destruction go to DefWindowProcW and
// reach no hook.
void TNativeForm::Destroy() {
  if (!FWindow) return;
  HWND window = FWindow;
  FWindow = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

LRESULT CALLBACK TNativeForm::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TNativeForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  return form->Handle(message, wParam, lParam);
}

LRESULT TNativeForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectChildMessage(FWindow, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_SIZE:
      if (FHooks.StateChanged) FHooks.StateChanged();
      if (wParam != SIZE_MINIMIZED && FHooks.Resized) FHooks.Resized();
      return 0;
    case WM_CLOSE:
      // DefWindowProcW would destroy the window here. The hook decides instead, and without a hook
      // the form stays open.
      if (FHooks.CloseRequested) FHooks.CloseRequested();
      return 0;
    case WM_DPICHANGED:
      if (FHooks.DpiChanged) FHooks.DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      if (FHooks.SysColorChanged) FHooks.SysColorChanged();
      return 0;
    // Remembers the focused child when the form is deactivated and gives it the focus again on
    // return; DefWindowProcW would focus the form itself. A nonzero high word means a minimized
    // window, and then the focus is left alone.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(FWindow, focus)) FSavedFocus = focus;
      } else if (!HIWORD(wParam)) {
        // The saved control may have been destroyed in the meantime, hence IsWindow; FFirstFocus
        // is the fallback and may be null.
        HWND target = FSavedFocus && IsWindow(FSavedFocus) ? FSavedFocus : FFirstFocus;
        if (target) SetFocus(target);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND target = FSavedFocus && IsWindow(FSavedFocus) ? FSavedFocus : FFirstFocus;
      if (target) SetFocus(target);
      return 0;
    }
    case WM_VSCROLL:
      if (FHooks.VScroll) FHooks.VScroll(LOWORD(wParam));
      return 0;
    case WM_GETMINMAXINFO: {
      // The window has no minimum size of its own.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = GetSystemMetrics(SM_CXMINTRACK);
      info->ptMinTrackSize.y = GetSystemMetrics(SM_CYMINTRACK);
      return 0;
    }
    default:
      return DefWindowProcW(FWindow, message, wParam, lParam);
  }
}

// While the form is inactive the live focus lies elsewhere, so the child saved by WM_ACTIVATE is
// returned, or null if none was saved.
HWND TNativeForm::FocusedControl() const {
  HWND focus = GetFocus();
  if (focus && IsChild(FWindow, focus)) return focus;
  return FSavedFocus;
}

// ---- the panel

HWND TNativePanel::Create(HWND parent) {
  RegisterClasses();
  FWindow = CreateWindowExW(WS_EX_CONTROLPARENT, PanelClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                            0, parent, nullptr, Instance(), nullptr);
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TNativePanel::Procedure));
  return FWindow;
}

void TNativePanel::SetBevel(TBevel outer, TBevel inner, int width) {
  FOuter = outer;
  FInner = inner;
  FBevelWidth = width;
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TNativePanel::SetColor(unsigned color) {
  FColor = color;
  InvalidateRect(FWindow, nullptr, TRUE);
}

// The thickness of the edges on one side: with a width of 2, both bevels give 4, one gives 2 and
// none gives 0.
int TNativePanel::FrameWidth() const {
  return (FOuter != TBevel::None ? FBevelWidth : 0) + (FInner != TBevel::None ? FBevelWidth : 0);
}

LRESULT CALLBACK TNativePanel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* panel = reinterpret_cast<TNativePanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (panel && ReflectChildMessage(window, message, wParam, lParam, result)) return result;
  if (panel && message == WM_ERASEBKGND) {
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(reinterpret_cast<HDC>(wParam), &rect, BrushOf(panel->FColor));
    return 1;
  }
  if (panel && message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint validates the window even when both bevels are None; without it Windows would
    // keep sending WM_PAINT.
    HDC dc = BeginPaint(window, &paint);
    RECT rect;
    GetClientRect(window, &rect);
    // Each bevel is a one-pixel-wide 3-D edge drawn width times, outer first.
    const auto edge = [&](TBevel bevel) {
      if (bevel == TBevel::None) return;
      // Both calls of edge share the rectangle, which shrinks by a pixel per pass, so the inner
      // bevel starts where the outer one ended. With a width of 2, the outer is drawn at insets 0
      // and 1, the inner at 2 and 3.
      for (int i = 0; i < panel->FBevelWidth; ++i) {
        DrawEdge(dc, &rect, bevel == TBevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&rect, -1, -1);
      }
    };
    edge(panel->FOuter);
    edge(panel->FInner);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// ---- the group box

HWND TNativeGroupBox::Create(HWND parent, const std::string& caption) {
  FWindow = CreateWindowExW(WS_EX_CONTROLPARENT, L"BUTTON", Widen(caption).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, 0, 0, parent, nullptr,
                            Instance(), nullptr);
  Subclass(FWindow, &TNativeGroupBox::Procedure, this);
  return FWindow;
}

void TNativeGroupBox::SetColors(unsigned text, unsigned background) {
  FText = text;
  FBackground = background;
  InvalidateRect(FWindow, nullptr, TRUE);
}

// The box is both parent and child. Messages from its own controls are reflected first; those that
// carry ReflectBase are its parent's questions about the box itself, answered with the box's
// colors.
LRESULT CALLBACK TNativeGroupBox::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data) {
  auto* box = reinterpret_cast<TNativeGroupBox*>(data);
  LRESULT result = 0;
  if (ReflectChildMessage(window, message, wParam, lParam, result)) return result;
  if (message == ReflectBase + WM_CTLCOLORSTATIC || message == ReflectBase + WM_CTLCOLORBTN) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, ToColorRef(box->FText));
    SetBkColor(dc, ToColorRef(box->FBackground));
    return reinterpret_cast<LRESULT>(BrushOf(box->FBackground));
  }
  if (message == WM_ERASEBKGND) {
    // The frame's inside shows the box's own background, as the caption's does.
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(reinterpret_cast<HDC>(wParam), &rect, BrushOf(box->FBackground));
    return 1;
  }
  if (message == WM_NCHITTEST) return HTCLIENT;  // the box is a container, not a hole to its parent
  return DefSubclassProc(window, message, wParam, lParam);
}

// ---- the label

HWND TNativeLabel::Create(HWND parent, const std::string& caption, THooks hooks) {
  FHooks = std::move(hooks);
  FWindow = CreateWindowExW(0, L"STATIC", Widen(caption).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY, 0, 0, 0,
                            0, parent, nullptr, Instance(), nullptr);
  Subclass(FWindow, &TNativeLabel::Procedure, this);
  return FWindow;
}

void TNativeLabel::SetColors(unsigned text, unsigned background) {
  FText = text;
  FBackground = background;
  InvalidateRect(FWindow, nullptr, TRUE);
}

LRESULT CALLBACK TNativeLabel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
  bool handled = false;
  const LRESULT result = reinterpret_cast<TNativeLabel*>(data)->Handle(message, wParam, lParam, handled);
  return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TNativeLabel::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case ReflectBase + WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ToColorRef(FText));
      SetBkColor(dc, ToColorRef(FBackground));
      return reinterpret_cast<LRESULT>(BrushOf(FBackground));
    }
    case WM_SETCURSOR:
      if (FHand && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // The static control itself would report a click on the press; the label waits for the
      // release, which must come over the label.
      FPressed = true;
      SetCapture(FWindow);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click raises a double click only.
      FPressed = false;
      SetCapture(FWindow);
      return 0;
    case WM_LBUTTONUP: {
      // ReleaseCapture sends WM_CAPTURECHANGED, which clears FPressed, so the value is copied
      // first. The sequence down, up, double click, up calls Click once, because the double click
      // leaves the flag false.
      const bool pressed = FPressed;
      FPressed = false;
      if (GetCapture() == FWindow) ReleaseCapture();
      RECT rect;
      GetClientRect(FWindow, &rect);
      // The coordinates are signed: with the capture held, a release left of or above the label
      // gives negative values, which PtInRect rejects.
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (pressed && PtInRect(&rect, at) && FHooks.Click) FHooks.Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      FPressed = false;
      return 0;
    default:
      break;
  }
  handled = false;
  return 0;
}

// ---- hints

TNativeHints::~TNativeHints() {
  // Windows destroys an owned window with its owner, so the tooltip may already be gone.
  if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
}

void TNativeHints::Create(HWND owner) {
  FOwner = owner;
  FWindow =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, Instance(), nullptr);
  // The application's hint timing: shown after the pointer rests for 500 ms, hidden after
  // 2500 ms, and at once when the pointer moves on to another control with a hint.
  SendMessageW(FWindow, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(500, 0));
  SendMessageW(FWindow, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(2500, 0));
  SendMessageW(FWindow, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(0, 0));
}

// Replaces the control's hint: the old tool goes first, so repeated calls leave one entry, and an
// empty hint or a false show just removes it. The tooltip finds a tool by hwnd and uId together.
void TNativeHints::Set(HWND control, const std::string& hint, bool show) {
  if (!FWindow) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = FOwner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageW(FWindow, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  std::erase_if(FTools, [&](const auto& entry) { return entry.first == control; });
  if (!show || hint.empty()) return;
  FTools.emplace_back(control, Widen(hint));
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.lpszText = FTools.back().second.data();
  SendMessageW(FWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// ---- menus

int TrackMenu(HWND owner, const std::vector<TMenuEntry>& entries, int x, int y) {
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TMenuEntry& entry = entries[i];
    if (entry.Caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (!entry.Enabled) flags |= MF_GRAYED;
    if (entry.Checked) flags |= MF_CHECKED;
    // Ids are positions plus one, because TrackPopupMenu returns 0 when nothing is chosen.
    // Separators count as positions: in Undo, separator, Cut, the last has id 3 and is returned as
    // 2, its index in entries.
    AppendMenuW(menu, flags, i + 1, Widen(entry.Caption).c_str());
  }
  // The menu belongs to a window of this thread that is in the foreground, or it would not close
  // when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
  DestroyMenu(menu);
  // Goes with SetForegroundWindow above: without this empty message the next menu may close as
  // soon as it opens.
  PostMessageW(owner, WM_NULL, 0, 0);
  return chosen - 1;
}

// ---- the message loop

namespace {

// The top-level window of the layer's form class that a message is for, if any.
HWND FormOf(HWND window) {
  HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
  wchar_t name[32] = {};
  if (!top || !GetClassNameW(top, name, 32) || lstrcmpW(name, FormClassName) != 0) return nullptr;
  return top;
}

void Dispatch(MSG& message) {
  HWND form = FormOf(message.hwnd);
  // The dialog manager moves the focus with Tab and Shift+Tab through the WS_TABSTOP controls
  // in the order of the windows, which the layer sets to the tab order, and selects an edit
  // field's text when the keyboard brings the focus to it. Enter and Esc are left to the
  // controls: the form has no default or cancel button.
  const bool dialogKey = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
  // IsDialogMessageW dispatches what it takes, so going on would deliver the key twice.
  if (form && dialogKey && IsDialogMessageW(form, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

// quit is asked between messages, not during the wait, so a condition that turns true is noticed
// only after another message arrives.
void RunMessageLoop(const std::function<bool()>& quit) {
  MSG message;
  while (!quit()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken the quit message from the queue, so it is posted again for a loop
      // outside. An error (-1) just ends the loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit is left for the main loop. Stopping here matters, or this loop would fetch the
    // reposted message over and over.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

// ---- fonts

HFONT FontOf(const std::string& face, int height, unsigned style) {
  // Fonts are cached and shared, so a caller must not delete one. In lfHeight a negative value is
  // the character height and a positive one the cell height, so -11 and 11 differ.
  static std::map<std::tuple<std::string, int, unsigned>, HFONT> fonts;
  HFONT& font = fonts[{face, height, style}];
  if (!font) {
    LOGFONTW log{};
    log.lfHeight = height;
    // Style is a set of bits: 5 is 1 plus 4, bold and underlined.
    log.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = (style & 2) ? TRUE : FALSE;
    log.lfUnderline = (style & 4) ? TRUE : FALSE;
    log.lfStrikeOut = (style & 8) ? TRUE : FALSE;
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfOutPrecision = OUT_DEFAULT_PRECIS;
    log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    log.lfQuality = DEFAULT_QUALITY;
    log.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // lfFaceName holds 32 units, so a longer name is cut to 31; the zeroed structure supplies the
    // terminator that copy does not write.
    const std::wstring name = Widen(face).substr(0, LF_FACESIZE - 1);
    name.copy(log.lfFaceName, name.size());
    font = CreateFontIndirectW(&log);
  }
  return font;
}

int LineHeightOf(HFONT font) { return static_cast<int>(TextSizeOf(font, "0").cy); }

SIZE TextSizeOf(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide = Widen(text);
  SIZE size{};
  // An empty text has no extent to measure, so it gets the font's line height and a width of 0.
  if (wide.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  } else {
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace win32
