/*
 * Tests the bar's entries and their choices: building children, captions, activation and list
 * editing. A fake server records the commands an item sends and a recording object takes the place
 * of the system's power requests, so no test shuts the machine down. Level 0 items are the
 * entries, level 1 items the choices beneath them. The fixture keeps one reference to each item it
 * makes and drops it in TearDown.
 */
#include "items/BarUiItem.h"
#include "items/SystemPower.h"

#include <gtest/gtest.h>

#include <vector>

#include "PageFakes.h"
#include "itemserver/ItemCommands.h"

namespace {

class RecordingPower : public ISystemPower {
public:
    // Keeps the requests in order, so a test can compare both their kind and their number.
    void Shutdown(ShutdownKind kind) override { kinds.push_back(kind); }
    std::vector<ShutdownKind> kinds;
};

class BarUi : public ::testing::Test {
protected:
    void SetUp() override {
        SetSystemPower(&power);
        // The text carries its id, so a caption such as "text11" shows which string was read.
        for (int id : {5, 6, 7, 9, 11, 12, 13, 14, 28}) server.strings[id] = L"text" + std::to_wstring(id);
    }
    void TearDown() override {
        // Items go first, while the fake server they may still hold is alive; the power object is
        // then unhooked before the fixture destroys it.
        for (CPalmoItemBarUi* item : made) item->Release();
        SetSystemPower(nullptr);
    }
    CPalmoItemBarUi* Make(int level, int itemId, int index = 0, IPalmoItemServer* withServer = nullptr,
                          bool noServer = false) {
        BarUiInit init;
        // A null withServer means the fixture's server, so a separate flag is needed to ask for
        // none at all.
        init.server = noServer ? nullptr : (withServer ? withServer : &server);
        init.level = level;
        init.itemId = itemId;
        init.index = index;
        init.caption = L"made";
        auto* item = new CPalmoItemBarUi(init);
        // New items start at count 0; this reference belongs to the list in made.
        item->AddRef();
        made.push_back(item);
        return item;
    }
    static CPalmoItemBarUi* Child(CPalmoItemBarUi* parent, int n) {
        POSITION pos = parent->GetHeadChildPosition();
        IPalmoItemClient* child = nullptr;
        for (int i = 0; i <= n; ++i) {
            // For n = 1 the first child is released here when the loop comes round to fetch the
            // second.
            if (child) child->Release();
            if (!parent->GetNextChild(&pos, &child)) return nullptr;
        }
        // The parent's list still holds the child, so the returned pointer is borrowed and valid
        // only until the list is rebuilt or the parent goes.
        child->Release();
        return static_cast<CPalmoItemBarUi*>(child);
    }

    FakeItemServer server;
    RecordingPower power;
    std::vector<CPalmoItemBarUi*> made;
};

// The remote entry has one extra choice in front, which moves the other four up by one: the choice
// with caption 11 is index 0 under kItemPower and index 1 under kItemRemotePower. Children carry
// their parent's item id and are told apart by index.
TEST_F(BarUi, PowerEntriesBuildTheirChoicesOnDemand) {
    struct Case {
        int itemId;
        std::vector<int> images;
        std::vector<int> captions;
    } cases[] = {
        {kItemPower, {22603, 22604, 22605, 22606}, {11, 12, 13, 14}},
        {kItemRemotePower, {22601, 22603, 22604, 22605, 22606}, {28, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        CPalmoItemBarUi* power = Make(0, c.itemId);
        EXPECT_EQ(0, power->GetChildCount());
        ASSERT_EQ(static_cast<int>(c.images.size()), power->PopulateChildren(1));
        for (int i = 0; i < static_cast<int>(c.images.size()); ++i) {
            CPalmoItemBarUi* choice = Child(power, i);
            EXPECT_EQ(i, choice->GetIndex());
            EXPECT_EQ(1, choice->GetLevel());
            EXPECT_EQ(c.itemId, choice->GetItemId());
            EXPECT_EQ(c.images[static_cast<size_t>(i)], choice->GetId());
            EXPECT_EQ(L"text" + std::to_wstring(c.captions[static_cast<size_t>(i)]), choice->GetCaption());
        }
        EXPECT_EQ(static_cast<int>(c.images.size()), power->PopulateChildren(1));  // rebuilt, not doubled
    }
    // An id without choices of its own builds nothing.
    EXPECT_EQ(0, Make(0, 1004)->PopulateChildren(1));
}

// A level 0 power entry looks its caption up at each call, while a choice keeps the text it was
// built with. Items with no such lookup show the caption they were given.
TEST_F(BarUi, CaptionFollowsTheLanguageButChoicesKeepTheirs) {
    CPalmoItemBarUi* power = Make(0, kItemPower);
    power->PopulateChildren(1);
    EXPECT_STREQ(L"text9", power->GetCaption());
    server.strings[9] = L"Energie";
    server.strings[11] = L"Veille";
    EXPECT_STREQ(L"Energie", power->GetCaption());
    EXPECT_STREQ(L"text11", Child(power, 0)->GetCaption());
    EXPECT_STREQ(L"made", Make(0, 1004)->GetCaption());
    EXPECT_STREQ(L"made", Make(1, kItemTextInput)->GetCaption());
}

// The entry's id travels as wParam and the item itself as sender; the command is posted, not sent.
TEST_F(BarUi, LevelZeroAsksTheMainDialogToOpenItsId) {
    CPalmoItemBarUi* entry = Make(0, 1004);
    EXPECT_TRUE(entry->OnActivate(nullptr, nullptr));
    ASSERT_EQ(1u, server.commands.size());
    EXPECT_EQ(WM_INT_LAUNCH_MENU, server.commands[0].message);
    EXPECT_EQ(1004u, server.commands[0].wParam);
    EXPECT_TRUE(server.commands[0].post);
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IPalmoItemClient*>(entry)), server.commands[0].sender);
}

// The index picks the action, shifted by one for the remote entry: restart is index 3 under
// kItemPower but index 4 under kItemRemotePower. Remote index 0 only sends a command and makes no
// power request.
TEST_F(BarUi, PowerChoicesActThroughTheSystemPowerRequests) {
    struct Case {
        int itemId, index;
        std::vector<ShutdownKind> kinds;
        std::vector<UINT> messages;
    } cases[] = {
        {kItemPower, 0, {kShutdownSleep}, {WM_INT_LAUNCH_MENU}},
        {kItemPower, 1, {kShutdownHibernate}, {WM_INT_LAUNCH_MENU}},
        {kItemPower, 2, {kShutdownPowerOff}, {WM_INT_LAUNCH_MENU}},
        {kItemPower, 3, {kShutdownRestart}, {WM_INT_LAUNCH_MENU}},
        {kItemRemotePower, 0, {}, {WM_INT_RC_POWER}},
        {kItemRemotePower, 1, {kShutdownSleep}, {}},
        {kItemRemotePower, 4, {kShutdownRestart}, {}},
    };
    for (const Case& c : cases) {
        // Both recorders are shared by the cases, so they are emptied before each one.
        power.kinds.clear();
        server.commands.clear();
        EXPECT_TRUE(Make(1, c.itemId, c.index)->OnActivate(nullptr, nullptr));
        EXPECT_EQ(c.kinds, power.kinds) << c.itemId << "/" << c.index;
        ASSERT_EQ(c.messages.size(), server.commands.size()) << c.itemId << "/" << c.index;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(c.messages[i], server.commands[i].message);
            EXPECT_FALSE(server.commands[i].post);  // sent: the float bar is back before the system acts
        }
        if (c.itemId == kItemPower) {
            EXPECT_EQ(static_cast<WPARAM>(kMenuFloatBar), server.commands[0].wParam);
        }
    }
}

TEST_F(BarUi, OtherChoicesAndEntriesWithoutServerDoNothing) {
    EXPECT_FALSE(Make(1, 1004)->OnActivate(nullptr, nullptr));
    EXPECT_FALSE(Make(0, 1004, 0, nullptr, true)->OnActivate(nullptr, nullptr));
    // Without a server even a power choice stops before it makes its request.
    EXPECT_FALSE(Make(1, kItemPower, 0, nullptr, true)->OnActivate(nullptr, nullptr));
    EXPECT_TRUE(server.commands.empty());
    EXPECT_TRUE(power.kinds.empty());
}

TEST_F(BarUi, EditFaceEditsTheChildList) {
    CPalmoItemBarUi* parent = Make(0, 1004);
    IPalmoItemEdit* edit = nullptr;
    ASSERT_EQ(S_OK, static_cast<IPalmoItemClient*>(parent)->QueryInterface(IID_IPalmoItemEdit,
                                                                          reinterpret_cast<void**>(&edit)));
    // The edit interface shares the item's count, so asking for it adds one to the reference taken
    // in Make.
    EXPECT_EQ(2, parent->GetRefCount());  // the test's and the edit face's
    CPalmoItemBarUi* a = Make(1, 1004, 0);
    CPalmoItemBarUi* b = Make(1, 1004, 1);
    // Without a position a is appended, and b then goes in front of it, giving the order b, a.
    POSITION pa = edit->InsertChildAfter(nullptr, a);
    edit->InsertChildBefore(pa, b);
    EXPECT_EQ(b, Child(parent, 0));
    EXPECT_EQ(a, Child(parent, 1));
    EXPECT_EQ(E_FAIL, edit->RemoveChildAt(nullptr));
    EXPECT_EQ(E_FAIL, edit->SetChildAt(nullptr, a));
    // Removes a, whose position is still valid after the insertion before it; the reference in
    // made keeps the object alive.
    EXPECT_EQ(S_OK, edit->RemoveChildAt(pa));
    EXPECT_EQ(1, parent->GetChildCount());
    FakeInfoHandler control;
    // Unlike the base item, this one refuses the view and reports nothing to it.
    EXPECT_FALSE(parent->AttachView(&control));
    EXPECT_TRUE(control.infos.empty());
    edit->Release();
}

}  // namespace
