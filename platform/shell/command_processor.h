// The stand-in's command processor: what the shell is asked to run as "cmd.exe". Only
// "/c del" with its switches ("/q", "/f") and the names of the files to delete is carried out;
// the launcher uses it to have its temporary copy deleted once that copy has ended.
//
// On Windows the program that asks raises its priority and exits at once, so its file is free
// by the time the command processor has started and runs del. The stand-in's command processor
// is a detached process that waits for the asking process to end (at most a few seconds, as a
// command processor that starts after a program that does not end), then deletes each file as
// del does: not a folder, not a read-only file (without "/f"), not the program file of a
// running process.
#pragma once

#include <string_view>

namespace platform {

// Carries out the parameters of "cmd.exe" when they are a "/c del" command; false (nothing
// done) for any other command.
bool RunCommandProcessor(std::wstring_view parameters);

// Whether a shell request's file names the command processor ("cmd.exe", in any folder and
// case).
bool IsCommandProcessor(std::wstring_view file);

}  // namespace platform
