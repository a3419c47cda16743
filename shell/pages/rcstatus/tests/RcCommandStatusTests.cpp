/*
 * Exercises the command status block and the peer handshake inside a single process. Two
 * message-only windows stand for the page and the software, and the tests read what was posted
 * from their queues instead of running a message loop. The identity tests rely on those windows
 * belonging to the test program itself, so naming that program makes them acceptable and naming
 * another makes them strangers. Registry lookups run against a redirected registry.
 */
#include "rcstatus/RcCommandStatus.h"

#include <gtest/gtest.h>

#include <set>

#include "RegistryRedirect.h"

namespace {

CString ThisProgram() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A message-only window is invisible and gets no broadcasts, yet it has a queue and an owning
// process, which is all the handshake needs.
HWND MessageWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Each test gets a newly opened block and its own pair of windows. The block is named shared
// memory, so a test that depends on particular flags has to write them first, as the defaults test
// does with ResetFlags.
class RcStatus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(block.Create());
        own = MessageWindow();
        software = MessageWindow();
        kelvo = RegisterWindowMessageW(kKelvoMessageName);
    }
    void TearDown() override {
        DestroyWindow(own);
        DestroyWindow(software);
    }
    // Takes one message of exactly this kind off the queue without waiting. Since it removes what
    // it finds, a later call for the same message proves that another one was posted.
    bool Got(HWND window, UINT message, MSG* out) {
        return PeekMessageW(out, window, message, message, PM_REMOVE) != 0;
    }
    CRcCommandStatus block;
    HWND own = nullptr, software = nullptr;
    UINT kelvo = 0;
};

TEST_F(RcStatus, DefaultsMarkTheCommandsEveryApplicationSupports) {
    const std::set<int> supported = {44, 45, 57, 43, 23, 25, 20, 21, 18, 19, 22, 15, 28};
    block.ResetFlags();
    // The range 0 to 60 covers the table, whose highest code is 57, and also codes without a flag,
    // which must read as 0.
    for (int command = 0; command <= 60; ++command)
        EXPECT_EQ(supported.count(command) ? 1 : 0, block.GetFlag(command)) << command;
    for (int command : {9, 24, 26, 27, 29, 30, 35, 36, 46, 50, 56}) EXPECT_EQ(-1, RcCommandFlagIndex(command));
    // Every flag belongs to exactly one command.
    std::set<int> flags;
    for (int command = 0; command <= 60; ++command)
        if (RcCommandFlagIndex(command) >= 0) flags.insert(RcCommandFlagIndex(command));
    // The set drops repeats, so 37 distinct values show that no two commands share a slot.
    EXPECT_EQ(static_cast<size_t>(kRcCommandFlagCount), flags.size());
}

TEST_F(RcStatus, PublishWritesThePathAndAsksTheSoftware) {
    RcPeer peer = {own, software};
    block.Publish(L"", peer);
    MSG msg = {};
    EXPECT_FALSE(Got(software, kelvo, &msg));
    EXPECT_EQ(1, block.GetFlag(44));  // the defaults were written

    block.Publish(L"C:\\Apps\\player.exe", peer);
    ASSERT_TRUE(Got(software, kelvo, &msg));
    EXPECT_EQ(static_cast<WPARAM>(RCP_STATUS_PUBLISH), msg.wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(own), msg.lParam);
    EXPECT_STREQ(L"C:\\Apps\\player.exe", block.Data()->application);

    // The path check afterwards still finds player.exe, which shows that Publish returned before
    // it touched the block.
    block.Publish(L"C:\\x.exe", {own, nullptr});  // no peer: nothing
    EXPECT_STREQ(L"C:\\Apps\\player.exe", block.Data()->application);
}

TEST_F(RcStatus, PeerMessagesStoreAndAnswerTheSoftware) {
    const CRcSoftwareIdentity identity({ThisProgram()});  // the software's windows are this program's
    RcPeer peer = {own, nullptr};
    MSG msg = {};
    OnKelvoMessage(kelvo, RCP_PEER_HELLO, reinterpret_cast<LPARAM>(software), &peer, identity);
    EXPECT_EQ(software, peer.peer);
    ASSERT_TRUE(Got(software, kelvo, &msg));
    EXPECT_EQ(static_cast<WPARAM>(RCP_PEER_HELLO_ANSWER), msg.wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(own), msg.lParam);

    OnKelvoMessage(kelvo, RCP_PEER_QUERY, reinterpret_cast<LPARAM>(software), &peer, identity);
    ASSERT_TRUE(Got(software, kelvo, &msg));
    EXPECT_EQ(static_cast<WPARAM>(RCP_PEER_QUERY_ANSWER), msg.wParam);

    // Cleared so that the next check can pass only if the announcement itself stores the window.
    peer.peer = nullptr;
    OnKelvoMessage(kelvo, RCP_PEER_ANNOUNCE, reinterpret_cast<LPARAM>(software), &peer, identity);
    EXPECT_EQ(software, peer.peer);
    // An announcement is stored but not answered, unlike hello and query.
    EXPECT_FALSE(Got(software, kelvo, &msg));

    OnKelvoMessage(kelvo, RCP_STATUS_CHANGED, 0, &peer, identity);
    EXPECT_TRUE(Got(own, WM_INT_RC_STATUS_CHANGED, &msg));
}

TEST_F(RcStatus, OnlyTheSoftwaresWindowsBecomeThePeer) {
    const CRcSoftwareIdentity elsewhere({L"C:\\Program Files\\Kelvo\\Kelvo.exe"});
    // A default identity names no program, so it must turn down every window, just as the one for
    // another program does.
    const CRcSoftwareIdentity none;
    RcPeer peer = {own, nullptr};
    MSG msg = {};
    // Both identities go through all three codes that could store a peer; each must leave the peer
    // null and post no answer.
    for (const CRcSoftwareIdentity* identity : {&elsewhere, &none}) {
        for (WPARAM code : {RCP_PEER_HELLO, RCP_PEER_QUERY, RCP_PEER_ANNOUNCE}) {
            OnKelvoMessage(kelvo, code, reinterpret_cast<LPARAM>(software), &peer, *identity);
            EXPECT_EQ(nullptr, peer.peer) << code;
            EXPECT_FALSE(Got(software, kelvo, &msg)) << code;
        }
    }
    // Not a window at all.
    OnKelvoMessage(kelvo, RCP_PEER_HELLO, 0x12345678, &peer, CRcSoftwareIdentity({ThisProgram()}));
    EXPECT_EQ(nullptr, peer.peer);
}

TEST(RcSoftwareIdentity, IsTheProgramTheAppPathsEntryNames) {
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    // With nothing registered the list is empty, not filled with a bare "\Kelvo.exe".
    EXPECT_TRUE(CRcSoftwareIdentity::FromRegistry().Programs().empty());
    const CString key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kelvo.exe";
    // The path is stored in quotes here, and the window of this program must still be recognised
    // below.
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, key, nullptr, L"\"" + ThisProgram() + L"\"");
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, key, L"Path", L"C:\\Kelvo");
    const CRcSoftwareIdentity identity = CRcSoftwareIdentity::FromRegistry();
    ASSERT_EQ(2u, identity.Programs().size());
    // The second position also fixes the order: the default value comes first, the one built from
    // the folder after it.
    EXPECT_EQ(CString(L"C:\\Kelvo\\Kelvo.exe"), identity.Programs()[1]);
    HWND window = MessageWindow();
    EXPECT_TRUE(identity.Owns(window));
    DestroyWindow(window);
    // A destroyed window no longer leads to a process, so its old handle must not be accepted.
    EXPECT_FALSE(identity.Owns(window));
}

TEST(RcStatusClosed, WithoutTheBlockEveryFlagIsZero) {
    CRcCommandStatus closed;
    closed.ResetFlags();
    EXPECT_EQ(0, closed.GetFlag(44));
    // The made-up handles are non-null to get past the window checks, so it is the absent block
    // that makes Publish return before it posts to them.
    closed.Publish(L"C:\\x.exe", {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2)});
    EXPECT_FALSE(closed.IsOpen());
}

}  // namespace
