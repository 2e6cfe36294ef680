/*
 * Builds each box on the stack and blocks in exec until the user closes it, so the caller resumes
 * only afterwards; ShowMessage takes its title from the application object, or leaves it empty
 * when there is none.
 */
#include "Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "Application.h"
#include "ErrorBox.h"
#include "WindowFrame.h"

void ShowMessage(const std::string& text) {
  controls::TScreenCentredMessageBox box(QMessageBox::NoIcon,
                                         Application ? QString::fromStdString(Application->Title()) : QString(),
                                         QString::fromStdString(text));
  box.setObjectName("MessageBox");
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Qt would otherwise guess the format and could render a text that looks like HTML.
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
