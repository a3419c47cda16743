// Benchmark of the touch road: the cost per sample of the filter chain and the
// motion tracker, and the memory of a long press.
//
//   touchpipeline_bench [samples]      (default 100000)
//
// Prints the cost per sample over touches of 200 samples (each a start, moves and
// an end after releases), then holds one touch down for 60 simulated seconds at one
// sample per millisecond and prints the records held, the bytes the program holds
// on the heap and the process's working set every 10 seconds.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "TouchPipeline.h"

// Live heap bytes of everything allocated with new in this program (Wine does
// not report private bytes, so the benchmark counts them itself).
namespace {
long long g_liveHeapBytes = 0;
constexpr size_t kHeader = 16;  // keeps the caller's block 16-byte aligned
}  // namespace

void* operator new(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    g_liveHeapBytes += static_cast<long long>(size);
    return block + kHeader;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    g_liveHeapBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

class CStepClock final : public ITickClock {
public:
    uint32_t NowMs() const override { return now; }
    uint32_t now = 0;
};

// Does what a client does with an event: copies the motion record.
class CCopyingClient final : public ITouchEventSink {
public:
    void OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) override {
        copy = *event.motion;
        ++events[code == PMRNOTI_TOUCH_START ? 0 : code == PMRNOTI_TOUCH_MOVE ? 1 : 2];
    }
    PMR_MOTION_RECORD copy{};
    long long events[3] = {};
};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

size_t WorkingSetKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize / 1024;
}

void PrintMemory(const char* when, const CTouchPipeline& pipeline) {
    std::printf("  %-14s records held %5zu, heap %6lld KB, working set %6zu KB\n", when,
                pipeline.Hardware().TrackerOf(0)->RecordCount(), g_liveHeapBytes / 1024,
                WorkingSetKb());
}

// A finger that draws a circle-ish path: moves in every direction, with jitter.
void FeedTouchSample(CTouchPipeline& pipeline, CStepClock& clock, int i) {
    clock.now += 1;
    const int x = 2048 + ((i * 37) % 1200) - 600 + (i % 3);
    const int y = 2048 + ((i * 53) % 900) - 450 - (i % 2);
    pipeline.FeedSample(0, x, y, 90 + i % 7, 1);
}

void RunCostPerSample(long long samples) {
    CStepClock clock;
    CCopyingClient client;
    CTouchPipeline pipeline(clock);
    pipeline.SetEventSink(&client);
    pipeline.StartHandling({{0, 0xF000, 1}});

    const int perTouch = 200;
    long long releases = 0;
    LARGE_INTEGER start, stop;
    QueryPerformanceCounter(&start);
    for (long long i = 0; i < samples; ++i) {
        FeedTouchSample(pipeline, clock, static_cast<int>(i));
        if ((i + 1) % perTouch == 0) {
            for (int r = 0; r < 8; ++r, ++releases) pipeline.FeedRelease(0);
        }
    }
    QueryPerformanceCounter(&stop);
    const double seconds = Seconds(start, stop);
    std::printf("samples: %lld (+%lld releases), touches: %lld start, %lld move, %lld end\n",
                samples, releases, client.events[0], client.events[1], client.events[2]);
    std::printf("total: %.3f ms, per sample: %.3f us (per fed report, releases included: %.3f us)\n",
                seconds * 1e3, seconds * 1e6 / samples, seconds * 1e6 / (samples + releases));
}

void RunLongPress() {
    CStepClock clock;
    CCopyingClient client;
    CTouchPipeline pipeline(clock);
    pipeline.SetEventSink(&client);
    pipeline.StartHandling({{0, 0xF000, 1}});
    std::printf("long press of 60 s, one sample per ms:\n");
    PrintMemory("before", pipeline);
    for (int second = 1; second <= 60; ++second) {
        for (int ms = 0; ms < 1000; ++ms) {
            clock.now += 1;
            pipeline.FeedSample(0, 1000 + ms % 5, 1000 + ms % 3, 90, 1);
        }
        if (second % 10 == 0) {
            char when[16];
            std::snprintf(when, sizeof(when), "at %d s", second);
            PrintMemory(when, pipeline);
        }
    }
    for (int r = 0; r < 8; ++r) pipeline.FeedRelease(0);
    PrintMemory("after the end", pipeline);
}

}  // namespace

int main(int argc, char** argv) {
    const long long samples = argc > 1 ? std::atoll(argv[1]) : 100000;
    if (samples <= 0) {
        std::fprintf(stderr, "usage: touchpipeline_bench [samples]\n");
        return 2;
    }
    RunCostPerSample(samples);
    RunLongPress();
    return 0;
}
