// Touch and pen: WM_TOUCH with RegisterTouchWindow, GetTouchInputInfo and
// CloseTouchInputHandle; the pointer messages (WM_POINTERDOWN, ...) with GetPointerType,
// GetPointerTouchInfo and GetPointerPenInfo.
//
// A contact goes first to the window under it as pointer messages (enter, down, updates, up,
// leave), held by that window until it ends. What the window procedure leaves to
// DefWindowProcW becomes WM_TOUCH for a window registered for touch, else mouse messages
// for the primary pointer, as Windows promotes them. Like on Windows, the functions are
// reached through GetProcAddress on "user32.dll": a test decides which of them the system
// has (platform/testing), and without the pointer functions contacts come as WM_TOUCH and
// mouse messages only, as on Windows 7.
#pragma once

#include "win/types.h"

// TOUCHINPUT flags.
#define TOUCHEVENTF_MOVE 0x0001u
#define TOUCHEVENTF_DOWN 0x0002u
#define TOUCHEVENTF_UP 0x0004u
#define TOUCHEVENTF_INRANGE 0x0008u
#define TOUCHEVENTF_PRIMARY 0x0010u
#define TOUCHEVENTF_NOCOALESCE 0x0020u
#define TOUCHEVENTF_PALM 0x0080u

#define TOUCHINPUTMASKF_TIMEFROMSYSTEM 0x0001u
#define TOUCHINPUTMASKF_EXTRAINFO 0x0002u
#define TOUCHINPUTMASKF_CONTACTAREA 0x0004u

// RegisterTouchWindow flags.
#define TWF_FINETOUCH 0x00000001u
#define TWF_WANTPALM 0x00000002u

// Touch coordinates are hundredths of a screen pixel.
#define TOUCH_COORD_TO_PIXEL(l) ((l) / 100)

typedef struct tagTOUCHINPUT {
  LONG x;
  LONG y;
  HANDLE hSource;
  DWORD dwID;
  DWORD dwFlags;
  DWORD dwMask;
  DWORD dwTime;
  ULONG_PTR dwExtraInfo;
  DWORD cxContact;
  DWORD cyContact;
} TOUCHINPUT, *PTOUCHINPUT;
typedef const TOUCHINPUT* PCTOUCHINPUT;

enum tagPOINTER_INPUT_TYPE {
  PT_POINTER = 1,
  PT_TOUCH = 2,
  PT_PEN = 3,
  PT_MOUSE = 4,
  PT_TOUCHPAD = 5,
};
typedef DWORD POINTER_INPUT_TYPE;

typedef UINT32 POINTER_FLAGS;
#define POINTER_FLAG_NONE 0x00000000u
#define POINTER_FLAG_NEW 0x00000001u
#define POINTER_FLAG_INRANGE 0x00000002u
#define POINTER_FLAG_INCONTACT 0x00000004u
#define POINTER_FLAG_FIRSTBUTTON 0x00000010u
#define POINTER_FLAG_SECONDBUTTON 0x00000020u
#define POINTER_FLAG_PRIMARY 0x00002000u
#define POINTER_FLAG_CONFIDENCE 0x00004000u
#define POINTER_FLAG_CANCELED 0x00008000u
#define POINTER_FLAG_DOWN 0x00010000u
#define POINTER_FLAG_UPDATE 0x00020000u
#define POINTER_FLAG_UP 0x00040000u
#define POINTER_FLAG_CAPTURECHANGED 0x00200000u

// The high word of a pointer message's wParam.
#define POINTER_MESSAGE_FLAG_NEW 0x00000001u
#define POINTER_MESSAGE_FLAG_INRANGE 0x00000002u
#define POINTER_MESSAGE_FLAG_INCONTACT 0x00000004u
#define POINTER_MESSAGE_FLAG_FIRSTBUTTON 0x00000010u
#define POINTER_MESSAGE_FLAG_SECONDBUTTON 0x00000020u
#define POINTER_MESSAGE_FLAG_PRIMARY 0x00002000u
#define POINTER_MESSAGE_FLAG_CONFIDENCE 0x00004000u
#define POINTER_MESSAGE_FLAG_CANCELED 0x00008000u

#define GET_POINTERID_WPARAM(wParam) (LOWORD(wParam))
#define IS_POINTER_FLAG_SET_WPARAM(wParam, flag) \
  ((static_cast<DWORD>(HIWORD(wParam)) & (flag)) == (flag))
#define IS_POINTER_NEW_WPARAM(wParam) IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_NEW)
#define IS_POINTER_INRANGE_WPARAM(wParam) \
  IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_INRANGE)
#define IS_POINTER_INCONTACT_WPARAM(wParam) \
  IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_INCONTACT)
#define IS_POINTER_PRIMARY_WPARAM(wParam) \
  IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_PRIMARY)

typedef enum tagPOINTER_BUTTON_CHANGE_TYPE {
  POINTER_CHANGE_NONE,
  POINTER_CHANGE_FIRSTBUTTON_DOWN,
  POINTER_CHANGE_FIRSTBUTTON_UP,
  POINTER_CHANGE_SECONDBUTTON_DOWN,
  POINTER_CHANGE_SECONDBUTTON_UP,
  POINTER_CHANGE_THIRDBUTTON_DOWN,
  POINTER_CHANGE_THIRDBUTTON_UP,
  POINTER_CHANGE_FOURTHBUTTON_DOWN,
  POINTER_CHANGE_FOURTHBUTTON_UP,
  POINTER_CHANGE_FIFTHBUTTON_DOWN,
  POINTER_CHANGE_FIFTHBUTTON_UP,
} POINTER_BUTTON_CHANGE_TYPE;

typedef struct tagPOINTER_INFO {
  POINTER_INPUT_TYPE pointerType;
  UINT32 pointerId;
  UINT32 frameId;
  POINTER_FLAGS pointerFlags;
  HANDLE sourceDevice;
  HWND hwndTarget;
  POINT ptPixelLocation;
  POINT ptHimetricLocation;
  POINT ptPixelLocationRaw;
  POINT ptHimetricLocationRaw;
  DWORD dwTime;
  UINT32 historyCount;
  INT32 InputData;
  DWORD dwKeyStates;
  UINT64 PerformanceCount;
  POINTER_BUTTON_CHANGE_TYPE ButtonChangeType;
} POINTER_INFO;

typedef UINT32 TOUCH_FLAGS;
#define TOUCH_FLAG_NONE 0x00000000u
typedef UINT32 TOUCH_MASK;
#define TOUCH_MASK_NONE 0x00000000u
#define TOUCH_MASK_CONTACTAREA 0x00000001u
#define TOUCH_MASK_ORIENTATION 0x00000002u
#define TOUCH_MASK_PRESSURE 0x00000004u

typedef struct tagPOINTER_TOUCH_INFO {
  POINTER_INFO pointerInfo;
  TOUCH_FLAGS touchFlags;
  TOUCH_MASK touchMask;
  RECT rcContact;
  RECT rcContactRaw;
  UINT32 orientation;
  UINT32 pressure;
} POINTER_TOUCH_INFO;

typedef UINT32 PEN_FLAGS;
#define PEN_FLAG_NONE 0x00000000u
#define PEN_FLAG_BARREL 0x00000001u
#define PEN_FLAG_INVERTED 0x00000002u
#define PEN_FLAG_ERASER 0x00000004u
typedef UINT32 PEN_MASK;
#define PEN_MASK_NONE 0x00000000u
#define PEN_MASK_PRESSURE 0x00000001u
#define PEN_MASK_ROTATION 0x00000002u
#define PEN_MASK_TILT_X 0x00000004u
#define PEN_MASK_TILT_Y 0x00000008u

typedef struct tagPOINTER_PEN_INFO {
  POINTER_INFO pointerInfo;
  PEN_FLAGS penFlags;
  PEN_MASK penMask;
  UINT32 pressure;
  UINT32 rotation;
  INT32 tiltX;
  INT32 tiltY;
} POINTER_PEN_INFO;

// Touch contacts come to the window as WM_TOUCH from now on (when it leaves the pointer
// messages to DefWindowProcW).
BOOL WINAPI RegisterTouchWindow(HWND window, ULONG flags);
BOOL WINAPI UnregisterTouchWindow(HWND window);
// Copies up to `count` records of a WM_TOUCH's handle; `size` must be sizeof(TOUCHINPUT).
// False with ERROR_INVALID_HANDLE for a handle that is closed or was never given.
BOOL WINAPI GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size);
BOOL WINAPI CloseTouchInputHandle(HTOUCHINPUT input);

// The pointer's latest frame, as the message being handled reports it. False with
// ERROR_INVALID_PARAMETER for a pointer that does not exist, and for the info of the other
// kind (touch for a pen) with ERROR_DATATYPE_MISMATCH.
BOOL WINAPI GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* pointerType);
BOOL WINAPI GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* touchInfo);
BOOL WINAPI GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* penInfo);
