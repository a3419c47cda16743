/*
 * Turns a touch device type into a model code, a model code into a panel size, and lists of
 * monitors into the one to use. The functions keep no state, so results depend on the arguments
 * alone. Candidates carry their monitor list index through the filtering, so the final choice
 * still points into that list.
 */
#include "selection/SelectionRules.h"

int ModelCodeOfDeviceType(int deviceType, int fallback) {
    // Codes sit one below types: type 103 gives 102, an 800x480 model. The fallback is returned
    // unchecked.
    return (deviceType >= 101 && deviceType <= 113) ? deviceType - 1 : fallback;
}

BOOL ResolutionOfModel(int modelCode, SIZE* size) {
    SIZE s = {0, 0};
    switch (modelCode) {
    case 100: case 102: case 105: case 110: s = {800, 480}; break;
    case 101: case 103: case 104: s = {480, 272}; break;
    case 106: case 107: case 108: case 109: case 111: case 112: s = {1024, 600}; break;
    default: return FALSE;
    }
    // A null size just asks whether the code is a model; on FALSE the caller's size stays
    // untouched.
    if (size) *size = s;
    return TRUE;
}

BOOL ContainsNoCase(const CStringArray& list, LPCWSTR text) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        if (list[i].CompareNoCase(text) == 0) return TRUE;
    }
    return FALSE;
}

std::vector<MonitorCandidate> KeepTouchDisplays(const std::vector<MonitorCandidate>& candidates,
                                                const CStringArray& touchDisplayNames) {
    if (touchDisplayNames.GetSize() == 0) return candidates;
    std::vector<MonitorCandidate> kept;
    for (const MonitorCandidate& c : candidates) {
        if (ContainsNoCase(touchDisplayNames, c.deviceName)) kept.push_back(c);
    }
    return kept;
}

std::vector<CString> TouchDisplaysAtOtherSizes(const std::vector<DisplayDeviceMode>& modes,
                                               const CStringArray& touchDisplayNames) {
    std::vector<CString> found;
    for (const DisplayDeviceMode& mode : modes) {
        if (!ContainsNoCase(touchDisplayNames, mode.deviceName) || mode.width == 0 || mode.height == 0) continue;
        bool aModelsSize = false;
        // These bounds must follow the switch in ResolutionOfModel: a model added only there would
        // have its displays reported here. 1024x600 stops at model 106, while 1920x1080 matches
        // none and is listed.
        for (int model = 100; model <= 112 && !aModelsSize; ++model) {
            SIZE size = {};
            aModelsSize = ResolutionOfModel(model, &size) && static_cast<DWORD>(size.cx) == mode.width &&
                          static_cast<DWORD>(size.cy) == mode.height;
        }
        if (!aModelsSize) found.push_back(mode.deviceName);
    }
    return found;
}

int FirstFreeCandidate(const std::vector<MonitorCandidate>& candidates, const CStringArray& monitorsInUse) {
    for (const MonitorCandidate& c : candidates) {
        bool taken = false;
        for (INT_PTR i = 0; i < monitorsInUse.GetSize() && !taken; ++i) taken = (monitorsInUse[i] == c.deviceName);
        // Returns the stored index, not the position in the vector, which differs once candidates
        // were filtered out.
        if (!taken) return c.index;
    }
    return -1;
}

int ChooseTvScreen(const std::vector<RECT>& candidates, const RECT& stored) {
    int largest = -1;
    LONGLONG largestArea = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const RECT& r = candidates[i];
        // An exact match wins at once, even over a larger screen seen earlier.
        if (::EqualRect(&r, &stored)) return static_cast<int>(i);
        // Widened before multiplying, so the product can't overflow 32 bits.
        const LONGLONG area = static_cast<LONGLONG>(r.right - r.left) * (r.bottom - r.top);
        // Strictly greater keeps the first of equal areas; starting at -1 lets even an empty
        // rectangle be chosen.
        if (area > largestArea) {
            largestArea = area;
            largest = static_cast<int>(i);
        }
    }
    return largest;
}
