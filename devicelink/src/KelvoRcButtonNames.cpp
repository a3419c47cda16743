#include "KelvoRcButtonNames.h"

#include <cstring>

#include "profile/WholeFile.h"

namespace {

const BYTE kEndMark = 7;
// Far beyond any remote's button set; a larger file is not a button-name file.
const size_t kLargestFile = 16u << 20;
const int kMaxNameChars = CKelvoRC::kNameChars - 1;

// The order in which the stick directions claim the entries named after them.
const int kStickClaimOrder[kStickDirections] = {12, 4, 0, 8, 14, 2, 10, 6, 13, 15, 1, 3, 11, 9, 7, 5};

// The name field may lack its terminator: take at most 259 characters.
void CopyName(const BYTE* field, WCHAR* name) {
    int length = 0;
    for (; length < kMaxNameChars; ++length) {
        const WCHAR c = static_cast<WCHAR>(field[2 * length] | field[2 * length + 1] << 8);
        if (c == 0) break;
        name[length] = c;
    }
    name[length] = 0;
}

}  // namespace

const wchar_t CKelvoRC::kFileName[] = L"Kelvo_RC.dat";

bool RcPatternsMatch(const BYTE* a, const BYTE* b) {
    for (int i = 0; i < kRcRecordSize; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == kEndMark) break;
    }
    return true;
}

CKelvoRC::CKelvoRC(const CString& folder) {
    std::vector<BYTE> file;
    ReadWholeFile(folder + L"\\" + kFileName, kLargestFile, file);
    Fill(file);
    ApplyStickPatterns();
}

CKelvoRC::CKelvoRC(const std::vector<BYTE>& file) {
    Fill(file);
    ApplyStickPatterns();
}

// The file is read once, so the records counted are the records copied.
void CKelvoRC::Fill(const std::vector<BYTE>& file) {
    if (file.size() < static_cast<size_t>(kHeaderSize)) return;
    const size_t count = (file.size() - kHeaderSize) / kRecordSize;
    m_entries.resize(count);
    for (size_t n = 0; n < count; ++n) {
        const BYTE* record = file.data() + kHeaderSize + n * kRecordSize;
        CopyName(record + kNameOffset, m_entries[n].name);
        std::memcpy(m_entries[n].pattern, record + kPatternOffset, kRcRecordSize);
    }
}

void CKelvoRC::ApplyStickPatterns() {
    for (int direction : kStickClaimOrder) {
        for (Entry& entry : m_entries) {
            if (lstrcmpiW(entry.name, StickDirectionName(direction)) != 0) continue;
            std::memset(entry.pattern, 0, sizeof(entry.pattern));
            MakeStickPattern(direction, entry.pattern);
            break;
        }
    }
}

void CKelvoRC::GetName(const BYTE* pattern, WCHAR* name) const {
    if (!pattern || !name) return;
    for (const Entry& entry : m_entries) {
        if (RcPatternsMatch(entry.pattern, pattern)) {
            lstrcpynW(name, entry.name, kNameChars);
            return;
        }
    }
    lstrcpynW(name, L"Unknown RC", kNameChars);
}
