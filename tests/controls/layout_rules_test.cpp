// The core's layout arithmetic and application rules, without any toolkit: every backend lays
// its windows out and words its error box by these functions, so their results are checked here
// against values worked out by hand.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/core/ApplicationRules.h"
#include "controls/core/Component.h"
#include "controls/core/Layout.h"
#include "controls/core/Links.h"

namespace {

using controls::TAlignItem;
using controls::TPoint;
using controls::TRect;
using Placed = std::vector<std::optional<TRect>>;

// One row of the band layout test. Expected holds one entry for each entry of Items, in the same
// order; an empty entry means the layout leaves that item alone, as it does for hidden and alNone
// items. Rectangles are left, top, width and height.
struct AlignCase {
  // Becomes part of the test's name through the lambda at the end of the suite, so it must be
  // unique among the rows and use only letters, digits and underscores.
  std::string Name;
  std::vector<TAlignItem> Items;
  int ClientWidth, ClientHeight;
  Placed Expected;
};

class AlignItemsTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignItemsTest, PlacesEachKindInItsOrder) {
  const AlignCase& c = GetParam();
  // In the first row the bottom band starts at 248 - 45 = 203 and the client item gets 203 - 96 =
  // 107 rows. In the row that is too low, the bottom bands need 50 rows but only 80 - 60 = 20 are
  // left, so they are stacked from 60 down: the later one at 60, the first one at 80. With side
  // bands, the client item runs from 20 + 5 = 25 to 100 - 30 = 70, so it is 45 wide.
  EXPECT_EQ(controls::AlignItems(c.Items, c.ClientWidth, c.ClientHeight), c.Expected);
}

// The main window's own arrangement: a top panel, the list filling the middle, the command
// band at the bottom, and the unaligned controls left where they are.
INSTANTIATE_TEST_SUITE_P(
    Rows, AlignItemsTest,
    ::testing::Values(
        AlignCase{"BandsAndClient",
                  {{alTop, true, {5, 5, 10, 96}},
                   {alClient, true, {0, 0, 97, 97}},
                   {alBottom, true, {3, 3, 50, 45}},
                   {alNone, true, {8, 16, 121, 21}}},
                  197,
                  248,
                  {TRect{0, 0, 197, 96}, TRect{0, 96, 197, 107}, TRect{0, 203, 197, 45}, std::nullopt}},
        AlignCase{"TopBandsStackAndBottomBandsRise",
                  {{alTop, true, {0, 0, 1, 10}},
                   {alBottom, true, {0, 0, 1, 20}},
                   {alTop, true, {0, 0, 1, 30}},
                   {alBottom, true, {0, 0, 1, 5}}},
                  100,
                  200,
                  {TRect{0, 0, 100, 10}, TRect{0, 180, 100, 20}, TRect{0, 10, 100, 30}, TRect{0, 175, 100, 5}}},
        // Lower than its bands: the bottom bands follow the top one in their order, below the
        // client area, and the client-aligned item gets no height.
        AlignCase{"BottomBandsFollowTopOnesWhenTooLow",
                  {{alTop, true, {0, 0, 1, 60}},
                   {alBottom, true, {0, 0, 1, 30}},
                   {alBottom, true, {0, 0, 1, 20}},
                   {alClient, true, {0, 0, 9, 9}}},
                  50,
                  80,
                  {TRect{0, 0, 50, 60}, TRect{0, 80, 50, 30}, TRect{0, 60, 50, 20}, TRect{0, 60, 50, 0}}},
        AlignCase{"LeftAndRightFillTheHeightBetweenTheBands",
                  {{alLeft, true, {0, 0, 20, 1}},
                   {alTop, true, {0, 0, 1, 10}},
                   {alRight, true, {0, 0, 30, 1}},
                   {alLeft, true, {0, 0, 5, 1}},
                   {alClient, true, {0, 0, 1, 1}},
                   {alBottom, true, {0, 0, 1, 15}}},
                  100,
                  60,
                  {TRect{0, 10, 20, 35}, TRect{0, 0, 100, 10}, TRect{70, 10, 30, 35}, TRect{20, 10, 5, 35},
                   TRect{25, 10, 45, 35}, TRect{0, 45, 100, 15}}},
        AlignCase{"HiddenItemsTakeNoRoom",
                  {{alTop, false, {0, 0, 1, 40}}, {alTop, true, {0, 0, 1, 10}}, {alClient, false, {1, 2, 3, 4}}},
                  100,
                  60,
                  {std::nullopt, TRect{0, 0, 100, 10}, std::nullopt}},
        AlignCase{"ClientNarrowerThanTheSideBandsGetsNoWidth",
                  {{alLeft, true, {0, 0, 60, 1}}, {alRight, true, {0, 0, 60, 1}}, {alClient, true, {0, 0, 1, 1}}},
                  100,
                  20,
                  {TRect{0, 0, 60, 20}, TRect{40, 0, 60, 20}, TRect{60, 0, 0, 20}}}),
    [](const auto& row) { return row.param.Name; });

// The rows differ only in their anchors. The control's bounds and both parent sizes are fixed in
// the test body, so changing them there changes what each row must expect.
struct AnchorCase {
  std::string Name;
  TAnchors Anchors;
  TRect Expected;
};

class AnchoredTest : public ::testing::TestWithParam<AnchorCase> {};

// A control at (10, 20) sized 30 by 40 in a parent of 100 by 200, which grows to 150 by 260.
TEST_P(AnchoredTest, KeepsTheDistancesOfItsAnchors) {
  const TRect bounds{10, 20, 30, 40};
  // The rules store the gaps between the control's far edges and the parent's: 100 - (10 + 30) =
  // 60 on the right and 200 - (20 + 40) = 140 at the bottom. They are taken at the old parent
  // size, before it grows.
  const controls::TAnchorRules rules = controls::AnchorRulesFor(bounds, 100, 200);
  EXPECT_EQ(rules.Right, 60);
  EXPECT_EQ(rules.Bottom, 140);
  // Both sides anchored stretches the control: the width becomes 150 - 60 - 10 = 80 and the height
  // 260 - 140 - 20 = 100. With only the far side anchored the size stays and the control moves:
  // left becomes 150 - 60 - 30 = 60, top 260 - 140 - 40 = 80.
  EXPECT_EQ(controls::Anchored(bounds, GetParam().Anchors, rules, 150, 260), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AnchoredTest,
    ::testing::Values(AnchorCase{"LeftTop", akLeft | akTop, {10, 20, 30, 40}},
                      AnchorCase{"LeftRightStretches", akLeft | akTop | akRight, {10, 20, 80, 40}},
                      AnchorCase{"RightMoves", akTop | akRight, {60, 20, 30, 40}},
                      AnchorCase{"BottomMoves", akLeft | akBottom, {10, 80, 30, 40}},
                      AnchorCase{"AllFourStretch", akLeft | akTop | akRight | akBottom, {10, 20, 80, 100}}),
    [](const auto& row) { return row.param.Name; });

// Font heights here are negative and keep their sign. -11 * 120 / 96 is -13.75 and gives -14; -11
// * 144 / 96 is exactly -16.5 and gives -17, because halves go away from zero.
TEST(LayoutRules, FontAndGeometryScaleForTheDisplay) {
  EXPECT_EQ(controls::FontHeightForDisplay(-11, 96, 96), -11);
  EXPECT_EQ(controls::FontHeightForDisplay(-11, 120, 96), -14);
  EXPECT_EQ(controls::FontHeightForDisplay(-11, 144, 96), -17);
  // A zero divisor returns the height unchanged instead of dividing by it.
  EXPECT_EQ(controls::FontHeightForDisplay(-11, 144, 0), -11);
  // Equal sizes give no scale at all, so a caller can tell that there is nothing to do. Otherwise
  // the scale stays a pair, 16 over 13, and no precision is lost to a rounded factor. A zero on
  // either side also gives no scale.
  EXPECT_EQ(controls::GeometryScale(13, 13), std::nullopt);
  EXPECT_EQ(controls::GeometryScale(16, 13), (controls::TScale{16, 13}));
  EXPECT_EQ(controls::GeometryScale(0, 13), std::nullopt);
  EXPECT_EQ(controls::GeometryScale(16, 0), std::nullopt);
}

TEST(LayoutRules, ContentHeightCountsBandsAndUnalignedBottoms) {
  // Visible bands add up to 96 + 45 = 141. The client item's 500 does not count, since it can
  // shrink to nothing, and neither does the hidden band's 70.
  EXPECT_EQ(controls::ContentHeight({{alTop, true, {0, 0, 9, 96}},
                                     {alClient, true, {0, 96, 9, 500}},
                                     {alBottom, true, {0, 0, 9, 45}},
                                     {alTop, false, {0, 0, 9, 70}}}),
            141);
  // An unaligned control counts by its bottom edge, 150 + 21 = 171, which here exceeds the band's
  // 20. The larger of the two is the result, not their sum.
  EXPECT_EQ(controls::ContentHeight({{alTop, true, {0, 0, 9, 20}}, {alNone, true, {0, 150, 9, 21}}}), 171);
  EXPECT_EQ(controls::ContentHeight({}), 0);
}

struct FitCase {
  std::string Name;
  int Width, Height, Content, Bar, Line;
  // The values stand for: whether the window scrolls, the width and height left for laying out the
  // controls, the furthest scroll position, the window's height and the line step.
  controls::TScrollFit Expected;
};

class FitClientTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitClientTest, ScrollsOnlyWhenTheWindowIsLowerThanItsContent) {
  const FitCase& c = GetParam();
  // In the TooLow row the bar takes 17 of the width, leaving 180; the controls are laid out in the
  // full content height of 141, and the furthest position is 141 - 121 = 20. At exactly 141 no bar
  // appears, so the comparison must be strict.
  EXPECT_EQ(controls::FitClient(c.Width, c.Height, c.Content, c.Bar, c.Line), c.Expected);
}

// The last row checks the lower limits: a width of 10 less a bar of 17 gives 0 rather than a
// negative width, and the window height and line step, both 0, are raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, FitClientTest,
    ::testing::Values(FitCase{"HighEnough", 197, 248, 141, 17, 13, {false, 197, 248, 0, 248, 13}},
                      FitCase{"ExactlyHighEnough", 197, 141, 141, 17, 13, {false, 197, 141, 0, 141, 13}},
                      FitCase{"TooLow", 197, 121, 141, 17, 13, {true, 180, 141, 20, 121, 13}},
                      FitCase{"NoHeightAtAll", 10, 0, 141, 17, 0, {true, 0, 141, 141, 1, 1}}),
    [](const auto& row) { return row.param.Name; });

// The arguments are the control's top and height, the window's height and the current position;
// the result is the new position.
TEST(LayoutRules, ScrollToShowMovesOnlyAsFarAsNeeded) {
  // A window showing 100 pixels from position 50.
  EXPECT_EQ(controls::ScrollToShow(60, 20, 100, 50), 50);     // in view
  EXPECT_EQ(controls::ScrollToShow(30, 20, 100, 50), 30);     // above: its top comes to the top
  // 140 + 20 - 100 = 60.
  EXPECT_EQ(controls::ScrollToShow(140, 20, 100, 50), 60);    // below: its bottom comes to the bottom
  EXPECT_EQ(controls::ScrollToShow(130, 20, 100, 50), 50);    // its last row is the last shown
  // Bringing its bottom into view would give 160 + 150 - 100 = 210 and hide its first 50 rows, so
  // the top wins.
  EXPECT_EQ(controls::ScrollToShow(160, 150, 100, 50), 160);  // higher than the window: its top
}

TEST(LayoutRules, CentredInDropsRemaindersAndStaysInsideTheArea) {
  // (1024 - 205) / 2 is 409.5 and drops to 409. In the next case the area starts left of zero, and
  // its origin is added: -1280 + 1497 = 217.
  EXPECT_EQ(controls::CentredIn({0, 0, 1024, 768}, 205, 282), (TPoint{409, 243}));
  EXPECT_EQ(controls::CentredIn({-1280, 0, 3200, 1024}, 205, 282), (TPoint{217, 371}));
  // The window is larger than the area both ways. Plain centring would put its top at 50 - 41 = 9,
  // above the area, so the area's own corner is used instead.
  EXPECT_EQ(controls::CentredIn({100, 50, 150, 200}, 205, 282), (TPoint{100, 50}));
}

TEST(LayoutRules, UnionOfMonitorsSpansThemAll) {
  EXPECT_EQ(controls::UnionOf({}), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(controls::UnionOf({{0, 0, 1920, 1040}}), (TRect{0, 0, 1920, 1040}));
  // The edges are combined, not the sizes: left is -1280 and right 1920, so the width is 3200; the
  // bottom is the larger of 1040 and 200 + 984 = 1184.
  EXPECT_EQ(controls::UnionOf({{0, 0, 1920, 1040}, {-1280, 200, 1280, 984}}), (TRect{-1280, 0, 3200, 1184}));
  EXPECT_EQ(controls::UnionOf({{0, 0, 1920, 1040}, {1920, -300, 1080, 1880}}), (TRect{0, -300, 3000, 1880}));
}

struct ErrorTextCase {
  std::string Message;
  std::string Shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBoxTextTest, AddsAFullStopAfterALastCharacterAboveIt) {
  // The last byte is compared with the full stop by its code: ')' and '-' lie below it and add
  // nothing, while '/' and '?' lie above it. The accented letter ends in byte 0xA9, which must be
  // compared as unsigned; as a signed char it would be negative and count as below. An empty
  // message stays empty.
  EXPECT_EQ(controls::ErrorBoxText(GetParam().Message), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorBoxTextTest,
                         ::testing::Values(ErrorTextCase{"'12x' is not a valid integer value",
                                                         "'12x' is not a valid integer value."},
                                           ErrorTextCase{"Done.", "Done."}, ErrorTextCase{"Really?", "Really?."},
                                           ErrorTextCase{"(1 + 1)", "(1 + 1)"}, ErrorTextCase{"", ""},
                                           ErrorTextCase{"caf\xc3\xa9", "caf\xc3\xa9."}, ErrorTextCase{"a-", "a-"},
                                           ErrorTextCase{"a/", "a/."}));

TEST(ApplicationRules, ProgramNameAndPathAndExitCodes) {
  EXPECT_EQ(controls::ProgramNameOf("varnok-dmflags 4095"), "varnok-dmflags");
  EXPECT_EQ(controls::ProgramNameOf(""), "program");
  EXPECT_EQ(controls::ProgramPathParam("/usr/bin/varnok-dmflags"), "/usr/bin/varnok-dmflags");
  // Paths are cut to 260 characters.
  EXPECT_EQ(controls::ProgramPathParam(std::string(300, 'p')), std::string(260, 'p'));
  EXPECT_EQ(controls::ExitSuccess, 0);
  EXPECT_EQ(controls::ExitStartFailed, 1);
  EXPECT_EQ(controls::HintPauseMs, 500);
  EXPECT_EQ(controls::HintHidePauseMs, 2500);
}

// The application's faces toward forms and boxes: nothing happens without a link, the link
// hears the form, and setting one gives back the one before so it can be restored.
class RecordingLink : public TFormLink, public TDialogLink {
 public:
  void FormMadeVisible(TComponent* form) override { Heard.push_back("visible " + form->Name()); }
  void FormClosed(TComponent* form) override { Heard.push_back("closed " + form->Name()); }
  std::string DialogCaption() const override { return "Varnok dmflags"; }
  // Form events in the order they arrive. Asking for the caption leaves no entry.
  std::vector<std::string> Heard;
};

TEST(Links, FormsAndBoxesReachTheLinkWhileItIsSet) {
  TComponent form(nullptr);
  form.SetName("Form1");
  // With no link set, this must do nothing, and the caption below must be empty.
  NotifyFormClosed(&form);
  EXPECT_EQ(DialogCaption(), "");
  RecordingLink outer, inner;
  // Expecting nullptr also checks that no earlier test in the process left a link set.
  EXPECT_EQ(SetFormLink(&outer), nullptr);
  EXPECT_EQ(SetDialogLink(&outer), nullptr);
  // Only the form link is replaced. The dialog link stays on outer, which is why the caption is
  // still found after the form link has changed twice.
  EXPECT_EQ(SetFormLink(&inner), &outer);
  NotifyFormMadeVisible(&form);
  NotifyFormClosed(&form);
  EXPECT_EQ(SetFormLink(&outer), &inner);
  NotifyFormClosed(&form);
  EXPECT_EQ(DialogCaption(), "Varnok dmflags");
  // The links are locals of this test, so both must be cleared before it ends; otherwise later
  // calls would reach destroyed objects.
  EXPECT_EQ(SetFormLink(nullptr), &outer);
  EXPECT_EQ(SetDialogLink(nullptr), &outer);
  NotifyFormMadeVisible(&form);
  EXPECT_EQ(inner.Heard, (std::vector<std::string>{"visible Form1", "closed Form1"}));
  EXPECT_EQ(outer.Heard, (std::vector<std::string>{"closed Form1"}));
  EXPECT_EQ(DialogCaption(), "");
}

}  // namespace
