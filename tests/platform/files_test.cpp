/*
 * Checks the Win32 file calls on real files: opening, reading, seeking, sharing, attributes,
 * folders, moving, copying and searching. The tests use relative names in the current directory,
 * and mostly prepare and inspect files through std::filesystem and streams, which bypass the calls
 * being tested. GetLastError keeps one value per thread, so an error has to be checked before
 * another Win32 call replaces it. Handle closes its file at the end of its scope, and that moment
 * matters wherever share modes decide what a later call may do.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/files.h"

namespace {

namespace fs = std::filesystem;

// A file handle closed at the end of the test.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  // A copy would close the same handle value a second time.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so a refused open can be held
  // here too and the destructor skips it.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Callers pass the share mode themselves; 0 means that no other open for reading or writing
// succeeds while this handle lives.
HANDLE Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void MakeFile(const std::string& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the content is in the file before
  // the next call looks at it.
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened gives an empty string, just like an empty file, so a caller that
// must tell them apart checks for existence first.
std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CreateFile, DispositionsCreateOpenAndTruncateAsOnWindows) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    // Checked after successful opens as well: CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing
    // file but leave ERROR_ALREADY_EXISTS, which is how a caller learns that the file was there.
    DWORD lastError;
    std::string contentAfter;  // of the file, when it exists afterwards
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
    // The previous case may have left the file behind; its handle closed at the end of that pass.
    fs::remove("f.bin");
    if (c.exists) MakeFile("f.bin", "old");
    Handle file(Open(L"f.bin", GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_EQ(file.valid(), c.opens);
    EXPECT_EQ(GetLastError(), c.lastError);
    // Refused opens are inspected too: CREATE_NEW on an existing file must leave "old" in it. The
    // handle is still open with share mode 0 here, which does not stop the stream because it does
    // not go through CreateFileW.
    if (fs::exists("f.bin")) {
      EXPECT_EQ(Content("f.bin"), c.contentAfter);
    }
  }
}

// The error tells which part of the path is missing: the last part gives ERROR_FILE_NOT_FOUND, a
// folder before it ERROR_PATH_NOT_FOUND. CREATE_ALWAYS makes a file but not the folders leading to
// it.
TEST(CreateFile, MissingFilesAndFoldersAreToldApart) {
  fs::create_directory("dir");
  Handle missingFile(Open(L"dir\\none.txt", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  Handle missingFolder(Open(L"none\\none.txt", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  Handle creatingInMissingFolder(Open(L"none\\new.txt", GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The folder exists, but Open does not pass FILE_FLAG_BACKUP_SEMANTICS, without which
  // CreateFileW opens no folder.
  Handle folder(Open(L"dir", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_FALSE(folder.valid());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetFileAttributesW(L"none\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileIo, ReadsWritesAndSeeksPastFourGigabytes) {
  Handle file(Open(L"big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(file.valid());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);

  // 5 << 30 is 5,368,709,120, which is above 4,294,967,296, so positions and sizes need their high
  // half.
  const LONGLONG beyond = 5LL << 30;  // sparse on the host
  LARGE_INTEGER to{};
  to.QuadPart = beyond;
  LARGE_INTEGER at{};
  ASSERT_TRUE(SetFilePointerEx(file.get(), to, &at, FILE_BEGIN));
  EXPECT_EQ(at.QuadPart, beyond);
  ASSERT_TRUE(WriteFile(file.get(), "z", 1, &written, nullptr));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.get(), &size));
  EXPECT_EQ(size.QuadPart, beyond + 1);
  DWORD high = 0;
  // The size is 5,368,709,121 = 1 * 4,294,967,296 + 1,073,741,825, so the high part is 1 and the
  // low part is (1 << 30) + 1.
  EXPECT_EQ(GetFileSize(file.get(), &high), (1u << 30) + 1);
  EXPECT_EQ(high, 1u);

  // Without a high part the position must fit 32 bits; the move is refused and undone.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // With a high part, both halves form one 64-bit distance, and the high half of the new position
  // comes back in the same variable. This also brings the position down to 1 for the steps below.
  LONG moveHigh = 0;
  EXPECT_EQ(SetFilePointer(file.get(), 1, &moveHigh, FILE_BEGIN), 1u);
  EXPECT_EQ(moveHigh, 0);
  // Five back from position 1 would be -4. The refused move leaves the position at 1, which is why
  // the next read starts at "b".
  EXPECT_EQ(SetFilePointer(file.get(), -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

  char buffer[8] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file.get(), buffer, 2, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "bc");
  // One byte before the end is the "z" written beyond the gap. Asking for 8 bytes there still
  // succeeds and reports the single byte that is left.
  to.QuadPart = -1;
  ASSERT_TRUE(SetFilePointerEx(file.get(), to, nullptr, FILE_END));
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "z");
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr));  // at the end: 0 bytes
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(FlushFileBuffers(file.get()));
}

TEST(FileIo, AccessIsCheckedAndClosedHandlesAreInvalid) {
  MakeFile("a.txt", "data");
  // A plain HANDLE, because the test closes it itself and then goes on using the dead value; a
  // Handle would close it again.
  HANDLE reading = Open(L"a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reading, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(reading, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(reading));
  char byte;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(reading, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(reading));
}

TEST(FileIo, WritingToAFullDeviceReportsDiskFull) {
  // Z: leads to the host's root, so this opens /dev/full, where writes fail for lack of space.
  Handle device(Open(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  ASSERT_TRUE(device.valid());
  // Starts at a value other than 0, so that the 0 expected below must have been stored by the
  // failing call.
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(device.get(), "abc", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(written, 0u);
}

// Large blocks of the program's own image: read-only data as the file holds it, and initialised
// data changed since the program started, which must be written as it is now.
constexpr size_t kImageBlock = 2 << 20;
const unsigned char kReadOnlyBlock[kImageBlock] = {'r', 'o'};
unsigned char changedBlock[kImageBlock] = {'o', 'l', 'd'};

TEST(FileIo, LargeBlocksOfTheProgramsImageAreWrittenAsTheyAreNow) {
  // Changes one byte in each 4096-byte step, 512 in all, going through the letters: step 0 gets
  // 'a', step 25 'z', step 26 'a' again. Data taken from the program file instead of memory would
  // differ throughout the block.
  for (size_t i = 0; i < kImageBlock; i += 4096) changedBlock[i] = static_cast<unsigned char>('a' + i / 4096 % 26);
  struct Case {
    const wchar_t* name;
    const unsigned char* bytes;
  };
  for (const Case& block : {Case{L"read-only.bin", kReadOnlyBlock}, Case{L"changed.bin", changedBlock}}) {
    {
      Handle file(Open(block.name, GENERIC_WRITE, 0, CREATE_ALWAYS));
      ASSERT_TRUE(file.valid());
      ASSERT_TRUE(WriteFile(file.get(), "<", 1, nullptr, nullptr));  // the block goes after what is there
      DWORD written = 0;
      EXPECT_TRUE(WriteFile(file.get(), block.bytes, kImageBlock, &written, nullptr));
      EXPECT_EQ(written, kImageBlock);
    }
    // The inner scope has closed the handle by now, so the file is complete when it is read back.
    const std::string content = Content(fs::path(block.name).string());
    ASSERT_EQ(content.size(), kImageBlock + 1);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 2 MiB each.
    EXPECT_TRUE(content == "<" + std::string(reinterpret_cast<const char*>(block.bytes), kImageBlock));
  }
}

// Sharing is checked both ways: the access of each open must be allowed by the share mode of the
// other. In the third case the second open wants to write while the first shares only reading, so
// it is refused.
TEST(ShareModes, OpensConflictAsOnWindows) {
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // the second must share writing
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {0, 0, GENERIC_READ | GENERIC_WRITE, 0, true},  // an attributes-only open holds nothing
  };
  MakeFile("s.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                    << c.secondShare);
    // Both handles close at the end of each pass, so no case sees the opens of the one before.
    Handle first(Open(L"s.txt", c.firstAccess, c.firstShare, OPEN_EXISTING));
    ASSERT_TRUE(first.valid());
    // Spelled differently from the first path, so the conflict has to be found by file and not by
    // comparing names.
    Handle second(Open(L"./s.txt", c.secondAccess, c.secondShare, OPEN_EXISTING));
    EXPECT_EQ(second.valid(), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
  }
  Handle creator(Open(L"s.txt", GENERIC_READ, 0, OPEN_EXISTING));
  // The share check must come before the truncation, since the old content could not be brought
  // back after a refusal.
  Handle truncating(Open(L"s.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  EXPECT_FALSE(truncating.valid());
  EXPECT_EQ(Content("s.txt"), "x") << "a refused CREATE_ALWAYS must not truncate";
}

TEST(ShareModes, DeletionNeedsDeleteSharing) {
  MakeFile("d.txt", "x");
  {
    // Deleting and moving both need delete access, which a holder that shares only reading does
    // not grant.
    Handle held(Open(L"d.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_FALSE(DeleteFileW(L"d.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(L"d.txt", L"e.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  }
  // The handle above is closed, and this one shares deletion, so the delete succeeds although the
  // file is still open.
  Handle shared(Open(L"d.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
  EXPECT_TRUE(DeleteFileW(L"d.txt"));
}

TEST(ShareModes, ATestLockActsLikeAnotherProcessHoldingTheFile) {
  MakeFile("locked.txt", "x");
  platform::testing::LockFile(L"locked.txt");
  // Even a reader that shares reading is refused, though no handle in this test holds the file.
  Handle open(Open(L"locked.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(DeleteFileW(L".\\locked.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  MakeFile("other.txt", "y");
  // The copy needs to write to its target, so a lock on the target alone is enough to stop it.
  EXPECT_FALSE(CopyFileW(L"other.txt", L"locked.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  platform::testing::UnlockFile(L"locked.txt");
  Handle reopened(Open(L"locked.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_TRUE(reopened.valid());
}

TEST(Attributes, ReadOnlyFilesRefuseWritersAndDeletion) {
  MakeFile("ro.txt", "keep");
  fs::create_directory("dir");
  // FILE_ATTRIBUTE_NORMAL stands for having no other attribute and is reported alone; once
  // read-only is set, it disappears from the value.
  EXPECT_EQ(GetFileAttributesW(L"ro.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(L"dir\\"), FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(SetFileAttributesW(L"ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"ro.txt"), FILE_ATTRIBUTE_READONLY);
  Handle writer(Open(L"ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileW(L"ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Content("ro.txt"), "keep");
  // Setting FILE_ATTRIBUTE_NORMAL clears read-only, without which the file could not be deleted.
  ASSERT_TRUE(SetFileAttributesW(L"ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(L"ro.txt"));
}

TEST(Attributes, LinksAreReparsePointsAndKeepTheirTargetsUntouched) {
  MakeFile("target.txt", "t");
  fs::create_directory("folder");
  fs::create_symlink("target.txt", "file_link");
  fs::create_directory_symlink("folder", "folder_link");
  // The attributes are those of the link itself. A link to a folder carries the directory flag as
  // well, so callers know which call removes it.
  EXPECT_EQ(GetFileAttributesW(L"file_link"), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(L"folder_link"), FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
  // The call succeeds on the link, but the target must not become read-only through it.
  EXPECT_TRUE(SetFileAttributesW(L"file_link", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"target.txt"), FILE_ATTRIBUTE_NORMAL);
  // Each link goes away through the call for its kind, RemoveDirectoryW or DeleteFileW, and what
  // it points to stays.
  EXPECT_TRUE(RemoveDirectoryW(L"folder_link"));
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(DeleteFileW(L"file_link"));
  EXPECT_TRUE(fs::exists("target.txt"));
}

TEST(Folders, CreateAndRemoveReportWindowsErrors) {
  EXPECT_TRUE(CreateDirectoryW(L"a", nullptr));
  EXPECT_FALSE(CreateDirectoryW(L"a", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(L"x\\y", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  MakeFile("a/f.txt", "x");
  EXPECT_FALSE(RemoveDirectoryW(L"a"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // Using the call for the other kind fails with its own error: ERROR_DIRECTORY for removing a
  // file as a folder, ERROR_ACCESS_DENIED for deleting a folder as a file.
  EXPECT_FALSE(RemoveDirectoryW(L"a\\f.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(DeleteFileW(L"a"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileW(L"a/f.txt"));
  EXPECT_TRUE(RemoveDirectoryW(L"a\\"));
  EXPECT_FALSE(fs::exists("a"));
}

TEST(MoveAndCopy, ReplaceOnlyWhenAskedAndNeverOntoReadOnlyFiles) {
  MakeFile("src.txt", "new");
  MakeFile("dst.txt", "old");
  EXPECT_FALSE(MoveFileExW(L"src.txt", L"dst.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The replace flag of the move and the FALSE of the copy both permit overwriting, yet a
  // read-only target still wins.
  ASSERT_TRUE(SetFileAttributesW(L"dst.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MoveFileExW(L"src.txt", L"dst.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileW(L"src.txt", L"dst.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(L"dst.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(MoveFileExW(L"src.txt", L"dst.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Content("dst.txt"), "new");
  EXPECT_FALSE(fs::exists("src.txt"));
  // The successful move took src.txt away, so the source is now what is missing.
  EXPECT_FALSE(MoveFileExW(L"src.txt", L"x.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(MoveAndCopy, CopyKeepsContentAndNeverEmptiesItsSource) {
  std::string content(200000, '\0');
  // 7 is odd, so the pattern runs through all 256 byte values, zero included, before it repeats; a
  // copy that stopped at a null or altered line ends would show.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  MakeFile("src.bin", content);
  EXPECT_TRUE(CopyFileW(L"src.bin", L"copy.bin", TRUE));
  EXPECT_EQ(Content("copy.bin"), content);
  EXPECT_FALSE(CopyFileW(L"src.bin", L"copy.bin", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // Source and target are one file under two spellings. Opening the target for writing first would
  // empty the source before it was read.
  EXPECT_FALSE(CopyFileW(L"src.bin", L".\\src.bin", FALSE));
  EXPECT_EQ(Content("src.bin"), content);
  EXPECT_FALSE(CopyFileW(L"none.bin", L"copy.bin", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Returns the names in the order the search gives them, and optionally the error that ended it:
// ERROR_NO_MORE_FILES after a full listing, or the reason why nothing was found.
std::vector<std::wstring> FindNames(const wchar_t* pattern, DWORD* error = nullptr) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  // FindFirstFileW has already filled in the first entry, so it is stored before asking for the
  // next.
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  // Taken before FindClose, which could replace it.
  if (error) *error = GetLastError();
  FindClose(find);
  return names;
}

TEST(FindFiles, ListsDotsFirstThenNamesInCaseInsensitiveOrder) {
  fs::create_directory("dir");
  // Created out of order and in mixed case: sorting by character code would put "Sub" before
  // "a.txt".
  for (const char* name : {"b.txt", "A.log", "c", "a.txt"}) MakeFile(std::string("dir/") + name, "x");
  fs::create_directory("dir/Sub");
  DWORD ended = 0;
  EXPECT_EQ(FindNames(L"dir\\*", &ended),
            (std::vector<std::wstring>{L".", L"..", L"A.log", L"a.txt", L"b.txt", L"c", L"Sub"}));
  EXPECT_EQ(ended, ERROR_NO_MORE_FILES);

  struct Case {
    const wchar_t* pattern;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"dir\\*.txt", {L"a.txt", L"b.txt"}},
      {L"dir/A*", {L"A.log", L"a.txt"}},
      {L"dir\\b.??t", {L"b.txt"}},
      {L"dir\\*.*", {L".", L"..", L"A.log", L"a.txt", L"b.txt", L"c", L"Sub"}},
      {L"dir\\sub", {L"Sub"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNames(c.pattern), c.names) << testing::PrintToString(std::wstring(c.pattern));

  DWORD error = 0;
  // An existing folder without a match and a folder that does not exist end in different errors.
  EXPECT_TRUE(FindNames(L"dir\\*.none", &error).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(FindNames(L"missing\\*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
}

TEST(FindFiles, ReportsSizesAndKinds) {
  fs::create_directory("dir");
  MakeFile("dir/five.bin", "12345");
  fs::create_directory("dir/sub");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(L"dir\\five.bin", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // A FILETIME counts 100-nanosecond ticks from 1601, so a present-day time is far above 32 bits
  // and its high half cannot be 0.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  // A pattern without wildcards names one entry, so the search ends after it.
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  find = FindFirstFileW(L"dir\\sub", &data);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  // A drive's root lists no "." or "..".
  EXPECT_NE(FindNames(L"Z:\\*").front(), L".");
}

}  // namespace
