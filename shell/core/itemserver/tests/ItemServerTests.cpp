/*
 * Checks the do-nothing item server and the text colour choice without any window or main dialog.
 * The server tests cover its reference count and the defaults that callers get, including cleared
 * out parameters. The colour test runs a table of backgrounds.
 */
#include "itemserver/ItemCommands.h"
#include "itemserver/PalmoItemDetail.h"
#include "itemserver/PalmoItemServer.h"
#include "itemserver/TextColor.h"

#include <gtest/gtest.h>

namespace {

TEST(PalmoItemServerBase, AnswersItsOwnInterfaceAndIUnknownOnly) {
    CPalmoItemServerBase server;
    // A junk start value proves that the query writes the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(S_OK, server.QueryInterface(IID_IPalmoItemServer, &out));
    EXPECT_EQ(static_cast<IPalmoItemServer*>(&server), out);
    EXPECT_EQ(S_OK, server.QueryInterface(IID_IUnknown, &out));
    // The count starts at 0, so two successful queries make 2.
    EXPECT_EQ(2, server.GetServerRefCount());
    EXPECT_EQ(E_NOINTERFACE, server.QueryInterface(IID_IPalmoItemClient, &out));
    EXPECT_EQ(nullptr, out);
}

TEST(PalmoItemServerBase, ReleaseNeverDeletesNorGoesBelowZero) {
    CPalmoItemServerBase server;  // on the stack: a delete would crash
    EXPECT_EQ(1u, server.AddRef());
    EXPECT_EQ(0u, server.Release());
    // The count is already 0 here, so Release skips its loop instead of wrapping round.
    EXPECT_EQ(0u, server.Release());
    EXPECT_EQ(0, server.GetServerRefCount());
}

TEST(PalmoItemServerBase, EveryNamedOperationGivesItsDefault) {
    CPalmoItemServerBase server;
    IPalmoItemServer& s = server;
    // Never dereferenced; it only shows that the default overwrites the caller's pointer with
    // null.
    IPalmoItemDetail* view = reinterpret_cast<IPalmoItemDetail*>(1);
    EXPECT_FALSE(s.GetDetailView(VIEWID_Calibration, &view));
    EXPECT_EQ(nullptr, view);
    void* host = &server;
    EXPECT_EQ(0, s.GetCompositingHost(nullptr, &host));
    EXPECT_EQ(nullptr, host);
    EXPECT_DOUBLE_EQ(1.0, s.GetUiScale(true));
    EXPECT_EQ(nullptr, s.GetLanguageString(23));
    EXPECT_FALSE(s.DrawImage(31000, nullptr, 10, 10, 0));
    EXPECT_FALSE(s.DrawFlagImage(L"en", nullptr, 10, 10));
    EXPECT_FALSE(s.DrawOutlineText(L"x", nullptr, 10, 10));
    EXPECT_EQ(0u, s.GetLanguageId());
    EXPECT_EQ(0, s.SendCommand(nullptr, WM_INT_LAUNCH_MENU, kMenuFloatBar, 0, true));
    // Unlike most integer defaults, this one is -1.
    EXPECT_EQ(-1, s.Reserved28(0));
    CString text(L"kept");
    s.GetReservedText(&text, 0, 0, 0);
    EXPECT_TRUE(text.IsEmpty());
}

// COLORREF holds blue in its high byte, so 0xFF0000 is blue. Greys 94 and 119 bracket the limit of
// 40.
TEST(TextColor, WhiteOnDarkBlackOnLight) {
    struct Case {
        COLORREF background, expected;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255)},
        {RGB(255, 255, 255), RGB(0, 0, 0)},
        {0xFF0000, RGB(255, 255, 255)},     // pure blue: L* about 32
        {RGB(0, 255, 0), RGB(0, 0, 0)},     // pure green: L* about 88
        {RGB(119, 119, 119), RGB(0, 0, 0)}, // mid grey: L* about 50
        {RGB(94, 94, 94), RGB(255, 255, 255)},  // L* about 40 minus a little
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TextColorForBackground(c.background)) << std::hex << c.background;
}

}  // namespace
