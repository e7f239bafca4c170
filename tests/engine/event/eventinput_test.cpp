// Input events from the operating system: input messages become events of
// the posted queue; the dispatch state follows the dispatched events.
#include "engine/frame/frame.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <string>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "engine/event/eventint.h"
#include "eventtest.h"
#include "tests/support/testsupport.h"

namespace {

std::string Num(float value) {
    // Infinity is spelled by hand to keep the expected strings independent of the C library; the
    // sign is lost. The %g below keeps six digits, so a float such as 0.89f prints as 0.89.
    if (isinf(value))
        return "inf";
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Queued events as "id{words}" (mouse records with their floats).
std::string TakeEvents(EventQueue* queue) {
    // Draining the queue makes each call report just what arrived since the last one. An event
    // without data prints as its bare id, and the live flag is not shown.
    std::string text;
    EventQueueReader reader;
    EventQueueTake(queue, &reader);
    unsigned id, bytes;
    bool live;
    while (const void* data = EventQueueNext(&reader, &id, &bytes, &live)) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(id);
        // Mouse records are longer than the 16 bytes the next branch accepts, so without this case
        // they would print as a size. Their integer fields print unsigned: a wheel step of -120
        // reads 4294967176.
        if (bytes == sizeof(EventMouseRecord) && id >= 28 && id <= 33) {
            EventMouseRecord r;
            memcpy(&r, data, sizeof(r));
            text += "{" + std::to_string(r.button) + "," + std::to_string(r.second) + "," + Num(r.x) + "," +
                    Num(r.y) + "," + std::to_string(r.buttonState) + "," + std::to_string(r.modifiers) + "}";
        } else if (bytes && bytes % 4 == 0 && bytes <= 16) {
            // Small records print as signed words, so a window position of -5 stays readable.
            text += "{";
            for (unsigned i = 0; i < bytes / 4; ++i) {
                unsigned word;
                memcpy(&word, static_cast<const uint8_t*>(data) + 4 * i, 4);
                text += (i ? "," : "") + std::to_string((int)word);
            }
            text += "}";
        } else if (bytes) {
            // Longer or uneven records show just their size in square brackets, which is enough
            // for the input method blocks.
            text += "[" + std::to_string(bytes) + "]";
        }
    }
    EventQueueFinish(&reader);
    return text;
}

class EventInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is global and outlives the fixture, so it is reset on both sides of a
        // test; a key left down would otherwise turn up in another test's events.
        EventOsResetInput();
        EventQueueSetLive(&m_queue, true);
    }
    void TearDown() override { EventOsResetInput(); }

    // Translates one message into the fixture's own queue. Translation takes over the data block
    // and clears the pointer whether or not the message yields an event, and that is checked for
    // each message sent.
    void Send(unsigned type, int x = 0, int y = 0, unsigned value = 0, unsigned flag = 0, void* data = nullptr) {
        OsMsg msg = {type, x, y, value, flag, data};
        EventOsTranslate(&m_queue, &msg);
        EXPECT_EQ(nullptr, msg.data);
    }
    std::string Take() { return TakeEvents(&m_queue); }

    EventQueue m_queue;
};

}  // namespace

TEST_F(EventInput, KeysAndModifiers) {
    Send(OS_MSG_KEY_DOWN, 0, 0, KEY_ALT);
    Send(OS_MSG_KEY_DOWN, 0, 0, 65);
    // The repeat is reported as another key-down, with 16384 in its second word. Key 65 is not
    // released here and stays down for the second half.
    Send(OS_MSG_KEY_DOWN, 0, 0, 65, OS_MSG_FLAG_REPEAT);
    // Just the low part of the value reaches the event: 0x61, which is 97.
    Send(OS_MSG_CHAR, 0, 0, 0x10061);
    Send(OS_MSG_KEY_UP, 0, 0, KEY_ALT);
    Send(OS_MSG_KEY_UP, 0, 0, KEY_ALT);             // not down: ignored
    // Windows sends no key-down for this key, so the release alone yields a press and a release,
    // 25 and then 26.
    Send(OS_MSG_KEY_UP, 0, 0, KEY_PRINT_SCREEN);    // reports only its release
    EXPECT_EQ("25{0,0,1} 25{65,0,1} 25{65,16384,1} 3{97,0,1} 26{0,0,0} 25{16,0,0} 26{16,0,0}", Take());

    // Deactivation releases every key still down, in ascending order; their
    // later releases find them up.
    Send(OS_MSG_KEY_DOWN, 0, 0, 90);
    Send(OS_MSG_KEY_DOWN, 0, 0, KEY_SHIFT);
    Send(OS_MSG_ACTIVATE, 0, 0, 1);
    // Three keys are down by now: 2 (shift), 65 from the first half, and 90. Shift goes first, so
    // the releases of 65 and 90 already carry no modifier.
    Send(OS_MSG_ACTIVATE, 0, 0, 0);
    Send(OS_MSG_KEY_UP, 0, 0, 90);
    EXPECT_EQ("25{90,0,0} 25{2,0,4} 26{2,0,0} 26{65,0,0} 26{90,0,0}", Take());
}

TEST_F(EventInput, MouseButtonsAndMoves) {
    // The size has to come first, since positions are reported as fractions of it. For 200 x 100
    // the point (50, 49) becomes x = 50 / 200 = 0.25 and y = (100 - 1 - 49) / 100 = 0.5, with y
    // counted from the bottom.
    Send(OS_MSG_SIZE, 200, 100);
    Send(OS_MSG_MOUSE_MOVE, 50, 49);
    Send(OS_MSG_MOUSE_MOVE, 50, 49);                // same place: nothing
    Send(OS_MSG_BUTTON_DOWN, 100, 74, OS_BUTTON_LEFT, 1);
    Send(OS_MSG_BUTTON_DOWN, 100, 74, OS_BUTTON_LEFT);      // already down
    // The fifth number is the mask of buttons down after the event: left is 1 and right is 4, so 5
    // with both held.
    Send(OS_MSG_BUTTON_DOWN, 0, 99, OS_BUTTON_RIGHT);
    Send(OS_MSG_WHEEL, 0, 99, (unsigned)-120);
    Send(OS_MSG_BUTTON_UP, 0, 99, OS_BUTTON_MIDDLE);        // not down
    EXPECT_EQ("37{200,100} 31{5,0,0.25,0.5,0,0} 29{0,1,0.5,0.25,1,0} 29{2,0,0,0,5,0} "
              "33{4294967176,0,0,0,5,0}",
              Take());
    // Capture lost with two buttons down: a release for each, none left.
    Send(OS_MSG_CAPTURE_LOST);
    Send(OS_MSG_BUTTON_UP, 1, 1, OS_BUTTON_LEFT);
    EXPECT_EQ("32{0,0,0,0,0,0} 32{2,0,0,0,0,0}", Take());
}

TEST_F(EventInput, WindowEvents) {
    // Any nonzero value counts as active: 7 goes in and 1 comes out.
    Send(OS_MSG_ACTIVATE_APP, 0, 0, 7);
    Send(OS_MSG_MOVE, -5, 9);
    // The seven messages from here to OS_MSG_TIMER leave just five events, 36 27 30 8 9.
    Send(OS_MSG_SET_FOCUS);
    Send(OS_MSG_KILL_FOCUS);
    Send(OS_MSG_MOUSE_LEAVE);
    Send(OS_MSG_DRIVER_ERROR);
    Send(OS_MSG_DEVICE_RESET);
    Send(OS_MSG_DEVICE_CHANGE, 0, 0, 1);
    Send(OS_MSG_TIMER);
    Send(OS_MSG_IME_STATE, 3, 0, 0x10001, 4);
    Send(OS_MSG_IME_SELECTION, 5, 0, 1, 2);
    Send(OS_MSG_IME_CLOSE_CANDIDATES);
    Send(OS_MSG_IME_READING_END);
    Send(OS_MSG_IME_CHAR, 0, 0, 0x4E2D);
    EXPECT_EQ("0{1} 34{-5,9} 36 27 30 8 9 19{3,65537,4} 22{5,1,2} 16 21 18{20013,0,0}", Take());
    // Mode and language come from the value and the flag of OS_MSG_IME_STATE and are known once it
    // is translated, with no dispatch needed.
    EXPECT_EQ(0x10001u, EventOsGetImeMode());
    EXPECT_EQ(4u, EventOsGetImeLanguage());
    // Setting the state directly replaces both remembered values.
    EventImeStateRecord state = {0, 0, 5};
    EventOsSetImeState(&state);
    EXPECT_EQ(0u, EventOsGetImeMode());
    EXPECT_EQ(5u, EventOsGetImeLanguage());
}

TEST_F(EventInput, InputMethodBlocks) {
    // Candidates: 8 words, word 7 the bytes of data that follow.
    unsigned* block = static_cast<unsigned*>(ALLOC(8 * 4 + 12, MEM_FLAG_ZERO));
    block[0] = 11;
    block[7] = 12;
    Send(OS_MSG_IME_CANDIDATES, 0, 0, 0, 0, block);
    // Composition: 8 words and a ninth, word 6 + word 7.
    unsigned* comp = static_cast<unsigned*>(ALLOC(8 * 4 + 10, MEM_FLAG_ZERO));
    // The event is 4 bytes longer than the block, as it gains the ninth word: 9 * 4 + 6 + 4 = 46.
    comp[6] = 6;
    comp[7] = 4;
    Send(OS_MSG_IME_COMPOSITION, 0, 0, 0, 0, comp);
    // Reading: 4 words, word 3 the bytes.
    unsigned* reading = static_cast<unsigned*>(ALLOC(4 * 4 + 2, MEM_FLAG_ZERO));
    reading[3] = 2;
    Send(OS_MSG_IME_READING, 0, 0, 0, 0, reading);
    EXPECT_EQ("15[44] 23[46] 20[18]", Take());

    // A block shorter than its header claims is dropped (and freed).
    unsigned* liar = static_cast<unsigned*>(ALLOC(8 * 4, MEM_FLAG_ZERO));
    liar[7] = 100000;
    Send(OS_MSG_IME_OPEN_CANDIDATES, 0, 0, 0, 0, liar);
    Send(OS_MSG_IME_OPEN_CANDIDATES);               // without its block
    unsigned* huge = static_cast<unsigned*>(ALLOC(8 * 4, MEM_FLAG_ZERO));
    // In 32 bits these two lengths wrap round to 0x10, so a check of the plain sum would see a
    // small number. The block has no bytes after its header and must be dropped.
    huge[6] = 0xFFFFFFF0u;
    huge[7] = 0x20;
    Send(OS_MSG_IME_COMPOSITION, 0, 0, 0, 0, huge);
    EXPECT_EQ("", Take());
}

TEST_F(EventInput, UnknownInputIsDropped) {
    unsigned* stray = static_cast<unsigned*>(ALLOC(16, 0));
    Send(99, 1, 2, 3, 4, stray);                    // its block is freed
    Send(OS_MSG_KEY_DOWN, 0, 0, 5000);
    Send(OS_MSG_KEY_UP, 0, 0, 5000);
    // Button numbers from messages end up as bits of a mask, so a number out of range has to be
    // refused before it is used as a shift. 0xFFFFFFFF would also pass a signed upper-bound check,
    // as -1.
    Send(OS_MSG_BUTTON_DOWN, 0, 0, 9);
    Send(OS_MSG_BUTTON_DOWN, 0, 0, 0xFFFFFFFFu);
    Send(OS_MSG_BUTTON_UP, 0, 0, 40);
    EXPECT_EQ("", Take());
}

TEST_F(EventInput, DispatchStateAnswersQueries) {
    // These calls feed the dispatch state directly. It is kept apart from the translation state
    // that Send changes, and the FrameIs queries read it.
    EventKeyRecord key = {65, 0, 2};
    EventOsUpdateDispatchState(EVENT_KEY_DOWN, sizeof(key), &key);
    EXPECT_TRUE(FrameIsKeyDown(65));
    key.key = 500;                                  // out of range: only the modifiers count
    EventOsUpdateDispatchState(EVENT_KEY_DOWN, sizeof(key), &key);
    EventOsUpdateDispatchState(EVENT_KEY_UP, 4, &key);      // wrong size: ignored
    EXPECT_TRUE(FrameIsKeyDown(65));
    key.key = 65;
    EventOsUpdateDispatchState(EVENT_KEY_UP, sizeof(key), &key);
    EXPECT_FALSE(FrameIsKeyDown(65));

    // The queries follow the mask, not the record's button field: 0x5 has bits 0 and 2 set, so
    // button 2 reads as down although the record names button 0.
    EventMouseRecord mouse = {0, 0, 0.5f, 0.5f, 0x5, 0};
    EventOsUpdateDispatchState(EVENT_BUTTON_DOWN, sizeof(mouse), &mouse);
    EXPECT_TRUE(FrameIsButtonDown(0));
    EXPECT_FALSE(FrameIsButtonDown(1));
    EXPECT_TRUE(FrameIsButtonDown(2));
    EventScreenSize size = {800, 600};
    EventOsUpdateDispatchState(EVENT_SCREEN_SIZE, sizeof(size), &size);
    EventScreenSize out = {};
    EventOsGetScreenSize(&out);
    EXPECT_EQ(800u, out.width);
    EXPECT_EQ(600u, out.height);
    // The result is ignored because it depends on the Caps Lock state of the machine running the
    // test.
    FrameIsKeyToggled(KEY_CAPS_LOCK);
    EXPECT_FALSE(FrameIsKeyToggled(7));

    AssertCapture capture;
    EXPECT_FALSE(FrameIsKeyDown(KEYS));
    EXPECT_TRUE(capture.saw("key < KEYS"));
    EXPECT_FALSE(FrameIsButtonDown(BUTTONS));
    EXPECT_TRUE(capture.saw("button < BUTTONS"));
}

TEST_F(EventInput, DispatchUpdatesTheStateBeforeHandlers) {
    EventTestContext context;
    static bool s_seen;
    s_seen = false;
    // Kept in a variable so that the removal below passes the very pointer that was registered.
    EventHandler handler = [](const EventHdr&, const void*) { s_seen = FrameIsKeyDown(70); };
    EventSetHandler(EVENT_KEY_DOWN, handler, 0);
    EventKeyRecord key = {70, 0, 0};
    // Nothing else marks key 70 as down, so the handler can see it down just when the dispatch
    // updates the state before calling handlers.
    EventContextDispatch(context.Get(), EVENT_KEY_DOWN, sizeof(key), &key, false, true);
    EXPECT_TRUE(s_seen);
    EventRemoveHandler(EVENT_KEY_DOWN, handler);
}

TEST_F(EventInput, MouseLook) {
    EventTestContext context;
    // Mouse-look posts its start event to the active context, while Send fills the fixture's
    // queue, so the two are drained separately.
    EventQueue* posted = &context->m_posted;
    // Translation state: the right button is down; the dispatch state too.
    Send(OS_MSG_SIZE, 100, 100);
    Send(OS_MSG_BUTTON_DOWN, 10, 10, OS_BUTTON_RIGHT);
    Take();
    // The same press as the dispatch state would receive it: 10 / 100 = 0.1 and (100 - 1 - 10) /
    // 100 = 0.89. Both states need the button down before mouse-look can begin.
    EventMouseRecord down = {2, 0, 0.1f, 0.89f, 0x4, 0};
    EventOsUpdateDispatchState(EVENT_BUTTON_DOWN, sizeof(down), &down);

    EventBeginMouseLook(OS_BUTTON_LEFT);            // not down: nothing
    EXPECT_EQ("", TakeEvents(posted));
    EventBeginMouseLook(OS_BUTTON_RIGHT);
    EXPECT_EQ("5{0}", TakeEvents(posted));
    OsInputQueueInfo info;
    OsInputGetQueueInfo(&info);
    EXPECT_TRUE(info.cursorHidden);

    // Motion is scaled by the window size without the offset used for positions, and y changes
    // sign: 10 / 100 = 0.1 and 20 / 100 = 0.2.
    Send(OS_MSG_MOUSE_MOVE, 10, -20);               // relative motion
    Send(OS_MSG_WHEEL, 1, 1, 120);                  // ignored during mouse-look
    // Clicks during mouse-look ignore the message's own position: x is reported as infinity and y
    // keeps its last value, 0.89.
    Send(OS_MSG_BUTTON_DOWN, 50, 50, OS_BUTTON_LEFT);
    // Releasing the button that began mouse-look ends it: 5{1} comes before the release, which
    // still carries the infinite x.
    Send(OS_MSG_BUTTON_UP, 50, 50, OS_BUTTON_RIGHT);
    EXPECT_EQ("28{5,0,0.1,0.2,4,0} 29{0,0,inf,0.89,5,0} 5{1} 32{2,0,inf,0.89,1,0}", Take());
    OsInputGetQueueInfo(&info);
    EXPECT_FALSE(info.cursorHidden);

    // Empties the dispatch state's button mask while the translation state still has the left
    // button down, so the assert below must come from the dispatch state.
    EventMouseRecord none = {5, 0, 0, 0, 0, 0};
    EventOsUpdateDispatchState(EVENT_MOUSE_MOVE, sizeof(none), &none);
    AssertCapture capture;
    EventBeginMouseLook(OS_BUTTON_LEFT);
    EXPECT_TRUE(capture.saw("s_asyncState.buttonState"));
}

TEST_F(EventInput, PumpTurnsWindowInputIntoEvents) {
    struct Proc {
        static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            // A nonzero result means the input layer has handled the message, which must then not
            // reach the default procedure.
            if (OsInputOnWindowMessage(window, message, wParam, lParam))
                return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        }
    };
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvEventInputTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    // Creating the window may already queue input of its own. It is pumped and thrown away and the
    // state reset, so the expected string starts from nothing.
    EventOsPump(&m_queue);
    Take();
    EventOsResetInput();

    PostMessageW(window, WM_KEYDOWN, VK_SHIFT, (LPARAM)(1 | (0x2A << 16)));
    // Bits 30 and 31 of the lParam mark a key that was down and is now released. The press has bit
    // 30 clear and reports 0, the release reports 16384.
    PostMessageW(window, WM_KEYUP, VK_SHIFT, (LPARAM)(1 | (0x2A << 16) | 0xC0000000u));
    PostMessageW(window, WM_USER + 3, 0, 0);
    PostMessageW(window, WM_CHAR, L'x', 1);
    // Windows delivers WM_QUIT after the other posted messages, so its event, 6, comes last. The
    // WM_USER message leaves no event.
    PostQuitMessage(0);
    EventOsPump(&m_queue);
    EXPECT_EQ("25{2,0,4} 26{2,16384,0} 3{120,0,0} 6", Take());
    DestroyWindow(window);
    MSG msg;
    // Clears whatever destroying the window left on the thread, so that later tests start with
    // empty queues.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    OsMsg rest;
    while (OsInputGetMessage(&rest)) {
    }
}
