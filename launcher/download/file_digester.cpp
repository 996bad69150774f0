#include "launcher/download/file_digester.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "launcher/download/digest_pool_signal.h"
#include "launcher/download/file_writes.h"
#include "launcher/download/local_file.h"

namespace {

// A digest thread reads this much at a time and then turns to the next file.
constexpr int64_t kDigestSlice = int64_t{1} << 20;
// At most this much of a file waits in memory for its digest thread; while it lags further
// behind, the rest is read back from the file.
constexpr size_t kMaxFedBytes = size_t{4} << 20;
constexpr size_t kFedBlockBytes = size_t{64} << 10;
// Spare blocks kept for the next files: a stream of files costs no fresh memory. The threads
// take up what a step of the worker handed over only once it ends, so the spares hold a step's
// worth of small files at full speed.
constexpr size_t kMaxSpareBlocks = 256;
// A thread writes this much of a file's queue before it turns to the next file.
constexpr size_t kWriteSlice = size_t{4} << 20;
// Enough threads to digest a few large files side by side at the speed a fast disk or network
// delivers them, few enough to leave the machine's other cores to the game and the transfers.
constexpr unsigned kMaxDigestThreads = 4;

unsigned DigestThreadCount() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDigestThreads);
}

}  // namespace

struct FedBlock {
  size_t used = 0;
  char bytes[kFedBlockBytes];
};

FileDigest::FileDigest(std::shared_ptr<DigestPoolSignal> signal, std::string localPath, int64_t size)
    : signal_(std::move(signal)), localPath_(std::move(localPath)), size_(size) {}

void FileDigest::Feed(int64_t offset, const char* data, size_t length) {
  std::lock_guard hold(signal_->mutex);
  if (offset != fedStart_ + static_cast<int64_t>(fedSize_) || fedSize_ + length > kMaxFedBytes ||
      offset + static_cast<int64_t>(length) > size_) {
    return;
  }
  fedSize_ += length;
  while (length > 0) {
    if (fed_.empty() || fed_.back()->used == kFedBlockBytes) {
      std::vector<std::unique_ptr<FedBlock>>& spare = signal_->spareBlocks;
      if (spare.empty()) {
        // Not zeroed: only the bytes handed over are ever read.
        fed_.push_back(std::unique_ptr<FedBlock>(new FedBlock));
      } else {
        fed_.push_back(std::move(spare.back()));
        spare.pop_back();
      }
    }
    FedBlock& block = *fed_.back();
    const size_t copied = std::min(length, kFedBlockBytes - block.used);
    std::memcpy(block.bytes + block.used, data, copied);
    block.used += copied;
    data += copied;
    length -= copied;
  }
}

void FileDigest::RecycleBlocks(std::deque<std::unique_ptr<FedBlock>>& blocks) {
  std::vector<std::unique_ptr<FedBlock>>& spare = signal_->spareBlocks;
  for (std::unique_ptr<FedBlock>& block : blocks) {
    if (spare.size() >= kMaxSpareBlocks) break;
    block->used = 0;
    spare.push_back(std::move(block));
  }
  blocks.clear();
}

void FileDigest::DropDigestedFeed() {
  // The file has given bytes that were handed over too: what is left no longer continues the
  // digest, and handing over starts again where the digest stands.
  if (fedStart_ >= digested_) return;
  RecycleBlocks(fed_);
  fedSize_ = 0;
  fedStart_ = digested_;
}

void FileDigest::Extend(int64_t end) {
  std::lock_guard hold(signal_->mutex);
  if (end <= readyEnd_) return;
  readyEnd_ = std::min(end, size_);
  signal_->workAdded = true;
}

bool FileDigest::Result(std::string& digestText) const {
  std::lock_guard hold(signal_->mutex);
  if (!finished_) return false;
  digestText = digestText_;
  return true;
}

bool FileDigest::DigestUpTo(int64_t end, std::vector<char>& buffer) {
  if (!file_.valid()) {
    // Others keep writing and may delete the file: this handle must not stand in their way.
    file_ = FileHandle(CreateFileW(WidePath(localPath_).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_.valid()) return false;
    fileAt_ = 0;
  }
  int64_t position = digested_;
  if (fileAt_ != position) {
    // Bytes handed over moved the digest past where this handle last read.
    LARGE_INTEGER offset{};
    offset.QuadPart = position;
    if (!SetFilePointerEx(file_.get(), offset, nullptr, FILE_BEGIN)) return false;
    fileAt_ = position;
  }
  while (position < end) {
    const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(end - position, static_cast<int64_t>(buffer.size())));
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer.data(), wanted, &read, nullptr) || read == 0) return false;
    context_.Update(buffer.data(), read);
    position += read;
  }
  digested_ = position;
  fileAt_ = position;
  return true;
}

class FileDigester::DigestThread : public zbase::Thread {
 public:
  explicit DigestThread(FileDigester& owner) : owner_(owner) {}
  ~DigestThread() override { Join(); }

 private:
  void Run() override { owner_.Run(); }

  FileDigester& owner_;
};

FileDigester::FileDigester() : signal_(std::make_shared<DigestPoolSignal>()) {}

FileDigester::~FileDigester() { Stop(); }

std::shared_ptr<FileDigest> FileDigester::Begin(const std::string& localPath, int64_t size) {
  if (size <= 0) {
    // Nothing to read: the digest of no bytes.
    std::shared_ptr<FileDigest> empty(new FileDigest(signal_, localPath, 0));
    empty->context_.Final();
    empty->digestText_ = Md5DigestText(empty->context_.digest);
    empty->finished_ = true;
    return empty;
  }
  if (!StartThreads()) return nullptr;
  std::shared_ptr<FileDigest> digest(new FileDigest(signal_, localPath, size));
  std::lock_guard hold(signal_->mutex);
  digests_.push_back(digest);
  return digest;
}

bool FileDigester::StartThreads() {
  if (!threads_.empty()) return true;
  {
    std::lock_guard hold(signal_->mutex);
    stopping_ = false;
  }
  for (unsigned i = 0; i < DigestThreadCount(); ++i) {
    auto thread = std::make_unique<DigestThread>(*this);
    if (!thread->Launch()) break;
    threads_.push_back(std::move(thread));
  }
  return !threads_.empty();
}

std::shared_ptr<FileWrites> FileDigester::BeginWrites() {
  const bool threads = StartThreads();
  std::shared_ptr<FileWrites> writes(new FileWrites(signal_, !threads));
  if (threads) {
    std::lock_guard hold(signal_->mutex);
    writes_.push_back(writes);
  }
  return writes;
}

std::shared_ptr<FileDigest> FileDigester::DigestWholeFile(const std::string& localPath, int64_t size) {
  std::shared_ptr<FileDigest> digest = Begin(localPath, size);
  if (digest) digest->Extend(size);
  WakeThreads();
  return digest;
}

void FileDigester::WakeThreads() {
  size_t wanted = 0;
  {
    std::lock_guard hold(signal_->mutex);
    if (!signal_->workAdded) return;
    signal_->workAdded = false;
    // As many threads as there are files to take up, and no more: every wake-up costs.
    for (const std::weak_ptr<FileDigest>& weak : digests_) {
      std::shared_ptr<FileDigest> digest = weak.lock();
      if (digest && !digest->claimed_ && !digest->finished_ && digest->digested_ < digest->readyEnd_) ++wanted;
    }
    for (const std::weak_ptr<FileWrites>& weak : writes_) {
      std::shared_ptr<FileWrites> writes = weak.lock();
      if (writes && !writes->claimed_ && !writes->operations_.empty()) ++wanted;
    }
    wanted = std::min(wanted, static_cast<size_t>(signal_->waiting));
  }
  for (size_t i = 0; i < wanted; ++i) signal_->wake.notify_one();
}

void FileDigester::Stop() {
  if (threads_.empty()) return;
  {
    std::lock_guard hold(signal_->mutex);
    stopping_ = true;
  }
  signal_->wake.notify_all();
  threads_.clear();  // each joins
  std::unique_lock lock(signal_->mutex);
  digests_.clear();
  // Writes queued still reach the file, here; later ones are done by whoever queues them.
  std::vector<std::weak_ptr<FileWrites>> writes;
  writes.swap(writes_);
  for (const std::weak_ptr<FileWrites>& weak : writes) {
    std::shared_ptr<FileWrites> file = weak.lock();
    if (!file) continue;
    file->inline_ = true;
    file->Perform(lock, SIZE_MAX);
  }
}

void FileDigester::SetHeldForTesting(bool held) {
  {
    std::lock_guard hold(signal_->mutex);
    held_ = held;
  }
  signal_->wake.notify_all();
}

void FileDigester::SetWritesHeldForTesting(bool held) {
  {
    std::lock_guard hold(signal_->mutex);
    writesHeld_ = held;
  }
  signal_->wake.notify_all();
}

std::shared_ptr<FileWrites> FileDigester::ClaimNextWrites() {
  if (writesHeld_) return nullptr;
  std::erase_if(writes_, [](const std::weak_ptr<FileWrites>& writes) { return writes.expired(); });
  for (size_t i = 0; i < writes_.size(); ++i) {
    std::shared_ptr<FileWrites> writes = writes_[i].lock();
    if (!writes || writes->claimed_ || writes->operations_.empty()) continue;
    std::rotate(writes_.begin() + static_cast<std::ptrdiff_t>(i), writes_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                writes_.end());
    writes->claimed_ = true;
    return writes;
  }
  return nullptr;
}

std::shared_ptr<FileDigest> FileDigester::ClaimNextWithWork() {
  if (held_) return nullptr;
  std::erase_if(digests_, [](const std::weak_ptr<FileDigest>& digest) { return digest.expired(); });
  for (size_t i = 0; i < digests_.size(); ++i) {
    std::shared_ptr<FileDigest> digest = digests_[i].lock();
    if (!digest || digest->claimed_ || digest->finished_ || digest->digested_ >= digest->readyEnd_) continue;
    // Round robin: the file served now goes to the back of the line.
    std::rotate(digests_.begin() + static_cast<std::ptrdiff_t>(i), digests_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                digests_.end());
    digest->claimed_ = true;
    return digest;
  }
  return nullptr;
}

void FileDigester::Run() {
  std::vector<char> buffer(static_cast<size_t>(kDigestSlice));
  std::unique_lock lock(signal_->mutex);
  while (!stopping_) {
    // Writes first: transfers wait for room in their queues, and digests for the bytes.
    if (std::shared_ptr<FileWrites> writes = ClaimNextWrites()) {
      writes->Perform(lock, kWriteSlice);
      writes->claimed_ = false;
      // A barrier may wait to take the rest up itself.
      signal_->writesDone.notify_all();
      continue;
    }
    std::shared_ptr<FileDigest> digest = ClaimNextWithWork();
    if (!digest) {
      ++signal_->waiting;
      signal_->wake.wait(lock);
      --signal_->waiting;
      continue;
    }
    DigestSlice(digest, lock, buffer);
  }
}

void FileDigester::DigestSlice(const std::shared_ptr<FileDigest>& digest, std::unique_lock<std::mutex>& lock,
                               std::vector<char>& buffer) {
  // What was handed over, when it goes on from where the digest stands; else the file.
  std::deque<std::unique_ptr<FedBlock>> fed;
  int64_t end = std::min(digest->readyEnd_, digest->digested_ + kDigestSlice);
  if (digest->fedStart_ == digest->digested_ && digest->fedSize_ > 0) {
    fed.swap(digest->fed_);
    end = digest->digested_ + static_cast<int64_t>(digest->fedSize_);
    digest->fedStart_ = end;
    digest->fedSize_ = 0;
  }
  lock.unlock();
  bool read = true;
  if (fed.empty()) {
    read = digest->DigestUpTo(end, buffer);
  } else {
    for (const std::unique_ptr<FedBlock>& block : fed) digest->context_.Update(block->bytes, block->used);
    digest->digested_ = end;
  }
  const bool complete = read && end == digest->size_;
  if (complete) digest->context_.Final();
  // Done with the file: its handle must not outlive the check.
  if (!read || complete) digest->file_.Close();
  lock.lock();
  digest->RecycleBlocks(fed);
  digest->DropDigestedFeed();
  digest->claimed_ = false;
  if (!read || complete) {
    if (complete) digest->digestText_ = Md5DigestText(digest->context_.digest);
    digest->finished_ = true;
  }
}
