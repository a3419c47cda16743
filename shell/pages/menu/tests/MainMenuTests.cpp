/*
 * Runs the main menu and its settings against a fake server and a settings store filled by each
 * test. The tests build an item, populate it, and then compare child ids, the selected position,
 * captions and the commands the server recorded. The server also keeps a mouse mode, so that a
 * toggle can be followed from the command to the caption and the picture. The gauge arithmetic is
 * checked on its own, without a server.
 */
#include "menu/MainMenuItems.h"

#include <gtest/gtest.h>

#include <vector>

#include "PageFakes.h"
#include "itemserver/ItemCommands.h"
#include "settings/TdSetting.h"

namespace {

// A main dialog that keeps a mouse mode.
class MenuServer : public FakeItemServer {
public:
    // Answers the query through the pointer in wParam, as MouseMode expects, and accepts only
    // modes 3 and 4. Every command still goes on to the base fake, whose list the tests read.
    int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam, bool post) override {
        if (message == WM_INT_GET_MOUSE_MODE && wParam) *reinterpret_cast<int*>(wParam) = mouseMode;
        if (message == WM_INT_SET_MOUSE_MODE && (wParam == 3 || wParam == 4)) mouseMode = static_cast<int>(wParam);
        return FakeItemServer::SendCommand(sender, message, wParam, lParam, post);
    }
    int mouseMode = 3;
};

std::vector<int> ChildIds(IPalmoItemClient* parent) {
    std::vector<int> ids;
    POSITION pos = parent->GetHeadChildPosition();
    IPalmoItemClient* child = nullptr;
    while (parent->GetNextChild(&pos, &child)) {
        ids.push_back(static_cast<CPalmoItemBarUi*>(child)->GetItemId());
        // GetNextChild hands out a reference, which has to be given back for each child.
        child->Release();
    }
    return ids;
}

// Gives the child at position n, counted from 0, or null when there are fewer. Earlier children
// are released on the way.
IPalmoItemClient* ChildAt(IPalmoItemClient* parent, int n) {
    POSITION pos = parent->GetHeadChildPosition();
    IPalmoItemClient* child = nullptr;
    for (int i = 0; i <= n; ++i) {
        if (child) child->Release();
        if (!parent->GetNextChild(&pos, &child)) return nullptr;
    }
    // The pointer returned is borrowed: it holds only while the parent keeps the child, so not
    // past a repopulation or the parent's release.
    child->Release();
    return child;
}

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        // Each string spells its own id, so an expected caption such as s26 shows which id was
        // looked up.
        for (int id = 1; id <= 38; ++id) server.strings[id] = L"s" + std::to_wstring(id);
    }
    void AddScreen(LPCWSTR name, bool touch, bool chosen, RECT r) {
        CTvScreen screen;
        screen.m_strDeviceName = name;
        screen.m_rect = r;
        screen.m_bTouchMonitor = touch;
        screen.m_bChosen = chosen;
        settings.m_TvScreens.AddTail(screen);
    }
    CPalmoItemTdSetting* Setting(int type, int itemId) {
        auto* item = new CPalmoItemTdSetting(itemId, 0, L"", -1, 0, type, &server, &settings);
        // The test holds this reference and ends it with Release.
        item->AddRef();
        return item;
    }
    MenuServer server;
    CTdSetting settings;
};

TEST_F(Menu, MainMenuHasTheTvTasksOnlyWithAFreeTvScreen) {
    settings.m_bNoFreeTvScreen = TRUE;
    auto* root = new CPalmoItemMainMenu(&server, &settings);
    root->AddRef();
    // The constructor has built the entries already; 1005 is missing because no TV screen is free.
    EXPECT_EQ((std::vector<int>{1003, 1004, 1006, 1007, 1008, 1009, 1010, 1011}), ChildIds(root));
    settings.m_bNoFreeTvScreen = FALSE;
    // The rebuild starts from an empty list: nine entries, not eight plus nine.
    EXPECT_EQ(9, root->PopulateChildren(1));
    EXPECT_EQ(1005, ChildIds(root)[2]);
    EXPECT_STREQ(L"s1", root->GetCaption());
    EXPECT_FALSE(root->IsActionEntry());
    root->Release();
}

// With one free screen there is nothing to choose, so 1102 is missing at first; brightness and
// wireless are off as well. A second free screen and the two flags bring in 1102, 1109 and 1104 at
// their places in the order.
TEST_F(Menu, SettingsListFollowsTheScreensBrightnessAndWireless) {
    AddScreen(L"\\\\.\\DISPLAY1", true, false, {0, 0, 800, 480});
    AddScreen(L"\\\\.\\DISPLAY2", false, true, {800, 0, 1824, 768});
    settings.m_bBrightnessSupported = FALSE;
    CPalmoItemTdSetting* root = Setting(kSettingRoot, 1010);
    root->PopulateChildren(1);
    EXPECT_EQ((std::vector<int>{1101, 1100, 1110, 1103, 1111, 1108, 1107}), ChildIds(root));

    AddScreen(L"\\\\.\\DISPLAY3", false, false, {1824, 0, 2848, 768});
    settings.m_bBrightnessSupported = TRUE;
    settings.m_bWirelessFeatureSupported = TRUE;
    root->PopulateChildren(1);
    EXPECT_EQ((std::vector<int>{1101, 1109, 1100, 1110, 1102, 1103, 1111, 1108, 1104, 1107}), ChildIds(root));
    root->Release();
}

TEST_F(Menu, ChoicesSelectTheCurrentValue) {
    EXPECT_EQ(0, CPalmoItemTdSetting::FocusReturnPosition(250));
    EXPECT_EQ(4, CPalmoItemTdSetting::FocusReturnPosition(1000));
    // Both sides of the step at 25, the upper ends of two ranges, and a value over 100.
    struct {
        int percent, position;
    } brightness[] = {{0, 0}, {24, 0}, {25, 1}, {74, 2}, {99, 3}, {100, 4}, {130, 4}};
    for (auto b : brightness) EXPECT_EQ(b.position, CPalmoItemTdSetting::BrightnessPosition(b.percent)) << b.percent;

    settings.m_nBrightnessPercent = 74;
    CPalmoItemTdSetting* level = Setting(kSettingBrightness, 1109);
    EXPECT_FALSE(level->IsActionEntry());
    ASSERT_EQ(5, level->PopulateChildren(1));
    // 74 percent is rounded down to the choice 50, at position 2.
    EXPECT_EQ(2, level->GetValue());
    EXPECT_STREQ(L"50", ChildAt(level, 2)->GetCaption());
    level->Release();

    AddScreen(L"\\\\.\\DISPLAY1", true, false, {0, 0, 800, 480});
    AddScreen(L"\\\\.\\DISPLAY2", false, false, {800, 0, 1824, 768});
    // Third in the list but the second free screen, hence position 1 and the name Display2.
    AddScreen(L"\\\\.\\DISPLAY3", false, true, {0, 0, 1280, 720});
    CPalmoItemTdSetting* display = Setting(kSettingDisplay, 1102);
    ASSERT_EQ(2, display->PopulateChildren(1));
    EXPECT_EQ(1, display->GetValue());
    EXPECT_STREQ(L"Display2 (1280 x 720)", ChildAt(display, 1)->GetCaption());
    // A display change frees the screen list while the choices stay open: a choice
    // still names its own screen.
    settings.m_TvScreens.RemoveAll();
    AddScreen(L"\\\\.\\DISPLAY7", false, true, {0, 0, 640, 480});
    // Cleared so that the first command recorded is the one from the activation below.
    server.commands.clear();
    // The setting is not populated again, so its choices are still those built from the old screen
    // list.
    ChildAt(display, 1)->OnActivate(nullptr, nullptr);
    ASSERT_FALSE(server.commands.empty());
    EXPECT_EQ(WM_INT_SET_TV_SCREEN, server.commands[0].message);
    EXPECT_STREQ(L"\\\\.\\DISPLAY3", reinterpret_cast<LPCWSTR>(server.commands[0].wParam));
    display->Release();
}

TEST_F(Menu, ChoicesSendTheirCommand) {
    settings.m_nFocusReturnDelay = 500;
    CPalmoItemTdSetting* focus = Setting(kSettingFocusReturn, 1110);
    // The fixed first choice and eight times.
    ASSERT_EQ(9, focus->PopulateChildren(1));
    EXPECT_EQ(3, focus->GetValue());
    // Position 5 is the fifth listed time, 2000 ms, shown divided by 1000.
    EXPECT_STREQ(L"2 s38", ChildAt(focus, 5)->GetCaption());
    server.commands.clear();
    EXPECT_FALSE(ChildAt(focus, 5)->OnActivate(nullptr, nullptr));  // the bar item part sends nothing more
    ASSERT_EQ(1u, server.commands.size());
    EXPECT_EQ(WM_INT_SET_FOCUS_RETURN, server.commands[0].message);
    EXPECT_EQ(2000u, server.commands[0].wParam);
    focus->Release();

    CPalmoItemTdSetting* wireless = Setting(kSettingWireless, 1104);
    ASSERT_EQ(1, wireless->PopulateChildren(1));
    EXPECT_EQ(-2, wireless->GetValue());
    IPalmoItemClient* battery = ChildAt(wireless, 0);
    EXPECT_TRUE(battery->HasOverlay());
    server.commands.clear();
    battery->OnActivate(nullptr, nullptr);
    ASSERT_EQ(1u, server.commands.size());
    EXPECT_EQ(static_cast<WPARAM>(kMenuBatteryGauge), server.commands[0].wParam);
    // Posted, unlike the other choices' commands.
    EXPECT_TRUE(server.commands[0].post);
    // The same item with value 1 takes string 26 in place of 25.
    battery->SetValue(1);
    EXPECT_STREQ(L"s26", battery->GetCaption());
    wireless->Release();
}

// Starts from the fake's mode 3, goes to 4 and back. Caption and picture are asked for again after
// each change, which shows that the item keeps no copy of the mode.
TEST_F(Menu, MouseModeToggleAndItsCaptionFollow) {
    CPalmoItemTdSetting* mouse = Setting(kSettingMouseMode, 1100);
    EXPECT_TRUE(mouse->IsActionEntry());
    EXPECT_STREQ(L"s16", mouse->GetCaption());
    EXPECT_TRUE(mouse->OnActivate(nullptr, nullptr));
    EXPECT_EQ(4, server.mouseMode);
    EXPECT_STREQ(L"s17", mouse->GetCaption());
    HDC dc = CreateCompatibleDC(nullptr);
    // Width and height must not be 0, or the server is not asked to draw at all.
    EXPECT_EQ(-1, mouse->DrawImage(dc, 10, 10, 0));
    EXPECT_EQ(30103, server.drawnImages.back().imageId);
    mouse->OnActivate(nullptr, nullptr);
    EXPECT_EQ(3, server.mouseMode);
    mouse->DrawImage(dc, 10, 10, 0);
    EXPECT_EQ(30104, server.drawnImages.back().imageId);
    DeleteDC(dc);
    mouse->Release();
}

TEST_F(Menu, FontListLeavesAharoniOutAndSelectsTheChosenFont) {
    CStringArray fonts;
    CPalmoItemTdSetting::ListFontFamilies(&fonts);
    for (const CString& name : fonts) EXPECT_NE(0, name.CompareNoCase(L"aharoni"));
    if (fonts.IsEmpty()) GTEST_SKIP() << "no installed fonts";
    // The last font, so that with more than one installed the expected position differs from the
    // default 0; upper case shows that the match ignores case.
    settings.m_strFontName = fonts[fonts.GetSize() - 1];
    settings.m_strFontName.MakeUpper();
    CPalmoItemTdSetting* font = Setting(kSettingFont, 1111);
    font->PopulateChildren(1);
    EXPECT_EQ(fonts.GetSize() - 1, font->GetValue());
    font->Release();
}

// The margin is 99 / 99 = 1 on each side, leaving 97. Half of that is 48.5, rounded to 49, and 97
// / 42.33 is about 2.29, rounded to 2.
TEST(BatteryGauge, PiecesForASizeAndPercent) {
    const auto g = CPalmoItemTdSetting::Gauge(99, 50);
    EXPECT_EQ(1, g.margin);
    EXPECT_EQ(97, g.length);
    EXPECT_EQ(49, g.filled);
    EXPECT_EQ(2, g.segment);
    EXPECT_EQ(0, CPalmoItemTdSetting::Gauge(99, 0).filled);
}

}  // namespace
