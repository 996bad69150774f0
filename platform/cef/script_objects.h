// The render side's script objects. A context stands for one document's main script world
// in the page; values are either plain values made here or references to values that stay
// in the page, reached through the engine's page calls (engine.h). Render thread only.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "include/cef_dom.h"
#include "include/cef_v8.h"
#include "platform/cef/browser_impl.h"
#include "platform/cef/engine.h"

namespace cefstub {

class ScriptContext : public CefV8Context {
 public:
  ScriptContext(CefRefPtr<Browser> browser, CefRefPtr<Frame> frame, int engineId, std::string origin);

  bool IsValid() override { return valid_; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  CefRefPtr<CefFrame> GetFrame() override { return frame_.get(); }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }

  int engineId() const { return engineId_; }
  const std::string& origin() const { return origin_; }
  // The document is gone: every later page call fails; the frame is let go.
  void Invalidate();

  // Runs a page call, handing back the references released since the last one.
  PageCallResult Call(Json::Value call);
  void ReleaseLater(int64_t reference) { released_.push_back(reference); }

  // A value from its page description (engine.h); references belong to this context.
  CefRefPtr<CefV8Value> ValueFrom(const Json::Value& description);

 private:
  CefRefPtr<Browser> browser_;
  CefRefPtr<Frame> frame_;
  const int engineId_;
  const std::string origin_;
  bool valid_ = true;
  std::vector<int64_t> released_;
  IMPLEMENT_REFCOUNTING(ScriptContext);
};

// The page description of a value; a reference of another context, which cannot cross
// between documents, describes undefined.
Json::Value DescribeValue(CefRefPtr<CefV8Value> value, const ScriptContext* context);

// The stack of entered contexts on the render thread: a native function's caller is entered
// while its handler runs.
void PushCurrentContext(CefRefPtr<ScriptContext> context);
void PopCurrentContext();

class DomNode : public CefDOMNode {
 public:
  DomNode(bool editable, std::string tagName) : editable_(editable), tagName_(std::move(tagName)) {}

  bool IsElement() override { return !tagName_.empty(); }
  bool IsEditable() override { return editable_; }
  CefString GetElementTagName() override { return tagName_; }

 private:
  const bool editable_;
  const std::string tagName_;
  IMPLEMENT_REFCOUNTING(DomNode);
};

}  // namespace cefstub
