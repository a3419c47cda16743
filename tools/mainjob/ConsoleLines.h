// The main job's two programs print one line at a time, each with a prefix that says
// who speaks, flushed at once: they share one console.
#pragma once

#include <cstdarg>
#include <cstdio>

inline void SayWithPrefix(const char* prefix, const char* format, va_list args) {
    std::printf("%s: ", prefix);
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
}
