/*
 * Connects one hidden window to the display control library: Create hands the window to Init, the
 * library's messages arrive in WindowProc, and WindowProc re-posts the known ones to the owner.
 * ReadList fills m_list, and the find methods and ToggleFlip search only that list, so they find
 * nothing before the first read. The record pointers they return last until the next ReadList or
 * the destructor, which give the records back.
 */
#include "PMRVaruHelper.h"

#include "VaruDisplay.h"

namespace {

constexpr int kRotationNormal = 1;
constexpr int kRotationUpsideDown = 3;

}  // namespace

CPMRVaruHelper::CPMRVaruHelper(std::unique_ptr<IVaruApi> api, HWND owner, UINT ownerMessage)
    : m_api(std::move(api)), m_owner(owner), m_ownerMessage(ownerMessage) {}

// The order matters: the records go back while the api still exists, Uninit runs only after an
// Init, and the window goes last because the library was given its handle.
CPMRVaruHelper::~CPMRVaruHelper() {
    ReleaseList();
    if (m_initialised) m_api->Uninit();
    m_api.reset();
    DestroyWindow();
}

bool CPMRVaruHelper::Create(const std::vector<USHORT>& productIds) {
    if (!CreateMessageOnly(L"CPMRVaruHelper")) return false;
    // Still true here, since the window exists; m_initialised stays false, so the destructor skips
    // Uninit.
    if (!m_api || !m_api->CanInit() || productIds.empty()) return true;
    std::vector<DWORD> flagged;
    for (USHORT id : productIds) flagged.push_back(kProductIdFlag | id);
    m_api->Init(m_hWnd, WM_PMR_VARU_MSG, flagged.data(), static_cast<int>(flagged.size()));
    m_initialised = true;
    return true;
}

void CPMRVaruHelper::ReleaseList() {
    if (m_api) m_api->DeleteDeviceList(m_list);
    // Whatever the library did not take back is not ours to free.
    m_list.RemoveAll();
}

int CPMRVaruHelper::ReadList() {
    // The old records go back before the new ones are appended, otherwise the list would hold both
    // sets.
    ReleaseList();
    if (m_api) m_api->GetDeviceList(m_list);
    m_lastCount = static_cast<int>(m_list.GetCount());
    return m_lastCount;
}

std::vector<const PMR_VARU_DEVICE*> CPMRVaruHelper::Displays() const {
    std::vector<const PMR_VARU_DEVICE*> displays;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        // Null entries are skipped, so callers may dereference each pointer.
        if (const void* record = m_list.GetNext(pos)) displays.push_back(static_cast<const PMR_VARU_DEVICE*>(record));
    }
    return displays;
}

const PMR_VARU_DEVICE* CPMRVaruHelper::FindByAdapterText(const CString& text) const {
    for (const PMR_VARU_DEVICE* display : Displays())
        if (varudisplay::ContainsNoCase(varudisplay::DeviceString(*display), text)) return display;
    return nullptr;
}

const PMR_VARU_DEVICE* CPMRVaruHelper::FindById(int displayId) const {
    for (const PMR_VARU_DEVICE* display : Displays())
        if (display->nivoId == displayId) return display;
    return nullptr;
}

void CPMRVaruHelper::ToggleFlip(const CString& adapterText) {
    IVaruApi* api = Api();
    const PMR_VARU_DEVICE* display = FindByAdapterText(adapterText);
    if (!api || !display) return;
    const int rotation =
        api->GetRotation(display->nivoId) == kRotationNormal ? kRotationUpsideDown : kRotationNormal;
    api->SetRotation(display->nivoId, rotation);
}

LRESULT CPMRVaruHelper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PMR_VARU_MSG) return CWnd::WindowProc(message, wParam, lParam);
    // Posting returns before the owner acts, so the owner's reaction does not run inside this
    // call. Other codes are dropped.
    if (wParam == _Noti_Need_Refresh_List)
        ::PostMessageW(m_owner, m_ownerMessage, enVaruHelperListChanged, reinterpret_cast<LPARAM>(m_hWnd));
    else if (wParam == _Noti_PropChanged)
        ::PostMessageW(m_owner, m_ownerMessage, enVaruHelperRawPropChanged, lParam);
    return 0;
}
