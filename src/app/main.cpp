#include "Forms.h"
#include "WinMain.h"

int main(int argc, char** argv) { return RunApplication(argc, argv, WinMain); }
