// The application's error box (declared for the shared bodies in Native.h).

#include "MessageBox.h"
#include "Native.h"

void ShowErrorBox(const std::string& caption, const std::string& text) {
  controls::RunMessageBox(QMessageBox::Critical, caption, text, "ErrorBox");
}
