// The main window's layout: geometry from the form description, scaled for the display,
// resized by alignment and anchors, scrolled when too low, placed on the desktop. The same test
// runs at several resolutions: every expectation is computed from the scaling rule for the
// display it runs on, not pasted in. What does not depend on the display is in window_qtest.cpp.

#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

namespace {

// The form's typeface at a character height in pixels, as the controls draw it.
QFont FormTypeface(int pixelSize, bool underline) {
  QFont font(DefaultFontName);
  font.setPixelSize(pixelSize);
  font.setUnderline(underline);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// The stored layout and the rule that scales it for the display the test runs on.
struct TScale {
  int Dpi;
  int FontHeight;  // the form font's character height in pixels, negative as stored
  int Line;        // its line height
  int Scaled(int v) const { return MulDiv(v, Line, 13); }
  // The form's font, and the contact link's: 11 pixels at the stored line height, underlined.
  QFont FormFont() const { return FormTypeface(-FontHeight, false); }
  QFont LinkFont() const { return FormTypeface(MulDiv(11, Line, 13), true); }
};

TScale ScaleForThisDisplay() {
  TScale s;
  s.Dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  s.FontHeight = s.Dpi == 96 ? -11 : MulDiv(-11, s.Dpi, 96);
  s.Line = QFontMetrics(FormTypeface(-s.FontHeight, false)).height();
  return s;
}

}  // namespace

class TLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qInfo("logical dpi %d", ScaleForThisDisplay().Dpi); }

  void componentGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const TScale s = ScaleForThisDisplay();
    const int panel = s.Scaled(45), band = s.Scaled(39);
    // A label is as wide as its caption in its own font and one line of that font high; an edit
    // field is a line of the form's font and eight pixels of frame high.
    const QFontMetrics form(s.FormFont()), link(s.LinkFont());
    const TForm1 stored(Application);  // for the captions as the form description gives them
    const auto captionWidth = [](const QFontMetrics& font, const TControl* label) {
      return font.horizontalAdvance(QString::fromStdString(label->Caption()));
    };
    QTest::newRow("CheckListBox1") << "CheckListBox1" << 0 << panel << 197 << 248 - panel - band;
    QTest::newRow("Panel2") << "Panel2" << 0 << 0 << 197 << panel;
    QTest::newRow("Label1") << "Label1" << s.Scaled(88) << s.Scaled(23) << captionWidth(link, stored.Label1)
                            << link.height();
    QTest::newRow("Label2") << "Label2" << s.Scaled(88) << s.Scaled(8) << captionWidth(form, stored.Label2)
                            << form.height();
    QTest::newRow("GroupBox1") << "GroupBox1" << s.Scaled(1) << 0 << s.Scaled(81) << s.Scaled(43);
    QTest::newRow("EFlag") << "EFlag" << s.Scaled(8) << s.Scaled(15) << s.Scaled(66) << form.height() + 8;
    QTest::newRow("GroupBox2") << "GroupBox2" << 0 << 248 - band << 197 << band;
    // The command field keeps its scaled margins inside the band, which is as wide as the window.
    QTest::newRow("ECmd") << "ECmd" << s.Scaled(4) << s.Scaled(13)
                          << 197 - s.Scaled(4) - (s.Scaled(197) - s.Scaled(4) - s.Scaled(186)) << form.height() + 8;
  }

  void componentGeometry() {
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    TWindowDriver d;
    QCOMPARE(d.Form->ClientWidth(), 197);
    QCOMPARE(d.Form->ClientHeight(), 248);
    QCOMPARE(QtWidget(d.Form)->size(), QSize(197, 248));
    auto* control = dynamic_cast<TControl*>(d.Form->FindComponent(name.toStdString()));
    QVERIFY(control);
    const QRect expected(left, top, width, height);
    QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), expected);
    QCOMPARE(QtWidget(control)->geometry(), expected);
    QCOMPARE(QtWidget(control)->objectName(), name);
  }

  void fontsFollowTheDisplay() {
    TWindowDriver d;
    const TScale s = ScaleForThisDisplay();
    QCOMPARE(d.Form->Font()->Height(), s.FontHeight);
    QCOMPARE(d.Form->EFlag->Font()->Height(), s.FontHeight);
    QCOMPARE(d.Form->Label1->Font()->Height(), s.Line == 13 ? -11 : MulDiv(-11, s.Line, 13));
    QCOMPARE(d.Form->CheckListBox1->ItemHeight(), s.Scaled(13));
  }

  void listShowsAllItemsAtTheStartSize() {
    TWindowDriver d;
    if (ScaleForThisDisplay().Line != 13) QSKIP("only at the stored line height");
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
    const int cmdMargin = 197 - (f->ECmd->Left() + f->ECmd->Width());
    QtWidget(f)->resize(client);
    const int panel = f->Panel2->Height(), band = f->GroupBox2->Height();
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

  void hundredWiderAtStoredScale() {
    TWindowDriver d;
    if (ScaleForThisDisplay().Line != 13) QSKIP("only at the stored line height");
    QtWidget(d.Form)->resize(297, 248);
    QCOMPARE(d.Form->Panel2->Width(), 297);
    QCOMPARE(d.Form->CheckListBox1->Width(), 297);
    QCOMPARE(d.Form->GroupBox2->Width(), 297);
    QCOMPARE(d.Form->ECmd->Width(), 286);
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
    QCOMPARE(f->TextHeight, ScaleForThisDisplay().Line);
  }

  // Centred on the rectangle of the whole desktop, from the stored outer size.
  void placedInTheMiddleOfTheDesktop() {
    TWindowDriver d;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint expected(desktop.x() + std::max(0, (desktop.width() - 205) / 2),
                          desktop.y() + std::max(0, (desktop.height() - 282) / 2));
    QCOMPARE(QtWidget(d.Form)->pos(), expected);
    QVERIFY(QtWidget(d.Form)->pos() != QPoint(369, 184));
    QVERIFY(desktop.contains(QtWidget(d.Form)->pos()));
  }
};

VARNOK_QTEST_MAIN(TLayoutTest)
#include "layout_qtest.moc"
