/*
 * Makes and opens the containers the patch tests feed to the appliers: two little-endian 32-bit
 * lengths, raw then compressed, followed by a zlib stream. Container and RawPatchOf undo each
 * other as long as the announced raw length is the real one. MakeRealPatch works through files in
 * the working folder, the same one WorkFileLeft searches, so a test's own "old", "new" and "patch"
 * there are overwritten.
 */
#include "tests/launcher_engine/patch_test_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "base/md5.h"
#include "tests/support/patch_files.h"

namespace patchtest {

std::string Container(const std::string& raw) {
  return Container(raw, static_cast<uint32_t>(raw.size()));
}

// The announced length goes into the head as given, while the compressed length is the one
// compress2 reports.
std::string Container(const std::string& raw, uint32_t announcedRawLength) {
  uLongf compressedLength = compressBound(raw.size());
  std::string compressed(compressedLength, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength,
                      reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9),
            Z_OK);
  compressed.resize(compressedLength);
  std::string container;
  for (uint32_t value : {announcedRawLength, static_cast<uint32_t>(compressedLength)}) {
    for (int i = 0; i < 4; ++i) container.push_back(static_cast<char>(value >> (8 * i)));
  }
  return container + compressed;
}

std::string RawPatchOf(const std::string& container) {
  uint32_t rawLength = 0;
  for (int i = 3; i >= 0; --i) rawLength = (rawLength << 8) | static_cast<uint8_t>(container[i]);
  // The announced length sizes the buffer, so one below the real length makes the inflation fail
  // here.
  std::string raw(rawLength, '\0');
  uLongf inflated = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &inflated,
                       reinterpret_cast<const Bytef*>(container.data() + 8), container.size() - 8),
            Z_OK);
  EXPECT_EQ(inflated, rawLength);
  return raw;
}

std::string Md5Text(const std::string& bytes) {
  Md5Context context;
  context.Update(bytes.data(), bytes.size());
  context.Final();
  return Md5DigestText(context.digest);
}

bool WorkFileLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().find(".~patching") != std::string::npos) return true;
  }
  return false;
}

std::string MakeRealPatch(const std::string& oldBytes, const std::string& newBytes) {
  testsupport::WriteFileBytes("old", oldBytes);
  testsupport::WriteFileBytes("new", newBytes);
  const testsupport::RunResult made =
      testsupport::RunProgram({testsupport::MakePatchTool(), "old", "new", "patch"});
  EXPECT_EQ(made.exitStatus, 0) << made.errors;
  return testsupport::FileBytes("patch");
}

}  // namespace patchtest
