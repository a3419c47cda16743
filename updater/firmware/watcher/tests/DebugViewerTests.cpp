/*
 * Plays the debug viewer with a message-only window and checks the traces that reach it. The
 * window belongs to the test's own thread, so a sent message runs ViewerProc directly and the text
 * is in g_viewerTexts when the tracing call returns, without a message loop. A DebugViewer must
 * therefore exist before the code that traces runs.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <string>
#include <vector>

#include "watcher/DebugOut.h"
#include "watcher/DeviceChangeCodes.h"

// The traces reach whichever window of the viewer's class and title the Wine server
// finds first, so these tests run where no other test's process can hold one or send
// to theirs (see CMakeLists.txt).

namespace {

// Interface 1 is the one the HID classifier expects for product 0x2C80; with mi_00 the code would
// be 0.
const wchar_t kController[] = L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

std::vector<std::wstring> g_viewerTexts;

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The data is valid only while the message is handled, so the text is copied into the
        // vector.
        const auto* text = static_cast<const wchar_t*>(copy->lpData);
        const size_t units = copy->cbData / sizeof(wchar_t);
        // The text arrives with its terminator.
        if (copy->dwData == kDebugTextTag && units > 0 && text[units - 1] == L'\0')
            g_viewerTexts.emplace_back(text);
        else
            g_viewerTexts.emplace_back(L"<malformed>");
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class DebugViewer {
public:
    DebugViewer() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ViewerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kDebugViewerClass;
        // The class stays registered after the first viewer is gone. A later registration fails,
        // and the window is then created from the existing class.
        RegisterClassW(&wc);
        m_window = CreateWindowW(kDebugViewerClass, kDebugViewerTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
        // Each viewer starts with an empty list, so a test's counts do not include earlier texts.
        g_viewerTexts.clear();
    }
    ~DebugViewer() { DestroyWindow(m_window); }
    HWND Window() const { return m_window; }

private:
    HWND m_window = nullptr;
};

std::vector<BYTE> Broadcast(const GUID& interfaceClass, const std::wstring& path) {
    // The structure already holds one character of the name, which leaves room for the terminator
    // after path.size() more.
    std::vector<BYTE> bytes(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + path.size() * sizeof(wchar_t));
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    b->dbcc_size = static_cast<DWORD>(bytes.size());
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = interfaceClass;
    wcscpy(b->dbcc_name, path.c_str());
    return bytes;
}

TEST(DeviceChangeNotification, TracesToTheViewerAndGivesTheCode) {
    DebugViewer viewer;
    ASSERT_TRUE(viewer.Window());
    std::vector<BYTE> arrival = Broadcast(kFwHidInterfaceClass, kController);
    EXPECT_EQ(ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(arrival.data())), 100);
    std::vector<BYTE> audio = Broadcast(kFwAudioInterfaceClass, L"\\\\?\\usb#vid_1852&pid_7022&mi_01#5#{x}");
    EXPECT_EQ(ParseDeviceChangeNotification(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(audio.data())), 301);
    // Neither an arrival nor a removal, and without data: it gives 0 but still sends the third
    // text checked below.
    EXPECT_EQ(ParseDeviceChangeNotification(DBT_DEVNODES_CHANGED, 0), 0);

    ASSERT_EQ(g_viewerTexts.size(), 3u);
    EXPECT_EQ(g_viewerTexts[0], L">>>>>>>>>[HID] VID(0x2F66) PID(0x2C80) MI(1) ARRIVAL\n");
    EXPECT_EQ(g_viewerTexts[1], L">>>>>>>>>[USB AUDIO] VID(0x1852) PID(0x7022) MI(1) REMOVAL\n");
    EXPECT_EQ(g_viewerTexts[2], L"FALSE... ParseDeviceChangeNotification.. return DNHKELVO_IGNORE_IT\n");
}

TEST(DebugOutput, CutsLongTextsAndSendsNothingWithoutAViewer) {
    g_viewerTexts.clear();
    // No viewer window exists yet, so the text is dropped before anything is sent.
    DebugOut(L"nobody listens");
    EXPECT_TRUE(g_viewerTexts.empty());

    DebugViewer viewer;
    const std::wstring longText(5000, L'x');
    DebugOutF(L"%s!", longText.c_str());
    ASSERT_EQ(g_viewerTexts.size(), 1u);
    // 5001 characters are formatted and 2047 arrive, so the closing "!" is cut off too.
    EXPECT_EQ(g_viewerTexts[0], std::wstring(kDebugTextMax - 1, L'x'));
}

}  // namespace
