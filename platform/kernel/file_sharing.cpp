/*
 * Keeps one process-wide list of file opens and decides whether a new one may join it. ClaimFile
 * tests a claim against the test locks and then, under the table's mutex, against the recorded
 * opens of the same file; the object it returns takes its record out again when destroyed.
 * MayUseFile makes the same tests but records nothing, so its answer can be outdated as soon as
 * the mutex is released.
 */
#include "platform/kernel/file_sharing.h"

#include <climits>
#include <cstdlib>
#include <list>
#include <mutex>

#include "platform/kernel/machine_overrides.h"

namespace platform {
namespace {

struct OpenRecord {
  FileIdentity file;
  ShareClaim claim;
};

struct ShareTable {
  std::mutex lock;
  std::list<OpenRecord> opens;
};

ShareTable& Table() {
  static ShareTable* table = new ShareTable;  // outlives every static destructor
  return *table;
}

class RecordInTable : public ShareRecord {
 public:
  explicit RecordInTable(std::list<OpenRecord>::iterator where) : where_(where) {}
  // Takes the table's lock, which is not recursive, so a record must not be dropped by code that
  // already holds it.
  ~RecordInTable() override {
    ShareTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.opens.erase(where_);
  }

 private:
  // List iterators stay valid while other records come and go, so this one can erase exactly its
  // own entry.
  std::list<OpenRecord>::iterator where_;
};

// An open that neither reads, writes nor deletes (attributes only) takes no part in sharing.
bool Compatible(ShareClaim a, ShareClaim b) {
  if (a.uses == 0 || b.uses == 0) return true;
  // A reader (1) that allows only reading (1) conflicts with a writer (2) that allows everything
  // (7), because 2 & ~1 leaves 2.
  return (a.uses & ~b.allows) == 0 && (b.uses & ~a.allows) == 0;
}

// A test lock is an open by someone else that uses the file and shares nothing.
bool ConflictsWithTestLock(const std::string& hostPath, ShareClaim claim) {
  return claim.uses != 0 && IsLockedByTest(hostPath);
}

bool CompatibleWithRecorded(const ShareTable& table, const FileIdentity& file, ShareClaim claim) {
  for (const OpenRecord& open : table.opens) {
    if (open.file == file && !Compatible(open.claim, claim)) return false;
  }
  return true;
}

}  // namespace

std::string CanonicalHostPath(const std::string& hostPath) {
  std::string absolute = hostPath;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return hostPath;
    absolute = std::string(cwd) + "/" + hostPath;
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  // Only the folder goes through realpath, which fails on a missing last part; a link in the last
  // part therefore stays unresolved.
  size_t slash = absolute.find_last_of('/');
  std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
  std::string leaf = absolute.substr(slash + 1);
  char resolved[PATH_MAX];
  if (!realpath(folder.c_str(), resolved)) return absolute;
  std::string result = resolved;
  if (result != "/") result += "/";
  return result + leaf;
}

bool IsLockedByTest(const std::string& hostPath) {
  return AnyPathLockedForTesting() && IsPathLockedForTesting(CanonicalHostPath(hostPath));
}

std::unique_ptr<ShareRecord> ClaimFile(const FileIdentity& file, const std::string& hostPath,
                                       ShareClaim claim) {
  if (ConflictsWithTestLock(hostPath, claim)) return nullptr;
  ShareTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The check and the insertion share one hold of the lock, so two conflicting opens cannot both
  // pass.
  if (!CompatibleWithRecorded(table, file, claim)) return nullptr;
  table.opens.push_front(OpenRecord{file, claim});
  return std::make_unique<RecordInTable>(table.opens.begin());
}

bool MayUseFile(const FileIdentity& file, const std::string& hostPath, ShareClaim claim) {
  if (ConflictsWithTestLock(hostPath, claim)) return false;
  ShareTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return CompatibleWithRecorded(table, file, claim);
}

}  // namespace platform
