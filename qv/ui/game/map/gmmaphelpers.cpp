// World map support functions.  Every answer is computed afresh from the
// constant tables and the clients' state; nothing is cached here, so the
// callers (the world map, its layers, the location tags, the information
// window and the frontier) always see the character's current unlocks.
//
// A mission's access is decided by its map type (what kind of place it is),
// its blocking flag, whether the character has it unlocked, and whether it
// has a point on the world picture to be shown at; the active quest's
// mission stays showable for the quest even when it is otherwise blocked.
#include "qv/ui/game/map/gmmaphelpers.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "engine/map/mapquery.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Values for three different fields of ConstMission: the FLAG ones are bits of flags, the TYPE
// ones values of type, the WORLD ones values of world. The number 2 is both a type and a world
// here, so each name fits its own field alone.
enum : uint32_t {
    GMMAP_FLAG_BLOCKED = 0x20,
    GMMAP_FLAG_UNLOCKED = 0x10000,
    GMMAP_FLAG_OWN_IMAGE = 0x40000,
    GMMAP_FLAG_SUCCESSOR = 0x8000000,
    GMMAP_TYPE_NO_SHOW = 2,
    GMMAP_TYPE_HIDDEN = 14,
    GMMAP_TYPE_SHOW_ONLY_A = 17,
    GMMAP_TYPE_SHOW_ONLY_B = 18,
    GMMAP_WORLD_FACTIONS = 2,
    GMMAP_WORLD_NO_FLAG11_PORT = 3,
    GMMAP_CHAPTER_LAST = 5,
};

// Reads four consecutive words, so it must be given the start of a rectangle. One nonzero word is
// enough for the rectangle to count as present.
bool GmMapRectIsZero(const uint32_t* words) { return !words[0] && !words[1] && !words[2] && !words[3]; }

// The rectangle words of a mission as GmMapGetMissionRect chooses them.
const uint32_t* GmMapChooseRect(const ConstMission* record) {
    // The two rectangles lie back to back in mapRects: words 0 to 3 for outposts, 4 to 7 for the
    // game map.
    const uint32_t* outpost = record->mapRects;
    const uint32_t* game = record->mapRects + 4;
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return GmMapRectIsZero(game) ? outpost : game;
    // When both rectangles are zero the result is still a valid pointer, to zero words.
    // GmMapGetQuestLocation therefore tests the result again.
    return GmMapRectIsZero(outpost) ? game : outpost;
}

// Unlocked by its flag or by the character's bit; a bit past the array is
// clear.
bool GmMapIsUnlocked(unsigned mission, const ConstMission* record) {
    // The constant flag opens the mission for every character, whatever the character's bits say.
    // The id and the record must belong to the same mission.
    if (record->flags & GMMAP_FLAG_UNLOCKED)
        return true;
    return BitArrayTest(CharCliGetMapHelperList(), mission);
}

void GmMapSetInfinite(MathVec2* out) {
    out->x = INFINITY;
    out->y = INFINITY;
}

}  // namespace

void GmMapWorldToMap(MathVec2* out, const GmMapRect& mapRect, const MathVec2& world) {
    // An empty or inverted rectangle stops here, before the current map is asked for its bounds.
    if (!(mapRect.x0 < mapRect.x1 && mapRect.y0 < mapRect.y1)) {
        out->x = (float)mapRect.x0;
        out->y = (float)mapRect.y0;
        return;
    }
    MapRect rect;
    MapGetRect(&rect);
    out->x = (world.x - rect.x0) / (float)GM_MAP_WORLD_UNITS + (float)mapRect.x0;
    // World y grows upwards and map y downwards, hence the subtraction from the top edge. With
    // rect.y1 = 4800, mapRect.y0 = 50 and world.y = 0 the result is 4800 / 96 + 50 = 100. Points
    // outside the map are not clamped.
    out->y = (rect.y1 - world.y) / (float)GM_MAP_WORLD_UNITS + (float)mapRect.y0;
}

void GmMapGetMissionRect(GmMapRect* out, unsigned mission) {
    *out = GmMapRect{0, 0, 0, 0};
    if (mission >= MISSIONS)
        return;
    const uint32_t* words = GmMapChooseRect(ConstMissionGet(mission));
    *out = GmMapRect{words[0], words[1], words[2], words[3]};
}

void GmMapGetMissionLocation(MathVec2* out, unsigned mission) {
    out->x = out->y = 0;
    if (mission >= MISSIONS)
        return;
    const ConstMission* record = ConstMissionGet(mission);
    // (0, 0) stands for "no point"; a point with one zero coordinate, such as (0, 40), is still
    // used.
    if (record->mapPosition[0] || record->mapPosition[1]) {
        out->x = (float)record->mapPosition[0];
        out->y = (float)record->mapPosition[1];
        return;
    }
    GmMapRect rect;
    GmMapGetMissionRect(&rect, mission);
    // Converting before adding keeps the sum from wrapping and keeps the half: 10 and 15 give
    // 12.5.
    out->x = ((float)rect.x0 + (float)rect.x1) / 2;
    out->y = ((float)rect.y0 + (float)rect.y1) / 2;
}

void GmMapGetQuestLocation(MathVec2* out, const GmMapRect& mapRect, unsigned mission) {
    // Set first, so that each early return below reports "nothing to show" without further work.
    GmMapSetInfinite(out);
    if (mission >= MISSIONS || !(mapRect.x0 < mapRect.x1 && mapRect.y0 < mapRect.y1))
        return;
    const ConstMission* record = ConstMissionGet(mission);
    if (record->world != MissionCliGetCurrentMapWord1())
        return;
    if (record->mapPosition[0] || record->mapPosition[1]) {
        out->x = (float)record->mapPosition[0];
        // Map y grows downwards, so subtracting raises the marker: y = 300 becomes 265. The
        // subtraction is done in float, so a y below 35 turns negative instead of wrapping.
        out->y = (float)record->mapPosition[1] - GM_MAP_QUEST_LIFT;
        return;
    }
    const uint32_t* words = GmMapChooseRect(record);
    if (GmMapRectIsZero(words))
        return;
    // Integer halves, as the world map places its own tags.
    out->x = (float)((words[0] + words[2]) / 2);
    // 10 and 15 give 12 here, where GmMapGetMissionLocation gives 12.5. The lift is not applied to
    // a rectangle's middle.
    out->y = (float)((words[1] + words[3]) / 2);
}

uint32_t GmMapGetMissionAccess(unsigned mission, bool* outLocked) {
    if (outLocked)
        *outLocked = true;
    if (mission >= MISSIONS)
        return 0;
    unsigned tested = mission;
    const ConstMission* record = ConstMissionGet(mission);
    // From here on the type, flags, point and unlock bit all come from the successor, not from the
    // mission asked about. Without a usable successor the mission's own record stays in use.
    if (record->flags & GMMAP_FLAG_SUCCESSOR) {
        if (record->relatedMission < MISSIONS) {
            // One step only: the successor's own flag is not followed.
            tested = record->relatedMission;
            record = ConstMissionGet(tested);
        } else {
            AssertFail("MISSIONS != testMissionData.successor", __FILE__, __LINE__);
        }
    }
    // All three kinds of access start open; the type can only take them away.
    bool travel = true, show = true, quest = true;
    switch (record->type) {
    case GMMAP_TYPE_NO_SHOW:
        travel = show = false;
        break;
    case GMMAP_TYPE_HIDDEN:
        travel = show = quest = false;
        break;
    case GMMAP_TYPE_SHOW_ONLY_A:
    case GMMAP_TYPE_SHOW_ONLY_B:
        travel = quest = false;
        break;
    default:
        break;
    }
    const bool locked = !GmMapIsUnlocked(tested, record);
    const bool noPoint = !record->mapPosition[0] && !record->mapPosition[1];
    // A missing point blocks only types that may be shown, but it then takes travel away too. An
    // unlocked ordinary mission at (0, 0) gets no bits, or just the quest bit if it is the active
    // quest's; type 2 keeps its quest bit without a point.
    const bool blocked = (record->flags & GMMAP_FLAG_BLOCKED) || locked || (show && noPoint);
    uint32_t bits = 0;
    if (travel && !blocked)
        bits |= GM_MAP_ACCESS_TRAVEL;
    if (show && !blocked)
        bits |= GM_MAP_ACCESS_SHOW;
    // With no active quest the helper returns MISSIONS, which cannot equal tested, as tested is
    // below MISSIONS.
    if (quest && (tested == GmMapGetActiveQuestMission() || !blocked))
        bits |= GM_MAP_ACCESS_QUEST;
    if (outLocked)
        *outLocked = locked;
    return bits;
}

// The world steers the flag 11 case alone; the list is not filtered by it, so it can hold ports of
// that same world. FillPorts drops those itself.
void GmMapGetWorldPorts(unsigned world, TArray<uint32_t>* portList) {
    if (!portList) {
        AssertFail("portList", __FILE__, __LINE__);
        return;
    }
    portList->Clear();
    if (!(world < WORLDS)) {
        AssertFail("sourceWorld < WORLDS", __FILE__, __LINE__);
        return;
    }
    if (MissionCliIsObserver())
        return;
    const uint32_t homePort = ConstMissionGetChapter(0)->missions[0];
    if (!CharCliIsControlledFlag11()) {
        const uint32_t chapters = MissionCliGetChapterMask1() & ~1u;
        // Counts down, so the newest chapter number comes first and the home port last. A mask of
        // 0x27 visits chapters 5, 2 and 1.
        for (unsigned chapter = GMMAP_CHAPTER_LAST; chapter >= 1; --chapter) {
            if (!(chapters & (1u << chapter)))
                continue;
            const uint32_t port = ConstMissionGetChapter(chapter)->missions[0];
            if (port < MISSIONS && GmMapIsUnlocked(port, ConstMissionGet(port)))
                portList->Add(port);
        }
        // The home port is added when another chapter's port is open; otherwise this branch leaves
        // the list empty.
        if (portList->Count() && homePort < MISSIONS)
            portList->Add(homePort);
    } else if (world != GMMAP_WORLD_NO_FLAG11_PORT && homePort < MISSIONS) {
        portList->Add(homePort);
    }
    const ConstMission* extra = ConstMissionGet(GM_MAP_PORT_MISSION_EXTRA);
    if (!GmMapIsUnlocked(GM_MAP_PORT_MISSION_EXTRA, extra))
        return;
    // The extra port joins only if a listed port shares its world. The i-- > 0 form keeps the
    // unsigned index right for an empty list, and returning at once adds it a single time.
    for (unsigned i = portList->Count(); i-- > 0;) {
        if (ConstMissionGet((*portList)[i])->world == extra->world) {
            portList->Add(GM_MAP_PORT_MISSION_EXTRA);
            return;
        }
    }
}

uint32_t GmMapGetMissionFactionSide(unsigned mission) {
    if (mission >= MISSIONS)
        return GM_MAP_FACTION_SIDE_NONE;
    const ConstMission* record = ConstMissionGet(mission);
    if (record->world != GMMAP_WORLD_FACTIONS)
        return GM_MAP_FACTION_SIDE_NONE;
    // A side fixed in the record wins over the one worked out below.
    if (record->data10[1] != GM_MAP_FACTION_SIDE_NONE)
        return record->data10[1];
    if (!record->data10[0])
        return GM_MAP_FACTION_SIDE_NONE;
    // The value is compared with the record's threshold: for a threshold of 10, a value of 9 gives
    // side 1 and 10 gives side 0.
    return GuildCliGetLocationBatchValue() < record->data10[0] ? GM_MAP_FACTION_SIDE_1 : GM_MAP_FACTION_SIDE_0;
}

uint32_t GmMapGetFactionTeamColor(uint32_t side) {
    switch (side) {
    case GM_MAP_FACTION_SIDE_0:
        return 1;
    case GM_MAP_FACTION_SIDE_1:
        return 2;
    default:
        return 5;
    }
}

uint32_t GmMapGetActiveQuestMission() {
    uint32_t quest = 0, mission = MISSIONS;
    CharPosition marker;
    if (!CharCliGetCurrentChallenge(&quest, &marker, &mission))
        return MISSIONS;
    return mission;
}

bool GmMapShowsFootprints(uint32_t mapKind, uint32_t missionFlags) {
    return mapKind != MISSION_MAP_OUTPOST && !(missionFlags & GMMAP_FLAG_OWN_IMAGE);
}
