/*
 * Installs a factory for fixed text metrics while the scope lives; the lambda copies both sizes,
 * so it can outlast the constructor.
 */
#include "platform/testing/text_services.h"

#include "platform/text/text_services.h"

namespace platform::testing {

ScopedFixedTextMetrics::ScopedFixedTextMetrics(int charWidth, int lineHeight) {
  text::SetMetricsFactoryForTesting([charWidth, lineHeight] { return text::MakeFixedMetrics(charWidth, lineHeight); });
}

ScopedFixedTextMetrics::~ScopedFixedTextMetrics() { text::SetMetricsFactoryForTesting(nullptr); }

}  // namespace platform::testing
