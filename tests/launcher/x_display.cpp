/*
 * Runs an Xvfb server and an optional openbox as child processes and questions the server over one
 * xcb connection. Start has to succeed before the other calls: it learns the display number
 * through a pipe, then fills the connection, screen and handle atom that the queries share.
 * Launcher windows are recognised by a property holding their 64-bit handle, read by HandleOf, on
 * which both FindIn and Stacking build. Each query waits for its reply and frees it, and a missing
 * reply turns into an empty or zero result. The destructor ends the connection and the children.
 */
#include "tests/launcher/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/display/presenter.h"
#include "tests/launcher/launcher_process.h"

extern char** environ;

namespace launchertest {
namespace {

// Only guards against a server that never comes up.
constexpr int kStartBoundMs = 30000;

int Spawn(const std::vector<std::string>& arguments, int displayFd, const std::string& display) {
  std::vector<char*> argv;
  // posix_spawnp wants writable char pointers, so they point into this copy. It must not change
  // size afterwards, or the pointers in argv would dangle.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    // The caller's own DISPLAY is left out, so a child can reach a display only through the one
    // given here.
    if (std::strncmp(*variable, "DISPLAY=", 8) != 0) environment.emplace_back(*variable);
  }
  if (!display.empty()) environment.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  // Pointers are taken only once the environment is complete, since a growing vector moves its
  // strings.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (displayFd >= 0) posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
  pid_t pid = -1;
  int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A program that cannot be run gives -1, which Start reports as Xvfb not being installed.
  return result == 0 ? pid : -1;
}

void Stop(int& pid) {
  // The guard matters: kill with pid -1 would signal every process the user may signal. It also
  // makes a second Stop do nothing.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Reaps the child, so no zombie stays behind and the process is gone when Stop returns.
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Creates the atom when the server does not know it yet (only_if_exists is 0); 0 means that no
// reply came.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : 0;
  free(reply);
  return atom;
}

}  // namespace

XDisplay::~XDisplay() {
  // The connection and the window manager are clients of the server, so the server goes last.
  if (connection_) xcb_disconnect(connection_);
  Stop(managerPid_);
  Stop(serverPid_);
}

bool XDisplay::Start(std::string& error, const std::string& size) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  // Xvfb picks a free display and writes its number to descriptor 3, which Spawn makes a duplicate
  // of the pipe's write end. With -noreset the server keeps its state when its last client leaves.
  serverPid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"},
                     fds[1], "");
  // With the parent's write end closed, read reports the end of the pipe if the server exits
  // early, and the loop stops before the time limit.
  close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
  // The number may arrive in pieces, so only the line feed marks it as complete; "99" alone could
  // still become "991".
  while (serverPid_ > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[16];
    ssize_t got = read(fds[0], buffer, sizeof(buffer));
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error = serverPid_ > 0 ? "Xvfb did not start" : "Xvfb is not installed";
    return false;
  }
  // Drops the line feed: "99\n" becomes ":99".
  name_ = ":" + number.substr(0, number.find('\n'));
  connection_ = xcb_connect(name_.c_str(), nullptr);
  // xcb_connect returns a connection object even when it fails, so the error has to be asked for.
  if (xcb_connection_has_error(connection_)) {
    error = "cannot connect to Xvfb on " + name_;
    return false;
  }
  screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  handleAtom_ = InternAtom(connection_, platform::display::kWindowHandleProperty);
  return true;
}

bool XDisplay::StartWindowManager() {
  managerPid_ = Spawn({"openbox", "--sm-disable"}, -1, name_);
  if (managerPid_ <= 0) return false;
  xcb_atom_t check = InternAtom(connection_, "_NET_SUPPORTING_WM_CHECK");
  // A started process does not manage windows yet. A window manager announces itself by this
  // property on the root window, one window id of 4 bytes, so the query is repeated until it is
  // there.
  return Eventually([&] {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, screen_->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    bool managed = reply && xcb_get_property_value_length(reply) == 4;
    free(reply);
    return managed;
  });
}

bool XDisplay::HandleOf(xcb_window_t window, uint64_t& handle) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, handleAtom_, XCB_ATOM_CARDINAL, 0, 2), nullptr);
  // Two 32-bit items make 8 bytes. A property that is absent or of another type has length 0, and
  // the handle is then left untouched.
  bool found = reply && xcb_get_property_value_length(reply) == 8;
  if (found) {
    auto* halves = static_cast<uint32_t*>(xcb_get_property_value(reply));
    // The low half comes first: the items 1 and 2 give 0x200000001.
    handle = halves[0] | (static_cast<uint64_t>(halves[1]) << 32);
  }
  free(reply);
  return found;
}

std::vector<uint32_t> XDisplay::Cardinals(xcb_window_t window, const char* property) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(property)), property), nullptr);
  std::vector<uint32_t> values;
  if (!atom) return values;
  // The length limit counts 32-bit units, so up to 4 MiB are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1u << 20), nullptr);
  free(atom);
  if (reply && reply->format == 32) {
    auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return values;
}

// Searches depth first, testing a child before its descendants. A window that vanishes meanwhile
// gives no tree and counts as not found.
xcb_window_t XDisplay::FindIn(xcb_window_t parent, uint64_t handle) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    uint64_t candidate = 0;
    if (HandleOf(children[i], candidate) && candidate == handle) {
      found = children[i];
    } else {
      found = FindIn(children[i], handle);  // inside a window manager's frame
    }
  }
  free(tree);
  return found;
}

xcb_window_t XDisplay::WindowOf(HWND window) {
  return FindIn(screen_->root, reinterpret_cast<uint64_t>(window));
}

RECT XDisplay::PlaceOf(xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  // Geometry gives a position relative to the parent, which may be a frame, so the window's corner
  // (0, 0) is translated to the root. If either reply is missing, the rectangle stays all zero.
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, screen_->root, 0, 0), nullptr);
  RECT rect = {};
  if (geometry && origin) {
    rect = RECT{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
  }
  free(geometry);
  free(origin);
  return rect;
}

bool XDisplay::Mapped(xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
  // Viewable means that the ancestors are mapped too; a mapped window inside an unmapped frame
  // gives false.
  bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  free(attributes);
  return mapped;
}

std::vector<uint32_t> XDisplay::Screen(const RECT& rect) {
  std::vector<uint32_t> pixels;
  // The rectangle must lie within the root window, otherwise the server answers with an error and
  // the result is empty.
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(rect.left),
                    static_cast<int16_t>(rect.top), static_cast<uint16_t>(rect.right - rect.left),
                    static_cast<uint16_t>(rect.bottom - rect.top), ~0u),
      nullptr);
  if (!image) return pixels;
  auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
  size_t count = static_cast<size_t>(xcb_get_image_data_length(image)) / 4;
  pixels.reserve(count);
  // A pixel takes 4 bytes but only 24 bits are colour; the top byte is cleared so that it cannot
  // upset comparisons.
  for (size_t i = 0; i < count; ++i) pixels.push_back(data[i] & 0x00FFFFFFu);
  free(image);
  return pixels;
}

std::vector<xcb_window_t> XDisplay::Stacking() {
  std::vector<xcb_window_t> order;
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr);
  if (!tree) return order;
  xcb_window_t* children = xcb_query_tree_children(tree);
  // The server lists children from bottom to top, and that order is kept. Unlike FindIn, this
  // looks only one level below a root child.
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    uint64_t handle = 0;
    if (HandleOf(children[i], handle)) {
      order.push_back(children[i]);
      continue;
    }
    // A window manager's frame stands for the window inside it.
    xcb_query_tree_reply_t* inner =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, children[i]), nullptr);
    if (!inner) continue;
    xcb_window_t* clients = xcb_query_tree_children(inner);
    for (int j = 0; j < xcb_query_tree_children_length(inner); ++j) {
      if (HandleOf(clients[j], handle)) order.push_back(clients[j]);
    }
    free(inner);
  }
  free(tree);
  return order;
}

bool XDisplay::Xdotool(const std::string& arguments) const {
  // The arguments pass through a shell, so its quoting rules apply to them.
  return std::system(("DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace launchertest
