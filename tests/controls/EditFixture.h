#pragma once
// The ground of the edit-field tests: a form with one edit field, its change and key events
// bound to event logs, built afresh for each test function and destroyed after it. A test class
// derives from it beside QObject, and calls Build() from init() and Destroy() from cleanup().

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
