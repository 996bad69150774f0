#include "launcher/download/file_digester.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "launcher/download/local_file.h"

namespace {

// A digest thread reads this much at a time and then turns to the next file.
constexpr int64_t kDigestSlice = int64_t{1} << 20;
// Enough threads to digest a few large files side by side at the speed a fast disk or network
// delivers them, few enough to leave the machine's other cores to the game and the transfers.
constexpr unsigned kMaxDigestThreads = 4;

unsigned DigestThreadCount() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDigestThreads);
}

}  // namespace

struct FileDigest::Signal {
  std::mutex mutex;
  std::condition_variable wake;
};

FileDigest::FileDigest(std::shared_ptr<Signal> signal, std::string localPath, int64_t size)
    : signal_(std::move(signal)), localPath_(std::move(localPath)), size_(size) {}

void FileDigest::Extend(int64_t end) {
  {
    std::lock_guard hold(signal_->mutex);
    if (end <= readyEnd_) return;
    readyEnd_ = std::min(end, size_);
    // A thread is woken for a slice's worth, or for the end: not for every chunk written.
    if (readyEnd_ < size_ && readyEnd_ - wokenAt_ < kDigestSlice) return;
    wokenAt_ = readyEnd_;
  }
  signal_->wake.notify_one();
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
  }
  int64_t position = digested_;
  while (position < end) {
    const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(end - position, static_cast<int64_t>(buffer.size())));
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer.data(), wanted, &read, nullptr) || read == 0) return false;
    context_.Update(buffer.data(), read);
    position += read;
  }
  digested_ = position;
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

FileDigester::FileDigester() : signal_(std::make_shared<FileDigest::Signal>()) {}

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
  if (threads_.empty()) {
    {
      std::lock_guard hold(signal_->mutex);
      stopping_ = false;
    }
    for (unsigned i = 0; i < DigestThreadCount(); ++i) {
      auto thread = std::make_unique<DigestThread>(*this);
      if (!thread->Launch()) break;
      threads_.push_back(std::move(thread));
    }
    if (threads_.empty()) return nullptr;
  }
  std::shared_ptr<FileDigest> digest(new FileDigest(signal_, localPath, size));
  std::lock_guard hold(signal_->mutex);
  digests_.push_back(digest);
  return digest;
}

std::shared_ptr<FileDigest> FileDigester::DigestWholeFile(const std::string& localPath, int64_t size) {
  std::shared_ptr<FileDigest> digest = Begin(localPath, size);
  if (digest) digest->Extend(size);
  return digest;
}

void FileDigester::Stop() {
  if (threads_.empty()) return;
  {
    std::lock_guard hold(signal_->mutex);
    stopping_ = true;
  }
  signal_->wake.notify_all();
  threads_.clear();  // each joins
  std::lock_guard hold(signal_->mutex);
  digests_.clear();
}

void FileDigester::SetHeldForTesting(bool held) {
  {
    std::lock_guard hold(signal_->mutex);
    held_ = held;
  }
  signal_->wake.notify_all();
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
    std::shared_ptr<FileDigest> digest = ClaimNextWithWork();
    if (!digest) {
      signal_->wake.wait(lock);
      continue;
    }
    const int64_t end = std::min(digest->readyEnd_, digest->digested_ + kDigestSlice);
    lock.unlock();
    const bool read = digest->DigestUpTo(end, buffer);
    const bool complete = read && end == digest->size_;
    if (complete) digest->context_.Final();
    // Done with the file: its handle must not outlive the check.
    if (!read || complete) digest->file_.Close();
    lock.lock();
    digest->claimed_ = false;
    if (!read || complete) {
      if (complete) digest->digestText_ = Md5DigestText(digest->context_.digest);
      digest->finished_ = true;
    }
  }
}
