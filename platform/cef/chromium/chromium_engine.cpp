/*
 * Drives a Chromium process over its DevTools protocol and turns what the browser reports into
 * EngineEvents calls. Events enter through OnEvent, which queues them; one engine thread, Run,
 * works off that queue together with the posted view calls, so they keep their order. Input and
 * page calls skip the queue, go out on the caller's thread and read the view under lock_. A view
 * is usable once SetUpView has marked it ready; until then SendToView sends it nothing. Pictures
 * come as JPEG screencast frames while the page changes and as a PNG capture once it is still.
 */
#include "platform/cef/chromium/chromium_engine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include <json/json.h>

#include "platform/cef/chromium/frame_decoder.h"

namespace cefstub {
namespace {

// A page that changed no more for this long is captured once more as PNG, which keeps the
// exact pixels and their transparency (the screencast's JPEG keeps neither).
constexpr std::chrono::milliseconds kSettleDelay{120};
// How long a capture may run before the next one is taken regardless.
constexpr std::chrono::milliseconds kCaptureLimit{3000};
// How long a page call waits for the page.
constexpr std::chrono::seconds kPageCallLimit{10};
// How long the browser gets to answer its first command.
constexpr std::chrono::seconds kStartLimit{30};
// A browser that keeps dying is not started again after this many restarts.
constexpr int kMaxRestarts = 5;
// Applies to the screencast frames alone, which the PNG capture replaces once the page has
// settled.
constexpr int kJpegQuality = 90;

// Builds the command line from the fixed switches, the profile folder and the user the process
// runs as. The pipe switch is what lets DevToolsConnection talk to the browser without a network
// port. New windows are blocked in the browser itself, so a page's wish for one reaches the
// program through the Page.windowOpen event in HandleEvent.
std::vector<std::string> BrowserArguments(const EngineStart& start) {
  std::vector<std::string> arguments = {
      "--remote-debugging-pipe",
      "--user-data-dir=" + start.profileFolder,
      "--block-new-web-contents",
      "--mute-audio",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--disable-default-apps",
      "--disable-extensions",
      "--disable-breakpad",
      "--disable-domain-reliability",
      "--disable-client-side-phishing-detection",
      "--disable-features=Translate,OptimizationHints,MediaRouter,InterestFeedContentSuggestions",
      "--metrics-recording-only",
      "--no-pings",
      "--password-store=basic",
      "--use-mock-keychain",
      "--disable-gpu",
  };
  // Left out after measuring the start (bench/chromium_bare_start.py --sets): --no-zygote and
  // --in-process-gpu took half again to twice the processor time to the first frame and were
  // no faster; the network service in the browser process was no faster either. A renderer
  // in the browser process (--single-process) would end the browser with a killed renderer,
  // and begin-frame control (frames drawn on request) gave fewer frames and slower input.
  // The sandbox needs an unprivileged user.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  return arguments;
}

// Translates CEF event flags to the protocol's modifier bits, which are numbered differently: Alt
// 1, Control 2, Command 4, Shift 8. Control and Shift held together give 2 | 8 = 10. Flags for
// mouse buttons are left to ProtocolButtons.
uint32_t ProtocolModifiers(uint32_t flags) {
  uint32_t modifiers = 0;
  if (flags & EVENTFLAG_ALT_DOWN) modifiers |= 1;
  if (flags & EVENTFLAG_CONTROL_DOWN) modifiers |= 2;
  if (flags & EVENTFLAG_COMMAND_DOWN) modifiers |= 4;
  if (flags & EVENTFLAG_SHIFT_DOWN) modifiers |= 8;
  return modifiers;
}

// The buttons held during the event, which CEF carries in the same flag word as the modifier keys.
// Left and middle held together give 1 | 4 = 5.
int ProtocolButtons(uint32_t flags) {
  return ((flags & EVENTFLAG_LEFT_MOUSE_BUTTON) ? 1 : 0) | ((flags & EVENTFLAG_RIGHT_MOUSE_BUTTON) ? 2 : 0) |
         ((flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON) ? 4 : 0);
}

// Names the one button that caused a click, unlike ProtocolButtons, which gives the set being
// held. Any value other than right or middle counts as left.
const char* ButtonName(cef_mouse_button_type_t button) {
  return button == MBT_RIGHT ? "right" : button == MBT_MIDDLE ? "middle" : "left";
}

// The DOM key name of a Windows virtual key, for the keys pages look at by name.
std::string KeyName(int virtualKey) {
  switch (virtualKey) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x10: return "Shift";
    case 0x11: return "Control";
    case 0x12: return "Alt";
    case 0x1B: return "Escape";
    case 0x20: return " ";
    case 0x21: return "PageUp";
    case 0x22: return "PageDown";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "ArrowLeft";
    case 0x26: return "ArrowUp";
    case 0x27: return "ArrowRight";
    case 0x28: return "ArrowDown";
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    default: break;
  }
  // Virtual key codes of digits and letters equal their ASCII digits and capitals, so the code
  // serves as the character. Letters come out in lower case whatever Shift says: 0x41 ('A') + 32
  // gives 0x61, "a".
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
    return std::string(1, static_cast<char>(virtualKey >= 'A' ? virtualKey + ('a' - 'A') : virtualKey));
  }
  // An empty name tells Key to leave the "key" field out of the event.
  return std::string();
}

// The names cross over: CSS "pointer" is the hand, while CT_POINTER is the plain arrow. Resize
// cursors and other values not listed here fall back to that arrow.
cef_cursor_type_t CursorType(const std::string& css) {
  if (css == "pointer") return CT_HAND;
  if (css == "text" || css == "vertical-text") return CT_IBEAM;
  if (css == "wait" || css == "progress") return CT_WAIT;
  if (css == "crosshair") return CT_CROSS;
  if (css == "help") return CT_HELP;
  if (css == "move" || css == "all-scroll") return CT_MOVE;
  if (css == "not-allowed" || css == "no-drop") return CT_NOTALLOWED;
  if (css == "none") return CT_NONE;
  return CT_POINTER;
}

// Maps the browser's error text to the CEF code that LoadFailed carries. A text outside the table
// becomes ERR_FAILED; HandleEvent passes the original text along as well, so the detail is not
// lost.
cef_errorcode_t ErrorCode(const std::string& text) {
  static const std::map<std::string, cef_errorcode_t> kCodes = {
      {"net::ERR_FAILED", ERR_FAILED},
      {"net::ERR_ABORTED", ERR_ABORTED},
      {"net::ERR_INVALID_ARGUMENT", ERR_INVALID_ARGUMENT},
      {"net::ERR_FILE_NOT_FOUND", ERR_FILE_NOT_FOUND},
      {"net::ERR_TIMED_OUT", ERR_TIMED_OUT},
      {"net::ERR_ACCESS_DENIED", ERR_ACCESS_DENIED},
      {"net::ERR_BLOCKED_BY_CLIENT", ERR_BLOCKED_BY_CLIENT},
      {"net::ERR_BLOCKED_BY_RESPONSE", ERR_BLOCKED_BY_RESPONSE},
      {"net::ERR_CONNECTION_CLOSED", ERR_CONNECTION_CLOSED},
      {"net::ERR_CONNECTION_RESET", ERR_CONNECTION_RESET},
      {"net::ERR_CONNECTION_REFUSED", ERR_CONNECTION_REFUSED},
      {"net::ERR_CONNECTION_ABORTED", ERR_CONNECTION_ABORTED},
      {"net::ERR_CONNECTION_FAILED", ERR_CONNECTION_FAILED},
      {"net::ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
      {"net::ERR_INTERNET_DISCONNECTED", ERR_INTERNET_DISCONNECTED},
      {"net::ERR_SSL_PROTOCOL_ERROR", ERR_SSL_PROTOCOL_ERROR},
      {"net::ERR_ADDRESS_UNREACHABLE", ERR_ADDRESS_UNREACHABLE},
      {"net::ERR_CONNECTION_TIMED_OUT", ERR_CONNECTION_TIMED_OUT},
      {"net::ERR_CERT_COMMON_NAME_INVALID", ERR_CERT_COMMON_NAME_INVALID},
      {"net::ERR_CERT_DATE_INVALID", ERR_CERT_DATE_INVALID},
      {"net::ERR_CERT_AUTHORITY_INVALID", ERR_CERT_AUTHORITY_INVALID},
      {"net::ERR_INVALID_URL", ERR_INVALID_URL},
      {"net::ERR_DISALLOWED_URL_SCHEME", ERR_DISALLOWED_URL_SCHEME},
      {"net::ERR_UNKNOWN_URL_SCHEME", ERR_UNKNOWN_URL_SCHEME},
      {"net::ERR_TOO_MANY_REDIRECTS", ERR_TOO_MANY_REDIRECTS},
      {"net::ERR_UNSAFE_REDIRECT", ERR_UNSAFE_REDIRECT},
      {"net::ERR_UNSAFE_PORT", ERR_UNSAFE_PORT},
      {"net::ERR_INVALID_RESPONSE", ERR_INVALID_RESPONSE},
      {"net::ERR_EMPTY_RESPONSE", ERR_EMPTY_RESPONSE},
  };
  auto found = kCodes.find(text);
  return found == kCodes.end() ? ERR_FAILED : found->second;
}

// A document is settled before the table because its type depends on the frame it loads into.
// Fetch and XHR share one CEF type, and a type the table does not know is reported as a plain
// subresource.
cef_resource_type_t ResourceType(const std::string& type, bool mainFrame) {
  static const std::map<std::string, cef_resource_type_t> kTypes = {
      {"Stylesheet", RT_STYLESHEET}, {"Script", RT_SCRIPT}, {"Image", RT_IMAGE},
      {"Font", RT_FONT_RESOURCE},    {"Media", RT_MEDIA},   {"XHR", RT_XHR},
      {"Fetch", RT_XHR},             {"Ping", RT_PING},     {"CSPViolationReport", RT_CSP_REPORT},
      {"Prefetch", RT_PREFETCH},     {"Manifest", RT_SUB_RESOURCE},
  };
  if (type == "Document") return mainFrame ? RT_MAIN_FRAME : RT_SUB_FRAME;
  auto found = kTypes.find(type);
  return found == kTypes.end() ? RT_SUB_RESOURCE : found->second;
}

// Schemes the browser opens itself; a navigation to any other goes to the system.
bool IsBrowserScheme(const std::string& url) {
  static const std::set<std::string> kSchemes = {"http", "https", "file", "data", "about", "blob",
                                                 "javascript", "chrome", "chrome-error", "ws", "wss", "devtools"};
  const size_t colon = url.find(':');
  // An address without a colon has no scheme, so it is relative to the page and stays with the
  // browser.
  if (colon == std::string::npos) return true;
  std::string scheme = url.substr(0, colon);
  // Schemes are case-insensitive, so "HTTP" must match "http" in the set. A scheme such as
  // "mailto" is not in it, and HandleEvent then reports ExternalProtocolRequested.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return kSchemes.count(scheme) > 0;
}

// "scheme://host[:port]" of an http(s) address, as script contexts report their origin.
std::string WebOrigin(const std::string& url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return std::string();
  std::string scheme = url.substr(0, schemeEnd);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return std::string();
  const size_t hostStart = schemeEnd + 3;
  // The authority ends at the first slash, question mark or hash, whichever comes first, since an
  // address may have a query without a path.
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string authority = url.substr(hostStart, hostEnd - hostStart);
  // User name and password are not part of an origin; everything up to the last @ is cut off.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string defaultPort = scheme == "http" ? ":80" : ":443";
  // An origin leaves out its scheme's default port, so it has to go before the two can be compared
  // as text. Under https, the authority Host:443 becomes host, while Host:8443 keeps its port
  // because its last four characters are 8443 and not :443. An authority that is nothing but the
  // port is left as it is.
  if (authority.size() > defaultPort.size() &&
      authority.compare(authority.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0) {
    authority.erase(authority.size() - defaultPort.size());
  }
  return scheme + "://" + authority;
}

// Reads a protocol field that may be missing or of another type. Such a field gives an empty
// string, where asString would throw for an object or an array, so the handlers need no check
// before each read.
std::string Text(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// CORVANTH_DEVTOOLS_TRACE=1 also shows what became of each picture, beside the protocol's trace.
void TracePicture(const char* what, int width, int height, bool shown) {
  if (!DevToolsTracing()) return;
  DevToolsTrace(std::string("picture ") + what + " " + std::to_string(width) + "x" + std::to_string(height) +
                (shown ? " shown" : " dropped"));
}

// The protocol takes replacement headers as a list of name and value pairs, not as an object, so
// two headers of the same name both survive.
Json::Value Headers(const std::vector<std::pair<std::string, std::string>>& headers) {
  Json::Value list(Json::arrayValue);
  for (const auto& [name, value] : headers) {
    Json::Value entry;
    entry["name"] = name;
    entry["value"] = value;
    list.append(entry);
  }
  return list;
}

}  // namespace

// What the engine knows of one page. CreateView makes it and SetUpView fills in its browser side.
// The engine thread owns the loading, context and capture state; id, session and the ready and
// closed marks are also read by callers' threads, so those are written under lock_. Posted tasks
// hold it by shared pointer, so it can outlive its entry in views_ and they must test closed
// again.
struct ChromiumEngine::View {
  ViewId id = 0;
  // Resize changes the width and height here, and EmitPixels accepts only pictures of exactly this
  // size.
  ViewSpec spec;
  std::string targetId;
  std::string sessionId;
  // Set last in SetUpView, once session and main frame are known. The other methods test it before
  // they use either.
  bool ready = false;
  // Set before the browser is asked to close the page, so no further command or event is handled
  // for a view on its way out.
  bool closed = false;
  bool hidden = false;
  // The key of the top frame; it decides which loads change the loading state and whose titles
  // count.
  std::string mainFrame;

  // Loading state of one frame, carried from event to event so that a LoadStarted is matched by
  // one LoadFinished and a failed load gets none.
  struct FrameState {
    std::string url;
    int status = 0;
    bool started = false;  // a load start was reported and its end was not
    bool failed = false;   // the current navigation failed; its error page is not reported
  };
  // Entries appear on first mention of a frame, as the handlers use operator[], and go when the
  // frame is detached.
  std::map<std::string, FrameState> frames;
  struct Context {
    std::string frame;
    std::string origin;
  };
  // Script contexts of the pages' own main worlds, by the browser's context number. HandleBinding
  // ignores messages from a context that is not in here.
  std::map<int, Context> contexts;
  std::map<std::string, std::pair<std::string, std::string>> navigations;  // request -> frame, url
  // The picture last handed to Painted. It is shared and constant, so the receiver may keep it
  // while the engine compares the next picture with it.
  std::shared_ptr<const Pixels> lastFrame;
  uint64_t frameSerial = 0;  // screencast frames shown; engine thread
  // The encoded image of the last screencast frame: the browser sends the same picture again
  // after each capture, which is no change (engine thread).
  std::string lastScreencastData;
  // The first half of a character beyond U+FFFF, typed as two character events (under lock_).
  char16_t highSurrogate = 0;
  // When the page counts as settled and is captured; the maximum time means that no capture is
  // due. Run sleeps until the earliest of these over the views.
  Clock::time_point settleAt = Clock::time_point::max();
  // Captures, one at a time (engine thread). The browser draws a capture at the size the page
  // had when it was asked and puts that size back when it is done, so a capture still running
  // across a size change leaves the page at the old size: the size is set again after it.
  bool capturing = false;
  // Besides timing the capture, this tells captures apart: an answer carries its own send time and
  // frees the slot only if the two still match.
  Clock::time_point captureSentAt;
  bool captureWanted = false;  // asked for while one ran
  bool captureWantedForced = false;
  uint64_t sizeSerial = 0;  // size changes sent to the browser
};

ChromiumEngine::ChromiumEngine() = default;

ChromiumEngine::~ChromiumEngine() { Stop(); }

// Launches the browser first and starts the engine thread only if that worked, so a failed start
// leaves no thread to join. The events pointer is kept and used from the engine thread, so it must
// stay valid until Stop has returned.
bool ChromiumEngine::Start(EngineEvents* events, const EngineStart& start) {
  events_ = events;
  start_ = start;
  if (!Launch()) return false;
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Ends in a fixed order: no new tasks, then the thread, then the browser. Queued tasks are
// dropped, but one already running is finished first, and that may take as long as the browser
// call it waits for. A second call finds nothing left to do. It must not be called on the engine
// thread, which cannot join itself.
void ChromiumEngine::Stop() {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    stopping_ = true;
    queue_.clear();
  }
  queueWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::shared_ptr<DevToolsConnection> connection;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Taken out under the lock but stopped after it is released, because the connection's
    // callbacks end up in methods that take lock_ too.
    connection.swap(connection_);
    views_.clear();
    spareTarget_ = {};
  }
  if (connection) connection->Stop();
}

pid_t ChromiumEngine::BrowserProcess() const {
  std::shared_ptr<DevToolsConnection> current = connection();
  return current ? current->pid() : -1;
}

// Starts the browser and checks that it answers before connection_ is set, so the other methods
// never see a connection that has not replied once. It is used by Start and again by Restart, and
// leaves the engine without a connection if it fails.
bool ChromiumEngine::Launch() {
  ChromiumLaunch launch;
  const char* executable = std::getenv(kChromiumVariable);
  // An environment variable that is set but empty counts as unset.
  launch.executable = executable && *executable ? executable : kChromiumExecutable;
  launch.arguments = BrowserArguments(start_);
  launch.logFile = start_.logFile;
  auto browser = std::make_shared<DevToolsConnection>();
  // The callback must not hold a shared pointer to the connection that stores it, or the two would
  // keep each other alive.
  std::weak_ptr<DevToolsConnection> weak = browser;
  const bool started = browser->Start(
      launch,
      [this](const std::string& method, const Json::Value& params, const std::string& session) {
        OnEvent(method, params, session);
      },
      [this, weak] {
        // The browser died: start it again on the engine thread, if this one is still current.
        Post([this, weak] {
          // Judged when the task runs, not when the browser died: by then another connection may
          // have taken its place, and the end of the old one must not bring the new one down.
          if (weak.lock() == connection()) Restart();
        });
      });
  if (!started) return false;
  // Asked before the browser is known to answer: the pipe holds the commands until it reads.
  auto spare = std::make_shared<std::promise<std::string>>();
  Json::Value blank;
  blank["url"] = "about:blank";
  // A refused request has no targetId and so fulfils the promise with an empty string; SetUpView
  // takes that as no spare page and makes its own.
  browser->Send("Target.createTarget", blank, std::string(),
                [spare](const Json::Value& created, const std::string&) { spare->set_value(Text(created["targetId"])); });
  Json::Value version;
  // The version itself is not used. The call only shows, within kStartLimit, that the browser has
  // come up and reads its pipe.
  if (!browser->Call("Browser.getVersion", Json::Value(Json::objectValue), std::string(), &version, nullptr,
                        kStartLimit)) {
    browser->Stop();
    return false;
  }
  // Downloads are not written anywhere by the engine.
  Json::Value downloads;
  downloads["behavior"] = "deny";
  browser->Send("Browser.setDownloadBehavior", downloads);
  std::lock_guard<std::mutex> hold(lock_);
  connection_ = browser;
  spareTarget_ = spare->get_future().share();
  return true;
}

// Runs on the engine thread after the browser's death. The views went with the old process and are
// dropped without a ViewClosed; EngineRestarted, sent only once a new browser answers, is the sign
// that they have to be created again.
void ChromiumEngine::Restart() {
  std::shared_ptr<DevToolsConnection> old;
  {
    std::lock_guard<std::mutex> hold(lock_);
    old.swap(connection_);
    views_.clear();
    spareTarget_ = {};
  }
  if (old) old->Stop();
  // The count goes up before the launch, so a launch that fails uses up a try as well. Counting
  // from zero, the fifth death is still followed by a restart and the sixth is not. The engine
  // then has no connection, and later calls find none and send nothing.
  if (++restarts_ > kMaxRestarts || !Launch()) return;
  events_->EngineRestarted();
}

std::shared_ptr<DevToolsConnection> ChromiumEngine::connection() const {
  std::lock_guard<std::mutex> hold(lock_);
  return connection_;
}

std::shared_ptr<ChromiumEngine::View> ChromiumEngine::FindView(ViewId id) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = views_.find(id);
  return found == views_.end() ? nullptr : found->second;
}

// A search over the views, as events name the session and not the view. Events of the browser
// itself have no session; they must not match a view whose session is still empty.
std::shared_ptr<ChromiumEngine::View> ChromiumEngine::ViewOfSession(const std::string& sessionId) const {
  if (sessionId.empty()) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [id, view] : views_) {
    if (view->sessionId == sessionId) return view;
  }
  return nullptr;
}

// Sends a command without waiting for a reply, and may be called on any thread. A view that is
// unknown, not ready or closing gets nothing, and the caller is not told.
void ChromiumEngine::SendToView(ViewId id, const std::string& method, Json::Value params) {
  // Fetched before the block below because connection() takes lock_ itself, and a std::mutex must
  // not be locked twice by one thread.
  std::shared_ptr<DevToolsConnection> current = connection();
  std::string session;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = views_.find(id);
    if (found == views_.end() || !found->second->ready || found->second->closed) return;
    session = found->second->sessionId;
  }
  if (current) current->Send(method, std::move(params), session);
}

// ---- The engine thread

void ChromiumEngine::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    // Once the engine is stopping, a task would never run, so it is dropped here.
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  queueWake_.notify_one();
}

// The engine thread's loop. Queued tasks go first, and settled views are looked at only when the
// queue is empty, so a capture never overtakes events that have already arrived. Locks are taken
// in the order queueLock_, then lock_; for that reason Post must not be called while lock_ is
// held.
void ChromiumEngine::Run() {
  std::unique_lock<std::mutex> hold(queueLock_);
  while (!stopping_) {
    if (!queue_.empty()) {
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      // Released while the task runs, so that other threads can post meanwhile and the task can
      // post further tasks itself.
      hold.unlock();
      task();
      hold.lock();
      continue;
    }
    // Views whose page has settled get their exact frame.
    Clock::time_point next = Clock::time_point::max();
    std::vector<std::shared_ptr<View>> due;
    {
      std::lock_guard<std::mutex> views(lock_);
      const Clock::time_point now = Clock::now();
      for (const auto& [id, view] : views_) {
        if (view->settleAt <= now) {
          // Cleared before the capture is asked for, or the next pass would find the same view due
          // again.
          view->settleAt = Clock::time_point::max();
          due.push_back(view);
        } else if (view->settleAt < next) {
          next = view->settleAt;
        }
      }
    }
    if (!due.empty()) {
      hold.unlock();
      // Done without queueLock_, since HandleScreenshot takes lock_ and sends to the browser.
      for (const auto& view : due) HandleScreenshot(view, false);
      hold.lock();
      continue;
    }
    if (next == Clock::time_point::max()) {
      // Nothing is due, so only a new task or Stop can end the wait. Settle times are set by tasks
      // on this same thread, so the next pass sees them without a wake-up.
      queueWake_.wait(hold);
    } else {
      queueWake_.wait_until(hold, next);
    }
  }
}

// Receives the events from the connection and passes them to the engine thread. It must return
// quickly and not wait for replies; the handlers that do wait run later, from the queue.
void ChromiumEngine::OnEvent(const std::string& method, const Json::Value& params, const std::string& sessionId) {
  if (DevToolsTracing() && method != "Page.screencastFrame") {
    DevToolsTrace(method + " " + params.toStyledString().substr(0, 300));
  }
  if (method == "Page.screencastFrame") {
    // Acknowledged at once, so the next frame is not held back by decoding; a frame still
    // waiting to be decoded is replaced by the newer one, so a busy engine thread shows the
    // latest picture rather than falling behind.
    Json::Value ack;
    // Two different things share this name: the one in params is the number of the frame being
    // acknowledged, while the argument sessionId names the page's session.
    ack["sessionId"] = params["sessionId"];
    if (auto current = connection()) current->Send("Page.screencastFrameAck", ack, sessionId);
    {
      std::lock_guard<std::mutex> hold(lock_);
      // An entry means that a task for this session is already queued and will pick up whatever is
      // newest. If three frames come while the engine thread is busy, the first posts the task,
      // the other two replace the stored frame, and the third is the one shown.
      const bool waiting = waitingFrames_.count(sessionId) > 0;
      waitingFrames_[sessionId] = params;
      if (waiting) return;
    }
    Post([this, sessionId] {
      Json::Value latest;
      {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = waitingFrames_.find(sessionId);
        if (found == waitingFrames_.end()) return;
        latest = std::move(found->second);
        // Removed before the frame is handled, so a frame arriving during the decoding posts a
        // task of its own.
        waitingFrames_.erase(found);
      }
      HandleEvent("Page.screencastFrame", latest, sessionId);
    });
    return;
  }
  Post([this, method, params, sessionId] { HandleEvent(method, params, sessionId); });
}

// ---- Views

void ChromiumEngine::CreateView(ViewId id, const ViewSpec& spec) {
  auto view = std::make_shared<View>();
  view->id = id;
  view->spec = spec;
  {
    std::lock_guard<std::mutex> hold(lock_);
    views_[id] = view;
  }
  Post([this, id, spec] { SetUpView(id, spec); });
}

// Gives the view a page in the browser, attaches to it and prepares it, then reports ViewCreated.
// It waits for several replies on the engine thread, and events that arrive meanwhile stay queued
// until it returns. They are therefore handled with ready already set and after ViewCreated. If a
// step fails, the view stays in views_ but never becomes ready, and no event is sent.
void ChromiumEngine::SetUpView(ViewId id, const ViewSpec& spec) {
  std::shared_ptr<View> view = FindView(id);
  std::shared_ptr<DevToolsConnection> current = connection();
  if (!view || view->closed || !current) return;
  std::shared_future<std::string> spare;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Emptied in the same step, so one view alone gets the spare page. Later views find no valid
    // future and have a page made for them.
    spare = std::move(spareTarget_);
    spareTarget_ = {};
  }
  Json::Value created;
  if (spare.valid() && spare.wait_for(kStartLimit) == std::future_status::ready) created["targetId"] = spare.get();
  if (Text(created["targetId"]).empty()) {
    Json::Value target;
    target["url"] = "about:blank";
    target["width"] = spec.width;
    target["height"] = spec.height;
    if (!current->Call("Target.createTarget", target, std::string(), &created)) return;
  }
  Json::Value attach;
  attach["targetId"] = created["targetId"];
  // Flat mode sends the page's commands and events over the same pipe, marked with the session id,
  // which is what Send and OnEvent rely on.
  attach["flatten"] = true;
  Json::Value attached;
  if (!current->Call("Target.attachToTarget", attach, std::string(), &attached)) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    view->targetId = Text(created["targetId"]);
    view->sessionId = Text(attached["sessionId"]);
  }
  const std::string& session = view->sessionId;
  const Json::Value none(Json::objectValue);
  for (const char* domain : {"Page.enable", "Runtime.enable", "Network.enable", "Inspector.enable"}) {
    current->Send(domain, none, session);
  }
  Json::Value fetch;
  // Holds back every request before it is sent until it is continued or failed;
  // HandleRequestPaused passes each one on for that decision.
  fetch["patterns"][0]["urlPattern"] = "*";
  fetch["patterns"][0]["requestStage"] = "Request";
  current->Send("Fetch.enable", fetch, session);
  Json::Value binding;
  binding["name"] = start_.bindingName;
  current->Send("Runtime.addBinding", binding, session);
  Json::Value script;
  script["source"] = start_.pageScript;
  // Registered before the view can be navigated, so the script runs in each new document ahead of
  // the page's own scripts. The binding it reports through is added just before it.
  current->Send("Page.addScriptToEvaluateOnNewDocument", script, session);
  Json::Value metrics;
  metrics["width"] = spec.width;
  metrics["height"] = spec.height;
  // One page pixel is one picture pixel. EmitPixels depends on this, as it compares the picture's
  // size with the view's size directly.
  metrics["deviceScaleFactor"] = 1;
  metrics["mobile"] = false;
  current->Send("Emulation.setDeviceMetricsOverride", metrics, session);
  if (spec.transparent) {
    Json::Value background;
    background["color"]["r"] = 0;
    background["color"]["g"] = 0;
    background["color"]["b"] = 0;
    // Zero alpha lets the page's transparent parts show in the PNG captures; JPEG frames have no
    // alpha to carry it.
    background["color"]["a"] = 0;
    current->Send("Emulation.setDefaultBackgroundColorOverride", background, session);
  }
  Json::Value chooser;
  chooser["enabled"] = true;
  current->Send("Page.setInterceptFileChooserDialog", chooser, session);
  Json::Value tree;
  // The commands above were sent without waiting. This one is waited for, because the main frame's
  // key in its reply is needed by navigation and by the event handlers.
  if (!current->Call("Page.getFrameTree", none, session, &tree)) return;
  FrameInfo main;
  main.key = Text(tree["frameTree"]["frame"]["id"]);
  main.url = Text(tree["frameTree"]["frame"]["url"]);
  {
    std::lock_guard<std::mutex> hold(lock_);
    view->mainFrame = main.key;
    view->frames[main.key].url = main.url;
    view->ready = true;
  }
  if (!view->hidden) StartScreencast(view);
  // Sent without holding lock_, so the receiver can call back into the engine.
  events_->ViewCreated(id, main);
}

void ChromiumEngine::StartScreencast(const std::shared_ptr<View>& view) {
  // The first frame after a start must be looked at even if it equals the last one seen, since the
  // view may have changed size or been hidden in between.
  view->lastScreencastData.clear();
  Json::Value screencast;
  screencast["format"] = "jpeg";
  screencast["quality"] = kJpegQuality;
  screencast["everyNthFrame"] = 1;
  // Frames are captured at most at the view's size (the browser keeps a capture's first size
  // and shape otherwise, when the view was sized after the page was first drawn).
  screencast["maxWidth"] = view->spec.width;
  screencast["maxHeight"] = view->spec.height;
  if (auto current = connection()) current->Send("Page.startScreencast", screencast, view->sessionId);
}

// Queued like the other calls, so it follows the view's setup. ViewClosed is reported in any case,
// even for a view that is not known or was dropped by Restart.
void ChromiumEngine::CloseView(ViewId id) {
  Post([this, id] {
    std::shared_ptr<View> view = FindView(id);
    if (view) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        view->closed = true;
      }
      std::shared_ptr<DevToolsConnection> current = connection();
      if (current && !view->targetId.empty()) {
        Json::Value close;
        close["targetId"] = view->targetId;
        current->Call("Target.closeTarget", close, std::string(), nullptr);
      }
      // Held to the end of this block only, so ViewClosed below goes out without the lock.
      std::lock_guard<std::mutex> hold(lock_);
      views_.erase(id);
    }
    events_->ViewClosed(id);
  });
}

void ChromiumEngine::Navigate(ViewId id, const std::string& frameKey, const std::string& url) {
  Post([this, id, frameKey, url] {
    std::shared_ptr<View> view = FindView(id);
    std::shared_ptr<DevToolsConnection> current = connection();
    if (!view || !view->ready || view->closed || !current) return;
    Json::Value navigate;
    navigate["url"] = url;
    // The browser takes a navigation without a frameId as one of the main frame, so the key is
    // given only for a subframe.
    if (!frameKey.empty() && frameKey != view->mainFrame) navigate["frameId"] = frameKey;
    const std::string frame = frameKey.empty() ? view->mainFrame : frameKey;
    current->Send("Page.navigate", navigate, view->sessionId,
                  [this, id, frame, url](const Json::Value&, const std::string& error) {
                    // A navigation the browser refuses outright (a malformed address) reaches
                    // no network and fails here.
                    if (!error.empty() && error.find("ended") == std::string::npos) {
                      events_->LoadFailed(id, frame, ERR_INVALID_URL, error, url);
                    }
                  });
  });
}

void ChromiumEngine::Reload(ViewId id) {
  Post([this, id] { SendToView(id, "Page.reload", Json::Value(Json::objectValue)); });
}

// Sent from the caller's thread instead of being queued, so it need not wait behind a task that is
// itself waiting for the browser.
void ChromiumEngine::StopLoad(ViewId id) { SendToView(id, "Page.stopLoading", Json::Value(Json::objectValue)); }

void ChromiumEngine::GoBack(ViewId id) {
  Post([this, id] {
    if (auto view = FindView(id)) NavigateHistory(view, -1);
  });
}

void ChromiumEngine::GoForward(ViewId id) {
  Post([this, id] {
    if (auto view = FindView(id)) NavigateHistory(view, 1);
  });
}

// Moves by step through the page's own history list, read fresh from the browser each time. At
// index 0 a step of -1 gives -1 and nothing happens; with three entries, index 2 and a step of 1
// gives 3, which is past the end and ignored too.
void ChromiumEngine::NavigateHistory(const std::shared_ptr<View>& view, int step) {
  std::shared_ptr<DevToolsConnection> current = connection();
  Json::Value history;
  if (!view->ready || !current ||
      !current->Call("Page.getNavigationHistory", Json::Value(Json::objectValue), view->sessionId, &history)) {
    return;
  }
  const int index = history["currentIndex"].asInt() + step;
  if (index < 0 || index >= static_cast<int>(history["entries"].size())) return;
  Json::Value entry;
  entry["entryId"] = history["entries"][index]["id"];
  current->Send("Page.navigateToHistoryEntry", entry, view->sessionId);
}

void ChromiumEngine::ExecuteScript(ViewId id, const std::string& frameKey, const std::string& code) {
  Post([this, id, frameKey, code] {
    std::shared_ptr<View> view = FindView(id);
    if (!view || !view->ready) return;
    Json::Value evaluate;
    evaluate["expression"] = code;
    for (const auto& [contextId, context] : view->contexts) {
      // The map is ordered by context number, so if a frame has more than one context listed, the
      // highest number wins.
      if (context.frame == frameKey) evaluate["contextId"] = contextId;
    }
    // Without a context number the browser runs the code in the main frame. That is right for the
    // main frame only; code for another frame would run in the wrong document, so it is dropped.
    if (!evaluate.isMember("contextId") && frameKey != view->mainFrame) return;
    if (auto current = connection()) current->Send("Runtime.evaluate", evaluate, view->sessionId);
  });
}

void ChromiumEngine::Resize(ViewId id, int width, int height) {
  Post([this, id, width, height] {
    std::shared_ptr<View> view = FindView(id);
    if (!view) return;
    // Kept even if the view is not ready or hidden. SetHidden starts the screencast from these
    // values when the view is shown again.
    view->spec.width = width;
    view->spec.height = height;
    if (view->ready) ApplySize(view);
  });
}

// Brings the page to the size in spec, restarts the screencast at that size and asks for a forced
// capture. Resize calls it, and so does a capture's answer that finds the size changed while it
// ran.
void ChromiumEngine::ApplySize(const std::shared_ptr<View>& view) {
  // Raised before anything is sent, so a capture already under way can tell from its older number
  // that the size moved on.
  ++view->sizeSerial;
  Json::Value metrics;
  metrics["width"] = view->spec.width;
  metrics["height"] = view->spec.height;
  metrics["deviceScaleFactor"] = 1;
  metrics["mobile"] = false;
  SendToView(view->id, "Emulation.setDeviceMetricsOverride", metrics);
  // A hidden page takes the new size but draws nothing for the view; SetHidden restarts the
  // pictures when it is shown.
  if (view->hidden) return;
  // The screencast keeps the size it started with at times (a view shown after it was
  // drawn at one pixel sent one-pixel frames for good): it starts again at the new size.
  SendToView(view->id, "Page.stopScreencast", Json::Value(Json::objectValue));
  StartScreencast(view);
  HandleScreenshot(view, true);
}

void ChromiumEngine::SetHidden(ViewId id, bool hidden) {
  Post([this, id, hidden] {
    std::shared_ptr<View> view = FindView(id);
    if (!view || view->hidden == hidden) return;
    view->hidden = hidden;
    if (!view->ready) return;
    if (hidden) {
      // A settle time left standing would wake the engine thread for a capture that a hidden view
      // does not take.
      view->settleAt = Clock::time_point::max();
      SendToView(id, "Page.stopScreencast", Json::Value(Json::objectValue));
      return;
    }
    StartScreencast(view);
    // The page may look just as it did before it was hidden, in which case no change would be
    // found; a forced capture paints the view regardless.
    HandleScreenshot(view, true);
  });
}

void ChromiumEngine::Invalidate(ViewId id) {
  Post([this, id] {
    std::shared_ptr<View> view = FindView(id);
    // Forced, so the whole view is painted again even if the page's picture has not changed.
    if (view && view->ready && !view->hidden) HandleScreenshot(view, true);
  });
}

void ChromiumEngine::SetFocus(ViewId id, bool focus) {
  Json::Value emulation;
  emulation["enabled"] = focus;
  SendToView(id, "Emulation.setFocusEmulationEnabled", emulation);
}

void ChromiumEngine::MouseMove(ViewId id, int x, int y, uint32_t modifiers, bool leave) {
  Json::Value event;
  event["type"] = "mouseMoved";
  // The protocol has no leave event: the pointer moves off the page.
  event["x"] = leave ? -1 : x;
  event["y"] = leave ? -1 : y;
  event["modifiers"] = ProtocolModifiers(modifiers);
  event["buttons"] = ProtocolButtons(modifiers);
  SendToView(id, "Input.dispatchMouseEvent", event);
}

void ChromiumEngine::MouseClick(ViewId id, int x, int y, uint32_t modifiers, cef_mouse_button_type_t button, bool up,
                                int clickCount) {
  Json::Value event;
  event["type"] = up ? "mouseReleased" : "mousePressed";
  event["x"] = x;
  event["y"] = y;
  event["button"] = ButtonName(button);
  event["clickCount"] = clickCount;
  event["modifiers"] = ProtocolModifiers(modifiers);
  event["buttons"] = ProtocolButtons(modifiers);
  SendToView(id, "Input.dispatchMouseEvent", event);
}

void ChromiumEngine::MouseWheel(ViewId id, int x, int y, uint32_t modifiers, int deltaX, int deltaY) {
  Json::Value event;
  event["type"] = "mouseWheel";
  event["x"] = x;
  event["y"] = y;
  // The library's deltas are positive upwards and leftwards (the wheel's own sense); the
  // page's scroll deltas point the other way.
  event["deltaX"] = -deltaX;
  event["deltaY"] = -deltaY;
  event["modifiers"] = ProtocolModifiers(modifiers);
  SendToView(id, "Input.dispatchMouseEvent", event);
}

// Turns a CEF key event into a protocol one on the caller's thread. Character events carry text
// alone; key presses and releases carry key codes and, where KeyName knows one, the key's name. A
// press is sent as rawKeyDown, which types no text, because the text follows in its own character
// event.
void ChromiumEngine::Key(ViewId id, const CefKeyEvent& key) {
  Json::Value event;
  event["modifiers"] = ProtocolModifiers(key.modifiers);
  event["isSystemKey"] = key.is_system_key != 0;
  if (key.type == KEYEVENT_CHAR) {
    // Some callers give the character only as the key code, so that is used when the character
    // field is zero.
    const char16_t character = key.character ? key.character : static_cast<char16_t>(key.windows_key_code);
    std::u16string units(1, character);
    {
      // A character beyond U+FFFF comes in two halves: the page gets it whole.
      std::lock_guard<std::mutex> hold(lock_);
      // The lock covers the stored half and must be released before SendToView, which takes it
      // again.
      auto found = views_.find(id);
      if (found == views_.end()) return;
      char16_t& high = found->second->highSurrogate;
      const bool isHigh = character >= 0xD800 && character <= 0xDBFF;
      const bool isLow = character >= 0xDC00 && character <= 0xDFFF;
      if (isLow && !high) return;  // half a character is none
      if (isLow) units.insert(units.begin(), high);
      // A high half is stored and waits; any other character clears it. For U+1F600, 0xD83D is
      // stored and nothing is sent, then 0xDE00 is joined to it and one event carries both. A high
      // half followed by "a" is forgotten and only "a" is sent.
      high = isHigh ? character : 0;
      if (isHigh) return;
    }
    const std::string text = CefString(units).ToString();
    event["type"] = "char";
    event["text"] = text;
    event["unmodifiedText"] = text;
  } else {
    event["type"] = key.type == KEYEVENT_KEYUP ? "keyUp" : "rawKeyDown";
    event["windowsVirtualKeyCode"] = key.windows_key_code;
    event["nativeVirtualKeyCode"] = key.native_key_code;
    const std::string name = KeyName(key.windows_key_code);
    if (!name.empty()) event["key"] = name;
  }
  SendToView(id, "Input.dispatchKeyEvent", event);
}

void ChromiumEngine::CaptureLost(ViewId) {
  // The page keeps no pointer capture of its own across a lost window capture.
}

// Runs one call in the given script context and waits for its answer, on the caller's thread, for
// at most kPageCallLimit. The result holds success, value and error text. It fails with a text
// when the view or the browser is gone, the command fails, the script throws, or the page answers
// in an unexpected form.
PageCallResult ChromiumEngine::CallPage(ViewId id, int contextId, const Json::Value& call) {
  std::shared_ptr<DevToolsConnection> current = connection();
  std::string session;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = views_.find(id);
    if (found != views_.end() && found->second->ready) session = found->second->sessionId;
  }
  if (!current || session.empty()) return {false, Json::Value(), "The page is gone."};
  Json::StreamWriterBuilder writer;
  // No indentation keeps the call on one line, as it becomes part of a script expression.
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  Json::Value evaluate;
  evaluate["expression"] = "__zavRuntime.run(" + Json::writeString(writer, call) + ")";
  evaluate["contextId"] = contextId;
  // Asks for the answer as plain JSON; otherwise the browser would return a handle to an object
  // living in the page.
  evaluate["returnByValue"] = true;
  Json::Value result;
  std::string error;
  if (!current->Call("Runtime.evaluate", evaluate, session, &result, &error, kPageCallLimit)) {
    return {false, Json::Value(), error};
  }
  // A script that throws is still a successful command, so the exception has to be looked for
  // here. Its description is preferred, and the shorter general text is used when there is none.
  if (result.isMember("exceptionDetails")) {
    const Json::Value& details = result["exceptionDetails"];
    std::string message = Text(details["exception"]["description"]);
    return {false, Json::Value(), message.empty() ? Text(details["text"]) : message};
  }
  const Json::Value& answer = result["result"]["value"];
  // The page's runtime wraps its answers as an object with "ok" and either "v", the value, or "x",
  // the error text. Anything else is not an answer.
  if (!answer.isObject() || !answer["ok"].isBool()) return {false, Json::Value(), "The page gave no answer."};
  if (!answer["ok"].asBool()) return {false, Json::Value(), Text(answer["x"])};
  return {true, answer["v"], std::string()};
}

// ---- Events

void ChromiumEngine::HandleEvent(const std::string& method, const Json::Value& params, const std::string& sessionId) {
  std::shared_ptr<View> view = ViewOfSession(sessionId);
  if (!view || !view->ready || view->closed) return;
  const ViewId id = view->id;

  if (method == "Page.screencastFrame") {
    if (!view->hidden) HandleFrame(view, params);
  } else if (method == "Page.frameStartedLoading") {
    const std::string frame = Text(params["frameId"]);
    // A new load clears the mark of an earlier failure, or its end would not be reported.
    view->frames[frame].failed = false;
    if (frame == view->mainFrame) ReportLoadingState(view, true);
  } else if (method == "Page.frameNavigated") {
    const Json::Value& frame = params["frame"];
    FrameInfo info;
    info.key = Text(frame["id"]);
    info.parentKey = Text(frame["parentId"]);
    info.name = Text(frame["name"]);
    info.url = Text(frame["url"]) + Text(frame["urlFragment"]);
    View::FrameState& state = view->frames[info.key];
    if (info.url.rfind("chrome-error://", 0) == 0) {
      state.failed = true;  // the error page of a failure already reported
      return;
    }
    state.url = info.url;
    // Set only for a document that was really reached, so the stop event that follows an error
    // page reports no LoadFinished.
    state.started = true;
    events_->FrameNavigated(id, info);
    events_->LoadStarted(id, info.key);
  } else if (method == "Page.frameStoppedLoading") {
    const std::string frame = Text(params["frameId"]);
    View::FrameState& state = view->frames[frame];
    if (state.started && !state.failed) events_->LoadFinished(id, frame, state.status);
    state.started = false;
    if (frame == view->mainFrame) ReportLoadingState(view, false);
  } else if (method == "Page.navigatedWithinDocument") {
    const std::string frame = Text(params["frameId"]);
    view->frames[frame].url = Text(params["url"]);
    events_->SameDocumentNavigated(id, frame, Text(params["url"]));
  } else if (method == "Page.frameDetached") {
    const std::string frame = Text(params["frameId"]);
    view->frames.erase(frame);
    events_->FrameDetached(id, frame);
  } else if (method == "Network.requestWillBeSent") {
    // The request that loads a document has the loader's own id; this tells a navigation from the
    // page's other requests. A redirect keeps the id, so the entry is overwritten and a later
    // failure names the latest address.
    if (Text(params["type"]) == "Document" && Text(params["requestId"]) == Text(params["loaderId"])) {
      view->navigations[Text(params["requestId"])] = {Text(params["frameId"]), Text(params["request"]["url"])};
    }
  } else if (method == "Network.responseReceived") {
    if (Text(params["type"]) == "Document") {
      view->frames[Text(params["frameId"])].status = params["response"]["status"].asInt();
    }
  } else if (method == "Network.loadingFinished") {
    view->navigations.erase(Text(params["requestId"]));
  } else if (method == "Network.loadingFailed") {
    auto found = view->navigations.find(Text(params["requestId"]));
    // Failures of images, scripts and other parts of a page are not navigations and are not
    // reported as failed loads.
    if (found == view->navigations.end()) return;
    // Copied, not referenced, because the entry is erased on the next line.
    const auto [frame, url] = found->second;
    view->navigations.erase(found);
    const std::string error = Text(params["errorText"]);
    view->frames[frame].failed = true;
    events_->LoadFailed(id, frame, ErrorCode(error), error, url);
  } else if (method == "Page.windowOpen") {
    // A window.open call with features asks for a window of its own and is reported as a popup;
    // without them it is a new foreground tab.
    const bool features = params["windowFeatures"].isArray() && !params["windowFeatures"].empty();
    events_->PopupRequested(id, view->mainFrame, Text(params["url"]), Text(params["windowName"]),
                            features ? WOD_NEW_POPUP : WOD_NEW_FOREGROUND_TAB, params["userGesture"].asBool());
  } else if (method == "Page.frameRequestedNavigation") {
    const std::string url = Text(params["url"]);
    if (!IsBrowserScheme(url)) events_->ExternalProtocolRequested(id, url);
  } else if (method == "Page.javascriptDialogOpening") {
    const std::string type = Text(params["type"]);
    std::string session = view->sessionId;
    // Holds the session's name and not the view, so it can be called after the view has gone. It
    // does hold the engine, which must still exist then. The page's script stands still until the
    // dialog is answered.
    auto answer = [this, session](bool accept, const std::string& text) {
      Json::Value handle;
      handle["accept"] = accept;
      handle["promptText"] = text;
      if (auto current = connection()) current->Send("Page.handleJavaScriptDialog", handle, session);
    };
    // Leaving a page is always agreed to, without asking the program, so a page cannot hold up a
    // navigation with this question.
    if (type == "beforeunload") return answer(true, std::string());
    const cef_jsdialog_type_t dialog =
        type == "confirm" ? JSDIALOGTYPE_CONFIRM : type == "prompt" ? JSDIALOGTYPE_PROMPT : JSDIALOGTYPE_ALERT;
    events_->DialogOpened(id, dialog, Text(params["url"]), Text(params["message"]), Text(params["defaultPrompt"]),
                          answer);
  } else if (method == "Page.fileChooserOpened") {
    // Copied for the answer below, which may come long after this event's parameters are gone.
    const Json::Value node = params["backendNodeId"];
    std::string session = view->sessionId;
    events_->FileChooserOpened(id, Text(params["mode"]) == "selectMultiple" ? FILE_DIALOG_OPEN_MULTIPLE : FILE_DIALOG_OPEN,
                               {}, [this, node, session](bool chosen, const std::vector<std::string>& paths) {
                                 // A cancelled choice sends nothing, and the page's file field
                                 // stays as it was.
                                 if (!chosen || node.isNull()) return;
                                 Json::Value files;
                                 for (const std::string& path : paths) files["files"].append(path);
                                 files["backendNodeId"] = node;
                                 if (auto current = connection()) current->Send("DOM.setFileInputFiles", files, session);
                               });
  } else if (method == "Inspector.targetCrashed") {
    view->settleAt = Clock::time_point::max();  // a crashed page draws nothing to capture
    view->contexts.clear();
    view->navigations.clear();
    // The new page's first picture must not be compared with what the crashed one last showed.
    view->lastFrame = nullptr;
    view->lastScreencastData.clear();
    for (auto& [key, state] : view->frames) state.started = false;
    events_->RendererGone(id, TS_PROCESS_CRASHED);
  } else if (method == "Runtime.executionContextCreated") {
    const Json::Value& context = params["context"];
    // Only the page's main world is tracked; isolated worlds are left out, so scripts and bindings
    // never reach them through contexts.
    if (!context["auxData"]["isDefault"].asBool()) return;
    const int contextId = context["id"].asInt();
    const std::string frame = Text(context["auxData"]["frameId"]);
    view->contexts[contextId] = {frame, Text(context["origin"])};
    events_->ScriptContextCreated(id, frame, contextId, Text(context["origin"]));
  } else if (method == "Runtime.executionContextDestroyed") {
    const int contextId = params["executionContextId"].asInt();
    // Contexts that were not tracked, or were already released, erase nothing and so are not
    // reported.
    if (view->contexts.erase(contextId)) events_->ScriptContextReleased(id, contextId);
  } else if (method == "Runtime.executionContextsCleared") {
    std::map<int, View::Context> contexts;
    // The map is emptied before the reports go out, so the view no longer lists a context while
    // its release is being reported.
    contexts.swap(view->contexts);
    for (const auto& [contextId, context] : contexts) events_->ScriptContextReleased(id, contextId);
  } else if (method == "Runtime.bindingCalled") {
    HandleBinding(view, params);
  } else if (method == "Runtime.consoleAPICalled") {
    std::string message;
    for (const Json::Value& argument : params["args"]) {
      if (!message.empty()) message += ' ';
      const Json::Value& value = argument["value"];
      // Strings are joined without quotes. Objects and functions come without a value, so their
      // description is used; numbers and booleans are written as JSON.
      message += value.isString() ? value.asString() : value.isNull() ? Text(argument["description"]) : value.toStyledString();
    }
    const Json::Value& top = params["stackTrace"]["callFrames"][0];
    events_->ConsoleMessage(id, message, Text(top["url"]), top["lineNumber"].asInt() + 1);
  } else if (method == "Fetch.requestPaused") {
    HandleRequestPaused(view, params);
  }
}

// Asks the browser for the history, as that alone tells whether there is a way back or forward.
// With three entries, index 1 gives both and index 2 only back. If the call fails, both are
// reported as false.
void ChromiumEngine::ReportLoadingState(const std::shared_ptr<View>& view, bool loading) {
  bool canGoBack = false;
  bool canGoForward = false;
  Json::Value history;
  std::shared_ptr<DevToolsConnection> current = connection();
  if (current && current->Call("Page.getNavigationHistory", Json::Value(Json::objectValue), view->sessionId, &history)) {
    const int index = history["currentIndex"].asInt();
    canGoBack = index > 0;
    canGoForward = index + 1 < static_cast<int>(history["entries"].size());
  }
  events_->LoadingStateChanged(view->id, loading, canGoBack, canGoForward);
}

// Passes a held request to the program and hands it the means to answer. The request stays held
// until one of the two closures below has sent its command, so an answer is needed for each. They
// keep session and request id by value and fetch the connection when called, so they may be called
// later and from another thread.
void ChromiumEngine::HandleRequestPaused(const std::shared_ptr<View>& view, const Json::Value& params) {
  const std::string requestId = Text(params["requestId"]);
  const std::string frame = Text(params["frameId"]);
  const std::string type = Text(params["resourceType"]);
  RequestInfo request;
  request.url = Text(params["request"]["url"]) + Text(params["request"]["urlFragment"]);
  request.method = Text(params["request"]["method"]);
  for (const std::string& name : params["request"]["headers"].getMemberNames()) {
    request.headers.emplace_back(name, Text(params["request"]["headers"][name]));
  }
  request.resourceType = ResourceType(type, frame == view->mainFrame);
  const std::string session = view->sessionId;
  const ViewId id = view->id;
  auto fail = [this, session, requestId] {
    Json::Value failure;
    failure["requestId"] = requestId;
    failure["errorReason"] = "Aborted";
    if (auto current = connection()) current->Send("Fetch.failRequest", failure, session);
  };
  auto resourceAnswer = [this, session, requestId, fail](const RequestAnswer& answer) {
    if (answer.cancel) return fail();
    Json::Value go;
    go["requestId"] = requestId;
    if (!answer.url.empty()) go["url"] = answer.url;
    // Headers are sent only when they were changed, since a list given here replaces the request's
    // own.
    if (answer.headersChanged) go["headers"] = Headers(answer.headers);
    if (auto current = connection()) current->Send("Fetch.continueRequest", go, session);
  };
  // Anything but a document skips the navigation question and is answered in one step.
  if (type != "Document") return events_->ResourceRequested(id, frame, request, resourceAnswer);
  // A navigation: the library first asks whether the frame may browse there.
  const bool redirect = params.isMember("redirectedRequestId");
  events_->NavigationRequested(id, frame, request, redirect,
                               [this, id, frame, request, fail, resourceAnswer](bool cancel) {
                                 if (cancel) return fail();
                                 // A navigation that was allowed is still a request, and takes the
                                 // same path as the others to be changed or cancelled.
                                 events_->ResourceRequested(id, frame, request, resourceAnswer);
                               });
}

// Takes a message the page script sent through the binding and reports it by its kind, "k".
// Unknown kinds are ignored. The text comes from the page, so its form is checked before it is
// used.
void ChromiumEngine::HandleBinding(const std::shared_ptr<View>& view, const Json::Value& params) {
  if (Text(params["name"]) != start_.bindingName) return;
  const int contextId = params["executionContextId"].asInt();
  auto context = view->contexts.find(contextId);
  if (context == view->contexts.end()) return;  // not a page's main script world
  Json::Value message;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string payload = Text(params["payload"]);
  std::string ignored;
  // The JSON reader returns false for bad text but throws when the nesting is too deep. A message
  // that is not an object is dropped too, as looking up a name in it would throw.
  try {
    if (!reader->parse(payload.data(), payload.data() + payload.size(), &message, &ignored) || !message.isObject()) {
      return;
    }
  } catch (const std::exception&) {
    return;
  }
  const std::string kind = Text(message["k"]);
  const std::string& frame = context->second.frame;
  const ViewId id = view->id;
  if (kind == "title") {
    // Frames have titles of their own, but only the main frame's is the view's title.
    if (frame == view->mainFrame) events_->TitleChanged(id, Text(message["v"]));
  } else if (kind == "cursor") {
    events_->CursorChanged(id, CursorType(Text(message["v"])));
  } else if (kind == "tooltip") {
    events_->TooltipChanged(id, Text(message["v"]));
  } else if (kind == "focus") {
    const Json::Value& node = message["node"];
    // A missing or null node means that nothing has the focus; it is reported as false, not
    // editable and with an empty tag.
    events_->FocusedNodeChanged(id, frame, node.isObject(), node["editable"].asBool(), Text(node["tag"]));
  } else if (kind == "menu") {
    events_->ContextMenuRequested(id, frame, message["x"].asInt(), message["y"].asInt(), Text(message["link"]),
                                  message["editable"].asBool());
  } else if (kind == "native") {
    // The call counts only from the document the context was made for: a context whose
    // origin no longer matches its frame's address belongs to a page that has gone.
    const std::string frameOrigin = WebOrigin(view->frames[frame].url);
    const std::string& contextOrigin = context->second.origin;
    if (!frameOrigin.empty() && frameOrigin != contextOrigin) return;
    events_->NativeFunctionCalled(id, contextId, message);
  }
}

void ChromiumEngine::HandleFrame(const std::shared_ptr<View>& view, const Json::Value& params) {
  // A capture makes the browser draw, and the drawing comes back as a screencast frame of the
  // same picture: were that a change, every settled page would be captured again and again,
  // and each capture would be dropped as older than the frame it caused.
  std::string data = Text(params["data"]);
  // Compared in encoded form, which saves decoding a picture that is already known.
  if (data == view->lastScreencastData) return;
  std::optional<std::string> image = DecodeBase64(data);
  if (!image) return;
  // Remembered even if the picture is not shown below, so the same unusable frame is not decoded
  // again.
  view->lastScreencastData = std::move(data);
  if (!EmitPixels(view, *image, false, true)) {
    // Not shown: no change, or a picture of a size the view no longer has. A capture shows
    // the page as it is now when no picture of the view's size has been shown yet.
    const bool sized = view->lastFrame && view->lastFrame->width == view->spec.width &&
                       view->lastFrame->height == view->spec.height;
    // A late 800x600 frame for a view now at 1024x768 leads here when no 1024x768 picture has been
    // shown. A time already set is kept, or a run of such frames would push the capture back again
    // and again.
    if (!sized && view->settleAt == Clock::time_point::max()) view->settleAt = Clock::now() + kSettleDelay;
    return;
  }
  ++view->frameSerial;
  // Each shown frame moves the time on, so the capture waits for the page to rest. Frames at 0, 50
  // and 90 ms lead to one capture at 210 ms.
  view->settleAt = Clock::now() + kSettleDelay;
}

// Asks for a PNG of the page as it is now. A forced capture is painted whole even if nothing
// changed. While one is running, further wishes are merged into a single one that follows it.
void ChromiumEngine::HandleScreenshot(const std::shared_ptr<View>& view, bool forced) {
  std::shared_ptr<DevToolsConnection> current = connection();
  if (!current || !view->ready || view->closed || view->hidden) return;
  const Clock::time_point now = Clock::now();
  if (view->capturing && now - view->captureSentAt < kCaptureLimit) {
    // Taken once the running one is answered; a capture that is never answered (a page that
    // is navigating may not) holds the next one back only until its time is up.
    view->captureWanted = true;
    view->captureWantedForced = view->captureWantedForced || forced;
    // Makes Run come back if no answer does. With a capture sent at 0 ms and another wanted at 500
    // ms, the time is set to 3000 ms at the latest; by then the limit has passed and a new capture
    // is sent.
    view->settleAt = std::min(view->settleAt, view->captureSentAt + kCaptureLimit);
    return;
  }
  // A forced wish made during the last capture is carried over, even if this call is not forced
  // itself.
  forced = forced || view->captureWantedForced;
  view->captureWanted = false;
  view->captureWantedForced = false;
  view->capturing = true;
  view->captureSentAt = now;
  Json::Value capture;
  capture["format"] = "png";
  capture["fromSurface"] = true;
  // Not waited for: a page that is navigating answers late or never, and the engine thread
  // goes on with the other views' frames and events meanwhile.
  const uint64_t serial = view->frameSerial;
  const uint64_t sizeSerial = view->sizeSerial;
  current->Send("Page.captureScreenshot", capture, view->sessionId,
                [this, view, forced, serial, sizeSerial, sentAt = now](const Json::Value& shot, const std::string& error) {
                  // The reply is moved to the engine thread, which owns the capture state. The
                  // view is held by pointer and may have been closed by the time this runs.
                  Post([this, view, forced, serial, sizeSerial, sentAt, error, data = Text(shot["data"])] {
                    // An answer that comes after its time was up must not free the slot of the
                    // capture sent in its place.
                    if (view->captureSentAt == sentAt) view->capturing = false;
                    if (view->closed || !view->ready) return;
                    if (view->sizeSerial != sizeSerial) {
                      // The view was sized while this capture ran, and the browser has just put
                      // the page back at the size it had before: it is sized again.
                      if (!view->capturing) ApplySize(view);
                      return;
                    }
                    if (view->hidden) return;
                    if (error.empty()) ShowCapture(view, data, forced, serial);
                    // Passing false loses nothing, as HandleScreenshot adds the remembered forced
                    // wish itself.
                    if (view->captureWanted && !view->capturing) HandleScreenshot(view, false);
                  });
                });
}

void ChromiumEngine::ShowCapture(const std::shared_ptr<View>& view, const std::string& data, bool forced,
                                 uint64_t serial) {
  // A capture sent at serial 7 is out of date once a frame has raised it to 8. That frame has set
  // a settle time of its own, so an exact capture still follows.
  if (view->frameSerial != serial) {
    // A newer frame came meanwhile: the capture shows the past.
    TracePicture("capture-past", 0, 0, forced && view->lastFrame);
    // A forced request still owes the view a full paint, which the newer picture can give.
    if (forced && view->lastFrame) {
      events_->Painted(view->id, PET_VIEW, {CefRect(0, 0, view->lastFrame->width, view->lastFrame->height)},
                       view->lastFrame);
    }
    return;
  }
  std::optional<std::string> image = DecodeBase64(data);
  if (image) EmitPixels(view, *image, forced);
}

// Decodes a picture, finds what changed against the last one and paints it. It returns true only
// if something was painted, which HandleFrame uses to decide whether the page counts as changed.
// An undecodable or empty picture, one of the wrong size and one without changes all return false.
bool ChromiumEngine::EmitPixels(const std::shared_ptr<View>& view, const std::string& image, bool forced,
                                bool screencast) {
  auto pixels = std::make_shared<Pixels>();
  if (!DecodeImage(image, *pixels) || pixels->width <= 0 || pixels->height <= 0) return false;
  const char* source = screencast ? "frame" : forced ? "capture-forced" : "capture";
  // A picture of another size was drawn before the view's last size change: showing it
  // would put an old picture, or a single pixel, over the page as it is now.
  if (pixels->width != view->spec.width || pixels->height != view->spec.height) {
    TracePicture(source, pixels->width, pixels->height, false);
    // A capture of the wrong size is tried again after a short wait. For screencast frames
    // HandleFrame decides that, as it knows whether a picture of the right size is already shown.
    if (!screencast && view->settleAt == Clock::time_point::max()) view->settleAt = Clock::now() + kSettleDelay;
    return false;
  }
  std::optional<CefRect> changed = ChangedArea(view->lastFrame.get(), *pixels);
  // Replaces the computed area, so a forced picture is painted in full even where the comparison
  // found no difference.
  if (forced) changed = CefRect(0, 0, pixels->width, pixels->height);
  TracePicture(source, pixels->width, pixels->height, changed.has_value());
  if (!changed) return false;
  // Stored before Painted is called, so the next picture is compared with exactly what the
  // receiver was given.
  view->lastFrame = pixels;
  events_->Painted(view->id, PET_VIEW, {*changed}, pixels);
  return true;
}

}  // namespace cefstub
