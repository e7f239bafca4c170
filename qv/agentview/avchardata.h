// Character data: for every character agent the layer has heard of, the
// values the interface shows about it (professions, level, team colour,
// energy and health, status), kept whether or not the agent has a view.
//
// A character view keeps a second, presented copy of its agent's record
// that follows it through the queued effects, so that a bar drops when a
// blow lands rather than when the server reports it.  This file holds the
// record, its table, the stat arithmetic, the setters of the table and of
// the views, the status changes (death and resurrection) and the health
// bar drawn above characters.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charcliobj.h"     // CHAR_STATUS_DEAD

struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;

enum : unsigned {
    AV_CHAR_STAT_ENERGY = 0,
    AV_CHAR_STAT_HEALTH = 1,
    AV_CHAR_STATS = 2,
};

struct IAgentView::CCharData {
    struct Stat {
        float valueRate;        // per second, applied to the value
        float shownRate;        // per second, applied to the shown value
        float value;            // fraction 0..1
        float shown;            // fraction 0..1
        uint32_t maximum;       // absolute points
    };
    uint16_t guild;
    uint8_t professions[2];
    uint8_t level;              // 255: none reported
    uint8_t teamColor;
    uint8_t poseVariant;
    Stat stats[AV_CHAR_STATS];
    uint32_t status;
};

// What a stat reads as: the shown fraction, the maximum, the shown rate, the
// value (not below 0) and the status word.
struct AvStatRecord {
    float fraction;
    uint32_t maximum;
    float rate;
    float value;
    uint32_t flags;
};

// The agent's record, created with the defaults when absent (null for agent
// 0, an id at or past the agent-id limit, or without memory).
IAgentView::CCharData* CharDataGet(unsigned agentId);
// The record when it exists; creates nothing.
const IAgentView::CCharData* CharDataFind(unsigned agentId);
// Sets the defaults (the pose variant kept).
void CharDataReset(IAgentView::CCharData* data);
// Frees every record (the layer's shutdown).
void CharDataClearAll();
// Advances both stats of every record.
void CharDataAdvanceAll(float elapsed);

// Readers that create nothing.
unsigned CharDataGetLevel(unsigned agentId);            // 255 when absent
unsigned CharDataGetProfession(unsigned agentId, unsigned which);
bool CharDataHasLevel(unsigned agentId);
uint32_t CharDataGetStatus(unsigned agentId);
void CharDataGetStat(unsigned agentId, unsigned stat, AvStatRecord* out);
// The record a stat block and status word read as.
void CharDataStatRecord(const IAgentView::CCharData::Stat& stat, uint32_t status, AvStatRecord* out);

// r = c + d, at most 1, not below 0 (or below c when c is not above 0);
// returns r and writes the change.
float StatClampAdd(float c, float d, float* change);
void StatAdvance(IAgentView::CCharData::Stat* stat, float elapsed);
// shown = StatClampAdd(min(value, shown), x); returns the change.
float StatAddShown(IAgentView::CCharData::Stat* stat, float x);
// A new maximum in points that keeps the missing points (a maximum of 0
// gives the defaults {0, 0, 1, 1, 0}).
void StatSetMaximum(IAgentView::CCharData::Stat* stat, uint32_t maximum);

// Global UI messages of the character data (records valid during the
// broadcast).
enum : unsigned {
    AV_UI_CHAR_STATUS = 0x10000009,        // AvCharStatusMessage
    AV_UI_CHAR_LEVEL = 0x10000014,         // AvCharLevelMessage
    AV_UI_CHAR_PROFESSIONS = 0x1000001D,   // AvCharProfessionsMessage
    AV_UI_CHAR_FOCUS_DIED = 0x1000008B,    // the focus character's dying ended
    AV_UI_CHAR_FOCUS_RESURRECTED = 0x1000008C,
};
// The status bits the interface is told about.
static const uint32_t CHAR_STATUS_UI_BITS = 0x80008892u;

struct AvCharStatusMessage {
    uint32_t agentId;
    uint32_t status;        // AND CHAR_STATUS_UI_BITS
    uint32_t changed;       // AND CHAR_STATUS_UI_BITS
};
struct AvCharLevelMessage {
    uint32_t agentId;
    uint32_t level;
};
struct AvCharProfessionsMessage {
    uint32_t agentId;
    uint32_t primary;
    uint32_t secondary;
};

// ---- table setters: the agent's record, no view involved ----
// Each creates the record when absent (nothing for an agent id CharDataGet
// refuses).
void CharDataSetGuild(unsigned agentId, unsigned guild);
void CharDataSetProfessions(unsigned agentId, unsigned primary, unsigned secondary);
void CharDataSetLevel(unsigned agentId, unsigned level);
void CharDataSetTeamColor(unsigned agentId, unsigned teamColor);
void CharDataSetPoseVariant(unsigned agentId, unsigned variant);
void CharDataSetStatValue(unsigned agentId, unsigned stat, float value, float valueRate);
void CharDataSetStatShown(unsigned agentId, unsigned stat, float shown);
void CharDataSetStatMaximum(unsigned agentId, unsigned stat, uint32_t maximum);
void CharDataSetStatShownRate(unsigned agentId, unsigned stat, float shownRate);
// StatAddShown on the record: health (skipped when flags have 0x2), any
// stat (skipped when flags have 0x1), energy only.
void CharDataAddShownHealth(unsigned agentId, float amount, uint32_t flags);
void CharDataAddShown(unsigned agentId, unsigned stat, float amount, uint32_t flags);
void CharDataAddShownEnergy(unsigned agentId, unsigned stat, float amount);
// The status word; a dead status zeroes both stats' shown value and shown
// rate.  With notify, CharDataSetStatus always broadcasts AV_UI_CHAR_STATUS
// with every UI bit as changed; CharDataChangeStatus only when a UI bit
// changed, with those bits (and zeroes the stats only when newly dead).
void CharDataSetStatus(unsigned agentId, uint32_t status, bool notify);
void CharDataChangeStatus(unsigned agentId, uint32_t status, bool notify);
// The defaults (the pose variant kept).
void CharDataResetAgent(unsigned agentId);

// ---- the character view's data ----
// The profession byte of the presented copy; a primary of 0 reads the
// character record's class word for records flagged 0x2030.
unsigned CharViewGetProfession(IAgentView* view, unsigned which);
unsigned CharViewProfessionCode(IAgentView::CCharView* view);

// View setters without an effect: both records change at once.  The guild
// and team colour re-tint the model (nothing when unchanged); professions
// and level broadcast.
void CharViewSetGuild(IAgentView::CCharView* view, unsigned guild);
void CharViewSetTeamColor(IAgentView::CCharView* view, unsigned teamColor);
void CharViewSetProfessions(IAgentView::CCharView* view, unsigned primary, unsigned secondary);
void CharViewSetPoseVariant(IAgentView::CCharView* view, unsigned variant);
void CharViewSetStatShown(IAgentView::CCharView* view, unsigned stat, float shown);
// The level: with the effect, the record changes now and the presented
// copy when effect 6 plays; without, both now (and a broadcast).
void CharViewSetLevel(IAgentView::CCharView* view, unsigned level, bool withEffect);

// View setters with an effect: the record changes at once and an effect is
// queued that changes the presented copy when it plays.  Each returns the
// queued effect (null when none could be queued).
// Effect 2: health by a fraction of the maximum (the record unchanged when
// flags have 0x2); the change applied goes in E2.
IAgentView::EffectChar* CharViewQueueHealthChange(IAgentView::CCharView* view, unsigned sourceAgent, float amount,
                                                   unsigned skillId, uint32_t flags);
// Effect 11: any stat by a fraction; the change applied goes in E3.
IAgentView::EffectChar* CharViewQueueStatChange(IAgentView::CCharView* view, unsigned sourceAgent, unsigned stat,
                                                 float amount, uint32_t word, uint32_t flags);
// Effect 12: a stat's value and value rate.
IAgentView::EffectChar* CharViewQueueStatValue(IAgentView::CCharView* view, unsigned stat, float value, float rate);
// Effect 14: a stat's maximum.
IAgentView::EffectChar* CharViewQueueStatMaximum(IAgentView::CCharView* view, unsigned stat, uint32_t maximum);
// Effect 15: a stat's shown rate.
IAgentView::EffectChar* CharViewQueueShownRate(IAgentView::CCharView* view, unsigned stat, float rate);
// Effect 16: the energy's shown value raised (stat must be energy).
IAgentView::EffectChar* CharViewQueueEnergyShown(IAgentView::CCharView* view, unsigned stat, float amount);
// Effects 17 (kind 17: a dead status zeroes the stats) and 18 (only a newly
// dead one; the view's dead flag untouched).
IAgentView::EffectChar* CharViewQueueStatus(IAgentView::CCharView* view, uint32_t status, unsigned kind);

// Playing the effects on the presented copy: 12, 14, 15 and 16, and the
// status change of 17 and 18 (model effects, death, resurrection, the
// status animations and linked models, the broadcast).
void CharViewPlayStatEffect(IAgentView::CCharView* view, const IAgentView::EffectChar* effect);
void CharViewPlayStatus(IAgentView::CCharView* view, uint32_t status);

// ---- health bar ----
enum : unsigned {
    AV_HEALTH_BAR_FVF = 0x301,          // position, two texture sets
    AV_HEALTH_BAR_VERTICES = 16,        // four quads
    AV_HEALTH_BAR_INDICES = 24,
};
struct AvHealthBarVertex {
    float x, y, z;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(AvHealthBarVertex) == 28, "format 0x301 is 28 bytes");

// The bar's vertices for a fill (0..1) and a style (0 or 1).
void AvHealthBarVertices(float fill, unsigned style, AvHealthBarVertex out[AV_HEALTH_BAR_VERTICES]);
// Writes them into the bar's dynaset (with its bounds); the indices too
// when asked.
void AvHealthBarWrite(HGrDynaset dynaset, float fill, unsigned style, bool indices);
// Rebuilds the view's bar for its stored fill and style.
void CharViewRebuildHealthBar(IAgentView::CCharView* view);
// Appends the bar (and, for the target, the pointer) above the head point
// (x, y, z - height) with the view flags choosing the style.
void CharViewDrawHealthBar(IAgentView::CCharView* view, const MathVec3& head, unsigned viewFlags,
                           TArray<HGrModel>* models);
