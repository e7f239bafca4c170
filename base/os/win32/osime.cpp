// Input method editors: imm32 binding, the edited-text model and the
// translation of input-method messages into OsMsg records.
//
// Data flow: the game window's procedure hands every message to the input
// module, whose hook (ImeOnWindowMessage) runs here first.  The hook reads
// what must be read while the input method still holds it -- the candidate
// list, the composition and the reading string -- and attaches it to the
// queued record as a heap block; the OS/input step later translates the
// record (ImeTranslate) into OsMsg types 4-12 that carry the block to the
// game's controls, which free it.  The text services (osctf.cpp) post
// ready-made records 0x8004-0x800A that ImeTranslatePosted unpacks.
//
// Everything read from an input method is bounded: a candidate list's
// offsets and strings are checked against its size, strings are cut to the
// block's room, model ranges are clamped to the text.
#include "base/os/win32/osime.h"

#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osctf.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

// ---- imm32 entry points -----------------------------------------------------------

struct ImmApi {
    // A null module means imm32 is not loaded, and the slots below are then null too. A slot also
    // stays null when its export is missing, so test a slot before calling through it.
    HMODULE module;
    HIMC(WINAPI* GetContext)(HWND);
    void*(WINAPI* LockIMC)(HIMC);
    BOOL(WINAPI* UnlockIMC)(HIMC);
    BOOL(WINAPI* ReleaseContext)(HWND, HIMC);
    HIMC(WINAPI* AssociateContext)(HWND, HIMC);
    HIMC(WINAPI* CreateContext)();
    BOOL(WINAPI* DestroyContext)(HIMC);
    LPVOID(WINAPI* LockIMCC)(HIMCC);
    BOOL(WINAPI* UnlockIMCC)(HIMCC);
    DWORD(WINAPI* GetIMCCSize)(HIMCC);
    BOOL(WINAPI* GetConversionStatus)(HIMC, LPDWORD, LPDWORD);
    BOOL(WINAPI* GetOpenStatus)(HIMC);
    LONG(WINAPI* GetCompositionStringW)(HIMC, DWORD, LPVOID, DWORD);
    DWORD(WINAPI* GetCandidateListW)(HIMC, DWORD, LPCANDIDATELIST, DWORD);
    UINT(WINAPI* GetIMEFileNameA)(HKL, LPSTR, UINT);
    UINT(WINAPI* GetVirtualKey)(HWND);
    BOOL(WINAPI* NotifyIME)(HIMC, DWORD, DWORD, DWORD);
    BOOL(WINAPI* DisableTextFrameService)(DWORD);
    BOOL(WINAPI* RestoreToolbarWnd)(DWORD);
    DWORD(WINAPI* HideToolbarWnd)();
};

// Signatures of two functions exported by an input method's own DLL rather than by imm32;
// ImeLoadReadingFunctions looks them up.
typedef UINT(WINAPI* GetReadingStringFunc)(HIMC, UINT, LPWSTR, PINT, BOOL*, PUINT);
typedef BOOL(WINAPI* ShowReadingWindowFunc)(HIMC, BOOL);

ImmApi s_imm;
HWND s_window;
// The context the window had before the program detached it. It counts only while s_savedSet is
// true, since null is a possible previous context and cannot serve as the "nothing saved" mark.
HIMC s_savedContext;
bool s_savedSet;
// Context created by the program. It is associated with the window while input is enabled, and
// Notify sends its requests to it.
HIMC s_programContext;
bool s_enabled;
bool s_candidatesOpen;
// Layout for which StateMessage last worked out the language and flags. Identity lookups during
// composition and candidate handling use it instead of asking for the current layout.
HKL s_lastLayout;
unsigned s_codePage;
bool s_leadBytes[256];
// This flag and the next are set by ImeLanguageOfLayout and travel to the game in the candidate
// block's header.
unsigned s_layoutFlag;
unsigned s_secondFlag;
unsigned s_curLang;
// Holds the input method's DLL loaded so that the two function pointers below stay callable; they
// have to be cleared whenever it is freed.
HMODULE s_imeModule;
GetReadingStringFunc s_getReadingString;
ShowReadingWindowFunc s_showReadingWindow;
// True only when the toolbar was hidden at load and the returned state had bit 0 set;
// s_toolbarState is then what has to be handed back to restore it.
bool s_toolbarManaged;
DWORD s_toolbarState;
// Available is decided once in ImeInitialize, while active follows the keyboard layout and can
// change at each WM_INPUTLANGCHANGE. Active implies available.
bool s_tsfAvailable;
bool s_tsfActive;
ImeTextModel* s_model;

// Identity cache.
HKL s_identityLayout;
// Separate from the layout so that a null layout can be cached and told apart from an empty cache.
bool s_identityValid;
bool s_identified;
// File version and language packed as major, minor, language id; it stays 0 when the version was
// not read.
DWORD s_identity;
// Starts as bits 16 to 28 of the layout handle and may be replaced by a fixed number chosen from
// the input method's file name.
unsigned s_subType;

// Leaves null in the slot when the library is not loaded or lacks the export, so a missing
// function is found by testing the slot.
template <class F>
void Bind(F& slot, const char* name) {
    slot = s_imm.module ? (F)(void*)GetProcAddress(s_imm.module, name) : nullptr;
}

bool IsNt6() {
    // GetVersion sets the top bit on the Windows 9x family and keeps the major version in the
    // lowest byte. Version 6.1 gives 0x0106 in the low word, so 6 passes; 5.1 gives 0x0105 and
    // fails.
    DWORD version = GetVersion();
    return !(version & 0x80000000u) && (version & 0xFF) >= 6;
}

// Can be called again at every layout change: a loaded module makes it return at once, so the
// toolbar is not hidden a second time and its saved state is not overwritten.
void ImeLoadImm() {
    if (s_imm.module)
        return;
    s_imm.module = LoadLibraryA("imm32.dll");
    if (!s_imm.module)
        return;
    Bind(s_imm.GetContext, "ImmGetContext");
    Bind(s_imm.LockIMC, "ImmLockIMC");
    Bind(s_imm.UnlockIMC, "ImmUnlockIMC");
    Bind(s_imm.ReleaseContext, "ImmReleaseContext");
    Bind(s_imm.AssociateContext, "ImmAssociateContext");
    Bind(s_imm.CreateContext, "ImmCreateContext");
    Bind(s_imm.DestroyContext, "ImmDestroyContext");
    Bind(s_imm.LockIMCC, "ImmLockIMCC");
    Bind(s_imm.UnlockIMCC, "ImmUnlockIMCC");
    Bind(s_imm.GetIMCCSize, "ImmGetIMCCSize");
    Bind(s_imm.GetConversionStatus, "ImmGetConversionStatus");
    Bind(s_imm.GetOpenStatus, "ImmGetOpenStatus");
    // Only the wide calls: the ANSI ones served Windows 95 alone.
    Bind(s_imm.GetCompositionStringW, "ImmGetCompositionStringW");
    Bind(s_imm.GetCandidateListW, "ImmGetCandidateListW");
    Bind(s_imm.GetIMEFileNameA, "ImmGetIMEFileNameA");
    Bind(s_imm.GetVirtualKey, "ImmGetVirtualKey");
    Bind(s_imm.NotifyIME, "ImmNotifyIME");
    Bind(s_imm.DisableTextFrameService, "ImmDisableTextFrameService");
    Bind(s_imm.RestoreToolbarWnd, "CtfImmRestoreToolbarWnd");
    Bind(s_imm.HideToolbarWnd, "CtfImmHideToolbarWnd");
    // When text services are available the frame service and the toolbar must be left working,
    // even if imm32 is in use for the current layout. s_tsfAvailable therefore has to be settled
    // before the first load.
    if (s_tsfAvailable)
        return;
    // The value -1 applies the call to all threads of the process.
    if (s_imm.DisableTextFrameService)
        s_imm.DisableTextFrameService((DWORD)-1);
    // Both functions are required before hiding, since a toolbar hidden without the restore call
    // could not be brought back. If bit 0 of the returned state is clear, the hide is undone at
    // once and the toolbar is not managed further.
    if (s_imm.HideToolbarWnd && s_imm.RestoreToolbarWnd) {
        s_toolbarState = s_imm.HideToolbarWnd();
        if (s_toolbarState & 1)
            s_toolbarManaged = true;
        else
            s_imm.RestoreToolbarWnd(s_toolbarState);
    }
}

void ImeUnloadImm() {
    if (s_imm.module)
        FreeLibrary(s_imm.module);
    // Clearing every slot turns the wrappers below into no-ops. Anything that still needs imm32,
    // such as destroying a context or restoring the toolbar, must happen before this.
    memset(&s_imm, 0, sizeof(s_imm));
}

HIMC GetContext(HWND window) {
    return s_imm.GetContext ? s_imm.GetContext(window) : nullptr;
}

// Accepts a null context, so a caller can release on its failure path without checking first. The
// window must be the one the context was taken from.
void ReleaseContext(HWND window, HIMC context) {
    if (s_imm.ReleaseContext && context)
        s_imm.ReleaseContext(window, context);
}

void Associate(HWND window, HIMC context) {
    if (s_imm.AssociateContext)
        s_imm.AssociateContext(window, context);
}

// Works on the program's own context, not on whatever the window currently has, and does nothing
// when that context does not exist.
void Notify(DWORD action, DWORD index, DWORD value) {
    if (s_imm.NotifyIME && s_programContext)
        s_imm.NotifyIME(s_programContext, action, index, value);
}

// Clears both pointers before anything can fail, so functions of the previous layout's input
// method are not used for the new one. A layout without an input method file leaves them null.
void ImeLoadReadingFunctions(HKL layout) {
    s_getReadingString = nullptr;
    s_showReadingWindow = nullptr;
    char name[MAX_PATH] = "";
    if (!s_imm.GetIMEFileNameA || !s_imm.GetIMEFileNameA(layout, name, MAX_PATH) || !name[0])
        return;
    if (s_imeModule)
        FreeLibrary(s_imeModule);
    s_imeModule = LoadLibraryA(name);
    if (!s_imeModule)
        return;
    s_getReadingString = (GetReadingStringFunc)(void*)GetProcAddress(s_imeModule, "GetReadingString");
    s_showReadingWindow = (ShowReadingWindowFunc)(void*)GetProcAddress(s_imeModule, "ShowReadingWindow");
}

// ---- identity -----------------------------------------------------------------------

void ImeGetIdentity(HKL layout) {
    // One layout's answer is cached. Since that answer depends on s_getReadingString,
    // ImeLoadReadingFunctions must run for a new layout before its identity is first asked for, or
    // the cache keeps a result based on the old pointers.
    if (s_identityValid && s_identityLayout == layout)
        return;
    // The cache is marked valid and filled with "not identified" first, so each early return below
    // leaves a usable answer and the file lookups are not repeated.
    s_identityValid = true;
    s_identityLayout = layout;
    s_identified = false;
    s_identity = 0;
    uintptr_t handle = (uintptr_t)layout;
    unsigned langId = (unsigned)(handle & 0xFFFF);
    // For the handle 0xE0040804 the language id is 0x0804 and the subtype is 0xE004 & 0x1FFF,
    // which is 4.
    s_subType = (unsigned)((handle >> 16) & 0x1FFF);
    // Only Traditional (0x0404) and Simplified (0x0804) Chinese go further; other languages keep
    // the raw subtype and stay unidentified.
    if (langId != 0x0404 && langId != 0x0804)
        return;
    char name[MAX_PATH] = "";
    if (!s_imm.GetIMEFileNameA || !s_imm.GetIMEFileNameA(layout, name, MAX_PATH) || !name[0])
        return;
    // Subtypes up to 5 are kept as they are. Larger ones are looked up by the first five
    // characters of the file name, ignoring case, so WINABC.IME becomes 16. A name not in the
    // table keeps its raw number.
    if (s_subType > 5) {
        const struct {
            const char* name;
            unsigned subType;
        } names[] = {{"winabc.ime", 16}, {"chenhu4.ime", 32}, {"pyjj4.ime", 33}, {"unispim.ime", 34},
                     {"unispim5.ime", 34}};
        for (auto& n : names)
            if (_strnicmp(name, n.name, 5) == 0) {
                s_subType = n.subType;
                break;
            }
    }
    // An input method that exports GetReadingString is accepted under any file name; without that
    // export only the listed names go on to the version check.
    if (!s_getReadingString) {
        const char* known[] = {"TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME", "PINTLGNT.IME", "MSSCIPYA.IME",
                               "IMSC40W.IME"};
        bool found = false;
        for (const char* k : known)
            found |= _stricmp(name, k) == 0;
        if (!found)
            return;
    }
    DWORD handleUnused = 0;
    // The version resource must fit the fixed buffer below; a larger or absent one leaves the
    // method unidentified.
    DWORD size = GetFileVersionInfoSizeA(name, &handleUnused);
    if (!size || size > 8192)
        return;
    uint8_t info[8192];
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    if (!GetFileVersionInfoA(name, 0, size, info) || !VerQueryValueA(info, "\\", (void**)&fixed, &fixedBytes) ||
        !fixed || fixedBytes < sizeof(VS_FIXEDFILEINFO))
        return;
    // Version 5.1 for language 0x0404 gives the identity 0x05010404, the form matched in
    // ImeOnWindowMessage, and the short version number 51 for the lists below.
    unsigned major = HIWORD(fixed->dwFileVersionMS) & 0xFF, minor = LOWORD(fixed->dwFileVersionMS) & 0xFF;
    s_identity = (major << 24) | (minor << 16) | langId;
    unsigned version = major * 10 + minor;
    // With GetReadingString present the version does not matter. Otherwise identification depends
    // on a list of versions that differs between the two Chinese languages.
    if (s_getReadingString) {
        s_identified = true;
    } else if (langId == 0x0404) {
        s_identified = version == 42 || version == 43 || version == 44 || version == 50 || version == 51 ||
                       version == 52 || version == 60;
    } else {
        s_identified = version == 41 || version == 42 || version == 53 || version == 60;
    }
}

// ---- records ---------------------------------------------------------------------------

void PostBlockRecord(HWND window, UINT message, void* block) {
    // The block goes out in the record's data field and is not kept or freed here.
    OsInputRecord record = {window, message, 0, 0, block};
    OsInputPostRecord(&record);
}

// Without a block no message is produced, so a control does not receive a type that promises data
// and finds none. Only the type is set; the block stays in the record's data.
bool WithBlock(OsInputRecord* record, unsigned type, OsMsg* msg) {
    if (!record->data)
        return false;
    msg->type = type;
    return true;
}

// Builds the state message from the context's open status and conversion mode. With track set it
// also adopts the given layout as the last one; without it the layout argument has no effect and
// the message describes s_lastLayout.
bool StateMessage(HWND window, HKL layout, bool track, OsMsg* msg) {
    bool open = false;
    DWORD conversion = 0, sentence = 0;
    HIMC context = GetContext(window);
    if (context) {
        open = s_imm.GetOpenStatus && s_imm.GetOpenStatus(context);
        if (s_imm.GetConversionStatus)
            s_imm.GetConversionStatus(context, &conversion, &sentence);
        ReleaseContext(window, context);
    }
    if (track && layout != s_lastLayout) {
        s_lastLayout = layout;
        // Identity must come first, because ImeLanguageOfLayout takes s_identified into account
        // when it sets the layout flag.
        ImeGetIdentity(layout);
        s_curLang = ImeLanguageOfLayout(layout, s_identified, &s_layoutFlag, &s_secondFlag);
        char text[8] = "";
        unsigned codePage = 0;
        // The locale's ANSI code page arrives as decimal text, for instance "932" for Japanese. If
        // the query fails, the code page becomes 0.
        if (GetLocaleInfoA(MAKELCID(LOWORD((uintptr_t)layout), SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, text,
                           sizeof(text)))
            codePage = (unsigned)atoi(text);
        if (codePage != s_codePage) {
            s_codePage = codePage;
            for (unsigned b = 0; b < 256; ++b)
                s_leadBytes[b] = IsDBCSLeadByteEx(codePage, (BYTE)b) != FALSE;
        }
    }
    // The cache may meanwhile hold another layout, as ImeChsCharFilter looks up the current one.
    // This brings s_subType back in line with s_lastLayout before it is used below.
    ImeGetIdentity(s_lastLayout);
    msg->type = OS_MSG_IME_STATE;
    msg->x = 0;
    msg->value = ImeStateValue(s_curLang, open, conversion, (unsigned)(((uintptr_t)s_lastLayout >> 16) & 0x1FFF),
                               s_subType);
    msg->flag = s_curLang;
    return true;
}

// ---- composition -------------------------------------------------------------------

unsigned CompositionString(HIMC context, DWORD index, wchar_t* buffer) {
    if (!s_imm.GetCompositionStringW)
        return 0;
    // The buffer must have room for IME_COMP_MAX_BYTES. A zero or negative result means no text or
    // an error and counts as empty. The result is in characters, so 10 bytes give 5, and no
    // terminator is added.
    LONG bytes = s_imm.GetCompositionStringW(context, index, buffer, IME_COMP_MAX_BYTES);
    if (bytes <= 0)
        return 0;
    if (bytes > (LONG)IME_COMP_MAX_BYTES)
        bytes = IME_COMP_MAX_BYTES;
    return (unsigned)bytes / sizeof(wchar_t);
}

// Attributes come as one byte per character and boundaries as 32-bit values, so 12 bytes of
// boundaries are 3 entries. The model's start must already be that of the new composition, since
// the clauses are shifted by it.
void ImeReadClauses(HIMC context, unsigned length) {
    uint8_t attributes[256];
    uint32_t boundaries[256];
    LONG attributeBytes = s_imm.GetCompositionStringW(context, GCS_COMPATTR, attributes, sizeof(attributes));
    LONG boundaryBytes = s_imm.GetCompositionStringW(context, GCS_COMPCLAUSE, boundaries, sizeof(boundaries));
    unsigned attributeCount = attributeBytes > 0 ? (unsigned)attributeBytes : 0;
    unsigned boundaryCount = boundaryBytes > 0 ? (unsigned)boundaryBytes / 4 : 0;
    if (attributeCount > sizeof(attributes))
        attributeCount = sizeof(attributes);
    if (boundaryCount > 256)
        boundaryCount = 256;
    s_model->clauseCount = ImeReadClausesFrom(attributes, attributeCount, boundaries, boundaryCount, length,
                                              s_model->start, s_model->clauses);
}

// The flags in lParam say which strings changed. One message may carry both a result and a new
// composition, so the result is committed first and the composition is then inserted behind it.
void ImeUpdateComposition(OsInputRecord* record) {
    DWORD flags = (DWORD)record->lParam;
    if (!s_model || !(flags & (GCS_RESULTSTR | GCS_COMPSTR)))
        return;
    HIMC context = GetContext(record->window);
    if (!context)
        return;
    wchar_t text[IME_COMP_MAX_BYTES / 2 + 1];
    if (flags & GCS_RESULTSTR) {
        unsigned count = CompositionString(context, GCS_RESULTSTR, text);
        ImeModelReplace(s_model, text, count);
        // The range collapses behind the committed text. With start and end at 2 and a result of 2
        // characters, both become 4, and the next composition string is inserted there instead of
        // overwriting the result.
        s_model->start = s_model->end = s_model->start + count;
        s_model->composing = 0;
    }
    if (flags & GCS_COMPSTR) {
        ImeGetIdentity(s_lastLayout);
        unsigned count = CompositionString(context, GCS_COMPSTR, text);
        // For Traditional Chinese with an unidentified method the composition string is treated as
        // a reading string. It is posted as a horizontal reading block without a cursor, and the
        // text model is left as it was.
        if (s_curLang != IME_LANG_CHT || s_identified) {
            ImeModelReplace(s_model, text, count);
            // The cursor position is the call's return value, so no buffer is passed. It is
            // relative to the composition; a negative or too large value is taken as the end of
            // the string.
            LONG cursor = s_imm.GetCompositionStringW ? s_imm.GetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0) : 0;
            if (cursor < 0 || (unsigned)cursor > count)
                cursor = (LONG)count;
            s_model->caret = s_model->start + (unsigned)cursor;
            s_model->interim = s_curLang == IME_LANG_KOR;
            s_model->end = s_model->start + count;
            s_model->composing = 1;
            // Clauses are read for Japanese only, and after the model has the new text and start.
            if (s_curLang == IME_LANG_JPN)
                ImeReadClauses(context, count);
        } else {
            PostBlockRecord(record->window, OS_WM_IME_READING, ImeMakeReadingBlock(true, text, count, -1));
        }
    }
    ReleaseContext(record->window, context);
}

// ---- candidates and reading ------------------------------------------------------------

bool ImeBuildCandidates(OsInputRecord* record) {
    HIMC context = GetContext(record->window);
    if (!context || !s_imm.GetCandidateListW) {
        ReleaseContext(record->window, context);
        return false;
    }
    // The first call asks for the size in bytes and the second fills a buffer of that size. Zero
    // means there is no list, and the record then ends up without a block.
    DWORD bytes = s_imm.GetCandidateListW(context, 0, nullptr, 0);
    void* block = nullptr;
    if (bytes) {
        CANDIDATELIST* list = (CANDIDATELIST*)ALLOC(bytes, MEM_FLAG_ZERO);
        DWORD got = s_imm.GetCandidateListW(context, 0, list, bytes);
        if (got) {
            ImeGetIdentity(s_lastLayout);
            ImeCandidateParams params = {s_curLang, s_identified, s_subType, s_layoutFlag, s_secondFlag};
            // The second call may report fewer bytes than the first; the smaller number bounds the
            // parsing.
            block = ImeMakeCandidateBlock(list, got < bytes ? got : bytes, params);
        }
        MemFree(list);
    }
    ReleaseContext(record->window, context);
    // An older block is freed even when no new one could be built, so the record cannot deliver an
    // outdated list.
    if (record->data)
        MemFree(record->data);
    record->data = block;
    return block != nullptr;
}

// Attaches a reading block to the record if one can be obtained. Unlike ImeBuildCandidates, it
// leaves data already in the record alone when it fails.
void ImeGetReading(OsInputRecord* record) {
    HIMC context = GetContext(record->window);
    if (!context)
        return;
    void* block = nullptr;
    if (s_getReadingString) {
        INT error = -1;
        BOOL vertical = FALSE;
        UINT maxLength = 0;
        // Called with no buffer first to learn the length. Lengths of 0 or from 0x10000 up are
        // refused before any memory is allocated.
        UINT length = s_getReadingString(context, 0, nullptr, &error, &vertical, &maxLength);
        if (length && length < 0x10000) {
            wchar_t* text = (wchar_t*)ALLOC((length + 1) * sizeof(wchar_t), MEM_FLAG_ZERO);
            UINT got = s_getReadingString(context, length, text, &error, &vertical, &maxLength);
            if (got > length)
                got = length;
            // The error position reported by the input method becomes the block's cursor; -1 means
            // there is none.
            block = ImeMakeReadingBlock(!vertical, text, got, error);
            MemFree(text);
        }
    }
    // Without GetReadingString the reading sits in the method's private data,
    // in layouts of the 32-bit methods; it is not read here.
    ReleaseContext(record->window, context);
    if (block) {
        if (record->data)
            MemFree(record->data);
        record->data = block;
    }
}

// Gathers keyboard and context state for one typed character and lets ImeChsFilterDecide judge it.
// It may be called only while the current language is Simplified Chinese. Without a context, open
// stays false and conversion stays 0.
bool ImeChsCharFilter(HWND window, unsigned character) {
    if (s_curLang != IME_LANG_CHS) {
        AssertFail("s_imeCurLang == IME_LANG_CHS", __FILE__, __LINE__);
        return false;
    }
    HKL layout = GetKeyboardLayout(0);
    ImeGetIdentity(layout);
    ImeChsInputs in = {};
    in.layout = layout;
    in.identified = s_identified;
    in.subType = s_subType;
    in.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    in.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // A character alone does not tell the keypad from the main keys, so the matching virtual key
    // is checked. '*' (0x2A) plus 0x40 is VK_MULTIPLY (0x6A), and '0' (0x30) plus 0x30 is
    // VK_NUMPAD0 (0x60).
    in.keypadChar = character >= '*' && character <= '/' && (GetKeyState((int)(character + 0x40)) & 0x8000);
    in.keypadDigit = character >= '0' && character <= '9' && (GetKeyState((int)(character + 0x30)) & 0x8000);
    in.character = character;
    HIMC context = GetContext(window);
    if (context) {
        in.open = s_imm.GetOpenStatus && s_imm.GetOpenStatus(context);
        DWORD sentence = 0;
        if (s_imm.GetConversionStatus)
            s_imm.GetConversionStatus(context, &in.conversion, &sentence);
        ReleaseContext(window, context);
    }
    return ImeChsFilterDecide(in);
}

}  // namespace

// ---- blocks ------------------------------------------------------------------------------

unsigned ImeStripCopy(wchar_t* dst, const wchar_t* src, unsigned maxUnits) {
    // Leaves out spaces and control characters, so "a b" is stored as "ab" and 2 is returned. The
    // limit applies to characters read, and dst needs room for maxUnits plus the terminator.
    unsigned stored = 0;
    for (unsigned i = 0; i < maxUnits && src[i]; ++i)
        if (src[i] > 0x20)
            dst[stored++] = src[i];
    dst[stored] = 0;
    return stored;
}

// Picks the page that holds the selection and copies its strings into a new block owned by the
// caller. One malformed candidate among those examined makes the whole result null; no partial
// block is returned.
void* ImeMakeCandidateBlock(const CANDIDATELIST* list, unsigned listBytes, const ImeCandidateParams& params) {
    const unsigned headerBytes = (unsigned)offsetof(CANDIDATELIST, dwOffset);
    if (!list || listBytes < headerBytes)
        return nullptr;
    unsigned count = list->dwCount;
    // Dividing the room instead of multiplying the count avoids overflow with a huge count. With a
    // 24-byte header, a list of 100 bytes can hold at most 19 offsets.
    if (!count || count > (listBytes - headerBytes) / 4)
        return nullptr;
    // A candidate's text, checked against the list's size.
    auto candidate = [&](unsigned i, unsigned* units) -> const wchar_t* {
        DWORD offset = list->dwOffset[i];
        // The text must begin behind the offset table, inside the list and at an even offset, as
        // it is read as wchar_t.
        if (offset < headerBytes + count * 4 || offset >= listBytes || (offset & 1))
            return nullptr;
        const wchar_t* text = (const wchar_t*)((const uint8_t*)list + offset);
        unsigned room = (listBytes - offset) / sizeof(wchar_t), n = 0;
        while (n < room && text[n])
            ++n;
        if (n == room)
            return nullptr;             // no terminator inside the list
        *units = n;
        return text;
    };

    unsigned selection = list->dwSelection;
    unsigned first, shown;
    // For these Simplified Chinese methods pages are formed from the candidates' lengths rather
    // than from the list's page size.
    bool byLength = params.language == IME_LANG_CHS && (params.identified || params.subType == 4);
    if (!byLength) {
        // A page size of 0 shows a page of the block's size.
        unsigned pageSize = list->dwPageSize && list->dwPageSize < IME_CAND_MAX_SHOWN ? (unsigned)list->dwPageSize
                                                                                       : (unsigned)IME_CAND_MAX_SHOWN;
        // The list's page start is normally taken as it is. For Japanese, a selection elsewhere
        // picks the page that contains it: with a page size of 9, selection 13 gives 13 - 4 = 9. A
        // start beyond the list is pulled back to the last candidate.
        first = list->dwPageStart;
        if (params.language == IME_LANG_JPN && selection != list->dwPageStart)
            first = selection - selection % pageSize;
        if (first >= count)
            first = count - 1;
        shown = count - first < pageSize ? count - first : pageSize;
    } else {
        // A page takes candidates while their lengths add up to at most 9. Lengths 4, 4, 3, 2 with
        // selection 2 give a first page of two (8 characters); the third would make 11, so a page
        // starts at 2 and holds the last two.
        unsigned start = 0, running = 0, selectionPage = 0, stop = count;
        for (unsigned i = 0; i < count; ++i) {
            unsigned units = 0;
            if (!candidate(i, &units))
                return nullptr;
            // The test i > start lets a candidate longer than 9 characters have a page to itself
            // instead of starting empty pages.
            if (i > start && running + units > 9) {
                start = i;
                running = 0;
                // The first page that starts behind the selection marks the end of the selection's
                // page, so later candidates need not be examined.
                if (start > selection) {
                    stop = i;
                    break;
                }
            }
            running += units;
            if (i <= selection)
                selectionPage = start;
        }
        first = selectionPage;
        shown = stop - first;
    }

    // The strings lie one after another behind the header, each with its terminator. The block
    // size has to cover IME_CAND_MAX_SHOWN strings of IME_CAND_MAX_UNITS characters plus
    // terminators, because the copy loop does not check the remaining room.
    uint8_t* block = (uint8_t*)ALLOC(IME_CAND_BLOCK_BYTES, MEM_FLAG_ZERO);
    ImeCandidateHeader* header = (ImeCandidateHeader*)block;
    wchar_t* out = (wchar_t*)(block + sizeof(ImeCandidateHeader));
    unsigned stored = 0, units = 0;
    for (unsigned i = first; i < first + shown && stored < IME_CAND_MAX_SHOWN; ++i) {
        unsigned length = 0;
        const wchar_t* text = candidate(i, &length);
        if (!text) {
            MemFree(block);
            return nullptr;
        }
        units += ImeStripCopy(out + units, text, IME_CAND_MAX_UNITS) + 1;
        ++stored;
    }
    header->layoutFlag = params.layoutFlag;
    header->total = count;
    header->secondFlag = params.secondFlag;
    // Korean and unidentified Chinese methods get -1 in place of a selection; the page was still
    // chosen with the list's own value.
    bool noSelection = params.language == IME_LANG_KOR ||
                       ((params.language == IME_LANG_CHT || params.language == IME_LANG_CHS) && !params.identified);
    header->selected = noSelection ? -1 : (int32_t)selection;
    // firstShown and selected are indexes into the whole list, not into the page. A reader must go
    // by stored for the number of strings present, as it is capped at IME_CAND_MAX_SHOWN and
    // shownCount need not be.
    header->firstShown = first;
    header->shownCount = shown;
    header->stored = stored;
    header->stringBytes = units * sizeof(wchar_t);
    return block;
}

// Each character takes a 4-byte entry with the character in the first half and zero in the second,
// so 3 characters give 12 entry bytes. A cursor outside the text becomes -1; for 3 characters that
// includes 3 itself. The caller owns the block.
void* ImeMakeReadingBlock(bool horizontal, const wchar_t* text, unsigned count, int cursor) {
    uint8_t* block = (uint8_t*)ALLOC(sizeof(ImeReadingHeader) + count * 4 + 4, MEM_FLAG_ZERO);
    ImeReadingHeader* header = (ImeReadingHeader*)block;
    header->horizontal = horizontal ? 1 : 0;
    header->count = count;
    header->cursor = cursor >= 0 && (unsigned)cursor < count ? cursor : -1;
    header->entryBytes = count * 4;
    uint16_t* entries = (uint16_t*)(block + sizeof(ImeReadingHeader));
    for (unsigned i = 0; i < count; ++i)
        entries[i * 2] = text[i];
    return block;
}

void ImeModelSetText(ImeTextModel* model, const wchar_t* text, unsigned count) {
    // Reading stops at count or at the first zero character, whichever comes first, and a null
    // text counts as empty.
    unsigned length = 0;
    while (text && length < count && text[length])
        ++length;
    wchar_t* copy = (wchar_t*)ALLOC((length + 1) * sizeof(wchar_t), 0);
    if (length)
        memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = 0;
    // The old text is freed only after the copy, so the caller may pass a pointer into the model's
    // own text.
    MemFree(model->text);
    model->text = copy;
    // units includes the terminator: "abc" gives 4 and an empty text 1.
    model->units = length + 1;
    // Ranges of an older text are clamped to the new one.
    unsigned last = length;
    if (model->start > last)
        model->start = last;
    if (model->end > last)
        model->end = last;
    if (model->end < model->start)
        model->end = model->start;
    if (model->caret > last)
        model->caret = last;
}

// Replaces the range from start to end with the string and makes the range cover the insertion. In
// "hello" with range 1 to 3, inserting "EYY" gives "hEYYlo" and range 1 to 4. The caret is not
// moved, so a caller that needs it moved sets it afterwards.
void ImeModelReplace(ImeTextModel* model, const wchar_t* string, unsigned count) {
    unsigned length = model->units ? model->units - 1 : 0;
    unsigned start = model->start < length ? model->start : length;
    // An end before start is treated as an empty range and an end beyond the text is cut to it, so
    // the subtraction below cannot wrap.
    unsigned end = model->end < start ? start : model->end > length ? length : model->end;
    unsigned newLength = length - (end - start) + count;
    wchar_t* text = (wchar_t*)ALLOC((newLength + 1) * sizeof(wchar_t), 0);
    if (start)
        memcpy(text, model->text, start * sizeof(wchar_t));
    if (count)
        memcpy(text + start, string, count * sizeof(wchar_t));
    if (length > end)
        memcpy(text + start + count, model->text + end, (length - end) * sizeof(wchar_t));
    text[newLength] = 0;
    // The old text supplies both the head and the tail, so it can be freed only after the copies.
    MemFree(model->text);
    model->text = text;
    model->units = newLength + 1;
    model->start = start;
    model->end = start + count;
}

// Takes a snapshot, so later changes to the model do not affect a block already on its way. The
// text with its terminator follows the header and the clauses follow the text; a reader finds them
// by adding textBytes.
void* ImeMakeCompositionBlock(const ImeTextModel* model) {
    unsigned textBytes = model->units * sizeof(wchar_t);
    unsigned clauses = model->clauseCount < IME_MAX_CLAUSES ? model->clauseCount : IME_MAX_CLAUSES;
    unsigned clauseBytes = clauses * sizeof(ImeClause);
    uint8_t* block = (uint8_t*)ALLOC(sizeof(ImeCompositionHeader) + textBytes + clauseBytes, MEM_FLAG_ZERO);
    ImeCompositionHeader* header = (ImeCompositionHeader*)block;
    header->start = model->start;
    header->end = model->end;
    header->caret = model->caret;
    header->composing = model->composing;
    header->interim = model->interim;
    header->clauseCount = clauses;
    header->textBytes = textBytes;
    header->clauseBytes = clauseBytes;
    memcpy(block + sizeof(*header), model->text, textBytes);
    memcpy(block + sizeof(*header) + textBytes, model->clauses, clauseBytes);
    return block;
}

unsigned ImeReadClausesFrom(const uint8_t* attributes, unsigned attributeCount, const uint32_t* boundaries,
                            unsigned boundaryCount, unsigned compLength, unsigned compStart, ImeClause* out) {
    // Neighbouring boundaries enclose a clause, and position counts the characters passed to find
    // its attribute. With length 5, start 10, boundaries 0, 2, 5 and attributes 1, 1, 2, 2, 2, the
    // result is 10 to 12 with attribute 1 and 12 to 15 with attribute 2.
    unsigned n = 0, position = 0;
    for (unsigned i = 0; i < boundaryCount && position < attributeCount && n < IME_MAX_CLAUSES; ++i) {
        unsigned from = boundaries[i];
        if (from >= compLength)
            break;
        if (i + 1 < boundaryCount) {
            unsigned to = boundaries[i + 1];
            if (to <= from || to > compLength)
                break;                  // boundaries out of order: the rest is not trusted
            uint8_t attribute = attributes[position];
            // A clause takes the attribute of its first character; values above
            // ATTR_FIXEDCONVERTED are all stored as 6.
            out[n++] = {from, to, attribute <= ATTR_FIXEDCONVERTED ? (uint32_t)attribute : 6u};
            position += to - from;
        } else {
            // A last boundary below the length has no partner, so its clause runs to the end with
            // attribute 0. Boundaries 0, 2 for length 5 give a second clause from 2 to 5.
            out[n++] = {from, compLength, 0};
        }
    }
    // Positions have been relative to the composition so far; adding its start turns them into
    // positions in the whole text.
    for (unsigned i = 0; i < n; ++i) {
        out[i].start += compStart;
        out[i].end += compStart;
    }
    return n;
}

bool ImeChsFilterDecide(const ImeChsInputs& in) {
    // Layouts without any of the top three bits, such as 0x08040804, are plain keyboards and never
    // filtered. Subtypes 0x21 and 0x22 are the 33 and 34 that ImeGetIdentity assigns by file name.
    if (!((uintptr_t)in.layout & 0xE0000000u) || in.identified || in.subType == 0x21 || in.subType == 0x22 ||
        in.shift)
        return false;
    bool operatorChar = in.character >= '*' && in.character <= '/';
    // Subtype 4 lets keypad operators through, and with Caps Lock on it filters whatever the open
    // status is. Subtype 5 exempts keypad digits as well as operators. What remains is decided by
    // the open status and conversion mode.
    if (in.subType == 4) {
        if (operatorChar && in.keypadChar)
            return false;
        if (in.capsLock)
            return true;
    } else if (in.subType == 5) {
        if ((operatorChar && in.keypadChar) || (in.character >= '0' && in.character <= '9' && in.keypadDigit))
            return false;
    }
    return in.open && in.conversion != 0x500;
}

unsigned ImeLanguageOfLayout(HKL layout, bool identified, unsigned* layoutFlag, unsigned* secondFlag) {
    uintptr_t handle = (uintptr_t)layout;
    unsigned langId = (unsigned)(handle & 0xFFFF);
    // A language id has the primary language in its low 10 bits and the sublanguage above: 0x0404
    // is Chinese with sublanguage 1 (Traditional), 0x0804 Chinese with 2 (Simplified). Other
    // Chinese sublanguages return IME_LANG_NONE but still set the layout flag.
    unsigned primary = langId & 0x3FF, sub = langId >> 10;
    unsigned deviceId = (unsigned)((handle >> 16) & 0x1FFF);
    *secondFlag = 1;
    switch (primary) {
        case LANG_CHINESE:
            *layoutFlag = 1;
            if (sub == SUBLANG_CHINESE_TRADITIONAL) {
                *secondFlag = deviceId != 6;
                return IME_LANG_CHT;
            }
            if (sub == SUBLANG_CHINESE_SIMPLIFIED) {
                if (identified)
                    *layoutFlag = 0;
                return IME_LANG_CHS;
            }
            return IME_LANG_NONE;
        case LANG_JAPANESE:
            *layoutFlag = 1;
            return IME_LANG_JPN;
        case LANG_KOREAN:
            *layoutFlag = 0;
            return IME_LANG_KOR;
        default:
            *layoutFlag = 0;
            return IME_LANG_NONE;
    }
}

unsigned ImeLanguageOfLangId(unsigned langId) {
    unsigned layoutFlag, secondFlag;
    // The id is passed as a layout whose upper bits are zero. They influence only the flags, which
    // are dropped here, so the language is the same as for a full handle.
    return ImeLanguageOfLayout((HKL)(uintptr_t)langId, false, &layoutFlag, &secondFlag);
}

unsigned ImeStateValue(unsigned language, bool open, DWORD conversion, unsigned deviceId, unsigned subType) {
    // For Korean and both Chinese languages a method that is open but not in native mode counts as
    // closed. Japanese is not affected by this test.
    if ((language == IME_LANG_KOR || language == IME_LANG_CHT || language == IME_LANG_CHS) &&
        !(conversion & IME_CMODE_NATIVE))
        open = false;
    if (!open)
        return 0;
    unsigned mode = 0;
    if (language == IME_LANG_CHT) {
        // Device ids 1 to 9 stand for themselves, 31 and 32 become 10 and 11, and others give mode
        // 0.
        mode = deviceId >= 1 && deviceId <= 9 ? deviceId : deviceId == 31 ? 10 : deviceId == 32 ? 11 : 0;
    } else if (language == IME_LANG_CHS) {
        mode = subType >= 1 && subType <= 5 ? subType
               : subType == 14             ? 6
               : subType == 16             ? 4
               : subType == 33             ? 7
               : subType == 34             ? 8
                                           : 0;
    }
    // The low half is 1 for open and the upper half is the mode. A Traditional Chinese device id
    // of 31 gives mode 10 and thus 0xA0001; 0 is returned only for a closed method.
    return 1 + (mode << 16);
}

// ---- module -------------------------------------------------------------------------------

void ImeInitialize() {
    // Comes before ImeLoadImm, which reads s_tsfAvailable to decide whether the frame service and
    // toolbar are to be switched off.
    if (IsNt6())
        s_tsfAvailable = CtfInitialize();
    HKL layout = GetKeyboardLayout(0);
    // An ordinary layout such as 0x04110411 goes to the text services, while an input method
    // layout such as 0xE0010411 stays with imm32.
    s_tsfActive = s_tsfAvailable && (uintptr_t)layout < 0x20000000u;
    if (!s_tsfActive) {
        ImeLoadImm();
        ImeLoadReadingFunctions(layout);
    }
    if (!s_model) {
        s_model = (ImeTextModel*)ALLOC(sizeof(ImeTextModel), MEM_FLAG_ZERO);
        // Gives the model an empty, terminated text, so its text pointer is not null and units is
        // at least 1 from the start.
        ImeModelSetText(s_model, L"", 0);
    }
}

void ImeAttachWindow(HWND window) {
    s_window = window;
    if (s_tsfAvailable)
        CtfAttach(window);
    if (!s_tsfActive) {
        if (s_imm.AssociateContext) {
            // Associating null turns input methods off for the window until ImeEnable is called;
            // the previous context is kept so it can be put back later. ImeInitialize must have
            // run first, or the imm32 slots are still null.
            s_savedContext = s_imm.AssociateContext(window, nullptr);
            s_savedSet = true;
        }
        if (s_imm.CreateContext && !s_programContext)
            s_programContext = s_imm.CreateContext();
    }
}

void ImeDetachWindow(HWND window) {
    if (s_savedSet) {
        // The window gets its old context back before the program's context is destroyed below, so
        // it is not left with a destroyed one.
        Associate(window, s_savedContext);
        s_savedSet = false;
    }
    if (s_tsfAvailable)
        CtfShutdown();
    s_tsfAvailable = s_tsfActive = false;
    if (s_programContext && s_imm.DestroyContext)
        s_imm.DestroyContext(s_programContext);
    s_programContext = nullptr;
    if (s_model) {
        MemFree(s_model->text);
        MemFree(s_model);
        s_model = nullptr;
    }
    // Must precede ImeUnloadImm, which clears the restore function's slot.
    if (s_toolbarManaged && s_imm.RestoreToolbarWnd)
        s_imm.RestoreToolbarWnd(s_toolbarState);
    s_toolbarManaged = false;
    if (s_imeModule)
        FreeLibrary(s_imeModule);
    s_imeModule = nullptr;
    s_getReadingString = nullptr;
    s_showReadingWindow = nullptr;
    ImeUnloadImm();
    s_window = nullptr;
    s_enabled = false;
    s_lastLayout = nullptr;
    s_curLang = IME_LANG_NONE;
    // Forces a fresh lookup after a later ImeInitialize, when other reading functions may be
    // loaded.
    s_identityValid = false;
}

void ImeDisable(HWND window) {
    if (s_tsfActive)
        CtfDisable();
    else
        Associate(window, nullptr);
    s_enabled = false;
}

void ImeEnable(HWND window) {
    if (s_tsfActive)
        CtfEnable();
    else
        Associate(window, s_programContext);
    // Remembered so that ImeTranslate can apply the same setting when a layout change moves input
    // from one interface to the other.
    s_enabled = true;
}

void ImeCloseCandidates(HWND, unsigned index) {
    if (s_tsfActive)
        CtfCloseCandidates();
    else
        Notify(NI_CLOSECANDIDATE, index, 0);
}

void ImeSelectCandidate(HWND, unsigned index, unsigned candidate) {
    if (s_tsfActive)
        CtfSelectCandidate(candidate);
    else
        Notify(NI_SELECTCANDIDATESTR, index, candidate);
}

void ImeSelectCandidatePage(HWND, unsigned index, unsigned candidate) {
    // The text services path has no page request here. With imm32 the candidate is selected first
    // and then made the page start, so the page begins with the selection.
    if (s_tsfActive)
        return;
    Notify(NI_SELECTCANDIDATESTR, index, candidate);
    Notify(NI_SETCANDIDATE_PAGESTART, index, candidate);
}

void ImeCancelComposition(HWND) {
    if (s_tsfActive)
        CtfEndComposition();
    else
        Notify(NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

// Differs from cancelling only with imm32; on the text services path both requests end in
// CtfEndComposition.
void ImeCompleteComposition(HWND) {
    if (s_tsfActive)
        CtfEndComposition();
    else
        Notify(NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void ImeCommand(HWND window, unsigned command, unsigned a, unsigned b) {
    // For the candidate commands a is the list index and b the candidate; the other commands
    // ignore both.
    switch (command) {
        case IME_OP_DISABLE: ImeDisable(window); break;
        case IME_OP_ENABLE: ImeEnable(window); break;
        case IME_OP_CLOSE_CANDIDATES: ImeCloseCandidates(window, a); break;
        case IME_OP_SELECT_CANDIDATE: ImeSelectCandidate(window, a, b); break;
        case IME_OP_SELECT_CANDIDATE_PAGE: ImeSelectCandidatePage(window, a, b); break;
        case IME_OP_CANCEL_COMPOSITION: ImeCancelComposition(window); break;
        case IME_OP_COMPLETE_COMPOSITION: ImeCompleteComposition(window); break;
        default:
            AssertFail("No valid case for switch variable 'command'", __FILE__, __LINE__);
            break;
    }
}

int ImeOnWindowMessage(OsInputRecord* record) {
    if (s_tsfActive || !s_imm.module)
        return 0;
    switch (record->message) {
        case WM_CHAR:
            // The character is posted as an additional record with the same parameters, and the
            // original WM_CHAR still gets the normal result.
            if (s_curLang == IME_LANG_CHS && ImeChsCharFilter(record->window, (unsigned)record->wParam)) {
                OsInputRecord character = {record->window, OS_WM_IME_CHAR, record->wParam, record->lParam, nullptr};
                OsInputPostRecord(&character);
            }
            return 0;
        case WM_IME_COMPOSITION:
            ImeUpdateComposition(record);
            return 1;
        // Nothing has to be read from the input method yet for these; ImeTranslate does their work
        // later.
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
            return 1;
        case WM_IME_SETCONTEXT:
            return (GetWindowLongW(record->window, GWL_STYLE) & WS_POPUP) ? 1 : 0;
        case WM_IME_NOTIFY:
            switch (record->wParam) {
                case IMN_OPENCANDIDATE:
                case IMN_CHANGECANDIDATE:
                    // lParam is a bit mask of candidate lists. The value 1 means the first list
                    // alone, which is the one ImeBuildCandidates reads.
                    if (record->lParam != 1)
                        return 0;
                    // While this is set, IMN_PRIVATE does not read the reading string.
                    s_candidatesOpen = true;
                    return ImeBuildCandidates(record) ? 1 : 0;
                case IMN_CLOSECANDIDATE:
                    if (record->lParam != 1)
                        return 0;
                    s_candidatesOpen = false;
                    return s_curLang == IME_LANG_CHS ? (s_subType != 16) : 1;
                case IMN_PRIVATE: {
                    ImeGetIdentity(s_lastLayout);
                    if (!s_identified)
                        return 0;
                    if (!s_candidatesOpen)
                        ImeGetReading(record);
                    // The meaning of a private notification depends on the input method, so the
                    // lParam values are matched per version and language; 0x05010404, for
                    // instance, is version 5.1 for Traditional Chinese. An identity not listed
                    // gives 0 even though a reading may have been attached.
                    switch (s_identity) {
                        case 0x04010804: case 0x04020404: case 0x04020804: case 0x04030404: case 0x04040404:
                            return record->lParam == 1 || record->lParam == 2;
                        case 0x05000404: case 0x05010404: case 0x05020404: case 0x05030804: case 0x06000404:
                        case 0x06000804:
                            return record->lParam == 0x10 || record->lParam == 0x11 || record->lParam == 0x1A ||
                                   record->lParam == 0x1B || record->lParam == 0x1C;
                        default:
                            return 0;
                    }
                }
                case IMN_CLOSESTATUSWINDOW:
                case IMN_OPENSTATUSWINDOW:
                case IMN_SETCONVERSIONMODE:
                case IMN_SETOPENSTATUS:
                    return 0;
                default:
                    return 1;
            }
        default:
            return 0;
    }
}

bool ImeTranslate(OsInputRecord* record, OsMsg* msg) {
    // A layout change may move input between imm32 and the text services. This is settled before
    // the message itself is translated, so the code below runs with the right interface.
    if (record->message == WM_INPUTLANGCHANGE && s_tsfAvailable) {
        uintptr_t layout = (uintptr_t)record->lParam;
        if (layout < 0xE0000000u) {
            if (!s_tsfActive) {
                s_tsfActive = true;
                // Order matters: the window gets its original context back, then the program's
                // context is destroyed, and only then is imm32 unloaded, since the first two steps
                // call into it.
                if (s_savedSet) {
                    Associate(record->window, s_savedContext);
                    s_savedSet = false;
                }
                if (s_programContext && s_imm.DestroyContext)
                    s_imm.DestroyContext(s_programContext);
                s_programContext = nullptr;
                ImeUnloadImm();
                if (s_enabled)
                    CtfEnable();
                else
                    CtfDisable();
            }
            // No message is produced here when the text services take over or stay in charge.
            return false;
        }
        s_tsfActive = false;
        ImeLoadImm();
        // The context is saved only if none is saved yet. On a change between two imm32 layouts
        // the window may hold the program's own context, which must not replace the original.
        if (!s_savedSet && s_imm.AssociateContext) {
            s_savedContext = s_imm.AssociateContext(record->window, nullptr);
            s_savedSet = true;
        }
        if (!s_programContext && s_imm.CreateContext)
            s_programContext = s_imm.CreateContext();
        // Carries the enabled state over to imm32; the switch below then reports the new layout's
        // state.
        Associate(record->window, s_enabled ? s_programContext : nullptr);
    }
    if (s_tsfActive || !s_model)
        return false;
    switch (record->message) {
        case WM_INPUTLANGCHANGE: {
            HKL layout = (HKL)record->lParam;
            // Must come before StateMessage, whose identity lookup depends on the new layout's
            // reading functions.
            ImeLoadReadingFunctions(layout);
            if (s_showReadingWindow) {
                HIMC context = GetContext(record->window);
                if (context) {
                    // FALSE asks the input method to hide its own reading window; the reading
                    // reaches the game as a block instead.
                    s_showReadingWindow(context, FALSE);
                    ReleaseContext(record->window, context);
                }
            }
            return StateMessage(record->window, layout, true, msg);
        }
        case WM_IME_ENDCOMPOSITION:
            // The range collapses to its end and the composing state is cleared while the text
            // stays. Falling through then sends a last composition block with composing at 0.
            s_model->start = s_model->end;
            s_model->caret = s_model->composing = s_model->interim = s_model->clauseCount = 0;
            [[fallthrough]];
        case WM_IME_COMPOSITION:
            if (record->data)
                MemFree(record->data);
            record->data = ImeMakeCompositionBlock(s_model);
            msg->type = OS_MSG_IME_COMPOSITION;
            return true;
        case WM_IME_SETCONTEXT:
            // A zero wParam means the window is being deactivated, and no state is reported then.
            if (!record->wParam)
                return false;
            return StateMessage(record->window, GetKeyboardLayout(0), true, msg);
        case WM_IME_NOTIFY:
            switch (record->wParam) {
                // The block was attached to this same record by ImeOnWindowMessage; if that
                // failed, no message results.
                case IMN_CHANGECANDIDATE: return WithBlock(record, OS_MSG_IME_CANDIDATES, msg);
                case IMN_OPENCANDIDATE: return WithBlock(record, OS_MSG_IME_OPEN_CANDIDATES, msg);
                case IMN_CLOSECANDIDATE: msg->type = OS_MSG_IME_CLOSE_CANDIDATES; return true;
                case IMN_SETCONVERSIONMODE:
                // Only the open status or conversion mode has changed, so the last layout is kept
                // and language and code page are not worked out again.
                case IMN_SETOPENSTATUS: return StateMessage(record->window, s_lastLayout, false, msg);
                case IMN_PRIVATE: return WithBlock(record, OS_MSG_IME_READING, msg);
                default: return false;
            }
        case OS_WM_IME_READING:
            return WithBlock(record, OS_MSG_IME_READING, msg);
        default:
            return false;
    }
}

bool ImeTranslatePosted(OsInputRecord* record, OsMsg* msg) {
    if (!msg) {
        AssertFail("osMsg", __FILE__, __LINE__);
        return false;
    }
    switch (record->message) {
        case OS_WM_IME_POSTED_MSG: {
            if (!record->data)
                return false;
            // The posted block holds a complete OsMsg. It is copied out before it is freed, and
            // its inner data pointer moves to the record, so the payload travels on in the same
            // field as with the other posted records.
            OsMsg posted;
            memcpy(&posted, record->data, sizeof(posted));
            MemFree(record->data);
            *msg = posted;
            record->data = posted.data;
            return true;
        }
        case OS_WM_IME_POSTED_COMPOSITION: return WithBlock(record, OS_MSG_IME_COMPOSITION, msg);
        case OS_WM_IME_POSTED_OPEN_CANDIDATES: return WithBlock(record, OS_MSG_IME_OPEN_CANDIDATES, msg);
        case OS_WM_IME_POSTED_CANDIDATES: return WithBlock(record, OS_MSG_IME_CANDIDATES, msg);
        case OS_WM_IME_POSTED_READING: return WithBlock(record, OS_MSG_IME_READING, msg);
        case OS_WM_IME_POSTED_CLOSE_CANDIDATES:
            // This message and the reading end carry no block, so they succeed without data.
            msg->type = OS_MSG_IME_CLOSE_CANDIDATES;
            return true;
        case OS_WM_IME_POSTED_READING_END:
            msg->type = OS_MSG_IME_READING_END;
            return true;
        default:
            return false;
    }
}

void ImeOnSetFocus(HWND) {
    if (s_tsfActive)
        CtfSetFocus(s_enabled);
    else if (s_toolbarManaged && s_imm.HideToolbarWnd)
        s_imm.HideToolbarWnd();
}

void ImeOnKillFocus(HWND) {
    if (!s_tsfActive && s_toolbarManaged && s_imm.RestoreToolbarWnd)
        s_imm.RestoreToolbarWnd(s_toolbarState);
}

void ImeSetText(const wchar_t* text, unsigned count) {
    if (s_model)
        ImeModelSetText(s_model, text, count);
}

void ImeSetCaret(unsigned caret, unsigned start, unsigned end) {
    if (!s_model)
        return;
    // The last valid position is the text length, one less than units. For "hello" a caret of 9
    // becomes 5, and a range of 4 to 2 becomes 4 to 4. Start is clamped first because end is
    // compared with the clamped value.
    unsigned last = s_model->units ? s_model->units - 1 : 0;
    s_model->caret = caret < last ? caret : last;
    s_model->start = start < last ? start : last;
    s_model->end = end < s_model->start ? s_model->start : end > last ? last : end;
}

bool ImeTextServicesActive() {
    return s_tsfActive;
}

void ImeGetInfo(ImeInfo* info) {
    info->language = s_curLang;
    info->enabled = s_enabled;
    info->tsfActive = s_tsfActive;
    info->immLoaded = s_imm.module != nullptr;
    info->programContext = s_programContext;
    // Hands out the live model and not a copy; the pointer is no longer valid after
    // ImeDetachWindow.
    info->model = s_model;
}
