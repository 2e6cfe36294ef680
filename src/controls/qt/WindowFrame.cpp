#include "WindowFrame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "controls/core/Layout.h"

namespace controls {

namespace {

// How long the window manager may take to say what frame it will draw. It answers within a
// few milliseconds; a window manager that never answers only costs this once per box.
constexpr auto FrameAnswerTimeout = std::chrono::milliseconds(500);
constexpr auto FrameAnswerPoll = std::chrono::milliseconds(2);

// The X connection of the toolkit, or none on another platform (offscreen, Wayland).
xcb_connection_t* XConnection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The values of a 32-bit property of window, or none when it is not set with that type.
std::optional<std::vector<uint32_t>> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                              xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
  std::optional<std::vector<uint32_t>> values;
  if (reply && reply->type == type && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// The X side of one window: its connection, its own id and the root window of its screen.
struct TXWindow {
  xcb_connection_t* Connection = nullptr;
  xcb_window_t Window = XCB_WINDOW_NONE;
  xcb_window_t Root = XCB_WINDOW_NONE;
};

std::optional<TXWindow> XWindowOf(QWidget* window) {
  xcb_connection_t* connection = XConnection();
  QWindow* handle = window->windowHandle();
  if (!connection || !handle || !handle->handle()) return std::nullopt;
  TXWindow x{connection, static_cast<xcb_window_t>(handle->winId()), XCB_WINDOW_NONE};
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, x.Window), nullptr);
  if (geometry) x.Root = geometry->root;
  std::free(geometry);
  if (x.Root == XCB_WINDOW_NONE) return std::nullopt;
  return x;
}

// A window manager runs when the check window named on the root window names itself; a check
// window left behind by one that has gone names nothing.
bool WindowManagerRuns(const TXWindow& x) {
  const xcb_atom_t check = Atom(x.Connection, "_NET_SUPPORTING_WM_CHECK");
  const auto onRoot = Property(x.Connection, x.Root, check, XCB_ATOM_WINDOW);
  if (!onRoot || onRoot->empty()) return false;
  const auto onItself = Property(x.Connection, (*onRoot)[0], check, XCB_ATOM_WINDOW);
  return onItself && !onItself->empty() && (*onItself)[0] == (*onRoot)[0];
}

bool WindowManagerSupports(const TXWindow& x, xcb_atom_t atom) {
  const auto supported = Property(x.Connection, x.Root, Atom(x.Connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  return supported && std::find(supported->begin(), supported->end(), atom) != supported->end();
}

// _NET_FRAME_EXTENTS holds left, right, top, bottom in the display's pixels.
std::optional<QMargins> FrameExtents(const TXWindow& x, xcb_atom_t extents) {
  const auto values = Property(x.Connection, x.Window, extents, XCB_ATOM_CARDINAL);
  if (!values || values->size() != 4) return std::nullopt;
  const auto at = [&](int i) { return static_cast<int>((*values)[i]); };
  return QMargins(at(0), at(2), at(1), at(3));
}

// The display's pixels in the toolkit's device-independent ones, as the window's geometry is.
QMargins Logical(const QMargins& margins, QWidget* window) {
  const qreal ratio = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
  const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
  return QMargins(scaled(margins.left()), scaled(margins.top()), scaled(margins.right()), scaled(margins.bottom()));
}

}  // namespace

QPoint CentredIn(const QRect& area, QSize outerSize) {
  const TPoint corner =
      CentredIn(TRect{area.x(), area.y(), area.width(), area.height()}, outerSize.width(), outerSize.height());
  return QPoint(corner.X, corner.Y);
}

namespace {

// The screens, the primary one first.
QList<QScreen*> Screens() {
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary))
    screens.prepend(primary);
  return screens;
}

// Offsets and sizes of the toolkit's pixels on a screen in device pixels, and back; the back way
// rounds down, so that nothing lands past the point meant.
int Scaled(int v, qreal ratio) { return static_cast<int>(std::lround(v * ratio)); }
int Unscaled(int v, qreal ratio) { return static_cast<int>(std::floor(v / ratio)); }

}  // namespace

std::vector<TMonitorArea> DeviceMonitors() {
  std::vector<TMonitorArea> monitors;
  for (const QScreen* screen : Screens())
    monitors.push_back(
        {ToDevicePixels(screen->geometry(), screen), ToDevicePixels(screen->availableGeometry(), screen)});
  return monitors;
}

TRect ToDevicePixels(const QRect& rect, const QScreen* screen) {
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  return {origin.x() + Scaled(rect.x() - origin.x(), ratio), origin.y() + Scaled(rect.y() - origin.y(), ratio),
          Scaled(rect.width(), ratio), Scaled(rect.height(), ratio)};
}

QRect FromDevicePixels(const TRect& rect) {
  const QList<QScreen*> screens = Screens();
  const int index = MonitorNearest(rect.Centre(), DeviceMonitors());
  if (index < 0 || index >= screens.size()) return QRect(rect.Left, rect.Top, rect.Width, rect.Height);
  const QScreen* screen = screens[index];
  const qreal ratio = screen->devicePixelRatio();
  const QPoint origin = screen->geometry().topLeft();
  return QRect(origin.x() + Unscaled(rect.Left - origin.x(), ratio),
               origin.y() + Unscaled(rect.Top - origin.y(), ratio), Unscaled(rect.Width, ratio),
               Unscaled(rect.Height, ratio));
}

void PlaceFrame(QWidget* window, QPoint topLeft) {
  QWindow* handle = window->windowHandle();
  if (handle && handle->isExposed()) {
    // On the screen already: the window manager moves its frame there.
    handle->setFramePosition(topLeft);
    return;
  }
  // Before the window is mapped nothing knows its frame, so the widget and its native window
  // both take the point for the window's own corner; the frame-inclusive position then asks
  // the window manager to put the frame's outer corner there instead (on X, the win_gravity
  // NorthWest of the size hints). A window without a frame simply stays at the point.
  window->setGeometry(QRect(topLeft, window->size()));
  if (!handle) return;
  handle->setGeometry(window->geometry());
  handle->setFramePosition(topLeft);
  // A platform that knows its frame already has put the native window inside it; the widget
  // follows, so that showing it finds the two alike.
  window->setGeometry(handle->geometry());
}

QMargins ExpectedFrameMargins(QWidget* window) {
  const std::optional<TXWindow> x = XWindowOf(window);
  if (!x || !WindowManagerRuns(*x)) return QMargins();
  const xcb_atom_t request = Atom(x->Connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (!WindowManagerSupports(*x, request)) return QMargins();
  // A window not yet mapped asks the window manager for the frame it would draw; the answer
  // arrives as the window's _NET_FRAME_EXTENTS, so an earlier value is removed first.
  const xcb_atom_t extents = Atom(x->Connection, "_NET_FRAME_EXTENTS");
  xcb_delete_property(x->Connection, x->Window, extents);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = x->Window;
  message.type = request;
  xcb_send_event(x->Connection, 0, x->Root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x->Connection);
  // The toolkit reads the connection's events on a thread of its own, so the answer is read
  // back from the property rather than waited for as an event.
  const auto deadline = std::chrono::steady_clock::now() + FrameAnswerTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<QMargins> frame = FrameExtents(*x, extents)) return Logical(*frame, window);
    std::this_thread::sleep_for(FrameAnswerPoll);
  }
  return QMargins();
}

std::optional<QMargins> ActualFrameMargins(QWidget* window) {
  const std::optional<TXWindow> x = XWindowOf(window);
  if (!x || !WindowManagerRuns(*x)) return std::nullopt;
  const std::optional<QMargins> frame = FrameExtents(*x, Atom(x->Connection, "_NET_FRAME_EXTENTS"));
  if (!frame) return std::nullopt;
  return Logical(*frame, window);
}

void TScreenCentredMessageBox::showEvent(QShowEvent* event) {
  // The box fits itself to its text and buttons here, so its size is known only now; it is
  // not mapped yet.
  QMessageBox::showEvent(event);
  if (event->spontaneous()) return;
  FExpectedFrame = ExpectedFrameMargins(this);
  FChecked = false;
  Centre(FExpectedFrame);
  if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

bool TScreenCentredMessageBox::eventFilter(QObject* watched, QEvent* event) {
  // The first exposure comes once the window manager has framed and mapped the box.
  if (!FChecked && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    FChecked = true;
    const std::optional<QMargins> actual = ActualFrameMargins(this);
    if (actual && *actual != FExpectedFrame) {
      FExpectedFrame = *actual;
      Centre(*actual);
    }
  }
  return QMessageBox::eventFilter(watched, event);
}

void TScreenCentredMessageBox::Centre(const QMargins& frame) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  PlaceFrame(this, CentredIn(screen->geometry(), size().grownBy(frame)));
}

}  // namespace controls
