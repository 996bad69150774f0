// Movable global memory blocks (GlobalAlloc and its companions) and MulDiv. Images and resource
// entries travel as global memory blocks that a stream reads (CreateStreamOnHGlobal, <objidl.h>).
#pragma once

#include "win/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_NODISCARD 0x0020u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of `bytes` bytes; null (ERROR_NOT_ENOUGH_MEMORY) when it cannot be had. A movable
// block of 0 bytes exists but cannot be locked.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's memory, counting one more lock; null for an invalid handle or an empty block.
LPVOID WINAPI GlobalLock(HGLOBAL memory);
// Counts one lock less; FALSE (with last error NO_ERROR) once no lock is left.
BOOL WINAPI GlobalUnlock(HGLOBAL memory);
// Frees the block; null on success, the handle on failure.
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);
SIZE_T WINAPI GlobalSize(HGLOBAL memory);

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit 32 bits.
int WINAPI MulDiv(int number, int numerator, int denominator);
