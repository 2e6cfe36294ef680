// Text dropped on the edit field, delivered to the real widget as the window system delivers a
// drag: the drop is a paste at the drop point, the length limit refuses one it would cut before
// it is accepted, so the source is never told that a move succeeded when nothing was taken, and
// a read-only field refuses every drop.

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "EditFixture.h"
#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"

class EditDropTest : public QObject, protected TEditFixture {
  Q_OBJECT

 private slots:
  void init() { Build(RefusePrintable); }
  void cleanup() { Destroy(); }

  void drops_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<Qt::DropActions>("actions");
    QTest::addColumn<bool>("atStart");           // else at the end of the text
    QTest::addColumn<Qt::DropAction>("action");  // what the source is told; IgnoreAction: refused
    QTest::addColumn<QString>("after");
    const Qt::DropActions move = Qt::MoveAction;
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    const auto row = [](const char* name, bool readOnly, int maxLength, const QString& before, const QString& dropped,
                        Qt::DropActions actions, bool atStart, Qt::DropAction action, const QString& after) {
      QTest::newRow(name) << readOnly << maxLength << before << dropped << actions << atStart << action << after;
    };
    const QString sevens(30, QChar('7'));
    const Qt::DropAction moved = Qt::MoveAction, copied = Qt::CopyAction, ignored = Qt::IgnoreAction;
    row("eleven digits, refused whole", false, 10, "0", "12345678901", move, false, ignored, "0");
    row("ten digits after one, refused whole", false, 10, "0", "1234567890", move, false, ignored, "0");
    row("nine digits fill up to the limit", false, 10, "0", "123456789", move, false, moved, "0123456789");
    row("at the start", false, 10, "5", "12", move, true, moved, "125");
    row("a copy that fits", false, 10, "5", "12", copyOrMove, false, copied, "512");
    row("a copy past the limit", false, 10, "12345", "678901", copyOrMove, false, ignored, "12345");
    row("letters pass no key filter", false, 10, "12", "ab", move, false, moved, "12ab");
    row("no limit", false, 0, "", sevens, move, false, moved, sevens);
    row("a longer text from code takes no more", false, 10, "123456789012", "3", move, false, ignored, "123456789012");
    row("read-only, though it fits", true, 0, "set dmflags 5", "7", move, false, ignored, "set dmflags 5");
  }

  // The drag's entry already says whether the drop would be taken. The window system sends
  // the moves and the drop only to a widget that took the entry, so a refused one reaches the
  // source as a drop nobody accepted, and it keeps its text. A drop that is taken is accepted
  // with the action proposed: the field shows the text with the dropped one in it and OnChange
  // came once.
  void drops() {
    QFETCH(bool, readOnly);
    QFETCH(int, maxLength);
    QFETCH(QString, before);
    QFETCH(QString, dropped);
    QFETCH(Qt::DropActions, actions);
    QFETCH(bool, atStart);
    QFETCH(Qt::DropAction, action);
    QFETCH(QString, after);
    Edit->SetMaxLength(maxLength);
    Edit->SetReadOnly(readOnly);
    Start(before.toStdString());
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QMimeData data;
    data.setText(dropped);
    const QPoint at(atStart ? 1 : Line()->width() - 2, Line()->height() / 2);
    const bool taken = action != Qt::IgnoreAction;

    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(enter.dropAction(), action);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &move);
    QCOMPARE(move.isAccepted(), taken);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &drop);

    QCOMPARE(drop.isAccepted(), taken);
    if (taken) {
      QCOMPARE(move.dropAction(), action);
      QCOMPARE(drop.dropAction(), action);
    }
    QCOMPARE(Line()->text(), after);
    QCOMPARE(QString::fromStdString(Edit->Text()), after);
    QCOMPARE(ChangeLog->Count(), taken ? 1 : 0);
    for (const TEventLog::TCall& change : ChangeLog->Calls) QCOMPARE(QString::fromStdString(change.Seen), after);
    QVERIFY(KeyLog->Keys.empty());
  }

  // Each move over the field and the drop itself check again: a text written while the drag
  // was under way can leave no room for the dropped one.
  void dropChecksAgain() {
    Edit->SetMaxLength(10);
    Start("5");
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QMimeData data;
    data.setText("12");
    const QPoint at(Line()->width() - 2, Line()->height() / 2);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &enter);
    QVERIFY(enter.isAccepted());

    Edit->SetText("123456789");
    ChangeLog->Calls.clear();
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &move);
    QVERIFY(!move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::IgnoreAction);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Line(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::IgnoreAction);
    QCOMPARE(Line()->text(), QString("123456789"));
    QCOMPARE(ChangeLog->Count(), 0);
  }

  // The field starts no drags of its own, so no drop on it is a move of its own text: each one
  // only adds text.
  void startsNoDrags() { QVERIFY(!Line()->dragEnabled()); }
};

VARNOK_QTEST_MAIN(EditDropTest)
#include "edit_drop_qtest.moc"
