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
#include "base/rtl/str.h"
#include "base/rtl/log.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/services/netaddr.h"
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

uint64_t MissionCliGetServerTime() {
    return TimeGetFileTime() + (uint64_t)MissionCliGetContext()->serverTimeOffset;
}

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

void MissionCliGetMapDataInfo(NetAddr* address) {
    if (!address)
        return;
    memset(address, 0, sizeof(*address));
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "MissionCliGetMapDataInfo: reconnection record not built");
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

// ---- The UI's side of the mission client ------------------------------------
//
// The texts and the location records are kept here; the transfer road and
// the reconnect record come with the game server's side of the mission
// client.

namespace {

wchar_t s_missionText[MISSION_CLI_TEXT_CHARS + 1];

void CopyCut(wchar_t* dst, unsigned chars, const wchar_t* text) {
    unsigned i = 0;
    for (; text && text[i] && i + 1 < chars; ++i)
        dst[i] = text[i];
    dst[i] = 0;
}

}  // namespace

void MissionCliStart() {
    MissionCliSetTransferInfo(nullptr);
}

void MissionCliStop() {
    MissionCliSetTransferInfo(nullptr);
}

void MissionCliSetText(const wchar_t* text) {
    CopyCut(s_missionText, MISSION_CLI_TEXT_CHARS + 1, text);
}

const wchar_t* MissionCliGetMissionText() {
    return s_missionText;
}

void MissionCliGetTable6(MissionCliLocation* out) {
    if (out)
        memcpy(out->words, MissionCliGetTransferInfo(), sizeof(out->words));
}

bool MissionCliBeginTransfer(const void*) {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliBeginTransfer: the transfer road is not built");
    return false;
}

void MissionCliFinishLoading() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliFinishLoading: the transfer road is not built");
}

void MissionCliTransferStep() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliTransferStep: the transfer road is not built");
}

bool MissionCliIsLoadingFlagSet() {
    return false;
}

unsigned MissionCliIsReadyToPlay() {
    return 0;
}

unsigned MissionCliGetCurrentMapWord3() {
    unsigned mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission)->type : 0;
}

bool MissionCliIsSameLocation(const MissionCliLocation*) {
    // No reconnect record is written before the game server's side exists.
    return false;
}

bool MissionCliCheckMapData() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliCheckMapData: the reconnect record is not built");
    return false;
}

void MissionCliIsMapDataPresent() {
}

bool MissionCliResetComputedValues() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliResetComputedValues: not built");
    return false;
}
uint32_t MissionCliGetContextWord() { return MissionCliGetContext()->contextWord; }
unsigned MissionCliIsContextFlag() { return MissionCliGetContext()->contextWord & 1; }

void MissionCliSetPlayerText(const wchar_t* text) {
    MissionClientContext* context = MissionCliGetContext();
    StrCopy(context->playerText, text ? text : L"", sizeof(context->playerText) / sizeof(context->playerText[0]));
}

const wchar_t* MissionCliGetPlayerText() { return MissionCliGetContext()->playerText; }

void MissionCliSetTransferInfo(const uint8_t id[16]) {
    MissionClientContext* context = MissionCliGetContext();
    if (id)
        memcpy(context->transferInfo, id, sizeof(context->transferInfo));
    else
        memset(context->transferInfo, 0, sizeof(context->transferInfo));
}

const uint8_t* MissionCliGetTransferInfo() { return MissionCliGetContext()->transferInfo; }

// The transfer road (map redirects and guild-hall transfers through the
// login server) is not built yet: the order is refused, never reported as
// taken.
bool MissionCliRedirect(unsigned gameType, unsigned mapId, unsigned territory, unsigned district,
                        unsigned language) {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliRedirect(%u, %u, %d, %u, %d): not built", gameType, mapId,
           (int)territory, district, (int)language);
    return false;
}

bool MissionCliBeginTransferArgs(unsigned kind, const void* request, unsigned bytes) {
    (void)request;
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliBeginTransferArgs(%u, %u bytes): not built", kind, bytes);
    return false;
}
