// The layout engine: how aligned bands and the client-aligned control share a form's client
// area, what anchors keep when the form is resized, and when the form scrolls.

#include <QRect>
#include <QScrollBar>
#include <QTest>

#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/qt/QtAccess.h"

namespace {

QRect BoundsOf(const TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private:
  TComponent* Owner = nullptr;
  TForm* Form = nullptr;

  // The children are made the way the form reader makes them: while the form loads, then
  // Loaded once. The stored geometry is kept as written (no scaling).
  template <class T>
  T* Child(TAlign align, const QRect& bounds, TAnchors anchors = akLeft | akTop, TWinControl* parent = nullptr) {
    auto* c = new T(Form);
    c->SetParent(parent ? parent : Form);
    c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    c->SetAlign(align);
    c->SetAnchors(anchors);
    return c;
  }

  void StartLoading(int clientWidth, int clientHeight) {
    Form->Scaled = false;
    Form->SetLoading(true);
    Form->SetClientSize(clientWidth, clientHeight);
  }

  void FinishLoading() {
    Form->SetLoading(false);
    Form->Loaded();
  }

 private slots:
  void init() {
    Owner = new TComponent(nullptr);
    Form = new TForm(Owner);
  }

  void cleanup() {
    delete Owner;
    Owner = nullptr;
  }

  void mulDiv_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    QTest::newRow("exact") << 39 << 16 << 13 << 48;
    QTest::newRow("rounded down below the half") << 10 << 16 << 13 << 12;
    QTest::newRow("rounded up above the half") << 11 << 16 << 13 << 14;
    QTest::newRow("half away from zero") << 5 << 3 << 2 << 8;
    QTest::newRow("negative half away from zero") << -5 << 3 << 2 << -8;
    QTest::newRow("negative at 120 dpi") << -11 << 120 << 96 << -14;
    QTest::newRow("negative half at 144 dpi") << -11 << 144 << 96 << -17;
    QTest::newRow("negative below the half") << -10 << 16 << 13 << -12;
    QTest::newRow("negative above the half") << -11 << 16 << 13 << -14;
    QTest::newRow("negative divisor") << 7 << 1 << -2 << -4;
    QTest::newRow("both negative") << -7 << 1 << -2 << 4;
    QTest::newRow("zero") << 0 << 120 << 96 << 0;
    QTest::newRow("one third rounds to zero") << 1 << 1 << 3 << 0;
    QTest::newRow("a product beyond 32 bits") << 2000000000 << 3 << 4 << 1500000000;
    QTest::newRow("the largest result") << 2147483647 << 1 << 1 << 2147483647;
    QTest::newRow("the smallest result") << -2147483647 - 1 << 1 << 1 << -2147483647 - 1;
    QTest::newRow("a result beyond 32 bits") << 2147483647 << 2 << 1 << -1;
    QTest::newRow("a negative result beyond 32 bits") << -2147483647 << 3 << 2 << -1;
    QTest::newRow("division by zero") << 5 << 3 << 0 << -1;
  }

  // a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the
  // result does not fit in 32 bits.
  void mulDiv() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(MulDiv(a, b, c), result);
  }

  void alignedBands_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("top");
    QTest::addColumn<QRect>("bottom");
    QTest::addColumn<QRect>("client");
    QTest::newRow("room to spare") << 300 << 200 << QRect(0, 0, 300, 40) << QRect(0, 170, 300, 30)
                                   << QRect(0, 40, 300, 130);
    QTest::newRow("wider and lower") << 420 << 310 << QRect(0, 0, 420, 40) << QRect(0, 280, 420, 30)
                                     << QRect(0, 40, 420, 240);
    QTest::newRow("exactly the bands") << 250 << 70 << QRect(0, 0, 250, 40) << QRect(0, 40, 250, 30)
                                       << QRect(0, 40, 250, 0);
  }

  // The top band is placed first, then the bottom band, and the client-aligned control takes
  // what is left between them, whatever order the controls were created in.
  void alignedBands() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, top);
    QFETCH(QRect, bottom);
    QFETCH(QRect, client);
    StartLoading(300, 200);
    auto* list = Child<TCheckListBox>(alClient, QRect(5, 5, 50, 50));
    auto* bottomBand = Child<TPanel>(alBottom, QRect(0, 0, 10, 30));
    auto* topBand = Child<TPanel>(alTop, QRect(7, 9, 10, 40));
    FinishLoading();

    Form->SetClientSize(width, height);

    QCOMPARE(BoundsOf(topBand), top);
    QCOMPARE(BoundsOf(bottomBand), bottom);
    QCOMPARE(BoundsOf(list), client);
    QCOMPARE(QtWidget(list)->geometry(), client);
    QVERIFY(!Form->VertScrollBarVisible());
  }

  void containerLowerThanItsBands_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bottomBands");
    QTest::addColumn<QRect>("top");
    QTest::addColumn<QRect>("lowest");  // the bottom band made first
    QTest::addColumn<QRect>("above");   // the bottom band made second, above the first
    QTest::addColumn<QRect>("client");
    const QRect none;
    QTest::newRow("one band: room to spare")
        << 100 << 1 << QRect(0, 0, 200, 30) << QRect(0, 80, 200, 20) << none << QRect(0, 30, 200, 50);
    QTest::newRow("one band: exactly the bands")
        << 50 << 1 << QRect(0, 0, 200, 30) << QRect(0, 30, 200, 20) << none << QRect(0, 30, 200, 0);
    QTest::newRow("one band: lower than both")
        << 40 << 1 << QRect(0, 0, 200, 30) << QRect(0, 30, 200, 20) << none << QRect(0, 30, 200, 0);
    QTest::newRow("one band: lower than the top band")
        << 20 << 1 << QRect(0, 0, 200, 30) << QRect(0, 30, 200, 20) << none << QRect(0, 30, 200, 0);
    QTest::newRow("two bands: room to spare")
        << 100 << 2 << QRect(0, 0, 200, 30) << QRect(0, 80, 200, 20) << QRect(0, 65, 200, 15) << QRect(0, 30, 200, 35);
    QTest::newRow("two bands: exactly the bands")
        << 65 << 2 << QRect(0, 0, 200, 30) << QRect(0, 45, 200, 20) << QRect(0, 30, 200, 15) << QRect(0, 30, 200, 0);
    QTest::newRow("two bands: lower than all three")
        << 50 << 2 << QRect(0, 0, 200, 30) << QRect(0, 45, 200, 20) << QRect(0, 30, 200, 15) << QRect(0, 30, 200, 0);
    QTest::newRow("two bands: no height at all")
        << 0 << 2 << QRect(0, 0, 200, 30) << QRect(0, 45, 200, 20) << QRect(0, 30, 200, 15) << QRect(0, 30, 200, 0);
  }

  // In a container lower than its bands, which does not scroll, the top band keeps its place,
  // the bottom bands follow it in their order instead of covering it or each other, and the
  // client-aligned control gets no height.
  void containerLowerThanItsBands() {
    QFETCH(int, height);
    QFETCH(int, bottomBands);
    StartLoading(300, 200);
    auto* panel = Child<TPanel>(alNone, QRect(10, 10, 200, 100));
    auto* clientBand = Child<TPanel>(alClient, QRect(0, 0, 10, 10), akLeft | akTop, panel);
    auto* lowestBand = Child<TPanel>(alBottom, QRect(0, 0, 10, 20), akLeft | akTop, panel);
    auto* aboveBand = bottomBands == 2 ? Child<TPanel>(alBottom, QRect(0, 0, 10, 15), akLeft | akTop, panel) : nullptr;
    auto* topBand = Child<TPanel>(alTop, QRect(0, 0, 10, 30), akLeft | akTop, panel);
    FinishLoading();
    // The container keeps its size at load, and still places its bands.
    QCOMPARE(BoundsOf(topBand), QRect(0, 0, 200, 30));
    QCOMPARE(BoundsOf(lowestBand), QRect(0, 80, 200, 20));

    panel->SetBounds(10, 10, 200, height);

    QFETCH(QRect, top);
    QCOMPARE(BoundsOf(topBand), top);
    QFETCH(QRect, lowest);
    QCOMPARE(BoundsOf(lowestBand), lowest);
    QCOMPARE(QtWidget(lowestBand)->geometry(), lowest);
    if (aboveBand) {
      QFETCH(QRect, above);
      QCOMPARE(BoundsOf(aboveBand), above);
    }
    QFETCH(QRect, client);
    QCOMPARE(BoundsOf(clientBand), client);
  }

  void twoTopBandsStack() {
    StartLoading(200, 150);
    auto* first = Child<TPanel>(alTop, QRect(0, 0, 10, 25));
    auto* second = Child<TPanel>(alTop, QRect(0, 0, 10, 35));
    auto* client = Child<TPanel>(alClient, QRect(0, 0, 10, 10));
    FinishLoading();
    QCOMPARE(BoundsOf(first), QRect(0, 0, 200, 25));
    QCOMPARE(BoundsOf(second), QRect(0, 25, 200, 35));
    QCOMPARE(BoundsOf(client), QRect(0, 60, 200, 90));
  }

  void anchors_data() {
    QTest::addColumn<uint>("anchors");
    QTest::addColumn<QSize>("resized");
    QTest::addColumn<QRect>("expected");
    const QRect start(10, 20, 100, 21);  // in a client area of 300 x 200
    QTest::newRow("left, top and right, wider")
        << uint(akLeft | akTop | akRight) << QSize(400, 200) << QRect(10, 20, 200, 21);
    QTest::newRow("left, top and right, narrower")
        << uint(akLeft | akTop | akRight) << QSize(250, 200) << QRect(10, 20, 50, 21);
    QTest::newRow("left and top, wider") << uint(akLeft | akTop) << QSize(400, 260) << start;
    QTest::newRow("right only, wider") << uint(akRight | akTop) << QSize(400, 200) << QRect(110, 20, 100, 21);
    QTest::newRow("all four, larger") << uint(akLeft | akTop | akRight | akBottom) << QSize(350, 260)
                                      << QRect(10, 20, 150, 81);
    QTest::newRow("bottom only, lower") << uint(akLeft | akBottom) << QSize(300, 250) << QRect(10, 70, 100, 21);
  }

  // Anchored sides keep their distance to the parent's edges; a control with the default
  // anchors keeps its place.
  void anchors() {
    QFETCH(uint, anchors);
    QFETCH(QSize, resized);
    QFETCH(QRect, expected);
    StartLoading(300, 200);
    auto* edit = Child<TEdit>(alNone, QRect(10, 20, 100, 21), anchors);
    edit->SetAutoSize(false);
    auto* plain = Child<TPanel>(alNone, QRect(50, 100, 60, 20));
    FinishLoading();
    QCOMPARE(BoundsOf(edit), QRect(10, 20, 100, 21));

    Form->SetClientSize(resized.width(), resized.height());

    QCOMPARE(BoundsOf(edit), expected);
    QCOMPARE(QtWidget(edit)->geometry(), expected);
    QCOMPARE(BoundsOf(plain), QRect(50, 100, 60, 20));
  }

  void autoScroll_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<int>("listHeight");
    QTest::newRow("higher than the bands") << 300 << false << 120;
    QTest::newRow("exactly the bands") << 180 << false << 0;
    QTest::newRow("one pixel short") << 179 << true << 0;
    QTest::newRow("far too low") << 90 << true << 0;
  }

  // A client area lower than the top and bottom bands together scrolls vertically; the
  // client-aligned list gives up its height first, and nothing scrolls sideways.
  void autoScroll() {
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    QFETCH(int, listHeight);
    StartLoading(300, 400);
    auto* top = Child<TPanel>(alTop, QRect(0, 0, 10, 100));
    auto* list = Child<TCheckListBox>(alClient, QRect(0, 0, 10, 10));
    auto* bottom = Child<TPanel>(alBottom, QRect(0, 0, 10, 80));
    FinishLoading();
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));

    Form->SetClientSize(300, height);

    QCOMPARE(Form->VertScrollBarVisible(), scrolls);
    QCOMPARE(list->Height(), listHeight);
    QCOMPARE(top->Top(), 0);
    QCOMPARE(bottom->Top(), 100 + listHeight);
    // The bands fill the width beside the vertical bar, so there is nothing to scroll sideways.
    const int bar = scrolls ? QtVertScrollBar(Form)->width() : 0;
    QCOMPARE(top->Width() + bar, 300);
    QCOMPARE(bottom->Width() + bar, 300);
    if (scrolls) QCOMPARE(QtVertScrollBar(Form)->maximum(), 180 - height);
    int sideways = 0;
    for (QScrollBar* b : QtWidget(Form)->findChildren<QScrollBar*>())
      if (b->orientation() == Qt::Horizontal && b->isVisible()) ++sideways;
    QCOMPARE(sideways, 0);
  }
};

VARNOK_QTEST_MAIN(LayoutTest)
#include "layout_qtest.moc"
