// The form on Windows: a top-level WS_OVERLAPPEDWINDOW whose client area holds a container
// window with the form's controls and, when the window is lower than its content, a vertical
// scroll bar at its right edge. It scales itself for the monitor's resolution when it is made
// and again when it moves to a monitor of another resolution.

#include "controls/Form.h"

#include <algorithm>
#include <vector>

#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/core/ApplicationRules.h"
#include "controls/core/Events.h"
#include "controls/core/Exceptions.h"
#include "controls/core/Layout.h"
#include "controls/core/Links.h"

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT;

TNativeControl* MakeForm(TForm* owner) {
  auto* native = new TNativeControl;
  native->Form = std::make_unique<win32::TNativeForm>();
  HWND window = native->Form->Create(
      "", {.Resized = [owner] { TNativeControl::FormResized(owner); },
           .CloseRequested = [owner] { TNativeControl::FormCloseRequested(owner); },
           .DpiChanged = [owner](int dpi, const RECT& rect) { TNativeControl::FormDpiChanged(owner, dpi, rect); },
           .VScroll = [owner](int request) { TNativeControl::FormScrolled(owner, request); },
           .SysColorChanged = [owner] { TNativeControl::FormColorsChanged(owner); },
           .StateChanged = [owner] { TNativeControl::FormStateChanged(owner); }});
  if (!window) {
    delete native;
    throw Exception("The window could not be created");
  }
  native->Window = window;
  native->FormClient = std::make_unique<win32::TNativePanel>();
  native->Client = native->FormClient->Create(native->Window);
  native->FormClient->SetBevel(win32::TNativePanel::TBevel::None, win32::TNativePanel::TBevel::None, 0);
  native->ScrollBar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_VERT, 0, 0, 0, 0, native->Window, nullptr,
                                      win32::Instance(), nullptr);
  native->Hints = std::make_unique<win32::TNativeHints>();
  native->Hints->Create(native->Window, controls::HintPauseMs, controls::HintHidePauseMs);
  return native;
}

// The monitors: each one's rectangle and its work area, in device pixels.
std::vector<controls::TMonitorArea> Monitors() {
  std::vector<controls::TMonitorArea> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
          const RECT& b = info.rcMonitor;
          const RECT& w = info.rcWork;
          reinterpret_cast<std::vector<controls::TMonitorArea>*>(data)->push_back(
              {{b.left, b.top, b.right - b.left, b.bottom - b.top},
               {w.left, w.top, w.right - w.left, w.bottom - w.top}});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace

void TNativeControl::FormDpiChanged(TForm* form, int dpi, const RECT& suggested) {
  // The window moved to a monitor of another resolution: the form scales again by the same rule,
  // from the resolution it has now, and takes the place that Windows suggests.
  form->ScaleForDisplay();
  form->ApplyLooks();
  form->ForEachDescendant([](TControl& control) { control.AdjustSize(); });
  form->ForEachDescendant([](TControl& control) { control.UpdateAnchorRules(); });
  (void)dpi;
  SetWindowPos(form->FNative->Window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  form->SetClientSize(form->FClientWidth, form->FClientHeight);
}

void TNativeControl::FormScrolled(TForm* form, int request) {
  // A scroll bar control moves only when told: the request gives its new position, a line
  // being a line of the form's text, and the content follows.
  HWND bar = form->FNative->ScrollBar;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(bar, SB_CTL, &info);
  int position = info.nPos;
  const int page = static_cast<int>(info.nPage);
  switch (request) {
    case SB_LINEUP:
      position -= form->TextHeight();
      break;
    case SB_LINEDOWN:
      position += form->TextHeight();
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  info.fMask = SIF_POS;
  info.nPos = std::clamp(position, 0, std::max(0, info.nMax - page + 1));
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  form->LayoutClient();
}

TForm::TForm(TComponent* owner) : TWinControl(owner, MakeForm(this)) {
  FParentFont = false;
  FParentColor = false;
  FParentShowHint = false;
  FColor = clBtnFace;
  ColorChanged();
  FontChanged();
}

TForm::~TForm() {
  // The controls go first, while the window that holds theirs is still whole.
  DestroyComponents();
}

void TForm::SetText(const std::string& caption) {
  FText = caption;
  SetWindowTextW(FNative->Window, win32::Widen(caption).c_str());
}

void TForm::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  // The stored outer size less the frame of the desktop the layout was made on is the client
  // area; Windows' own frame is added around it.
  SetClientSize(FWidth - DesignFrameWidth, FHeight - DesignFrameHeight);
}

void TForm::SetClientSize(int width, int height) {
  HWND window = FNative->Window;
  RECT rect{0, 0, std::max(0, width), std::max(0, height)};
  AdjustWindowRectExForDpi(&rect, FormStyle, FALSE, FormExStyle, static_cast<UINT>(win32::DpiOf(window)));
  FClientWidth = std::max(0, width);
  FClientHeight = std::max(0, height);
  if (!IsZoomed(window) && !IsIconic(window))
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutClient();
}

void TForm::SetWindowState(TWindowState state) {
  FWindowState = state;
  if (!IsWindowVisible(FNative->Window)) return;
  ShowWindow(FNative->Window, state == wsMinimized ? SW_MINIMIZE : state == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

bool TForm::VertScrollBarVisible() const { return IsWindowVisible(FNative->ScrollBar) != FALSE; }

void TForm::WindowResized() { LayoutClient(); }

void TForm::SystemColorsChanged() { ApplyLooks(); }

void TForm::Loaded() {
  ScaleForDisplay();
  SetLoading(false);
  ApplyLooks();
  ForEachDescendant([](TControl& control) { control.AdjustSize(); });
  ForEachDescendant([](TControl& control) { control.UpdateAnchorRules(); });
  LayoutClient();
  ApplyTabOrder();
}

void TForm::ScaleForDisplay() {
  // Scaling for the monitor the window is on: the font follows the resolution, and the stored
  // geometry, the client area among it, follows the line height that the font then has.
  const int dpi = win32::DpiOf(FNative->Window);
  if (FScaled && dpi != FPixelsPerInch && FPixelsPerInch > 0) {
    FFont.SetHeight(controls::FontHeightForDisplay(FFont.Height(), dpi, FPixelsPerInch));
    FPixelsPerInch = dpi;
  }
  const int lineHeight = win32::LineHeightOf(win32::FontOf(win32::WindowsFace(FFont.Name()), FFont.Height(), 0));
  if (const std::optional<controls::TScale> scale = controls::GeometryScale(lineHeight, FTextHeight);
      FScaled && scale) {
    for (TControl* c : FControls) c->ChangeScale(scale->M, scale->D);
    FTextHeight = lineHeight;
    // The client area scales like every size in it, so that the bands that grew still fill it;
    // the outer size is the client area in the stored frame.
    const int clientWidth = MulDiv(FClientWidth, scale->M, scale->D);
    const int clientHeight = MulDiv(FClientHeight, scale->M, scale->D);
    FWidth = clientWidth + DesignFrameWidth;
    FHeight = clientHeight + DesignFrameHeight;
    SetClientSize(clientWidth, clientHeight);
  }
}

void TForm::LayoutClient() {
  if (FInLayout || !FNative) return;
  FInLayout = true;
  RECT rect;
  GetClientRect(FNative->Window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int dpi = win32::DpiOf(FNative->Window);
  const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(dpi));
  const controls::TScrollFit fit = controls::FitClient(width, height, ContentHeight(), bar, FTextHeight);
  HWND scrollBar = FNative->ScrollBar;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  GetScrollInfo(scrollBar, SB_CTL, &info);
  int position = 0;
  if (fit.Scrolls) {
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = fit.Range + fit.Page - 1;
    info.nPage = static_cast<UINT>(fit.Page);
    info.nPos = std::clamp(info.nPos, 0, fit.Range);
    SetScrollInfo(scrollBar, SB_CTL, &info, TRUE);
    position = info.nPos;
    SetWindowPos(scrollBar, HWND_TOP, width - bar, 0, bar, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    ShowWindow(scrollBar, SW_HIDE);
    info.fMask = SIF_POS;
    info.nPos = 0;
    SetScrollInfo(scrollBar, SB_CTL, &info, FALSE);
  }
  FClientWidth = fit.ClientWidth;
  FClientHeight = fit.ClientHeight;
  SetWindowPos(FNative->Client, nullptr, 0, -position, FClientWidth, FClientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!Loading()) AlignControls();
  FInLayout = false;
}

void TForm::ScrollIntoView(int top, int height) {
  if (!VertScrollBarVisible()) return;
  RECT rect;
  GetClientRect(FNative->Window, &rect);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  GetScrollInfo(FNative->ScrollBar, SB_CTL, &info);
  info.nPos = controls::ScrollToShow(top, height, rect.bottom - rect.top, info.nPos);
  SetScrollInfo(FNative->ScrollBar, SB_CTL, &info, TRUE);
  LayoutClient();
}

void TForm::ApplyTabOrder() {
  // The dialog manager goes through the windows of each container in their order, so each
  // container's tab stops are put first, in their tab order; an accessible name's label stays
  // just before its control.
  std::vector<TWinControl*> containers{this};
  ForEachDescendant([&](TControl& c) {
    if (auto* w = dynamic_cast<TWinControl*>(&c); w && w->ControlCount() > 0) containers.push_back(w);
  });
  for (TWinControl* container : containers) {
    std::vector<TWinControl*> stops;
    for (int i = 0; i < container->ControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(container->Controls(i)); w && w->TabOrder() >= 0) stops.push_back(w);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    HWND after = HWND_TOP;
    for (TWinControl* w : stops) {
      if (w->FNative->NameLabel) {
        SetWindowPos(w->FNative->NameLabel, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->FNative->NameLabel;
      }
      SetWindowPos(w->FNative->Window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      after = w->FNative->Window;
    }
  }
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (TWinControl* w : stops)
    if (w->Visible() && w->Enabled()) {
      FNative->Form->SetFirstFocus(w->FNative->Window);
      break;
    }
}

void TForm::FocusFirstControl() {
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (TWinControl* w : stops)
    if (w->Visible() && w->Enabled()) {
      FNative->Form->SetFirstFocus(w->FNative->Window);
      ::SetFocus(w->FNative->Window);
      return;
    }
}

void TForm::DoShow() { CallEvent(OnShow, this); }

void TForm::PlaceOnDesktop() {
  if (FPlaced) return;
  FPlaced = true;
  HWND window = FNative->Window;
  RECT outer;
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const std::vector<controls::TMonitorArea> monitors = Monitors();
  controls::TRect placed{FLeft, FTop, width, height};
  if (FPosition == poDesktopCenter) {
    // Centred on the desktop, the union of the monitors' work areas, by the window's real outer
    // size and never left of or above the desktop's corner; then kept on a monitor, and cut
    // down to its work area when it is larger than the desktop (the form then scrolls).
    std::vector<controls::TRect> areas;
    for (const controls::TMonitorArea& m : monitors) areas.push_back(m.WorkArea);
    const controls::TPoint at = controls::CentredIn(controls::UnionOf(areas), width, height);
    placed = controls::KeptOnMonitors({at.X, at.Y, width, height}, monitors);
  } else if (FPosition == poScreenCenter) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& r = info.rcWork;
    const controls::TPoint at = controls::CentredIn({r.left, r.top, r.right - r.left, r.bottom - r.top}, width, height);
    placed = controls::KeptOnMonitors({at.X, at.Y, width, height}, monitors);
  } else if (FPosition == poDefault) {
    return;
  }
  FLeft = placed.Left;
  FTop = placed.Top;
  SetWindowPos(window, nullptr, placed.Left, placed.Top, placed.Width, placed.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  HWND window = FNative->Window;
  if (Showing()) {
    SetForegroundWindow(window);
    return;
  }
  FVisible = true;
  NotifyFormMadeVisible(this);
  if (FWindowState == wsMinimized) {
    // Shown minimised without activation: OnShow waits until the user first restores it.
    FShowPending = true;
    PlaceOnDesktop();
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    return;
  }
  DoShow();
  PlaceOnDesktop();
  ShowWindow(window, FWindowState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(window);
  SetForegroundWindow(window);
  FocusFirstControl();
}

bool TForm::Showing() const { return IsWindowVisible(FNative->Window) != FALSE; }

void TForm::WindowStateChanged() {
  HWND window = FNative->Window;
  if (!IsWindowVisible(window)) return;
  FWindowState = IsIconic(window) ? wsMinimized : IsZoomed(window) ? wsMaximized : wsNormal;
  if (FWindowState != wsMinimized) WindowExposed();
}

void TForm::WindowExposed() {
  if (!FShowPending || IsIconic(FNative->Window)) return;
  FShowPending = false;
  DoShow();
  FocusFirstControl();
}

void TForm::Close() { SendMessageW(FNative->Window, WM_CLOSE, 0, 0); }

void TForm::CloseRequested() {
  FVisible = false;
  ShowWindow(FNative->Window, SW_HIDE);
  NotifyFormClosed(this);
}
