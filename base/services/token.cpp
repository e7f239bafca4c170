// Token tables: open addressing by the hash of the tokens' common length,
// and a second table by id.
#include "base/services/token.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"

// Maps keywords to ids and back with two open-addressed tables of equal size, both filled by one
// TokenTableBuild call. Text lookups hash just the first m_hashLength characters, so a token can
// be recognised at the start of longer text before its end is known. Matching and finding share
// Lookup and differ in how much text they compare. Until a build succeeds the slot pointers stay
// null and lookups find nothing.
CTokenTable::CTokenTable() : m_hashLength(0), m_mask(0), m_slots(nullptr), m_idSlots(nullptr) {}

CTokenTable::~CTokenTable() {
    if (m_slots)
        FREE(m_slots);
    if (m_idSlots)
        FREE(m_idSlots);
}

void TokenTableBuild(CTokenTable* table, unsigned count, const TokenTableRow* rows) {
    ASSERT(table);
    ASSERT(count);
    ASSERT(rows);
    if (!table || !count || !rows)
        return;
    ASSERT(!table->m_slots);
    if (table->m_slots)
        return;

    // A null token counts as length 0, which makes the whole build stop below.
    unsigned hashLength = 0xFFFFFFFFu;
    for (unsigned i = 0; i < count; ++i) {
        unsigned length = rows[i].token ? StrLen(rows[i].token) : 0;
        if (length < hashLength)
            hashLength = length;
    }
    table->m_hashLength = hashLength;
    ASSERT_MSG(table->m_hashLength, "m_hashLength");
    if (!table->m_hashLength || count > 0x40000000u)
        return;

    unsigned size = 2;
    // At least half the slots stay empty, so each probe loop reaches an empty slot and ends: 5
    // rows give 16 slots. The count limit above keeps size from shifting out to 0.
    while (size < 2 * count)
        size <<= 1;
    auto* slots = (CTokenTable::Slot*)ALLOC(size * sizeof(CTokenTable::Slot), MEM_FLAG_ZERO);
    auto* idSlots = (CTokenTable::IdSlot*)ALLOC(size * sizeof(CTokenTable::IdSlot), MEM_FLAG_ZERO);
    if (!slots || !idSlots) {
        if (slots)
            FREE(slots);
        if (idSlots)
            FREE(idSlots);
        return;
    }
    unsigned mask = size - 1;
    for (unsigned i = 0; i < count; ++i) {
        const wchar_t* token = rows[i].token;
        unsigned hash = StrHashI(token, hashLength);
        unsigned at = hash & mask;
        // Rows go in by order, so on a shared hash the earlier row is met first.
        while (slots[at].token)
            at = (at + 1) & mask;
        slots[at].token = token;
        slots[at].id = rows[i].id;
        slots[at].hash = hash;
        slots[at].length = StrLen(token);

        // A negative id works too: -1 with mask 15 starts at slot 15.
        at = (unsigned)rows[i].id & mask;
        while (idSlots[at].token)
            at = (at + 1) & mask;
        idSlots[at].token = token;
        idSlots[at].id = rows[i].id;
    }
    // Stored only when both tables are complete, so a failed allocation leaves the table unbuilt.
    table->m_slots = slots;
    table->m_idSlots = idSlots;
    table->m_mask = mask;
}

namespace {

// The first slot in the probe sequence of text that accepts it.
const CTokenTable::Slot* Lookup(const CTokenTable* table, const wchar_t* text, bool whole) {
    if (!table->m_slots)
        return nullptr;
    // A text shorter than every token matches none.
    for (unsigned i = 0; i < table->m_hashLength; ++i)
        if (!text[i])
            return nullptr;
    unsigned hash = StrHashI(text, table->m_hashLength);
    for (unsigned at = hash & table->m_mask; table->m_slots[at].token; at = (at + 1) & table->m_mask) {
        const CTokenTable::Slot& slot = table->m_slots[at];
        if (slot.hash != hash)
            continue;
        // With "in" before "int", matching "int x" takes "in" and leaves "t x", while a whole
        // comparison passes over "in" and finds "int".
        if (whole ? !StrCmpI(text, slot.token) : !StrCmpI(text, slot.token, slot.length))
            return &slot;
    }
    return nullptr;
}

}  // namespace

bool TokenTableMatch(const CTokenTable* table, const wchar_t** cursor, int* id) {
    ASSERT(table);
    ASSERT(cursor && *cursor);
    ASSERT(id);
    if (id)
        *id = -1;
    if (!table || !cursor || !*cursor || !id)
        return false;
    const CTokenTable::Slot* slot = Lookup(table, *cursor, false);
    if (!slot)
        return false;
    *id = slot->id;
    *cursor += slot->length;
    return true;
}

bool TokenTableFind(const CTokenTable* table, const wchar_t* text, int* id) {
    ASSERT(table);
    ASSERT(text);
    ASSERT(id);
    if (id)
        *id = -1;
    if (!table || !text || !id)
        return false;
    const CTokenTable::Slot* slot = Lookup(table, text, true);
    if (!slot)
        return false;
    *id = slot->id;
    return true;
}

const wchar_t* TokenTableGetToken(const CTokenTable* table, int id) {
    ASSERT(table);
    if (!table || !table->m_idSlots)
        return nullptr;
    // For a repeated id the earliest row's token is returned.
    for (unsigned at = (unsigned)id & table->m_mask; table->m_idSlots[at].token;
         at = (at + 1) & table->m_mask)
        if (table->m_idSlots[at].id == id)
            return table->m_idSlots[at].token;
    return nullptr;
}
