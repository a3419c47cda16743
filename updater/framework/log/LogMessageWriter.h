// LogMessageWriter: a trace sink that appends the texts to a file. Until it is
// given a file path every write and clear does nothing.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/log/LogMessageCallback.h"

class LogMessageWriter : public LogMessageCallback {
public:
    LogMessageWriter() = default;

    // An empty path detaches the writer from any file.
    void SetFilePath(LPCWSTR path) { m_path = path; }
    const CString& GetFilePath() const { return m_path; }

    // Each text goes to the end of the file after two blanks per indent level, in
    // the ANSI code page, with no line break added. A file that cannot be opened
    // loses the text.
    void WriteW(const wchar_t* text) override;
    void WriteA(const char* text) override;
    // Truncates the file.
    void Clear() override;

private:
    void Append(const CStringA& text);

    CString m_path;
};
