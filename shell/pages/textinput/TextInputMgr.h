// CTextInputMgr: the main program's proxy of the on-screen keyboard program
// "PalmoUITextInput.exe", which lies beside the main program. It starts the program
// over the text-input page's edit area, exchanges text, style and rectangles with it
// through the shared block and sends it commands. The program runs until the
// proxy's last reference goes.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <memory>
#include <optional>
#include <vector>

#include "classlib/String.h"
#include "ipc/SharedBlock.h"
#include "textinput/ProgramStart.h"
#include "textinput/SharedTextInput.h"

// {E222B573-C4E9-4482-868C-368F13AA07E1}
extern const IID IID_ITextInputMgr;
// {9FF7D358-BDE7-4455-8CFB-1529A95E8408}
extern const IID IID_ITextInputCtrl;

class ITextInputCtrl : public IUnknown {
public:
    // Starts the keyboard program over (left, top, right, bottom) in screen
    // coordinates. S_OK, also when its window exists already; E_FAIL without a window.
    virtual HRESULT STDMETHODCALLTYPE Open(UINT_PTR id, int left, int top, int right, int bottom, LPCWSTR initialText,
                                           int unused, int mode) = 0;
    virtual int STDMETHODCALLTYPE GetKeyCount() = 0;
    // Key i relative to the input rectangle, 5 pixels taller above and 10 below.
    virtual RECT STDMETHODCALLTYPE GetKeyRect(int index) = 0;
    // The program's result rectangle (relative) while shown, else empty.
    virtual RECT STDMETHODCALLTYPE GetResultRect() = 0;
    virtual RECT STDMETHODCALLTYPE GetInputArea() = 0;
    virtual int STDMETHODCALLTYPE SetStyle(const int style[6], double value1, double value2) = 0;
};

class ITextInputMgr : public IUnknown {
public:
    virtual LRESULT STDMETHODCALLTYPE SendRequest(LPARAM a, WPARAM b) = 0;
    virtual void STDMETHODCALLTYPE SetText(LPCWSTR text) = 0;
    virtual void STDMETHODCALLTYPE PostWindowHandle(LPARAM value) = 0;
    // A key at a screen rectangle; the program's id for it (0 without a program).
    virtual int STDMETHODCALLTYPE AddKeyRect(const RECT& screenRect) = 0;
    virtual void STDMETHODCALLTYPE PostKeyState(LPARAM a, WPARAM b) = 0;
    virtual void STDMETHODCALLTYPE PostOp8() = 0;
    virtual void STDMETHODCALLTYPE PostOp9(LPARAM value) = 0;
    virtual void STDMETHODCALLTYPE PostOp10(LPARAM value) = 0;
    virtual void STDMETHODCALLTYPE PostKeySelect(LPARAM value) = 0;
    virtual void STDMETHODCALLTYPE RemoveKeyRect(int id) = 0;
    // The program's current text; the caller frees it with SysFreeString.
    virtual BSTR STDMETHODCALLTYPE GetText(LPARAM value) = 0;
    virtual void STDMETHODCALLTYPE SetTextWith(LPARAM value, LPCWSTR text) = 0;
    virtual void STDMETHODCALLTYPE Show(BYTE shown) = 0;
    virtual void STDMETHODCALLTYPE SetOffset(int offset) = 0;
    virtual void STDMETHODCALLTYPE ReplaceText(LPCWSTR text) = 0;
};

class CTextInputMgr final : public ITextInputMgr, public ITextInputCtrl {
public:
    // The count starts at 0: the creator takes the first reference.
    CTextInputMgr() = default;
    CTextInputMgr(const CTextInputMgr&) = delete;
    CTextInputMgr& operator=(const CTextInputMgr&) = delete;

    // IUnknown, shared by both interfaces; IUnknown gives the ITextInputCtrl face.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_cRef); }
    // The last release closes the program and deletes the proxy.
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextInputCtrl
    HRESULT STDMETHODCALLTYPE Open(UINT_PTR id, int left, int top, int right, int bottom, LPCWSTR initialText,
                                   int unused, int mode) override;
    int STDMETHODCALLTYPE GetKeyCount() override { return static_cast<int>(m_keys.size()); }
    RECT STDMETHODCALLTYPE GetKeyRect(int index) override;
    RECT STDMETHODCALLTYPE GetResultRect() override;
    RECT STDMETHODCALLTYPE GetInputArea() override;
    int STDMETHODCALLTYPE SetStyle(const int style[6], double value1, double value2) override;

    // ITextInputMgr
    LRESULT STDMETHODCALLTYPE SendRequest(LPARAM a, WPARAM b) override;
    void STDMETHODCALLTYPE SetText(LPCWSTR text) override;
    void STDMETHODCALLTYPE PostWindowHandle(LPARAM value) override;
    int STDMETHODCALLTYPE AddKeyRect(const RECT& screenRect) override;
    void STDMETHODCALLTYPE PostKeyState(LPARAM a, WPARAM b) override;
    void STDMETHODCALLTYPE PostOp8() override;
    void STDMETHODCALLTYPE PostOp9(LPARAM value) override;
    void STDMETHODCALLTYPE PostOp10(LPARAM value) override;
    void STDMETHODCALLTYPE PostKeySelect(LPARAM value) override;
    void STDMETHODCALLTYPE RemoveKeyRect(int id) override;
    BSTR STDMETHODCALLTYPE GetText(LPARAM value) override;
    void STDMETHODCALLTYPE SetTextWith(LPARAM value, LPCWSTR text) override;
    void STDMETHODCALLTYPE Show(BYTE shown) override;
    void STDMETHODCALLTYPE SetOffset(int offset) override;
    void STDMETHODCALLTYPE ReplaceText(LPCWSTR text) override;

    // Open in two halves, so that the caller's thread goes on answering while the
    // program gets ready: the program starts on a worker, which posts message to notify
    // when it is done; FinishOpen then takes its window. False when a start is under
    // way already or the window exists (nothing started).
    bool BeginOpen(UINT_PTR id, const RECT& input, LPCWSTR initialText, int mode, HWND notify, UINT message);
    // Whether a start begun is still under way (its worker not done).
    bool IsOpening() const { return m_pStart && !m_pStart->Done(); }
    // Takes the window of a start whose worker is done: S_OK with a window, E_FAIL
    // without; E_PENDING while the worker still works, S_FALSE without a start.
    HRESULT FinishOpen();

    HWND GetProgramWindow() const { return m_hProgram; }
    // The block's name for an id.
    static CString BlockName(UINT_PTR id);

private:
    ~CTextInputMgr();

    struct KeyRecord {
        int32_t id;
        RECT rect;  // relative to the input rectangle's top-left
    };
    static_assert(sizeof(KeyRecord) == 20, "key record");

    stSharedTextInput* Block() const { return m_pBlock ? m_pBlock->As<stSharedTextInput>() : nullptr; }
    // A message to the keyboard program, answered within timeoutMs or taken as not
    // answered (0): a program that hangs must not hold the interface. After a send it
    // left unanswered, sends for a while get no answer without waiting.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool* answered = nullptr);
    // What both halves of an opening share: the block, the input rectangle, the text.
    void PrepareOpen(UINT_PTR id, const RECT& input, LPCWSTR initialText, int mode);
    static CString ProgramParameters(UINT_PTR id);
    HRESULT TakeProgramWindow(HWND window);
    void WriteText(LPCWSTR text);
    RECT ReadResultRect() const;
    RECT ToInputRelative(const RECT& screen) const;

    LONG m_cRef = 0;
    HWND m_hProgram = nullptr;
    RECT m_rcInput = {0, 0, 0, 0};
    std::shared_ptr<CNamedSharedBlock> m_pBlock;
    std::shared_ptr<CProgramStart> m_pStart;
    std::vector<KeyRecord> m_keys;
    BYTE m_bVisible = 0;
    RECT m_rcResult = {0, 0, 0, 0};
    int m_nOffset = 0;
    // When the last send was left unanswered (none: the program answers). Any tick is
    // a valid time here, 0 included: a marker forced odd lay a millisecond ahead of the
    // clock, and the call right after it read that as 49 days gone and waited again.
    std::optional<DWORD> m_unansweredAt;
};
