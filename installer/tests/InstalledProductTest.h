// The base of the tests that install the product into a program folder of their own in
// a Wine prefix of their own: whatever a test leaves behind (the manager and its main
// programs, a plugged monitor, the outside components' stand-ins, the installation) is
// taken away after it.
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "ProductSession.h"
#include "SimTouchMonitor.h"
#include "TempFolder.h"

// A program folder of the test's own beside the default one (Tapdeck-<process>-<n> in
// "C:\Program Files\OSTREL"), which the installer makes: it refuses a folder that
// exists and holds no installation, and one in a user's own folders. Removed at the
// end with whatever is left in it, and so is what a setup moved aside beside it.
class CTestProgramFolder {
public:
    CTestProgramFolder() {
        wchar_t programFiles[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
        static LONG counter = 0;
        m_path = std::wstring(programFiles) + L"\\OSTREL\\Tapdeck-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(InterlockedIncrement(&counter));
    }
    // With what a setup moved aside beside it.
    ~CTestProgramFolder() {
        CTempFolder::RemoveTree(m_path.c_str());
        product::RemoveMovedAside(m_path);
    }
    CTestProgramFolder(const CTestProgramFolder&) = delete;
    CTestProgramFolder& operator=(const CTestProgramFolder&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

class InstalledProductTest : public testing::Test {
protected:
    void TearDown() override {
        if (m_manager.IsRunning()) product::ChooseManagerExit(m_manager.Id());
        m_manager.WaitForEnd(15000);
        PumpUntil([] { return product::RunningMainPrograms().empty(); }, 15000);
        m_monitor.reset();
        touchmonitor::PublishTopology({});
        product::RemoveStandins(Folder());
        if (GetFileAttributesW((Folder() + L"\\Uninstall.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
            product::UninstallSilently(Folder());
    }

    std::wstring Folder() const { return m_folder.Path(); }

    // The outside components' stand-ins (with the display control variant of Windows 7
    // to 8.1, or without), and a user who wants no update checks.
    void PrepareMachine(bool windows7Variant = true) {
        std::vector<std::wstring> put;
        std::string error;
        ASSERT_TRUE(product::PrepareOutsideComponents(Folder(), L"Local\\PalmoraProductTestAddOn",
                                                      L"Local\\PalmoraProductTestUsbTree", &m_addOn, &put, &error,
                                                      windows7Variant))
            << error;
    }

    // A touch monitor of model 102 (800x480), plugged into the USB tree.
    void PlugTouchMonitor() {
        std::string error;
        touchmonitor::Setup kind;
        kind.touchProductId = 0x30C0;
        kind.adapterProductId = 0x4021;
        m_monitor = touchmonitor::SimTouchMonitor::Plug(kind, *m_addOn, &error);
        ASSERT_NE(nullptr, m_monitor) << error;
        touchmonitor::PublishTopology({m_monitor.get()});
    }

    // Starts the manager as the start-up entry starts it, until it runs a main program
    // on the monitor (the first of *placed).
    void StartManagerUntilAMainProgramRuns(std::vector<product::MainProgram>* placed) {
        ASSERT_TRUE(m_manager.Start(product::StartupCommand()));
        ASSERT_TRUE(PumpUntil([&] { return !(*placed = product::MainProgramsOnTheirMonitors()).empty(); }, 60000))
            << "the manager ran no main program on the monitor";
    }

    CTestProgramFolder m_folder;
    std::unique_ptr<addonapi_standin::AddOnApiStandin> m_addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> m_monitor;
    CChildProcess m_manager;
};
