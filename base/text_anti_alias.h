// Whether text is drawn with anti-aliasing. The launcher's font set-up decides it once per start,
// before any window exists (launcher/core/launcher_fonts.h); the render layer reads it whenever
// it draws text. False until then: text is drawn without smoothing.
#pragma once

extern bool TextAntiAlias;
