// CCopyManagerDlg: the dialog of the copy manager QvAUCpyMng, which applies an update
// that the download manager prepared, with administrator rights. It is the download
// manager's update dialog with another start (the prepared folder and its local
// update list instead of a version check), another run (installation only; Start is
// never enabled) and another finish (the download manager's wait is released).
#pragma once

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
    // unreadable. Not available in this build: false.
    virtual bool ReadLocalUpdateList(const CString& /*path*/) { return false; }
    // The list's file name ("AU_PatchInfofile", HKEY_LOCAL_MACHINE).
    virtual CString UpdateListName();
    // The user's flags under HKEY_CURRENT_USER "Software\OSTREL\Tapdeck".
    virtual DWORD ReadUserFlag(LPCWSTR name);
    virtual void WriteUserFlag(LPCWSTR name, DWORD value);

private:
    void FailWithoutList();
    void StartInstall();

    CString m_strListFile;
};

}  // namespace wizet
