// Guild invitations, the own guild's history and alliance, and the guild
// records of world-map locations.  Invitations sit in slots (slot 0 stays
// empty) reused through a stack of free slots.  The alliance keeps a head,
// the own guild's record, apart from its list; records of the leading kind
// go to the front of the list, others to its end.  Location records arrive
// in batches: the first record after a completed batch starts a new one,
// and the end of a batch sorts them by location key.
#include <algorithm>
#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "qv/guild/cli/guildcliint.h"

using GuildClient::Guild;

namespace {

// Zeroes the whole array first and copies at most N - 1 characters, so the result is terminated
// even when the source is cut: with N = 5, "ABCDEF" becomes "ABCD". A null source leaves an empty
// string. N is deduced from the array, so a plain pointer as destination does not compile.
template <unsigned N>
void ListsCopyCut(wchar_t (&dest)[N], const wchar_t* source) {
    memset(dest, 0, sizeof(dest));
    if (source)
        wcsncpy(dest, source, N - 1);
}

void ListsBroadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

// The word sits on this function's stack, so a receiver has to take it during the broadcast; the
// address is dead once the call returns.
void BroadcastWord(unsigned msgId, uint32_t word) {
    const uint32_t record[1] = {word};
    ListsBroadcast(msgId, record);
}

bool SameKey(const uint8_t* a, const uint8_t* b) {
    return !memcmp(a, b, 16);
}

GuildClientContext* ListsCtx() {
    return GuildCliGetContext();
}

// The table is ordered by guild index, not by key, so this scans it and skips null slots. Null
// means that no stored guild has the key.
Guild* GuildByKey(GuildClientContext* c, const uint8_t key[16]) {
    for (Guild* g : c->guilds)
        if (g && SameKey(g->key, key))
            return g;
    return nullptr;
}

// ---- alliance list ----

int AllianceFind(const GuildAlliance& a, const uint8_t key[16]) {
    for (unsigned i = 0; i < a.list.Count(); ++i)
        if (SameKey(a.list.Ptr()[i]->key, key))
            return (int)i;
    // Signed so that -1 can mean absent, position 0 being a real record. The head is not searched;
    // callers that care compare its key themselves.
    return -1;
}

// Grows the list by one null entry, then shifts the old entries up: [A, B] becomes [A, B, null],
// then [A, A, B], then [record, A, B]. The item pointer is fetched after the Add so that it
// belongs to the grown array.
void AllianceLinkFront(GuildAlliance& a, GuildAllianceRecord* record) {
    a.list.Add(nullptr);
    GuildAllianceRecord** items = a.list.Ptr();
    memmove(items + 1, items, (a.list.Count() - 1) * sizeof(*items));
    items[0] = record;
}

// Unlinks and frees the list record at an index: 0x100000C7 {its guild
// index}, then, for a leading record, 0x100000C6 {head} when there is one.
void AllianceRemoveAt(GuildAlliance& a, unsigned index) {
    // The record leaves the list before the broadcasts, so a receiver that enumerates the alliance
    // no longer meets it. It is freed only after them because its guild index and kind are still
    // read.
    GuildAllianceRecord* record = a.list.Ptr()[index];
    a.list.RemoveAt(index);
    BroadcastWord(GUILD_UI_ALLIANCE_REMOVED, record->guildIndex);
    // With the leading record gone the head stands for the leader again, so it is announced;
    // GuildCliAllianceAdd withdrew it when a leading record came in.
    if (record->kind == GUILD_ALLIANCE_LEAD && a.head)
        ListsBroadcast(GUILD_UI_ALLIANCE_ADDED, a.head);
    delete record;
}

// Frees silently and leaves the head alone; callers send the UI message and decide about the head.
void AllianceFreeList(GuildAlliance& a) {
    for (GuildAllianceRecord* record : a.list)
        delete record;
    a.list.SetCount(0);
}

// A record's guild, when its guild index names one in the table.
const Guild* AllianceGuild(GuildClientContext* c, const GuildAllianceRecord* record) {
    // A null record is accepted so that callers can pass the head without testing it first.
    return record ? GuildByIndex(c, record->guildIndex) : nullptr;
}

const GuildAllianceRecord* AllianceRecordOf(GuildClientContext* c, unsigned guild) {
    // The list is searched before the head, so when the own guild has a record in both, the kind
    // the server sent wins over the head's fixed kind 3.
    const unsigned index = guild ? guild : c->ownGuildIndex;
    for (const GuildAllianceRecord* record : c->alliance.list)
        if (record->guildIndex == index)
            return record;
    const GuildAllianceRecord* head = c->alliance.head;
    return head && head->guildIndex == index ? head : nullptr;
}

// ---- invitations ----

void InviteFree(GuildInviteList& list, unsigned slot) {
    // Does not touch kindCounts: the caller adjusts them, and has to read the invitation's kind
    // before this call. The slot is nulled before its number goes on the free stack, so a free
    // slot is an empty one.
    delete list.slots.Ptr()[slot];
    list.slots.Ptr()[slot] = nullptr;
    list.freeSlots.Add(slot);
}

}  // namespace

GuildClient::Guild* GuildByIndex(GuildClientContext* c, unsigned guildIndex) {
    // Index 0 is refused before the table is consulted; "0 means own guild" has to be resolved by
    // the caller.
    return guildIndex && guildIndex < c->guilds.Count() ? c->guilds.Ptr()[guildIndex] : nullptr;
}

// ---- shared with guildcli.cpp ----

void GuildInvitesDropAll(GuildClientContext* c) {
    GuildInviteList& list = c->invites;
    for (GuildInvitation*& invite : list.slots) {
        delete invite;
        invite = nullptr;
    }
    // The null entry goes back at once so that the first new invitation gets slot 1. Slot 0 must
    // never hold one, because GuildCliFindInvite returns 0 for "none".
    list.slots.SetCount(0);
    list.slots.Add(nullptr);
    // The stacked slot numbers refer to the array just cut to one entry; a stale one would make
    // GuildCliAddInvite write past its end.
    list.freeSlots.SetCount(0);
    memset(list.kindCounts, 0, sizeof(list.kindCounts));
}

void GuildHistoryClear(GuildClientContext* c) {
    for (GuildEvent* event : c->history)
        delete event;
    c->history.SetCount(0);
}

void GuildAllianceEmpty(GuildClientContext* c) {
    AllianceFreeList(c->alliance);
    delete c->alliance.head;
    c->alliance.head = nullptr;
    ListsBroadcast(GUILD_UI_ALLIANCE_EMPTIED, nullptr);
}

// Called after the own index and key are in the context, since it copies both. Index 0 leaves no
// head. The list is not touched and nothing is broadcast.
void GuildAllianceRebuildHead(GuildClientContext* c) {
    delete c->alliance.head;
    c->alliance.head = nullptr;
    if (!c->ownGuildIndex)
        return;
    GuildAllianceRecord* head = new GuildAllianceRecord();
    head->guildIndex = c->ownGuildIndex;
    head->kind = GUILD_ALLIANCE_LEAD;
    memcpy(head->key, c->ownGuildKey, sizeof(head->key));
    c->alliance.head = head;
}

// The key is what identifies a guild here; the index is only a link into the table. List and head
// are both checked, since the own guild can have a record in each.
void GuildAllianceTakeIndex(GuildClientContext* c, Guild* guild) {
    bool allied = false;
    const int index = AllianceFind(c->alliance, guild->key);
    if (index >= 0) {
        c->alliance.list.Ptr()[index]->guildIndex = guild->guildIndex;
        allied = true;
    }
    GuildAllianceRecord* head = c->alliance.head;
    if (head && SameKey(head->key, guild->key)) {
        head->guildIndex = guild->guildIndex;
        allied = true;
    }
    if (allied)
        guild->flags |= GUILD_FLAG_ALLIED;
}

// The keys are kept, so GuildAllianceTakeIndex can link each record again once its guild is
// stored. Until then index 0 makes AllianceGuild return null instead of a wrong guild.
void GuildAllianceForgetIndices(GuildClientContext* c) {
    if (c->alliance.head)
        c->alliance.head->guildIndex = 0;
    for (GuildAllianceRecord* record : c->alliance.list)
        record->guildIndex = 0;
}

void GuildListsRelease(GuildClientContext* c) {
    GuildInvitesDropAll(c);
    delete c->invites.slots.Ptr()[0];
    GuildHistoryClear(c);
    AllianceFreeList(c->alliance);
    delete c->alliance.head;
    c->alliance.head = nullptr;
}

// ---- getters ----

const GuildInvitation* GuildCliGetInviteEntry(unsigned slot) {
    const GuildInviteList& list = ListsCtx()->invites;
    return slot < list.slots.Count() ? list.slots.Ptr()[slot] : nullptr;
}

const uint8_t* GuildCliIsInviteValid(unsigned slot) {
    const GuildInvitation* invite = GuildCliGetInviteEntry(slot);
    return invite ? invite->key : nullptr;
}

// The caller starts with *cursor = 0 and passes the same variable until null comes back. Empty
// slots are skipped: with invitations in slots 1 and 4 the cursor goes 0, 2, 5. The cursor is a
// position, not a pointer, so dropping the returned invitation between calls does not disturb the
// walk.
const GuildInvitation* GuildCliEnumInvites(unsigned* cursor) {
    GuildInviteList& list = ListsCtx()->invites;
    for (unsigned i = *cursor; i < list.slots.Count(); ++i) {
        if (list.slots.Ptr()[i]) {
            *cursor = i + 1;
            return list.slots.Ptr()[i];
        }
    }
    *cursor = list.slots.Count();
    return nullptr;
}

unsigned GuildCliGetInviteCount(unsigned kind) {
    return kind < GUILD_INVITE_KINDS ? ListsCtx()->invites.kindCounts[kind] : 0;
}

const GuildEvent* GuildCliGetHistoryEvent(unsigned n) {
    GuildClientContext* c = ListsCtx();
    return n < c->history.Count() ? c->history.Ptr()[n] : nullptr;
}

const GuildAllianceRecord* GuildCliEnumAlliance(const GuildAllianceRecord* previous) {
    const GuildAlliance& a = ListsCtx()->alliance;
    if (!previous)
        return a.list.Count() ? a.list.Ptr()[0] : a.head;
    // Written as i + 1 < Count() because Count() - 1 would wrap round on an empty list. The head
    // is never found here, so a walk that began with it ends after one record.
    for (unsigned i = 0; i + 1 < a.list.Count(); ++i)
        if (a.list.Ptr()[i] == previous)
            return a.list.Ptr()[i + 1];
    return nullptr;
}

// Looking at the first entry is enough because GuildCliAllianceAdd puts kind 3 records at the
// front. Without one, the own guild counts as its own leader through the head.
uint32_t GuildCliGetLeadingGuild() {
    const GuildAlliance& a = ListsCtx()->alliance;
    if (a.list.Count() && a.list.Ptr()[0]->kind == GUILD_ALLIANCE_LEAD)
        return a.list.Ptr()[0]->guildIndex;
    return a.head ? a.head->guildIndex : 0;
}

unsigned GuildCliIsLeader() {
    GuildClientContext* c = ListsCtx();
    // The own index is tested first: without a guild both it and the leading guild can be 0 and
    // would compare equal.
    return c->ownGuildIndex && c->state == 5 && GuildCliGetLeadingGuild() == c->ownGuildIndex ? 1 : 0;
}

const uint8_t* GuildCliGetGuildEntry(unsigned guild) {
    const GuildAllianceRecord* record = AllianceRecordOf(ListsCtx(), guild);
    return record ? record->key : nullptr;
}

uint32_t GuildCliGetGuildEntryValue(unsigned guild) {
    const GuildAllianceRecord* record = AllianceRecordOf(ListsCtx(), guild);
    return record ? record->kind : 0;
}

// With a list, the first record's guild sets the faction and the head is ignored. Example: kind 3
// with faction 1 and 500 points, kind 2 with faction 1 and 300, kind 1 with faction 1 and 200 give
// faction 1 and 800 points. If the first guild has no table record the result stays 4 and 0.
// Either pointer may be null.
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
    GuildClientContext* c = ListsCtx();
    uint32_t f = 4, p = 0;
    const GuildAlliance& a = c->alliance;
    if (!a.list.Count()) {
        if (const Guild* g = AllianceGuild(c, a.head)) {
            f = g->faction;
            p = g->factionPoints;
        }
    } else if (const Guild* first = AllianceGuild(c, a.list.Ptr()[0])) {
        f = first->faction;
        for (const GuildAllianceRecord* record : a.list) {
            const Guild* g = AllianceGuild(c, record);
            if (record->kind >= 2 && g && g->faction == f)
                p += g->factionPoints;
        }
    }
    if (faction)
        *faction = f;
    if (points)
        *points = p;
}

// A lower-bound search, which relies on the order made by GuildCliEndLocations. For keys 3, 5, 5,
// 9 and a search for 5, the bounds go 0-4, 0-2, 0-1, 1-1, giving the first of the equal keys. The
// pointer leads into the array and does not outlast the next change to it.
const GuildLocationRecord* GuildCliFindLocation(uint32_t locationKey) {
    GuildLocationList& list = ListsCtx()->locations;
    unsigned low = 0, high = list.records.Count();
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (list.records.Ptr()[mid].locationKey < locationKey)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < list.records.Count() && list.records.Ptr()[low].locationKey == locationKey)
        return &list.records.Ptr()[low];
    return nullptr;
}

uint32_t GuildCliGetLocationBatchValue() {
    return ListsCtx()->locations.batchValue;
}

// ---- operations of the guild messages ----

bool GuildCliAddInvite(const GuildInviteIn& in) {
    // The kind indexes kindCounts, so it is checked before anything is allocated or counted.
    if (in.kind >= GUILD_INVITE_KINDS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: invitation kind %u out of range", in.kind);
        return false;
    }
    GuildInviteList& list = ListsCtx()->invites;
    GuildInvitation* invite = new GuildInvitation();
    memcpy(invite->key, in.key, sizeof(invite->key));
    ListsCopyCut(invite->guildName, in.guildName);
    ListsCopyCut(invite->guildTag, in.guildTag);
    ListsCopyCut(invite->inviterName, in.inviterName);
    invite->valueJ = in.valueJ;
    invite->valueK = in.valueK;
    invite->timeReceived = TimeGetMs();
    invite->kind = in.kind;
    if (list.freeSlots.Count()) {
        // Last freed, first reused: after slots 2 and 5 are dropped, the next invitations take 5,
        // then 2. A slot number therefore names an invitation only while it is held.
        invite->slot = list.freeSlots.Pop();
    } else {
        invite->slot = list.slots.Count();
        list.slots.Add(nullptr);
    }
    list.slots.Ptr()[invite->slot] = invite;
    ++list.kindCounts[in.kind];
    ListsBroadcast(GUILD_UI_INVITE_ADDED, invite);
    return true;
}

unsigned GuildCliFindInvite(const uint8_t key[16], unsigned kind) {
    for (const GuildInvitation* invite : ListsCtx()->invites.slots)
        if (invite && invite->kind == kind && SameKey(invite->key, key))
            return invite->slot;
    return 0;
}

void GuildCliDropInvite(unsigned slot) {
    GuildInviteList& list = ListsCtx()->invites;
    if (!slot || slot >= list.slots.Count() || !list.slots.Ptr()[slot])
        return;
    // The kind is read from the invitation, so the count has to drop before InviteFree deletes it.
    --list.kindCounts[list.slots.Ptr()[slot]->kind];
    InviteFree(list, slot);
    BroadcastWord(GUILD_UI_INVITE_DROPPED, slot);
}

void GuildCliDropInviteKind(unsigned kind, bool announce) {
    GuildInviteList& list = ListsCtx()->invites;
    if (kind >= GUILD_INVITE_KINDS)
        return;
    // Slots are emptied in place and the array never shrinks, so going upward skips nothing while
    // entries are dropped.
    for (unsigned slot = 1; slot < list.slots.Count(); ++slot) {
        const GuildInvitation* invite = list.slots.Ptr()[slot];
        if (!invite || invite->kind != kind)
            continue;
        if (announce)
            GuildCliDropInvite(slot);
        else
            InviteFree(list, slot);
    }
    // Needed for the silent path, where InviteFree leaves the count alone; on the announced path
    // it has already been counted down to 0.
    list.kindCounts[kind] = 0;
}

void GuildCliAddHistoryEvent(unsigned value, const wchar_t* text) {
    GuildClientContext* c = ListsCtx();
    GuildEvent* event = new GuildEvent();
    event->value = value;
    event->sequence = c->history.Count();
    ListsCopyCut(event->text, text);
    c->history.Add(event);
    ListsBroadcast(GUILD_UI_HISTORY_EVENT, event);
}

bool GuildCliAllianceAdd(unsigned guildIndex, const uint8_t key[16], unsigned kind, unsigned value) {
    GuildClientContext* c = ListsCtx();
    // Looked up before the old record is touched, so a refused message leaves the alliance as it
    // was.
    Guild* guild = GuildByIndex(c, guildIndex);
    if (!guild) {
        LogMsg(LOG_SEVERITY_WARNING, "Guild: %u Rank: %u", guildIndex, kind);
        return false;
    }
    GuildAlliance& a = c->alliance;
    // A key has at most one list record. A changed kind is therefore a removal followed by an
    // addition, which also moves the record to the right end of the list.
    const int old = AllianceFind(a, key);
    if (old >= 0)
        AllianceRemoveAt(a, (unsigned)old);
    GuildAllianceRecord* record = new GuildAllianceRecord();
    record->guildIndex = guildIndex;
    record->value = value;
    record->kind = kind;
    memcpy(record->key, key, sizeof(record->key));
    if (kind == GUILD_ALLIANCE_LEAD) {
        // The leading record takes the head's place in the interface, so the head is withdrawn
        // there. The head object itself stays and is announced again when the leading record goes.
        if (a.head)
            BroadcastWord(GUILD_UI_ALLIANCE_REMOVED, a.head->guildIndex);
        AllianceLinkFront(a, record);
    } else {
        a.list.Add(record);
    }
    ListsBroadcast(GUILD_UI_ALLIANCE_ADDED, record);
    guild->flags |= GUILD_FLAG_ALLIED;
    return true;
}

void GuildCliAllianceRemove(const uint8_t key[16]) {
    GuildClientContext* c = ListsCtx();
    if (Guild* guild = GuildByKey(c, key))
        guild->flags &= ~GUILD_FLAG_ALLIED;
    GuildAlliance& a = c->alliance;
    const int index = AllianceFind(a, key);
    const GuildAllianceRecord* found = index >= 0 ? a.list.Ptr()[index]
                                       : a.head && SameKey(a.head->key, key) ? a.head
                                                                             : nullptr;
    if (!found)
        return;
    // When the removed guild is the own one, the whole list goes, not just one record. The head
    // survives and is announced after the emptied message, so the interface shows the own guild
    // alone.
    if (found->guildIndex == c->ownGuildIndex) {
        AllianceFreeList(a);
        ListsBroadcast(GUILD_UI_ALLIANCE_EMPTIED, nullptr);
        if (a.head)
            ListsBroadcast(GUILD_UI_ALLIANCE_ADDED, a.head);
    } else if (index >= 0) {
        AllianceRemoveAt(a, (unsigned)index);
    }
}

void GuildCliAddLocation(const GuildLocationRecord& record) {
    GuildLocationList& list = ListsCtx()->locations;
    // The old batch is cleared by the first record of the next one and not at its own end, so
    // finished records stay readable in between.
    if (list.batchComplete) {
        list.records.SetCount(0);
        memset(list.sideCounts, 0, sizeof(list.sideCounts));
        list.batchComplete = 0;
    }
    GuildLocationRecord stored = record;
    ListsCopyCut(stored.guildName, record.guildName);
    ListsCopyCut(stored.guildTag, record.guildTag);
    list.records.Add(stored);
    // Records with another side value are stored and can be found, but enter neither count.
    if (record.side < GUILD_LOCATION_SIDES)
        ++list.sideCounts[record.side];
}

void GuildCliEndLocations(unsigned batchKey, unsigned batchValue) {
    GuildLocationList& list = ListsCtx()->locations;
    list.batchKey = batchKey;
    list.batchValue = batchValue;
    list.batchComplete = 1;
    // Sorted before the broadcast so that receivers can already call GuildCliFindLocation.
    // std::sort does not keep the arrival order of records with equal keys.
    std::sort(list.records.begin(), list.records.end(),
              [](const GuildLocationRecord& a, const GuildLocationRecord& b) { return a.locationKey < b.locationKey; });
    ListsBroadcast(GUILD_UI_LOCATIONS, nullptr);
}
