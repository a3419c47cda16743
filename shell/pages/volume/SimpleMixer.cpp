/*
 * Collects the volume, mute and multiplexer controls of one winmm mixer into a flat list and keeps
 * a cached value for each. Open walks the destinations and their source lines, ReadLine filters
 * and appends the controls, and Refresh then reads their values. GetLevel and GetSwitch answer
 * from the cache alone, so a change made elsewhere shows only after Refresh. The setters update
 * the cache and pass it to Write. The public filters take effect while Open builds the list, so
 * they must be set before it.
 */
#include "volume/SimpleMixer.h"

#include <cmath>

namespace {

// Other control types give 0, which shares no bit with m_nControlFilter, so ReadLine drops them.
int ControlKindOf(DWORD controlType) {
    switch (controlType) {
    case MIXERCONTROL_CONTROLTYPE_VOLUME: return CSimpleMixer::kVolume;
    case MIXERCONTROL_CONTROLTYPE_MUTE: return CSimpleMixer::kMute;
    case MIXERCONTROL_CONTROLTYPE_MUX: return CSimpleMixer::kMultiplexer;
    default: return 0;
    }
}

}  // namespace

// Gives the listed component types their bits for m_dwLineFilter; the two destinations share bit
// 1. The twelve bits add up to 4095, the filter's default, so by default each listed type passes.
// An unlisted type gets 0 and fails whatever the filter is.
DWORD CSimpleMixer::LineBit(DWORD componentType) {
    switch (componentType) {
    case MIXERLINE_COMPONENTTYPE_DST_SPEAKERS:
    case MIXERLINE_COMPONENTTYPE_DST_WAVEIN: return 1;
    case MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED: return 32;
    case MIXERLINE_COMPONENTTYPE_SRC_DIGITAL: return 256;
    case MIXERLINE_COMPONENTTYPE_SRC_LINE: return 2;
    case MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE: return 4;
    case MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER: return 1024;
    case MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC: return 8;
    case MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE: return 2048;
    case MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER: return 512;
    case MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT: return 16;
    case MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY: return 128;
    case MIXERLINE_COMPONENTTYPE_SRC_ANALOG: return 64;
    default: return 0;
    }
}

std::vector<CString> CSimpleMixer::ListMixerNames() {
    std::vector<CString> names;
    const UINT count = mixerGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        HMIXER mixer = nullptr;
        MIXERCAPSW caps = {};
        // A mixer that cannot be opened is left out, so a position in the list need not be the
        // mixer's id: if id 1 of three fails, the second name belongs to id 2.
        if (mixerOpen(&mixer, id, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) continue;
        if (mixerGetDevCapsW(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof(caps)) == MMSYSERR_NOERROR)
            names.push_back(caps.szPname);
        mixerClose(mixer);
    }
    return names;
}

bool CSimpleMixer::Open(LPCWSTR name, HWND callbackWindow) {
    Close();
    const UINT count = mixerGetNumDevs();
    // Stops at the first match. Mixers that do not match are closed again at once, so at most one
    // handle is kept.
    for (UINT id = 0; id < count && !m_hMixer; ++id) {
        HMIXER mixer = nullptr;
        if (mixerOpen(&mixer, id, reinterpret_cast<DWORD_PTR>(callbackWindow), 0,
                      MIXER_OBJECTF_MIXER | (callbackWindow ? CALLBACK_WINDOW : 0)) != MMSYSERR_NOERROR)
            continue;
        // Zeroed first: if the query fails the name stays empty and cannot equal a requested one.
        MIXERCAPSW caps = {};
        mixerGetDevCapsW(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof(caps));
        // Without a name only id 0 qualifies; if that one does not open, no other is taken.
        const bool wanted = (name && *name) ? _wcsicmp(caps.szPname, name) == 0 : id == 0;
        if (wanted) {
            m_hMixer = mixer;
            m_caps = caps;
        } else {
            mixerClose(mixer);
        }
    }
    if (!m_hMixer) return false;

    for (DWORD d = 0; d < m_caps.cDestinations; ++d) {
        MIXERLINEW destination = {sizeof(destination)};
        destination.dwDestination = d;
        if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &destination,
                              MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
            continue;
        // Destinations other than speakers and wave-in keep 0 and are skipped together with their
        // source lines.
        int kind = 0;
        if (destination.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) kind = kPlayback;
        if (destination.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) kind = kRecording;
        if (!(kind & m_nDestinationFilter)) continue;
        // The destination's own controls go in ahead of those of its sources.
        // CSystemVolumeControl::InitMixer depends on this order when it takes the first playback
        // volume.
        ReadLine(destination, kind, 1);
        for (DWORD s = 0; s < destination.cConnections; ++s) {
            MIXERLINEW source = {sizeof(source)};
            source.dwDestination = d;
            source.dwSource = s;
            if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &source, MIXER_GETLINEINFOF_SOURCE) !=
                MMSYSERR_NOERROR)
                continue;
            ReadLine(source, kind, LineBit(source.dwComponentType));
        }
    }
    // A control whose value cannot be read keeps 0.
    for (Control& control : m_controls) Refresh(&control);
    return true;
}

void CSimpleMixer::ReadLine(const MIXERLINEW& line, int destination, DWORD lineBit) {
    // A line without controls would leave an empty array to query, so it is skipped here.
    if (!(lineBit & m_dwLineFilter) || line.cControls == 0) return;
    std::vector<MIXERCONTROLW> controls(line.cControls);
    MIXERLINECONTROLSW request = {sizeof(request)};
    request.dwLineID = line.dwLineID;
    request.cControls = line.cControls;
    request.cbmxctrl = sizeof(MIXERCONTROLW);
    request.pamxctrl = controls.data();
    if (mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &request, MIXER_GETLINECONTROLSF_ALL) !=
        MMSYSERR_NOERROR)
        return;
    for (const MIXERCONTROLW& c : controls) {
        const int kind = ControlKindOf(c.dwControlType);
        if (!(kind & m_nControlFilter)) continue;
        Control record;
        record.destination = destination;
        record.lineBit = lineBit;
        record.kind = kind;
        record.lineId = line.dwLineID;
        record.controlId = c.dwControlID;
        record.lineName = line.szShortName;
        record.minimum = c.Bounds.lMinimum;
        record.maximum = c.Bounds.lMaximum;
        record.items = c.cMultipleItems;
        // Appending may move the records. It happens only during Open, so pointers from
        // FindControl hold until the next Open or Close.
        m_controls.push_back(record);
    }
}

void CSimpleMixer::Close() {
    if (m_hMixer) mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_controls.clear();
}

CSimpleMixer::Control* CSimpleMixer::FindControl(DWORD controlId) {
    for (Control& control : m_controls)
        if (control.controlId == controlId) return &control;
    return nullptr;
}

// Expects details to carry its size, control id and channel count already. It leaves
// cMultipleItems set, so the callers only exchange cbDetails and paDetails for the value call that
// follows.
bool CSimpleMixer::ReadItemTexts(const Control& control, MIXERCONTROLDETAILS* details,
                                 std::vector<MIXERCONTROLDETAILS_LISTTEXTW>* texts) {
    // At least one element, so data() points to real storage even when the control reports no
    // items.
    texts->assign(control.items ? control.items : 1, MIXERCONTROLDETAILS_LISTTEXTW{});
    details->cMultipleItems = control.items;
    details->cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTW);
    details->paDetails = texts->data();
    return mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(m_hMixer), details, MIXER_GETCONTROLDETAILSF_LISTTEXT) ==
           MMSYSERR_NOERROR;
}

// A failed read returns false and leaves the cached value alone, so false does not prove that the
// value is unchanged. Null is accepted, which lets callers pass FindControl's result straight in.
bool CSimpleMixer::Refresh(Control* control) {
    if (!m_hMixer || !control) return false;
    MIXERCONTROLDETAILS details = {sizeof(details)};
    details.dwControlID = control->controlId;
    details.cChannels = 1;
    // Starts from the cached value, which therefore survives when no multiplexer item is selected.
    DWORD value = control->value;
    if (control->kind == kMultiplexer) {
        // The selected item's value is kept.
        std::vector<MIXERCONTROLDETAILS_LISTTEXTW> texts;
        if (!ReadItemTexts(*control, &details, &texts)) return false;
        // Runs parallel to texts: flags of 0, 1, 0 select texts[1].dwParam1. If several flags are
        // set, the last one wins.
        std::vector<MIXERCONTROLDETAILS_BOOLEAN> selection(texts.size());
        details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
        details.paDetails = selection.data();
        if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details, MIXER_GETCONTROLDETAILSF_VALUE) !=
            MMSYSERR_NOERROR)
            return false;
        for (size_t i = 0; i < selection.size(); ++i)
            if (selection[i].fValue) value = texts[i].dwParam1;
    } else {
        MIXERCONTROLDETAILS_UNSIGNED single = {};
        details.cbDetails = sizeof(single);
        details.paDetails = &single;
        if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details, MIXER_GETCONTROLDETAILSF_VALUE) !=
            MMSYSERR_NOERROR)
            return false;
        value = single.dwValue;
    }
    const bool changed = value != control->value;
    control->value = value;
    return changed;
}

bool CSimpleMixer::Write(const Control& control) {
    if (!m_hMixer) return false;
    MIXERCONTROLDETAILS details = {sizeof(details)};
    details.dwControlID = control.controlId;
    // With one channel given, winmm applies the value to all channels of the control alike.
    details.cChannels = 1;
    if (control.kind == kMultiplexer) {
        std::vector<MIXERCONTROLDETAILS_LISTTEXTW> texts;
        if (!ReadItemTexts(control, &details, &texts)) return false;
        std::vector<MIXERCONTROLDETAILS_BOOLEAN> selection(texts.size());
        // Selects the items whose dwParam1 equals the cached value and clears the others, the
        // reverse of what Refresh does.
        for (size_t i = 0; i < texts.size(); ++i) selection[i].fValue = texts[i].dwParam1 == control.value;
        details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
        details.paDetails = selection.data();
        return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details, MIXER_SETCONTROLDETAILSF_VALUE) ==
               MMSYSERR_NOERROR;
    }
    MIXERCONTROLDETAILS_UNSIGNED single = {control.value};
    details.cbDetails = sizeof(single);
    details.paDetails = &single;
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details, MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
}

int CSimpleMixer::GetLevel(DWORD controlId) {
    const Control* c = FindControl(controlId);
    // The range test also prevents a division by zero below. There the operands become double
    // before the subtraction, because DWORD minus LONG would be unsigned and could wrap. For the
    // range 0..200 a value of 1 gives 0.5, which lround takes to 1.
    if (!c || c->maximum <= c->minimum) return 0;
    // Multiplied before it is divided: a level of exactly a half step stays one.
    const int level = static_cast<int>(std::lround((static_cast<double>(c->value) - c->minimum) * 100.0 /
                                                   (static_cast<double>(c->maximum) - c->minimum)));
    return level > 100 ? 100 : level;
}

void CSimpleMixer::SetLevel(DWORD controlId, int percent) {
    Control* c = FindControl(controlId);
    if (!c) return;
    // For 50 percent of 0..65535 this gives 32767.5, rounded to 32768, which GetLevel reads back
    // as 50. A percentage outside 0..100 ends at the nearer bound.
    long value = std::lround(percent * (static_cast<double>(c->maximum) - c->minimum) / 100.0 + c->minimum);
    if (value < c->minimum) value = c->minimum;
    if (value > c->maximum) value = c->maximum;
    c->value = static_cast<DWORD>(value);
    Write(*c);
}

int CSimpleMixer::GetSwitch(DWORD controlId) {
    const Control* c = FindControl(controlId);
    // An unknown control reads 0, so without a mute control the sound counts as not muted.
    return c && c->value ? 1 : 0;
}

void CSimpleMixer::SetSwitch(DWORD controlId, int on) {
    Control* c = FindControl(controlId);
    if (!c) return;
    c->value = on ? 1 : 0;
    Write(*c);
}
