// What the end-to-end tests of the updaters share: the update servers the test
// command started (nginx and an FTP server, tools/update-servers.py), the product
// installed into the tests' own Wine prefix, the update as a publisher puts it on
// the servers (archives and version information, signed with the tests' key), and
// the real programs run and watched from outside.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/String.h"

namespace e2e {

// The servers of the test command, from their state folder beside the build's programs.
struct UpdateServers {
    int httpPort = 0;
    int ftpPort = 0;
    std::string served;      // the folder both serve (a Windows path)
    std::string accessLog;   // nginx's access log
    std::string Http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
    std::string Ftp(const std::string& path) const { return "ftp://127.0.0.1:" + std::to_string(ftpPort) + path; }
    // The file a URL path names in the served folder ("/a/b.zip").
    std::string Local(const std::string& path) const;
};
bool ReadUpdateServers(UpdateServers& servers);

// True only in the tests' own prefix (the test command sets it): the tests install a
// product there, with its registry values and files.
bool InOwnPrefix();

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
void MakeFolders(const std::string& folder);
void RemoveTree(const std::string& folder);
// The folder of this test program (and of the programs the build made).
std::string BuildFolder();

// The product, installed at a version into "C:\Program Files\Tapdeck" as its set-up
// would: the two updaters, their English language file, stand-ins that note their
// start for "Tapdeck Manager.exe" and "QvAuMng.exe", "Version.txt", and the registry
// values the updaters read.
class InstalledProduct {
public:
    static constexpr char kFolder[] = "C:\\Program Files\\Tapdeck";
    void Install(const char* version, const std::string& versionInfoUrl);
    std::string VersionFile() const { return ReadFileText(std::string(kFolder) + "\\Version.txt"); }
    std::string RegisteredVersion() const;  // "Ver" followed by "Bld"
    std::vector<std::string> Started() const;  // what the stand-ins noted
    DWORD UserFlag(const char* name) const;
    // A text value of the user's under "Software\OSTREL\Tapdeck".
    void SetUserText(const char* name, const std::string& text) const;
    // The user's folder for updates.
    static std::string UpdateFolder();
};

// One step of an update as the publisher builds it: a patch library of the build,
// made larger by padding when a test wants to watch the transfer, signed for the
// release it installs (version and its name in the archive, "Update.dll" unless
// given), zipped alone.
struct PublishedArchive {
    std::string sha256;
    long long size = 0;
    std::string patchSignature;
};
PublishedArchive PublishArchive(const std::string& localPath, const char* library, const char* version,
                                size_t padding = 0, const std::string& entryName = "");
// A version-information file of one step, and its signature beside it.
struct VersionStep {
    std::string version;
    std::string url;
    PublishedArchive archive;
    std::string minVersion;  // "" for none
    std::string infoFile;
    int updateCopyManager = 0;
    std::string issued = "20250101000000";
    std::string kind = "software";
    // The section the edition and language choose ("PRO" and "ENU" choose "SEC_ENU");
    // "COMMON" serves any.
    std::string section = "SEC_ENU";
};
std::string VersionInfoXml(const VersionStep& step);
void PublishSigned(const std::string& localPath, const std::string& content);

// A program of the installation, run as the manager starts it, watched from outside.
class RunningUpdater {
public:
    explicit RunningUpdater(const std::string& commandLine);
    ~RunningUpdater();
    bool Started() const { return m_process != nullptr; }
    // Polls every few milliseconds until done() holds or the limit passes.
    bool WaitUntil(const std::function<bool()>& done, DWORD limitMs);
    bool Ended() const { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }
    DWORD ExitCode() const;

private:
    HANDLE m_process = nullptr;
};

// The dialog window of an updater program ("QvAUDnldMng.exe", "QvAUCpyMng.exe"), null
// when none is open.
HWND UpdaterWindow(const char* program);
// The text of a control of that window (the labels carry what the dialog shows).
std::string ControlText(HWND window, int id);
// Presses a button of that window.
void Press(HWND window, int id);

}  // namespace e2e
