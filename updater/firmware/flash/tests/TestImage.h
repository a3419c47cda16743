// A firmware image that a test writes into its own folder, with a byte pattern that
// no block repeats, and what the boot loader must hold once it has taken it.
#pragma once

#include <windows.h>

#include <vector>

#include "TempFolder.h"
#include "flash/FwReports.h"

namespace fwtest {

class TestImage {
public:
    // Writes an image of `length` bytes; its path.
    CString Write(size_t length) {
        m_bytes.resize(length);
        for (size_t i = 0; i < length; ++i) m_bytes[i] = static_cast<BYTE>(i * 13 + i / kFwBlockSize);
        const CString path = m_folder / L"firmware.bin";
        CTempFolder::WriteBytes(path, m_bytes.data(), m_bytes.size());
        return path;
    }
    // The image in whole blocks, the last one filled with 0xFF.
    std::vector<BYTE> Padded() const {
        std::vector<BYTE> padded(m_bytes);
        padded.resize((m_bytes.size() + kFwBlockSize - 1) / kFwBlockSize * kFwBlockSize, 0xFF);
        return padded;
    }
    const CTempFolder& Folder() const { return m_folder; }

private:
    CTempFolder m_folder;
    std::vector<BYTE> m_bytes;
};

}  // namespace fwtest
