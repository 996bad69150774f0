/*
 * Pairs user32 function names with the addresses of the implementations linked in here, for lookup
 * at run time. User32Functions hands out a view of static storage, so it stays valid while the
 * program runs.
 */
#include "platform/user/user32_functions.h"

#include <string>

#include "platform/user/dpi_awareness.h"

namespace platform::user {
namespace {

const SystemFunction kFunctions[] = {
    {"GetPointerType", AsFarProc(&GetPointerType)},
    {"GetPointerTouchInfo", AsFarProc(&GetPointerTouchInfo)},
    {"GetPointerPenInfo", AsFarProc(&GetPointerPenInfo)},
    {"RegisterTouchWindow", AsFarProc(&RegisterTouchWindow)},
    {"UnregisterTouchWindow", AsFarProc(&UnregisterTouchWindow)},
    {"GetTouchInputInfo", AsFarProc(&GetTouchInputInfo)},
    {"CloseTouchInputHandle", AsFarProc(&CloseTouchInputHandle)},
    {"SetProcessDPIAware", AsFarProc(&SetProcessDPIAware)},
    {"SetProcessDpiAwarenessInternal", AsFarProc(&SetProcessDpiAwarenessInternal)},
    {"GetDpiForMonitorInternal", AsFarProc(&GetDpiForMonitorInternal)},
};

}  // namespace

std::span<const SystemFunction> User32Functions() { return kFunctions; }

// Does not consult kFunctions: a name absent from the table also counts as present unless it is
// hidden, so ask only about names the table holds.
bool User32Has(const char* name) { return !SystemFunctionHidden("user32.dll", name); }

}  // namespace platform::user
