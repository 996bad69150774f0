// The scripted engine behind platform/testing/browser_engine.h.
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <sstream>

#include <json/json.h>

#include "platform/cef/chromium/chromium_engine.h"
#include "platform/cef/library.h"
#include "platform/testing/browser_engine.h"

namespace platform::testing {

using cefstub::PageCallResult;
using cefstub::ViewId;

namespace {

// One object of a page's script world: properties (value descriptions) and, for a
// function, what calling it does.
struct PageObject {
  // 'o' object, 'a' array, 'f' function, and 'g' for the global object, which callers see as 'o'.
  char type = 'o';
  // Array elements are stored under their index as text, next to a "length" entry.
  std::map<std::string, Json::Value> properties;
  // Empty unless the object is a function; CallPage tests it before calling.
  ScriptedBrowserEngine::PageFunction call;
};

// The same form the page runtime uses for undefined, so ValueFrom reads both alike.
Json::Value Undefined() {
  Json::Value description;
  description["u"] = 1;
  return description;
}

Json::Value Plain(const Json::Value& value) {
  Json::Value description;
  description["v"] = value;
  return description;
}

}  // namespace

// Stands in for a browser: commands are written down as text lines for tests to check, and page
// calls are answered from object tables in memory. One lock guards this state. It is not
// recursive, so events and page functions, which may come back into the engine, are called without
// it.
struct ScriptedBrowserEngine::Impl : cefstub::Engine {
  Options options;
  // Mutable, because const queries lock it too.
  mutable std::mutex lock;
  mutable std::condition_variable changed;
  std::vector<std::string> commands;
  // Null until Start has succeeded.
  cefstub::EngineEvents* events = nullptr;
  bool isStarted = false;
  bool isStopped = false;

  struct World {
    // An object may be known under several references, as a page hands out a new one each
    // time it passes a value on.
    std::map<int64_t, std::shared_ptr<PageObject>> objects;
    // Ids start at 1, so 0, which an absent reference reads as, never finds an object.
    int64_t nextObject = 1;
  };
  std::map<int, World> worlds;
  int nextContext = 1;
  // Messages of "raise" calls, kept for RaisedErrors instead of being thrown.
  std::vector<std::string> raised;

  void Record(std::string command) {
    {
      std::lock_guard<std::mutex> hold(lock);
      commands.push_back(std::move(command));
    }
    // Sent after the lock is given up, so a woken waiter can take it at once.
    changed.notify_all();
  }

  bool Start(cefstub::EngineEvents* sink, const cefstub::EngineStart&) override {
    std::lock_guard<std::mutex> hold(lock);
    // Leaves events null and isStarted false, as if no start had been tried.
    if (options.failStart) return false;
    events = sink;
    isStarted = true;
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> hold(lock);
    // Sets a flag and nothing else; commands and worlds stay readable for the test.
    isStopped = true;
  }

  void CreateView(ViewId view, const cefstub::ViewSpec& spec) override {
    // Gives lines such as "create 1 800x600 transparent".
    Record("create " + std::to_string(view) + " " + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
           (spec.transparent ? " transparent" : ""));
    // Without autoCreate the view stays pending until the test calls FinishCreate. The command is
    // recorded first, so it is in the list when the event's handlers run.
    if (options.autoCreate) Created(view);
  }
  void Created(ViewId view) {
    cefstub::FrameInfo main;
    // The key comes from the view's number, so tests can name the frame without having seen this
    // event.
    main.key = MainFrame(view);
    main.url = "about:blank";
    events->ViewCreated(view, main);
  }
  void CloseView(ViewId view) override {
    Record("close " + std::to_string(view));
    // Without autoClose, FinishClose sends this event later.
    if (options.autoClose) events->ViewClosed(view);
  }
  void Navigate(ViewId view, const std::string& frame, const std::string& url) override {
    Record("navigate " + std::to_string(view) + " " + frame + " " + url);
  }
  void Reload(ViewId view) override { Record("reload " + std::to_string(view)); }
  void StopLoad(ViewId view) override { Record("stop " + std::to_string(view)); }
  void GoBack(ViewId view) override { Record("back " + std::to_string(view)); }
  void GoForward(ViewId view) override { Record("forward " + std::to_string(view)); }
  void ExecuteScript(ViewId view, const std::string& frame, const std::string& code) override {
    Record("script " + std::to_string(view) + " " + frame + " " + code);
  }
  void Resize(ViewId view, int width, int height) override {
    Record("resize " + std::to_string(view) + " " + std::to_string(width) + "x" + std::to_string(height));
  }
  void SetHidden(ViewId view, bool hidden) override {
    Record("hidden " + std::to_string(view) + " " + (hidden ? "1" : "0"));
  }
  void Invalidate(ViewId view) override { Record("invalidate " + std::to_string(view)); }
  void SetFocus(ViewId view, bool focus) override { Record("focus " + std::to_string(view) + " " + (focus ? "1" : "0")); }
  void MouseMove(ViewId view, int x, int y, uint32_t flags, bool leave) override {
    // Gives "mouse-move 1 10,20 0 leave" for view 1 at 10,20 without flags.
    Record("mouse-move " + std::to_string(view) + " " + Point(x, y) + " " + std::to_string(flags) + (leave ? " leave" : ""));
  }
  void MouseClick(ViewId view, int x, int y, uint32_t flags, cef_mouse_button_type_t button, bool up,
                  int count) override {
    // Indexed by the button's enum value, so the order has to follow the enum: left 0, middle 1,
    // right 2.
    static const char* kButtons[] = {"left", "middle", "right"};
    // A second press of the left button gives "mouse-click 1 10,20 0 left down 2".
    Record("mouse-click " + std::to_string(view) + " " + Point(x, y) + " " + std::to_string(flags) + " " +
           kButtons[button] + (up ? " up " : " down ") + std::to_string(count));
  }
  void MouseWheel(ViewId view, int x, int y, uint32_t flags, int dx, int dy) override {
    // Position first, then the flags, then the wheel's deltas in the same x,y form.
    Record("wheel " + std::to_string(view) + " " + Point(x, y) + " " + std::to_string(flags) + " " + Point(dx, dy));
  }
  void Key(ViewId view, const CefKeyEvent& event) override {
    Record("key " + std::to_string(view) + " " + std::to_string(event.type) + " " +
           std::to_string(event.windows_key_code) + " " + std::to_string(event.modifiers));
  }
  void CaptureLost(ViewId view) override { Record("capture-lost " + std::to_string(view)); }

  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

  // ---- The page side

  int AddWorld() {
    // Held until the world is complete, which is why the objects below go in through
    // AddObjectLocked.
    std::lock_guard<std::mutex> hold(lock);
    const int id = nextContext++;
    World& world = worlds[id];
    PageObject json;
    // Captures the context's number instead of the World, which Parse looks up again under the
    // lock when the function is called.
    json.properties["parse"] = AddObjectLocked(world, Function([this, id](const Json::Value&, const std::vector<Json::Value>& args) {
      return Parse(id, args.empty() ? Undefined() : args[0]);
    }));
    json.properties["stringify"] = AddObjectLocked(world, Function([this, id](const Json::Value&, const std::vector<Json::Value>& args) {
      // The text goes back as a plain string value, so HandOut later leaves it unchanged.
      PageCallResult result{true, Plain(Json::Value(Stringify(id, args.empty() ? Undefined() : args[0]))), ""};
      return result;
    }));
    PageObject global;
    global.properties["JSON"] = AddObjectLocked(world, std::move(json));
    global.type = 'g';
    // parse has taken 1, stringify 2 and JSON 3, so this one gets 4. CallPage looks for type 'g'
    // and does not depend on the number.
    AddObjectLocked(world, std::move(global));  // the global object is always reference 3
    return id;
  }

  static PageObject Function(PageFunction call) {
    PageObject function;
    function.type = 'f';
    function.call = std::move(call);
    return function;
  }

  // Call with the lock held. Returns the new object's first reference.
  Json::Value AddObjectLocked(World& world, PageObject object) {
    return ReferLocked(world, std::make_shared<PageObject>(std::move(object)));
  }

  // Call with the lock held. Each call adds another id for the same shared object: a property set
  // through one id shows through the others, and erasing one id leaves the rest.
  Json::Value ReferLocked(World& world, std::shared_ptr<PageObject> object) {
    const int64_t id = world.nextObject++;
    Json::Value description;
    description["r"] = static_cast<Json::Int64>(id);
    // The mark 'g' stays inside the engine; outside, the global object looks like any other.
    description["t"] = std::string(1, object->type == 'g' ? 'o' : object->type);
    world.objects.emplace(id, std::move(object));
    return description;
  }

  // A value handed out of the page: an object under a new reference of its own.
  Json::Value HandOut(int context, const Json::Value& description) {
    // Plain values need no reference. An object gets a new id, so that its release cannot remove
    // the id stored in a property: a property holding 3 may go out as 5, and releasing 5 leaves 3
    // in place.
    if (!description.isMember("r")) return description;
    std::lock_guard<std::mutex> hold(lock);
    World& world = worlds[context];
    auto found = world.objects.find(description["r"].asInt64());
    // An id the world does not know goes back as it came.
    if (found == world.objects.end()) return description;
    return ReferLocked(world, found->second);
  }

  // A parsed JSON value as a value of the world (objects and arrays become page objects).
  Json::Value Import(int context, const Json::Value& value) {
    // Builds from the leaves up: [10, 20] gives an array object with "0" as {"v": 10}, "1" as
    // {"v": 20} and "length" as {"v": 2}.
    if (!value.isObject() && !value.isArray()) return Plain(value);
    PageObject object;
    object.type = value.isArray() ? 'a' : 'o';
    if (value.isArray()) {
      for (Json::ArrayIndex index = 0; index < value.size(); ++index) {
        object.properties[std::to_string(index)] = Import(context, value[index]);
      }
      object.properties["length"] = Plain(Json::Value(value.size()));
    } else {
      for (const std::string& name : value.getMemberNames()) object.properties[name] = Import(context, value[name]);
    }
    // Taken only after the children are built, because each nested Import takes the same lock.
    std::lock_guard<std::mutex> hold(lock);
    return AddObjectLocked(worlds[context], std::move(object));
  }

  Json::Value Export(int context, const Json::Value& description) const {
    // The reverse of Import. Undefined has no "v" and becomes null, as do functions and unknown
    // ids below.
    if (!description.isMember("r")) return description.isMember("v") ? description["v"] : Json::Value();
    PageObject object;
    {
      std::lock_guard<std::mutex> hold(lock);
      auto world = worlds.find(context);
      if (world == worlds.end()) return Json::Value();
      auto found = world->second.objects.find(description["r"].asInt64());
      if (found == world->second.objects.end() || found->second->type == 'f') return Json::Value();
      // A copy, so that the nested Export calls can take the lock themselves.
      object = *found->second;
    }
    Json::Value value(object.type == 'a' ? Json::arrayValue : Json::objectValue);
    for (const auto& [name, property] : object.properties) {
      if (object.type == 'a') {
        // The map sorts names as text, "10" before "2", so each element is placed by its number
        // instead of being appended. "length" is left out, as the array keeps its own size.
        if (name != "length") value[std::stoi(name)] = Export(context, property);
      } else {
        value[name] = Export(context, property);
      }
    }
    return value;
  }

  std::string Stringify(int context, const Json::Value& description) const {
    Json::StreamWriterBuilder writer;
    // An empty indentation writes the JSON on one line.
    writer["indentation"] = "";
    return Json::writeString(writer, Export(context, description));
  }

  PageCallResult Parse(int context, const Json::Value& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // An argument that is no string is parsed as empty text.
    const std::string source = text["v"].isString() ? text["v"].asString() : std::string();
    std::string error;
    if (!reader->parse(source.data(), source.data() + source.size(), &value, &error)) {
      // Reported as a failed call, the way a throw inside the page would be.
      return {false, Json::Value(), "SyntaxError: " + error};
    }
    // Import takes the lock, so Parse has to be called without it.
    return {true, Import(context, value), ""};
  }

  // Answers the ops of the page runtime. Raise needs no world. The others find it under the lock,
  // where release, global and set are done; the target is then copied and the lock given up for
  // the rest. The view is ignored, since context numbers are unique across the engine.
  PageCallResult CallPage(ViewId, int context, const Json::Value& call) override {
    const std::string op = call["op"].asString();
    if (op == "raise") {
      std::lock_guard<std::mutex> hold(lock);
      raised.push_back(call["m"].asString());
      return {true, Undefined(), ""};
    }
    PageObject target;
    {
      std::lock_guard<std::mutex> hold(lock);
      auto world = worlds.find(context);
      if (world == worlds.end()) return {false, Json::Value(), "No such context."};
      // Released ids go before the op is looked at, in the same order as in the page runtime.
      // Without a "rel" member the loop does nothing.
      for (const Json::Value& released : call["rel"]) world->second.objects.erase(released.asInt64());
      if (op == "global") {
        for (auto& [id, object] : world->second.objects) {
          // A new reference each time, so a caller may release the global object and ask for it
          // again.
          if (object->type == 'g') return {true, ReferLocked(world->second, object), ""};
        }
        return {false, Json::Value(), "No global object."};
      }
      // Functions to call come under "f", other targets under "o", as ScriptValue::Run sends them.
      const Json::Value& reference = op == "call" ? call["f"] : call["o"];
      auto found = world->second.objects.find(reference["r"].asInt64());
      if (found == world->second.objects.end()) return {false, Json::Value(), "TypeError: not an object"};
      if (op == "set") {
        // Has to change the stored object; the copy made below would lose the write.
        found->second->properties[call["k"].asString()] = call["v"];
        return {true, Plain(true), ""};
      }
      // The copy lets the rest run unlocked, and a function stays callable even if its reference
      // is released meanwhile.
      target = *found->second;
    }
    // An index becomes text, 2 as "2", to match the names Import gives array elements.
    const std::string key = call["k"].isString() ? call["k"].asString() : call["k"].isInt() ? std::to_string(call["k"].asInt()) : "";
    if (op == "get") {
      auto property = target.properties.find(key);
      // As in JavaScript, reading a property that is not there succeeds with undefined.
      return {true, property == target.properties.end() ? Undefined() : HandOut(context, property->second), ""};
    }
    if (op == "has") return {true, Plain(target.properties.count(key) > 0), ""};
    if (op == "len") {
      auto length = target.properties.find("length");
      // Objects without a length give 0.
      return {true, length == target.properties.end() ? Plain(0) : length->second, ""};
    }
    if (op == "call" && target.call) {
      std::vector<Json::Value> arguments(call["a"].begin(), call["a"].end());
      // Runs without the lock, because parse and stringify take it. "t" is the this value as the
      // caller described it, or null.
      PageCallResult result = target.call(call["t"], arguments);
      // parse may return a new object as 5; the caller then gets it as 6, an id that is its own to
      // release.
      if (result.ok) result.value = HandOut(context, result.value);
      return result;
    }
    // Reached for an object that cannot be called, and also for an op that is not known here.
    return {false, Json::Value(), "TypeError: not a function"};
  }
};

// Returns a copy, so the test can go through it while the engine records more.
std::vector<std::string> ScriptedBrowserEngine::Commands() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->commands;
}

bool ScriptedBrowserEngine::WaitForCommand(const std::string& prefix, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> hold(impl_->lock);
  // Searches the whole history, so a command recorded before the call counts and returns at once.
  // The lock is released during the wait, which lets Record add the command it waits for. False
  // after the limit.
  return impl_->changed.wait_for(hold, limit, [&] {
    for (const std::string& command : impl_->commands) {
      // True when the command begins with the prefix: "navigate 1" matches "navigate 1 main-1
      // about:blank", but also a command for view 10.
      if (command.rfind(prefix, 0) == 0) return true;
    }
    return false;
  });
}

bool ScriptedBrowserEngine::started() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->isStarted;
}

bool ScriptedBrowserEngine::stopped() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->isStopped;
}

// Valid only after a successful Start, as the pointer is null before.
cefstub::EngineEvents& ScriptedBrowserEngine::Events() { return *impl_->events; }

std::string ScriptedBrowserEngine::MainFrame(ViewId view) { return "main-" + std::to_string(view); }

// Completes a CreateView that autoCreate left pending; the events arrive on the calling thread.
void ScriptedBrowserEngine::FinishCreate(ViewId view) { impl_->Created(view); }

void ScriptedBrowserEngine::FinishClose(ViewId view) { impl_->events->ViewClosed(view); }

// Plays the events of one complete page load in order, on the calling thread. The loading state
// goes to true before the frame navigates and back to false after the load has finished with the
// given status.
void ScriptedBrowserEngine::PlayLoad(ViewId view, const std::string& url, int status, const std::string& title) {
  cefstub::EngineEvents& events = Events();
  const std::string main = MainFrame(view);
  events.LoadingStateChanged(view, true, false, false);
  events.FrameNavigated(view, cefstub::FrameInfo{main, "", "", url});
  events.LoadStarted(view, main);
  events.TitleChanged(view, title);
  events.LoadFinished(view, main, status);
  events.LoadingStateChanged(view, false, false, false);
}

namespace {

// Waits (bounded) for a question's answer.
template <class T>
std::optional<T> Await(std::future<T>& answer) {
  // An answer may come from another thread, or not at all; the limit keeps a test from hanging.
  // The callback shares the promise, so a late answer is still stored, just not read.
  if (answer.wait_for(ScriptedBrowserEngine::kWaitLimit) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

}  // namespace

std::optional<bool> ScriptedBrowserEngine::AskNavigation(ViewId view, const std::string& frame, const std::string& url,
                                                         bool isRedirect) {
  // Shared, because std::function needs a callable that can be copied and a promise can only be
  // moved. The callback may run once; setting the promise a second time throws.
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = promise->get_future();
  cefstub::RequestInfo request;
  request.url = url;
  // For view 1 only "main-1" counts as the main frame; other names are treated as sub-frames.
  request.resourceType = frame == MainFrame(view) ? RT_MAIN_FRAME : RT_SUB_FRAME;
  // The answer is true when the navigation is to be cancelled.
  Events().NavigationRequested(view, frame, request, isRedirect, [promise](bool cancel) { promise->set_value(cancel); });
  return Await(answer);
}

std::optional<cefstub::RequestAnswer> ScriptedBrowserEngine::AskResource(ViewId view, const std::string& frame,
                                                                         const std::string& url, cef_resource_type_t type) {
  auto promise = std::make_shared<std::promise<cefstub::RequestAnswer>>();
  std::future<cefstub::RequestAnswer> answer = promise->get_future();
  cefstub::RequestInfo request;
  request.url = url;
  request.resourceType = type;
  Events().ResourceRequested(view, frame, request,
                             [promise](const cefstub::RequestAnswer& given) { promise->set_value(given); });
  // Empty when no answer came in time, which differs from an answer that lets the request pass.
  return Await(answer);
}

std::optional<bool> ScriptedBrowserEngine::AskQuota(ViewId view, const std::string& origin, int64_t size) {
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = promise->get_future();
  // Here true means allowed, the opposite sense of AskNavigation's answer.
  Events().QuotaRequested(view, origin, size, [promise](bool allow) { promise->set_value(allow); });
  return Await(answer);
}

std::optional<std::pair<bool, std::string>> ScriptedBrowserEngine::AskDialog(ViewId view, cef_jsdialog_type_t type,
                                                                             const std::string& message) {
  auto promise = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  std::future<std::pair<bool, std::string>> answer = promise->get_future();
  Events().DialogOpened(view, type, "http://127.0.0.1/", message, std::string(),
                        [promise](bool accept, const std::string& text) { promise->set_value({accept, text}); });
  return Await(answer);
}

int ScriptedBrowserEngine::AddContext(ViewId view, const std::string& frame, const std::string& origin) {
  // The world exists before the event goes out, so a handler can make page calls on it right away.
  const int context = impl_->AddWorld();
  Events().ScriptContextCreated(view, frame, context, origin);
  return context;
}

Json::Value ScriptedBrowserEngine::AddFunction(int context, PageFunction function) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  // The result describes a function reference, which can be passed as an argument to CallNative or
  // returned from another function.
  return impl_->AddObjectLocked(impl_->worlds[context], Impl::Function(std::move(function)));
}

// Builds the message the runtime's native function sends, with "e" as the extension's position,
// "n" as the name and "a" as the arguments. The arguments must already be value descriptions, such
// as {"v": 5}; "t" is undefined, as if called without an object.
void ScriptedBrowserEngine::CallNative(ViewId view, int context, int extension, const std::string& name,
                                       const std::vector<Json::Value>& args) {
  Json::Value call;
  call["k"] = "native";
  call["e"] = extension;
  call["n"] = name;
  call["t"] = Undefined();
  call["a"] = Json::Value(Json::arrayValue);
  for (const Json::Value& argument : args) call["a"].append(argument);
  Events().NativeFunctionCalled(view, context, call);
}

std::string ScriptedBrowserEngine::Stringify(int context, const Json::Value& value) const {
  return impl_->Stringify(context, value);
}

std::vector<std::string> ScriptedBrowserEngine::RaisedErrors() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->raised;
}

// The returned handle and the engine given to the library share one Impl. Commands and worlds can
// therefore still be read after the library has destroyed its engine.
ScriptedBrowserEngine UseScriptedBrowserEngine(ScriptedBrowserEngine::Options options) {
  auto impl = std::make_shared<ScriptedBrowserEngine::Impl>();
  impl->options = options;
  // The library owns the engine it starts; the test's handle shares it.
  cefstub::SetEngineFactory([impl]() -> std::unique_ptr<cefstub::Engine> {
    // The factory has to return sole ownership, which a shared Impl cannot give. This wrapper is
    // owned by the library and passes each call on.
    struct Shared : cefstub::Engine {
      std::shared_ptr<ScriptedBrowserEngine::Impl> engine;
      bool Start(cefstub::EngineEvents* events, const cefstub::EngineStart& start) override { return engine->Start(events, start); }
      void Stop() override { engine->Stop(); }
      void CreateView(ViewId v, const cefstub::ViewSpec& s) override { engine->CreateView(v, s); }
      void CloseView(ViewId v) override { engine->CloseView(v); }
      void Navigate(ViewId v, const std::string& f, const std::string& u) override { engine->Navigate(v, f, u); }
      void Reload(ViewId v) override { engine->Reload(v); }
      void StopLoad(ViewId v) override { engine->StopLoad(v); }
      void GoBack(ViewId v) override { engine->GoBack(v); }
      void GoForward(ViewId v) override { engine->GoForward(v); }
      void ExecuteScript(ViewId v, const std::string& f, const std::string& c) override { engine->ExecuteScript(v, f, c); }
      void Resize(ViewId v, int w, int h) override { engine->Resize(v, w, h); }
      void SetHidden(ViewId v, bool h) override { engine->SetHidden(v, h); }
      void Invalidate(ViewId v) override { engine->Invalidate(v); }
      void SetFocus(ViewId v, bool f) override { engine->SetFocus(v, f); }
      void MouseMove(ViewId v, int x, int y, uint32_t m, bool l) override { engine->MouseMove(v, x, y, m, l); }
      void MouseClick(ViewId v, int x, int y, uint32_t m, cef_mouse_button_type_t b, bool u, int c) override {
        engine->MouseClick(v, x, y, m, b, u, c);
      }
      void MouseWheel(ViewId v, int x, int y, uint32_t m, int dx, int dy) override { engine->MouseWheel(v, x, y, m, dx, dy); }
      void Key(ViewId v, const CefKeyEvent& e) override { engine->Key(v, e); }
      void CaptureLost(ViewId v) override { engine->CaptureLost(v); }
      PageCallResult CallPage(ViewId v, int c, const Json::Value& call) override { return engine->CallPage(v, c, call); }
    };
    auto shared = std::make_unique<Shared>();
    // Each run of the factory wraps the same Impl, so a second start goes on with the commands and
    // worlds already there.
    shared->engine = impl;
    return shared;
  });
  return ScriptedBrowserEngine(impl);
}

void UseChromiumBrowserEngine() { cefstub::SetEngineFactory(nullptr); }

int RunningChromiumProcess() {
  cefstub::Library& library = cefstub::Library::Get();
  // Checked first, so that engine() is asked for only while the library runs.
  if (!library.IsRunning()) return -1;
  // Gives null when another engine runs, such as the scripted one, and the result is then -1.
  auto* chromium = dynamic_cast<cefstub::ChromiumEngine*>(&library.engine());
  return chromium ? chromium->BrowserProcess() : -1;
}

bool BrowserLibraryRunning() { return cefstub::Library::Get().IsRunning(); }

std::vector<std::string> BrowserLibrarySwitches() { return cefstub::Library::Get().Switches(); }

std::vector<std::string> BrowserCookieSchemes() { return cefstub::Library::Get().CookieSchemes(); }

}  // namespace platform::testing
