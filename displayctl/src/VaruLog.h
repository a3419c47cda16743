// The display control library's log: one line at a time, to standard output and
// flushed per line unless the owner gives another sink.
#pragma once

#include <functional>
#include <string>

namespace dl::addon {

class CVaruLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    CVaruLog();
    explicit CVaruLog(Sink sink) : m_sink(std::move(sink)) {}

    void Line(const std::string& text) const { m_sink(text); }

private:
    Sink m_sink;
};

// "0x" and eight upper-case hexadecimal digits, as the log and error texts show codes.
std::string HexCode(unsigned long code);

}  // namespace dl::addon
