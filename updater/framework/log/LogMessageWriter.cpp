/*
 * Appends trace texts to a file, opening and closing it for each text, so no handle stays open
 * between calls. Both write forms turn their text into ANSI and meet in Append, which adds the
 * indent. Without a path, or with a null text, no file is opened.
 */
#include "framework/log/LogMessageWriter.h"

void LogMessageWriter::WriteW(const wchar_t* text) {
    if (m_path.IsEmpty() || !text) return;
    Append(CStringA(text));
}

void LogMessageWriter::WriteA(const char* text) {
    if (m_path.IsEmpty() || !text) return;
    Append(CStringA(text));
}

void LogMessageWriter::Append(const CStringA& text) {
    // Other programs may read or append to the log while it is open here.
    HANDLE file = CreateFileW(m_path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    CStringA line;
    // The indent goes before the text once, not before each line in it: level 2 gives four blanks.
    if (m_indent > 0) line = CStringA(' ', 2 * m_indent);
    line += text;
    DWORD written = 0;
    if (!line.IsEmpty()) WriteFile(file, line.GetString(), static_cast<DWORD>(line.GetLength()), &written, nullptr);
    CloseHandle(file);
}

void LogMessageWriter::Clear() {
    if (m_path.IsEmpty()) return;
    // CREATE_ALWAYS empties an existing file and creates a missing one.
    HANDLE file = CreateFileW(m_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}
