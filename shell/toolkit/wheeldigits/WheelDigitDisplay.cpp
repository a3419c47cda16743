/*
 * Puts a row of digits on a wheel, feeds it values and paints it. Layout comes first: it computes
 * the rects into m_layout and makes the flip, which Update then sets and Draw paints between the
 * cells and the separator or colons. The kind is passed to each of these calls and not stored, so
 * callers must give Update and Draw the kind that Layout was given. Before a Layout that yields
 * digits, Update and Draw do nothing.
 */
#include "wheeldigits/WheelDigitDisplay.h"

// The flip is freed last, once its teardown has run and the focus manager is empty. The destructor
// calls this while both members are alive; member destruction alone would end the manager,
// declared after the flip, first.
void CWheelDigitDisplay::DeleteNumberFlip() {
    if (!m_flip) return;
    m_flip->OnDestroy();
    m_focusManager.RemoveAll();
    m_flip.reset();
}

void CWheelDigitDisplay::Layout(CWindowlessControlFUI* wheel, IGuiObjectHost* guiHost, void* hostContext,
                                int hostLayer, int kind, int form, BOOL alternateImages) {
    const double s = wheel->m_dLayoutScale;
    m_layout = ComputeWheelDigitLayout(kind, form, s);
    if (m_layout.count == 0) return;
    if (m_flip && m_flip->GetCount() != m_layout.count) DeleteNumberFlip();
    if (!m_flip) {
        m_flip = std::make_unique<CWndlessNumFlipCtrl>(m_layout.count, m_layout.digitRects,
                                                       WheelDigitImageBase(kind, alternateImages), wheel->GetHostWnd());
        // Attached once per flip, one layer number above the wheel's; a flip kept by a later
        // Layout is not attached again.
        if (guiHost) m_flip->AttachGuiHost(guiHost, hostContext, hostLayer + 1, 0);
    }
    const RECT& item = m_layout.itemRect;
    m_flip->SetParentControl(wheel);
    m_flip->Create(wheel->GetHostWnd(), kNumberFlipId, &m_focusManager, &item);
    m_flip->MoveControl(item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
    m_flip->SetScale(1.0, 1.0, s);
    // The clock is set through SetTime alone, so it gets no placeholder, sign or unit pictures.
    if (kind != 7) {
        m_flip->SetPlaceholderImages(kWheelPlaceholderFirstImage, kWheelPlaceholderOtherImage);
        m_flip->SetSignImages(kWheelMinusImage, 0);
        m_flip->SetUnitImage(kWheelUnitImage);
        m_flip->SetPlaceholderRects(m_layout.placeholderDigitRects);
    }
}

void CWheelDigitDisplay::Update(int kind, int value, int minimum, int maximum, int edgeMode, BOOL postRedraw,
                                BOOL force) {
    if (!m_flip) return;
    if (kind >= 1 && kind <= 6) {
        // The last argument tells the ends apart: 1 for the maximum, 0 for the minimum. Otherwise
        // a negative value is shown as 0, since cast to unsigned, -1 would become 4294967295.
        if (AtEdge(value, minimum, maximum, edgeMode)) m_flip->ShowPlaceholder(postRedraw, force, edgeMode == 2 ? 1 : 0);
        else m_flip->SetNumberN(static_cast<unsigned>(value < 0 ? 0 : value), postRedraw, force);
    } else if (kind == 7) {
        m_flip->SetTime(static_cast<unsigned>(value < 0 ? 0 : value), postRedraw, force);
    } else if (kind == 13) {
        m_flip->SetSignedNumber(value, postRedraw, force);
    } else if (kind == 14) {
        m_flip->SetNumberWithUnit(static_cast<unsigned>(value < 0 ? 0 : value), postRedraw, force);
    }
}

void CWheelDigitDisplay::Draw(CDC* dc, POINT o, int kind, int value, int minimum, int maximum, int edgeMode,
                              BOOL guiHostAttached, CImageCache* images, double imageScaleX, double imageScaleY,
                              BOOL alternateImages) {
    if (!dc || m_layout.count == 0) return;
    // Without an image cache the pictures are null and drawAt skips them, yet the flip is still
    // painted.
    auto image = [&](int id) { return images ? images->GetImage(id, imageScaleX, imageScaleY) : nullptr; };
    CGdipImgHelper* cell = image(WheelCellImage(kind, alternateImages));
    auto drawAt = [&](CGdipImgHelper* picture, const RECT& r) {
        if (picture) picture->DrawAt(dc, o.x + r.left, o.y + r.top);
    };
    if (kind == 7) {
        for (int i = 0; i < 6; ++i) drawAt(cell, m_layout.cellRects[i]);
        if (m_flip && !guiHostAttached) m_flip->Paint(dc, TRUE);
        CGdipImgHelper* colon = image(WheelColonImage(alternateImages));
        drawAt(colon, m_layout.colonRects[0]);
        drawAt(colon, m_layout.colonRects[1]);
        return;
    }
    // Kinds 13 and 14 are left out to match Update, which shows them no placeholder.
    const bool edge = AtEdge(value, minimum, maximum, edgeMode) && kind != 13 && kind != 14;
    for (int i = 0; i < m_layout.count; ++i)
        drawAt(cell, edge && i < 3 ? m_layout.placeholderCellRects[i] : m_layout.cellRects[i]);
    if (m_flip && !guiHostAttached) m_flip->Paint(dc, TRUE);
    // Drawn after the cells and digits because it overlaps the cell on its left by 5 design units.
    if (!edge && WheelKindHasSeparator(kind)) drawAt(image(kWheelSeparatorImage), m_layout.separatorRect);
}
