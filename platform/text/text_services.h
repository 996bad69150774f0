// The stand-in's windowless text services, the object "msftedit.dll"'s CreateTextServices
// makes: an edit model and a text layout behind ITextServices, asking the host for its client
// rectangle, formats and properties, and telling it where the caret goes, what to repaint,
// the scroll range and what changed (EN_CHANGE). UI thread of the host only.
#pragma once

#include <textserv.h>

#include <functional>
#include <memory>
#include <span>

#include "platform/kernel/system_modules.h"
#include "platform/text/text_layout.h"

namespace platform::text {

// The functions of "msftedit.dll".
std::span<const SystemFunction> MsftEditFunctions();

// What new text services measure with: pango unless a test chose fixed-width metrics (null
// goes back to pango).
void SetMetricsFactoryForTesting(std::function<std::unique_ptr<TextMetrics>()> factory);

}  // namespace platform::text
