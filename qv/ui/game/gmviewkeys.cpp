// Game view key commands.
//
// The frame system maps keys to control ids; the game view registers the
// ids it handles and receives each press as frame message 30 and each
// release as 32, with the modifiers held (bit 2, Shift, reverses a cycle).
// A press passes eight stages in order, and the first that takes the key
// ends it:
//   1. a game master's commands (Ctrl and Shift exactly);
//   2. the free camera's keys while the free camera is on;
//   3. while a cinematic runs, nothing more;
//   4. a key of start-menu items none of which is enabled now does nothing;
//   5. the mission map key;
//   6. while the mission map covers the view, nothing more;
//   7. keyboard walking (not observing, free camera off), which closes
//      the NPC windows when it takes the key;
//   8. the command table.
// Commands that hold a state while their key is down (the two kind
// groups, both groups, the reverse view, free look, suppressed actions)
// set it on the press and restore it on the release.
//
// Records that come from the server (party list entries, pet records) may
// be missing: the command then ends with a log line.
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmselect.h"

#include <math.h>
#include <stdio.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapmission.h"
#include "engine/map/mapquery.h"
#include "engine/map/mapvis.h"
#include "engine/model/mdldraw.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/chat/ctedit.h"
#include "qv/cinematic/cinecli.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgdevsound.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/map/gmmapworld.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Message numbers are private to their receiver, so equal values here don't clash: 70 sets a
// weapon set on the weapon bar, a state on the chat and the open state on the mission map. Check
// which frame a send goes to before reusing or changing one.
enum : unsigned {
    KEYS_MAP_OUTPOST = 0,
    KEYS_MAP_GAME = 1,
    KEYS_FOE_MASK_GAME = 0x2008,
    KEYS_FOE_MASK = 0x2000001,
    KEYS_MASK_A_OTHER = 0x6A0,
    // Each mask for an observer is the player's mask of the same use without bit 0x2000000. The
    // same holds for the B pair and for the ally picks below, so a change to one of a pair
    // normally belongs in the other too.
    KEYS_MASK_A_GAME_OBSERVING = 0x8000693,
    KEYS_MASK_A_GAME = 0xA000693,
    KEYS_MASK_B_OBSERVING = 0x800249F,
    KEYS_MASK_B = 0xA00249F,
    KEYS_MASK_B_DEFAULT = 0x404,
    KEYS_MISSION_FLAG_40000 = 0x40000,
    KEYS_PREF_GROUP_A = 89,
    KEYS_PREF_GROUP_B = 90,
    KEYS_PREF_MASK_B = 59,
    KEYS_PREF_PARTY_FRAMES = 36,
    KEYS_PREF_CONCISE = 50,
    KEYS_PICK_NPC = 0x1000600,
    KEYS_PICK_ALLY_GAME_OBSERVING = 0x8000093,
    KEYS_PICK_ALLY_GAME = 0xA000093,
    KEYS_PICK_ALLY_OTHER = 0xA0,
    KEYS_VIEW_TYPE_CHAR = 219,
    KEYS_AGENT_FLAG_DEAD = 0x10,
    KEYS_HERO_SKIP = 38,
    KEYS_MISSION_START_TYPE = 1,
    // Children and their messages.
    KEYS_CHILD_PARTY = 89,
    KEYS_PARTY_STYLES = 0x20,
    KEYS_CHILD_SPAWNED = 134,
    KEYS_CHILD_OBSERVE_QUESTION = 87,
    KEYS_CHILD_SOUND_DEV = 16,
    KEYS_CHILD_DEV_TEXT = 17,
    KEYS_SOUND_DEV_STYLES = 0x20,
    KEYS_SOUND_DEV_DIALOG_STYLE = 65,
    KEYS_MSG_WEAPON_SET = 70,
    KEYS_MSG_WEAPON_CYCLE = 71,
    KEYS_MSG_INVENTORY_BAG = 72,
    KEYS_MSG_COMPASS_COMMAND = 74,
    KEYS_MSG_COMPASS_CANCEL = 75,
    KEYS_MSG_CHAT_STATE0 = 70,
    KEYS_MSG_CHAT_FOCUS = 71,
    KEYS_MSG_CHAT_ASK = 72,
    KEYS_MSG_CHAT_STATE1 = 73,
    KEYS_MSG_CHAT_STATE2 = 74,
    KEYS_MSG_CHAT_INPUT = 75,
    KEYS_MSG_MAP_STATE = 70,
    KEYS_MISSION_MAP_STYLE = 0xA0,
    KEYS_QUESTION_STYLE = 0x254000,
    KEYS_QUESTION_TEXT = 830,
    KEYS_QUESTION_YES = 25,
    KEYS_QUESTION_NO = 26,
    // Timer id on the view, not on the map frame. It is started with the fade in and killed when
    // the map closes before that fade is over.
    KEYS_TIMER_MISSION_MAP = 1,
    KEYS_SHOW_MISSION_MAP = 2,
    // Template windows.
    KEYS_UI_TEMPLATE_ASK = 0x100001B5,
    KEYS_UI_TEMPLATE_CLOSE = 0x100001B4,
    KEYS_UI_TEMPLATE_SKILL = 0x100001B6,
    KEYS_UI_TEMPLATE_MANAGE = 0x100001B7,
    KEYS_UI_TEMPLATE_EQUIP = 0x100001B8,
    KEYS_UI_SCREEN_EFFECT = 0x10000034,    // {kind, strength}
    // First and last of a run of four messages, both ends included. KeysSkillEcho registers and
    // unregisters the whole run, so the values between them must stay part of it.
    KEYS_UI_SKILL_ECHO_FIRST = 0x10000024,
    KEYS_UI_SKILL_ECHO_LAST = 0x10000027,
};
// Length of both fades of the mission map. The timer that goes with the fade in takes the same
// value, so the two end together.
const float KEYS_MAP_FADE = 0.3f;
const unsigned KEYS_MAP_STYLES = 0xA0;
const float KEYS_RAY_LENGTH = 25000.0f;

// Mission map states (the frame's user value).
enum : unsigned { KEYS_MAP_FADING_IN = 0, KEYS_MAP_FADING_OUT = 1, KEYS_MAP_SHOWN = 2 };

// The registration lists.
struct KeysRange {
    // Both ends are included; a single control id is written with first equal to last.
    unsigned first, last;
};
// Registered when the local user plays and left out when observing. A new command that acts on the
// player's own character belongs here; it also needs a branch in KeysCommand, because registration
// only makes the key arrive.
const KeysRange KEYS_PLAYER[] = {{175, 175}, {204, 204}, {129, 132}, {178, 181}, {205, 205}, {134, 134},
                                 {143, 143}, {138, 138}, {139, 139}, {194, 194}, {253, 253}, {142, 142},
                                 {202, 203}, {184, 184}, {301, 301}, {164, 171}, {229, 236}, {237, 244},
                                 {245, 252}, {262, 269}, {270, 277}, {278, 285}, {286, 293}};
// Registered for players and observers alike, so the commands behind these ids must cope with
// having no controlled agent.
const KeysRange KEYS_ALWAYS[] = {{128, 128}, {176, 176}, {206, 207}, {133, 133}, {140, 140}, {185, 186},
                                 {228, 228}, {194, 194}, {191, 191}, {189, 189}, {182, 182}, {302, 303},
                                 {209, 213}, {144, 144}, {208, 208}, {218, 218}, {136, 136}, {190, 190},
                                 {161, 161}, {137, 137}, {148, 148}, {304, 304}, {150, 157}, {198, 201},
                                 {147, 147}, {188, 188}, {195, 195}, {149, 149}, {227, 227}, {158, 158},
                                 {196, 197}, {159, 160}, {300, 300}, {305, 306}, {214, 217}, {258, 261},
                                 {219, 219}, {220, 222}, {294, 297}, {223, 226}, {254, 257}};
// Registered only for a game master and with GM_KEYS_REG_GM instead of the usual flags.
// GmViewKeyDown still checks the modifiers itself before it runs one of these commands.
const KeysRange KEYS_GAME_MASTER[] = {{65, 65}, {68, 70}, {75, 76}, {79, 80}, {82, 84}, {86, 86},
                                      {90, 90}, {33, 42}, {26, 27}};

// Values the key commands keep between presses. They live as long as the program, not the view,
// and nothing here resets them when a view is created again.
struct KeysState {
    unsigned missionStart;      // the game master's mission start index
    // Changed by each press of the key; the release has no part in it.
    bool detailHeld;            // command 34
    bool cloth;                 // command 40
    int screenEffect;           // command 38: -1 before preset 0
};
KeysState s_keys = {0, false, false, -1};

bool KeysObserving() {
    return MissionCliIsObserver() != 0;
}

bool KeysFreeCamera() {
    return GmCamGetModeValue(GM_CAM_MODE_FREE) != 0;
}

// Registers each id of each range one by one with the same flags. The inner loop includes the last
// id, so {129, 132} registers four keys.
void KeysRegisterList(unsigned view, const KeysRange* list, unsigned count, unsigned flags) {
    for (unsigned i = 0; i < count; ++i)
        for (unsigned c = list[i].first; c <= list[i].last; ++c)
            FrameRegisterKey(view, c, flags);
}

// Turns the flag argument into the set and clear pair of GmViewChangeFlags, with 0 for the side
// that is not wanted. Several flags may be passed at once, as command 304 does.
void KeysSetFlag(unsigned flag, bool on) {
    GmViewChangeFlags(on ? flag : 0, on ? 0 : flag);
}

// A roster entry of a player carries a player id and goes out as a player selection; any other
// kind is sent as an agent id. The first word asks for a selection without interaction. The pair
// is on this function's stack, so its address is good only while the broadcast runs.
void KeysBroadcastSelect(unsigned kind, uint32_t id) {
    const uint32_t words[2] = {GM_KEYS_SELECT_NO_INTERACT, id};
    if (kind == PARTY_ROSTER_PLAYER)
        FrameBroadcastMessage(GM_KEYS_UI_SELECT_PLAYER, (uintptr_t)words, 0);
    else
        FrameBroadcastMessage(GM_KEYS_UI_SELECT_AGENT, (uintptr_t)words, 0);
}

// ---- compass, heroes and pets ----

void KeysCompassCommand(unsigned view, unsigned key) {
    // Without a compass the command is dropped, though the caller still counts the key as taken.
    const unsigned compass = FrameGetChild(view, GM_VIEW_CODE_COMPASS);
    if (!compass)
        return;
    if (key == GM_KEY_COMMAND_PARTY_CANCEL) {
        FrameSendMessage(compass, KEYS_MSG_COMPASS_CANCEL, 0, 0);
        return;
    }
    // Flag numbers run on across two separate id ranges: 214 to 217 give 0 to 3, 258 to 261 give 4
    // to 7, and the action cancel key gives 8. For example, key 259 becomes 259 - 258 + 4 = 5.
    unsigned flag;
    if (key >= 214 && key <= 217)
        flag = key - 214;
    else if (key >= 258 && key <= 261)
        flag = key - 258 + 4;
    else if (key == GM_KEY_ACTION_CANCEL)
        flag = 8;
    else {
        // Both callers in the command table pass only keys covered above. A new compass key needs
        // its branch here as well as in the table's range test.
        AssertFail("key == CONST_KEY_COMMAND_HENCHMEN || key == CONST_KEY_COMMAND_HERO1 || key == "
                   "CONST_KEY_COMMAND_HERO2 || key == CONST_KEY_COMMAND_HERO3 || key == CONST_KEY_COMMAND_HERO4 || "
                   "key == CONST_KEY_COMMAND_HERO5 || key == CONST_KEY_COMMAND_HERO6 || key == "
                   "CONST_KEY_COMMAND_HERO7 || key == CONST_KEY_ACTION_CANCEL || key == "
                   "CONST_KEY_COMMAND_PARTY_CANCEL",
                   __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(compass, KEYS_MSG_COMPASS_COMMAND, flag, 0);
}

// The pet whose owner passes the test, broadcast to its commander.  A pet
// entry whose record is missing ends the search with a log line.
template <typename OwnerTest>
void KeysPetCommander(OwnerTest ownerTest) {
    // The cursor is the enumeration's own position and must start at 0. From each entry only the
    // agent is used; the owner test and the broadcast work on the record looked up for it.
    unsigned cursor = 0;
    CharPetInfo entry = {};
    while (CharCliFindAgentEntry(&cursor, &entry)) {
        CharPetInfo record = {};
        if (!CharCliLookupAgentRecord(entry.agent, &record)) {
            LogMsg(LOG_SEVERITY_WARNING, "GmView: pet %u has no record; the command ends", entry.agent);
            return;
        }
        // The first match wins and ends the search. The record is a local variable, so receivers
        // can use its address only during the broadcast.
        if (ownerTest(record.owner)) {
            FrameBroadcastMessage(GM_KEYS_UI_PET_COMMANDER, (uintptr_t)&record, 0);
            return;
        }
    }
}

// Goes from the pet's owner to the hero with that agent, then to that hero's commander, and
// compares the commander's slot. An owner of 0, an owner that is no hero, or a hero without a
// commander counts as no match, and the search goes on to the next pet.
void KeysHeroPetCommander(unsigned slot) {
    KeysPetCommander([slot](uint32_t owner) {
        const ActiveHero* hero = owner ? CharCliFindHeroByAgent(owner) : nullptr;
        const GmHeroCommander* commander = hero ? GmHeroCommanderFind(hero->hero) : nullptr;
        return commander && commander->slotIndex == slot;
    });
}

// Uses a skill of a hero chosen by its place in the roster. The commander list turns the roster
// index into a hero id, and the hero list turns that id into the agent that the skill calls need.
// A gap at any step ends the command quietly.
void KeysHeroSkill(unsigned rosterIndex, unsigned slot) {
    const GmHeroCommander* commander = nullptr;
    for (unsigned cursor = 0; const GmHeroCommander* c = GmHeroCommanderEnum(&cursor);)
        if (c->rosterIndex == rosterIndex) {
            commander = c;
            break;
        }
    // Commanders with this hero id take no skill keys.
    if (!commander || commander->heroId == KEYS_HERO_SKIP)
        return;
    const ActiveHero* hero = nullptr;
    for (unsigned i = 0; const ActiveHero* h = CharCliEnumHeroes(i); ++i)
        if (h->hero == commander->heroId) {
            hero = h;
            break;
        }
    if (!hero)
        return;
    // Both start at 0, so a slot that holds no skill ends the command at the test below.
    uint32_t skill = 0, copy = 0;
    CharCliGetSkillBarSlot(hero->agent, slot, &skill, &copy);
    if (!skill)
        return;
    // The order of these tests matters. With actions suppressed the hot key command is sent in any
    // kind of map; only after that does the map kind stop the key. A skill that is already queued
    // is then called without a target, any other one with the current target.
    if (GmViewGetFlags() & GM_VIEW_FLAG_ACTIONS_SUPPRESSED)
        CharCliSendHotKeyCommand(hero->agent, slot);
    else if (MissionCliGetMap() != KEYS_MAP_GAME)
        return;
    else if (CharCliIsHotKeyQueued(hero->agent, slot))
        CharCliUseHotKeySkill(hero->agent, slot);
    else
        CharCliUseHotKeySkillOnTarget(hero->agent, slot, AgentViewGetTarget());
}

// ---- template windows ----

void KeysTemplate(unsigned key) {
    // Window numbers start at 2: key 209 gives 2 and key 213 gives 6. The same number is used to
    // ask whether the window is open, to close it and to choose the message that opens it.
    const unsigned d = key - 209 + 2;
    // These two keys are the ones whose open message starts with 1 (numbers 2 and 5 below), and
    // they need the controlled agent's flag. The test comes before the question, so without the
    // flag the key doesn't close an open window either.
    if ((key == 209 || key == 212) && !CharCliIsControlledFlag11())
        return;
    // The answer comes back through this variable while the broadcast runs. It starts at 0, so
    // when nobody answers, the window counts as closed and is opened.
    uint32_t open = 0;
    const uint32_t ask[2] = {d, (uint32_t)(uintptr_t)&open};
    FrameBroadcastMessage(KEYS_UI_TEMPLATE_ASK, (uintptr_t)ask, (uintptr_t)&open);
    if (open) {
        FrameBroadcastMessage(KEYS_UI_TEMPLATE_CLOSE, d, 0);
        return;
    }
    const uint32_t agent = CharCliGetControlledAgent();
    // Numbers 2 and 3 share the skill message and 5 and 6 the equipment message; the first word
    // tells the two of a pair apart. Number 4 opens the manage window, which gets no agent.
    switch (d) {
        case 2: {
            const uint32_t w[2] = {1, agent};
            FrameBroadcastMessage(KEYS_UI_TEMPLATE_SKILL, (uintptr_t)w, 0);
            break;
        }
        case 3: {
            const uint32_t w[2] = {0, agent};
            FrameBroadcastMessage(KEYS_UI_TEMPLATE_SKILL, (uintptr_t)w, 0);
            break;
        }
        case 4: {
            const uint32_t w[1] = {2};
            FrameBroadcastMessage(KEYS_UI_TEMPLATE_MANAGE, (uintptr_t)w, 0);
            break;
        }
        case 5: {
            const uint32_t w[2] = {1, agent};
            FrameBroadcastMessage(KEYS_UI_TEMPLATE_EQUIP, (uintptr_t)w, 0);
            break;
        }
        default: {
            const uint32_t w[2] = {0, agent};
            FrameBroadcastMessage(KEYS_UI_TEMPLATE_EQUIP, (uintptr_t)w, 0);
            break;
        }
    }
}

// ---- the mission map overlay ----

void KeysMissionMapOpen(unsigned view) {
    // Starts the fade in, on a new map frame or on one that is still fading out. A map that is
    // fading in or shown is left alone, so a second call doesn't restart its fade.
    unsigned map = FrameGetChild(view, GM_VIEW_CODE_MISSION_MAP);
    if (map) {
        const unsigned state = FrameGetUserData(map);
        if (state == KEYS_MAP_FADING_IN || state == KEYS_MAP_SHOWN)
            return;
    } else {
        // The world map of the previous mission's world, faded in.
        const unsigned previous = MissionCliGetPrevMissionId();
        // The mission id is checked against the table size before the lookup; an id outside the
        // table gives world 0. The world travels as the frame's create parameter, as a plain
        // number and not as a pointer to anything.
        const uintptr_t world = previous < MISSIONS ? ConstMissionGet(previous)->world : 0;
        map = FrameCreate(view, KEYS_MAP_STYLES, GM_VIEW_CODE_MISSION_MAP, GmMapWorldProc,
                          reinterpret_cast<void*>(world), L"WorldMap");
        if (!map)
            return;
        // A new frame is made transparent at once, so that it isn't seen at full strength before
        // the fade begins.
        FrameSetOpacity(map, 0.0f);
    }
    // The frame's user value is the one record of the map's state. Toggle, close and the key
    // dispatch all read it, so it has to change together with the fade and the timer.
    FrameSetUserData(map, KEYS_MAP_FADING_IN);
    FrameFadeOpacity(map, 0.0f, 1.0f, KEYS_MAP_FADE, 0);
    FrameSetTimer(view, KEYS_TIMER_MISSION_MAP, KEYS_MAP_FADE);
    FrameSendMessage(map, KEYS_MSG_MAP_STATE, 1, 0);
}

// Must be called for a map that is fading in or shown. Both callers rule out a map that is already
// fading out, since a second call would start its fade again from full opacity.
void KeysMissionMapClose(unsigned view, unsigned map) {
    const unsigned state = FrameGetUserData(map);
    // What has to be undone depends on how far the opening got. During the fade in only the timer
    // is outstanding; for a shown map the view flag is cleared and the view's other children are
    // shown again.
    if (state == KEYS_MAP_FADING_IN) {
        FrameKillTimer(view, KEYS_TIMER_MISSION_MAP);
    } else if (state == KEYS_MAP_SHOWN) {
        GmViewChangeFlags(0, GM_VIEW_FLAG_MISSION_MAP);
        ControlSetShownRange(view, KEYS_SHOW_MISSION_MAP, true);
    }
    FrameSendMessage(map, KEYS_MSG_MAP_STATE, 0, 0);
    FrameSetUserData(map, KEYS_MAP_FADING_OUT);
    FrameFadeOpacity(map, 1.0f, 0.0f, KEYS_MAP_FADE, 1);
}

// True only for the fully shown state. While the map fades in or out, key presses still go on to
// walking and to the command table.
bool KeysMissionMapCovers(unsigned view) {
    const unsigned map = FrameGetChild(view, GM_VIEW_CODE_MISSION_MAP);
    return map && FrameGetUserData(map) == KEYS_MAP_SHOWN;
}

// ---- the party window ----

void KeysPartyOpen(unsigned view) {
    GmViewPartyFrameOpen(view);
}

// ---- game-master commands ----

void KeysGmRay() {
    // Builds a ray through the pointer: the pointer is unprojected at depth 0 and at depth 1, and
    // the ray runs from the first point towards the second.
    const MathVec2 p = GmViewGetPointer();
    MathVec3 nearP, farP;
    GrTransformUnprojectPoint(&nearP, p.x, p.y, 0);
    GrTransformUnprojectPoint(&farP, p.x, p.y, 1);
    MathVec3 dir = {farP.x - nearP.x, farP.y - nearP.y, farP.z - nearP.z};
    const float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Leaves the direction as it is when both points coincide, which avoids a division by zero.
    if (len > 0) {
        dir.x /= len;
        dir.y /= len;
        dir.z /= len;
    }
    // Both tests receive this distance by address, so the prop test starts with whatever the
    // terrain test left in it. Keep the terrain test first.
    float t = KEYS_RAY_LENGTH;
    MapIntersectTerrain(&nearP, &dir, &t);
    unsigned prop = 0;
    if (!MapPropsIntersectRay(&nearP, &dir, &t, &prop)) {
        LogMsg(LOG_SEVERITY_NOTE, "No prop intersection found");
        return;
    }
    const wchar_t* name = MapPropGetFileName(prop);
    // Prop files are mostly named by a hexadecimal id, and %x reads the leading hexadecimal
    // digits: the name 1F4 is logged as 0x1f4. A name that doesn't begin with such digits, or that
    // gives 0, is logged as text.
    unsigned fileId = 0;
    if (name && swscanf(name, L"%x", &fileId) == 1 && fileId)
        LogMsg(LOG_SEVERITY_NOTE, "Intersection with prop file 0x%x found", fileId);
    else
        LogMsgW(LOG_SEVERITY_NOTE, L"Intersection with prop file \"%s\" found", name ? name : L"");
}

// Called with true on the press and false on the release. The view flag remembers which of the two
// came last.
void KeysQuickToggle(unsigned view, bool engage) {
    const bool engaged = (GmViewGetFlags() & GM_VIEW_FLAG_QUICK_TOGGLE) != 0;
    // Makes repeated presses harmless. The preference below is flipped, not set, so a second pass
    // in the same direction would turn it back too early.
    if (engage == engaged)
        return;
    LogMsg(LOG_SEVERITY_NOTE, engage ? "Engaging quick-toggle of concise skill descriptions."
                                     : "Disengaging quick-toggle of concise skill descriptions.");
    // Flipping works from whatever the user has chosen: a preference of 0 becomes 1 while engaged
    // and 0 again afterwards, and a preference of 1 goes to 0 and back.
    PrefSetFlag(KEYS_PREF_CONCISE, !PrefGetFlag(KEYS_PREF_CONCISE));
    KeysSetFlag(GM_VIEW_FLAG_QUICK_TOGGLE, engage);
    // The key's registration is swapped along with the state. The old one has to be removed with
    // the flags it was made with, which is why the two lines choose their flags in opposite ways.
    FrameUnregisterKey(view, GM_KEY_GM_QUICK_TOGGLE, engage ? GM_KEYS_REG_GM : GM_KEYS_REG_QUICK_TOGGLE);
    FrameRegisterKey(view, GM_KEY_GM_QUICK_TOGGLE, engage ? GM_KEYS_REG_QUICK_TOGGLE : GM_KEYS_REG_GM);
}

// The developer windows: each key opens its window when absent and closes
// it when open.
void KeysSoundDevToggle(unsigned view) {
    if (unsigned dev = FrameGetChild(view, KEYS_CHILD_SOUND_DEV)) {
        FrameDestroy(dev);
        return;
    }
    const unsigned dev = FrameCreate(view, KEYS_SOUND_DEV_STYLES, KEYS_CHILD_SOUND_DEV, UiDevSoundProc, nullptr,
                                     L"DlgDevSound");
    if (!dev) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the sound developer window was not created");
        return;
    }
    // The dialog behaviour is added on top of the window's own procedure, so the frame must exist
    // first.
    FramePushClass(dev, UiCtlDlgProc, KEYS_SOUND_DEV_DIALOG_STYLE);
}

void KeysDevTextToggle(unsigned view) {
    if (unsigned dev = FrameGetChild(view, KEYS_CHILD_DEV_TEXT)) {
        FrameDestroy(dev);
        return;
    }
    if (!FrameCreate(view, 0, KEYS_CHILD_DEV_TEXT, UiDevTextProc, nullptr, L"DevText")) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the developer text window was not created");
        return;
    }
    // The form is applied to the view, the parent of the new window, and so has to follow the
    // window's creation.
    FrameApplyForm(view, L"GmView-Dialog");
}

// The view flag stands for the registration of the four messages. Both change here together, so
// the flag always tells whether the next press has to register or unregister.
void KeysSkillEcho(unsigned view) {
    const bool on = !(GmViewGetFlags() & GM_VIEW_FLAG_SKILL_ECHO);
    for (unsigned msg = KEYS_UI_SKILL_ECHO_FIRST; msg <= KEYS_UI_SKILL_ECHO_LAST; ++msg)
        on ? FrameRegisterMessage(view, msg) : FrameUnregisterMessage(view, msg);
    KeysSetFlag(GM_VIEW_FLAG_SKILL_ECHO, on);
}

// Returns true when the key was a command here, even one that had nothing to do. False lets the
// press go on through the later stages of GmViewKeyDown, with Ctrl and Shift still in its
// modifiers.
bool KeysGameMaster(unsigned view, unsigned key) {
    switch (key) {
        case 26:
        case 27: {
            // A map without such starts ends the command here, before the remainder below would
            // divide by zero.
            const unsigned count = MapGetMissionStartCount(KEYS_MISSION_START_TYPE);
            if (!count)
                return true;
            // Adding the count before subtracting keeps the unsigned index from passing below 0:
            // with 5 starts, index 0 steps back to (0 + 5 - 1) % 5 = 4. The remainder also brings
            // an index kept from a map with more starts into range: 7 with 3 starts steps forward
            // to 8 % 3 = 2.
            s_keys.missionStart = key == 26 ? (s_keys.missionStart + count - 1) % count
                                            : (s_keys.missionStart + 1) % count;
            GmWalkToMissionStart(s_keys.missionStart);
            return true;
        }
        case 33: MapToggleVisData(); return true;
        case 34:
            // One switch drives two model settings that belong together: full detail is forced and
            // impostors are off, or neither.
            s_keys.detailHeld = !s_keys.detailHeld;
            ModelForceFullDetail(s_keys.detailHeld);
            ModelDisableImpostors(s_keys.detailHeld);
            return true;
        case 35: return false;  // a global model switch that nothing defines: not a command
        case 36: KeysSoundDevToggle(view); return true;
        case 37: KeysDevTextToggle(view); return true;
        case 38: {
            // Presets 1-8 at full strength, then a fade out (strength 0);
            // the counter restarts at -1.
            struct {
                uint32_t kind;
                float strength;
            } effect = {0, 0.0f};
            if (s_keys.screenEffect >= 8) {
                s_keys.screenEffect = -1;
            } else {
                ++s_keys.screenEffect;
                effect = {(uint32_t)(s_keys.screenEffect + 1), 1.0f};
            }
            FrameBroadcastMessage(KEYS_UI_SCREEN_EFFECT, (uintptr_t)&effect, 0);
            return true;
        }
        case 39: MapPropsCycleDisplay(); return true;
        case 40:
            s_keys.cloth = !s_keys.cloth;
            GrClothSetGlobalValue(s_keys.cloth ? 1 : 0);
            return true;
        case 41: CommSendChat(L"/.write", 0); return true;
        case 42: KeysGmRay(); return true;
        case 65: AgentViewLogSaved(); return true;
        case 68: KeysQuickToggle(view, true); return true;
        case 69: return true;
        case 70:
            // The mode has to change before the keys are registered again, because
            // GmViewKeysRegister adds the free camera's keys only while that mode is on. Clearing
            // first drops the set that belonged to the old mode.
            GmCamSetMode(GM_CAM_MODE_FREE, !KeysFreeCamera());
            FrameClearKeyRegistrations(view);
            GmViewKeysRegister(view);
            return true;
        case 75: MapToggleTerrainDebug(); return true;
        case 76: KeysSkillEcho(view); return true;
        case 79: MapTogglePathOverlay(); return true;
        case 80: MapPathToggleDisplay(0x60FF0000u); return true;
        case 83: AgentUpdateAll(); return true;
        case 84: {
            // The pointer runs from -1 to 1 and the walk takes 0 to 1, so -1 becomes 0, the middle
            // 0 becomes 0.5 and 1 stays 1, on both axes.
            const MathVec2 p = GmViewGetPointer();
            GmWalkToScreenPoint(GmWalkScreenPoint{(p.x + 1.0f) * 0.5f, (p.y + 1.0f) * 0.5f});
            return true;
        }
        case 86:
            // Any value other than 1 becomes 1, and 1 becomes 0.
            MapSetPref(0, MapGetPref(0) != 1 ? 1 : 0);
            MapLogOcclusionDev();
            return true;
        case 90: CommSendChat(L"/.hotkey 1 4", 0); return true;
        default: return false;
    }
}

// ---- the command table ----

void KeysInteract(unsigned mode) {
    // The world actions (interaction with the target) are the selection's.
    GmViewInteract(AgentViewGetTarget(), mode, 0);
}

// Picks the previous agent of the mask when reverse is true, else the next one. Callers pass
// either the state of Shift or its opposite, so the two keys of a pair step in opposite directions
// and Shift swaps them.
void KeysPickForward(unsigned mask, bool reverse) {
    reverse ? AgentViewPickPrevious(mask) : AgentViewPickNext(mask);
}

// Handles the keys that come in runs first, by range, and the single keys in the switch below. The
// result says whether the key is a command, not whether it did something: a command whose window
// or target is absent still returns true.
bool KeysCommand(unsigned view, unsigned key, unsigned modifiers) {
    const bool reverse = (modifiers & GM_KEYS_REVERSE) != 0;
    const bool observing = KeysObserving();
    const unsigned mapKind = MissionCliGetMap();
    const unsigned foe = GmViewFoeMask();
    const unsigned chat = FrameGetChild(view, GM_VIEW_CODE_CHAT);
    // Keys 129 to 132 choose weapon sets 0 to 3.
    if (key >= 129 && key <= 132) {
        if (unsigned bar = FrameGetChild(view, GM_VIEW_CODE_WEAPON_BAR))
            FrameSendMessage(bar, KEYS_MSG_WEAPON_SET, key - 129, 0);
        return true;
    }
    if (key >= 150 && key <= 157) {
        GmViewTargetPartyMember(key - 150);
        return true;
    }
    // Carries on from the range above: keys 150 to 157 are party places 0 to 7, and 198 to 201 are
    // places 8 to 11.
    if (key >= 198 && key <= 201) {
        GmViewTargetPartyMember(key - 198 + 8);
        return true;
    }
    if (key >= 164 && key <= 171) {
        GmSkillUseSlot(CharCliGetControlledAgent(), key - 164);
        return true;
    }
    // These keys open the inventory on bag 0 to 3. With the inventory already open, or in a map of
    // type 5, the key is taken and nothing changes.
    if (key >= 178 && key <= 181) {
        if (!FrameGetChild(view, DLG_INVENTORY + GM_VIEW_CODE_FIRST_WINDOW) && !MissionCliIsCurrentMapType5())
            if (unsigned inv = DialogShow(view, DLG_INVENTORY, true, nullptr))
                FrameSendMessage(inv, KEYS_MSG_INVENTORY_BAG, key - 178, 0);
        return true;
    }
    if (key >= 209 && key <= 213) {
        KeysTemplate(key);
        return true;
    }
    if ((key >= 214 && key <= 217) || (key >= 258 && key <= 261) || key == GM_KEY_COMMAND_PARTY_CANCEL) {
        KeysCompassCommand(view, key);
        return true;
    }
    // Seven hero slots in two ranges: 220 to 222 are slots 0 to 2 and 294 to 297 are slots 3 to 6.
    // Key 295, for instance, gives 295 - 294 + 3 = 4.
    if ((key >= 220 && key <= 222) || (key >= 294 && key <= 297)) {
        const unsigned slot = key <= 222 ? key - 220 : key - 294 + 3;
        if (const GmHeroCommander* commander = GmHeroCommanderGetSlot(slot))
            FrameBroadcastMessage(GM_KEYS_UI_HERO_COMMANDER, commander->heroId, 0);
        return true;
    }
    // The same seven slots for the heroes' pets: 224 to 226 are slots 0 to 2 and 254 to 257 are
    // slots 3 to 6.
    if ((key >= 224 && key <= 226) || (key >= 254 && key <= 257)) {
        KeysHeroPetCommander(key <= 226 ? key - 224 : key - 254 + 3);
        return true;
    }
    if (key >= 229 && key <= 293 && !(key >= 254 && key <= 261)) {
        // Seven heroes of eight skills each: 229-252, then 262-293.
        const unsigned i = key <= 252 ? key - 229 : key - 262 + 24;
        // Key 237 gives i = 8, which is hero 1, slot 0; key 262 gives 24, hero 3, slot 0; key 293
        // gives 55, hero 6, slot 7.
        KeysHeroSkill(i / 8, i % 8);
        return true;
    }
    switch (key) {
        case GM_KEY_INTERACT: KeysInteract(0); return true;
        case GM_KEY_CLOSE_ALL: DialogCloseAll(view); return true;
        case 134:
            if (unsigned bar = FrameGetChild(view, GM_VIEW_CODE_WEAPON_BAR))
                FrameSendMessage(bar, KEYS_MSG_WEAPON_CYCLE, reverse ? 0 : 1, 0);
            return true;
        case 136:
            // Without this modifier the key brings up the chat and gives it the focus. With it,
            // the name of the targeted player's character is put into the chat input; a target
            // that is no player's character, or has no name, leaves the chat as it is.
            if (!(modifiers & 2)) {
                if (chat) {
                    FrameSendMessage(chat, KEYS_MSG_CHAT_STATE2, 0, 0);
                    FrameSendMessage(chat, KEYS_MSG_CHAT_FOCUS, 0, 0);
                }
            } else {
                const unsigned target = AgentViewGetTarget();
                const uint32_t player = target ? AgentViewGetPlayerId(target) : 0;
                if (chat && player && AgentViewGetType(target) == KEYS_VIEW_TYPE_CHAR)
                    if (const wchar_t* name = CharCliGetPlayerAltName(player))
                        FrameSendMessage(chat, KEYS_MSG_CHAT_INPUT, (uintptr_t)name, 0);
            }
            return true;
        case 137:
            // While the key is down the group is the opposite of the user's preference: labels
            // that are normally on go off, and the other way round. GmViewKeyUp puts the
            // preference's value back.
            KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_A, !PrefGetFlag(KEYS_PREF_GROUP_A));
            GmViewApplyAgentMasks();
            return true;
        case 138: DialogToggle(view, DLG_ATTRIBUTES, nullptr); return true;
        case 139: DialogToggle(view, DLG_INVENTORY, nullptr); return true;
        case 142: DialogToggle(view, DLG_QUEST, nullptr); return true;
        case 143: DialogToggle(view, DLG_DECK_BUILDER, nullptr); return true;
        case 144: GmCamSetReverseView(true); return true;
        case GM_KEY_TARGET_NEAREST_FOE: AgentViewPickNearest(foe); return true;
        case 148:
            KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_B, !PrefGetFlag(KEYS_PREF_GROUP_B));
            GmViewApplyAgentMasks();
            return true;
        case 149: KeysPickForward(foe, !reverse); return true;  // Shift: previous
        case 158: KeysPickForward(foe, reverse); return true;   // Shift: next
        case 159:
            // The own party's member whose value (an agent it calls) was
            // set last: its agent is targeted.
            if (const PartyMember* member = PartyCliGetOrderedMember(0))
                if (member->value)
                    KeysBroadcastSelect(PARTY_ROSTER_AGENT, member->value);
            return true;
        case 160: {
            // Targets the player's own character, provided that it has a valid view.
            const uint32_t agent = CharCliGetControlledAgent();
            if (agent && AgentViewIsAgentValid(agent))
                AgentViewSetManualTarget(agent);
            return true;
        }
        case 161:
            if (chat) {
                // The chat is asked for its state and answers through this variable. It starts at
                // 0, so a chat that doesn't answer gets state 0.
                int answer = 0;
                FrameSendMessage(chat, KEYS_MSG_CHAT_ASK, 0, (uintptr_t)&answer);
                FrameSendMessage(chat, answer ? KEYS_MSG_CHAT_STATE1 : KEYS_MSG_CHAT_STATE0, 0, 0);
            }
            return true;
        case GM_KEY_ACTION_CANCEL:
            CharCliSendMsg47();
            CharCliSendControlledPosition();
            GmWalkStopAutoRun();
            GmWalkCancelClick();
            // Ends the cancel with the compass, where this key becomes flag 8. The steps above
            // don't depend on whether a compass is there.
            KeysCompassCommand(view, key);
            return true;
        case 176: GmCamSetFreeLook(true); return true;
        case 182: DialogToggle(view, DLG_MAP_WINDOW, nullptr); return true;
        case 184: DialogToggle(view, DLG_INV_AGGREGATE, nullptr); return true;
        case 185: DialogToggle(view, DLG_FRIENDS, nullptr); return true;
        case 186: DialogToggle(view, DLG_GUILD, nullptr); return true;
        case 189: DialogToggle(view, DLG_SCORE_CHART, nullptr); return true;
        case 188:
            // The allies to look for depend on the kind of map, and in a game map also on whether
            // the user observes.
            if (mapKind == KEYS_MAP_GAME)
                AgentViewPickNearest(observing ? KEYS_PICK_ALLY_GAME_OBSERVING : KEYS_PICK_ALLY_GAME);
            else
                AgentViewPickNearest(KEYS_PICK_ALLY_OTHER);
            return true;
        case 190:
            // A reply: the whisper line with the newest whisper name.
            if (chat) {
                // The state comes first, so that the name goes into the whisper line and not into
                // the line that was open before.
                FrameSendMessage(chat, KEYS_MSG_CHAT_STATE2, 0, 0);
                FrameSendMessage(chat, KEYS_MSG_CHAT_INPUT, (uintptr_t)ChatEditGetLastWhisperName(), 0);
            }
            return true;
        case 191:
            if (mapKind != KEYS_MAP_OUTPOST)
                GmViewPartyWindowToggle(view);
            else
                DialogToggle(view, DLG_PARTY_SEARCH, nullptr);
            return true;
        case 194:
            if (observing)
                GmViewObserveQuestion(view);
            else
                DialogToggle(view, DLG_OBSERVE_SELECT, nullptr);
            return true;
        case 195: AgentViewPickNearest(KEYS_PICK_NPC); return true;
        case 196: KeysPickForward(KEYS_PICK_NPC, !reverse); return true;
        case 197: KeysPickForward(KEYS_PICK_NPC, reverse); return true;
        case 202: GmViewCyclePartyTarget(!reverse); return true;
        case 203: GmViewCyclePartyTarget(reverse); return true;
        case 204: KeysInteract(1); return true;
        case 205: CharCliCancelAction(); return true;
        case 206: GmCamZoomSteps(1); return true;
        case 207: GmCamZoomSteps(-1); return true;
        case GM_KEY_SUPPRESS_ACTIONS: KeysSetFlag(GM_VIEW_FLAG_ACTIONS_SUPPRESSED, true); return true;
        case 218:
            if (mapKind == KEYS_MAP_OUTPOST && CharCliIsControlledFlag11())
                DialogToggle(view, DLG_PVP_ITEM_CREATE, nullptr);
            return true;
        case 223: {
            // The lambda also tests that the owner is not 0. Without that, a user with no
            // controlled agent, whose id is 0 too, would match a pet that has no owner.
            const uint32_t controlled = CharCliGetControlledAgent();
            KeysPetCommander([controlled](uint32_t owner) { return owner && owner == controlled; });
            return true;
        }
        case 227: AgentViewSetManualTarget(0); return true;
        case 228: DialogToggle(view, DLG_HELP_GUIDE, nullptr); return true;
        case 253: DialogToggle(view, DLG_PARTY_MINIONS, nullptr); return true;
        case 300: {
            // Repeated presses walk through the foes. A foe targeted by hand moves on to the next
            // one; failing that, an automatic target that is a foe becomes the manual one; failing
            // both, the nearest foe is picked.
            const unsigned manual = AgentViewGetManualTarget();
            const unsigned automatic = AgentViewGetAutoTarget();
            if (manual && AgentViewTestFlag(manual, foe))
                AgentViewPickNext(foe);
            else if (automatic && AgentViewTestFlag(automatic, foe))
                AgentViewSetManualTarget(automatic);
            else
                AgentViewPickNearest(foe);
            return true;
        }
        case 301: {
            // Makes the camera look at the target. An automatic target is first made the manual
            // one; with no target at all, agent 0 is passed on.
            unsigned agent = AgentViewGetManualTarget();
            if (!agent) {
                agent = AgentViewGetAutoTarget();
                if (agent)
                    AgentViewSetManualTarget(agent);
            }
            GmCamSetLookAgent(agent);
            return true;
        }
        case 302:
            // The key undoes one thing at a time: with a manual target the first press clears the
            // target, and the windows close at a press made without one.
            if (AgentViewGetManualTarget())
                AgentViewClearPick();
            else
                DialogCloseAll(view);
            return true;
        case GM_KEY_START_MENU: GmStartMenuToggle(view); return true;
        case 304:
            // Turns both groups on whatever the preferences say. The release then clears just
            // those whose preference is off.
            KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_A | GM_VIEW_FLAG_KIND_GROUP_B, true);
            GmViewApplyAgentMasks();
            return true;
        case 305: AgentViewPickNextOfKindA(foe); return true;
        case 306: AgentViewPickNextOfKindB(foe); return true;
        default: return false;
    }
}

}  // namespace

// ---- masks ----

unsigned GmViewFoeMask() {
    // GmViewAgentMaskA uses the same two values for group B, so the foe keys and the foe labels
    // cover the same agents. Change both places together.
    return MissionCliGetMap() == KEYS_MAP_GAME ? KEYS_FOE_MASK_GAME : KEYS_FOE_MASK;
}

// Works from its arguments alone and joins the masks of the groups that are on; with neither flag
// the mask is 0. In a game map, not observing and with both groups on, it is 0x2008 | 0xA000693 =
// 0xA00269B.
unsigned GmViewAgentMaskA(unsigned viewFlags, unsigned mapKind, bool observing) {
    unsigned mask = 0;
    if (viewFlags & GM_VIEW_FLAG_KIND_GROUP_B)
        mask |= mapKind == KEYS_MAP_GAME ? KEYS_FOE_MASK_GAME : KEYS_FOE_MASK;
    if (viewFlags & GM_VIEW_FLAG_KIND_GROUP_A) {
        if (mapKind != KEYS_MAP_GAME)
            mask |= KEYS_MASK_A_OTHER;
        else
            mask |= observing ? KEYS_MASK_A_GAME_OBSERVING : KEYS_MASK_A_GAME;
    }
    return mask;
}

// The wide mask needs all three: a game map, the mission flag and the preference. If one fails,
// the default applies and observing makes no difference.
unsigned GmViewAgentMaskB(unsigned mapKind, uint32_t missionFlags, bool observing, bool pref59) {
    if (mapKind == KEYS_MAP_GAME && (missionFlags & KEYS_MISSION_FLAG_40000) && pref59)
        return observing ? KEYS_MASK_B_OBSERVING : KEYS_MASK_B;
    return KEYS_MASK_B_DEFAULT;
}

// Computes both label masks from the current flags, map and preferences and hands them to the
// agent view. It remembers nothing, so it has to be called after each change of a group flag; the
// key commands set the flag first and then call it.
void GmViewApplyAgentMasks() {
    const bool observing = KeysObserving();
    const unsigned mapKind = MissionCliGetMap();
    AgentViewSetLabelMask(GmViewAgentMaskA(GmViewGetFlags(), mapKind, observing));
    AgentViewSetNearLabelMask(GmViewAgentMaskB(mapKind, MissionCliGetCurrentMapFlags(), observing,
                                               PrefGetFlag(KEYS_PREF_MASK_B) != 0));
}

// ---- party targeting ----

void GmViewTargetPartyMember(unsigned n) {
    const uint32_t party = PartyCliGetOwnPartyId();
    if (!party)
        return;
    // Asking for a place past the end of the party is normal, since the keys cover twelve places
    // whatever the party's size. No entry, or one that is neither a player nor an agent, ends the
    // command without a message.
    const PartyRosterEntry* entry = PartyCliGetPartyListEntry(party, n);
    if (!entry || (entry->kind != PARTY_ROSTER_PLAYER && entry->kind != PARTY_ROSTER_AGENT))
        return;
    KeysBroadcastSelect(entry->kind, entry->id);
}

// Steps through the party list from the current target to the next entry that can be selected, and
// wraps at both ends.
void GmViewCyclePartyTarget(bool forward) {
    const uint32_t party = PartyCliGetOwnPartyId();
    if (!party)
        return;
    const uint32_t controlled = CharCliGetControlledAgent();
    // Without a living character of its own, the step starts from the selected agent instead of
    // the target, and the check for a valid agent is dropped below, so the very next entry is
    // taken.
    const bool fromSelected = !controlled || (AgentViewGetFlags(controlled) & KEYS_AGENT_FLAG_DEAD);
    const unsigned reference = fromSelected ? AgentViewGetSelectedAgent() : AgentViewGetTarget();
    // The party list runs through all four groups in one numbering, so their counts are added up
    // to get the range of positions.
    const unsigned n = PartyCliGetPartyMemberCount(party) + PartyCliGetPartyList2Count(party) +
                       PartyCliGetPartyList3Count(party) + PartyCliGetExtraCount(party);
    if (!n)
        return;
    const PartyRosterEntry* at = nullptr;
    if (reference) {
        // Entries of players are found by player id, all others by agent id, so the kind of the
        // reference decides which lookup is used.
        const uint32_t player = AgentViewGetPlayerId(reference);
        at = player ? PartyCliFindInPartyList2ByRecord(party, player) : PartyCliFindMemberByAgent(party, reference);
    }
    // The value n, one past the last position, means that the reference is not in the list. The
    // first step then leads to 0 going forward and to n - 1 going back.
    unsigned index = at && at->position < n ? at->position : n;
    // Here n means that no entry has been visited yet. The loop stores the first one it reaches
    // and stops when it comes back to it, so each entry is tried once at most. With n = 4 and a
    // start at 2, forward visits 3, 0, 1 and 2, then meets 3 again and returns.
    unsigned first = n;
    for (;;) {
        index = forward ? (index + 1 >= n ? 0 : index + 1) : (index == 0 || index > n ? n - 1 : index - 1);
        if (first == n)
            first = index;
        else if (index == first)
            return;     // round once: nothing acceptable
        const PartyRosterEntry* entry = PartyCliGetPartyListEntry(party, index);
        if (!entry) {
            // The list comes from the server: a missing entry ends the cycle.
            LogMsg(LOG_SEVERITY_WARNING, "GmView: party list entry %u of %u is missing; the cycle ends", index, n);
            return;
        }
        // The entry's id is an agent id except for players, whose agent has to be looked up for
        // the check below. The broadcast still sends the entry's own id.
        uint32_t agent = entry->id;
        if (entry->kind == PARTY_ROSTER_PLAYER)
            agent = CharCliGetPlayerAgentId(entry->id);
        if (fromSelected || (agent && AgentViewIsAgentValid(agent))) {
            KeysBroadcastSelect(entry->kind, entry->id);
            return;
        }
    }
}

// ---- examine ----

void GmViewFormatExamine(uint32_t target, wchar_t* out, unsigned outChars) {
    // Without a buffer nothing is written; the caller's text stays untouched.
    if (!out || !outChars)
        return;
    // The agent id is written in decimal: target 57 gives "/.examine 57".
    swprintf(out, outChars, L"/.examine %u", target);
}

// ---- registration and dispatch ----

void GmViewKeysRegister(unsigned view) {
    // The set of keys depends on three things: whether the user observes, is a game master, and
    // has the free camera on. When one of them changes, clear the registrations and call this
    // again, as the reload message and game master command 70 do; calling it alone adds to what is
    // already there.
    if (!KeysObserving()) {
        KeysRegisterList(view, KEYS_PLAYER, sizeof(KEYS_PLAYER) / sizeof(KEYS_PLAYER[0]), GM_KEYS_REG_FLAGS);
        GmWalkRegisterControls(view);
    }
    KeysRegisterList(view, KEYS_ALWAYS, sizeof(KEYS_ALWAYS) / sizeof(KEYS_ALWAYS[0]), GM_KEYS_REG_FLAGS);
    if (MissionCliIsGameMaster())
        KeysRegisterList(view, KEYS_GAME_MASTER, sizeof(KEYS_GAME_MASTER) / sizeof(KEYS_GAME_MASTER[0]),
                         GM_KEYS_REG_GM);
    if (KeysFreeCamera())
        GmCamRegisterFreeKeys(view);
}

// These are the messages that GmViewKeysOnMessage answers. A new case there needs its message in
// this list, or it won't arrive.
void GmViewKeysRegisterMessages(unsigned view) {
    for (unsigned msg : {(unsigned)GM_KEYS_UI_RELOAD, (unsigned)GM_KEYS_UI_EXAMINE, (unsigned)GM_KEYS_UI_EXAMINE_MODE})
        FrameRegisterMessage(view, msg);
}

bool GmViewKeyDown(unsigned view, const FrameKeyRecord* rec) {
    if (!rec)
        return false;
    const unsigned key = rec->key;
    // 1. The game master's commands.
    if (MissionCliIsGameMaster() && rec->modifiers == GM_KEYS_GM_MODIFIERS && KeysGameMaster(view, key))
        return true;
    // 2. The free camera.
    if (KeysFreeCamera()) {
        // The free camera reports through this variable whether it used the key. A key it doesn't
        // use goes on to the later stages, so other commands still work while the camera is free.
        bool taken = false;
        GmCamFreeKeyDown(key, &taken);
        if (taken)
            return true;
    }
    // 3. A cinematic.
    if (CineCliIsRunning())
        return true;
    // 4. A key whose start-menu items are all disabled.
    if (GmStartMenuKeyIsDisabled(key))
        return true;
    // 5. The mission map.
    if (key == GM_KEY_MISSION_MAP) {
        GmViewMissionMapToggle(view);
        return true;
    }
    // 6. The mission map covers the view.
    if (KeysMissionMapCovers(view))
        return true;
    // 7. Keyboard walking.
    if (!KeysObserving() && !KeysFreeCamera() && GmWalkControlDown(key)) {
        DialogCloseNpcInteract(view);
        return true;
    }
    // 8. The command table.
    return KeysCommand(view, key, rec->modifiers);
}

// A release doesn't pass the stages of a press. It is handled during a cinematic and under the
// mission map too, so a state that was set by a press doesn't stay on because something covered
// the view in between.
void GmViewKeyUp(unsigned view, const FrameKeyRecord* rec) {
    if (!rec)
        return;
    const unsigned key = rec->key;
    // Tests the view flag and not the modifiers: when Ctrl or Shift is let go before the key
    // itself, the toggle is still undone.
    if (MissionCliIsGameMaster() && key == GM_KEY_GM_QUICK_TOGGLE &&
        (GmViewGetFlags() & GM_VIEW_FLAG_QUICK_TOGGLE)) {
        KeysQuickToggle(view, false);
        return;
    }
    switch (key) {
        case 137:
            // Goes back to the preference instead of simply clearing the flag, because the press
            // may have turned off a group that the user normally has on.
            KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_A, PrefGetFlag(KEYS_PREF_GROUP_A) != 0);
            GmViewApplyAgentMasks();
            break;
        case 148:
            KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_B, PrefGetFlag(KEYS_PREF_GROUP_B) != 0);
            GmViewApplyAgentMasks();
            break;
        case 304:
            // Command 304 turned both groups on, so a group whose preference is on is already
            // right and only the others have to be cleared.
            if (!PrefGetFlag(KEYS_PREF_GROUP_A))
                KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_A, false);
            if (!PrefGetFlag(KEYS_PREF_GROUP_B))
                KeysSetFlag(GM_VIEW_FLAG_KIND_GROUP_B, false);
            GmViewApplyAgentMasks();
            break;
        case 144: GmCamSetReverseView(false); break;
        case 176: GmCamSetFreeLook(false); break;
        case GM_KEY_SUPPRESS_ACTIONS: KeysSetFlag(GM_VIEW_FLAG_ACTIONS_SUPPRESSED, false); break;
        default: break;
    }
    // Passed on whether or not the free camera is still on, so that a camera key held while the
    // mode ended is released as well. The null says that the answer is not wanted.
    GmCamFreeKeyUp(key, nullptr);
    if (!KeysObserving())
        GmWalkControlUp(key);
}

// Returns true for each of its three messages, including those it ignores because the user is no
// game master or has no target. False means that the message belongs to someone else.
bool GmViewKeysOnMessage(unsigned view, unsigned msg, uintptr_t param1) {
    switch (msg) {
        case GM_KEYS_UI_RELOAD:
            // Cleared first, so that keys the user may no longer use disappear before the current
            // set is added.
            FrameClearKeyRegistrations(view);
            GmViewKeysRegister(view);
            GmStartMenuCreateIcons(view);
            if (!MissionCliIsGameMaster())
                KeysSetFlag(GM_VIEW_FLAG_EXAMINE, false);
            return true;
        case GM_KEYS_UI_EXAMINE: {
            // The target is read once and used for both the text and the chat call, so the two
            // can't name different agents.
            const unsigned target = AgentViewGetTarget();
            if (!MissionCliIsGameMaster() || !target)
                return true;
            wchar_t text[GM_VIEW_EXAMINE_CHARS];
            GmViewFormatExamine(target, text, GM_VIEW_EXAMINE_CHARS);
            CommSendChat(text, target);
            return true;
        }
        case GM_KEYS_UI_EXAMINE_MODE: {
            if (!MissionCliIsGameMaster())
                return true;
            // The view flag is the state; the new value is worked out once and also chooses the
            // text that is posted.
            const bool on = !(GmViewGetFlags() & GM_VIEW_FLAG_EXAMINE);
            KeysSetFlag(GM_VIEW_FLAG_EXAMINE, on);
            CommCliPostCodedText(10, TextEncodeIdArgs(8, TEXT_PARAM_STR1,
                                                      on ? L"Examine mode enabled." : L"Examine mode disabled.", 0));
            return true;
        }
        default:
            (void)param1;
            return false;
    }
}

// ---- the operations shared with the start menu ----

void GmViewMissionMapToggle(unsigned view) {
    // One key serves both directions. A press during a fade turns it round: a map fading in starts
    // to close, and one fading out is opened again on the same frame.
    const unsigned map = FrameGetChild(view, GM_VIEW_CODE_MISSION_MAP);
    if (!map) {
        KeysMissionMapOpen(view);
        return;
    }
    switch (FrameGetUserData(map)) {
        case KEYS_MAP_FADING_IN:
        case KEYS_MAP_SHOWN: KeysMissionMapClose(view, map); break;
        case KEYS_MAP_FADING_OUT: KeysMissionMapOpen(view); break;
        default:
            AssertFail("No valid case for switch variable '\"\"'", __FILE__, __LINE__);
            break;
    }
}

// Returns true for any notification from the mission map's child, although only the request to
// close is acted on. Other children's codes are left to the caller.
bool GmViewMissionMapOnNotify(unsigned view, unsigned code, unsigned notification) {
    if (code != GM_VIEW_CODE_MISSION_MAP)
        return false;
    if (notification == GM_MAP_WORLD_NOTIFY_CLOSE)
        if (const unsigned map = FrameGetChild(view, code))
            if (FrameGetUserData(map) != KEYS_MAP_FADING_OUT)
                KeysMissionMapClose(view, map);
    return true;
}

void GmViewPartyWindowToggle(unsigned view) {
    // May be 0. Each branch below deals with both cases.
    const unsigned party = FrameGetChild(view, KEYS_CHILD_PARTY);
    if (!KeysObserving()) {
        if (MissionCliGetMap() != KEYS_MAP_OUTPOST) {
            if (party)
                FrameDestroy(party);
            else
                KeysPartyOpen(view);
        } else if (party) {
            // In an outpost the window is brought to the front and not closed. When there is none,
            // nothing is opened here.
            FrameActivatePopup(party);
        }
        return;
    }
    // Observing: the party frames show and hide together.
    const bool show = ControlGetMask(view, KEYS_CHILD_PARTY) & 1;
    // Bit 0 of the control's mask is set while the window is hidden, so the new state is the
    // opposite of what is on screen. This has to come before the open at the end, because
    // GmViewPartyFrameOpen hides a new window whose mask is set.
    ControlSetShown(view, KEYS_CHILD_PARTY, show, 0);
    PrefSetFlag(KEYS_PREF_PARTY_FRAMES, show ? 1 : 0);
    // Children with this code may occur more than once, so the loop goes through all of them
    // instead of asking for one. It also notes whether there was any, which decides whether a
    // party window has to be opened at the end.
    bool spawned = false;
    for (unsigned child = FrameGetRelation(view, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(view, FRAME_REL_CHILD_NEXT, child))
        if (FrameGetChildId(child) == KEYS_CHILD_SPAWNED) {
            spawned = true;
            FrameShow(child, show);
        }
    // Opens a window only when the frames are to be shown and neither a party window nor a spawned
    // frame exists; otherwise the press would seem to do nothing.
    if (show && !spawned && !party)
        KeysPartyOpen(view);
}

void GmViewObserveQuestion(unsigned view) {
    // A question that is still open is replaced, so that pressing the key again doesn't stack a
    // second box under the same child code.
    if (unsigned old = FrameGetChild(view, KEYS_CHILD_OBSERVE_QUESTION))
        FrameDestroy(old);
    const unsigned box = FrameCreate(view, KEYS_QUESTION_STYLE, KEYS_CHILD_OBSERVE_QUESTION, UiMsgBoxProc,
                                     (void*)TextEncodeId(KEYS_QUESTION_TEXT), L"ObserveQuestion");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    // Replaces the labels of the message box's own buttons, so the box has to exist by now.
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_6, TextEncodeId(KEYS_QUESTION_YES));
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(KEYS_QUESTION_NO));
}

void GmViewPartyFrameOpen(unsigned view) {
    const bool observing = KeysObserving();
    // An observer has no party of their own, so a different test tells whether there is one to
    // show. Without a party no window is opened.
    const bool hasParty = observing ? PartyCliIsFlag8Set() != 0 : PartyCliGetOwnPartyId() != 0;
    if (!hasParty)
        return;
    // At most one party window exists: an open one is brought to the front and the set-up below is
    // skipped.
    if (unsigned party = FrameGetChild(view, KEYS_CHILD_PARTY)) {
        FrameActivatePopup(party);
        return;
    }
    const unsigned party = FrameCreate(view, KEYS_PARTY_STYLES, KEYS_CHILD_PARTY, PtFrameProc, nullptr, L"Party");
    if (!party) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the party window was not created");
        return;
    }
    // A set mask means that the user has hidden this control, so the new window is created but
    // starts hidden.
    if (ControlGetMask(view, KEYS_CHILD_PARTY))
        FrameShow(party, 0);
    // The party window may be opened after the mission selection, so it is told here that the
    // selection is already open.
    if (DialogGetFrame(view, DLG_SELECT_MISSION))
        FrameSendMessage(party, PT_FRAME_MSG_SELECTION_OPEN, 1, 0);
    // The form gives the default layout and must come first; the user's stored placement is then
    // applied over it.
    FrameApplyForm(view, L"GmView-Party");
    // The height is the window's own (it fits its panel).
    DialogPlaceFromPref(party, GM_DLG_PREF_PARTY, UI_DLG_STYLE_SIZE_WIDTH);
}
