/*
 * Checks the arguments of the two script calls and passes well-formed ones to the bridge. Execute
 * tells the calls apart by name; both need at least two arguments, so that count is tested once
 * before anything is indexed. Bad arguments and a refusal by the bridge both set the exception
 * text and return false.
 */
#include "browser/cef_js_handler.h"

#include "browser/bridge_names.h"
#include "browser/cef_js_bridge.h"

namespace zav_comp {
namespace {

// The exception text with the function's name in place of its "%s"; the text is never a
// format of its own.
std::string CallFailedText(const std::string& functionName) {
  const std::string text = kCallFailedText;
  const size_t at = text.find("%s");
  if (at == std::string::npos) return text;
  // With the name f, "a %s b" becomes "a f b"; the + 2 steps over the marker. Only the first
  // marker is replaced, and one inside the name stays as it is.
  return text.substr(0, at) + functionName + text.substr(at + 2);
}

}  // namespace

bool CefJSHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                           CefRefPtr<CefV8Value>&, CefString& exception) {
  if (arguments.size() < 2) {
    exception = kInvalidArgumentsText;
    return false;
  }
  const std::string function = name.ToString();
  if (function == kNativeCall) {
    CefString functionName;
    CefString parameters;
    CefRefPtr<CefV8Value> callback;
    // The short form is tried first and passes kNoParameters, so a function in second place
    // decides the form even when more arguments follow.
    if (arguments[0]->IsString() && arguments[1]->IsFunction()) {
      functionName = arguments[0]->GetStringValue();
      parameters = kNoParameters;
      callback = arguments[1];
    } else if (arguments.size() >= 3 && arguments[0]->IsString() && arguments[1]->IsString() &&
               arguments[2]->IsFunction()) {
      functionName = arguments[0]->GetStringValue();
      parameters = arguments[1]->GetStringValue();
      callback = arguments[2];
    } else {
      exception = kInvalidArgumentsText;
      return false;
    }
    if (!bridge_->CallCppFunction(functionName, parameters, callback)) {
      exception = CallFailedText(functionName.ToString());
      return false;
    }
    return true;
  }
  if (function == kNativeRegister) {
    if (!arguments[0]->IsString() || !arguments[1]->IsFunction()) {
      exception = kInvalidArgumentsText;
      return false;
    }
    if (!bridge_->RegisterJsFunction(arguments[0]->GetStringValue(), arguments[1])) {
      exception = kRegisterFailedText;
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace zav_comp
