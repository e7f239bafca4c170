// Game-related services of the UI API.
//
// The UI state is not kept anywhere: UiGetState broadcasts the state query,
// and the Game frame (the UI state machine) answers from the child it holds;
// with no Game frame nobody answers and the preset UI_STATE_NONE stands.
//
// Preferred district: the account preferences remember the territory and
// language of the last district visited.  A territory that no longer exists
// for the player (above 6) falls back to the current one, then to the home
// territory; a language the territory does not allow falls back to the
// district language the player is in now, translated into the territory's
// language for it.  Missions that lead to the international districts start
// there when the home territory takes part in them.
#include "qv/ui/uigame.h"

#include <string.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/frame/framesys.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/friend/friendapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/param/param.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgnetcancel.h"

namespace {

const unsigned TERRITORY_LAST = 6;
const unsigned LANGUAGE_LAST = 10;
// The last district visited: its language and its territory.
const unsigned PREF_LAST_DISTRICT_LANGUAGE = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE;
const unsigned PREF_LAST_DISTRICT_TERRITORY = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE + 1;

const unsigned MISSION_TYPE_NOT_TRAVELLED = 21;
const unsigned MISSION_TYPE_GUILD_HALL = 4;
const unsigned PROFESSION_LAST = 10;

// The played character's summary as the login server holds it, and the
// last travel order.  Both are built before the main routine; the summary's
// item storage goes with the program's exit.
struct ReportedSummary {
    UiCharSummary summary;
    ReportedSummary() { UiCharSummaryInit(&summary); }
};
ReportedSummary s_reported;

struct LastTravel {
    UiGameTravelRequest request;
    LastTravel() { UiGameTravelInitEmpty(&request); }
};
LastTravel s_lastTravel;

bool IsGuildIdEmpty(const uint8_t* guildId) {
    if (!guildId)
        return true;
    for (unsigned i = 0; i < UI_CHAR_SUMMARY_GUILD_BYTES; ++i)
        if (guildId[i])
            return false;
    return true;
}

void MapRequest(UiGameTravelRequest* request, unsigned mapId) {
    UiGameTravelInitEmpty(request);
    request->mapId = mapId;
    request->kind = UI_TRAVEL_MAP;
}

void GuildHallRequest(UiGameTravelRequest* request, const uint8_t* guildId) {
    UiGameTravelInitEmpty(request);
    memcpy(request->guildId, guildId, sizeof(request->guildId));
    request->kind = UI_TRAVEL_GUILD_HALL;
}

// The mission types whose game type is looked up with the flag set.
bool GameTypeFlag(unsigned mapId) {
    const unsigned type = ConstMissionGet(mapId)->type;
    return type == 2 || type == 14 || type == 18;
}

void EnableChildren(unsigned frame, int enable) {
    for (unsigned child : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_GAME_VIEW})
        if (unsigned id = FrameGetChild(frame, child))
            FrameEnable(id, enable);
}

// The mission client takes a request over that cannot go to the game server
// directly; the Game frame waits in a network-wait box meanwhile.  When the
// mission client refuses it, the wait ends at once.
void TravelThroughMissionClient(unsigned frame, const UiGameTravelRequest* request) {
    if (frame) {
        FrameCreate(frame, 0, UI_GAME_CHILD_PLAY_WAIT, UiNetCancelProc, nullptr, nullptr);
        EnableChildren(frame, 0);
    }
    bool taken = false;
    switch (request->kind) {
        case UI_TRAVEL_MAP:
            taken = MissionCliRedirect(MissionCliGetGameType(request->mapId, GameTypeFlag(request->mapId)),
                                       request->mapId, request->territory, request->district,
                                       request->language);
            break;
        case UI_TRAVEL_GUILD_HALL:
            taken = MissionCliBeginTransferArgs(2, request, sizeof(*request));
            break;
        case UI_TRAVEL_NO_PLACE:
            taken = MissionCliRedirect(1, 0, UI_TRAVEL_TERRITORY_CURRENT, 0, UI_TRAVEL_LANGUAGE_NONE);
            break;
        default:
            break;
    }
    if (!taken && frame) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: travel of kind %u not taken by the mission client",
               request->kind);
        if (unsigned wait = FrameGetChild(frame, UI_GAME_CHILD_PLAY_WAIT))
            FrameDestroy(wait);
        EnableChildren(frame, 1);
    }
}

}  // namespace

unsigned UiGetState() {
    uint32_t state = UI_STATE_NONE;
    FrameBroadcastMessage(UI_MSG_GET_STATE, 0, (uintptr_t)&state);
    return state;
}

void UiGetPreferredDistrict(unsigned mission, unsigned* preferredTerritory, unsigned* preferredLanguage) {
    if (mission == MISSIONS) {
        AssertFail("MISSIONS != mission", __FILE__, __LINE__);
        return;
    }
    if (!preferredTerritory) {
        AssertFail("preferredTerritory", __FILE__, __LINE__);
        return;
    }
    if (!preferredLanguage) {
        AssertFail("preferredLanguage", __FILE__, __LINE__);
        return;
    }
    unsigned territory = PrefGetValue(PREF_LAST_DISTRICT_TERRITORY);
    unsigned language = PrefGetValue(PREF_LAST_DISTRICT_LANGUAGE);
    if (territory > TERRITORY_LAST) {
        territory = GcGetTerritory();
        if (territory > TERRITORY_LAST)
            territory = GcGetHomeTerritory();
    }
    if (language > LANGUAGE_LAST || DistrictTypeAllowed(territory, language) != language) {
        unsigned current = MissionCliGetDistrictRegion();
        if (current > LANGUAGE_LAST)
            language = DistrictTypeAllowed(territory, current);
        else if (DistrictTypeAllowed(territory, current) != current)
            language = DistrictTypeAllowed(territory, language);
        else
            language = current;
    }
    if (ConstMissionGet(mission)->type == MISSION_TYPE_INTERNATIONAL &&
        DistrictRegionMatches(GcGetHomeTerritory(), UI_TERRITORY_INTERNATIONAL)) {
        territory = UI_TERRITORY_INTERNATIONAL;
        language = DistrictTypeAllowed(territory, language);
    }
    *preferredTerritory = territory;
    *preferredLanguage = language;
}

unsigned UiSkillGetArtFileId(unsigned skill) {
    const ConstSkill* record = ConstSkillGet(skill);
    if (MissionCliIsHomeTerritory5Or6() && record->artFileIdAlt)
        return record->artFileIdAlt;
    return record->artFileId;
}

unsigned UiGetConnectionKindText(int kind) {
    switch (kind) {
        case 0: return 2576;
        case 1: return 2580;
        case 2: return 2578;
        case 3: return 2581;
        case 4: return 2579;
        case 5:
        case 6: return 2577;
        case -2: return 2575;
        default: return UI_TEXT_NONE;
    }
}

void UiGetPrefMapping(unsigned prefId, const GmTypeIndex** table, unsigned* tableSize) {
    *table = nullptr;
    *tableSize = 0;
    GmGetTypeIndexList(prefId, table, tableSize);
}

// ---- The UI state machine -----------------------------------------------------------

int UiGameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

// ---- Travel and the played character's summary -----------------------------

void UiGameTravelInitEmpty(UiGameTravelRequest* request) {
    memset(request->guildId, 0, sizeof(request->guildId));
    request->district = 0;
    request->language = UI_TRAVEL_LANGUAGE_NONE;
    request->mapId = UI_TRAVEL_MAP_NONE;
    request->territory = UI_TRAVEL_TERRITORY_CURRENT;
    request->kind = UI_TRAVEL_NONE;
}

const UiGameTravelRequest* UiGameGetLastTravel() {
    return &s_lastTravel.request;
}

const UiCharSummary* UiGameGetReportedSummary() {
    return &s_reported.summary;
}

void UiGameTravel(unsigned frame, const UiGameTravelRequest* request, unsigned value) {
    if (!request) {
        AssertFail("request", __FILE__, __LINE__);
        return;
    }
    if (frame && FrameGetChild(frame, UI_GAME_CHILD_PREGAME))
        FrameFlushArtCache();
    const UiGameTravelRequest travel = *request;
    s_lastTravel.request = travel;
    if (travel.kind == UI_TRAVEL_NONE)
        return;
    if (travel.kind > UI_TRAVEL_NONE) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: request of unknown kind %u ignored", travel.kind);
        return;
    }
    if (travel.kind == UI_TRAVEL_MAP && travel.mapId >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: travel to map %u ignored", travel.mapId);
        return;
    }
    if (MissionCliIsFlag2Set() && !MissionCliIsObserver() && !MissionCliIsContextFlag()) {
        switch (travel.kind) {
            case UI_TRAVEL_GUILD_HALL:
                PartyCliSendMsg184(travel.guildId, value);
                break;
            case UI_TRAVEL_MAP:
                PartyCliSendMsg185(travel.mapId, travel.territory, travel.district, travel.language, value);
                break;
            default:
                PartyCliSendMsg186(value);
                break;
        }
        return;
    }
    TravelThroughMissionClient(frame, &travel);
}

void UiGameEnterWorld(unsigned frame, unsigned explicitMap, const uint8_t guildId[UI_CHAR_SUMMARY_GUILD_BYTES],
                      unsigned friendStatus, unsigned summaryBytes, const void* summaryData) {
    const uint32_t playing[2] = {1, 0};
    FrameBroadcastMessage(UI_MSG_PLAYER_STATUS, 0, (uintptr_t)playing);
    if (friendStatus == FRIEND_STATUSES)
        friendStatus = FRIEND_STATUS_ONLINE;
    if (friendStatus < FRIEND_STATUSES)
        FriendSetPlayerStatus(friendStatus);
    else
        LogMsg(LOG_SEVERITY_WARNING, "UiGameEnterWorld: friend status %u ignored", friendStatus);
    UiCharSummary* summary = &s_reported.summary;
    const bool decoded = UiCharSummaryDecode(summary, summaryBytes, summaryData, nullptr);

    UiGameTravelRequest request;
    const unsigned valueMap = ParamGetValue(UI_PARAM_VALUE_MAP);
    if (explicitMap != UI_TRAVEL_MAP_NONE) {
        MapRequest(&request, explicitMap);
    } else if (!IsGuildIdEmpty(guildId)) {
        GuildHallRequest(&request, guildId);
    } else if (ParamGetFlag(UI_PARAM_FLAG_RESET_MAP)) {
        MapRequest(&request, 0);
    } else if (valueMap && valueMap != UI_TRAVEL_MAP_NONE) {
        MapRequest(&request, valueMap);
    } else if (decoded && UiCharSummaryHasGuildHall(summary)) {
        GuildHallRequest(&request, summary->guildHallId);
    } else if (decoded && summary->mapId < MISSIONS) {
        MapRequest(&request, summary->mapId);
        unsigned territory = 0, language = 0;
        UiGetPreferredDistrict(summary->mapId, &territory, &language);
        if (DistrictRegionMatches(GcGetHomeTerritory(), territory)) {
            request.territory = territory;
            request.language = language;
        }
    } else {
        // No summary, or one naming no map the client knows.
        MapRequest(&request, 0);
    }
    if (request.kind == UI_TRAVEL_MAP &&
        (request.mapId >= MISSIONS || ConstMissionGet(request.mapId)->type == MISSION_TYPE_NOT_TRAVELLED))
        MapRequest(&request, 0);
    UiGameTravel(frame, &request, 0);
}

bool UiGameSendCharSummary(unsigned mapId, unsigned value) {
    uint8_t guildHallId[UI_CHAR_SUMMARY_GUILD_BYTES] = {};
    bool updateLocation = true;
    if (mapId == UI_TRAVEL_MAP_NONE) {
        mapId = MissionCliGetMissionId();
        if (mapId >= MISSIONS)
            return false;
        value = MissionCliGetContextWord();
        const unsigned type = ConstMissionGet(mapId)->type;
        updateLocation = MissionCliGetMap() != MISSION_MAP_GAME && type != 0;
        if (type == MISSION_TYPE_GUILD_HALL)
            LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                        "UiGameSendCharSummary: the guild hall's id from the guild client: not built");
    }
    CompositeSummary composite;
    if (!CompositeGetSummary(nullptr, &composite))
        return false;
    if (CharDataGetSlotValue(CHAR_SLOT_PROFESSION, composite.appearance) > PROFESSION_LAST) {
        AssertFail("Character summary profession invalid", __FILE__, __LINE__);
        return false;
    }
    if (composite.count > UI_CHAR_SUMMARY_ITEMS_MAX) {
        AssertFail("Character summary item invalid", __FILE__, __LINE__);
        return false;
    }
    for (unsigned i = 0; i < composite.count; ++i) {
        if (!composite.compositeId[i]) {
            AssertFail("Character summary item invalid", __FILE__, __LINE__);
            return false;
        }
    }
    // The level, campaign and secondary profession stay as the server holds
    // them until the character client reports them.
    UiCharSummary* summary = &s_reported.summary;
    if (!UiCharSummarySet(summary, summary->isPvp, updateLocation, mapId, value, guildHallId, composite.appearance,
                          summary->chapter, composite.count, composite.compositeId, composite.color,
                          composite.tint, summary->profSecondary, summary->level, summary->statVisibility3))
        return false;
    TArray<uint8_t> bytes;
    UiCharSummaryToRecord(summary, &bytes);
    GcCreateCharacter(MissionCliGetPlayerText(), MissionCliGetTransferInfo(), bytes.Count(), bytes.Ptr());
    return true;
}
