// The content of a bar built from an array of strings or numbers: the root, one
// entry per element, and the back entry. An entry's picture, text and path come
// from the bar layer's event handler; a file entry's thumbnail is cached under the
// bar's folder.
#pragma once

#include "classlib/Collections.h"
#include "comobj/SettingEvents.h"
#include "items/PalmoItemBase.h"

// Bar types.
enum : int {
    kBarTypeStrings = 12,
    kBarTypeCheckedStrings = 13,
    kBarTypeCheckedNumbers = 16,
    kBarTypeNumbers = 17,
};

struct BarEntryInit {
    int barId = 0;
    IPalmoItemClient* parent = nullptr;
    IPalmoItemServer* server = nullptr;
    IValueSettingChangeEvent* handler = nullptr;  // counted by the entry
    int entryIndex = 0;
    LPCWSTR text = nullptr;
    LPCWSTR folder = nullptr;  // ends with a backslash
    BYTE checked = 0;
};

class CPalmoItemBarItem : public CPalmoItemContainBase {
public:
    explicit CPalmoItemBarItem(const BarEntryInit& init);
    ~CPalmoItemBarItem() override;

    int STDMETHODCALLTYPE PopulateChildren(int) override { return GetChildCount(); }
    bool STDMETHODCALLTYPE IsActionEntry() override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetCaption() override;
    int STDMETHODCALLTYPE DrawImage(HDC dc, int width, int height, int variant) override;
    bool STDMETHODCALLTYPE HasMarkImage() override { return false; }
    bool STDMETHODCALLTYPE OnActivate(IUnknown**, int*) override { return false; }
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) override;
    void STDMETHODCALLTYPE OnImageReady() override;
    bool STDMETHODCALLTYPE DrawItemImage(HDC dc, int width, int height) override;
    LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE* keepAspect, int) override;

    int GetBarId() const { return m_nBarId; }
    int GetEntryIndex() const { return m_nEntryIndex; }
    const CString& GetThumbnailPath() const { return m_strThumbnailPath; }
    bool IsThumbnailPending() const { return m_bThumbnailPending != 0; }

private:
    int m_nBarId;
    IValueSettingChangeEvent* m_pHandler;
    int m_nEntryIndex;
    CString m_strThumbnailPath;
    CString m_strFolder;
    volatile LONG m_bThumbnailPending = 0;
};

class CPalmoItemBarRootItem : public CPalmoItemContainBase {
public:
    // One entry per string (types 12, 13) or per number (16, 17), in array order.
    // Give strings or numbers, not both; a null array gives no entries.
    CPalmoItemBarRootItem(int barId, int barType, IValueSettingChangeEvent* handler, const CStringArray* strings,
                          const CArray<int, int>* numbers, LPCWSTR folder, IPalmoItemServer* server);

    bool STDMETHODCALLTYPE IsActionEntry() override { return false; }
};

class CPalmoItemBarBackItem : public CPalmoItemContainBase {
public:
    static constexpr int kImageId = 31000;
    CPalmoItemBarBackItem(IPalmoItemClient* parent, IPalmoItemServer* server, LPCWSTR name);

    bool STDMETHODCALLTYPE GetTypeGuid(BYTE* buffer, int* size) override;
};

// True when the item is a bar's back entry.
bool IsBarBackItem(IPalmoItemClient* item);
