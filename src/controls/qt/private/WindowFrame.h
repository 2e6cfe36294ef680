#pragma once
// Where a top-level window's frame goes. A window manager draws its frame around a window when
// the window is mapped, so a window placed by its own top-left corner lands with its frame
// above and left of the point meant. These place the frame's outer corner instead, and learn
// the size of a frame before the window is first shown, so nothing moves once it is on the
// screen. Without a window manager there is no frame, and the window itself goes to the point.

#include <QMargins>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "controls/core/Layout.h"

class QScreen;
class QShowEvent;
class QWidget;

namespace controls {

// The top-left corner of an outer rectangle of outerSize centred in area, by the centring rule
// of controls/core/Layout.h.
QPoint CentredIn(const QRect& area, QSize outerSize);

// The monitors in device pixels, the primary one first, then in the toolkit's order. The
// toolkit keeps each screen's top-left corner where the display has it and divides only its
// size by the screen's scale, so a desktop of monitors with different scales is smaller in the
// toolkit's pixels than it really is, and no longer one rectangle.
std::vector<TMonitorArea> DeviceMonitors();

// A rectangle in device pixels in the toolkit's device-independent pixels, by the screen that
// holds its centre, as the toolkit maps a window's geometry to that screen. On a screen of
// scale 2 a corner can only fall on every second device pixel; it goes to the one at or before.
QRect FromDevicePixels(const TRect& rect);

// A rectangle of the toolkit's pixels in device pixels, as the toolkit maps it onto screen.
TRect ToDevicePixels(const QRect& rect, const QScreen* screen);

// Makes topLeft the outer top-left corner of window's frame when window is shown next, and
// tells the native window now, so that showing it later sets no geometry of its own (on X that
// would also cancel a minimised or maximised start). Call it while window is hidden or from its
// show event, before it is mapped.
void PlaceFrame(QWidget* window, QPoint topLeft);

// The frame that the window manager will draw around window, asked of the window manager
// before window is mapped; none without a window manager or where it cannot be asked.
QMargins ExpectedFrameMargins(QWidget* window);

// The frame that the window manager has drawn around the mapped window, as it says itself;
// nothing without a window manager or while it has not said.
std::optional<QMargins> ActualFrameMargins(QWidget* window);

// A message box whose frame is centred on the primary screen, as the box will really be framed
// there: its size is the box's own after it has fitted itself to its text and buttons, plus
// the frame that the window manager says it will draw. Should the frame turn out otherwise
// once the box is mapped, the box is centred again by the frame it really has.
class TScreenCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Centre(const QMargins& frame);

  QMargins FExpectedFrame;
  bool FChecked = false;
};

}  // namespace controls
