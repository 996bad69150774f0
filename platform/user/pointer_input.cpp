// Touch and pen input: the contacts' road to windows (pointer messages, WM_TOUCH, promoted
// mouse input) and the functions that read them: GetPointerType, GetPointerTouchInfo,
// GetPointerPenInfo, RegisterTouchWindow, UnregisterTouchWindow, GetTouchInputInfo,
// CloseTouchInputHandle.
#include <windows.h>

#include "platform/kernel/clock.h"
#include "platform/user/default_handling.h"
#include "platform/user/desktop.h"
#include "platform/user/input_delivery.h"
#include "platform/user/input_state.h"
#include "platform/user/monitor_layout.h"
#include "platform/user/user32_functions.h"

using platform::KernelLock;
using platform::LockKernel;

namespace platform::user {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;
constexpr uint64_t kNanosPerCount = 100;  // QueryPerformanceCounter runs at 10 MHz
// The two device values appear as sourceDevice in the frames, and from there as hSource in
// WM_TOUCH.
constexpr uintptr_t kTouchDevice = 0x5A002;
constexpr uintptr_t kPenDevice = 0x5A003;

// The pointer flags of a phase, as POINTER_INFO has them.
POINTER_FLAGS FlagsOf(ContactPhase phase, POINTER_INPUT_TYPE type, bool primary) {
  POINTER_FLAGS flags = primary ? POINTER_FLAG_PRIMARY : 0;
  if (type == PT_TOUCH) flags |= POINTER_FLAG_CONFIDENCE;
  switch (phase) {
    case ContactPhase::kDown:
      return flags | POINTER_FLAG_NEW | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT |
             POINTER_FLAG_FIRSTBUTTON | POINTER_FLAG_DOWN;
    case ContactPhase::kMove:
      return flags | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_FIRSTBUTTON |
             POINTER_FLAG_UPDATE;
    // A lifted contact is neither in range nor in contact, so only UP joins the primary and
    // confidence flags.
    default:
      return flags | POINTER_FLAG_UP;
  }
}

LONG Himetric(LONG pixels) {
  // 2540 hundredths of a millimetre make an inch: at 96 DPI, 48 pixels give 48 * 2540 / 96 = 1270.
  // The product is taken in 64 bits, as 32 would overflow beyond about 845,000 pixels.
  return static_cast<LONG>(int64_t{pixels} * 2540 / static_cast<int64_t>(SystemDpi()));
}

PointerFrame MakeFrame(UINT32 id, POINTER_INPUT_TYPE type, ContactPhase phase, POINT screen,
                       UINT32 pressure, HWND target, bool primary) {
  // Needs the kernel lock: it advances the shared frame counter, so each call makes a new frame
  // id, and reads the key state.
  PointerFrame frame;
  frame.type = type;
  POINTER_INFO info = {};
  info.pointerType = type;
  info.pointerId = id;
  info.frameId = Input().nextFrameId++;
  info.pointerFlags = FlagsOf(phase, type, primary);
  info.sourceDevice = reinterpret_cast<HANDLE>(type == PT_PEN ? kPenDevice : kTouchDevice);
  info.hwndTarget = target;
  info.ptPixelLocation = info.ptPixelLocationRaw = screen;
  info.ptHimetricLocation = info.ptHimetricLocationRaw = {Himetric(screen.x), Himetric(screen.y)};
  // One clock reading feeds both times, so they agree: 2,000,000,000 ns give a dwTime of 2000 and
  // a PerformanceCount of 20,000,000. The cast to DWORD lets dwTime wrap after about 49.7 days.
  uint64_t now = ClockNanos();
  info.dwTime = static_cast<DWORD>(now / kNanosPerMilli);
  info.historyCount = 1;
  info.dwKeyStates = static_cast<DWORD>(MouseKeyFlags(Input().keys) & (MK_SHIFT | MK_CONTROL));
  info.PerformanceCount = now / kNanosPerCount;
  info.ButtonChangeType = phase == ContactPhase::kDown ? POINTER_CHANGE_FIRSTBUTTON_DOWN
                          : phase == ContactPhase::kUp ? POINTER_CHANGE_FIRSTBUTTON_UP
                                                       : POINTER_CHANGE_NONE;
  // Only the member that matches the type is filled in; ReadPointerInfo therefore checks the type
  // before it copies one.
  if (type == PT_PEN) {
    frame.pen.pointerInfo = info;
    frame.pen.penMask = PEN_MASK_PRESSURE;
    frame.pen.pressure = pressure;
  } else {
    frame.touch.pointerInfo = info;
    frame.touch.touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_PRESSURE;
    // The input carries no contact size, so the area is a fixed square of 4 by 4 pixels around the
    // point.
    frame.touch.rcContact = frame.touch.rcContactRaw =
        RECT{screen.x - 2, screen.y - 2, screen.x + 2, screen.y + 2};
    frame.touch.pressure = pressure;
  }
  return frame;
}

// Queues a pointer message of the frame for its window. Under the kernel lock.
void QueuePointerMessage(UINT message, const PointerFrame& frame) {
  const POINTER_INFO& info = frame.info();
  auto record = FindWindowRecord(info.hwndTarget);
  if (!record) return;
  // The message flags are the low word of the pointer flags.
  WORD flags = static_cast<WORD>(info.pointerFlags & 0xFFFF);
  // A leave keeps only the primary and confidence bits; the range and contact bits would describe
  // a contact that has ended.
  if (message == WM_POINTERLEAVE) {
    flags &= static_cast<WORD>(POINTER_MESSAGE_FLAG_PRIMARY | POINTER_MESSAGE_FLAG_CONFIDENCE);
  }
  QueuedInput queued;
  queued.keys = Input().keys;
  // The message owns a copy of the frame, so later moves of the contact don't change what this
  // message reports.
  queued.pointer = std::make_shared<PointerFrame>(frame);
  // The id is the low word, the flags the high one: a move of the primary touch with id 1 has the
  // flags 0x6016 and the wParam 0x60160001.
  WPARAM wParam = static_cast<DWORD>(MAKELONG(static_cast<WORD>(info.pointerId), flags));
  // The cast through DWORD stops a negative y from spreading its sign into the upper half of a
  // 64-bit LPARAM: (10, -5) becomes 0xFFFB000A.
  queued.message = MSG{info.hwndTarget, message, wParam,
                       static_cast<LPARAM>(static_cast<DWORD>(
                           MAKELONG(info.ptPixelLocation.x, info.ptPixelLocation.y))),
                       info.dwTime, info.ptPixelLocation};
  record->queue->PostInput(queued);
}

DWORD TouchFlagsOf(ContactPhase phase, bool primary) {
  DWORD flags = primary ? TOUCHEVENTF_PRIMARY : 0;
  switch (phase) {
    case ContactPhase::kDown:
      return flags | TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE;
    case ContactPhase::kMove:
      return flags | TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
    default:
      return flags | TOUCHEVENTF_UP;
  }
}

// Posts WM_TOUCH with a new input handle holding the contact. Under the kernel lock.
void PostTouch(WindowRecord& record, const PointerFrame& frame, ContactPhase phase, bool primary) {
  const POINTER_INFO& info = frame.info();
  TOUCHINPUT input = {};
  // WM_TOUCH coordinates are hundredths of a pixel: 150 becomes 15000.
  input.x = info.ptPixelLocation.x * 100;
  input.y = info.ptPixelLocation.y * 100;
  input.hSource = info.sourceDevice;
  input.dwID = info.pointerId;
  input.dwFlags = TouchFlagsOf(phase, primary);
  input.dwTime = info.dwTime;
  InputState& state = Input();
  auto handle = reinterpret_cast<HTOUCHINPUT>(state.nextTouchHandle);
  state.nextTouchHandle += 4;
  // The entry stays until CloseTouchInputHandle erases it, called by the window itself or by
  // DefaultTouch.
  state.touchInputs[handle] = {input};
  QueuedInput queued;
  queued.keys = state.keys;
  // wParam is the number of contacts behind the handle; each contact gets a message of its own, so
  // it is 1.
  queued.message =
      MSG{record.handle, WM_TOUCH, 1, reinterpret_cast<LPARAM>(handle), info.dwTime, info.ptPixelLocation};
  record.queue->PostInput(queued);
}

ContactPhase PhaseOf(UINT message) {
  if (message == WM_POINTERDOWN) return ContactPhase::kDown;
  if (message == WM_POINTERUP) return ContactPhase::kUp;
  // Any other message counts as a move, which PromoteContact turns into no button change.
  return ContactPhase::kMove;
}

// The frame of the pointer as the calling thread's current message reports it, else the
// contact's latest. Under the kernel lock.
const PointerFrame* FrameOf(UINT32 id) {
  ThreadQueue& queue = CurrentQueue();
  // The thread's own frames come first: a window that handles its messages late reads the position
  // its message was about, not where the contact is by now. The pointer leads into a shared map,
  // so callers copy from it before they release the lock.
  if (auto it = queue.pointerFrames.find(id); it != queue.pointerFrames.end()) return &it->second;
  // Lifted contacts stay in this map, so their last frame can still be read.
  if (auto it = Input().pointers.find(id); it != Input().pointers.end()) return &it->second.frame;
  return nullptr;
}

}  // namespace

// Call it without the kernel lock: it takes the lock for short reads and delivers mouse input
// outside it. A touch on a registered window becomes WM_TOUCH and no mouse input; a pen, or a
// touch elsewhere, drives the mouse if it is primary.
void PromoteContact(HWND window, const PointerFrame& frame, ContactPhase phase, bool primary) {
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return;
    if (frame.type == PT_TOUCH && record->touchRegistered) {
      PostTouch(*record, frame, phase, primary);
      return;
    }
  }
  // A second finger must not pull the cursor away from the first or press the button again.
  if (!primary) return;
  POINT at = frame.info().ptPixelLocation;
  bool moved;
  {
    KernelLock lock = LockKernel();
    moved = Input().cursor.x != at.x || Input().cursor.y != at.y;
  }
  // The move goes before the button, so that the press or release happens at the contact's place.
  // A contact that is where the cursor already stands makes no move.
  if (moved) DeliverMouseMove(at);
  if (phase != ContactPhase::kMove) DeliverMouseButton(VK_LBUTTON, phase == ContactPhase::kDown);
}

// Takes one step of a contact. If user32 has pointer messages, they are queued and promotion is
// left to DefaultPointer, for when the window doesn't handle them; otherwise the contact is
// promoted at once. The window is chosen at the down and kept: a finger that slides off it still
// reports there until it lifts.
void DeliverContact(UINT32 id, POINTER_INPUT_TYPE type, ContactPhase phase, POINT screen,
                    UINT32 pressure) {
  bool pointerMessages = User32Has("GetPointerType");
  PointerFrame frame;
  bool primary;
  HWND target;
  {
    KernelLock lock = LockKernel();
    auto& pointers = Input().pointers;
    if (phase == ContactPhase::kDown) {
      target = WindowUnder(screen);
      if (!target || !TakesInput(target)) return;
      bool othersDown = false;
      for (const auto& [otherId, other] : pointers) {
        // An entry with the same id doesn't count, since this down replaces it, nor do lifted
        // contacts or those of another type.
        othersDown = othersDown || (otherId != id && !other.ended && other.frame.type == type);
      }
      // Being primary is settled at the down: with finger 1 held, finger 2 is not primary and
      // doesn't become so when finger 1 lifts. A pen is primary in any case.
      pointers[id] = PointerContact{target, type == PT_PEN || !othersDown, false, {}};
    }
    auto it = pointers.find(id);
    // A move or an up without a live contact is ignored, for instance when its down met no window
    // that takes input.
    if (it == pointers.end() || it->second.ended || !it->second.target) return;
    PointerContact& contact = it->second;
    target = contact.target;
    primary = contact.primary;
    contact.frame = MakeFrame(id, type, phase, screen, pressure, target, primary);
    // Marked instead of erased, so that FrameOf still finds the frame while the window handles the
    // up and the leave.
    contact.ended = phase == ContactPhase::kUp;
    frame = contact.frame;
    if (pointerMessages) {
      // Enter comes before down and leave after up, so the window sees the contact arrive before
      // it presses and lift before it goes.
      if (phase == ContactPhase::kDown) QueuePointerMessage(WM_POINTERENTER, frame);
      QueuePointerMessage(phase == ContactPhase::kDown   ? WM_POINTERDOWN
                          : phase == ContactPhase::kMove ? WM_POINTERUPDATE
                                                         : WM_POINTERUP,
                          frame);
      if (phase == ContactPhase::kUp) QueuePointerMessage(WM_POINTERLEAVE, frame);
      return;
    }
  }
  // Reached only without pointer messages, and after the lock is released, as PromoteContact
  // needs.
  PromoteContact(target, frame, phase, primary);
}

LRESULT DefaultPointer(HWND window, UINT message, WPARAM wParam, LPARAM) {
  PointerFrame frame;
  {
    KernelLock lock = LockKernel();
    const PointerFrame* current = FrameOf(GET_POINTERID_WPARAM(wParam));
    if (!current) return 0;
    // Copied under the lock, because the pointer leads into a map that other threads change.
    frame = *current;
  }
  // Phase and primary come from the message being handled, not from the contact's present state,
  // which may be further on.
  PromoteContact(window, frame, PhaseOf(message), IS_POINTER_PRIMARY_WPARAM(wParam));
  return 0;
}

LRESULT DefaultTouch(HWND, WPARAM, LPARAM input) {
  // A window that leaves WM_TOUCH to the default handling never closes the handle, so its entry is
  // removed here.
  CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(input));
  return 0;
}

}  // namespace platform::user

namespace user = platform::user;

BOOL WINAPI GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* pointerType) {
  KernelLock lock = LockKernel();
  const user::PointerFrame* frame = user::FrameOf(pointerId);
  // An unknown pointer and a null output give the same error.
  if (!frame || !pointerType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pointerType = frame->type;
  return TRUE;
}

namespace {

// The frame's info of a pointer of `type` (touch or pen), as GetPointerTouchInfo and
// GetPointerPenInfo read it.
template <class Info>
BOOL ReadPointerInfo(UINT32 pointerId, Info* info, POINTER_INPUT_TYPE type,
                     Info user::PointerFrame::*member) {
  KernelLock lock = LockKernel();
  const user::PointerFrame* frame = user::FrameOf(pointerId);
  if (!frame || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked after the id and the output: asking for pen data of a touch gives a type mismatch, not
  // an invalid parameter.
  if (frame->type != type) {
    SetLastError(ERROR_DATATYPE_MISMATCH);
    return FALSE;
  }
  *info = frame->*member;
  return TRUE;
}

}  // namespace

BOOL WINAPI GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* touchInfo) {
  return ReadPointerInfo(pointerId, touchInfo, PT_TOUCH, &user::PointerFrame::touch);
}

BOOL WINAPI GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* penInfo) {
  return ReadPointerInfo(pointerId, penInfo, PT_PEN, &user::PointerFrame::pen);
}

BOOL WINAPI RegisterTouchWindow(HWND window, ULONG) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return FALSE;
  // From now on PromoteContact sends this window WM_TOUCH for touches in place of mouse input;
  // pens are not affected.
  record->touchRegistered = true;
  return TRUE;
}

BOOL WINAPI UnregisterTouchWindow(HWND window) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return FALSE;
  record->touchRegistered = false;
  return TRUE;
}

BOOL WINAPI GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size) {
  // The caller's structure size must match exactly. A null array is accepted with a count of 0,
  // which only checks the handle.
  if (size != static_cast<int>(sizeof(TOUCHINPUT)) || (count && !inputs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto it = user::Input().touchInputs.find(input);
  if (it == user::Input().touchInputs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Copies the smaller of the two counts: PostTouch stores one contact, so a count of 5 fills
  // inputs[0], leaves the rest as it was and still succeeds.
  for (UINT i = 0; i < count && i < it->second.size(); ++i) inputs[i] = it->second[i];
  return TRUE;
}

BOOL WINAPI CloseTouchInputHandle(HTOUCHINPUT input) {
  KernelLock lock = LockKernel();
  // erase returns how many entries it removed, so closing a handle a second time fails with an
  // invalid handle.
  if (!user::Input().touchInputs.erase(input)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
