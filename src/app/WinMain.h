#pragma once
// The program's entry: sets up the application, creates the main form and runs until it closes.
int WinMain();
