/*
 * Supplies the default sink, which writes to stdout, and the formatter for codes.
 */
#include "VaruLog.h"

#include <cstdio>

namespace dl::addon {

CVaruLog::CVaruLog()
    : m_sink([](const std::string& line) {
          std::fputs(line.c_str(), stdout);
          std::fputc('\n', stdout);
          std::fflush(stdout);
      }) {}

std::string HexCode(unsigned long code) {
    // Holds the ten characters and terminator; 5 becomes 0x00000005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", code);
    return text;
}

}  // namespace dl::addon
