// Party search: the server's postings by entry id, the own entry, and the
// open requests between the own entry and others as two bit sets.  The
// requests go out only in the states the server accepts them in: posting
// and listing as the party's leader, joining and inviting a known entry,
// changing the type with an own entry.
#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/party/cli/partycli.h"

namespace {

PartySearchContext& PartySearchSearch() {
    return PartyCliGetContext()->search;
}

bool IsLeader() {
    return (PartyCliGetContext()->client.flags & PARTY_FLAG_LEADER) != 0;
}

// A word past the end of the array counts as zero, so an id the set has never grown to reads as
// "no request". For id 37 the word is 1 and the bit is 5; with only one word stored the answer is
// false.
bool TestBit(const TArray<uint32_t>& bits, unsigned n) {
    const unsigned word = n / 32;
    return word < bits.Count() && (bits.Ptr()[word] >> (n % 32)) & 1;
}

// The length is counted in 32-bit words, and the first word must be the message id, which the
// warning prints. Without a game connection the message is dropped, not queued, and the caller is
// not told.
void SendWords(const uint32_t* record, unsigned words) {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: game message %u not sent: no game connection", record[0]);
        return;
    }
    MsgConnSendPacked(conn, words * 4, record);
}

}  // namespace

// The list owns its entries, so every pointer handed out by PartyCliGetSearchEntry or
// PartyCliSearchEnum is dead after this.
void PartyCliSearchClear(PartySearchContext* search) {
    for (PartySearchEntry*& entry : search->entries) {
        delete entry;
        entry = nullptr;
    }
    search->entries.Clear();
    search->askedByOwn.Clear();
    search->askedOfOwn.Clear();
}

// Null means either an id past the end or an empty slot in between; the send functions below use
// it as their test for a known entry.
const PartySearchEntry* PartyCliGetSearchEntry(unsigned entryId) {
    const PartySearchContext& s = PartySearchSearch();
    return entryId < s.entries.Count() ? s.entries.Ptr()[entryId] : nullptr;
}

// Start with a cursor of 0 and pass it back unchanged. Empty slots are skipped: with slots {null,
// A, null, B} the calls return A (cursor 2), B (cursor 4), then null. After a hit the entry's id
// is the cursor minus 1.
const PartySearchEntry* PartyCliSearchEnum(unsigned* cursor) {
    PartySearchContext& s = PartySearchSearch();
    for (unsigned i = *cursor; i < s.entries.Count(); ++i) {
        if (s.entries.Ptr()[i]) {
            *cursor = i + 1;
            return s.entries.Ptr()[i];
        }
    }
    *cursor = s.entries.Count();
    return nullptr;
}

uint32_t PartyCliGetOwnSearchEntryId() {
    return PartySearchSearch().ownEntryId;
}

// Reads the requests made of the own entry; PartyCliSearchTest2 reads the opposite direction.
unsigned PartyCliSearchTest(unsigned entryId) {
    return TestBit(PartySearchSearch().askedOfOwn, entryId) ? 1 : 0;
}

unsigned PartyCliSearchTest2(unsigned entryId) {
    return TestBit(PartySearchSearch().askedByOwn, entryId) ? 1 : 0;
}

void PartyCliSearchPost(unsigned type, const wchar_t* description, unsigned entryId) {
    if (!IsLeader())
        return;
    struct {
        uint32_t id;
        uint32_t type;
        wchar_t description[PARTY_SEARCH_TEXT_CHARS];
        uint32_t entryId;
    } record = {};
    // The record is sent as raw words, so its layout is the message layout: three 4-byte fields
    // leave 64 bytes for the text, 19 words in all.
    static_assert(sizeof(record) == 76, "unpacked message 178");
    record.id = 178;
    record.type = type;
    // The record starts zeroed and the copy leaves out the last character, so the text stays
    // terminated however long the description is. A null description is sent as an empty text.
    if (description)
        wcsncpy(record.description, description, PARTY_SEARCH_TEXT_CHARS - 1);
    // An id without a known entry goes out as 0.
    record.entryId = PartyCliGetSearchEntry(entryId) ? entryId : 0;
    SendWords(reinterpret_cast<const uint32_t*>(&record), sizeof(record) / 4);
}

void PartyCliSearchRequest() {
    if (!IsLeader())
        return;
    const uint32_t record[1] = {179};
    SendWords(record, 1);
}

void PartyCliSearchJoin(unsigned entryId) {
    if (!PartyCliGetSearchEntry(entryId))
        return;
    const uint32_t record[2] = {180, entryId};
    SendWords(record, 2);
}

void PartyCliSearchInvite(unsigned entryId) {
    if (!PartyCliGetSearchEntry(entryId))
        return;
    const uint32_t record[2] = {181, entryId};
    SendWords(record, 2);
}

void PartyCliSearchSetType(unsigned value) {
    // An own entry id of 0 stands for having no entry.
    if (!PartySearchSearch().ownEntryId)
        return;
    const uint32_t record[2] = {182, value};
    SendWords(record, 2);
}
