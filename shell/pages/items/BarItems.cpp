/*
 * Builds a bar's entries from strings or numbers and gets their text, pictures and file paths from
 * the event handler. The root makes one entry per array element, and each entry passes its bar id
 * and index to the handler to say which element it means. When a control attaches, the entry works
 * out a thumbnail path, then uses the file found there or gives a job to the registered queue,
 * which answers through OnImageReady.
 */
#include "items/BarItems.h"

#include "items/BarThumbnailQueue.h"
#include "sysutil/Folders.h"

namespace {

// A plain pointer that owns nothing: whoever registers a queue must set null here before the queue
// goes away.
IBarThumbnailQueue* g_thumbnailQueue = nullptr;

PalmoItemInit EntryInit(const BarEntryInit& init) {
    PalmoItemInit item;
    item.parent = init.parent;
    item.server = init.server;
    item.name = init.text;
    item.index = init.entryIndex;
    return item;
}

PalmoItemInit RootInit(IPalmoItemServer* server) {
    PalmoItemInit item;
    item.server = server;
    return item;
}

// For D:\pics\a.jpg the last backslash is at 7, so Mid(8) gives a.jpg. A name without a backslash
// comes back whole.
CString FileNameOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

IBarThumbnailQueue* GetBarThumbnailQueue() { return g_thumbnailQueue; }
void SetBarThumbnailQueue(IBarThumbnailQueue* queue) { g_thumbnailQueue = queue; }

CPalmoItemBarItem::CPalmoItemBarItem(const BarEntryInit& init)
    : CPalmoItemContainBase(EntryInit(init)),
      m_nBarId(init.barId),
      m_pHandler(init.handler),
      m_nEntryIndex(init.entryIndex),
      m_strFolder(init.folder) {
    if (m_pHandler) m_pHandler->AddRef();
    m_bState = init.checked;
}

CPalmoItemBarItem::~CPalmoItemBarItem() {
    if (m_pHandler) m_pHandler->Release();
}

// The handler is asked only while the title is empty, and its answer is kept. The returned pointer
// belongs to m_strTitle and holds until that string changes.
LPCWSTR STDMETHODCALLTYPE CPalmoItemBarItem::GetCaption() {
    if (m_strTitle.IsEmpty() && m_pHandler) {
        WCHAR text[MAX_PATH] = {};
        m_pHandler->GetEntryText(m_nBarId, 0, m_nEntryIndex, text);
        // Ends the text even if the handler filled the whole buffer.
        text[MAX_PATH - 1] = 0;
        m_strTitle.Format(L"%s", text);
    }
    return m_strTitle;
}

int STDMETHODCALLTYPE CPalmoItemBarItem::DrawImage(HDC dc, int width, int height, int variant) {
    // Only an unchecked entry in the normal variant is drawn by the handler; a checked entry or
    // another variant gets the base drawing.
    if (!m_bState && m_pHandler && variant == kItemImageNormal) {
        m_pHandler->DrawEntryPicture(m_nBarId, 0, m_nEntryIndex, dc, width, height);
        return -1;
    }
    return CPalmoItemContainBase::DrawImage(dc, width, height, variant);
}

bool STDMETHODCALLTYPE CPalmoItemBarItem::DrawItemImage(HDC dc, int width, int height) {
    if (!m_pHandler) return false;
    m_pHandler->DrawEntryPicture(m_nBarId, 0, m_nEntryIndex, dc, width, height);
    return true;
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemBarItem::GetImagePath(BYTE* keepAspect, int) {
    if (keepAspect) *keepAspect = 0;
    return m_strThumbnailPath.IsEmpty() ? nullptr : m_strThumbnailPath.GetString();
}

// Returns true when the outcome is known at once, be it a thumbnail file or none, and false when a
// queued job will report later.
bool STDMETHODCALLTYPE CPalmoItemBarItem::AttachView(IPalmoItemInfoHandler* control) {
    m_pControl = control;
    m_strThumbnailPath.Empty();
    WCHAR source[MAX_PATH] = {};
    if (m_pHandler && m_pHandler->GetEntryPath(m_nBarId, 0, m_nEntryIndex, source) == 1) {
        source[MAX_PATH - 1] = 0;
        m_strThumbnailPath = m_strFolder + L"Thumbnail\\BarUi\\" + FileNameOf(source);
        if (GetPathKind(m_strThumbnailPath) == kPathFile) {
            NotifyControl(TRUE, TRUE);
            return true;
        }
        if (IBarThumbnailQueue* queue = GetBarThumbnailQueue()) {
            queue->Start(m_pServer);
            // Set before the job is queued: a worker could finish first, and setting it afterwards
            // would overwrite the 0 from OnImageReady and leave the entry pending.
            InterlockedExchange(&m_bThumbnailPending, 1);
            queue->QueueJob(source, m_strThumbnailPath, this, control);
            return false;
        }
    }
    NotifyControl(FALSE, FALSE);
    return true;
}

void STDMETHODCALLTYPE CPalmoItemBarItem::OnImageReady() {
    // The control is told before the flag drops, so an entry that stops pending has already
    // reported its image.
    NotifyControl(TRUE, FALSE);
    InterlockedExchange(&m_bThumbnailPending, 0);
}

CPalmoItemBarRootItem::CPalmoItemBarRootItem(int barId, int barType, IValueSettingChangeEvent* handler,
                                             const CStringArray* strings, const CArray<int, int>* numbers,
                                             LPCWSTR folder, IPalmoItemServer* server)
    : CPalmoItemContainBase(RootInit(server)) {
    BarEntryInit entry;
    entry.barId = barId;
    entry.parent = this;
    entry.server = server;
    entry.handler = handler;
    entry.folder = folder;
    const bool stringBar = barType == kBarTypeStrings || barType == kBarTypeCheckedStrings;
    // Exactly one array must be given; with both or neither, the root stays empty. Strings also
    // need one of the two string types, while numbers are accepted with any type.
    if (stringBar && strings && !numbers) {
        entry.checked = barType == kBarTypeCheckedStrings;
        for (INT_PTR i = 0; i < strings->GetSize(); ++i) {
            entry.entryIndex = static_cast<int>(i);
            entry.text = strings->GetAt(i);
            AddChild(new CPalmoItemBarItem(entry));
        }
    } else if (numbers && !strings) {
        entry.checked = barType == kBarTypeCheckedNumbers;
        for (INT_PTR i = 0; i < numbers->GetSize(); ++i) {
            // The index is the number itself, not its position: {4, 9} gives entries 4 and 9,
            // where two strings would give 0 and 1. No text is set, so captions come from the
            // handler.
            entry.entryIndex = numbers->GetAt(i);
            AddChild(new CPalmoItemBarItem(entry));
        }
    }
}

CPalmoItemBarBackItem::CPalmoItemBarBackItem(IPalmoItemClient* parent, IPalmoItemServer* server, LPCWSTR name)
    : CPalmoItemContainBase([&] {
          PalmoItemInit init;
          init.parent = parent;
          init.server = server;
          init.imageId = kImageId;
          init.name = name;
          return init;
      }()) {}

// Two-step call: a null buffer yields the needed size, 16 bytes, and the second call must pass
// exactly that size or it fails.
bool STDMETHODCALLTYPE CPalmoItemBarBackItem::GetTypeGuid(BYTE* buffer, int* size) {
    if (!size) return false;
    if (!buffer) {
        *size = sizeof(GUID);
        return true;
    }
    if (*size != static_cast<int>(sizeof(GUID))) return false;
    memcpy(buffer, &ITEMTYPE_BarBackItem, sizeof(GUID));
    return true;
}

bool IsBarBackItem(IPalmoItemClient* item) {
    GUID type = {};
    int size = sizeof(GUID);
    return item && item->GetTypeGuid(reinterpret_cast<BYTE*>(&type), &size) && IsEqualGUID(type, ITEMTYPE_BarBackItem);
}
