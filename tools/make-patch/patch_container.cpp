/*
 * Compresses a patch in one zlib call and puts both lengths before it; the caller's string is left
 * alone until every error return is past.
 */
#include "tools/make-patch/patch_container.h"

#include <zlib.h>

#include <cstdint>

namespace makepatch {
namespace {

void AppendLittleEndian32(std::string* out, uint32_t value) {
  // Shifting makes the byte order independent of the host: 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WrapInContainer(std::string_view raw, std::string* container) {
  if (raw.size() > UINT32_MAX) return "the patch is 4 GiB or larger";
  uLongf compressedLength = compressBound(static_cast<uLong>(raw.size()));
  // compressBound covers the worst case; compress2 then lowers compressedLength to the bytes
  // written, and the resize drops the unused tail.
  std::string compressed(compressedLength, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return "zlib cannot compress the patch";
  }
  if (compressedLength > UINT32_MAX) return "the compressed patch is 4 GiB or larger";
  compressed.resize(compressedLength);
  container->clear();
  AppendLittleEndian32(container, static_cast<uint32_t>(raw.size()));
  AppendLittleEndian32(container, static_cast<uint32_t>(compressedLength));
  *container += compressed;
  return {};
}

}  // namespace makepatch
