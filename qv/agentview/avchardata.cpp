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
#include "base/rtl/file.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avshadow.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Keeps one character record per agent id and carries changes from records to what character views
// present. The CharData setters write a record, some also telling the UI by broadcast. The
// CharViewQueue functions update the view's m_data at once, where it has one, and queue an effect
// carrying the same change. CharViewPlayStatEffect and CharViewPlayStatus apply such changes to
// m_dataVisible, so the presented copy can lag behind the record. The bar code at the end turns a
// fill into vertices. This table owns its records, is indexed by agent id and holds null where no
// record was made.
TArray<IAgentView::CCharData*> s_charData;

// A stat starts full and still: both fractions are 1 and both rates 0. A maximum of 0 means that
// none is known yet, which StatSetMaximum treats as nothing to rescale from.
void StatDefaults(IAgentView::CCharData::Stat* stat) {
    stat->valueRate = stat->shownRate = 0.0f;
    stat->value = stat->shown = 1.0f;
    stat->maximum = 0;
}

}  // namespace

// Puts a record back to "nothing reported". Level 255 is the mark for an unknown level that
// CharDataHasLevel tests. The pose variant is left alone, so it outlives a reset and CharDataGet
// has to set it for a new record.
void CharDataReset(IAgentView::CCharData* data) {
    data->guild = 0;
    data->professions[0] = data->professions[1] = 0;
    data->level = 255;
    data->teamColor = 0;
    for (auto& stat : data->stats)
        StatDefaults(&stat);
    data->status = 0;
}

// Finds or creates the record, so every setter built on it may allocate. It returns null for id 0,
// for an id at or past the limit and when memory runs out, and callers must test for that.
IAgentView::CCharData* CharDataGet(unsigned agentId) {
    if (!agentId || agentId >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharDataGet(agent %u): no agent id below the limit", agentId);
        return nullptr;
    }
    // Grows just far enough to hold the id: with 3 slots and id 5 it adds 3, giving slots 0 to 5.
    // The new slots have to be zero, because a null slot is what triggers creation below.
    if (agentId >= s_charData.Count() && !s_charData.GrowZero(agentId + 1 - s_charData.Count()))
        return nullptr;
    // A reference into the array, so that the new pointer lands in the table itself. It must not
    // be kept across another growth, which may move the array.
    IAgentView::CCharData*& slot = s_charData.Ptr()[agentId];
    if (!slot) {
        slot = new (std::nothrow) IAgentView::CCharData;
        // The slot stays null after a failed allocation, so the next call for this agent simply
        // tries again.
        if (!slot)
            return nullptr;
        slot->poseVariant = 0;
        CharDataReset(slot);
    }
    return slot;
}

// Lookup without creation or logging, for the getters. Id 0 needs no test of its own: its slot is
// never filled, and an empty table fails the count check.
const IAgentView::CCharData* CharDataFind(unsigned agentId) {
    return agentId < s_charData.Count() ? s_charData.Ptr()[agentId] : nullptr;
}

// Deletes the records and empties the table. Any pointer obtained earlier from CharDataGet or
// CharDataFind dangles after this, so holders must drop theirs first.
void CharDataClearAll() {
    for (unsigned i = 0; i < s_charData.Count(); ++i)
        delete s_charData.Ptr()[i];
    s_charData.Clear();
}

// Adds d to the fraction c and reports the change really made. From 0.3, adding -0.5 gives 0 and a
// change of -0.3; from 0.9, adding 0.3 gives 1 and a change of about 0.1.
float StatClampAdd(float c, float d, float* change) {
    float r = c + d;
    if (r > 1.0f)
        r = 1.0f;
    // A fraction already below zero is its own floor: it may climb but not sink further, and it is
    // not lifted to zero. From -0.2, adding -0.1 stays at -0.2, while adding 0.1 gives -0.1.
    float floor = c > 0.0f ? 0.0f : c;
    if (r < floor)
        r = floor;
    if (change)
        *change = r - c;
    return r;
}

// Moves both fractions by their own rates, which are fractions per unit of elapsed. A zero rate
// skips the clamp as well, so a resting value outside the range is left as it was set.
void StatAdvance(IAgentView::CCharData::Stat* stat, float elapsed) {
    if (stat->shownRate != 0.0f)
        stat->shown = StatClampAdd(stat->shown, stat->shownRate * elapsed, nullptr);
    if (stat->valueRate != 0.0f)
        stat->value = StatClampAdd(stat->value, stat->valueRate * elapsed, nullptr);
}

// Starts at 1 because no record is ever made for agent 0. This moves the table's records and does
// not touch any view's m_dataVisible.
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

// Turns a stat into the record handed to readers. The fraction is the lower of value and shown,
// held to 0..1: value 0.6 with shown 0.8 reports 0.6. The reported value has a lower bound only,
// so it may exceed 1.
void CharDataStatRecord(const IAgentView::CCharData::Stat& stat, uint32_t status, AvStatRecord* out) {
    out->maximum = stat.maximum;
    out->flags = status;
    // A dead character reports an empty, still bar whatever the stat holds, but keeps its maximum
    // and flags.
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
    // An unknown agent or stat gets a fixed record with no log line, and asking does not create a
    // table entry.
    if (!data || stat >= AV_CHAR_STATS) {
        *out = AvStatRecord{1.0f, 0, 0.0f, 0.0f, 0};
        return;
    }
    CharDataStatRecord(data->stats[stat], data->status, out);
}

// Adds to shown starting from the lower of the two fractions, not from shown itself. With value
// 0.6 and shown 0.8, adding 0.1 leaves shown at 0.7 and returns about 0.1, although shown went
// down. The return value is therefore the change from that lower base.
float StatAddShown(IAgentView::CCharData::Stat* stat, float x) {
    float change = 0.0f;
    float base = stat->value < stat->shown ? stat->value : stat->shown;
    stat->shown = StatClampAdd(base, x, &change);
    return change;
}

// Changes the maximum while keeping the stat's points consistent. A maximum of 0 returns the whole
// stat to its defaults, rates included. If no maximum was known, the fractions stay and just the
// maximum is stored.
void StatSetMaximum(IAgentView::CCharData::Stat* stat, uint32_t maximum) {
    if (!maximum) {
        StatDefaults(stat);
        return;
    }
    uint32_t old = stat->maximum;
    if (old) {
        // Doubles hold every 32-bit maximum exactly, which a float does not above 2^24.
        const double b = old, m = maximum;
        // The missing points stay missing: a raise adds points, a cut
        // removes them, and the fraction follows.
        auto keep = [b, m](float* fraction, float* rate) {
            // With half of 100 points, a raise to 150 gives (50 + 50) / 150, about 0.67, and a cut
            // to 80 gives (50 - 20) / 80 = 0.375. A cut larger than the points left makes the
            // fraction negative: going to 40 gives -10 / 40 = -0.25.
            double a = (double)*fraction * b;
            double g = m - b;
            // Limits a raise so that the result does not pass full, which matters when the old
            // fraction was above 1. 120 points of 100, raised to 150, gain 30 instead of 50.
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

// Shared lookup of the stat setters; what is the caller's name for the log. The stat is checked
// first, so a bad index does not create a record for the agent.
IAgentView::CCharData::Stat* CharDataStatOf(unsigned agentId, unsigned stat, const char* what) {
    if (stat >= AV_CHAR_STATS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u, stat %u): no such stat", what, agentId, stat);
        return nullptr;
    }
    IAgentView::CCharData* data = CharDataGet(agentId);
    return data ? &data->stats[stat] : nullptr;
}

// Empties shown and stops its rate, so StatAdvance cannot refill it on a dead character. The value
// and its rate are kept.
void CharDataZeroShown(IAgentView::CCharData* data) {
    for (auto& stat : data->stats)
        stat.shown = stat.shownRate = 0.0f;
}

// The message sits on this function's stack and is passed by address, so a receiver has to copy
// whatever it wants to keep. The same holds for the two broadcasts below.
void CharDataBroadcastProfessions(unsigned agentId, unsigned primary, unsigned secondary) {
    AvCharProfessionsMessage message = {agentId, primary, secondary};
    FrameBroadcastMessage(AV_UI_CHAR_PROFESSIONS, (uintptr_t)&message, 0);
}

void CharDataBroadcastLevel(unsigned agentId, unsigned level) {
    AvCharLevelMessage message = {agentId, level};
    FrameBroadcastMessage(AV_UI_CHAR_LEVEL, (uintptr_t)&message, 0);
}

// Both words are cut down to the UI bits, so listeners do not see the other status bits.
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
    // Sends the stored bytes rather than the arguments, so listeners get the same narrowed values
    // that a later getter call returns.
    CharDataBroadcastProfessions(agentId, data->professions[0], data->professions[1]);
}

void CharDataSetLevel(unsigned agentId, unsigned level) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    // Only the low byte is kept. A level of 255 is indistinguishable from "no level" for
    // CharDataHasLevel.
    data->level = (uint8_t)level;
    CharDataBroadcastLevel(agentId, data->level);
}

void CharDataSetTeamColor(unsigned agentId, unsigned teamColor) {
    IAgentView::CCharData* data = CharDataGet(agentId);
    if (!data)
        return;
    // Store before refreshing, so that a refresh which reads this record finds the new colour.
    data->teamColor = (uint8_t)teamColor;
    AvSelectRefreshAgent(agentId);
}

void CharDataSetPoseVariant(unsigned agentId, unsigned variant) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        data->poseVariant = (uint8_t)variant;
}

// A plain store without clamping. StatAdvance brings the value into range once a rate moves it,
// and CharDataStatRecord limits what it reports.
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

// Stores the number alone and leaves the fractions and rates as they are, unlike StatSetMaximum,
// which rescales them.
void CharDataSetStatMaximum(unsigned agentId, unsigned stat, uint32_t maximum) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatMaximum"))
        s->maximum = maximum;
}

void CharDataSetStatShownRate(unsigned agentId, unsigned stat, float shownRate) {
    if (IAgentView::CCharData::Stat* s = CharDataStatOf(agentId, stat, "CharDataSetStatShownRate"))
        s->shownRate = shownRate;
}

void CharDataAddShownHealth(unsigned agentId, float amount, uint32_t flags) {
    // Flag 0x2 means the shown health is not to move; CharViewQueueHealthChange honours the same
    // bit. CharDataAddShown below tests bit 0x1 instead, so the flag words are not
    // interchangeable.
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

// Sets the status as a full report: shown is emptied whenever the dead bit is set, even if it was
// set before, and the broadcast marks all UI bits as changed. CharDataChangeStatus is the variant
// that works from differences.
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
    // Has to be taken before the store. Shown is emptied only on the step from alive to dead, and
    // a change outside the UI bits sends no broadcast.
    uint32_t changed = data->status ^ status;
    data->status = status;
    if ((changed & CHAR_STATUS_DEAD) && (status & CHAR_STATUS_DEAD))
        CharDataZeroShown(data);
    if (notify && (changed & CHAR_STATUS_UI_BITS))
        CharDataBroadcastStatus(agentId, status, changed);
}

// Creates a record if the agent has none. The pose variant survives, and listeners are not told.
void CharDataResetAgent(unsigned agentId) {
    if (IAgentView::CCharData* data = CharDataGet(agentId))
        CharDataReset(data);
}

// ---- health bar geometry ----

void AvHealthBarVertices(float fill, unsigned style, AvHealthBarVertex out[AV_HEALTH_BAR_VERTICES]) {
    // Written as a negated comparison because a comparison with NaN is false, so NaN takes this
    // branch too.
    if (!(fill >= 0.0f))
        fill = 0.0f;        // NaN too
    if (fill > 1.0f)
        fill = 1.0f;
    // Each cap takes 1/63 of the bar while the fill has room for two. Below that the caps share
    // the fill and the middle has length 0: a fill of 0.02 gives two caps of 0.01. At 0 the three
    // filled quads collapse and the rest covers the bar.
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
        // Maps 0..1 along the bar to y from -13.5 to 13.5, so a fill of 0.5 puts the border at y =
        // 0.
        const float y0 = quad.a * 27.0f - 13.5f, y1 = (quad.a + quad.c) * 27.0f - 13.5f;
        const float uLen = quad.c * 252.0f / 256.0f;
        // The first texture set uses the quad's own start b and row, inset by 2 of 256 units
        // across and 2 of 128 down. Row 2 thus begins at 66/128, and the height of 0.21875, or
        // 28/128, leaves 2 units free at the far edge of the 32-unit row.
        const float u0 = (quad.b * 252.0f + 2.0f) / 256.0f;
        const float v0 = (quad.row * 32.0f + 2.0f) / 128.0f;
        // The second set runs from the position a instead, continuous along the bar, with the
        // style choosing the row. The right cap is where the two differ: at fill 0.5 its first set
        // starts near 0.98, its second near 0.48.
        const float s0 = (quad.a * 252.0f + 2.0f) / 256.0f;
        const float t0 = (style * 32.0f + 2.0f) / 128.0f;
        // Corners: (y0, top), (y1, top), (y0, bottom), (y1, bottom).
        for (unsigned k = 0; k < 4; ++k) {
            AvHealthBarVertex& v = out[q * 4 + k];
            // Bit 0 of k picks the right edge and bit 1 the bottom, giving the corner order that
            // the index list in AvHealthBarWrite depends on.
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

// Writes the vertices, and the index list too when asked. The indices depend on the quad count
// alone, so a geometry needs them once and later changes of fill or style can pass false.
void AvHealthBarWrite(HGrDynaset dynaset, float fill, unsigned style, bool indices) {
    if (!dynaset)
        return;
    if (indices) {
        uint16_t list[AV_HEALTH_BAR_INDICES];
        for (unsigned q = 0; q < 4; ++q) {
            const uint16_t b = (uint16_t)(q * 4);
            // Two triangles sharing the edge between corners 1 and 2: quad 0 gives 0, 1, 2 and 2,
            // 1, 3, and quad 1 the same plus 4.
            const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                      (uint16_t)(b + 3)};
            memcpy(list + q * 6, quad, sizeof(quad));
        }
        GrDynasetSetIndices(dynaset, AV_HEALTH_BAR_INDICES, list);
    }
    AvHealthBarVertex vertices[AV_HEALTH_BAR_VERTICES];
    AvHealthBarVertices(fill, style, vertices);
    void* out = GrDynasetLockVertices(dynaset, AV_HEALTH_BAR_VERTICES);
    // A failed lock skips the copy, but the unlock and its bounds still follow.
    if (out)
        memcpy(out, vertices, sizeof(vertices));
    // The bounds are those of the whole bar at any fill, since the empty quad always reaches to
    // the far end.
    const MathVec3 lo = {0.0f, -13.5f, -1.5f}, hi = {0.0f, 13.5f, 1.5f};
    GrDynasetUnlockVertices(dynaset, &lo, &hi);
}

// ---- the character view's data ----

namespace {

// Effect payload words carry floats as their bits.
uint32_t CharDataBits(float f) {
    uint32_t u;
    // Copying the bytes keeps the exact bits and avoids the aliasing trouble of a pointer cast.
    // CharDataFloat is the inverse.
    memcpy(&u, &f, 4);
    return u;
}

float CharDataFloat(uint32_t u) {
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// The view's stat of a payload word, null (logged) past the two.
IAgentView::CCharData::Stat* CharViewStatOf(IAgentView::CCharData* data, unsigned stat, unsigned agentId,
                                            const char* what) {
    if (stat >= AV_CHAR_STATS) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u, stat %u): no such stat", what, agentId, stat);
        return nullptr;
    }
    // Null also means that the view has no record. Callers that must still queue an effect in that
    // case repeat the stat check to tell the two apart.
    return data ? &data->stats[stat] : nullptr;
}

IAgentView::EffectChar* CharViewQueue(CCharView* view, unsigned kind) {
    return view->QueueEffect(kind);
}

// Applies a status to the view's m_data before its effect plays. Kind 17 empties shown on any dead
// status and also sets the view's dead flag and ground alignment; the other kind empties shown
// only on a new death. Without m_data nothing happens, the flag included.
void CharViewSetStatusRecord(CCharView* view, uint32_t status, unsigned kind) {
    IAgentView::CCharData* data = view->m_data;
    if (!data)
        return;
    // Compares with the old status, so it must come before the store on the next line.
    const bool newlyDead = (status & CHAR_STATUS_DEAD) && !(data->status & CHAR_STATUS_DEAD);
    data->status = status;
    if (kind == 17) {
        if (status & CHAR_STATUS_DEAD)
            CharDataZeroShown(data);
        // The view's dead flag follows at once; the death itself plays
        // when the effect does.
        const bool dead = (status & CHAR_STATUS_DEAD) != 0;
        if (dead)
            view->m_charFlags |= CHAR_VIEW_FLAG_DEAD;
        else
            view->m_charFlags &= ~CHAR_VIEW_FLAG_DEAD;
        view->SetGroundAligned(dead);
    } else if (newlyDead) {
        CharDataZeroShown(data);
    }
}

void CharViewNameColorToBar(CCharView* view) {
    const uint32_t color = view->GetNameColor(false);
    if (view->m_healthBar.bar)
        GrModelSetSubmodelColor(view->m_healthBar.bar, 0, &color);
    if (view->m_healthBar.pointer)
        GrModelSetSubmodelColor(view->m_healthBar.pointer, 0, &color);
}

void CharViewAttachFile(CCharView* view, unsigned kind, unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    view->AttachLinkObject(kind, 0, path, 1.0f, 3);
}

// Plays the death on the presented copy; CharViewPlayStatus calls it when the dead bit appears.
// The status and the empty bar are set first, so that the steps below work on a character already
// presented as dead. CharViewResurrect undoes part of this, so a change here may need its
// counterpart there.
void CharViewDie(CCharView* view) {
    IAgentView::CCharData& shown = view->m_dataVisible;
    shown.status |= CHAR_STATUS_DEAD;
    CharDataZeroShown(&shown);
    if (view->m_allegiance != 1)
        AvSelectOnViewRemoved(view->AgentId(), false);
    view->DetachLinkObjects(false, 1);
    view->m_charFlags &= ~CHAR_VIEW_FLAG_HIT_FLASH;
    if (view->Model())
        ModelRemoveEffect(view->Model(), 8);
    // Non-players lose their held items here; CharViewResurrect sets them again from the
    // character's properties.
    if (!view->IsPlayer())
        view->DropHeldItems();
    view->ReleaseItemViews();
    view->m_triggerBits &= ~CHAR_TRIGGER_BIT_WAIT;
    view->m_charFlags |= CHAR_VIEW_FLAG_DEATH_PENDING;
    if (ViewGhost* wake = AvGhostFindByAgent(view->AgentId()))
        AvGhostEnd(wake, 0.0f);
    view->ApplyFormWeapons();
}

void CharViewResurrect(CCharView* view) {
    IAgentView::CCharData& shown = view->m_dataVisible;
    shown.status &= ~CHAR_STATUS_DEAD;
    const IAgentView::CCharData::Stat& health = shown.stats[AV_CHAR_STAT_HEALTH];
    // A dead character's health should read zero, since dying empties shown. Anything else is just
    // logged and the resurrection goes on.
    if ((health.value < health.shown ? health.value : health.shown) != 0.0f)
        LogMsgW(LOG_SEVERITY_WARNING, L"Health non-zero on resurrect: agent %u %ls", view->AgentId(),
                view->GetDisplayName() ? view->GetDisplayName() : L"");
    if (!view->IsPlayer()) {
        const unsigned main = CharCliGetCharProperty(view->AgentId(), 0);
        unsigned off = CharCliGetCharProperty(view->AgentId(), 1);
        // An off-hand item that does not validate is logged and replaced by none. The main item is
        // passed on unchecked.
        if (off && !ItemCliValidate(off)) {
            LogMsg(LOG_SEVERITY_WARNING, "(AgentId=%d) equipped unreported item #%d", (int)view->AgentId(), (int)off);
            off = 0;
        }
        view->SetItems(main, off);
    } else {
        const uint32_t type = AvMapGetMissionType();
        if (type == 3 || type == 19)
            CharViewAttachFile(view, 2, 14930);
    }
    // Both flags go together: the dead flag may come from CharViewSetStatusRecord, and the pending
    // flag from CharViewDie.
    view->m_charFlags &= ~(CHAR_VIEW_FLAG_DEAD | CHAR_VIEW_FLAG_DEATH_PENDING);
    view->SetGroundAligned(false);
    ManagerApplyLabelMasks(view);
    CharViewNameColorToBar(view);
    if (view->m_shadow)
        AvShadowFadeOut(view->m_shadow, 0.0f);
    PlayAnimationById(view, CHAR_ANIM_RESURRECT);
    if (view->IsFocus())
        FrameBroadcastMessage(AV_UI_CHAR_FOCUS_RESURRECTED, view->AgentId(), 0);
    view->RefreshLabel(view->Flags(), view->Flags(), true);
    AvSelectRefreshAgent(view->AgentId());
    view->ApplyFormWeapons();
}

}  // namespace

// Reads the presented copy, so it can differ from the table while a change is pending. Null views,
// views of another type and a which above 1 give 0. Only the primary profession falls back to the
// class record.
unsigned CharViewGetProfession(IAgentView* view, unsigned which) {
    if (!view || view->ViewType() != AGENT_VIEW_TYPE_CHAR || which > 1)
        return 0;
    CCharView* cv = static_cast<CCharView*>(view);
    unsigned p = cv->m_dataVisible.professions[which];
    if (which == 0 && p == 0 && cv->m_charId) {
        // Characters without a reported profession of their own (heroes,
        // henchmen) take their record's.
        const uint32_t* record = CharCliGetCharByClassId(cv->m_charId);
        if (record && (record[4] & 0x2030)) {
            // The record is the server's: a profession past the table is none.
            if (record[5] < CHAR_PROFESSIONS)
                p = record[5];
            else
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                            "CharViewGetProfession: class 0x%08X has profession %u, past the table", cv->m_charId,
                            record[5]);
        }
    }
    return p;
}

unsigned CharViewProfessionCode(CCharView* view) {
    return CharViewGetProfession(view, 0);
}

void CharViewSetGuild(CCharView* view, unsigned guild) {
    // Narrowed before comparing; otherwise a guild above 16 bits would never match the stored one
    // and would tint again on each call. CharViewSetTeamColor does the same with 8 bits.
    const uint16_t g = (uint16_t)guild;
    // Both copies must match to skip the work. If just one is out of step, both are written and
    // the tint is applied again.
    if (view->m_dataVisible.guild == g && (!view->m_data || view->m_data->guild == g))
        return;
    if (view->m_data)
        view->m_data->guild = g;
    view->m_dataVisible.guild = g;
    view->ApplyTint();
}

void CharViewSetTeamColor(CCharView* view, unsigned teamColor) {
    const uint8_t c = (uint8_t)teamColor;
    if (view->m_dataVisible.teamColor == c && (!view->m_data || view->m_data->teamColor == c))
        return;
    if (view->m_data)
        view->m_data->teamColor = c;
    view->m_dataVisible.teamColor = c;
    view->ApplyTint();
}

void CharViewSetProfessions(CCharView* view, unsigned primary, unsigned secondary) {
    // m_data may be null, but the presented copy always exists. Both change at once here, with no
    // effect queued, and the broadcast goes out even if nothing changed.
    IAgentView::CCharData* records[2] = {view->m_data, &view->m_dataVisible};
    for (IAgentView::CCharData* data : records) {
        if (data) {
            data->professions[0] = (uint8_t)primary;
            data->professions[1] = (uint8_t)secondary;
        }
    }
    CharDataBroadcastProfessions(view->AgentId(), (uint8_t)primary, (uint8_t)secondary);
}

void CharViewSetPoseVariant(CCharView* view, unsigned variant) {
    if (view->m_data)
        view->m_data->poseVariant = (uint8_t)variant;
    view->m_dataVisible.poseVariant = (uint8_t)variant;
}

void CharViewSetStatShown(CCharView* view, unsigned stat, float shown) {
    if (stat >= AV_CHAR_STATS) {
        LogMsg(LOG_SEVERITY_WARNING, "CharViewSetStatShown(agent %u, stat %u): no such stat", view->AgentId(), stat);
        return;
    }
    if (view->m_data)
        view->m_data->stats[stat].shown = shown;
    view->m_dataVisible.stats[stat].shown = shown;
}

void CharViewSetLevel(CCharView* view, unsigned level, bool withEffect) {
    const uint8_t l = (uint8_t)level;
    if (view->m_data)
        view->m_data->level = l;
    // With an effect, m_data already has the level, but the presented copy and the broadcast are
    // left to the effect of kind 6. Without one, both follow right here.
    if (withEffect) {
        if (IAgentView::EffectChar* effect = CharViewQueue(view, 6))
            effect->payload[0] = l;
        return;
    }
    view->m_dataVisible.level = l;
    CharDataBroadcastLevel(view->AgentId(), l);
}

// Records a health change at once and queues it as kind 2. The payload carries the amount asked
// for and the change made: at 0.3, an amount of -0.5 is sent with a change of -0.3. With flag 0x2
// or without m_data the change is 0, yet the effect is still queued.
IAgentView::EffectChar* CharViewQueueHealthChange(CCharView* view, unsigned sourceAgent, float amount,
                                                   unsigned skillId, uint32_t flags) {
    float change = 0.0f;
    if (!(flags & 0x2) && view->m_data)
        change = StatAddShown(&view->m_data->stats[AV_CHAR_STAT_HEALTH], amount);
    IAgentView::EffectChar* effect = CharViewQueue(view, 2);
    if (effect) {
        effect->payload[0] = sourceAgent;
        effect->payload[1] = CharDataBits(amount);
        effect->payload[2] = CharDataBits(change);
        effect->payload[3] = skillId;
        effect->payload[4] = flags;
    }
    return effect;
}

IAgentView::EffectChar* CharViewQueueStatChange(CCharView* view, unsigned sourceAgent, unsigned stat, float amount,
                                                 uint32_t word, uint32_t flags) {
    IAgentView::CCharData::Stat* s = CharViewStatOf(view->m_data, stat, view->AgentId(), "CharViewQueueStatChange");
    // Repeated because s is also null when the view merely lacks m_data, and then the effect must
    // still be queued, with a change of 0.
    if (stat >= AV_CHAR_STATS)
        return nullptr;
    const float change = s ? StatAddShown(s, amount) : 0.0f;
    IAgentView::EffectChar* effect = CharViewQueue(view, 11);
    if (effect) {
        effect->payload[0] = sourceAgent;
        effect->payload[1] = stat;
        effect->payload[2] = CharDataBits(amount);
        effect->payload[3] = CharDataBits(change);
        effect->payload[4] = word;
        effect->payload[5] = flags;
    }
    return effect;
}

IAgentView::EffectChar* CharViewQueueStatValue(CCharView* view, unsigned stat, float value, float rate) {
    IAgentView::CCharData::Stat* s = CharViewStatOf(view->m_data, stat, view->AgentId(), "CharViewQueueStatValue");
    if (stat >= AV_CHAR_STATS)
        return nullptr;
    if (s) {
        s->value = value;
        s->valueRate = rate;
    }
    IAgentView::EffectChar* effect = CharViewQueue(view, 12);
    if (effect) {
        effect->payload[0] = stat;
        effect->payload[1] = CharDataBits(value);
        effect->payload[2] = CharDataBits(rate);
    }
    return effect;
}

IAgentView::EffectChar* CharViewQueueStatMaximum(CCharView* view, unsigned stat, uint32_t maximum) {
    IAgentView::CCharData::Stat* s = CharViewStatOf(view->m_data, stat, view->AgentId(), "CharViewQueueStatMaximum");
    if (stat >= AV_CHAR_STATS)
        return nullptr;
    if (s) {
        // A dead character takes the bare number. Rescaling would hand it points: shown 0 of 100,
        // raised to 150, would become 50 / 150, a third of a bar.
        if (view->m_data->status & CHAR_STATUS_DEAD)
            s->maximum = maximum;
        else
            StatSetMaximum(s, maximum);
        // In an outpost shown is set to full after any rescaling, so this has to stay behind it.
        if (AvMapGetKind() == MISSION_MAP_OUTPOST)
            s->shown = 1.0f;
    }
    // A presented copy without a maximum takes it now, so the bar has one
    // before the effect plays.
    if (!view->m_dataVisible.stats[stat].maximum)
        view->m_dataVisible.stats[stat].maximum = maximum;
    IAgentView::EffectChar* effect = CharViewQueue(view, 14);
    if (effect) {
        effect->payload[0] = stat;
        effect->payload[1] = maximum;
    }
    return effect;
}

IAgentView::EffectChar* CharViewQueueShownRate(CCharView* view, unsigned stat, float rate) {
    IAgentView::CCharData::Stat* s = CharViewStatOf(view->m_data, stat, view->AgentId(), "CharViewQueueShownRate");
    if (stat >= AV_CHAR_STATS)
        return nullptr;
    if (s)
        s->shownRate = rate;
    IAgentView::EffectChar* effect = CharViewQueue(view, 15);
    if (effect) {
        effect->payload[0] = stat;
        effect->payload[1] = CharDataBits(rate);
    }
    return effect;
}

IAgentView::EffectChar* CharViewQueueEnergyShown(CCharView* view, unsigned stat, float amount) {
    if (stat != AV_CHAR_STAT_ENERGY) {
        AssertFail("stat == AV_CHAR_STAT_ENERGY", __FILE__, __LINE__);
        return nullptr;
    }
    if (view->m_data)
        StatAddShown(&view->m_data->stats[AV_CHAR_STAT_ENERGY], amount);
    IAgentView::EffectChar* effect = CharViewQueue(view, 16);
    if (effect) {
        effect->payload[0] = stat;
        effect->payload[1] = CharDataBits(amount);
    }
    return effect;
}

// Updates m_data first and then queues the status for CharViewPlayStatus-style presentation later.
// Any kind but 17 and 18 is refused before anything changes, while a null effect leaves the record
// already updated.
IAgentView::EffectChar* CharViewQueueStatus(CCharView* view, uint32_t status, unsigned kind) {
    if (kind != 17 && kind != 18) {
        LogMsg(LOG_SEVERITY_WARNING, "CharViewQueueStatus(agent %u, 0x%08X, kind %u): not a status effect",
               view->AgentId(), status, kind);
        return nullptr;
    }
    CharViewSetStatusRecord(view, status, kind);
    IAgentView::EffectChar* effect = CharViewQueue(view, kind);
    if (effect)
        effect->payload[0] = status;
    return effect;
}

// Applies a queued stat effect to m_dataVisible, repeating what the queueing function did to
// m_data. It relies on payload[0] being the stat, which holds for kinds 12, 14, 15 and 16 but not
// for kind 11, whose first word is the source agent.
void CharViewPlayStatEffect(CCharView* view, const IAgentView::EffectChar* effect) {
    const unsigned stat = effect->payload[0];
    IAgentView::CCharData::Stat* s = CharViewStatOf(&view->m_dataVisible, stat, view->AgentId(), "CharViewPlayStatEffect");
    if (!s)
        return;
    switch (effect->code) {
    case 12:
        s->value = CharDataFloat(effect->payload[1]);
        s->valueRate = CharDataFloat(effect->payload[2]);
        break;
    // If the queueing function already gave the presented copy this maximum, old and new are equal
    // here and the fractions come out unchanged.
    case 14:
        if (view->m_dataVisible.status & CHAR_STATUS_DEAD)
            s->maximum = effect->payload[1];
        else
            StatSetMaximum(s, effect->payload[1]);
        if (AvMapGetKind() == MISSION_MAP_OUTPOST)
            s->shown = 1.0f;
        break;
    case 15:
        s->shownRate = CharDataFloat(effect->payload[1]);
        break;
    case 16:
        if (stat != AV_CHAR_STAT_ENERGY) {
            AssertFail("stat == AV_CHAR_STAT_ENERGY", __FILE__, __LINE__);
            break;
        }
        // The amount is added again from the presented copy's own level, so the change here may
        // differ from the one m_data took.
        StatAddShown(s, CharDataFloat(effect->payload[1]));
        break;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "CharViewPlayStatEffect(agent %u, kind %u): not a stat effect", view->AgentId(),
               effect->code);
        break;
    }
}

// Brings the presented status to the new one, playing each difference. Bits are stored group by
// group as their steps run, so code called on the way sees the finished groups as new and the rest
// as old. An equal status does nothing, so a repeat is harmless.
void CharViewPlayStatus(CCharView* view, uint32_t status) {
    IAgentView::CCharData& shown = view->m_dataVisible;
    const uint32_t old = shown.status;
    if (old == status)
        return;
    // Fixed at the start, because the steps below modify shown.status and a later comparison would
    // miss differences.
    const uint32_t changed = old ^ status;
    HModel model = view->Model();
    if ((changed & 0x4) && model) {
        if (status & 0x4)
            ModelAddEffect(model, 3);
        else
            ModelRemoveEffect(model, 3);
    }
    // Both branches update the dead bit in the presented status themselves, so store is not needed
    // for it.
    if (changed & CHAR_STATUS_DEAD) {
        if (status & CHAR_STATUS_DEAD)
            CharViewDie(view);
        else
            CharViewResurrect(view);
    }
    auto store = [&shown, status](uint32_t bits) { shown.status = (shown.status & ~bits) | (status & bits); };
    // Stored before the animation starts. Clearing the bit plays the closing animation only if the
    // view's pose is not held.
    if (changed & 0x1000) {
        store(0x1000);
        if (status & 0x1000)
            PlayAnimationById(view, 14);
        else if (!(view->m_charFlags & CHAR_VIEW_FLAG_POSE_HELD))
            PlayAnimationById(view, 16);
    }
    if (changed & 0x2000) {
        store(0x2000);
        PlayAnimationById(view, (status & 0x2000) ? 10 : 11);
    }
    if (changed & 0x4000) {
        store(0x4000);
        PlayAnimationById(view, (status & 0x4000) ? 8 : 9);
    }
    // Covers bits 16 to 30. They are stored before the two weapon calls, which would otherwise run
    // against the old bits.
    if (changed & 0x7FFF0000u) {
        store(0x7FFF0000u);
        view->ApplyFormWeapons();
        view->ApplyOffFormWeapons();
    }
    if (changed & 0x8000) {
        store(0x8000);
        view->ApplyOffFormWeapons();
    }
    if (changed & 0x200) {
        if (status & 0x200)
            CharViewAttachFile(view, 6, 195371);
        else
            view->DetachLinkObject(6, 0);
    }
    // Picks up the bits that no step stored, such as 0x4 and 0x200. It precedes the broadcast so
    // that a listener reading the presented copy finds the final status.
    shown.status = status;
    if (changed & CHAR_STATUS_UI_BITS)
        CharDataBroadcastStatus(view->AgentId(), status, changed);
}

// ---- the view's bar ----

void CharViewRebuildHealthBar(CCharView* view) {
    // Passes false, so the geometry must have received its indices from an earlier
    // AvHealthBarWrite call.
    AvHealthBarWrite(view->m_healthBar.geometry, view->m_healthBar.fill, view->m_healthBar.style, false);
}

namespace {

// Stores a world transform facing the camera direction (dx, dy) at the
// point, scaled, on the model and appends it.
void CharViewAppendFacing(HGrModel model, float dx, float dy, const MathVec3& at, float scale,
                          TArray<HGrModel>* models) {
    // Rotation rows with the position in the last column. The model's x axis turns to (-dx, -dy),
    // against the camera direction, so the bar, flat in y and z, faces the viewer. For direction
    // (1, 0), x maps to -x and y to -y. The direction should have length 1, or it scales the
    // model.
    const float r0[4] = {-dx, dy, 0.0f, at.x};
    const float r1[4] = {-dy, -dx, 0.0f, at.y};
    const float r2[4] = {0.0f, 0.0f, -1.0f, at.z};
    // Works from identity on a pushed transform, so the caller's world transform neither leaks in
    // nor changes. The model must store the result before the pop discards it.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, r0, r1, r2);
    if (scale != 1.0f)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelBindTransform(model);
    models->Add(model);
}

}  // namespace

// Appends the bar, and the pointer for a targeted view, to models. A view without a bar model gets
// no pointer either.
void CharViewDrawHealthBar(CCharView* view, const MathVec3& head, unsigned viewFlags, TArray<HGrModel>* models) {
    CCharView::HealthBar& bar = view->m_healthBar;
    if (!bar.bar)
        return;
    const uint32_t style = (viewFlags & (AV_FLAG_HOVER | AV_FLAG_TARGETED | AV_FLAG_SECONDARY)) ? 1 : 0;
    // The style picks a texture row inside the vertices, so a change needs new geometry. A changed
    // fill is not noticed here; whoever sets it has to call CharViewRebuildHealthBar.
    if (style != bar.style) {
        bar.style = style;
        CharViewRebuildHealthBar(view);
    }
    const MathVec2 dir = AvSelectGetCameraDir();
    CharViewAppendFacing(bar.bar, dir.x, dir.y, MathVec3{head.x, head.y, head.z - 16.0f}, style ? 2.25f : 1.0f,
                         models);
    if ((viewFlags & AV_FLAG_TARGETED) && bar.pointer) {
        // The pointer swings 2.5 either way around head.z - 29, so between head.z - 31.5 and
        // head.z - 26.5, which keeps it beyond the bar's centre at head.z - 16.
        const float z = head.z - 29.0f + 2.5f * sinf(CharViewPointerPhase());
        CharViewAppendFacing(bar.pointer, dir.x, dir.y, MathVec3{head.x, head.y, z}, 1.5f, models);
    }
}
