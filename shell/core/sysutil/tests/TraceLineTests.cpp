#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StandardOutputPipe.h"
#include "sysutil/TraceLine.h"

namespace {

// Longer than any wait for a thread that runs: one that has not ended by then waits
// for the output.
const DWORD kNeverMs = 30000;

// "who: hh:mm:ss.mmm text": the text, or empty for a line of another form.
std::string TextOf(const std::string& line, const std::string& who) {
    const std::string start = who + ": ";
    const size_t time = start.size(), text = time + 13;
    if (line.compare(0, start.size(), start) != 0 || line.size() < text || line[time + 2] != ':' ||
        line[time + 5] != ':' || line[time + 8] != '.' || line[text - 1] != ' ')
        return std::string();
    return line.substr(text);
}

HANDLE StartThread(LPTHREAD_START_ROUTINE start, void* parameter) {
    return CreateThread(nullptr, 0, start, parameter, 0, nullptr);
}

// A pipe nobody reads holds no queued line up: what finds no room is counted, and
// once the pipe is read every line that found room arrives in order, the count of
// those left out where they were left out (the writer may take a line from the queue
// while the queueing goes on, so later lines may find room again), and a line written
// directly after them all.
TEST(TraceLine, QueuedLinesNeverWaitForTheOutput) {
    CStandardOutputPipe output;
    ASSERT_TRUE(output.IsOpen());
    ASSERT_TRUE(output.Fill());
    const int kLines = 200;
    {
        CQueuedTraceLines writer;
        const HANDLE queueing = StartThread(
            [](LPVOID) WINAPI -> DWORD {
                for (int i = 0; i < kLines; ++i) QueueTraceLine("queue", "line %d", i);
                return 0;
            },
            nullptr);
        ASSERT_TRUE(queueing);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(queueing, kNeverMs)) << "a queued line waited for the output";
        CloseHandle(queueing);

        output.StartReading();
        TraceLine("queue", "written directly");
        ASSERT_FALSE(output.WaitForLine("written directly", kNeverMs).empty());
    }
    int arrived = 0, leftOut = 0, last = -1;
    bool directLast = false;
    for (const std::string& line : output.Lines()) {
        const std::string text = TextOf(line, "queue");
        ASSERT_FALSE(text.empty()) << line;
        ASSERT_FALSE(directLast) << "after the line written directly: " << line;
        int number = 0, count = 0;
        if (std::sscanf(text.c_str(), "line %d", &number) == 1) {
            EXPECT_GT(number, last) << line;
            last = number;
            ++arrived;
        } else if (std::sscanf(text.c_str(), "left out %d trace lines", &count) == 1) {
            leftOut += count;
        } else {
            EXPECT_EQ("written directly", text);
            directLast = true;
        }
    }
    EXPECT_TRUE(directLast);
    EXPECT_GT(leftOut, 0) << "the full pipe took " << arrived << " lines";
    EXPECT_EQ(kLines, arrived + leftOut);
}

// Lines of several threads, queued and written directly, arrive whole, each thread's
// in its order; as many as the queue holds are never left out.
TEST(TraceLine, LinesOfSeveralThreadsArriveWholeInTheirOrder) {
    CStandardOutputPipe output;
    ASSERT_TRUE(output.IsOpen());
    output.StartReading();
    const int kThreads = 6, kQueuing = 4, kLinesEach = 8;  // the queue holds 32
    const std::string padding(300, '-');
    struct Thread {
        int index;
        const std::string* padding;
    } threads[kThreads];
    std::vector<HANDLE> handles;
    {
        CQueuedTraceLines writer;
        for (int t = 0; t < kThreads; ++t) {
            threads[t] = {t, &padding};
            handles.push_back(StartThread(
                [](LPVOID parameter) WINAPI -> DWORD {
                    const auto* thread = static_cast<const Thread*>(parameter);
                    for (int i = 0; i < kLinesEach; ++i) {
                        if (thread->index < kQueuing)
                            QueueTraceLine("mix", "thread %d line %d %s", thread->index, i, thread->padding->c_str());
                        else
                            TraceLine("mix", "thread %d line %d %s", thread->index, i, thread->padding->c_str());
                    }
                    return 0;
                },
                &threads[t]));
        }
        for (HANDLE handle : handles) {
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, kNeverMs));
            CloseHandle(handle);
        }
        ASSERT_TRUE(FlushTraceLines(kNeverMs));
    }
    std::vector<int> next(kThreads, 0);
    for (DWORD start = GetTickCount(); output.Lines().size() < kThreads * kLinesEach && GetTickCount() - start < kNeverMs;)
        Sleep(10);
    const std::vector<std::string> lines = output.Lines();
    ASSERT_EQ(static_cast<size_t>(kThreads * kLinesEach), lines.size());
    for (const std::string& line : lines) {
        int thread = -1, number = -1;
        char rest[512] = {};
        ASSERT_EQ(3, std::sscanf(TextOf(line, "mix").c_str(), "thread %d line %d %511s", &thread, &number, rest)) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_EQ(next[thread]++, number) << line;
        EXPECT_EQ(padding, rest) << line;
    }
}

}  // namespace
