// Token tables: small read-only tables that map keywords to ids for the
// program's text parsers, built once from rows {token, id}.
//
// Tokens are hashed over the length of the shortest token (StrHashI) and
// compared without regard to ASCII case.  Among tokens that share their
// hashed characters the earliest row wins, even when a longer token would
// also match.
#pragma once

struct TokenTableRow {
    const wchar_t* token;       // kept by pointer: must outlive the table
    int id;
};

class CTokenTable {
public:
    CTokenTable();
    ~CTokenTable();
    CTokenTable(const CTokenTable&) = delete;
    CTokenTable& operator=(const CTokenTable&) = delete;

    struct Slot {
        const wchar_t* token;   // null: empty slot
        int id;
        unsigned hash;
        unsigned length;
    };
    struct IdSlot {
        const wchar_t* token;   // null: empty slot
        int id;
    };

    unsigned m_hashLength;      // length of the shortest token
    unsigned m_mask;            // slot count - 1 (0: not built)
    Slot* m_slots;
    IdSlot* m_idSlots;
};

// Builds the table from count rows (at least one, no empty token).
void TokenTableBuild(CTokenTable* table, unsigned count, const TokenTableRow* rows);
// True with the id when the text at *cursor begins with a token, moving
// *cursor past it; false with id -1.
bool TokenTableMatch(const CTokenTable* table, const wchar_t** cursor, int* id);
// True with the id when the whole text equals a token; false with id -1.
bool TokenTableFind(const CTokenTable* table, const wchar_t* text, int* id);
// The token of an id, or null.
const wchar_t* TokenTableGetToken(const CTokenTable* table, int id);
