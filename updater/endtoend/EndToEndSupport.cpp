/*
 * Sets up, starts and observes the updaters for the end-to-end tests, working from outside their
 * processes through files, the registry and window messages. A test reads the servers' ports and
 * folder, publishes archives with signed version information, installs the product and then runs
 * an updater, polling its window until something shows or the process ends. State passes between
 * these steps through the served folder, the product's folder and the Tapdeck registry keys, so a
 * test's own changes to the installed product have to come after Install, which wipes them. Most
 * readers return an empty or zero value when there is nothing to read, which lets tests poll for
 * things that do not exist yet.
 */
#include "EndToEndSupport.h"

#include <shlobj.h>
#include <shellapi.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestSigner.h"
#include "TestZip.h"
#include "framework/signature/UpdateSignature.h"

namespace e2e {

namespace {

// Both updaters' windows carry this title, so UpdaterWindow also has to look at the program that
// owns the window.
constexpr char kWindowTitle[] = "Auto Update Manager";

// Creates the key when it is missing. The ASSERT needs a function returning void and leaves just
// this helper when it fails, so the caller carries on.
void SetText(HKEY root, const char* subKey, const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size counts the terminating zero, which REG_SZ data is expected to include.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

void SetNumber(HKEY root, const char* subKey, const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

std::string GetText(HKEY root, const char* subKey, const char* name) {
    char buffer[512] = {};
    // One byte of the zeroed buffer is held back, so a value stored without its terminator still
    // ends in a zero.
    DWORD size = sizeof buffer - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return buffer;
}

void Copy(const std::string& from, const std::string& to) {
    EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

// Deterministic bytes that make a patch library as large as a test needs.
std::string Padding(size_t size) {
    std::string bytes(size, '\0');
    // The xorshift state must not start at zero, because shifts and exclusive-ors of zero give
    // zero for ever. The fixed seed yields the same bytes on each run, and they look random enough
    // that compression would hardly shrink them.
    unsigned x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Gives "" when the process has ended or cannot be opened, which UpdaterWindow treats as no match.
std::string ProgramPathOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return "";
    char path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL ok = QueryFullProcessImageNameA(process, 0, path, &size);
    CloseHandle(process);
    return ok ? path : "";
}

}  // namespace

// The path brings its own leading slash: with "Z:\srv" served, "/a/b.zip" becomes
// "Z:\srv\a\b.zip".
std::string UpdateServers::Local(const std::string& path) const {
    std::string local = served;
    for (char c : path) local += c == '/' ? '\\' : c;
    return local;
}

bool ReadUpdateServers(UpdateServers& servers) {
    // The test command keeps the servers' state beside the programs it built.
    const std::string folder = BuildFolder() + "\\..\\updater-e2e\\servers";
    std::istringstream lines(ReadFileText(folder + "\\servers.ini"));
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed alone, so a file with CR LF endings would otherwise
        // leave a carriage return at the end of the served path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "http_port") servers.httpPort = atoi(value.c_str());
        if (name == "ftp_port") servers.ftpPort = atoi(value.c_str());
        if (name == "served") {
            // A Unix path: Wine's drive Z: is the root of the machine's file system.
            servers.served = "Z:" + value;
            for (char& c : servers.served)
                if (c == '/') c = '\\';
        }
    }
    servers.accessLog = folder + "\\nginx-access.log";
    // A missing state file reads as empty text and a port that is not a number becomes 0, so both
    // end here as false.
    return servers.httpPort > 0 && servers.ftpPort > 0 && !servers.served.empty();
}

bool InOwnPrefix() {
    // The test command gives these tests a state of their own: their prefix and display.
    const char* state = getenv("PALMORA_STATE");
    const char kOwn[] = "/machines/updater-e2e";
    const size_t length = state ? strlen(state) : 0;
    // The length test comes first, so strcmp is never reached with a null or too short state.
    // Something must precede the suffix: "/x/machines/updater-e2e" passes, the bare
    // "/machines/updater-e2e" does not.
    return length > strlen(kOwn) && strcmp(state + length - strlen(kOwn), kOwn) == 0;
}

// Binary mode keeps archives and signed text byte for byte. A file that cannot be opened gives "",
// the same as an empty one.
std::string ReadFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFolders(const std::string& folder) { SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr); }

void RemoveTree(const std::string& folder) {
    if (!Exists(folder)) return;
    std::string from = folder;
    // The shell takes a list of paths closed by an empty one, so the text needs two zeros at its
    // end: this one and the one c_str() adds.
    from.push_back('\0');
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&operation);
}

std::string BuildFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *strrchr(path, '\\') = '\0';
    return path;
}

// Clears the product's folder, the update folder and both registry trees before filling them, so
// that one test can install again for each of its cases without inheriting the last one's state.
void InstalledProduct::Install(const char* version, const std::string& versionInfoUrl) {
    const std::string folder = kFolder;
    RemoveTree(folder);
    RemoveTree(UpdateFolder());
    MakeFolders(folder + "\\Lang");
    const std::string build = BuildFolder();
    Copy(build + "\\QvAUDnldMng.exe", folder + "\\QvAUDnldMng.exe");
    Copy(build + "\\QvAUCpyMng.exe", folder + "\\QvAUCpyMng.exe");
    Copy(build + "\\Lang\\AUM_ENG.dat", folder + "\\Lang\\AUM_ENG.dat");
    Copy(build + "\\e2e_start_recorder.exe", folder + "\\Tapdeck Manager.exe");
    Copy(build + "\\e2e_start_recorder.exe", folder + "\\QvAuMng.exe");
    WriteFileText(folder + "\\Version.txt", version);

    const char* product = "Software\\OSTREL\\Tapdeck";
    // Whole trees go, including values a test added, such as the "AU_LastIssued" that a replay
    // case sets through SetUserText. Such values must therefore be written after Install.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, product);
    RegDeleteTreeA(HKEY_CURRENT_USER, product);
    SetText(HKEY_LOCAL_MACHINE, product, "Ver", version);
    // RegisteredVersion joins "Ver" and "Bld", so an empty build makes a fresh 1.20 read back as
    // "1.20".
    SetText(HKEY_LOCAL_MACHINE, product, "Bld", "");
    SetText(HKEY_LOCAL_MACHINE, product, "AU_UrlVerInfo", versionInfoUrl);
    SetText(HKEY_LOCAL_MACHINE, product, "AU_Tempfile", "VerInfo.xml");
    SetText(HKEY_LOCAL_MACHINE, product, "AU_PatchInfofile", "LocalUpdateInfo.xml");
    SetText(HKEY_LOCAL_MACHINE, product, "AU_LangFolder", "Lang");
    SetText(HKEY_LOCAL_MACHINE, product, "AU_PublicKey", kTestPublicKey);
    const char* appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe";
    SetText(HKEY_LOCAL_MACHINE, appPaths, "", folder + "\\Tapdeck.exe");
    SetText(HKEY_LOCAL_MACHINE, appPaths, "Path", folder);
    SetNumber(HKEY_CURRENT_USER, product, "LANGAU", 101);
}

std::string InstalledProduct::RegisteredVersion() const {
    return GetText(HKEY_LOCAL_MACHINE, "Software\\OSTREL\\Tapdeck", "Ver") +
           GetText(HKEY_LOCAL_MACHINE, "Software\\OSTREL\\Tapdeck", "Bld");
}

// Lists starts since the last Install, which removes the log with the folder. Without a log the
// list is empty.
std::vector<std::string> InstalledProduct::Started() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFileText(std::string(kFolder) + "\\started.log"));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A missing value and a stored 0 both read as 0, so a test expecting 0 accepts either.
DWORD InstalledProduct::UserFlag(const char* name) const {
    DWORD value = 0, size = sizeof value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\OSTREL\\Tapdeck", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

void InstalledProduct::SetUserText(const char* name, const std::string& text) const {
    SetText(HKEY_CURRENT_USER, "Software\\OSTREL\\Tapdeck", name, text);
}

// Asks the shell on each call instead of remembering the answer, so a test that redirects the
// application-data folder sees the new place at once. The folder is not created here.
std::string InstalledProduct::UpdateFolder() {
    char appData[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::string(appData) + "\\Ostrel\\Tapdeck\\Temp";
}

PublishedArchive PublishArchive(const std::string& localPath, const char* library, const char* version,
                                size_t padding, const std::string& entryName) {
    // Padding goes behind the library's own bytes and before signing, so the signature covers it
    // too.
    const std::string bytes = ReadFileText(BuildFolder() + "\\" + library) + Padding(padding);
    // An unreadable library contributes no bytes, leaving exactly the padding's size, which fails
    // this check.
    EXPECT_GT(bytes.size(), padding) << library;
    const std::string entry = entryName.empty() ? "Update.dll" : entryName;
    PublishedArchive archive;
    archive.patchSignature = TestPatchSignature(version, entry.c_str(), bytes).GetString();
    const std::string zip = BuildTestZip({{entry, bytes}});
    MakeFolders(localPath.substr(0, localPath.rfind('\\')));
    WriteFileText(localPath, zip);
    Sha256Digest digest;
    ComputeSha256(zip.data(), zip.size(), digest);
    // The digest and size describe the zip as served, while the patch signature covers the
    // unpacked library, its version and its entry name. Changing a byte of the published zip thus
    // breaks the digest.
    archive.sha256 = HexText(digest.bytes, sizeof digest.bytes).GetString();
    archive.size = static_cast<long long>(zip.size());
    return archive;
}

std::string VersionInfoXml(const VersionStep& step) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<VERINFO><KIND>" + step.kind + "</KIND><ISSUED>" + step.issued +
                      "</ISSUED><SE><PRO><ENU>SEC_ENU</ENU></PRO></SE><" + step.section + "><DOWNLOAD2>";
    xml += "<VERSION>" + step.version + "</VERSION><URL>" + step.url + "</URL>";
    xml += "<UPDATE_AUDNLD>0</UPDATE_AUDNLD><UPDATE_AUCOPY>" + std::to_string(step.updateCopyManager) +
           "</UPDATE_AUCOPY>";
    xml += "<SHA256>" + step.archive.sha256 + "</SHA256><SIZE>" + std::to_string(step.archive.size) + "</SIZE>";
    xml += "<PATCHSIG>" + step.archive.patchSignature + "</PATCHSIG></DOWNLOAD2>";
    // Links a step to the one before it: 1.30 with a minimum of 1.28 names the information file
    // for 1.28. A step without a minimum version ends the chain.
    if (!step.minVersion.empty())
        xml += "<SEQUENCE2><MINVERSION>" + step.minVersion + "</MINVERSION><INFOFILE>" + step.infoFile +
               "</INFOFILE></SEQUENCE2>";
    return xml + "</" + step.section + "></VERINFO>\r\n";
}

void PublishSigned(const std::string& localPath, const std::string& content) {
    MakeFolders(localPath.substr(0, localPath.rfind('\\')));
    WriteFileText(localPath, content);
    // Signs the same bytes that were just written. A test that wants a bad signature has to
    // overwrite this file afterwards.
    WriteFileText(localPath + ".sig", std::string(TestSignature(content).GetString()) + "\n");
}

RunningUpdater::RunningUpdater(const std::string& commandLine) {
    // CreateProcessA takes a writable buffer, hence the copy. If the start fails, m_process stays
    // null and Started() reports it.
    std::string command = commandLine;
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, InstalledProduct::kFolder, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        m_process = started.hProcess;
    }
}

RunningUpdater::~RunningUpdater() {
    if (!m_process) return;
    // A run that did not end by itself is ended with its copy manager.
    if (!Ended()) TerminateProcess(m_process, 1);
    // The copy manager may be a process this object holds no handle to, so it is found by its
    // window. Leaving it open would let the next case's UpdaterWindow find the wrong run.
    if (HWND copier = UpdaterWindow("QvAUCpyMng.exe")) {
        DWORD id = 0;
        GetWindowThreadProcessId(copier, &id);
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }
    CloseHandle(m_process);
}

bool RunningUpdater::WaitUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // The condition is tried before the limit, so one that already holds succeeds even with a
        // limit of 0.
        if (GetTickCount() - start > limitMs) return false;
        Sleep(10);
    }
    return true;
}

// Meaningful once Ended() holds; a process still running reports STILL_ACTIVE (259).
DWORD RunningUpdater::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return code;
}

HWND UpdaterWindow(const char* program) {
    struct Search {
        const char* program;
        HWND found;
    } search = {program, nullptr};
    // A callback without captures is required here, so the search travels through the LPARAM.
    // Returning TRUE moves on to the next top-level window, FALSE stops at the first match.
    EnumWindows(
        [](HWND window, LPARAM param) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            char title[64] = {};
            GetWindowTextA(window, title, sizeof title);
            if (strcmp(title, kWindowTitle) != 0) return TRUE;
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            const std::string path = ProgramPathOf(id);
            const size_t length = strlen(s->program);
            // Compares the end of the path without regard to case; the length test keeps the
            // pointer from starting before the text.
            if (path.size() < length || _stricmp(path.c_str() + path.size() - length, s->program) != 0) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ControlText(HWND window, int id) {
    char text[256] = {};
    HWND control = GetDlgItem(window, id);
    if (control) GetWindowTextA(control, text, sizeof text);
    return text;
}

// Posts the message a real click would produce and returns without waiting for the updater to
// handle it, so callers wait for the effect with WaitUntil.
void Press(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

}  // namespace e2e
