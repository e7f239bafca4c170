// Text Services Framework binding.
//
// On Windows NT 6.0 and later, keyboard layouts that are not imm32 input
// methods deliver compositions, candidate lists and readings through the
// text services.  The program is a UI-less client of them: the thread
// manager is activated with only UI elements enabled, one document with one
// context is given to it, and that context's text store (CTextStore, below)
// mirrors the text of the game's focused edit field.  The input method
// edits the mirror under the store's locks; what it shows (composition,
// selection, candidates, reading, open state) is posted into the input
// queue as the records 0x8004-0x800A, which osime.cpp turns into the same
// OsMsg types 4-12 that the imm32 path produces.  osime.cpp decides when
// this module is active; an empty document manager takes the focus while no
// edit field wants input-method text.
//
// Everything runs on the thread that owns the game window; the shutting-down
// flag stops every posting during teardown.
#include "base/os/win32/osctf.h"

#include <ole2.h>
#include <olectl.h>
#include <msctf.h>
#include <textstor.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osime.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/log.h"

// ---- interfaces the system headers here leave out -----------------------------------

namespace {

const DWORD TMAE_UIELEMENTENABLEDONLY = 0x4;
const DWORD CLUIE_STRING = 0x8;

const IID IID_UIElement = {0xEA1EA137, 0x19DF, 0x11D7, {0xA6, 0xD2, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};
const IID IID_CandidateListUIElement = {0xEA1EA138, 0x19DF, 0x11D7, {0xA6, 0xD2, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};
const IID IID_ReadingInformationUIElement = {0xEA1EA139, 0x19DF, 0x11D7,
                                             {0xA6, 0xD2, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};
const IID IID_CandidateListUIElementBehavior = {0x85FAD185, 0x58CE, 0x497A,
                                                {0x94, 0x60, 0x35, 0x53, 0x66, 0xB6, 0x4B, 0x9A}};

struct IUIElement : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Show(BOOL show) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsShown(BOOL* shown) = 0;
};
struct ICandidateListUIElement : public IUIElement {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr** dim) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection(UINT* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* pageCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT pageCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* page) = 0;
};
struct ICandidateListUIElementBehavior : public ICandidateListUIElement {
    virtual HRESULT STDMETHODCALLTYPE SetSelection(UINT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};
struct IReadingInformationUIElement : public IUIElement {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContext(ITfContext** context) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* vertical) = 0;
};

// The three attributes the store answers for.
const GUID ATTR_INPUTSCOPE_PROP = {0x372E0716, 0x974F, 0x40AC, {0xA0, 0x88, 0x08, 0xCD, 0xC9, 0x2E, 0xBF, 0xBC}};
const GUID ATTR_TEXT_ORIENTATION = {0x6BAB707F, 0x8785, 0x4C39, {0x8B, 0x52, 0x96, 0xF8, 0x78, 0x30, 0x3F, 0xFB}};
const GUID ATTR_TEXT_VERTICALWRITING = {0x6BBA8195, 0x046F, 0x4EA9,
                                        {0xB3, 0x11, 0x97, 0xFD, 0x66, 0xC4, 0x27, 0x4B}};
// The Korean open state and the candidate element of one Chinese method.
const GUID COMPARTMENT_KOREAN_OPEN = {0x91656349, 0x4BA9, 0x4143, {0xA1, 0xAE, 0x7F, 0xBC, 0x20, 0xB6, 0x31, 0xBC}};
const GUID CANDIDATE_ELEMENT_FLAT = {0x414AC301, 0x8D95, 0x43C8, {0x99, 0xD0, 0x3F, 0x25, 0xE4, 0x07, 0x69, 0x45}};
const GUID PROFILE_NO_SECOND_FLAG = {0x037B2C25, 0x480C, 0x4D7F, {0xB0, 0x27, 0xD6, 0xCA, 0x6B, 0x69, 0x78, 0x8A}};

const unsigned COMP_MAX_UNITS = 255;

class CTextStore;
class CUIElementSink;
class CProfileSink;
class CTextEditSink;
class CCompartmentSink;

struct CtfState {
    ITfThreadMgr* threadMgr;
    ITfKeystrokeMgr* keystrokeMgr;
    ITfMessagePump* pump;
    ITfCategoryMgr* categoryMgr;
    ITfDisplayAttributeMgr* displayAttributeMgr;
    ITfInputProcessorProfiles* profiles;
    ITfDocumentMgr* emptyDim;
    ITfDocumentMgr* programDim;
    ITfContext* context;
    TfEditCookie editCookie;
    TfClientId clientId;
    bool activated;
    bool pushed;
    bool coInitialized;
    CUIElementSink* uiSink;
    DWORD uiCookie;
    CProfileSink* profileSink;
    DWORD profileCookie;
    CTextEditSink* editSink;
    DWORD editCookieSink;
    CCompartmentSink* compartmentSink;
    CTextStore* store;
    HWND window;
    bool available;
    bool enabled;
    bool shuttingDown;
    bool ownWindows;
    unsigned secondFlag;
    bool pumpUsed;
    RECT rect;
};
CtfState s_ctf;

template <class T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// ---- posting --------------------------------------------------------------------------

void PostBlock(unsigned message, void* data) {
    OsInputRecord record = {s_ctf.window, message, 0, 0, data};
    OsInputPostRecord(&record);
}

void PostOsMsg(unsigned type, int x, unsigned value, unsigned flag) {
    OsMsg* msg = (OsMsg*)ALLOC(sizeof(OsMsg), MEM_FLAG_ZERO);
    msg->type = type;
    msg->x = x;
    msg->value = value;
    msg->flag = flag;
    PostBlock(OS_WM_IME_POSTED_MSG, msg);
}

void CtfPostState(bool open, unsigned langId) {
    if (!s_ctf.enabled || s_ctf.shuttingDown)
        return;
    PostOsMsg(OS_MSG_IME_STATE, 1, open ? 1 : 0, ImeLanguageOfLangId(langId));
}

unsigned CurrentLangId() {
    LANGID lang = 0;
    if (s_ctf.profiles && SUCCEEDED(s_ctf.profiles->GetCurrentLanguage(&lang)))
        return lang;
    return LOWORD((uintptr_t)GetKeyboardLayout(0));
}

bool ReadCompartment(const GUID& id, LONG* value) {
    *value = 0;
    ITfCompartmentMgr* mgr = nullptr;
    if (!s_ctf.threadMgr || FAILED(s_ctf.threadMgr->QueryInterface(IID_ITfCompartmentMgr, (void**)&mgr)))
        return false;
    ITfCompartment* compartment = nullptr;
    bool ok = false;
    if (SUCCEEDED(mgr->GetCompartment(id, &compartment))) {
        VARIANT var;
        VariantInit(&var);
        if (compartment->GetValue(&var) == S_OK) {
            // A value that is not VT_I4 comes from another program: it counts
            // as closed, with a log line.
            if (var.vt == VT_I4) {
                *value = var.lVal;
                ok = true;
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "Text services: compartment value of type %u ignored", (unsigned)var.vt);
            }
        }
        VariantClear(&var);
        compartment->Release();
    }
    mgr->Release();
    return ok;
}

void CtfPostLanguageState(unsigned langId) {
    LONG value = 0;
    if (PRIMARYLANGID(langId) == LANG_KOREAN)
        ReadCompartment(COMPARTMENT_KOREAN_OPEN, &value);
    else
        ReadCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, &value);
    CtfPostState(value == 1, langId);
}

// ---- text store -----------------------------------------------------------------------

struct SupportedAttr {
    unsigned state;
    const GUID* id;
    VARIANT current;
    VARIANT defaultValue;
};

class CTextStore : public ITextStoreACP, public ITfContextOwnerCompositionSink {
public:
    CTextStore(HWND window, LONG nullAtom) : m_window(window) {
        m_text.push_back(0);
        const GUID* ids[3] = {&ATTR_INPUTSCOPE_PROP, &ATTR_TEXT_ORIENTATION, &ATTR_TEXT_VERTICALWRITING};
        for (unsigned i = 0; i < 3; ++i) {
            m_attrs[i].state = 0;
            m_attrs[i].id = ids[i];
            VariantInit(&m_attrs[i].current);
            VariantInit(&m_attrs[i].defaultValue);
        }
        m_attrs[0].defaultValue.vt = VT_I4;
        m_attrs[0].defaultValue.lVal = nullAtom;
        m_attrs[1].defaultValue.vt = VT_I4;
        m_attrs[1].defaultValue.lVal = 0;
        m_attrs[2].defaultValue.vt = VT_BOOL;
        m_attrs[2].defaultValue.boolVal = VARIANT_FALSE;
    }
    virtual ~CTextStore() {
        SafeRelease(m_sink);
        SafeRelease(m_services);
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_INVALIDARG;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextStoreACP))
            *out = static_cast<ITextStoreACP*>(this);
        else if (IsEqualIID(iid, IID_ITfContextOwnerCompositionSink))
            *out = static_cast<ITfContextOwnerCompositionSink*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }

    // ITextStoreACP
    STDMETHODIMP AdviseSink(REFIID iid, IUnknown* unknown, DWORD mask) override {
        if (!IsEqualIID(iid, IID_ITextStoreACPSink) || !unknown)
            return E_INVALIDARG;
        if (m_sink) {
            IUnknown* held = nullptr;
            IUnknown* given = nullptr;
            m_sink->QueryInterface(IID_IUnknown, (void**)&held);
            unknown->QueryInterface(IID_IUnknown, (void**)&given);
            bool same = held == given;
            SafeRelease(held);
            SafeRelease(given);
            if (!same)
                return CONNECT_E_ADVISELIMIT;
            m_sinkMask = mask;
            return S_OK;
        }
        if (FAILED(unknown->QueryInterface(IID_ITextStoreACPSink, (void**)&m_sink)))
            return E_UNEXPECTED;
        unknown->QueryInterface(IID_ITextStoreACPServices, (void**)&m_services);
        m_sinkMask = mask;
        return S_OK;
    }
    STDMETHODIMP UnadviseSink(IUnknown* unknown) override {
        if (!m_sink || !unknown)
            return CONNECT_E_NOCONNECTION;
        IUnknown* held = nullptr;
        IUnknown* given = nullptr;
        m_sink->QueryInterface(IID_IUnknown, (void**)&held);
        unknown->QueryInterface(IID_IUnknown, (void**)&given);
        bool same = held == given;
        SafeRelease(held);
        SafeRelease(given);
        if (!same)
            return CONNECT_E_NOCONNECTION;
        SafeRelease(m_sink);
        SafeRelease(m_services);
        m_sinkMask = 0;
        return S_OK;
    }
    STDMETHODIMP RequestLock(DWORD flags, HRESULT* result) override {
        if (!m_sink)
            return E_UNEXPECTED;
        if (!result)
            return E_INVALIDARG;
        *result = E_FAIL;
        if (!m_lock) {
            m_lock = flags & TS_LF_READWRITE;
            *result = m_sink->OnLockGranted(m_lock);
            Unlock();
            return S_OK;
        }
        if (flags & TS_LF_SYNC)
            *result = TS_E_SYNCHRONOUS;
        else if ((flags & TS_LF_READWRITE) == TS_LF_READWRITE && (m_lock & TS_LF_READWRITE) == TS_LF_READ) {
            m_pendingWrite = true;
            *result = TS_S_ASYNC;
        }
        return S_OK;
    }
    STDMETHODIMP GetStatus(TS_STATUS* status) override {
        if (!status)
            return E_INVALIDARG;
        status->dwDynamicFlags = 0;
        status->dwStaticFlags = TS_SS_REGIONS;
        return S_OK;
    }
    STDMETHODIMP QueryInsert(LONG start, LONG end, ULONG, LONG* resultStart, LONG* resultEnd) override {
        if (start > end || end > Length() - 1 || start < 0 || !resultStart || !resultEnd)
            return E_INVALIDARG;
        *resultStart = start;
        *resultEnd = end;
        return S_OK;
    }
    STDMETHODIMP GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection, ULONG* fetched) override {
        if (!selection || !fetched)
            return E_INVALIDARG;
        if (!(m_lock & TS_LF_READ))
            return TS_E_NOLOCK;
        *fetched = 0;
        if (!count)
            return S_OK;
        if (index != (ULONG)TF_DEFAULT_SELECTION && index > 1)
            return E_INVALIDARG;
        selection->acpStart = m_selStart;
        selection->acpEnd = m_selEnd;
        selection->style.fInterimChar = m_interim;
        selection->style.ase = m_interim ? TS_AE_NONE : m_caret == m_selStart ? TS_AE_START : TS_AE_END;
        *fetched = 1;
        return S_OK;
    }
    STDMETHODIMP SetSelection(ULONG count, const TS_SELECTION_ACP* selection) override {
        if (count > 1 || (count && !selection))
            return E_INVALIDARG;
        if (!m_lock)
            return TS_E_NOLOCK;
        if (!count)
            return S_OK;
        m_selStart = Clamp(selection->acpStart);
        m_selEnd = Clamp(selection->acpEnd);
        if (m_selEnd < m_selStart)
            m_selEnd = m_selStart;
        m_interim = selection->style.fInterimChar;
        m_caret = (!m_interim && selection->style.ase == TS_AE_START) ? m_selStart : m_selEnd;
        if (CompositionEmpty() && s_ctf.enabled && !s_ctf.shuttingDown)
            PostOsMsg(OS_MSG_IME_SELECTION, m_caret, (unsigned)m_selStart, (unsigned)m_selEnd);
        return S_OK;
    }
    STDMETHODIMP GetText(LONG start, LONG end, WCHAR* plain, ULONG plainSize, ULONG* plainCount,
                         TS_RUNINFO* runs, ULONG runSize, ULONG* runCount, LONG* next) override {
        if (!plainCount || !runCount || !next)
            return E_INVALIDARG;
        if (!(m_lock & TS_LF_READ))
            return TS_E_NOLOCK;
        LONG last = Length() - 1;
        if (start < 0 || start > last)
            return TS_E_INVALIDPOS;
        if (end == -1 || end < start || end > last)
            end = last;
        ULONG count = (ULONG)(end - start);
        if (plainSize) {
            if (count > plainSize)
                count = plainSize;
            if (plain)
                memcpy(plain, &m_text[start], count * sizeof(WCHAR));
        }
        *plainCount = count;
        *runCount = 0;
        if (runs && runSize) {
            runs->uCount = count;
            runs->type = TS_RT_PLAIN;
            *runCount = 1;
        }
        *next = start + (LONG)count;
        return S_OK;
    }
    STDMETHODIMP SetText(DWORD, LONG start, LONG end, const WCHAR* text, ULONG count,
                         TS_TEXTCHANGE* change) override {
        if (!m_lock)
            return TS_E_NOLOCK;
        m_selStart = Clamp(start);
        m_selEnd = Clamp(end);
        if (m_selEnd < m_selStart)
            m_selEnd = m_selStart;
        m_interim = FALSE;
        LONG s, e;
        return InsertTextAtSelection(TS_IAS_NOQUERY, text, count, &s, &e, change);
    }
    STDMETHODIMP GetFormattedText(LONG start, LONG end, IDataObject** out) override;
    STDMETHODIMP GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInsertEmbedded(const GUID*, const FORMATETC*, BOOL* insertable) override {
        if (!insertable)
            return E_INVALIDARG;
        *insertable = FALSE;
        return S_OK;
    }
    STDMETHODIMP InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) override { return E_NOTIMPL; }
    STDMETHODIMP InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG count, LONG* outStart, LONG* outEnd,
                                       TS_TEXTCHANGE* change) override {
        if (((flags & TS_IAS_NOQUERY) && !text && count) ||
            ((flags & TS_IAS_NOQUERY) && (flags & TS_IAS_QUERYONLY)))
            return E_INVALIDARG;
        if (!m_lock)
            return TS_E_NOLOCK;
        if (flags & TS_IAS_QUERYONLY) {
            if (outStart)
                *outStart = m_selStart;
            if (outEnd)
                *outEnd = m_selEnd;
            return S_OK;
        }
        if (!text)
            count = 0;
        LONG start = Clamp(m_selStart);
        LONG oldEnd = Clamp(m_selEnd);
        if (oldEnd < start)
            oldEnd = start;
        m_text.erase(m_text.begin() + start, m_text.begin() + oldEnd);
        m_text.insert(m_text.begin() + start, text, text + count);
        LONG newEnd = start + (LONG)count;
        if (!(flags & TS_IAS_NOQUERY)) {
            if (outStart)
                *outStart = start;
            if (outEnd)
                *outEnd = newEnd;
        }
        if (change) {
            change->acpStart = start;
            change->acpOldEnd = oldEnd;
            change->acpNewEnd = newEnd;
        }
        m_selStart = start;
        m_selEnd = newEnd;
        m_layoutPending = true;
        return S_OK;
    }
    STDMETHODIMP InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*, TS_TEXTCHANGE*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP RequestSupportedAttrs(DWORD flags, ULONG count, const TS_ATTRID* ids) override {
        return RequestAttrs(flags, count, ids);
    }
    STDMETHODIMP RequestAttrsAtPosition(LONG position, ULONG count, const TS_ATTRID* ids, DWORD flags) override {
        if (position < 0 || position > Length() - 1)
            return TS_E_INVALIDPOS;
        return RequestAttrs(flags, count, ids);
    }
    STDMETHODIMP RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP FindNextAttrTransition(LONG, LONG, ULONG, const TS_ATTRID*, DWORD, LONG*, BOOL*,
                                        LONG*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values, ULONG* fetched) override {
        if (!values || !fetched)
            return E_INVALIDARG;
        ULONG n = 0;
        for (SupportedAttr& attr : m_attrs) {
            if (!attr.state || n >= count)
                continue;
            values[n].idAttr = *attr.id;
            values[n].dwOverlapId = 0;
            VariantInit(&values[n].varValue);
            VariantCopy(&values[n].varValue, (attr.state & 4) ? &attr.defaultValue : &attr.current);
            ++n;
            attr.state = 0;
            VariantClear(&attr.current);
        }
        *fetched = n;
        return S_OK;
    }
    STDMETHODIMP GetEndACP(LONG* end) override {
        if (!end)
            return E_INVALIDARG;
        if (!m_lock)
            return TS_E_NOLOCK;
        *end = Length() - 1;
        return S_OK;
    }
    STDMETHODIMP GetActiveView(TsViewCookie* view) override {
        if (!view)
            return E_INVALIDARG;
        *view = 0;
        return S_OK;
    }
    STDMETHODIMP GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextExt(TsViewCookie view, LONG, LONG, RECT* rect, BOOL* clipped) override {
        if (view != 0 || !rect || !clipped)
            return E_INVALIDARG;
        if (!m_window)
            return TS_E_NOLAYOUT;
        if (!(m_lock & TS_LF_READ))
            return TS_E_NOLOCK;
        RECT client;
        GetClientRect(m_window, &client);
        RECT r = s_ctf.rect;
        *clipped = !(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                     r.bottom <= client.bottom);
        if (*clipped)
            IntersectRect(&r, &r, &client);
        MapWindowPoints(m_window, nullptr, (POINT*)&r, 2);
        *rect = r;
        return S_OK;
    }
    STDMETHODIMP GetScreenExt(TsViewCookie view, RECT* rect) override {
        if (view != 0 || !rect)
            return E_INVALIDARG;
        if (!m_window)
            return TS_E_NOLAYOUT;
        GetClientRect(m_window, rect);
        MapWindowPoints(m_window, nullptr, (POINT*)rect, 2);
        return S_OK;
    }
    STDMETHODIMP GetWnd(TsViewCookie, HWND* window) override {
        if (!window)
            return E_INVALIDARG;
        *window = m_window;
        return S_OK;
    }

    // ITfContextOwnerCompositionSink
    STDMETHODIMP OnStartComposition(ITfCompositionView*, BOOL* ok) override {
        if (!m_composing) {
            m_composing = true;
            m_caret = 0;
        }
        if (ok)
            *ok = TRUE;
        return S_OK;
    }
    STDMETHODIMP OnUpdateComposition(ITfCompositionView*, ITfRange* range) override {
        LONG s = 0, n = 0;
        if (!range || !Extent(range, &s, &n))
            return S_OK;
        // The input method's range is cut to the text.
        LONG last = Length() - 1;
        s = s < 0 ? 0 : s > last ? last : s;
        n = n < 0 ? 0 : n > last - s ? last - s : n;
        LONG curStart = m_compStart, curLength = m_compEnd - m_compStart;
        if (curStart < s && curLength > n && m_selEnd < s)
            m_selEnd = s;
        if ((ULONG)n == wcslen(m_comp) && !wcsncmp(&m_text[s], m_comp, n))
            return S_OK;
        if (n > (LONG)COMP_MAX_UNITS)
            n = COMP_MAX_UNITS;
        memset(m_comp, 0, sizeof(m_comp));
        memcpy(m_comp, &m_text[s], n * sizeof(wchar_t));
        m_compStart = s;
        m_compEnd = s + n;
        return S_OK;
    }
    STDMETHODIMP OnEndComposition(ITfCompositionView* view) override {
        LONG s = m_compStart, n = m_compEnd - m_compStart;
        ITfRange* range = nullptr;
        if (view && SUCCEEDED(view->GetRange(&range)) && range) {
            Extent(range, &s, &n);
            range->Release();
        }
        if (n)
            m_selEnd = m_selStart;
        m_composing = false;
        ClearComposition();
        m_compStart = m_compEnd = Clamp(s + n);
        m_caret = 0;
        return S_OK;
    }

    // ---- the program's side ----
    LONG Length() const { return (LONG)m_text.size(); }
    LONG Clamp(LONG position) const {
        LONG last = Length() - 1;
        return position < 0 ? 0 : position > last ? last : position;
    }
    bool Locked() const { return m_lock != 0; }
    bool CompositionEmpty() const { return !m_comp[0] && !m_comp[1]; }
    void ClearComposition() { memset(m_comp, 0, sizeof(m_comp)); }
    void Lock() { m_lock = TS_LF_READWRITE; }
    void Unlock() {
        m_lock = 0;
        if (m_pendingWrite && m_sink) {
            m_pendingWrite = false;
            HRESULT hr;
            RequestLock(TS_LF_READWRITE, &hr);
        }
        if (m_layoutPending && m_sink) {
            m_layoutPending = false;
            m_sink->OnLayoutChange(TS_LC_CHANGE, 0);
        }
    }
    void ReplaceText(const wchar_t* text, unsigned count) {
        m_text.assign(text, text + count);
        // The edit control counts the final 0 or not; the mirror has one.
        while (!m_text.empty() && m_text.back() == 0)
            m_text.pop_back();
        m_text.push_back(0);
        m_selStart = Clamp(m_selStart);
        m_selEnd = Clamp(m_selEnd);
        m_caret = Clamp(m_caret);
    }
    void SetCaret(unsigned caret, unsigned a, unsigned b) {
        // The edit control's positions are cut to the text.
        m_caret = Clamp((LONG)(caret > 0x7FFFFFFFu ? 0x7FFFFFFF : caret));
        LONG lo = Clamp((LONG)((a < b ? a : b) > 0x7FFFFFFFu ? 0x7FFFFFFF : (a < b ? a : b)));
        LONG hi = Clamp((LONG)((a < b ? b : a) > 0x7FFFFFFFu ? 0x7FFFFFFF : (a < b ? b : a)));
        m_selStart = lo;
        m_selEnd = hi;
    }
    void* MakeCompositionBlock() const {
        unsigned textBytes = (unsigned)m_text.size() * sizeof(wchar_t);
        uint8_t* block = (uint8_t*)ALLOC(sizeof(ImeCompositionHeader) + textBytes, MEM_FLAG_ZERO);
        ImeCompositionHeader* header = (ImeCompositionHeader*)block;
        header->start = (uint32_t)m_selStart;
        header->end = (uint32_t)m_selEnd;
        header->caret = (uint32_t)m_caret;
        header->composing = CompositionEmpty() ? 0 : (uint32_t)(uint16_t)m_comp[0] | ((uint32_t)(uint16_t)m_comp[1] << 16);
        header->interim = m_interim ? 1 : 0;
        header->textBytes = textBytes;
        memcpy(block + sizeof(*header), m_text.data(), textBytes);
        return block;
    }
    const std::vector<wchar_t>& Text() const { return m_text; }

private:
    static bool Extent(ITfRange* range, LONG* start, LONG* length) {
        ITfRangeACP* acp = nullptr;
        if (FAILED(range->QueryInterface(IID_ITfRangeACP, (void**)&acp)) || !acp)
            return false;
        bool ok = SUCCEEDED(acp->GetExtent(start, length));
        acp->Release();
        return ok;
    }
    HRESULT RequestAttrs(DWORD flags, ULONG count, const TS_ATTRID* ids) {
        if (count && !ids)
            return E_INVALIDARG;
        for (SupportedAttr& attr : m_attrs) {
            attr.state = 0;
            VariantClear(&attr.current);
        }
        for (ULONG i = 0; i < count; ++i) {
            for (SupportedAttr& attr : m_attrs) {
                if (!IsEqualGUID(ids[i], *attr.id))
                    continue;
                if (flags & 8) {
                    attr.state = 5;
                } else {
                    attr.state = 1;
                    VariantCopy(&attr.current, &attr.defaultValue);
                }
            }
        }
        return S_OK;
    }

    ULONG m_refs = 1;
    ITextStoreACPSink* m_sink = nullptr;
    DWORD m_sinkMask = 0;
    ITextStoreACPServices* m_services = nullptr;
    DWORD m_lock = 0;
    bool m_pendingWrite = false;
    bool m_layoutPending = false;
    HWND m_window;
    bool m_composing = false;
    wchar_t m_comp[COMP_MAX_UNITS + 1] = {};
    LONG m_compStart = 0;
    LONG m_compEnd = 0;
    std::vector<wchar_t> m_text;
    LONG m_selStart = 0;
    LONG m_selEnd = 0;
    LONG m_caret = 0;
    BOOL m_interim = FALSE;
    SupportedAttr m_attrs[3];
};

// ---- data object ----------------------------------------------------------------------

class CDataObject : public IDataObject {
public:
    CDataObject(const wchar_t* text, unsigned count) {
        m_format = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        m_bytes = (count + 1) * sizeof(wchar_t);
        if (count) {
            m_global = GlobalAlloc(GMEM_FIXED, m_bytes);
            if (m_global) {
                memcpy((void*)m_global, text, count * sizeof(wchar_t));
                ((wchar_t*)m_global)[count] = 0;
            }
        }
    }
    virtual ~CDataObject() {
        if (m_global)
            GlobalFree(m_global);
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_INVALIDARG;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium || format->cfFormat != m_format.cfFormat)
            return E_INVALIDARG;
        HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, m_bytes);
        if (!global)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = global;
        medium->pUnkForRelease = nullptr;
        HRESULT hr = GetDataHere(format, medium);
        if (FAILED(hr)) {
            GlobalFree(global);
            medium->hGlobal = nullptr;
        }
        return hr;
    }
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium || format->cfFormat != m_format.cfFormat)
            return DV_E_CLIPFORMAT;
        if (!(format->tymed & TYMED_HGLOBAL) || medium->tymed != TYMED_HGLOBAL)
            return DV_E_TYMED;
        void* dst = GlobalLock(medium->hGlobal);
        if (!dst)
            return E_FAIL;
        HRESULT hr = S_OK;
        if (GlobalSize(medium->hGlobal) < m_bytes)
            hr = STG_E_MEDIUMFULL;
        else if (m_global)
            memcpy(dst, (const void*)m_global, m_bytes);
        else
            memset(dst, 0, m_bytes);
        GlobalUnlock(medium->hGlobal);
        return hr;
    }
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        if (!format || !(format->dwAspect & DVASPECT_CONTENT))
            return DV_E_DVASPECT;
        if (format->cfFormat == m_format.cfFormat && (format->tymed & TYMED_HGLOBAL))
            return S_OK;
        return DV_E_TYMED;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    ULONG m_refs = 1;
    FORMATETC m_format;
    SIZE_T m_bytes;
    HGLOBAL m_global = nullptr;
};

STDMETHODIMP CTextStore::GetFormattedText(LONG start, LONG end, IDataObject** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!(m_lock & TS_LF_READ))
        return TS_E_NOLOCK;
    LONG last = Length() - 1;
    if (start < 0 || start > last)
        return TS_E_INVALIDPOS;
    if (end == -1 || end < start || end > last)
        end = last;
    *out = new CDataObject(&m_text[start], (unsigned)(end - start));
    return S_OK;
}

// ---- sinks ----------------------------------------------------------------------------

// Common reference counting of the sink objects.
template <class I>
class CSink : public I {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_INVALIDARG;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Iid())) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    virtual ~CSink() {}

protected:
    virtual REFIID Iid() const = 0;
    ULONG m_refs = 1;
};

class CTextEditSink : public CSink<ITfTextEditSink> {
public:
    STDMETHODIMP OnEndEdit(ITfContext*, TfEditCookie, ITfEditRecord*) override {
        if (!s_ctf.shuttingDown && s_ctf.store)
            PostBlock(OS_WM_IME_POSTED_COMPOSITION, s_ctf.store->MakeCompositionBlock());
        return S_OK;
    }

protected:
    REFIID Iid() const override { return IID_ITfTextEditSink; }
};

struct CompartmentAdvice {
    GUID id;
    ITfCompartment* compartment;
    DWORD cookie;
};

void CtfOnCompartmentChange(REFGUID id);

class CCompartmentSink : public CSink<ITfCompartmentEventSink> {
public:
    STDMETHODIMP OnChange(REFGUID id) override {
        CtfOnCompartmentChange(id);
        return S_OK;
    }
    void Advise(const GUID& id) {
        ITfCompartmentMgr* mgr = nullptr;
        if (FAILED(s_ctf.threadMgr->QueryInterface(IID_ITfCompartmentMgr, (void**)&mgr)))
            return;
        CompartmentAdvice advice = {id, nullptr, (DWORD)-1};
        if (SUCCEEDED(mgr->GetCompartment(id, &advice.compartment)) && advice.compartment) {
            ITfSource* source = nullptr;
            if (SUCCEEDED(advice.compartment->QueryInterface(IID_ITfSource, (void**)&source))) {
                if (FAILED(source->AdviseSink(IID_ITfCompartmentEventSink, this, &advice.cookie)))
                    advice.cookie = (DWORD)-1;
                source->Release();
            }
            m_list.push_back(advice);
        }
        mgr->Release();
    }
    void UnadviseAll() {
        for (CompartmentAdvice& advice : m_list) {
            if (advice.cookie != (DWORD)-1) {
                ITfSource* source = nullptr;
                if (SUCCEEDED(advice.compartment->QueryInterface(IID_ITfSource, (void**)&source))) {
                    source->UnadviseSink(advice.cookie);
                    source->Release();
                }
            }
            advice.compartment->Release();
        }
        m_list.clear();
    }

protected:
    REFIID Iid() const override { return IID_ITfCompartmentEventSink; }

private:
    std::vector<CompartmentAdvice> m_list;
};

void AdviseCompartments() {
    s_ctf.compartmentSink->UnadviseAll();
    s_ctf.compartmentSink->Advise(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
    s_ctf.compartmentSink->Advise(COMPARTMENT_KOREAN_OPEN);
}

void CtfOnCompartmentChange(REFGUID id) {
    unsigned lang = CurrentLangId();
    if (PRIMARYLANGID(lang) == LANG_KOREAN) {
        if (IsEqualGUID(id, COMPARTMENT_KOREAN_OPEN))
            CtfPostLanguageState(lang);
    } else if (IsEqualGUID(id, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE)) {
        CtfPostLanguageState(lang);
    }
}

class CProfileSink : public CSink<ITfInputProcessorProfileActivationSink> {
public:
    STDMETHODIMP OnActivated(DWORD profileType, LANGID langId, REFCLSID, REFGUID category, REFGUID profile, HKL,
                             DWORD flags) override {
        if (!(flags & TF_IPSINK_FLAG_ACTIVE) || !IsEqualGUID(category, GUID_TFCAT_TIP_KEYBOARD))
            return S_OK;
        if (profileType != TF_PROFILETYPE_INPUTPROCESSOR) {
            CtfPostLanguageState(0);
            return S_OK;
        }
        CtfPostLanguageState(langId);
        s_ctf.secondFlag = IsEqualGUID(profile, PROFILE_NO_SECOND_FLAG) ? 0 : 1;
        if (s_ctf.compartmentSink && s_ctf.threadMgr)
            AdviseCompartments();
        return S_OK;
    }

protected:
    REFIID Iid() const override { return IID_ITfInputProcessorProfileActivationSink; }
};

class CUIElementSink : public CSink<ITfUIElementSink> {
public:
    STDMETHODIMP BeginUIElement(DWORD id, BOOL* show) override {
        if (!show)
            return E_INVALIDARG;
        *show = TRUE;
        if (s_ctf.ownWindows)
            return S_OK;
        IUIElement* element = Element(id);
        if (!element)
            return S_OK;
        ICandidateListUIElement* list = nullptr;
        IReadingInformationUIElement* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(IID_CandidateListUIElement, (void**)&list)) && list) {
            *show = FALSE;
            m_candidateId = id;
            ++m_begun;
            m_layoutFlag = LayoutFlag(list);
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(IID_ReadingInformationUIElement, (void**)&reading)) &&
                   reading) {
            *show = FALSE;
            reading->Release();
        }
        element->Release();
        return S_OK;
    }
    STDMETHODIMP UpdateUIElement(DWORD id) override {
        if (s_ctf.ownWindows)
            return S_OK;
        IUIElement* element = Element(id);
        if (!element)
            return S_OK;
        ICandidateListUIElement* list = nullptr;
        IReadingInformationUIElement* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(IID_CandidateListUIElement, (void**)&list)) && list) {
            UpdateCandidates(list);
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(IID_ReadingInformationUIElement, (void**)&reading)) &&
                   reading) {
            UpdateReading(reading);
            reading->Release();
        }
        element->Release();
        return S_OK;
    }
    STDMETHODIMP EndUIElement(DWORD id) override {
        if (s_ctf.ownWindows)
            return S_OK;
        IUIElement* element = Element(id);
        if (!element)
            return S_OK;
        ICandidateListUIElement* list = nullptr;
        IReadingInformationUIElement* reading = nullptr;
        if (SUCCEEDED(element->QueryInterface(IID_CandidateListUIElement, (void**)&list)) && list) {
            if (m_begun && !--m_begun) {
                m_shown = false;
                if (!s_ctf.shuttingDown)
                    PostBlock(OS_WM_IME_POSTED_CLOSE_CANDIDATES, nullptr);
            }
            list->Release();
        } else if (SUCCEEDED(element->QueryInterface(IID_ReadingInformationUIElement, (void**)&reading)) &&
                   reading) {
            m_readingShown = false;
            if (!s_ctf.shuttingDown)
                PostBlock(OS_WM_IME_POSTED_READING_END, nullptr);
            reading->Release();
        }
        element->Release();
        return S_OK;
    }
    // The behaviour of the current candidate element, or null.
    ICandidateListUIElementBehavior* CurrentBehavior() {
        if (!m_begun)
            return nullptr;
        IUIElement* element = Element(m_candidateId);
        if (!element)
            return nullptr;
        ICandidateListUIElementBehavior* behavior = nullptr;
        if (FAILED(element->QueryInterface(IID_CandidateListUIElementBehavior, (void**)&behavior)))
            behavior = nullptr;
        element->Release();
        return behavior;
    }

protected:
    REFIID Iid() const override { return IID_ITfUIElementSink; }

private:
    static IUIElement* Element(DWORD id) {
        ITfUIElementMgr* mgr = nullptr;
        if (!s_ctf.threadMgr || FAILED(s_ctf.threadMgr->QueryInterface(IID_ITfUIElementMgr, (void**)&mgr)))
            return nullptr;
        ITfUIElement* element = nullptr;
        if (FAILED(mgr->GetUIElement(id, &element)))
            element = nullptr;
        mgr->Release();
        return (IUIElement*)element;
    }
    static unsigned LayoutFlag(ICandidateListUIElement* list) {
        LANGID lang = 0;
        if (!s_ctf.profiles || FAILED(s_ctf.profiles->GetCurrentLanguage(&lang)))
            return 0;
        if (PRIMARYLANGID(lang) == LANG_CHINESE) {
            unsigned sub = (lang & 0xFC00) >> 10;
            if (sub == 2 || sub == 3) {
                GUID guid = GUID_NULL;
                list->GetGUID(&guid);
                return IsEqualGUID(guid, CANDIDATE_ELEMENT_FLAT) ? 0 : 1;
            }
            return 1;
        }
        return PRIMARYLANGID(lang) == LANG_JAPANESE ? 1 : 0;
    }
    void UpdateCandidates(ICandidateListUIElement* list) {
        DWORD flags = 0;
        list->GetUpdatedFlags(&flags);
        UINT count = 0;
        if (FAILED(list->GetCount(&count)))
            return;
        if (flags & CLUIE_STRING) {
            UINT pages = 0;
            if (FAILED(list->GetPageIndex(nullptr, 0, &pages)) || !pages)
                return;
            std::vector<UINT> current(pages);
            if (FAILED(list->GetPageIndex(current.data(), pages, &pages)))
                return;
            std::vector<unsigned> starts(count / 9 + 2);
            unsigned size = 9;
            unsigned n = CtfRepage(current.data(), pages, count, starts.data(), (unsigned)starts.size(), &size);
            std::vector<UINT> set(starts.begin(), starts.begin() + n);
            if (n && FAILED(list->SetPageIndex(set.data(), n)))
                return;
        }
        UINT selection = 0;
        int selected = SUCCEEDED(list->GetSelection(&selection)) ? (int)selection : -1;
        UINT page = 0, pages = 0;
        list->GetCurrentPage(&page);
        std::vector<UINT> index;
        if (SUCCEEDED(list->GetPageIndex(nullptr, 0, &pages)) && pages) {
            index.resize(pages);
            if (FAILED(list->GetPageIndex(index.data(), pages, &pages)))
                index.clear();
        }
        unsigned first = page < index.size() ? index[page] : 0;
        unsigned end = page + 1 < index.size() ? index[page + 1] : count;
        if (first > count)
            first = count;
        if (end > count || end < first)
            end = count;
        unsigned shown = end - first;
        if (shown > IME_CAND_MAX_SHOWN)
            shown = IME_CAND_MAX_SHOWN;
        if (s_ctf.shuttingDown)
            return;
        uint8_t* block = (uint8_t*)ALLOC(IME_CAND_BLOCK_BYTES, MEM_FLAG_ZERO);
        ImeCandidateHeader* header = (ImeCandidateHeader*)block;
        wchar_t* out = (wchar_t*)(block + sizeof(*header));
        unsigned units = 0;
        for (unsigned i = 0; i < shown; ++i) {
            BSTR text = nullptr;
            if (SUCCEEDED(list->GetString(first + i, &text)) && text) {
                units += ImeStripCopy(out + units, text, IME_CAND_MAX_UNITS) + 1;
                SysFreeString(text);
            } else {
                out[units++] = 0;
            }
        }
        header->layoutFlag = m_layoutFlag;
        header->total = count;
        header->secondFlag = s_ctf.secondFlag;
        header->selected = selected;
        header->firstShown = first;
        header->shownCount = shown > 9 ? shown : 9;
        header->stored = shown;
        header->stringBytes = units * sizeof(wchar_t);
        PostBlock(m_shown ? OS_WM_IME_POSTED_CANDIDATES : OS_WM_IME_POSTED_OPEN_CANDIDATES, block);
        m_shown = true;
    }
    void UpdateReading(IReadingInformationUIElement* reading) {
        BSTR text = nullptr;
        HRESULT hr = reading->GetString(&text);
        if (FAILED(hr))
            text = nullptr;
        BOOL vertical = FALSE;
        reading->IsVerticalOrderPreferred(&vertical);
        UINT error = (UINT)-1;
        if (FAILED(reading->GetErrorIndex(&error)))
            error = (UINT)-1;
        unsigned count = text ? SysStringLen(text) : 0;
        if (!s_ctf.shuttingDown) {
            PostBlock(OS_WM_IME_POSTED_READING, ImeMakeReadingBlock(!vertical, text ? text : L"", count, (int)error));
            m_readingShown = true;
        }
        if (text)
            SysFreeString(text);
    }

    DWORD m_candidateId = 0;
    unsigned m_begun = 0;
    bool m_shown = false;
    unsigned m_layoutFlag = 0;
    bool m_readingShown = false;
};

// Advises a sink on an object's ITfSource.
bool AdviseOn(IUnknown* object, REFIID iid, IUnknown* sink, DWORD* cookie) {
    ITfSource* source = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_ITfSource, (void**)&source)))
        return false;
    HRESULT hr = source->AdviseSink(iid, sink, cookie);
    source->Release();
    return SUCCEEDED(hr);
}

void UnadviseOn(IUnknown* object, DWORD cookie) {
    ITfSource* source = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_ITfSource, (void**)&source)))
        return;
    source->UnadviseSink(cookie);
    source->Release();
}

}  // namespace

// ---- module ---------------------------------------------------------------------------

bool CtfInitialize() {
    s_ctf.shuttingDown = false;
    s_ctf.available = false;
    if (!s_ctf.coInitialized)
        s_ctf.coInitialized = SUCCEEDED(CoInitialize(nullptr));
    if (!s_ctf.threadMgr &&
        FAILED(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgr,
                                (void**)&s_ctf.threadMgr))) {
        s_ctf.threadMgr = nullptr;
        LogMsg(LOG_SEVERITY_NOTE, "Text services: no thread manager; imm32 handles input methods");
        return false;
    }
    if (!s_ctf.categoryMgr &&
        FAILED(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfCategoryMgr,
                                (void**)&s_ctf.categoryMgr)))
        return false;
    if (!s_ctf.keystrokeMgr &&
        FAILED(s_ctf.threadMgr->QueryInterface(IID_ITfKeystrokeMgr, (void**)&s_ctf.keystrokeMgr)))
        return false;
    if (!s_ctf.pump && FAILED(s_ctf.threadMgr->QueryInterface(IID_ITfMessagePump, (void**)&s_ctf.pump)))
        return false;
    if (!s_ctf.displayAttributeMgr &&
        FAILED(CoCreateInstance(CLSID_TF_DisplayAttributeMgr, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITfDisplayAttributeMgr, (void**)&s_ctf.displayAttributeMgr)))
        return false;
    if (!s_ctf.emptyDim && FAILED(s_ctf.threadMgr->CreateDocumentMgr(&s_ctf.emptyDim)))
        return false;
    if (!s_ctf.programDim && FAILED(s_ctf.threadMgr->CreateDocumentMgr(&s_ctf.programDim)))
        return false;
    if (!s_ctf.uiSink) {
        s_ctf.uiSink = new CUIElementSink;
        if (!AdviseOn(s_ctf.threadMgr, IID_ITfUIElementSink, s_ctf.uiSink, &s_ctf.uiCookie)) {
            SafeRelease(s_ctf.uiSink);
            LogMsg(LOG_SEVERITY_NOTE, "Text services: UI-element sink refused; imm32 handles input methods");
            return false;
        }
    }
    if (!s_ctf.profiles &&
        FAILED(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITfInputProcessorProfiles, (void**)&s_ctf.profiles)))
        return false;
    if (!s_ctf.profileSink) {
        s_ctf.profileSink = new CProfileSink;
        if (!AdviseOn(s_ctf.threadMgr, IID_ITfInputProcessorProfileActivationSink, s_ctf.profileSink,
                      &s_ctf.profileCookie)) {
            SafeRelease(s_ctf.profileSink);
            LogMsg(LOG_SEVERITY_NOTE, "Text services: profile sink refused; imm32 handles input methods");
            return false;
        }
    }
    s_ctf.available = true;
    return true;
}

void CtfAttach(HWND window) {
    if (!s_ctf.available || s_ctf.store)
        return;
    s_ctf.window = window;
    ITfThreadMgrEx* ex = nullptr;
    if (SUCCEEDED(s_ctf.threadMgr->QueryInterface(IID_ITfThreadMgrEx, (void**)&ex))) {
        s_ctf.activated = SUCCEEDED(ex->ActivateEx(&s_ctf.clientId, TMAE_UIELEMENTENABLEDONLY));
        ex->Release();
    } else {
        s_ctf.activated = SUCCEEDED(s_ctf.threadMgr->Activate(&s_ctf.clientId));
    }
    if (!s_ctf.activated) {
        LogMsg(LOG_SEVERITY_WARNING, "Text services: thread manager activation failed");
        return;
    }
    TfGuidAtom nullAtom = 0;
    s_ctf.categoryMgr->RegisterGUID(GUID_NULL, &nullAtom);
    s_ctf.store = new CTextStore(window, (LONG)nullAtom);
    if (FAILED(s_ctf.programDim->CreateContext(s_ctf.clientId, 0, static_cast<ITextStoreACP*>(s_ctf.store),
                                               &s_ctf.context, &s_ctf.editCookie))) {
        s_ctf.context = nullptr;
        LogMsg(LOG_SEVERITY_WARNING, "Text services: context not created");
        return;
    }
    s_ctf.pushed = SUCCEEDED(s_ctf.programDim->Push(s_ctf.context));
    s_ctf.editSink = new CTextEditSink;
    if (!AdviseOn(s_ctf.context, IID_ITfTextEditSink, s_ctf.editSink, &s_ctf.editCookieSink)) {
        s_ctf.editCookieSink = (DWORD)-1;
        LogMsg(LOG_SEVERITY_WARNING, "Text services: text-edit sink refused");
    }
    s_ctf.compartmentSink = new CCompartmentSink;
    AdviseCompartments();
}

void CtfShutdown() {
    s_ctf.shuttingDown = true;
    if (s_ctf.editSink) {
        if (s_ctf.editCookieSink != (DWORD)-1)
            UnadviseOn(s_ctf.context, s_ctf.editCookieSink);
        SafeRelease(s_ctf.editSink);
    }
    SafeRelease(s_ctf.context);
    SafeRelease(s_ctf.store);
    SafeRelease(s_ctf.displayAttributeMgr);
    SafeRelease(s_ctf.emptyDim);
    if (s_ctf.programDim && s_ctf.pushed)
        s_ctf.programDim->Pop(TF_POPF_ALL);
    s_ctf.pushed = false;
    SafeRelease(s_ctf.programDim);
    SafeRelease(s_ctf.pump);
    SafeRelease(s_ctf.keystrokeMgr);
    SafeRelease(s_ctf.categoryMgr);
    if (s_ctf.uiSink) {
        UnadviseOn(s_ctf.threadMgr, s_ctf.uiCookie);
        SafeRelease(s_ctf.uiSink);
    }
    if (s_ctf.profileSink) {
        UnadviseOn(s_ctf.threadMgr, s_ctf.profileCookie);
        SafeRelease(s_ctf.profileSink);
    }
    if (s_ctf.compartmentSink) {
        s_ctf.compartmentSink->UnadviseAll();
        SafeRelease(s_ctf.compartmentSink);
    }
    SafeRelease(s_ctf.profiles);
    if (s_ctf.threadMgr && s_ctf.activated)
        s_ctf.threadMgr->Deactivate();
    s_ctf.activated = false;
    SafeRelease(s_ctf.threadMgr);
    if (s_ctf.coInitialized)
        CoUninitialize();
    s_ctf.coInitialized = false;
    s_ctf.available = s_ctf.enabled = false;
    s_ctf.window = nullptr;
    s_ctf.clientId = 0;
}

void CtfEnable() {
    if (!s_ctf.threadMgr)
        return;
    s_ctf.threadMgr->SetFocus(s_ctf.programDim);
    s_ctf.enabled = true;
    CtfPostLanguageState(CurrentLangId());
}

void CtfDisable() {
    if (!s_ctf.threadMgr)
        return;
    s_ctf.threadMgr->SetFocus(s_ctf.emptyDim);
    s_ctf.enabled = false;
}

void CtfSetFocus(bool enabled) {
    if (s_ctf.threadMgr)
        s_ctf.threadMgr->SetFocus(enabled ? s_ctf.programDim : s_ctf.emptyDim);
}

void CtfSetText(const wchar_t* text, unsigned count) {
    if (!s_ctf.store || s_ctf.store->Locked())
        return;
    s_ctf.store->Lock();
    s_ctf.store->ReplaceText(text ? text : L"", text ? count : 0);
    s_ctf.store->Unlock();
}

void CtfSetCaret(unsigned caret, unsigned a, unsigned b) {
    if (!s_ctf.store || s_ctf.store->Locked())
        return;
    s_ctf.store->Lock();
    s_ctf.store->SetCaret(caret, a, b);
    s_ctf.store->Unlock();
}

void CtfSetRect(int left, int top, int right, int bottom) {
    if (!ImeTextServicesActive())
        return;
    s_ctf.rect = {left, top, right, bottom};
}

void CtfSelectCandidate(unsigned index) {
    ICandidateListUIElementBehavior* behavior = s_ctf.uiSink ? s_ctf.uiSink->CurrentBehavior() : nullptr;
    if (behavior) {
        behavior->SetSelection(index);
        behavior->Release();
    }
}

void CtfCloseCandidates() {
    ICandidateListUIElementBehavior* behavior = s_ctf.uiSink ? s_ctf.uiSink->CurrentBehavior() : nullptr;
    if (behavior) {
        behavior->Abort();
        behavior->Release();
    }
}

void CtfEndComposition() {
    if (s_ctf.store)
        s_ctf.store->ClearComposition();
    if (!s_ctf.context)
        return;
    ITfContextOwnerCompositionServices* services = nullptr;
    if (SUCCEEDED(s_ctf.context->QueryInterface(IID_ITfContextOwnerCompositionServices, (void**)&services))) {
        services->TerminateComposition(nullptr);
        services->Release();
    }
}

void ImeSetTsfUiVisible(bool gameDraws) {
    if (!ImeTextServicesActive() || s_ctf.ownWindows == !gameDraws)
        return;
    CtfEndComposition();
    s_ctf.ownWindows = !gameDraws;
}

// ---- pump -------------------------------------------------------------------------------

bool CtfPeekMessage(MSG* msg, bool* waiting) {
    *waiting = false;
    if (!s_ctf.pump)
        return false;
    BOOL result = FALSE;
    if (s_ctf.pump->PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE, &result) != S_OK)
        return false;
    s_ctf.pumpUsed = true;
    *waiting = result != FALSE;
    return true;
}

BOOL CtfGetMessage(MSG* msg) {
    BOOL result = 0;
    if (!s_ctf.pump || s_ctf.pump->GetMessageW(msg, nullptr, 0, 0, &result) != S_OK)
        return 0;
    s_ctf.pumpUsed = true;
    return result;
}

namespace {

bool FilterKey(const MSG& msg, bool down) {
    if (!s_ctf.keystrokeMgr)
        return false;
    BOOL eaten = FALSE;
    HRESULT hr = down ? s_ctf.keystrokeMgr->TestKeyDown(msg.wParam, msg.lParam, &eaten)
                      : s_ctf.keystrokeMgr->TestKeyUp(msg.wParam, msg.lParam, &eaten);
    if (hr != S_OK || !eaten)
        return false;
    eaten = FALSE;
    hr = down ? s_ctf.keystrokeMgr->KeyDown(msg.wParam, msg.lParam, &eaten)
              : s_ctf.keystrokeMgr->KeyUp(msg.wParam, msg.lParam, &eaten);
    return hr == S_OK && eaten;
}

}  // namespace

bool CtfFilterKeyDown(const MSG& msg) {
    return FilterKey(msg, true);
}

bool CtfFilterKeyUp(const MSG& msg) {
    return FilterKey(msg, false);
}

// ---- state for tests ----------------------------------------------------------------------

void CtfGetInfo(CtfInfo* info) {
    info->available = s_ctf.available;
    info->enabled = s_ctf.enabled;
    info->pumpUsed = s_ctf.pumpUsed;
    info->threadMgr = s_ctf.threadMgr;
    info->context = s_ctf.context;
    info->store = static_cast<ITextStoreACP*>(s_ctf.store);
    info->clientId = s_ctf.clientId;
}

// ---- candidate paging -------------------------------------------------------------------

unsigned CtfRepage(const unsigned* pageStarts, unsigned pageCount, unsigned count, unsigned* starts,
                   unsigned maxPages, unsigned* pageSize) {
    unsigned size = 9;
    for (unsigned p = 0; p < pageCount; ++p) {
        unsigned start = pageStarts[p];
        unsigned end = p + 1 < pageCount ? pageStarts[p + 1] : count;
        if (end > start && end - start >= 10)
            size = 10;
    }
    unsigned pages = 0;
    for (unsigned start = 0; start < count && pages < maxPages; start += size)
        starts[pages++] = start;
    if (pageSize)
        *pageSize = size;
    return pages;
}
