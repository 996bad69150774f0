/*
 * Turns a virtual key into the lParam of its key message and into the character it makes. Both
 * KeyMessageFlags and CharacterOf look keys up in one constant table; the keypad digits are not in
 * it and are handled before the lookup. No state is kept here: the caller passes in the key
 * states, so the results depend on the arguments alone.
 */
#include "platform/user/keyboard_layout.h"

namespace platform::user {
namespace {

// One key of the table. Several virtual keys may share a scan code, as VK_SHIFT and VK_LSHIFT do,
// so lookups go by virtual key.
struct KeyInfo {
  BYTE virtualKey;
  BYTE scanCode;
  // Tells apart keys with the same scan code, such as 0x1D for left and right Ctrl or 0x35 for the
  // slash and the keypad's divide key.
  bool extended;
  // 0 marks a key that makes no character.
  char plain;    // the character without Shift (letters: lower case)
  char shifted;  // with Shift
};

// Set-1 scan codes of a US keyboard.
constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, false, 0x1B, 0x1B},
    {'1', 0x02, false, '1', '!'},
    {'2', 0x03, false, '2', '@'},
    {'3', 0x04, false, '3', '#'},
    {'4', 0x05, false, '4', '$'},
    {'5', 0x06, false, '5', '%'},
    {'6', 0x07, false, '6', '^'},
    {'7', 0x08, false, '7', '&'},
    {'8', 0x09, false, '8', '*'},
    {'9', 0x0A, false, '9', '('},
    {'0', 0x0B, false, '0', ')'},
    {VK_OEM_MINUS, 0x0C, false, '-', '_'},
    {VK_OEM_PLUS, 0x0D, false, '=', '+'},
    {VK_BACK, 0x0E, false, '\b', '\b'},
    {VK_TAB, 0x0F, false, '\t', '\t'},
    {'Q', 0x10, false, 'q', 'Q'},
    {'W', 0x11, false, 'w', 'W'},
    {'E', 0x12, false, 'e', 'E'},
    {'R', 0x13, false, 'r', 'R'},
    {'T', 0x14, false, 't', 'T'},
    {'Y', 0x15, false, 'y', 'Y'},
    {'U', 0x16, false, 'u', 'U'},
    {'I', 0x17, false, 'i', 'I'},
    {'O', 0x18, false, 'o', 'O'},
    {'P', 0x19, false, 'p', 'P'},
    {VK_OEM_4, 0x1A, false, '[', '{'},
    {VK_OEM_6, 0x1B, false, ']', '}'},
    {VK_RETURN, 0x1C, false, '\r', '\r'},
    {VK_CONTROL, 0x1D, false, 0, 0},
    {VK_LCONTROL, 0x1D, false, 0, 0},
    {VK_RCONTROL, 0x1D, true, 0, 0},
    {'A', 0x1E, false, 'a', 'A'},
    {'S', 0x1F, false, 's', 'S'},
    {'D', 0x20, false, 'd', 'D'},
    {'F', 0x21, false, 'f', 'F'},
    {'G', 0x22, false, 'g', 'G'},
    {'H', 0x23, false, 'h', 'H'},
    {'J', 0x24, false, 'j', 'J'},
    {'K', 0x25, false, 'k', 'K'},
    {'L', 0x26, false, 'l', 'L'},
    {VK_OEM_1, 0x27, false, ';', ':'},
    {VK_OEM_7, 0x28, false, '\'', '"'},
    {VK_OEM_3, 0x29, false, '`', '~'},
    {VK_SHIFT, 0x2A, false, 0, 0},
    {VK_LSHIFT, 0x2A, false, 0, 0},
    {VK_OEM_5, 0x2B, false, '\\', '|'},
    {'Z', 0x2C, false, 'z', 'Z'},
    {'X', 0x2D, false, 'x', 'X'},
    {'C', 0x2E, false, 'c', 'C'},
    {'V', 0x2F, false, 'v', 'V'},
    {'B', 0x30, false, 'b', 'B'},
    {'N', 0x31, false, 'n', 'N'},
    {'M', 0x32, false, 'm', 'M'},
    {VK_OEM_COMMA, 0x33, false, ',', '<'},
    {VK_OEM_PERIOD, 0x34, false, '.', '>'},
    {VK_OEM_2, 0x35, false, '/', '?'},
    {VK_RSHIFT, 0x36, false, 0, 0},
    {VK_MULTIPLY, 0x37, false, '*', '*'},
    {VK_MENU, 0x38, false, 0, 0},
    {VK_LMENU, 0x38, false, 0, 0},
    {VK_RMENU, 0x38, true, 0, 0},
    {VK_SPACE, 0x39, false, ' ', ' '},
    {VK_CAPITAL, 0x3A, false, 0, 0},
    {VK_F1, 0x3B, false, 0, 0},
    {VK_F1 + 1, 0x3C, false, 0, 0},
    {VK_F1 + 2, 0x3D, false, 0, 0},
    {VK_F4, 0x3E, false, 0, 0},
    {VK_F1 + 4, 0x3F, false, 0, 0},
    {VK_F1 + 5, 0x40, false, 0, 0},
    {VK_F1 + 6, 0x41, false, 0, 0},
    {VK_F1 + 7, 0x42, false, 0, 0},
    {VK_F1 + 8, 0x43, false, 0, 0},
    {VK_F10, 0x44, false, 0, 0},
    {VK_NUMLOCK, 0x45, true, 0, 0},
    {VK_SCROLL, 0x46, false, 0, 0},
    {VK_HOME, 0x47, true, 0, 0},
    {VK_UP, 0x48, true, 0, 0},
    {VK_PRIOR, 0x49, true, 0, 0},
    {VK_SUBTRACT, 0x4A, false, '-', '-'},
    {VK_LEFT, 0x4B, true, 0, 0},
    {VK_RIGHT, 0x4D, true, 0, 0},
    {VK_ADD, 0x4E, false, '+', '+'},
    {VK_END, 0x4F, true, 0, 0},
    {VK_DOWN, 0x50, true, 0, 0},
    {VK_NEXT, 0x51, true, 0, 0},
    {VK_INSERT, 0x52, true, 0, 0},
    {VK_DELETE, 0x53, true, 0, 0},
    {VK_DECIMAL, 0x53, false, 0, 0},
    {VK_F1 + 10, 0x57, false, 0, 0},
    {VK_F12, 0x58, false, 0, 0},
    {VK_DIVIDE, 0x35, true, '/', '/'},
    {VK_LWIN, 0x5B, true, 0, 0},
    {VK_RWIN, 0x5C, true, 0, 0},
    {VK_APPS, 0x5D, true, 0, 0},
};

// The numeric keypad's digits with Num Lock on.
constexpr BYTE kKeypadScanCodes[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// Null means the key is not in the table: its messages then carry scan code 0 and it makes no
// character.
const KeyInfo* Find(UINT virtualKey) {
  for (const KeyInfo& key : kKeys) {
    if (key.virtualKey == virtualKey) return &key;
  }
  return nullptr;
}

// Bit 0x80 says the key is held. Bit 0x01 is the toggle, which CharacterOf reads directly for Caps
// Lock and Num Lock.
bool IsDown(const KeyStates& keys, int key) { return (keys[key] & 0x80) != 0; }

}  // namespace

LPARAM KeyMessageFlags(UINT virtualKey, bool down, bool wasDown, bool altDown) {
  UINT scanCode = 0;
  bool extended = false;
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
    // Indexed by digit: VK_NUMPAD7 takes entry 7, 0x47. That is also the scan code of VK_HOME, but
    // the digit leaves the extended bit clear.
    scanCode = kKeypadScanCodes[virtualKey - VK_NUMPAD0];
  } else if (const KeyInfo* key = Find(virtualKey)) {
    scanCode = key->scanCode;
    extended = key->extended;
  }
  // Pressing A afresh gives 0x001E0001; releasing it, with wasDown set, adds bits 30 and 31 and
  // gives 0xC01E0001.
  DWORD flags = 1 | (scanCode << 16);
  if (extended) flags |= 1u << 24;
  if (altDown) flags |= 1u << 29;
  if (wasDown) flags |= 1u << 30;
  if (!down) flags |= 1u << 31;
  // The DWORD is unsigned, so where LPARAM has 64 bits a release widens without filling the upper
  // half with sign bits.
  return static_cast<LPARAM>(flags);
}

WCHAR CharacterOf(UINT virtualKey, const KeyStates& keys) {
  bool shift = IsDown(keys, VK_SHIFT);
  bool control = IsDown(keys, VK_CONTROL);
  bool alt = IsDown(keys, VK_MENU);
  // The keypad's digits and decimal point depend on Num Lock's toggle alone; they return before
  // Shift, Ctrl or Alt is considered.
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
    return (keys[VK_NUMLOCK] & 0x01) ? static_cast<WCHAR>('0' + virtualKey - VK_NUMPAD0) : 0;
  }
  if (virtualKey == VK_DECIMAL) return (keys[VK_NUMLOCK] & 0x01) ? L'.' : 0;
  const KeyInfo* key = Find(virtualKey);
  // Keys without a character, such as F1 or the arrows, stop here, so the Ctrl cases below see
  // only keys that make one.
  if (!key || !key->plain) return 0;
  bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
  // Ctrl together with Alt skips this block and makes the ordinary character. With Ctrl alone a
  // letter gives its place in the alphabet: Ctrl+C is 'C' - 'A' + 1 = 3.
  if (control && !alt) {
    // Ctrl makes the control characters of letters and a few others.
    if (letter) return static_cast<WCHAR>(virtualKey - 'A' + 1);
    // Ctrl+Enter makes a line feed where Enter alone makes a carriage return; keys not listed,
    // such as the digits, make nothing with Ctrl.
    switch (virtualKey) {
      case VK_OEM_4:
        return 0x1B;
      case VK_OEM_5:
        return 0x1C;
      case VK_OEM_6:
        return 0x1D;
      case VK_RETURN:
        return L'\n';
      case VK_BACK:
        return 0x7F;
      case VK_SPACE:
      case VK_ESCAPE:
        return static_cast<WCHAR>(key->plain);
      default:
        return 0;
    }
  }
  // Caps Lock reverses Shift for letters only. With both on, A gives 'a', while the 1 key with
  // Shift gives '!' whatever Caps Lock says.
  bool upper = letter ? shift != ((keys[VK_CAPITAL] & 0x01) != 0) : shift;
  // The step through unsigned char keeps a table character above 0x7F from being sign-extended
  // into the WCHAR.
  return static_cast<WCHAR>(static_cast<unsigned char>(upper ? key->shifted : key->plain));
}

}  // namespace platform::user
