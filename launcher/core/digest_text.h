// The digest text of a version-map entry: an MD5 digest as 32 lowercase hexadecimal digits,
// kept inside the entry instead of in an allocation of its own. Version maps hold hundreds of
// thousands of entries, and a check loads and compares two of them: the entries' digests are
// read and compared without a trip elsewhere in memory. A longer text (the version that the
// flat layout keeps in the digest of its entry "version", or whatever a server sends) is kept
// as well, in an allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

class DigestText {
 public:
  DigestText() = default;
  DigestText(std::string_view text) { Assign(text); }
  DigestText(const std::string& text) : DigestText(std::string_view(text)) {}
  DigestText(const char* text) : DigestText(std::string_view(text)) {}
  DigestText(const DigestText& other) { Assign(other.view()); }
  DigestText(DigestText&& other) noexcept { TakeFrom(other); }
  DigestText& operator=(const DigestText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  DigestText& operator=(DigestText&& other) noexcept {
    if (this != &other) TakeFrom(other);
    return *this;
  }
  DigestText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  DigestText& operator=(const std::string& text) { return *this = std::string_view(text); }
  DigestText& operator=(const char* text) { return *this = std::string_view(text); }
  ~DigestText() { Release(); }

  std::string_view view() const { return {data(), size_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  const char* data() const { return size_ > kInPlace ? heap_ : inPlace_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const DigestText& a, const DigestText& b) { return a.view() == b.view(); }
  friend bool operator==(const DigestText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const DigestText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const DigestText& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const DigestText& text) { return out << text.view(); }

 private:
  // The length of an MD5 digest's text.
  static constexpr size_t kInPlace = 32;

  void Assign(std::string_view text) {
    Release();
    if (text.size() <= kInPlace) {
      if (!text.empty()) std::memcpy(inPlace_, text.data(), text.size());
    } else {
      heap_ = new char[text.size()];
      std::memcpy(heap_, text.data(), text.size());
    }
    size_ = text.size();
  }
  void TakeFrom(DigestText& other) {
    Release();
    size_ = other.size_;
    if (size_ > kInPlace) {
      heap_ = other.heap_;
    } else if (size_ > 0) {
      std::memcpy(inPlace_, other.inPlace_, size_);
    }
    other.size_ = 0;
  }
  void Release() {
    if (size_ > kInPlace) delete[] heap_;
    size_ = 0;
  }

  size_t size_ = 0;
  union {
    char inPlace_[kInPlace];
    char* heap_;
  };
};
