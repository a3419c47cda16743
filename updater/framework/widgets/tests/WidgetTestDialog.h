// A skinned dialog holding one of each widget, for the widget tests.
#pragma once

#include <windows.h>

#include <vector>

#include "ToolkitTestSupport.h"
#include "UiTestImageIds.h"
#include "WidgetTestDialogIds.h"
#include "framework/widgets/QVWizetButton.h"
#include "framework/widgets/QVWizetLabel.h"
#include "framework/widgets/QVWizetPicture.h"
#include "framework/widgets/QVWizetProgress.h"
#include "framework/wizetdlg/QVWizetDlg.h"

// Binds its members to the controls of the dialog template and records what they send back: redraw
// requests stay in the message queue until they are taken, clicks are collected in a list.
class WidgetTestDialog : public wizet::CQVWizetDlg {
public:
    WidgetTestDialog() : CQVWizetDlg(IDD_WIDGET_TEST, nullptr) {}
    BOOL OnInitDialog() override {
        CQVWizetDlg::OnInitDialog();
        // The template's controls exist only once the dialog window does, so the members are
        // attached here and not in the constructor.
        button.SubclassDlgItem(IDC_TEST_BUTTON, this);
        plainButton.SubclassDlgItem(IDC_TEST_PLAIN_BUTTON, this);
        label.SubclassDlgItem(IDC_TEST_LABEL, this);
        picture.SubclassDlgItem(IDC_TEST_PICTURE, this);
        progress.SubclassDlgItem(IDC_TEST_PROGRESS, this);
        return TRUE;
    }
    // The redraw requests waiting in the queue, taken out.
    int TakeRedrawRequests() {
        int count = 0;
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, wizet::WM_WIZET_REDRAW, wizet::WM_WIZET_REDRAW, PM_REMOVE)) ++count;
        return count;
    }

    wizet::CQVWizetButton button, plainButton;
    wizet::CQVWizetLabel label;
    wizet::CQVWizetPicture picture;
    wizet::CQVWizetProgress progress;
    // Control ids in the order their clicks arrived.
    std::vector<WORD> clicks;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // BN_CLICKED is 0, which a menu command also carries in the high word; only a control
        // sends its window handle in lParam.
        if (HIWORD(wParam) == BN_CLICKED && lParam) clicks.push_back(LOWORD(wParam));
        return CQVWizetDlg::OnCommand(wParam, lParam);
    }
};

class WidgetTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_WIDGET_TEST));
    }
    void TearDown() override {
        // A test may already have closed the dialog itself.
        if (dlg.IsWindow()) dlg.DestroyWindow();
    }
    WidgetTestDialog dlg;
};
