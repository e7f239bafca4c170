// Character data: for every character agent the layer has heard of, the
// values the interface shows about it (professions, level, team colour,
// energy and health, status), kept whether or not the agent has a view.
//
// Present so far: the record, its table, the stat arithmetic the frame
// needs and the readers.  The setters, the views' presented copies and the
// health bar come with the character view.
#pragma once
#include <stdint.h>

#include "qv/agentview/avview.h"
#include "qv/char/cli/charcliobj.h"     // CHAR_STATUS_DEAD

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
