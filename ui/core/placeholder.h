// A node of the control tree: its owner window, parent container, name, requested sizes,
// position and visibility, and how a change of size or visibility becomes a layout pass or a
// repaint. Every visual element derives from it through ui::Control. UI thread only.
//
// The virtual operations keep the order every control class shares (slots 0 to 12).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/weak_callback.h"

namespace ui {

class Box;
class IRenderContext;
class Window;

// Requested sizes: a number of pixels, or one of these.
inline constexpr int32_t kSizeStretch = -1;
inline constexpr int32_t kSizeAuto = -2;
inline constexpr int32_t kDefaultMaxSize = 9999999;

class PlaceHolder : public virtual zbase::SupportWeakCallback {
 public:
  PlaceHolder();
  PlaceHolder(const PlaceHolder&) = delete;
  PlaceHolder& operator=(const PlaceHolder&) = delete;
  ~PlaceHolder() override;

  /* 0 */ virtual Window* OwnerWindow();
  /* 1 */ virtual void SetOwnerWindow(Window* window);
  /* 2 */ virtual void SetOwner(Window* window, Box* parent, bool initialize);
  /* 3 */ virtual void Initialize();
  /* 4 */ virtual void OnInitialize();
  /* 5 */ virtual bool IsVisible() const;
  /* 6 */ virtual SIZE MeasureSize(SIZE available);
  /* 7 */ virtual RECT GetPosition(bool includeShadow = true) const;
  /* 8 */ virtual void SetPosition(const RECT& rect);
  /* 9 */ virtual void Relayout();
  /* 10 */ virtual void RelayoutAncestor();
  /* 11 */ virtual void Invalidate();
  /* 12 */ virtual void RelayoutSelf();

  // A value below -2 is ignored; one above 0 is DPI-scaled when `scale` is set. A change
  // relayouts the ancestor, or only marks the control for measuring without `relayoutAncestor`.
  void SetFixedWidth(int32_t value, bool relayoutAncestor, bool scale);
  // The same for the height; a change always relayouts the ancestor.
  void SetFixedHeight(int32_t value, bool scale);

  // The scroll position of the nearest scrolled ancestor, which moves this control on screen.
  POINT AncestorScrollOffset() const;

  const std::wstring& GetName() const { return name; }
  Box* GetParent() const { return parent; }
  Window* GetWindow() const { return window; }

  std::wstring name;
  Window* window = nullptr;
  Box* parent = nullptr;
  int32_t fixedWidth = kSizeStretch;
  int32_t fixedHeight = kSizeStretch;
  int32_t minWidth = -1;
  int32_t minHeight = -1;
  int32_t maxWidth = kDefaultMaxSize;
  int32_t maxHeight = kDefaultMaxSize;
  RECT position = {0, 0, 0, 0};
  int32_t horizontalAlignment = 0;  // 0 left, 1 center, 2 right
  int32_t verticalAlignment = 0;    // 0 top, 1 center, 2 bottom
  bool isFloat = false;
  bool needsMeasure = true;
  bool visible = true;
  bool internalVisible = true;
  bool needsArrange = true;
  bool useCache = false;
  bool cacheDirty = false;
  std::unique_ptr<IRenderContext> cacheContext;

 protected:
  // Invalidates `rect` (client coordinates) of the owner window without erasing, and posts
  // WM_PAINT to a layered window, which gets no WM_PAINT of its own.
  void InvalidateWindowRect(const RECT& rect) const;

 private:
  bool ApplyFixedSize(int32_t& field, int32_t value, bool scale);
};

// Rectangle helpers shared by the tree code.
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool RectsEqual(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
RECT IntersectRects(const RECT& a, const RECT& b);
RECT UnionRects(const RECT& a, const RECT& b);
RECT OffsetRectBy(RECT r, int32_t dx, int32_t dy);
inline bool RectContains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace ui
