// The Windows headers after <windows.h>, which Win32Native.h includes first.
// clang-format off
#include "Win32Native.h"
#include <windowsx.h>
// clang-format on
#include <algorithm>

#include "Win32Text.h"

namespace win32 {
namespace {

// Sets a flag for a scope and puts its old value back on every path.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

// The clipboard's text, or nothing when it holds none (no owner, only an image, an empty text).
bool ClipboardText(HWND owner, std::wstring& text) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return false;
  bool found = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      const SIZE_T size = GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < size && chars[length]) ++length;
      text.assign(chars, length);
      found = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return found;
}

// The edit menu's commands, each the message that the field gets for it.
enum TEditCommand : int { cmUndo = 1, cmCut, cmCopy, cmPaste, cmDelete, cmSelectAll };

}  // namespace

HWND TNativeEdit::Create(HWND parent, bool readOnly, THooks hooks) {
  FHooks = std::move(hooks);
  FReadOnly = readOnly;
  FWindow =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT | (readOnly ? ES_READONLY : 0), 0,
                      0, 0, 0, parent, nullptr, Instance(), nullptr);
  Subclass(FWindow, &TNativeEdit::Procedure, this);
  SetMaxLength(0);
  return FWindow;
}

std::wstring TNativeEdit::WideText() const {
  const int length = GetWindowTextLengthW(FWindow);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(FWindow, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::string TNativeEdit::Text() const { return Narrow(WideText()); }

void TNativeEdit::SetText(const std::string& text) {
  const TFlagScope writing(FWriting);
  FOwnText = Widen(text);
  SetWindowTextW(FWindow, FOwnText.c_str());
}

void TNativeEdit::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  FOwnText = WideText();
  SendMessageW(FWindow, EM_SETREADONLY, readOnly, 0);
}

void TNativeEdit::SetMaxLength(int length) {
  FMaxLength = length;
  SendMessageW(FWindow, EM_LIMITTEXT, length > 0 ? static_cast<WPARAM>(length) : 0, 0);
}

void TNativeEdit::SetColors(unsigned text, unsigned background) {
  FText = text;
  FBackground = background;
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TNativeEdit::SetMargins(int pixels) {
  SendMessageW(FWindow, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(pixels, pixels));
}

void TNativeEdit::Paste(const std::wstring& text) {
  if (FReadOnly || text.empty()) return;
  // A single-line field takes the first line of a text of several, as Windows' own does.
  const std::wstring line = text.substr(0, text.find_first_of(L"\r\n"));
  if (line.empty()) return;
  DWORD start = 0, end = 0;
  SendMessageW(FWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::wstring after = WideText();
  after.replace(start, end - start, line);
  // The limit counts characters: a character beyond U+FFFF is two UTF-16 units.
  const int length =
      static_cast<int>(std::count_if(after.begin(), after.end(), [](wchar_t c) { return c < 0xDC00 || c > 0xDFFF; }));
  if (FHooks.AcceptsLength && !FHooks.AcceptsLength(length)) {
    MessageBeep(MB_OK);
    return;
  }
  // The length is decided above; the field's own limit would cut instead of refuse.
  const TFlagScope writing(FWriting);
  SendMessageW(FWindow, EM_LIMITTEXT, 0, 0);
  SendMessageW(FWindow, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(FWindow, EM_LIMITTEXT, FMaxLength > 0 ? static_cast<WPARAM>(FMaxLength) : 0, 0);
}

void TNativeEdit::PasteFromClipboard() {
  std::wstring text;
  if (ClipboardText(FWindow, text)) Paste(text);
}

bool TNativeEdit::TypedChar(UINT message, WPARAM wParam) {
  // Returns whether the character goes on to the field (as WM_CHAR with wParam, changed by the
  // filter). A character beyond U+FFFF comes in two halves and is filtered whole.
  wchar_t unit = static_cast<wchar_t>(wParam);
  char32_t key = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    FHighSurrogate = unit;
    return false;
  }
  wchar_t high = 0;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (!FHighSurrogate) return false;
    high = FHighSurrogate;
    key = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
  }
  FHighSurrogate = 0;
  if (FHooks.FilterChar && (!FHooks.FilterChar(key) || key == 0)) return false;
  const UINT forward = message == WM_IME_CHAR ? WM_CHAR : message;
  if (key >= 0x10000) {
    const char32_t v = key - 0x10000;
    DefSubclassProc(FWindow, forward, 0xD800 + (v >> 10), 1);
    DefSubclassProc(FWindow, forward, 0xDC00 + (v & 0x3FF), 1);
  } else {
    DefSubclassProc(FWindow, forward, static_cast<WPARAM>(key), 1);
  }
  return false;
}

void TNativeEdit::ShowMenu(int x, int y) {
  if (x == -1 && y == -1) {
    RECT rect;
    GetWindowRect(FWindow, &rect);
    x = rect.left + 2;
    y = rect.top + 2;
  }
  SetFocus(FWindow);
  DWORD start = 0, end = 0;
  SendMessageW(FWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool selection = end > start;
  const int length = GetWindowTextLengthW(FWindow);
  const bool paste = !FReadOnly && IsClipboardFormatAvailable(CF_UNICODETEXT);
  const std::vector<TMenuEntry> entries = {
      {"&Undo", !FReadOnly && SendMessageW(FWindow, EM_CANUNDO, 0, 0) != 0},
      {"-"},
      {"Cu&t", !FReadOnly && selection},
      {"&Copy", selection},
      {"&Paste", paste},
      {"&Delete", !FReadOnly && selection},
      {"-"},
      {"Select &All", length > 0 && !(start == 0 && static_cast<int>(end) == length)},
  };
  static constexpr int commands[] = {cmUndo, 0, cmCut, cmCopy, cmPaste, cmDelete, 0, cmSelectAll};
  const int chosen = TrackMenu(FWindow, entries, x, y);
  if (chosen < 0) return;
  switch (commands[chosen]) {
    case cmUndo:
      SendMessageW(FWindow, WM_UNDO, 0, 0);
      break;
    case cmCut:
      SendMessageW(FWindow, WM_CUT, 0, 0);
      break;
    case cmCopy:
      SendMessageW(FWindow, WM_COPY, 0, 0);
      break;
    case cmPaste:
      SendMessageW(FWindow, WM_PASTE, 0, 0);
      break;
    case cmDelete:
      SendMessageW(FWindow, WM_CLEAR, 0, 0);
      break;
    case cmSelectAll:
      SendMessageW(FWindow, EM_SETSEL, 0, -1);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK TNativeEdit::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
  bool handled = false;
  const LRESULT result = reinterpret_cast<TNativeEdit*>(data)->Handle(message, wParam, lParam, handled);
  return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TNativeEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
      // A read-only field takes no character at all; Ctrl+A and Ctrl+C still select and copy.
      if (FReadOnly) {
        if (message == WM_CHAR && (wParam == 1 || wParam == 3)) break;
        return 0;
      }
      TypedChar(message, wParam);
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      // The field never shows text being composed: the input method's own window does, and the
      // committed text comes as WM_IME_CHAR through the filter above. A read-only field ignores
      // the input method altogether.
      if (FReadOnly) return 0;
      return DefWindowProcW(FWindow, message, wParam, lParam);
    case WM_KEYDOWN:
      // Shift+Insert pastes through the same path as Ctrl+V and WM_PASTE.
      if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
        SendMessageW(FWindow, WM_PASTE, 0, 0);
        return 0;
      }
      if (FReadOnly && wParam == VK_DELETE) return 0;
      break;
    case WM_PASTE:
      PasteFromClipboard();
      return 0;
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      if (FReadOnly) return 0;
      break;
    case WM_SETTEXT:
    case EM_REPLACESEL:
      // Anyone but the owner and the field's own paste writing into the field is the user's
      // paste (assistive technology, another program): read-only takes none, and the limit
      // refuses a text that it would cut.
      if (FWriting) break;
      if (FReadOnly) return message == WM_SETTEXT ? FALSE : 0;
      if (lParam) {
        const std::wstring text(reinterpret_cast<const wchar_t*>(lParam));
        if (message == WM_SETTEXT) SendMessageW(FWindow, EM_SETSEL, 0, -1);
        if (text.empty()) {
          const TFlagScope writing(FWriting);
          DefSubclassProc(FWindow, EM_REPLACESEL, TRUE, lParam);
        } else {
          Paste(text);
        }
      }
      return message == WM_SETTEXT ? TRUE : 0;
    case WM_CONTEXTMENU:
      ShowMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case ReflectBase + WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        if (FReadOnly && !FWriting && WideText() != FOwnText) {
          // Nothing but the owner changes a read-only field: put its text back.
          const TFlagScope writing(FWriting);
          SetWindowTextW(FWindow, FOwnText.c_str());
          return 1;
        }
        if (!FWriting || !FReadOnly) {
          if (FHooks.Changed) FHooks.Changed();
        }
      }
      return 1;
    case ReflectBase + WM_CTLCOLOREDIT:
    case ReflectBase + WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ToColorRef(FText));
      SetBkColor(dc, ToColorRef(FBackground));
      return reinterpret_cast<LRESULT>(BrushOf(FBackground));
    }
    default:
      break;
  }
  handled = false;
  return 0;
}

}  // namespace win32
