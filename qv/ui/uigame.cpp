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

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/frame.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"

namespace {

const unsigned TERRITORY_LAST = 6;
const unsigned LANGUAGE_LAST = 10;
// The last district visited: its language and its territory.
const unsigned PREF_LAST_DISTRICT_LANGUAGE = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE;
const unsigned PREF_LAST_DISTRICT_TERRITORY = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE + 1;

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
