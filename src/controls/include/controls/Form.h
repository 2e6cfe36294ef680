#pragma once
// The form: a top-level window whose client area holds the form's controls. It is laid out by
// the control layer (Layout.cpp), scrolls when it is too low for its content, scales itself
// once when it is created, and raises OnShow when it is first made visible.

#include <string>

#include "controls/Control.h"
#include "controls/core/Layout.h"

class TApplication;
class TFormWindow;

enum class TPosition { poDesigned, poDefault, poDesktopCenter, poScreenCenter };
using enum TPosition;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;

class TForm : public TWinControl {
 public:
  static constexpr const char* ClassName = "TForm";
  // The frame around the client area of the desktop that the stored layouts were made on:
  // a stored outer size less these is the client size that the form keeps on every desktop.
  static constexpr int DesignFrameWidth = 8;
  static constexpr int DesignFrameHeight = 34;

  explicit TForm(TComponent* owner);
  ~TForm() override;

  int ClientWidth() const override { return FClientWidth; }
  int ClientHeight() const override { return FClientHeight; }
  void SetClientSize(int width, int height);
  // Left and Top place the frame; Width and Height are the outer size of the stored layout.
  void SetBounds(int left, int top, int width, int height) override;

  void SetText(const std::string& caption) override;

  TPosition Position = poDesigned;
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  // The display resolution and the line height of the form font that the stored layout was
  // made for; Scaled says whether the form scales itself for another display when it is made.
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool Scaled = true;
  // Whether the form's own create event runs after construction; the form has no handler for
  // it, so it only records what the description says.
  bool OldCreateOrder = false;

  // Makes the form visible. The first time, OnShow runs before anything is drawn; when the
  // form is minimised, at the first restore instead.
  void Show();
  void Close();
  bool Showing() const;
  // Whether OnShow is still owed: the form was made visible minimised and not yet restored.
  bool ShowPending() const { return FShowPending; }
  bool VertScrollBarVisible() const;

  TNotifyEvent OnShow;

  void Loaded() override;

  static void Publish(TClassRegistry& registry);

 private:
  friend class TFormWindow;
  friend class TApplication;
  friend struct TNativeControl;

  // The toolkit's window reports: its size changed, it was asked to close, its state changed,
  // it is about to be drawn.
  void WindowResized();
  void CloseRequested();
  void WindowStateChanged();
  void WindowExposed();
  // The desktop's palette changed: the system colours of every control follow it.
  void SystemColorsChanged();

  void DoShow();
  void PlaceOnDesktop();
  // Puts the window's outer rectangle, in device pixels, there; cut says it is smaller than the
  // window is now, and the client area shrinks with it.
  void PlaceWindow(const controls::TRect& outer, bool cut);
  // Moves a window that stands on no monitor into the nearest monitor's work area.
  void KeepOnMonitors();
  // Scales the stored geometry and fonts for the display the form is made on (Layout.cpp).
  void ScaleForDisplay();
  // Fits the client area into the window, with a scroll bar when the window is lower than the
  // content, and lays the controls out in it (Layout.cpp).
  void LayoutClient();
  int ContentHeight() const;
  // Scrolls the client area so that the stretch from top of height pixels in it is shown, as
  // far as the window's height allows.
  void ScrollIntoView(int top, int height);
  void ApplyTabOrder();
  void FocusFirstControl();

  int FClientWidth = 0;
  int FClientHeight = 0;
  TWindowState FWindowState = wsNormal;
  bool FShowPending = false;
  bool FPlaced = false;
  bool FInLayout = false;
};
