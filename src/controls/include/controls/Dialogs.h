#pragma once
// The message box of the application.

#include <string>

// Shows text in a modal box captioned with the application's title, without an icon, with one
// OK button that Enter, Esc and the close box also press; returns when the user has closed it.
void ShowMessage(const std::string& text);
