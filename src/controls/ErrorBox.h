#pragma once
// The application's error box, for the application object: a modal box with the stop icon and
// one OK button, centred on the screen by its real frame. Private to the control layer.

#include <string>

void ShowErrorBox(const std::string& caption, const std::string& text);
