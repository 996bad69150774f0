// The launcher core's entry points into the UI framework, as far as the framework has them: the
// language table (texts for any thread, the theme's overrides, the language in use), the
// resource archive (opening the carried one or the copy of an outside "resources.zip", closing
// it, reading the theme's files through it), and the framework's start, reload and shutdown as
// far as they concern those two: the language file is read at the start and after each reload,
// and the archive is closed at the end. A skinned window whose layout cannot be built shows its
// error in a system message box.
#pragma once

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_hooks.h"
#include "launcher/core/model_hooks.h"

void InstallUiHooks(LauncherData& model, ModelHooks& modelHooks, LauncherHooks& launcherHooks);
