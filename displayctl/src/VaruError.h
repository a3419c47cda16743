// The error raised while the monitor's HID interface is found and opened; it never
// leaves the library.
#pragma once

#include <stdexcept>
#include <string>

namespace dl::addon {

class VaruError : public std::runtime_error {
public:
    explicit VaruError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace dl::addon
