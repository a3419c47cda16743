/*
 * Keeps a layered dialog's window on the visible part of its logical rectangle. PlaceInParent
 * takes window and source part from PlaceInClip and redraws only when that part differs from the
 * one remembered from the last call. A reset sets the remembered and the current part back to the
 * whole surface.
 */
#include "pseudochild/PseudoChildDlg.h"

#include "pseudochild/PseudoChildPlacement.h"

CQVWizetDlgPseudoChild::CQVWizetDlgPseudoChild(UINT nIDTemplate, CWnd* pParent) : CQVWizetDlg(nIDTemplate, pParent) {}

// Goes straight to DefWindowProc instead of the base handler, so the base's snapping has no part
// in a move.
void CQVWizetDlgPseudoChild::OnWindowPosChanging(WINDOWPOS* pos) {
    pos->flags |= SWP_NOACTIVATE;
    DefWindowProc(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(pos));
}

void CQVWizetDlgPseudoChild::PlaceInParent(const RECT* prcLogical, BOOL bReset) {
    if (!prcLogical) return;
    RECT full = *prcLogical;
    OffsetRect(&full, m_rcClip.left, m_rcClip.top);
    if (m_pGuiHost) {  // the host clips
        m_rcLogical = *prcLogical;
        MoveWindow(full, TRUE);
        return;
    }
    if (bReset) {
        m_ptLastSource = m_ptSource = {0, 0};
        m_sizeLastSource = m_sizeSource = {-1, -1};
        m_rcLogical = *prcLogical;
        MoveWindow(full, TRUE);
        return;
    }
    const bool sameSize = prcLogical->right - prcLogical->left == m_rcLogical.right - m_rcLogical.left &&
                          prcLogical->bottom - prcLogical->top == m_rcLogical.bottom - m_rcLogical.top;
    if (!sameSize) return;  // a new size needs a reset first
    m_rcLogical = *prcLogical;
    const PseudoChildPlacement placement = PlaceInClip(m_rcClip, m_rcLogical);
    const bool samePart = placement.source.x == m_ptLastSource.x && placement.source.y == m_ptLastSource.y &&
                          placement.size.cx == m_sizeLastSource.cx && placement.size.cy == m_sizeLastSource.cy;
    // A page sliding about wholly inside the clip keeps source (0, 0) and size (-1, -1), so it
    // only moves.
    if (!samePart) {
        m_ptLastSource = m_ptSource = placement.source;
        m_sizeLastSource = m_sizeSource = placement.size;
        // Presented at the old position with the new size; the move carries the image.
        Redraw(FALSE, FALSE, 0);
    }
    MoveWindow(placement.window, TRUE);
}
