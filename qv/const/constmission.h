// Mission client records: one per mission (map) id below MISSIONS
// (MISSIONS itself means none).
#pragma once
#include <stdint.h>

enum : unsigned {
    MISSIONS = 877,
    MISSION_TYPE_INTERNATIONAL = 19,   // its districts lead to the international ones
};

struct ConstMission {
    uint32_t data0;              // 0..5
    uint32_t world;              // the list of world missions holding it
    uint32_t region;             // 1..26 picks the loading picture, else none
    uint32_t type;               // map type 0..21 (the district kind)
    uint32_t flags;
    uint32_t mapFileId;
    uint32_t data6;
    uint32_t partyMax;
    uint32_t partyMin;
    uint32_t data9;
    uint32_t data10[2];
    uint32_t levelMin;
    uint32_t levelMax;
    uint32_t data14;
    uint32_t relatedMission;     // MISSIONS = none
    uint32_t mapPosition[2];
    uint32_t mapRects[8];
    uint32_t thumbnailFileId;    // 0 = none
    uint32_t data29[2];
    uint32_t nameTextId;
    uint32_t descriptionTextId;
};

// The record of a mission; asserts the id and answers mission 0's record
// for an id out of range.
const ConstMission* ConstMissionGet(unsigned mission);
