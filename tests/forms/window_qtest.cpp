// The main window as the user meets it, apart from the flag value and the layout: captions and
// colours, the hints, the focus order, the read-only command field and the context menu. None of
// it depends on the display's resolution, so unlike the layout test it runs once.

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QToolTip>

#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

// Each test function builds its own TWindowDriver, so the form it checks starts fresh and nothing
// done to one window carries over to the next test. The palette, the clipboard, the tool tip and
// the keyboard focus belong to the application rather than to a window. A test that changes the
// palette or shows a tip therefore undoes that before it ends.
class TWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void hintsOnExactlyThreeControls() {
    TWindowDriver d;
    // The map is also the list of controls that may have a hint. A name that is missing here is
    // expected to have none.
    const QMap<QString, QString> expected = {{"Label1", "Email suggestions/comments"},
                                             {"EFlag", "Enter flag value"},
                                             {"ECmd", "Command line to set the flags"}};
    for (int i = 0; i < d.Form->ComponentCount(); ++i) {
      auto* control = dynamic_cast<TControl*>(d.Form->Components(i));
      // The form also owns components that are not controls and have no tool tip of their own, so
      // the cast filters them out.
      if (!control) continue;
      const QString name = QString::fromStdString(control->Name());
      // QMap::value gives an empty string for an unknown name, so this one comparison covers both
      // cases: Label1 must show its text, and Panel2, for example, must show nothing.
      QCOMPARE(QtWidget(control)->toolTip(), expected.value(name));
      if (expected.contains(name)) QCOMPARE(QtWidget(control)->toolTipDuration(), 2500);
    }
    QCOMPARE(QtWidget(d.Form)->toolTip(), QString());
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
  }

  void hintShowsWhenThePointerRests() {
    TWindowDriver d;
    QWidget* edit = d.Value();
    QTest::mouseMove(edit, QPoint(5, 5));
    // The tip appears only after the style's wake-up delay of 500 ms, so the check polls for up to
    // 3000 ms instead of looking once.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QCOMPARE(QToolTip::text(), QString("Enter flag value"));
    // The tip is shared by the whole application; left open, it could still be visible when a
    // later test runs.
    QToolTip::hideText();
  }

  void tabOrderAndFirstFocus() {
    TWindowDriver d;
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus checks below have to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(d.Form)));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Flags()));
    QCOMPARE(d.Form->CheckListBox1->ItemIndex(), -1);
    // With no current row (index -1) the space bar has nothing to toggle, so the marked value must
    // stay 0 even though the list has the focus.
    QTest::keyClick(d.Flags(), Qt::Key_Space);
    QCOMPARE(d.MarkedValue(), 0);
    d.Choose("Select All");
    // Sets a known starting point for the walk, which goes from the list to the value, then to the
    // command and back to the list.
    d.Flags()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Value()));
    // Arriving by Tab selects the whole text, so typing would replace it. The mouse click at the
    // end of this test must not do that.
    QCOMPARE(d.Value()->selectedText(), QString("1984575"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Command()));
    QCOMPARE(d.Command()->selectedText(), QString("set dmflags 1984575"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Flags()));
    // Shift+Tab walks the same ring the other way, and the first step wraps from the list to the
    // command field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Command()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Value()));
    // A click into the field only places the caret.
    d.Flags()->setFocus();
    QTest::mouseClick(d.Value(), Qt::LeftButton, {}, QPoint(3, d.Value()->height() / 2));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Value()));
    QCOMPARE(d.Value()->selectedText(), QString());
  }

  void commandFieldIsReadOnly() {
    TWindowDriver d;
    d.Choose("Select All");
    // Digits and Backspace are both tried, since a read-only field must refuse deletion as well as
    // insertion. The text compared afterwards is what Select All produced.
    QTest::keyClicks(d.Command(), "12");
    QTest::keyClick(d.Command(), Qt::Key_Backspace);
    QCOMPARE(d.Form->ECmd->Text(), std::string("set dmflags 1984575"));
    // Read-only still allows selecting and copying, which is how the user gets the command out of
    // the window.
    QTest::keyClick(d.Command(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d.Command(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("set dmflags 1984575"));
    // The read-only field takes the window's background to set it apart, while the editable one on
    // the next line keeps the normal field colour.
    QCOMPARE(d.Command()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));
    QCOMPARE(d.Value()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  }

  void contextMenu() {
    TWindowDriver d;
    QMenu* menu = QtMenu(d.Form->PopupMenu1);
    QStringList items;
    // A separator has no text to compare, so it is written as "-". The ampersands stay in, because
    // they define the mnemonic keys, one of which is used below.
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(items, (QStringList{"&Select All", "&Deselect All", "-", "&Cancel"}));
    const QPoint at = d.TextPoint(3);
    d.RightClick(at);
    QTRY_VERIFY(menu->isVisible());
    // The point is relative to the list's viewport, not to its frame, so it has to be mapped
    // through the viewport to get the screen position.
    QCOMPARE(menu->pos(), d.Flags()->viewport()->mapToGlobal(at));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // Dismissing the menu must not act on the list: no flag is marked and no command is written.
    QCOMPARE(d.MarkedValue(), 0);
    QCOMPARE(d.Form->ECmd->Text(), std::string());
    // The keyboard's request opens it at the list's top-left corner.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0), d.Flags()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(d.Flags(), &request);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), d.Flags()->mapToGlobal(QPoint(0, 0)));
    // The letter is the mnemonic of "&Cancel", so this closes the menu by choosing an item, unlike
    // Escape above. The command must still be empty.
    QTest::keyClick(menu, 'c');
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(d.Form->ECmd->Text(), std::string());
  }

  // A dark desktop palette reaches every system colour at once; the fixed blue stays.
  void followsTheDesktopPalette() {
    TWindowDriver d;
    // The palette is application-wide, so it is saved here and put back below. That also lets the
    // test check the change in both directions.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    QApplication::setPalette(dark);
    QCOMPARE(d.Value()->palette().color(QPalette::Base), QColor(20, 20, 20));
    QCOMPARE(d.Value()->palette().color(QPalette::Text), QColor(230, 230, 230));
    // The command field follows Window (40) and not Base (20), as it is drawn in the window's
    // colour.
    QCOMPARE(d.Command()->palette().color(QPalette::Base), QColor(40, 40, 40));
    QCOMPARE(QtWidget(d.Form->Panel2)->palette().color(QPalette::Window), QColor(40, 40, 40));
    QCOMPARE(QtWidget(d.Form->Label1)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The error colour is checked before and after the palette is restored, because a palette
    // change must not wipe it out.
    d.PasteOverAll("abc");
    QVERIFY(d.Red());
    QApplication::setPalette(before);
    QVERIFY(d.Red());
    QCOMPARE(d.Value()->palette().color(QPalette::Base), before.color(QPalette::Base));
  }

  // Assistive technology sees the credit as a link with one action, the click; the label above
  // it is plain text without actions.
  void creditIsALink_data() {
    // Qt Test calls this function first and then runs creditIsALink once for each row. The column
    // names and types must match the QFETCH lines there.
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("Label1") << "Label1" << int(QAccessible::Link) << "[KZV]Pvt.Brindlecut" << true
                            << QStringList{QAccessibleActionInterface::pressAction()};
    QTest::newRow("Label2") << "Label2" << int(QAccessible::StaticText) << "Freeware by" << false << QStringList{};
  }

  void creditIsALink() {
    QFETCH(QString, label);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, linked);
    QFETCH(QStringList, actions);
    TWindowDriver d;
    auto* control = dynamic_cast<TControl*>(d.Form->FindComponent(label.toStdString()));
    // The cast gives null both when no component has that name and when it is not a control, so
    // the test stops here before the pointer is used.
    QVERIFY(control);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(QtWidget(control));
    QVERIFY(view);
    QCOMPARE(int(view->role()), role);
    QCOMPARE(view->text(QAccessible::Name), name);
    // The state flags are bit-fields, so the cast to bool gives QCOMPARE two operands of the same
    // type.
    QCOMPARE(bool(view->state().linked), linked);
    QCOMPARE(bool(view->state().focusable), false);
    // Both labels must offer an action interface; for Label2 it exists but lists no actions.
    QVERIFY(view->actionInterface());
    QCOMPARE(view->actionInterface()->actionNames(), actions);
  }

  // Minimised, the window keeps its name for assistive technology and the name that task bars
  // and icon boxes show for it.
  void minimisedKeepsItsNames() {
    TWindowDriver d;
    QWidget* window = d.Window();
    // The interface is fetched once and asked again after each change of state, so the same object
    // must keep giving the right name.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(window);
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QString("Varnok dmflags"));
    window->showMinimized();
    // The window system may report the new state only after events are processed, hence the
    // polling here and after showNormal.
    QTRY_VERIFY(window->isMinimized());
    QCOMPARE(view->text(QAccessible::Name), QString("Varnok dmflags"));
    QCOMPARE(window->windowIconText(), QString("Varnok dmflags"));
    window->showNormal();
    QTRY_VERIFY(!window->isMinimized());
    QCOMPARE(view->text(QAccessible::Name), QString("Varnok dmflags"));
  }

  void looks() {
    TWindowDriver d;
    auto* label = static_cast<QLabel*>(QtWidget(d.Form->Label1));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(label->font().underline());
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QCOMPARE(static_cast<QFrame*>(QtWidget(d.Form->Panel2))->frameShape(), QFrame::NoFrame);
    QCOMPARE(static_cast<QGroupBox*>(QtWidget(d.Form->GroupBox1))->title(), QString("DM Flags"));
    QCOMPARE(static_cast<QGroupBox*>(QtWidget(d.Form->GroupBox2))->title(), QString("Command line"));
    // The edit fields are announced under the titles of their group boxes, so these strings have
    // to change together with the titles above.
    QCOMPARE(d.Value()->accessibleName(), QString("DM Flags"));
    QCOMPARE(d.Command()->accessibleName(), QString("Command line"));
    QCOMPARE(QtWidget(d.Form)->windowTitle(), QString("Varnok dmflags"));
    QCOMPARE(d.Value()->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    QStringList labels;
    for (const std::string& item : d.Form->CheckListBox1->Items()) labels << QString::fromStdString(item);
    QStringList table;
    // A string_view need not end in a null character, so the length is passed explicitly.
    for (std::string_view flag : flags::FlagLabels) table << QString::fromUtf8(flag.data(), qsizetype(flag.size()));
    // Comparing whole lists catches a missing, extra or reordered label, not just a wrong one.
    QCOMPARE(labels, table);
  }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file; without
// it the class would lack its meta-object code.
VARNOK_QTEST_MAIN(TWindowTest)
#include "window_qtest.moc"
