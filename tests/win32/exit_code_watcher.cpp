// What the user does in the run of exit_code_harness.cpp, on a helper thread while the main
// thread is in the program's own message loop or in the error box's.
#include "exit_code_watcher.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DWORD MainThread = GetCurrentThreadId();  // the thread that starts the program

std::string Narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

struct TSearch {
  const wchar_t* ClassName;
  HWND Found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (!IsWindowVisible(window) || lstrcmpW(name, search->ClassName) != 0) return TRUE;
  search->Found = window;
  return FALSE;
}

// The visible top-level window of the main thread with the window class given, waited for
// up to 10 s.
HWND WaitForWindow(const wchar_t* className) {
  for (int polls = 0; polls < 200; ++polls) {
    TSearch search{className};
    EnumThreadWindows(MainThread, MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) return search.Found;
    Sleep(50);
  }
  std::fprintf(stderr, "exit_code_harness: no window of class %s within 10 s\n", Narrow(className).c_str());
  std::fflush(stderr);
  std::_Exit(3);
}

}  // namespace

void CloseOnceShown() {
  HWND form = WaitForWindow(L"VarnokForm");
  PostMessageW(form, WM_CLOSE, 0, 0);
}

void AnswerErrorBox() {
  HWND box = WaitForWindow(L"#32770");
  wchar_t caption[256] = {}, text[1024] = {};
  GetWindowTextW(box, caption, 256);
  // The message box's text is its static control with the identifier 0xFFFF.
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  std::printf("box: %s: %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}
