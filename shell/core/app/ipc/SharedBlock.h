// CNamedSharedBlock: a named block of shared memory on the paging file that the
// processes of one user exchange data through. Whoever comes first creates it, the
// others open it; it stays mapped read-write until the object goes.
#pragma once

#include <windows.h>

class CNamedSharedBlock {
public:
    CNamedSharedBlock() = default;
    ~CNamedSharedBlock() { Close(); }
    CNamedSharedBlock(const CNamedSharedBlock&) = delete;
    CNamedSharedBlock& operator=(const CNamedSharedBlock&) = delete;

    // Creates or opens the block "name" of size bytes and maps it; FALSE (and no
    // block) on failure. The block is open to every process of the user, elevated or
    // not, and to no one else.
    BOOL Open(LPCWSTR name, DWORD size);
    void Close();

    bool IsMapped() const { return m_pView != nullptr; }
    void* Data() const { return m_pView; }
    DWORD Size() const { return m_nSize; }
    template <typename T>
    T* As() const {
        return m_nSize >= sizeof(T) ? static_cast<T*>(m_pView) : nullptr;
    }

private:
    HANDLE m_hMapping = nullptr;
    void* m_pView = nullptr;
    DWORD m_nSize = 0;
};

// Copies the zero-terminated text of a fixed field into out, never reading past the
// field, so a writer that left no terminator cannot make us read beyond it.
template <size_t N>
void ReadFixedText(const wchar_t (&field)[N], wchar_t (&out)[N]) {
    size_t i = 0;
    for (; i + 1 < N && field[i]; ++i) out[i] = field[i];
    out[i] = 0;
}

// Writes text into a fixed field, cut to fit and zero-padded.
template <size_t N>
void WriteFixedText(wchar_t (&field)[N], LPCWSTR text) {
    size_t i = 0;
    for (; text && i + 1 < N && text[i]; ++i) field[i] = text[i];
    for (; i < N; ++i) field[i] = 0;
}
