/*
 * Keeps a request's address and headers while a handler reads or edits them, then condenses the
 * edits into one RequestAnswer. It also keeps a context menu as an ordered list of command id and
 * label pairs, and fills in the default one. Each call that touches data the setters can change
 * takes the object's own lock, so single calls may come from different threads, but a run of calls
 * is not atomic.
 */
#include "platform/cef/callbacks.h"

#include <strings.h>

namespace cefstub {

Request::Request(RequestInfo info, uint64_t identifier, bool readOnly)
    : info_(std::move(info)), originalUrl_(info_.url), identifier_(identifier), readOnly_(readOnly) {}

CefString Request::GetURL() {
  std::lock_guard<std::mutex> hold(lock_);
  return info_.url;
}

void Request::SetURL(const CefString& url) {
  if (readOnly_) return;
  std::lock_guard<std::mutex> hold(lock_);
  info_.url = url.ToString();
}

CefString Request::GetMethod() {
  std::lock_guard<std::mutex> hold(lock_);
  return info_.method;
}

CefString Request::GetHeaderByName(const CefString& name) {
  const std::string wanted = name.ToString();
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [header, value] : info_.headers) {
    if (strcasecmp(header.c_str(), wanted.c_str()) == 0) return value;
  }
  return CefString();
}

void Request::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  if (readOnly_) return;
  const std::string wanted = name.ToString();
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& [header, old] : info_.headers) {
    // Names match without regard to case: setting "accept" finds a stored "Accept" and keeps that
    // spelling. The search ends at the first match, and without overwrite nothing changes,
    // headersChanged_ included.
    if (strcasecmp(header.c_str(), wanted.c_str()) != 0) continue;
    if (overwrite) {
      old = value.ToString();
      headersChanged_ = true;
    }
    return;
  }
  info_.headers.emplace_back(wanted, value.ToString());
  headersChanged_ = true;
}

RequestAnswer Request::Answer(bool allow) {
  RequestAnswer answer;
  answer.cancel = !allow;
  std::lock_guard<std::mutex> hold(lock_);
  // An address changed and then set back compares equal, so it is not reported. Headers are not
  // compared: overwriting one with the same value still sends the whole list.
  if (info_.url != originalUrl_) answer.url = info_.url;
  answer.headersChanged = headersChanged_;
  if (headersChanged_) answer.headers = info_.headers;
  return answer;
}

bool MenuModel::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  items_.clear();
  return true;
}

int MenuModel::GetCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(items_.size());
}

bool MenuModel::AddItem(int commandId, const CefString& label) {
  std::lock_guard<std::mutex> hold(lock_);
  items_.emplace_back(commandId, label);
  return true;
}

int MenuModel::GetCommandIdAt(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].first : -1;
}

CefString MenuModel::GetLabelAt(int index) {
  std::lock_guard<std::mutex> hold(lock_);
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].second : CefString();
}

CefRefPtr<MenuModel> MakeDefaultContextMenu(bool canGoBack, bool canGoForward) {
  // The command ids of a browser's own menu items.
  enum { kBack = 100, kForward = 101, kReload = 102, kPrint = 131, kViewSource = 132 };
  CefRefPtr<MenuModel> model = new MenuModel;
  // Items that don't apply are left out, not disabled, so positions shift: with only forward
  // available, index 0 is command 101 and the count is 4.
  if (canGoBack) model->AddItem(kBack, "&Back");
  if (canGoForward) model->AddItem(kForward, "&Forward");
  model->AddItem(kReload, "&Reload");
  model->AddItem(kPrint, "&Print...");
  model->AddItem(kViewSource, "View s&ource");
  return model;
}

}  // namespace cefstub
