// The keyboard: GetKeyState, GetAsyncKeyState, TranslateMessage.
#include <windows.h>

#include "platform/user/input_state.h"
#include "platform/user/keyboard_layout.h"
#include "platform/user/thread_queue.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// Packs a state byte the way Windows returns it: 0x80 (down) becomes the top bit and 0x01
// (toggled) stays bit 0, so 0x81 gives 0x8001. Codes outside 0 to 255 give 0 instead of indexing
// past the table.
SHORT StateOf(const user::KeyStates& keys, int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  BYTE state = keys[virtualKey];
  return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

}  // namespace

SHORT WINAPI GetKeyState(int virtualKey) {
  // This is the calling thread's own key state, which may differ from the desktop's current one
  // that GetAsyncKeyState reads.
  user::ThreadQueue& queue = user::CurrentQueue();
  KernelLock lock = LockKernel();
  return StateOf(queue.keyState, virtualKey);
}

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  KernelLock lock = LockKernel();
  // Only whether the key is down now: the toggle bit belongs to GetKeyState.
  return static_cast<SHORT>(StateOf(user::Input().keys, virtualKey) & 0x8000);
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  bool system = message->message == WM_SYSKEYDOWN;
  if (message->message != WM_KEYDOWN && !system) {
    return message->message == WM_KEYUP || message->message == WM_SYSKEYUP;
  }
  WCHAR character;
  {
    user::ThreadQueue& queue = user::CurrentQueue();
    KernelLock lock = LockKernel();
    // A character that came with the key wins over the US layout. VK_PACKET never falls back to
    // the layout, so without a character it posts nothing.
    character = message->wParam == VK_PACKET || queue.keyCharacter
                    ? queue.keyCharacter
                    : user::CharacterOf(static_cast<UINT>(message->wParam), queue.keyState);
  }
  if (character) {
    PostMessageW(message->hwnd, system ? WM_SYSCHAR : WM_CHAR, character, message->lParam);
  }
  return TRUE;
}
