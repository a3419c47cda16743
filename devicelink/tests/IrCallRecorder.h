// The IR callback a test gives the library. The callback carries no context, so its
// calls (from the packet reader's or the release timer's thread) are kept here.
#pragma once

#include <windows.h>

#include <mutex>
#include <utility>
#include <vector>

using Calls = std::vector<std::pair<int, int>>;

class IrCalls {
public:
    static void CALLBACK Callback(int code, int value) {
        std::lock_guard<std::mutex> guard(Mutex());
        List().emplace_back(code, value);
    }
    static Calls Take() {
        std::lock_guard<std::mutex> guard(Mutex());
        Calls calls;
        calls.swap(List());
        return calls;
    }
    static size_t Count() {
        std::lock_guard<std::mutex> guard(Mutex());
        return List().size();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static Calls& List() {
        static Calls calls;
        return calls;
    }
};
