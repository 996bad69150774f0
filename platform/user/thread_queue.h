// The message queue of one thread. A queue is made when a thread first uses the desktop and
// ends with its thread: its windows are dropped and messages still sent to it complete with 0.
//
// Everything in a queue is guarded by the kernel lock; the queue is the wait source a thread
// sleeps on while it waits for messages (GetMessageW, WaitMessage, MsgWaitForMultipleObjectsEx,
// the menu loop, and the reply wait of its own SendMessageW).
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/kernel/wait.h"
#include "platform/user/sent_message.h"

namespace platform::user {

struct QueueTimer {
  HWND window = nullptr;  // null for a thread timer
  UINT_PTR id = 0;
  UINT period = 0;   // milliseconds
  uint64_t due = 0;  // platform clock, nanoseconds
  TIMERPROC procedure = nullptr;
};

// The menu a thread is tracking (TrackPopupMenuEx), on that call's stack.
struct TrackedMenuState {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  POINT at = {};
  UINT flags = 0;
  bool ended = false;
  UINT_PTR choice = 0;  // 0: dismissed
};

// The state of every key: bit 0x80 while it is down, bit 0x01 toggled by each press.
using KeyStates = std::array<BYTE, 256>;

// The frame of a touch or pen pointer as a pointer message reports it: pointerInfo of
// `touch` for a touch pointer, of `pen` for the pen.
struct PointerFrame {
  POINTER_INPUT_TYPE type = PT_TOUCH;
  POINTER_TOUCH_INFO touch = {};
  POINTER_PEN_INFO pen = {};

  const POINTER_INFO& info() const { return type == PT_PEN ? pen.pointerInfo : touch.pointerInfo; }
};

// A mouse, key, touch or pointer message waiting in a thread's queue, with the key state it
// was made with; the thread's key state (and pointer frame) becomes that one when it takes
// the message.
struct QueuedInput {
  MSG message = {};
  KeyStates keys = {};
  WCHAR character = 0;  // of a VK_PACKET key, or the one a real keyboard's layout made
  std::shared_ptr<const PointerFrame> pointer;
};

// Which messages a retrieval accepts.
struct MessageFilter {
  HWND window = nullptr;  // null: any; (HWND)-1: thread messages only; else that window tree
  UINT first = 0;
  UINT last = 0;  // 0, 0: every message

  bool AcceptsNumber(UINT message) const;
};

class ThreadQueue : public WaitSource {
 public:
  explicit ThreadQueue(DWORD threadId) : threadId_(threadId) {}

  DWORD thread_id() const { return threadId_; }

  // --- Under the kernel lock. ---
  bool ended = false;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;  // sent by other threads, oldest first
  bool quitRequested = false;
  int quitCode = 0;
  std::vector<QueueTimer> timers;
  UINT newBits = 0;       // QS_ bits of what arrived since the queue was last looked at
  uint64_t lastLook = 0;  // platform clock when it was last looked at
  UINT_PTR nextThreadTimerId = 1;
  TrackedMenuState* trackedMenu = nullptr;
  std::deque<QueuedInput> input;
  // Windows of the thread whose update region was not empty when last seen; WM_PAINT is made
  // for them when nothing else is waiting.
  std::vector<HWND> needsPaint;
  // The thread's share of the desktop's input: windows of this thread, or null. The mouse
  // capture is the desktop's (input_state.h).
  HWND focus = nullptr;
  HWND active = nullptr;
  KeyStates keyState = {};  // as of the last input message taken
  // The character of the last key message taken as its keyboard layout made it (a VK_PACKET
  // key's own, or a real keyboard's); 0 leaves it to the desktop's US layout.
  WCHAR keyCharacter = 0;
  std::map<UINT32, PointerFrame> pointerFrames;  // as of the pointer messages taken

  // What the queue holds now, as QS_ bits.
  UINT CurrentBits() const;
  // QS_ bits of what arrived since the last look and is still there, due timers included.
  UINT NewBits() const;
  // Whether retrieval with `filter` would return a message now.
  bool HasMessageFor(const MessageFilter& filter) const;
  // When the next timer that `filter` accepts and that is not yet due becomes due;
  // kNoDeadline for none.
  uint64_t NextTimerDue(const MessageFilter& filter = {}) const;
  // Appends a posted message and wakes the thread; false (with the last error) when the
  // queue has ended or is full.
  bool Post(const MSG& message);
  // Queues a message sent by another thread or process and wakes the thread; false when the
  // queue has ended.
  bool Receive(std::shared_ptr<SentMessage> sent);
  // Queues an input message and wakes the thread. A mouse move replaces one for the same
  // window still waiting at the end of the queue, as Windows coalesces them.
  void PostInput(const QueuedInput& input);
  // Notes that a window of the thread has something to paint and wakes the thread.
  void NeedPaint(HWND window);

 private:
  const DWORD threadId_;
};

// The calling thread's queue, made on first use; with or without the kernel lock.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();
// The queue of a thread of this process, or null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);

// Handles every message other threads have sent to the calling thread. Without the kernel
// lock; true when it handled at least one.
bool HandleIncomingSends(ThreadQueue& queue);

enum class QueueWaitEnd { kReady, kSentHandled, kDeadlinePassed };

// Sleeps on the calling thread's queue (and on `others`) until `ready` holds, handling sent
// messages whenever they arrive. `ready` reads only state under the kernel lock. With
// `sendsEnd`, handling sent messages also ends the wait. Without the kernel lock.
QueueWaitEnd WaitOnQueue(ThreadQueue& queue, std::span<WaitSource* const> others, uint64_t deadline,
                         WaitCondition ready, bool sendsEnd);

// Takes the first message `filter` accepts, after handling sent messages: posted messages,
// then input, a due WM_MOUSEHOVER, WM_QUIT, WM_PAINT and last WM_TIMER. WM_TIMER made from a
// due timer restarts that timer's period when removed; a removed input message sets the
// thread's key state.
bool TakeMessage(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& message);

}  // namespace platform::user
