// The update region of a window and painting it: InvalidateRect, ValidateRect, GetUpdateRect,
// BeginPaint, EndPaint, UpdateWindow.
#include <windows.h>

#include <algorithm>

#include "platform/user/desktop.h"
#include "platform/user/drawn_texts.h"
#include "platform/user/rects.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace platform::user {
namespace {

// Past this many rectangles a region becomes its bounding rectangle.
constexpr size_t kMaxRegionRects = 8;

// The parts of `from` outside `hole`, which lies inside it: up to four bands.
void AddPiecesAround(const RECT& from, const RECT& hole, std::vector<RECT>& pieces) {
  // The top and bottom bands take the full width, the side ones only the hole's height, so no two
  // pieces overlap. {0,0,10,10} around the hole {2,3,6,7} gives {0,0,10,3}, {0,7,10,10}, {0,3,2,7}
  // and {6,3,10,7}. A hole that touches an edge makes that band empty, and it is dropped.
  const RECT candidates[] = {
      {from.left, from.top, from.right, hole.top},
      {from.left, hole.bottom, from.right, from.bottom},
      {from.left, hole.top, hole.left, hole.bottom},
      {hole.right, hole.top, from.right, hole.bottom},
  };
  for (const RECT& piece : candidates) {
    if (!IsEmptyRect(piece)) pieces.push_back(piece);
  }
}

bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

// A region without rectangles gives the zero rectangle, which GetUpdateRect reports as nothing to
// update.
RECT UpdateRegion::Bounds() const {
  RECT bounds = {};
  for (const RECT& rect : rects) bounds = platform::user::Bounds(bounds, rect);
  return bounds;
}

// A rectangle that one held rectangle already covers changes nothing, and held ones that the new
// one covers go. Rectangles that merely overlap are both kept, so the areas in the list can't be
// summed.
void UpdateRegion::Add(const RECT& rect) {
  if (IsEmptyRect(rect)) return;
  for (const RECT& held : rects) {
    if (Covers(held, rect)) return;
  }
  std::erase_if(rects, [&](const RECT& held) { return Covers(rect, held); });
  rects.push_back(rect);
  // The ninth rectangle turns the region into one, which may take in pixels that were never added:
  // the window then paints more than asked, not less.
  if (rects.size() > kMaxRegionRects) rects = {Bounds()};
}

void UpdateRegion::Subtract(const RECT& rect) {
  std::vector<RECT> kept;
  for (const RECT& held : rects) {
    // The part in common lies inside the held rectangle, as AddPiecesAround needs.
    RECT common = Intersection(held, rect);
    if (IsEmptyRect(common)) {
      kept.push_back(held);
    } else {
      AddPiecesAround(held, common, kept);
    }
  }
  rects = std::move(kept);
  // One held rectangle can split into four, so even a subtraction can pass the limit: three split
  // this way make twelve.
  if (rects.size() > kMaxRegionRects) rects = {Bounds()};
}

// Call it under the kernel lock. A null rect means the whole client area; one wholly outside the
// client area changes nothing, not even the erase flag.
void Invalidate(WindowRecord& record, const RECT* rect, bool erase) {
  RECT client = ClientRectOf(record);
  RECT added = rect ? Intersection(*rect, client) : client;
  if (IsEmptyRect(added)) return;
  record.update.Add(added);
  // A request to erase sticks: a later invalidation without erase doesn't take it back.
  record.update.erase = record.update.erase || erase;
  record.queue->NeedPaint(record.handle);
}

}  // namespace platform::user

namespace {

// WM_ERASEBKGND with a DC of the window clipped to the region being painted; true when the
// window erased its background. Erasing alone presents nothing: the paint that follows does.
bool SendEraseBackground(HWND window, const std::vector<RECT>& region) {
  HDC dc = user::BeginWindowPaint(window, region);
  bool erased = user::CallLocalProcedure(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  user::ReleaseWindowPaintDC(window, dc, false);
  return erased;
}

}  // namespace

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  KernelLock lock = LockKernel();
  if (!window) {
    // Without a window, each window in the list is invalidated whole; `rect` is not used.
    for (const auto& record : user::AllWindowRecords()) user::Invalidate(*record, nullptr, erase);
    return TRUE;
  }
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return FALSE;
  user::Invalidate(*record, rect, erase);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return FALSE;
  if (rect) {
    record->update.Subtract(*rect);
  } else {
    record->update.Clear();
  }
  // With nothing left to paint the request to erase goes too, or the next invalidation without
  // erase would inherit it.
  if (record->update.empty()) record->update.erase = false;
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  RECT bounds;
  std::vector<RECT> region;
  bool erasing = false;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return FALSE;
    bounds = record->update.Bounds();
    // Copied, because the window procedure that erases runs after the lock is released and may
    // change the region.
    region = record->update.rects;
    erasing = erase && record->update.erase;
    // Cleared before the message is sent, so that a new request made while the window erases is
    // kept, and BeginPaint doesn't erase a second time for this one.
    if (erasing) record->update.erase = false;
  }
  if (erasing) SendEraseBackground(window, region);
  if (rect) *rect = bounds;
  return !user::IsEmptyRect(bounds);
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!paint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  user::UpdateRegion update;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return nullptr;
    update = record->update;
    // The region is taken before any painting, so what is invalidated during the paint gathers in
    // the fresh region for the next WM_PAINT.
    record->update = user::UpdateRegion{};
  }
  *paint = PAINTSTRUCT{};
  // fErase tells the painter that the background is still to be erased: it is set only when an
  // erase was due and the window's WM_ERASEBKGND returned 0.
  if (update.erase) paint->fErase = !SendEraseBackground(window, update.rects);
  paint->rcPaint = update.Bounds();
  paint->hdc = user::BeginWindowPaint(window, update.rects);
  user::BeginTextPass(window, paint->rcPaint);
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  user::EndTextPass(window);
  if (paint) user::ReleaseWindowPaintDC(window, paint->hdc);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
  bool due;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return FALSE;
    due = user::WantsPaintMessage(*record);
  }
  // Calls the procedure directly instead of going through the queue, and without the lock. The
  // region is left for BeginPaint to take; when no paint is due the call still succeeds.
  if (due) user::CallLocalProcedure(window, WM_PAINT, 0, 0);
  return TRUE;
}
