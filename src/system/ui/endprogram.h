#pragma once
// Ending the program at once, without the console's closing steps (no automatic backup, no
// close handlers): after a rebuild and after a restore the user starts the program again.

#include <functional>

// Ends the process with `code`. Tests put a recorder in EndProgramHook.
void EndProgram(int code);
extern std::function<void(int)> EndProgramHook;
