// hid.dll comes from the system folder: a hid.dll in the program's own folder, which
// a search by name finds first, is taken by neither the device link library nor the
// display control library.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

// Runs the program and gives its exit code, or -1.
int RunProgram(const std::wstring& program) {
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

TEST(HidBinding, AHidDllBesideTheProgramIsNotTaken) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    const std::wstring folder = std::wstring(temp) + L"hidbinding-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring probe = folder + L"hidbinding_probe.exe";
    const std::wstring planted = folder + L"hid.dll";
    ASSERT_TRUE(CopyFileW(BesideThisProgram(L"hidbinding_probe.exe").c_str(), probe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BesideThisProgram(L"planted_hid.dll").c_str(), planted.c_str(), FALSE));

    EXPECT_EQ(0, RunProgram(probe)) << "1: the device link library took it, 2: the display control library, 3: both";

    DeleteFileW(probe.c_str());
    DeleteFileW(planted.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
