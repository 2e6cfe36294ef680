// Placement of top-level windows on the monitors, in device pixels (Placement.h).

#include "Placement.h"

#include <algorithm>
#include <climits>

namespace controls {

namespace {

// How far point is from the nearest pixel of rect, squared; 0 inside it.
long long DistanceSquared(TPixelPoint point, const TPixelRect& rect) {
  // Right() is one past the last pixel, hence the - 1: for a monitor covering 0 to 1919, a point
  // at 1920 is 1 away, not 0.
  const long long dx = point.X < rect.Left       ? rect.Left - point.X
                       : point.X >= rect.Right() ? point.X - (rect.Right() - 1)
                                                 : 0;
  const long long dy = point.Y < rect.Top         ? rect.Top - point.Y
                       : point.Y >= rect.Bottom() ? point.Y - (rect.Bottom() - 1)
                                                  : 0;
  return dx * dx + dy * dy;
}

// One edge of a span of size inside the span of area: the shortest move that puts it inside.
int Inside(int start, int size, int areaStart, int areaSize) {
  // With an area of 0 to 1920 and a size of 800, a start of 1500 becomes 1120. The outer max wins
  // when size exceeds the area, so the span then begins at areaStart.
  return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

}  // namespace

TPixelRect DesktopOf(const std::vector<TMonitorArea>& monitors) {
  if (monitors.empty()) return {};
  // The extremes start reversed so that the first monitor replaces all four, including on desktops
  // with negative coordinates.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const TMonitorArea& m : monitors) {
    left = std::min(left, m.Bounds.Left);
    top = std::min(top, m.Bounds.Top);
    right = std::max(right, m.Bounds.Right());
    bottom = std::max(bottom, m.Bounds.Bottom());
  }
  return {left, top, right - left, bottom - top};
}

TPixelPoint CentredIn(const TPixelRect& area, int width, int height) {
  return {area.Left + std::max(0, (area.Width - width) / 2), area.Top + std::max(0, (area.Height - height) / 2)};
}

int MonitorNearest(TPixelPoint point, const std::vector<TMonitorArea>& monitors) {
  int nearest = -1;
  long long best = 0;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    const long long distance = DistanceSquared(point, monitors[i].Bounds);
    // The strict comparison leaves a tie with the earlier monitor.
    if (nearest < 0 || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

TPixelRect KeptOnMonitors(const TPixelRect& window, const std::vector<TMonitorArea>& monitors) {
  const int nearest = MonitorNearest(window.Centre(), monitors);
  if (nearest < 0) return window;
  const TPixelRect desktop = DesktopOf(monitors);
  const bool onAMonitor = monitors[nearest].Bounds.Contains(window.Centre());
  // The size is compared with the whole desktop, not with one monitor, so a window may straddle
  // two of them.
  if (onAMonitor && window.Width <= desktop.Width && window.Height <= desktop.Height) return window;
  const TPixelRect& work = monitors[nearest].WorkArea;
  // The size is cut before the position is computed, because Inside can keep both edges within the
  // work area only for a span that fits.
  const int width = std::min(window.Width, work.Width);
  const int height = std::min(window.Height, work.Height);
  return {Inside(window.Left, width, work.Left, work.Width), Inside(window.Top, height, work.Top, work.Height), width,
          height};
}

TPixelRect PlacedOnDesktop(int width, int height, const std::vector<TMonitorArea>& monitors) {
  // Two 1920x1080 monitors side by side put an 800x600 window at 1520,240. Its centre, 1920,540,
  // lies on the second monitor, so it stays there across both.
  const TPixelPoint corner = CentredIn(DesktopOf(monitors), width, height);
  return KeptOnMonitors({corner.X, corner.Y, width, height}, monitors);
}

}  // namespace controls
