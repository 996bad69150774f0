// Code-page conversion: MultiByteToWideChar, WideCharToMultiByte. The ANSI and OEM code pages
// are UTF-8 on this platform; wide text holds one code point per WCHAR.
#pragma once

#include "win/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u

#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteText, int multiByteLength,
                               LPWSTR wideText, int wideLength);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideText, int wideLength,
                               LPSTR multiByteText, int multiByteLength, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar);
