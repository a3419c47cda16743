// A firmware image as the device takes it: up to 34 blocks of 1024 bytes, the unused
// part of the last block filled with 0xFF.
#pragma once

#include <windows.h>

#include <array>

#include "flash/FwReports.h"

class CFwImage {
public:
    // An existing file, not a folder, of 1 to 34,816 bytes. An empty image would make a
    // header with no packets, and a longer one would be cut off: neither can be flashed.
    static bool IsFlashableFile(const WCHAR* path);

    // Reads the whole file into the blocks. False, with no blocks, when the file cannot
    // be read whole or its length is not flashable.
    bool Load(const WCHAR* path);
    void Clear();

    int BlockCount() const { return m_layout.blockCount; }
    const FwImageLayout& Layout() const { return m_layout; }
    const BYTE* Bytes() const { return m_bytes.data(); }

private:
    std::array<BYTE, kFwMaxImageBytes> m_bytes{};
    FwImageLayout m_layout;
};
