#pragma once
// What each backend defines for the member bodies that the backends share (shared/), and what
// the shared code offers the backends. Private to the backends: the forms and the core never
// include it.

#include <string>
#include <vector>

// The application's error box: a modal box with the stop icon and one OK button, captioned
// caption, centred on the screen.
void ShowErrorBox(const std::string& caption, const std::string& text);

// The full path of the program's file, for ParamStr(0).
std::string ProgramFilePath();

// The captions of a menu's items as the menu shows them: each command's first letter or digit
// that no earlier command has taken is marked as its access key by "&" before it, and a
// caption's own "&" is doubled so that it shows as itself. Separators ("-") stay as they are.
std::vector<std::string> AccessKeyCaptions(const std::vector<std::string>& captions);
