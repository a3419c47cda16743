/*
 * Checks the text input page against real windows, with the keyboard program and the event sink
 * replaced by fakes that only record. A fixture creates an owner window and a page, connects the
 * fakes and initializes the page. The tests then call the page's touch and message handlers
 * directly and compare what the fakes recorded or what was posted to the owner. A second fixture
 * builds pages with or without pictures decoded beforehand and compares their layout. No test runs
 * a full message loop, so whatever is checked must have happened or been posted by the time the
 * call returns.
 */
#include "textinput/LayerTextInputSetting.h"
#include "textinput/TextInputPictureLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerTemplate.h"
#include "ToolkitTestSupport.h"
#include "itemserver/ItemCommands.h"

namespace {

// Records what the page asks of the keyboard program.
class FakeProxy : public ITextInputMgr {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counts only and never deletes, since the fakes are fixture members or locals. The count
    // starts at 0, so it must be back at 0 once the page is gone.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    LRESULT STDMETHODCALLTYPE SendRequest(LPARAM a, WPARAM b) override {
        Log(L"request", a, static_cast<LPARAM>(b));
        return 0;
    }
    void STDMETHODCALLTYPE SetText(LPCWSTR) override {}
    void STDMETHODCALLTYPE PostWindowHandle(LPARAM value) override { Log(L"window", value); }
    int STDMETHODCALLTYPE AddKeyRect(const RECT& r) override {
        key = r;
        Log(L"key");
        // An arbitrary id that the page must keep; the Initialize test expects it back from
        // GetFieldKeyId.
        return 7;
    }
    void STDMETHODCALLTYPE PostKeyState(LPARAM a, WPARAM b) override { Log(L"keystate", a, static_cast<LPARAM>(b)); }
    void STDMETHODCALLTYPE PostOp8() override {}
    void STDMETHODCALLTYPE PostOp9(LPARAM) override {}
    void STDMETHODCALLTYPE PostOp10(LPARAM) override {}
    void STDMETHODCALLTYPE PostKeySelect(LPARAM) override {}
    void STDMETHODCALLTYPE RemoveKeyRect(int) override {}
    BSTR STDMETHODCALLTYPE GetText(LPARAM value) override {
        Log(L"gettext", value);
        // A fresh BSTR for each call, which the caller has to free; changing text afterwards does
        // not affect one already given out.
        return SysAllocString(text.c_str());
    }
    void STDMETHODCALLTYPE SetTextWith(LPARAM, LPCWSTR) override {}
    void STDMETHODCALLTYPE Show(BYTE shown) override { Log(L"show", shown); }
    void STDMETHODCALLTYPE SetOffset(int offset) override { Log(L"offset", offset); }
    // Kept apart from calls, so Count and calls.back() do not see it.
    void STDMETHODCALLTYPE ReplaceText(LPCWSTR t) override { replaced.push_back(t); }

    struct Call {
        std::wstring what;
        LPARAM a, b;
    };
    void Log(LPCWSTR what, LPARAM a = 0, LPARAM b = 0) { calls.push_back({what, a, b}); }
    int Count(LPCWSTR what) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Call& c : calls) n += c.what == what;
        return n;
    }
    int refs = 0;
    RECT key = {};
    std::wstring text;
    std::vector<Call> calls;
    std::vector<std::wstring> replaced;
};

// Records the code and text of each input the page reports. The text is copied, so the caller's
// string may go after the call; the third argument is not recorded.
class FakeSink : public ITextInputEvent {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE Unused1() override { return 0; }
    HRESULT STDMETHODCALLTYPE Unused2() override { return 0; }
    HRESULT STDMETHODCALLTYPE OnTextInput(int code, LPCWSTR text, LPCWSTR) override {
        inputs.push_back({code, text});
        return S_OK;
    }
    int refs = 0;
    std::vector<std::pair<int, std::wstring>> inputs;
};

class TextInputPage : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        page = new CLayerTextInputSetting(kLayer, &sink, &owner);
        ASSERT_TRUE(page->Create(IDD_LAYER_SETTING, &owner));
        // The proxy has to be set before Initialize, which makes its first calls on it.
        page->SetTextInputMgr(&proxy);
        page->Initialize();
    }
    void TearDown() override {
        page->DestroyWindow();
        // The page goes before the counts are read, because it may hold references to the sink and
        // the proxy until then. The owner window, its parent, goes last.
        delete page;
        EXPECT_EQ(0, sink.refs);
        EXPECT_EQ(0, proxy.refs);
        owner.DestroyWindow();
    }
    // The first message of the kind waiting for the owner.
    bool OwnerGot(UINT message, MSG* out) {
        // The same value as lower and upper bound lets through this one message only. PeekMessageW
        // does not wait and returns only posted messages, so a message sent directly would not be
        // found here.
        return PeekMessageW(out, owner.m_hWnd, message, message, PM_REMOVE) != 0;
    }
    // Builds the message without posting it; the tests hand it to PreTranslateMessage themselves.
    MSG Event(WPARAM code, LPARAM value) {
        MSG msg = {};
        msg.hwnd = page->m_hWnd;
        msg.message = WM_INT_TEXTINPUT_EVENT;
        msg.wParam = code;
        msg.lParam = value;
        return msg;
    }

    const RECT kLayer = {0, 0, 1024, 768};
    CWnd owner;
    FakeProxy proxy;
    FakeSink sink;
    CLayerTextInputSetting* page = nullptr;
};

TEST(TextInputPagePictures, ComeFromTheProgramsFolderWhateverTheCurrentOne) {
    WCHAR program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    CString expected(program);
    // The + 1 keeps the backslash, so the folder is appended straight to the program's directory.
    expected = expected.Left(expected.ReverseFind(L'\\') + 1) + L"ImgHD\\Settings\\TextInput";
    WCHAR before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(SetCurrentDirectoryW(temp));
    const CString folder = CLayerTextInputSetting::PictureFolder();
    // The current directory belongs to the whole process, so it is put back before the result is
    // checked.
    SetCurrentDirectoryW(before);
    EXPECT_EQ(0, folder.CompareNoCase(expected)) << CStringA(folder).GetString();
}

// The field is 1024 - 154 - 226 = 644 wide, so the key's right edge is 226 + 644 - 10 = 860 and
// its bottom edge 20 + 84 - 18 = 86.
TEST_F(TextInputPage, InitializeHooksTheKeyboardProgramToTheField) {
    // Stops the test when too little was recorded, as calls[0] and calls.back() are read below.
    ASSERT_GE(proxy.calls.size(), 5u);
    EXPECT_EQ(L"request", proxy.calls[0].what);
    EXPECT_EQ(reinterpret_cast<LPARAM>(page->m_hWnd), proxy.calls[0].a);
    EXPECT_EQ(2024, proxy.calls[0].b);
    // Field (226, 20, 1024 - 154 - 226, 84) at scale 1, inset 6 / 18 / 10 / 18.
    EXPECT_EQ((RECT{232, 38, 860, 86}), proxy.key);
    EXPECT_EQ(7, page->GetFieldKeyId());
    EXPECT_EQ(1, proxy.Count(L"keystate"));
    EXPECT_EQ(1, proxy.Count(L"show"));
    EXPECT_EQ(1, proxy.Count(L"offset"));
    EXPECT_EQ(L"window", proxy.calls.back().what);
}

// A page that records the height of each of its drawings.
class CountedPage : public CLayerTextInputSetting {
public:
    using CLayerTextInputSetting::CLayerTextInputSetting;
    void DrawContent(CDC* dc) override {
        // Noted before the base class draws, so it is the height this very drawing starts with.
        drawnHeights.push_back(m_nHeight);
        CLayerTextInputSetting::DrawContent(dc);
    }
    std::vector<int> drawnHeights;
};

// The page's opening waits for every drawing of it: opened as the main dialog opens
// it, it is drawn once, at its own size, not first at the whole monitor's.
TEST_F(TextInputPage, OpenedHookedItIsDrawnOnceAtItsOwnSize) {
    // A proxy of its own keeps these calls and references apart from those of the fixture's page.
    FakeProxy otherProxy;
    auto* counted = new CountedPage(kLayer, &sink, &owner);
    ASSERT_TRUE(counted->OpenHooked(&owner, &otherProxy));
    EXPECT_TRUE(counted->IsWindowVisible());
    RECT window = {};
    counted->GetWindowRect(&window);
    // Asserted, not just expected, because element 0 is read next.
    ASSERT_EQ(1u, counted->drawnHeights.size());
    EXPECT_EQ(window.bottom - window.top, counted->drawnHeights[0]);
    EXPECT_LT(counted->drawnHeights[0], kLayer.bottom - kLayer.top);
    EXPECT_EQ(L"window", otherProxy.calls.back().what);  // hooked to the keyboard program
    counted->DestroyWindow();
    delete counted;
    EXPECT_EQ(0, otherProxy.refs);
}

// The press decides: a release commits only when the press before it was on the button, wherever
// the release itself falls.
TEST_F(TextInputPage, PlusButtonCommitsWithCodeOneAndElsewhereOnlyClears) {
    proxy.text = L"hello";
    const auto& plus = page->GetPlusRect();
    page->OnTouch(100, 60, 0, 0, 0, 0, 0.0, 0.0);  // on the field, not the button
    page->OnTouch(100, 60, 2, 10, 0, 0, 0.0, 0.0);
    EXPECT_TRUE(sink.inputs.empty());

    // Ten pixels in from the button's top left corner.
    const int x = static_cast<int>(plus.x + 10), y = static_cast<int>(plus.y + 10);
    page->OnTouch(x, y, 0, 0, 0, 0, 0.0, 0.0);
    page->OnTouch(x + 500, y + 500, 2, 9, 0, 0, 0.0, 0.0);  // released anywhere
    ASSERT_EQ(1u, sink.inputs.size());
    EXPECT_EQ(1, sink.inputs[0].first);
    EXPECT_EQ(L"hello", sink.inputs[0].second);
    // The committed text also goes back to the keyboard program through ReplaceText.
    ASSERT_EQ(1u, proxy.replaced.size());
    EXPECT_EQ(L"hello", proxy.replaced[0]);

    // The press is over: the next release elsewhere commits nothing.
    page->OnTouch(100, 60, 2, 10, 0, 0, 0.0, 0.0);
    EXPECT_EQ(1u, sink.inputs.size());
}

TEST_F(TextInputPage, ProgramEventsReachTheSinkAndTheOwner) {
    proxy.text = L"";
    // A confirmation from the keyboard program reaches the sink with code 100, where the plus
    // button gives 1.
    MSG msg = Event(kTextInputConfirmed, 7);
    EXPECT_TRUE(page->PreTranslateMessage(&msg));
    ASSERT_EQ(1u, sink.inputs.size());
    EXPECT_EQ(100, sink.inputs[0].first);
    EXPECT_TRUE(proxy.replaced.empty());  // an empty text is not handed back

    msg = Event(kTextInputClose, 0);
    page->PreTranslateMessage(&msg);
    MSG got = {};
    ASSERT_TRUE(OwnerGot(WM_INT_BAR_CHOICE, &got));
    EXPECT_EQ(3u, got.wParam);
    EXPECT_EQ(1, got.lParam);

    // The event's value travels on as the wParam of the message to the owner, here 2.
    msg = Event(kTextInputSwitchPage, 2);
    page->PreTranslateMessage(&msg);
    ASSERT_TRUE(OwnerGot(WM_INT_SWITCH_PAGE, &got));
    EXPECT_EQ(2u, got.wParam);
}

// A dialog normally turns these keys into IDCANCEL and IDOK, which close it. PreTranslateMessage
// returning true means the key was consumed and gets no further.
TEST_F(TextInputPage, EscapeAndEnterDoNotClose) {
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        MSG msg = {page->m_hWnd, WM_KEYDOWN, key, 0};
        EXPECT_TRUE(page->PreTranslateMessage(&msg));
        EXPECT_TRUE(page->IsWindow());
    }
}

TEST_F(TextInputPage, MovingThePageTellsTheProgramItsWindowAgain) {
    // Initialize has already told the window once, so only the increase is checked. SetWindowPos
    // sends its move messages before it returns, so no waiting is needed.
    const int before = proxy.Count(L"window");
    page->SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(before + 1, proxy.Count(L"window"));
}

// The page's pictures decoded ahead on a worker, once, are what the page shows: a
// page given them lays itself out on them and decodes none of its own.
class TextInputPagePictureLoad : public GdiplusTest {
protected:
    void TearDown() override {
        for (CLayerTextInputSetting* page : pages) {
            page->DestroyWindow();
            delete page;
        }
        owner.DestroyWindow();
        GdiplusTest::TearDown();
    }
    CLayerTextInputSetting* MakePage(const CLayerTextInputSetting::PictureSet* given) {
        auto* page = new CLayerTextInputSetting({0, 0, 1024, 768}, nullptr, &owner);
        // The pictures are given before Create, since the test reads the layout right after it and
        // calls nothing else in between.
        if (given) page->SetPictures(*given);
        // Listed before Create, so TearDown also deletes a page whose window could not be made.
        pages.push_back(page);
        return page->Create(IDD_LAYER_SETTING, &owner) ? page : nullptr;
    }

    CWnd owner;
    std::vector<CLayerTextInputSetting*> pages;
};

TEST_F(TextInputPagePictureLoad, PicturesDecodedOnAWorkerAreThoseThePageShows) {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    constexpr UINT kDecoded = WM_APP + 7;
    const auto load = CTextInputPictureLoad::Begin(owner.m_hWnd, kDecoded);
    MSG msg;
    // Polls for the worker's message for up to 30 seconds. The unsigned difference of tick counts
    // stays right even when the counter wraps to 0.
    for (const DWORD start = GetTickCount(); !PeekMessageW(&msg, owner.m_hWnd, kDecoded, kDecoded, PM_REMOVE);) {
        ASSERT_LT(GetTickCount() - start, 30000u) << "the worker never told";
        // Sleeps until a posted message arrives, but at most 100 ms, so the time limit above is
        // looked at again even if none comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
    }
    ASSERT_TRUE(load->Done());
    const CLayerTextInputSetting::PictureSet decoded = load->Pictures();
    const CLayerTextInputSetting::PictureSet here = CLayerTextInputSetting::LoadPictureSet();
    for (size_t i = 0; i < decoded.size(); ++i) {
        // Both must be present or both absent; otherwise the next line could read through a null
        // picture.
        ASSERT_EQ(here[i] != nullptr, decoded[i] != nullptr) << i;
        if (here[i]) EXPECT_EQ(here[i]->GetHeight(), decoded[i]->GetHeight()) << i;
    }
    ASSERT_NE(nullptr, decoded[CLayerTextInputSetting::kBackground]) << "no background beside the tests";

    // A background of a height of its own: the page given it is laid out on it.
    CLayerTextInputSetting::PictureSet given = decoded;
    // Replaces the entry in the copy only; decoded keeps the real background, whose height is
    // needed for the scale below.
    given[CLayerTextInputSetting::kBackground] = std::make_shared<Gdiplus::Bitmap>(16, 37, PixelFormat32bppPARGB);
    CLayerTextInputSetting* own = MakePage(nullptr);
    CLayerTextInputSetting* ahead = MakePage(&given);
    ASSERT_TRUE(own && ahead);
    // Laid-out height per picture pixel, taken from the page that loaded its own pictures. If a
    // background 100 high were laid out 50 high, the scale would be 0.5 and the one of 37 would be
    // expected at 18.5.
    const double scale = own->GetBackgroundRect().height / decoded[CLayerTextInputSetting::kBackground]->GetHeight();
    EXPECT_NEAR(37 * scale, ahead->GetBackgroundRect().height, 0.01);
}

}  // namespace
