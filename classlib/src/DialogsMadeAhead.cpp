#include "classlib/DialogsMadeAhead.h"

#include <algorithm>
#include <vector>

namespace {

struct TemplateAhead {
    HINSTANCE module;
    UINT templateId;
    size_t keep;
    std::vector<HWND> waiting;
};

thread_local std::vector<TemplateAhead> t_templates;

TemplateAhead* Find(HINSTANCE module, UINT templateId) {
    for (TemplateAhead& entry : t_templates)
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

}  // namespace

void KeepDialogsMadeAhead(HINSTANCE module, UINT templateId, size_t count) {
    TemplateAhead* entry = Find(module, templateId);
    if (!entry) {
        if (count == 0) return;
        t_templates.push_back({module, templateId, count, {}});
        entry = &t_templates.back();
    }
    entry->keep = count;
    while (entry->waiting.size() > count) {
        ::DestroyWindow(entry->waiting.back());
        entry->waiting.pop_back();
    }
}

bool MakeDialogAheadWhileIdle() {
    for (TemplateAhead& entry : t_templates) {
        DropGone(entry);
        if (entry.waiting.size() >= entry.keep) continue;
        HWND made = ::CreateDialogParamW(entry.module, MAKEINTRESOURCEW(entry.templateId), nullptr,
                                         &WaitingDialogProc, 0);
        // A template that cannot be made is not tried again at every idle moment.
        if (!made) {
            entry.keep = entry.waiting.size();
            return false;
        }
        entry.waiting.push_back(made);
        return true;
    }
    return false;
}

HWND TakeDialogMadeAhead(HINSTANCE module, UINT templateId, HWND owner) {
    TemplateAhead* entry = Find(module, templateId);
    if (!entry) return nullptr;
    DropGone(*entry);
    if (entry->waiting.empty()) return nullptr;
    HWND taken = entry->waiting.back();
    entry->waiting.pop_back();  // the next idle moment makes its replacement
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
