// TrackMouseEvent: WM_MOUSELEAVE and WM_MOUSEHOVER on request. The delivery of mouse moves
// answers the request (input_delivery.cpp); the hover message is made when the window's
// thread looks for messages after the hover time has passed on the platform clock.
#include <windows.h>

#include "platform/kernel/clock.h"
#include "platform/user/desktop.h"
#include "platform/user/input_state.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;
constexpr DWORD kKinds = TME_HOVER | TME_LEAVE;

}  // namespace

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  user::MouseTracking& tracking = user::Input().tracking;
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = tracking.window ? tracking.flags : 0;
    track->hwndTrack = tracking.window;
    track->dwHoverTime = tracking.hoverTime;
    return TRUE;
  }
  auto record = user::FindWindowRecord(track->hwndTrack);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  HWND window = track->hwndTrack;
  if (track->dwFlags & TME_CANCEL) {
    if (tracking.window == window) tracking.flags &= ~(track->dwFlags & kKinds);
    return TRUE;
  }
  bool nonClient = track->dwFlags & TME_NONCLIENT;
  if (tracking.window != window || ((tracking.flags & TME_NONCLIENT) != 0) != nonClient) {
    tracking = user::MouseTracking{};
  }
  const user::InputState& input = user::Input();
  bool inside = input.mouseWindow == window && (input.mouseHit == HTCLIENT) != nonClient;
  if ((track->dwFlags & TME_LEAVE) && !inside) {
    // The mouse is not there: it has left already.
    record->queue->Post(MSG{window, nonClient ? 0x02A2u : WM_MOUSELEAVE, 0, 0, GetTickCount(),
                            input.cursor});
    return TRUE;
  }
  tracking.window = window;
  tracking.flags |= (track->dwFlags & kKinds) | (nonClient ? TME_NONCLIENT : 0);
  if (track->dwFlags & TME_HOVER) {
    UINT hoverTime = track->dwHoverTime;
    if (hoverTime == HOVER_DEFAULT) SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hoverTime, 0);
    tracking.hoverTime = hoverTime;
    tracking.anchor = input.cursor;
    tracking.hoverDue = platform::ClockNanos() + uint64_t{hoverTime} * kNanosPerMilli;
    record->queue->NotifyWaiters();
  }
  return TRUE;
}
