// CQVWizetDlgPseudoChild: a layered dialog that behaves like a child window of an
// owner's area. Layered windows cannot be clipped by a parent, so it keeps a logical
// rectangle relative to the owner's visible area (m_rcClip), puts its real window on
// the visible part of that rectangle and presents only the matching part of its
// surface. Every setting page derives from it.
#pragma once

#include <windows.h>

#include "layereddlg/QVWizetDlg.h"

class CQVWizetDlgPseudoChild : public CQVWizetDlg {
public:
    CQVWizetDlgPseudoChild(UINT nIDTemplate, CWnd* pParent);

    // Places the page at prcLogical (relative to m_rcClip's top-left). bReset shows
    // the whole surface at the full rectangle (the owner redraws afterwards); without
    // it the page is clipped, and a rectangle of another size is ignored. Owners call
    // it with bReset and the full rectangle first, then without it.
    void PlaceInParent(const RECT* prcLogical, BOOL bReset);

    // The owner's visible area in screen coordinates; set before placing.
    RECT m_rcClip = {0, 0, 0, 0};
    // The page's rectangle relative to m_rcClip's top-left.
    RECT m_rcLogical = {0, 0, 0, 0};

protected:
    // A pseudo-child is never activated by a move, never snaps and saves nothing.
    void OnWindowPosChanging(WINDOWPOS* pos) override;

private:
    POINT m_ptLastSource = {0, 0};
    SIZE m_sizeLastSource = {-1, -1};
};
