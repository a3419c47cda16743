// LogMessageCallback: the base of every trace sink. A sink has an indent level and
// an id that no other sink of the process shares; the base writes nothing.
#pragma once

#include <windows.h>

class LogMessageCallback {
public:
    LogMessageCallback();
    virtual ~LogMessageCallback() = default;
    LogMessageCallback(const LogMessageCallback&) = delete;
    LogMessageCallback& operator=(const LogMessageCallback&) = delete;

    virtual void Indent() { ++m_indent; }
    virtual void Unindent() { --m_indent; }
    virtual void WriteW(const wchar_t* /*text*/) {}
    // Called with every text just before it is written.
    virtual void OnBeforeWrite(const wchar_t* /*text*/) {}
    virtual void WriteA(const char* /*text*/) {}
    // Empties the sink's output.
    virtual void Clear() {}

    int GetIndent() const { return m_indent; }
    int GetId() const { return m_id; }

protected:
    int m_indent = 0;

private:
    const int m_id;
};
