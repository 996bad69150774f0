/*
 * Tests a registry whose contents are kept in registry.txt in the session folder: seeded values,
 * string round trips, access rights and a switch that denies writes. Key opens a key and remembers
 * the status, ReadString and SetString work through it, and StoreFile shows what has reached the
 * disk. The registry calls report failure by their return value, so nothing here looks at
 * GetLastError.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/text.h"
#include "platform/registry/registry_seed.h"
#include "platform/testing/registry.h"
#include "tests/support/test_dirs.h"

namespace {

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// An opened key, closed at the end of the test.
class Key {
 public:
  // A failed open is kept as a status instead of failing the test, because some tests expect the
  // failure.
  Key(HKEY root, const wchar_t* subKey, REGSAM access) { status_ = RegOpenKeyExW(root, subKey, 0, access, &key_); }
  ~Key() {
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  LSTATUS status() const { return status_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LSTATUS status_;
};

// Reads through the narrow call. Any failure, including a value longer than the 260 byte buffer,
// gives a marker text that then shows up in the caller's comparison.
std::string ReadString(const Key& key, const char* name) {
  char buffer[260];
  DWORD bytes = sizeof buffer;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes) != ERROR_SUCCESS) {
    return "<failed>";
  }
  EXPECT_EQ(type, REG_SZ);
  // The byte count that comes back includes the terminator, so the last byte counted must be the
  // zero.
  EXPECT_EQ(buffer[bytes - 1], '\0');
  return std::string(buffer);
}

LSTATUS SetString(const Key& key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the terminator: L"y" is stored as two wide characters.
  return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

// Opens the file anew on each call, so a test sees the state after its latest change. A file that
// cannot be opened reads as empty text.
std::string StoreFile() {
  std::ifstream in(testsupport::SessionDir() + "/registry.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Registry, IsSeededWithWhatTheSystemReadsOfAWindowsMachine) {
  // The path ends in a backslash on purpose of coverage: the open must accept it, along with the
  // flag for the 64-bit view.
  Key crypto(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography\\", KEY_READ | KEY_WOW64_64KEY);
  ASSERT_EQ(crypto.status(), ERROR_SUCCESS);
  std::string guid = ReadString(crypto, "MachineGuid");
  // A GUID in text form has 32 hexadecimal digits and 4 hyphens, the first hyphen after 8 digits.
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid[8], '-');
  EXPECT_EQ(guid, ReadString(crypto, "machineguid")) << "names compare without regard to case";

  Key cpu(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", KEY_READ);
  EXPECT_EQ(ReadString(cpu, "ProcessorNameString"), platform::Utf8FromWide(platform::ProcessorName()));

  DWORD major = 0;
  DWORD bytes = sizeof major;
  DWORD type = 0;
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         L"CurrentMajorVersionNumber", RRF_RT_REG_DWORD, &type, &major, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(major, platform::kWindowsMajorVersion);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(StoreFile().find("MachineGuid") != std::string::npos, true);
}

TEST(Registry, StringValuesRoundTripAndPersistInTheSessionFolder) {
  Key run(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ | KEY_SET_VALUE);
  ASSERT_EQ(run.status(), ERROR_SUCCESS);
  // The accented letter makes the narrow and wide forms differ in length. Its escape ends at the
  // dot, which is no hexadecimal digit.
  const std::wstring path = L"Z:\\opt\\Corvanth\\launcher \x00E9.exe";
  ASSERT_EQ(SetString(run, L"QZTLauncher", path), ERROR_SUCCESS);

  wchar_t wide[260];
  DWORD bytes = sizeof wide;
  ASSERT_EQ(RegGetValueW(run.get(), nullptr, L"QZTLauncher", RRF_RT_REG_SZ, nullptr, wide, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(wide), path);
  EXPECT_EQ(bytes, (path.size() + 1) * sizeof(WCHAR));
  // The narrow read gives UTF-8, where U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(ReadString(run, "QZTLauncher"), "Z:\\opt\\Corvanth\\launcher \xC3\xA9.exe");

  // Too small a buffer: ERROR_MORE_DATA and the size needed; no buffer: just the size.
  bytes = 4;
  // The count is both input and output: 4 goes in as the room available, and the full size comes
  // out. That is why it is set again before the next call.
  EXPECT_EQ(RegGetValueW(run.get(), nullptr, L"QZTLauncher", RRF_RT_REG_SZ, nullptr, wide, &bytes), ERROR_MORE_DATA);
  EXPECT_EQ(bytes, (path.size() + 1) * sizeof(WCHAR));
  bytes = 0;
  EXPECT_EQ(RegGetValueW(run.get(), nullptr, L"QZTLauncher", RRF_RT_ANY, nullptr, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, (path.size() + 1) * sizeof(WCHAR));
  // The count still holds the full size from the call before, so the refusal can only come from
  // the type filter.
  EXPECT_EQ(RegGetValueW(run.get(), nullptr, L"QZTLauncher", RRF_RT_REG_DWORD, nullptr, wide, &bytes),
            ERROR_UNSUPPORTED_TYPE);

  EXPECT_NE(StoreFile().find("QZTLauncher"), std::string::npos);
  // Deletes under a different case than the value was written with; the second delete then finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(run.get(), L"qztlauncher"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(run.get(), L"QZTLauncher"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(StoreFile().find("QZTLauncher"), std::string::npos);
}

TEST(Registry, KeysMustExistAndBeOpenedForWriting) {
  Key missing(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Nobody", KEY_READ);
  EXPECT_EQ(missing.status(), ERROR_FILE_NOT_FOUND);
  Key parent(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft", KEY_READ);  // exists above the seeded keys
  EXPECT_EQ(parent.status(), ERROR_SUCCESS);
  Key readOnly(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ);
  // Writing is refused because this handle was opened for reading only, though the key itself
  // accepts writes from other handles.
  EXPECT_EQ(SetString(readOnly, L"x", L"y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST(Registry, DeniedWritesFailWhileReadsGoOn) {
  // Opened with write access before the denial, to show that the switch is checked at each write
  // and not just when a key is opened.
  Key openedBefore(HKEY_LOCAL_MACHINE, kRunKey, KEY_SET_VALUE | KEY_QUERY_VALUE);
  ASSERT_EQ(openedBefore.status(), ERROR_SUCCESS);
  platform::testing::DenyRegistryWrites(true);
  Key writing(HKEY_LOCAL_MACHINE, kRunKey, KEY_SET_VALUE);
  EXPECT_EQ(writing.status(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetString(openedBefore, L"x", L"y"), ERROR_ACCESS_DENIED);
  Key reading(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", KEY_READ);
  EXPECT_EQ(ReadString(reading, "MachineGuid").size(), 36u);
  // The switch outlives the Key objects, so it has to be turned back. No ASSERT stands between the
  // two calls, so no early return can leave it on.
  platform::testing::DenyRegistryWrites(false);
  EXPECT_EQ(SetString(openedBefore, L"x", L"y"), ERROR_SUCCESS);
}

}  // namespace
