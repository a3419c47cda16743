// IR captures for the custom IR tests: run lengths from durations, capture reports,
// and a few frames of a made-up remote (durations in units of 20 us).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace irtest {

using Bytes = std::vector<BYTE>;
using Durations = std::vector<uint32_t>;

// Mark, space, long mark, space, mark, then a 20 ms gap.
const Durations kMainFrame = {50, 50, 100, 50, 50, 1000};
// A shorter frame sent while the key is held.
const Durations kRepeatFrame = {50, 50, 50, 1000};
// What the remote sends when the key is let go.
const Durations kEndFrame = {100, 100, 100, 1000};
// Another remote's key.
const Durations kForeignFrame = {150, 30, 30, 30, 150, 1000};

// A duration as the receiver measures it: 255s while it lasts, then the rest.
inline Bytes Runs(const Durations& durations) {
    Bytes runs;
    for (uint32_t d : durations) {
        for (; d >= 255; d -= 255) runs.push_back(255);
        runs.push_back(static_cast<BYTE>(d));
    }
    return runs;
}

inline Durations Repeat(const Durations& frame, int times) {
    Durations all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

inline Durations Join(std::initializer_list<Durations> frames) {
    Durations all;
    for (const Durations& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// A 64-byte capture report: the letter, a byte the library skips, 61 run lengths.
inline Bytes CaptureReport(char letter, const Bytes& runs) {
    Bytes report(64, 0);
    report[0] = static_cast<BYTE>(letter);
    for (size_t i = 0; i < runs.size() && i < 61; ++i) report[2 + i] = runs[i];
    return report;
}

}  // namespace irtest

