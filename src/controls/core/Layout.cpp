/*
 * Computes sizes and positions from plain numbers: bands aligned in a client area, controls that
 * follow a resized parent, scroll ranges, scaled lengths and windows kept on the monitors. Nothing
 * here holds state or touches a window; the results are for the caller to apply. Anchoring takes
 * two steps, since the margins have to be recorded against the parent size that the bounds belong
 * to before they are used with a new one. A new window is centred on the whole desktop first, then
 * corrected against the nearest monitor.
 */
#include "controls/core/Layout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Gives a * b / c rounded to the nearest integer, halves away from zero: 5, 1, 2 gives (5 + 1) / 2
// = 3, and -5, 1, 2 gives -3. Adding half works on absolute values only, because integer division
// truncates towards zero; the sign is put back afterwards.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const long long q =
      ((p < 0) != (c < 0)) ? -((std::llabs(p) + half) / std::llabs(c)) : (std::llabs(p) + half) / std::llabs(c);
  // A result that does not fit is an error, like a division by zero, never a wrapped value.
  if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(q);
}

namespace controls {

// Places the kinds in a fixed order, whatever their order in items: top, bottom, left, right,
// client. Later kinds get the space that earlier ones left. Hidden items and those with no
// alignment get no rectangle.
std::vector<std::optional<TRect>> AlignItems(const std::vector<TAlignItem>& items, int clientWidth, int clientHeight) {
  std::vector<std::optional<TRect>> placed(items.size());
  const auto each = [&](TAlign align, auto place) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].Align == align && items[i].Visible) placed[i] = place(items[i].Bounds);
  };
  const int width = std::max(0, clientWidth);
  int top = 0;
  each(alTop, [&](const TRect& r) {
    const TRect at{0, top, width, std::max(0, r.Height)};
    top += at.Height;
    return at;
  });
  // In a client area lower than the bands, the bottom ones keep their order and follow the top
  // ones, reaching below the client area, instead of covering the top bands or each other.
  int bottomBands = 0;
  for (const TAlignItem& item : items)
    if (item.Align == alBottom && item.Visible) bottomBands += std::max(0, item.Bounds.Height);
  // With a top band of 20 and bottom bands of 10 and 15, a client height of 100 puts the bottom
  // ones at 90 and 75. A height of 30 starts from 45 instead and puts them at 35 and 20.
  int bottom = std::max(clientHeight, top + bottomBands);
  each(alBottom, [&](const TRect& r) {
    const int height = std::max(0, r.Height);
    bottom -= height;
    return TRect{0, bottom, width, height};
  });
  const int between = std::max(0, bottom - top);
  int left = 0, right = clientWidth;
  each(alLeft, [&](const TRect& r) {
    const TRect at{left, top, std::max(0, r.Width), between};
    left += at.Width;
    return at;
  });
  each(alRight, [&](const TRect& r) {
    const int w = std::max(0, r.Width);
    right -= w;
    return TRect{right, top, w, between};
  });
  each(alClient, [&](const TRect&) { return TRect{left, top, std::max(0, right - left), between}; });
  return placed;
}

TAnchorRules AnchorRulesFor(const TRect& bounds, int parentWidth, int parentHeight) {
  return {bounds.Left,
          bounds.Top,
          parentWidth - (bounds.Left + bounds.Width),
          parentHeight - (bounds.Top + bounds.Height),
          bounds.Width,
          bounds.Height};
}

// A control at Left 10, 50 wide, in a parent of 200 has a right margin of 140. In a parent of 300,
// both anchors stretch it to 300 - 10 - 140 = 150, and the right one alone moves it to 300 - 140 -
// 50 = 110. With neither of them, Left and Width stay as they are in bounds.
TRect Anchored(const TRect& bounds, TAnchors anchors, const TAnchorRules& rules, int parentWidth, int parentHeight) {
  TRect r = bounds;
  if ((anchors & akLeft) && (anchors & akRight)) {
    r.Left = rules.Left;
    r.Width = parentWidth - rules.Left - rules.Right;
  } else if (anchors & akRight) {
    r.Left = parentWidth - rules.Right - rules.Width;
  }
  if ((anchors & akTop) && (anchors & akBottom)) {
    r.Top = rules.Top;
    r.Height = parentHeight - rules.Top - rules.Bottom;
  } else if (anchors & akBottom) {
    r.Top = parentHeight - rules.Bottom - rules.Height;
  }
  return r;
}

// The sign of the height survives the scaling: -11 taken from 96 to 144 dpi is -16.5 and becomes
// -17.
int FontHeightForDisplay(int fontHeight, int screenDpi, int designDpi) {
  if (designDpi <= 0 || screenDpi == designDpi) return fontHeight;
  return MulDiv(fontHeight, screenDpi, designDpi);
}

std::optional<TScale> GeometryScale(int lineHeight, int designTextHeight) {
  if (lineHeight <= 0 || designTextHeight <= 0 || lineHeight == designTextHeight) return std::nullopt;
  return TScale{lineHeight, designTextHeight};
}

// Takes the larger of the stacked bands and the lowest edge of the unaligned items, not their sum.
// Left, right and client items add nothing, as AlignItems gives them whatever height is left.
int ContentHeight(const std::vector<TAlignItem>& items) {
  int height = 0, lowest = 0;
  for (const TAlignItem& item : items) {
    if (!item.Visible) continue;
    if (item.Align == alTop || item.Align == alBottom)
      height += item.Bounds.Height;
    else if (item.Align == alNone)
      lowest = std::max(lowest, item.Bounds.Top + item.Bounds.Height);
  }
  return std::max(height, lowest);
}

// A window 300 high over content of 450 scrolls with a Range of 150, and ClientHeight is then the
// whole content. Equal heights need no bar.
TScrollFit FitClient(int windowWidth, int windowHeight, int contentHeight, int barWidth, int lineHeight) {
  TScrollFit fit;
  fit.Scrolls = windowHeight < contentHeight;
  const int bar = fit.Scrolls ? barWidth : 0;
  fit.ClientWidth = std::max(0, windowWidth - bar);
  fit.ClientHeight = fit.Scrolls ? contentHeight : windowHeight;
  fit.Range = fit.Scrolls ? contentHeight - windowHeight : 0;
  fit.Page = std::max(1, windowHeight);
  fit.Line = std::max(1, lineHeight);
  return fit;
}

int ScrollToShow(int top, int height, int shown, int position) {
  const int bottom = top + height - 1;
  if (top < position) return top;
  // An item at 190, 30 high, in a view of 200 at position 0 ends at 219, so the view moves to 20.
  // For an item taller than the view, min picks its top.
  if (bottom >= position + shown) return std::min(top, bottom + 1 - shown);
  return position;
}

TPoint CentredIn(const TRect& area, int width, int height) {
  return {area.Left + std::max(0, (area.Width - width) / 2), area.Top + std::max(0, (area.Height - height) / 2)};
}

TRect UnionOf(const std::vector<TRect>& monitors) {
  if (monitors.empty()) return {};
  int left = monitors.front().Left, top = monitors.front().Top;
  int right = left + monitors.front().Width, bottom = top + monitors.front().Height;
  for (const TRect& m : monitors) {
    left = std::min(left, m.Left);
    top = std::min(top, m.Top);
    right = std::max(right, m.Left + m.Width);
    bottom = std::max(bottom, m.Top + m.Height);
  }
  return {left, top, right - left, bottom - top};
}

namespace {

// How far point is from the nearest pixel of rect, squared; 0 inside it.
long long DistanceSquared(TPoint point, const TRect& rect) {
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
  // When the span is larger than the area, the outer max wins and the span begins at the area's
  // start.
  return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

TRect DesktopOf(const std::vector<TMonitorArea>& monitors) {
  std::vector<TRect> bounds;
  bounds.reserve(monitors.size());
  for (const TMonitorArea& m : monitors) bounds.push_back(m.Bounds);
  return UnionOf(bounds);
}

}  // namespace

int MonitorNearest(TPoint point, const std::vector<TMonitorArea>& monitors) {
  int nearest = -1;
  long long best = 0;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    const long long distance = DistanceSquared(point, monitors[i].Bounds);
    // Strictly less, so the first monitor wins a tie.
    if (nearest < 0 || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

TRect KeptOnMonitors(const TRect& window, const std::vector<TMonitorArea>& monitors) {
  const int nearest = MonitorNearest(window.Centre(), monitors);
  if (nearest < 0) return window;
  const TRect desktop = DesktopOf(monitors);
  const bool onAMonitor = monitors[nearest].Bounds.Contains(window.Centre());
  // A window whose centre is on a monitor stays put even when its edges hang over, as long as it
  // is no larger than the desktop.
  if (onAMonitor && window.Width <= desktop.Width && window.Height <= desktop.Height) return window;
  const TRect& work = monitors[nearest].WorkArea;
  const int width = std::min(window.Width, work.Width);
  const int height = std::min(window.Height, work.Height);
  return {Inside(window.Left, width, work.Left, work.Width), Inside(window.Top, height, work.Top, work.Height), width,
          height};
}

// The centre of the desktop can fall in a gap between monitors, so the result still goes through
// KeptOnMonitors.
TRect PlacedOnDesktop(int width, int height, const std::vector<TMonitorArea>& monitors) {
  const TPoint corner = CentredIn(DesktopOf(monitors), width, height);
  return KeptOnMonitors({corner.X, corner.Y, width, height}, monitors);
}

}  // namespace controls
