/*
 * xclose: closes a top-level window the way a user does, for tests that run the program
 * under a bare X server.
 *
 *   xclose [--timeout SECONDS] "title"         ask the window to close
 *   xclose [--timeout SECONDS] --wait "title"  only wait until the window is on screen
 *
 * The window is the mapped window whose title (_NET_WM_NAME, else WM_NAME) is exactly the
 * given text. Closing sends it the WM_DELETE_WINDOW message that a window manager sends when
 * the user clicks the close box; destroying the window instead, as `xdotool windowclose`
 * does, would test a path that no user can take. With no window manager running, this is
 * the only faithful way to close a window.
 *
 * Both modes poll for up to 10 seconds (or the given timeout). Exit status: 0 when the
 * window was found (and, without --wait, the message was sent), 1 when no such window
 * appeared in time, 2 on a usage error or when the display cannot be opened.
 */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MaxMatches = 16 };

struct Search {
  const char* Title;
  Atom NetWmName;
  Atom Utf8String;
  Window Matches[MaxMatches];
  int MatchCount;
};

/* Windows may vanish while the tree is walked; such errors only mean "not this one". */
static int IgnoreXError(Display* display, XErrorEvent* event) {
  (void)display;
  (void)event;
  return 0;
}

static int TitleIs(Display* display, Window window, const struct Search* search) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* value = NULL;
  int same = 0;
  if (XGetWindowProperty(display, window, search->NetWmName, 0, 1024, False, search->Utf8String, &type, &format, &count,
                         &remaining, &value) == Success &&
      value != NULL && type == search->Utf8String && format == 8) {
    same = count == strlen(search->Title) && memcmp(value, search->Title, count) == 0;
    XFree(value);
    return same;
  }
  if (value != NULL) XFree(value);

  char* name = NULL;
  if (XFetchName(display, window, &name) && name != NULL) {
    same = strcmp(name, search->Title) == 0;
    XFree(name);
  }
  return same;
}

static int IsOnScreen(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 0;
  return attributes.map_state == IsViewable;
}

static void Collect(Display* display, Window window, struct Search* search) {
  if (search->MatchCount < MaxMatches && IsOnScreen(display, window) && TitleIs(display, window, search))
    search->Matches[search->MatchCount++] = window;

  Window root = None;
  Window parent = None;
  Window* children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) Collect(display, children[i], search);
  if (children != NULL) XFree(children);
}

static void SendDelete(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

static int SupportsDelete(Display* display, Window window) {
  Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* protocols = NULL;
  int count = 0;
  int found = 0;
  if (XGetWMProtocols(display, window, &protocols, &count)) {
    for (int i = 0; i < count; ++i) found |= protocols[i] == deleteAtom;
    XFree(protocols);
  }
  return found;
}

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int Usage(void) {
  fputs("usage: xclose [--timeout SECONDS] [--wait] TITLE\n", stderr);
  return 2;
}

int main(int argc, char** argv) {
  int waitOnly = 0;
  double timeout = 10.0;
  const char* title = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--wait") == 0) {
      waitOnly = 1;
    } else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      char* end = NULL;
      timeout = strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || timeout < 0) return Usage();
    } else if (title == NULL) {
      title = argv[i];
    } else {
      return Usage();
    }
  }
  if (title == NULL) return Usage();

  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "xclose: cannot open display '%s'\n", XDisplayName(NULL));
    return 2;
  }
  XSetErrorHandler(IgnoreXError);

  struct Search search;
  memset(&search, 0, sizeof search);
  search.Title = title;
  search.NetWmName = XInternAtom(display, "_NET_WM_NAME", False);
  search.Utf8String = XInternAtom(display, "UTF8_STRING", False);

  const double deadline = Now() + timeout;
  for (;;) {
    search.MatchCount = 0;
    Collect(display, DefaultRootWindow(display), &search);

    int handled = 0;
    for (int i = 0; i < search.MatchCount; ++i) {
      /* A window that does not take part in the protocol cannot be asked to close;
         it may still be on its way to setting its properties, so keep polling. */
      if (waitOnly) {
        handled = 1;
      } else if (SupportsDelete(display, search.Matches[i])) {
        SendDelete(display, search.Matches[i]);
        handled = 1;
      }
    }
    if (handled) {
      XSync(display, False);
      XCloseDisplay(display);
      return 0;
    }
    if (Now() >= deadline) break;
    const struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  fprintf(stderr, "xclose: no mapped window titled '%s' within %g s\n", title, timeout);
  XCloseDisplay(display);
  return 1;
}
