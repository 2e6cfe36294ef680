// The main window on desktops of several kinds: where it is first placed, on which screen, how
// large its client area is and whether the form scrolls. The toolkit reads its screens once, so
// each desktop runs in a process of its own (see CMakeLists.txt), named by VARNOK_DESKTOP; the
// table holds the row of every desktop, and each run checks the one of its own desktop.

#include <QScreen>
#include <QScrollBar>

#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

class TDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void firstShowing_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("creditWhole");
    QTest::newRow("one monitor") << "plain"
                                 << "plain" << QPoint(537, 259) << QSize(197, 248) << false << true;
    // 1280 and 1920 device pixels side by side, the second at scale 2: the real desktop is
    // 3200x1080, whose centring point 1497,399 is 108.5,199.5 of the second screen's own pixels.
    QTest::newRow("monitors of two scales") << "two-scales"
                                            << "M2" << QPoint(1388, 199) << QSize(197, 248) << false << true;
    // The desktop's centre lies between the two monitors: into the nearer one's work area.
    QTest::newRow("centre on no monitor") << "gap"
                                          << "M1" << QPoint(595, 318) << QSize(197, 248) << false << true;
    // The program's own scaling: the form font's line is 16 pixels high, so the client area is
    // 197x248 times 16/13, and the outer size 250x339 centred on the 2880x1224 desktop.
    QTest::newRow("120 dpi, toolkit scaling off") << "120dpi"
                                                  << "primary" << QPoint(35, 442) << QSize(242, 305) << false << true;
    QTest::newRow("QT_FONT_DPI 120, toolkit scaling off")
        << "font-dpi-120-own"
        << "plain" << QPoint(515, 230) << QSize(242, 305) << false << true;
    // The toolkit scales by 1.25 and the form keeps its stored sizes: its outer 256x353 device
    // pixels centred on the 1280x800 of the display are at 409.6,178.4 of the toolkit's pixels.
    QTest::newRow("QT_FONT_DPI 120, toolkit scaling on")
        << "font-dpi-120-toolkit"
        << "plain" << QPoint(409, 178) << QSize(197, 248) << false << true;
    // Larger than the 320x240 desktop: cut down to it, with no frame drawn around it here.
    QTest::newRow("192 dpi on a small desktop, toolkit scaling off")
        << "small-192dpi-own"
        << "small" << QPoint(0, 0) << QSize(320, 240) << false << false;
    // The toolkit scales by 2: the desktop is 160x120 of its pixels.
    QTest::newRow("192 dpi on a small desktop, toolkit scaling on")
        << "small-192dpi-toolkit"
        << "small" << QPoint(0, 0) << QSize(160, 120) << false << false;
  }

  void firstShowing() {
    QFETCH(QString, desktop);
    if (desktop != qEnvironmentVariable("VARNOK_DESKTOP")) QSKIP("a row of another desktop");
    FChecked = true;
    QFETCH(QString, screen);
    QFETCH(QPoint, position);
    QFETCH(QSize, client);
    QFETCH(bool, scrolls);
    QFETCH(bool, creditWhole);
    TWindowDriver d;
    QWidget* window = d.Window();
    QCOMPARE(window->screen()->name(), screen);
    QCOMPARE(window->frameGeometry().topLeft(), position);
    QCOMPARE(window->size(), client);
    QCOMPARE(d.Form->VertScrollBarVisible(), scrolls);
    // The bands fill the client area, and the credit is whole inside it unless the window was
    // cut down.
    QCOMPARE(d.Form->Panel2->Width(), d.Form->ClientWidth());
    QCOMPARE(d.Form->GroupBox2->Top() + d.Form->GroupBox2->Height(), d.Form->ClientHeight());
    if (!creditWhole) return;
    const QRect credit(QtWidget(d.Form->Label1)->mapTo(QtClientWidget(d.Form), QPoint(0, 0)),
                       QtWidget(d.Form->Label1)->size());
    QVERIFY2(
        QRect(QPoint(0, 0), QSize(d.Form->ClientWidth(), d.Form->ClientHeight())).contains(credit),
        qPrintable(
            QString("credit %1,%2 %3x%4").arg(credit.x()).arg(credit.y()).arg(credit.width()).arg(credit.height())));
  }

  // A run whose desktop has no row would check nothing.
  void cleanupTestCase() {
    QVERIFY2(FChecked, qPrintable("no row for VARNOK_DESKTOP " + qEnvironmentVariable("VARNOK_DESKTOP")));
  }

 private:
  bool FChecked = false;
};

VARNOK_QTEST_MAIN(TDesktopTest)
#include "desktop_qtest.moc"
