// The corpus's randomness: every case draws from a generator seeded by the run's
// seed, the family's row and the case number alone, so a case (and a whole run) is
// the same every time, and a worker restarted after a crash goes on exactly where
// the crashed one would have.
#pragma once

#include <cstdint>
#include <random>
#include <string>

class CCaseRandom {
public:
    CCaseRandom(uint64_t seed, const std::string& row, uint64_t caseNumber) : m_engine(Mix(seed, row, caseNumber)) {}

    // Uniform in [low, high].
    uint64_t Between(uint64_t low, uint64_t high) {
        return std::uniform_int_distribution<uint64_t>(low, high)(m_engine);
    }
    size_t Below(size_t count) { return count ? static_cast<size_t>(Between(0, count - 1)) : 0; }
    bool OneIn(unsigned n) { return Below(n) == 0; }
    uint8_t Byte() { return static_cast<uint8_t>(Between(0, 255)); }
    uint32_t Word32() { return static_cast<uint32_t>(Between(0, 0xFFFFFFFFu)); }
    uint64_t Word64() { return m_engine(); }

private:
    static uint64_t Mix(uint64_t seed, const std::string& row, uint64_t caseNumber) {
        uint64_t h = 1469598103934665603ull ^ seed;  // FNV-1a over the row's name
        for (unsigned char c : row) h = (h ^ c) * 1099511628211ull;
        return h ^ (caseNumber * 0x9E3779B97F4A7C15ull);
    }
    std::mt19937_64 m_engine;
};
