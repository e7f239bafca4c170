// Input events from the operating system: the OS/input context's step pumps
// the window messages of its thread and turns the buffered input into events
// of its posted queue.  Two input states are kept: the translation state
// (keys and buttons down while translating, mouse position, mouse-look) and
// the dispatch state, which follows the events as they are dispatched and
// answers FrameIsKeyDown and FrameIsButtonDown.
//
// Input is data: a message of an unknown type, an out-of-range key or button
// or a record of the wrong size is dropped, never asserted.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/log.h"
#include "engine/event/eventint.h"

namespace {

// State as of the last message translated. It runs ahead of the dispatch state by whatever still
// waits in the posted queue, so a key can be up here while handlers still see it down.
struct TranslationState {
    TBitArray keysDown;
    unsigned modifiers = 0;
    // Bit n is set while button n is down; buttons 0 and 2 together give 5.
    unsigned buttons = 0;
    // Position as a fraction of the client area with y pointing up. INFINITY in x marks a position
    // made stale by a press during mouse-look.
    float x = 0.0f;
    float y = 0.0f;
    unsigned width = 0;
    unsigned height = 0;
    // Buttons that hold mouse-look on, one bit each. Non-zero means the cursor is hidden and mouse
    // moves are reported as deltas.
    unsigned lookMask = 0;
    unsigned imeMode = 0;
    unsigned imeLanguage = 0;
};

// State as of the last event dispatched. It changes only through EventOsUpdateDispatchState and
// EventOsResetInput, so handlers see input that agrees with the event they are handling.
struct DispatchState {
    TBitArray keys;
    unsigned modifiers = 0;
    float x = 0.0f;
    float y = 0.0f;
    unsigned buttonState = 0;
    EventScreenSize screen = {0, 0};
};

TranslationState s_input;
DispatchState s_asyncState;

// The live bit follows the queue's own setting at the time of the call. The result of the append
// is ignored: once the queue is closed, further input is dropped silently.
void Post(EventQueue* posted, unsigned id, unsigned bytes, const void* data) {
    EventQueuePost(posted, id, bytes, data, 0, nullptr, EventQueueIsLive(posted));
}

// Callers test key <= KEY_SHIFT first; key 2 gives 4.
unsigned ModifierBit(unsigned key) {
    return 1u << key;                           // keys 0, 1 and 2
}

// Maps client pixels to fractions. With a size of 800 x 600, pixel (400, 599) becomes (0.5, 0.0),
// and row 0 becomes 1 - 1/600, just under 1. A zero width or height yields 0 instead of a division
// by zero, which covers the time before the first size message.
void SetPosition(int clientX, int clientY) {
    s_input.x = s_input.width ? (float)clientX / (float)s_input.width : 0.0f;
    s_input.y = s_input.height ? 1.0f - (float)(clientY + 1) / (float)s_input.height : 0.0f;
}

// Sends the stored position, so a caller with new coordinates must call SetPosition first. The
// button state is passed in because CaptureLost reports 0 while s_input.buttons is still set.
void PostMouse(EventQueue* posted, unsigned id, unsigned button, unsigned second, unsigned buttonState) {
    EventMouseRecord record = {button, second, s_input.x, s_input.y, buttonState, s_input.modifiers};
    Post(posted, id, sizeof(record), &record);
}

// The modifiers are an argument, not read from s_input, so that Deactivate can report 0 before it
// clears the state.
void PostKey(EventQueue* posted, unsigned id, unsigned key, unsigned repeat, unsigned modifiers) {
    EventKeyRecord record = {key, repeat, modifiers};
    Post(posted, id, sizeof(record), &record);
}

// The same event id reports both ends of mouse-look: the word is 1 here and 0 when
// EventBeginMouseLook starts it.
void PostLookEnded(EventQueue* posted) {
    unsigned ended = 1;
    Post(posted, EVENT_MOUSE_LOOK, sizeof(ended), &ended);
}

// The key must be below KEYS; EventOsTranslate checks that. A press of a key already down is still
// posted, so repeats reach the handlers. The modifier bit is set before posting, so the down event
// of a modifier key includes its own bit.
void KeyPress(EventQueue* posted, unsigned key, unsigned repeat) {
    BitArraySet(&s_input.keysDown, key);
    if (key <= KEY_SHIFT)
        s_input.modifiers |= ModifierBit(key);
    PostKey(posted, EVENT_KEY_DOWN, key, repeat, s_input.modifiers);
}

// A release without a recorded press is dropped, for example one that arrives after Deactivate has
// already released the key.
void KeyRelease(EventQueue* posted, unsigned key, unsigned repeat) {
    if (!BitArrayTest(&s_input.keysDown, key)) {
        // Print Screen reports only its release.
        if (key != KEY_PRINT_SCREEN)
            return;
        // Makes up the missing press, so handlers get a down and up pair for this key too.
        KeyPress(posted, key, 0);
    }
    // State is cleared before posting, so the up event of a modifier key no longer carries its own
    // bit.
    BitArrayClear(&s_input.keysDown, key);
    if (key <= KEY_SHIFT)
        s_input.modifiers &= ~ModifierBit(key);
    PostKey(posted, EVENT_KEY_UP, key, repeat, s_input.modifiers);
}

// Releases each key held, since its real release may go to another window. The events carry no
// modifiers, so dispatching them also clears the modifiers of the dispatch state. Buttons are left
// to CaptureLost.
void Deactivate(EventQueue* posted) {
    for (unsigned key = 0; key < KEYS; ++key) {
        if (BitArrayTest(&s_input.keysDown, key))
            PostKey(posted, EVENT_KEY_UP, key, 0, 0);
    }
    s_input.keysDown.Clear();
    s_input.modifiers = 0;
}

void ButtonPress(EventQueue* posted, const OsMsg& msg) {
    unsigned button = msg.value;
    // The range check must come first, as it keeps the shift valid. A second press of a button
    // already down is ignored.
    if (button >= BUTTONS || (s_input.buttons & (1u << button)))
        return;
    // During mouse-look no usable position is stored. The infinite x also differs from every
    // finite one, so the first ordinary move after the look is posted even if the mouse is back at
    // its old place.
    if (s_input.lookMask)
        s_input.x = INFINITY;
    else
        SetPosition(msg.x, msg.y);
    // Updated before posting: with button 0 held, pressing button 1 reports state 3. ButtonRelease
    // likewise clears its bit first and would then report 1.
    s_input.buttons |= 1u << button;
    PostMouse(posted, EVENT_BUTTON_DOWN, button, msg.flag, s_input.buttons);
}

void ButtonRelease(EventQueue* posted, const OsMsg& msg) {
    unsigned button = msg.value;
    if (button >= BUTTONS || !(s_input.buttons & (1u << button)))
        return;
    // A button that holds the look keeps the stored position in its up event, because the
    // message's coordinates are not applied.
    if (s_input.lookMask & (1u << button)) {
        s_input.lookMask &= ~(1u << button);
        // The cursor returns only when the last button holding the look goes up.
        if (!s_input.lookMask)
            OsCursorRestore();
        PostLookEnded(posted);
    } else {
        SetPosition(msg.x, msg.y);
    }
    s_input.buttons &= ~(1u << button);
    PostMouse(posted, EVENT_BUTTON_UP, button, 0, s_input.buttons);
}

void MouseMove(EventQueue* posted, const OsMsg& msg) {
    // In mouse-look the message's x and y are used as distances. With a size of 800 x 600, a move
    // of (8, 6) becomes (0.01, -0.01); y is negated to match the upward axis. The stored position
    // is left alone.
    if (s_input.lookMask) {
        EventMouseRecord record = {EVENT_BUTTON_NONE, 0,
                                   s_input.width ? (float)msg.x / (float)s_input.width : 0.0f,
                                   s_input.height ? -(float)msg.y / (float)s_input.height : 0.0f,
                                   s_input.buttons, s_input.modifiers};
        Post(posted, EVENT_MOUSE_DELTA, sizeof(record), &record);
        return;
    }
    float oldX = s_input.x, oldY = s_input.y;
    SetPosition(msg.x, msg.y);
    // Moves that leave the position unchanged are not posted. That includes a move to the place
    // where a press or wheel message has just set it.
    if (s_input.x != oldX || s_input.y != oldY)
        PostMouse(posted, EVENT_MOUSE_MOVE, EVENT_BUTTON_NONE, 0, s_input.buttons);
}

// Ends everything that depended on the capture: first the look, then each button still down. Every
// up event reports button state 0, so with buttons 0 and 2 held the dispatch state shows both up
// after the first of the two events.
void CaptureLost(EventQueue* posted) {
    if (s_input.lookMask) {
        OsCursorRestore();
        s_input.lookMask = 0;
        PostLookEnded(posted);
    }
    for (unsigned button = 0; button < BUTTONS; ++button) {
        if (s_input.buttons & (1u << button))
            PostMouse(posted, EVENT_BUTTON_UP, button, 0, 0);
    }
    s_input.buttons = 0;
}

// Input-method blocks: a header of words (the count word at countIndex
// gives the bytes of data after the header words) followed by the data.
// A block that is too small for what its header claims is dropped.
const unsigned* BlockWords(const OsMsg& msg, unsigned headerWords, unsigned dataBytes) {
    if (!msg.data)
        return nullptr;
    size_t size = MemSize(msg.data);
    // The header is checked first, because the subtraction is unsigned and would wrap for a
    // shorter block. With 8 header words (32 bytes), a block of 40 bytes passes for up to 8 data
    // bytes.
    if (size < headerWords * sizeof(unsigned) || size - headerWords * sizeof(unsigned) < dataBytes) {
        LogMsg(2, "EventOs: input-method block of type %u too small (%u bytes)", msg.type, (unsigned)size);
        return nullptr;
    }
    return static_cast<const unsigned*>(msg.data);
}

void ImeBlock(EventQueue* posted, const OsMsg& msg, unsigned id, unsigned headerWords, unsigned countIndex) {
    // The count word lies inside the header, so the header must be known to be present before it
    // is read. countIndex must be below headerWords.
    if (!msg.data || MemSize(msg.data) < headerWords * sizeof(unsigned)) {
        LogMsg(2, "EventOs: input-method message %u without its block", msg.type);
        return;
    }
    unsigned dataBytes = static_cast<const unsigned*>(msg.data)[countIndex];
    const unsigned* words = BlockWords(msg, headerWords, dataBytes);
    if (!words)
        return;
    // Header and data become one record; a record beyond the queue's size limit is refused there.
    EventQueuePost(posted, id, headerWords * sizeof(unsigned), words, dataBytes, words + headerWords,
                   EventQueueIsLive(posted));
}

void ImeComposition(EventQueue* posted, const OsMsg& msg) {
    if (!msg.data || MemSize(msg.data) < 8 * sizeof(unsigned)) {
        LogMsg(2, "EventOs: input-method message %u without its block", msg.type);
        return;
    }
    const unsigned* block = static_cast<const unsigned*>(msg.data);
    // Added in 64 bits, since two large counts could wrap: 0xFFFFFFFF + 2 would come out as 1 and
    // pass the size check.
    uint64_t total = (uint64_t)block[6] + block[7];
    if (total > EVENT_QUEUE_MAX_RECORD || !BlockWords(msg, 8, (unsigned)total))
        return;
    // The event's header is one word longer than the block's: the 8 original words, then the
    // combined byte count of both data parts. The data therefore starts at byte 36 of the record,
    // not 32.
    unsigned header[9];
    memcpy(header, block, 8 * sizeof(unsigned));
    header[8] = (unsigned)total;
    EventQueuePost(posted, EVENT_IME_COMPOSITION, sizeof(header), header, (unsigned)total, block + 8,
                   EventQueueIsLive(posted));
}

void PostWords(EventQueue* posted, unsigned id, unsigned a, unsigned b, unsigned c) {
    unsigned words[3] = {a, b, c};
    Post(posted, id, sizeof(words), words);
}

}  // namespace

// Each case leaves with break, never return, so the release of the data block at the end is
// reached for every type, unknown ones and dropped blocks included.
void EventOsTranslate(EventQueue* posted, OsMsg* msg) {
    switch (msg->type) {
        case OS_MSG_CHAR:
            // Only the low 16 bits are kept: 0x10041 is posted as 0x41. Characters do not touch
            // the key state.
            PostKey(posted, EVENT_CHAR, msg->value & 0xFFFF, msg->flag, s_input.modifiers);
            break;
        case OS_MSG_DRIVER_ERROR:
            Post(posted, EVENT_DEVICE_ERROR, 0, nullptr);
            break;
        case OS_MSG_DEVICE_RESET:
            Post(posted, EVENT_DEVICE_RESET, 0, nullptr);
            break;
        case OS_MSG_IME_CANDIDATES:
            ImeBlock(posted, *msg, EVENT_IME_CANDIDATES, 8, 7);
            break;
        case OS_MSG_IME_OPEN_CANDIDATES:
            ImeBlock(posted, *msg, EVENT_IME_OPEN_CANDIDATES, 8, 7);
            break;
        case OS_MSG_IME_CLOSE_CANDIDATES:
            Post(posted, EVENT_IME_CLOSE_CANDIDATES, 0, nullptr);
            break;
        case OS_MSG_IME_CHAR:
            PostKey(posted, EVENT_IME_CHAR, msg->value & 0xFFFF, msg->flag, s_input.modifiers);
            break;
        case OS_MSG_IME_STATE:
            // Stored at once, so the getters may report the new mode before the event is
            // dispatched.
            s_input.imeMode = msg->value;
            s_input.imeLanguage = msg->flag;
            PostWords(posted, EVENT_IME_STATE, (unsigned)msg->x, msg->value, msg->flag);
            break;
        case OS_MSG_IME_READING:
            ImeBlock(posted, *msg, EVENT_IME_READING, 4, 3);
            break;
        case OS_MSG_IME_READING_END:
            Post(posted, EVENT_IME_READING_END, 0, nullptr);
            break;
        case OS_MSG_IME_SELECTION:
            PostWords(posted, EVENT_IME_SELECTION, (unsigned)msg->x, msg->value, msg->flag);
            break;
        case OS_MSG_IME_COMPOSITION:
            ImeComposition(posted, *msg);
            break;
        case OS_MSG_KEY_DOWN:
            if (msg->value < KEYS)
                KeyPress(posted, msg->value, msg->flag);
            break;
        case OS_MSG_KEY_UP:
            if (msg->value < KEYS)
                KeyRelease(posted, msg->value, msg->flag);
            break;
        case OS_MSG_KILL_FOCUS:
            Post(posted, EVENT_FOCUS_LOST, 0, nullptr);
            break;
        case OS_MSG_BUTTON_DOWN:
            ButtonPress(posted, *msg);
            break;
        case OS_MSG_MOUSE_LEAVE:
            Post(posted, EVENT_MOUSE_LEAVE, 0, nullptr);
            break;
        case OS_MSG_MOUSE_MOVE:
            MouseMove(posted, *msg);
            break;
        case OS_MSG_BUTTON_UP:
            ButtonRelease(posted, *msg);
            break;
        case OS_MSG_CAPTURE_LOST:
            CaptureLost(posted);
            break;
        case OS_MSG_WHEEL:
            // Wheel messages are dropped during mouse-look. Otherwise the wheel value travels in
            // the record's button field and the position is refreshed.
            if (!s_input.lookMask) {
                SetPosition(msg->x, msg->y);
                PostMouse(posted, EVENT_WHEEL, msg->value, 0, s_input.buttons);
            }
            break;
        case OS_MSG_MOVE: {
            int pos[2] = {msg->x, msg->y};
            Post(posted, EVENT_WINDOW_MOVE, sizeof(pos), pos);
            break;
        }
        case OS_MSG_ACTIVATE_APP: {
            // Reduced to exactly 0 or 1, whatever non-zero value the message carries.
            unsigned active = msg->value != 0;
            Post(posted, EVENT_APP_ACTIVE, sizeof(active), &active);
            break;
        }
        case OS_MSG_ACTIVATE:
            // Only losing activation matters here; gaining it posts nothing.
            if (!msg->value)
                Deactivate(posted);
            break;
        case OS_MSG_SET_FOCUS:
            Post(posted, EVENT_FOCUS_GAINED, 0, nullptr);
            break;
        case OS_MSG_SIZE: {
            // Negative sizes become 0, which SetPosition and MouseMove handle. The new size
            // applies to the very next message translated, while EventOsGetScreenSize changes only
            // once the event is dispatched.
            s_input.width = msg->x > 0 ? (unsigned)msg->x : 0;
            s_input.height = msg->y > 0 ? (unsigned)msg->y : 0;
            unsigned size[2] = {s_input.width, s_input.height};
            Post(posted, EVENT_SCREEN_SIZE, sizeof(size), size);
            break;
        }
        default:
            break;                              // device changes, timers, unknown types
    }
    if (msg->data) {
        FREE(msg->data);
        // Cleared because EventOsPump reuses the same message structure; a stale pointer could
        // otherwise be freed again.
        msg->data = nullptr;
    }
}

void EventOsPump(EventQueue* posted) {
    unsigned quit = 0;
    // Pumping stops as soon as quit is set. Input already buffered is still translated below, and
    // the quit event goes last because the queue refuses anything appended after it.
    while (OsPumpOneMessage(&quit) && !quit) {
    }
    OsMsg msg;
    memset(&msg, 0, sizeof(msg));
    while (OsInputGetMessage(&msg))
        EventOsTranslate(posted, &msg);
    // A quit message ends the context: event 6 closes its queue.
    if (quit)
        Post(posted, EVENT_QUIT, 0, nullptr);
}

// Called while a button is held, typically from its down handler. The look lasts until
// ButtonRelease or CaptureLost ends it, and during playback the call does nothing.
void EventBeginMouseLook(unsigned button) {
    if (EventIsPlayback())
        return;
    if (!s_asyncState.buttonState) {
        AssertFail("s_asyncState.buttonState", __FILE__, __LINE__);
        return;
    }
    // The dispatch state may lag behind: the button may already be up with its release still
    // queued. Starting a look then would leave no later release to end it, so the translation
    // state decides.
    if (button >= BUTTONS || !(s_input.buttons & (1u << button)))
        return;
    EventContext* context = EventContextActive();
    if (!context)
        return;
    // Hidden last, after the other checks, so that no early return leaves the cursor hidden
    // without a look to restore it.
    if (!OsCursorHide())
        return;
    s_input.lookMask |= 1u << button;
    unsigned ended = 0;
    Post(&context->m_posted, EVENT_MOUSE_LOOK, sizeof(ended), &ended);
}

// A record of the wrong size changes nothing. EVENT_MOUSE_DELTA is not among the cases, so its
// distances never overwrite the position.
void EventOsUpdateDispatchState(unsigned id, unsigned bytes, const void* data) {
    switch (id) {
        case EVENT_KEY_DOWN:
        case EVENT_KEY_UP: {
            if (bytes != sizeof(EventKeyRecord))
                return;
            EventKeyRecord record;
            // Copied out, so data need not be aligned for the record type.
            memcpy(&record, data, sizeof(record));
            if (record.key < KEYS) {
                if (id == EVENT_KEY_DOWN)
                    BitArraySet(&s_asyncState.keys, record.key);
                else
                    BitArrayClear(&s_asyncState.keys, record.key);
            }
            // Taken from the record even when its key is out of range.
            s_asyncState.modifiers = record.modifiers;
            break;
        }
        case EVENT_BUTTON_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_BUTTON_UP:
        case EVENT_WHEEL: {
            if (bytes != sizeof(EventMouseRecord))
                return;
            EventMouseRecord record;
            memcpy(&record, data, sizeof(record));
            s_asyncState.x = record.x;
            s_asyncState.y = record.y;
            s_asyncState.buttonState = record.buttonState;
            break;
        }
        case EVENT_SCREEN_SIZE:
            if (bytes == sizeof(EventScreenSize))
                memcpy(&s_asyncState.screen, data, sizeof(EventScreenSize));
            break;
        default:
            break;
    }
}

void EventOsResetInput() {
    s_input.keysDown.Clear();
    s_input.modifiers = 0;
    s_input.buttons = 0;
    s_input.x = s_input.y = 0.0f;
    s_input.width = s_input.height = 0;
    // Must run before the mask is cleared, or a cursor hidden for mouse-look would stay hidden. No
    // events are posted for the keys and buttons dropped here.
    if (s_input.lookMask)
        OsCursorRestore();
    s_input.lookMask = 0;
    s_input.imeMode = s_input.imeLanguage = 0;
    s_asyncState.keys.Clear();
    s_asyncState.modifiers = 0;
    s_asyncState.x = s_asyncState.y = 0.0f;
    s_asyncState.buttonState = 0;
    s_asyncState.screen = {0, 0};
}

// Answers from dispatched events, not from the keyboard itself: a key pressed but still queued
// reads as up.
bool EventOsIsKeyDown(unsigned key) {
    if (key >= KEYS) {
        AssertFail("key < KEYS", __FILE__, __LINE__);
        return false;
    }
    return BitArrayTest(&s_asyncState.keys, key);
}

// Unlike EventOsIsKeyDown, this asks the system at the time of the call; every other valid key
// gives false.
bool EventOsIsKeyToggled(unsigned key) {
    if (key >= KEYS) {
        AssertFail("key < KEYS", __FILE__, __LINE__);
        return false;
    }
    // Only Caps Lock reports a toggle.
    return key == KEY_CAPS_LOCK && OsIsCapsLockOn(key);
}

bool EventOsIsButtonDown(unsigned button) {
    if (button >= BUTTONS) {
        AssertFail("button < BUTTONS", __FILE__, __LINE__);
        return false;
    }
    return (s_asyncState.buttonState & (1u << button)) != 0;
}

// Gives 0 x 0 until the first EVENT_SCREEN_SIZE has been dispatched, and again after
// EventOsResetInput.
void EventOsGetScreenSize(EventScreenSize* size) {
    if (!size) {
        AssertFail("size", __FILE__, __LINE__);
        return;
    }
    *size = s_asyncState.screen;
}

// Overwrites the stored values without posting an event; the next OS_MSG_IME_STATE replaces them.
void EventOsSetImeState(const EventImeStateRecord* record) {
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return;
    }
    s_input.imeMode = record->mode;
    s_input.imeLanguage = record->language;
}

unsigned EventOsGetImeMode() {
    return s_input.imeMode;
}

unsigned EventOsGetImeLanguage() {
    return s_input.imeLanguage;
}
