#include "platform/kernel/named_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/kernel/host_errors.h"
#include "platform/kernel/session.h"

namespace platform {
namespace {

// Longer names would not fit a host file name once encoded.
constexpr size_t kLongestEncodedName = 240;

struct HeldName {
  std::weak_ptr<KernelObject> object;
  NamedKind kind;
};

// The names this process holds, by lock-file path. The lock also orders a holder's release
// (NameHold) against a new claim of the same name in this process.
struct NameTable {
  std::mutex lock;
  std::map<std::string, HeldName> names;
};

NameTable& Names() {
  static NameTable* table = new NameTable;  // outlives every static destructor
  return *table;
}

// Letters, digits, "_" and "-" stand for themselves; any other character is "%" and its code
// point in six hexadecimal digits, so that two names never share a file.
std::string EncodeName(const std::wstring& name) {
  std::string encoded;
  for (wchar_t c : name) {
    const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                       (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
    if (plain) {
      encoded.push_back(static_cast<char>(c));
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "%%%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
    encoded += escaped;
  }
  return encoded;
}

// Serialises claims of names between processes: under it, a name's lock file is either held
// with shared locks or by nobody, never half-way through the creator's conversion.
class ClaimGuard {
 public:
  ClaimGuard() : file_(open(SessionPath("objects/.claims").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (file_.valid()) flock(file_.get(), LOCK_EX);
  }
  bool ok() const { return file_.valid(); }

 private:
  UniqueFd file_;  // closing it releases the lock
};

NamedKind ReadKind(int fd) {
  char kind = 0;
  if (pread(fd, &kind, 1, 0) != 1) return NamedKind{0};
  return static_cast<NamedKind>(kind);
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

NameHold::~NameHold() {
  if (!lockFile_.valid()) return;
  std::lock_guard<std::mutex> guard(Names().lock);
  lockFile_.Reset();
}

HANDLE HandleOfNamedObject(const std::wstring& name, NamedKind kind, NameUse use,
                           const MakeNamedObject& make) {
  const std::string encoded = EncodeName(name);
  if (encoded.size() > kLongestEncodedName) return Fail(ERROR_FILENAME_EXCED_RANGE);
  const std::string path = SessionPath("objects/" + encoded);

  std::shared_ptr<KernelObject> object;  // released after the table's lock
  NameTable& table = Names();
  std::lock_guard<std::mutex> guard(table.lock);

  if (auto held = table.names.find(path); held != table.names.end()) {
    object = held->second.object.lock();
    if (object) {
      if (held->second.kind != kind) return Fail(ERROR_INVALID_HANDLE);
      HANDLE handle = AddHandle(object);
      SetLastError(ERROR_ALREADY_EXISTS);
      return handle;
    }
  }

  ClaimGuard claim;
  if (!claim.ok()) return Fail(WindowsErrorFromErrno(errno));
  UniqueFd lockFile(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lockFile.valid()) return Fail(WindowsErrorFromErrno(errno));

  // Nobody else holds the name exactly when an exclusive lock can be had.
  const bool existed = flock(lockFile.get(), LOCK_EX | LOCK_NB) != 0;
  if (existed) {
    if (ReadKind(lockFile.get()) != kind) return Fail(ERROR_INVALID_HANDLE);
  } else {
    if (use == NameUse::kOpenExisting) return Fail(ERROR_FILE_NOT_FOUND);
    const char mark = static_cast<char>(kind);
    if (ftruncate(lockFile.get(), 0) != 0 || pwrite(lockFile.get(), &mark, 1, 0) != 1) {
      return Fail(WindowsErrorFromErrno(errno));
    }
  }
  if (flock(lockFile.get(), LOCK_SH) != 0) return Fail(WindowsErrorFromErrno(errno));

  object = make(NameHold(std::move(lockFile)));
  table.names[path] = HeldName{object, kind};
  HANDLE handle = AddHandle(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace platform
