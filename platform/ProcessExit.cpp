/*
 * Ends the process, flushing C output streams first because _Exit may not.
 */
#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace quenlar {

void endProcess(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace quenlar
