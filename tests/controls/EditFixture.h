#pragma once
// The ground of the edit-field tests: a form with one edit field, its change and key events
// bound to event logs, built afresh for each test function and destroyed after it. A test class
// derives from it beside QObject, and calls Build() from init() and Destroy() from cleanup().

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "EventLog.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"

// What assistive technology is told of changes to one widget's text while it lives: each
// insertion, removal and update, in the order the toolkit sends them, as the toolkit's AT-SPI
// bridge turns them into object:text-changed events. It takes the place of that bridge for the
// test: accessibility is switched on meanwhile as a bridge switches it on when a screen reader
// starts, through the platform's accessibility, which the toolkit offers only to its own bridges.
class TTextChangeLog {
 public:
  explicit TTextChangeLog(QObject* widget) {
    Widget = widget;
    Seen.clear();
    Platform()->setActive(true);
    Previous = QAccessible::installUpdateHandler(&Record);
  }
  ~TTextChangeLog() {
    QAccessible::installUpdateHandler(Previous);
    Platform()->setActive(false);
    Widget = nullptr;
  }
  TTextChangeLog(const TTextChangeLog&) = delete;
  TTextChangeLog& operator=(const TTextChangeLog&) = delete;

  static QStringList Changes() { return Seen; }

 private:
  static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

  static void Record(QAccessibleEvent* event) {
    if (event->object() != Widget) return;
    switch (event->type()) {
      case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        Seen << QString("insert %1 '%2'").arg(inserted->changePosition()).arg(inserted->textInserted());
        break;
      }
      case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        Seen << QString("remove %1 '%2'").arg(removed->changePosition()).arg(removed->textRemoved());
        break;
      }
      case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        Seen << QString("update %1 '%2' to '%3'")
                    .arg(updated->changePosition())
                    .arg(updated->textRemoved(), updated->textInserted());
        break;
      }
      case QAccessible::ValueChanged:
        Seen << QString("value");
        break;
      default:
        break;
    }
  }

  static inline QObject* Widget = nullptr;
  static inline QStringList Seen;
  static inline QAccessible::UpdateHandler Previous = nullptr;
};

class TEditFixture {
 protected:
  // refuse is the key filter of the tests: which typed characters it sets to 0.
  void Build(std::function<bool(char32_t)> refuse) {
    Owner = new TComponent(nullptr);
    Form = new TForm(Owner);
    Form->SetBounds(40, 40, 320, 160);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 8, 200, 21);
    ChangeLog = std::make_unique<TEventLog>();
    KeyLog = std::make_unique<TEventLog>();
    ChangeLog->Peek = KeyLog->Peek = [this] { return Line()->text().toStdString(); };
    KeyLog->Refuse = std::move(refuse);
  }

  void Destroy() {
    delete Owner;
    Owner = nullptr;
  }

  QLineEdit* Line() const { return static_cast<QLineEdit*>(QtWidget(Edit)); }

  // The text is written while both slots are empty, so the test starts from no calls at all.
  void Start(const std::string& text) {
    Edit->SetText(text);
    Edit->OnChange = TNotifyEvent(ChangeLog.get(), &TEventLog::Changed);
    Edit->OnKeyPress = TKeyPressEvent(KeyLog.get(), &TEventLog::KeyPress);
  }

  bool ShowForm() {
    Form->Show();
    return QTest::qWaitForWindowActive(QtWidget(Form));
  }

  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
  }

  TComponent* Owner = nullptr;
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  std::unique_ptr<TEventLog> ChangeLog;
  std::unique_ptr<TEventLog> KeyLog;
};

// The key filter of the tests of assistive writes and drops: it refuses every printable
// character, digits too, and lets the control characters of Ctrl+Z and the like pass. What
// assistive technology writes and what is dropped are the user's pastes and never go through it.
inline bool RefusePrintable(char32_t key) { return key >= 32; }
