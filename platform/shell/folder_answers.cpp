/*
 * Keeps the queued folder-browser answers in one text file of the session, oldest line first. Each
 * operation opens the file anew and holds its lock in a LockedQueue until it returns. Taking an
 * answer reads the file and writes back the rest under one lock, so a line that another process
 * adds through this code meanwhile is not lost. A file that cannot be opened counts as an empty
 * queue when an answer is taken.
 */
#include "platform/shell/folder_answers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/session.h"
#include "platform/kernel/text.h"
#include "platform/kernel/unique_fd.h"

namespace platform {
namespace {

constexpr const char* kAnswersName = "testing/folder_picker_answers";

// The queue file, held exclusively while it lives: processes take and add answers one at a time.
class LockedQueue {
 public:
  LockedQueue() : file_(open(SessionPath(kAnswersName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (file_.valid()) flock(file_.get(), LOCK_EX);
  }
  ~LockedQueue() {
    if (file_.valid()) flock(file_.get(), LOCK_UN);
  }
  LockedQueue(const LockedQueue&) = delete;
  LockedQueue& operator=(const LockedQueue&) = delete;

  bool valid() const { return file_.valid(); }

  std::string Read() {
    std::string text;
    char buffer[4096];
    lseek(file_.get(), 0, SEEK_SET);
    for (ssize_t got; (got = read(file_.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
  }

  void Write(const std::string& text) {
    // The file is emptied first, since old bytes would otherwise remain behind a shorter text.
    if (ftruncate(file_.get(), 0) != 0) return;
    lseek(file_.get(), 0, SEEK_SET);
    [[maybe_unused]] ssize_t written = write(file_.get(), text.data(), text.size());
  }

  void Append(const std::string& line) {
    lseek(file_.get(), 0, SEEK_END);
    [[maybe_unused]] ssize_t written = write(file_.get(), line.data(), line.size());
  }

 private:
  UniqueFd file_;
};

}  // namespace

// One line per answer: the kind, a tab, the folder as UTF-8 (folders hold no line breaks).
void QueueFolderAnswer(const FolderAnswer& answer) {
  LockedQueue queue;
  if (!queue.valid()) return;
  queue.Append(Utf8FromWide(answer.kind) + "\t" + Utf8FromWide(answer.folder) + "\n");
}

std::optional<FolderAnswer> TakeFolderAnswer() {
  LockedQueue queue;
  if (!queue.valid()) return std::nullopt;
  const std::string text = queue.Read();
  const size_t end = text.find('\n');
  // Only a line with its break is complete; a last line without one stays in the file.
  if (end == std::string::npos) return std::nullopt;
  const std::string line = text.substr(0, end);
  queue.Write(text.substr(end + 1));
  const size_t tab = line.find('\t');
  FolderAnswer answer;
  answer.kind = WideFromUtf8(line.substr(0, tab));
  // A line without a tab is all kind: "cancel" alone gives that kind and an empty folder.
  if (tab != std::string::npos) answer.folder = WideFromUtf8(line.substr(tab + 1));
  return answer;
}

void ClearFolderAnswers() {
  LockedQueue queue;
  if (queue.valid()) queue.Write(std::string());
}

}  // namespace platform
