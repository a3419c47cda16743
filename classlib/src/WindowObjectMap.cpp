/*
 * Keeps one table from window handle to library object, shared by all threads. Lookups hold the
 * lock shared and so do not block each other; remembering and forgetting hold it alone.
 */
#include "WindowObjectMap.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

// Windows are made and ended on workers too: readers share the lock.
struct WindowObjects {
    std::shared_mutex lock;
    std::unordered_map<HWND, CWnd*> objects;
};

WindowObjects& TheWindowObjects() {
    static WindowObjects* objects = new WindowObjects;  // outlives every static object's windows
    return *objects;
}

}  // namespace

void RememberWindowObject(HWND hwnd, CWnd* object) {
    WindowObjects& all = TheWindowObjects();
    std::unique_lock<std::shared_mutex> hold(all.lock);
    // A handle that is remembered again takes the new object in place of the old.
    all.objects[hwnd] = object;
}

void ForgetWindowObject(HWND hwnd, const CWnd* object) {
    WindowObjects& all = TheWindowObjects();
    std::unique_lock<std::shared_mutex> hold(all.lock);
    const auto found = all.objects.find(hwnd);
    // Erased only while the entry still names this object, so a late call cannot remove a newer
    // owner's entry.
    if (found != all.objects.end() && found->second == object) all.objects.erase(found);
}

CWnd* FindWindowObject(HWND hwnd) {
    WindowObjects& all = TheWindowObjects();
    std::shared_lock<std::shared_mutex> hold(all.lock);
    const auto found = all.objects.find(hwnd);
    return found != all.objects.end() ? found->second : nullptr;
}
