// CCopyManagerDlg: the dialog of the copy manager QvAUCpyMng, which applies an update
// that the download manager prepared, with administrator rights. It is the download
// manager's update dialog with another start (the prepared folder and its local
// update list instead of a version check), another run (installation only; Start is
// never enabled) and another finish (the download manager's wait is released).
//
// It runs elevated on what a user prepared, so it trusts nothing of it: the source
// must be that user's own update folder, held and checked in what it finally is
// (CSourceFolder); the list's paths are plain names in it; each patch library is
// copied from the held source into a folder only administrators may change, and there
// checked against the publisher's signature of its release (the product, the version
// it installs and its name) before it is loaded; a version not newer than the
// installed one is refused; and at the end only the files it opened are removed
// (never the folder with whatever else is in it).
//
// It shows no banner: an elevated program never reads or writes the user's profile
// by path (the banner's cache there could be a link into the installation folder)
// and never decodes a picture a user could have put there.
//
// A new copy of itself that an update left waiting ("_QvAUCpyMng.exe") is put in
// place at its end: this program runs with the rights to replace files of the
// installation, the manager that would otherwise do it does not.
#pragma once

#include <vector>

#include "dialog/AutoUpdateDlg.h"
#include "dialog/SourceFolder.h"

namespace wizet {

constexpr int kErrorNoUpdateList = 27;

class CCopyManagerDlg : public CKelvoAutoUpdateManagerDlg {
public:
    CCopyManagerDlg(UINT templateId = 102, CWnd* parent = nullptr);

    // The local update list of the source folder; empty until the run started.
    const CString& GetListFile() const { return m_strListFile; }

protected:
    void StartRun() override;
    void OnUpdateMessage(WPARAM code, LPARAM value) override;
    void OnTimer(UINT_PTR id) override;
    void OnFinish() override;

    // Reads the held local update list into the update model; false when it is
    // unreadable.
    virtual bool ReadLocalUpdateList();
    // The only folder taken as the source: the user's own update folder.
    virtual CStringA ExpectedSourceFolder() { return UserUpdateFolder(); }
    // The folder above it that may be reached through a link: the user's application
    // data folder (redirected, or in a profile moved elsewhere).
    virtual CStringA SourceLinkBase();
    // Where the libraries are copied before they are loaded: "<installation>\UpdateStaging",
    // a folder only administrators may change; "" without an installation folder.
    virtual CStringA StagingFolder();
    bool PatchTrustFor(PatchTrust& trust) override;
    // Copies the list's libraries into the installation's staging folder, then
    // installs them from there.
    void Install() override;
    void CleanTempFolder() override;
    // An empty strip: no cache folder, no server, nothing fetched or decoded.
    std::unique_ptr<CQVWizetBanner> MakeBanner() override;
    // The list's file name ("AU_PatchInfofile", HKEY_LOCAL_MACHINE).
    virtual CString UpdateListName();
    // The user's flags under HKEY_CURRENT_USER "Software\OSTREL\Tapdeck".
    virtual DWORD ReadUserFlag(LPCWSTR name);
    virtual void WriteUserFlag(LPCWSTR name, DWORD value);
    // Puts a waiting new copy of this program in place of the installation's.
    virtual void ReplaceOwnProgram();

    CSourceFolder m_source;

private:
    void FailWithoutList();
    void StartInstall();
    // Each item's library, checked in the source against the publisher's signature of
    // its release and then copied (no more than was checked) into the staging folder;
    // the item then names the copy. False (the error posted) when one cannot be: 32
    // (33) for a library the publisher did not sign (or when nothing can be checked),
    // 99 for one that cannot be copied.
    bool StageLibraries();

    CString m_strListFile;
    CStringA m_listName;
    CStringA m_stagingFolder;
};

}  // namespace wizet
