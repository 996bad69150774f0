// The record behind an HGLOBAL, for the stream over a block (CreateStreamOnHGlobal), which
// reads and grows the block directly.
#pragma once

#include <windows.h>

namespace platform {

struct GlobalBlock {
  void* data = nullptr;
  SIZE_T size = 0;
  int locks = 0;
};

GlobalBlock* FindGlobalBlock(HGLOBAL handle);
// Grows or shrinks the block, zero-filling what is added; false when the memory is not there.
bool ResizeGlobalBlock(GlobalBlock* block, SIZE_T bytes);

}  // namespace platform
