#include "ui/core/shadow_box.h"

namespace ui {
namespace {

// A side that the root fixes grows by the two margins; stretch and auto stay as they are.
int32_t AroundRoot(int32_t rootSize, LONG before, LONG after) {
  return rootSize > 0 ? rootSize + before + after : rootSize;
}

bool RectInside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

void ShadowBox::Paint(IRenderContext* context, const RECT& dirty) {
  if (RectInside(dirty, GetContentRect())) return;
  Box::Paint(context, dirty);
}

Control* ShadowBox::WrapRoot(const ShadowLook& look, Control* root) {
  if (!look.attached || !root) return root;
  auto* box = new ShadowBox();
  box->GetLayout()->SetPadding(look.padding, false);
  box->SetFixedWidth(AroundRoot(root->fixedWidth, look.padding.left, look.padding.right), true, false);
  box->SetFixedHeight(AroundRoot(root->fixedHeight, look.padding.top, look.padding.bottom), false);
  if (look.defaultImage) root->SetBorderRound(kShadowedRootRound);
  box->Add(root);
  box->SetBkImage(look.image);
  return box;
}

}  // namespace ui
