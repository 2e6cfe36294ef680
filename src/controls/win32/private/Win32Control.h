#pragma once
// A control's native part on Windows: its window, the wrapper that serves it, and the ways in
// by which the wrappers report to the control classes.

#include <memory>
#include <string>

// The application object's show requests have the names of Windows' own, which <windows.h>
// defines as macros: its header comes first.
// clang-format off
#include "controls/Application.h"
#include "Win32Native.h"
// clang-format on

class TControl;
class TWinControl;
class TEdit;
class TCheckListBox;
class TLabel;
class TForm;

struct TNativeControl {
  // The control's window, and the window that its children are placed in (the form's client
  // container; the control's own window for the other containers).
  HWND Window = nullptr;
  HWND Client = nullptr;
  // The wrapper of the kind of window the control has; the others are empty.
  std::unique_ptr<win32::TNativeForm> Form;
  std::unique_ptr<win32::TNativePanel> Panel;
  std::unique_ptr<win32::TNativePanel> FormClient;
  std::unique_ptr<win32::TNativeGroupBox> GroupBox;
  std::unique_ptr<win32::TNativeLabel> Label;
  std::unique_ptr<win32::TNativeEdit> Edit;
  std::unique_ptr<win32::TNativeCheckList> List;
  // A form's hints and its vertical scroll bar.
  std::unique_ptr<win32::TNativeHints> Hints;
  HWND ScrollBar = nullptr;
  // A zero-sized static just before the window in the tab order, whose text is the name that
  // assistive technology gives a control without a caption of its own.
  HWND NameLabel = nullptr;
  HFONT Font = nullptr;

  ~TNativeControl();

  // The reports of the wrappers, into the control classes' private hooks.
  static void EditChanged(TEdit* edit);
  static bool EditFilter(TEdit* edit, char32_t& key);
  static bool EditAccepts(TEdit* edit, int length);
  static void ListToggled(TCheckListBox* list, int index);
  static bool ListChecked(TCheckListBox* list, int index);
  static void LabelClicked(TLabel* label);
  static void FormResized(TForm* form);
  static void FormCloseRequested(TForm* form);
  static void FormStateChanged(TForm* form);
  static void FormDpiChanged(TForm* form, int dpi, const RECT& suggested);
  static void FormScrolled(TForm* form, int request);
  static void FormColorsChanged(TForm* form);
  // A control's context-menu request at a screen point.
  static void ContextMenu(TControl* control, int x, int y);
};

namespace win32 {

// The window of the form that a control stands on, or null.
HWND FormWindowOf(const TControl* control);
// The resolution of the monitor that a window is on (96 without one).
int DpiOf(HWND window);
// The face that Windows draws a stored font name with: the form font of the layout, "MS Sans
// Serif", for the face that stands in for it on other desktops.
std::string WindowsFace(const std::string& name);

}  // namespace win32
