/*
 * Turns test calls into input for the desktop: small functions hand one mouse, key or contact
 * event to the Deliver functions, and Click, TypeKey and TypeText are built from those. Key state,
 * capture, cursor and contacts live in the shared InputState, which TypeText consults for Shift
 * and ResetUserInput clears. PumpMessages then lets the calling thread's windows handle what has
 * been queued. This code takes the kernel lock wherever it touches the shared state itself.
 */
#include "platform/testing/user_input.h"

#include <optional>

#include "platform/user/input_delivery.h"
#include "platform/user/input_state.h"

namespace platform::testing {
namespace {

// The pen is one pointer; touch contacts get ids of their own.
constexpr UINT32 kPenPointerId = 1;
// Added to the caller's touch id: contact 0 becomes pointer 2, which keeps touch off the pen's id.
constexpr UINT32 kFirstTouchPointerId = 2;

struct KeyStroke {
  UINT virtualKey;
  bool shift;
};

// How the US layout types a character; nullopt for one it has no key for.
std::optional<KeyStroke> StrokeFor(wchar_t c) {
  // The virtual key of a letter is its uppercase code, so 'a' gives 0x41 without Shift and 'A' the
  // same key with it.
  if (c >= L'a' && c <= L'z') return KeyStroke{static_cast<UINT>(c - L'a' + 'A'), false};
  if (c >= L'A' && c <= L'Z') return KeyStroke{static_cast<UINT>(c), true};
  if (c >= L'0' && c <= L'9') return KeyStroke{static_cast<UINT>(c), false};
  struct Symbol {
    wchar_t plain, shifted;
    UINT virtualKey;
  };
  constexpr Symbol kSymbols[] = {
      {L'-', L'_', VK_OEM_MINUS}, {L'=', L'+', VK_OEM_PLUS},   {L'[', L'{', VK_OEM_4},
      {L']', L'}', VK_OEM_6},     {L'\\', L'|', VK_OEM_5},     {L';', L':', VK_OEM_1},
      {L'\'', L'"', VK_OEM_7},    {L'`', L'~', VK_OEM_3},      {L',', L'<', VK_OEM_COMMA},
      {L'.', L'>', VK_OEM_PERIOD}, {L'/', L'?', VK_OEM_2},
  };
  for (const Symbol& symbol : kSymbols) {
    if (c == symbol.plain) return KeyStroke{symbol.virtualKey, false};
    if (c == symbol.shifted) return KeyStroke{symbol.virtualKey, true};
  }
  // The index is the digit whose key carries the symbol: '!' is at 1, so it is typed as '1' with
  // Shift, and ')' is at 0.
  constexpr wchar_t kShiftedDigits[] = L")!@#$%^&*(";
  for (int digit = 0; digit < 10; ++digit) {
    if (c == kShiftedDigits[digit]) return KeyStroke{static_cast<UINT>('0' + digit), true};
  }
  switch (c) {
    case L' ':
      return KeyStroke{VK_SPACE, false};
    case L'\r':
    case L'\n':
      return KeyStroke{VK_RETURN, false};
    case L'\t':
      return KeyStroke{VK_TAB, false};
    default:
      return std::nullopt;
  }
}

void TypePacket(wchar_t unit) {
  // The character goes along with both the press and the release, as VK_PACKET itself names none.
  user::DeliverKey(VK_PACKET, true, unit);
  user::DeliverKey(VK_PACKET, false, unit);
}

bool ShiftDown() {
  KernelLock lock = LockKernel();
  // The high bit of a key's state byte marks the key as down.
  return user::Input().keys[VK_SHIFT] & 0x80;
}

}  // namespace

void MoveMouse(POINT screen) { user::DeliverMouseMove(screen); }

POINT ScreenPoint(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

void PressButton(UINT button) { user::DeliverMouseButton(button, true); }

void ReleaseButton(UINT button) { user::DeliverMouseButton(button, false); }

void Click(POINT screen, UINT button) {
  // The move comes first because a button event carries no position of its own.
  MoveMouse(screen);
  PressButton(button);
  ReleaseButton(button);
}

void TurnWheel(int delta) { user::DeliverWheel(delta); }

void PressKey(UINT virtualKey) { user::DeliverKey(virtualKey, true); }

void ReleaseKey(UINT virtualKey) { user::DeliverKey(virtualKey, false); }

void TypeKey(UINT virtualKey) {
  PressKey(virtualKey);
  ReleaseKey(virtualKey);
}

void TypeText(std::wstring_view text) {
  for (wchar_t c : text) {
    std::optional<KeyStroke> stroke = StrokeFor(c);
    if (!stroke) {
      if (static_cast<uint32_t>(c) > 0xFFFF) {
        // Reached only where wchar_t is wider than 16 bits. U+1F600 gives the offset 0xF600 and so
        // the halves 0xD83D and 0xDE00.
        uint32_t offset = static_cast<uint32_t>(c) - 0x10000;
        TypePacket(static_cast<wchar_t>(0xD800 + (offset >> 10)));
        TypePacket(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
      } else {
        TypePacket(c);
      }
      continue;
    }
    // A Shift that the test already holds is neither pressed again nor released, so it is still
    // down after the text.
    bool pressShift = stroke->shift && !ShiftDown();
    if (pressShift) PressKey(VK_SHIFT);
    TypeKey(stroke->virtualKey);
    if (pressShift) ReleaseKey(VK_SHIFT);
  }
}

void TouchDown(UINT32 id, POINT screen, UINT32 pressure) {
  user::DeliverContact(kFirstTouchPointerId + id, PT_TOUCH, user::ContactPhase::kDown, screen,
                       pressure);
}

void TouchMove(UINT32 id, POINT screen, UINT32 pressure) {
  user::DeliverContact(kFirstTouchPointerId + id, PT_TOUCH, user::ContactPhase::kMove, screen,
                       pressure);
}

void TouchUp(UINT32 id, POINT screen) {
  user::DeliverContact(kFirstTouchPointerId + id, PT_TOUCH, user::ContactPhase::kUp, screen, 0);
}

void PenDown(POINT screen, UINT32 pressure) {
  user::DeliverContact(kPenPointerId, PT_PEN, user::ContactPhase::kDown, screen, pressure);
}

void PenMove(POINT screen, UINT32 pressure) {
  user::DeliverContact(kPenPointerId, PT_PEN, user::ContactPhase::kMove, screen, pressure);
}

void PenUp(POINT screen) {
  user::DeliverContact(kPenPointerId, PT_PEN, user::ContactPhase::kUp, screen, 0);
}

int PumpMessages(int limit) {
  int dispatched = 0;
  MSG message;
  // The limit is tested before the peek, so no message is removed without being dispatched.
  while (dispatched < limit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageW has already removed the quit message, so it is posted again with its exit
      // code for the caller's own loop to find. It does not count as dispatched.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    ++dispatched;
  }
  return dispatched;
}

void ResetUserInput() {
  KernelLock lock = LockKernel();
  user::InputState& input = user::Input();
  input.keys = {};
  input.capture = nullptr;
  input.cursor = {};
  input.mouseWindow = nullptr;
  input.mouseHit = HTNOWHERE;
  input.tracking = {};
  input.lastClick = {};
  input.drag = {};
  input.pointers.clear();
  input.touchInputs.clear();
}

HWND FocusWindowOf(DWORD threadId) {
  auto queue = user::QueueOfThread(threadId);
  // A thread without a queue has no focus window to report.
  if (!queue) return nullptr;
  KernelLock lock = LockKernel();
  return queue->focus;
}

HWND ActiveWindowOf(DWORD threadId) {
  auto queue = user::QueueOfThread(threadId);
  if (!queue) return nullptr;
  KernelLock lock = LockKernel();
  return queue->active;
}

HWND CaptureWindow() {
  KernelLock lock = LockKernel();
  return user::Input().capture;
}

}  // namespace platform::testing
