// A scripted host for the firmware update flow: devices, version-check answers,
// monitors, touch devices and worker ends are set by the test; every effect is
// recorded, and posted messages and timers wait until the test delivers them.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/FwUpdateFlow.h"
#include "flow/FwUpdateHost.h"
#include "strings/FwStrings.h"

// One firmware image the version check is taken to have found. The size matters only for download
// progress, so tests may leave it at 100.
struct ScriptedItem {
    CString version;
    CString image;
    LONGLONG size = 100;
};

// A message the flow has posted but not yet received back. The kind decides which handler Deliver
// calls; w and l are kept as posted, and an error uses w alone.
struct Posted {
    enum Kind { self, error, imageDone, progress } kind;
    WPARAM w;
    LPARAM l;
};

// Plays both the host and its device source; Devices() returns this same object. The scripted
// answers are read at the moment of each call, so a test can change them in the middle of a run.
class ScriptedUpdateHost : public IFwUpdateHost, public IFwDeviceSource {
public:
    // --- what the test sets ---
    std::vector<std::pair<DWORD, CString>> devices;
    int initResult = 3;
    // By default each device is up to date (2), so a test that wants an offer has to script an
    // answer of 1.
    std::function<int(const CString& key, const CString& current)> versionCheck = [](const CString&, const CString&) {
        return 2;
    };
    std::vector<ScriptedItem> items = {{L"3.020405", L"C:\\t\\fw.bin", 100}};
    CString displayText = L"Palmora_IvyW_EVALUATION";
    LONGLONG measured = 100;
    // The best monitor differs from the primary one, so by default the monitor checks pass and the
    // start page can be reached.
    int monitors = 2, primary = 0, bestMonitor = 1;
    std::vector<FwTouchDevice> touchDevices;
    bool touchCountWorks = true;
    int startHandleResult = 0, connectionRequestResult = 0;
    // One entry is used up by each poll. An empty queue means that the worker is still running.
    std::deque<FwWorkerEnd> workerEnds;
    bool flashAccepted = true, trayWorks = true, showWorks = true, windows7 = false;
    bool managerRuns = true, kelvoRuns = false;
    BYTE packet[8] = {};
    std::function<void()> onPump;
    int currentDownloadItem = 0;
    int openedCount = 1;

    // --- what the flow did ---
    std::vector<std::string> calls;
    std::vector<std::pair<CString, CString>> checks;  // (key, current version)
    std::vector<std::pair<WPARAM, LPARAM>> broadcasts;
    std::deque<Posted> posted;
    // Only the ids are kept: intervals are ignored, and setting a timer that is already set
    // changes nothing.
    std::set<UINT> timers;
    std::vector<FwPageView> pages;
    std::vector<std::pair<CString, CString>> balloons;
    std::vector<std::pair<CString, WORD>> flashes;
    CString productLabel;
    // -1 means that EndDialog has not been called.
    int ended = -1;
    int opens = 0, loads = 0, pumps = 0;

    // Compares the whole text, so "show" does not find "show restored"; to prove that the dialog
    // stayed hidden, a test has to ask for both.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
    // The page shown last. Needs at least one ShowPage before it, as back() is undefined on an
    // empty vector.
    const FwPageView& Page() const { return pages.back(); }

    // Delivers what was posted, in order, until nothing is left.
    void Deliver(CFwUpdateFlow& flow) {
        // Handlers may post more while this runs, and those messages are delivered too. The guard
        // ends the loop after 1000 messages, so a flow that keeps posting to itself cannot hang
        // the test.
        for (int guard = 0; !posted.empty() && guard < 1000; ++guard) {
            // Copied and removed before the handler runs, so that whatever the handler posts
            // cannot disturb the message in hand.
            const Posted p = posted.front();
            posted.pop_front();
            switch (p.kind) {
            case Posted::self: flow.OnFwMessage(p.w, p.l); break;
            case Posted::error: flow.OnError(static_cast<int>(p.w)); break;
            case Posted::imageDone: flow.OnImageDone(p.w, p.l); break;
            case Posted::progress: flow.OnProgress(static_cast<int>(p.w), static_cast<int>(p.l)); break;
            }
        }
    }
    // Fires a timer the flow has set.
    bool Fire(CFwUpdateFlow& flow, UINT id) {
        // Returns false without calling the flow when the timer is not set, so ASSERT_TRUE around
        // Fire also checks that the flow had set it. The timer stays set afterwards, like a
        // Windows timer, until the flow kills it.
        if (!timers.count(id)) return false;
        flow.OnTimer(id);
        return true;
    }

    // --- IFwDeviceSource ---
    int Open(HWND, UINT) override {
        ++opens;
        return initResult;
    }
    void Close() override { calls.push_back("close devices"); }
    // Follows the devices list, so clearing the list or dropping an entry is what the flow sees as
    // a device going away.
    int OpenedCount() override { return static_cast<int>(devices.size()); }
    DWORD FirmwareWord(int index) override { return devices[index].first; }
    CString DevicePath(int index) override { return devices[index].second; }

    // --- IFwUpdateHost ---
    IFwDeviceSource& Devices() override { return *this; }
    HWND Window() override { return nullptr; }
    void SetActiveDevice(const CString&) override { calls.push_back("set active"); }
    void SendBootVersionQuery() override { calls.push_back("boot query"); }
    void GetPacket(BYTE* packet8) override { memcpy(packet8, packet, 8); }
    void RefreshLink(int code) override {
        calls.push_back("refresh link " + std::to_string(code));
        // Codes from 200 on stand for a lost device. The list must not be empty then, as pop_back
        // needs an element.
        if (code >= 200) devices.pop_back();
    }
    // Does not wait at all, so a time-out of 100 rounds passes at once. onPump lets a test deliver
    // a reply in the middle of the flow's waiting loop.
    void PumpAndSleep(DWORD) override {
        ++pumps;
        if (onPump) onPump();
    }
    void Sleep(DWORD ms) override { calls.push_back("sleep " + std::to_string(ms)); }
    bool PrepareTempFolder() override { return windows7; }
    void CleanTempFolder() override { calls.push_back("clean temp"); }
    void ClearItems() override {}
    int RunVersionCheck(const CString& key, const CString&, const CString& current) override {
        // Recorded before the answer is worked out, so the checks list keeps the order in which
        // the devices were checked.
        checks.push_back({key, current});
        return versionCheck(key, current);
    }
    LONGLONG MeasureItems() override { return measured; }
    int ItemCount() override { return static_cast<int>(items.size()); }
    // An index past the end gives an empty string, as does ItemImageFile; ItemSize has no such
    // check and needs a valid index.
    CString ItemVersion(int index) override { return index < ItemCount() ? items[index].version : CString(); }
    CString ItemImageFile(int index) override { return index < ItemCount() ? items[index].image : CString(); }
    CString ProductDisplayText() override { return displayText; }
    LONGLONG ItemSize(int index) override { return items[index].size; }
    int CurrentDownloadItem() override { return currentDownloadItem; }
    void DeleteFile(const CString& path) override { calls.push_back("delete " + Narrow(path)); }
    void WaitForBanner() override { calls.push_back("banner"); }
    void RefreshMonitors() override {}
    int MonitorCount() override { return monitors; }
    int PrimaryMonitor() override { return primary; }
    int BestMonitor(const RECT&) override { return bestMonitor; }
    void LoadTouch() override { ++loads; }
    bool TouchDeviceCount(int* count) override {
        *count = static_cast<int>(touchDevices.size());
        return touchCountWorks;
    }
    bool TouchDevice(int index, FwTouchDevice* device) override {
        *device = touchDevices[index];
        return true;
    }
    int StartTouchHandling() override { return startHandleResult; }
    int RequestConnectionType(int id) override {
        calls.push_back("connection request " + std::to_string(id));
        return connectionRequestResult;
    }
    void UnloadTouch(bool stop) override { calls.push_back(stop ? "unload touch with stop" : "unload touch"); }
    void StartDownload() override { calls.push_back("start download"); }
    void StopDownload() override { calls.push_back("stop download"); }
    void StartUnpack() override { calls.push_back("start unpack"); }
    void StopUnpack() override { calls.push_back("stop unpack"); }
    FwWorkerEnd PollWorker() override {
        // The first value says whether the worker is still running. The flow can therefore poll as
        // often as it likes before a test queues an end.
        if (workerEnds.empty()) return FwWorkerEnd{true, 0, 0};
        FwWorkerEnd end = workerEnds.front();
        workerEnds.pop_front();
        return end;
    }
    // Reports which programs were running, which decides what the flow starts again after the
    // update.
    void CloseOtherPrograms(bool* manager, bool* kelvo) override {
        calls.push_back("close programs");
        *manager = managerRuns;
        *kelvo = kelvoRuns;
    }
    bool StartFlash(const CString& image, WORD target) override {
        flashes.push_back({image, target});
        return flashAccepted;
    }
    void CancelFlash() override { calls.push_back("cancel flash"); }
    void FlashPacket(const BYTE*) override { calls.push_back("flash packet"); }
    void FlashDeviceChange() override { calls.push_back("flash device change"); }
    void RestartWindows() override { calls.push_back("restart windows"); }
    void StartManager() override { calls.push_back("start manager"); }
    void StartKelvo() override { calls.push_back("start kelvo"); }
    bool WriteSkipAutoUpdate() override {
        calls.push_back("skip au");
        return true;
    }
    // The real built-in texts, so tests can compare a label with FwBuiltInText without repeating
    // its wording.
    CString Text(int id) override { return FwBuiltInText(id); }
    // Each view is kept, so a test can tell from the number of pages whether the flow redrew.
    void ShowPage(const FwPageView& view) override { pages.push_back(view); }
    void SetProductLabel(const CString& text) override { productLabel = text; }
    void Redraw() override { calls.push_back("redraw"); }
    bool AddTrayIcon() override {
        calls.push_back("add tray");
        return trayWorks;
    }
    void ShowBalloon(const CString& title, const CString& text, UINT) override { balloons.push_back({title, text}); }
    void HideToTray(bool) override { calls.push_back("hide"); }
    bool ShowDialog(bool, bool restore) override {
        calls.push_back(restore ? "show restored" : "show");
        return showWorks;
    }
    void Quit() override { calls.push_back("quit"); }
    void SetTimer(UINT id, UINT) override { timers.insert(id); }
    void KillTimer(UINT id) override { timers.erase(id); }
    // Only queued: the flow gets the message back when the test calls Deliver, never from inside
    // the posting call.
    void PostSelf(WPARAM code, LPARAM value) override { posted.push_back({Posted::self, code, value}); }
    void PostError(int code) override { posted.push_back({Posted::error, static_cast<WPARAM>(code), 0}); }
    void PostImageDone(WPARAM code, LPARAM value) override { posted.push_back({Posted::imageDone, code, value}); }
    void PostProgress(int item, int total) override { posted.push_back({Posted::progress, static_cast<WPARAM>(item), total}); }
    void Broadcast(WPARAM code, LPARAM value) override { broadcasts.push_back({code, value}); }
    void EndDialog(int result) override {
        // The first result wins; later calls cannot hide how the dialog ended.
        if (ended < 0) ended = result;
    }
    void CloseWithFade() override { calls.push_back("close with fade"); }

    // Cuts each character down to a char, which is enough for the plain ASCII paths used in the
    // tests but would garble others.
    static std::string Narrow(const CString& text) {
        std::string narrow;
        for (int i = 0; i < text.GetLength(); ++i) narrow += static_cast<char>(text[i]);
        return narrow;
    }
};
