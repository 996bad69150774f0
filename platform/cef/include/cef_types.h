// Plain records and enumerations of the browser library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "include/cef_string.h"

// Supplies the vocabulary that the browser library and the program exchange: enumerations for the
// kinds of events, answers and errors, and records for geometry, input, windows and settings. The
// handler interfaces take these as parameters, and some records, such as the window information
// for a pop-up, are passed by reference so that a callback can change them. The records' members
// have default values, so a local one starts in a defined state. Window, menu and instance handles
// are copied as plain values; no record here closes or frees them.
typedef HWND CefWindowHandle;
typedef HCURSOR CefCursorHandle;

// The library's threads.
enum cef_thread_id_t {
  TID_UI,        // the browser process's UI thread: most client callbacks run here
  TID_FILE,      // blocking file work
  TID_IO,        // network questions (resource loads, quota)
  TID_RENDERER,  // the render process's main thread: scripts, render-process callbacks
};
typedef cef_thread_id_t CefThreadId;

enum cef_process_id_t { PID_BROWSER, PID_RENDERER };
typedef cef_process_id_t CefProcessId;

// Tells the paint callback which surface a buffer belongs to: the page itself, or the open
// drop-down widget, whose place is reported separately by OnPopupSize.
enum cef_paint_element_type_t { PET_VIEW = 0, PET_POPUP = 1 };

enum cef_mouse_button_type_t { MBT_LEFT = 0, MBT_MIDDLE = 1, MBT_RIGHT = 2 };

enum cef_key_event_type_t {
  KEYEVENT_RAWKEYDOWN = 0,
  KEYEVENT_KEYDOWN = 1,
  KEYEVENT_KEYUP = 2,
  KEYEVENT_CHAR = 3,
};

// Each flag is a separate bit, so states combine with bitwise or: Shift (2) with Control (4) gives
// 6. Test a flag with bitwise and, not with equality, since lock keys and mouse buttons may be set
// too.
enum cef_event_flags_t {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
  EVENTFLAG_NUM_LOCK_ON = 1 << 8,
  EVENTFLAG_IS_KEY_PAD = 1 << 9,
  EVENTFLAG_IS_LEFT = 1 << 10,
  EVENTFLAG_IS_RIGHT = 1 << 11,
};

// The answer to a resource-load question.
enum cef_return_value_t {
  RV_CANCEL = 0,
  RV_CONTINUE = 1,
  RV_CONTINUE_ASYNC = 2,  // the answer comes later, through the request callback
};

enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED,
};

// Network error codes (the negative numbers the network stack reports).
enum cef_errorcode_t {
  // Zero is the one value that is not an error; the others are negative, so a test for "greater
  // than zero" finds nothing.
  ERR_NONE = 0,
  ERR_FAILED = -2,
  // Also reported when a navigation is cancelled or replaced by another one, so it need not mean a
  // network fault.
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_ACCESS_DENIED = -10,
  ERR_BLOCKED_BY_CLIENT = -20,
  ERR_BLOCKED_BY_RESPONSE = -27,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_CONNECTION_TIMED_OUT = -118,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_EMPTY_RESPONSE = -324,
};

// The values are implicit and count up from 0, which makes WOD_NEW_POPUP 5. Inserting or
// reordering entries renumbers those after them and breaks code built against the old order.
enum cef_window_open_disposition_t {
  WOD_UNKNOWN,
  WOD_CURRENT_TAB,
  WOD_SINGLETON_TAB,
  WOD_NEW_FOREGROUND_TAB,
  WOD_NEW_BACKGROUND_TAB,
  WOD_NEW_POPUP,
  WOD_NEW_WINDOW,
  WOD_SAVE_TO_DISK,
  WOD_OFF_THE_RECORD,
  WOD_IGNORE_ACTION,
};

enum cef_jsdialog_type_t { JSDIALOGTYPE_ALERT, JSDIALOGTYPE_CONFIRM, JSDIALOGTYPE_PROMPT };

enum cef_file_dialog_mode_t {
  FILE_DIALOG_OPEN,
  FILE_DIALOG_OPEN_MULTIPLE,
  FILE_DIALOG_OPEN_FOLDER,
  FILE_DIALOG_SAVE,
};

enum cef_resource_type_t {
  RT_MAIN_FRAME,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_FONT_RESOURCE,
  RT_SUB_RESOURCE,
  RT_OBJECT,
  RT_MEDIA,
  RT_WORKER,
  RT_SHARED_WORKER,
  RT_PREFETCH,
  RT_FAVICON,
  RT_XHR,
  RT_PING,
  RT_SERVICE_WORKER,
  RT_CSP_REPORT,
  RT_PLUGIN_RESOURCE,
};

enum cef_cursor_type_t {
  CT_POINTER,
  CT_CROSS,
  CT_HAND,
  CT_IBEAM,
  CT_WAIT,
  CT_HELP,
  CT_MOVE,
  CT_NOTALLOWED,
  CT_NONE,
};

// VTYPE_NULL is a real entry holding null, distinct from VTYPE_INVALID.
enum cef_value_type_t {
  VTYPE_INVALID,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
};

struct CefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  CefRect() = default;
  CefRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
  // A negative size counts as empty too, and one side is enough: 0 x 50 is empty. The position
  // plays no part.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Compares position as well as size, so two empty rectangles at different places are unequal.
  friend bool operator==(const CefRect&, const CefRect&) = default;
};

struct CefPoint {
  int x = 0;
  int y = 0;

  CefPoint() = default;
  CefPoint(int x, int y) : x(x), y(y) {}
  friend bool operator==(const CefPoint&, const CefPoint&) = default;
};

// Describes one key event; a key press that types text is normally sent as several of these, told
// apart by `type`. The character fields hold a single UTF-16 unit, so a character above U+FFFF
// does not fit in one event.
struct CefKeyEvent {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  uint32_t modifiers = 0;  // cef_event_flags_t
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  char16_t character = 0;
  char16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

// A mouse position in view coordinates.
struct CefMouseEvent {
  int x = 0;
  int y = 0;
  uint32_t modifiers = 0;  // cef_event_flags_t
};

struct CefMainArgs {
  HINSTANCE instance = nullptr;

  CefMainArgs() = default;
  // Explicit, so that a bare module handle does not silently turn into start-up arguments.
  explicit CefMainArgs(HINSTANCE instance) : instance(instance) {}
};

// Where and how a browser shows its pages: in a child window of `parent_window`, in a window
// of its own, or windowless (into the render handler's paint callback).
struct CefWindowInfo {
  DWORD ex_style = 0;
  CefString window_name;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  HMENU menu = nullptr;
  int windowless_rendering_enabled = 0;
  int transparent_painting_enabled = 0;
  CefWindowHandle window = nullptr;  // set by the library for a windowed browser

  // Changes just these three fields; position, size and styles keep their earlier values. With a
  // null parent and `transparent` true, the result is enabled 1, parent null, transparent painting
  // 1.
  void SetAsWindowless(CefWindowHandle parent, bool transparent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
    transparent_painting_enabled = transparent ? 1 : 0;
  }
};

struct CefBrowserSettings {
  // Starts as the record's own byte size, so it follows along when a field is added.
  size_t size = sizeof(CefBrowserSettings);
  int windowless_frame_rate = 0;  // 0: the library's default
};

// Options for the library as a whole, unlike CefBrowserSettings, which goes with a single browser.
// The on/off options are ints, with 0 for off.
struct CefSettings {
  size_t size = 0;
  int single_process = 0;
  int no_sandbox = 0;
  CefString browser_subprocess_path;
  int multi_threaded_message_loop = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  CefString user_agent;
  CefString locale;
  CefString log_file;
  int log_severity = 0;
  int remote_debugging_port = 0;
};

// Each value is paired with a flag that tells whether it was given: x = 0 with xSet = 1 is a
// request for position 0, while xSet = 0 means no position was asked for. Check the flag before
// using the value.
struct CefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
};
