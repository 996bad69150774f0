/*
 * Checks that a standard input stream opened on a Windows path delivers the stored bytes
 * unchanged, can seek, and follows Windows sharing rules. Files are written with the host's
 * ofstream and read back through InputFileStream. For the sharing tests, raw CreateFileW handles
 * take the part of other programs that hold the same file.
 */
#include "base/input_file_stream.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/files.h"

namespace {

// The explicit length keeps the bytes after the first NUL. The CR LF pair would reveal text-mode
// translation, and 0xFF would reveal a byte mistaken for end of file.
const std::string kBinary("a\0b\r\n\xFF\x00z", 8);

void MakeFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

// Reads from the current position to the end. It works on the stream buffer directly, so reaching
// the end does not set the stream's state flags.
std::string Everything(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HANDLE Open(const wchar_t* path, DWORD access, DWORD share) {
  return CreateFileW(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(InputFileStream, ReadsTheBytesAsStoredThroughWideAndNarrowWindowsPaths) {
  std::filesystem::create_directory("save");
  MakeFile("save/d\xC3\xA9j\xC3\xA0.bin", kBinary);
  InputFileStream wide(std::wstring(L"save\\d\x00E9j\x00E0.bin"));
  ASSERT_TRUE(wide.is_open());
  EXPECT_EQ(Everything(wide), kBinary);
  // A narrow path is taken as UTF-8 and leads to the same file as the wide one.
  InputFileStream narrow(std::string(".\\save\\d\xC3\xA9j\xC3\xA0.bin"));
  ASSERT_TRUE(narrow.is_open());
  EXPECT_EQ(Everything(narrow), kBinary);
}

TEST(InputFileStream, AFileLargerThanItsBufferReadsWholeAndEndsCleanly) {
  std::string bytes(200000, '\0');
  // i * 7 alone repeats every 256 bytes. The second term shifts the pattern, so byte 0 is 0 but
  // byte 256 is 1793 mod 256 = 1, and a repeated or skipped block shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  MakeFile("big.bin", bytes);
  InputFileStream in(std::wstring(L"big.bin"));
  // Asking for 10 bytes more than the file holds forces the read to meet the end, which must set
  // eof but not bad.
  std::string read(bytes.size() + 10, '\0');
  in.read(read.data(), static_cast<std::streamsize>(read.size()));
  EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(bytes.size()));
  read.resize(static_cast<size_t>(in.gcount()));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.bad());
}

TEST(InputFileStream, SeeksAndTellsPositionsInTheFile) {
  MakeFile("data.bin", kBinary);
  InputFileStream in(std::wstring(L"data.bin"));
  char first[3];
  in.read(first, 3);
  EXPECT_EQ(in.tellg(), std::streampos(3));
  in.seekg(0, std::ios_base::end);
  EXPECT_EQ(in.tellg(), std::streampos(kBinary.size()));
  // From the end at 8 this goes back to 6, leaving the last two bytes to read.
  in.seekg(-2, std::ios_base::cur);
  EXPECT_EQ(Everything(in), kBinary.substr(kBinary.size() - 2));
  in.clear();
  in.seekg(1);
  EXPECT_EQ(Everything(in), kBinary.substr(1));
}

TEST(InputFileStream, WhatCannotBeOpenedLeavesTheStreamFailed) {
  std::filesystem::create_directory("folder");
  for (const wchar_t* path : {L"missing.bin", L"folder", L"no\\such\\folder\\x"}) {
    // The braces matter: with parentheses this line would declare a function.
    InputFileStream in{std::wstring(path)};
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  }
}

TEST(InputFileStream, SharesTheFileWithWritersButNotWithHoldersThatDenyReading) {
  MakeFile("shared.bin", kBinary);
  HANDLE writer = Open(L"shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // With a writer already present, the open succeeds only if the stream itself agrees to share
  // writing.
  EXPECT_TRUE(InputFileStream(std::wstring(L"shared.bin")).is_open());
  CloseHandle(writer);

  HANDLE exclusive = Open(L"shared.bin", GENERIC_READ, 0);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(InputFileStream(std::wstring(L"shared.bin")).is_open());
  CloseHandle(exclusive);

  platform::testing::LockFile(L"shared.bin");
  EXPECT_FALSE(InputFileStream(std::wstring(L"shared.bin")).is_open());
  platform::testing::UnlockFile(L"shared.bin");
  EXPECT_TRUE(InputFileStream(std::wstring(L"shared.bin")).is_open());
}

TEST(InputFileStream, AnOpenStreamLetsOthersWriteAndDeleteTheFile) {
  MakeFile("open.bin", kBinary);
  InputFileStream in(std::wstring(L"open.bin"));
  ASSERT_TRUE(in.is_open());
  // This handle must share reading, because the stream already has the file open for reading.
  HANDLE writer = Open(L"open.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  // Windows deletes an open file only if its open handles share delete access, so the stream must
  // do so.
  EXPECT_TRUE(DeleteFileW(L"open.bin"));
}

}  // namespace
