// What the worker tests share: the update server stand-in on a fresh folder, direct
// Internet access, a temporary download folder, settings read from a test key of
// their own, and a message-only window standing for the update dialog.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InternetSettingsScope.h"
#include "TempFolder.h"
#include "TestSigner.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/transfer/Internet.h"
#include "framework/workers/UpdateWorker.h"
#include "updateserver/UpdateServerStandin.h"

inline CString WorkerTestKey() {
    CString key;
    key.Format(L"SOFTWARE\\PalmoraTests\\UpdateWorkers-%lu", GetCurrentProcessId());
    return key;
}

class WorkerRun : public ::testing::Test {
protected:
    WorkerRun() : server(std::wstring(served.Path())), tempFolder(CStringA(downloads.Path().GetString()).GetString()) {
        EXPECT_TRUE(server.Start());
        internetSettings.Direct();
        dialog = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~WorkerRun() override {
        DestroyWindow(dialog);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, WorkerTestKey());
        RegDeleteTreeW(HKEY_CURRENT_USER, WorkerTestKey());  // the issue time last accepted
    }

    // Settings as an installation gives them: the version information's address and
    // its local name, with the downloads folder as the temporary folder.
    std::unique_ptr<CAutoUpdateSettings> Settings(const std::string& url) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, WorkerTestKey(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExA(key, "AU_UrlVerInfo", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                       static_cast<DWORD>(url.size() + 1));
        const char name[] = "VerInfo.xml";
        RegSetValueExA(key, "AU_Tempfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
        RegSetValueExA(key, "AU_PublicKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(kTestPublicKey),
                       sizeof kTestPublicKey);
        RegCloseKey(key);
        auto settings = std::make_unique<CAutoUpdateSettings>(WorkerTestKey(), L"AU_UrlVerInfo", L"AU_Tempfile");
        settings->SetTempFolder(tempFolder.c_str());
        return settings;
    }

    int RunWorker(CUpdateWorker& worker) {
        worker.SetDialog(dialog);
        const int exitCode = CUpdateWorker::RunToEnd(worker, 90000);
        errorCode = worker.GetErrorCode();
        return exitCode;
    }

    std::vector<int> OverallPercents() {
        std::vector<int> percents;
        MSG msg;
        while (PeekMessageW(&msg, dialog, WM_AU_PERCENT, WM_AU_PERCENT, PM_REMOVE))
            percents.push_back(static_cast<int>(msg.lParam));
        return percents;
    }

    // A file and its signature by the tests' key beside it ("<path>.sig").
    void PutSigned(const std::string& path, const std::string& content) {
        server.PutFile(path, content);
        server.PutFile(path + ".sig", TestSignature(content).GetString());
    }

    // The GET requests the server answered, as their paths.
    std::vector<std::string> Fetched() const {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests())
            if (r.method == "GET") paths.push_back(r.path);
        return paths;
    }

    CTempFolder served, downloads;
    updserver::UpdateServer server;
    InternetSettingsScope internetSettings;
    std::string tempFolder;
    HWND dialog = nullptr;
    int errorCode = 0;
};

// A worker whose connection test answers what the test says.
template <typename Worker>
class OfflineCapable : public Worker {
public:
    using Worker::Worker;
    BOOL connected = TRUE;

protected:
    BOOL IsConnected() override { return connected; }
};
