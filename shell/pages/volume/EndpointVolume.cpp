/*
 * Binds the endpoint library's exports at run time and presents one playback endpoint as a volume
 * device. Open loads the library, obtains a handle and takes one snapshot of the endpoint records;
 * a non-negative m_handle then marks the device as open. The getters and setters look up the
 * current endpoint's record for its support flags before they call the library. The current index
 * is set separately through SetCurrentIndex, and Close leaves it as it is.
 */
#include "volume/EndpointVolume.h"

CQrvaDll::CQrvaDll() {
    if (!LoadBesideModule(L"uQRVA.dll")) return;
    bool all = Bind(Init, "QRVA_Init");
    // &= does not short-circuit, so Bind still runs for the remaining exports after one has
    // failed.
    all &= Bind(EnumPlaybackEndpointDevice, "QRVA_EnumPlaybackEndpointDevice");
    all &= Bind(GetPlaybackEndpointDevice, "QRVA_GetPlaybackEndpointDevice");
    all &= Bind(GetSupportOfEndpoint, "QRVA_GetSupportOfEndpoint");
    all &= Bind(GetDefaultPlaybackEndpointIndex, "QRVA_GetDefaultPlaybackEndpointIndex");
    all &= Bind(GetMasterVolumeLevelEndpoint, "QRVA_GetMasterVolumeLevelEndpoint");
    all &= Bind(SetMasterVolumeLevelEndpoint, "QRVA_SetMasterVolumeLevelEndpoint");
    all &= Bind(GetMuteEndpoint, "QRVA_GetMuteEndpoint");
    all &= Bind(SetMuteEndpoint, "QRVA_SetMuteEndpoint");
    all &= Bind(Uninit, "QRVA_Uninit");
    SetBound(all);
}

CEndpointVolume::CEndpointVolume() = default;

bool CEndpointVolume::Open(HWND window, const GUID& context) {
    Close();
    m_pDll = std::make_unique<CQrvaDll>();
    if (!m_pDll->IsLoaded()) {
        m_pDll.reset();
        return false;
    }
    m_handle = m_pDll->Init(-1, window, kQrvaNotifyMessage, &context, 0);
    // Handle 0 counts as valid. For a negative one Close skips Uninit and just drops the library.
    if (m_handle < 0) {
        Close();
        return false;
    }
    const int count = m_pDll->EnumPlaybackEndpointDevice(m_handle);
    if (count <= 0) {
        Close();
        return false;
    }
    for (int position = 0; position < count; ++position) {
        // Each record has its own allocation, so pointers to it stay valid until Close clears the
        // list.
        auto record = std::make_unique<QRVA_ENDPOINT>();
        *record = {};
        record->index = -1;
        m_pDll->GetPlaybackEndpointDevice(m_handle, position, record.get());
        // Forces a terminator into the last element, so the string compare in ChooseEndpoint stays
        // inside the array.
        record->id[255] = 0;
        record->name[255] = 0;
        const int support = m_pDll->GetSupportOfEndpoint(m_handle, record->index);
        // Bit 0 stands for level support and bit 1 for mute: 3 sets both flags, 2 only hasMute.
        record->hasVolume = (support & 1) ? 1 : 0;
        record->hasMute = (support & 2) ? 1 : 0;
        m_records.push_back(std::move(record));
    }
    return true;
}

void CEndpointVolume::Close() {
    // Uninit is called through m_pDll, so it has to come before the reset below. A second Close
    // finds no library and skips it.
    if (m_pDll && m_handle >= 0) m_pDll->Uninit(m_handle);
    m_handle = -1;
    m_records.clear();
    m_nCachedIndex = -1;
    m_pCached = nullptr;
    m_pDll.reset();
}

const QRVA_ENDPOINT* CEndpointVolume::GetRecordAt(int position) const {
    return position >= 0 && position < GetCount() ? m_records[static_cast<size_t>(position)].get() : nullptr;
}

const QRVA_ENDPOINT* CEndpointVolume::Find(int endpointIndex) {
    // The pointer test matters: with nothing cached m_nCachedIndex is -1, which is also the value
    // of an unset current index.
    if (m_pCached && m_nCachedIndex == endpointIndex) return m_pCached;
    for (const auto& record : m_records) {
        if (record->index == endpointIndex) {
            m_nCachedIndex = endpointIndex;
            m_pCached = record.get();
            return m_pCached;
        }
    }
    return nullptr;
}

int CEndpointVolume::GetDefaultIndex() const {
    return IsOpen() ? m_pDll->GetDefaultPlaybackEndpointIndex(m_handle) : -1;
}

int CEndpointVolume::ChooseEndpoint(LPCWSTR name) const {
    if (name && *name) {
        for (int position = 0; position < GetCount(); ++position) {
            const QRVA_ENDPOINT* r = m_records[static_cast<size_t>(position)].get();
            if ((r->hasVolume || r->hasMute) && _wcsicmp(r->id, name) == 0) return position;
        }
    }
    return GetDefaultIndex();
}

int CEndpointVolume::GetVolume() {
    const QRVA_ENDPOINT* r = IsOpen() ? Find(m_nCurrent) : nullptr;
    if (!r || !r->hasVolume) return 0;
    return m_pDll->GetMasterVolumeLevelEndpoint(m_handle, m_nCurrent, 0);
}

void CEndpointVolume::SetVolume(int level) {
    const QRVA_ENDPOINT* r = IsOpen() ? Find(m_nCurrent) : nullptr;
    if (r && r->hasVolume) m_pDll->SetMasterVolumeLevelEndpoint(m_handle, m_nCurrent, level);
}

int CEndpointVolume::GetMute() {
    const QRVA_ENDPOINT* r = IsOpen() ? Find(m_nCurrent) : nullptr;
    if (!r || !r->hasMute) return 1;
    return m_pDll->GetMuteEndpoint(m_handle, m_nCurrent) ? 1 : 0;
}

void CEndpointVolume::SetMute(int mute) {
    const QRVA_ENDPOINT* r = IsOpen() ? Find(m_nCurrent) : nullptr;
    if (r && r->hasMute) m_pDll->SetMuteEndpoint(m_handle, m_nCurrent, mute ? 1 : 0);
}
