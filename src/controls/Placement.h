#pragma once
// Where a top-level window goes on a desktop of one or more monitors, as arithmetic on
// rectangles in the display's device pixels: centring on the desktop that spans all monitors,
// and keeping a window on a monitor. It knows no toolkit; the backends hand in their monitors
// and carry the result out.

#include <vector>

namespace controls {

struct TPixelPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPixelPoint&) const = default;
};

// A rectangle by its top-left corner and its size; Right and Bottom are one past its last pixel.
struct TPixelRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool Contains(TPixelPoint p) const { return p.X >= Left && p.X < Right() && p.Y >= Top && p.Y < Bottom(); }
  TPixelPoint Centre() const { return {Left + Width / 2, Top + Height / 2}; }
  bool operator==(const TPixelRect&) const = default;
};

// One monitor: all of it, and the part of it that windows may cover (without the desktop's
// panels and docks).
struct TMonitorArea {
  TPixelRect Bounds;
  TPixelRect WorkArea;
};

// The rectangle that spans all monitors; an empty one at 0,0 when there are none.
TPixelRect DesktopOf(const std::vector<TMonitorArea>& monitors);

// The top-left corner of an outer rectangle of width by height centred in area: each division
// drops its remainder, and the corner is never left of or above the area's own corner.
TPixelPoint CentredIn(const TPixelRect& area, int width, int height);

// The index of the monitor that holds point, or else of the one nearest to it (the first of
// equally near ones); -1 when there are no monitors.
int MonitorNearest(TPixelPoint point, const std::vector<TMonitorArea>& monitors);

// The window kept on a monitor. A window whose centre lies on no monitor, or that is wider or
// higher than the whole desktop, is cut down to the work area of the monitor nearest to its
// centre and moved into it by the shortest way; any other window stays as it is.
TPixelRect KeptOnMonitors(const TPixelRect& window, const std::vector<TMonitorArea>& monitors);

// Where a window of width by height goes when it is first shown centred on the desktop: the
// centring rule on the rectangle that spans all monitors, then kept on a monitor.
TPixelRect PlacedOnDesktop(int width, int height, const std::vector<TMonitorArea>& monitors);

}  // namespace controls
