// CLayerTextInputSetting: the text-input page. A small panel (label, input field,
// plus button) over the screen while the on-screen keyboard program shows its
// keyboard below the panel and types into the field. When the user confirms, the
// page collects the text from the proxy and hands it to the owner's sink.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <array>
#include <memory>

#include "comobj/SettingEvents.h"
#include "layers/LayerBaseSetting.h"
#include "textinput/TextInputMgr.h"

// Posted by the keyboard program to the page: wParam 0 text confirmed (lParam the
// field's key id), 3 close, 4 switch page (lParam the page number).
constexpr UINT WM_INT_TEXTINPUT_EVENT = WM_USER + 1000;
enum : int { kTextInputConfirmed = 0, kTextInputClose = 3, kTextInputSwitchPage = 4 };

class CLayerTextInputSetting : public CLayerBaseSetting {
public:
    // The pictures, in their fixed order.
    enum Picture {
        kBackground, kBackground2, kInput, kInputShort, kPlusNormal, kPlusOver, kLabelText, kLabelTextOver,
        kLabelTitle, kLabelTitleOver, kLabelUrl, kLabelUrlOver, kLabelSearch, kLabelSearchOver, kPictureCount
    };
    struct Part {
        float x, y, width, height;
    };
    using PictureSet = std::array<std::shared_ptr<Gdiplus::Image>, kPictureCount>;

    CLayerTextInputSetting(const RECT& layerRect, ITextInputEvent* sink, CWnd* parent);
    ~CLayerTextInputSetting() override;

    BOOL OnInitDialog() override;
    // The page's pictures, decoded from PictureFolder (on any thread: they take most of
    // the page's making); one that does not load is null and not drawn.
    static PictureSet LoadPictureSet();
    // Pictures decoded already, for the page to use; before Create. Without them the
    // page decodes its own as it is made.
    void SetPictures(const PictureSet& pictures);
    // The proxy the owner opened (reference added).
    void SetTextInputMgr(ITextInputMgr* proxy);
    // Hooks the page to the keyboard program and gives it its own size; after Create
    // and SetTextInputMgr. A page still hidden is drawn as it shows.
    void Initialize();
    // Opens the page as the main dialog opens its layers, hooked to the keyboard program
    // through the proxy: made hidden, given its own size, then shown and drawn once, at
    // that size. False when its window could not be made.
    bool OpenHooked(CWnd* dialog, ITextInputMgr* proxy);

    void DrawContent(CDC* dc) override;
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The folder the pictures come from, relative to the program's folder.
    static const WCHAR kPictureFolder[];
    // The page's pictures: kPictureFolder in the program's folder.
    static CString PictureFolder();

    const Part& GetBackgroundRect() const { return m_parts[0]; }
    const Part& GetFieldRect() const { return m_parts[2]; }
    const Part& GetPlusRect() const { return m_parts[3]; }
    const CString& GetFirstText() const { return m_strText[0]; }
    int GetFieldKeyId() const { return m_nKeyId[0]; }

protected:
    void OnWindowPosChanged(WINDOWPOS* pos) override;

private:
    enum CommitSource { kFromProgram = 100, kFromPlusButton = 1 };
    void ComputeParts();
    void Commit(CommitSource source);
    void DrawPicture(Gdiplus::Graphics& g, Picture picture, const Part& part) const;
    static bool Contains(const Part& part, int x, int y);

    CString m_strText[2];
    ITextInputMgr* m_pProxy = nullptr;
    PictureSet m_pictures;
    bool m_bPicturesGiven = false;
    Part m_parts[10] = {};
    int m_nFieldCount = 1;
    int m_nInputKind = 2;
    ITextInputEvent* m_pSink;
    BYTE m_bPressed[2] = {0, 0};
    int m_nKeyId[2] = {0, 0};
    double m_dScale = 1.0;
};
