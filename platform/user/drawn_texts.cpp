/*
 * Records which strings each window currently shows, for code that checks painting from outside.
 * BeginTextPass opens a pass on a stack private to the painting thread, NoteTextDrawn adds to the
 * innermost pass, and EndTextPass merges that pass into the map shared by all threads. Begin and
 * end must therefore pair up on one thread, nested like brackets. The merged list is read in the
 * process through DrawnTexts, or from a file per window that ReadDrawnTextsFile parses when an
 * environment variable names a folder.
 */
#include "platform/user/drawn_texts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/testing/drawn_texts.h"

namespace platform {
namespace {

using testing::DrawnText;

struct Pass {
  HWND window = nullptr;
  RECT update = {};
  std::vector<DrawnText> drawn;
};

// A thread paints one window at a time, but a window procedure may paint another inside.
thread_local std::vector<Pass> passes;

// Guards the map below only. The pass stack is per thread and the flag is atomic, so neither needs
// it.
std::mutex shownLock;
std::map<HWND, std::vector<DrawnText>> shown;
std::atomic<bool> keptInProcess{false};

const char* Folder() {
  const char* folder = std::getenv(testing::kDrawnTextsDirVariable);
  return folder && *folder ? folder : nullptr;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
// The comparisons are strict, so boxes that merely share an edge, such as 0 to 10 and 10 to 20, do
// not overlap.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string FileName(const std::string& folder, HWND window) {
  char name[32];
  std::snprintf(name, sizeof(name), "%llx.txt", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  return folder + "/" + name;
}

// Written whole under another name first, so a reader never sees half a file.
void WriteFile(HWND window, const std::vector<DrawnText>& texts) {
  const char* folder = Folder();
  if (!folder) return;
  std::string lines;
  for (const DrawnText& text : texts) {
    std::string utf8;
    // A newline ends a record, so one inside a text is written as a backslash and an n.
    // Backslashes are doubled so the reader can tell the two apart.
    for (char c : Utf8FromWide(text.text)) {
      if (c == '\n') utf8 += "\\n";
      else if (c == '\\') utf8 += "\\\\";
      else utf8 += c;
    }
    lines += std::to_string(text.box.left) + " " + std::to_string(text.box.top) + " " + std::to_string(text.box.right) +
             " " + std::to_string(text.box.bottom) + " " + utf8 + "\n";
  }
  const std::string path = FileName(folder, window);
  const std::string partial = path + ".partial";
  {
    // The enclosing block closes the stream, which flushes it, before the rename below publishes
    // the file.
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) return;
    file << lines;
  }
  std::rename(partial.c_str(), path.c_str());
}

}  // namespace

namespace user {

void BeginTextPass(HWND window, const RECT& update) {
  // Nothing is kept unless somebody reads it: painting stays as it was.
  if (!keptInProcess.load(std::memory_order_relaxed) && !Folder()) return;
  passes.push_back(Pass{window, update, {}});
}

void EndTextPass(HWND window) {
  // An end without its begin is ignored, as when nothing was being kept at the begin or
  // ForgetDrawnTexts dropped the pass.
  if (passes.empty() || passes.back().window != window) return;
  Pass pass = std::move(passes.back());
  passes.pop_back();
  std::vector<DrawnText> texts;
  {
    std::lock_guard<std::mutex> hold(shownLock);
    std::vector<DrawnText>& kept = shown[window];
    std::vector<DrawnText> left;
    for (DrawnText& text : kept) {
      // With an update box of 0,0 to 100,50, a kept text at 10,10 to 60,30 goes even if nothing
      // was redrawn there. One reaching down to 60 stays unless a new text overlaps it.
      if (Inside(text.box, pass.update)) continue;
      // A text drawn over an earlier one's place (the same moved, or another) replaces it.
      bool covered = false;
      for (const DrawnText& drawn : pass.drawn) covered = covered || Overlap(drawn.box, text.box);
      if (!covered) left.push_back(std::move(text));
    }
    for (DrawnText& drawn : pass.drawn) left.push_back(std::move(drawn));
    kept = std::move(left);
    // Copied so that the file is written after the lock is released.
    texts = kept;
  }
  WriteFile(window, texts);
}

void NoteTextDrawn(const RECT& box, const std::string& utf8) {
  if (passes.empty() || box.right <= box.left || box.bottom <= box.top) return;
  // Only what a person can see: a blank text shows nothing.
  if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) return;
  passes.back().drawn.push_back(DrawnText{box, WideFromUtf8(utf8)});
}

void ForgetDrawnTexts(HWND window) {
  std::erase_if(passes, [window](const Pass& pass) { return pass.window == window; });
  bool had = false;
  {
    std::lock_guard<std::mutex> hold(shownLock);
    had = shown.erase(window) > 0;
  }
  const char* folder = Folder();
  if (had && folder) std::remove(FileName(folder, window).c_str());
}

}  // namespace user

namespace testing {

void KeepDrawnTexts(bool keep) { keptInProcess.store(keep, std::memory_order_relaxed); }

std::vector<DrawnText> DrawnTexts(HWND window) {
  std::lock_guard<std::mutex> hold(shownLock);
  auto found = shown.find(window);
  return found == shown.end() ? std::vector<DrawnText>{} : found->second;
}

std::vector<DrawnText> ReadDrawnTextsFile(const std::string& folder, HWND window) {
  std::vector<DrawnText> texts;
  std::ifstream file(FileName(folder, window), std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    DrawnText text;
    if (!(fields >> text.box.left >> text.box.top >> text.box.right >> text.box.bottom)) continue;
    std::string rest;
    std::getline(fields, rest);
    // Removes just the separator, so spaces that begin the text itself survive.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::string utf8;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) {
        utf8 += rest[i + 1] == 'n' ? '\n' : rest[i + 1];
        ++i;
      } else {
        utf8 += rest[i];
      }
    }
    text.text = WideFromUtf8(utf8);
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace testing
}  // namespace platform
