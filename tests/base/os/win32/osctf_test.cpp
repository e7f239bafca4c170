// The text services on Wine's own msctf: the program's context over our text
// store, the edit control's text read back through the store inside a real
// edit session (so under the store's lock), the open/close compartment set
// through Wine's compartment manager arriving as a state message, and the
// pump going through the thread manager.
#include <gtest/gtest.h>
#include <windows.h>
#include <msctf.h>
#include <textstor.h>

#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osctf.h"
#include "base/os/win32/osime.h"
#include "base/os/win32/osinput.h"
#include "engine/event/eventint.h"

namespace {

LRESULT CALLBACK CtfWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputOnWindowMessage(window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateCtfWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CtfWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvCtfTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"QvCtfTestWindow", L"ctf", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// Every message waiting in the input queue, data blocks freed.
std::vector<OsMsg> TakeAll() {
    std::vector<OsMsg> out;
    OsMsg msg = {};
    while (OsInputGetMessage(&msg)) {
        out.push_back(msg);
        if (msg.data && msg.type != OS_MSG_IME_COMPOSITION)
            MemFree(msg.data);
        msg = {};
    }
    return out;
}

void FreeAll(std::vector<OsMsg>& msgs) {
    for (OsMsg& m : msgs)
        if (m.type == OS_MSG_IME_COMPOSITION && m.data)
            MemFree(m.data);
    msgs.clear();
}

// An edit session that runs a test body while the context holds the lock.
class Session : public ITfEditSession {
public:
    explicit Session(std::function<void()> body) : m_body(std::move(body)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfEditSession)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP DoEditSession(TfEditCookie) override {
        ran = true;
        m_body();
        return S_OK;
    }
    bool ran = false;

private:
    ULONG m_refs = 1;
    std::function<void()> m_body;
};

bool InSession(const CtfInfo& info, DWORD flags, std::function<void()> body) {
    ITfContext* context = nullptr;
    if (FAILED(info.context->QueryInterface(IID_ITfContext, (void**)&context)))
        return false;
    Session session(std::move(body));
    HRESULT result = E_FAIL;
    HRESULT hr = context->RequestEditSession(info.clientId, &session, TF_ES_SYNC | flags, &result);
    context->Release();
    return SUCCEEDED(hr) && session.ran;
}

std::wstring ReadAll(ITextStoreACP* store) {
    WCHAR buffer[64] = {};
    TS_RUNINFO run = {};
    ULONG count = 0, runs = 0;
    LONG next = 0;
    if (store->GetText(0, -1, buffer, 64, &count, &run, 1, &runs, &next) != S_OK)
        return L"<error>";
    return std::wstring(buffer, count);
}

void SetOpenClose(const CtfInfo& info, LONG value) {
    ITfCompartmentMgr* mgr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info.threadMgr->QueryInterface(IID_ITfCompartmentMgr, (void**)&mgr));
    ITfCompartment* compartment = nullptr;
    ASSERT_HRESULT_SUCCEEDED(mgr->GetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, &compartment));
    VARIANT var;
    VariantInit(&var);
    var.vt = VT_I4;
    var.lVal = value;
    EXPECT_HRESULT_SUCCEEDED(compartment->SetValue(info.clientId, &var));
    compartment->Release();
    mgr->Release();
}

}  // namespace

TEST(OsCtf, StoreMirrorsEditControlUnderLocks) {
    HWND window = CreateCtfWindow();
    ASSERT_TRUE(window);
    TakeAll();
    ImeInitialize();
    ImeAttachWindow(window);
    ImeInfo ime;
    ImeGetInfo(&ime);
    ASSERT_TRUE(ime.tsfActive);
    CtfInfo info;
    CtfGetInfo(&info);
    ASSERT_TRUE(info.available);
    ASSERT_TRUE(info.context);
    ASSERT_TRUE(info.store);
    ITextStoreACP* store = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info.store->QueryInterface(IID_ITextStoreACP, (void**)&store));

    // Enabling gives the program's document the focus and reports the open
    // state (closed) of the current language.
    ImeCommand(window, IME_OP_ENABLE, 0, 0);
    std::vector<OsMsg> msgs = TakeAll();
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ((unsigned)OS_MSG_IME_STATE, msgs[0].type);
    EXPECT_EQ(1, msgs[0].x);
    EXPECT_EQ(0u, msgs[0].value);

    OsInputSetImeText(L"hello world", 12);
    OsInputSetImeCaret(3, 8, 2);
    WCHAR buffer[16];
    ULONG count = 0, runs = 0;
    LONG next = 0, end = -1;
    TS_RUNINFO run;
    EXPECT_EQ(TS_E_NOLOCK, store->GetText(0, -1, buffer, 16, &count, &run, 1, &runs, &next));
    EXPECT_EQ(TS_E_NOLOCK, store->GetEndACP(&end));

    ASSERT_TRUE(InSession(info, TF_ES_READ, [&] {
        EXPECT_EQ(L"hello world", ReadAll(store));
        EXPECT_HRESULT_SUCCEEDED(store->GetEndACP(&end));
        EXPECT_EQ(11, end);
        TS_SELECTION_ACP sel = {};
        ULONG fetched = 0;
        ASSERT_EQ(S_OK, store->GetSelection(TF_DEFAULT_SELECTION, 1, &sel, &fetched));
        EXPECT_EQ(1u, fetched);
        EXPECT_EQ(2, sel.acpStart);
        EXPECT_EQ(8, sel.acpEnd);
        EXPECT_EQ(TS_AE_END, sel.style.ase);
        EXPECT_EQ(E_INVALIDARG, store->GetSelection(2, 1, &sel, &fetched));

        struct {
            LONG start, end;
            ULONG size;
            HRESULT hr;
            ULONG count;
            LONG next;
        } cases[] = {
            {6, -1, 16, S_OK, 5, 11},           // to the text end
            {6, 3, 16, S_OK, 5, 11},            // end before start: to the end
            {0, 99, 4, S_OK, 4, 4},             // the caller's buffer bounds it
            {2, 5, 0, S_OK, 3, 5},              // size 0 copies nothing, reports the count
            {11, -1, 16, S_OK, 0, 11},          // start at the final 0: nothing
            {12, -1, 16, TS_E_INVALIDPOS, 0, 0},
            {-1, -1, 16, TS_E_INVALIDPOS, 0, 0},
        };
        for (auto& k : cases) {
            count = 99;
            next = 0;
            HRESULT hr = store->GetText(k.start, k.end, buffer, k.size, &count, &run, 1, &runs, &next);
            EXPECT_EQ(k.hr, hr) << k.start << "," << k.end;
            if (hr == S_OK) {
                EXPECT_EQ(k.count, count) << k.start << "," << k.end;
                EXPECT_EQ(k.next, next) << k.start << "," << k.end;
            }
        }

        // A second lock while one is held: a synchronous one is refused, an
        // asynchronous read-write one waits for the read lock to end.
        HRESULT result = S_OK;
        EXPECT_EQ(S_OK, store->RequestLock(TS_LF_READWRITE | TS_LF_SYNC, &result));
        EXPECT_EQ(TS_E_SYNCHRONOUS, result);
        EXPECT_EQ(S_OK, store->RequestLock(TS_LF_READ, &result));
        EXPECT_EQ(E_FAIL, result);
        EXPECT_EQ(S_OK, store->RequestLock(TS_LF_READWRITE, &result));
        EXPECT_EQ(TS_S_ASYNC, result);
    }));

    // The edit control's positions are cut to the text.
    OsInputSetImeCaret(99, 99, 0);
    TakeAll();
    ASSERT_TRUE(InSession(info, TF_ES_READWRITE, [&] {
        TS_SELECTION_ACP sel = {};
        ULONG fetched = 0;
        ASSERT_EQ(S_OK, store->GetSelection(0, 1, &sel, &fetched));
        EXPECT_EQ(0, sel.acpStart);
        EXPECT_EQ(11, sel.acpEnd);
        // The input method's selection is cut to the text too, with no
        // position below 0.
        sel.acpStart = -5;
        sel.acpEnd = 100;
        sel.style.ase = TS_AE_START;
        sel.style.fInterimChar = FALSE;
        EXPECT_EQ(S_OK, store->SetSelection(1, &sel));
        // Text inserted at the selection replaces it.
        sel.acpStart = 6;
        sel.acpEnd = 11;
        sel.style.ase = TS_AE_END;
        EXPECT_EQ(S_OK, store->SetSelection(1, &sel));
        LONG s = 0, e = 0;
        TS_TEXTCHANGE change = {};
        EXPECT_EQ(S_OK, store->InsertTextAtSelection(0, L"there", 5, &s, &e, &change));
        EXPECT_EQ(6, s);
        EXPECT_EQ(11, e);
        EXPECT_EQ(11, change.acpOldEnd);
        EXPECT_EQ(E_INVALIDARG, store->InsertTextAtSelection(TS_IAS_NOQUERY | TS_IAS_QUERYONLY, L"x", 1, &s, &e,
                                                             &change));
        EXPECT_EQ(L"hello there", ReadAll(store));
    }));
    msgs = TakeAll();
    // Two selections while nothing is composed, then the end of the edit
    // reports the mirror as a composition block.
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ((unsigned)OS_MSG_IME_SELECTION, msgs[0].type);
    EXPECT_EQ(0, msgs[0].x);
    EXPECT_EQ(0u, msgs[0].value);
    EXPECT_EQ(11u, msgs[0].flag);
    EXPECT_EQ((unsigned)OS_MSG_IME_SELECTION, msgs[1].type);
    EXPECT_EQ(11, msgs[1].x);
    bool composition = false;
    for (OsMsg& m : msgs) {
        if (m.type != OS_MSG_IME_COMPOSITION)
            continue;
        composition = true;
        const ImeCompositionHeader* header = (const ImeCompositionHeader*)m.data;
        EXPECT_EQ(24u, header->textBytes);
        EXPECT_EQ(0u, header->composing);
        EXPECT_STREQ(L"hello there", (const wchar_t*)(header + 1));
    }
    EXPECT_TRUE(composition) << "Wine calls the text-edit sink at the end of a read-write edit";
    FreeAll(msgs);

    // The open/close compartment, set through Wine's compartment manager,
    // arrives as a state message while enabled, and not while disabled.
    SetOpenClose(info, 1);
    msgs = TakeAll();
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ((unsigned)OS_MSG_IME_STATE, msgs[0].type);
    EXPECT_EQ(1, msgs[0].x);
    EXPECT_EQ(1u, msgs[0].value);
    EXPECT_EQ((unsigned)IME_LANG_NONE, msgs[0].flag);
    {
        // ... which the event layer turns into the input-method state event.
        EventOsResetInput();
        EventQueue queue;
        EventQueueSetLive(&queue, true);
        EventOsTranslate(&queue, &msgs[0]);
        EventQueueReader reader;
        EventQueueTake(&queue, &reader);
        unsigned id = 0, bytes = 0;
        bool live;
        const void* data = EventQueueNext(&reader, &id, &bytes, &live);
        ASSERT_TRUE(data);
        EXPECT_EQ((unsigned)EVENT_IME_STATE, id);
        unsigned words[3] = {};
        ASSERT_EQ(sizeof(words), bytes);
        memcpy(words, data, sizeof(words));
        EXPECT_EQ(1u, words[0]);
        EXPECT_EQ(1u, words[1]);
        EventQueueFinish(&reader);
        EventOsResetInput();
    }
    ImeCommand(window, IME_OP_DISABLE, 0, 0);
    SetOpenClose(info, 0);
    EXPECT_TRUE(TakeAll().empty());

    // The pump runs through the thread manager's message pump.
    PostMessageW(window, WM_USER + 7, 0, 0);
    unsigned quit = 9;
    EXPECT_TRUE(OsPumpOneMessage(&quit));
    EXPECT_EQ(0u, quit);
    CtfGetInfo(&info);
    EXPECT_TRUE(info.pumpUsed);

    store->Release();
    ImeDetachWindow(window);
    CtfGetInfo(&info);
    EXPECT_FALSE(info.available);
    EXPECT_EQ(nullptr, info.store);
    DestroyWindow(window);
    TakeAll();
}
