// Preference store.
//
// Every user setting of the client lives here, typed and addressed by a
// small id: 93 flags, 8 enumerations (an index into a constant value table),
// 3 strings, 41 values, 102 window placements and the key map of 117
// entries.  The descriptor tables (prconst.cpp) give each preference its
// location:
//   local      the machine profile, section "Prefs" of archive file 3
//              (prprofile.cpp);
//   account    the account's preference data, kept by the login server;
//   character  the current character's data, kept by the game server
//              (prdata.cpp has both formats).
//
// Data flow: a setter stores the value, tells the interface with a global
// UI message (0x1000013E enumerations, 0x1000013F flags, 0x10000140 values,
// 0x10000141 windows) and marks its location dirty.  Dirty locations are
// written by one timer per location on the client event context.  The
// timer's deadline is the earlier of "3 s after the first unsaved plain
// change" and "30 s after the first unsaved window change": later changes
// never postpone a write, and a plain change after a window change brings
// it forward.  Values with a mapping keep their stored form (what account
// data holds) in a short list beside them, where it differs from the value.
//
// Account and character data belong to one account: the store remembers
// which one it was read from and writes it back only while the login
// connection belongs to that account, so nothing pending ever reaches
// another account.  Pending changes are written at shut-down and when the
// account is left instead of being dropped.
//
// Everything runs on the client context's thread, except PrefInitialize,
// which runs on the main thread before any event context or frame exists;
// the broadcasts it sends then reach nobody, and it starts no timer.
#include "qv/pref/prapi.h"

#include <string.h>

#include <initializer_list>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/param.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdev.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/const/constkey.h"
#include "qv/pref/prdata.h"
#include "qv/pref/print.h"

namespace {

// The volatility is an index into s_delay and s_firstChange and also a bit position in
// s_pendingFlags, so a new class needs a delay of its own and a place before VOLATILITIES.
enum : unsigned {
    VOLATILITY_PLAIN = 0,
    VOLATILITY_WINDOW = 1,
    VOLATILITIES = 2,
    ACCOUNT_NAME_CHARS = GC_ACCOUNT_NAME_CHARS,
};

const unsigned s_delay[VOLATILITIES] = {3000, 30000};

// One mapped value whose stored number differs from the one the client uses. The key is the
// preference's key from the descriptor table, not its id.
struct StoredForm {
    uint32_t key;
    uint32_t stored;
};

bool s_initialized;
uint32_t s_flags[PREF_FLAGS];
// Holds positions in the value tables, not the values themselves; PrefGetEnum does the
// translation.
uint32_t s_enumIndex[PREF_ENUMS];
wchar_t s_strings[PREF_STRINGS][PREF_STRING_CHARS];
uint32_t s_values[PREF_VALUES];
PrefWindow s_windows[PREF_WINDOWS];
unsigned s_keyMap[PREF_KEYS];
StoredForm s_storedForms[PREF_VALUES];      // sorted by key
// Entries from this count on are stale and must not be read.
unsigned s_storedFormCount;

unsigned s_dirtyFlags;                      // bit per location
unsigned s_pendingFlags[PREF_LOCATION_COUNT];       // bit per volatility
// Time of the first unsaved change of each volatility. It is meaningful only while the matching
// bit in s_pendingFlags is set.
unsigned s_firstChange[PREF_LOCATION_COUNT][VOLATILITIES];
unsigned s_flushDelay[PREF_LOCATION_COUNT];         // ms; 0xFFFFFFFF none
bool s_timerSet[PREF_LOCATION_COUNT];
// The account whose data the account and character preferences hold
// (empty: none read yet).
wchar_t s_accountName[ACCOUNT_NAME_CHARS];

// Asserts and reports false before PrefInitialize, so that public functions can back out with a
// neutral result.
bool CheckInit() {
    if (!s_initialized) {
        AssertFail("s_initialized", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Yields true only for an initialized store and an id in range. The && stops at the first failure,
// so a call before initialization raises just that one assertion and leaves the id unchecked.
#define CHECK_ID(pref, count, text)                  \
    (CheckInit() && ((pref) < (count) ? true : (AssertFail(text, __FILE__, __LINE__), false)))

void Broadcast(unsigned msg, unsigned id, uintptr_t value) {
    FrameBroadcastMessage(msg, id, value);
}

// ---- delayed writes ----

void FlushTimer(const EventHdr& hdr, const void* data);

// Timers need the client event context; before it exists (start-up on the
// main thread) there is none.
bool HaveEventContext() {
    return PropContextGet() && EventContextGetActive();
}

void KillTimer(unsigned location) {
    // The flag is cleared even when there is no event context to kill the timer in, so it cannot
    // claim a timer after the context is gone.
    if (s_timerSet[location] && HaveEventContext())
        EventKillTimer(FlushTimer, location);
    s_timerSet[location] = false;
}

// Puts a location back to "nothing to save": no timer, no delay, no pending volatility and no
// dirty bit. These four belong together and are to be reset together.
void ClearLocation(unsigned location) {
    KillTimer(location);
    s_flushDelay[location] = 0xFFFFFFFFu;
    s_pendingFlags[location] = 0;
    s_dirtyFlags &= ~(1u << location);
}

// Records a change and sets the location's timer to the earliest deadline. Example: a window
// change at 0 s gives 30 s; a plain change at 10 s leaves 20 s for the window and 3 s for the
// plain one, so the write moves to 13 s. Had the plain change come at 29 s, the window's remaining
// 1 s would win.
void MarkDirty(unsigned location, unsigned volatility) {
    if (!(location < PREF_LOCATION_COUNT)) {
        AssertFail("location < PREF_LOCATION_COUNT", __FILE__, __LINE__);
        return;
    }
    if (!(volatility < VOLATILITIES)) {
        AssertFail("volatility < arrsize(s_delay)", __FILE__, __LINE__);
        return;
    }
    unsigned now = TimeGetMs();
    // Only the first change of a volatility since the last write takes the time. Restarting it on
    // each change would let a steady stream of changes put off the write for good.
    if (!(s_pendingFlags[location] & (1u << volatility))) {
        s_pendingFlags[location] |= 1u << volatility;
        s_firstChange[location][volatility] = now;
    }
    // The earliest deadline of the volatilities waiting.
    unsigned delay = 0xFFFFFFFFu;
    for (unsigned v = 0; v < VOLATILITIES; ++v) {
        if (!(s_pendingFlags[location] & (1u << v)))
            continue;
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps
        // between the two readings.
        unsigned elapsed = now - s_firstChange[location][v];
        // An overdue deadline gives 0 and not a huge unsigned number, so the timer is due at once.
        unsigned remaining = elapsed < s_delay[v] ? s_delay[v] - elapsed : 0;
        if (remaining < delay)
            delay = remaining;
    }
    s_dirtyFlags |= 1u << location;
    s_flushDelay[location] = delay;
    // Without an event context (start-up, shut-down) nothing can wait: the
    // location stays dirty and is written at shut-down or by the next change.
    if (!HaveEventContext())
        return;
    // The old timer goes first, so that a location has one timer, set to the deadline just
    // computed.
    KillTimer(location);
    // The timer takes seconds, the delays are in milliseconds. The location travels as the timer's
    // parameter, which tells FlushTimer what to write.
    EventSetTimer(delay / 1000.0f, FlushTimer, location);
    s_timerSet[location] = true;
}

// The login connection still belongs to the account the data was read
// from.
bool AccountStillCurrent() {
    // An empty name means that no server data was read yet, so there is no account to write to.
    // This test must come first: with nobody logged in, two empty names would compare equal.
    if (!s_accountName[0])
        return false;
    wchar_t current[ACCOUNT_NAME_CHARS];
    // Terminated beforehand, so the comparison has a valid string even if the call leaves the
    // buffer alone.
    current[0] = 0;
    GcGetAccountName(current, ACCOUNT_NAME_CHARS);
    return StrCmpI(current, s_accountName) == 0;
}

// Writes one location if it is dirty and then clears its pending state. The clearing also follows
// a refused write, so changes that belong to another account are given up after the warning and
// not tried again.
void FlushLocation(unsigned location) {
    if (!(s_dirtyFlags & (1u << location)))
        return;
    switch (location) {
    case PREF_LOCATION_ACCT:
    case PREF_LOCATION_CHAR:
        if (AccountStillCurrent())
            PrefDataWrite(location);
        else
            LogMsg(LOG_SEVERITY_WARNING,
                   "Pref: %s preferences not written: the login does not belong to the account they came from",
                   location == PREF_LOCATION_ACCT ? "account" : "character");
        break;
    case PREF_LOCATION_LOCAL:
        PrefWriteMachineProfile();
        break;
    default:
        AssertFail("No valid case for switch variable 'location'", __FILE__, __LINE__);
        return;
    }
    s_timerSet[location] = false;   // called from the timer, or the timer is killed next
    ClearLocation(location);
}

void FlushTimer(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventTimerRecord) || !data)
        return;
    // The parameter is the location that MarkDirty passed to EventSetTimer.
    unsigned location = static_cast<const EventTimerRecord*>(data)->param;
    s_timerSet[location < PREF_LOCATION_COUNT ? location : 0] = false;
    if (!s_dirtyFlags) {
        AssertFail("s_dirtyFlags != 0", __FILE__, __LINE__);
        return;
    }
    if (location >= PREF_LOCATION_COUNT) {
        AssertFail("No valid case for switch variable 'location'", __FILE__, __LINE__);
        return;
    }
    FlushLocation(location);
}

// ---- stored forms of mapped values ----

void StoredFormSet(uint32_t key, uint32_t value, uint32_t stored) {
    // Keeps the list sorted by key with at most one entry per key. With keys 10 and 30 present,
    // key 20 stops at index 1, moves 30 to index 2 and takes its place.
    unsigned at = 0;
    while (at < s_storedFormCount && s_storedForms[at].key < key)
        ++at;
    bool present = at < s_storedFormCount && s_storedForms[at].key == key;
    // A value whose stored number is the same needs no entry, because PrefGetValueStored falls
    // back to the value. An older entry has to go, or it would keep reporting the previous stored
    // number.
    if (stored == value) {
        if (present) {
            memmove(&s_storedForms[at], &s_storedForms[at + 1],
                    (s_storedFormCount - at - 1) * sizeof(StoredForm));
            --s_storedFormCount;
        }
        return;
    }
    if (!present) {
        // Guards the array: the move below shifts the tail up by one and would run past the end of
        // a full list.
        if (s_storedFormCount >= PREF_VALUES)
            return;
        memmove(&s_storedForms[at + 1], &s_storedForms[at], (s_storedFormCount - at) * sizeof(StoredForm));
        ++s_storedFormCount;
    }
    s_storedForms[at] = {key, stored};
}

bool GetMappingTable(unsigned pref, const PrefMapping** table, unsigned* size) {
    const PrefValueInfo& info = s_valueInfo[pref];
    *table = nullptr;
    *size = 0;
    // The outputs were cleared above, so a procedure that leaves them untouched is caught by the
    // two checks after the call. On true the table is non-null and has at least one row, which is
    // what lets callers read table[0].
    if (!info.getMappingProc) {
        AssertFail("info.getMappingProc", __FILE__, __LINE__);
        return false;
    }
    info.getMappingProc(pref, table, size);
    if (!*table) {
        AssertFail("mappingPtr", __FILE__, __LINE__);
        return false;
    }
    if (!*size) {
        AssertFail("tableSize", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// ---- windows ----

bool WindowEqual(const PrefWindow& a, const PrefWindow& b) {
    // Coordinates are compared as rounded whole numbers, so movements below that resolution cause
    // neither a write nor a message: 10.2 and 10.4 are equal, 10.4 and 10.6 are not.
    return a.flags == b.flags && MathRoundToInt(a.x1) == MathRoundToInt(b.x1) &&
           MathRoundToInt(a.y1) == MathRoundToInt(b.y1) && MathRoundToInt(a.x2) == MathRoundToInt(b.x2) &&
           MathRoundToInt(a.y2) == MathRoundToInt(b.y2);
}

// Common path of the window setters. The comparison is against what was last stored, not last
// passed in, so a series of tiny moves is stored once their sum changes a rounded coordinate.
void StoreWindow(unsigned pref, const PrefWindow& window, bool markDirty) {
    if (WindowEqual(s_windows[pref], window))
        return;
    s_windows[pref] = window;
    if (markDirty)
        MarkDirty(s_windowInfo[pref].location, VOLATILITY_WINDOW);
    // The message carries the address of the store's own entry, so it has to follow the
    // assignment, and a receiver that keeps the pointer sees later changes through it.
    Broadcast(PREF_MSG_WINDOW_CHANGED, pref, reinterpret_cast<uintptr_t>(&s_windows[pref]));
}

// ---- defaults ----

void SetWindowDefaults(unsigned location, bool allLocations) {
    // Assigns directly, without a message or a dirty mark. With allLocations set, the location
    // argument is ignored.
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        if (allLocations || s_windowInfo[i].location == location)
            s_windows[i] = PrefGetWindowDefault(i);
}

// Flags marked PREF_FLAG_DEFAULT_NONE keep the value they have. Defaults are set without marking
// the location dirty, since they are not changes of the user and must not cause a write.
void SetFlagDefaults(unsigned location) {
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        if (s_flagInfo[i].location == location && s_flagInfo[i].defaultValue != PREF_FLAG_DEFAULT_NONE)
            PrefSetFlagInternal(i, s_flagInfo[i].defaultValue, false);
}

void SetValueToMappingDefault(unsigned pref) {
    const PrefMapping* table;
    unsigned size;
    if (!GetMappingTable(pref, &table, &size)) {
        AssertFail("table", __FILE__, __LINE__);
        return;
    }
    // By convention the first row of a mapping table is the default; PrefSetValueFromStored falls
    // back to the same row.
    PrefSetValueInternal(pref, table[0].clientValue, false);
}

// Takes a value from the preference's table, not an index. A value that the table lacks selects
// index 0.
void SetEnumValueInternal(unsigned pref, int value) {
    const PrefEnumInfo& info = s_enumInfo[pref];
    unsigned index = 0;
    for (unsigned i = 0; i < info.count; ++i)
        if (info.values[i] == value) {
            index = i;
            break;
        }
    PrefSetEnumIndexInternal(pref, index, false);
}

void SetAccountDefaults() {
    PrefSetStringInternal(PREF_STRING_SLOT_ORDER, L"", false);
    SetFlagDefaults(PREF_LOCATION_ACCT);
    for (unsigned pref : {PREF_VALUE_AUTO_TOURN_PARTY_SORT, PREF_VALUE_SKILL_LIST_FILTER_RARITY,
                          PREF_VALUE_SKILL_LIST_SORT_METHOD, PREF_VALUE_SKILL_LIST_VIEW_MODE})
        SetValueToMappingDefault(pref);
    // Set to a plain number, unlike the four values above, whose defaults come from their mapping
    // tables.
    PrefSetValueInternal(PREF_VALUE_CLOCK_MODE, 0, false);
    const uint32_t* bindings = ConstKeyGetDefaultBindings();
    unsigned map[PREF_KEYS];
    for (unsigned i = 0; i < PREF_KEYS; ++i)
        map[i] = bindings[i];
    memcpy(s_keyMap, map, sizeof(s_keyMap));
    // Installed without comparing, so the frame system has the default keys even if the map did
    // not change.
    FrameSetKeyRemapTable(PREF_KEYS, s_keyMap);
}

void SetCharacterDefaults() {
    SetFlagDefaults(PREF_LOCATION_CHAR);
}

void SetMachineDefaults() {
    unsigned language = OsGetUserLanguage();
    // Text and audio start with the same language; a profile read afterwards can set them apart.
    PrefSetValueInternal(PREF_VALUE_LANGUAGE, language, false);
    PrefSetValueInternal(PREF_VALUE_LANGUAGE_AUDIO, language, false);
    // Flags of the machine with a fixed default (PostProcess is computed).
    SetFlagDefaults(PREF_LOCATION_LOCAL);

    PrefGraphicsDefaults graphics;
    // The false asks for the adapter's data rather than that of an existing device.
    PrefGetGraphicsDefaults(false, &graphics);
    SetEnumValueInternal(PREF_ENUM_REFLECTIONS, (int)graphics.reflections);
    SetEnumValueInternal(PREF_ENUM_TERRAIN_QUALITY, (int)graphics.terrainQuality);
    SetEnumValueInternal(PREF_ENUM_SHADOW_QUALITY, (int)graphics.shadowQuality);
    PrefSetFlagInternal(PREF_FLAG_POST_PROCESS, graphics.postProcess, false);
    PrefSetValueInternal(PREF_VALUE_TEXTURE_LOD, graphics.textureLod, false);

    SetEnumValueInternal(PREF_ENUM_MULTI_SAMPLE, 0);
    SetEnumValueInternal(PREF_ENUM_SHADER_QUALITY, 3);
    SetEnumValueInternal(PREF_ENUM_UI_SCALE, 0);
    SetEnumValueInternal(PREF_ENUM_FPS_LIMIT, 0);

    // These pass through PrefSetValueInternal, so a clamp procedure may still adjust the number
    // given here. Four entries name their preference by its bare id; renumbering the values would
    // silently redirect them.
    static const struct {
        unsigned pref;
        unsigned value;
    } s_machineValues[] = {
        {PREF_VALUE_FULLSCREEN_GAMMA, 0},
        {PREF_VALUE_TEX_FILTER_MODE, 0},
        {PREF_VALUE_REFRESH, 0},
        {PREF_VALUE_SCREEN_SIZE_X, 1024},
        {PREF_VALUE_SCREEN_SIZE_Y, 768},
        {PREF_VALUE_WINDOW_POS_X, 0},
        {PREF_VALUE_WINDOW_POS_Y, 0},
        {PREF_VALUE_WINDOW_SIZE_X, 1024},
        {PREF_VALUE_WINDOW_SIZE_Y, 768},
        {PREF_VALUE_SCREEN_BORDERLESS, 2},
        {PREF_VALUE_VOL_MASTER, 100},
        {PREF_VALUE_VOL_BACKGROUND, 75},
        {PREF_VALUE_VOL_DIALOG, 75},
        {PREF_VALUE_VOL_EFFECT, 75},
        {PREF_VALUE_VOL_MUSIC, 75},
        {PREF_VALUE_VOL_UI, 75},
        {PREF_VALUE_CAMERA_FOV, 75},
        {PREF_VALUE_CAMERA_ROTATION_SPEED, 100},
        {PREF_VALUE_FLOATER_SCALE, 50},
        {PREF_VALUE_INVENTORY_BAG, 1},
        {PREF_VALUE_CHAT_TAB, 0},
        {PREF_VALUE_CHAT_STATE, 0},
        {3, 18},
        {4, 7},
        {5, 18},
        {6, 7},
        {PREF_VALUE_SOUND_QUALITY, 2},
        {PREF_VALUE_SEALED_SEED, 0},
        {PREF_VALUE_SEALED_COUNT, 0},
    };
    for (auto& v : s_machineValues)
        PrefSetValueInternal(v.pref, v.value, false);
}

// Writes what the account and the character still have waiting, while the
// login connection belongs to their account.
void FlushAccountLocations() {
    FlushLocation(PREF_LOCATION_ACCT);
    FlushLocation(PREF_LOCATION_CHAR);
}

void RememberAccount() {
    // Emptied first, so if no name is delivered the store counts as belonging to nobody and
    // AccountStillCurrent refuses the write.
    s_accountName[0] = 0;
    GcGetAccountName(s_accountName, ACCOUNT_NAME_CHARS);
}

}  // namespace

// ---- internal sets ----

PrefWindow PrefGetWindowDefault(unsigned pref) {
    PrefWindow window = {};
    window.flags = PREF_WINDOW_PLACE_DEFAULT;
    // The range check lets an unknown id get a plain hidden default instead of reading past the
    // descriptor table.
    if (pref < PREF_WINDOWS && (s_windowInfo[pref].flags & PREF_WINDOW_INFO_VISIBLE))
        window.flags |= PREF_WINDOW_VISIBLE;
    return window;
}

// Shared by the public setter and the default code; only markDirty tells a user's change from a
// loaded or default one. It ignores ids out of range without an assertion.
void PrefSetFlagInternal(unsigned pref, unsigned value, bool markDirty) {
    if (pref >= PREF_FLAGS)
        return;
    // Only on and off are told apart. Going from 1 to 5 is no change and leaves 1 stored, while
    // going from 0 to 5 stores 5 and broadcasts it.
    if (!s_flags[pref] == !value)
        return;
    s_flags[pref] = value;
    if (markDirty)
        MarkDirty(s_flagInfo[pref].location, VOLATILITY_PLAIN);
    Broadcast(PREF_MSG_FLAG_CHANGED, pref, value);
}

void PrefSetEnumIndexInternal(unsigned pref, unsigned index, bool markDirty) {
    // The index check keeps s_enumIndex inside the value table, which PrefGetEnum relies on when
    // it reads without a check.
    if (pref >= PREF_ENUMS || index >= s_enumInfo[pref].count)
        return;
    if (s_enumIndex[pref] == index)
        return;
    s_enumIndex[pref] = index;
    if (markDirty)
        MarkDirty(s_enumInfo[pref].location, VOLATILITY_PLAIN);
    Broadcast(PREF_MSG_ENUM_CHANGED, pref, index);
}

void PrefSetStringInternal(unsigned pref, const wchar_t* text, bool markDirty) {
    if (pref >= PREF_STRINGS || !text)
        return;
    const PrefStringInfo& info = s_stringInfo[pref];
    // Work space for the normalizing procedure. The text it returns may point in here, so the
    // buffer has to live until the copy below.
    wchar_t scratch[PREF_STRING_CHARS];
    if (info.normalizeProc)
        text = info.normalizeProc(text, scratch);
    // Without the case-sensitive flag, a new text that differs only in case counts as the same and
    // the old spelling stays.
    bool same = (info.flags & PREF_STRING_CASE_SENSITIVE) ? StrCmp(s_strings[pref], text) == 0
                                                           : StrCmpI(s_strings[pref], text) == 0;
    if (same)
        return;
    StrCopy(s_strings[pref], text, PREF_STRING_CHARS);
    if (markDirty)
        MarkDirty(info.location, VOLATILITY_PLAIN);
}

// Sends no message, unlike the flag and enumeration counterparts; PrefSetValue does that itself.
// Loading and defaults therefore change values without the interface being told from here.
void PrefSetValueInternal(unsigned pref, unsigned value, bool markDirty) {
    if (pref >= PREF_VALUES)
        return;
    const PrefValueInfo& info = s_valueInfo[pref];
    // Clamping comes before the comparison and the mapping lookup, so an out-of-range number that
    // clamps to the current value is no change, and the table is searched for the number that is
    // really kept.
    if (info.clampProc)
        value = info.clampProc(pref, value);
    if (s_values[pref] == value)
        return;
    s_values[pref] = value;
    if (info.getMappingProc) {
        const PrefMapping* table;
        unsigned size;
        if (GetMappingTable(pref, &table, &size)) {
            // Finds the row of the client value and records its stored number. For a row with
            // client value 2 and stored value 7 the store holds 2, and PrefGetValueStored returns
            // 7.
            unsigned i = 0;
            while (i < size && table[i].clientValue != value)
                ++i;
            if (i < size)
                StoredFormSet(info.key, value, table[i].storedValue);
            else
                AssertFail("mappingPtr != mappingTerm", __FILE__, __LINE__);
        }
    }
    if (markDirty)
        MarkDirty(info.location, VOLATILITY_PLAIN);
}

// The way in for numbers in stored form. It translates them to client values and leaves clamping,
// comparing and the stored-form list to PrefSetValueInternal.
void PrefSetValueFromStored(unsigned pref, unsigned stored, bool markDirty) {
    if (pref >= PREF_VALUES)
        return;
    unsigned value = stored;
    if (s_valueInfo[pref].getMappingProc) {
        const PrefMapping* table;
        unsigned size;
        if (!GetMappingTable(pref, &table, &size))
            return;
        // A stored number that the table does not know becomes the default row, so unexpected data
        // cannot bring in an unmapped value. If two rows share a stored number, the first one
        // wins.
        value = table[0].clientValue;
        for (unsigned i = 0; i < size; ++i)
            if (table[i].storedValue == stored) {
                value = table[i].clientValue;
                break;
            }
    }
    PrefSetValueInternal(pref, value, markDirty);
}

void PrefSetWindowInternal(unsigned pref, const PrefWindow* window, bool markDirty) {
    if (pref >= PREF_WINDOWS || !window)
        return;
    StoreWindow(pref, *window, markDirty);
}

void PrefSetKeyMapInternal(const unsigned* map, bool markDirty) {
    // The whole map is compared, so the dirty mark and the key table's installation are both
    // skipped when no key differs.
    if (!map || !memcmp(s_keyMap, map, sizeof(s_keyMap)))
        return;
    memcpy(s_keyMap, map, sizeof(s_keyMap));
    // The key map has no descriptor entry; its location is fixed here as the account.
    if (markDirty)
        MarkDirty(PREF_LOCATION_ACCT, VOLATILITY_PLAIN);
    FrameSetKeyRemapTable(PREF_KEYS, s_keyMap);
}

// ---- life cycle ----

bool PrefIsInitialized() {
    return s_initialized;
}

void PrefInitialize() {
    if (s_initialized)
        return;
    // Set before the work below, so that checked functions called on the way already accept calls.
    // A second call returns above and leaves the settings as they are.
    s_initialized = true;
    unsigned now = TimeGetMs();
    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location) {
        s_flushDelay[location] = 0xFFFFFFFFu;
        s_firstChange[location][0] = s_firstChange[location][1] = now;
        s_pendingFlags[location] = 0;
        s_timerSet[location] = false;
    }
    s_dirtyFlags = 0;
    // Defaults come first for everything, and the machine profile is read over them, so a setting
    // that the profile does not supply keeps its default.
    SetWindowDefaults(0, true);
    SetAccountDefaults();
    SetCharacterDefaults();
    SetMachineDefaults();
    // With this parameter the profile is not read and the machine settings stay at their defaults;
    // nothing is marked dirty by that alone.
    if (!ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL))
        PrefReadMachineProfile();
}

void PrefShutdown() {
    if (!s_initialized)
        return;
    FlushAccountLocations();
    FlushLocation(PREF_LOCATION_LOCAL);
    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location)
        KillTimer(location);
}

void PrefResetAccount() {
    if (!CheckInit())
        return;
    // What the old account still has waiting goes to it first.
    FlushAccountLocations();
    unsigned now = TimeGetMs();
    for (unsigned location : {PREF_LOCATION_ACCT, PREF_LOCATION_CHAR}) {
        ClearLocation(location);
        s_firstChange[location][0] = s_firstChange[location][1] = now;
    }
    // The name may be forgotten only after the flush above, since FlushLocation needs it to decide
    // whether the login still matches. The defaults below must follow the flush too, or they would
    // replace the values still waiting to be written.
    s_accountName[0] = 0;
    // Machine placements survive a change of account. The others go back to their defaults without
    // a window message.
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        if (s_windowInfo[i].location != PREF_LOCATION_LOCAL)
            s_windows[i] = PrefGetWindowDefault(i);
    SetAccountDefaults();
    SetCharacterDefaults();
}

// ---- getters ----

unsigned PrefGetFlag(unsigned pref) {
    if (!CHECK_ID(pref, PREF_FLAGS, "pref < PREF_FLAGS"))
        return 0;
    return s_flags[pref];
}

int PrefGetEnum(unsigned pref) {
    if (!CHECK_ID(pref, PREF_ENUMS, "pref < PREF_ENUMS"))
        return 0;
    return s_enumInfo[pref].values[s_enumIndex[pref]];
}

unsigned PrefGetEnumIndex(unsigned pref) {
    if (!CHECK_ID(pref, PREF_ENUMS, "pref < PREF_ENUMS"))
        return 0;
    return s_enumIndex[pref];
}

const wchar_t* PrefGetString(unsigned pref) {
    if (!CHECK_ID(pref, PREF_STRINGS, "pref < PREF_STRINGS"))
        return nullptr;
    // Returns the store's own buffer, not a copy; a later set of the same string changes what the
    // pointer shows.
    return s_strings[pref];
}

unsigned PrefGetValue(unsigned pref) {
    if (!CHECK_ID(pref, PREF_VALUES, "pref < PREF_VALUES"))
        return 0;
    return s_values[pref];
}

// Returns the number in the form the account data uses. No entry in the list means that the stored
// number equals the value.
unsigned PrefGetValueStored(unsigned pref) {
    if (!CHECK_ID(pref, PREF_VALUES, "pref < PREF_VALUES"))
        return 0;
    uint32_t key = s_valueInfo[pref].key;
    for (unsigned i = 0; i < s_storedFormCount; ++i)
        if (s_storedForms[i].key == key)
            return s_storedForms[i].stored;
    return s_values[pref];
}

void PrefGetWindow(unsigned pref, PrefWindow* window) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS") || !window)
        return;
    *window = s_windows[pref];
}

bool PrefGetWindowVisible(unsigned pref) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return false;
    return (s_windows[pref].flags & PREF_WINDOW_VISIBLE) != 0;
}

bool PrefIsWindowDefault(unsigned pref) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return false;
    PrefWindow def = PrefGetWindowDefault(pref);
    // Compares raw bytes, which is stricter than WindowEqual: a coordinate that merely rounds to
    // the default's 0 already makes the placement differ.
    return !memcmp(&def, &s_windows[pref], sizeof(def));
}

const unsigned* PrefGetKeyMap() {
    if (!CheckInit())
        return nullptr;
    // This is the live array of PREF_KEYS entries, so it follows later changes of the key map.
    return s_keyMap;
}

// Derives one level from two flags. Home territories 5 and 6 give 3 whatever the flags say;
// otherwise flag A gives 2, neither flag gives 1, and flag B alone gives 0. If both are set, A
// wins.
unsigned PrefGetChatFilterLevel() {
    if (!CheckInit())
        return 0;
    unsigned home = GcGetHomeTerritory();
    if (home == 5 || home == 6)
        return 3;
    if (s_flags[PREF_FLAG_CHAT_FILTER_A])
        return 2;
    if (!s_flags[PREF_FLAG_CHAT_FILTER_B])
        return 1;
    return 0;
}

// ---- setters ----

void PrefSetFlag(unsigned pref, unsigned value) {
    if (!CHECK_ID(pref, PREF_FLAGS, "pref < PREF_FLAGS"))
        return;
    PrefSetFlagInternal(pref, value, true);
}

void PrefSetEnum(unsigned pref, int value) {
    if (!CHECK_ID(pref, PREF_ENUMS, "pref < PREF_ENUMS"))
        return;
    const PrefEnumInfo& info = s_enumInfo[pref];
    // An empty table has no index 0 to fall back to.
    if (!info.count) {
        AssertFail("tableCount", __FILE__, __LINE__);
        return;
    }
    // A value missing from the table is not refused but selects the first entry.
    unsigned index = 0;
    for (unsigned i = 0; i < info.count; ++i)
        if (info.values[i] == value) {
            index = i;
            break;
        }
    PrefSetEnumIndexInternal(pref, index, true);
}

void PrefSetString(unsigned pref, const wchar_t* text) {
    if (!CHECK_ID(pref, PREF_STRINGS, "pref < PREF_STRINGS"))
        return;
    if (!text) {
        AssertFail("string", __FILE__, __LINE__);
        return;
    }
    PrefSetStringInternal(pref, text, true);
}

void PrefSetValue(unsigned pref, unsigned value) {
    if (!CHECK_ID(pref, PREF_VALUES, "pref < PREF_VALUES"))
        return;
    const PrefValueInfo& info = s_valueInfo[pref];
    // For preferences with this flag a value out of range is reported, but the set goes on:
    // PrefSetValueInternal clamps it again and stores the result.
    if (info.flags & PREF_VALUE_CLIENT_CHECK) {
        if (!info.clampProc) {
            AssertFail("info.clampProc", __FILE__, __LINE__);
        } else {
            unsigned clamped = info.clampProc(pref, value);
            if (clamped != value) {
                LogMsg(LOG_SEVERITY_WARNING, "Pref: Client value out of range (pref: %u, value: %u, clamped: %u)",
                       pref, value, clamped);
                AssertFail("clampedValue == clientValue", __FILE__, __LINE__);
            }
        }
    }
    PrefSetValueInternal(pref, value, true);
    // Sent even if the value did not change. It carries the stored number, so with a request of
    // 120 clamped to 100 the receivers get 100.
    Broadcast(PREF_MSG_VALUE_CHANGED, pref, s_values[pref]);
}

void PrefSetWindow(unsigned pref, const PrefWindow* window) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return;
    if (!window) {
        AssertFail("window", __FILE__, __LINE__);
        return;
    }
    StoreWindow(pref, *window, true);
}

void PrefSetWindowVisible(unsigned pref, bool visible) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return;
    // Works on a copy, so StoreWindow still finds the old flags to compare with; changing the
    // entry in place would look like no change.
    PrefWindow window = s_windows[pref];
    window.flags = visible ? window.flags | PREF_WINDOW_VISIBLE : window.flags & ~PREF_WINDOW_VISIBLE;
    StoreWindow(pref, window, true);
}

void PrefResetWindow(unsigned pref) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return;
    StoreWindow(pref, PrefGetWindowDefault(pref), true);
}

void PrefSetKeyMap(unsigned count, const unsigned* map) {
    if (!CheckInit())
        return;
    if (count != PREF_KEYS) {
        AssertFail("count == KEYS", __FILE__, __LINE__);
        return;
    }
    if (!map) {
        AssertFail("map", __FILE__, __LINE__);
        return;
    }
    PrefSetKeyMapInternal(map, true);
}

// Level 2 sets flag A and level 0 sets flag B; any other level clears both, which reads back as 1
// outside the special territories. Each flag that changes sends its own message, so going from 2
// to 0 passes through a moment with neither set.
void PrefSetChatFilterLevel(unsigned level) {
    if (!CheckInit())
        return;
    PrefSetFlagInternal(PREF_FLAG_CHAT_FILTER_A, level == 2, true);
    PrefSetFlagInternal(PREF_FLAG_CHAT_FILTER_B, level == 0, true);
}

// ---- window placements and positions ----

namespace {

// Window placement flag <-> position flag.
const struct {
    // Both conversions below walk this table, so a new placement bit needs just one new row.
    uint32_t window;
    uint32_t position;
} s_placeBits[] = {
    {PREF_WINDOW_PLACE_DEFAULT, 0x1}, {PREF_WINDOW_PLACE_LEFT, 0x2}, {PREF_WINDOW_PLACE_TOP, 0x4},
    {PREF_WINDOW_PLACE_RIGHT, 0x8},   {PREF_WINDOW_PLACE_BOTTOM, 0x10},
};

}  // namespace

void PrefGetWindowPlacement(unsigned pref, const PrefWindowPosition* position, PrefWindow* window) {
    if (!CHECK_ID(pref, PREF_WINDOWS, "pref < PREF_WINDOWS"))
        return;
    if (!position || !window) {
        AssertFail("window", __FILE__, __LINE__);
        return;
    }
    // Starts from the stored window so that flags without a row in s_placeBits, such as
    // visibility, are kept. Nothing is stored here; the caller gets only the combined placement.
    // Position flags of 0x6 set left and top and clear default, right and bottom.
    PrefWindow result = s_windows[pref];
    for (auto& bit : s_placeBits)
        result.flags = (position->flags & bit.position) ? result.flags | bit.window : result.flags & ~bit.window;
    // The vertical coordinates are crossed: p2 is y2 and p4 is y1. PrefWindowToPosition uses the
    // same pairing, and the two must stay in step.
    result.x1 = position->p1;
    result.y2 = position->p2;
    result.x2 = position->p3;
    result.y1 = position->p4;
    *window = result;
}

void PrefWindowToPosition(const PrefWindow* window, PrefWindowPosition* position) {
    if (!position) {
        AssertFail("position", __FILE__, __LINE__);
        return;
    }
    if (!window) {
        AssertFail("window", __FILE__, __LINE__);
        return;
    }
    // Built only from the paired bits, so visibility is lost on this way; PrefGetWindowPlacement
    // takes it from the store again.
    PrefWindowPosition result = {};
    for (auto& bit : s_placeBits)
        if (window->flags & bit.window)
            result.flags |= bit.position;
    result.p1 = window->x1;
    result.p2 = window->y2;
    result.p3 = window->x2;
    result.p4 = window->y1;
    *position = result;
}

// ---- preference data from the servers ----

void PrefSetAccountData(unsigned bytes, const void* data) {
    if (!CheckInit())
        return;
    // Null data passes, while a pointer that comes with zero bytes is refused.
    if (!(bytes || !data)) {
        AssertFail("bytes || !data", __FILE__, __LINE__);
        return;
    }
    // The owner is recorded before the data is read, so a change made from here on is checked
    // against the right account when it is written.
    RememberAccount();
    PrefDataRead(PREF_LOCATION_ACCT, bytes, data);
    // PrefSetKeyMapInternal installs the table only when the map differs, so it is installed here
    // in any case.
    FrameSetKeyRemapTable(PREF_KEYS, s_keyMap);
}

void PrefSetCharacterData(unsigned bytes, const void* data) {
    if (!CheckInit())
        return;
    if (!(bytes || !data)) {
        AssertFail("bytes || !data", __FILE__, __LINE__);
        return;
    }
    // The name taken with the account data is kept. Only when none was read does the current login
    // become the owner of the character data.
    if (!s_accountName[0])
        RememberAccount();
    const unsigned charWindow = 93;
    // This window is hidden before the new character's data is read. It is not the user's doing,
    // so the location is not marked dirty, but receivers still get the window message.
    if (s_windows[charWindow].flags & PREF_WINDOW_VISIBLE) {
        PrefWindow window = s_windows[charWindow];
        window.flags &= ~PREF_WINDOW_VISIBLE;
        StoreWindow(charWindow, window, false);
    }
    PrefDataRead(PREF_LOCATION_CHAR, bytes, data);
}

// ---- graphics defaults ----

void PrefGetGraphicsDefaults(bool fromDevice, PrefGraphicsDefaults* defaults) {
    if (!defaults) {
        AssertFail("defaults", __FILE__, __LINE__);
        return;
    }
    // The classes of 1 are what the adapter path works with, as it fetches only caps and memory.
    // If those two also stay 0, PrefGraphicsFromCaps ends at its lowest settings.
    unsigned caps = 0, memory = 0, a = 1, b = 1;
    if (fromDevice && GrDeviceHasDefault()) {
        caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
        memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
        a = GrDeviceGetMetric(nullptr, GR_METRIC_ADAPTER_CLASS_A);
        b = GrDeviceGetMetric(nullptr, GR_METRIC_ADAPTER_CLASS_B);
    } else {
        GrDeviceGetAdapterInfo(GR_INTERFACE_DEFAULT, 0, 0, nullptr, &caps, &memory);
    }
    PrefGraphicsFromCaps(caps, memory, a, b, defaults);
}

// Pure calculation from the four inputs, used for both the device and the adapter path. With the
// adapter path's classes of 1, reflections reach at most 2 and fullPostProcess stays false.
void PrefGraphicsFromCaps(unsigned caps, unsigned memory, unsigned a, unsigned b, PrefGraphicsDefaults* out) {
    // Rounds bytes to the nearest megabyte, so 63.5 MB counts as 64 and meets the post-processing
    // limit below. The sum is made in 64 bits because adding half a megabyte near 4 GB would wrap
    // to almost nothing.
    unsigned mb = (unsigned)(((uint64_t)memory + 0x80000) >> 20);
    bool hasShaders = (caps & 0x100) != 0;
    bool hasHigh = (caps & 0x8000) != 0;
    bool hasPost = hasHigh && (caps & 0x800000);
    // Without shaders or below 32 MB the result is 0; otherwise class b of 0, 1 and 2 or more
    // gives 1, 2 and 3.
    out->reflections = !hasShaders || mb < 32 ? 0 : b < 1 ? 1 : b >= 2 ? 3 : 2;
    // With shaders, a non-zero class and the high capability, 16 to 32 MB gives 2 and 33 MB gives
    // 3.
    out->terrainQuality = mb >= 16 && hasShaders && (a || b) ? (mb > 32 && hasHigh ? 3 : 2) : 1;
    out->shadowQuality = mb > 32 && b >= 1 ? 2 : 1;
    out->postProcess = hasPost && mb >= 64 && a >= 1;
    // A higher number goes with less memory: 8 MB gives 2, 16 MB gives 1 and 17 MB gives 0.
    out->textureLod = mb <= 8 ? 2 : mb <= 16 ? 1 : 0;
    out->fullPostProcess = hasPost && a >= 2;
}
