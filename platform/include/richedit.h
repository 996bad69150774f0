// The rich edit's messages, notifications and records: character and paragraph formats,
// selection ranges and the text-reading records, as the text services (<textserv.h>) read and
// answer them.
#pragma once

#include <windows.h>

// Gives a rich edit and its callers the numbers and record layouts their messages share. For
// formats, a caller fills a record, sets its size field, marks in the mask the members that count,
// and passes the record's address with the message. Notifications travel the other way, and the
// event mask set beforehand decides which optional ones are sent.
#define MSFTEDIT_CLASS L"RICHEDIT50W"

// Numbers counted from WM_USER are private to a window class, so these have this meaning only when
// sent to a rich edit.
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETPARAFORMAT (WM_USER + 61)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_GETTEXTEX (WM_USER + 94)
#define EM_GETTEXTLENGTHEX (WM_USER + 95)
#define EM_SETLANGOPTIONS (WM_USER + 120)
#define EM_GETLANGOPTIONS (WM_USER + 121)

// Notifications (TxNotify codes; WM_NOTIFY with an NMHDR).
#define EN_MSGFILTER 0x0700
#define EN_REQUESTRESIZE 0x0701
#define EN_SELCHANGE 0x0702
#define EN_DROPFILES 0x0703
#define EN_PROTECTED 0x0704
#define EN_CORRECTTEXT 0x0705
#define EN_STOPNOUNDO 0x0706
#define EN_IMECHANGE 0x0707
#define EN_SAVECLIPBOARD 0x0708
#define EN_OLEOPFAILED 0x0709
#define EN_OBJECTPOSITIONS 0x070A
#define EN_LINK 0x070B
#define EN_DRAGDROPDONE 0x070C

// The event mask (EM_SETEVENTMASK): which notifications are sent.
#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000

// The style bit the text services read where an edit control reads ES_NUMBER.
#define ES_DISABLENOSCROLL 0x00002000

// EN_REQUESTRESIZE's record: the size the text wants.
typedef struct _reqresize {
  NMHDR nmhdr;
  RECT rc;
} REQRESIZE;

// A half-open range of character positions: cpMin 2 and cpMax 5 cover positions 2, 3 and 4. Equal
// ends are a bare caret, and 0 with -1 selects the whole text.
typedef struct _charrange {
  LONG cpMin;
  LONG cpMax;
} CHARRANGE;

// Character formats.
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_LINK 0x00000020
#define CFM_SIZE 0x80000000
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000
// Each effect has the value of its mask bit, so bold is turned off by CFM_BOLD in dwMask with
// CFE_BOLD absent from dwEffects. CFE_AUTOCOLOR pairs with CFM_COLOR and makes crTextColor
// irrelevant.
#define CFE_BOLD 0x00000001
#define CFE_ITALIC 0x00000002
#define CFE_UNDERLINE 0x00000004
#define CFE_STRIKEOUT 0x00000008
#define CFE_AUTOCOLOR 0x40000000

typedef struct _charformatw {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE];
} CHARFORMATW;

// Repeats CHARFORMATW's members in the same order before adding its own, so cbSize is what tells a
// receiver which of the two it was handed.
typedef struct _charformat2w {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE];
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  LCID lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bReserved1;
} CHARFORMAT2W;

// Paragraph formats.
#define MAX_TAB_STOPS 32
#define PFM_STARTINDENT 0x00000001
#define PFM_RIGHTINDENT 0x00000002
#define PFM_OFFSET 0x00000004
#define PFM_ALIGNMENT 0x00000008
#define PFM_TABSTOPS 0x00000010
#define PFM_NUMBERING 0x00000020
#define PFM_LINESPACING 0x00000100
#define PFM_RTLPARA 0x00010000
#define PFM_OFFSETINDENT 0x80000000
// Comes to 0x8001003F. PFM_LINESPACING is not part of it, so a caller that sets line spacing must
// add that bit.
#define PFM_ALL (PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING | \
                 PFM_OFFSETINDENT | PFM_RTLPARA)
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3

typedef struct _paraformat {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wReserved;
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
} PARAFORMAT;

// Begins with PARAFORMAT's members in the same order; cbSize must be this structure's size for the
// spacing members to be read.
typedef struct _paraformat2 {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wReserved;
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
  LONG dySpaceBefore;
  LONG dySpaceAfter;
  LONG dyLineSpacing;  // twips, read by the line-spacing rule
  SHORT sStyle;
  BYTE bLineSpacingRule;
  BYTE bOutlineLevel;
  WORD wShadingWeight;
  WORD wShadingStyle;
  WORD wNumberingStart;
  WORD wNumberingStyle;
  WORD wNumberingTab;
  WORD wBorderSpace;
  WORD wBorderWidth;
  WORD wBorders;
} PARAFORMAT2;

// Reading the text (EM_GETTEXTEX, EM_GETTEXTLENGTHEX).
#define GT_DEFAULT 0
// Line ends grow from one character to two, so size the buffer with GTL_USECRLF or the text may be
// cut short.
#define GT_USECRLF 1
#define GT_SELECTION 2
#define GTL_DEFAULT 0
#define GTL_USECRLF 1
#define GTL_PRECISE 2
#define GTL_CLOSE 4
#define GTL_NUMCHARS 8
#define GTL_NUMBYTES 16

typedef struct _gettextex {
  // Counts bytes, not characters: a buffer of 100 two-byte characters passes 200 and holds 99 plus
  // the terminator.
  DWORD cb;  // bytes of the buffer, the terminator included
  DWORD flags;
  UINT codepage;  // 1200 for wide characters
  LPCSTR lpDefaultChar;
  LPBOOL lpUsedDefChar;
} GETTEXTEX;

typedef struct _gettextlengthex {
  DWORD flags;
  UINT codepage;
} GETTEXTLENGTHEX;
