// CFwUpdateHelper: flashes one firmware image into the active device of the device
// link library and tells its owner window how it goes, by posting (code, value) with
// the owner's message (codes in FwFlashProtocol.h).
//
// The owner calls everything on its own thread, which must pump messages (the link
// library's notifications arrive there): Start, OnPacket for every link notification
// with code 0xF8 or 0xF9 (the 8-byte packet fetched with KelvoRC_GetPacket), and
// OnDeviceChange when a device change altered the number of opened devices. The
// protocol's timers run on the multimedia-timer thread; one lock serialises them with
// the owner's calls, and is let go while a step pauses, so replies are taken meanwhile.
#pragma once

#include <windows.h>

#include "classlib/Sync.h"
#include "flash/FwFlashProtocol.h"
#include "flash/KelvoFwLink.h"
#include "mmtimer/MmTimerObj.h"

class CFwUpdateHelper : public CMmTimerObj, private IFwFlashHost {
public:
    // No code is posted while the owner or the message is 0.
    CFwUpdateHelper(HWND owner, UINT notifyMessage, const FwFlashTimings& timings = FwFlashTimings());
    ~CFwUpdateHelper() override;

    // 1 when the run started; 0, with nothing sent, when the image cannot be flashed
    // (no such file, a folder, empty, longer than 34 KB).
    int Start(const WCHAR* imagePath, WORD targetVersion);
    void OnPacket(const BYTE* reply8);
    void OnDeviceChange();
    // Ends a run quietly, e.g. when the owner gives up on it.
    void Cancel();

    // What the run has reached (FwFlashState).
    int State();

protected:
    void OnMmTimer(int id) override;

private:
    DWORD NowMs() override;
    void Pause(DWORD ms) override;
    void Notify(int code, LPARAM value) override;
    // Starts the tick when the protocol has timers and the tick is not running.
    void KeepTicking();

    HWND m_owner;
    UINT m_message;
    CKelvoFwLink m_link;
    CCriticalSection m_lock;
    CFwFlashProtocol m_protocol;
    bool m_ticking = false;  // the tick runs; changed under m_lock
};
