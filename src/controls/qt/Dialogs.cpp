/*
 * Puts up a message box that blocks the application's other windows, and returns once the user has
 * closed it, since exec runs its own event loop.
 */
#include "controls/Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "Native.h"
#include "WindowFrame.h"
#include "controls/core/Links.h"

void ShowMessage(const std::string& text) {
  controls::TScreenCentredMessageBox box(QMessageBox::NoIcon, QString::fromStdString(DialogCaption()),
                                         QString::fromStdString(text));
  box.setObjectName("MessageBox");
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Left to itself, the box guesses the format and would render a text that looks like markup
  // instead of showing it as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  controls::TScreenCentredMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                                         QString::fromStdString(text), QMessageBox::Ok);
  box.setObjectName("ErrorBox");
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
