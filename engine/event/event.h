// Event engine: event contexts, the scheduler, handler chains, posted events
// and event timers.  All game code runs inside the one OS/input context,
// stepped by the platform layer's worker threads.
#pragma once
#include <stdint.h>

// Event ids.  Ids below EVENTS have handler chains; 40 and 41 are bookkeeping.
enum : unsigned {
    EVENT_APP_ACTIVE = 0,          // {u32 active}
    EVENT_TICK = 1,                // {u32 elapsed ms}
    EVENT_FRAME = 2,               // {u32 elapsed ms}; extra = EventPeriod
    EVENT_CHAR = 3,                // {u32 character, u32 repeat, u32 modifiers}
    EVENT_START = 4,               // EventStartRecord + start data
    EVENT_MOUSE_LOOK = 5,          // {u32 ended}
    EVENT_QUIT = 6,                // no data
    EVENT_RECORD_MISMATCH = 7,     // {recorded word 0, 1, current word 0, 1}
    EVENT_DEVICE_ERROR = 8,
    EVENT_DEVICE_RESET = 9,
    EVENT_KEY_DOWN = 25,
    EVENT_KEY_UP = 26,
    EVENT_FOCUS_LOST = 27,
    EVENT_MOUSE_DELTA = 28,
    EVENT_BUTTON_DOWN = 29,
    EVENT_MOUSE_LEAVE = 30,
    EVENT_MOUSE_MOVE = 31,
    EVENT_BUTTON_UP = 32,
    EVENT_WHEEL = 33,
    EVENT_WINDOW_MOVE = 34,
    EVENT_POSTED = 35,             // EventPostedRecord + data
    EVENT_FOCUS_GAINED = 36,
    EVENT_SCREEN_SIZE = 37,
    EVENT_TIMER = 39,              // EventTimerRecord
    EVENTS = 40,
    EVENT_SIGNAL = 40,             // {u32 signal id}; never dispatched
    EVENT_PERIOD_RECORD = 41,      // {u32 word 0, u32 word 1}; never dispatched
};

// EventHdr::flags
enum : unsigned {
    EVENT_HDR_FLAG_REPLAYED = 0x1,
    EVENT_HDR_FLAG_LIVE = 0x2,
};

// First argument of every handler.  A handler that sets *stop to non-zero
// ends the dispatch.  Handlers check `bytes` against the record they expect.
struct EventHdr {
    unsigned flags;
    unsigned id;
    unsigned bytes;
    unsigned* stop;      // null for timer handlers
    void* extra;         // EventPeriod for EVENT_FRAME, else null
};

typedef void (*EventHandler)(const EventHdr& hdr, const void* data);

// Period record of a context: reset before every frame event; frame handlers
// may store two words of their own and lower the period.
struct EventPeriod {
    unsigned word0;
    unsigned word1;
    unsigned periodMs;
};

// Start record of event 4, followed by `startBytes` bytes of start data.
#pragma pack(push, 4)
struct EventStartRecord {
    uint64_t fileTime;     // UTC
    unsigned ms;
    unsigned startBytes;
};
#pragma pack(pop)
static_assert(sizeof(EventStartRecord) == 16, "start record header is 16 bytes");

// Record of event 35, followed by `bytes` bytes of data.
struct EventPostedRecord {
    unsigned code;
    unsigned word;
    unsigned bytes;
};

// Record of EVENT_TIMER.
struct EventTimerRecord {
    unsigned param;
    float seconds;         // elapsed since the timer was set
};

struct EventContext;

// Creates the OS/input context of the run on a thread with no current
// property context.  createHandler receives event 4 with the start record and
// startBytes of startData.  recordFile (null: none): the context's event
// stream is kept in memory and written to that file when the context ends
// (dropped, with nothing written, once it would pass 5,242,880 bytes).
void EventContextCreate(EventHandler createHandler, unsigned startBytes, const void* startData,
                        const wchar_t* recordFile);
// Creates a context that replays the record file recordFilename (read whole
// at once; a file that cannot be opened, is not a record file or comes from
// another build ends the program).  It quits when the recording is exhausted.
void EventContextCreatePlayback(EventHandler createHandler, const wchar_t* recordFilename);
// Appends the complete records of a recorded stream to the context's stream
// of replayed events.  *bytes: in, the stream's size; out, the bytes used.
// Returns 1, or 0 when an append was refused.
unsigned EventContextPostStream(EventContext* context, const void* data, unsigned* bytes);

// The event context of the calling thread's current property context.
EventContext* EventContextGetActive();
// Non-zero when the active context replays a recording.
unsigned EventIsPlayback();
void EventContextSetMapId(unsigned mapId);

// Posts event 35 {code, word, bytes} + data to a context, from any thread.
// Returns 1, or 0 when the context is closing or the record is too large.
unsigned EventPost(EventContext* context, unsigned word, unsigned code, const void* data,
                   unsigned bytes);
// Reports that the asynchronous job signalId has finished (any thread).
void EventContextSignal(EventContext* context, unsigned signalId);

// Asks every context to end.
void EventQuit();
// Posts event 6 into the active context's own queue.
void EventContextPostQuit();

// Frame-rate cap of the OS/input context (0 = none).
void EventSetFrameRateLimit(unsigned fps);
unsigned EventGetFrameRateLimit();
// Procedure run once when the OS/input context is destroyed (a later call
// replaces it).
typedef void (*EventCloseProc)();
void EventSetCloseCallback(EventCloseProc proc);

// Graphics-device hook, called once by the frame system's start-up: the
// engine keeps a handle of its own to the device until the OS/input context
// is destroyed, and the device must validate (a device that cannot render
// is fatal).
struct HGrDevice__;
void EventSetGrDevice(HGrDevice__* device);

// Idle procedure of the platform layer: steps the context that is due.
unsigned EventWorkerProc(unsigned nowMs, unsigned workerNumber);

// Handler chains of the active context.
void EventSetHandler(unsigned id, EventHandler handler, int priority);
void EventRemoveHandler(unsigned id, EventHandler handler);

// One-shot timers of the active context, on the context's clock; they run at
// the frame event at which they are due.
void EventSetTimer(float seconds, EventHandler handler, unsigned param);
void EventKillTimer(EventHandler handler, unsigned param);

// ---------------------------------------------------------------------------
// Input from the operating system
// ---------------------------------------------------------------------------

enum : unsigned {
    EVENT_IME_CANDIDATES = 15,     // 8 words + candidate data
    EVENT_IME_CLOSE_CANDIDATES = 16,
    EVENT_IME_OPEN_CANDIDATES = 17,
    EVENT_IME_CHAR = 18,           // EventKeyRecord (character)
    EVENT_IME_STATE = 19,          // {u32 source, u32 mode word, u32 language}
    EVENT_IME_READING = 20,        // 4 words + reading data
    EVENT_IME_READING_END = 21,
    EVENT_IME_SELECTION = 22,      // {u32 caret, u32 start, u32 end}
    EVENT_IME_COMPOSITION = 23,    // 9 words + composition data
};

// Mouse buttons (0 left, 1 middle, 2 right, 3 and 4 the extra buttons); 5
// is no button in EventMouseRecord.
enum : unsigned { BUTTONS = 5, EVENT_BUTTON_NONE = 5 };

// Modifier bits of the key modifier word: keys 0 (Alt), 1 (Ctrl), 2 (Shift).
enum : unsigned {
    EVENT_MOD_ALT = 0x1,
    EVENT_MOD_CTRL = 0x2,
    EVENT_MOD_SHIFT = 0x4,
};

// Record of events 3, 18, 25 and 26.  key: the key code (25, 26) or the
// character in its low 16 bits (3, 18); repeat: 0x4000 when auto-repeated.
struct EventKeyRecord {
    unsigned key;
    unsigned repeat;
    unsigned modifiers;
};

// Record of events 28, 29, 31, 32 and 33.  Positions are normalised to 0..1
// with y upwards (28: relative motion).
struct EventMouseRecord {
    unsigned button;        // EVENT_BUTTON_NONE for moves; the wheel delta for 33
    unsigned second;        // 1 for a double click (29)
    float x;
    float y;
    unsigned buttonState;   // buttons down after the event
    unsigned modifiers;
};
static_assert(sizeof(EventMouseRecord) == 24, "mouse event record is 24 bytes");

// Record of event 19 and of EventOsSetImeState.
struct EventImeStateRecord {
    unsigned source;
    unsigned mode;          // 0 closed, else 1 + (conversion mode index << 16)
    unsigned language;      // 0 none, 1 Korean, 2 and 3 Chinese, 4 Japanese, 5 edit control
};

struct EventScreenSize {
    unsigned width;
    unsigned height;
};

// Starts mouse-look for a held button (nothing in a playback context).
void EventBeginMouseLook(unsigned button);
// Input state as of the event being dispatched.
bool EventOsIsKeyDown(unsigned key);
bool EventOsIsKeyToggled(unsigned key);
bool EventOsIsButtonDown(unsigned button);
void EventOsGetScreenSize(EventScreenSize* size);
// The input-method state pair.
void EventOsSetImeState(const EventImeStateRecord* record);
unsigned EventOsGetImeMode();
unsigned EventOsGetImeLanguage();
