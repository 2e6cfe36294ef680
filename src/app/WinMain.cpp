/*
 * Starts the application with Form1, which StartUp sets, as main form.
 */
#include "WinMain.h"

#include "main.h"

int WinMain() { return StartUp(Form1); }
