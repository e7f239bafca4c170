// Game view: the frame over the world.
//
// One game view at a time; its state is module state, reset by the
// creation sequence.  The frame:
//   - steps the world on the frame time (60): downloads, text cache, the
//     camera's update, the 3-D projection, the agent views' camera points;
//   - draws it on the render message (67): model clock, map update for the
//     camera, the agents' models, the hover pick on every fourth frame, the
//     water reflection and the map; the frame's own turn in the interface
//     drawing (49) runs the post-processing pass over what was collected;
//   - routes pointer, wheel and drag input to the camera, walking and the
//     world;
//   - builds the heads-up elements at creation and listens to the global
//     messages that feed the camera and walking.
//
// The 3-D projection is applied before every message that names the frame
// whenever the camera has a view (eye and target apart), so every handler
// (and every model bound while it runs) sees the camera's transforms.  The
// projection's view matrix is loaded, not pushed: nothing stays on the
// renderer's transform stacks.
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/compass/compass.h"

#include <math.h>
#include <string.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/random.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/account/cli/acctcli.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/chat/ctedit.h"
#include "qv/cinematic/cinecli.h"
#include "qv/comm/commcli.h"
#include "qv/const/constaccount.h"
#include "qv/const/constkey.h"
#include "qv/const/constskill.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atbase.h"
#include "qv/ui/game/agenttext/atname.h"
#include "qv/ui/game/agenttext/atparty.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "qv/ui/game/gmagentselection.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmblurb.h"
#include "qv/ui/game/gmbundle.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/game/gmgoldsplit.h"
#include "qv/ui/game/gmdmgmonitor.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/game/gmlayout.h"
#include "qv/ui/game/gmperf.h"
#include "qv/ui/game/gmperson.h"
#include "qv/ui/game/gmselect.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/game/gmskillmonitor.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmviewmsg.h"
#include "qv/ui/game/gmweaponbar.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/gmcinematiceffects.h"
#include "qv/ui/game/gmlabel.h"
#include "qv/ui/game/gmlevelprogress.h"
#include "qv/ui/game/gmmissionprogress.h"
#include "qv/ui/game/gmmissionstatus.h"
#include "qv/ui/game/gmmatch.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/observe/obgameselect.h"
#include "qv/ui/game/party/ptobservedpartieshud.h"
#include "qv/ui/uiaccountfeaturehelpers.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uiplacementcontainer.h"
#include "qv/ui/uiicon.h"
#include "qv/ui/uipage.h"
#include "qv/ui/uiscreen.h"

namespace {

enum : unsigned {
    GM_VIEW_MAP_OUTPOST = 0,            // map kind 0: towns and outposts
    GM_VIEW_MISSION_TYPE_NO_WEAPON_BAR = 5,
    GM_VIEW_SPLIT_STYLES = 48,
    GM_VIEW_TEXT_GOLD_SPLIT_PROMPT = 809,
    GM_VIEW_TEXT_GOLD_SPLIT_BUTTON = 808,   // no weapon-set bar in explorable maps of this type
    GM_VIEW_MAP_EXPLORABLE = 1,         // map kind 1: missions and explorable areas
    GM_VIEW_CLASS_FLAG = 0x40,
    GM_VIEW_MOUSE_FLAGS = 0x2F,
    GM_VIEW_STYLE_BARS = 0x80,
    GM_VIEW_STYLE_BARS_BLACK = 0x1080,
    // Causes for hiding or showing controls, passed along with the shown flag to ControlSetShown
    // and ControlSetShownRange. Keeping them apart lets the cinematic and the mission map each
    // withdraw its own hiding.
    GM_VIEW_SHOW_OWN = 0,
    GM_VIEW_SHOW_CINEMATIC = 1,
    GM_VIEW_SHOW_MISSION_MAP = 2,
    GM_VIEW_SHOW_TYPES = 4,
    // Codes of the frame's timers, told apart in GmViewTimer.
    GM_VIEW_TIMER_ERROR_FADE = 0,
    GM_VIEW_TIMER_MISSION_MAP = 1,
    GM_VIEW_SOUND_LEAVE = 265626,
    GM_VIEW_SOUND_LEAVE_FLAGS = 0x41,
    GM_VIEW_CURSOR_FOE = 9077,
    GM_VIEW_CURSOR_AGENT = 9075,
    GM_VIEW_ALLEGIANCE_FOE = 3,
    GM_VIEW_PICK_MASK = 0x40026DB,
    // While an agent value is dragged over the world this replaces the normal pick mask. Its bit
    // equals GM_VIEW_GADGET_TYPE (512), the agent type that accepts such a drop.
    GM_VIEW_PICK_MASK_DRAG = 0x200,
    GM_VIEW_PICK_NOT_OBSERVING = 0x2000000,
    GM_VIEW_GADGET_TYPE = 512,
    GM_VIEW_GADGET_DROP_FLAG = 4,
    GM_VIEW_ITEM_NO_DROP = 0x100,
    GM_VIEW_NO_BAG_SLOT = 21,
    GM_VIEW_TEXT_FEATURE = 1728,
    GM_VIEW_UNLOCK_NONE = 5,
    GM_VIEW_COMM_SYSTEM = 10,
    GM_VIEW_COMM_HERO = 11,             // the heroes' reminders
    GM_VIEW_TEXT_HERO_REMINDER = 1643,  // names the hero, the reminder as its coded parameter
    GM_VIEW_TEXT_HERO_ATTRIBUTES = 56362,
    GM_VIEW_TEXT_HERO_NO_SKILLS = 56560,
    GM_VIEW_TEXT_HERO_NO_WEAPON = 56561,
    GM_VIEW_TEXT_HERO_SPECIAL = 82876,
    GM_VIEW_TEXT_HERO_SPECIAL_ARG = 82779,
    GM_VIEW_HERO_SPECIAL = 16,          // the hero with a word of its own in some maps
    GM_VIEW_MISSION_HERO_SPECIAL = 0x40000,
    GM_VIEW_CONTROL_HERO_ATTRIBUTES = 143,
    GM_VIEW_CONTROL_HERO_EQUIPMENT = 139,
    // Compared with "greater than", so ten points are the fewest that bring the reminder.
    GM_VIEW_HERO_ATTRIBUTES_MIN = 9,    // unspent points above this (and above half) are worth a word
    GM_VIEW_TRADE_TEXT = 1094,
    GM_VIEW_CHAT_TITLE = 845,
    GM_VIEW_MISSION_STATUS_TITLE = 59866,
    GM_VIEW_MISSION_PROGRESS_TITLE = 742,
    // In milliseconds: a new view starts as if the last trade had been noted 7.5 s earlier.
    GM_VIEW_LAST_TRADE_START = 7500,
    GM_VIEW_MSG_SET_AGENT = 70,
    GM_VIEW_MSG_SET_SKILL_AGENT = 71,
    // Preference flags read at creation.
    GM_VIEW_PREF_SELECT_HOOK = 17,
    GM_VIEW_PREF_CLICK_INTERACTS = 21,
    GM_VIEW_PREF_INVERT_Y = 22,
    GM_VIEW_PREF_GROUND_WALK = 23,
    GM_VIEW_PREF_OBSERVE_OVERVIEW = 24,
    GM_VIEW_PREF_SELECT_FILTER_1 = 57,
    GM_VIEW_PREF_SELECT_FILTER_2 = 58,
    GM_VIEW_PREF_DOUBLE_TAP = 66,
    GM_VIEW_PREF_KIND_GROUP_A = 89,
    GM_VIEW_PREF_KIND_GROUP_B = 90,
    // Mission record flags.
    GM_VIEW_MISSION_NO_PARTY_TAGS_A = 0x10,
    GM_VIEW_MISSION_REFLECT_AGENTS = 0x20000,
    GM_VIEW_MISSION_NO_PARTY_TAGS_B = 0x80000,
    GM_VIEW_MISSION_WORLD_NO_PARTY_TAGS = 1,
    GM_VIEW_MISSION_TYPE_NO_PARTY_TAGS_A = 13,
    GM_VIEW_MISSION_TYPE_NO_PARTY_TAGS_B = 19,
    // The views whose players get party tags.
    GM_VIEW_PARTY_TAG_MASK = 0x2000100,
    GM_VIEW_PARTY_TAG_MASK_OBSERVING = 0x100,
};

// Bound on each coordinate of a frustum corner, in both directions; a corner beyond it gets the
// camera logged.
const float GM_VIEW_FRUSTUM_LIMIT = 1e6f;

// Frame message 16: two-axis movement and rotation input.
enum : unsigned { GM_VIEW_MSG_MOVEMENT = 16 };
// Payload of the movement message. The proc sends rotate to the camera and move to walking, and
// leaves the first word unread.
struct GmViewMovementRecord {
    uint32_t word;
    float move[2];
    float rotate[2];
};

// The game view's state.
struct GmViewState {
    // Zero while no view exists. Creation refuses a second view on this, and the size getter
    // answers zeros.
    unsigned frame;
    // GM_VIEW_FLAG_* bits. Other modules read and change them through GmViewGetFlags and
    // GmViewChangeFlags.
    unsigned flags;
    // Written by GmCamUpdate in each time step. Equal points mean that there is no camera yet.
    MathVec3 eye, target;
    float fov;
    // Pointer position in -1..1 across the view, as the agent pick expects it.
    MathVec2 pointer;
    // Client width and height from the last size change, needed to normalise mouse points.
    float size[2];
    TArray<HGrModel> models;        // the agents' and the map's models of this frame
    TArray<HGrModel> screenModels;  // the map renderer's second list
    // Counts rendered frames; a pick is made when it is a multiple of four.
    unsigned renderCount;
    // Agent type found by the last pick, 0 for none. The cursor is left alone while it stays the
    // same.
    unsigned pickedType;
    unsigned npcAgent;
    unsigned spawnedParties;
    unsigned lastTrade;
    uint32_t clearColour;
    bool selectionHeld;             // a level of selection suspension the view holds
};

// The one instance. Its arrays are emptied when the view is destroyed, while most scalar fields
// are set afresh by GmViewCreate.
GmViewState s_view;

const GmViewState& View() {
    return s_view;
}

bool GmViewObserving() {
    return MissionCliIsObserver() != 0;
}

bool GmViewCinematic() {
    return CineCliIsRunning();
}

// Creation puts both points at the origin, so this is false until the first time step has run the
// camera. Until then no projection is set, as a look-at needs two different points.
bool GmViewHasCamera() {
    const MathVec3& e = s_view.eye;
    const MathVec3& t = s_view.target;
    return e.x != t.x || e.y != t.y || e.z != t.z;
}

// ---- 3-D projection ----

void GmViewLogFrustum(const MathVec3 corners[8]) {
    LogMsg(LOG_SEVERITY_WARNING, "Invalid frustum:");
    LogMsg(LOG_SEVERITY_WARNING, "Fov = %f", (double)s_view.fov);
    LogMsg(LOG_SEVERITY_WARNING, "Position = %f, %f, %f", (double)s_view.eye.x, (double)s_view.eye.y,
           (double)s_view.eye.z);
    LogMsg(LOG_SEVERITY_WARNING, "Target = %f, %f, %f", (double)s_view.target.x, (double)s_view.target.y,
           (double)s_view.target.z);
    LogMsg(LOG_SEVERITY_WARNING, "Fov = %f", (double)s_view.fov);
    for (unsigned i = 0; i < 8; ++i)
        LogMsg(LOG_SEVERITY_WARNING, "Point %u: %f, %f, %f", i, (double)corners[i].x, (double)corners[i].y,
               (double)corners[i].z);
}

// The limits themselves are still valid: 1e6 passes, anything beyond it does not.
bool GmViewCornerValid(const MathVec3& p) {
    // NaN fails every comparison and so counts as outside.
    return p.x >= -GM_VIEW_FRUSTUM_LIMIT && p.x <= GM_VIEW_FRUSTUM_LIMIT && p.y >= -GM_VIEW_FRUSTUM_LIMIT &&
           p.y <= GM_VIEW_FRUSTUM_LIMIT && p.z >= -GM_VIEW_FRUSTUM_LIMIT && p.z <= GM_VIEW_FRUSTUM_LIMIT;
}

// Loads the view matrix from the module's eye and target, sets the camera on the frame and leaves
// the world matrix at identity. GmViewProc calls it ahead of the message handlers, and
// GmViewTimeStep again after moving the camera.
void GmViewSetProjection(unsigned frame) {
    // Up is negative z, so heights in the world grow towards smaller z.
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    // The look-at is applied to a fresh identity, so the previous message's view matrix does not
    // accumulate into this one.
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &s_view.eye, &s_view.target, &up);
    if (!(s_view.fov != 0.0f)) {
        AssertFail("fov != 0.0f", __FILE__, __LINE__);
        return;
    }
    // Mode 0 applies during a cinematic or with the old field-of-view start parameter, mode 2
    // otherwise.
    const int mode = (GmViewCinematic() || ParamGetFlag(PARAM_FLAG_OLDFOV)) ? 0 : 2;
    FrameSetCamera(frame, s_view.fov, (float)GM_VIEW_FAR_PLANE, mode);
    MathVec3 corners[8];
    bool valid = true;
    // The bits of i choose the corner: bit 0 right or left, bit 1 the sign of y, bit 2 the depth
    // end. Corner 5 (binary 101) is x 1, y -1 at depth 1.
    for (unsigned i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 1.0f : -1.0f;
        const float y = (i & 2) ? 1.0f : -1.0f;
        GrTransformUnprojectPoint(&corners[i], x, y, (i & 4) ? 1 : 0);
        valid = valid && GmViewCornerValid(corners[i]);
    }
    // An invalid frustum is reported but not refused; the camera set above stays in effect.
    if (!valid)
        GmViewLogFrustum(corners);
    // Models bound while the message is handled start from an identity world matrix, whatever was
    // loaded before.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
}

// ---- heads-up display ----

unsigned GmViewCreateChild(unsigned frame, unsigned code, const wchar_t* name, FRAMEPROC proc, unsigned style,
                           void* param, unsigned title, int layer) {
    // An element that already exists also gives 0, so callers that configure the result touch none
    // but a newly made child.
    if (FrameGetChild(frame, code))
        return 0;
    unsigned child = FrameCreate(frame, style, code, proc, param, name);
    if (!child) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: heads-up element %u (%S) was not created", code, name);
        return 0;
    }
    // Layer 0 and title 0 mean "leave as created".
    if (layer)
        FrameSetLayer(child, layer);
    if (title)
        FrameSetTitle(child, TextEncodeId(title));
    // Codes below GM_VIEW_CONTROL_TERM are controls with a hide mask. An element created while
    // something hides it must start hidden, or it would show up in the middle of a cinematic, for
    // instance.
    if (code < GM_VIEW_CONTROL_TERM && ControlGetMask(frame, code))
        FrameShow(child, 0);
    return child;
}

unsigned GmViewCreateQueue(unsigned frame, unsigned code, const wchar_t* name, unsigned priority, unsigned title) {
    // Lives on the stack, so it is valid only while the queue frame is being created.
    UiFrameQueueParam param = {priority};
    return GmViewCreateChild(frame, code, name, UiFrameQueueProc, 0, &param, title, 0);
}

// Builds one of two sets, the player's or the observer's, and then the elements both share.
// Elements that follow an agent are created first and then told the controlled agent by message,
// and only if they were newly made.
void GmViewCreateHud(unsigned frame, const ConstMission* mission, unsigned mapKind) {
    const bool observing = GmViewObserving();
    const unsigned agent = CharCliGetControlledAgent();
    if (!observing) {
        GmViewCreateQueue(frame, GM_VIEW_CHILD_NPC_DIALOGUE_1, L"NpcDialogue1", 3, 731);
        GmViewCreateQueue(frame, GM_VIEW_CHILD_NPC_DIALOGUE_2, L"NpcDialogue2", 3, 732);
        GmViewCreateChild(frame, GM_VIEW_CODE_BUNDLE, L"Bundle", GmBundleProc, 0, nullptr, 734, 2);
        GmViewCreateChild(frame, GM_VIEW_CHILD_COMPASS, L"Compass", GmCompassProc, 0, nullptr, 735, -1);
        GmViewCreateQueue(frame, GM_VIEW_CHILD_HINT, L"Hint", 2, 741);
        const unsigned barStyle =
            mapKind == GM_VIEW_MAP_OUTPOST ? GM_SKILL_BAR_HUD_STYLES_OUTPOST : GM_SKILL_BAR_HUD_STYLES_GAME;
        if (unsigned bar = GmViewCreateChild(frame, GM_VIEW_CHILD_SKILL_BAR, L"SkillBar", GmSkillBarProc, barStyle,
                                             nullptr, 745, 0))
            FrameSendMessage(bar, GM_SKILL_BAR_MSG_SET_AGENT, agent, 0);
        // Effects, maintained effects and the controlled character's warm-up bars.
        if (unsigned effects = GmViewCreateChild(frame, GM_EFFECT_HUD_CHILD_EFFECTS, L"Effects", GmEffectMonitorProc,
                                                 GM_EFFECT_HUD_STYLES_EFFECTS, nullptr, 737, -2))
            FrameSendMessage(effects, GM_EFFECT_MSG_SET_AGENT, agent, 0);
        GmViewCreateChild(frame, GM_SKILL_WARMUP_HUD_CHILD, L"SkillWarmup", GmSkillWarmupProc, 0, nullptr, 747, 1);
        GmViewCreateChild(frame, GM_VIEW_CODE_LEVEL_PROGRESS, L"LevelProgress", GmLevelProgressProc, 0, nullptr, 0,
                          0);
        GmViewCreateChild(frame, GM_VIEW_CODE_MISSION_PROGRESS, L"MissionProgress", GmMissionProgressProc, 0, nullptr,
                          GM_VIEW_MISSION_PROGRESS_TITLE, 0);
        if (unsigned upkeep = GmViewCreateChild(frame, GM_EFFECT_HUD_CHILD_UPKEEP, L"SkillUpkeep", GmEffectMonitorProc,
                                                GM_EFFECT_HUD_STYLES_UPKEEP, nullptr, 748, 0))
            FrameSendMessage(upkeep, GM_EFFECT_MSG_SET_AGENT, agent, 0);
        // The controlled character's energy and health bars.
        struct StatBar {
            unsigned code;
            const wchar_t* name;
            unsigned style;
            unsigned title;
        };
        // Style and title are the only differences between the two bars; both show the controlled
        // agent and lie on layer 1.
        static const StatBar kStatBars[] = {{GM_VIEW_CHILD_STAT_ENERGY, L"StatEnergy", 0x92000, 738},
                                            {GM_VIEW_CHILD_STAT_HEALTH, L"StatHealth", 0xA2000, 740}};
        for (const StatBar& stat : kStatBars)
            if (unsigned bar = GmViewCreateChild(frame, stat.code, stat.name, GmAgentStatusProc, stat.style, nullptr,
                                                 stat.title, 1))
                FrameSendMessage(bar, AGENT_STATUS_MSG_SET_AGENT, agent, 0);
        // The trade button is created like the others but hidden straight away, with the view's
        // own cause.
        if (GmViewCreateChild(frame, GM_VIEW_CHILD_BTN_TRADE, L"BtnTrade", CtlTextBtnProc, 0x20000,
                              (void*)TextEncodeId(GM_VIEW_TRADE_TEXT), 39368, 0))
            ControlSetShown(frame, GM_VIEW_CHILD_BTN_TRADE, false, GM_VIEW_SHOW_OWN);
        // Both conditions must hold to leave the bar out: an explorable map and mission type 5. An
        // outpost of type 5 still gets it, as does a map without a mission record.
        if (!(mapKind == GM_VIEW_MAP_EXPLORABLE && mission && mission->type == GM_VIEW_MISSION_TYPE_NO_WEAPON_BAR))
            GmViewCreateChild(frame, GM_VIEW_CODE_WEAPON_BAR, L"WeaponBar", GmWeaponBarProc, 0, nullptr, 752, 0);
    } else {
        // The observer's heads-up display: camera and interface switches,
        // and the strip of the observed teams' rosters.
        GmViewCreateChild(frame, GM_VIEW_CODE_OBSERVE_AUTO, L"ObserveAuto", GmObserveAutoProc, 0, nullptr, 743, 0);
        GmViewCreateChild(frame, GM_VIEW_CODE_OBSERVED_PARTIES, L"ObservedPartiesHud", GmObservedPartiesHudProc, 0,
                          nullptr, 744, -3);
    }
    if (unsigned blurb = GmViewCreateQueue(frame, GM_VIEW_CHILD_BLURB, L"Blurb", 0, 733)) {
        // The queue is given its single standing item at once, so the blurb needs no later enqueue
        // by the view.
        const UiPlacementItemParam item = {0, 0, GmBlurbProc, nullptr};
        FrameSendMessage(blurb, UI_FRAME_QUEUE_MSG_ENQUEUE, (uintptr_t)&item, 0);
    }
    GmViewCreateChild(frame, GM_VIEW_CHILD_CHAT, L"Chat", GmChatProc, 0, nullptr, GM_VIEW_CHAT_TITLE, 0);
    const int32_t district = MissionCliGetDistrictNumber();
    // The picker makes sense only in an outpost that has a district number; 0 means there is none
    // to show.
    if (mapKind == GM_VIEW_MAP_OUTPOST && district != 0) {
        if (unsigned picker = GmViewCreateChild(frame, GM_VIEW_CHILD_DISTRICT, L"District", UiCtlDistrictProc,
                                                UI_DISTRICT_STYLE_REQUEST, nullptr, 736, 0)) {
            // The order is mission, territory, region, district number, with the last two taken
            // from the current map.
            UiDistrict d = {MissionCliGetMissionId(), (uint32_t)GcGetTerritory(), MissionCliGetDistrictRegion(),
                            (uint32_t)district};
            FrameSendMessage(picker, UI_DISTRICT_MSG_SET, (uintptr_t)&d, 0);
        }
    }
    GmViewCreateChild(frame, GM_VIEW_CHILD_DNSTAT, L"DnStat", UiDnStatProc, 0, nullptr, 57883, 0);
    GmViewCreateChild(frame, GM_VIEW_CHILD_CLOCK, L"StClock", UiClockProc, 0x800, nullptr, 78872, 9);
    // The mission status: a placement container whose item 0 is the element.
    if (unsigned status = GmViewCreateChild(frame, GM_VIEW_CODE_MISSION_STATUS, L"MissionStatus", UiPlacementProc, 0,
                                            nullptr, GM_VIEW_MISSION_STATUS_TITLE, 4))
        UiPlacementAddItem(status, 0, 0, GmMissionStatusProc, nullptr);
    GmViewCreateQueue(frame, GM_VIEW_CHILD_NOTIFY_TEXT, L"NotifyText", 0, 51771);
    GmViewCreateChild(frame, GM_SKILL_MONITOR_HUD_CHILD, L"SkillMonitor", GmSkillMonitorProc, 0, nullptr, 746, 1);
    GmViewCreateChild(frame, GM_VIEW_CHILD_TARGET, L"Target", GmTargetProc, 0, nullptr, 750, 0);
    GmViewCreateChild(frame, GM_DMG_MONITOR_HUD_CHILD, L"DamageMonitor", GmDmgMonitorProc, 0, nullptr,
                      GM_DMG_MONITOR_TITLE, 1);
    GmPerfCreate(frame);
    GmStartMenuCreateHud(frame);
    (void)mission;
}

// ---- reminders at creation ----

// The display name of the first key bound to a control, or of the control
// itself when no key is bound (a coded text).
const wchar_t* GmViewKeyName(unsigned control) {
    // When the translation fails, osKey holds nothing useful, so the control's own number is
    // passed on and its name is returned instead.
    unsigned enumIndex = 0, osKey = 0;
    return ConstKeyGetDisplayName(FrameTranslateOsKey(control, &enumIndex, &osKey) ? osKey : control);
}

void GmViewGuildInvites() {
    // Invitation kinds 2, 0 and 1 in this order, each with its own text.
    static const unsigned GM_VIEW_INVITES[][2] = {{2, 32923}, {0, 32921}, {1, 32922}};
    // Kinds without invitations post nothing. Three invitations of kind 2, for example, post text
    // 32923 with the number 3.
    for (const auto& kind : GM_VIEW_INVITES)
        if (const unsigned count = GuildCliGetInviteCount(kind[0]))
            CommCliPostCodedText(GM_VIEW_COMM_SYSTEM, TextEncodeIdArgs(kind[1], TEXT_PARAM_NUM1, count, 0));
}

// Wraps a finished reminder in a sentence that names the hero. The name comes from the hero's
// record, then from its agent when the record has none, and is empty if both fail.
void GmViewHeroRemind(const ActiveHero* hero, const wchar_t* reminder) {
    const HeroData* data = CharCliFindHeroById(hero->hero);
    const wchar_t* name = data && data->name[0] ? data->name : CharCliGetAgentName(hero->agent);
    // The name is the first parameter and the reminder the second, which is why the coded
    // parameter's number is TEXT_PARAM_CODED1 + 1. The 0 ends the list.
    CommCliPostCodedText(GM_VIEW_COMM_HERO,
                         TextEncodeIdArgs(GM_VIEW_TEXT_HERO_REMINDER, TEXT_PARAM_STR1, name ? name : L"",
                                          TEXT_PARAM_CODED1 + 1, reminder, 0));
}

void GmViewHeroReminders(const ConstMission* mission, unsigned mapKind) {
    // The enumeration ends at the first index for which no hero is returned.
    for (unsigned i = 0; const ActiveHero* hero = CharCliEnumHeroes(i); ++i) {
        GmViewHeroAttributeReminder(hero);
        // Empty skill bars and missing weapons matter outside the outposts, so these two checks
        // run in explorable maps only.
        if (mapKind == GM_VIEW_MAP_EXPLORABLE) {
            bool empty = true;
            // Walks from the last slot down to slot 0 and stops at the first usable skill, so a
            // single one is enough to suppress the reminder.
            for (unsigned slot = CHAR_SKILL_HOTKEYS; slot-- > 0 && empty;) {
                uint32_t skill = 0, copy = 0;
                CharCliGetSkillBarSlot(hero->agent, slot, &skill, &copy);
                // The slot's content comes from elsewhere, so an id past the skill table counts as
                // no skill.
                empty = skill == 0 || skill >= SKILLS;
            }
            if (empty)
                GmViewHeroRemind(hero, TextEncodeIdArgs(GM_VIEW_TEXT_HERO_NO_SKILLS, TEXT_PARAM_CODED1,
                                                        GmViewKeyName(GM_VIEW_CONTROL_HERO_ATTRIBUTES), 0));
            if (!ItemCliGetEquippedItem(hero->inventoryId, 0, nullptr))
                GmViewHeroRemind(hero, TextEncodeIdArgs(GM_VIEW_TEXT_HERO_NO_WEAPON, TEXT_PARAM_CODED1,
                                                        GmViewKeyName(GM_VIEW_CONTROL_HERO_EQUIPMENT), 0));
        }
        // The mission is read without a null check: GmViewCreate passes an all-zero record when
        // the map has none, and its flags then fail this test.
        if (hero->hero == GM_VIEW_HERO_SPECIAL && (mission->flags & GM_VIEW_MISSION_HERO_SPECIAL))
            CommCliPostCodedText(GM_VIEW_COMM_SYSTEM, TextEncodeIdArgs(GM_VIEW_TEXT_HERO_SPECIAL, TEXT_PARAM_ID1,
                                                                       GM_VIEW_TEXT_HERO_SPECIAL_ARG, 0));
    }
}

// ---- party tags ----

// Party tags show in outposts only, and not in every one of them.
bool GmViewPartyTagsShown(const ConstMission* mission, unsigned mapKind) {
    // The null test comes first, because the remaining conditions read the record.
    return mission && mission->world != GM_VIEW_MISSION_WORLD_NO_PARTY_TAGS && mapKind == GM_VIEW_MAP_OUTPOST &&
           mission->type != GM_VIEW_MISSION_TYPE_NO_PARTY_TAGS_A &&
           mission->type != GM_VIEW_MISSION_TYPE_NO_PARTY_TAGS_B &&
           !(mission->flags & (GM_VIEW_MISSION_NO_PARTY_TAGS_A | GM_VIEW_MISSION_NO_PARTY_TAGS_B));
}

// The same rule for the map the player is in now, used for tags that arrive after creation. A
// mission id past the table gives false before the table is read.
bool GmViewPartyTagsShownHere() {
    const unsigned missionId = MissionCliGetMissionId();
    return missionId < MISSIONS && GmViewPartyTagsShown(ConstMissionGet(missionId), MissionCliGetMap());
}

// The tail of the player's table entry: {the party's player, its member
// count}.  The linked id comes from the server: one past the table is
// refused here rather than asserted on.
const PlayerEntry* GmViewPartyEntry(uint32_t playerId) {
    const CharClientContext* context = CharCliGetContext();
    // The second half indexes the array with playerId and depends on the first half having passed.
    if (playerId >= context->players.size() || context->players[playerId].linkedPlayerId >= context->players.size()) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: player %u has no party entry", playerId);
        return nullptr;
    }
    return CharCliGetPlayerEntry(playerId);
}

// Rebuilds the tag of one player from scratch. Only the player who stands for the party carries a
// tag, so calling this for other members just removes one they may still have.
void GmViewPartyTagCreateShown(unsigned frame, uint32_t playerId) {
    const uint32_t agent = CharCliGetPlayerAgentId(playerId);
    // The old tag goes before any check, so a player who no longer qualifies does not keep it.
    AgentTextDestroy(frame, AGENT_TEXT_RANGE_PARTY, agent);
    // Left without a tag are players with no agent, agents that belong to no player, and the local
    // player.
    if (!agent || !AgentViewGetPlayerId(agent) || playerId == MissionCliGetPlayerId())
        return;
    const PlayerEntry* entry = GmViewPartyEntry(playerId);
    // value13 is the player who stands for the party. For a member whose entry names somebody else
    // no tag is made.
    if (!entry || entry->value13 != playerId)
        return;
    // A member count of 1 gets the colour for a player alone, other counts the party colour.
    const AtPartyRecord record = {playerId, entry->value14,
                                  entry->value14 == 1 ? (uint32_t)AT_PARTY_COLOR_ALONE : (uint32_t)AT_PARTY_COLOR_PARTY};
    AgentTextCreate(frame, AGENT_TEXT_KIND_PARTY_TAG, agent, &record);
}

// ---- creation and destruction ----

void GmViewCreate(unsigned frame, uintptr_t createParam) {
    // Runs the whole start sequence in a fixed order: state, camera and walking, party tags,
    // heads-up display, remembered windows, layout, message registration, cinematic and reminders.
    // Bit 0 of createParam says that an opening cinematic covers the view.
    const unsigned missionId = MissionCliGetMissionId();
    const unsigned mapKind = MissionCliGetMap();
    const ConstMission* mission = missionId < MISSIONS ? ConstMissionGet(missionId) : nullptr;
    static const ConstMission GM_VIEW_NO_MISSION = {};
    if (!mission) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: mission %u has no record", missionId);
        // With an all-zero record the steps below can read type, flags and world without testing
        // for null each time.
        mission = &GM_VIEW_NO_MISSION;
    }
    ChatEditEnable();
    FrameSetStateBit4000(frame, false);

    // Step 2: module state.
    const bool observing = GmViewObserving();
    s_view.frame = frame;
    s_view.flags = 0;
    s_view.npcAgent = 0;
    s_view.spawnedParties = 0;
    // Milliseconds in unsigned arithmetic, so the difference between two times stays right even
    // when this value wraps below zero.
    s_view.lastTrade = TimeGetMs() - GM_VIEW_LAST_TRADE_START;
    s_view.renderCount = 0;
    s_view.pickedType = 0;
    GmSelectReset();
    // Eye and target are made equal on purpose: GmViewHasCamera is then false, and messages before
    // the first time step set no projection.
    s_view.eye = s_view.target = MathVec3{0, 0, 0};
    s_view.fov = GmCamGetFov();
    // Only its address is used, as a non-null mark that switches a filter or hook on. It is static
    // so that the address outlives this call.
    static char s_filterTag;
    AgentViewSetSelectFilter1(PrefGetFlag(GM_VIEW_PREF_SELECT_FILTER_1) ? &s_filterTag : nullptr);
    AgentViewSetSelectFilter2(PrefGetFlag(GM_VIEW_PREF_SELECT_FILTER_2) ? &s_filterTag : nullptr);
    AgentViewSetSelectHook(PrefGetFlag(GM_VIEW_PREF_SELECT_HOOK) ? &s_filterTag : nullptr);
    // Selection is held only while the opening cinematic covers the view:
    // its end releases the hold (a hold taken for every creation would
    // never be given back and would keep targeting off in every map).
    if (!UiScreenIsPrepared() && (createParam & 1)) {
        AgentViewSelectionDisable();
        // Remembers that this view took the hold, so that it is given back once. GmViewDestroy
        // returns it if nothing released it before.
        s_view.selectionHeld = true;
    }
    // Has to come before any child is created, because GmViewCreateChild hides an element whose
    // mask is set.
    ControlMasksClear(frame);
    UiIconCreateSkillOverlays();
    AgentTextStartup();
    GmCamSetAgent(CharCliGetControlledAgent());
    GmCamReset();
    // The modes follow GmCamReset so that the reset cannot undo them.
    GmCamSetMode(GM_CAM_MODE_OBSERVE, observing);
    GmCamSetMode(GM_CAM_MODE_OBSERVE_OVERVIEW, observing && PrefGetFlag(GM_VIEW_PREF_OBSERVE_OVERVIEW));
    GmCamSetMode(GM_CAM_MODE_NO_MAP, mapKind == GM_VIEW_MAP_OUTPOST);
    if (observing && !PrefGetFlag(GM_VIEW_PREF_OBSERVE_OVERVIEW))
        CharCliSendSimpleCommand(0);
    GmCamSetInvertY(PrefGetFlag(GM_VIEW_PREF_INVERT_Y) != 0);
    SkillListContextRefresh();
    GmWalkShutdown();
    GmWalkSetDoubleTap(PrefGetFlag(GM_VIEW_PREF_DOUBLE_TAP) != 0);
    // Walking gets the local player after its reset, not before it: the
    // reset clears the player, and the character client's word that the
    // character is controlled (0x10000021) comes before the map view that
    // makes this frame, so nothing would give the player back and the
    // keys and ground clicks of a real start would send nothing.
    if (!observing)
        GmWalkSetPlayer(MissionCliGetPlayerId());
    // The preferences are positive, the flags negative. All flags were cleared above, so only a
    // preference that is off needs a write.
    if (!PrefGetFlag(GM_VIEW_PREF_GROUND_WALK))
        s_view.flags |= GM_VIEW_FLAG_NO_GROUND_WALK;
    if (!PrefGetFlag(GM_VIEW_PREF_CLICK_INTERACTS))
        s_view.flags |= GM_VIEW_FLAG_CLICK_ONLY_SELECTS;
    if (mapKind == GM_VIEW_MAP_EXPLORABLE && (mission->flags & GM_VIEW_MISSION_REFLECT_AGENTS))
        s_view.flags |= GM_VIEW_FLAG_REFLECT_AGENTS;

    // Step 3: the party tags of the players around.
    ASSERT(!FrameGetChild(frame, CONTROL_PARTY_MAIN));
    if (GmViewPartyTagsShown(mission, mapKind)) {
        TArray<unsigned> agents;
        // An observer asks for the agents of a narrower mask than a player does; bit 0x2000000 is
        // left out.
        AgentViewEnumAgents(observing ? GM_VIEW_PARTY_TAG_MASK_OBSERVING : GM_VIEW_PARTY_TAG_MASK, &agents);
        for (unsigned agent : agents)
            if (const uint32_t playerId = AgentViewGetPlayerId(agent))
                GmViewPartyTagCreateShown(frame, playerId);
    }
    // Step 4: the heads-up display.
    GmViewCreateHud(frame, mission, mapKind);
    // Step 5: the windows remembered open.
    DialogReopenRemembered(frame);
    // Step 6: the form and the player's layout over it.
    FrameApplyForm(frame, L"GmView");
    // Comes after the form so that the player's own placements win over the form's defaults. Both
    // need the elements and windows of the steps above to exist.
    GmLayoutApplyAll(frame);
    // Step 7: messages and mouse.
    for (unsigned msg : {(unsigned)FRAME_MSG_TICK, (unsigned)FRAME_MSG_TIME_STEP, (unsigned)FRAME_MSG_RENDER,
                         (unsigned)FRAME_MSG_KEY_REMAP})
        FrameRegisterMessage(frame, msg);
    // Registered messages are those the proc's default branch hands to GmViewGlobal; a new case
    // there needs its id registered as well.
    for (unsigned msg : {(unsigned)ACCT_UI_FEATURE, (unsigned)GM_VIEW_UI_AGENT_REMOVED,
                         (unsigned)GM_VIEW_UI_WALK_PLAYER, (unsigned)GM_VIEW_UI_CAMERA_AGENT,
                         (unsigned)GM_VIEW_UI_GET_VIEW, (unsigned)UI_MSG_WINDOW_MOVED, (unsigned)AV_UI_VIEW_CREATED,
                         (unsigned)CHAR_UI_PLAYER_GROUP, (unsigned)AT_NAME_MSG_AGENT_STATUS})
        FrameRegisterMessage(frame, msg);
    // Covers two runs of ids: from FLOAT_CREATE to MODEL_TEXT_REMOVE, and from BALLOON_CREATE to
    // NAME_CHANGED. Ids between the runs are left out.
    for (unsigned msg = AGENT_TEXT_MSG_FLOAT_CREATE; msg <= AGENT_TEXT_MSG_NAME_CHANGED; ++msg)
        if (msg < AGENT_TEXT_MSG_MODEL_TEXT_REMOVE + 1 || msg >= AGENT_TEXT_MSG_BALLOON_CREATE)
            FrameRegisterMessage(frame, msg);
    GmSelectRegister(frame);
    GmLayoutRegister(frame);
    GmPerfRegister(frame);
    GmViewKeysRegister(frame);
    GmViewKeysRegisterMessages(frame);
    GmViewMsgRegister(frame);
    FrameSetMouseFlags(frame, GM_VIEW_MOUSE_FLAGS, 0);

    // Step 8: the opening cinematic, the match display and the label.
    if (mission->type == 4 || mission->data10[0] != 0)
        s_view.flags |= GM_VIEW_FLAG_LABEL_WAITS;
    // The black style is the ordinary one plus bit 0x1000 and is chosen below when a cinematic
    // opens the map.
    unsigned barsStyle = GM_VIEW_STYLE_BARS;
    if (createParam & 1) {
        s_view.flags |= GM_VIEW_FLAG_OPENING_CINEMATIC | GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC;
        // Hides the controls with the cinematic's own cause, so lifting it later does not show
        // those hidden for another.
        ControlSetShownRange(frame, GM_VIEW_SHOW_CINEMATIC, false);
        barsStyle = GM_VIEW_STYLE_BARS_BLACK;
    } else {
        s_view.flags &= ~GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC;
        // The match display is made here only without an opening cinematic. The flag records that
        // it exists, so that it is not created twice.
        if (!(s_view.flags & GM_VIEW_FLAG_MATCH_CREATED)) {
            GmMatchCreate(frame);
            s_view.flags |= GM_VIEW_FLAG_MATCH_CREATED;
        }
    }
    // Both group flags have to be in place before GmViewApplyAgentMasks runs below.
    if (PrefGetFlag(GM_VIEW_PREF_KIND_GROUP_A))
        s_view.flags |= GM_VIEW_FLAG_KIND_GROUP_A;
    if (PrefGetFlag(GM_VIEW_PREF_KIND_GROUP_B))
        s_view.flags |= GM_VIEW_FLAG_KIND_GROUP_B;
    GmViewApplyAgentMasks();
    // Step 9: the cinematic overlay.
    if (unsigned bars = FrameCreate(frame, barsStyle, GM_VIEW_CHILD_CINEMATIC, GmCinematicEffectsProc, nullptr,
                                    L"Cinematic"))
        FrameSetLayer(bars, 5);
    // Step 10.
    if (!(s_view.flags & (GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC | GM_VIEW_FLAG_LABEL_WAITS)))
        GmLabelShowMissionState(frame);
    // Steps 11 and 12: the guild's invitations and the heroes' reminders.
    if (mapKind == GM_VIEW_MAP_OUTPOST)
        GmViewGuildInvites();
    // Called for every map kind; the method itself limits the skill and weapon reminders to
    // explorable maps.
    GmViewHeroReminders(mission, mapKind);
    // Step 13.
    if (mission->type != 14)
        HelpGuideShowMission(missionId, mapKind);
}

// Undoes what GmViewCreate started and empties the lists. The state must end with frame 0, or the
// next creation would be refused.
void GmViewDestroy() {
    // An observer leaves without the sound.
    if (!GmViewObserving()) {
        wchar_t path[8];
        ArchiveFileIdToPath(GM_VIEW_SOUND_LEAVE, path);
        SoundPlay(path, GM_VIEW_SOUND_LEAVE_FLAGS);
    }
    ChatEditDisable();
    GmWalkShutdown();
    GmCamReset();
    AgentTextShutdown();
    UiIconShutdown();
    // Still true when the view goes away before its opening cinematic has released the hold.
    // Clearing the mark together with the enable keeps holds and releases in balance.
    if (s_view.selectionHeld) {
        s_view.selectionHeld = false;
        AgentViewSelectionEnable();
    }
    // Sent while s_view.frame and the size are still set, so listeners that ask the view for them
    // get the old values rather than zeros.
    FrameBroadcastMessage(GM_VIEW_UI_DESTROYED, 0, 0);
    s_view.size[0] = s_view.size[1] = 0;
    // The lists hold model handles from the last render and must not outlive the view.
    s_view.models.Clear();
    s_view.screenModels.Clear();
    s_view.frame = 0;
}

// ---- per-frame and render steps ----

void GmViewTimeStep(unsigned frame, const FrameTimeStepRecord* rec) {
    // A missing record counts as a step of zero: the downloads and the camera are still serviced,
    // but no time passes.
    const float step = rec ? rec->step : 0.0f;
    DownloadPump();
    // Seconds to whole milliseconds, rounded to the nearest: 0.0167 s becomes 17.
    TextCacheUpdate((unsigned)(step * 1000.0f + 0.5f));
    TextReleaseFrameBuffers();
    // The mission can set the delay through a named value; 16 is used when it does not.
    GcSetSendFlushDelay(MissionCliGetNamedValue("MsgQueueFlushMs", 16));
    GmCamUpdate(step, &s_view.eye, &s_view.target, &s_view.fov);
    // The projection set on entry to GmViewProc used the camera of the step before. It is set
    // again here because the update has just moved eye and target, and the calls below should work
    // with the new ones.
    if (GmViewHasCamera())
        GmViewSetProjection(frame);
    AgentViewSetCameraPoints(s_view.eye, s_view.target);
    AgentTextResolve();
    PersonUpdate(step);
    // When the record carries this pointer, the view fills two words behind it: a random number
    // and 0.
    if (rec && rec->period) {
        uint32_t* period = (uint32_t*)rec->period;
        period[0] = RandUnsigned();
        period[1] = 0;
    }
}

// Finds the agent under the pointer and does two separate things with it: it becomes the cursor
// agent, under conditions, and its type picks the cursor's picture.
void GmViewPick(unsigned frame) {
    const bool observing = GmViewObserving();
    unsigned agent = 0;
    // With the pointer off the world agent stays 0, which clears the cursor agent and releases the
    // cursor below.
    if (s_view.flags & GM_VIEW_FLAG_POINTER_OVER_WORLD) {
        unsigned mask = (s_view.flags & GM_VIEW_FLAG_DRAG_OVER_WORLD) ? GM_VIEW_PICK_MASK_DRAG : GM_VIEW_PICK_MASK;
        // Added to either mask, the drag one included.
        if (!observing)
            mask |= GM_VIEW_PICK_NOT_OBSERVING;
        agent = AgentViewPickAgent(mask, s_view.pointer);
    }
    // The moved mark is cleared only when the cursor agent is really updated. A move made while a
    // button is down or a target is held therefore takes effect at the first pick afterwards.
    if ((s_view.flags & GM_VIEW_FLAG_POINTER_MOVED) && !(s_view.flags & GM_VIEW_FLAG_TARGET_HELD) &&
        !FrameIsButtonDown(0) && !FrameIsButtonDown(1) && !FrameIsButtonDown(2)) {
        s_view.flags &= ~GM_VIEW_FLAG_POINTER_MOVED;
        AgentViewSetCursorAgent(agent);
    }
    // The picture depends on the type, so nothing is loaded while the type stays the same. Type 0
    // stands for no agent.
    const unsigned type = agent ? AgentViewGetType(agent) : 0;
    if (type == s_view.pickedType)
        return;
    s_view.pickedType = type;
    if (!agent) {
        FrameReleaseCursor(frame);
        return;
    }
    const bool foe = type == AGENT_VIEW_TYPE_CHAR && AgentViewGetAllegiance(agent) == GM_VIEW_ALLEGIANCE_FOE;
    wchar_t path[8];
    ArchiveFileIdToPath(foe ? GM_VIEW_CURSOR_FOE : GM_VIEW_CURSOR_AGENT, path);
    FrameSetCursorFile(frame, path, 0, 0);
}

// Advances the models and the map, then collects and draws the world. The order is binding: the
// map update yields the view direction, the view is set from it, and the reflection and the map
// use the models collected in between.
void GmViewRender(unsigned frame, float step) {
    ModelSystemUpdate(step);
    // The model clock above runs on even without a map; everything else needs one.
    if (!MapIsCreated())
        return;
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    MathVec3 viewDir = {0, 0, 0};
    MapUpdate(step, &s_view.eye, &s_view.target, &up, &viewDir);
    ModelViewSet(&s_view.eye, &viewDir);
    // Emptied here and not after drawing, because GmViewDraw still needs both lists later in the
    // frame.
    s_view.models.Clear();
    s_view.screenModels.Clear();
    MapSetEnvironmentLight(1);
    // Describe the part of the list that the collection reports back. The default light zone is
    // bound to that part alone, and not at all when it is empty.
    unsigned first = 0, count = 0;
    AgentViewCollectEffects(step, &s_view.models, &first, &count);
    if (count)
        GrModelBindDefaultLightZone(count, s_view.models.Ptr() + first);
    // The environment light is on just for the collection and switched off again before the map is
    // drawn.
    MapSetEnvironmentLight(0);
    if (GmViewCinematic()) {
        FrameReleaseCursor(frame);
        // Since the cursor was released, the remembered type is reset too. Otherwise the first
        // pick after the cinematic could find the same type and leave the cursor unset.
        s_view.pickedType = 0;
        ++s_view.renderCount;
    } else if (s_view.renderCount++ % 4 == 0) {
        GmViewPick(frame);
    }
    // The reflection works on a copy of the model view, and the pop brings back the view set above
    // for the map's own drawing.
    ModelViewPushCopy();
    if (s_view.flags & GM_VIEW_FLAG_REFLECT_AGENTS)
        MapRenderReflection(step, s_view.models.Count(), s_view.models.Ptr());
    else
        MapRenderReflection(step, 0, nullptr);
    ModelViewPop();
    bool post = false;
    MapRender(step, &s_view.models, &s_view.screenModels, &post, &s_view.clearColour);
    // The answer is kept as a flag, since the post-processing pass runs later, when the frame gets
    // its drawing message.
    if (post)
        s_view.flags |= GM_VIEW_FLAG_POST_PROCESS;
    else
        s_view.flags &= ~GM_VIEW_FLAG_POST_PROCESS;
    GrDeviceFlush(nullptr);
}

// Hands the lists and clear colour left by GmViewRender to the post-processing pass. It collects
// nothing itself, so it depends on a render having come before.
void GmViewDraw(unsigned frame) {
    if (s_view.flags & GM_VIEW_FLAG_OPENING_CINEMATIC)
        return;
    // With the mission map open and nothing hiding it, the world is not drawn behind it. A nonzero
    // mask means the map is hidden, and the world is drawn again.
    if ((s_view.flags & GM_VIEW_FLAG_MISSION_MAP) && ControlGetMask(frame, GM_VIEW_CHILD_MISSION_MAP) == 0)
        return;
    PostProcRender(s_view.models.Count(), s_view.models.Ptr(), s_view.screenModels.Count(),
                   s_view.screenModels.Ptr(), (s_view.flags & GM_VIEW_FLAG_POST_PROCESS) != 0, s_view.clearColour);
}

// ---- input ----

// The pointer in -1..1 across the view: frames without the clip style
// get their mouse points in frame units from the client origin.
MathVec2 GmViewNormalise(unsigned styles, float x, float y) {
    // Points of a clipped frame are passed through unchanged. A size of 0, as before the first
    // size change, also returns early and avoids the division.
    if ((styles & FRAME_STYLE_CLIP) || s_view.size[0] <= 0.0f || s_view.size[1] <= 0.0f)
        return MathVec2{x, y};
    // At a width of 800, x 200 gives 200 / 800 * 2 - 1 = -0.5, and x 800 gives 1.
    return MathVec2{x / s_view.size[0] * 2.0f - 1.0f, y / s_view.size[1] * 2.0f - 1.0f};
}

void GmViewPointerMoved(unsigned styles, const FrameMouseRecord* rec) {
    const MathVec2 p = GmViewNormalise(styles, rec->x, rec->y);
    // A repeated message at the same place does not mark a move, so it cannot replace a cursor
    // agent chosen by other means.
    if (p.x != s_view.pointer.x || p.y != s_view.pointer.y) {
        s_view.pointer = p;
        s_view.flags |= GM_VIEW_FLAG_POINTER_MOVED;
    }
    if (rec->over)
        s_view.flags |= GM_VIEW_FLAG_POINTER_OVER_WORLD;
    else
        s_view.flags &= ~GM_VIEW_FLAG_POINTER_OVER_WORLD;
    // A plain mouse move means that no drag is over the world, so picking goes back to the full
    // mask.
    s_view.flags &= ~GM_VIEW_FLAG_DRAG_OVER_WORLD;
    // Walking wants the pointer in 0..1, so -0.5 becomes 0.25.
    if (!GmViewObserving())
        GmWalkCursorMoved(GmWalkScreenPoint{(p.x + 1.0f) * 0.5f, (p.y + 1.0f) * 0.5f});
}

void GmViewButtonUp(const FrameMouseRecord* rec) {
    const bool observing = GmViewObserving();
    // Button 0 ends a left press for walking; 1 and 2 end the camera's mouse look, for observers
    // too.
    if (rec->button == 0) {
        if (!observing)
            GmWalkLeftReleased();
    } else if (rec->button == 1 || rec->button == 2) {
        GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, 0);
    }
    // Passes on the buttons still held, so that walking can tell a release of one from a release
    // of all.
    if (!observing)
        GmWalkButtons(rec->buttonState, false);
}

void GmViewWheel(unsigned frame, const FrameMouseRecord* rec) {
    if (GmViewCinematic())
        return;
    // User data 2 is what GmViewTimer stores once the mission map has fully opened; from then on
    // the wheel no longer zooms the camera behind it.
    if (unsigned map = FrameGetChild(frame, GM_VIEW_CHILD_MISSION_MAP))
        if (FrameGetUserData(map) == 2)
            return;
    // The wheel delta travels in the button word as a signed value.
    const int delta = (int)rec->button;
    // One wheel notch is 120 units. The division drops the remainder: 240 gives two steps, -120
    // one step back and 60 none.
    GmCamZoomSteps(delta / 120);
}

// The condition for dropping gold and items on the world.
bool GmViewMapWithoutCinematic() {
    return MissionCliGetMap() == GM_VIEW_MAP_EXPLORABLE && !GmViewCinematic();
}

// Writes into dropResult what a drop here would mean. GmViewDrop reads the same code back, so the
// two switches have to agree on the values. Kinds that are not listed leave the answer as it came.
void GmViewDragQuery(unsigned styles, const FrameDragRecord* rec) {
    int* answer = (int*)rec->dropResult;
    if (!answer)
        return;
    // For items the data pointer is not an address but carries the item id itself; for skills it
    // points to a record.
    const uintptr_t value = (uintptr_t)rec->data;
    switch (rec->kind) {
        case GM_VIEW_DRAG_COMPASS:
            *answer = 1;
            break;
        case GM_VIEW_DRAG_GOLD:
            *answer = GmViewMapWithoutCinematic() ? 5 : 0;
            break;
        // The id is validated before the item's data is fetched, and the flags are read only for
        // an item that exists.
        case GM_VIEW_DRAG_ITEM:
            *answer = GmViewMapWithoutCinematic() && ItemCliValidate((unsigned)value) &&
                              !(ItemCliGetData((unsigned)value).flags & GM_VIEW_ITEM_NO_DROP)
                          ? 5
                          : 0;
            break;
        case GM_VIEW_DRAG_BAG_ITEM: {
            // Starts at the value that is accepted, so the answer depends on what
            // ItemCliGetBagOfItem writes into it. An item in slot 3, for example, is refused,
            // while one reported with 21 may be dropped.
            unsigned slot = GM_VIEW_NO_BAG_SLOT, items = 0;
            bool ok = false;
            if (GmViewMapWithoutCinematic() && ItemCliValidate((unsigned)value)) {
                ItemCliGetBagOfItem((unsigned)value, &slot, &items);
                ok = slot != 0 && slot == GM_VIEW_NO_BAG_SLOT;
            }
            *answer = ok ? 5 : 0;
            break;
        }
        case 7:
            *answer = 5;
            break;
        case GM_VIEW_DRAG_SKILL: {
            const uint32_t* record = (const uint32_t*)rec->data;
            // Skills can be dropped in outposts only, and not when the record's third word is 8.
            // In the refused case the answer is left untouched instead of being set to 0.
            if (record && record[2] != 8 && MissionCliGetMap() == GM_VIEW_MAP_OUTPOST)
                *answer = 5;
            break;
        }
        // These kinds are answered with their own number; GmViewDrop has no case for them.
        case 9:
        case 10:
            *answer = (int)rec->kind;
            break;
        // The drag message has to do the pointer tracking itself here: it stores the position,
        // marks the move and sets both world flags, so that the next pick uses the drag mask. The
        // answer is judged by the cursor agent known so far, not by a new pick.
        case GM_VIEW_DRAG_AGENT_VALUE: {
            const MathVec2 p = GmViewNormalise(styles, rec->x, rec->y);
            if (p.x != s_view.pointer.x || p.y != s_view.pointer.y) {
                s_view.pointer = p;
                s_view.flags |= GM_VIEW_FLAG_POINTER_MOVED;
            }
            s_view.flags |= GM_VIEW_FLAG_POINTER_OVER_WORLD | GM_VIEW_FLAG_DRAG_OVER_WORLD;
            const unsigned agent = AgentViewGetCursorAgent();
            if (!AgentViewIsAgentValid(agent))
                break;
            // Two conditions make a target: the agent is a gadget, and its definition has the drop
            // flag.
            const bool gadget = AgentViewGetType(agent) == GM_VIEW_GADGET_TYPE &&
                                (AgentViewGetGadgetDef(agent) & GM_VIEW_GADGET_DROP_FLAG);
            *answer = gadget ? (int)GM_VIEW_DRAG_AGENT_VALUE : 0;
            break;
        }
        default:
            break;
    }
}

// Dropping carried gold on the world: more than 1 gold asks how much.
static void GmViewDropGold(unsigned frame) {
    // With nothing to divide, the amount 1 is sent straight away and no dialog opens.
    if (ItemCliGetGold() <= 1) {
        CharCliSendMsg54(1);
        return;
    }
    // A dialog still open from an earlier drop is replaced, since the new one uses the same child
    // code.
    if (unsigned old = FrameGetChild(frame, GM_VIEW_CODE_GOLD_SPLIT))
        FrameDestroy(old);
    const GmGoldSplitCreate create = {TextEncodeId(GM_VIEW_TEXT_GOLD_SPLIT_PROMPT),
                                      TextEncodeId(GM_VIEW_TEXT_GOLD_SPLIT_BUTTON)};
    if (unsigned dialog = FrameCreate(frame, GM_VIEW_SPLIT_STYLES, GM_VIEW_CODE_GOLD_SPLIT, GmGoldSplitProc,
                                      (void*)&create, L"GoldSplit"))
        FramePushClass(dialog, UiCtlDlgProc, 0);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the gold split dialog was not created");
}

// Carries out what GmViewDragQuery promised. Gold, items and agent values act only if the answer
// still holds the expected code; without a result pointer it counts as 0 and they do nothing.
void GmViewDrop(unsigned frame, const FrameDragRecord* rec) {
    const int* dropKind = (const int*)rec->dropResult;
    const int drop = dropKind ? *dropKind : 0;
    switch (rec->kind) {
        case GM_VIEW_DRAG_COMPASS:
            // The message with number 70 takes the drag record as its parameter here, not an agent
            // id.
            if (unsigned compass = FrameGetChild(frame, GM_VIEW_CHILD_COMPASS))
                FrameSendMessage(compass, GM_VIEW_MSG_SET_AGENT, (uintptr_t)rec, 0);
            break;
        case GM_VIEW_DRAG_GOLD:
            if (drop == 5)
                GmViewDropGold(frame);
            break;
        case GM_VIEW_DRAG_ITEM:
        case GM_VIEW_DRAG_BAG_ITEM:
            if (drop == 5)
                GmViewDropItem((uint32_t)(uintptr_t)rec->data);
            break;
        case GM_VIEW_DRAG_AGENT_VALUE:
            if (drop == (int)GM_VIEW_DRAG_AGENT_VALUE) {
                // The cursor agent is fetched and checked again, as it may have changed or
                // vanished since the query was answered.
                const unsigned agent = AgentViewGetCursorAgent();
                if (AgentViewIsAgentValid(agent))
                    CharCliSendAgentValueD(agent, (uint32_t)(uintptr_t)rec->data);
            }
            break;
        default:
            break;
    }
}

// ---- global messages ----

void GmViewAccountFeature(const uint32_t* feature) {
    if (!feature)
        return;
    // The feature comes from the server: an id past the table is refused.
    if (*feature >= ACCOUNT_FEATURES) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: account feature %u out of range, ignored", *feature);
        return;
    }
    const unsigned type = UiAccountFeatureGetUnlockType(*feature);
    // Features that unlock nothing, or whose type lies outside the table, are passed over without
    // a chat line.
    if (type == GM_VIEW_UNLOCK_NONE || type >= UI_UNLOCK_TYPES)
        return;
    // A count of zero posts nothing, so the chat never announces an empty unlock.
    const unsigned count = UiAccountFeatureCount(type);
    if (!count)
        return;
    CommCliPostCodedText(GM_VIEW_COMM_SYSTEM,
                         TextEncodeIdArgs(GM_VIEW_TEXT_FEATURE, TEXT_PARAM_NUM1, count, TEXT_PARAM_ID1,
                                          UiAccountFeatureGetName(type), 0));
}

// Offers a global message to the helper modules first and handles the rest itself. True means that
// the message is used up and GmViewProc stops there, so the order of the calls decides who gets a
// message that two of them know.
bool GmViewGlobal(unsigned frame, unsigned msg, uintptr_t param1) {
    if (AgentTextOnUiMessage(frame, msg, param1) || GmSelectOnUiMessage(frame, msg, param1) ||
        GmPerfOnUiMessage(frame, msg, param1))
        return true;
    if (GmViewKeysOnMessage(frame, msg, param1))
        return true;
    switch (msg) {
        case UI_MSG_WINDOW_MOVED:
            // param1 points to the code of the window that moved, and its new placement is saved.
            if (param1)
                DialogSavePlacement(frame, *(const unsigned*)param1);
            return true;
        case ACCT_UI_FEATURE:
            GmViewAccountFeature((const uint32_t*)param1);
            return true;
        case GM_VIEW_UI_AGENT_REMOVED:
            // The agent view layer broadcasts the agent id itself.
            GmCamOnAgentRemoved((uint32_t)param1);
            return true;
        case GM_VIEW_UI_WALK_PLAYER:
            GmWalkSetPlayer((uint32_t)param1);
            return true;
        case AV_UI_VIEW_CREATED:
            // The message brings an agent id, which is turned into a player id first. An agent
            // without a player gives 0, and GmViewPartyTagCreate ignores that.
            GmViewPartyTagCreate(frame, AgentViewGetPlayerId((unsigned)param1));
            return true;
        case CHAR_UI_PLAYER_GROUP:
            // Here param1 is already the player id. Rebuilding the tag covers joining, leaving and
            // a changed member count alike.
            GmViewPartyTagCreate(frame, (uint32_t)param1);
            return true;
        case AT_NAME_MSG_AGENT_STATUS: {
            // A change of the highlight bit (bit 31) goes to the agent's name.
            const uint32_t* words = (const uint32_t*)param1;
            // Bit 31 is tested as the sign. The agent id must be below the range size, because it
            // is added to the start of the name range and a larger one would address a child of
            // another range.
            if (words && (int32_t)words[2] < 0 && words[0] < AGENT_TEXT_RANGE_SIZE)
                if (const unsigned name = FrameGetChild(frame, words[0] + AGENT_TEXT_RANGE_NAME))
                    FrameSendMessage(name, msg, param1, 0);
            return true;
        }
        case GM_VIEW_UI_CAMERA_AGENT:
            GmCamSetAgent((unsigned)param1);
            return true;
        case GM_VIEW_UI_GET_VIEW: {
            // The sender supplies three addresses for eye, target and field of view; unless all
            // three are there nothing is written.
            void* const* words = (void* const*)param1;
            if (words && words[0] && words[1] && words[2])
                GmCamGetView((MathVec3*)words[0], (MathVec3*)words[1], (float*)words[2]);
            return true;
        }
        default:
            return false;
    }
}

// ---- the rest of the frame messages ----

void GmViewSizeChanged(unsigned frame, const FrameClientChangedRecord* rec) {
    if (!rec)
        return;
    // Windowed and full-screen modes have a form each, chosen anew at every size change, so
    // switching modes is handled here too.
    FrameApplyForm(frame, GrDeviceGetMode(nullptr) ? L"GmView-Windowed" : L"GmView-FullScreen");
    DialogPlaceUnplaced(frame);
    // From here on GmViewNormalise can scale mouse points; it uses these values for all pointer
    // input.
    s_view.size[0] = rec->clientWidth;
    s_view.size[1] = rec->clientHeight;
}

void GmViewTimer(unsigned frame, const FrameTimerRecord* t) {
    if (!t)
        return;
    // The error line has stood its time and now fades over 1.5 s. The child is left in place for
    // the next error.
    if (t->code == GM_VIEW_TIMER_ERROR_FADE) {
        unsigned text = FrameGetChild(frame, GM_VIEW_CHILD_ERROR_TEXT);
        if (!text) {
            AssertFail("errorText", __FILE__, __LINE__);
            return;
        }
        FrameFadeOpacity(text, 1.0f, 0.0f, 1.5f, 0);
    } else if (t->code == GM_VIEW_TIMER_MISSION_MAP) {
        unsigned map = FrameGetChild(frame, GM_VIEW_CHILD_MISSION_MAP);
        if (!map) {
            AssertFail("missionMap", __FILE__, __LINE__);
            return;
        }
        // The value 2 marks the map as fully open, which GmViewWheel checks. The flag below stops
        // the drawing of the world, and the controls are hidden under the mission map's own cause.
        FrameSetUserData(map, 2);
        s_view.flags |= GM_VIEW_FLAG_MISSION_MAP;
        ControlSetShownRange(frame, GM_VIEW_SHOW_MISSION_MAP, false);
    }
}

// Advances the game logic, while GmViewTimeStep moves the camera and GmViewRender draws. Walking
// is skipped for an observer, who has no character to move.
void GmViewTick(const FrameTimeStepRecord* rec) {
    const float step = rec ? rec->step : 0.0f;
    if (!GmViewObserving())
        GmWalkUpdate(step);
    AgentViewUpdate(step);
    // The progress bars run on the record's raw time, not on the step the other calls use.
    MissionCliAdvanceProgressBars(rec ? rec->raw : 0.0f);
    GmSelectTick(step);
}

}  // namespace

void GmViewHeroAttributeReminder(const ActiveHero* hero) {
    // The hero's attributes come from the server; a hero it has not
    // described yet has nothing to remind of.
    if (!hero || !AttribHasState(hero->agent))
        return;
    const int32_t points = CharCliGetAttributePoints(hero->agent);
    // The points must exceed both 9 and half the total. With a total of 40, 20 points stay silent
    // and 21 are mentioned; with a total of 12, half is 6 and the fixed limit decides, so it takes
    // 10. The signed comparison comes first and removes negative values before the cast.
    if (points > (int32_t)GM_VIEW_HERO_ATTRIBUTES_MIN && (uint32_t)points > CharCliGetAttributeInfo(hero->agent) / 2)
        GmViewHeroRemind(hero, TextEncodeIdArgs(GM_VIEW_TEXT_HERO_ATTRIBUTES, TEXT_PARAM_NUM1, points,
                                                TEXT_PARAM_CODED1, GmViewKeyName(GM_VIEW_CONTROL_HERO_ATTRIBUTES),
                                                0));
}

// The checked way in for callers outside the creation sequence: without a view, without a player
// or in a map that shows no party tags it does nothing.
void GmViewPartyTagCreate(unsigned frame, uint32_t playerId) {
    if (frame && playerId && GmViewPartyTagsShownHere())
        GmViewPartyTagCreateShown(frame, playerId);
}

// The view's message handler. It sets the projection, then passes each message to its helper. A
// return of 1 ends the handling, while a break lets the default procedure see the message as well.
int GmViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    // Destroy is left out because no handler will draw or bind anything any more. The comparison
    // with s_view.frame keeps a frame that is not the view from setting the camera.
    if (frame && frame == s_view.frame && GmViewHasCamera() && hdr->msgId != FRAME_MSG_DESTROY)
        GmViewSetProjection(frame);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if (FrameClassQuery* query = (FrameClassQuery*)param1)
                if (query->styles)
                    *query->styles |= GM_VIEW_CLASS_FLAG;
            return 0;
        case FRAME_MSG_CREATE:
            // A second view would overwrite the module state of the first, so its creation is
            // refused and the first one stays intact.
            if (s_view.frame && s_view.frame != frame) {
                AssertFail("!s_view.frame", __FILE__, __LINE__);
                return 0;
            }
            // param1 points at the create parameter: the map-load flags.
            GmViewCreate(frame, param1 ? (uintptr_t) * (void* const*)param1 : 0);
            break;
        case FRAME_MSG_DESTROY:
            // The frame refused above is destroyed as well at some point, and that must not tear
            // down the state of the real view.
            if (frame == s_view.frame)
                GmViewDestroy();
            break;
        case GM_VIEW_MSG_MOVEMENT:
            if (const GmViewMovementRecord* rec = (const GmViewMovementRecord*)param1) {
                GmCamSetRotationRate(MathVec2{rec->rotate[0], rec->rotate[1]});
                GmWalkSetMoveVector(rec->move[0], rec->move[1]);
            }
            return 1;
        case FRAME_MSG_BUTTON_DOWN:
            if (const FrameMouseRecord* rec = (const FrameMouseRecord*)param1)
                GmViewMouseDown(frame, rec, GmViewNormalise(hdr->styles, rec->x, rec->y));
            return 1;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = (const FrameNotifyRecord*)param1) {
                // The helpers are asked in turn, and the first one that recognises the child's
                // notification ends the search. If none does, the default procedure gets it.
                if (GmSelectOnNotify(frame, n->childId, n->notifyId, n->param1))
                    return 1;
                if (GmStartMenuOnNotify(frame, n))
                    return 1;
                if (GmViewMsgOnNotify(frame, n))
                    return 1;
                if (GmViewMissionMapOnNotify(frame, n->childId, n->notifyId))
                    return 1;
            }
            break;
        case FRAME_MSG_BUTTON_UP:
            if (param1)
                GmViewButtonUp((const FrameMouseRecord*)param1);
            return 1;
        case FRAME_MSG_MOUSE_MOVE:
            if (param1)
                GmViewPointerMoved(hdr->styles, (const FrameMouseRecord*)param1);
            return 1;
        case FRAME_MSG_MOUSE_DELTA:
            if (const FrameMouseRecord* rec = (const FrameMouseRecord*)param1)
                GmCamInput(rec->buttonState, MathVec2{rec->x, rec->y});
            return 1;
        case FRAME_MSG_WHEEL:
            if (param1)
                GmViewWheel(frame, (const FrameMouseRecord*)param1);
            return 1;
        case FRAME_MSG_DRAG_OVER:
            if (param1)
                GmViewDragQuery(hdr->styles, (const FrameDragRecord*)param1);
            return 1;
        case FRAME_MSG_DROP:
            if (param1)
                GmViewDrop(frame, (const FrameDragRecord*)param1);
            return 1;
        case FRAME_MSG_KEY_DOWN:
            // An unused key press goes on to the default procedure, whereas a key release always
            // ends here.
            if (GmViewKeyDown(frame, (const FrameKeyRecord*)param1))
                return 1;
            break;
        case FRAME_MSG_KEY_UP:
            GmViewKeyUp(frame, (const FrameKeyRecord*)param1);
            return 1;
        case FRAME_MSG_CUSTOM_RENDER:
            GmViewDraw(frame);
            return 1;
        case FRAME_MSG_KEY_REMAP:
            // Window titles are refreshed when the keys are remapped.
            DialogRefreshTitles(frame);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            GmViewSizeChanged(frame, (const FrameClientChangedRecord*)param1);
            break;
        case FRAME_MSG_TIMER:
            GmViewTimer(frame, (const FrameTimerRecord*)param1);
            return 1;
        case FRAME_MSG_TIME_STEP:
            GmViewTimeStep(frame, (const FrameTimeStepRecord*)param1);
            return 1;
        case FRAME_MSG_TICK:
            GmViewTick((const FrameTimeStepRecord*)param1);
            return 1;
        case FRAME_MSG_RENDER: {
            const FrameRenderRecord* rec = (const FrameRenderRecord*)param1;
            GmViewRender(frame, rec ? rec->elapsed : 0.0f);
            return 1;
        }
        default:
            // Global interface messages have ids from 0x10000000 up. The layout sees them first,
            // then GmViewGlobal, then the view's message module; what none of them takes goes to
            // the default procedure.
            if (hdr->msgId >= 0x10000000u && GmLayoutOnUiMessage(frame, hdr->msgId, param1, param2))
                return 1;
            if (hdr->msgId >= 0x10000000u && GmViewGlobal(frame, hdr->msgId, param1))
                return 1;
            if (hdr->msgId >= 0x10000000u && GmViewMsgOnUiMessage(frame, hdr->msgId, param1, param2))
                return 1;
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Gives zeros when there is no view, so callers can test the size instead of asking for the frame
// first.
void GmViewGetSize(float out[2]) {
    out[0] = s_view.frame ? s_view.size[0] : 0.0f;
    out[1] = s_view.frame ? s_view.size[1] : 0.0f;
}

unsigned GmViewGetFrame() {
    return s_view.frame;
}

unsigned GmViewGetFlags() {
    return s_view.flags;
}

// Each output may be null when the caller does not want it. Before the first time step eye and
// target are equal, so no direction should be derived from them without a check.
void GmViewGetCamera(MathVec3* eye, MathVec3* target, float* fov) {
    if (eye)
        *eye = View().eye;
    if (target)
        *target = View().target;
    if (fov)
        *fov = View().fov;
}

MathVec2 GmViewGetPointer() {
    return s_view.pointer;
}

// In the milliseconds of TimeGetMs; compare by unsigned subtraction, so that a wrap of the clock
// does no harm.
unsigned GmViewGetLastTradeTime() {
    return s_view.lastTrade;
}

void GmViewNoteTrade() {
    s_view.lastTrade = TimeGetMs();
}

// Clears first and sets afterwards, so a bit named in both ends up set: flags 6, clear 2 and set 2
// give 6 again.
void GmViewChangeFlags(unsigned set, unsigned clear) {
    s_view.flags = (s_view.flags & ~clear) | set;
}
