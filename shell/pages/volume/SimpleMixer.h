// CSimpleMixer: the master volume through the winmm mixer (systems before Windows
// Vista): the volume, mute and multiplexer controls of one mixer's playback and
// recording lines, with their cached values.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "classlib/String.h"

class CSimpleMixer {
public:
    enum Kind : int { kPlayback = 1, kRecording = 2 };
    enum ControlKind : int { kVolume = 1, kMute = 2, kMultiplexer = 4 };

    struct Control {
        int destination = 0;  // kPlayback or kRecording
        DWORD lineBit = 0;
        int kind = 0;
        DWORD lineId = 0;
        DWORD controlId = 0;
        CString lineName;
        LONG minimum = 0;
        LONG maximum = 0;
        DWORD value = 0;
        DWORD items = 0;
    };

    CSimpleMixer() = default;
    ~CSimpleMixer() { Close(); }
    CSimpleMixer(const CSimpleMixer&) = delete;
    CSimpleMixer& operator=(const CSimpleMixer&) = delete;

    // The names of the system's mixers, in id order.
    static std::vector<CString> ListMixerNames();
    // Opens the mixer of that name (any case; the first one without a name) with
    // change notices to the window, and reads its controls and their values.
    bool Open(LPCWSTR name, HWND callbackWindow);
    void Close();
    bool IsOpen() const { return m_hMixer != nullptr; }
    HMIXER GetHandle() const { return m_hMixer; }

    const std::vector<Control>& GetControls() const { return m_controls; }
    Control* FindControl(DWORD controlId);
    // Reads the control's value again; true when it changed.
    bool Refresh(Control* control);
    bool Write(const Control& control);

    // Level 0..100 of a volume control; 0 when unknown.
    int GetLevel(DWORD controlId);
    void SetLevel(DWORD controlId, int percent);
    int GetSwitch(DWORD controlId);
    void SetSwitch(DWORD controlId, int on);

    // Which destinations, line types and control types are kept.
    int m_nDestinationFilter = kPlayback | kRecording;
    DWORD m_dwLineFilter = 4095;
    int m_nControlFilter = kVolume | kMute | kMultiplexer;

private:
    void ReadLine(const MIXERLINEW& line, int destination, DWORD lineBit);
    // A multiplexer's item texts (their values in dwParam1), with details set up for them.
    bool ReadItemTexts(const Control& control, MIXERCONTROLDETAILS* details,
                       std::vector<MIXERCONTROLDETAILS_LISTTEXTW>* texts);
    static DWORD LineBit(DWORD componentType);

    HMIXER m_hMixer = nullptr;
    MIXERCAPSW m_caps = {};
    std::vector<Control> m_controls;
};
