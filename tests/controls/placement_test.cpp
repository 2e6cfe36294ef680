// Where windows go on desktops of one or more monitors, in device pixels: centring on the
// desktop, keeping a window on a monitor when its centre lies on none or when it is larger than
// the desktop, and the centring rule by itself, which the boxes use on their screen.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "controls/core/Layout.h"

namespace controls {

std::ostream& operator<<(std::ostream& out, const TRect& r) {
  return out << r.Width << "x" << r.Height << "+" << r.Left << "+" << r.Top;
}
std::ostream& operator<<(std::ostream& out, const TPoint& p) { return out << p.X << "," << p.Y; }

}  // namespace controls

namespace {

using controls::CentredIn;
using controls::KeptOnMonitors;
using controls::PlacedOnDesktop;
using controls::TMonitorArea;
using controls::TPoint;
using controls::TRect;
using Monitors = std::vector<TMonitorArea>;

// A monitor whose work area is all of it.
TMonitorArea Whole(int left, int top, int width, int height) {
  return {{left, top, width, height}, {left, top, width, height}};
}

struct PlacementCase {
  std::string Name;
  int Width;
  int Height;
  Monitors Screens;
  TRect Expected;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.Name; }

class PlacedOnDesktopTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacedOnDesktopTest, PutsTheWindowThere) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(PlacedOnDesktop(c.Width, c.Height, c.Screens), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlacedOnDesktopTest,
    ::testing::Values(
        PlacementCase{"OneMonitor", 205, 282, {Whole(0, 0, 1280, 800)}, {537, 259, 205, 282}},
        // The real desktop of a 1280 and a 1920 monitor side by side is 3200x1080, whatever
        // scale each monitor has in the toolkit.
        PlacementCase{"MonitorsOfTwoScales",
                      205,
                      282,
                      {Whole(0, 0, 1280, 1024), Whole(1280, 0, 1920, 1080)},
                      {1497, 399, 205, 282}},
        PlacementCase{"OneMonitorRightOfTheOrigin", 205, 282, {Whole(1920, 0, 1280, 1024)}, {2457, 371, 205, 282}},
        PlacementCase{"OneMonitorAboveTheOrigin", 205, 282, {Whole(0, -1024, 1280, 1024)}, {537, -653, 205, 282}},
        PlacementCase{"MonitorLeftOfThePrimary",
                      205,
                      282,
                      {Whole(0, 0, 1600, 1200), Whole(-1280, 200, 1280, 1024)},
                      {57, 471, 205, 282}},
        // The desktop's centre is on the seam of two monitors: the window stands across it.
        PlacementCase{
            "AcrossTwoMonitors", 205, 282, {Whole(0, 0, 1280, 800), Whole(1280, 0, 1280, 800)}, {1177, 259, 205, 282}},
        // The desktop's centre lies between two monitors, on neither of them: the window goes
        // into the nearer one, the first, by the shortest way.
        PlacementCase{
            "CentreOnNoMonitor", 205, 282, {Whole(0, 0, 800, 600), Whole(1600, 600, 800, 600)}, {595, 318, 205, 282}},
        PlacementCase{"DesktopSmallerThanTheWindow", 402, 530, {Whole(0, 0, 320, 240)}, {0, 0, 320, 240}},
        PlacementCase{"DesktopSmallerThanTheWindowWithAPanel",
                      402,
                      530,
                      {{{0, 0, 320, 240}, {0, 24, 320, 216}}},
                      {0, 24, 320, 216}},
        PlacementCase{
            "DesktopSmallerThanTheWindowRightOfTheOrigin", 402, 530, {Whole(640, 0, 320, 240)}, {640, 0, 320, 240}},
        // Wider than the desktop though its centre is on the monitor: only the width is cut.
        PlacementCase{"WiderThanTheDesktop", 1000, 300, {Whole(0, 0, 800, 600)}, {0, 150, 800, 300}},
        PlacementCase{"NoMonitors", 205, 282, {}, {0, 0, 205, 282}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return row.param.Name; });

struct KeepCase {
  std::string Name;
  TRect Window;
  Monitors Screens;
  TRect Expected;
};

std::ostream& operator<<(std::ostream& out, const KeepCase& c) { return out << c.Name; }

class KeptOnMonitorsTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptOnMonitorsTest, MovesOnlyAWindowOffTheMonitors) {
  const KeepCase& c = GetParam();
  EXPECT_EQ(KeptOnMonitors(c.Window, c.Screens), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptOnMonitorsTest,
    ::testing::Values(
        KeepCase{"OnItsMonitor",
                 {1700, 700, 205, 282},
                 {Whole(0, 0, 800, 600), Whole(1600, 600, 800, 600)},
                 {1700, 700, 205, 282}},
        // Its monitor has gone: into the one that is left.
        KeepCase{"ItsMonitorRemoved", {1700, 700, 205, 282}, {Whole(0, 0, 800, 600)}, {595, 318, 205, 282}},
        KeepCase{"PartlyOffItsMonitor", {650, 400, 205, 282}, {Whole(0, 0, 800, 600)}, {650, 400, 205, 282}},
        // The centre is just below the monitor's last row.
        KeepCase{"CentreJustOffTheMonitor", {100, 459, 205, 282}, {Whole(0, 0, 800, 600)}, {100, 318, 205, 282}},
        KeepCase{
            "LeftOfAMonitorRightOfTheOrigin", {0, 100, 205, 282}, {Whole(1920, 0, 1280, 1024)}, {1920, 100, 205, 282}},
        KeepCase{"NearerTheSecondMonitor",
                 {2600, 1300, 205, 282},
                 {Whole(0, 0, 800, 600), Whole(1600, 600, 800, 600)},
                 {2195, 918, 205, 282}},
        KeepCase{
            "IntoTheWorkArea", {-500, -500, 205, 282}, {{{0, 0, 800, 600}, {0, 30, 760, 570}}}, {0, 30, 205, 282}}),
    [](const ::testing::TestParamInfo<KeepCase>& row) { return row.param.Name; });

struct CentringCase {
  std::string Name;
  TRect Area;
  int Width;
  int Height;
  TPoint Expected;
};

std::ostream& operator<<(std::ostream& out, const CentringCase& c) { return out << c.Name; }

class CentredInTest : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentredInTest, GivesTheTopLeftCorner) {
  const CentringCase& c = GetParam();
  EXPECT_EQ(CentredIn(c.Area, c.Width, c.Height), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CentredInTest,
    ::testing::Values(CentringCase{"AtTheOrigin", {0, 0, 1280, 800}, 205, 282, {537, 259}},
                      // Both divisions drop their remainder.
                      CentringCase{"OddRemainders", {0, 0, 1281, 801}, 204, 282, {538, 259}},
                      CentringCase{"RightOfTheOrigin", {1280, 0, 1280, 800}, 300, 120, {1770, 340}},
                      CentringCase{"AboveAndLeftOfTheOrigin", {-1280, -1024, 1280, 1024}, 300, 120, {-790, -572}},
                      CentringCase{"AreaSmallerThanTheBox", {0, 0, 160, 120}, 300, 200, {0, 0}},
                      CentringCase{
                          "AreaSmallerThanTheBoxAwayFromTheOrigin", {1280, 200, 160, 120}, 300, 200, {1280, 200}},
                      CentringCase{"OnlyNarrower", {0, 0, 160, 800}, 300, 200, {0, 300}}),
    [](const ::testing::TestParamInfo<CentringCase>& row) { return row.param.Name; });

}  // namespace
