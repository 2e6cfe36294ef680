#include "controls/Dialogs.h"

#include "MessageBox.h"
#include "controls/core/Links.h"

void ShowMessage(const std::string& text) {
  controls::RunMessageBox(QMessageBox::NoIcon, DialogCaption(), text, "MessageBox");
}
