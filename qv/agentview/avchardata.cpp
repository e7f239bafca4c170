// Character data records and their table.
#include "qv/agentview/avchardata.h"

#include <new>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"

namespace {

TArray<IAgentView::CCharData*> s_charData;

void StatDefaults(IAgentView::CCharData::Stat* stat) {
    stat->valueRate = stat->shownRate = 0.0f;
    stat->value = stat->shown = 1.0f;
    stat->maximum = 0;
}

}  // namespace

void CharDataReset(IAgentView::CCharData* data) {
    data->guild = 0;
    data->professions[0] = data->professions[1] = 0;
    data->level = 255;
    data->teamColor = 0;
    for (auto& stat : data->stats)
        StatDefaults(&stat);
    data->status = 0;
}

IAgentView::CCharData* CharDataGet(unsigned agentId) {
    if (!agentId || agentId >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharDataGet(agent %u): no agent id below the limit", agentId);
        return nullptr;
    }
    if (agentId >= s_charData.Count() && !s_charData.GrowZero(agentId + 1 - s_charData.Count()))
        return nullptr;
    IAgentView::CCharData*& slot = s_charData.Ptr()[agentId];
    if (!slot) {
        slot = new (std::nothrow) IAgentView::CCharData;
        if (!slot)
            return nullptr;
        slot->poseVariant = 0;
        CharDataReset(slot);
    }
    return slot;
}

const IAgentView::CCharData* CharDataFind(unsigned agentId) {
    return agentId < s_charData.Count() ? s_charData.Ptr()[agentId] : nullptr;
}

void CharDataClearAll() {
    for (unsigned i = 0; i < s_charData.Count(); ++i)
        delete s_charData.Ptr()[i];
    s_charData.Clear();
}

float StatClampAdd(float c, float d, float* change) {
    float r = c + d;
    if (r > 1.0f)
        r = 1.0f;
    float floor = c > 0.0f ? 0.0f : c;
    if (r < floor)
        r = floor;
    if (change)
        *change = r - c;
    return r;
}

void StatAdvance(IAgentView::CCharData::Stat* stat, float elapsed) {
    if (stat->shownRate != 0.0f)
        stat->shown = StatClampAdd(stat->shown, stat->shownRate * elapsed, nullptr);
    if (stat->valueRate != 0.0f)
        stat->value = StatClampAdd(stat->value, stat->valueRate * elapsed, nullptr);
}

void CharDataAdvanceAll(float elapsed) {
    for (unsigned id = 1; id < s_charData.Count(); ++id) {
        if (IAgentView::CCharData* data = s_charData.Ptr()[id]) {
            for (auto& stat : data->stats)
                StatAdvance(&stat, elapsed);
        }
    }
}

unsigned CharDataGetLevel(unsigned agentId) {
    const IAgentView::CCharData* data = CharDataFind(agentId);
    return data ? data->level : 255;
}

unsigned CharDataGetProfession(unsigned agentId, unsigned which) {
    const IAgentView::CCharData* data = CharDataFind(agentId);
    return data && which < 2 ? data->professions[which] : 0;
}

bool CharDataHasLevel(unsigned agentId) {
    const IAgentView::CCharData* data = CharDataFind(agentId);
    return data && data->level != 255;
}

uint32_t CharDataGetStatus(unsigned agentId) {
    const IAgentView::CCharData* data = CharDataFind(agentId);
    return data ? data->status : 0;
}

void CharDataStatRecord(const IAgentView::CCharData::Stat& stat, uint32_t status, AvStatRecord* out) {
    out->maximum = stat.maximum;
    out->flags = status;
    if (status & CHAR_STATUS_DEAD) {
        out->fraction = 0.0f;
        out->rate = 0.0f;
        out->value = 1.0f;
        return;
    }
    float f = stat.value < stat.shown ? stat.value : stat.shown;
    out->fraction = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    out->rate = stat.shownRate;
    out->value = stat.value < 0.0f ? 0.0f : stat.value;
}

void CharDataGetStat(unsigned agentId, unsigned stat, AvStatRecord* out) {
    const IAgentView::CCharData* data = CharDataFind(agentId);
    if (!data || stat >= AV_CHAR_STATS) {
        *out = AvStatRecord{1.0f, 0, 0.0f, 0.0f, 0};
        return;
    }
    CharDataStatRecord(data->stats[stat], data->status, out);
}
