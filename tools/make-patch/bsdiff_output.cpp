/*
 * Splits a bsdiff 4.0 file into its three compressed blocks and unpacks each into a RawPatch.
 * ReadBsdiffOutput checks the magic and the header's lengths before it cuts out any block, then
 * hands the blocks one by one to Bunzip2. Both return an empty string on success. The first error
 * ends the work, and what was already stored in the patch stays there.
 */
#include "tools/make-patch/bsdiff_output.h"

#include <bzlib.h>

#include <climits>

namespace makepatch {
namespace {

// Decompresses one whole bzip2 stream that fills `compressed` exactly.
std::string Bunzip2(std::string_view compressed, std::string* out) {
  if (compressed.size() > UINT_MAX) return "a bzip2 block is 4 GiB or larger";
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return "bzip2 cannot start";
  stream.next_in = const_cast<char*>(compressed.data());
  stream.avail_in = static_cast<unsigned>(compressed.size());
  out->clear();
  int result = BZ_OK;
  while (result == BZ_OK) {
    const size_t produced = out->size();
    out->resize(produced + (1 << 20));
    stream.next_out = out->data() + produced;
    stream.avail_out = 1 << 20;
    result = BZ2_bzDecompress(&stream);
    out->resize(out->size() - stream.avail_out);
    // Another call could make no progress here and would return BZ_OK again, so the loop would not
    // end. When the output is full instead, the decoder may still hold bytes, so it gets another 1
    // MiB.
    if (result == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // input ran out
  }
  const unsigned left = stream.avail_in;
  BZ2_bzDecompressEnd(&stream);
  if (result != BZ_STREAM_END) return "a bzip2 block is damaged or cut short";
  if (left != 0) return "a bzip2 block is followed by stray bytes";
  return {};
}

}  // namespace

std::string ReadBsdiffOutput(std::string_view file, RawPatch* patch) {
  if (file.size() < kHeaderBytes || file.substr(0, kBsdiffMagic.size()) != kBsdiffMagic) {
    return "not a bsdiff 4.0 patch";
  }
  const int64_t controlLength = ReadPackedInteger(file.data() + 8);
  const int64_t diffLength = ReadPackedInteger(file.data() + 16);
  patch->newSize = ReadPackedInteger(file.data() + 24);
  const uint64_t blocks = file.size() - kHeaderBytes;
  // The diff length is compared with what the control block leaves, which avoids a sum that could
  // overflow; the test before it keeps the subtraction from wrapping. With 100 bytes of blocks and
  // a control length of 60, a diff length of 50 fails because only 40 remain, while 30 leaves 10
  // for the extra block.
  if (controlLength < 0 || diffLength < 0 || patch->newSize < 0 ||
      static_cast<uint64_t>(controlLength) > blocks ||
      static_cast<uint64_t>(diffLength) > blocks - static_cast<uint64_t>(controlLength)) {
    return "the header's lengths do not fit the file";
  }
  const std::string_view control = file.substr(kHeaderBytes, static_cast<size_t>(controlLength));
  const std::string_view diff =
      file.substr(kHeaderBytes + control.size(), static_cast<size_t>(diffLength));
  const std::string_view extra = file.substr(kHeaderBytes + control.size() + diff.size());
  for (auto [compressed, raw] : {std::pair{control, &patch->control}, std::pair{diff, &patch->diff},
                                 std::pair{extra, &patch->extra}}) {
    if (std::string error = Bunzip2(compressed, raw); !error.empty()) return error;
  }
  return {};
}

}  // namespace makepatch
