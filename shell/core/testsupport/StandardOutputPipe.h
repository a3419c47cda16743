// The process's standard output, while an object lives, a pipe of the test's: filled,
// it takes nothing more until the test reads it, as a pipe nobody reads; read, its
// lines are kept for the test.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CStandardOutputPipe {
public:
    CStandardOutputPipe() : m_before(GetStdHandle(STD_OUTPUT_HANDLE)) {
        if (!CreatePipe(&m_read, &m_write, nullptr, kPipeBytes)) {
            m_read = m_write = nullptr;
            return;
        }
        SetStdHandle(STD_OUTPUT_HANDLE, m_write);
    }
    // A writer still waiting for the pipe is let through before the pipe goes.
    ~CStandardOutputPipe() {
        SetStdHandle(STD_OUTPUT_HANDLE, m_before);
        if (!m_read) return;
        StartReading();
        CloseHandle(m_write);
        m_reader.join();
        CloseHandle(m_read);
    }
    CStandardOutputPipe(const CStandardOutputPipe&) = delete;
    CStandardOutputPipe& operator=(const CStandardOutputPipe&) = delete;

    bool IsOpen() const { return m_read != nullptr; }

    // Fills the pipe with empty lines: a write waits from now on until the test reads.
    bool Fill() {
        DWORD mode = PIPE_NOWAIT;
        if (!SetNamedPipeHandleState(m_write, &mode, nullptr, nullptr)) return false;
        const std::string ends(512, '\n');
        DWORD written = 0, total = 0;
        while (WriteFile(m_write, ends.data(), static_cast<DWORD>(ends.size()), &written, nullptr) && written > 0)
            total += written;
        mode = PIPE_WAIT;
        return SetNamedPipeHandleState(m_write, &mode, nullptr, nullptr) && total > 0;
    }

    // Reads the pipe from now on, on a thread of its own.
    void StartReading() {
        if (m_reader.joinable() || !m_read) return;
        m_reader = std::thread([this] {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(m_read, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_text.append(buffer, read);
            }
        });
    }

    // The whole lines read so far, without their ends; empty lines left out.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = m_text.find('\n', at)) != std::string::npos; at = end + 1)
            if (end > at) lines.push_back(m_text.substr(at, end - at));
        return lines;
    }

    // Until a line read holds the text, at most timeoutMs; the line, or empty.
    std::string WaitForLine(const std::string& text, DWORD timeoutMs) {
        for (const DWORD start = GetTickCount();; Sleep(10)) {
            for (const std::string& line : Lines())
                if (line.find(text) != std::string::npos) return line;
            if (GetTickCount() - start > timeoutMs) return std::string();
        }
    }

private:
    static constexpr DWORD kPipeBytes = 4096;

    HANDLE m_before;
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
    std::thread m_reader;
    std::mutex m_lock;
    std::string m_text;
};
