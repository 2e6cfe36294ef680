#include "controls/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "QtNative.h"
#include "WindowFrame.h"
#include "controls/core/Events.h"
#include "controls/core/Layout.h"
#include "controls/core/Links.h"

// The form's top-level window, which reports to the form what the window system does to it.
class TFormWindow : public QWidget {
 public:
  explicit TFormWindow(TForm* owner) : Owner(owner) { QAccessible::installFactory(AccessibleFactory); }
  TForm* Owner;

 protected:
  void resizeEvent(QResizeEvent*) override { Owner->WindowResized(); }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    Owner->CloseRequested();
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) Owner->WindowStateChanged();
    QWidget::changeEvent(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window is about to be drawn: a show that waited for the first restore runs now.
    if (watched == windowHandle() && event->type() == QEvent::Expose) Owner->WindowExposed();
    return QWidget::eventFilter(watched, event);
  }
  // A form is a window to assistive technology, which screen readers call a frame; the toolkit
  // would take a plain top-level widget for the client area of some other window.
  static QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<TFormWindow*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
  }
  void wheelEvent(QWheelEvent* event) override {
    if (Owner->VertScrollBarVisible()) QApplication::sendEvent(Owner->FNative->ScrollBar, event);
  }
};

TForm::TForm(TComponent* owner) : TWinControl(owner, new TNativeControl(new TFormWindow(this))) {
  auto* window = static_cast<TFormWindow*>(FNative->Widget);
  FNative->Client = new QWidget(window);
  FNative->Client->setObjectName("client");
  FNative->Client->setAutoFillBackground(true);
  FNative->ScrollBar = new QScrollBar(Qt::Vertical, window);
  FNative->ScrollBar->hide();
  QObject::connect(FNative->ScrollBar, &QScrollBar::valueChanged, [this](int) { LayoutClient(); });
  // In a window lower than its content, the control that takes the focus is scrolled into view.
  QObject::connect(qApp, &QApplication::focusChanged, FNative->Client, [this](QWidget*, QWidget* now) {
    if (now && FNative->Client->isAncestorOf(now))
      ScrollIntoView(now->mapTo(FNative->Client, QPoint(0, 0)).y(), now->height());
  });
  // A window whose monitor has gone moves onto one that is left, once the toolkit has moved its
  // windows off the screen that went.
  QObject::connect(
      qApp, &QGuiApplication::screenRemoved, FNative->Client, [this](QScreen*) { KeepOnMonitors(); },
      Qt::QueuedConnection);
  FNative->Widget->setAttribute(Qt::WA_QuitOnClose, false);
  FParentFont = false;
  FParentColor = false;
  FParentShowHint = false;
  FColor = clBtnFace;
  // The window exists from the start, hidden, so that it can be shown without delay.
  window->winId();
  window->windowHandle()->installEventFilter(window);
  ColorChanged();
  FontChanged();
}

TForm::~TForm() {
  // The controls go first, while the window that holds their widgets is still whole.
  DestroyComponents();
}

void TForm::SetText(const std::string& caption) {
  FText = caption;
  FNative->Widget->setWindowTitle(QString::fromStdString(caption));
  // The name that task bars and icon boxes show for the minimised window, and its accessible
  // name while it is minimised: without it both would be empty.
  FNative->Widget->setWindowIconText(QString::fromStdString(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  SetClientSize(FWidth - DesignFrameWidth, FHeight - DesignFrameHeight);
}

void TForm::SetClientSize(int width, int height) {
  FNative->Widget->resize(std::max(0, width), std::max(0, height));
  LayoutClient();
}

void TForm::SetWindowState(TWindowState state) {
  FWindowState = state;
  if (!FNative->Widget->isVisible()) return;
  switch (state) {
    case wsNormal:
      FNative->Widget->showNormal();
      break;
    case wsMinimized:
      FNative->Widget->showMinimized();
      break;
    case wsMaximized:
      FNative->Widget->showMaximized();
      break;
  }
}

bool TForm::VertScrollBarVisible() const { return !FNative->ScrollBar->isHidden(); }

void TForm::WindowResized() { LayoutClient(); }

void TForm::SystemColorsChanged() {
  // The system colours are the desktop's: when its palette changes (a dark theme, say), every
  // control takes the new colours; fixed colours such as the link's blue stay.
  ApplyLooks();
}

void TForm::Loaded() {
  ScaleForDisplay();
  // Everything has been read and scaled: the looks go onto the widgets once, and from here on
  // the form lays itself out like a form in use.
  SetLoading(false);
  ApplyLooks();
  ForEachDescendant([](TControl& control) { control.AdjustSize(); });
  ForEachDescendant([](TControl& control) { control.UpdateAnchorRules(); });
  LayoutClient();
  // A container that the form's layout did not resize still places its aligned children once.
  ForEachDescendant([](TControl& control) {
    if (auto* container = dynamic_cast<TWinControl*>(&control)) container->AlignControls();
  });
  ApplyTabOrder();
}

void TForm::ApplyTabOrder() {
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (size_t i = 0; i + 1 < stops.size(); ++i)
    QWidget::setTabOrder(stops[i]->Native()->Widget, stops[i + 1]->Native()->Widget);
}

void TForm::FocusFirstControl() {
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (TWinControl* w : stops)
    if (w->Visible() && w->Enabled()) {
      w->Native()->Widget->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
}

void TForm::DoShow() { CallEvent(OnShow, this); }

void TForm::PlaceOnDesktop() {
  if (FPlaced) return;
  FPlaced = true;
  if (Position != poDesktopCenter && Position != poScreenCenter) {
    if (Position == poDesigned) controls::PlaceFrame(FNative->Widget, QPoint(FLeft, FTop));
    return;
  }
  const std::vector<controls::TMonitorArea> monitors = controls::DeviceMonitors();
  if (monitors.empty()) return;
  // Centred in device pixels, on the rectangle that spans all monitors (or on the primary one),
  // from the stored outer size as the screen the form was made on shows it; the rectangle's own
  // origin counts, so a monitor left of or above the primary one never puts the window off the
  // desktop. A window that would then stand on no monitor, or is larger than the desktop, is
  // kept on the nearest monitor's work area.
  const controls::TRect outer = controls::ToDevicePixels(QRect(0, 0, FWidth, FHeight), FNative->Widget->screen());
  controls::TRect placed;
  if (Position == poDesktopCenter) {
    placed = controls::PlacedOnDesktop(outer.Width, outer.Height, monitors);
  } else {
    const controls::TPoint corner = controls::CentredIn(monitors.front().Bounds, outer.Width, outer.Height);
    placed = controls::KeptOnMonitors({corner.X, corner.Y, outer.Width, outer.Height}, monitors);
  }
  PlaceWindow(placed, placed.Width < outer.Width || placed.Height < outer.Height);
}

void TForm::PlaceWindow(const controls::TRect& outer, bool cut) {
  const QRect logical = controls::FromDevicePixels(outer);
  if (cut) {
    // Cut down to the work area: the client area is what is left of it inside the frame, and the
    // form scrolls what no longer fits.
    const QMargins frame = controls::ExpectedFrameMargins(FNative->Widget);
    SetClientSize(std::min(FNative->Widget->width(), logical.width() - frame.left() - frame.right()),
                  std::min(FNative->Widget->height(), logical.height() - frame.top() - frame.bottom()));
  }
  FLeft = logical.x();
  FTop = logical.y();
  // The point is the outer corner of the window manager's frame, not of the client area.
  controls::PlaceFrame(FNative->Widget, QPoint(FLeft, FTop));
}

void TForm::KeepOnMonitors() {
  if (!FNative->Widget->isVisible() || FNative->Widget->isMinimized() || FNative->Widget->isMaximized() ||
      FNative->Widget->isFullScreen())
    return;
  QWindow* handle = FNative->Widget->windowHandle();
  if (!handle) return;
  const controls::TRect now = controls::ToDevicePixels(FNative->Widget->frameGeometry(), handle->screen());
  const controls::TRect kept = controls::KeptOnMonitors(now, controls::DeviceMonitors());
  if (kept == now) return;
  PlaceWindow(kept, kept.Width < now.Width || kept.Height < now.Height);
}

void TForm::Show() {
  if (Showing()) {
    FNative->Widget->raise();
    FNative->Widget->activateWindow();
    return;
  }
  FVisible = true;
  NotifyFormMadeVisible(this);
  if (FWindowState == wsMinimized) {
    // Shown minimised: the window is mapped iconic, so it takes no focus, and OnShow waits
    // until the user first restores it. It is placed first, so that showing it sets no
    // geometry, which would map it normal.
    FShowPending = true;
    PlaceOnDesktop();
    FNative->Widget->showMinimized();
    return;
  }
  DoShow();
  PlaceOnDesktop();
  if (FWindowState == wsMaximized)
    FNative->Widget->showMaximized();
  else
    FNative->Widget->show();
  FocusFirstControl();
  FNative->Widget->activateWindow();
}

bool TForm::Showing() const { return FNative->Widget->isVisible(); }

void TForm::WindowStateChanged() {
  const Qt::WindowStates state = FNative->Widget->windowState();
  FWindowState = state & Qt::WindowMinimized ? wsMinimized : state & Qt::WindowMaximized ? wsMaximized : wsNormal;
  if (FWindowState != wsMinimized) WindowExposed();
}

void TForm::WindowExposed() {
  if (!FShowPending || FNative->Widget->isMinimized()) return;
  FShowPending = false;
  DoShow();
  FocusFirstControl();
}

void TForm::Close() { FNative->Widget->close(); }

void TForm::CloseRequested() {
  FVisible = false;
  NotifyFormClosed(this);
}
