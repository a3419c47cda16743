// CWndlessMessageCtrl: the device panel of the message layer: the picture of the
// monitor model, two state pictures, the maker's line, and the software and firmware
// versions written with digit pictures.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "imagecontrols/WndlessPictureCtrl.h"

class CWndlessMessageCtrl : public CWndlessPictureCtrl {
public:
    // variant 0 or another value picks the state pictures; the model code is the
    // device type 100 to 112; version texts of the form "1.23.4567".
    CWndlessMessageCtrl(int variant, int modelCode, LPCWSTR version1, LPCWSTR version2);
    ~CWndlessMessageCtrl() override = default;

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;

    // The picture of the model's device.
    static int ModelImage(int modelCode);
    // The seven digits a version text shows (dots taken out); none unless the text has
    // exactly nine characters. A character that is no digit counts as 0.
    static CString VersionDigits(const CString& version);

protected:
    // The company id of the installation, which hides the maker's line when it is 14.
    virtual DWORD ReadCompanyId() const;

private:
    void DrawImage(CDC* dc, int imageId, const RECT& design, POINT origin);
    void DrawVersion(CDC* dc, const CString& version, int top, int bottom, POINT origin);

    CCriticalSection m_messageLock;
    int m_nVariant;
    int m_nModelCode;
    CString m_strVersion1;
    CString m_strVersion2;
};
