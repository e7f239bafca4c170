// The mission clock, feats, progress bars and named values.
//
// Clock (389-393): at most one.  While it counts, its time is the tick it
// counts from; stopped, the elapsed milliseconds.  A countdown shows its
// limit less the elapsed time, never below 0.  Message 390 corrects a
// running clock only towards less elapsed time, so a late correction never
// makes the clock jump ahead.
//
// Feats (408, 409): lists keyed by (a << 16) | b, filled entry by entry and
// then marked complete with the tick.  A list that is filled again after
// completing starts empty.  A list completed within the last minute is
// served from memory when a window asks for it; otherwise the server is
// asked (148).
//
// Progress bars (422-425): at most 32, by id, and a list in creation order
// that the game view advances every frame.
//
// Named values (394-396): three tables keyed by the name in the system's
// code page (exact, case-sensitive); only table 3 is read.  They outlive
// the disconnect reset.
//
// The server's values never reach an assertion: a bar id of 32 or more, a
// bar or clock that does not exist, are logged and ignored; a bar id or
// feat entry already in use is replaced, the old one freed first.
#include "qv/mission/cli/missionclock.h"

#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"

namespace {

// The 0x100000xx ids are broadcast inside the client through FrameBroadcastMessage, with a pointer
// to a record as the last argument; MSG_CLOCK_REMOVED carries no record. MSG_FEAT_LIST_REQUEST is
// different: it goes to the server as the first word of a packed record. The NAMED_TABLE values
// are array indexes from 0, while the comments count tables from 1, so table 3 is index 2.
enum : unsigned {
    MSG_CLOCK_REMOVED = 0x10000091,
    MSG_CLOCK_SHOWN = 0x10000092,       // MsnClockShown
    MSG_FEAT_LIST_DONE = 0x10000084,    // MsnFeatListDone
    MSG_BAR_ADDED = 0x100000AC,         // {id}
    MSG_BAR_REMOVED = 0x100000AD,       // {id}
    MSG_BAR_CHANGED = 0x100000AE,       // {id}

    MSG_FEAT_LIST_REQUEST = 148,

    NAMED_TABLE_1 = 0,
    NAMED_TABLE_TEXT = 1,
    NAMED_TABLE_READ = 2,
};

// A text field of a message, cut within its room.
const wchar_t* FieldText(MsgReader& r, unsigned chars, wchar_t* copy) {
    // chars is both the limit given to the reader and the room of the copy, so it has to match the
    // length of the caller's array. The result is that array, not a pointer into the message.
    StrCopy(copy, r.Str(chars), chars);
    return copy;
}

// ---- clock ----

void ClockFree(MissionClientContext* context) {
    // Does nothing without a clock and broadcasts nothing itself. Handlers 389 and 391 send
    // MSG_CLOCK_REMOVED after it, while MsnClockClear drops the clock silently.
    if (!context->clock)
        return;
    if (context->clock->text)
        FREE(context->clock->text);
    FREE(context->clock);
    context->clock = nullptr;
}

// The record is on this stack frame and its text belongs to the clock, so a listener that needs
// either one later has to copy it. The first field keeps the masked flag bit and the second is bit
// 1 shifted down to 0 or 1. A missing text goes out as an empty string.
void ClockShow(const MsnClock* clock) {
    const MsnClockShown shown = {clock->flags & MSN_CLOCK_FLAG_SERVER1, (clock->flags >> 1) & 1,
                                 clock->text ? clock->text : L""};
    FrameBroadcastMessage(MSG_CLOCK_SHOWN, 0, (uintptr_t)&shown);
}

// Returns null after logging, so a handler can simply return 1 when the server addresses a clock
// that is not there.
MsnClock* ClockOrLog(MissionClientContext* context, unsigned msgId) {
    if (!context->clock)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u for a mission clock that does not exist", msgId);
    return context->clock;
}

// ---- feats ----

uint32_t FeatKey(unsigned a, unsigned b) {
    // Packs the low 16 bits of a and the low 8 bits of b: a = 3, b = 5 gives 0x00030005.
    // MissionCliRequestFeatList masks its two words to the same widths, so a request and its list
    // agree on the key.
    return (uint32_t)(a & 0xFFFF) << 16 | (b & 0xFF);
}

MsnFeatGroup* FeatFind(const MissionClientContext* context, unsigned a, unsigned b) {
    if (!context->feats)
        return nullptr;
    const uint32_t key = FeatKey(a, b);
    return context->feats->groups.Find(HashDword(key), key);
}

// The table is made with the first list, so readers have to accept a null context->feats. A new
// group starts with no entries and not complete.
MsnFeatGroup* FeatFindOrCreate(MissionClientContext* context, unsigned a, unsigned b) {
    if (MsnFeatGroup* group = FeatFind(context, a, b))
        return group;
    if (!context->feats)
        context->feats = new MsnFeatTable;
    MsnFeatGroup* group = new MsnFeatGroup();
    // The key has to be set before the group is added, because the hash passed to Add is computed
    // from it.
    group->SetValue(FeatKey(a, b));
    group->a = a;
    group->b = b;
    context->feats->groups.Add(group, HashDword(group->GetValue()));
    return group;
}

// The title and all the names point into the single buffer, so two frees release the whole entry.
// The buffer may still be null.
void FeatEntryFree(MsnFeatEntry* entry) {
    if (entry->buffer)
        FREE(entry->buffer);
    FREE(entry);
}

// Skips null slots, which exist when entries arrive out of order or with gaps. The complete mark
// is left as it is; the caller decides what it becomes.
void FeatGroupEmpty(MsnFeatGroup* group) {
    for (MsnFeatEntry* entry : group->entries)
        if (entry)
            FeatEntryFree(entry);
    group->entries.Clear();
}

void FeatListDone(unsigned a, unsigned b) {
    const MsnFeatListDone done = {a, b};
    FrameBroadcastMessage(MSG_FEAT_LIST_DONE, 0, (uintptr_t)&done);
}

// ---- bars ----

MsnBar* BarAt(const MissionClientContext* context, unsigned id) {
    // Null has three causes here: no bar was ever added, the id lies past the grown part of the
    // table, or the slot was emptied when its bar was freed.
    const MsnBarTable* bars = context->progressBars;
    if (!bars || id >= bars->byId.Count())
        return nullptr;
    return bars->byId[id];
}

MsnBar* BarOrLog(const MissionClientContext* context, unsigned id, unsigned msgId) {
    MsnBar* bar = BarAt(context, id);
    if (!bar)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u for progress bar %u that does not exist", msgId, id);
    return bar;
}

// A heap copy of a bar text, null for an empty one.
wchar_t* BarText(const wchar_t* text) {
    return text[0] ? StrDup(text) : nullptr;
}

// The old texts are freed before the new ones are copied, so the arguments must not be the bar's
// own strings; the handlers pass stack arrays. An empty text is stored as null, which readers of
// the bar have to expect.
void BarSetTexts(MsnBar* bar, const wchar_t* text1, const wchar_t* text2) {
    if (bar->text1)
        FREE(bar->text1);
    if (bar->text2)
        FREE(bar->text2);
    bar->text1 = BarText(text1);
    bar->text2 = BarText(text2);
}

// The slot is cleared while bar->id can still be read, so a later BarAt finds null and not a
// dangling pointer. The bar has to be in this table. No message is broadcast.
void BarFree(MsnBarTable* bars, MsnBar* bar) {
    bars->byId[bar->id] = nullptr;
    if (bar->text1)
        FREE(bar->text1);
    if (bar->text2)
        FREE(bar->text2);
    delete bar;             // unlinks it from the list
}

void BarNotify(unsigned msgId, unsigned id) {
    const uint32_t record[1] = {id};
    FrameBroadcastMessage(msgId, 0, (uintptr_t)record);
}

float Clamp01(float value) {
    // The test is written as a negation because a comparison with NaN is false: value <= 0.0f
    // would let NaN through, and it would then come out as 1.
    if (!(value > 0.0f))
        return 0.0f;        // NaN too
    return value < 1.0f ? value : 1.0f;
}

// ---- named values ----

MsnNamedValues* NamedValues(MissionClientContext* context) {
    // Made by the first named value that arrives; until then the pointer is null and
    // MissionCliGetNamedValue returns its default.
    if (!context->namedValues)
        context->namedValues = new MsnNamedValues;
    return context->namedValues;
}

// Finds or adds the record of a name in a table.
template <class T>
T* NamedValueSet(MissionClientContext* context, unsigned table, const wchar_t* wideName) {
    // The name is converted before the lookup, so that the search and the stored key use the same
    // code page bytes as the char names given to MissionCliGetNamedValue.
    char name[MSN_NAMED_VALUE_NAME_BYTES];
    StrWideToAnsi(name, wideName, sizeof(name));
    THashTable<MsnNamedValue, MsnNameKey>& values = NamedValues(context)->tables[table];
    // The cast holds because each table takes one record type: numbers in indexes 0 and 2, texts
    // in index 1. Storing another type in one of them would break this cast and the one in
    // MissionCliGetNamedValue.
    if (MsnNamedValue* found = values.Find(MsnNameKey::Hash(name), name))
        return static_cast<T*>(found);
    T* value = new T();
    // The name comes before Add, since the table files the record by it. The caller fills in the
    // value afterwards, for a found record as well as for a new one.
    value->SetName(name);
    values.Add(value);
    return value;
}

void NamedTableFree(THashTable<MsnNamedValue, MsnNameKey>& table) {
    // Each delete takes the head out of the table, so the loop ends when the table is empty. The
    // records are deleted through their base type, so releasing a named text relies on a virtual
    // destructor there.
    while (MsnNamedValue* value = table.Head())
        delete value;       // unlinks it
    table.Destroy();
}

}  // namespace

// ---- Mission clock ------------------------------------------------------------

int MissionCliGetClock(uint32_t* out) {
    ASSERT(out);
    const MsnClock* clock = MissionCliGetContext()->clock;
    if (!clock) {
        if (out)
            *out = 0;
        return 0;
    }
    // The subtraction is unsigned, so it stays right when the tick wraps: a start of 0xFFFFFF00
    // and a tick of 0x100 give 0x200, or 512 ms.
    const uint32_t elapsed = (clock->flags & MSN_CLOCK_FLAG_COUNTING) ? TimeGetMs() - clock->time : clock->time;
    // A limit of 0 means the clock counts up. With a limit of 60000, 45000 ms elapsed shows 15000,
    // and 70000 ms shows 0. The comparison comes before the subtraction because the unsigned
    // difference would otherwise wrap to a huge value.
    const uint32_t shown = !clock->limit ? elapsed : elapsed < clock->limit ? clock->limit - elapsed : 0;
    if (out)
        *out = shown;
    return 1;
}

void MsnClockClear(MissionClientContext* context) {
    ClockFree(context);
}

// 389: removes the clock.
int MissionCliRecv389(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    ClockFree(context);
    // Sent even if there was no clock, so listeners have to accept a removal they did not expect.
    FrameBroadcastMessage(MSG_CLOCK_REMOVED, 0, 0);
    return 1;
}

// 390: corrects the clock's elapsed time.
int MissionCliRecv390(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t elapsed = r.U32();
    MsnClock* clock = ClockOrLog(context, 390);
    if (!clock)
        return 1;
    bool changed = false;
    if (clock->flags & MSN_CLOCK_FLAG_COUNTING) {
        // Only a later start (less elapsed time) is taken.
        const uint32_t start = TimeGetMs() - elapsed;
        // Example: the clock counts from 10000 and the tick is 25000. A message of 14000 ms gives
        // a start of 11000, which is later and is taken; 16000 ms gives 9000 and is ignored. The
        // signed difference keeps the order right across a tick wrap, as long as the two starts
        // are less than 2^31 ms apart.
        if ((int32_t)(start - clock->time) > 0) {
            clock->time = start;
            changed = true;
        }
    } else if (clock->time != elapsed) {
        // A stopped clock holds the elapsed time itself, so it takes any different value, in
        // either direction.
        clock->time = elapsed;
        changed = true;
    }
    if (changed)
        ClockShow(clock);
    return 1;
}

// 391: a new clock replaces the old one and counts at once.
int MissionCliRecv391(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    wchar_t text[MSN_CLOCK_TEXT_CHARS];
    FieldText(r, MSN_CLOCK_TEXT_CHARS, text);
    const uint32_t flags = r.U32();
    const uint32_t elapsed = r.U32();
    const uint32_t limit = r.U32();
    if (context->clock) {
        // The old clock is gone before listeners hear of the removal, so one that asks for the
        // clock during the broadcast gets 0. If the allocation below fails, no clock is left.
        ClockFree(context);
        FrameBroadcastMessage(MSG_CLOCK_REMOVED, 0, 0);
    }
    MsnClock* clock = (MsnClock*)ALLOC(sizeof(MsnClock), MEM_FLAG_ZERO);
    if (!clock)
        return 1;
    clock->limit = limit;
    clock->flags = flags | MSN_CLOCK_FLAG_COUNTING;
    // Stores the tick at which the clock would have started. With a tick of 5000 and 8000 ms
    // elapsed the result wraps below 0, and the subtraction in MissionCliGetClock wraps back: at
    // tick 6000 it gives 9000.
    clock->time = TimeGetMs() - elapsed;
    clock->text = StrDup(text);
    context->clock = clock;
    ClockShow(clock);
    return 1;
}

// 392: stops the clock at an elapsed time.
int MissionCliRecv392(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t elapsed = r.U32();
    if (MsnClock* clock = ClockOrLog(context, 392)) {
        // The flag and the time change together, because the flag decides whether time is read as
        // a start tick or as elapsed milliseconds.
        clock->flags &= ~(uint32_t)MSN_CLOCK_FLAG_COUNTING;
        clock->time = elapsed;
    }
    return 1;
}

// 393: a new text and flag 0x1.
int MissionCliRecv393(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    wchar_t text[MSN_CLOCK_TEXT_CHARS];
    FieldText(r, MSN_CLOCK_TEXT_CHARS, text);
    const uint32_t flag = r.U32();
    MsnClock* clock = ClockOrLog(context, 393);
    if (!clock)
        return 1;
    // Replaces only the server's flag; the counting bit and the others stay, so a new text neither
    // stops nor starts the clock.
    clock->flags = (clock->flags & ~(uint32_t)MSN_CLOCK_FLAG_SERVER1) | (flag ? MSN_CLOCK_FLAG_SERVER1 : 0u);
    if (clock->text)
        FREE(clock->text);
    clock->text = StrDup(text);
    ClockShow(clock);
    return 1;
}

// ---- Feats ------------------------------------------------------------------------

const MsnFeatEntry* MissionCliGetFeatRecord(unsigned a, unsigned b, unsigned index) {
    const MsnFeatGroup* group = FeatFind(MissionCliGetContext(), a, b);
    if (!group || index >= group->entries.Count())
        return nullptr;
    // May be null inside the range too: an entry with index 5 arriving in a list of two leaves
    // slots 2 to 4 empty. The record belongs to the list and is freed when its index is sent
    // again, when the list is refilled, or by MsnFeatClear, so callers should not keep the
    // pointer.
    return group->entries[index];
}

void MissionCliRequestFeatList(unsigned a, unsigned b) {
    const MsnFeatGroup* group = FeatFind(MissionCliGetContext(), a, b);
    // A list still being filled has complete at 0 and is asked for again. For a fresh list the
    // done message is broadcast before this function returns, so the caller has to be ready for it
    // when it calls.
    if (group && group->complete && TimeGetMs() - group->completeTick < MSN_FEAT_FRESH_MS) {
        FeatListDone(group->a, group->b);
        return;
    }
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: feat list %u/%u not asked for: no game connection", a, b);
        return;
    }
    const uint32_t record[3] = {MSG_FEAT_LIST_REQUEST, a & 0xFFFF, b & 0xFF};
    MsgConnSendPacked(conn, sizeof(record), record);
}

void MsnFeatClear(MissionClientContext* context) {
    MsnFeatTable* feats = context->feats;
    if (!feats)
        return;
    // Entries are freed before their group, and each delete unlinks the group, so Head moves on to
    // the next one.
    while (MsnFeatGroup* group = feats->groups.Head()) {
        FeatGroupEmpty(group);
        delete group;       // unlinks it
    }
    delete feats;
    context->feats = nullptr;
}

// 408: one feat of a list.
int MissionCliRecv408(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32();
    const uint32_t value1 = r.U32();
    const uint32_t b = r.U32();
    const uint32_t index = r.U32();
    const uint32_t value2 = r.U32();
    wchar_t title[MSN_FEAT_TITLE_CHARS];
    FieldText(r, MSN_FEAT_TITLE_CHARS, title);
    uint32_t count = r.U32();
    // The limit has to be applied before the loop, since names has room for MSN_FEAT_NAMES texts
    // only. The surplus names are left unread, which is possible because they are the last fields
    // read.
    if (count > MSN_FEAT_NAMES) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: feat with %u names: the first %u kept", count,
               (unsigned)MSN_FEAT_NAMES);
        count = MSN_FEAT_NAMES;
    }
    wchar_t names[MSN_FEAT_NAMES][MSN_FEAT_NAME_CHARS];
    // Counts every text with its terminator, so one buffer holds them all: a title "Run" with the
    // names "Al" and "Bo" needs 4 + 3 + 3 = 10 characters.
    unsigned chars = StrLen(title) + 1;
    for (uint32_t i = 0; i < count; ++i) {
        FieldText(r, MSN_FEAT_NAME_CHARS, names[i]);
        chars += StrLen(names[i]) + 1;
    }

    MsnFeatGroup* group = FeatFindOrCreate(context, a, b);
    // The first entry after a completed list starts a new filling, so the old entries go now.
    // Later entries find complete at 0 and are added to the list.
    if (group->complete) {
        FeatGroupEmpty(group);
        group->complete = 0;
    }
    MsnFeatEntry* entry = (MsnFeatEntry*)ALLOC(sizeof(MsnFeatEntry), MEM_FLAG_ZERO);
    if (!entry)
        return 1;
    entry->buffer = (wchar_t*)ALLOC(chars * sizeof(wchar_t), 0);
    if (!entry->buffer) {
        FREE(entry);
        return 1;
    }
    entry->a = a;
    entry->value1 = value1;
    entry->b = b;
    entry->index = index;
    entry->value2 = value2;
    wchar_t* at = entry->buffer;
    // Copies a text with its terminator to the write position, moves the position past it and
    // returns where the text landed. The calls have to cover the same texts as the count in chars,
    // or the buffer would overflow.
    auto put = [&](const wchar_t* text) {
        const unsigned n = StrLen(text) + 1;
        memcpy(at, text, n * sizeof(wchar_t));
        const wchar_t* placed = at;
        at += n;
        return placed;
    };
    entry->title = put(title);
    entry->nameCount = count;
    for (uint32_t i = 0; i < count; ++i)
        entry->names[i] = put(names[i]);

    TArray<MsnFeatEntry*>& entries = group->entries;
    if (index >= entries.Count() && !entries.GrowZero(index + 1 - entries.Count())) {
        FeatEntryFree(entry);
        return 1;
    }
    if (entries[index])
        FeatEntryFree(entries[index]);
    // The list owns the entry from here on; the earlier exits have to free it themselves.
    entries[index] = entry;
    return 1;
}

// 409: a feat list is complete.
int MissionCliRecv409(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t a = r.U32();
    const uint32_t b = r.U32();
    MsnFeatGroup* group = FeatFindOrCreate(context, a, b);
    // Entries clear the mark in handler 408, so a mark still set here means that none came since
    // the last completion. The list is now empty: two 409 messages in a row leave no entries. A
    // list that never had an entry is created and marked as well, so an empty result is also kept
    // in memory.
    if (group->complete)
        FeatGroupEmpty(group);
    group->complete = 1;
    group->completeTick = TimeGetMs();
    FeatListDone(a, b);
    return 1;
}

// ---- Progress bars ------------------------------------------------------------------

int MissionCliGetProgressEntry(unsigned id, MsnProgressEntry* out) {
    ASSERT(out);
    if (!out)
        return 0;
    // Cleared before the lookup, so on a return of 0 the caller has an entry of zeros and null
    // texts.
    memset(out, 0, sizeof(*out));
    const MsnBar* bar = BarAt(MissionCliGetContext(), id);
    if (!bar)
        return 0;
    out->id = bar->id;
    // The texts are lent, not copied: they last until the bar gets new texts or is freed. Null
    // stands for an empty text.
    out->text1 = bar->text1;
    out->text2 = bar->text2;
    out->value = bar->value;
    out->rate = bar->rate;
    out->fill = bar->fill;
    out->word1 = bar->word1;
    out->word2 = bar->word2;
    return 1;
}

void MissionCliAdvanceProgressBars(float seconds) {
    MsnBarTable* bars = MissionCliGetContext()->progressBars;
    if (!bars)
        return;
    // The rate is a change of fill per second and may be negative: a fill of 0.5 at a rate of 0.1
    // becomes 0.55 after half a second. No message is broadcast, so a view has to read the fill
    // for itself.
    for (MsnBar* bar = bars->list.Head(); bar; bar = bars->list.Next(bar))
        bar->fill = Clamp01(bar->fill + seconds * bar->rate);
}

void MsnBarClear(MissionClientContext* context) {
    MsnBarTable* bars = context->progressBars;
    if (!bars)
        return;
    // BarFree unlinks the head each time, so the loop ends with an empty list. Listeners get no
    // MSG_BAR_REMOVED for these bars.
    while (MsnBar* bar = bars->list.Head())
        BarFree(bars, bar);
    delete bars;
    context->progressBars = nullptr;
}

// 422: a new progress bar.
int MissionCliRecv422(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t id = r.U32();
    wchar_t text1[MSN_BAR_TEXT_CHARS], text2[MSN_BAR_TEXT_CHARS];
    FieldText(r, MSN_BAR_TEXT_CHARS, text1);
    FieldText(r, MSN_BAR_TEXT_CHARS, text2);
    // Only the low byte counts, taken as signed: 0xFF becomes -1.
    const int32_t value = (int8_t)r.U32();
    const float rate = r.F32();
    const float fill = r.F32();
    const uint32_t word1 = r.U32();
    const uint32_t word2 = r.U32();
    // This check bounds the growth of byId below: the table never has more than MSN_BARS slots.
    if (id >= MSN_BARS) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: progress bar id %u refused (at most %u bars)", id,
               (unsigned)MSN_BARS);
        return 1;
    }
    if (!context->progressBars)
        context->progressBars = new MsnBarTable;
    MsnBarTable* bars = context->progressBars;
    // For a replaced bar listeners get only a second MSG_BAR_ADDED, with no removal before it. The
    // new bar joins the end of the list and does not keep the old one's place.
    if (MsnBar* old = BarAt(context, id)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: progress bar %u added again: the old one is replaced", id);
        BarFree(bars, old);
    }
    // Grows just far enough for this id: with an empty table and id 3 it adds four null slots.
    if (id >= bars->byId.Count() && !bars->byId.GrowZero(id + 1 - bars->byId.Count()))
        return 1;
    MsnBar* bar = new MsnBar();
    bar->id = id;
    bar->value = value;
    bar->rate = rate;
    bar->fill = fill;
    bar->word1 = word1;
    bar->word2 = word2;
    BarSetTexts(bar, text1, text2);
    bars->byId[id] = bar;
    bars->list.LinkTail(bar);
    // Sent once the bar is in both the table and the list, so a listener can read it by id at
    // once.
    BarNotify(MSG_BAR_ADDED, id);
    return 1;
}

// 423: removes a progress bar (the interface hears of it first).
int MissionCliRecv423(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t id = r.U32();
    if (!BarOrLog(context, id, 423))
        return 1;
    // The bar still exists during this broadcast, so a listener can read its last values and
    // texts.
    BarNotify(MSG_BAR_REMOVED, id);
    // The interface may have changed the bars while it heard of it.
    if (MsnBar* bar = BarAt(context, id))
        BarFree(context->progressBars, bar);
    return 1;
}

// 424: a progress bar's values.
int MissionCliRecv424(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t id = r.U32();
    const int32_t value = (int8_t)r.U32();
    const float rate = r.F32();
    const float fill = r.F32();
    const uint32_t word1 = r.U32();
    const uint32_t word2 = r.U32();
    MsnBar* bar = BarOrLog(context, id, 424);
    if (!bar)
        return 1;
    bar->value = value;
    bar->rate = rate;
    // Overwrites the fill that was advanced locally, so the server's value wins. It is stored as
    // received, and the next advance clamps it to 0 to 1.
    bar->fill = fill;
    bar->word1 = word1;
    bar->word2 = word2;
    BarNotify(MSG_BAR_CHANGED, id);
    return 1;
}

// 425: a progress bar's texts.
int MissionCliRecv425(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t id = r.U32();
    wchar_t text1[MSN_BAR_TEXT_CHARS], text2[MSN_BAR_TEXT_CHARS];
    FieldText(r, MSN_BAR_TEXT_CHARS, text1);
    FieldText(r, MSN_BAR_TEXT_CHARS, text2);
    MsnBar* bar = BarOrLog(context, id, 425);
    if (!bar)
        return 1;
    BarSetTexts(bar, text1, text2);
    // The same message as for changed values. It carries only the id, so a listener has to read
    // the whole bar again.
    BarNotify(MSG_BAR_CHANGED, id);
    return 1;
}

// ---- Named values -------------------------------------------------------------------

void MsnNameKey::SetName(const char* name) {
    StrCopyA(m_name, name, sizeof(m_name));
}

bool MsnNameKey::Equals(const char* key) const {
    return StrCmpA(m_name, key) == 0;
}

unsigned MsnNameKey::Hash(const char* key) {
    // Has to agree with Equals: two names that compare equal must hash alike, or Find would miss
    // stored records.
    return StrHashA(key);
}

MsnNamedText::~MsnNamedText() {
    if (text)
        FREE(text);
}

uint32_t MissionCliGetNamedValue(const char* name, uint32_t defaultValue) {
    ASSERT(name);
    const MsnNamedValues* values = MissionCliGetContext()->namedValues;
    if (!name || !values)
        return defaultValue;
    // Finds only what message 396 stored. A stored 0 is returned as 0; the default is for names
    // that are absent.
    const MsnNamedValue* found = values->tables[NAMED_TABLE_READ].Find(MsnNameKey::Hash(name), name);
    return found ? static_cast<const MsnNamedNumber*>(found)->value : defaultValue;
}

void MsnNamedValueClear(MissionClientContext* context) {
    MsnNamedValues* values = context->namedValues;
    if (!values)
        return;
    // The tables are emptied before the object that holds them is deleted. The null pointer
    // afterwards lets the next named value start with new tables.
    for (auto& table : values->tables)
        NamedTableFree(table);
    delete values;
    context->namedValues = nullptr;
}

// 394: a named number of table 1.
int MissionCliRecv394(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    wchar_t name[MSN_NAMED_VALUE_NAME_BYTES];
    FieldText(r, MSN_NAMED_VALUE_NAME_BYTES, name);
    const uint32_t value = r.U32();
    // A name sent again overwrites its number in place, so each name has one record in the table.
    NamedValueSet<MsnNamedNumber>(context, NAMED_TABLE_1, name)->value = value;
    return 1;
}

// 395: a named text of table 2.
int MissionCliRecv395(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    wchar_t name[MSN_NAMED_VALUE_NAME_BYTES];
    FieldText(r, MSN_NAMED_VALUE_NAME_BYTES, name);
    wchar_t text[MSN_NAMED_VALUE_TEXT_CHARS];
    FieldText(r, MSN_NAMED_VALUE_TEXT_CHARS, text);
    MsnNamedText* named = NamedValueSet<MsnNamedText>(context, NAMED_TABLE_TEXT, name);
    // A name sent again still holds its earlier text, which is freed before the new copy replaces
    // it. The last text is freed by the record's destructor.
    if (named->text)
        FREE(named->text);
    named->text = StrDup(text);
    return 1;
}

// 396: a named number of table 3, the one the client reads.
int MissionCliRecv396(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    wchar_t name[MSN_NAMED_VALUE_NAME_BYTES];
    FieldText(r, MSN_NAMED_VALUE_NAME_BYTES, name);
    const uint32_t value = r.U32();
    NamedValueSet<MsnNamedNumber>(context, NAMED_TABLE_READ, name)->value = value;
    return 1;
}
