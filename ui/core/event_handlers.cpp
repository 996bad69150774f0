#include "ui/core/event_handlers.h"

namespace ui {

bool EventHandlerList::Invoke(EventArgs* event, const std::weak_ptr<zbase::WeakFlag>* owner) const {
  // Indexing (not iterators) keeps this safe when a handler appends to the list.
  const size_t count = handlers_.size();
  for (size_t i = 0; i < count; ++i) {
    EventHandlerFn handler = handlers_[i];  // a copy: the list may die while it runs
    bool goOn = handler(event);
    if (owner && owner->expired()) return false;
    if (!goOn) return false;
  }
  return true;
}

void InvokeHandlers(const EventHandlerMap& map, EventKind kind, EventArgs* event, bool& result,
                    const std::weak_ptr<zbase::WeakFlag>& owner) {
  auto it = map.find(kind);
  if (it != map.end()) result = it->second.Invoke(event, &owner);
}

}  // namespace ui
