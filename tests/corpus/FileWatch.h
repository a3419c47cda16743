// The files a program run must not lose or damage: the program folder (the
// installation) and the product's folder in the user's application data, whose
// profiles must still load whole afterwards. A snapshot before, a comparison after.
#pragma once

#include <map>
#include <string>
#include <vector>

class CCorpusReport;

class CFileWatch {
public:
    // Takes the snapshot now.
    CFileWatch();
    // What was lost or damaged since the snapshot, one line each.
    std::vector<std::string> Compare() const;

private:
    struct Seen {
        unsigned long long size = 0;
        unsigned long long hash = 0;
        bool profileLoads = false;  // a profile that loaded whole
    };
    static std::map<std::wstring, Seen> Take(const std::wstring& folder, bool installation);

    std::wstring m_installation;
    std::wstring m_userData;
    std::map<std::wstring, Seen> m_installationFiles;
    std::map<std::wstring, Seen> m_userFiles;
};

// What a family that ran programs leaves in the report beside its rows: files of the
// installation or profiles lost or damaged, and attempts to end the Windows session.
void ReportProgramAftermath(const std::string& family, const CFileWatch& files, long sessionEndAttempts,
                            CCorpusReport* report);
