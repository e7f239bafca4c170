// Agent pools and player statistics.
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charclion.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliint.h"
#include "qv/comm/commcli.h"

namespace {

bool PoolKeep(const AgentPools* pools) {
    return !(pools->statusFlags & CHAR_STATUS_DEAD);
}

// Pool maxima are at least 1 (a pool of no range would divide by it), so a
// maximum of 0 from the server is refused.
bool PoolMaximumAccepted(unsigned type, uint32_t value) {
    if (value)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "AgentPoolsApplyValue(type %u): maximum 0 refused", type);
    return false;
}

}  // namespace

AgentPools* AgentPoolsGet(uint32_t agent, bool) {
    // New elements are initialised whole, so zero-filling them first
    // changes nothing.
    return CharCliAgentPoolsGrow(CharCliGetContext(), agent, "AgentPoolsGet");
}

void AgentPoolsApplyValue(AgentPools* pools, unsigned type, uint32_t value) {
    if (!pools)
        return;
    const uint32_t t = AgentGetTime();
    switch (type) {
        case 32:
            CharPoolSetFraction(&pools->pools[2], t, 1.0f);
            CharPoolSetRate(&pools->pools[2], t, 0);
            break;
        case 41:
            if (PoolMaximumAccepted(type, value)) {
                CharPoolSetMax(&pools->pools[0], t, value, PoolKeep(pools));
                CharPoolSetMax(&pools->pools[1], t, value, PoolKeep(pools));
            }
            break;
        case 42:
            if (PoolMaximumAccepted(type, value))
                CharPoolSetMax(&pools->pools[2], t, value, PoolKeep(pools));
            break;
        default: break;
    }
}

void AgentPoolsApplyFloat(AgentPools* pools, unsigned type, float x) {
    if (!pools)
        return;
    switch (type) {
        case 16: case 33: case 34: case 43: case 44: case 52: case 55: case 62: break;
        default: return;
    }
    if (!isfinite(x)) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentPoolsApplyFloat(type %u): value not finite, refused", type);
        return;
    }
    if ((type == 33 || type == 34) && x > 1.0f) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentPoolsApplyFloat(type %u): fraction %f above 1, refused", type, (double)x);
        return;
    }
    const uint32_t t = AgentGetTime();
    CharPool* pool0 = &pools->pools[0];
    CharPool* pool1 = &pools->pools[1];
    CharPool* pool2 = &pools->pools[2];
    switch (type) {
        case 16:
        case 55: CharPoolSetDelta(pool2, t, CharPoolGetValue(pool2, t), x * pool2->maximum, true); break;
        case 33: CharPoolSetFraction(pool0, t, x); break;
        case 34: CharPoolSetFraction(pool2, t, x); break;
        case 43: CharPoolSetRate(pool0, t, x * pool0->maximum); break;
        case 44: CharPoolSetRate(pool2, t, x * pool2->maximum); break;
        case 52:
        case 62: {
            const float a = CharPoolGetValue(pool0, t), b = CharPoolGetValue(pool1, t);
            CharPoolSetDelta(pool0, t, a < b ? a : b, x * pool0->maximum, true);
            break;
        }
        default: break;
    }
}

void AgentPoolsSetFractions(AgentPools* pools, float valueFraction, float rateFraction) {
    if (!pools)
        return;
    if (!isfinite(valueFraction) || !isfinite(rateFraction)) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentPoolsSetFractions: fraction not finite, refused");
        return;
    }
    const uint32_t t = AgentGetTime();
    CharPool* pool = &pools->pools[1];
    CharPoolSetValue(pool, t, valueFraction * pool->maximum);
    CharPoolSetRate(pool, t, rateFraction * pool->maximum);
}

void AgentPoolsSetStatus(AgentPools* pools, uint32_t flags) {
    if (!pools)
        return;
    pools->statusFlags = flags;
    if (!(flags & CHAR_STATUS_DEAD))
        return;
    const uint32_t t = AgentGetTime();
    for (unsigned index : {2u, 0u, 1u}) {
        CharPoolSetFraction(&pools->pools[index], t, 0);
        CharPoolSetRate(&pools->pools[index], t, 0);
    }
}

// ---- statistics ------------------------------------------------------------

void CharCliStatsSet(const uint32_t values[CHAR_STATS]) {
    CharClientContext* context = CharCliGetContext();
    for (unsigned i = 0; i < CHAR_STATS; ++i) {
        const uint32_t published = context->stat[i].statPublished;
        context->stat[i].statValue = values[i];
        context->stat[i].statPublished = values[i];
        if (published && published != values[i])
            FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, i, 0);
    }
}

void CharCliStatIncrement(unsigned stat, int32_t amount) {
    if (stat >= CHAR_STATS) {
        // The index comes from the server.
        LogMsg(LOG_SEVERITY_WARNING, "CharCliStatIncrement(stat %u, %d): no such stat, refused", stat, amount);
        return;
    }
    CharClientContext* context = CharCliGetContext();
    context->stat[stat].statValue = (uint32_t)((int32_t)context->stat[stat].statValue + amount);
    if (context->playerControlledChar && amount >= 0) {
        const uint32_t agent = context->playerControlledChar->m_agent;
        switch (stat) {
            case 0: AgentViewCharQueueEffect4(agent, (unsigned)amount); break;
            case 1: AgentViewCharQueueEffect5(agent, 0, (unsigned)amount); break;
            case 3: AgentViewCharQueueEffect5(agent, 1, (unsigned)amount); break;
            case 5: AgentViewCharQueueEffect5(agent, 3, (unsigned)amount); break;
            case 11: AgentViewCharQueueEffect5(agent, 2, (unsigned)amount); break;
            default: break;
        }
    }
    if (!context->pendingStat) {
        context->pendingStat = 1;
        AgentViewRunAfterActions(CharCliStatPublishCallback);
    }
}

void CharCliStatPublishCallback() {
    CharClientContext* context = CharCliGetContext();
    if (!context)
        return;
    --context->pendingStat;
    if (context->pendingStat) {
        AssertFail("!context->pendingStat", __FILE__, __LINE__);
        context->pendingStat = 0;
    }
    unsigned changed[CHAR_STATS];
    unsigned count = 0;
    for (unsigned i = 0; i < CHAR_STATS; ++i) {
        CharStat& entry = context->stat[i];
        if (entry.statValue != entry.statPublished) {
            entry.statPublished = entry.statValue;
            changed[count++] = i;
        }
    }
    for (unsigned n = 0; n < count; ++n) {
        const unsigned stat = changed[n];
        FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, stat, 0);
        if (stat == CHAR_STAT_CHAT_STAT) {
            const int32_t value = (int32_t)context->stat[stat].statValue;
            const unsigned tier = value < 11 ? 5 : value < 16 ? 10 : 15;
            CommCliPostCodedText(COMM_TYPE_SYSTEM,
                                 TextEncodeIdArgs(CHAR_STAT_CHAT_TEXT, (unsigned)TEXT_PARAM_NUM1, (unsigned)value,
                                                  (unsigned)TEXT_PARAM_NUM1 + 1, tier, 0u));
        }
    }
}

// ---- handlers ----------------------------------------------------------------

void CharCliOnStats(const uint32_t* values) {
    CharCliStatsSet(values);
}

void CharCliOnStatDelta(uint32_t value, uint32_t value2) {
    CharCliStatIncrement(value, (int32_t)value2);
}
