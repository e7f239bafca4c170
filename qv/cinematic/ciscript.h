// The parsed data of a cinematic script: its statements grouped by sequence,
// its position tokens, the character bindings the server adds while it runs
// and the string pool its string operands point into.
//
// A script is parsed once, when it is built (cicommand.h gives the statement
// layout).  Position statements (codes 8 and 9) become position tokens
// instead of statements; code 9 takes its height from the terrain of the
// current map.  Every other statement is kept in script order, and each
// sequence number names one contiguous run of them.
#pragma once
#include <stdint.h>

#include <unordered_map>

#include "base/rtl/array.h"
#include "qv/cinematic/cicommand.h"

enum : unsigned {
    CINE_CODE_POSITION = 8,        // a position token with its own height
    CINE_CODE_POSITION_GROUND = 9, // a position token on the terrain
};

struct CineSequence {
    uint32_t first;     // index of its first statement
    uint32_t count;
};

struct CineToken {
    uint32_t token;
    float x, y, z;
};

struct CineBinding {
    uint32_t token;
    uint32_t agentId;
    uint32_t nameOffset;  // in the string pool
};

class CineScript {
public:
    // Parses count bytes; a script without bytes or with a cut statement
    // logs "Invalid cinematic script received" and keeps what came before.
    CineScript(unsigned count, const void* data);

    unsigned GetStatementCount() const { return m_statements.Count(); }
    const CineStatement* GetStatement(unsigned index) const;
    unsigned GetSequenceCount() const { return m_sequences.Count(); }
    // Null for a sequence number out of range.
    const CineSequence* GetSequence(unsigned sequence) const;
    const CineToken* FindToken(uint32_t token) const;

    // Binds a character token to an agent and its name (appended to the
    // pool); a binding of the same token is replaced.
    void Bind(uint32_t token, uint32_t agentId, const wchar_t* name);
    const CineBinding* FindBinding(uint32_t token) const;
    unsigned GetBindingCount() const { return m_bindingCount; }

    // The pool text at a character offset; null for an offset that does not
    // start inside the pool.
    const wchar_t* GetPoolText(uint32_t offset) const;
    unsigned GetPoolCount() const { return m_pool.Count(); }

private:
    void BuildSequences();

    TArray<CineSequence> m_sequences;
    TArray<CineStatement> m_statements;
    TArray<wchar_t> m_pool;
    std::unordered_map<uint32_t, CineToken> m_tokens;
    std::unordered_map<uint32_t, CineBinding> m_bindings;
    unsigned m_bindingCount = 0;
};
