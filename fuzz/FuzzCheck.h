#pragma once
// What a fuzz target does when an invariant breaks: say which and stop, so
// libFuzzer keeps the input as a finding.

#include <QString>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", qPrintable(QString(what)), __FILE__, __LINE__);     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
