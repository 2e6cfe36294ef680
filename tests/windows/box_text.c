/*
 * Prints the texts of an open message box, for the window test: finds the dialog-class window
 * whose caption is the first argument and writes the text of each of its child windows (the
 * message and the buttons), one per line in UTF-8. Exit status 1 when no such box is open.
 */
#define UNICODE
#define _UNICODE
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <windows.h>

static BOOL CALLBACK PrintChild(HWND child, LPARAM unused) {
  (void)unused;
  wchar_t text[1024];
  char line[4096];
  if (GetWindowTextW(child, text, 1024) > 0 &&
      WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof line, NULL, NULL) > 0) {
    printf("%s\n", line);
  }
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HWND box = FindWindowW(L"#32770", argv[1]);
  if (box == NULL) return 1;
  EnumChildWindows(box, PrintChild, 0);
  return 0;
}
