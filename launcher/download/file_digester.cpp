#include "launcher/download/file_digester.h"

#include <windows.h>

#include <algorithm>

#include "launcher/download/local_file.h"

namespace {

// The digest thread reads this much at a time and then turns to the next file, so one large
// file does not hold up the check of a small one.
constexpr int64_t kDigestSlice = int64_t{1} << 20;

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
    // The thread is woken for a slice's worth, or for the end: not for every chunk written.
    if (readyEnd_ < size_ && readyEnd_ - wokenAt_ < kDigestSlice) return;
    wokenAt_ = readyEnd_;
  }
  signal_->wake.notify_all();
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

FileDigester::FileDigester() : signal_(std::make_shared<FileDigest::Signal>()) {}

FileDigester::~FileDigester() { Stop(); }

std::shared_ptr<FileDigest> FileDigester::Begin(const std::string& localPath, int64_t size) {
  std::shared_ptr<FileDigest> digest(new FileDigest(signal_, localPath, size));
  bool launch = false;
  {
    std::lock_guard hold(signal_->mutex);
    digests_.push_back(digest);
    launch = !started_;
    started_ = true;
    stopping_ = false;
  }
  if (launch && !Launch()) {
    std::lock_guard hold(signal_->mutex);
    started_ = false;
    digests_.clear();
    return nullptr;
  }
  return digest;
}

void FileDigester::Stop() {
  {
    std::lock_guard hold(signal_->mutex);
    if (!started_) return;
    stopping_ = true;
  }
  signal_->wake.notify_all();
  Join();
  std::lock_guard hold(signal_->mutex);
  digests_.clear();
  started_ = false;
}

std::shared_ptr<FileDigest> FileDigester::NextWithWork() {
  std::erase_if(digests_, [](const std::weak_ptr<FileDigest>& digest) { return digest.expired(); });
  for (size_t i = 0; i < digests_.size(); ++i) {
    std::shared_ptr<FileDigest> digest = digests_[i].lock();
    if (!digest || digest->finished_ || digest->digested_ >= digest->readyEnd_) continue;
    // Round robin: the file served now goes to the back of the line.
    std::rotate(digests_.begin() + static_cast<std::ptrdiff_t>(i), digests_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                digests_.end());
    return digest;
  }
  return nullptr;
}

void FileDigester::Run() {
  std::vector<char> buffer(static_cast<size_t>(kDigestSlice));
  std::unique_lock lock(signal_->mutex);
  while (!stopping_) {
    std::shared_ptr<FileDigest> digest = NextWithWork();
    if (!digest) {
      signal_->wake.wait(lock);
      continue;
    }
    const int64_t end = std::min(digest->readyEnd_, digest->digested_ + kDigestSlice);
    lock.unlock();
    const bool read = digest->DigestUpTo(end, buffer);
    const bool complete = read && end == digest->size_;
    if (complete) digest->context_.Final();
    if (read && !complete) {
      lock.lock();
      continue;
    }
    // Done with the file: its handle must not outlive the check.
    digest->file_.Close();
    lock.lock();
    if (complete) digest->digestText_ = Md5DigestText(digest->context_.digest);
    digest->finished_ = true;
  }
}
