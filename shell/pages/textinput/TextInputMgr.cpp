#include "textinput/TextInputMgr.h"

#include "textinput/ProcessWindow.h"

const IID IID_ITextInputMgr = {0xE222B573, 0xC4E9, 0x4482, {0x86, 0x8C, 0x36, 0x8F, 0x13, 0xAA, 0x07, 0xE1}};
const IID IID_ITextInputCtrl = {0x9FF7D358, 0xBDE7, 0x4455, {0x8C, 0xFB, 0x15, 0x29, 0xA9, 0x5E, 0x84, 0x08}};

namespace {

CString ProgramFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (WCHAR* slash = wcsrchr(path, L'\\')) *slash = 0;
    return path;
}

CString ProgramPath() { return ProgramFolder() + L"\\" + kTextInputProgram; }

RECT ToRect(const int32_t r[4]) { return {r[0], r[1], r[2], r[3]}; }

// How long the keyboard program may take to answer a command, and the question of
// every touch start; a program that took longer is not asked again for a while.
constexpr DWORD kCommandAnswerMs = 1000;
constexpr DWORD kTouchAnswerMs = 100;
constexpr DWORD kQuietAfterSilenceMs = 2000;

// A null window would make PostMessage a message to this thread's own queue, where
// the main loop would take it for one of its own.
void PostIfWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window) PostMessageW(window, message, wParam, lParam);
}

}  // namespace

CString CTextInputMgr::BlockName(UINT_PTR id) {
    CString name;
    name.Format(kTextInputBlockFormat, static_cast<unsigned long long>(id));
    return name;
}

CTextInputMgr::~CTextInputMgr() = default;

HRESULT STDMETHODCALLTYPE CTextInputMgr::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextInputCtrl)) {
        *out = static_cast<ITextInputCtrl*>(this);
    } else if (IsEqualIID(iid, IID_ITextInputMgr)) {
        *out = static_cast<ITextInputMgr*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CTextInputMgr::Release() {
    if (--m_cRef > 0) return static_cast<ULONG>(m_cRef);
    if (m_pStart) m_pStart->Abandon();  // a program still starting is closed once it shows
    PostIfWindow(m_hProgram, WM_TI_CLOSE, 0, 0);
    m_hProgram = nullptr;
    m_keys.clear();
    m_pBlock.reset();
    delete this;
    return 0;
}

HRESULT STDMETHODCALLTYPE CTextInputMgr::Open(UINT_PTR id, int left, int top, int right, int bottom,
                                              LPCWSTR initialText, int, int mode) {
    if (m_hProgram && IsWindow(m_hProgram)) return S_OK;
    PrepareOpen(id, {left, top, right, bottom}, initialText, mode);
    return TakeProgramWindow(StartProcessAndFindWindow(ProgramPath(), ProgramParameters(id)));
}

bool CTextInputMgr::BeginOpen(UINT_PTR id, const RECT& input, LPCWSTR initialText, int mode, HWND notify,
                              UINT message) {
    if (m_pStart || (m_hProgram && IsWindow(m_hProgram))) return false;
    PrepareOpen(id, input, initialText, mode);
    // A program found after the proxy gave its start up is closed as the proxy would.
    m_pStart = CProgramStart::Begin(ProgramPath(), ProgramParameters(id), notify, message,
                                    [](HWND window) { PostIfWindow(window, WM_TI_CLOSE, 0, 0); });
    return true;
}

HRESULT CTextInputMgr::FinishOpen() {
    if (!m_pStart) return S_FALSE;
    if (!m_pStart->Done()) return E_PENDING;
    const HWND window = m_pStart->TakeWindow();
    m_pStart.reset();
    return TakeProgramWindow(window);
}

void CTextInputMgr::PrepareOpen(UINT_PTR id, const RECT& input, LPCWSTR initialText, int mode) {
    m_hProgram = nullptr;
    m_rcInput = input;
    if (!m_pBlock) {
        auto block = std::make_shared<CNamedSharedBlock>();
        // Without a block the program still starts; what would go through it is lost.
        if (block->Open(BlockName(id), sizeof(stSharedTextInput))) m_pBlock = block;
    }
    if (stSharedTextInput* b = Block()) {
        b->rect[0] = input.left;
        b->rect[1] = input.top;
        b->rect[2] = input.right;
        b->rect[3] = input.bottom;
        b->mode = mode;
    }
    WriteText(initialText);
}

CString CTextInputMgr::ProgramParameters(UINT_PTR id) {
    CString parameters;
    parameters.Format(L"%I64x", static_cast<unsigned long long>(id));
    return parameters;
}

HRESULT CTextInputMgr::TakeProgramWindow(HWND window) {
    if (!window) return E_FAIL;
    m_hProgram = window;
    m_unansweredAt.reset();
    Send(WM_TI_INIT, 0, 0, kCommandAnswerMs);
    m_rcResult = ToInputRelative(ReadResultRect());
    return S_OK;
}

RECT STDMETHODCALLTYPE CTextInputMgr::GetKeyRect(int index) {
    if (index < 0 || index >= GetKeyCount()) return {0, 0, 0, 0};
    RECT r = m_keys[static_cast<size_t>(index)].rect;
    r.top -= 5;
    r.bottom += 10;
    return r;
}

RECT STDMETHODCALLTYPE CTextInputMgr::GetResultRect() {
    return m_bVisible ? m_rcResult : RECT{0, 0, 0, 0};
}

RECT STDMETHODCALLTYPE CTextInputMgr::GetInputArea() {
    // Asked at every touch start: a program the page has not shown has no area, and
    // one that does not answer at once has none to touch either.
    if (!m_hProgram || !m_bVisible || Send(WM_TI_IS_SHOWN, 0, 0, kTouchAnswerMs) != 1) return {0, 0, 0, 0};
    const int width = m_rcInput.right - m_rcInput.left;
    const int height = m_rcInput.bottom - m_rcInput.top;
    return {0, m_nOffset, width, m_nOffset + height};
}

int STDMETHODCALLTYPE CTextInputMgr::SetStyle(const int style[6], double value1, double value2) {
    if (stSharedTextInput* b = Block()) {
        for (int i = 0; i < 6; ++i) b->style[i] = style ? style[i] : 0;
        b->styleValue1 = value1;
        b->styleValue2 = value2;
    }
    Send(WM_TI_STYLE_CHANGED, 0, 0, kCommandAnswerMs);
    m_rcResult = ToInputRelative(ReadResultRect());
    return 1;
}

LRESULT STDMETHODCALLTYPE CTextInputMgr::SendRequest(LPARAM a, WPARAM b) {
    return Send(WM_TI_REQUEST, b, a, kCommandAnswerMs);
}

void STDMETHODCALLTYPE CTextInputMgr::SetText(LPCWSTR text) {
    WriteText(text);
    Send(WM_TI_TEXT_CHANGED, 0, 0, kCommandAnswerMs);
}

void STDMETHODCALLTYPE CTextInputMgr::PostWindowHandle(LPARAM value) { PostIfWindow(m_hProgram, WM_TI_OP5, 0, value); }

int STDMETHODCALLTYPE CTextInputMgr::AddKeyRect(const RECT& screenRect) {
    if (!m_hProgram) return 0;
    if (stSharedTextInput* b = Block()) {
        b->rect[0] = screenRect.left;
        b->rect[1] = screenRect.top;
        b->rect[2] = screenRect.right;
        b->rect[3] = screenRect.bottom;
    }
    bool answered = false;
    const int id = static_cast<int>(Send(WM_TI_ADD_KEY, 0, 0, kCommandAnswerMs, &answered));
    if (!answered) return 0;  // no key the program knows
    m_keys.push_back({id, ToInputRelative(screenRect)});
    return id;
}

void STDMETHODCALLTYPE CTextInputMgr::PostKeyState(LPARAM a, WPARAM b) { PostIfWindow(m_hProgram, WM_TI_OP7, b, a); }
void STDMETHODCALLTYPE CTextInputMgr::PostOp8() { PostIfWindow(m_hProgram, WM_TI_OP8, 0, 0); }
void STDMETHODCALLTYPE CTextInputMgr::PostOp9(LPARAM value) { PostIfWindow(m_hProgram, WM_TI_OP9, 0, value); }
void STDMETHODCALLTYPE CTextInputMgr::PostOp10(LPARAM value) { PostIfWindow(m_hProgram, WM_TI_OP10_11, 0, value); }
void STDMETHODCALLTYPE CTextInputMgr::PostKeySelect(LPARAM value) { PostIfWindow(m_hProgram, WM_TI_OP10_11, 1, value); }

void STDMETHODCALLTYPE CTextInputMgr::RemoveKeyRect(int id) {
    PostIfWindow(m_hProgram, WM_TI_REMOVE_KEY, 0, id);
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        if (it->id == id) {
            m_keys.erase(it);
            break;
        }
    }
}

BSTR STDMETHODCALLTYPE CTextInputMgr::GetText(LPARAM value) {
    Send(WM_TI_GET_TEXT, 0, value, kCommandAnswerMs);
    const stSharedTextInput* b = Block();
    if (!b) return SysAllocString(L"");
    WCHAR text[kTextInputMaxChars + 1] = {};
    memcpy(text, b->text, sizeof(b->text));  // the partner may leave it unterminated
    return SysAllocString(text);
}

void STDMETHODCALLTYPE CTextInputMgr::SetTextWith(LPARAM value, LPCWSTR text) {
    WriteText(text);
    Send(WM_TI_TEXT_CHANGED_WITH, 0, value, kCommandAnswerMs);
}

void STDMETHODCALLTYPE CTextInputMgr::Show(BYTE shown) {
    if (shown != m_bVisible) PostIfWindow(m_hProgram, WM_TI_SHOW, shown ? 1 : 0, 0);
    m_bVisible = shown;
}

void STDMETHODCALLTYPE CTextInputMgr::SetOffset(int offset) {
    m_nOffset = offset;
    Send(WM_TI_SET_OFFSET, static_cast<WPARAM>(offset), 0, kCommandAnswerMs);
}

void STDMETHODCALLTYPE CTextInputMgr::ReplaceText(LPCWSTR text) {
    WriteText(text);
    Send(WM_TI_REPLACE_TEXT, 0, 0, kCommandAnswerMs);
}

LRESULT CTextInputMgr::Send(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool* answered) {
    if (answered) *answered = false;
    if (!m_hProgram) return 0;
    if (m_unansweredAt && GetTickCount() - *m_unansweredAt < kQuietAfterSilenceMs) return 0;
    // Blocking: a message another program sends meanwhile (a close, a quit) waits until
    // this call is over, rather than running inside it and freeing the proxy under it.
    // The keyboard program only posts to the main program, so it never waits on this.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(m_hProgram, message, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &result)) {
        m_unansweredAt = GetTickCount();
        return 0;
    }
    m_unansweredAt.reset();
    if (answered) *answered = true;
    return static_cast<LRESULT>(result);
}

void CTextInputMgr::WriteText(LPCWSTR text) {
    stSharedTextInput* b = Block();
    if (!b) return;
    // Cut to the block's 1024 characters; the last one may be a character, not a zero.
    memset(b->text, 0, sizeof(b->text));
    if (text) wcsncpy(b->text, text, kTextInputMaxChars);
}

RECT CTextInputMgr::ReadResultRect() const {
    const stSharedTextInput* b = Block();
    return b ? ToRect(b->resultRect) : RECT{0, 0, 0, 0};
}

RECT CTextInputMgr::ToInputRelative(const RECT& screen) const {
    RECT r = screen;
    OffsetRect(&r, -m_rcInput.left, -m_rcInput.top);
    return r;
}
