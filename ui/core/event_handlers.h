// Handler lists: what program code and layout files attach to a control, per event kind.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/weak_callback.h"

#include "ui/core/event_args.h"

namespace ui {

// True lets the event go on; false stops the remaining handlers of the list and the default
// handling.
using EventHandlerFn = std::function<bool(EventArgs*)>;

class EventHandlerList {
 public:
  void Append(EventHandlerFn handler) { handlers_.push_back(std::move(handler)); }
  bool empty() const { return handlers_.empty(); }

  // Calls the handlers in attachment order and stops at the first false; true when every
  // handler returned true (also for an empty list). A handler may append to the list it runs
  // from: the new handler is not called for this event. With `owner`, the liveness flag of the
  // object that holds the list, the call also stops (returning false) as soon as a handler has
  // destroyed that object, without touching the list again.
  bool Invoke(EventArgs* event, const std::weak_ptr<zbase::WeakFlag>* owner = nullptr) const;

 private:
  std::vector<EventHandlerFn> handlers_;
};

using EventHandlerMap = std::map<EventKind, EventHandlerList>;

// Invokes the list stored under `kind`, when there is one; `result` keeps its value otherwise.
// `owner` as for EventHandlerList::Invoke.
void InvokeHandlers(const EventHandlerMap& map, EventKind kind, EventArgs* event, bool& result,
                    const std::weak_ptr<zbase::WeakFlag>& owner);

}  // namespace ui
