// One frame of a page: the main frame or an inner frame.
#pragma once

#include <cstdint>

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefBrowser;
class CefV8Context;

class CefFrame : public virtual CefBase {
 public:
  // False once the frame has left its page.
  virtual bool IsValid() = 0;
  virtual void LoadURL(const CefString& url) = 0;
  virtual void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual CefString GetName() = 0;
  virtual int64_t GetIdentifier() = 0;
  virtual CefRefPtr<CefFrame> GetParent() = 0;
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // The frame's current script context; on the render thread only.
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
};
