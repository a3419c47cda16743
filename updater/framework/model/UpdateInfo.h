// CUpdateInfo: what an update run knows: the installed version, the edition and
// language that choose a section of the server's version information, and the list
// of update items, oldest step first.
//
// The version-information file ("VERINFO"):
//   <VERINFO>
//     <KIND>software</KIND>           (or "firmware": which program's file it is)
//     <ISSUED>20250301120000</ISSUED> (when the publisher issued it, UTC, YYYYMMDDhhmmss)
//     <SE><edition><language>SECTION</language><LANG_COM>SECTION</LANG_COM></edition></SE>
//     <SECTION>                       ("COMMON" when SE names none)
//       <DOWNLOAD2><VERSION/><URL/><UPDATE_AUDNLD/><UPDATE_AUCOPY/>
//                  <SHA256/><SIZE/><PATCHSIG/></DOWNLOAD2>
//         or <INSTALLFILE><VERSION/><URL/><ISBETA/></INSTALLFILE>
//       <SEQUENCE2><MINVERSION/><INFOFILE/></SEQUENCE2>   (optional)
//     </SECTION>
//   </VERINFO>
// Versions compare as decimal fractions ("1.10" equals "1.1" and is older than "1.9").
// The file is signed by the publisher ("<file>.sig"), which the version check
// verifies before it is read; URL and INFOFILE must be http, https or ftp sources.
// KIND keeps the two kinds of signed file apart (the software's is never taken for
// the firmware's, nor the other way round); ISSUED lets the version check refuse a
// file older than one it accepted before (a replayed one). A file without either is
// refused.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "framework/model/UpdateItem.h"

class CInternet;
class CXmlDoc;
struct PatchTrust;

class CUpdateInfo {
public:
    static constexpr wchar_t kRegistryKey[] = L"Software\\OSTREL\\Tapdeck";
    static constexpr char kNotDefined[] = "NOTDEFINED";
    // A version-information file larger than this is not read.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    // A chain of version-information files adds at most this many items: a server
    // whose files name each other in a circle cannot keep a run going for ever.
    static constexpr int kMaxItems = 32;
    // The kinds of version information (KIND).
    static constexpr char kKindSoftware[] = "software";
    static constexpr char kKindFirmware[] = "firmware";

    // The program's model, created on first use; the installed version is read from
    // HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck" ("Ver" followed by "Bld").
    static CUpdateInfo* GetInstance();
    // The installed version from "Ver" and "Bld" under HKEY_LOCAL_MACHINE\subKey.
    explicit CUpdateInfo(LPCWSTR subKey);
    // "Ver" followed by "Bld" under HKEY_LOCAL_MACHINE\subKey, read now.
    static CStringA ReadInstalledVersion(LPCWSTR subKey = kRegistryKey);
    ~CUpdateInfo();
    CUpdateInfo(const CUpdateInfo&) = delete;
    CUpdateInfo& operator=(const CUpdateInfo&) = delete;

    // Results of ParseVersionInfo.
    enum ParseResult : int {
        kChainBroken = -2,    // a chained file that is not the step the file before it named
        kNotThisKind = -1,    // not a version information of this model's kind, or no issue time
        kNothingNewer = 0,    // nothing newer, or an unusable file
        kUpToDate = 1,        // the listed items bring the installation up to date
        kReadChainedFile = 2, // chainedFile describes the update to apply first
        kInstallPackage = 3,  // only a full installation package is newer
    };
    // Reads a downloaded version-information file (8-bit, or UTF-16 with its
    // byte-order mark), already read whole (the bytes whose signature was checked), and
    // adds what it offers to the list. issued, when given, receives its ISSUED.
    // chained: the file is the one the last file read named as its step before; it must
    // then be that step, the version the last one needs installed (its MINVERSION), or
    // the release named would be applied on a base it was not made for (kChainBroken).
    int ParseVersionInfo(const std::vector<BYTE>& bytes, CStringA& chainedFile, CStringA* issued = nullptr,
                         bool chained = false);
    // The same for a file, read whole first.
    int ParseVersionInfo(const char* path, CStringA& chainedFile, bool chained = false);
    // The section the edition and language choose ("COMMON" by default). The document
    // stands at VERINFO's children afterwards, after SE when there is one.
    CStringA FindLanguageSection(CXmlDoc& doc, const CStringA& edition) const;
    // Fills item from the section's DOWNLOAD2 (or INSTALLFILE) and SEQUENCE2.
    void ParseItem(CXmlDoc& doc, const CStringA& section, CUpdateItem& item) const;

    static BOOL IsValidVersion(const char* text);
    // An ISSUED text: exactly 14 digits (UTC, YYYYMMDDhhmmss), so that two of them
    // compare as texts.
    static bool IsValidIssueTime(const char* text);
    // The latest issue time an update may keep as the newest accepted: one day ahead of
    // the clock now (UTC), as an ISSUED text. A later time (a publisher's slip, a value
    // set by hand) is never kept: it would refuse every file issued before it.
    static CStringA LatestKeptIssueTime(const FILETIME& nowUtc);
    // 1 when a is newer, -1 when both are equal, 0 when a is older.
    static int CompareVersion(const char* a, const char* b);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0..count-1.
    CUpdateItem* GetItem(int index) const;
    int GetItemSize(int index) const;
    int GetItemUnpackedSize(int index) const;
    int GetItemPatchSize(int index) const;
    // Whether every item is a valid version newer than installed and than the item
    // before it: a list that names an older release (again) is no update. Without a
    // valid installed version there is no installation to update: false.
    bool ItemsGoForwardFrom(const char* installed) const;
    // Whether the model has an installation to bring forward: the software's installed
    // version must be a valid one (an empty "Ver" is no installation, not one older than
    // anything). A device's firmware counts whatever it reports: "0.000000" (a boot
    // loader without firmware) takes any release.
    bool HasInstallationToUpdate() const;
    // Takes an item read elsewhere (the local update list) at the end of the list.
    void AddItem(std::unique_ptr<CUpdateItem> item);
    void ClearItems();
    // Each item's remote size as the engine tells it (-1 when unknown), their sum as
    // the total download size, and the items' state "size known". Nothing without
    // items or engine.
    void QueryItemSizes(CInternet* engine);

    // --- the local update list (the download manager's hand-off to the copy manager) ---
    // Writes the items as "LocalUpdateInfo"; the short form holds only what the copy
    // manager needs (version, minimum version, patch library). Paths are stored
    // relative to the list's folder. TRUE when the file was replaced.
    BOOL SaveLocalUpdateInfo(const char* path, BOOL shortForm) const;
    // Replaces the items by the list's; 1 when it was read, 0 otherwise (empty list),
    // also when a path in it is not a plain name of a file beside the list.
    int ReadLocalUpdateInfo(const char* path);
    // The same for a list read before (bytes) from path.
    int ReadLocalUpdateInfo(const std::vector<BYTE>& bytes, const char* path);

    // --- defined with the unpacking (framework/unzip) ---
    // Examines every downloaded archive: it opens and holds exactly one entry, a
    // ".dll" whose name stays inside the folder. Sets the items' entry counts and
    // unpacked sizes and their total. (Whether an archive is the one the signed version
    // information names is checked before, by the unpack worker.)
    // entryExtension (without the dot) is what the one file must end in; null takes
    // any file (the firmware updater's archives hold one image).
    BOOL ScanArchives(const char* entryExtension = "dll");

    // --- defined with the patch libraries (framework/patch) ---
    // Measures every item's patch library (its own total size) and the total; a library
    // is loaded only when its signature holds (trust says with which key and where).
    // FALSE only without items.
    BOOL BindPatchDlls(const PatchTrust& trust);

    // The kind of version information this model reads (software by default).
    const CStringA& GetKind() const { return m_kind; }
    void SetKind(const char* kind) { m_kind = kind ? kind : ""; }
    const CStringA& GetCurrentVersion() const { return m_currentVersion; }
    void SetCurrentVersion(const char* version) { m_currentVersion = version ? version : ""; }
    const CStringA& GetEdition() const { return m_edition; }
    void SetEdition(const char* edition) { m_edition = edition ? edition : ""; }
    const CStringA& GetLanguage() const { return m_language; }
    void SetLanguage(const char* language) { m_language = language ? language : ""; }

    int GetTotalDownloadSize() const { return m_totalDownloadSize; }
    int GetTotalUnpackedSize() const { return m_totalUnpackedSize; }
    void SetTotalUnpackedSize(int size) { m_totalUnpackedSize = size; }
    int GetTotalPatchSize() const { return m_totalPatchSize; }
    void SetTotalPatchSize(int size) { m_totalPatchSize = size; }

private:
    int RefuseList();

    CStringA m_kind = kKindSoftware;
    CStringA m_currentVersion;
    CStringA m_edition = kNotDefined;
    CStringA m_language = kNotDefined;
    std::vector<std::unique_ptr<CUpdateItem>> m_items;
    int m_totalDownloadSize = 0;
    int m_totalUnpackedSize = 0;
    int m_totalPatchSize = 0;
};

// The text of a version-information file: UTF-16 (after its byte-order mark FF FE)
// converted to the ANSI code page, or the bytes as 8-bit text up to a first NUL.
// Empty when the text is implausibly short for the bytes read (such as UTF-16
// without a byte-order mark).
CStringA VersionInfoText(const std::vector<BYTE>& bytes);
