// Mission client context.
//
// The context is created zero-filled with the client context and then gets
// its "nowhere" values: no map, no mission (877), district region 18,
// district number -1, no player flags.  The getters read it; the game
// messages of the mission client fill it as the player moves.
//
// Game types: a table of rows {game type, flag condition, map type}
// searched in order; condition 1 matches a flag of 0, condition 0 a flag
// that is set; the first row that matches the condition and the mission's
// map type wins.
#include "qv/mission/cli/missioncli.h"

#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"

namespace {

uintptr_t MissionPropCreate() {
    MissionClientContext* context =
        (MissionClientContext*)ALLOC(sizeof(MissionClientContext), MEM_FLAG_ZERO);
    if (!context)
        return 0;
    context->districtNumber = -1;
    context->districtRegion = MISSION_DISTRICT_REGION_NONE;
    context->missionId = MISSIONS;
    context->prevMissionId = MISSIONS;
    context->mapKind = MISSION_MAPS;
    context->prevMapKind = MISSION_MAPS;
    context->textLanguage = 0;
    context->audioLanguage = 0;
    return (uintptr_t)context;
}

void MissionPropDestroy(uintptr_t value) {
    if (value)
        FREE((void*)value);
}

struct MissionPropRegistration {
    MissionPropRegistration() {
        PropRegisterCreate(PROP_SLOT_MISSION, MissionPropCreate);
        PropRegisterDestroy(PROP_SLOT_MISSION, MissionPropDestroy);
    }
};
const MissionPropRegistration s_registration;

struct GameTypeRow {
    uint8_t gameType;
    uint8_t flagZero;    // 1: the row matches a flag of 0; 0: a set flag
    uint8_t mapType;
};

const GameTypeRow s_gameTypes[] = {
    {5, 1, 1},  {5, 1, 0},  {5, 1, 6},  {5, 1, 7},  {5, 1, 15}, {15, 1, 19},
    {0, 1, 13}, {3, 1, 5},  {3, 1, 8},  {3, 1, 9},  {3, 1, 10}, {3, 1, 11},
    {2, 1, 4},  {7, 1, 12}, {16, 0, 20}, {6, 0, 16}, {6, 0, 1},  {6, 0, 0},
    {6, 0, 6},  {6, 0, 7},  {4, 0, 5},  {4, 0, 8},  {4, 0, 9},  {4, 0, 11},
    {1, 0, 2},  {1, 0, 14}, {1, 0, 18}, {10, 0, 3}, {8, 0, 12},
};

bool LanguageInRange(unsigned language) { return language <= 10; }

}  // namespace

MissionClientContext* MissionCliGetContext() {
    MissionClientContext* context = (MissionClientContext*)PropGet(PROP_SLOT_MISSION);
    if (!context) {
        context = (MissionClientContext*)MissionPropCreate();
        PropSet(PROP_SLOT_MISSION, (uintptr_t)context);
    }
    return context;
}

uint32_t MissionCliGetMap() { return MissionCliGetContext()->mapKind; }

void MissionCliGetLoadingInfo(uint8_t out[24]) {
    memcpy(out, MissionCliGetContext()->gameServer, sizeof(MissionCliGetContext()->gameServer));
}
uint32_t MissionCliGetMissionId() { return MissionCliGetContext()->missionId; }
uint32_t MissionCliGetPrevMissionId() { return MissionCliGetContext()->prevMissionId; }
int32_t MissionCliGetDistrictNumber() { return MissionCliGetContext()->districtNumber; }
uint32_t MissionCliGetDistrictRegion() { return MissionCliGetContext()->districtRegion; }

unsigned MissionCliIsGameMaster() {
    return MissionCliGetContext()->playerFlags & PLAYER_FLAG_GAME_MASTER ? 1 : 0;
}

unsigned MissionCliIsObserver() {
    return MissionCliGetContext()->playerFlags & PLAYER_FLAG_OBSERVER ? 1 : 0;
}

unsigned MissionCliIsFlag2Set() {
    return MissionCliGetContext()->playerFlags & PLAYER_FLAG_CONNECTED ? 1 : 0;
}

bool MissionCliIsHomeTerritory5Or6() {
    unsigned home = GcGetHomeTerritory();
    return home == 5 || home == 6;
}

unsigned MissionCliGetGameType(unsigned mission, unsigned flag) {
    unsigned mapType = ConstMissionGet(mission)->type;
    unsigned condition = flag ? 0 : 1;
    for (const GameTypeRow& row : s_gameTypes) {
        if (row.flagZero == condition && row.mapType == mapType)
            return row.gameType;
    }
    return GAME_TYPES;
}

void MissionCliSetTextLanguage(unsigned language) {
    if (!LanguageInRange(language))
        return;
    MissionClientContext* context = MissionCliGetContext();
    context->textLanguage = language;
    if (context->playerFlags & PLAYER_FLAG_CONNECTED)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCliSetTextLanguage: game message 156 not built");
}

void MissionCliSetAudioLanguage(unsigned language) {
    if (!LanguageInRange(language))
        return;
    MissionClientContext* context = MissionCliGetContext();
    context->audioLanguage = language;
    if (context->playerFlags & PLAYER_FLAG_CONNECTED)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCliSetAudioLanguage: game message 157 not built");
}
