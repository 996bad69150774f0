// The library's small objects handed to handlers with a question: requests, the callbacks
// that answer later, context-menu data and download items. Each callback answers its
// question at most once; one dropped unanswered gives the library's default answer.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_dialog_handler.h"
#include "include/cef_download_item.h"
#include "include/cef_jsdialog_handler.h"
#include "include/cef_menu.h"
#include "include/cef_request.h"
#include "platform/cef/engine.h"

namespace cefstub {

// A request as a handler sees it. When read-only, the setters return silently and Answer reports
// no changes; otherwise edits gather here until Answer collects them.
class Request : public CefRequest {
 public:
  Request(RequestInfo info, uint64_t identifier, bool readOnly);

  bool IsReadOnly() override { return readOnly_; }
  CefString GetURL() override;
  void SetURL(const CefString& url) override;
  CefString GetMethod() override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override;
  // Needs no lock, since no setter touches the resource type after construction.
  cef_resource_type_t GetResourceType() override { return info_.resourceType; }
  uint64_t GetIdentifier() override { return identifier_; }

  // How the request goes on when it is allowed: with the handler's changes.
  RequestAnswer Answer(bool allow);

 private:
  std::mutex lock_;
  // Must stay declared before originalUrl_: members are initialised in declaration order, and the
  // constructor copies the address out of info_ once the argument has been moved into it.
  RequestInfo info_;
  const std::string originalUrl_;
  const uint64_t identifier_;
  const bool readOnly_;
  bool headersChanged_ = false;
  IMPLEMENT_REFCOUNTING(Request);
};

// Runs `answer` once: with the handler's word, or with `fallback` when dropped unanswered.
template <class Interface, class... Args>
class OnceAnswer : public Interface {
 public:
  using Function = std::function<void(Args...)>;

 protected:
  explicit OnceAnswer(Function answer) : answer_(std::move(answer)) {}
  // Swapping with an empty local function takes the answer and marks the question answered in one
  // step, so of two racing calls only one finds something to run. The function runs after the lock
  // is released, so it may call back into this object without deadlock.
  void Give(Args... args) {
    Function answer;
    {
      std::lock_guard<std::mutex> hold(lock_);
      answer.swap(answer_);
    }
    if (answer) answer(args...);
  }
  // Turns true as soon as the answer is taken, which may be before the function has finished
  // running.
  bool Answered() {
    std::lock_guard<std::mutex> hold(lock_);
    return !answer_;
  }

 private:
  std::mutex lock_;
  Function answer_;
};

class RequestCallback : public OnceAnswer<CefRequestCallback, bool> {
 public:
  explicit RequestCallback(std::function<void(bool)> answer) : OnceAnswer(std::move(answer)) {}
  // Dropping the callback refuses the request; after Continue or Cancel this finds no function
  // left and does nothing. The fallback is given here, not in the base class, because only the
  // derived class knows its value.
  ~RequestCallback() override { Give(false); }
  void Continue(bool allow) override { Give(allow); }
  void Cancel() override { Give(false); }
  IMPLEMENT_REFCOUNTING(RequestCallback);
};

class JSDialogCallback : public OnceAnswer<CefJSDialogCallback, bool, const CefString&> {
 public:
  explicit JSDialogCallback(Function answer) : OnceAnswer(std::move(answer)) {}
  // Dropped unanswered, the dialog counts as not accepted, with empty input. The string is a
  // temporary, so an answer function that needs it after returning must copy it.
  ~JSDialogCallback() override { Give(false, CefString()); }
  void Continue(bool success, const CefString& userInput) override { Give(success, userInput); }
  IMPLEMENT_REFCOUNTING(JSDialogCallback);
};

class FileDialogCallback : public OnceAnswer<CefFileDialogCallback, bool, const std::vector<CefString>&> {
 public:
  explicit FileDialogCallback(Function answer) : OnceAnswer(std::move(answer)) {}
  ~FileDialogCallback() override { Give(false, {}); }
  // The first argument is ignored. An empty path list still counts as accepted, unlike Cancel,
  // which passes false.
  void Continue(int, const std::vector<CefString>& filePaths) override { Give(true, filePaths); }
  void Cancel() override { Give(false, {}); }
  IMPLEMENT_REFCOUNTING(FileDialogCallback);
};

// The fields are fixed at construction, so the getters need no lock.
class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(int x, int y, std::string linkUrl, std::string pageUrl, bool editable)
      : x_(x), y_(y), linkUrl_(std::move(linkUrl)), pageUrl_(std::move(pageUrl)), editable_(editable) {}
  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  CefString GetLinkUrl() override { return linkUrl_; }
  CefString GetPageUrl() override { return pageUrl_; }
  bool IsEditable() override { return editable_; }

 private:
  const int x_, y_;
  const std::string linkUrl_, pageUrl_;
  const bool editable_;
  IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

class MenuModel : public CefMenuModel {
 public:
  bool Clear() override;
  int GetCount() override;
  bool AddItem(int commandId, const CefString& label) override;
  int GetCommandIdAt(int index) override;
  CefString GetLabelAt(int index) override;

 private:
  std::mutex lock_;
  // Command id and label in display order. Ids are not checked for duplicates, and an index
  // outside the list reads as -1 or an empty label.
  std::vector<std::pair<int, CefString>> items_;
  IMPLEMENT_REFCOUNTING(MenuModel);
};

// The page's own menu: what a browser shows on a right click.
CefRefPtr<MenuModel> MakeDefaultContextMenu(bool canGoBack, bool canGoForward);

}  // namespace cefstub
