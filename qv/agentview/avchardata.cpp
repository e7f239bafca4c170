// Character data records and their table.
#include "qv/agentview/avchardata.h"

#include <math.h>
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdyn.h"
#include "qv/agentview/avselect.h"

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

float StatAddShown(IAgentView::CCharData::Stat* stat, float x) {
    float change = 0.0f;
    float base = stat->value < stat->shown ? stat->value : stat->shown;
    stat->shown = StatClampAdd(base, x, &change);
    return change;
}

void StatSetMaximum(IAgentView::CCharData::Stat* stat, uint32_t maximum) {
    if (!maximum) {
        StatDefaults(stat);
        return;
    }
    uint32_t old = stat->maximum;
    if (old) {
        const double b = old, m = maximum;
        // The missing points stay missing: a raise adds points, a cut
        // removes them, and the fraction follows.
        auto keep = [b, m](float* fraction, float* rate) {
            double a = (double)*fraction * b;
            double g = m - b;
            if (g > 0.0 && g > m - a)
                g = m - a;
            *fraction = (float)((a + g) / m);
            *rate = (float)((double)*rate * b / m);
        };
        keep(&stat->shown, &stat->shownRate);
        keep(&stat->value, &stat->valueRate);
    }
    stat->maximum = maximum;
}

// ---- table setters ----

namespace {

IAgentView::CCharData::Stat* CharDataStatOf(unsigned agentId, unsigned stat, const char* what) {
    if (stat >= AV_CHAR_STATS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u, stat %u): no such stat", what, agentId, stat);
        return nullptr;
    }
    IAgentView::CCharData* data = CharDataGet(agentId);
    return data ? &data->stats[stat] : nullptr;
}

void CharDataZeroShown(IAgentView::CCharData* data) {
    for (auto& stat : data->stats)
        stat.shown = stat.shownRate = 0.0f;
}

void CharDataBroadcastProfessions(unsigned agentId, unsigned primary, unsigned secondary) {
    AvCharProfessionsMessage message = {agentId, primary, secondary};
    FrameBroadcastMessage(AV_UI_CHAR_PROFESSIONS, (uintptr_t)&message, 0);
}

void CharDataBroadcastLevel(unsigned agentId, unsigned level) {
    AvCharLevelMessage message = {agentId, level};
    FrameBroadcastMessage(AV_UI_CHAR_LEVEL, (uintptr_t)&message, 0);
}

void CharDataBroadcastStatus(unsigned agentId, uint32_t status, uint32_t changed) {
    AvCharStatusMessage message = {agentId, status & CHAR_STATUS_UI_BITS, changed & CHAR_STATUS_UI_BITS};
    FrameBroadcastMessage(AV_UI_CHAR_STATUS, (uintptr_t)&message, 0);
}

}  // namespace

void CharDataSetGuild(unsigned agentId, unsigned guild) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        data->guild = (uint16_t)guild;
}

void CharDataSetProfessions(unsigned agentId, unsigned primary, unsigned secondary) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    data->professions[0] = (uint8_t)primary;
    data->professions[1] = (uint8_t)secondary;
    CharDataBroadcastProfessions(agentId, data->professions[0], data->professions[1]);
}

void CharDataSetLevel(unsigned agentId, unsigned level) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    data->level = (uint8_t)level;
    CharDataBroadcastLevel(agentId, data->level);
}

void CharDataSetTeamColor(unsigned agentId, unsigned teamColor) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    data->teamColor = (uint8_t)teamColor;
    AvSelectRefreshAgent(agentId);
}

void CharDataSetPoseVariant(unsigned agentId, unsigned variant) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        data->poseVariant = (uint8_t)variant;
}

void CharDataSetStatValue(unsigned agentId, unsigned stat, float value, float valueRate) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatValue")) {
        s->value = value;
        s->valueRate = valueRate;
    }
}

void CharDataSetStatShown(unsigned agentId, unsigned stat, float shown) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatShown"))
        s->shown = shown;
}

void CharDataSetStatMaximum(unsigned agentId, unsigned stat, uint32_t maximum) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatMaximum"))
        s->maximum = maximum;
}

void CharDataSetStatShownRate(unsigned agentId, unsigned stat, float shownRate) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatShownRate"))
        s->shownRate = shownRate;
}

void CharDataAddShownHealth(unsigned agentId, float amount, uint32_t flags) {
    if (flags & 0x2)
        return;
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, AV_CHAR_STAT_HEALTH, "CharDataAddShownHealth"))
        StatAddShown(s, amount);
}

void CharDataAddShown(unsigned agentId, unsigned stat, float amount, uint32_t flags) {
    if (flags & 0x1)
        return;
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataAddShown"))
        StatAddShown(s, amount);
}

void CharDataAddShownEnergy(unsigned agentId, unsigned stat, float amount) {
    if (stat != AV_CHAR_STAT_ENERGY) {
        AssertFail("stat == AV_CHAR_STAT_ENERGY", __FILE__, __LINE__);
        return;
    }
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataAddShownEnergy"))
        StatAddShown(s, amount);
}

void CharDataSetStatus(unsigned agentId, uint32_t status, bool notify) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    data->status = status;
    if (status & CHAR_STATUS_DEAD)
        CharDataZeroShown(data);
    if (notify)
        CharDataBroadcastStatus(agentId, status, CHAR_STATUS_UI_BITS);
}

void CharDataChangeStatus(unsigned agentId, uint32_t status, bool notify) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    uint32_t changed = data->status ^ status;
    data->status = status;
    if ((changed & CHAR_STATUS_DEAD) && (status & CHAR_STATUS_DEAD))
        CharDataZeroShown(data);
    if (notify && (changed & CHAR_STATUS_UI_BITS))
        CharDataBroadcastStatus(agentId, status, changed);
}

void CharDataResetAgent(unsigned agentId) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        CharDataReset(data);
}

// ---- health bar geometry ----

void AvHealthBarVertices(float fill, unsigned style, AvHealthBarVertex out[AV_HEALTH_BAR_VERTICES]) {
    if (!(fill >= 0.0f))
        fill = 0.0f;        // NaN too
    if (fill > 1.0f)
        fill = 1.0f;
    const float w = fill >= 2.0f / 63.0f ? 1.0f / 63.0f : fill / 2.0f;
    // Quads as (start a, length c, texture start b, row r): the left cap,
    // the filled middle, the right cap (its texture from 1 - w) and the
    // empty rest.  Only the right cap has a texture start of its own; the
    // others take their texture from where they stand (b = a).
    struct Quad {
        float a, c, b;
        unsigned row;
    };
    const Quad quads[4] = {
        {0.0f, w, 0.0f, 2},
        {w, fill - 2.0f * w, w, 2},
        {fill - w, w, 1.0f - w, 2},
        {fill, 1.0f - fill, fill, 3},
    };
    for (unsigned q = 0; q < 4; ++q) {
        const Quad& quad = quads[q];
        const float y0 = quad.a * 27.0f - 13.5f, y1 = (quad.a + quad.c) * 27.0f - 13.5f;
        const float uLen = quad.c * 252.0f / 256.0f;
        const float u0 = (quad.b * 252.0f + 2.0f) / 256.0f;
        const float v0 = (quad.row * 32.0f + 2.0f) / 128.0f;
        const float s0 = (quad.a * 252.0f + 2.0f) / 256.0f;
        const float t0 = (style * 32.0f + 2.0f) / 128.0f;
        // Corners: (y0, top), (y1, top), (y0, bottom), (y1, bottom).
        for (unsigned k = 0; k < 4; ++k) {
            AvHealthBarVertex& v = out[q * 4 + k];
            const bool right = (k & 1) != 0, bottom = (k & 2) != 0;
            v.x = 0.0f;
            v.y = right ? y1 : y0;
            v.z = bottom ? -1.5f : 1.5f;
            v.u0 = right ? u0 + uLen : u0;
            v.v0 = bottom ? v0 + 0.21875f : v0;
            v.u1 = right ? s0 + uLen : s0;
            v.v1 = bottom ? t0 + 0.21875f : t0;
        }
    }
}

void AvHealthBarWrite(HGrDynaset dynaset, float fill, unsigned style, bool indices) {
    if (!dynaset)
        return;
    if (indices) {
        uint16_t list[AV_HEALTH_BAR_INDICES];
        for (unsigned q = 0; q < 4; ++q) {
            const uint16_t b = (uint16_t)(q * 4);
            const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                      (uint16_t)(b + 3)};
            memcpy(list + q * 6, quad, sizeof(quad));
        }
        GrDynasetSetIndices(dynaset, AV_HEALTH_BAR_INDICES, list);
    }
    AvHealthBarVertex vertices[AV_HEALTH_BAR_VERTICES];
    AvHealthBarVertices(fill, style, vertices);
    void* out = GrDynasetLockVertices(dynaset, AV_HEALTH_BAR_VERTICES);
    if (out)
        memcpy(out, vertices, sizeof(vertices));
    const MathVec3 lo = {0.0f, -13.5f, -1.5f}, hi = {0.0f, 13.5f, 1.5f};
    GrDynasetUnlockVertices(dynaset, &lo, &hi);
}

// ---- the character view's data: not built yet ----

namespace {
void CharDataNotBuilt(const char* what) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", what);
}
}  // namespace

unsigned CharViewGetProfession(IAgentView*, unsigned) {
    CharDataNotBuilt("CharViewGetProfession");
    return 0;
}
unsigned CharViewProfessionCode(IAgentView::CCharView*) {
    CharDataNotBuilt("CharViewProfessionCode");
    return 0;
}
void CharViewSetGuild(IAgentView::CCharView*, unsigned) {
    CharDataNotBuilt("CharViewSetGuild");
}
void CharViewSetTeamColor(IAgentView::CCharView*, unsigned) {
    CharDataNotBuilt("CharViewSetTeamColor");
}
void CharViewSetProfessions(IAgentView::CCharView*, unsigned, unsigned) {
    CharDataNotBuilt("CharViewSetProfessions");
}
void CharViewSetPoseVariant(IAgentView::CCharView*, unsigned) {
    CharDataNotBuilt("CharViewSetPoseVariant");
}
void CharViewSetStatShown(IAgentView::CCharView*, unsigned, float) {
    CharDataNotBuilt("CharViewSetStatShown");
}
void CharViewSetLevel(IAgentView::CCharView*, unsigned, bool) {
    CharDataNotBuilt("CharViewSetLevel");
}
IAgentView::EffectChar* CharViewQueueHealthChange(IAgentView::CCharView*, unsigned, float, unsigned, uint32_t) {
    CharDataNotBuilt("CharViewQueueHealthChange");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueStatChange(IAgentView::CCharView*, unsigned, unsigned, float, uint32_t,
                                                 uint32_t) {
    CharDataNotBuilt("CharViewQueueStatChange");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueStatValue(IAgentView::CCharView*, unsigned, float, float) {
    CharDataNotBuilt("CharViewQueueStatValue");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueStatMaximum(IAgentView::CCharView*, unsigned, uint32_t) {
    CharDataNotBuilt("CharViewQueueStatMaximum");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueShownRate(IAgentView::CCharView*, unsigned, float) {
    CharDataNotBuilt("CharViewQueueShownRate");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueEnergyShown(IAgentView::CCharView*, unsigned, float) {
    CharDataNotBuilt("CharViewQueueEnergyShown");
    return nullptr;
}
IAgentView::EffectChar* CharViewQueueStatus(IAgentView::CCharView*, uint32_t, unsigned) {
    CharDataNotBuilt("CharViewQueueStatus");
    return nullptr;
}
void CharViewPlayStatEffect(IAgentView::CCharView*, const IAgentView::EffectChar*) {
    CharDataNotBuilt("CharViewPlayStatEffect");
}
void CharViewPlayStatus(IAgentView::CCharView*, uint32_t) {
    CharDataNotBuilt("CharViewPlayStatus");
}
void CharViewRebuildHealthBar(IAgentView::CCharView*) {
    CharDataNotBuilt("CharViewRebuildHealthBar");
}
void CharViewDrawHealthBar(IAgentView::CCharView*, const MathVec3&, unsigned, TArray<HGrModel>*) {
    CharDataNotBuilt("CharViewDrawHealthBar");
}
