// Test control of the text services ("msftedit.dll"): fixed-width metrics make caret
// positions, wrapping and hit-testing exact numbers.
#pragma once

namespace platform::testing {

// While it lives, new text services lay text out with every character `charWidth` pixels
// wide and every line `lineHeight` high (and draw nothing).
class ScopedFixedTextMetrics {
 public:
  ScopedFixedTextMetrics(int charWidth, int lineHeight);
  ~ScopedFixedTextMetrics();
  ScopedFixedTextMetrics(const ScopedFixedTextMetrics&) = delete;
  ScopedFixedTextMetrics& operator=(const ScopedFixedTextMetrics&) = delete;
};

}  // namespace platform::testing
