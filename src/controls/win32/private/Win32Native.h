#pragma once
// The Windows controls behind the control layer's classes: window classes of the layer's own
// (the form and the panel), and subclassed standard controls (EDIT, LISTBOX, STATIC and the
// group box BUTTON) that keep the rules the standard controls alone would not. Each wrapper
// holds one window and tells its owner what the user did through the hooks it was made with;
// texts are UTF-8 here and UTF-16 only in the calls into Windows.

// The control layer has a MulDiv of its own (controls/core/Layout.h), with the same rounding as
// Windows' one; Windows' declaration is kept out of its way under another name.
// clang-format off
#define MulDiv WindowsMulDiv
#include <windows.h>
#include <commctrl.h>
#undef MulDiv
// clang-format on

#include <functional>
#include <string>
#include <vector>

namespace win32 {

// Notifications that a container gets from a child (WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM,
// WM_CTLCOLOR...) are sent back to that child as ReflectBase + the message, so that every
// control handles its own.
inline constexpr UINT ReflectBase = WM_USER + 0x1C00;

// The window classes of the layer's own containers: the form and the panel.
inline constexpr const wchar_t* FormClassName = L"VarnokForm";
inline constexpr const wchar_t* PanelClassName = L"VarnokPanel";

// The hidden window that makes the windows of controls that have no parent yet. The standard
// controls keep the window they were made in as the one they notify, so it passes every
// notification back to the control, as the containers do.
HWND ParkingWindow();

// The module that holds the program's resources (MAINICON) and registers the classes.
HINSTANCE Instance();

// The system colour index of a colour value 0x80000000 + index, or -1 for a fixed colour.
int SystemColorIndex(unsigned color);
// The colour as Windows draws it now.
COLORREF ToColorRef(unsigned color);
// A brush of the colour, kept for the program's life (one per colour).
HBRUSH BrushOf(unsigned color);

// Sends a child's notification back to the child. True when the child answered it.
bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// What a container tells of itself.
struct TContainerHooks {
  std::function<void()> Resized;  // the client area changed size
  std::function<void(HDC, const RECT&)> Paint;
};

// Subclasses window with the given procedure; data is passed back to it.
void Subclass(HWND window, SUBCLASSPROC procedure, void* data);

// The form's top-level window: WS_OVERLAPPEDWINDOW, with the application icon.
class TNativeForm {
 public:
  struct THooks {
    std::function<void()> Resized;
    std::function<void()> CloseRequested;
    std::function<void(int dpi, const RECT& suggested)> DpiChanged;
    std::function<void(int request)> VScroll;  // a request of the vertical scroll bar (SB_...)
    std::function<void()> SysColorChanged;
    std::function<void()> StateChanged;  // minimised, maximised or restored
  };
  TNativeForm() = default;
  ~TNativeForm();
  TNativeForm(const TNativeForm&) = delete;
  TNativeForm& operator=(const TNativeForm&) = delete;

  HWND Create(const std::string& caption, THooks hooks);
  HWND Handle() const { return FWindow; }
  void Destroy();

  // The control that has the focus now, or that had it when the form was last deactivated.
  HWND FocusedControl() const;
  void SetFirstFocus(HWND control) { FFirstFocus = control; }

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT, WPARAM, LPARAM);

  HWND FWindow = nullptr;
  THooks FHooks;
  HWND FSavedFocus = nullptr;
  HWND FFirstFocus = nullptr;
};

// A plain container with an optional bevel: the panel.
class TNativePanel {
 public:
  enum class TBevel { None, Raised, Lowered };
  HWND Create(HWND parent);
  HWND Handle() const { return FWindow; }
  void SetBevel(TBevel outer, TBevel inner, int width);
  void SetColor(unsigned color);
  // The width of the frame that the bevels take on each side.
  int FrameWidth() const;

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  HWND FWindow = nullptr;
  TBevel FOuter = TBevel::Raised, FInner = TBevel::None;
  int FBevelWidth = 1;
  unsigned FColor = 0x8000000F;
};

// The group box: a BS_GROUPBOX button that passes its children's notifications on to them.
class TNativeGroupBox {
 public:
  HWND Create(HWND parent, const std::string& caption);
  HWND Handle() const { return FWindow; }
  void SetColors(unsigned text, unsigned background);

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND FWindow = nullptr;
  unsigned FText = 0x80000008, FBackground = 0x8000000F;
};

// A STATIC with SS_NOTIFY that clicks by the click rule: the primary button goes down on the
// label and comes up over it; the second press of a double click raises no click.
class TNativeLabel {
 public:
  struct THooks {
    std::function<void()> Click;
  };
  HWND Create(HWND parent, const std::string& caption, THooks hooks);
  HWND Handle() const { return FWindow; }
  void SetColors(unsigned text, unsigned background);
  void SetHandCursor(bool hand) { FHand = hand; }

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT Handle(UINT, WPARAM, LPARAM, bool& handled);
  HWND FWindow = nullptr;
  THooks FHooks;
  unsigned FText = 0x80000008, FBackground = 0x8000000F;
  bool FHand = false;
  bool FPressed = false;  // a press that may become a click is held
};

// The single-line edit field: an EDIT with a 2-pixel sunken frame, subclassed so that every
// typed character, composed or not, passes the filter first, a paste is taken whole or not at
// all, and a read-only field changes only by the owner's writes.
class TNativeEdit {
 public:
  struct THooks {
    // A typed character before the field takes it; false refuses it. The hook may change it.
    std::function<bool(char32_t&)> FilterChar;
    // Whether an edit of the user's that gives a text of this many characters is taken.
    std::function<bool(int length)> AcceptsLength;
    // The text changed by the user's edit.
    std::function<void()> Changed;
  };
  HWND Create(HWND parent, bool readOnly, THooks hooks);
  HWND Handle() const { return FWindow; }

  std::string Text() const;
  // Writes the text as the owner's own write; it is exempt from the limit.
  void SetText(const std::string& text);
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return FReadOnly; }
  void SetMaxLength(int length);
  void SetColors(unsigned text, unsigned background);
  // The pixel margins of the text inside the frame.
  void SetMargins(int pixels);
  // The user's paste of text over the selection, by any way in: refused whole when the limit
  // would cut it, and nothing at all when it holds no text.
  void Paste(const std::wstring& text);

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT Handle(UINT, WPARAM, LPARAM, bool& handled);
  bool TypedChar(UINT message, WPARAM wParam);
  void PasteFromClipboard();
  void ShowMenu(int x, int y);
  std::wstring WideText() const;

  HWND FWindow = nullptr;
  THooks FHooks;
  bool FReadOnly = false;
  int FMaxLength = 0;
  bool FWriting = false;       // the owner's write or the field's own paste is under way
  std::wstring FOwnText;       // a read-only field's text as the owner last wrote it
  wchar_t FHighSurrogate = 0;  // the first half of a typed character beyond U+FFFF
  unsigned FText = 0x80000008, FBackground = 0x80000005;
};

// The check list: an owner-drawn LISTBOX whose items each carry a check box, drawn with the
// visual style's check box or, without themes, DrawFrameControl.
class TNativeCheckList {
 public:
  struct THooks {
    std::function<bool(int index)> Checked;
    // The user toggled the item: a left press in its check strip, each press of a double click,
    // or Space on the selected item.
    std::function<void(int index)> Toggled;
    // The context-menu request at a screen point.
    std::function<void(int x, int y)> ContextMenu;
  };
  HWND Create(HWND parent, THooks hooks);
  HWND Handle() const { return FWindow; }

  void SetItems(const std::vector<std::string>& items);
  void AddItem(const std::string& item);
  void DeleteItem(int index);
  std::vector<std::string> Items() const;
  int Count() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetItemHeight(int height);
  int ItemHeight() const;
  // The check box's side at the window's resolution.
  void SetGlyphSize(int pixels) { FGlyph = pixels; }
  int GlyphSize() const { return FGlyph; }
  int StripWidth() const { return FGlyph + 2; }
  void RepaintItem(int index);
  void SetColors(unsigned text, unsigned background);
  // The item rectangle in the list's client coordinates.
  RECT ItemRect(int index) const;

 private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT Handle(UINT, WPARAM, LPARAM, bool& handled);
  void Draw(const DRAWITEMSTRUCT& item);
  void PressAt(LPARAM point);

  HWND FWindow = nullptr;
  THooks FHooks;
  int FGlyph = 13;
  unsigned FText = 0x80000008, FBackground = 0x80000005;
};

// The hints of one form: a tooltip control with the application's hint timing.
class TNativeHints {
 public:
  ~TNativeHints();
  void Create(HWND owner);
  void Set(HWND control, const std::string& hint, bool show);
  HWND Handle() const { return FWindow; }

 private:
  HWND FWindow = nullptr;
  HWND FOwner = nullptr;
  std::vector<std::pair<HWND, std::wstring>> FTools;
};

// A context menu: TrackPopupMenu with the entries' captions as given ("&" marks an access key),
// at a screen point; returns the index of the chosen entry, or -1 when none was chosen.
struct TMenuEntry {
  std::string Caption;  // "-" for a separator
  bool Enabled = true;
  bool Checked = false;
};
int TrackMenu(HWND owner, const std::vector<TMenuEntry>& entries, int x, int y);

// The message loop of the application: takes and dispatches messages until quit is true,
// giving each form's Tab and Shift+Tab the order of its tab stops.
void RunMessageLoop(const std::function<bool()>& quit);
// Dispatches the messages that are waiting, without waiting for more.
void ProcessMessages();

// A font for the face and height in pixels (negative: character height), with the style bits
// 1 bold, 2 italic, 4 underline, 8 strike-out; kept for the program's life.
HFONT FontOf(const std::string& face, int height, unsigned style);
// The height of a line of text in the font, measured on "0", and the size of a text in it.
int LineHeightOf(HFONT font);
SIZE TextSizeOf(HFONT font, const std::string& text);

}  // namespace win32
