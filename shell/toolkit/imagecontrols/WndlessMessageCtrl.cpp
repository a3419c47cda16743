/*
 * Paints a device panel by stacking pictures from the image cache: the background over the whole
 * control, then the state, model and maker pictures, then two rows of version digits. Draw sets
 * the order and the design coordinates, DrawVersion builds one row, and DrawImage turns a design
 * rectangle into pixels through PlaceRect. The picture list of the base class takes no part in
 * this.
 */
#include "imagecontrols/WndlessMessageCtrl.h"

#include "sysutil/RegistryRead.h"

namespace {

constexpr int kPanelBackground = 12711;
constexpr int kDigitCell = 12712;
constexpr int kDotCell = 12713;
// The pictures of 0 to 9 have consecutive ids from here on, so digit 7 is 12714 + 7 = 12721.
constexpr int kFirstVersionDigit = 12714;
constexpr int kMakerLine = 12727;
constexpr DWORD kCompanyWithoutMakerLine = 14;

// The x ranges of the seven digit cells and of the two dot cells of a version panel.
constexpr int kDigitCells[7][2] = {{299, 365}, {394, 460}, {463, 529}, {558, 624},
                                   {627, 693}, {696, 762}, {762, 828}};
constexpr int kDotCells[2][2] = {{368, 391}, {532, 555}};

}  // namespace

CWndlessMessageCtrl::CWndlessMessageCtrl(int variant, int modelCode, LPCWSTR version1, LPCWSTR version2)
    : m_nVariant(variant), m_nModelCode(modelCode), m_strVersion1(version1), m_strVersion2(version2) {}

int CWndlessMessageCtrl::ModelImage(int modelCode) {
    switch (modelCode) {
    case 100: case 102: case 105: case 110: return 12731;
    case 106: case 111: return 12732;
    case 107: case 108: case 109: case 112: return 12733;
    default: return 12730;
    }
}

CString CWndlessMessageCtrl::VersionDigits(const CString& version) {
    CString digits;
    if (version.GetLength() != 9) return digits;
    // Dots are dropped wherever they stand, and the limit of seven keeps DrawVersion's index
    // inside kDigitCells: "123456789" gives 1234567.
    for (int i = 0; i < version.GetLength() && digits.GetLength() < 7; ++i) {
        const wchar_t c = version[i];
        if (c == L'.') continue;
        digits += c >= L'0' && c <= L'9' ? c : L'0';
    }
    return digits;
}

DWORD CWndlessMessageCtrl::ReadCompanyId() const {
    return ReadRegistryDword(L"SOFTWARE\\OSTREL\\Tapdeck", L"CMPNID", 0);
}

void CWndlessMessageCtrl::DrawImage(CDC* dc, int imageId, const RECT& design, POINT origin) {
    CGdipImgHelper* image = m_pImageCache ? m_pImageCache->GetImage(imageId, 1.0, 1.0) : nullptr;
    // A picture that can't be had is skipped, and what was painted below it stays visible.
    if (!image) return;
    const RECT r = PlaceRect(design, origin, 1.0, 1.0);
    image->Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CWndlessMessageCtrl::DrawVersion(CDC* dc, const CString& version, int top, int bottom, POINT origin) {
    // Cells go first because the digits are painted over them; a version text that yields no
    // digits leaves its cells empty.
    for (const auto& cell : kDotCells) DrawImage(dc, kDotCell, RECT{cell[0], top, cell[1], bottom}, origin);
    for (const auto& cell : kDigitCells) DrawImage(dc, kDigitCell, RECT{cell[0], top, cell[1], bottom}, origin);
    const CString digits = VersionDigits(version);
    for (int i = 0; i < digits.GetLength(); ++i)
        DrawImage(dc, kFirstVersionDigit + (digits[i] - L'0'),
                  RECT{kDigitCells[i][0], top, kDigitCells[i][1], bottom}, origin);
}

void CWndlessMessageCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    CSingleLock lock(&m_messageLock, TRUE);
    const RECT& own = Rect();
    const POINT at = origin ? *origin : POINT{own.left, own.top};
    // The background must come first, since it covers the control's full pixel size and would hide
    // anything painted earlier.
    if (CGdipImgHelper* background = m_pImageCache ? m_pImageCache->GetImage(kPanelBackground, 1.0, 1.0) : nullptr)
        background->Draw(dc, at.x, at.y, own.right - own.left, own.bottom - own.top);
    DrawImage(dc, m_nVariant == 0 ? 12728 : 12729, RECT{127, 161, 277, 299}, at);
    DrawImage(dc, m_nVariant == 0 ? 12724 : 12725, RECT{299, 160, 585, 191}, at);
    DrawImage(dc, ModelImage(m_nModelCode), RECT{127, 329, 277, 467}, at);
    DrawImage(dc, 12726, RECT{299, 326, 585, 357}, at);
    if (ReadCompanyId() != kCompanyWithoutMakerLine) DrawImage(dc, kMakerLine, RECT{292, 550, 663, 572}, at);
    DrawVersion(dc, m_strVersion1, 205, 302, at);
    DrawVersion(dc, m_strVersion2, 373, 470, at);
}
