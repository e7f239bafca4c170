// The friend list.  Entries sit in an array indexed by friend id (id 0 is
// never used; a removed entry leaves a null slot whose id is reused, the
// most recently freed first) with counts per category.  Lookups by friend
// name, character name (both case-sensitive) and user id walk the array:
// the list is a few hundred entries at most.  Local categories (3, 4) are
// changed at once; server categories through the login connection's
// transactions, whose answers (event 35 code 38 and 39) and presence
// updates (40, 44) change the table here.
#include "qv/friend/friendapi.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/comm/commcli.h"

namespace {

// Holds the friend table and keeps it in step with the login connection. Calls on server entries
// only send a transaction; the table changes later, when FriendOnClientEvent checks the posted
// payload's size and passes it to a handler, which edits the entry and broadcasts a FRIEND_UI
// message. Local entries go through the same helpers without waiting for an answer. Add, Remove
// and SetCategory keep categoryCounts equal to the entries stored, so a stored entry's category
// must change only through them. FriendStart must run before answers can reach the table, and
// entry pointers handed out die when the entry is removed.
struct FriendTable {
    TArray<FriendEntry*> entries{64};
    TArray<uint32_t> freeIds{64};
    // Has no initialiser: s_table has static storage, so the counts start at zero, and Clear
    // returns them to zero by removing entry after entry.
    uint32_t categoryCounts[FRIEND_CATEGORIES];
    unsigned ownStatus;
    // Deletes the entries directly instead of through Remove, since the counts and free ids go
    // away with the table.
    ~FriendTable() {
        for (FriendEntry*& entry : entries) {
            delete entry;
            entry = nullptr;
        }
    }
};
FriendTable s_table;

const uint8_t kZeroGuid[16] = {};

bool IsZero(const uint8_t guid[16]) {
    return !memcmp(guid, kZeroGuid, 16);
}

template <unsigned N>
void CopyName(wchar_t (&dest)[N], const wchar_t* source) {
    // The zero fill supplies the terminator: wcsncpy writes at most N - 1 characters and does not
    // terminate a longer source. With N = 20, a 25-character name keeps its first 19. A null
    // source leaves an empty name.
    memset(dest, 0, sizeof(dest));
    if (source)
        wcsncpy(dest, source, N - 1);
}

// The record may be a local of the caller, so a receiver must not keep the pointer.
void Broadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

FriendEntry* Find(const wchar_t* friendName) {
    if (!friendName)
        return nullptr;
    // Removed entries leave null slots, hence the test before the compare. If two entries matched,
    // the lower id would win.
    for (FriendEntry* entry : s_table.entries)
        if (entry && !wcscmp(entry->friendName, friendName))
            return entry;
    return nullptr;
}

// For ids that should be live: a removed id or id 0 asserts just like one past the end, and
// callers still have to handle the null.
FriendEntry* Entry(unsigned friendId) {
    FriendEntry* entry = friendId < s_table.entries.Count() ? s_table.entries.Ptr()[friendId] : nullptr;
    if (!entry)
        AssertFail("data", __FILE__, __LINE__);
    return entry;
}

// Frees the entry, so a caller that still needs its id or names must copy them first. Removing id
// 3 leaves slot 3 null and puts 3 last in freeIds, where the next Add takes it.
void Remove(unsigned friendId) {
    FriendEntry* entry = friendId < s_table.entries.Count() ? s_table.entries.Ptr()[friendId] : nullptr;
    if (!entry) {
        AssertFail("data", __FILE__, __LINE__);
        return;
    }
    s_table.freeIds.Add(friendId);
    s_table.entries.Ptr()[friendId] = nullptr;
    --s_table.categoryCounts[entry->category];
    delete entry;
}

// Category must be below FRIEND_CATEGORIES (checked by the callers).
FriendEntry* Add(unsigned category, unsigned status, const uint8_t guid[16], const wchar_t* friendName,
                 const wchar_t* characterName) {
    // An entry of the same name is replaced, not doubled. Its id was freed last, so the new entry
    // gets the same id back. The arguments must not point into the old entry, which is gone before
    // they are read.
    if (FriendEntry* old = Find(friendName))
        Remove(old->friendId);
    if (!s_table.entries.Count())
        s_table.entries.Add(nullptr);       // id 0 is never used
    FriendEntry* entry = new FriendEntry();
    entry->category = category;
    entry->status = status;
    memcpy(entry->guid, guid ? guid : kZeroGuid, 16);
    CopyName(entry->friendName, friendName);
    // An entry without a character name carries its friend name there, so a lookup by character
    // name finds it too.
    CopyName(entry->characterName, characterName && characterName[0] ? characterName : friendName);
    if (s_table.freeIds.Count()) {
        entry->friendId = s_table.freeIds.Pop();
    } else {
        // The new id is the index of the slot appended next. In an empty table slot 0 has just
        // been filled with null, so Count() is 1 and the first entry gets id 1.
        entry->friendId = s_table.entries.Count();
        s_table.entries.Add(nullptr);
    }
    s_table.entries.Ptr()[entry->friendId] = entry;
    ++s_table.categoryCounts[category];
    return entry;
}

// The range test comes before either count is touched, so a refused category leaves entry and
// counts as they were. Setting the same category again nets to no change.
void SetCategory(FriendEntry* entry, unsigned category) {
    if (category >= FRIEND_CATEGORIES) {
        AssertFail("category < FRIEND_CATEGORIES", __FILE__, __LINE__);
        return;
    }
    --s_table.categoryCounts[entry->category];
    entry->category = category;
    ++s_table.categoryCounts[category];
}

// An empty name means none was given and keeps the known one.
void SetCharacterName(FriendEntry* entry, const wchar_t* characterName) {
    if (characterName && characterName[0])
        CopyName(entry->characterName, characterName);
}

void Clear() {
    for (unsigned id = 0; id < s_table.entries.Count(); ++id)
        if (s_table.entries.Ptr()[id])
            Remove(id);
    // Must follow the loop, because Remove has just filled freeIds. An id left there would make
    // the next Add write to a slot the emptied array no longer has.
    s_table.entries.Clear();
    s_table.freeIds.Clear();
    s_table.ownStatus = FRIEND_STATUS_UNKNOWN;
}

// Call after the edit, with category and status saved before it, so that receivers can compare the
// old values with the entry.
void BroadcastChanged(const FriendEntry* entry, uint32_t oldCategory, uint32_t oldStatus) {
    const FriendChange change = {entry, oldCategory, oldStatus};
    Broadcast(FRIEND_UI_CHANGED, &change);
}

// A payload shorter than its layout is logged and ignored.
template <class T>
const T* Payload(const EventPostedRecord* rec, unsigned code) {
    if (rec->bytes < sizeof(T)) {
        LogMsg(LOG_SEVERITY_WARNING, "Friend list: event code %u of %u bytes ignored", code, rec->bytes);
        return nullptr;
    }
    // The payload starts directly behind the record header. Bytes beyond sizeof(T) are accepted
    // and not looked at.
    return reinterpret_cast<const T*>(rec + 1);
}

// Copies all N characters whatever the text length, so source must be a full field of N. The last
// one is overwritten because a received field may come without a terminator.
template <unsigned N>
void TerminatedCopy(wchar_t (&dest)[N], const wchar_t* source) {
    memcpy(dest, source, sizeof(dest));
    dest[N - 1] = 0;
}

void OnFriendResult(const GcFriendResult* m) {
    wchar_t friendName[FRIEND_NAME_CHARS], characterName[FRIEND_NAME_CHARS];
    TerminatedCopy(friendName, m->friendName);
    TerminatedCopy(characterName, m->charName);
    // A refusal leaves the table alone. The failure broadcast goes out even when the error has no
    // text to post.
    if (m->error) {
        const unsigned textId = CommGetResultTextId(m->error);
        if (textId)
            CommCliPostCodedText(COMM_TYPE_FRIEND,
                                 TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_STR1, friendName, 0u));
        Broadcast(FRIEND_UI_ADD_FAILED, nullptr);
        return;
    }
    // Values above 2 become 5, which equals FRIEND_CATEGORIES and so can never be stored. A value
    // of 3 for an unknown name is dropped; for a known entry in category 1 it updates name and
    // guid but leaves the category at 1.
    const unsigned category = m->value <= 2 ? m->value : 5;
    FriendEntry* entry = Find(friendName);
    if (!entry) {
        if (category == FRIEND_CATEGORY_NONE)
            return;
        if (category >= FRIEND_CATEGORIES) {
            // A category the table does not count: never stored.
            LogMsg(LOG_SEVERITY_WARNING, "Friend list: category %u for a new entry ignored", m->value);
            return;
        }
        const FriendEntry* added = Add(category, FRIEND_STATUS_UNKNOWN, m->friendId, friendName, characterName);
        Broadcast(FRIEND_UI_ADDED, added);
        return;
    }
    const uint32_t oldCategory = entry->category, oldStatus = entry->status;
    SetCharacterName(entry, characterName);
    // An all-zero id carries no information and must not wipe a guid already known.
    if (!IsZero(m->friendId))
        memcpy(entry->guid, m->friendId, 16);
    if (category == FRIEND_CATEGORY_NONE) {
        // The id is copied out first, because Remove deletes the entry that holds it.
        const uint32_t record[1] = {entry->friendId};
        Remove(entry->friendId);
        Broadcast(FRIEND_UI_REMOVED, record);
        return;
    }
    if (category <= 2)
        SetCategory(entry, category);
    BroadcastChanged(entry, oldCategory, oldStatus);
}

void OnRenameResult(const GcFriendRenameResult* m) {
    wchar_t name[FRIEND_NAME_CHARS];
    TerminatedCopy(name, m->name);
    if (!m->error && !IsZero(m->friendId)) {
        // Searched by guid, since the table still has the entry under its old name. The cast is
        // sound because the table owns its entries as non-const.
        if (FriendEntry* entry = const_cast<FriendEntry*>(FriendFindByRecord(m->friendId))) {
            CopyName(entry->friendName, name);
            BroadcastChanged(entry, entry->category, entry->status);
        }
    }
    // Sent on failure and for an unknown entry too, so whoever asked for the rename gets an
    // outcome. The first element points at the local name buffer.
    const uintptr_t record[2] = {reinterpret_cast<uintptr_t>(name), m->error};
    Broadcast(FRIEND_UI_RENAMED, record);
}

void OnMapNotice(const GcFriendNotice* m) {
    wchar_t name[FRIEND_NAME_CHARS];
    TerminatedCopy(name, m->name);
    if (FriendEntry* entry = Find(name)) {
        entry->mapId = m->values[0];
        BroadcastChanged(entry, entry->category, entry->status);
    }
}

void OnPresence(const GcAuthNotice44* m) {
    wchar_t friendName[FRIEND_NAME_CHARS], characterName[FRIEND_NAME_CHARS];
    TerminatedCopy(friendName, m->name1);
    TerminatedCopy(characterName, m->name2);
    FriendEntry* entry = Find(friendName);
    // Presence never creates an entry; a name not in the table is ignored.
    if (!entry)
        return;
    const uint32_t oldCategory = entry->category, oldStatus = entry->status;
    // Values 0 to 3 are kept and anything higher, such as 9, is stored as FRIEND_STATUS_UNKNOWN.
    entry->status = m->value < FRIEND_STATUSES ? m->value : FRIEND_STATUS_UNKNOWN;
    SetCharacterName(entry, characterName);
    if (!IsZero(m->id))
        memcpy(entry->guid, m->id, 16);
    BroadcastChanged(entry, oldCategory, oldStatus);
}

void FriendOnClientEvent(const EventHdr&, const void* data) {
    const EventPostedRecord* rec = static_cast<const EventPostedRecord*>(data);
    if (!rec)
        return;
    switch (rec->code) {
        case GC_CODE_FRIEND:
            if (const GcFriendResult* m = Payload<GcFriendResult>(rec, rec->code))
                OnFriendResult(m);
            break;
        case GC_CODE_FRIEND_RENAME:
            if (const GcFriendRenameResult* m = Payload<GcFriendRenameResult>(rec, rec->code))
                OnRenameResult(m);
            break;
        case GC_CODE_FRIEND_NOTICE_A:
            if (const GcFriendNotice* m = Payload<GcFriendNotice>(rec, rec->code))
                OnMapNotice(m);
            break;
        case GC_CODE_AUTH_NOTICE_44:
            if (const GcAuthNotice44* m = Payload<GcAuthNotice44>(rec, rec->code))
                OnPresence(m);
            break;
        default:
            break;
    }
}

}  // namespace

void FriendStart() {
    // Clearing comes before the handler is set, so no event's entry can be wiped by the start
    // itself.
    Clear();
    EventSetHandler(EVENT_POSTED, FriendOnClientEvent, 0);
}

// The handler goes before the table is cleared, so no late event can refill it. Clear then sets
// the own status to FRIEND_STATUS_UNKNOWN, so OFFLINE does not outlast this call.
void FriendStop() {
    s_table.ownStatus = FRIEND_STATUS_OFFLINE;
    GcFriendSendStatus(FRIEND_STATUS_OFFLINE);
    EventRemoveHandler(EVENT_POSTED, FriendOnClientEvent);
    Clear();
}

void FriendTableReset() {
    Clear();
}

// Null means either a refused argument or a request sent to the server; in the second case the
// entry comes later with FRIEND_UI_ADDED. Note that Add takes the two names in the opposite order.
const FriendEntry* FriendAddByName(const wchar_t* characterName, const wchar_t* friendName, unsigned category) {
    if (!characterName || !*characterName) {
        AssertFail("characterName && *characterName", __FILE__, __LINE__);
        return nullptr;
    }
    if (!friendName || !*friendName) {
        AssertFail("friendName && *friendName", __FILE__, __LINE__);
        return nullptr;
    }
    if (category <= 2) {
        GcFriendAdd(characterName, friendName, category);
        return nullptr;
    }
    if (category >= FRIEND_CATEGORIES) {
        GcFriendAdd(characterName, friendName, FRIEND_CATEGORY_LOCAL_FIRST);
        return nullptr;
    }
    if (const FriendEntry* existing = Find(friendName))
        return existing;
    const FriendEntry* entry = Add(category, FRIEND_STATUS_ONLINE, nullptr, friendName, characterName);
    Broadcast(FRIEND_UI_ADDED, entry);
    return entry;
}

void FriendRemove(unsigned friendId) {
    FriendEntry* entry = Entry(friendId);
    if (!entry)
        return;
    // Only a local entry goes at once. A server entry stays listed until OnFriendResult receives
    // category 0 for it.
    if (entry->category >= FRIEND_CATEGORY_LOCAL_FIRST) {
        const uint32_t record[1] = {friendId};
        Remove(friendId);
        Broadcast(FRIEND_UI_REMOVED, record);
        return;
    }
    GcFriendChange(entry->guid, entry->friendName, FRIEND_CATEGORY_NONE);
}

void FriendRename(unsigned friendId, const wchar_t* newName) {
    FriendEntry* entry = Entry(friendId);
    // Local entries are silently skipped. The stored name changes only when OnRenameResult gets a
    // successful answer.
    if (entry && (entry->category == 1 || entry->category == 2))
        GcFriendRename(entry->guid, newName);
}

void FriendSetCategory(unsigned friendId, unsigned category) {
    FriendEntry* entry = Entry(friendId);
    if (!entry)
        return;
    // Cleared at once, without waiting for the answer and without a broadcast.
    if (category == 2)
        entry->mapId = 0;
    const unsigned asked = category <= 2 ? category : FRIEND_CATEGORY_LOCAL_FIRST;
    if (entry->category >= FRIEND_CATEGORY_LOCAL_FIRST) {
        // A local entry has to be added on the server rather than changed there. The request reads
        // both names from the entry, so it must precede Remove; the answer then builds a new
        // entry, possibly under another id.
        GcFriendAdd(entry->characterName, entry->friendName, asked);
        const uint32_t record[1] = {friendId};
        Remove(friendId);
        Broadcast(FRIEND_UI_REMOVED, record);
        return;
    }
    GcFriendChange(entry->guid, entry->friendName, asked);
}

void FriendSetPlayerStatus(unsigned status) {
    if (status >= FRIEND_STATUSES) {
        AssertFail("status < FRIEND_STATUSES", __FILE__, __LINE__);
        return;
    }
    s_table.ownStatus = status;
    GcFriendSendStatus(status);
}

unsigned FriendGetStatusValue() {
    return s_table.ownStatus;
}

const FriendEntry* FriendGetEntry(unsigned friendId) {
    if (friendId >= s_table.entries.Count()) {
        AssertFail("friendId < m_array.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    return Entry(friendId);
}

const FriendEntry* FriendFindByName(const wchar_t* friendName) {
    return Find(friendName);
}

const FriendEntry* FriendFindByCharacterName(const wchar_t* characterName) {
    if (!characterName)
        return nullptr;
    for (const FriendEntry* entry : s_table.entries)
        if (entry && !wcscmp(entry->characterName, characterName))
            return entry;
    return nullptr;
}

const FriendEntry* FriendFindByRecord(const uint8_t guid[16]) {
    // Local entries hold an all-zero guid, so searching for zero would return an unrelated one.
    if (!guid || IsZero(guid))
        return nullptr;
    for (const FriendEntry* entry : s_table.entries)
        if (entry && !memcmp(entry->guid, guid, 16))
            return entry;
    return nullptr;
}

// Start with *cursor at 0 and call until null. With slots {null, A, null, B} the calls return A
// (cursor 2), B (cursor 4), then null. Slots never shift, so the returned entry may be removed
// between calls, but an entry added meanwhile can reuse a lower id and be missed.
const FriendEntry* FriendEnum(unsigned* cursor) {
    for (unsigned i = *cursor; i < s_table.entries.Count(); ++i) {
        if (s_table.entries.Ptr()[i]) {
            *cursor = i + 1;
            return s_table.entries.Ptr()[i];
        }
    }
    *cursor = s_table.entries.Count();
    return nullptr;
}

unsigned FriendGetCategoryCount(unsigned category) {
    if (category >= FRIEND_CATEGORIES) {
        AssertFail("category < FRIEND_CATEGORIES", __FILE__, __LINE__);
        return 0;
    }
    return s_table.categoryCounts[category];
}

bool FriendHasNameInCategory2(const wchar_t* characterName) {
    const FriendEntry* entry = FriendFindByCharacterName(characterName);
    return entry && entry->category == 2;
}
