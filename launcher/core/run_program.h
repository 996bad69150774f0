// Starting another program: the temporary launcher copy, the launcher after a replacement and
// the game client.
#pragma once

#include <string>

// Starts `program` with the command line "<program> <arguments>" (the program alone when there
// are no arguments; the program's path is not quoted), shown normally, in `folder` (empty: the
// caller's working directory). Does not wait and reports nothing; an empty program does nothing.
void RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder);
