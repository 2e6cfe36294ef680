// The check list, driven by real mouse and key events: which presses toggle a mark, that each
// toggle by the user raises OnClickCheck once after the mark has changed, and that marks
// written from code raise nothing.

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/CheckListBox.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"

namespace {

enum class TPlace { InStrip, LastStripPixel, FirstPixelAfterStrip, OnText };

}  // namespace

class CheckListTest : public QObject {
  Q_OBJECT

 private:
  TComponent* Owner = nullptr;
  TForm* Form = nullptr;
  TCheckListBox* List = nullptr;
  std::unique_ptr<TEventLog> Log;

  QListWidget* Widget() const { return static_cast<QListWidget*>(QtWidget(List)); }
  QWidget* Viewport() const { return Widget()->viewport(); }

  QPoint PointOn(int row, TPlace place) const {
    const QRect rect = Widget()->visualItemRect(Widget()->item(row));
    const int strip = List->CheckStripWidth();
    int x = rect.left() + 2;
    switch (place) {
      case TPlace::InStrip:
        x = rect.left() + strip / 2;
        break;
      case TPlace::LastStripPixel:
        x = rect.left() + strip - 1;
        break;
      case TPlace::FirstPixelAfterStrip:
        x = rect.left() + strip;
        break;
      case TPlace::OnText:
        x = rect.left() + strip + 20;
        break;
    }
    return QPoint(x, rect.center().y());
  }

  void Send(QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, Viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &event);
  }

  // Each call records the marks the handler saw, as a string of 0 and 1.
  std::string Marks() const {
    std::string marks;
    for (int i = 0; i < List->Count(); ++i) marks += List->Checked(i) ? '1' : '0';
    return marks;
  }

  QStringList Seen() const {
    QStringList seen;
    for (const TEventLog::TCall& call : Log->Calls) seen << QString::fromStdString(call.Seen);
    return seen;
  }

 private slots:
  void init() {
    Owner = new TComponent(nullptr);
    Form = new TForm(Owner);
    Form->SetBounds(60, 60, 320, 260);
    List = new TCheckListBox(Form);
    List->SetParent(Form);
    List->SetBounds(8, 8, 240, 160);
    List->SetItems({"No Health", "No Powerups", "Weapons Stay", "No Falling"});
    Log = std::make_unique<TEventLog>();
    Log->Peek = [this] { return Marks(); };
    List->OnClickCheck = TNotifyEvent(Log.get(), &TEventLog::Changed);
    Form->Show();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(Form)));
  }

  void cleanup() {
    delete Owner;
    Owner = nullptr;
  }

  void codeWritesRaiseNothing() {
    List->SetChecked(1, true);
    List->SetChecked(1, true);
    List->SetChecked(3, true);
    List->SetChecked(1, false);
    QCOMPARE(Marks(), std::string("0001"));
    QCOMPARE(Widget()->item(3)->checkState(), Qt::Checked);
    QCOMPARE(Log->Count(), 0);
  }

  void indexOutsideTheItems_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("below") << -1;
    QTest::newRow("one past the end") << 4;
    QTest::newRow("far past") << 1000;
  }

  void indexOutsideTheItems() {
    QFETCH(int, index);
    QVERIFY_THROWS_EXCEPTION(EListError, List->SetChecked(index, true));
    QVERIFY_THROWS_EXCEPTION(EListError, (void)List->Checked(index));
    QCOMPARE(Marks(), std::string("0000"));
    QCOMPARE(Log->Count(), 0);
  }

  void leftPress_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("check box of the first item") << 0 << int(TPlace::InStrip) << true;
    QTest::newRow("check box of the last item") << 3 << int(TPlace::InStrip) << true;
    QTest::newRow("last pixel of the strip") << 2 << int(TPlace::LastStripPixel) << true;
    QTest::newRow("first pixel after the strip") << 2 << int(TPlace::FirstPixelAfterStrip) << false;
    QTest::newRow("item text") << 1 << int(TPlace::OnText) << false;
  }

  // A left press anywhere on an item selects it; in the check-box strip it also toggles the
  // mark, and the handler already sees the new mark.
  void leftPress() {
    QFETCH(int, row);
    QFETCH(int, place);
    QFETCH(bool, toggles);
    const QPoint at = PointOn(row, TPlace(place));

    Send(QEvent::MouseButtonPress, Qt::LeftButton, at);

    std::string expected = "0000";
    if (toggles) expected[row] = '1';
    QCOMPARE(Marks(), expected);
    QCOMPARE(List->ItemIndex(), row);
    QCOMPARE(Seen(), toggles ? QStringList{QString::fromStdString(expected)} : QStringList{});
    if (toggles) QCOMPARE(Log->Calls[0].Sender, static_cast<TObject*>(List));

    // The release that ends the click changes nothing more.
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    QCOMPARE(Marks(), expected);
    QCOMPARE(Log->Count(), toggles ? 1 : 0);
  }

  void checkStripEdge_data() {
    QTest::addColumn<int>("itemHeight");
    QTest::addColumn<int>("x");  // in the list's viewport, whose left edge is the items' leading edge
    QTest::addColumn<bool>("toggles");
    // The strip is the glyph, two pixels lower than the item but at least 7, and 2 pixels.
    QTest::newRow("13 high: leading edge") << 13 << 0 << true;
    QTest::newRow("13 high: one pixel inside the strip") << 13 << 12 << true;
    QTest::newRow("13 high: one pixel outside the strip") << 13 << 13 << false;
    QTest::newRow("20 high: one pixel inside the strip") << 20 << 19 << true;
    QTest::newRow("20 high: one pixel outside the strip") << 20 << 20 << false;
    QTest::newRow("5 high, smallest glyph: one pixel inside") << 5 << 8 << true;
    QTest::newRow("5 high, smallest glyph: one pixel outside") << 5 << 9 << false;
  }

  // A press one pixel inside the strip's trailing edge toggles, one pixel beyond only selects.
  void checkStripEdge() {
    QFETCH(int, itemHeight);
    QFETCH(int, x);
    QFETCH(bool, toggles);
    List->SetItemHeight(itemHeight);
    QCOMPARE(Widget()->visualItemRect(Widget()->item(1)).left(), 0);
    const QPoint at(x, Widget()->visualItemRect(Widget()->item(1)).center().y());

    Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);

    QCOMPARE(Marks(), std::string(toggles ? "0100" : "0000"));
    QCOMPARE(Log->Count(), toggles ? 1 : 0);
    QCOMPARE(List->ItemIndex(), 1);
  }

  void clickWithTestMouse() {
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PointOn(2, TPlace::InStrip));
    QCOMPARE(Marks(), std::string("0010"));
    QCOMPARE(Log->Count(), 1);
  }

  void rightPressNeverToggles_data() {
    QTest::addColumn<int>("place");
    QTest::newRow("in the strip") << int(TPlace::InStrip);
    QTest::newRow("on the text") << int(TPlace::OnText);
  }

  void rightPressNeverToggles() {
    QFETCH(int, place);
    List->SetChecked(1, true);
    const QPoint at = PointOn(1, TPlace(place));
    Send(QEvent::MouseButtonPress, Qt::RightButton, at);
    Send(QEvent::MouseButtonRelease, Qt::RightButton, at);
    QCOMPARE(Marks(), std::string("0100"));
    QCOMPARE(Log->Count(), 0);
  }

  // A double click arrives as press, release, double click, release; each of its two presses
  // toggles, so the mark ends as it was after two events.
  void doubleClickInTheStripTogglesTwice() {
    const QPoint at = PointOn(2, TPlace::InStrip);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    QCOMPARE(Seen(), (QStringList{"0010", "0000"}));
    QCOMPARE(Marks(), std::string("0000"));
  }

  void doubleClickOnTheTextOnlySelects() {
    const QPoint at = PointOn(3, TPlace::OnText);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    QCOMPARE(Log->Count(), 0);
    QCOMPARE(List->ItemIndex(), 3);
  }

  void spaceTogglesTheSelectedItem_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("selected");
    QTest::newRow("Space") << Qt::KeyboardModifiers(Qt::NoModifier) << QStringList{"0010", "0000"} << 2;
    QTest::newRow("Shift+Space") << Qt::KeyboardModifiers(Qt::ShiftModifier) << QStringList{"0010", "0000"} << 2;
    QTest::newRow("Ctrl+Space") << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList{"0010", "0000"} << 2;
    QTest::newRow("Alt+Space is the window's") << Qt::KeyboardModifiers(Qt::AltModifier) << QStringList{} << 2;
  }

  // Space toggles the selected item and keeps it selected, with Shift or Ctrl held too.
  void spaceTogglesTheSelectedItem() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, seen);
    QFETCH(int, selected);
    List->SetFocus();
    QTRY_VERIFY(Widget()->hasFocus());
    List->SetItemIndex(2);
    QCOMPARE(List->ItemIndex(), 2);

    QTest::keyClick(Widget(), Qt::Key_Space, modifiers);
    QTest::keyClick(Widget(), Qt::Key_Space, modifiers);

    QCOMPARE(Seen(), seen);
    QCOMPARE(List->ItemIndex(), selected);
  }

  void spaceWithoutSelectionDoesNothing_data() {
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<bool>("clearedSelection");
    QTest::newRow("focus by Tab, nothing ever selected") << true << false;
    QTest::newRow("focus from code, nothing ever selected") << false << false;
    QTest::newRow("selection cleared from code") << false << true;
  }

  // Getting the focus makes the first item current, with a focus frame, but does not select
  // it; Space must not tick that item.
  void spaceWithoutSelectionDoesNothing() {
    QFETCH(bool, byTab);
    QFETCH(bool, clearedSelection);
    if (byTab) {
      auto* next = new TCheckListBox(Form);
      next->SetParent(Form);
      next->SetBounds(8, 180, 100, 40);
      next->SetFocus();
      QTRY_VERIFY(QtWidget(next)->hasFocus());
      // The focus chain follows creation, so Shift+Tab from the list made last goes back to
      // the list under test.
      QTest::keyClick(QtWidget(next), Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      List->SetFocus();
    }
    QTRY_VERIFY(Widget()->hasFocus());
    if (clearedSelection) {
      List->SetItemIndex(1);
      List->SetItemIndex(-1);
    }
    QCOMPARE(List->ItemIndex(), -1);

    QTest::keyClick(Widget(), Qt::Key_Space);

    QCOMPARE(Marks(), std::string("0000"));
    QCOMPARE(Log->Count(), 0);
  }

  // A mark changed in the list's model by someone other than the control layer, as assistive
  // technology does for the user, counts as the user's toggle.
  void modelChangeCountsAsTheUsers() {
    Widget()->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(Seen(), QStringList{"0100"});
    Widget()->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(Log->Count(), 1);
    Widget()->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(Seen(), (QStringList{"0100", "0000"}));
  }

  void detachedSlotCallsNothing() {
    List->OnClickCheck = nullptr;
    Send(QEvent::MouseButtonPress, Qt::LeftButton, PointOn(0, TPlace::InStrip));
    QCOMPARE(Marks(), std::string("1000"));
    QCOMPARE(Log->Count(), 0);
  }
};

VARNOK_QTEST_MAIN(CheckListTest)
#include "checklist_qtest.moc"
