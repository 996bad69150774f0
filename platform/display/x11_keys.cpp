/*
 * Turns an X key symbol into the Windows virtual-key code through pure arithmetic and a constant
 * table, with no state or locking. Runs of symbols that are consecutive on both sides are computed
 * by offset; the rest are looked up one by one. Presenter::Key asks first with the key's unshifted
 * symbol and, on 0, again with the symbol the current modifiers give.
 */
#include "platform/display/x11_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace platform::display {
namespace {

struct KeyName {
  xkb_keysym_t symbol;
  UINT virtualKey;
};

// Each symbol appears once, so row order is free, while several symbols may share a code: both
// Shift keys give VK_SHIFT, which loses the side. Punctuation is listed by its unshifted US-layout
// symbol only, so XKB_KEY_exclam finds no row.
constexpr KeyName kKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK},      {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},     {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},         {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},           {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},           {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},               {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},           {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},       {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},       {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},   {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},          {XKB_KEY_ISO_Level3_Shift, VK_MENU},
    {XKB_KEY_Caps_Lock, VK_CAPITAL},   {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Pause, VK_PAUSE},         {XKB_KEY_Super_L, VK_LWIN},
    {XKB_KEY_Super_R, VK_RWIN},        {XKB_KEY_Menu, VK_APPS},
    {XKB_KEY_KP_Home, VK_HOME},        {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Left, VK_LEFT},        {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Up, VK_UP},            {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Prior, VK_PRIOR},      {XKB_KEY_KP_Next, VK_NEXT},
    {XKB_KEY_KP_Insert, VK_INSERT},    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_KP_Multiply, VK_MULTIPLY}, {XKB_KEY_KP_Add, VK_ADD},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT}, {XKB_KEY_KP_Decimal, VK_DECIMAL},
    {XKB_KEY_KP_Divide, VK_DIVIDE},    {XKB_KEY_minus, VK_OEM_MINUS},
    {XKB_KEY_equal, VK_OEM_PLUS},      {XKB_KEY_bracketleft, VK_OEM_4},
    {XKB_KEY_bracketright, VK_OEM_6},  {XKB_KEY_backslash, VK_OEM_5},
    {XKB_KEY_semicolon, VK_OEM_1},     {XKB_KEY_apostrophe, VK_OEM_7},
    {XKB_KEY_grave, VK_OEM_3},         {XKB_KEY_comma, VK_OEM_COMMA},
    {XKB_KEY_period, VK_OEM_PERIOD},   {XKB_KEY_slash, VK_OEM_2},
};

}  // namespace

UINT VirtualKeyOfKeysym(xkb_keysym_t symbol) {
  // Windows codes letters as uppercase ASCII, so both cases must fold: XKB_KEY_c gives 'A' + 2 =
  // 'C'. A lowercase code would name another key, as 'a' (0x61) is VK_NUMPAD1.
  if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return static_cast<UINT>('A' + (symbol - XKB_KEY_a));
  if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z) return static_cast<UINT>('A' + (symbol - XKB_KEY_A));
  if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return static_cast<UINT>('0' + (symbol - XKB_KEY_0));
  // Keypad digits keep codes apart from the main row: XKB_KEY_KP_5 gives VK_NUMPAD0 + 5, not '5'.
  if (symbol >= XKB_KEY_KP_0 && symbol <= XKB_KEY_KP_9) {
    return static_cast<UINT>(VK_NUMPAD0 + (symbol - XKB_KEY_KP_0));
  }
  if (symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F24) return static_cast<UINT>(VK_F1 + (symbol - XKB_KEY_F1));
  for (const KeyName& key : kKeys) {
    if (key.symbol == symbol) return key.virtualKey;
  }
  // No virtual key has code 0, so callers can test for it; Presenter::Key then sends a pressed
  // key's character as VK_PACKET.
  return 0;
}

}  // namespace platform::display
