#include "classlib/DialogsMadeAhead.h"

#include <algorithm>
#include <vector>

namespace {

// The thread timer's period: the messages come only when the queue is otherwise
// empty, the period only spaces the windows out.
constexpr UINT kMakePeriodMs = 10;

struct TemplateAhead {
    HINSTANCE module;
    UINT templateId;
    size_t keep;
    std::vector<HWND> waiting;
};

struct ThreadAhead {
    std::vector<TemplateAhead> templates;
    UINT_PTR timer = 0;
};

thread_local ThreadAhead t_ahead;

TemplateAhead* Find(HINSTANCE module, UINT templateId) {
    for (TemplateAhead& entry : t_ahead.templates)
        if (entry.module == module && entry.templateId == templateId) return &entry;
    return nullptr;
}

// A window made ahead has no object: its WM_INITDIALOG is answered here and nothing
// else; the dialog manager's own handling does the rest until an object takes it.
INT_PTR CALLBACK WaitingDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Windows destroyed behind the thread's back (a test's clean-up, the end of a
// session) are dropped rather than handed out.
void DropGone(TemplateAhead& entry) {
    entry.waiting.erase(std::remove_if(entry.waiting.begin(), entry.waiting.end(),
                                       [](HWND hwnd) { return !::IsWindow(hwnd); }),
                        entry.waiting.end());
}

void StopTimer() {
    if (!t_ahead.timer) return;
    ::KillTimer(nullptr, t_ahead.timer);
    t_ahead.timer = 0;
}

// One window for the first template still short of its count; the timer stops when
// none is (or when a window cannot be made: it is not tried again at every tick).
void CALLBACK MakeOne(HWND, UINT, UINT_PTR, DWORD) {
    for (TemplateAhead& entry : t_ahead.templates) {
        DropGone(entry);
        if (entry.waiting.size() >= entry.keep) continue;
        HWND made = ::CreateDialogParamW(entry.module, MAKEINTRESOURCEW(entry.templateId), nullptr,
                                         &WaitingDialogProc, 0);
        if (!made) break;
        entry.waiting.push_back(made);
        return;
    }
    StopTimer();
}

void StartTimer() {
    if (!t_ahead.timer) t_ahead.timer = ::SetTimer(nullptr, 0, kMakePeriodMs, &MakeOne);
}

}  // namespace

void KeepDialogsMadeAhead(HINSTANCE module, UINT templateId, size_t count) {
    TemplateAhead* entry = Find(module, templateId);
    if (!entry) {
        if (count == 0) return;
        t_ahead.templates.push_back({module, templateId, count, {}});
        entry = &t_ahead.templates.back();
    }
    entry->keep = count;
    while (entry->waiting.size() > count) {
        ::DestroyWindow(entry->waiting.back());
        entry->waiting.pop_back();
    }
    if (count > 0) StartTimer();
}

HWND TakeDialogMadeAhead(HINSTANCE module, UINT templateId, HWND owner) {
    TemplateAhead* entry = Find(module, templateId);
    if (!entry) return nullptr;
    DropGone(*entry);
    if (entry->waiting.empty()) return nullptr;
    HWND taken = entry->waiting.back();
    entry->waiting.pop_back();
    StartTimer();  // the next idle moment makes its replacement
    if (owner) {
        // A top-level window's owner is what GWLP_HWNDPARENT sets.
        ::SetWindowLongPtrW(taken, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        if (::GetWindow(taken, GW_OWNER) != owner) {
            ::DestroyWindow(taken);
            return nullptr;
        }
    }
    return taken;
}

size_t CountDialogsMadeAhead(HINSTANCE module, UINT templateId) {
    TemplateAhead* entry = Find(module, templateId);
    if (!entry) return 0;
    DropGone(*entry);
    return entry->waiting.size();
}
