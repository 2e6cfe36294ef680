// The main window's behaviour: the value field, the marks and the command kept in step through
// real key, mouse and menu events. The table of user actions is the one every desktop's window
// runs (BehaviourTable.h).

#include <QAccessible>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

#include "BehaviourTable.h"
#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

namespace {

// The form's visible state and its guards in one line: the field's text as the control and
// its widget hold it, its colour, the value of the ticked marks, the command, and whether the
// form is idle.
QString State(const QString& text, const QString& shown, bool red, std::int32_t marks, const QString& command,
              bool idle) {
  return QString("text '%1' shown '%2' %3 marks %4 command '%5' %6")
      .arg(text, shown, red ? "red" : "window text")
      .arg(marks)
      .arg(command, idle ? "idle" : "NOT IDLE");
}
QString State(const TWindowDriver& d) {
  return State(d.ValueText(), d.Value()->text(), d.Red(), d.MarkedValue(), d.CommandText(), d.Idle());
}
QString State(const char* text, bool red, std::int32_t marks, const char* command) {
  return State(QString::fromUtf8(text), QString::fromUtf8(text), red, marks, QString::fromUtf8(command), true);
}

// Stands in the form's two handler slots and forwards each call to the form's own handler, so
// that a test sees exactly which calls came through the slots. The form re-attaches a slot it
// detached to its own handler, so a spy still in its slot afterwards shows that the slot was
// never detached.
class TSlotSpy : public TObject {
 public:
  explicit TSlotSpy(TForm1* form) : Form(form) {}
  void Install() {
    Form->EFlag->OnChange = TNotifyEvent(this, &TSlotSpy::Changed);
    Form->CheckListBox1->OnClickCheck = TNotifyEvent(this, &TSlotSpy::ClickCheck);
  }
  void Changed(TObject* sender) {
    Calls << "OnChange";
    Form->EFlagChange(sender);
  }
  void ClickCheck(TObject* sender) {
    Calls << "OnClickCheck";
    Form->CheckListBox1ClickCheck(sender);
  }
  // Which slot still holds the spy.
  QString Slots() const {
    QStringList held;
    if (Form->EFlag->OnChange == TNotifyEvent(const_cast<TSlotSpy*>(this), &TSlotSpy::Changed)) held << "OnChange";
    if (Form->CheckListBox1->OnClickCheck == TNotifyEvent(const_cast<TSlotSpy*>(this), &TSlotSpy::ClickCheck))
      held << "OnClickCheck";
    return held.join(' ');
  }

  TForm1* Form;
  QStringList Calls;
};

// Records each command that the form writes, and empties the command field after each one, so
// that a second write of the same command by one action is seen as a second write instead of
// an equal text that changes nothing.
class TCommandWrites : public TObject {
 public:
  explicit TCommandWrites(TEdit* command) : Command(command) {
    Command->OnChange = TNotifyEvent(this, &TCommandWrites::Changed);
  }
  void Changed(TObject*) {
    if (Clearing) return;
    Writes << QString::fromStdString(Command->Text());
    Clearing = true;
    Command->SetText("");
    Clearing = false;
  }
  TEdit* Command;
  QStringList Writes;
  bool Clearing = false;
};

}  // namespace

class TBehaviourTest : public QObject {
  Q_OBJECT

 private:
  static void Run(TWindowDriver& d, const QString& script) { d.Run(script); }

 private slots:
  // The sequence of user actions from start-up: each step starts from what the one before
  // left, and text, colour, marks and command are checked after every one.
  void sequenceFromStartUp() {
    TWindowDriver d;
    testsupport::TModalWatch watch;
    int n = 1;
    for (const behaviour::TRow& s : behaviour::Sequence) {
      Run(d, QString::fromUtf8(s.Script));
      // One line per step, so that a failure prints the step with both states.
      const QString step = QString("step %1 (%2): ").arg(n++).arg(QString::fromUtf8(s.Script));
      QCOMPARE(step + State(d), step + State(s.After.Text, s.After.Red, s.After.Marks, s.After.Command));
    }
    QVERIFY(watch.Seen().empty());
  }

  void userActions_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("command");
    for (const behaviour::TRow& r : behaviour::UserActions)
      QTest::newRow(r.Name) << QString::fromUtf8(r.Script) << QString::fromUtf8(r.After.Text) << r.After.Red
                            << int(r.After.Marks) << QString::fromUtf8(r.After.Command);
  }

  void userActions() {
    QFETCH(QString, script);
    TWindowDriver d;
    testsupport::TModalWatch watch;
    Run(d, script);
    QFETCH(QString, text);
    QCOMPARE(d.Value()->text(), text);
    QCOMPARE(d.ValueText(), text);
    QFETCH(bool, red);
    QCOMPARE(d.Red(), red);
    QFETCH(int, marks);
    QCOMPARE(d.MarkedValue(), marks);
    QFETCH(QString, command);
    QCOMPARE(d.CommandText(), command);
    QVERIFY(d.Idle());
    QVERIFY(watch.Seen().empty());
  }

  void listKeys_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("selected");  // ItemIndex afterwards
    QTest::addColumn<int>("framed");    // the item with the focus frame
    QTest::newRow("at start") << "" << -1 << 0;
    QTest::newRow("Home") << "list-key:Home" << 0 << 0;
    QTest::newRow("Ctrl+Home") << "list-key:Ctrl+Home" << 0 << 0;
    QTest::newRow("PageUp") << "list-key:PgUp" << 0 << 0;
    QTest::newRow("Up") << "list-key:Up" << 0 << 0;
    QTest::newRow("Down") << "list-key:Down" << 1 << 1;
    QTest::newRow("Down, Up") << "list-key:Down, list-key:Up" << 0 << 0;
    QTest::newRow("Home, Down") << "list-key:Home, list-key:Down" << 1 << 1;
    QTest::newRow("Up twice") << "list-key:Up, list-key:Up" << 0 << 0;
    QTest::newRow("End") << "list-key:End" << 11 << 11;
    QTest::newRow("Ctrl+End") << "list-key:Ctrl+End" << 11 << 11;
    QTest::newRow("End, Home") << "list-key:End, list-key:Home" << 0 << 0;
    QTest::newRow("End, Down stays on the last") << "list-key:End, list-key:Down" << 11 << 11;
    QTest::newRow("PageDown") << "list-key:PgDown" << 11 << 11;
    // Type-ahead goes to the next item, after the framed one, whose label starts with the letters.
    QTest::newRow("N goes past the framed item") << "list-key:N" << 1 << 1;
    QTest::newRow("W") << "list-key:W" << 2 << 2;
    QTest::newRow("O") << "list-key:O" << 10 << 10;
    QTest::newRow("Home, N") << "list-key:Home, list-key:N" << 1 << 1;
    QTest::newRow("a letter no label starts with") << "list-key:Z" << -1 << 0;
  }

  // The keys that move in the list select the item they land on, also the first item that
  // holds the focus frame with nothing selected at start; marks and value stay as they were.
  void listKeys() {
    QFETCH(QString, script);
    TWindowDriver d;
    testsupport::TModalWatch watch;
    QVERIFY(d.Flags()->hasFocus());
    Run(d, script);
    QFETCH(int, selected);
    QCOMPARE(d.Form->CheckListBox1->ItemIndex(), selected);
    QFETCH(int, framed);
    QCOMPARE(d.Flags()->currentRow(), framed);
    QCOMPARE(State(d), State("0", false, 0, ""));
    QVERIFY(watch.Seen().empty());
  }

  void handlerSlots_data() {
    QTest::addColumn<QString>("before");  // a script that sets the state up, spies not yet in
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("calls");     // what came through the slots
    QTest::addColumn<QString>("untouched");     // the slots that were never detached
    QTest::addColumn<QStringList>("commands");  // the commands written into ECmd, in order
    const auto row = [](const char* name, const char* before, const char* action, const QStringList& calls,
                        const char* untouched, const QStringList& commands) {
      QTest::newRow(name) << QString(before) << QString(action) << calls << QString(untouched) << commands;
    };
    row("typed digit", "", "type:5", QStringList{"OnChange"}, "OnChange", QStringList{"set dmflags 5"});
    row("pasted text", "", "paste-over-all:12abc", QStringList{"OnChange"}, "OnChange", QStringList{"set dmflags 0"});
    row("backspace", "type:5", "backspace-at-end", QStringList{"OnChange"}, "OnChange", QStringList{"set dmflags 0"});
    row("toggle by a click", "type:4", "click-check:0", QStringList{"OnClickCheck"}, "OnClickCheck",
        QStringList{"set dmflags 5"});
    row("toggle by Space", "click-text:1", "space-in-list", QStringList{"OnClickCheck"}, "OnClickCheck",
        QStringList{"set dmflags 2"});
    row("double click", "", "double-click-check:3", QStringList{"OnClickCheck", "OnClickCheck"}, "OnClickCheck",
        QStringList{"set dmflags 8", "set dmflags 0"});
    row("select all", "", "choose:Select All", QStringList{}, "", QStringList{"set dmflags 1984575"});
    row("deselect all", "type:6", "choose:Deselect All", QStringList{"OnChange"}, "OnChange",
        QStringList{"set dmflags 0"});
    row("deselect all at 0", "", "choose:Deselect All", QStringList{}, "OnChange OnClickCheck", QStringList{});
    row("refused letter", "type:5", "type:q", QStringList{}, "OnChange OnClickCheck", QStringList{});
  }

  // Exactly the calls that should come through the handler slots, each slot detached exactly
  // where it should be, and one command written per action: a write-back that raised the change
  // handler, marks written with the check slot attached, or the check handler called twice
  // would all show here.
  void handlerSlots() {
    QFETCH(QString, before);
    QFETCH(QString, action);
    TWindowDriver d;
    testsupport::TModalWatch watch;
    Run(d, before);
    TSlotSpy spy(d.Form);
    spy.Install();
    TCommandWrites written(d.Form->ECmd);
    // While the form writes marks, the check slot must be empty: each changed mark is seen here.
    QStringList slotWhileMarking;
    const auto connection = QObject::connect(d.Flags(), &QListWidget::itemChanged, [&] {
      slotWhileMarking << (d.Form->CheckListBox1->OnClickCheck ? "attached" : "empty");
    });

    Run(d, action);
    QObject::disconnect(connection);

    QFETCH(QStringList, calls);
    QCOMPARE(spy.Calls, calls);
    QFETCH(QString, untouched);
    QCOMPARE(spy.Slots(), untouched);
    QFETCH(QStringList, commands);
    QCOMPARE(written.Writes, commands);
    if (calls.contains("OnClickCheck")) slotWhileMarking.removeAll("attached");  // the user's own toggles
    QCOMPARE(slotWhileMarking.filter("attached"), QStringList{});
    QVERIFY(!d.Form->TestHookApplyingTypedValue());
    QVERIFY(watch.Seen().empty());
  }

  // The form's own key filter over every code from 0 to 299: the ten digits and the control
  // characters other than the carriage return pass unchanged; everything else becomes 0.
  void keyFilterOverEveryCode() {
    TWindowDriver d;
    QStringList passed, expected;
    for (char32_t code = 0; code < 300; ++code) {
      char32_t key = code;
      d.Form->EFlagKeyPress(d.Form->EFlag, key);
      if (key != 0 && key != code) QFAIL(qPrintable(QString("code %1 became %2").arg(uint(code)).arg(uint(key))));
      if (key != 0) passed << QString::number(code);
      if ((code < 32 && code != 13) || (code >= '0' && code <= '9')) expected << QString::number(code);
    }
    // Code 0 passes as itself: it is the null character already.
    expected.removeAll("0");
    QCOMPARE(passed.join(' '), expected.join(' '));
  }

  // The write-back after a toggle changes the field once and never runs the change handler,
  // which would re-read the field; an equal write changes nothing at all.
  void writeBackNeverFeedsBack() {
    TWindowDriver d;
    d.Key(Qt::Key_End);
    d.Key(Qt::Key_Backspace);
    d.Type("64");
    QSignalSpy valueChanges(d.Value(), &QLineEdit::textChanged);
    QSignalSpy commandChanges(d.Command(), &QLineEdit::textChanged);
    d.ClickCheck(0);
    QCOMPARE(valueChanges.count(), 1);
    QCOMPARE(commandChanges.count(), 1);
    QVERIFY(d.Idle());

    Run(d, "choose:Select All");
    valueChanges.clear();
    commandChanges.clear();
    Run(d, "choose:Select All");
    QCOMPARE(valueChanges.count(), 0);
    QCOMPARE(commandChanges.count(), 0);

    // A code write of the text already shown raises nothing.
    d.Form->EFlag->SetText("1984575");
    QCOMPARE(valueChanges.count(), 0);
    QCOMPARE(commandChanges.count(), 0);
  }

  // One typed digit runs the chain once: the command changes once, the field once.
  void typedDigitChangesEachFieldOnce() {
    TWindowDriver d;
    QSignalSpy valueChanges(d.Value(), &QLineEdit::textChanged);
    QSignalSpy commandChanges(d.Command(), &QLineEdit::textChanged);
    d.Type("5");
    QCOMPARE(valueChanges.count(), 1);
    QCOMPARE(commandChanges.count(), 1);
    QCOMPARE(d.Form->ECmd->Text(), std::string("set dmflags 5"));
  }

  // Assistive technology sees each control's role, text and state, and a toggle it asks for
  // is the user's toggle: the field and the command follow.
  void assistiveTechnology() {
    TWindowDriver d;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.Flags());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 12);
    QAccessibleInterface* item = list->child(2);
    QCOMPARE(item->text(QAccessible::Name), QString("Weapons Stay"));
    QVERIFY(item->state().checkable);
    QVERIFY(!item->state().checked);
    QVERIFY(item->actionInterface());
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(item->state().checked);
    QCOMPARE(d.Form->EFlag->Text(), std::string("4"));
    QCOMPARE(d.Form->ECmd->Text(), std::string("set dmflags 4"));
    QVERIFY(d.Idle());
    QCOMPARE(list->childAt(d.Flags()->viewport()->mapToGlobal(d.TextPoint(2)).x(),
                           d.Flags()->viewport()->mapToGlobal(d.TextPoint(2)).y()),
             item);

    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(d.Value());
    QCOMPARE(value->role(), QAccessible::EditableText);
    QCOMPARE(value->text(QAccessible::Name), QString("DM Flags"));
    QCOMPARE(value->text(QAccessible::Value), QString("4"));
    QAccessibleInterface* command = QAccessible::queryAccessibleInterface(d.Command());
    QCOMPARE(command->text(QAccessible::Name), QString("Command line"));
    QVERIFY(command->state().readOnly);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(QtMenu(d.Form->PopupMenu1));
    QCOMPARE(menu->childCount(), 4);
    QCOMPARE(menu->child(0)->text(QAccessible::Name), QString("Select All"));
    QCOMPARE(menu->child(2)->role(), QAccessible::Separator);
  }

  // The window is a frame to assistive technology, the list is named, and the strip along the
  // top is a plain panel, so a screen reader calls nothing inside the window a frame.
  void itemsInAndOutOfView_data() {
    QTest::addColumn<int>("height");  // of the window's client area, 197 wide
    QTest::addColumn<bool>("scrolledToEnd");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QRect>("extents");  // from the list's top-left corner
    // 120 high: the list is 36 high, its view 32 high and 179 wide beside the scroll bar.
    QTest::newRow("low: first") << 120 << false << 0 << true << QRect(2, 2, 179, 13);
    QTest::newRow("low: second") << 120 << false << 1 << true << QRect(2, 15, 179, 13);
    QTest::newRow("low: third, partly in view") << 120 << false << 2 << true << QRect(2, 28, 179, 6);
    QTest::newRow("low: fourth, below the view") << 120 << false << 3 << false << QRect(2, 41, 179, 13);
    QTest::newRow("low: last, below the view") << 120 << false << 11 << false << QRect(2, 145, 179, 13);
    QTest::newRow("low, scrolled: first, above the view") << 120 << true << 0 << false << QRect(2, -128, 179, 13);
    QTest::newRow("low, scrolled: tenth, just above") << 120 << true << 9 << false << QRect(2, -11, 179, 13);
    QTest::newRow("low, scrolled: eleventh") << 120 << true << 10 << true << QRect(2, 2, 179, 13);
    QTest::newRow("low, scrolled: last") << 120 << true << 11 << true << QRect(2, 15, 179, 13);
    // At the start size every item is in view and there is no scroll bar.
    QTest::newRow("start size: last") << 248 << false << 11 << true << QRect(2, 145, 193, 13);
    // Below the two bands' height the list has no height, beside the form's own scroll bar: no
    // item is in view.
    QTest::newRow("too low for the list: first") << 80 << false << 0 << false << QRect(2, 2, 179, 13);
  }

  // Assistive technology sees which items are in the list's view and where each item is; as
  // the toolkit's bridge reports them, items out of view are neither showing nor visible.
  void itemsInAndOutOfView() {
    QFETCH(int, height);
    QFETCH(bool, scrolledToEnd);
    QFETCH(int, item);
    TWindowDriver d;
    d.Window()->resize(197, height);
    if (scrolledToEnd) d.Flags()->verticalScrollBar()->setValue(d.Flags()->verticalScrollBar()->maximum());
    QAccessibleInterface* child = QAccessible::queryAccessibleInterface(d.Flags())->child(item);
    QVERIFY(child);

    QFETCH(bool, showing);
    QCOMPARE(child->state().offscreen, !showing);
    QCOMPARE(child->state().invisible, !showing);
    QFETCH(QRect, extents);
    QCOMPARE(child->rect(), extents.translated(d.Flags()->mapToGlobal(QPoint(0, 0))));
  }

  // A point on an item's text is on the item; one on the scroll bar beside it, or below the list
  // where an item out of view lies, is on none.
  void pointsOnItems() {
    TWindowDriver d;
    d.Window()->resize(197, 120);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.Flags());
    const QPoint origin = d.Flags()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(list->childAt(origin.x() + 40, origin.y() + 8), list->child(0));
    QCOMPARE(list->childAt(origin.x() + 188, origin.y() + 8), nullptr);
    QCOMPARE(list->childAt(origin.x() + 40, origin.y() + 30), list->child(2));
    QCOMPARE(list->childAt(origin.x() + 40, origin.y() + 36), nullptr);
    QCOMPARE(list->childAt(origin.x() + 40, origin.y() + 46), nullptr);
  }

  void assistiveRolesAndNames() {
    TWindowDriver d;
    QCOMPARE(QAccessible::queryAccessibleInterface(d.Window())->role(), QAccessible::Window);
    QCOMPARE(QAccessible::queryAccessibleInterface(d.Window())->text(QAccessible::Name), QString("Varnok dmflags"));
    QCOMPARE(QAccessible::queryAccessibleInterface(d.Flags())->text(QAccessible::Name), QString("Flags"));
    QCOMPARE(QAccessible::queryAccessibleInterface(QtWidget(d.Form->Panel2))->role(), QAccessible::Pane);
    QCOMPARE(QAccessible::queryAccessibleInterface(QtWidget(d.Form->GroupBox1))->role(), QAccessible::Grouping);
  }

  void assistiveWrites_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("command");
    const auto row = [](const char* name, const char* written, const char* text, bool red, int marks,
                        const char* command) {
      QTest::newRow(name) << QString(written) << QString(text) << red << marks << QString(command);
    };
    // clang-format off
    //  name                             written        text          red    marks    command
    row("ten digits",                    "1234567890",  "1234567890", false, 1441810, "set dmflags 1441810");
    row("eleven digits, refused whole",  "12345678901", "0",          false, 0,       "");
    row("letters, as a paste",           "12abc",       "12abc",      true,  0,       "set dmflags 0");
    // clang-format on
  }

  // A write by assistive technology into the value field is the user's paste: the limit holds,
  // the change handler runs once and the marks and the command follow. The command field takes
  // none and offers no editable-text interface.
  void assistiveWrites() {
    QFETCH(QString, written);
    TWindowDriver d;
    QSignalSpy valueChanges(d.Value(), &QLineEdit::textChanged);
    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(d.Value());
    QVERIFY(value->editableTextInterface());
    value->editableTextInterface()->replaceText(0, value->textInterface()->characterCount(), written);
    QFETCH(QString, text);
    QCOMPARE(d.Value()->text(), text);
    QCOMPARE(valueChanges.count(), text == "0" ? 0 : 1);
    QFETCH(bool, red);
    QCOMPARE(d.Red(), red);
    QFETCH(QString, command);
    QCOMPARE(d.CommandText(), command);
    QFETCH(int, marks);
    QCOMPARE(d.MarkedValue(), marks);
    QVERIFY(d.Idle());

    QAccessibleInterface* cmd = QAccessible::queryAccessibleInterface(d.Command());
    QVERIFY(!cmd->editableTextInterface());
    cmd->setText(QAccessible::Value, "hello");
    QCOMPARE(d.CommandText(), command);
  }

  void invalidEntry_data() {
    QTest::addColumn<QString>("script");  // after an invalid value is pasted
    QTest::addColumn<bool>("invalid");
    QTest::newRow("invalid") << "" << true;
    QTest::newRow("valid again") << "paste-over-all:7" << false;
    QTest::newRow("another invalid one") << "paste-over-all:7, paste-over-all:-1" << true;
    QTest::newRow("written back by a toggle") << "click-check:3" << false;
    QTest::newRow("written back by select all") << "choose:Select All" << false;
    QTest::newRow("deselect all") << "choose:Deselect All" << false;
    QTest::newRow("emptied") << "paste-over-all:7, backspace-at-end" << true;
  }

  // An invalid value marks the value field as an invalid entry for assistive technology, as the
  // red tells the eye; a valid value or a write-back clears the mark.
  void invalidEntry() {
    QFETCH(QString, script);
    QFETCH(bool, invalid);
    TWindowDriver d;
    Run(d, "paste-over-all:12abc");
    QVERIFY(d.Form->EFlag->InvalidEntry());
    Run(d, script);
    QCOMPARE(d.Form->EFlag->InvalidEntry(), invalid);
    QCOMPARE(d.Red(), invalid);
    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(d.Value());
    QCOMPARE(value->text(QAccessible::Description),
             invalid ? QString("Invalid entry. Enter flag value") : QString("Enter flag value"));
    // The attribute marks characters; an empty text has none to mark.
    const bool marked = invalid && !d.Value()->text().isEmpty();
    int start = -1, end = -1;
    QCOMPARE(value->textInterface()->attributes(0, &start, &end), marked ? QString("invalid:true;") : QString());
  }

  void drops_data() {
    QTest::addColumn<bool>("onCommand");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    const auto row = [](const char* name, bool onCommand, const char* dropped, bool taken, const char* text,
                        const char* command) {
      QTest::newRow(name) << onCommand << QString(dropped) << taken << QString(text) << QString(command);
    };
    // clang-format off
    //  name                            onCommand  dropped        taken  text      command
    row("five digits after the 0",      false,     "12345",       true,  "012345", "set dmflags 57");
    row("eleven digits, refused whole", false,     "12345678901", false, "0",      "");
    row("on the command field",         true,      "5",           false, "",       "");
    // clang-format on
  }

  // A drop on the value field is a paste at the drop point; one the limit would cut is refused,
  // so the source of a move keeps its text, and so is every drop on the command field.
  void drops() {
    QFETCH(bool, onCommand);
    QFETCH(QString, dropped);
    TWindowDriver d;
    QLineEdit* field = onCommand ? d.Command() : d.Value();
    QMimeData data;
    data.setText(dropped);
    const QPoint at(field->width() - 2, field->height() / 2);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    QFETCH(bool, taken);
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(drop.isAccepted(), taken);
    if (taken) QCOMPARE(drop.dropAction(), Qt::MoveAction);
    QFETCH(QString, text);
    QCOMPARE(d.Value()->text(), onCommand ? QString("0") : text);
    QFETCH(QString, command);
    QCOMPARE(d.CommandText(), command);
    QVERIFY(d.Idle());
  }

  // An error inside a handler reaches the error box; the guard and both slots are restored,
  // a mouse capture held at the time is released, and the window goes on working.
  void errorInHandlerRestoresTheGuards() {
    TWindowDriver d;
    testsupport::TModalWatch watch;
    d.Form->CheckListBox1->DeleteItem(11);
    QtWidget(d.Form)->grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), QtWidget(d.Form));
    d.Type("5");
    QTRY_COMPARE(int(watch.Seen().size()), 1);
    const testsupport::TBoxSeen& box = watch.Seen().front();
    QCOMPARE(box.Title, QString("Varnok dmflags"));
    QCOMPARE(box.Text, QString("List index out of bounds (11)"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QStringList{"OK"});
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QVERIFY(d.Idle());

    // Whole again, the list writes back into the field: the guard is not stuck.
    d.Form->CheckListBox1->AddItem("German Shotgun");
    d.ClickCheck(11);
    QCOMPARE(d.Form->EFlag->Text(), std::string("1048581"));
    QCOMPARE(d.Form->ECmd->Text(), std::string("set dmflags 1048581"));
    QVERIFY(d.Idle());
    QCOMPARE(int(watch.Seen().size()), 1);
  }
};

VARNOK_QTEST_MAIN(TBehaviourTest)
#include "behaviour_qtest.moc"
