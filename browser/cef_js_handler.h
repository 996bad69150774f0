// The native half of the script extension "v8/extern": the page's `ZavCefWebInstance.call`
// and `ZavCefWebInstance.register` arrive here with their arguments and go to the render
// side's script bridge. Render thread only.
#pragma once

#include <memory>

#include "include/cef_v8.h"

namespace zav_comp {

class CefJSBridge;

class CefJSHandler : public CefV8Handler {
 public:
  explicit CefJSHandler(std::shared_ptr<CefJSBridge> bridge) : bridge_(std::move(bridge)) {}

  // "call" (name, callback) or (name, JSON parameters, callback); "register" (name,
  // function). Misuse is answered with an exception text for the page.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  const std::shared_ptr<CefJSBridge> bridge_;
  IMPLEMENT_REFCOUNTING(CefJSHandler);
};

}  // namespace zav_comp
