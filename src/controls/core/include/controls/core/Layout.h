#pragma once
// The layout arithmetic of the control layer, as pure functions of sizes, font metrics and
// monitor rectangles: where alignment and anchors put a control in its parent, how stored
// geometry scales for a display, how a form fits its content into its window (scrolling when the
// window is too low), and where a window goes on the monitors. The backends measure (line heights,
// monitors, scroll-bar widths) and apply the results to their windows; the rules are here.

#include <optional>
#include <vector>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the result
// does not fit in an int.
int MulDiv(int a, int b, int c);

namespace controls {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// A rectangle by its top-left corner and its size; Right and Bottom are one past its last pixel.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right() && p.Y >= Top && p.Y < Bottom(); }
  TPoint Centre() const { return {Left + Width / 2, Top + Height / 2}; }
  bool operator==(const TRect&) const = default;
};

// A child of a container as alignment sees it.
struct TAlignItem {
  TAlign Align = alNone;
  bool Visible = true;
  TRect Bounds;
};

// The rectangle that alignment gives each item in a client area of the given size, or nothing
// for an item that alignment leaves where it is (not aligned, or hidden). Within each kind the
// items go in their order: the top ones stack downwards, the bottom ones upwards (never above
// the top ones), the left and right ones fill the height between, and a client-aligned one takes
// what is left in the middle. No size comes out negative.
std::vector<std::optional<TRect>> AlignItems(const std::vector<TAlignItem>& items, int clientWidth, int clientHeight);

// The distances to the parent's edges that a control's anchors keep, taken from its bounds.
struct TAnchorRules {
  int Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
};
TAnchorRules AnchorRulesFor(const TRect& bounds, int parentWidth, int parentHeight);

// Where a control anchored by anchors goes for its parent's new client size: anchored to both
// opposite edges it stretches, to the right or bottom edge alone it moves, otherwise it stays.
TRect Anchored(const TRect& bounds, TAnchors anchors, const TAnchorRules& rules, int parentWidth, int parentHeight);

// The font height of a form made for designDpi, on a display of screenDpi: scaled by
// screenDpi / designDpi, or kept when either is the same or the design resolution is unknown.
int FontHeightForDisplay(int fontHeight, int screenDpi, int designDpi);

// The factor m / d by which a form's stored geometry scales when the form font's line height on
// this display (lineHeight) differs from the one the layout was made with; nothing when it is
// the same, or when either is unknown.
struct TScale {
  int M = 1;
  int D = 1;
  bool operator==(const TScale&) const = default;
};
std::optional<TScale> GeometryScale(int lineHeight, int designTextHeight);

// The height a form's content needs: the aligned top and bottom bands need their own height,
// unaligned controls reach down to their bottom edge, and client-aligned, left- and
// right-aligned ones can shrink to nothing. Hidden items count for nothing.
int ContentHeight(const std::vector<TAlignItem>& items);

// How a form's client area fits into its window: when the window is lower than the content, a
// vertical scroll bar of barWidth takes the right edge, the client area is as high as the content
// and scrolls through Range pixels, a page at a time (the window's height) or a line at a time
// (the form's text height).
struct TScrollFit {
  bool Scrolls = false;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int Range = 0;
  int Page = 1;
  int Line = 1;
  bool operator==(const TScrollFit&) const = default;
};
TScrollFit FitClient(int windowWidth, int windowHeight, int contentHeight, int barWidth, int lineHeight);

// The scroll position that shows a control of the given top and height in a window that shows
// shown pixels of the content from position on: unchanged when the control is in view, else
// the least move that brings it in, its top edge first when it does not fit.
int ScrollToShow(int top, int height, int shown, int position);

// The top-left corner of an outer rectangle of width by height centred in area: each division
// drops its remainder, and the corner is never left of or above the area's own corner.
TPoint CentredIn(const TRect& area, int width, int height);

// The smallest rectangle that holds every one of the monitors' rectangles: the desktop that a
// window centred on the desktop is centred in. An empty one at 0,0 when there are
// none.
TRect UnionOf(const std::vector<TRect>& monitors);

// Where top-level windows go on a desktop of one or more monitors. The rectangles are in the
// display's device pixels: the backends hand in their monitors and carry the result out.

// One monitor: all of it, and the part of it that windows may cover (without the desktop's
// panels and docks).
struct TMonitorArea {
  TRect Bounds;
  TRect WorkArea;
};

// The index of the monitor that holds point, or else of the one nearest to it (the first of
// equally near ones); -1 when there are no monitors.
int MonitorNearest(TPoint point, const std::vector<TMonitorArea>& monitors);

// The window kept on a monitor. A window whose centre lies on no monitor, or that is wider or
// higher than the whole desktop (the union of the monitors' bounds), is cut down to the work
// area of the monitor nearest to its centre and moved into it by the shortest way; any other
// window stays as it is.
TRect KeptOnMonitors(const TRect& window, const std::vector<TMonitorArea>& monitors);

// Where a window of width by height goes when it is first shown centred on the desktop: the
// centring rule on the union of the monitors' bounds, then kept on a monitor.
TRect PlacedOnDesktop(int width, int height, const std::vector<TMonitorArea>& monitors);

}  // namespace controls
