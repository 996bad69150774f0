/*
 * Checks that resources linked into the test program come back byte for byte, and that failed
 * lookups set the right error. ResourceBytes runs the whole chain of find, load, lock and size,
 * giving a marker text where a step fails, and SampleBytes builds the content to compare with.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The content of tests/platform/resources/sample.bin, which the build links into this test
// program (tests/CMakeLists.txt): every byte value three times, then a zero and "end".
std::string SampleBytes() {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  }
  // The explicit length 4 keeps the leading zero, at which a plain literal would end. The whole
  // comes to 3 * 256 + 4 = 772 bytes.
  return bytes + std::string("\0end", 4);
}

std::string ResourceBytes(HMODULE module, WORD id, const wchar_t* type) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!resource) return "<not found>";
  HGLOBAL loaded = LoadResource(module, resource);
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  if (!bytes) return "<not loaded>";
  // The size must come from the resource, since the data holds zero bytes, the first one at the
  // very start.
  return std::string(bytes, SizeofResource(module, resource));
}

TEST(ProgramResources, AreTheLinkedFilesByteForByteFoundByTypeAndId) {
  const std::string sample = SampleBytes();
  EXPECT_EQ(ResourceBytes(nullptr, 7, L"SAMPLES"), sample);
  EXPECT_EQ(ResourceBytes(GetModuleHandleW(nullptr), 7, L"samples"), sample);  // names ignore case
  EXPECT_EQ(ResourceBytes(nullptr, 7, L"OTHER"), "other resource\n");
  // An empty resource is found and loaded like others; a missing one would give "<not found>".
  EXPECT_EQ(ResourceBytes(nullptr, 8, L"SAMPLES"), "");
  EXPECT_NE(LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(8), L"SAMPLES")), nullptr);
}

TEST(ProgramResources, AMissingTypeOrNameFailsAsOnWindows) {
  struct Case {
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // An unknown type is reported as such even when the id 7 exists under another type, and "SAMPLE"
  // shows that a prefix of a type does not match.
  const Case cases[] = {
      {nullptr, MAKEINTRESOURCEW(9), L"SAMPLES", ERROR_RESOURCE_NAME_NOT_FOUND},
      {nullptr, L"SAMPLE", L"SAMPLES", ERROR_RESOURCE_NAME_NOT_FOUND},
      {nullptr, MAKEINTRESOURCEW(7), L"FONTS", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {nullptr, MAKEINTRESOURCEW(7), L"SAMPLE", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {nullptr, MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(10), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {reinterpret_cast<HMODULE>(0x1000), MAKEINTRESOURCEW(7), L"SAMPLES", ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Cleared each time so that the error of the previous case cannot satisfy this one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(0x1000)), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

}  // namespace
