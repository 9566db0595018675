// Starts a program and prints the milliseconds until its first top-level
// window is mapped on the X display, then ends the program.
//
// Usage: muro_map_timer <program> [arguments...]
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: muro_map_timer <program> [arguments...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "muro_map_timer: no X display\n");
    return 2;
  }
  // Every window mapped as a child of the root is a top-level window.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(child, child);
  double mapped = -1;
  const double limit = start + 60000;
  while (mapped < 0 && Now() < limit) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        mapped = Now();
        break;
      }
    }
    if (mapped < 0) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) break;  // ended without a window
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(ConnectionNumber(display), &ready);
      timeval wait{0, 1000};
      select(ConnectionNumber(display) + 1, &ready, nullptr, nullptr, &wait);
    }
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  if (mapped < 0) {
    std::fprintf(stderr, "muro_map_timer: %s mapped no window\n", argv[1]);
    return 1;
  }
  std::printf("%.2f\n", mapped - start);
  return 0;
}
