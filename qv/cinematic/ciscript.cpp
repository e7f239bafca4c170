// Parsed cinematic scripts: statements, sequences, tokens, bindings, pool.
#include "qv/cinematic/ciscript.h"

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrain.h"
#include "engine/sound/sound.h"

namespace {

// The terrain's height at (x, y); 0, logged, when there is no map or the
// point lies off its terrain (the point comes from the server).
float CineGroundHeight(float x, float y) {
    Map* map = MapGetCurrent();
    // A radius of 0 makes this a query at the point itself.
    const MathCircle circle = {x, y, 0.0f};
    float altitude = 0.0f;
    if (map && map->terrain && TerrainQueryAltitude(map->terrain, &circle, &altitude, nullptr))
        return altitude;
    LogMsg(LOG_SEVERITY_WARNING, "Cinematic position (%g, %g) is not on the terrain", x, y);
    return 0.0f;
}

}  // namespace

CineScript::CineScript(unsigned count, const void* data) {
    TArray<CineStatement> parsed;
    CineParseScript((const uint8_t*)data, count, &parsed, &m_pool);
    for (unsigned i = 0; i < parsed.Count(); ++i) {
        const CineStatement& st = parsed[i];
        const unsigned code = st.words[0].u;
        if (code == CINE_CODE_POSITION || code == CINE_CODE_POSITION_GROUND) {
            CineToken token = {st.words[4].u, st.words[5].f, st.words[6].f, st.words[7].f};
            // Code 9 overwrites the height read from word 7, so that word has no effect for ground
            // positions.
            if (code == CINE_CODE_POSITION_GROUND)
                token.z = CineGroundHeight(token.x, token.y);
            // A later position statement with the same token replaces the earlier one.
            m_tokens[token.token] = token;
            continue;
        }
        const unsigned sequence = st.words[2].u;
        // Sequence numbers may skip ahead. With 2 entries present, number 5 grows the array by 4
        // and zeroes entries 2 to 5, so numbers that never occur read as empty runs.
        if (sequence >= m_sequences.Count()) {
            const unsigned old = m_sequences.Count();
            CineSequence* added = m_sequences.Grow(sequence + 1 - old);
            // The statement is dropped when its sequence has no entry, because BuildSequences
            // indexes m_sequences by statement number without a check.
            if (!added)
                continue;
            for (unsigned k = 0; k < sequence + 1 - old; ++k)
                added[k] = {0, 0};
        }
        m_statements.Add(st);
    }
    BuildSequences();
    SoundRegisterCallback(CineScriptSoundCallback, CINE_SOUND_CALLBACK_KEY, 0);
    SoundSetVar(CINE_SOUND_VAR, 1);
}

// Each sequence is one run of statements; a number that occurs in two runs
// describes the last.
void CineScript::BuildSequences() {
    // With no sequences, the final line would index entry 0 of an empty array.
    if (!m_sequences.Count())
        return;
    unsigned current = 0;
    for (unsigned i = 0; i < m_statements.Count(); ++i) {
        const unsigned sequence = m_statements[i].words[2].u;
        if (sequence == current)
            continue;
        // Closes the run that ends before i. For sequence numbers 1, 1, 2, entry 0 gets count 0,
        // entry 1 gets first 0 and count 2, and the line after the loop gives entry 2 first 2 and
        // count 1.
        m_sequences[current].count = i - m_sequences[current].first;
        m_sequences[sequence].first = i;
        current = sequence;
    }
    m_sequences[current].count = m_statements.Count() - m_sequences[current].first;
}

const CineStatement* CineScript::GetStatement(unsigned index) const {
    return index < m_statements.Count() ? &m_statements[index] : nullptr;
}

const CineSequence* CineScript::GetSequence(unsigned sequence) const {
    return sequence < m_sequences.Count() ? &m_sequences[sequence] : nullptr;
}

const CineToken* CineScript::FindToken(uint32_t token) const {
    auto it = m_tokens.find(token);
    return it == m_tokens.end() ? nullptr : &it->second;
}

void CineScript::Bind(uint32_t token, uint32_t agentId, const wchar_t* name) {
    if (!name)
        name = L"";
    const unsigned length = StrLen(name);
    // Taken before the pool grows, so it is where the new name will start. Text of an earlier
    // binding stays in the pool.
    const uint32_t offset = m_pool.Count();
    wchar_t* dest = m_pool.Grow(length + 1);
    // On failure an earlier binding of the token stays as it was.
    if (!dest)
        return;
    for (unsigned i = 0; i <= length; ++i)
        dest[i] = name[i];
    m_bindings[token] = {token, agentId, offset};
    // Counts completed binds, so replacing a token's binding raises it too.
    ++m_bindingCount;
}

const CineBinding* CineScript::FindBinding(uint32_t token) const {
    auto it = m_bindings.find(token);
    return it == m_bindings.end() ? nullptr : &it->second;
}

const wchar_t* CineScript::GetPoolText(uint32_t offset) const {
    return offset < m_pool.Count() ? &m_pool[offset] : nullptr;
}
