#include "framework/model/UpdateInfo.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/files/PathConfinement.h"
#include "framework/log/TraceDispatcher.h"
#include "framework/transfer/Internet.h"
#include "framework/xml/XmlDoc.h"
#include "profile/WholeFile.h"
#include "sysutil/RegistryRead.h"

namespace {

// The content of the element name below the current parent ("" when absent), found
// wherever it stands among its siblings.
CStringA ChildText(CXmlDoc& doc, const char* name) {
    doc.ResetMainPos();
    return doc.FindElem(name) ? doc.GetData() : CStringA();
}

// A name taken from the file or the command line: an empty one would match any
// element, so it matches none.
bool FindNamed(CXmlDoc& doc, const CStringA& name) { return !name.IsEmpty() && doc.FindElem(name); }

}  // namespace

CStringA VersionInfoText(const std::vector<BYTE>& bytes) {
    CStringA text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        const int units = static_cast<int>((bytes.size() - 2) / 2);
        const CString wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), units);
        text = CStringA(wide.GetString());  // up to a first NUL, like any text
    } else if (!bytes.empty()) {
        const char* start = reinterpret_cast<const char*>(bytes.data());
        text = CStringA(start, static_cast<int>(strnlen(start, bytes.size())));
    }
    if (text.GetLength() < static_cast<int>(bytes.size() / 2) - 20) text.Empty();
    return text;
}

CUpdateInfo* CUpdateInfo::GetInstance() {
    static CUpdateInfo* instance = new CUpdateInfo(kRegistryKey);
    return instance;
}

CUpdateInfo::CUpdateInfo(LPCWSTR subKey) : m_currentVersion(ReadInstalledVersion(subKey)) {}

CStringA CUpdateInfo::ReadInstalledVersion(LPCWSTR subKey) {
    return CStringA(ReadRegistryString(subKey, L"Ver")) + CStringA(ReadRegistryString(subKey, L"Bld"));
}

CUpdateInfo::~CUpdateInfo() = default;

BOOL CUpdateInfo::IsValidVersion(const char* text) {
    if (!text) return FALSE;
    const char* dot = strchr(text, '.');
    if (!dot || dot == text || strchr(dot + 1, '.')) return FALSE;
    return atof(text) > 0 ? TRUE : FALSE;
}

bool CUpdateInfo::IsValidIssueTime(const char* text) {
    if (!text || strlen(text) != 14) return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

CStringA CUpdateInfo::LatestKeptIssueTime(const FILETIME& nowUtc) {
    constexpr ULONGLONG kOneDay = 24ull * 60 * 60 * 10000000;  // in 100-ns units
    ULARGE_INTEGER limit;
    limit.LowPart = nowUtc.dwLowDateTime;
    limit.HighPart = nowUtc.dwHighDateTime;
    limit.QuadPart += kOneDay;
    const FILETIME later = {limit.LowPart, limit.HighPart};
    SYSTEMTIME time = {};
    if (!FileTimeToSystemTime(&later, &time)) return CStringA();
    CStringA text;
    text.Format("%04u%02u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                time.wSecond);
    return text;
}

int CUpdateInfo::CompareVersion(const char* a, const char* b) {
    const double x = atof(a ? a : "");
    const double y = atof(b ? b : "");
    if (x > y) return 1;
    if (x == y) return -1;
    return 0;
}

CStringA CUpdateInfo::FindLanguageSection(CXmlDoc& doc, const CStringA& edition) const {
    CStringA section = "COMMON";
    doc.ResetMainPos();
    if (!doc.FindElem("SE")) {
        doc.ResetMainPos();
        return section;
    }
    doc.IntoElem();
    if (FindNamed(doc, edition)) {
        doc.IntoElem();
        CStringA named = FindNamed(doc, m_language) ? doc.GetData() : CStringA();
        if (named.IsEmpty()) named = ChildText(doc, "LANG_COM");
        if (!named.IsEmpty()) section = named;
        doc.OutOfElem();
    }
    doc.OutOfElem();  // back at SE: the sections follow it
    return section;
}

void CUpdateInfo::ParseItem(CXmlDoc& doc, const CStringA& section, CUpdateItem& item) const {
    if (!FindNamed(doc, section)) return;
    doc.IntoElem();
    doc.ResetMainPos();
    if (doc.FindElem("DOWNLOAD2")) {
        doc.IntoElem();
        item.m_strVersion = ChildText(doc, "VERSION");
        item.m_strUrl = ChildText(doc, "URL");
        item.m_nUpdateDownloadManager = atoi(ChildText(doc, "UPDATE_AUDNLD"));
        item.m_nUpdateCopyManager = atoi(ChildText(doc, "UPDATE_AUCOPY"));
        item.m_strSha256 = ChildText(doc, "SHA256");
        const CStringA size = ChildText(doc, "SIZE");
        item.m_nArchiveSize = size.IsEmpty() ? -1 : _atoi64(size);
        item.m_strPatchSignature = ChildText(doc, "PATCHSIG");
        doc.OutOfElem();
    } else {
        doc.ResetMainPos();
        if (doc.FindElem("INSTALLFILE")) {
            doc.IntoElem();
            item.m_strVersion = ChildText(doc, "VERSION");
            item.m_strUrl = ChildText(doc, "URL");
            item.m_nIsBeta = atoi(ChildText(doc, "ISBETA"));
            item.m_nIsInstall = 1;
            doc.OutOfElem();
        }
    }
    doc.ResetMainPos();
    if (doc.FindElem("SEQUENCE2")) {
        doc.IntoElem();
        item.m_strMinVersion = ChildText(doc, "MINVERSION");
        item.m_strChainedFile = ChildText(doc, "INFOFILE");
        doc.OutOfElem();
    }
    doc.OutOfElem();
}

int CUpdateInfo::ParseVersionInfo(const char* path, CStringA& chainedFile, bool chained) {
    std::vector<BYTE> bytes;
    ReadWholeFile(CString(path ? path : ""), kMaxFileBytes, bytes);
    return ParseVersionInfo(bytes, chainedFile, nullptr, chained);
}

bool CUpdateInfo::HasInstallationToUpdate() const {
    return m_kind != kKindSoftware || IsValidVersion(m_currentVersion);
}

int CUpdateInfo::ParseVersionInfo(const std::vector<BYTE>& bytes, CStringA& chainedFile, CStringA* issued,
                                  bool chained) {
    CXmlDoc doc;
    doc.SetDoc(VersionInfoText(bytes));
    if (!doc.FindElem("VERINFO")) return kNothingNewer;
    doc.IntoElem();
    // What the file says of itself comes first: a signed file of another kind (the
    // firmware's served for the software's) or without its issue time is refused.
    const CStringA issueTime = ChildText(doc, "ISSUED");
    if (ChildText(doc, "KIND") != m_kind || !IsValidIssueTime(issueTime)) return kNotThisKind;
    if (issued) *issued = issueTime;
    const CStringA section = FindLanguageSection(doc, m_edition);

    auto item = std::make_unique<CUpdateItem>();
    ParseItem(doc, section, *item);
    item->m_nState = kItemParsed;
    item->m_strSection = section;
    const bool newer = HasInstallationToUpdate() && IsValidVersion(item->m_strVersion) &&
                       CompareVersion(item->m_strVersion, m_currentVersion) == 1;
    // A chained file is bound to the one that named it: it must be the very step that
    // one was published on, not any other release the publisher signed.
    const CUpdateItem* namedBy = chained ? GetItem(0) : nullptr;
    const bool namedStep = !chained || (namedBy && CompareVersion(item->m_strVersion, namedBy->m_strMinVersion) == -1);

    if (item->m_nIsInstall) {
        if (!newer) return kNothingNewer;
        if (!namedStep) return kChainBroken;
        ClearItems();
        m_items.push_back(std::move(item));
        return kInstallPackage;
    }

    chainedFile.Empty();
    if (!newer || GetItemCount() >= kMaxItems) return kNothingNewer;
    if (!namedStep) return kChainBroken;
    // Only the update servers' own protocols: a local or UNC path would reach into
    // this machine or another one.
    if (!IsAcceptedUpdateSource(item->m_strUrl)) return kNothingNewer;
    // Each file read describes the step before the last one read: the head of the
    // list is the oldest step.
    CUpdateItem* added = item.get();
    m_items.insert(m_items.begin(), std::move(item));
    if (!IsValidVersion(added->m_strMinVersion)) return kUpToDate;
    AU_TRACE("Cur Version.. (%s)  Sequence Ver(%s)\n", m_currentVersion.GetString(),
             added->m_strMinVersion.GetString());
    if (CompareVersion(added->m_strMinVersion, m_currentVersion) != 1) return kUpToDate;
    // The step before cannot be fetched from anywhere else either: without it the
    // update cannot be applied.
    if (!IsAcceptedUpdateSource(added->m_strChainedFile)) return kNothingNewer;
    chainedFile = added->m_strChainedFile;
    return kReadChainedFile;
}

CUpdateItem* CUpdateInfo::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int CUpdateInfo::GetItemSize(int index) const {
    const CUpdateItem* item = GetItem(index);
    return item ? item->m_nSize : 0;
}

int CUpdateInfo::GetItemUnpackedSize(int index) const {
    const CUpdateItem* item = GetItem(index);
    return item ? item->m_nUnpackedSize : 0;
}

int CUpdateInfo::GetItemPatchSize(int index) const {
    const CUpdateItem* item = GetItem(index);
    return item ? item->m_nPatchSize : 0;
}

bool CUpdateInfo::ItemsGoForwardFrom(const char* installed) const {
    if (!IsValidVersion(installed)) return false;
    CStringA floor(installed);
    for (const auto& item : m_items) {
        if (!IsValidVersion(item->m_strVersion) || CompareVersion(item->m_strVersion, floor) != 1) return false;
        floor = item->m_strVersion;
    }
    return true;
}

void CUpdateInfo::AddItem(std::unique_ptr<CUpdateItem> item) {
    if (item) m_items.push_back(std::move(item));
}

void CUpdateInfo::ClearItems() { m_items.clear(); }

void CUpdateInfo::QueryItemSizes(CInternet* engine) {
    if (!engine || m_items.empty()) return;
    m_totalDownloadSize = 0;
    for (const auto& item : m_items) {
        item->m_nSize = engine->GetRemoteFileSize(item->m_strUrl);
        // An unknown size (-1) adds nothing, and the total stops at the largest int.
        if (item->m_nSize > 0)
            m_totalDownloadSize = item->m_nSize > INT_MAX - m_totalDownloadSize ? INT_MAX
                                                                                 : m_totalDownloadSize + item->m_nSize;
        item->m_nState = kItemSizeKnown;
    }
}
