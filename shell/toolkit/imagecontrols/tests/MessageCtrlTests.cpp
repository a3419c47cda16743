/*
 * Checks the message panel, first its two static helpers without any window, then the painted
 * result. For the painting tests each skin picture is a plain colour derived from its id, so one
 * pixel tells which picture lies on top at a design point. The subclass replaces the registry
 * lookup with a field, which makes the result independent of the machine.
 */
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "imagecontrols/WndlessMessageCtrl.h"

namespace {

class MessageCtrl : public CWndlessMessageCtrl {
public:
    using CWndlessMessageCtrl::CWndlessMessageCtrl;
    DWORD companyId = 0;

protected:
    DWORD ReadCompanyId() const override { return companyId; }
};

TEST(MessageCtrlText, VersionTextsOfNineCharactersGiveSevenDigits) {
    struct Case {
        const wchar_t* version;
        const wchar_t* digits;
    } cases[] = {
        {L"1.23.4567", L"1234567"},
        {L"1.0.0", L""},
        {L"1.23.45678", L""},
        {L"1.2a.4567", L"1204567"},
        {L"123456789", L"1234567"},
    };
    for (const Case& c : cases) EXPECT_EQ(CString(c.digits), CWndlessMessageCtrl::VersionDigits(c.version)) << c.version;

    // Codes 104 and 0 have no case of their own and reach the default picture.
    const int models[][2] = {{100, 12731}, {110, 12731}, {106, 12732}, {111, 12732}, {107, 12733},
                             {112, 12733}, {104, 12730}, {0, 12730}};
    for (const auto& m : models) EXPECT_EQ(m[1], CWndlessMessageCtrl::ModelImage(m[0])) << m[0];
}

// Every picture of the panel in a colour of its own: 0xFF000000 + the id's last three digits.
class MessageCtrlTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // Only the last three digits go into the colour, and 711 to 733 stay distinct.
        for (int id = 12711; id <= 12733; ++id) ASSERT_TRUE(skin.Write(id, 8, 8, Colour(id)));
    }
    ~MessageCtrlTest() override { manager.RemoveAll(); }
    static DWORD Colour(int id) { return 0xFF000000 + id % 1000; }
    // The panel at half size at (10, 10); the colour at a design point.
    DWORD At(MessageCtrl* panel, int x, int y) {
        // The control's size is given in pixels, half of a 954 by 666 design, to match the scale
        // of 0.5 set below.
        const RECT r = {10, 10, 10 + 477, 10 + 333};
        panel->Create(&host, 5000, &manager, &r);
        panel->SetScale(0.5, 1.0, 1.0);
        SurfaceDC surface(500, 350);
        panel->Paint(surface.dc(), TRUE);
        // The design point is halved and moved by the control's corner: x 795 is read at 10 + 397
        // = 407.
        return surface.At(10 + x / 2, 10 + y / 2);
    }

    SkinFolder skin;
    PostedHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(MessageCtrlTest, PanelShowsTheModelStatesAndVersionDigits) {
    struct Probe {
        int x, y;
        int id;
    } probes[] = {
        {20, 20, 12711},    // background
        {200, 230, 12728},  // variant 0
        {400, 175, 12724},
        {200, 400, 12730},  // model 104
        {400, 340, 12726},
        {400, 561, 12727},  // the maker's line
        {380, 250, 12713},  // dot cells of both versions
        {540, 420, 12713},
        {330, 250, 12715},  // version 1: 1.23.4567
        {430, 250, 12716},
        {795, 250, 12721},
        {330, 420, 12712},  // version 2 "1.0.0": empty digit cells
    };
    for (const Probe& p : probes) {
        // At creates the control, so each probe gets a new panel.
        MessageCtrl panel(0, 104, L"1.23.4567", L"1.0.0");
        EXPECT_EQ(Colour(p.id), At(&panel, p.x, p.y)) << p.x << ", " << p.y;
    }
    MessageCtrl other(1, 106, L"", L"");
    EXPECT_EQ(Colour(12729), At(&other, 200, 230));
    MessageCtrl model(1, 106, L"", L"");
    EXPECT_EQ(Colour(12732), At(&model, 200, 400));
}

TEST_F(MessageCtrlTest, CompanyFourteenHidesTheMakersLine) {
    MessageCtrl panel(0, 100, L"", L"");
    panel.companyId = 14;
    // The point lies inside the maker's line rectangle, so the background colour proves that
    // nothing was painted there.
    EXPECT_EQ(Colour(12711), At(&panel, 400, 561));
}

}  // namespace
