// Test control of the user's locale.
#pragma once

#include <optional>
#include <string>

namespace platform::testing {

// While it lives, the process locale is `posixName` ("ja_JP.UTF-8", "C", ...) whatever LC_ALL
// and LANG say: GetUserDefaultLCID and GetLocaleInfoW answer for it. Scopes nest; each
// restores what was there before.
class ScopedUserLocale {
 public:
  explicit ScopedUserLocale(const std::string& posixName);
  ~ScopedUserLocale();

  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace platform::testing
