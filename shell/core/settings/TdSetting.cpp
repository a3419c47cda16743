/*
 * Converts brightness between device values and percent, and keeps the list of screens that can
 * take TV output. SetTvScreens builds the list, SelectTvScreen marks a record in it and
 * GetTvScreenRect looks for that mark. A rebuild starts with unmarked records, so the choice has
 * to be made again after it.
 */
#include "settings/TdSetting.h"

#include <memory>

#include "monitors/MonitorList.h"

namespace {

// Device values outside the range give percents outside 0..100, shown as given; only
// keep them within int.
int TruncateToInt(double value) {
    // Casting a double beyond int's range is undefined in C++, so both ends are caught first. The
    // cast then cuts toward zero: 2.9 gives 2, -1.5 gives -1.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

bool ContainsNoCase(const CStringArray& names, const CString& name) {
    for (const CString& candidate : names)
        if (candidate.CompareNoCase(name) == 0) return true;
    return false;
}

}  // namespace

std::vector<TvMonitorInfo> EnumerateTvMonitors() {
    CMonitorList list;
    list.Refresh();
    std::vector<TvMonitorInfo> monitors;
    for (int i = 0; i < list.GetCount(); ++i)
        monitors.push_back({CString(list.GetDeviceName(i)), list.GetMonitorRect(i), list.IsPrimary(i) != FALSE});
    return monitors;
}

CTdSetting* CTdSetting::Instance() {
    static std::unique_ptr<CTdSetting> settings;
    if (!settings) settings = std::make_unique<CTdSetting>();
    // The store stays owned here; callers must not delete the pointer.
    return settings.get();
}

void CTdSetting::SetBrightnessRange(int maximum, int minimum, int step, int value) {
    m_nBrightnessMax = maximum;
    m_nBrightnessMin = minimum;
    m_nBrightnessStep = step;
    // An empty or reversed range keeps the old percent, though the three range fields are already
    // replaced. Equal ends would divide by zero below.
    if (maximum > minimum) {
        // The subtractions run in double because the full int range would overflow int. Value 63
        // of 0..100 gives 2.52 quarters, plus 0.5 is 3.02, cut to 3: 75 %.
        const double quarters = 4.0 * (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum);
        m_nBrightnessPercent = TruncateToInt(25.0 * TruncateToInt(quarters + 0.5));
    }
}

int CTdSetting::GetBrightnessDeviceValue() const {
    const double range = static_cast<double>(m_nBrightnessMax) - m_nBrightnessMin;
    // Adding 0.5 before the cut rounds to the nearest value: 25 % of 10..20 is 12.5, plus 0.5
    // gives 13.
    return TruncateToInt(range * m_nBrightnessPercent / 100.0 + m_nBrightnessMin + 0.5);
}

void CTdSetting::SetTvScreens(const CStringArray* touchDisplayNames) {
    if (!touchDisplayNames) return;
    SetTvScreens(touchDisplayNames, EnumerateTvMonitors());
}

void CTdSetting::SetTvScreens(const CStringArray* touchDisplayNames, const std::vector<TvMonitorInfo>& monitors) {
    if (!touchDisplayNames) return;
    m_TvScreens.RemoveAll();
    for (const TvMonitorInfo& monitor : monitors) {
        CTvScreen screen;
        screen.m_strDeviceName = monitor.deviceName;
        screen.m_rect = monitor.rect;
        screen.m_bPrimary = monitor.primary ? 1 : 0;
        screen.m_bTouchMonitor = ContainsNoCase(*touchDisplayNames, monitor.deviceName) ? 1 : 0;
        m_TvScreens.AddTail(screen);
    }
}

BOOL CTdSetting::SelectTvScreen(LPCWSTR deviceName) {
    if (!deviceName) return FALSE;
    BOOL found = FALSE;
    // The walk goes on after a match, since the screens behind it may still carry an earlier
    // choice that has to be cleared.
    for (POSITION pos = m_TvScreens.GetHeadPosition(); pos;) {
        CTvScreen& screen = m_TvScreens.GetNext(pos);
        if (screen.m_bTouchMonitor) continue;
        screen.m_bChosen = screen.m_strDeviceName.CompareNoCase(deviceName) == 0 ? 1 : 0;
        if (screen.m_bChosen) found = TRUE;
    }
    return found;
}

RECT CTdSetting::GetTvScreenRect() const {
    for (POSITION pos = m_TvScreens.GetHeadPosition(); pos;) {
        const CTvScreen& screen = m_TvScreens.GetNext(pos);
        if (screen.m_bChosen) return screen.m_rect;
    }
    return RECT{};
}

int CTdSetting::CountFreeTvScreens() const {
    int count = 0;
    for (POSITION pos = m_TvScreens.GetHeadPosition(); pos;)
        if (!m_TvScreens.GetNext(pos).m_bTouchMonitor) ++count;
    return count;
}
