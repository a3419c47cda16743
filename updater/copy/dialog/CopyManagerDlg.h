// CCopyManagerDlg: the dialog of the copy manager QvAUCpyMng, which applies an update
// that the download manager prepared, with administrator rights. It is the download
// manager's update dialog with another start (the prepared folder and its local
// update list instead of a version check), another run (installation only; Start is
// never enabled) and another finish (the download manager's wait is released).
//
// It runs elevated on what a user prepared, so it trusts nothing of it: the source
// must be that user's own update folder, the list's paths plain names in it, each
// patch library is copied into a folder only administrators may change and checked
// against the publisher's signature there before it is loaded, and at the end only
// the files it used are removed (never the folder with whatever else is in it).
#pragma once

#include <vector>

#include "dialog/AutoUpdateDlg.h"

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

    // Reads the local update list into the update model; false when it is missing or
    // unreadable.
    virtual bool ReadLocalUpdateList(const CString& path);
    // Whether a source folder is the user's own update folder (and no link elsewhere).
    virtual bool IsAcceptedSource(const CStringA& folder);
    bool PatchTrustFor(PatchTrust& trust) override;
    // The patch libraries of the list, each checked in the installation's own folder.
    void Install() override;
    void CleanTempFolder() override;
    // The list's file name ("AU_PatchInfofile", HKEY_LOCAL_MACHINE).
    virtual CString UpdateListName();
    // The user's flags under HKEY_CURRENT_USER "Software\OSTREL\Tapdeck".
    virtual DWORD ReadUserFlag(LPCWSTR name);
    virtual void WriteUserFlag(LPCWSTR name, DWORD value);

private:
    void FailWithoutList();
    void StartInstall();

    CString m_strListFile;
    // The patch libraries the list named, removed at the end with the list.
    std::vector<CStringA> m_usedFiles;
};

}  // namespace wizet
