// CXmlProfile: named sections of named keys with text values, kept in a small XML
// file (UTF-16 with a byte-order mark, tab-indented, CR LF line ends):
//
//   <?xml version="1.0" encoding="UTF-16"?>
//   <profile>
//   	<section name="GUI">
//   		<key name="Lang" value="English"/>
//   	</section>
//   </profile>
//
// Section and key names compare without regard to case. These files are the
// user's settings, so a save never truncates the file in place: the new content is
// written beside it and renamed over it, and nothing is written when the content
// would not change. A file that could not be read whole is copied to a backup before
// the first save replaces it.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "profile/ProfileNameIndex.h"

class CXmlProfileKey {
public:
    CString m_strName;
    CString m_strValue;
    BOOL m_bReadOnly = FALSE;
};

class CXmlProfileSection {
public:
    // The key of that name (any case), or null.
    CXmlProfileKey* FindKey(LPCWSTR name) const;
    size_t GetKeyCount() const { return m_keys.size(); }
    const CXmlProfileKey& GetKey(size_t index) const { return *m_keys[index]; }

    CString m_strName;
    BOOL m_bReadOnly = FALSE;

private:
    friend class CXmlProfile;
    // Appends the key unless one of its name is there already (that one stays).
    bool AddKey(std::unique_ptr<CXmlProfileKey> key);
    void RemoveKey(LPCWSTR name);

    std::vector<std::unique_ptr<CXmlProfileKey>> m_keys;  // in file order
    CProfileNameIndex<CXmlProfileKey> m_index;
};

class CXmlProfile {
public:
    // How the last Load went.
    enum LoadStatus {
        loadOk,
        loadNoFile,            // no file yet: the profile starts empty
        loadEmptyFile,         // a file of length 0 (or no text): nothing to keep
        loadUnreadable,        // could not be opened or read, or in an encoding we do not read
        loadTooLarge,          // far larger than any profile
        loadWrongRoot,         // the root element is not "profile"
        loadTruncated,         // the file ends before its root element does
        loadDuplicateSection,  // a section name repeats: loading stopped there
        loadTooDeep,           // elements nested far deeper than a profile's: refused
        loadTooManyElements,   // far more elements than a profile has: refused
    };

    CXmlProfile() = default;
    virtual ~CXmlProfile() = default;
    CXmlProfile(const CXmlProfile&) = delete;
    CXmlProfile& operator=(const CXmlProfile&) = delete;

    // Replaces the content with the file's; the path is kept for Save. TRUE only when
    // the whole file was read; on failure whatever could be read stays loaded.
    BOOL Load(LPCWSTR path);
    // SaveAs to the path; TRUE without writing when there is no path.
    BOOL Save();
    // Writes the profile to path. FALSE when it could not be written (the file then
    // keeps its old content and the profile stays dirty).
    BOOL SaveAs(LPCWSTR path);

    CString GetString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue) const;
    // The key's leading decimal integer; the default when section or key is null, or
    // the key is missing or empty.
    int GetInt(LPCWSTR section, LPCWSTR key, int defaultValue) const;
    // TRUE when a key was added or changed. A null key removes the section, a null
    // value the key (both return FALSE). Read-only sections and keys never change.
    BOOL WriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value);
    BOOL WriteInt(LPCWSTR section, LPCWSTR key, int value);
    // Profile/LastUsed: the 16 bytes of the stamp as 32 letters 'A'..'P'.
    BOOL WriteLastUsed(const SYSTEMTIME& stamp);

    // The whole file content SaveAs writes: byte-order mark and UTF-16 text.
    std::vector<BYTE> Serialize() const;

    const CString& GetPath() const { return m_strPath; }
    void SetPath(LPCWSTR path) { m_strPath = path; }
    BOOL IsDirty() const { return m_bDirty; }
    LoadStatus GetLoadStatus() const { return m_loadStatus; }
    // Where the damaged file was copied before it was replaced; empty when no copy was made.
    const CString& GetBackupPath() const { return m_strBackupPath; }

    size_t GetSectionCount() const { return m_sections.size(); }
    const CXmlProfileSection& GetSection(size_t index) const { return *m_sections[index]; }
    // The section of that name (any case), or null; an empty name finds nothing.
    CXmlProfileSection* FindSection(LPCWSTR name) const;

private:
    void Clear();
    LoadStatus ReadSections(const class CXmlElement& root);
    BOOL BackUpDamagedFile(LPCWSTR path);
    CXmlProfileSection* AddSection(LPCWSTR name);
    void RemoveSection(CXmlProfileSection* section);

    std::vector<std::unique_ptr<CXmlProfileSection>> m_sections;  // in file order
    CProfileNameIndex<CXmlProfileSection> m_sectionIndex;
    CString m_strPath;
    BOOL m_bDirty = FALSE;
    LoadStatus m_loadStatus = loadNoFile;
    // The file at m_strDamagedPath was not read whole: keep a copy before replacing it.
    CString m_strDamagedPath;
    CString m_strBackupPath;
};

// The 32-letter form of a stamp that WriteLastUsed stores.
CString EncodeLastUsedStamp(const SYSTEMTIME& stamp);
