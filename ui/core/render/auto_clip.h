// The control base's clip guard: clips a render context for one scope. Made with the flag
// set it pushes a clip (rectangular, or rounded when corner sizes are given); its destructor
// pops it again. With the flag clear it does nothing.
#pragma once

#include <windows.h>

#include "base/weak_callback.h"
#include "ui/core/render/render_context.h"

namespace ui {

class AutoClip : public zbase::SupportWeakCallback {
 public:
  AutoClip(IRenderContext* context, const RECT& rect, bool clip = true) : context_(clip ? context : nullptr) {
    if (context_) context_->SetClip(rect);
  }
  AutoClip(IRenderContext* context, const RECT& rect, int cornerWidth, int cornerHeight, bool clip = true)
      : context_(clip ? context : nullptr) {
    if (context_) context_->SetRoundClip(rect, cornerWidth, cornerHeight);
  }
  ~AutoClip() override {
    if (context_) context_->ClearClip();
  }

  AutoClip(const AutoClip&) = delete;
  AutoClip& operator=(const AutoClip&) = delete;

 private:
  IRenderContext* context_;
};

}  // namespace ui
