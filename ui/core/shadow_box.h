// The shadow of a skinned window is drawn by the window itself: its layered window is larger
// than what the user sees by the shadow padding on each side, and the layout's root sits in a
// ShadowBox whose background is the shadow image, stretched with fixed corners, and whose
// padding is that margin.
#pragma once

#include <windows.h>

#include <string>

#include "ui/core/box.h"

namespace ui {

// The corner rounding of a root shadowed by the default image while its window is restored:
// its corners follow the image's rounded inner edge.
inline constexpr SIZE kShadowedRootRound = {3, 3};

// What a window's shadow looks like; the window keeps these settings.
struct ShadowLook {
  bool attached = true;
  // The default image gives the root rounded corners (kShadowedRootRound).
  bool defaultImage = true;
  std::wstring image;  // an image attribute string
  RECT padding = {0, 0, 0, 0};  // already DPI-scaled
};

class ShadowBox : public Box {
 public:
  ShadowBox() = default;

  // Paints the shadow only when the dirty rectangle reaches into the padding; the root covers
  // the rest.
  void Paint(IRenderContext* context, const RECT& dirty) override;

  // The root wrapped in a new shadow box sized around it (owned by the caller from now on, the
  // root by the box), or the root itself when no shadow is attached.
  static Control* WrapRoot(const ShadowLook& look, Control* root);
};

}  // namespace ui
