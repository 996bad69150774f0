/*
 * Carries calls both ways between page scripts and native code, pairing each request with its
 * later answer through an integer id and a map of waiting callbacks. A page call goes from
 * CallCppFunction through ExecuteCppFunction to a native function, whose report comes back to
 * RunJsCallback. A native call goes from CallJsFunction through RunRegisteredJsFunction to
 * ExecuteCppCallback. On the browser side the lock covers map access only; native code runs later,
 * from tasks that check the shared open flag first.
 */
#include "browser/cef_js_bridge.h"

#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "browser/bridge_names.h"
#include "include/cef_process_message.h"

namespace zav_comp {
namespace {

// The page's own JSON.parse or JSON.stringify of the context.
CefRefPtr<CefV8Value> JsonFunction(CefRefPtr<CefV8Context> context, const char* name) {
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  CefRefPtr<CefV8Value> json = global ? global->GetValue("JSON") : nullptr;
  return json ? json->GetValue(name) : nullptr;
}

// The parsed text; a text that is no JSON reaches the page as the text itself.
CefRefPtr<CefV8Value> ParseJson(CefRefPtr<CefV8Context> context, const CefString& text) {
  CefRefPtr<CefV8Value> parse = JsonFunction(context, "parse");
  // ExecuteFunction gives null when the script throws, so {"a":1} becomes an object while abc,
  // which JSON.parse rejects, comes back as the string abc. It runs in the current context, so
  // callers enter theirs first.
  CefRefPtr<CefV8Value> parsed = parse ? parse->ExecuteFunction(nullptr, {CefV8Value::CreateString(text)}) : nullptr;
  return parsed ? parsed : CefV8Value::CreateString(text);
}

void PostToUiThread(zbase::Task task) {
  if (std::shared_ptr<zbase::MessageLoopProxy> loop = ThreadRegistry::FindLoopProxy(kMainThreadId)) {
    loop->PostTask(std::move(task));
  }
}

}  // namespace

// ---- Render side

bool CefJSBridge::CallCppFunction(const CefString& functionName, const CefString& parameters,
                                  CefRefPtr<CefV8Value> callback) {
  // The counter moves only after both early exits, so a refused call uses up no id: the first
  // accepted call gets 0 and leaves 1 for the next.
  const int id = nextJsCallbackId;
  if (jsCallbacks.count(id)) return false;
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context) return false;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kCallCppFunctionMessage);
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  arguments->SetString(0, functionName);
  arguments->SetString(1, parameters);
  arguments->SetInt(2, id);
  ++nextJsCallbackId;
  jsCallbacks[id] = {context, callback};
  context->GetBrowser()->SendProcessMessage(PID_BROWSER, message);
  return true;
}

bool CefJSBridge::RunJsCallback(int callbackId, bool hasError, const CefString& result) {
  auto found = jsCallbacks.find(callbackId);
  if (found == jsCallbacks.end()) return false;
  auto [context, callback] = found->second;
  // The entry goes before the script runs, so an id is answered once at most and the callback may
  // start new native calls that change the map. The pair was copied out first, as erasing destroys
  // it.
  jsCallbacks.erase(found);
  if (!context->IsValid() || !context->Enter()) return false;
  CefRefPtr<CefV8Value> value = ParseJson(context, result);
  // What the callback returns is of no interest.
  callback->ExecuteFunction(nullptr, {CefV8Value::CreateBool(hasError), value});
  context->Exit();
  return true;
}

bool CefJSBridge::RegisterJsFunction(const CefString& name, CefRefPtr<CefV8Value> function) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context || !context->GetFrame()) return false;
  // With the frame identifier in the key, two frames may each register the same name, while a
  // second registration within one frame is refused and the first function stays.
  const auto key = std::make_pair(name, context->GetFrame()->GetIdentifier());
  if (jsFunctions.count(key)) return false;
  jsFunctions[key] = function;
  return true;
}

bool CefJSBridge::RunRegisteredJsFunction(const CefString& name, const CefString& parameters, CefRefPtr<CefFrame> frame,
                                          int cppCallbackId) {
  if (!frame) return false;
  auto found = jsFunctions.find({name, frame->GetIdentifier()});
  if (found == jsFunctions.end()) return false;
  CefRefPtr<CefV8Value> function = found->second;
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  if (!context || !context->Enter()) return false;
  CefRefPtr<CefV8Value> result = function->ExecuteFunction(nullptr, {ParseJson(context, parameters)});
  // A throw (null), a number or a string sends nothing back. A function counts as an object, but
  // stringify gives undefined for it, so IsString fails and an empty string is sent.
  if (result && result->IsObject()) {
    CefRefPtr<CefV8Value> stringify = JsonFunction(context, "stringify");
    CefRefPtr<CefV8Value> text = stringify ? stringify->ExecuteFunction(nullptr, {result}) : nullptr;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kExecuteCppCallbackMessage);
    message->GetArgumentList()->SetString(0, text && text->IsString() ? text->GetStringValue() : CefString());
    message->GetArgumentList()->SetInt(1, cppCallbackId);
    context->GetBrowser()->SendProcessMessage(PID_BROWSER, message);
  }
  context->Exit();
  return true;
}

void CefJSBridge::RemoveContextCallbacks(CefRefPtr<CefFrame> frame) {
  if (!frame) return;
  CefRefPtr<CefV8Context> released = frame->GetV8Context();
  CefRefPtr<CefBrowser> browser = frame->GetBrowser();
  if (!released || !browser) return;
  // Each entry's frame is looked up again to compare its context with the released one. erase
  // returns the following entry, so only a kept entry is stepped over.
  for (auto entry = jsFunctions.begin(); entry != jsFunctions.end();) {
    CefRefPtr<CefFrame> owner = browser->GetFrame(entry->first.second);
    CefRefPtr<CefV8Context> context = owner ? owner->GetV8Context() : nullptr;
    if (context && context->IsSame(released)) {
      entry = jsFunctions.erase(entry);
    } else {
      ++entry;
    }
  }
}

// ---- Browser side

bool CefJSBridge::ExecuteCppFunction(const CefString& functionName, const CefString& parameters, int jsCallbackId,
                                     CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(kExecuteJsCallbackMessage);
  CefRefPtr<CefListValue> arguments = reply->GetArgumentList();
  CppFunction function;
  {
    // The browser's own entry wins over the shared one: for browser 3 the key with 3 is tried,
    // then the key with -1. The function is copied out so that nothing of the map is used after
    // the lock is released.
    std::lock_guard<std::mutex> hold(browserSideLock_);
    auto found = cppFunctions.find({functionName, browser->GetIdentifier()});
    if (found == cppFunctions.end()) found = cppFunctions.find({functionName, -1});
    if (found != cppFunctions.end()) function = found->second;
  }
  if (!function) {
    arguments->SetInt(0, jsCallbackId);
    arguments->SetBool(1, true);
    arguments->SetString(2, kNoSuchFunctionAnswer);
    browser->SendProcessMessage(PID_RENDERER, reply);
    return false;
  }
  const std::string text = parameters.ToString();
  // The task holds the flag, not the bridge, so it can still read it after the bridge is
  // destroyed. The report closure keeps the message and the browser alive, which lets the native
  // function answer after it has returned.
  PostToUiThread([open = open_, function, text, reply, arguments, jsCallbackId, browser] {
    if (!*open) return;
    function(text, [reply, arguments, jsCallbackId, browser](bool hasError, const std::string& result) {
      arguments->SetInt(0, jsCallbackId);
      arguments->SetBool(1, hasError);
      arguments->SetString(2, result);
      browser->SendProcessMessage(PID_RENDERER, reply);
    });
  });
  return true;
}

void CefJSBridge::ExecuteCppCallback(int cppCallbackId, const CefString& result) {
  CallJsFunctionCallback callback;
  {
    std::lock_guard<std::mutex> hold(browserSideLock_);
    auto found = cppCallbacks.find(cppCallbackId);
    if (found == cppCallbacks.end()) return;
    // Moved out and erased under one lock, so a repeated answer with the same id finds nothing.
    callback = std::move(found->second);
    cppCallbacks.erase(found);
  }
  const std::string text = result.ToString();
  PostToUiThread([open = open_, callback, text] {
    if (*open) callback(text);
  });
}

void CefJSBridge::Close() {
  *open_ = false;
  // Declared outside the locked block so that the held functions are destroyed after the lock is
  // released; a captured object whose destructor calls the bridge would otherwise lock the same
  // mutex twice.
  std::map<int, CallJsFunctionCallback> callbacks;
  std::map<std::pair<CefString, int>, CppFunction> functions;
  {
    std::lock_guard<std::mutex> hold(browserSideLock_);
    callbacks.swap(cppCallbacks);
    functions.swap(cppFunctions);
  }
}

bool CefJSBridge::RegisterCppFunction(const std::string& name, CppFunction function, int browserId) {
  std::lock_guard<std::mutex> hold(browserSideLock_);
  return cppFunctions.emplace(std::make_pair(CefString(name), browserId), std::move(function)).second;
}

bool CefJSBridge::CallJsFunction(const std::string& name, const std::string& parameters, CefRefPtr<CefBrowser> browser,
                                 int frameIdentifier, CallJsFunctionCallback callback) {
  if (!browser) return false;
  int id = 0;
  {
    std::lock_guard<std::mutex> hold(browserSideLock_);
    // The callback is in the map before the message leaves, since the answer can arrive on another
    // thread before this method returns.
    id = nextCppCallbackId++;
    cppCallbacks[id] = std::move(callback);
  }
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kCallJsFunctionMessage);
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  arguments->SetString(0, name);
  arguments->SetString(1, parameters);
  arguments->SetInt(2, id);
  arguments->SetInt(3, frameIdentifier);
  return browser->SendProcessMessage(PID_RENDERER, message);
}

}  // namespace zav_comp
