// Input method editors on Wine's own imm32: the program's input context is
// attached and detached for real, and state messages read the real context.
// What an input method would feed (candidate lists, readings, compositions
// with clauses) is built by the tests and run through the same code.
#include <gtest/gtest.h>
#include <windows.h>
#include <imm.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osctf.h"
#include "base/os/win32/osime.h"
#include "base/os/win32/osinput.h"
#include "tests/support/testsupport.h"

namespace {

// A wide candidate list in the system's layout.
std::vector<uint8_t> CandidateList(const std::vector<std::wstring>& strings, unsigned selection, unsigned pageStart,
                                   unsigned pageSize) {
    // The structure declares dwOffset with one element, so the header is measured up to that field
    // plus 4 bytes for each string. For one string "ab" that is 24 + 4 = 28; the text takes 6
    // bytes with its terminator, giving 34 in all and an offset of 28.
    unsigned header = (unsigned)offsetof(CANDIDATELIST, dwOffset) + 4 * (unsigned)strings.size();
    unsigned bytes = header;
    for (auto& s : strings)
        bytes += (unsigned)(s.size() + 1) * 2;
    std::vector<uint8_t> data(bytes, 0);
    CANDIDATELIST* list = (CANDIDATELIST*)data.data();
    list->dwSize = bytes;
    list->dwCount = (DWORD)strings.size();
    list->dwSelection = selection;
    list->dwPageStart = pageStart;
    list->dwPageSize = pageSize;
    unsigned offset = header;
    for (size_t i = 0; i < strings.size(); ++i) {
        list->dwOffset[i] = offset;
        memcpy(data.data() + offset, strings[i].c_str(), (strings[i].size() + 1) * 2);
        offset += (unsigned)(strings[i].size() + 1) * 2;
    }
    return data;
}

// Copies the strings out of a candidate block. They lie back to back after the header, each ended
// by a 0, so the next one is found by stepping over the length plus 1. The header's stored count
// ends the walk, and the copies stay valid once the block is freed.
std::vector<std::wstring> Strings(const void* block) {
    const ImeCandidateHeader* header = (const ImeCandidateHeader*)block;
    const wchar_t* p = (const wchar_t*)((const uint8_t*)block + sizeof(ImeCandidateHeader));
    std::vector<std::wstring> out;
    for (unsigned i = 0; i < header->stored; ++i) {
        out.push_back(p);
        p += out.back().size() + 1;
    }
    return out;
}

LRESULT CALLBACK ImeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputOnWindowMessage(window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateImeWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ImeWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvImeTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"QvImeTestWindow", L"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// Queues a record as the game window's procedure would and takes the first
// message; false when it gives none.
// Whatever imm32 itself sent to the window before is dropped first.
void Drain() {
    // Whoever takes a message owns its data block and must free it. Clearing msg after each round
    // keeps a freed pointer from being carried into the next one.
    OsMsg msg = {};
    while (OsInputGetMessage(&msg)) {
        if (msg.data)
            MemFree(msg.data);
        msg = {};
    }
}

// Calls the input handler directly instead of sending the message to the window. The queue is
// emptied first, so what is returned stems from this call, and msg is cleared, so its data is null
// when nothing arrives. The caller frees msg->data.
bool Feed(HWND window, UINT message, WPARAM wParam, LPARAM lParam, OsMsg* msg) {
    Drain();
    OsInputOnWindowMessage(window, message, wParam, lParam);
    *msg = {};
    return OsInputGetMessage(msg);
}

}  // namespace

TEST(OsIme, CandidateBlockPagesAndStrings) {
    // Holds twelve strings, c0 to c11, despite its name, so that a page of 12 can be asked for and
    // seen cut to 10.
    std::vector<std::wstring> ten;
    for (int i = 0; i < 12; ++i)
        ten.push_back(L"c" + std::to_wstring(i));
    std::wstring long300(300, L'x');
    // The selected index counts from the start of the whole list, not of the page, and -1 means no
    // selection is shown. In the Japanese row, selection 6 with pages of 4 falls on the page
    // starting at 6 / 4 * 4 = 4, so first is 4 while selected stays 6.
    struct {
        const char* name;
        std::vector<std::wstring> strings;
        unsigned selection, pageStart, pageSize;
        ImeCandidateParams params;
        int selected;
        unsigned first, shown, stored;
        std::vector<std::wstring> expect;       // the first strings stored
    } cases[] = {
        {"korean: no selection, spaces and controls dropped", {L" a b", L"c\td", L"e"}, 1, 0, 5,
         {IME_LANG_KOR, false, 0, 0, 1}, -1, 0, 3, 3, {L"ab", L"cd", L"e"}},
        {"japanese: page of the selection", ten, 6, 0, 4, {IME_LANG_JPN, false, 0, 1, 1}, 6, 4, 4, 4,
         {L"c4", L"c5"}},
        {"page of 12 shows 10", ten, 0, 0, 12, {IME_LANG_JPN, false, 0, 1, 1}, 0, 0, 10, 10, {L"c0"}},
        {"simplified, sub-type 4: pages by length", {L"aaaa", L"bbbb", L"cccc", L"dddd", L"eeee"}, 2, 0, 9,
         {IME_LANG_CHS, false, 4, 0, 1}, -1, 2, 2, 2, {L"cccc", L"dddd"}},
        {"simplified, identified: last page runs to the end", {L"aaaaa", L"bbbbb", L"cc"}, 2, 0, 9,
         {IME_LANG_CHS, true, 0, 0, 1}, 2, 1, 2, 2, {L"bbbbb", L"cc"}},
        {"a string is cut at 255 units", {long300}, 0, 0, 1, {IME_LANG_JPN, false, 0, 1, 1}, 0, 0, 1, 1,
         {std::wstring(255, L'x')}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> list = CandidateList(k.strings, k.selection, k.pageStart, k.pageSize);
        void* block = ImeMakeCandidateBlock((CANDIDATELIST*)list.data(), (unsigned)list.size(), k.params);
        ASSERT_NE(nullptr, block);
        // The block has one fixed size however many strings it holds.
        EXPECT_EQ((size_t)IME_CAND_BLOCK_BYTES, MemSize(block));
        const ImeCandidateHeader* header = (const ImeCandidateHeader*)block;
        EXPECT_EQ(k.params.layoutFlag, header->layoutFlag);
        // total counts the source list and stored the strings copied into the block: 12 against 4
        // in the Japanese row.
        EXPECT_EQ((unsigned)k.strings.size(), header->total);
        EXPECT_EQ(k.selected, header->selected);
        EXPECT_EQ(k.first, header->firstShown);
        EXPECT_EQ(k.shown, header->shownCount);
        EXPECT_EQ(k.stored, header->stored);
        std::vector<std::wstring> got = Strings(block);
        // Rows may list just the first strings they expect, so this compares a prefix; the stored
        // count checked above covers the rest.
        for (size_t i = 0; i < k.expect.size() && i < got.size(); ++i)
            EXPECT_EQ(k.expect[i], got[i]);
        MemFree(block);
    }

    // A list whose offset points outside it, or whose last string has no
    // terminator inside it, gives no block.
    std::vector<uint8_t> bad = CandidateList({L"ab"}, 0, 0, 1);
    ((CANDIDATELIST*)bad.data())->dwOffset[0] = (DWORD)bad.size() + 8;
    EXPECT_EQ(nullptr, ImeMakeCandidateBlock((CANDIDATELIST*)bad.data(), (unsigned)bad.size(), {}));
    std::vector<uint8_t> cut = CandidateList({L"abcdef"}, 0, 0, 1);
    // "abcdef" makes a list of 28 + 14 = 42 bytes. Passing 38 leaves out the last letter and the
    // terminator, so the string would run past the stated end.
    EXPECT_EQ(nullptr, ImeMakeCandidateBlock((CANDIDATELIST*)cut.data(), (unsigned)cut.size() - 4, {}));
    ((CANDIDATELIST*)cut.data())->dwCount = 0x40000000;
    // 0x40000000 offsets of 4 bytes come to 2^32, which wraps to 0 in 32 bits. A size check on the
    // wrapped product would let the list through, yet no block may be made.
    EXPECT_EQ(nullptr, ImeMakeCandidateBlock((CANDIDATELIST*)cut.data(), (unsigned)cut.size(), {}));
}

TEST(OsIme, TextServicesRepaging) {
    // The incoming page starts are replaced by even steps of the returned size. With size 10, 24
    // candidates start pages at 0, 10 and 20; with size 9, 15 candidates start them at 0 and 9,
    // since 18 is past the end.
    struct {
        std::vector<unsigned> pages;
        unsigned count, size;
        std::vector<unsigned> starts;
    } cases[] = {{{0, 12}, 24, 10, {0, 10, 20}}, {{0, 5, 10}, 15, 9, {0, 9}}};
    for (auto& k : cases) {
        unsigned starts[16], size = 0;
        unsigned n = CtfRepage(k.pages.data(), (unsigned)k.pages.size(), k.count, starts, 16, &size);
        EXPECT_EQ(k.size, size);
        EXPECT_EQ(k.starts, std::vector<unsigned>(starts, starts + n));
    }
}

TEST(OsIme, ReadingCompositionAndClauses) {
    void* reading = ImeMakeReadingBlock(false, L"ab", 2, 1);
    const ImeReadingHeader* rh = (const ImeReadingHeader*)reading;
    EXPECT_EQ(0u, rh->horizontal);
    EXPECT_EQ(2u, rh->count);
    EXPECT_EQ(1, rh->cursor);
    EXPECT_EQ(8u, rh->entryBytes);
    // An entry is 8 / 2 = 4 bytes, which is two 16-bit units: the character, then a unit that is 0
    // here. The second character is therefore at index 2, not 1.
    const uint16_t* entries = (const uint16_t*)(rh + 1);
    EXPECT_EQ(L'a', entries[0]);
    EXPECT_EQ(0, entries[1]);
    EXPECT_EQ(L'b', entries[2]);
    MemFree(reading);

    // A composition replaces [start, end) of the edited text.
    ImeTextModel model = {};
    // The length includes the terminator: 11 letters plus 1. The model's text is a heap block that
    // this test frees at the end.
    ImeModelSetText(&model, L"hello world", 12);
    model.start = 6;
    model.end = 11;
    ImeModelReplace(&model, L"there", 5);
    EXPECT_STREQ(L"hello there", model.text);
    // Ranges past the text are clamped.
    model.start = 40;
    // Both ends are cut to the length 11, which leaves an empty range at the end, so the
    // replacement becomes an append. Afterwards the range covers the inserted text, 11 to 12.
    model.end = 90;
    ImeModelReplace(&model, L"!", 1);
    EXPECT_STREQ(L"hello there!", model.text);
    EXPECT_EQ(11u, model.start);
    EXPECT_EQ(12u, model.end);

    // Clauses: a boundary at the length ends the walk; an attribute above 5
    // counts as 6; without a closing boundary the last clause has attribute 0.
    const uint8_t attributes[] = {1, 1, 9, 9, 9, 2, 2};
    const uint32_t closed[] = {0, 2, 5, 7};
    const uint32_t open[] = {0, 2};
    ImeClause out[IME_MAX_CLAUSES];
    // The argument 6 is added to the positions, so the clause from 0 to 2 is reported as 6 to 8.
    // The boundaries 0, 2, 5, 7 give three clauses, with attribute bytes 1, 9 and 2; the 9 comes
    // out as 6.
    ASSERT_EQ(3u, ImeReadClausesFrom(attributes, 7, closed, 4, 7, 6, out));
    EXPECT_EQ(6u, out[0].start);
    EXPECT_EQ(8u, out[0].end);
    EXPECT_EQ(1u, out[0].attribute);
    EXPECT_EQ(6u, out[1].attribute);
    EXPECT_EQ(2u, out[2].attribute);
    // With no boundary at 7, the last clause is stretched from 2 to the length, and its attribute
    // is 0 although the byte at 2 is 9.
    ASSERT_EQ(2u, ImeReadClausesFrom(attributes, 7, open, 2, 7, 0, out));
    EXPECT_EQ(2u, out[1].start);
    EXPECT_EQ(7u, out[1].end);
    EXPECT_EQ(0u, out[1].attribute);
    const uint32_t backwards[] = {0, 5, 2};
    // The walk stops at a boundary lower than the one before it: the clause from 0 to 5 is kept,
    // and 5 to 2 is dropped.
    EXPECT_EQ(1u, ImeReadClausesFrom(attributes, 7, backwards, 3, 7, 0, out));

    model.clauseCount = 1;
    model.clauses[0] = {1, 2, 3};
    void* block = ImeMakeCompositionBlock(&model);
    const ImeCompositionHeader* ch = (const ImeCompositionHeader*)block;
    // The text is 12 letters plus the terminator, 26 bytes. The clauses follow it directly, 12
    // bytes for each, so their position has to be computed from textBytes.
    EXPECT_EQ(13u * 2, ch->textBytes);
    EXPECT_EQ(12u, ch->clauseBytes);
    EXPECT_STREQ(L"hello there!", (const wchar_t*)(ch + 1));
    EXPECT_EQ(3u, ((const ImeClause*)((const uint8_t*)(ch + 1) + ch->textBytes))->attribute);
    MemFree(block);
    MemFree(model.text);
}

TEST(OsIme, SimplifiedChineseCharFilterAndStateValues) {
    HKL ime = (HKL)(uintptr_t)0xE0050804u, plain = (HKL)(uintptr_t)0x08040804u;
    // Each row is one keystroke together with the state it meets. The Caps Lock row expects a post
    // with the method closed and conversion 0, so being closed does not by itself hold a character
    // back.
    struct {
        HKL layout;
        bool identified;
        unsigned subType;
        bool shift, caps, keypadChar, keypadDigit;
        unsigned ch;
        bool open;
        DWORD conversion;
        bool post;
    } cases[] = {
        {plain, false, 5, false, false, false, false, 'a', true, 1, false},   // not an input method
        {ime, true, 5, false, false, false, false, 'a', true, 1, false},      // identified
        {ime, false, 0x21, false, false, false, false, 'a', true, 1, false},
        {ime, false, 5, true, false, false, false, 'a', true, 1, false},      // Shift held
        {ime, false, 4, false, false, true, false, '+', true, 1, false},      // keypad operator
        {ime, false, 4, false, true, false, false, 'a', false, 0, true},      // Caps Lock
        {ime, false, 5, false, false, false, true, '7', true, 1, false},      // keypad digit
        {ime, false, 5, false, false, false, false, '7', true, 1, true},
        {ime, false, 5, false, false, false, false, 'a', true, 0x500, false},
        {ime, false, 5, false, false, false, false, 'a', false, 1, false},
    };
    for (auto& k : cases) {
        ImeChsInputs in = {k.layout, k.identified, k.subType, k.shift, k.caps, k.keypadChar, k.keypadDigit,
                           k.ch, k.open, k.conversion};
        // The rows have no names, so a failure prints the row's index.
        EXPECT_EQ(k.post, ImeChsFilterDecide(in)) << &k - cases;
    }

    // Bit 0 of the value is the open flag and the high word a mode index. Device 31 maps to index
    // 10, so an open method gives 0xA0001, while a plain closed one gives 0 even if the native bit
    // is set.
    struct {
        unsigned language;
        bool open;
        DWORD conversion;
        unsigned device, subType, value;
    } states[] = {
        {IME_LANG_NONE, true, 0, 0, 0, 1},
        {IME_LANG_KOR, true, 0, 0, 0, 0},                       // open without native mode counts as closed
        {IME_LANG_KOR, true, IME_CMODE_NATIVE, 0, 0, 1},
        {IME_LANG_CHT, true, IME_CMODE_NATIVE, 3, 0, 0x30001},
        {IME_LANG_CHT, true, IME_CMODE_NATIVE, 31, 0, 0xA0001},
        {IME_LANG_CHS, true, IME_CMODE_NATIVE, 0, 14, 0x60001},
        {IME_LANG_CHS, true, IME_CMODE_NATIVE, 0, 34, 0x80001},
        {IME_LANG_JPN, false, IME_CMODE_NATIVE, 0, 0, 0},
    };
    for (auto& k : states)
        EXPECT_EQ(k.value, ImeStateValue(k.language, k.open, k.conversion, k.device, k.subType)) << &k - states;
}

TEST(OsIme, ImmContextStateAndPostedRecords) {
    HWND window = CreateImeWindow();
    ASSERT_TRUE(window);
    OsMsg msg;
    Drain();

    ImeInitialize();
    ImeAttachWindow(window);
    ImeInfo info;
    ImeGetInfo(&info);
    // Wine's text services run under its default layout; a move to an imm32
    // method hands the window to imm32, whose context is then the program's.
    EXPECT_TRUE(info.tsfActive);
    EXPECT_FALSE(info.immLoaded);
    Feed(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0xE0010412u, &msg);
    if (msg.data)
        MemFree(msg.data);
    ImeGetInfo(&info);
    EXPECT_FALSE(info.tsfActive);
    ASSERT_TRUE(info.immLoaded);
    ASSERT_TRUE(info.programContext);
    // Switching to imm32 creates the program's context but leaves the window without one until the
    // enable command below attaches it.
    EXPECT_EQ(nullptr, ImmGetContext(window));

    ImeCommand(window, IME_OP_ENABLE, 0, 0);
    HIMC context = ImmGetContext(window);
    EXPECT_EQ(info.programContext, context);
    // Open but alphanumeric on purpose: this is the state that must be reported as closed once the
    // layout is Korean.
    ImmSetOpenStatus(context, TRUE);
    ImmSetConversionStatus(context, IME_CMODE_ALPHANUMERIC, IME_SMODE_NONE);
    ImmReleaseContext(window, context);
    {
        AssertCapture capture;
        // 7 is no known command. It must raise the assertion and return, so that the test can go
        // on with the same window.
        ImeCommand(window, 7, 0, 0);
        EXPECT_TRUE(capture.saw("No valid case for switch variable 'command'"));
    }
    // The language comes from the layout; Korean needs native mode to count
    // as open.
    ASSERT_TRUE(Feed(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0xE0010412u, &msg));
    EXPECT_EQ((unsigned)OS_MSG_IME_STATE, msg.type);
    EXPECT_EQ((unsigned)IME_LANG_KOR, msg.flag);
    EXPECT_EQ(0u, msg.value);
    context = ImmGetContext(window);
    ImmSetConversionStatus(context, IME_CMODE_NATIVE, IME_SMODE_NONE);
    ImmReleaseContext(window, context);
    // The status change above may itself have notified the window. Feed drops that first, so the
    // message checked is the one made by this notification.
    ASSERT_TRUE(Feed(window, WM_IME_NOTIFY, IMN_SETCONVERSIONMODE, 0, &msg));
    EXPECT_EQ((unsigned)OS_MSG_IME_STATE, msg.type);
    EXPECT_EQ(1u, msg.value);
    // A traditional-Chinese method's device id is its mode index.
    ASSERT_TRUE(Feed(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0xE0030404u, &msg));
    EXPECT_EQ((unsigned)IME_LANG_CHT, msg.flag);
    // Index 3 from the device id in the layout's high word, and bit 0 because the context is still
    // open and native from the steps above.
    EXPECT_EQ(0x30001u, msg.value);

    // A candidate notification other than for list 1 gives no block and no
    // message.
    EXPECT_FALSE(Feed(window, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 2, &msg));

    // The edit control's text and caret reach the mirror; the end of a
    // composition reports it.
    OsInputSetImeText(L"hello", 6);
    // The arguments are the caret, the end and the start of the range, in that order, so the start
    // checked below is 1 and the end 4.
    OsInputSetImeCaret(2, 4, 1);
    ImeGetInfo(&info);
    EXPECT_STREQ(L"hello", info.model->text);
    EXPECT_EQ(1u, info.model->start);
    EXPECT_EQ(4u, info.model->end);
    OsInputSetImeCaret(99, 99, 0);
    // info was not fetched again after the second caret call, so info.model points at the live
    // mirror, not at a snapshot. Positions of 99 are cut to the text length 5.
    EXPECT_EQ(5u, info.model->caret);
    EXPECT_EQ(5u, info.model->end);
    EXPECT_EQ(0, OsInputSetImeRect(0, 0, 10, 10));
    ASSERT_TRUE(Feed(window, WM_IME_ENDCOMPOSITION, 0, 0, &msg));
    ASSERT_EQ((unsigned)OS_MSG_IME_COMPOSITION, msg.type);
    ASSERT_TRUE(msg.data);
    const ImeCompositionHeader* composition = (const ImeCompositionHeader*)msg.data;
    EXPECT_EQ(5u, composition->start);
    EXPECT_EQ(0u, composition->composing);
    EXPECT_STREQ(L"hello", (const wchar_t*)(composition + 1));
    MemFree(msg.data);

    // Records as the text services post them.
    OsMsg* posted = (OsMsg*)MemAlloc(sizeof(OsMsg), MEM_FLAG_ZERO, __FILE__, __LINE__);
    posted->type = OS_MSG_IME_SELECTION;
    posted->x = 3;
    posted->value = 1;
    posted->flag = 4;
    // Empties the queue before posting, so the types collected below come from these records.
    Drain();
    OsInputRecord record = {window, OS_WM_IME_POSTED_MSG, 0, 0, posted};
    OsInputPostRecord(&record);
    void* candidates = MemAlloc(IME_CAND_BLOCK_BYTES, MEM_FLAG_ZERO, __FILE__, __LINE__);
    record = {window, OS_WM_IME_POSTED_OPEN_CANDIDATES, 0, 0, candidates};
    OsInputPostRecord(&record);
    record = {window, OS_WM_IME_POSTED_CLOSE_CANDIDATES, 0, 0, nullptr};
    OsInputPostRecord(&record);
    record = {window, OS_WM_IME_POSTED_READING, 0, 0, nullptr};     // no block: no message
    OsInputPostRecord(&record);
    record = {window, OS_WM_IME_POSTED_READING_END, 0, 0, nullptr};
    OsInputPostRecord(&record);
    std::vector<unsigned> types;
    while (OsInputGetMessage(&msg)) {
        types.push_back(msg.type);
        if (msg.type == OS_MSG_IME_SELECTION) {
            EXPECT_EQ(3, msg.x);
            EXPECT_EQ(4u, msg.flag);
            // The posted block is a carrier: its fields arrive in the message, but the block
            // itself is not passed on as data.
            EXPECT_EQ(nullptr, msg.data);
        }
        if (msg.type == OS_MSG_IME_OPEN_CANDIDATES) {
            // The candidate block is handed over by pointer, not copied, so freeing msg.data below
            // frees the block allocated above.
            EXPECT_EQ(candidates, msg.data);
        }
        if (msg.data)
            MemFree(msg.data);
        msg = {};
    }
    // Five records give four messages, in the order posted; the reading record without a block is
    // the one left out.
    EXPECT_EQ((std::vector<unsigned>{OS_MSG_IME_SELECTION, OS_MSG_IME_OPEN_CANDIDATES, OS_MSG_IME_CLOSE_CANDIDATES,
                                     OS_MSG_IME_READING_END}),
              types);

    // Disabling detaches the context; detaching the window gives it its own
    // context back.
    ImeCommand(window, IME_OP_DISABLE, 0, 0);
    EXPECT_EQ(nullptr, ImmGetContext(window));
    // Back to a plain layout: the text services take over again, the window
    // has its own context back and the program's is gone.
    EXPECT_FALSE(Feed(window, WM_INPUTLANGCHANGE, 0, 0x04090409, &msg));
    ImeGetInfo(&info);
    EXPECT_TRUE(info.tsfActive);
    EXPECT_FALSE(info.immLoaded);
    EXPECT_EQ(nullptr, info.programContext);
    // Detached while the window still exists, so that the check below can see the window's own
    // context in place again.
    ImeDetachWindow(window);
    context = ImmGetContext(window);
    EXPECT_NE(nullptr, context);
    ImmReleaseContext(window, context);
    DestroyWindow(window);
    Drain();
}
