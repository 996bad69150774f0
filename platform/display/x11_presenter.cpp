// The X11 presenter: one undecorated X window per visible top-level window of this process,
// driven by a thread of its own that owns the X connection. Notifications wake it through an
// eventfd; it then reads the desktop under the kernel lock, brings the X windows in line
// (place, size, stacking, mapping, pixels, title, cursor, focus) and feeds the X events it has
// into the desktop's input road.
//
// Pixels: where a compositor runs and the server has a 32-bit visual, the windows use it and
// the premultiplied ARGB surfaces go up as they are (per-pixel and constant alpha blend with
// what lies below). Without a compositor alpha would show black: the windows use the default
// visual and a layered window (or one with a region) is cut to its opaque pixels with the
// shape extension, so what lies below shows through its transparent corners.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/presenter.h"
#include "platform/display/x11_keys.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"
#include "platform/testing/cursor.h"
#include "platform/user/desktop.h"
#include "platform/user/icons.h"
#include "platform/user/input_delivery.h"
#include "platform/user/input_state.h"
#include "platform/user/rects.h"
#include "platform/user/window_painting.h"

namespace platform::display {
namespace {

constexpr const char* kDisplayVariable = "DISPLAY";
// Far from every window: where the desktop's mouse goes when the pointer leaves our windows.
constexpr POINT kNowhere = {-32000, -32000};
// Pixels at least this opaque stay when a window is cut to its shape.
constexpr uint32_t kShapeAlpha = 0x80;
// _NET_WM_MOVERESIZE's directions, by the hit code that starts the drag.
struct MoveResizeDirection {
  int hit;
  uint32_t direction;
};
constexpr MoveResizeDirection kDirections[] = {
    {HTTOPLEFT, 0}, {HTTOP, 1},    {HTTOPRIGHT, 2}, {HTRIGHT, 3},   {HTBOTTOMRIGHT, 4},
    {HTBOTTOM, 5},  {HTBOTTOMLEFT, 6}, {HTLEFT, 7}, {HTCAPTION, 8},
};
// The X cursor font's glyphs for the system cursors.
struct CursorGlyph {
  const wchar_t* name;
  uint16_t glyph;
};
constexpr CursorGlyph kCursorGlyphs[] = {
    {L"arrow", 68},     {L"ibeam", 152},    {L"wait", 150},  {L"cross", 34},
    {L"sizenwse", 14},  {L"sizenesw", 12},  {L"sizewe", 108}, {L"sizens", 116},
    {L"sizeall", 52},   {L"no", 24},        {L"hand", 60},    {L"help", 92},
};
constexpr uint16_t kArrowGlyph = 68;
// The longest a program waits for another application's clipboard text.
constexpr std::chrono::seconds kClipboardBound{2};
// A text in pieces may take longer while pieces keep coming, but never longer than this, nor
// grow beyond the most one answer at once can hold: another application cannot hold the
// program, or fill its memory, by sending pieces without end.
constexpr std::chrono::seconds kClipboardPiecesBound{30};
constexpr size_t kClipboardMostBytes = size_t{4} << 24;
// The property of the presenter's own window that another application's text is put in.
constexpr const char* kClipboardProperty = "_CORVANTH_CLIPBOARD";

// What notifiers hand the presenter thread.
struct Mailbox {
  std::mutex lock;
  int wake = -1;  // eventfd
  bool running = false;
  struct Drag {
    HWND window;
    int hit;
  };
  std::vector<Drag> drags;
  bool windowManagerMoves = false;
  std::vector<HWND> mapped;  // windows whose X window is mapped
  bool gone = false;         // no display: the connection failed or broke
  // The clipboard: text to offer on CLIPBOARD (UTF-8), and asks for another application's.
  std::optional<std::string> offer;
  int fetchesAsked = 0;
  int fetchesAnswered = 0;
  bool fetchFound = false;
  int piecesFetched = 0;  // pieces of texts that come in pieces, so far
  std::string fetched;
  std::condition_variable answered;
};

Mailbox& TheMailbox() {
  static auto* mailbox = new Mailbox;  // used by threads that outlive static destructors
  return *mailbox;
}

void Wake() {
  Mailbox& mailbox = TheMailbox();
  uint64_t one = 1;
  if (mailbox.wake >= 0 && write(mailbox.wake, &one, sizeof(one)) < 0) {
    // A full counter already wakes the thread.
  }
}

// A top-level window as the desktop has it now.
struct DesktopWindow {
  HWND window = nullptr;
  RECT rect = {};
  bool visible = false;
  bool cut = false;  // layered or with a region: shaped where there is no compositor
  bool overrideRedirect = false;
  std::wstring title;
  HWND owner = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  int presents = -1;
};

struct XWindow {
  xcb_window_t id = 0;
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
  bool overrideRedirect = false;
  RECT rect = {};
  bool mapped = false;
  bool viewable = false;
  std::wstring title;
  HWND owner = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool iconSet = false;
  int presents = -2;
  bool shaped = false;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // as last put, for exposures
  std::deque<RECT> requested;    // places asked of the server, not yet confirmed
};

void NoteGone();

class Presenter {
 public:
  bool Connect();
  void Run();

 private:
  xcb_atom_t Atom(const char* name);
  void ReadWindowManager();
  std::vector<DesktopWindow> ReadDesktop(HWND& active);
  void Reconcile();
  XWindow& Create(const DesktopWindow& shown);
  void SetTitle(XWindow& x, const std::wstring& title);
  void SetOwner(XWindow& x, HWND owner);
  void SetIcon(XWindow& x, HICON big, HICON small);
  void Place(XWindow& x, const RECT& rect);
  void Upload(HWND window, XWindow& x, bool cut);
  void PutPixels(XWindow& x);
  void Shape(XWindow& x, bool cut);
  void Restack(const std::vector<DesktopWindow>& shown);
  void ApplyCursor();
  xcb_cursor_t CursorFor(uint16_t glyph);
  void HandleDrags();
  void HandleEvent(xcb_generic_event_t* event);
  HWND WindowOf(xcb_window_t id);
  POINT DesktopPoint(xcb_window_t id, int16_t x, int16_t y);
  void MoveTo(POINT point);
  void Button(uint8_t detail, bool down);
  void Key(xcb_keycode_t code, bool down);
  void Configured(const xcb_configure_notify_event_t& event);
  void Focus(xcb_window_t id, bool in, uint8_t mode, uint8_t detail);
  void HandleClipboard();
  void AnswerFetch(bool found, std::string text);
  void Fetched(const xcb_selection_notify_event_t& event);
  void Requested(const xcb_selection_request_event_t& event);
  void FetchedPiece(const xcb_property_notify_event_t& event);
  void RootChanged();

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  int screenNumber_ = 0;
  xcb_visualid_t visual32_ = 0;
  xcb_colormap_t colormap32_ = 0;
  bool useArgb_ = false;
  bool shapeAvailable_ = false;
  bool windowManagerMoves_ = false;
  xcb_font_t cursorFont_ = 0;
  std::map<uint16_t, xcb_cursor_t> cursors_;
  xcb_cursor_t cursor_ = 0;
  std::map<std::string, xcb_atom_t> atoms_;
  xkb_context* xkbContext_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* keyState_ = nullptr;
  std::map<HWND, XWindow> windows_;
  std::vector<HWND> stacking_;
  HWND focused_ = nullptr;
  POINT lastPoint_ = kNowhere;
  int16_t pressRootX_ = 0;
  int16_t pressRootY_ = 0;
  uint32_t buttonsDown_ = 0;  // X buttons 1-3 the desktop was told are down
  xcb_window_t clipboardWindow_ = 0;  // owns CLIPBOARD for the program, receives others' text
  std::string offered_;               // UTF-8
  int fetching_ = 0;                  // the ask whose answer is awaited; 0 for none
  bool incremental_ = false;          // the answer comes in pieces (INCR), gathered here
  std::string pieces_;
};

// The screen as the desktop's monitor sees it; `known` once the display told its size.
struct Screen {
  std::mutex lock;
  bool known = false;
  RECT area = {};
  RECT work = {};
};

Screen& TheScreen() {
  static auto* screen = new Screen;
  return *screen;
}

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// The root window's size now, and the work area of the current desktop the window manager
// publishes (kept within the screen; the whole screen when there is none).
void ReadScreen(xcb_connection_t* connection, xcb_window_t root) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
  if (!geometry) return;
  const RECT area{0, 0, geometry->width, geometry->height};
  free(geometry);
  RECT work = area;
  const xcb_atom_t workArea = ExistingAtom(connection, "_NET_WORKAREA");
  if (workArea != XCB_ATOM_NONE) {
    uint32_t desktop = 0;
    const xcb_atom_t current = ExistingAtom(connection, "_NET_CURRENT_DESKTOP");
    if (current != XCB_ATOM_NONE) {
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
        desktop = *static_cast<uint32_t*>(xcb_get_property_value(reply));
      }
      free(reply);
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
      const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      const size_t count = static_cast<size_t>(xcb_get_property_value_length(reply)) / 4;
      if (count >= 4) {
        const size_t at = (static_cast<size_t>(desktop) + 1) * 4 <= count ? desktop * 4 : 0;
        const RECT published{static_cast<LONG>(values[at]), static_cast<LONG>(values[at + 1]),
                             static_cast<LONG>(values[at] + values[at + 2]),
                             static_cast<LONG>(values[at + 1] + values[at + 3])};
        const RECT within = user::Intersection(published, area);
        if (!user::IsEmptyRect(within)) work = within;
      }
    }
    free(reply);
  }
  Screen& screen = TheScreen();
  std::lock_guard<std::mutex> guard(screen.lock);
  screen.known = !user::IsEmptyRect(area);
  screen.area = area;
  screen.work = work;
}

xcb_atom_t Presenter::Atom(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  atoms_[name] = atom;
  return atom;
}

bool Presenter::Connect() {
  connection_ = xcb_connect(nullptr, &screenNumber_);
  if (xcb_connection_has_error(connection_)) {
    std::fprintf(stderr, "platform: cannot open the display \"%s\"; the windows stay headless\n",
                 std::getenv(kDisplayVariable));
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return false;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber_ && screens.rem; ++i) xcb_screen_next(&screens);
  screen_ = screens.data;

  // A 32-bit TrueColor visual, which only a compositor blends.
  for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem;
       xcb_depth_next(&depths)) {
    if (depths.data->depth != 32) continue;
    for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        visual32_ = visuals.data->visual_id;
        break;
      }
    }
  }
  std::string compositorSelection = "_NET_WM_CM_S" + std::to_string(screenNumber_);
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, Atom(compositorSelection.c_str())), nullptr);
  bool compositor = owner && owner->owner != XCB_NONE;
  free(owner);
  if (visual32_ && compositor) {
    colormap32_ = xcb_generate_id(connection_);
    xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap32_, screen_->root, visual32_);
    useArgb_ = true;
  }
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection_, &xcb_shape_id);
  shapeAvailable_ = shape && shape->present;
  ReadWindowManager();

  clipboardWindow_ = xcb_generate_id(connection_);
  // Its property changes bring the pieces of a text that comes in pieces.
  const uint32_t clipboardEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clipboardWindow_, screen_->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clipboardEvents);

  cursorFont_ = xcb_generate_id(connection_);
  xcb_open_font(connection_, cursorFont_, 6, "cursor");

  if (xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    xkbContext_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
    if (xkbContext_ && device >= 0) {
      keymap_ = xkb_x11_keymap_new_from_device(xkbContext_, connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
      if (keymap_) keyState_ = xkb_x11_state_new_from_device(keymap_, connection_, device);
    }
  }
  if (!keyState_) std::fprintf(stderr, "platform: the display's keyboard layout is unknown; keys are not read\n");
  xcb_flush(connection_);
  return true;
}

// Whether a window manager runs that moves and sizes windows on request.
void Presenter::ReadWindowManager() {
  xcb_get_property_reply_t* supported = xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, screen_->root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
  windowManagerMoves_ = false;
  if (supported && supported->format == 32) {
    auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(supported));
    int count = xcb_get_property_value_length(supported) / 4;
    windowManagerMoves_ = std::find(atoms, atoms + count, Atom("_NET_WM_MOVERESIZE")) != atoms + count;
  }
  free(supported);
  std::lock_guard<std::mutex> guard(TheMailbox().lock);
  TheMailbox().windowManagerMoves = windowManagerMoves_;
}

std::vector<DesktopWindow> Presenter::ReadDesktop(HWND& active) {
  std::vector<DesktopWindow> shown;
  KernelLock lock = LockKernel();
  auto keyboard = user::Input().keyboardQueue.lock();
  active = keyboard ? keyboard->active : nullptr;
  for (HWND top : user::TopLevelOrder()) {
    auto record = user::FindWindowRecord(top);
    if (!record) continue;
    DesktopWindow window;
    window.window = top;
    window.rect = record->rect;
    window.visible = (record->style & WS_VISIBLE) && !(record->style & WS_MINIMIZE) && !record->destroying &&
                     user::Width(record->rect) > 0 && user::Height(record->rect) > 0;
    window.cut = (record->exStyle & WS_EX_LAYERED) || record->region;
    window.overrideRedirect = (record->exStyle & WS_EX_NOACTIVATE) ||
                              ((record->exStyle & WS_EX_TOOLWINDOW) && (record->exStyle & WS_EX_TOPMOST));
    window.title = record->title;
    window.owner = record->owner;
    window.bigIcon = user::WindowIconHeld(top, ICON_BIG);
    window.smallIcon = user::WindowIconHeld(top, ICON_SMALL);
    window.presents = user::PresentCount(top);
    shown.push_back(std::move(window));
  }
  return shown;
}

XWindow& Presenter::Create(const DesktopWindow& shown) {
  XWindow& x = windows_[shown.window];
  x.id = xcb_generate_id(connection_);
  x.overrideRedirect = shown.overrideRedirect;
  x.depth = useArgb_ ? 32 : screen_->root_depth;
  x.rect = shown.rect;
  xcb_create_window_value_list_t values = {};
  values.background_pixel = 0;
  values.border_pixel = 0;
  values.override_redirect = shown.overrideRedirect;
  values.event_mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                      XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                      XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  values.colormap = useArgb_ ? colormap32_ : screen_->default_colormap;
  values.cursor = cursor_;
  uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                  XCB_CW_COLORMAP | (cursor_ ? XCB_CW_CURSOR : 0);
  xcb_create_window_aux(connection_, x.depth, x.id, screen_->root, static_cast<int16_t>(shown.rect.left),
                        static_cast<int16_t>(shown.rect.top),
                        static_cast<uint16_t>(std::max<LONG>(user::Width(shown.rect), 1)),
                        static_cast<uint16_t>(std::max<LONG>(user::Height(shown.rect), 1)), 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, useArgb_ ? visual32_ : screen_->root_visual, mask, &values);
  x.gc = xcb_generate_id(connection_);
  xcb_create_gc(connection_, x.gc, x.id, 0, nullptr);

  // No decorations: the windows draw their own frames.
  const uint32_t motifHints[5] = {2, 0, 0, 0, 0};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("_MOTIF_WM_HINTS"), Atom("_MOTIF_WM_HINTS"),
                      32, 5, motifHints);
  // Placed where the desktop has it (user-specified position and size, static gravity).
  uint32_t sizeHints[18] = {};
  sizeHints[0] = 1 | 2 | 4 | 8 | 512;
  sizeHints[17] = 10;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                      32, 18, sizeHints);
  const uint32_t wmHints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};  // takes the keyboard focus
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                      wmHints);
  xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                      &deleteWindow);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                      &pid);
  const char wmClass[] = "corvanth\0Corvanth";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof(wmClass), wmClass);
  xcb_atom_t type = Atom(shown.owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                      &type);
  // The desktop's handle, for whoever looks for the X window of a window (tests do).
  const auto handle = reinterpret_cast<uint64_t>(shown.window);
  const uint32_t handleHalves[2] = {static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32)};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom(kWindowHandleProperty), XCB_ATOM_CARDINAL, 32,
                      2, handleHalves);
  x.title = L"\x1";  // set below
  return x;
}

void Presenter::SetTitle(XWindow& x, const std::wstring& title) {
  x.title = title;
  std::string text = Utf8FromWide(title);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                      static_cast<uint32_t>(text.size()), text.data());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, XCB_ATOM_WM_NAME, Atom("UTF8_STRING"), 8,
                      static_cast<uint32_t>(text.size()), text.data());
}

void Presenter::SetOwner(XWindow& x, HWND owner) {
  x.owner = owner;
  auto it = windows_.find(owner);
  if (it == windows_.end()) {
    xcb_delete_property(connection_, x.id, XCB_ATOM_WM_TRANSIENT_FOR);
    return;
  }
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                      &it->second.id);
}

// _NET_WM_ICON: each icon as its width, its height and its rows of straight (not
// premultiplied) ARGB, the big one first; none when the window shows no icon.
void Presenter::SetIcon(XWindow& x, HICON big, HICON small) {
  x.bigIcon = big;
  x.smallIcon = small;
  x.iconSet = true;
  std::vector<uint32_t> cardinals;
  for (HICON icon : {big, small}) {
    user::IconPixels pixels;
    if (!icon || (icon == small && small == big) || !user::IconImage(icon, pixels) || pixels.width <= 0 ||
        pixels.height <= 0) {
      continue;
    }
    cardinals.push_back(static_cast<uint32_t>(pixels.width));
    cardinals.push_back(static_cast<uint32_t>(pixels.height));
    for (uint32_t pixel : pixels.argb) {
      const uint32_t alpha = pixel >> 24;
      if (alpha == 0 || alpha == 0xFF) {
        cardinals.push_back(alpha ? pixel : 0);
        continue;
      }
      uint32_t straight = alpha << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        straight |= std::min<uint32_t>(0xFF, (channel * 0xFF + alpha / 2) / alpha) << shift;
      }
      cardinals.push_back(straight);
    }
  }
  if (cardinals.empty()) {
    xcb_delete_property(connection_, x.id, Atom("_NET_WM_ICON"));
    return;
  }
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, x.id, Atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                      static_cast<uint32_t>(cardinals.size()), cardinals.data());
}

void Presenter::Place(XWindow& x, const RECT& rect) {
  x.rect = rect;
  const uint32_t values[4] = {static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                              static_cast<uint32_t>(std::max<LONG>(user::Width(rect), 1)),
                              static_cast<uint32_t>(std::max<LONG>(user::Height(rect), 1))};
  xcb_configure_window(connection_, x.id,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  x.requested.push_back(rect);
  if (x.requested.size() > 16) x.requested.pop_front();
}

void Presenter::Upload(HWND window, XWindow& x, bool cut) {
  std::optional<user::SurfaceSnapshot> surface = user::ReadSurface(window);
  if (!surface) return;
  x.presents = surface->presents;
  testing::Pixels pixels;
  pixels.width = surface->width;
  pixels.height = surface->height;
  pixels.argb = std::move(surface->argb);
  pixels = user::SeenPixels(window, std::move(pixels));
  x.width = pixels.width;
  x.height = pixels.height;
  x.pixels = std::move(pixels.argb);
  PutPixels(x);
  Shape(x, cut);
}

void Presenter::PutPixels(XWindow& x) {
  if (x.width <= 0 || x.height <= 0 || x.pixels.empty()) return;
  const size_t rowBytes = static_cast<size_t>(x.width) * 4;
  const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(connection_)) * 4 - 64;
  const int rowsPerStrip = static_cast<int>(std::max<size_t>(1, maxBytes / rowBytes));
  for (int y = 0; y < x.height; y += rowsPerStrip) {
    int rows = std::min(rowsPerStrip, x.height - y);
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, x.id, x.gc, static_cast<uint16_t>(x.width),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, x.depth,
                  static_cast<uint32_t>(rowBytes * rows),
                  reinterpret_cast<const uint8_t*>(x.pixels.data() + static_cast<size_t>(y) * x.width));
  }
}

// Without a compositor a layered window or one with a region keeps only its opaque pixels.
void Presenter::Shape(XWindow& x, bool cut) {
  if (!shapeAvailable_) return;
  if (useArgb_ || !cut) {
    if (x.shaped) xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, x.id, 0, 0, XCB_NONE);
    x.shaped = false;
    return;
  }
  std::vector<xcb_rectangle_t> rects;
  for (int y = 0; y < x.height; ++y) {
    const uint32_t* row = x.pixels.data() + static_cast<size_t>(y) * x.width;
    for (int left = 0; left < x.width;) {
      if ((row[left] >> 24) < kShapeAlpha) {
        ++left;
        continue;
      }
      int right = left;
      while (right < x.width && (row[right] >> 24) >= kShapeAlpha) ++right;
      rects.push_back(xcb_rectangle_t{static_cast<int16_t>(left), static_cast<int16_t>(y),
                                      static_cast<uint16_t>(right - left), 1});
      left = right;
    }
  }
  xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_SORTED, x.id, 0,
                       0, static_cast<uint32_t>(rects.size()), rects.data());
  x.shaped = true;
}

// The X windows stacked as the desktop stacks its windows: each raised in turn from the bottom.
void Presenter::Restack(const std::vector<DesktopWindow>& shown) {
  std::vector<HWND> order;
  for (const DesktopWindow& window : shown) {
    if (window.visible) order.push_back(window.window);
  }
  if (order == stacking_) return;
  stacking_ = order;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    xcb_configure_window(connection_, windows_[*it].id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
}

xcb_cursor_t Presenter::CursorFor(uint16_t glyph) {
  auto it = cursors_.find(glyph);
  if (it != cursors_.end()) return it->second;
  xcb_cursor_t cursor = xcb_generate_id(connection_);
  xcb_create_glyph_cursor(connection_, cursor, cursorFont_, cursorFont_, glyph, static_cast<uint16_t>(glyph + 1), 0,
                          0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  cursors_[glyph] = cursor;
  return cursor;
}

void Presenter::ApplyCursor() {
  std::wstring name = testing::CurrentCursorName();
  uint16_t glyph = kArrowGlyph;
  for (const CursorGlyph& known : kCursorGlyphs) {
    if (name == known.name) glyph = known.glyph;
  }
  xcb_cursor_t cursor = CursorFor(glyph);
  if (cursor == cursor_) return;
  cursor_ = cursor;
  for (auto& [window, x] : windows_) {
    xcb_change_window_attributes(connection_, x.id, XCB_CW_CURSOR, &cursor_);
  }
}

void Presenter::Reconcile() {
  HWND active = nullptr;
  std::vector<DesktopWindow> shown = ReadDesktop(active);
  ApplyCursor();
  for (const DesktopWindow& window : shown) {
    bool known = windows_.count(window.window);
    if (!known && !window.visible) continue;  // made when it first shows
    XWindow& x = known ? windows_[window.window] : Create(window);
    if (x.title != window.title) SetTitle(x, window.title);
    if (x.owner != window.owner || !known) SetOwner(x, window.owner);
    if (!x.iconSet || x.bigIcon != window.bigIcon || x.smallIcon != window.smallIcon) {
      SetIcon(x, window.bigIcon, window.smallIcon);
    }
    if (window.visible && !user::SameRect(x.rect, window.rect)) Place(x, window.rect);
    if (window.visible && (x.presents != window.presents || x.width != user::Width(window.rect) ||
                           x.height != user::Height(window.rect))) {
      Upload(window.window, x, window.cut);
    }
    if (window.visible != x.mapped) {
      x.mapped = window.visible;
      if (x.mapped) {
        xcb_map_window(connection_, x.id);
      } else {
        xcb_unmap_window(connection_, x.id);
      }
    }
  }
  // Windows that went away.
  for (auto it = windows_.begin(); it != windows_.end();) {
    bool present = std::any_of(shown.begin(), shown.end(), [&](const DesktopWindow& w) { return w.window == it->first; });
    if (present) {
      ++it;
      continue;
    }
    xcb_free_gc(connection_, it->second.gc);
    xcb_destroy_window(connection_, it->second.id);
    if (focused_ == it->first) focused_ = nullptr;
    it = windows_.erase(it);
  }
  Restack(shown);
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    TheMailbox().mapped = stacking_;
  }
  // The keyboard focus follows the desktop's active window, once X shows it.
  if (active != focused_) {
    auto it = windows_.find(active);
    if (it != windows_.end() && it->second.viewable) {
      xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, it->second.id, XCB_CURRENT_TIME);
      focused_ = active;
    } else if (!active) {
      focused_ = nullptr;
    }
  }
  HandleDrags();
  xcb_flush(connection_);
}

// Frame drags DefWindowProcW began: a window manager that moves windows takes them over
// while the button is still down; without one the desktop's own drag follows the pointer,
// which X keeps sending to the pressed window.
void Presenter::HandleDrags() {
  std::vector<Mailbox::Drag> drags;
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    drags.swap(TheMailbox().drags);
  }
  for (const Mailbox::Drag& drag : drags) {
    auto it = windows_.find(drag.window);
    if (it == windows_.end() || !(buttonsDown_ & 1)) continue;
    auto direction = std::find_if(std::begin(kDirections), std::end(kDirections),
                                  [&](const MoveResizeDirection& d) { return d.hit == drag.hit; });
    if (direction == std::end(kDirections)) continue;
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = it->second.id;
    message.type = Atom("_NET_WM_MOVERESIZE");
    message.data.data32[0] = static_cast<uint32_t>(pressRootX_);
    message.data.data32[1] = static_cast<uint32_t>(pressRootY_);
    message.data.data32[2] = direction->direction;
    message.data.data32[3] = 1;  // the left button
    message.data.data32[4] = 1;  // asked by an application
    xcb_send_event(connection_, 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    // The window manager has the pointer now: the desktop's drag ends with the button.
    buttonsDown_ &= ~1u;
    user::DeliverMouseButton(VK_LBUTTON, false);
  }
}

HWND Presenter::WindowOf(xcb_window_t id) {
  for (const auto& [window, x] : windows_) {
    if (x.id == id) return window;
  }
  return nullptr;
}

// A point of an X window on the desktop's screen: where the desktop has the window, whatever
// a window manager made of its place.
POINT Presenter::DesktopPoint(xcb_window_t id, int16_t x, int16_t y) {
  HWND window = WindowOf(id);
  if (!window) return kNowhere;
  const RECT& rect = windows_[window].rect;
  return POINT{rect.left + x, rect.top + y};
}

void Presenter::MoveTo(POINT point) {
  if (point.x == lastPoint_.x && point.y == lastPoint_.y) return;
  lastPoint_ = point;
  user::DeliverMouseMove(point);
}

void Presenter::Button(uint8_t detail, bool down) {
  if (detail == 4 || detail == 5) {
    if (down) user::DeliverWheel(detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
    return;
  }
  UINT button = detail == 1 ? VK_LBUTTON : detail == 2 ? VK_MBUTTON : detail == 3 ? VK_RBUTTON : 0;
  if (!button) return;
  uint32_t bit = 1u << (detail - 1);
  if (!down && !(buttonsDown_ & bit)) return;  // a window manager's drag took it
  buttonsDown_ = down ? (buttonsDown_ | bit) : (buttonsDown_ & ~bit);
  user::DeliverMouseButton(button, down);
}

void Presenter::Key(xcb_keycode_t code, bool down) {
  if (!keyState_) return;
  xkb_keysym_t symbol = xkb_state_key_get_one_sym(keyState_, code);
  uint32_t character = down ? xkb_state_key_get_utf32(keyState_, code) : 0;
  // The virtual key names the key by what it shows unshifted, as Windows' layouts do.
  const xkb_keysym_t* plain = nullptr;
  int count = xkb_keymap_key_get_syms_by_level(keymap_, code, xkb_state_key_get_layout(keyState_, code), 0, &plain);
  UINT virtualKey = count > 0 ? VirtualKeyOfKeysym(plain[0]) : 0;
  if (!virtualKey) virtualKey = VirtualKeyOfKeysym(symbol);
  xkb_state_update_key(keyState_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  if (character == 0x7F) character = 0;  // Delete types nothing on Windows
  if (virtualKey) {
    user::DeliverKey(virtualKey, down, character <= 0xFFFF ? static_cast<WCHAR>(character) : 0);
    return;
  }
  if (!down || !character) return;
  // A character no key of a Windows layout names comes as a packet, as Windows' input does.
  auto packet = [](WCHAR unit) {
    user::DeliverKey(VK_PACKET, true, unit);
    user::DeliverKey(VK_PACKET, false, unit);
  };
  if (character > 0xFFFF) {
    uint32_t offset = character - 0x10000;
    packet(static_cast<WCHAR>(0xD800 + (offset >> 10)));
    packet(static_cast<WCHAR>(0xDC00 + (offset & 0x3FF)));
  } else {
    packet(static_cast<WCHAR>(character));
  }
}

// A window manager moved or sized the window (its own placement, or a drag it runs): the
// desktop's window follows. Places the presenter asked for itself are only confirmations.
void Presenter::Configured(const xcb_configure_notify_event_t& event) {
  HWND window = WindowOf(event.window);
  if (!window) return;
  XWindow& x = windows_[window];
  if (x.overrideRedirect) return;
  xcb_translate_coordinates_reply_t* root = xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, x.id, screen_->root, 0, 0), nullptr);
  if (!root) return;
  RECT rect{root->dst_x, root->dst_y, root->dst_x + event.width, root->dst_y + event.height};
  free(root);
  auto asked = std::find_if(x.requested.begin(), x.requested.end(),
                            [&](const RECT& r) { return user::SameRect(r, rect); });
  if (asked != x.requested.end()) {
    x.requested.erase(x.requested.begin(), asked + 1);
    return;
  }
  if (user::SameRect(rect, x.rect)) return;
  x.rect = rect;
  SetWindowPos(window, nullptr, rect.left, rect.top, user::Width(rect), user::Height(rect),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Another application took the keyboard focus, or gave it back.
void Presenter::Focus(xcb_window_t id, bool in, uint8_t mode, uint8_t detail) {
  if (mode != XCB_NOTIFY_MODE_NORMAL && mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return;
  if (detail == XCB_NOTIFY_DETAIL_INFERIOR || detail == XCB_NOTIFY_DETAIL_POINTER) return;
  HWND window = WindowOf(id);
  if (!window) return;
  HWND active;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record) return;
    active = record->queue->active;
  }
  if (in) {
    focused_ = window;
    if (active != window) SetForegroundWindow(window);
    return;
  }
  if (focused_ == window) focused_ = nullptr;
}

// The program's text goes up as CLIPBOARD; a program's read asks the application that owns it.
void Presenter::HandleClipboard() {
  std::optional<std::string> offer;
  int asked;
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    offer.swap(TheMailbox().offer);
    asked = TheMailbox().fetchesAsked > TheMailbox().fetchesAnswered ? TheMailbox().fetchesAsked : 0;
  }
  if (offer) {
    offered_ = std::move(*offer);
    xcb_set_selection_owner(connection_, clipboardWindow_, Atom("CLIPBOARD"), XCB_CURRENT_TIME);
  }
  if (!asked || asked == fetching_) return;
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, Atom("CLIPBOARD")), nullptr);
  const bool foreign = owner && owner->owner != XCB_NONE && owner->owner != clipboardWindow_;
  free(owner);
  fetching_ = asked;
  if (!foreign) {
    AnswerFetch(false, {});
    return;
  }
  xcb_convert_selection(connection_, clipboardWindow_, Atom("CLIPBOARD"), Atom("UTF8_STRING"),
                        Atom(kClipboardProperty), XCB_CURRENT_TIME);
}

void Presenter::AnswerFetch(bool found, std::string text) {
  Mailbox& mailbox = TheMailbox();
  {
    std::lock_guard<std::mutex> guard(mailbox.lock);
    mailbox.fetchesAnswered = std::max(mailbox.fetchesAnswered, fetching_);
    mailbox.fetchFound = found;
    mailbox.fetched = std::move(text);
  }
  fetching_ = 0;
  mailbox.answered.notify_all();
  HandleClipboard();  // an ask that came meanwhile
}

// The owner of CLIPBOARD answered: its text is in our property, or it had none to give, or
// the text is too big to come at once (INCR): deleting the property asks for the first piece.
void Presenter::Fetched(const xcb_selection_notify_event_t& event) {
  if (event.requestor != clipboardWindow_ || !fetching_) return;
  incremental_ = false;
  if (event.property == XCB_NONE) {
    AnswerFetch(false, {});
    return;
  }
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 1, clipboardWindow_, event.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
      nullptr);
  if (reply && reply->type == Atom("INCR")) {
    free(reply);
    incremental_ = true;
    pieces_.clear();
    xcb_flush(connection_);
    return;
  }
  const bool text = reply && reply->format == 8 &&
                    (reply->type == Atom("UTF8_STRING") || reply->type == XCB_ATOM_STRING || reply->type == Atom("TEXT"));
  std::string bytes;
  if (text) {
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    bytes.assign(value, value + xcb_get_property_value_length(reply));
  }
  free(reply);
  AnswerFetch(text, std::move(bytes));
}

// A piece of a text that comes in pieces: each new value of the property is the next one,
// taken (and deleted, which asks for the next) as it comes; an empty one ends the text.
void Presenter::FetchedPiece(const xcb_property_notify_event_t& event) {
  if (!incremental_ || !fetching_ || event.atom != Atom(kClipboardProperty) ||
      event.state != XCB_PROPERTY_NEW_VALUE) {
    return;
  }
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 1, clipboardWindow_, event.atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
      nullptr);
  const bool text = reply && reply->format == 8 &&
                    (reply->type == Atom("UTF8_STRING") || reply->type == XCB_ATOM_STRING || reply->type == Atom("TEXT"));
  const int length = reply ? xcb_get_property_value_length(reply) : 0;
  const bool tooBig = pieces_.size() + static_cast<size_t>(std::max(length, 0)) > kClipboardMostBytes;
  if (text && length > 0 && !tooBig) {
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    pieces_.append(value, value + length);
  }
  free(reply);
  xcb_flush(connection_);
  if (tooBig) {
    incremental_ = false;
    pieces_.clear();
    AnswerFetch(false, {});
    return;
  }
  if (text && length > 0) {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    ++TheMailbox().piecesFetched;  // still coming: the program waits on
    return;
  }
  incremental_ = false;
  std::string whole;
  whole.swap(pieces_);
  AnswerFetch(text, std::move(whole));
}

// The root window changed: a window manager came or went, or the screen's size or work area.
void Presenter::RootChanged() {
  ReadWindowManager();
  ReadScreen(connection_, screen_->root);
}

// Another application asks for the program's text: the list of forms it comes in, or the text.
void Presenter::Requested(const xcb_selection_request_event_t& event) {
  xcb_selection_notify_event_t answer = {};
  answer.response_type = XCB_SELECTION_NOTIFY;
  answer.time = event.time;
  answer.requestor = event.requestor;
  answer.selection = event.selection;
  answer.target = event.target;
  answer.property = XCB_NONE;
  const xcb_atom_t property = event.property != XCB_NONE ? event.property : event.target;  // obsolete clients
  if (event.owner == clipboardWindow_ && event.selection == Atom("CLIPBOARD")) {
    if (event.target == Atom("TARGETS")) {
      const xcb_atom_t targets[] = {Atom("TARGETS"), Atom("UTF8_STRING"), Atom("TEXT")};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, event.requestor, property, XCB_ATOM_ATOM, 32, 3,
                          targets);
      answer.property = property;
    } else if (event.target == Atom("UTF8_STRING") || event.target == Atom("TEXT")) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, event.requestor, property, Atom("UTF8_STRING"), 8,
                          static_cast<uint32_t>(offered_.size()), offered_.data());
      answer.property = property;
    }
  }
  xcb_send_event(connection_, 0, event.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
}

void Presenter::HandleEvent(xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_EXPOSE: {
      auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
      HWND window = WindowOf(expose->window);
      if (window && expose->count == 0) PutPixels(windows_[window]);
      break;
    }
    case XCB_MOTION_NOTIFY: {
      auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
      MoveTo(DesktopPoint(motion->event, motion->event_x, motion->event_y));
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
      bool down = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
      MoveTo(DesktopPoint(button->event, button->event_x, button->event_y));
      if (down) {
        pressRootX_ = button->root_x;
        pressRootY_ = button->root_y;
      }
      Button(button->detail, down);
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      auto* leave = reinterpret_cast<xcb_leave_notify_event_t*>(event);
      if (leave->mode == XCB_NOTIFY_MODE_NORMAL && leave->detail != XCB_NOTIFY_DETAIL_INFERIOR && !buttonsDown_) {
        MoveTo(kNowhere);
      }
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      Key(key->detail, (event->response_type & 0x7F) == XCB_KEY_PRESS);
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
      Focus(focus->event, (event->response_type & 0x7F) == XCB_FOCUS_IN, focus->mode, focus->detail);
      break;
    }
    case XCB_CONFIGURE_NOTIFY:
      if (reinterpret_cast<xcb_configure_notify_event_t*>(event)->window == screen_->root) {
        RootChanged();
        break;
      }
      Configured(*reinterpret_cast<xcb_configure_notify_event_t*>(event));
      break;
    case XCB_MAP_NOTIFY: {
      HWND window = WindowOf(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
      if (window) {
        windows_[window].viewable = true;
        focused_ = focused_ == window ? nullptr : focused_;  // the focus may go to it now
        Wake();
      }
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      HWND window = WindowOf(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
      if (window) windows_[window].viewable = false;
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      HWND window = WindowOf(message->window);
      if (window && message->type == Atom("WM_PROTOCOLS") && message->data.data32[0] == Atom("WM_DELETE_WINDOW")) {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (property->window == screen_->root) RootChanged();
      if (property->window == clipboardWindow_) FetchedPiece(*property);
      break;
    }
    case XCB_SELECTION_REQUEST:
      Requested(*reinterpret_cast<xcb_selection_request_event_t*>(event));
      break;
    case XCB_SELECTION_NOTIFY:
      Fetched(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
      break;
    default:
      break;
  }
}

void Presenter::Run() {
  // A window manager that starts later announces itself on the root window, which also tells
  // of a screen that changes its size.
  const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &rootEvents);
  Reconcile();
  HandleClipboard();
  const int wake = TheMailbox().wake;
  for (;;) {
    pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      if (read(wake, &count, sizeof(count)) < 0) {
        // Nothing to read: another wake-up took it.
      }
      Reconcile();
      HandleClipboard();
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      HandleEvent(event);
      free(event);
    }
    xcb_flush(connection_);
    if (xcb_connection_has_error(connection_)) {
      std::fprintf(stderr, "platform: the display went away; the windows stay headless\n");
      NoteGone();
      return;
    }
  }
}

// No display any more: nobody waits for its clipboard.
void NoteGone() {
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    TheMailbox().gone = true;
  }
  TheMailbox().answered.notify_all();
}

// Starts the presenter thread the first time the desktop has news, when there is a display
// and nobody asked for a headless desktop. Only writes to an eventfd afterwards, so notes are
// cheap and may come from anywhere, under the kernel lock too.
// Whether the process shows its windows on a display.
bool Wanted() {
  const char* display = std::getenv(kDisplayVariable);
  return display && *display && !std::getenv(kHeadlessVariable);
}

bool Started() {
  static const bool started = [] {
    if (!Wanted()) return false;
    Mailbox& mailbox = TheMailbox();
    mailbox.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mailbox.wake < 0) return false;
    // The connection is made on the presenter's thread: a note may come under the kernel lock.
    std::thread([] {
      auto* presenter = new Presenter;  // lives as long as the process
      if (presenter->Connect()) {
        presenter->Run();
      } else {
        NoteGone();
      }
    }).detach();
    return true;
  }();
  return started;
}

}  // namespace

bool Presenting() { return Wanted(); }

bool ScreenLayout(RECT& area, RECT& work) {
  if (!Wanted()) return false;
  // The first ask reads the screen on a connection of its own: the monitor is asked for before
  // any window shows, so before the presenter's thread has a connection.
  static std::once_flag firstRead;
  std::call_once(firstRead, [] {
    int number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    if (!xcb_connection_has_error(connection)) {
      xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
      for (int i = 0; i < number && screens.rem; ++i) xcb_screen_next(&screens);
      if (screens.rem) ReadScreen(connection, screens.data->root);
    }
    xcb_disconnect(connection);
  });
  Screen& screen = TheScreen();
  std::lock_guard<std::mutex> guard(screen.lock);
  if (!screen.known) return false;
  area = screen.area;
  work = screen.work;
  return true;
}

void NoteWindowsChanged() {
  if (Started()) Wake();
}

void NoteCursorChanged() {
  if (Started()) Wake();
}

bool NoteFrameDrag(HWND window, int hit) {
  if (!Started()) return false;
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    Mailbox& mailbox = TheMailbox();
    bool shown = std::find(mailbox.mapped.begin(), mailbox.mapped.end(), window) != mailbox.mapped.end();
    bool known = std::any_of(std::begin(kDirections), std::end(kDirections),
                             [&](const MoveResizeDirection& d) { return d.hit == hit; });
    if (!mailbox.windowManagerMoves || !shown || !known) return false;
    mailbox.drags.push_back(Mailbox::Drag{window, hit});
  }
  Wake();
  return true;
}

}  // namespace platform::display

namespace platform::display {

void NoteClipboardText(const std::wstring& text) {
  if (!Started()) return;
  // X applications end lines with a line feed alone.
  std::wstring lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) lines.push_back(text[i]);
  }
  {
    std::lock_guard<std::mutex> guard(TheMailbox().lock);
    TheMailbox().offer = Utf8FromWide(lines);
  }
  Wake();
}

bool ForeignClipboardText(std::wstring& text) {
  if (!Started()) return false;
  Mailbox& mailbox = TheMailbox();
  std::unique_lock<std::mutex> lock(mailbox.lock);
  if (mailbox.gone) return false;
  const int ticket = ++mailbox.fetchesAsked;
  lock.unlock();
  Wake();
  lock.lock();
  // A text that comes in pieces may take longer as long as pieces keep coming.
  const auto giveUp = std::chrono::steady_clock::now() + kClipboardPiecesBound;
  for (int pieces = -1; pieces != mailbox.piecesFetched && std::chrono::steady_clock::now() < giveUp;) {
    pieces = mailbox.piecesFetched;
    if (mailbox.answered.wait_for(lock, kClipboardBound,
                                  [&] { return mailbox.fetchesAnswered >= ticket || mailbox.gone; })) {
      break;
    }
  }
  if (mailbox.fetchesAnswered < ticket || !mailbox.fetchFound) return false;
  std::wstring lines = WideFromUtf8(mailbox.fetched);
  text.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == L'\n' && (i == 0 || lines[i - 1] != L'\r')) text.push_back(L'\r');
    text.push_back(lines[i]);
  }
  return true;
}

}  // namespace platform::display
