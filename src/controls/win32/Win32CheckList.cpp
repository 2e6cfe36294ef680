// The Windows headers after <windows.h>, which Win32Native.h includes first.
// clang-format off
#include "Win32Native.h"
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>
// clang-format on
#include "Win32Text.h"

namespace win32 {

// The list is owner-drawn yet keeps its strings, so LBS_HASSTRINGS lets Items and Draw read the
// text back. The object given to Subclass must live as long as messages reach the window. Check
// marks are not stored here: the Checked hook supplies them for drawing, and Toggled reports that
// the user wants one changed.
HWND TNativeCheckList::Create(HWND parent, THooks hooks) {
  FHooks = std::move(hooks);
  FWindow = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            0, 0, 0, 0, parent, nullptr, Instance(), nullptr);
  Subclass(FWindow, &TNativeCheckList::Procedure, this);
  return FWindow;
}

// Redrawing is off while the list is refilled, so it paints once at the end. The reset also drops
// the selection, and the answers of the Checked hook must match the new indexes by the next paint.
void TNativeCheckList::SetItems(const std::vector<std::string>& items) {
  SendMessageW(FWindow, WM_SETREDRAW, FALSE, 0);
  SendMessageW(FWindow, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(FWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  SendMessageW(FWindow, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TNativeCheckList::AddItem(const std::string& item) {
  SendMessageW(FWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

// The items after it move down by one index, and so do the indexes passed to the hooks.
void TNativeCheckList::DeleteItem(int index) { SendMessageW(FWindow, LB_DELETESTRING, static_cast<WPARAM>(index), 0); }

std::vector<std::string> TNativeCheckList::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < Count(); ++i) {
    const LRESULT length = SendMessageW(FWindow, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // One extra unit takes the terminator that LB_GETTEXT writes, and the resize cuts it off:
    // "abc" needs 4 units and ends as 3. A failed length of -1 counts as 0.
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(FWindow, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    items.push_back(Narrow(text));
  }
  return items;
}

int TNativeCheckList::Count() const { return static_cast<int>(SendMessageW(FWindow, LB_GETCOUNT, 0, 0)); }

// Gives -1 (LB_ERR) when nothing is selected, which the key handling below relies on.
int TNativeCheckList::ItemIndex() const { return static_cast<int>(SendMessageW(FWindow, LB_GETCURSEL, 0, 0)); }

void TNativeCheckList::SetItemIndex(int index) { SendMessageW(FWindow, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TNativeCheckList::SetItemHeight(int height) {
  // The rows of a fixed owner-drawn list share one height, so the index is 0.
  SendMessageW(FWindow, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
  InvalidateRect(FWindow, nullptr, TRUE);
}

int TNativeCheckList::ItemHeight() const { return static_cast<int>(SendMessageW(FWindow, LB_GETITEMHEIGHT, 0, 0)); }

void TNativeCheckList::RepaintItem(int index) {
  RECT rect = ItemRect(index);
  // No erase is asked for, since Draw fills the whole row itself.
  InvalidateRect(FWindow, &rect, FALSE);
}

void TNativeCheckList::SetColors(unsigned text, unsigned background) {
  FText = text;
  FBackground = background;
  InvalidateRect(FWindow, nullptr, TRUE);
}

RECT TNativeCheckList::ItemRect(int index) const {
  RECT rect{};
  SendMessageW(FWindow, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void TNativeCheckList::Draw(const DRAWITEMSTRUCT& item) {
  // Windows asks for item -1 when an empty list has the focus; there is no row to draw.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const int index = static_cast<int>(item.itemID);
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  // The check strip keeps the list's background; the text beside it shows the selection.
  RECT strip = rect;
  strip.right = strip.left + StripWidth();
  FillRect(dc, &strip, BrushOf(FBackground));
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  RECT text = rect;
  text.left = strip.right;
  FillRect(dc, &text, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : BrushOf(FBackground));

  const bool checked = FHooks.Checked && FHooks.Checked(index);
  RECT glyph;
  glyph.left = rect.left + 1;
  // Centers the glyph: a row of 20 and an FGlyph of 13 leave 7, halved to 3 above and 4 below.
  glyph.top = rect.top + ((rect.bottom - rect.top) - FGlyph) / 2;
  glyph.right = glyph.left + FGlyph;
  glyph.bottom = glyph.top + FGlyph;
  // The classic frame control is the fallback when themes are off, no theme data opens or the
  // themed drawing fails.
  bool drawn = false;
  if (IsAppThemed()) {
    if (HTHEME theme = OpenThemeData(FWindow, L"BUTTON")) {
      drawn = SUCCEEDED(DrawThemeBackground(theme, dc, BP_CHECKBOX, checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL,
                                            &glyph, nullptr));
      CloseThemeData(theme);
    }
  }
  if (!drawn) DrawFrameControl(dc, &glyph, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));

  const int length = static_cast<int>(SendMessageW(FWindow, LB_GETTEXTLEN, item.itemID, 0));
  std::wstring caption(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  SendMessageW(FWindow, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(caption.data()));
  caption.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ToColorRef(FText));
  RECT textArea = text;
  textArea.left += 2;
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textArea,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  // DrawFocusRect inverts pixels, so it comes last, on an area that this call has just filled; a
  // second one on top would erase the first.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

void TNativeCheckList::PressAt(LPARAM point) {
  const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
  if (x < 0 || x >= StripWidth()) return;
  const LRESULT hit = SendMessageW(FWindow, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
  if (HIWORD(hit) != 0) return;  // below the last item
  const int index = static_cast<int>(LOWORD(hit));
  // LB_ITEMFROMPOINT answers with the nearest item, so the row is checked as well. Three rows of
  // 16 end at 48: a press at y 60 can find index 2, but it lies outside that rectangle and toggles
  // nothing.
  const RECT rect = ItemRect(index);
  if (y < rect.top || y >= rect.bottom) return;
  if (FHooks.Toggled) FHooks.Toggled(index);
}

LRESULT CALLBACK TNativeCheckList::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data) {
  bool handled = false;
  const LRESULT result = reinterpret_cast<TNativeCheckList*>(data)->Handle(message, wParam, lParam, handled);
  return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

// Assumes that the message is taken; a case that breaks out of the switch resets handled, and
// Procedure then passes the message to the list. A case that returns gives the final answer.
LRESULT TNativeCheckList::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case ReflectBase + WM_DRAWITEM:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case ReflectBase + WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ToColorRef(FText));
      SetBkColor(dc, ToColorRef(FBackground));
      // This brush paints the area that no row covers; Draw fills the rows themselves.
      return reinterpret_cast<LRESULT>(BrushOf(FBackground));
    }
    case ReflectBase + WM_COMMAND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The press selects the item as the list does, then a press in the check strip toggles
      // it; each press of a double click is one press.
      const LRESULT result = DefSubclassProc(FWindow, message, wParam, lParam);
      PressAt(lParam);
      return result;
    }
    case WM_KEYDOWN:
      // With nothing selected the focus frame stands on the first item: the keys that go to it
      // (Home, Ctrl+Home, PageUp, Up) select it, Down goes to the second item and End to the
      // last, as in a Windows list. Space is the toggle of the selected item (WM_CHAR below) and
      // selects nothing itself.
      if (wParam == VK_SPACE) return 0;
      if (ItemIndex() < 0 && Count() > 0) {
        int index = -1;
        if (wParam == VK_HOME || wParam == VK_PRIOR || wParam == VK_UP) index = 0;
        // With a single item there is no second one, so Down goes to 0.
        if (wParam == VK_DOWN) index = Count() > 1 ? 1 : 0;
        if (wParam == VK_END) index = Count() - 1;
        if (index >= 0) {
          SetItemIndex(index);
          SendMessageW(FWindow, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
          // LB_SETCURSEL sends no notification, so the one that a user's key would cause is sent
          // by hand.
          SendMessageW(GetParent(FWindow), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(FWindow), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(FWindow));
          return 0;
        }
      }
      break;
    case WM_CHAR:
      // The space is swallowed even with nothing selected, or the list would search for an item
      // that begins with it.
      if (wParam == L' ') {
        const int index = ItemIndex();
        if (index >= 0 && FHooks.Toggled) FHooks.Toggled(index);
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      // The signed macros matter, since a monitor left of or above the main one has negative
      // screen coordinates.
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (x == -1 && y == -1) {
        // From the keyboard: at the list's top-left corner.
        RECT rect;
        GetWindowRect(FWindow, &rect);
        x = rect.left;
        y = rect.top;
      }
      if (FHooks.ContextMenu) FHooks.ContextMenu(x, y);
      return 0;
    }
    default:
      break;
  }
  handled = false;
  return 0;
}

}  // namespace win32
