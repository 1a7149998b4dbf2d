/*
 * Ends the process at once, or hands the exit code to a test hook instead.
 */
#include "endprogram.h"

#include <cstdio>
#include <cstdlib>

std::function<void(int)> EndProgramHook;

void EndProgram(int code)
{
    if (EndProgramHook) {
        EndProgramHook(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}
