/*
 * Measures a program's start-up from outside it: the time from exec to the first frame that it
 * paints into a new top-level window, and the peak memory of the process.
 *
 *   first_frame [-t seconds] program [argument...]
 *
 * It watches the root window of $DISPLAY for new top-level windows, puts a Damage object on each
 * as it is created (so no paint can slip by between mapping and watching), and stops the clock
 * at the first DamageNotify. It then closes the window as a user does, with WM_DELETE_WINDOW,
 * and waits for the program to end. Prints one line:
 *
 *   first_frame_ms <milliseconds> max_rss_kb <kilobytes>
 *
 * Exit status 0 on success; 2 when the program failed, exited early or did not paint in time.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_WINDOWS 64

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

/* A window may be gone before the Damage object reaches it; that is not a failure. */
static int IgnoreXErrors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

/* Waits for the child, at most timeoutMs; kills it when it does not end in time. */
static int WaitChild(pid_t child, double timeoutMs, int* status, struct rusage* usage) {
  const double until = NowMs() + timeoutMs;
  for (;;) {
    const pid_t done = wait4(child, status, WNOHANG, usage);
    if (done == child) return 0;
    if (done < 0) return -1;
    if (NowMs() > until) {
      kill(child, SIGKILL);
      wait4(child, status, 0, usage);
      return -1;
    }
    usleep(2000);
  }
}

int main(int argc, char** argv) {
  double timeoutMs = 20000.0;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-t") == 0) {
    timeoutMs = atof(argv[2]) * 1000.0;
    first = 3;
  }
  if (first >= argc) {
    fprintf(stderr, "usage: %s [-t seconds] program [argument...]\n", argv[0]);
    return 2;
  }

  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "first_frame: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
    return 2;
  }
  int damageEvent = 0, damageError = 0, major = 1, minor = 1;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError) || !XDamageQueryVersion(display, &major, &minor)) {
    fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  /* The program must not inherit this connection. */
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) {
    perror("first_frame: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[first], argv + first);
    perror("first_frame: exec");
    _exit(127);
  }

  Window windows[MAX_WINDOWS];
  int windowCount = 0;
  Window painted = None;
  double firstFrameMs = -1.0;
  int status = 0;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  int exitedEarly = 0;

  while (firstFrameMs < 0.0) {
    while (XPending(display) && firstFrameMs < 0.0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && event.xcreatewindow.parent == root && !event.xcreatewindow.override_redirect &&
          windowCount < MAX_WINDOWS) {
        windows[windowCount++] = event.xcreatewindow.window;
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        XFlush(display);
      } else if (event.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        for (int i = 0; i < windowCount; ++i) {
          if (windows[i] == damage->drawable) {
            firstFrameMs = NowMs() - start;
            painted = damage->drawable;
            break;
          }
        }
      }
    }
    if (firstFrameMs >= 0.0) break;
    if (wait4(child, &status, WNOHANG, &usage) == child) {
      exitedEarly = 1;
      break;
    }
    if (NowMs() - start > timeoutMs) break;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
  }

  if (exitedEarly) {
    fprintf(stderr, "first_frame: %s ended before it painted a window (status %d)\n", argv[first], status);
    return 2;
  }
  if (firstFrameMs < 0.0) {
    fprintf(stderr, "first_frame: %s painted no window within %.0f ms\n", argv[first], timeoutMs);
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
    return 2;
  }

  XEvent close;
  memset(&close, 0, sizeof close);
  close.xclient.type = ClientMessage;
  close.xclient.window = painted;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, painted, False, NoEventMask, &close);
  XFlush(display);

  if (WaitChild(child, timeoutMs, &status, &usage) != 0) {
    fprintf(stderr, "first_frame: %s did not close on WM_DELETE_WINDOW\n", argv[first]);
    return 2;
  }
  XCloseDisplay(display);
  printf("first_frame_ms %.3f max_rss_kb %ld\n", firstFrameMs, usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "first_frame: %s ended with status %d\n", argv[first], status);
    return 2;
  }
  return 0;
}
