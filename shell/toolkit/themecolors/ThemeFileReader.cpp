// The theme file through the MSXML 6.0 DOM: /root/* are the sets, each with a
// "title" and a "color" element holding one "bgr" element per colour. The file is
// read whole first, with a cap on its size like every file the programs read, and the
// DOM parses those bytes. A theme never needs a document type declaration, and one
// could make the DOM expand entities far beyond the file's size: the DOM is told to
// refuse it, and a document that has one is not taken even where the DOM ignores that.
#include <objbase.h>
#include <msxml2.h>

#include "profile/WholeFile.h"
#include "themecolors/ThemeColors.h"

namespace {

// MSXML 6.0's DOM document and its second interface (properties); the SDK header that
// names them is not available here.
const CLSID kClsidDomDocument60 = {0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
const IID kIidDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Owns one COM interface reference.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { if (m_p) m_p->Release(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class Bstr {
public:
    explicit Bstr(LPCWSTR text) : m_b(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

// COM for the reading, when the thread has none yet.
class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() { if (SUCCEEDED(m_hr)) CoUninitialize(); }

private:
    HRESULT m_hr;
};

CString NodeText(IXMLDOMNode* node) {
    BSTR text = nullptr;
    CString result;
    if (SUCCEEDED(node->get_text(&text)) && text) result = text;
    SysFreeString(text);
    return result;
}

// The set an element describes, when it has a title and enough colours.
bool ReadSet(IXMLDOMNode* element, CThemeColorSet* set) {
    ComRef<IXMLDOMNode> title, color;
    if (element->selectSingleNode(Bstr(L"title"), title.Out()) != S_OK || !title) return false;
    if (element->selectSingleNode(Bstr(L"color"), color.Out()) != S_OK || !color) return false;
    ComRef<IXMLDOMNodeList> bgrs;
    if (FAILED(color->selectNodes(Bstr(L"bgr"), bgrs.Out())) || !bgrs) return false;
    long count = 0;
    bgrs->get_length(&count);
    std::vector<DWORD> colors;
    for (long i = 0; i < count; ++i) {
        ComRef<IXMLDOMNode> bgr;
        if (SUCCEEDED(bgrs->get_item(i, bgr.Out())) && bgr) colors.push_back(ParseHexColor(NodeText(bgr.operator->())));
    }
    if (colors.size() < kMinThemeColors) return false;
    set->m_strName = NodeText(title.operator->());
    set->m_colors = std::move(colors);
    return true;
}

// A stream over a copy of the bytes, for the DOM to load; null when out of memory.
IStream* StreamOf(const std::vector<BYTE>& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    void* data = GlobalLock(memory);
    if (data) memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (!data || FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

}  // namespace

bool ReadThemeFile(LPCWSTR path, std::vector<CThemeColorSet>* sets) {
    if (!path || !sets) return false;
    std::vector<BYTE> bytes;
    if (ReadWholeFile(path, kMaxThemeFileBytes, bytes) != WholeFileStatus::ok) return false;
    ComScope com;
    ComRef<IXMLDOMDocument2> document;
    if (FAILED(CoCreateInstance(kClsidDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIidDomDocument2,
                                reinterpret_cast<void**>(document.Out()))) ||
        !document)
        return false;
    VARIANT prohibit;
    VariantInit(&prohibit);
    prohibit.vt = VT_BOOL;
    prohibit.boolVal = VARIANT_TRUE;
    if (FAILED(document->setProperty(Bstr(L"ProhibitDTD"), prohibit))) return false;
    // A synchronous load: the sets are needed as soon as the store exists.
    document->put_async(VARIANT_FALSE);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = StreamOf(bytes);
    if (!source.punkVal) return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->load(source, &loaded);
    VariantClear(&source);
    if (FAILED(hr) || loaded != VARIANT_TRUE) return false;
    ComRef<IXMLDOMDocumentType> declaration;
    if (FAILED(document->get_doctype(declaration.Out())) || declaration) return false;

    ComRef<IXMLDOMNodeList> elements;
    if (FAILED(document->selectNodes(Bstr(L"/root/*"), elements.Out())) || !elements) return true;
    long count = 0;
    elements->get_length(&count);
    for (long i = 0; i < count; ++i) {
        ComRef<IXMLDOMNode> element;
        if (FAILED(elements->get_item(i, element.Out())) || !element) continue;
        CThemeColorSet set;
        if (ReadSet(element.operator->(), &set)) sets->push_back(std::move(set));
    }
    return true;
}
