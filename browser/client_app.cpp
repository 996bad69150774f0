/*
 * Serves both sides of the browser library from one object. On the browser side the scheme list is
 * filled in OnRegisterCustomSchemes and used later by OnContextInitialized, so that order matters.
 * On the render side OnWebKitInitialized or OnBrowserCreated makes the one jsBridge; page scripts
 * reach it through the extension, browser-side messages through OnProcessMessageReceived, and
 * OnContextReleased drops the callbacks of a page context that goes away.
 */
#include "browser/client_app.h"

#include "browser/bridge_names.h"
#include "browser/cef_js_bridge.h"
#include "browser/cef_js_handler.h"
#include "browser/cef_manager.h"
#include "include/cef_cookie.h"

namespace zav_comp {

const char* const kExtensionScript =
    "\n"
    "\t\tvar ZavCefWebInstance = {};\n"
    "\t\t(() => {\n"
    "\t\t\tZavCefWebInstance.call = (functionName, arg1, arg2) => {\n"
    "\t\t\t\tif (typeof arg1 === 'function') {\n"
    "\t\t\t\t\tnative function call(functionName, arg1);\n"
    "\t\t\t\t\treturn call(functionName, arg1);\n"
    "\t\t\t\t} else {\n"
    "\t\t\t\t\tconst jsonString = JSON.stringify(arg1);\n"
    "\t\t\t\t\tnative function call(functionName, jsonString, arg2);\n"
    "\t\t\t\t\treturn call(functionName, jsonString, arg2);\n"
    "\t\t\t\t}\n"
    "\t\t\t};\n"
    "\t\t\tZavCefWebInstance.register = (functionName, callback) => {\n"
    "\t\t\t\tnative function register(functionName, callback);\n"
    "\t\t\t\treturn register(functionName, callback);\n"
    "\t\t\t};\n"
    "\t\t})();\n"
    "\t";

void ClientApp::OnBeforeCommandLineProcessing(const CefString& processType, CefRefPtr<CefCommandLine> commandLine) {
  // The process type is empty only for the browser process; sub-processes get no switches here.
  if (!processType.empty()) return;
  commandLine->AppendSwitchWithValue("ppapi-flash-version", "20.0.0.228");
  commandLine->AppendSwitchWithValue("ppapi-flash-path", "PepperFlash\\pepflashplayer.dll");
  commandLine->AppendSwitch("process-per-site");
  commandLine->AppendSwitch("disable-gpu");
  commandLine->AppendSwitch("disable-gpu-compositing");
  if (CefManager::Instance().windowless) {
    commandLine->AppendSwitch("disable-surfaces");
    commandLine->AppendSwitch("enable-begin-frame-scheduling");
  }
}

void ClientApp::OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar>) {
  cookieableSchemes.push_back("http");
  cookieableSchemes.push_back("https");
}

void ClientApp::OnContextInitialized() {
  if (CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr)) {
    cookies->SetSupportedSchemes(cookieableSchemes, nullptr);
  }
}

void ClientApp::OnWebKitInitialized() {
  // The bridge is made only when missing, because a replacement would not be the one given to the
  // handler registered here.
  if (!jsBridge) jsBridge = std::make_shared<CefJSBridge>();
  CefRegisterExtension(kExtensionName, kExtensionScript, new CefJSHandler(jsBridge));
}

void ClientApp::OnBrowserCreated(CefRefPtr<CefBrowser>) {
  if (!jsBridge) jsBridge = std::make_shared<CefJSBridge>();
}

void ClientApp::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context>) {
  if (!jsBridge || !frame) return;
  if (CefRefPtr<CefV8Context> released = frame->GetV8Context()) {
    for (auto entry = jsBridge->jsCallbacks.begin(); entry != jsBridge->jsCallbacks.end();) {
      if (entry->second.first->IsSame(released)) {
        // erase returns the next entry, so the loop advances by itself only when nothing was
        // removed.
        entry = jsBridge->jsCallbacks.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  jsBridge->RemoveContextCallbacks(frame);
}

void ClientApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode> node) {
  const bool editable = node && node->IsEditable();
  // Only a change is sent: moving from one text field straight to another sends nothing, moving
  // from it to a button sends false.
  if (editable == lastNodeEditable) return;
  lastNodeEditable = editable;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kFocusedNodeChangedMessage);
  message->GetArgumentList()->SetBool(0, editable);
  browser->SendProcessMessage(PID_BROWSER, message);
}

bool ClientApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                         CefRefPtr<CefProcessMessage> message) {
  if (!jsBridge) return false;
  const std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  if (name == kExecuteJsCallbackMessage) {
    jsBridge->RunJsCallback(arguments->GetInt(0), arguments->GetBool(1), arguments->GetString(2));
  } else if (name == kCallJsFunctionMessage) {
    const int frameIdentifier = arguments->GetInt(3);
    // A negative identifier stands for the main frame.
    CefRefPtr<CefFrame> frame = frameIdentifier < 0 ? browser->GetMainFrame() : browser->GetFrame(frameIdentifier);
    jsBridge->RunRegisteredJsFunction(arguments->GetString(0), arguments->GetString(1), frame, arguments->GetInt(2));
  }
  // False is returned even for the two messages handled above.
  return false;
}

}  // namespace zav_comp
