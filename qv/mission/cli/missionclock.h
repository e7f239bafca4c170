// Four small stores of the mission client that the server fills: the
// mission clock, the feat lists, up to 32 progress bars and the named values
// with which the server tunes the client ("MsgQueueFlushMs",
// "CostumeRefreshFix").  All live in the mission client's context; the
// disconnect reset empties all but the named values, which last as long as
// the context.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"

struct MissionClientContext;

enum : unsigned {
    MSN_CLOCK_FLAG_SERVER1 = 0x1,       // 0x1 and 0x2 come from the server
    MSN_CLOCK_FLAG_SERVER2 = 0x2,
    MSN_CLOCK_FLAG_COUNTING = 0x4,
    MSN_CLOCK_TEXT_CHARS = 122,

    MSN_FEAT_NAMES = 8,
    MSN_FEAT_TITLE_CHARS = 64,
    MSN_FEAT_NAME_CHARS = 20,
    MSN_FEAT_FRESH_MS = 60000,          // a list completed this recently is not asked for again

    MSN_BARS = 32,
    MSN_BAR_TEXT_CHARS = 122,

    MSN_NAMED_VALUE_NAME_BYTES = 128,
    MSN_NAMED_VALUE_TEXT_CHARS = 256,
};

// ---- Mission clock ------------------------------------------------------------

// While counting, time is the tick it counts from; stopped, the elapsed ms.
struct MsnClock {
    uint32_t limit;                     // 0 counts up, else down from this many ms
    uint32_t time;
    uint32_t flags;                     // MSN_CLOCK_FLAG_*
    wchar_t* text;
};

// The record of UI message 0x10000092 (the clock is shown or changed).
struct MsnClockShown {
    uint32_t flag1;                     // server flag 0x1
    uint32_t flag2;                     // server flag 0x2
    const wchar_t* text;                // valid during the broadcast
};

// 0 and *out = 0 without a clock; else 1 and the ms it shows: counted up,
// or left of its countdown (not below 0).
int MissionCliGetClock(uint32_t* out);
void MsnClockClear(MissionClientContext* context);

// ---- Feats ------------------------------------------------------------------------

// One feat: its title and up to eight names, all in one heap buffer.
struct MsnFeatEntry {
    uint32_t a;
    uint32_t value1;
    uint32_t b;
    uint32_t index;
    uint32_t value2;
    const wchar_t* title;
    uint32_t nameCount;
    const wchar_t* names[MSN_FEAT_NAMES];   // null beyond nameCount
    wchar_t* buffer;
};

// The feats of one list (a, b), keyed by (a << 16) | b.
struct MsnFeatGroup : THashTableNode<MsnFeatGroup, THashKeyVal<uint32_t>> {
    uint32_t a;
    uint32_t b;
    TArray<MsnFeatEntry*> entries{64};      // by entry index, null where none
    uint32_t completeTick;
    uint32_t complete;
};

struct MsnFeatTable {
    THashTable<MsnFeatGroup, THashKeyVal<uint32_t>> groups;
};

// The record of UI message 0x10000084 (a feat list is complete).
struct MsnFeatListDone {
    uint32_t a;
    uint32_t b;
};

const MsnFeatEntry* MissionCliGetFeatRecord(unsigned a, unsigned b, unsigned index);
// A list completed less than a minute ago is announced again at once;
// otherwise the server is asked for it (message 148).
void MissionCliRequestFeatList(unsigned a, unsigned b);
void MsnFeatClear(MissionClientContext* context);

// ---- Progress bars ------------------------------------------------------------------

struct MsnBar {
    int32_t value;
    uint32_t word1;
    uint32_t word2;
    wchar_t* text1;                     // null when empty
    wchar_t* text2;
    uint32_t id;
    float rate;                         // fill per second
    float fill;                         // 0..1
    TLink<MsnBar> link;
};

struct MsnBarTable {
    TArray<MsnBar*> byId{64};
    TList<MsnBar> list{LINK_OFFSET(MsnBar, link)};  // in creation order
};

// What MissionCliGetProgressEntry gives.
struct MsnProgressEntry {
    uint32_t id;
    const wchar_t* text1;
    const wchar_t* text2;
    int32_t value;
    float rate;
    float fill;
    uint32_t word1;
    uint32_t word2;
};

// 1 and the bar's values; 0 and a zeroed record without a bar.
int MissionCliGetProgressEntry(unsigned id, MsnProgressEntry* out);
// Every bar fills by its rate for the given seconds, within 0..1 (the game
// view calls it every frame).
void MissionCliAdvanceProgressBars(float seconds);
void MsnBarClear(MissionClientContext* context);

// ---- Named values -------------------------------------------------------------------

// A name of at most 127 bytes in the system's code page, compared exactly.
class MsnNameKey {
public:
    typedef const char* Lookup;
    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    bool Equals(const char* key) const;
    static unsigned Hash(const char* key);
    unsigned KeyHash() const { return Hash(m_name); }
private:
    char m_name[MSN_NAMED_VALUE_NAME_BYTES] = {};
};

struct MsnNamedValue : THashTableNode<MsnNamedValue, MsnNameKey> {
    virtual ~MsnNamedValue() {}
};

struct MsnNamedNumber : MsnNamedValue {
    uint32_t value = 0;
};

struct MsnNamedText : MsnNamedValue {
    ~MsnNamedText() override;
    wchar_t* text = nullptr;
};

// Table 1 (numbers, message 394), table 2 (texts, 395), table 3 (numbers,
// 396: the one the client reads).
struct MsnNamedValues {
    THashTable<MsnNamedValue, MsnNameKey> tables[3];
};

// The table-3 value of the name, or the default.
uint32_t MissionCliGetNamedValue(const char* name, uint32_t defaultValue);
void MsnNamedValueClear(MissionClientContext* context);
