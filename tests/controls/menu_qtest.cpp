// The context menu: the access keys it gives its commands, choosing a command by its key while
// the menu is open, closing it with Esc, and opening a control's menu on the mouse's and on
// the keyboard's context-menu request.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <memory>

#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/PopupMenu.h"
#include "controls/qt/QtAccess.h"

// Each data row runs between its own init and cleanup, so no items, handlers or open menu carry
// over from one row to the next.
class MenuTest : public QObject {
  Q_OBJECT

 private:
  // Root of the ownership chain: the form is made with Owner, and the list, menu and items with
  // the form. Cleanup deletes only this one and relies on the chain for the rest.
  TComponent* Owner = nullptr;
  TForm* Form = nullptr;
  TCheckListBox* List = nullptr;
  TPopupMenu* Menu = nullptr;
  // The items in the order they were added, not owned here. Init empties it because cleanup has
  // deleted the items of the row before.
  std::vector<TMenuItem*> Items;
  // The handlers point at this log. It is replaced only in init, when the items of the previous
  // row are already gone.
  std::unique_ptr<TEventLog> Log;

  TMenuItem* AddItem(const std::string& caption) {
    auto* item = new TMenuItem(Form, Menu);
    item->SetCaption(caption);
    Items.push_back(item);
    return item;
  }

  // The cast holds only while nothing but menu items is bound to the log; connecting another kind
  // of control to it would need a different lookup.
  QStringList Senders() const {
    QStringList names;
    for (const TEventLog::TCall& call : Log->Calls)
      names << QString::fromStdString(static_cast<TMenuItem*>(call.Sender)->Caption());
    return names;
  }

  // Waits until the menu is really on screen, so that a key sent next finds it open. Returns false
  // if that does not happen in time.
  bool OpenMenu() {
    Menu->Popup(200, 150);
    return QTest::qWaitForWindowExposed(QtMenu(Menu));
  }

 private slots:
  void init() {
    Owner = new TComponent(nullptr);
    Form = new TForm(Owner);
    Form->SetBounds(60, 60, 320, 260);
    List = new TCheckListBox(Form);
    List->SetParent(Form);
    List->SetBounds(20, 30, 200, 120);
    List->SetItems({"No Health", "No Powerups"});
    Menu = new TPopupMenu(Form);
    Items.clear();
    Log = std::make_unique<TEventLog>();
    Form->Show();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(Form)));
  }

  void cleanup() {
    // Tests that open the menu by a request end with it still open, so it is closed here while it
    // still exists.
    if (Menu) QtMenu(Menu)->hide();
    delete Owner;
    Owner = nullptr;
    Menu = nullptr;
  }

  void accessKeys_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("the flag list's menu") << QStringList{"Select All", "Deselect All", "-", "Cancel"}
                                          << QStringList{"&Select All", "&Deselect All", "", "&Cancel"};
    // Save takes s. Select finds s taken and uses e; Send finds both taken and uses n.
    QTest::newRow("first letter taken") << QStringList{"Save", "Select", "Send"}
                                        << QStringList{"&Save", "S&elect", "Se&nd"};
    QTest::newRow("case does not matter") << QStringList{"apply", "Again"} << QStringList{"&apply", "A&gain"};
    // The first two captions use up a and b, so the third is shown without an access key.
    QTest::newRow("no free letter") << QStringList{"ab", "ab", "ab"} << QStringList{"&ab", "a&b", "ab"};
    QTest::newRow("nothing left") << QStringList{"a", "A"} << QStringList{"&a", "A"};
    // An ampersand that belongs to the caption is doubled, so that it is shown as a character
    // instead of marking a second key.
    QTest::newRow("ampersand in a caption") << QStringList{"R&D"} << QStringList{"&R&&D"};
  }

  // Each command gets the first letter of its caption that no earlier command has taken.
  void accessKeys() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, shown);
    for (const QString& caption : captions) AddItem(caption.toStdString());
    QStringList actual;
    // Separators are entered as empty text here, whatever their shown caption is; the check on the
    // actions below covers them.
    for (TMenuItem* item : Items)
      actual << (item->IsSeparator() ? QString() : QString::fromStdString(item->ShownCaption()));
    QCOMPARE(actual, shown);
    const QList<QAction*> actions = QtMenu(Menu)->actions();
    // Must come before the loop: a failed comparison leaves the function, so the loop never
    // indexes past the end of the actions.
    QCOMPARE(actions.size(), captions.size());
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(actions[i]->isSeparator(), captions[i] == "-");
  }

  void chooseByAccessKey_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("s chooses Select All") << Qt::Key_S << QStringList{"Select All"};
    QTest::newRow("d chooses Deselect All") << Qt::Key_D << QStringList{"Deselect All"};
    // Cancel has no OnClick here, so nothing is logged, yet the menu must still close.
    QTest::newRow("c chooses Cancel, which has no handler") << Qt::Key_C << QStringList{};
    QTest::newRow("Esc chooses nothing") << Qt::Key_Escape << QStringList{};
  }

  // While the menu is open, the access key of a command chooses it and closes the menu; its
  // OnClick runs with the item as sender.
  void chooseByAccessKey() {
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, chosen);
    TMenuItem* selectAll = AddItem("Select All");
    TMenuItem* deselectAll = AddItem("Deselect All");
    AddItem("-");
    AddItem("Cancel");
    selectAll->OnClick = TNotifyEvent(Log.get(), &TEventLog::Changed);
    deselectAll->OnClick = TNotifyEvent(Log.get(), &TEventLog::Changed);
    QVERIFY(OpenMenu());

    QTest::keyClick(QtMenu(Menu), key);

    // Compared without waiting, so the handler must have run by the time keyClick returns. Only
    // the closing of the menu is given time.
    QCOMPARE(Senders(), chosen);
    QTRY_VERIFY(!QtMenu(Menu)->isVisible());
  }

  void contextMenuRequest_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("toViewport");
    QTest::newRow("right click in the list") << false << true;
    // Qt can deliver a keyboard request to the list or to its viewport; both must open the menu at
    // the same place.
    QTest::newRow("keyboard request on the list") << true << false;
    QTest::newRow("keyboard request on the list's viewport") << true << true;
  }

  // The mouse's request opens the control's menu at the pointer, the keyboard's at the
  // control's top-left corner.
  void contextMenuRequest() {
    QFETCH(bool, keyboard);
    QFETCH(bool, toViewport);
    AddItem("Select All");
    List->SetPopupMenu(Menu);
    auto* widget = static_cast<QListWidget*>(QtWidget(List));
    QWidget* target = toViewport ? widget->viewport() : widget;
    // Away from the corner, so that the two expected positions differ. The keyboard request
    // carries this point too, and the test fails if it is used.
    const QPoint pointer(37, 21);
    QContextMenuEvent request(keyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, pointer,
                              target->mapToGlobal(pointer));

    QApplication::sendEvent(target, &request);

    QTRY_VERIFY(QtMenu(Menu)->isVisible());
    // For the keyboard the corner is the list's own, even when the viewport got the request,
    // because a frame can set the viewport's origin further in.
    const QPoint expected = keyboard ? widget->mapToGlobal(QPoint(0, 0)) : target->mapToGlobal(pointer);
    QCOMPARE(QtMenu(Menu)->pos(), expected);
  }

  void keyboardRequestKeys_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    // The explicit type is needed: a data row's values must have exactly the type of their column.
    QTest::newRow("Shift+F10") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("F10 alone") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    // The modifiers must match exactly; Shift together with another one does not count.
    QTest::newRow("Ctrl+Shift+F10") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                    << false;
    QTest::newRow("Shift+F9") << Qt::Key_F9 << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  }

  // Shift+F10 is the keyboard's context-menu request like the Menu key: the menu opens at the
  // control's top-left corner.
  void keyboardRequestKeys() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    AddItem("Select All");
    List->SetPopupMenu(Menu);
    auto* widget = static_cast<QListWidget*>(QtWidget(List));
    widget->setFocus();

    QTest::keyClick(widget, key, modifiers);

    if (opens) {
      QTRY_VERIFY(QtMenu(Menu)->isVisible());
      QCOMPARE(QtMenu(Menu)->pos(), widget->mapToGlobal(QPoint(0, 0)));
    } else {
      // An immediate check could pass before a wrongly opened menu appears, so it gets 50 ms to
      // show up.
      QTest::qWait(50);
      QVERIFY(!QtMenu(Menu)->isVisible());
    }
  }

  // The menu exists and has an item, but is not assigned to the list, so a right click must not
  // find it through the form.
  void noMenuNoPopup() {
    AddItem("Select All");
    auto* widget = static_cast<QListWidget*>(QtWidget(List));
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), widget->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget->viewport(), &request);
    QTest::qWait(50);
    QVERIFY(!QtMenu(Menu)->isVisible());
  }

  // An edit field's own menu gives way to the one the control layer assigns.
  void editFieldOpensItsAssignedMenu() {
    AddItem("Select All");
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(20, 170, 150, 21);
    edit->SetPopupMenu(Menu);
    // Sent to the edit's widget itself, which has no viewport as the list does; the menu must open
    // at the pointer.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 5), QtWidget(edit)->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(QtWidget(edit), &request);
    QTRY_VERIFY(QtMenu(Menu)->isVisible());
    QCOMPARE(QtMenu(Menu)->pos(), QtWidget(edit)->mapToGlobal(QPoint(10, 5)));
  }
};

// The moc file is included below because the class with Q_OBJECT is defined in a source file, not
// in a header.
VARNOK_QTEST_MAIN(MenuTest)
#include "menu_qtest.moc"
