// The names pages and the two sides of the script bridge agree on.
#pragma once

namespace zav_comp {

// The script extension that gives pages `ZavCefWebInstance`, and its native functions.
inline constexpr const char* kExtensionName = "v8/extern";
inline constexpr const char* kNativeCall = "call";
inline constexpr const char* kNativeRegister = "register";

// Process messages between the browser side and the render side.
inline constexpr const char* kCallCppFunctionMessage = "CallCppFunction";
inline constexpr const char* kExecuteJsCallbackMessage = "ExecuteJsCallback";
inline constexpr const char* kCallJsFunctionMessage = "CallJsFunction";
inline constexpr const char* kExecuteCppCallbackMessage = "ExecuteCppCallback";
inline constexpr const char* kFocusedNodeChangedMessage = "FocusedNodeChanged";

// What pages are told when a call goes wrong.
inline constexpr const char* kInvalidArgumentsText = "Invalid arguments.";
inline constexpr const char* kCallFailedText = "Failed to call function %s.";
inline constexpr const char* kRegisterFailedText = "Failed to register function.";
inline constexpr const char* kNoSuchFunctionAnswer = "{\"message\":\"Function does not exist.\"}";

// The parameters of a call that gives none.
inline constexpr const char* kNoParameters = "{}";

}  // namespace zav_comp
