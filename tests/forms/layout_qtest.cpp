// The main window's layout: geometry from the form description, scaled for the display,
// resized by alignment and anchors, scrolled when too low, placed on the desktop. The same test
// runs at several resolutions, each with its own table of expected geometry, worked out by hand
// from the scaling rule and the line height of the form's typeface at that size. What does not
// depend on the display is in window_qtest.cpp.

#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <map>

#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

namespace {

// What the window looks like at one resolution, before any resize.
struct TResolution {
  int Dpi;
  int FontHeight;      // the form font's height as the controls hold it: -11 scaled by dpi / 96
  int Line;            // the line height of the form's typeface at that size
  int LinkFontHeight;  // Label1's own font: -11 scaled by Line / 13
  QSize Client;
  // Left, top, width, height of each control; the list and the two bands span the client area.
  std::map<QString, QRect> Geometry;
  int CommandWidthAt297;  // ECmd's width once the client area is 297 wide
  // The longest value, "2147483647", in the value field: its width as drawn, and the first
  // column of its ink.
  int ValueAdvance;
  int ValueFirstInk;
};

// Stored geometry times Line / 13, rounded to the nearest pixel, halves away from zero. The
// labels are their captions' widths and a line high, the edit fields a line and 8 pixels.
const TResolution Resolutions[] = {
    {96,
     -11,
     13,
     -11,
     {197, 248},
     {{"CheckListBox1", {0, 45, 197, 164}},
      {"Panel2", {0, 0, 197, 45}},
      {"Label1", {88, 23, 97, 13}},
      {"Label2", {88, 8, 60, 13}},
      {"GroupBox1", {1, 0, 81, 43}},
      {"EFlag", {8, 15, 66, 21}},
      {"GroupBox2", {0, 209, 197, 39}},
      {"ECmd", {4, 13, 186, 21}}},
     286,
     60,
     4},
    // -11 * 120 / 96 = -13.75: -14; a line of 16, so 45 * 16 / 13 = 55.4: 55, 81 * 16 / 13 = 99.7: 100,
    // and the client area 197 * 16 / 13 = 242.46: 242 by 248 * 16 / 13 = 305.2: 305.
    {120,
     -14,
     16,
     -14,
     {242, 305},
     {{"CheckListBox1", {0, 55, 242, 202}},
      {"Panel2", {0, 0, 242, 55}},
      {"Label1", {108, 28, 124, 16}},
      {"Label2", {108, 10, 77, 16}},
      {"GroupBox1", {1, 0, 100, 53}},
      {"EFlag", {10, 18, 81, 24}},
      {"GroupBox2", {0, 257, 242, 48}},
      {"ECmd", {5, 16, 229, 24}}},
     284,
     75,
     4},
    // -11 * 144 / 96 = -16.5: -17; a line of 20, so 1 * 20 / 13 = 1.54: 2, 66 * 20 / 13 = 101.5: 102,
    // and the client area 197 * 20 / 13 = 303.1: 303 by 248 * 20 / 13 = 381.5: 382.
    {144,
     -17,
     20,
     -17,
     {303, 382},
     {{"CheckListBox1", {0, 69, 303, 253}},
      {"Panel2", {0, 0, 303, 69}},
      {"Label1", {135, 35, 150, 20}},
      {"Label2", {135, 12, 93, 20}},
      {"GroupBox1", {2, 0, 125, 66}},
      {"EFlag", {12, 23, 102, 28}},
      {"GroupBox2", {0, 322, 303, 60}},
      {"ECmd", {6, 20, 286, 28}}},
     280,
     96,
     4},
    // -11 * 192 / 96 = -22; a line of 25, so 45 * 25 / 13 = 86.5: 87, 81 * 25 / 13 = 155.8: 156,
    // 66 * 25 / 13 = 126.9: 127, the link's font -11 * 25 / 13 = -21.2: -21, and the client area
    // 197 * 25 / 13 = 378.8: 379 by 248 * 25 / 13 = 476.9: 477.
    {192,
     -22,
     25,
     -21,
     {379, 477},
     {{"CheckListBox1", {0, 87, 379, 315}},
      {"Panel2", {0, 0, 379, 87}},
      {"Label1", {169, 44, 185, 25}},
      {"Label2", {169, 15, 120, 25}},
      {"GroupBox1", {2, 0, 156, 83}},
      {"EFlag", {15, 29, 127, 33}},
      {"GroupBox2", {0, 402, 379, 75}},
      {"ECmd", {8, 25, 358, 33}}},
     276,
     121,
     4},
};

// The first and the last pixel column with ink (dark pixels) inside a field's frame of 2
// pixels, over the rows of its text.
QPair<int, int> InkColumns(const QImage& picture) {
  int first = -1, last = -1;
  for (int x = 2; x < picture.width() - 2; ++x)
    for (int y = 4; y < picture.height() - 4; ++y)
      if (qGray(picture.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

int ThisDpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()); }

// The table for the display the test runs on, or null when there is none.
const TResolution* ForThisDisplay() {
  for (const TResolution& r : Resolutions)
    if (r.Dpi == ThisDpi()) return &r;
  return nullptr;
}

}  // namespace

class TLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // The tables hold for the form's typeface as this desktop draws it: its line heights must be
  // the ones the table was worked out from.
  void initTestCase() {
    qInfo("logical dpi %d", ThisDpi());
    const TResolution* r = ForThisDisplay();
    QVERIFY2(r, qPrintable(QString("no expected layout for %1 dpi").arg(ThisDpi())));
    QFont font(DefaultFontName);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(-r->FontHeight);
    QCOMPARE(QFontMetrics(font).height(), r->Line);
  }

  void componentGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    for (const auto& [name, rect] : ForThisDisplay()->Geometry) QTest::newRow(qPrintable(name)) << name << rect;
  }

  void componentGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    TWindowDriver d;
    const QSize client = ForThisDisplay()->Client;
    QCOMPARE(QSize(d.Form->ClientWidth(), d.Form->ClientHeight()), client);
    QCOMPARE(QtWidget(d.Form)->size(), client);
    auto* control = dynamic_cast<TControl*>(d.Form->FindComponent(name.toStdString()));
    QVERIFY(control);
    QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), expected);
    QCOMPARE(QtWidget(control)->geometry(), expected);
    QCOMPARE(QtWidget(control)->objectName(), name);
  }

  void fontsFollowTheDisplay() {
    TWindowDriver d;
    const TResolution* r = ForThisDisplay();
    QCOMPARE(d.Form->Font()->Height(), r->FontHeight);
    QCOMPARE(d.Form->EFlag->Font()->Height(), r->FontHeight);
    QCOMPARE(d.Form->Label1->Font()->Height(), r->LinkFontHeight);
    QCOMPARE(d.Form->CheckListBox1->ItemHeight(), r->Line);
    QCOMPARE(d.Form->TextHeight, r->Line);
  }

  // The longest value, typed into the value field, is drawn whole with the caret at End and at
  // Home: the ten digits and the margins of 3 pixels on each side fit the field, the picture
  // does not move between the two, and the digits' ink starts after the frame and the margin
  // and ends before the right-hand margin.
  void longestValueShownWhole() {
    TWindowDriver d;
    const TResolution* r = ForThisDisplay();
    const int width = r->Geometry.at("EFlag").width();
    d.Key(Qt::Key_A, Qt::ControlModifier);
    d.Type("2147483647");
    QCOMPARE(d.ValueText(), QString("2147483647"));
    QCOMPARE(QFontMetrics(d.Value()->font()).horizontalAdvance("2147483647"), r->ValueAdvance);
    QVERIFY(r->ValueAdvance + 6 <= width);
    // The command field, which has no length limit, keeps the form font's own spacing.
    QCOMPARE(d.Command()->font().letterSpacing(), 0.0);
    // Each picture is taken once the focus has gone on to the command field, so that no caret
    // is drawn; the text stays where the caret put it.
    const auto drawnWithTheCaretAt = [&d](Qt::Key key) {
      d.Key(key);
      QTest::keyClick(d.Value(), Qt::Key_Tab);
      return d.Value()->grab().toImage();
    };
    const QImage atEnd = drawnWithTheCaretAt(Qt::Key_End);
    const QImage atHome = drawnWithTheCaretAt(Qt::Key_Home);
    QCOMPARE(atEnd.width(), width);
    QCOMPARE(InkColumns(atEnd).first, r->ValueFirstInk);
    QCOMPARE(InkColumns(atHome).first, r->ValueFirstInk);
    QVERIFY(InkColumns(atEnd).second <= width - 4);
    QVERIFY(InkColumns(atHome).second <= width - 4);
    QVERIFY(atEnd == atHome);
  }

  void listShowsAllItemsAtTheStartSize() {
    TWindowDriver d;
    if (ThisDpi() != 96) QSKIP("only at the stored line height");
    QCOMPARE(d.Flags()->viewport()->height(), 160);
    QCOMPARE(d.Flags()->visualItemRect(d.Flags()->item(11)).bottom() + 1, 156);
    QVERIFY(!d.Flags()->verticalScrollBar()->isVisible());
    QCOMPARE(d.Form->CheckListBox1->ItemIndex(), -1);
    QCOMPARE(d.MarkedValue(), 0);
  }

  void resizing_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("100 wider") << QSize(297, 248);
    QTest::newRow("taller") << QSize(197, 348);
    QTest::newRow("lower") << QSize(197, 148);
    QTest::newRow("wider and lower") << QSize(400, 160);
  }

  void resizing() {
    QFETCH(QSize, client);
    TWindowDriver d;
    TForm1* f = d.Form;
    const QRect group1 = QtWidget(f->GroupBox1)->geometry(), edit = QtWidget(f->EFlag)->geometry();
    const QRect label1 = QtWidget(f->Label1)->geometry(), label2 = QtWidget(f->Label2)->geometry();
    const int cmdMargin = f->ClientWidth() - (f->ECmd->Left() + f->ECmd->Width());
    const int panel = f->Panel2->Height(), band = f->GroupBox2->Height();
    // Lower than the two bands, the form scrolls them instead (tooLowScrollsVertically).
    if (client.height() < panel + band) QSKIP("lower than the two bands at this resolution");
    QtWidget(f)->resize(client);
    QCOMPARE(QtWidget(f->Panel2)->geometry(), QRect(0, 0, client.width(), panel));
    QCOMPARE(QtWidget(f->GroupBox2)->geometry(), QRect(0, client.height() - band, client.width(), band));
    QCOMPARE(QtWidget(f->CheckListBox1)->geometry(), QRect(0, panel, client.width(), client.height() - panel - band));
    QCOMPARE(f->ECmd->Width(), client.width() - f->ECmd->Left() - cmdMargin);
    QCOMPARE(QtWidget(f->GroupBox1)->geometry(), group1);
    QCOMPARE(QtWidget(f->EFlag)->geometry(), edit);
    QCOMPARE(QtWidget(f->Label1)->geometry(), label1);
    QCOMPARE(QtWidget(f->Label2)->geometry(), label2);
    QVERIFY(!f->VertScrollBarVisible());
  }

  // The bands follow the client area's width; the command field keeps its right margin.
  void hundredWider() {
    TWindowDriver d;
    QtWidget(d.Form)->resize(297, 248);
    QCOMPARE(d.Form->Panel2->Width(), 297);
    QCOMPARE(d.Form->CheckListBox1->Width(), 297);
    QCOMPARE(d.Form->GroupBox2->Width(), 297);
    QCOMPARE(d.Form->ECmd->Width(), ForThisDisplay()->CommandWidthAt297);
  }

  // Below the height of the two bands the list has no height and the form scrolls them.
  void tooLowScrollsVertically() {
    TWindowDriver d;
    TForm1* f = d.Form;
    const int content = f->Panel2->Height() + f->GroupBox2->Height();
    QtWidget(f)->resize(197, content - 20);
    QVERIFY(f->VertScrollBarVisible());
    QCOMPARE(f->CheckListBox1->Height(), 0);
    QCOMPARE(QtVertScrollBar(f)->maximum(), 20);
    const int bar = QtVertScrollBar(f)->width();
    QCOMPARE(f->ClientWidth(), 197 - bar);
    QCOMPARE(QtWidget(f->GroupBox2)->geometry(), QRect(0, f->Panel2->Height(), 197 - bar, f->GroupBox2->Height()));
    QtVertScrollBar(f)->setValue(20);
    QCOMPARE(QtWidget(f->GroupBox2)->mapTo(QtWidget(f), QPoint(0, 0)).y(), content - 20 - f->GroupBox2->Height());
    QtWidget(f)->resize(197, content);
    QVERIFY(!f->VertScrollBarVisible());
    QCOMPARE(f->ClientWidth(), 197);
  }

  // In a window lower than its content, the control that takes the focus is scrolled into
  // view: down to the command field, back up to the value field.
  void focusedControlIsScrolledIntoView() {
    TWindowDriver d;
    TForm1* f = d.Form;
    const int shown = 40;
    QtWidget(f)->resize(197, shown);
    QVERIFY(f->VertScrollBarVisible());
    QCOMPARE(QtVertScrollBar(f)->value(), 0);
    const auto topOf = [f](TControl* c) { return QtWidget(c)->mapTo(QtClientWidget(f), QPoint(0, 0)).y(); };

    d.Value()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.Value(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Command()));
    const int commandBottom = topOf(f->ECmd) + f->ECmd->Height();
    QCOMPARE(QtVertScrollBar(f)->value(), std::min(topOf(f->ECmd), commandBottom - shown));
    const QPoint inWindow = d.Command()->mapTo(QtWidget(f), QPoint(0, 0));
    QVERIFY(inWindow.y() >= 0 && inWindow.y() + f->ECmd->Height() <= shown);

    QTest::keyClick(d.Command(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Value()));
    QCOMPARE(QtVertScrollBar(f)->value(), topOf(f->EFlag));
  }

  // One click on the scroll bar's down arrow moves the content by a line of the form's text.
  void scrollArrowMovesALine() {
    TWindowDriver d;
    TForm1* f = d.Form;
    QtWidget(f)->resize(197, 40);
    QScrollBar* bar = QtVertScrollBar(f);
    QVERIFY(f->VertScrollBarVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->value();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect down = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
    QVERIFY(!down.isEmpty());

    QTest::mouseClick(bar, Qt::LeftButton, {}, down.center());

    QCOMPARE(bar->value(), f->TextHeight);
    QCOMPARE(f->TextHeight, ForThisDisplay()->Line);
  }

  // Centred on the rectangle of the whole desktop, from the stored outer size.
  void placedInTheMiddleOfTheDesktop() {
    TWindowDriver d;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The outer size is the scaled client area in the stored frame of 8 by 34.
    const QSize client = ForThisDisplay()->Client;
    const QPoint expected(desktop.x() + std::max(0, (desktop.width() - (client.width() + 8)) / 2),
                          desktop.y() + std::max(0, (desktop.height() - (client.height() + 34)) / 2));
    QCOMPARE(QtWidget(d.Form)->pos(), expected);
    QVERIFY(QtWidget(d.Form)->pos() != QPoint(369, 184));
    QVERIFY(desktop.contains(QtWidget(d.Form)->pos()));
  }
};

VARNOK_QTEST_MAIN(TLayoutTest)
#include "layout_qtest.moc"
