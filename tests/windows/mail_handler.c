/*
 * A mail program for the window test: registered as the handler of mailto: links, it appends
 * the command line that the shell started it with, in UTF-8 and ended by a line feed, to the
 * file that the environment variable VARNOK_MAIL_LOG names, and ends.
 */
#define UNICODE
#define _UNICODE
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)show;
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"VARNOK_MAIL_LOG", path, MAX_PATH) == 0) return 2;
  char line[4096];
  int length = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, line, sizeof line - 1, NULL, NULL);
  if (length <= 0) return 3;
  line[length - 1] = '\n';
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, line, (DWORD)length, &written, NULL);
  CloseHandle(file);
  return ok ? 0 : 5;
}
