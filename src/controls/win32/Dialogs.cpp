#include "controls/Dialogs.h"

#include "Native.h"
#include "Win32Control.h"
#include "Win32Text.h"
#include "controls/core/Links.h"

void ShowMessage(const std::string& text) {
  // No icon and one OK button, which Enter, Esc and the close box press; captioned with the
  // application's title.
  MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(DialogCaption()).c_str(),
              MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}
