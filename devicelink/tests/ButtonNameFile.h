// The button-name file as the remote-control software writes it: a 260-byte header,
// then per button 1148 bytes holding its name (UTF-16 at offset 524) and its 100-byte
// pattern (at offset 1048). The other bytes are that software's; tests fill them.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace buttonfile {

const size_t kHeader = 260, kRecord = 1148, kName = 524, kPattern = 1048, kPatternSize = 100;

struct Button {
    std::wstring name;
    std::vector<BYTE> pattern;
};

inline std::vector<BYTE> Pattern(std::initializer_list<BYTE> head) {
    std::vector<BYTE> pattern(kPatternSize, 0);
    std::copy(head.begin(), head.end(), pattern.begin());
    return pattern;
}

inline std::vector<BYTE> File(const std::vector<Button>& buttons) {
    std::vector<BYTE> file(kHeader, 0xA5);
    for (const Button& button : buttons) {
        std::vector<BYTE> record(kRecord, 0x5A);
        std::memset(record.data() + kName, 0, kPattern - kName);
        for (size_t i = 0; i < button.name.size(); ++i) {
            record[kName + 2 * i] = static_cast<BYTE>(button.name[i] & 0xFF);
            record[kName + 2 * i + 1] = static_cast<BYTE>(button.name[i] >> 8);
        }
        std::copy(button.pattern.begin(), button.pattern.end(), record.begin() + kPattern);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

}  // namespace buttonfile
