// Start-up to the window shown: the time from starting glacitype until its
// main window is mapped on the X display, as the operator sees it appear.
// Runs the program RUNS times, each ended with SIGTERM once its window is
// up, and prints every time and the median. Needs DISPLAY (no window
// manager needed: top-level windows are then children of the root).
//
//   window_startup_bench RUNS PROGRAM [ARGS...]

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr char kTitle[] = "Orvane Glacitype Program";
constexpr int kTimeoutMs = 20000;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t a = XCB_ATOM_NONE;
  if (r) a = r->atom;
  std::free(r);
  return a;
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  if (!r) return {};
  std::string value(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<std::size_t>(xcb_get_property_value_length(r)));
  std::free(r);
  return value;
}

// The main window has the program's title and is a normal window; the
// warning boxes share the title but are dialogs.
bool IsMainWindow(xcb_connection_t* c, xcb_window_t w) {
  static const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
  static const xcb_atom_t normal = Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
  const std::string types = Property(c, w, type);
  return Property(c, w, XCB_ATOM_WM_NAME) == kTitle && types.size() >= sizeof normal &&
         std::memcmp(types.data(), &normal, sizeof normal) == 0;
}

// Milliseconds from spawning the program to the map of its main window, or
// a negative number when it never came.
double OneRun(xcb_connection_t* c, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  double ms = -1;
  pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
  while (ms < 0) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (poll(&fd, 1, kTimeoutMs) <= 0 || xcb_connection_has_error(c)) break;
      continue;
    }
    if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (IsMainWindow(c, map->window))
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::free(e);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_startup_bench RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "window_startup_bench: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = OneRun(c, argv + 2);
    if (ms < 0) {
      std::fprintf(stderr, "window_startup_bench: the window did not appear\n");
      return 1;
    }
    std::printf("run %d: %.1f ms\n", i + 1, ms);
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to the window shown: %.1f ms (median of %d)\n", times[times.size() / 2], runs);
  xcb_disconnect(c);
  return 0;
}
