// Keyboard focus, the modal stack, key registrations and the key map, as
// message traces.
#include "frametest.h"

#include <string.h>

#include "base/os/win32/osinput.h"
#include "engine/event/eventint.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testsupport.h"

namespace {

// Most tests call the key handlers directly with hand-made events and compare the messages the
// frames log, written as name:message:parameter. In these traces 30 is a key press, 32 a release,
// 31 a focus change and 3 a character.
class FrameFocus : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The remap table outlives a single test's frames, and RemapTable leaves 65 and 66 mapped
        // to 90. Starting from an identity table makes key codes in the traces equal those sent.
        unsigned identity[KEYS];
        for (unsigned k = 0; k < KEYS; ++k)
            identity[k] = k;
        FrameSetKeyRemapTable(KEYS, identity);
    }
    // Only the keyboard messages of the log.
    std::string KeyLog() {
        std::string text;
        for (const std::string& line : g_frameLog) {
            size_t colon = line.find(':');
            // atoi stops at the second colon, so "F:30:65" gives 30 and is kept, while "G:63"
            // gives 63 and is dropped.
            unsigned msg = (unsigned)atoi(line.c_str() + colon + 1);
            if (msg != FRAME_MSG_CHAR && (msg < 22 || msg > 32))
                continue;
            if (!text.empty())
                text += ' ';
            text += line;
        }
        // Reading empties the log, so each call returns only what came since the last one. Tests
        // also call it and ignore the result to discard setup messages.
        g_frameLog.clear();
        return text;
    }
    void Event(unsigned id, unsigned key, unsigned repeat = 0, unsigned mods = 0) {
        EventKeyRecord record = {key, repeat, mods};
        unsigned stop = 0;
        EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, sizeof(record), &stop, nullptr};
        // An id other than key down, key up or character goes to the handler for input method
        // characters.
        if (id == EVENT_KEY_DOWN)
            FrameKeyOnKeyDown(hdr, &record);
        else if (id == EVENT_KEY_UP)
            FrameKeyOnKeyUp(hdr, &record);
        else if (id == EVENT_CHAR)
            FrameKeyOnChar(hdr, &record);
        else
            FrameKeyOnImeChar(hdr, &record);
    }
    void Down(unsigned key, unsigned repeat = 0, unsigned mods = 0) { Event(EVENT_KEY_DOWN, key, repeat, mods); }
    void Up(unsigned key, unsigned mods = 0) { Event(EVENT_KEY_UP, key, 0, mods); }
    void Press(unsigned key, unsigned mods = 0) {
        Down(key, 0, mods);
        Up(key, mods);
    }
    // The byte count goes into the header exactly as given, so a test can claim a size that
    // doesn't fit the data.
    void Ime(unsigned id, const void* data, unsigned bytes) {
        unsigned stop = 0;
        EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, bytes, &stop, nullptr};
        if (id == EVENT_IME_STATE)
            FrameKeyOnInputState(hdr, data);
        else
            FrameKeyOnImeEvent(hdr, data);
    }
};

}  // namespace

TEST_F(FrameFocus, FocusMovesAsMessages) {
    unsigned a = Make("A");
    unsigned b = Make("B");
    unsigned hidden = Make("H", 0, FRAME_STYLE_HIDDEN);
    // Messages from creating the frames are dropped, so the traces below hold only focus changes.
    FrameLogTake();
    FrameSetFocus(a);
    EXPECT_EQ("A:31:1", KeyLog());
    EXPECT_TRUE(FrameHasFocus(a));
    FrameSetFocus(b);
    EXPECT_EQ("A:31:0 B:31:1", KeyLog());
    EXPECT_EQ(b, FrameGetFocus());
    EXPECT_NE(0, FrameSetFocus(b));                 // already there: no message
    // A hidden frame is refused with 0 and the focus stays where it was: B is still the one to log
    // the loss when the focus is cleared next.
    EXPECT_EQ(0, FrameSetFocus(hidden));
    EXPECT_EQ("", KeyLog());
    EXPECT_EQ(0, FrameSetFocus(0));
    EXPECT_EQ("B:31:0", KeyLog());
    EXPECT_EQ(0u, FrameGetFocus());
    EXPECT_FALSE(FrameHasFocus(b));

    // The old focus frame moves the focus elsewhere while losing it.
    unsigned c = Make("C");
    FrameSetFocus(a);
    // Parameter 0 means the focus is being lost. The handler then calls FrameSetFocus again from
    // inside the outer call.
    Script("A")->handler = [c](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_KEY_FOCUS && !param1)
            FrameSetFocus(c);
        return false;
    };
    KeyLog();
    // The inner move wins: B is never told it has the focus, yet the outer call still returns
    // nonzero.
    EXPECT_NE(0, FrameSetFocus(b));
    EXPECT_EQ("A:31:0 C:31:1", KeyLog());
    EXPECT_EQ(c, FrameGetFocus());

    // Hiding the focus frame's parent clears the focus; so does destroying
    // the focus frame.
    unsigned p = Make("P");
    unsigned child = Make("Q", p);
    FrameSetFocus(child);
    KeyLog();
    // Q itself is not hidden, but hiding its parent is enough to take the focus from it.
    FrameShow(p, 0);
    EXPECT_EQ("Q:31:0", KeyLog());
    EXPECT_EQ(0u, FrameGetFocus());
    FrameSetFocus(b);
    FrameDestroy(b);
    EXPECT_EQ(0u, FrameGetFocus());
}

TEST_F(FrameFocus, KeysGoToTheFocusOrTheBestRegistration) {
    unsigned f = Make("F");
    unsigned r1 = Make("R");
    unsigned r2 = Make("S");
    Down(65);                                       // nobody: dropped
    Up(65);
    EXPECT_EQ("", KeyLog());
    FrameSetFocus(f);
    KeyLog();
    Press(65);
    EXPECT_EQ("F:30:65 F:32:65", KeyLog());

    // Neither registered frame has the focus: the deeper one wins, and
    // keeps the release whatever the registrations do meanwhile.
    FrameSetFocus(0);
    FrameRegisterKey(r1, 66, 0);
    FrameRegisterKey(r2, 66, 0);
    // The cache depths are set by hand so that S counts as deeper than R; only the order of the
    // two numbers matters.
    FrameGetRecord(r1)->m_cacheDepth = 3;
    FrameGetRecord(r2)->m_cacheDepth = 5;
    KeyLog();
    Down(66);
    // S gives up the key between press and release and still gets the release, because the press
    // decided who holds the key. The next press looks at the registrations afresh and finds R.
    FrameUnregisterKey(r2, 66, 0);
    Up(66);
    EXPECT_EQ("S:30:66 S:32:66", KeyLog());
    Press(66);
    EXPECT_EQ("R:30:66 R:32:66", KeyLog());

    // The focus beats a plain registration, a preferred one beats the focus.
    FrameSetFocus(f);
    KeyLog();
    Press(66);
    EXPECT_EQ("F:30:66 F:32:66", KeyLog());
    // Preferred is what lets S win here, since F still has the focus and beat R's plain
    // registration just before.
    FrameRegisterKey(r2, 66, FRAME_KEY_PREFERRED);
    Press(66);
    EXPECT_EQ("S:30:66 S:32:66", KeyLog());

    // A second first press of a held key is ignored.
    Down(67);
    Down(67);
    Up(67);
    EXPECT_EQ("F:30:67 F:32:67", KeyLog());
}

TEST_F(FrameFocus, ModifiersAndRepeats) {
    unsigned f = Make("F");
    unsigned alt = Make("A");
    unsigned any = Make("N");
    // The modifiers must match exactly: Alt alone reaches the frame, while no modifier or Alt with
    // Ctrl does not. No frame has the focus yet, so a miss leaves the log empty.
    FrameRegisterKey(alt, 70, FRAME_KEY_MOD_ALT);
    struct Case {
        unsigned mods;
        const char* expected;
    } cases[] = {
        {0, ""},
        {EVENT_MOD_ALT, "A:30:70 A:32:70"},
        {EVENT_MOD_ALT | EVENT_MOD_CTRL, ""},
    };
    for (const Case& c : cases) {
        Press(70, c.mods);
        EXPECT_EQ(c.expected, KeyLog()) << c.mods;
    }
    FrameRegisterKey(any, 70, FRAME_KEY_ANY_MODS);
    Press(70, EVENT_MOD_CTRL | EVENT_MOD_SHIFT);
    EXPECT_EQ("N:30:70 N:32:70", KeyLog());
    Press(70, EVENT_MOD_ALT);                       // the exact match beats "any"
    EXPECT_EQ("A:30:70 A:32:70", KeyLog());

    // Repeats reach the focus, or a registration with 0x10, nobody else.
    FrameSetFocus(f);
    KeyLog();
    FrameRegisterKey(alt, 71, 0);
    FrameRegisterKey(alt, 71, FRAME_KEY_PREFERRED);
    // A beats the focus for the press but lacks the repeat flag. The repeat is dropped rather than
    // passed on to F, so only one press is logged.
    Down(71);
    Down(71, OS_MSG_FLAG_REPEAT);
    Up(71);
    EXPECT_EQ("A:30:71 A:32:71", KeyLog());
    // Key 72 has no registration, so the focus frame gets the first press, the repeat and the
    // release.
    Down(72);
    Down(72, OS_MSG_FLAG_REPEAT);
    Up(72);
    EXPECT_EQ("F:30:72 F:30:72 F:32:72", KeyLog());
    FrameRegisterKey(any, 73, FRAME_KEY_PREFERRED | FRAME_KEY_REPEATS);
    Down(73);
    Down(73, OS_MSG_FLAG_REPEAT);
    Up(73);
    EXPECT_EQ("N:30:73 N:30:73 N:32:73", KeyLog());
}

TEST_F(FrameFocus, RemapTable) {
    unsigned g = Make("G");
    FrameRegisterKey(g, 90, 0);
    unsigned table[KEYS];
    FrameGetKeyRemapTable(KEYS, table);
    EXPECT_EQ(5u, table[5]);
    unsigned index = 0, osKey = 0;
    // The index is the enumeration's state: it starts at 0 and is handed back unchanged between
    // calls. The second call returns 0 because only key 40 maps to 40.
    EXPECT_EQ(1u, FrameTranslateOsKey(40, &index, &osKey));
    EXPECT_EQ(40u, osKey);
    EXPECT_EQ(0u, FrameTranslateOsKey(40, &index, &osKey));

    table[65] = 90;
    table[66] = 90;
    // Message 63 goes to frames that registered for it. KeyLog would filter it out, so the trace
    // is read with FrameLogTake.
    FrameRegisterMessage(g, FRAME_MSG_KEY_REMAP);
    FrameLogTake();
    FrameSetKeyRemapTable(KEYS, table);
    EXPECT_EQ("G:63", FrameLogTake());
    // Registrations are matched after remapping: G asked for 90, gets the press of 65, and sees 90
    // rather than the original key.
    Press(65);
    EXPECT_EQ("G:30:90 G:32:90", KeyLog());
    index = 0;
    std::string keys;
    // Three keys now lead to 90: the two remapped ones and 90 itself, whose entry was left alone.
    // They come in ascending order.
    while (FrameTranslateOsKey(90, &index, &osKey))
        keys += std::to_string(osKey) + " ";
    EXPECT_EQ("65 66 90 ", keys);

    AssertCapture capture;
    // A table of any other length than the module's own is asserted on.
    FrameSetKeyRemapTable(10, table);
    EXPECT_TRUE(capture.saw("count == arrsize(s_remapTable)"));
    EXPECT_EQ(0u, FrameTranslateOsKey(90, nullptr, &osKey));
    EXPECT_TRUE(capture.saw("enumIndex"));
    FrameRegisterKey(0, 65, 0);
    EXPECT_TRUE(capture.saw("frameId"));
}

TEST_F(FrameFocus, ModalFramesConfineInput) {
    unsigned f = Make("F");
    unsigned outside = Make("O");
    // Outside has both a registration for one key and one for all keys, so the silence below shows
    // that the modal frame holds back both kinds.
    FrameRegisterKey(outside, 80, 0);
    FrameRegisterKeyAll(outside, 0);
    FrameSetFocus(f);
    KeyLog();
    // Creating a modal frame takes the focus from F at once and remembers it for the return.
    unsigned m = Make("M", 0, FRAME_STYLE_MODAL);
    unsigned inside = Make("I", m);
    EXPECT_EQ("F:31:0", KeyLog());
    // Nothing inside the modal frame has the focus or a registration yet, so the key, the
    // character and the selection reach nobody.
    Press(80);
    Event(EVENT_CHAR, 'q');
    unsigned selection[3] = {1, 2, 3};
    Ime(EVENT_IME_SELECTION, selection, sizeof(selection));
    EXPECT_EQ("", KeyLog());

    // Inside is a child of the modal frame, so its registration and focus count while the modal
    // frame is up.
    FrameRegisterKey(inside, 80, 0);
    Press(80);
    FrameSetFocus(inside);
    Event(EVENT_CHAR, 'q');
    Ime(EVENT_IME_SELECTION, selection, sizeof(selection));
    EXPECT_EQ("I:30:80 I:32:80 I:31:1 I:3:113 I:28", KeyLog());

    // Destroying the modal frame gives F its focus back. Inside goes with its parent and logs no
    // loss of focus.
    FrameDestroy(m);
    EXPECT_EQ("F:31:1", KeyLog());
    EXPECT_EQ(f, FrameGetFocus());
    // The outside frame's all-keys registration takes characters again.
    Event(EVENT_CHAR, 'r');
    Event(EVENT_CHAR, 's', OS_MSG_FLAG_REPEAT);     // a repeat without 0x10: nobody
    Event(EVENT_IME_CHAR, 0x10074);                 // the second path: the focus
    // The all-keys registration takes 'r' (114) ahead of the focus. Of 0x10074 only the low 16
    // bits, 0x74 or 116, arrive as the character.
    EXPECT_EQ("O:3:114 F:3:116", KeyLog());
}

TEST_F(FrameFocus, ModalStackRestoresInAnyOrder) {
    unsigned f = Make("F");
    FrameSetFocus(f);
    // Each modal frame saves the focus it displaces: M saves F, and N, created later, saves A.
    unsigned m1 = Make("M", 0, FRAME_STYLE_MODAL);
    unsigned a = Make("A", m1);
    FrameSetFocus(a);
    unsigned m2 = Make("N", 0, FRAME_STYLE_MODAL);
    KeyLog();
    // A goes with its parent M, which leaves N's saved focus pointing at a frame that no longer
    // exists.
    FrameDestroy(m1);                               // not the top: its saved focus returns
    EXPECT_EQ("F:31:1", KeyLog());
    FrameDestroy(m2);                               // its saved focus (A) is gone
    // With A gone there is nothing to return to, so the focus is cleared instead of staying on F.
    EXPECT_EQ("F:31:0", KeyLog());
    EXPECT_EQ(0u, FrameGetFocus());
}

TEST_F(FrameFocus, DisablingReleasesHeldKeys) {
    unsigned f = Make("F");
    FrameSetFocus(f);
    KeyLog();
    Down(75);
    // Disabling the frame sends the release for the held key, so the real release that follows
    // must not produce a second one.
    FrameEnable(f, 0);
    Up(75);
    EXPECT_EQ("F:30:75 F:32:75", KeyLog());
    Press(76);                                      // a disabled focus takes nothing
    EXPECT_EQ("", KeyLog());
    // F kept the focus while disabled, so enabling it is enough for it to take keys again.
    FrameEnable(f, 1);

    // A frame destroyed while holding a key: the release finds nobody.
    Down(77);
    FrameDestroy(f);
    KeyLog();
    Up(77);
    EXPECT_EQ("", KeyLog());
}

TEST_F(FrameFocus, InputMethodEventsToTheFocus) {
    unsigned f = Make("F");
    // Eight header words are followed by two entries; the event size covers all ten words.
    unsigned list[8 + 2] = {1, 2, 3, 4, 5, 6, 7, 8, 0xAAAA, 0xBBBB};
    Ime(EVENT_IME_CANDIDATES, list, sizeof(list));          // no focus: nothing
    EXPECT_EQ("", KeyLog());
    FrameSetFocus(f);
    KeyLog();
    const void* seen = nullptr;
    // The handler keeps the text pointer from the composition message so that it can be compared
    // with the event's own data.
    Script("F")->handler = [&seen](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId == FRAME_MSG_IME_COMPOSITION)
            seen = reinterpret_cast<const FrameImeCompositionRecord*>(param1)->text;
        return false;
    };
    Ime(EVENT_IME_CANDIDATES, list, sizeof(list));
    Ime(EVENT_IME_OPEN_CANDIDATES, list, sizeof(list));
    Ime(EVENT_IME_CLOSE_CANDIDATES, nullptr, 0);
    // A reading whose second word is 0 gives message 26, the same as the reading end event; with 1
    // there it gives message 27.
    unsigned reading[4] = {0, 0, 0, 0};
    Ime(EVENT_IME_READING, reading, sizeof(reading));       // second word 0: ended
    reading[1] = 1;
    Ime(EVENT_IME_READING, reading, sizeof(reading));
    Ime(EVENT_IME_READING_END, nullptr, 0);
    unsigned comp[9 + 2] = {0, 0, 0, 0, 0, 1, 4, 4, 8, 0x00620061, 7};
    Ime(EVENT_IME_COMPOSITION, comp, sizeof(comp));
    // The text starts right after nine header words and is not copied: the pointer leads into the
    // event's data, so it can be relied on only while that data exists.
    EXPECT_EQ(&comp[9], seen);
    Ime(EVENT_IME_COMPOSITION, comp, sizeof(comp) - 4);     // shorter than it claims
    // The third word is the value kept for FrameKeyGetImeValue. Four bytes instead of twelve are
    // ignored and send no message.
    unsigned state[3] = {0, 1, 9};
    Ime(EVENT_IME_STATE, state, sizeof(state));
    EXPECT_EQ(9u, FrameKeyGetImeValue());
    Ime(EVENT_IME_STATE, state, 4);                         // wrong size: ignored
    // Eight messages for eleven events: the one without a focus, the shortened composition and the
    // short state leave no trace.
    EXPECT_EQ("F:22 F:24 F:23 F:26 F:27 F:26 F:29 F:25", KeyLog());
}

TEST_F(FrameFocus, PreferenceRule) {
    unsigned a = Make("A");
    unsigned b = Make("B");
    Frame* fa = FrameGetRecord(a);
    Frame* fb = FrameGetRecord(b);
    // The function is asked whether the second frame should replace the first. B is deeper, so
    // wherever A wins, something other than depth decided it.
    fa->m_cacheDepth = 1;
    fb->m_cacheDepth = 2;
    // With no best frame so far, the first eligible candidate is taken.
    EXPECT_TRUE(FrameKeyBetter(nullptr, 0, fa, 0, 65));
    EXPECT_TRUE(FrameKeyBetter(fa, 0x40, fb, 0x40, 65));            // deeper
    EXPECT_FALSE(FrameKeyBetter(fb, 0x40, fa, 0x40, 65));
    EXPECT_TRUE(FrameKeyBetter(fb, 0, fa, 0x40, KEY_F1));            // single-key wins for F-keys
    // For an ordinary key a single-key registration has no such advantage, and the deeper frame
    // stays.
    EXPECT_FALSE(FrameKeyBetter(fb, 0, fa, 0x40, 65));
    EXPECT_TRUE(FrameKeyBetter(fb, 0x40, fa, 0x41, 65));             // preferred
    EXPECT_TRUE(FrameKeyBetter(fb, 0x44, fa, 0x40, 65));             // without "any modifiers"
    FrameShow(b, 0);
    EXPECT_TRUE(FrameKeyBetter(fb, 0x41, fa, 0x40, 65));             // ineligible best loses
    EXPECT_FALSE(FrameKeyBetter(fa, 0x40, fb, 0x41, 65));
    FrameShow(b, 1);
    FrameSetFocus(a);
    // The focus frame holds its place against a deeper frame with a single-key registration, and
    // in the next line displaces it.
    EXPECT_FALSE(FrameKeyBetter(fa, 0, fb, 0x40, 65));
    EXPECT_TRUE(FrameKeyBetter(fb, 0x40, fa, 0, 65));
}

// The whole road: a key message of a real window becomes events of the
// context's posted queue and then frame messages of the focus frame.
TEST_F(FrameFocus, WindowKeysReachTheFocusFrame) {
    // A window procedure must be a plain function, hence the static member. Messages the input
    // code doesn't take go to the default procedure, which creating the window depends on.
    struct Proc {
        static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (OsInputOnWindowMessage(window, message, wParam, lParam))
                return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        }
    };
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvFrameKeyTestWindow";
    RegisterClassW(&wc);
    // The window is never shown. SendMessageW calls its procedure directly, so it needs neither
    // visibility nor the system's keyboard focus.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_TRUE(window);

    EventTestContext context;
    EventOsResetInput();
    EventSetHandler(EVENT_KEY_DOWN, FrameKeyOnKeyDown, 0);
    EventSetHandler(EVENT_KEY_UP, FrameKeyOnKeyUp, 0);
    EventSetHandler(EVENT_CHAR, FrameKeyOnChar, 0);
    // Events queued by creating the window are run off here, so the trace starts with the keys
    // sent below.
    EventOsPump(&context->m_posted);
    EventContextRunPosted(context.Get(), false);

    unsigned f = Make("F");
    FrameSetFocus(f);
    KeyLog();
    // The low word is the repeat count, 1, and bits 16 to 23 hold the scan code, 0x1E.
    const LPARAM down = (LPARAM)(1 | (0x1E << 16));        // the key of A
    SendMessageW(window, WM_KEYDOWN, 'A', down);
    // The character is sent by hand because no message loop here translates key presses into
    // characters.
    SendMessageW(window, WM_CHAR, 'a', down);
    // Bits 30 and 31 mark a key that was down and is being released, as Windows sets them for
    // WM_KEYUP.
    SendMessageW(window, WM_KEYUP, 'A', (LPARAM)(down | 0xC0000000u));
    SendMessageW(window, WM_KEYUP, 0xFF, (LPARAM)(1 | (0x7E << 16) | 0xC0000000u));    // never pressed
    SendMessageW(window, WM_USER + 9, 1, 2);
    // Sending only queues the input. The pump turns it into posted events and the run delivers
    // those to the handlers, so both are needed, in this order.
    EventOsPump(&context->m_posted);
    EventContextRunPosted(context.Get(), false);
    EXPECT_EQ("F:30:65 F:3:97 F:32:65", KeyLog());

    DestroyWindow(window);
    // Events caused by destroying the window are run while the handlers are still set and the
    // context exists; the final reset then clears the input state for later tests.
    EventOsPump(&context->m_posted);
    EventContextRunPosted(context.Get(), false);
    EventRemoveHandler(EVENT_KEY_DOWN, FrameKeyOnKeyDown);
    EventRemoveHandler(EVENT_KEY_UP, FrameKeyOnKeyUp);
    EventRemoveHandler(EVENT_CHAR, FrameKeyOnChar);
    EventOsResetInput();
}
