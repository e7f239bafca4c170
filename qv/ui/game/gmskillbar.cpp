// The skill bar and its slots.
//
// The bar is a plain frame procedure that owns eight slot frames (child
// code = hot key) and lays them out in a grid of one, two, four or eight
// columns chosen by its own aspect.  It keeps a mode, {edge, type}: the
// screen edge it lies along, taken from its position whenever the frame
// system places it, and whether skills may be changed here (the map kind at
// creation); the mode picks the background art, its margins and mirror,
// and where the slots' tool tips open.
//
// A slot mirrors its hot key as the character client holds it.  It reads
// {skill, copy} when its agent changes and when the client says the bar
// changed (0x1000005E), and nowhere else: a drop or a placement only asks
// the character client for the change and waits for its message.  The
// other character messages (adrenaline, the hot key's flag, pending and
// active marks, recharge) go straight to the icon.  Everything a slot
// shows is pushed to its skill icon control (child 2) with the icon's
// messages, in one fixed order (GmSkillSlotRefresh).
//
// Skill ids reach the slots from server records.  A slot whose stored pair
// no longer matches the client's (a server update that raced the
// interface) is brought back in step and logged; a skill id of SKILLS or
// more stands for an empty slot, logged.  Placing a skill on a bar that is
// neither the player's own nor a hero's, or a skill the account has not
// unlocked on a hero's bar, places nothing and is logged.
#include "qv/ui/game/gmskillbar.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/cli/acctcli.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/comm/commcli.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/game/gmchat.h"

namespace {

// Values the bar and its slots share. SKILL_BAR_SKILL_NONE is both the first id past the skill
// table and the mark for "no related skill". The two bases are added to a hot key: hot key 2 has
// key-map value 164 + 2 = 166 and hint target 6 + 2 = 8.
enum : unsigned {
    SKILL_BAR_SKILL_NONE = 3433,            // SKILLS: no skill
    SKILL_BAR_FLAG_NOTICE_ON_REMOVE = 0x80000,
    SKILL_BAR_FLAG_ALTERNATE = 0x400000,
    SKILL_BAR_SKILL_SWAPPED = 3068,         // placed as SKILL_BAR_SKILL_SWAPPED_TO
    SKILL_BAR_SKILL_SWAPPED_TO = 411,
    SKILL_BAR_TEXT_REMOVED = 72196,
    SKILL_BAR_PREF_FLAG_NO_TIPS = 52,
    SKILL_BAR_KEY_BASE = 164,               // key-map value of hot key 0
    SKILL_BAR_HINT_BASE = 6,                // hint target of hot key 0
    SKILL_BAR_AGENT_ACTION_ANNOUNCE = 9,
    SKILL_BAR_DRAG_ACCEPT = 3,
    SKILL_BAR_DRAG_REMOVE = 5,              // a target's answer: take the skill off the bar
    SKILL_BAR_ICON_STYLES = 0x2080,
    SKILL_BAR_DARKEN_STYLES = 0x80,
    SKILL_BAR_DARKEN_COLOR = 0xA0000000u,
    SKILL_BAR_DARKEN_MATERIAL_FLAGS = 0x3E0,
    SKILL_BAR_CURSOR_ACCEPT = 9075,
    SKILL_BAR_CURSOR_REFUSE = 8957,
    SKILL_BAR_CURSOR_REFUSE_NAME = 89820,
    SKILL_BAR_ART_TEX_OP = 7,
    SKILL_BAR_ART_FLAGS = 26,
    SKILL_BAR_MIRROR_H = 0x1,
    SKILL_BAR_MIRROR_V = 0x2,
    SKILL_BAR_COPIES_TRACKED = 32,
};

// One row of the mode table, indexed [type][edge].
struct GmSkillBarModeRow {
    unsigned artFileId;
    // How far the art reaches beyond the bar's own rectangle on each side; GmSkillBarContent
    // subtracts the first two from the lower corner and adds the last two to the upper one.
    float margin[4];        // left, bottom, right, top
    unsigned tipA, tipB;
    float tipX, tipY;
    unsigned mirror;
};

// Opposite edges share one picture: the third row of a type is the second mirrored sideways, the
// fourth is the first mirrored upside down. Their margins are swapped to match, as in {16, 11, 16,
// 7} and {16, 7, 16, 11}, and the tip offset changes sign. The two types differ only in their art
// files.
const GmSkillBarModeRow SKILL_BAR_MODES[SKILL_BAR_MODE_TYPES][SKILL_BAR_MODE_EDGES] = {
    {
        {143021, {16, 11, 16, 7}, 10, 3, 0, 18, 0},
        {143022, {11, 16, 7, 16}, 12, 10, 18, 0, 0},
        {143022, {7, 16, 11, 16}, 10, 12, -18, 0, SKILL_BAR_MIRROR_H},
        {143021, {16, 7, 16, 11}, 3, 10, 0, -18, SKILL_BAR_MIRROR_V},
    },
    {
        {143023, {16, 11, 16, 7}, 10, 3, 0, 18, 0},
        {143024, {11, 16, 7, 16}, 12, 10, 18, 0, 0},
        {143024, {7, 16, 11, 16}, 10, 12, -18, 0, SKILL_BAR_MIRROR_H},
        {143023, {16, 7, 16, 11}, 3, 10, 0, -18, SKILL_BAR_MIRROR_V},
    },
};

// State of the bar, owned through *hdr->param. The mode starts out of range on both axes, so the
// first GmSkillBarSetMode is seen as a change and reaches the slots.
struct GmSkillBarState {
    unsigned frameId;
    uint32_t agentId;
    unsigned modeEdge;
    unsigned modeType;
};

// State of a slot. The hot key is fixed at creation. skillId and skillCopy are the pair last read
// from the character client, both 0 for an empty slot; without an agent they are 0 too. darkened
// records whether the darkening was last switched on, and so whether its child frame is wanted.
struct GmSkillSlotState {
    unsigned frameId;
    uint32_t agentId;
    unsigned hotKey;
    bool darkened;
    uint32_t skillId;
    uint32_t skillCopy;
    unsigned modeEdge;
    unsigned modeType;
};

bool GmSkillBarMapIsGame() { return MissionCliGetMap() == MISSION_MAP_GAME; }

// ---- bar ----

GmSkillBarState* GmSkillBarGetState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmSkillBarState*>(*hdr->param) : nullptr;
}

// Stores the mode, hands it to the eight slots and asks for a redraw of the background. An
// unchanged mode does nothing, so repeated placements cost no redraw. The slots must exist
// already, as they are looked up by hot key here.
void GmSkillBarSetMode(GmSkillBarState* bar, unsigned edge, unsigned type) {
    if (bar->modeEdge == edge && bar->modeType == type)
        return;
    bar->modeEdge = edge;
    bar->modeType = type;
    const GmSkillBarMode mode = {edge, type};
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameSendMessage(FrameGetChild(bar->frameId, i), GM_SKILL_SLOT_MSG_SET_MODE, (uintptr_t)&mode, 0);
    FrameInvalidate(bar->frameId);
}

void GmSkillBarCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // The edge and type given here are one past the valid range, so the call at the end of this
    // function cannot be taken for an unchanged mode.
    GmSkillBarState* bar = new GmSkillBarState{hdr->frameId, 0, SKILL_BAR_MODE_EDGES, SKILL_BAR_MODE_TYPES};
    *hdr->param = bar;
    const unsigned slotStyles = hdr->styles & SKILL_BAR_SLOT_STYLES;
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameCreate(hdr->frameId, slotStyles, i, GmSkillSlotProc, (void*)(uintptr_t)i, nullptr);
    // The bottom edge is a starting value that the next FRAME_MSG_PLACED may correct. The type is
    // settled here from the map kind and is kept by later edge changes. This comes after the loop
    // because the slots have to receive the mode.
    GmSkillBarSetMode(bar, SKILL_BAR_MODE_EDGE_BOTTOM,
                    MissionCliGetMap() == MISSION_MAP_OUTPOST ? SKILL_BAR_MODE_TYPE_UNLOCKED
                                                              : SKILL_BAR_MODE_TYPE_LOCKED);
}

// Fills the grid row by row from the top, with y counted from the bottom edge. A bar of 400 by 100
// gets 4 columns, 2 rows and cells of 50, so hot key 5 lands at x 50 * 1 = 50 and y 100 - 50 * 2 =
// 0.
void GmSkillBarLayout(const GmSkillBarState* bar, unsigned styles, const FrameClientChangedRecord* record) {
    const float w = record->clientWidth, h = record->clientHeight;
    const GmSkillBarGrid grid = GmSkillBarGetGrid(w, h, (styles & SKILL_BAR_STYLE_SINGLE_ROW) != 0);
    const FrameSizeF size = {grid.size, grid.size};
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        const FramePointF at = {grid.size * (float)(i % grid.columns), h - grid.size * (float)(1 + i / grid.columns)};
        if (const unsigned slot = FrameGetChild(bar->frameId, i))
            FrameSetPlacement(slot, &at, &size);
    }
}

// Draws the background art, for a bar with the background style and when layer bit 0 is being
// built. The mode is checked against the table's bounds first, since it is used directly as the
// index.
void GmSkillBarContent(const GmSkillBarState* bar, unsigned styles, const FrameContentRecord* record) {
    if (!(styles & SKILL_BAR_STYLE_BACKGROUND) || !(record->layerMask & 0x1))
        return;
    if (bar->modeEdge >= SKILL_BAR_MODE_EDGES) {
        AssertFail("m_modeEdge < MODE_EDGES", __FILE__, __LINE__);
        return;
    }
    if (bar->modeType >= SKILL_BAR_MODE_TYPES) {
        AssertFail("m_modeType < MODE_TYPES", __FILE__, __LINE__);
        return;
    }
    const GmSkillBarModeRow& row = SKILL_BAR_MODES[bar->modeType][bar->modeEdge];
    const FrameRectF& r = record->frameRect;
    FrameRectF art = {r.x0 - row.margin[0], r.y0 - row.margin[1], r.x1 + row.margin[2], r.y1 + row.margin[3]};
    // Mirroring is done by exchanging the rectangle's ends after the margins were added. A bar
    // from x 100 to 500 with margins 7 and 11 spans 93 to 511, and mirrored runs from 511 to 93.
    // Swapping before the margins would put them on the wrong sides.
    if (row.mirror & SKILL_BAR_MIRROR_H) {
        const float x = art.x0;
        art.x0 = art.x1;
        art.x1 = x;
    }
    if (row.mirror & SKILL_BAR_MIRROR_V) {
        const float y = art.y0;
        art.y0 = art.y1;
        art.y1 = y;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(row.artFileId, path);
    FrameAddContentArt(bar->frameId, &art, path, Coord2u{64, 64}, SKILL_BAR_ART_TEX_OP, SKILL_BAR_ART_FLAGS, 0,
                       nullptr);
}

// ---- slot ----

GmSkillSlotState* GmSkillSlotGetState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmSkillSlotState*>(*hdr->param) : nullptr;
}

unsigned GmSkillSlotIcon(const GmSkillSlotState* slot) { return FrameGetChild(slot->frameId, GM_SKILL_SLOT_CHILD_ICON); }

void GmSkillSlotSendIcon(const GmSkillSlotState* slot, unsigned msgId, uintptr_t param1) {
    FrameSendMessage(GmSkillSlotIcon(slot), msgId, param1, 0);
}

// The slot's {skill, copy} as the character client holds them (both 0
// without an agent); a skill id the tables do not know is an empty slot.
void GmSkillSlotRead(const GmSkillSlotState* slot, uint32_t* skill, uint32_t* copy) {
    *skill = 0;
    *copy = 0;
    // The outputs are already zeroed at this point, so an early return still leaves a valid empty
    // pair.
    if (!slot->agentId)
        return;
    CharCliGetSkillBarSlot(slot->agentId, slot->hotKey, skill, copy);
    // Skill and copy are cleared together, which keeps an empty slot at 0, 0. GmSkillSlotCheck
    // compares against this filtered pair, so an unknown id does not count as a mismatch on each
    // check. It also means a stored skill id can be used for table lookups.
    if (*skill >= SKILL_BAR_SKILL_NONE) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill bar: agent %u hot key %u holds skill %u (removedSkill < SKILLS); shown empty",
               slot->agentId, slot->hotKey, *skill);
        *skill = 0;
        *copy = 0;
    }
}

// Sends the icon the shown and the needed adrenaline, but only for a filled slot on a game map;
// otherwise a null record goes out instead. A hot key without a client entry counts as 0 shown.
void GmSkillSlotAdrenaline(const GmSkillSlotState* slot) {
    if (slot->skillId && GmSkillBarMapIsGame()) {
        if (!slot->agentId) {
            AssertFail("m_agentId", __FILE__, __LINE__);
            return;
        }
        const CharHotKey* entry = CharCliGetHotKeyEntry(slot->agentId, slot->hotKey);
        const ConstSkill* record = ConstSkillGet(slot->skillId);
        const GmCtlSkillImageAdrenaline adrenaline = {entry ? entry->adrenalineShown : 0, record->adrenaline};
        GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, (uintptr_t)&adrenaline);
    } else {
        GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, 0);
    }
}

// Sets or clears the tool tip. The preference can suppress it unless the slot has the always-tip
// style. For a hero's slot the tip also carries a hint that depends on the hot key's flag, so this
// must run again when that flag changes.
void GmSkillSlotTip(const GmSkillSlotState* slot) {
    if (!slot->skillId || (!FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_ALWAYS_TIP) &&
                           PrefGetFlag(SKILL_BAR_PREF_FLAG_NO_TIPS))) {
        FrameClearTip(slot->frameId);
        return;
    }
    uint32_t flags = 0;
    if (slot->agentId && CharCliFindHeroByAgent(slot->agentId))
        flags = CharCliIsSkillBarFlagSet(slot->agentId, slot->hotKey) ? TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT
                                                                      : TipSkillMsgCreate::FLAG_SHOW_DISABLE_AI_HINT;
    const TipSkillMsgCreate record = {slot->skillId, flags, TipSkillMsgCreate::POWER_AGENT_RANK, slot->agentId, 0};
    FrameSetTip(slot->frameId, 0, GmTipSkillProc, &record, sizeof(record));
}

// The recharge shown for r milliseconds left of a skill whose record
// recharges in rechargeSeconds (0x7FFFFFFF: none).
GmCtlSkillImageTime GmSkillSlotRechargeTime(uint32_t r, uint32_t rechargeSeconds) {
    // Turns milliseconds into the {remaining, total} seconds of the icon. The marker 0x7FFFFFFF
    // left gives an endless recharge; the same marker in the record means there is no total to
    // use, so the remaining time serves as both.
    if (!r)
        return GmCtlSkillImageTime{0, 0};
    if (r == 0x7FFFFFFFu)
        return GmCtlSkillImageTime{INFINITY, INFINITY};
    const float remaining = (float)r / 1000.0f;
    if (rechargeSeconds == 0x7FFFFFFFu)
        return GmCtlSkillImageTime{remaining, remaining};
    // The total is never below the remaining time. With a record of 10 seconds, 3500 ms gives
    // {3.5, 10}, while 12000 ms gives {12, 12}.
    const float total = (float)rechargeSeconds;
    return GmCtlSkillImageTime{remaining, total > remaining ? total : remaining};
}

// Pushes the whole slot to the icon from the stored pair, so callers must store skillId and
// skillCopy first. The skill goes out before the marks that belong to it. For an empty slot the
// marks and the recharge are sent as 0, which wipes what the previous skill left behind.
void GmSkillSlotRefresh(const GmSkillSlotState* slot) {
    const uint32_t skill = slot->skillId;
    const uint32_t agent = slot->agentId;
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill);
    // The client queries below are made by agent and hot key, so a skill without an agent stops
    // here. GmSkillSlotRead yields skill 0 when there is no agent, which keeps this state from
    // arising.
    if (skill && !agent) {
        AssertFail("m_agentId", __FILE__, __LINE__);
        return;
    }
    GmSkillSlotAdrenaline(slot);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_0, skill ? CharCliIsSkillBarFlagSet(agent, slot->hotKey) : 0);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED, skill ? CharCliGetSkillBarEntry(agent, slot->hotKey) : 0);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_10, skill ? CharCliIsHotKeyQueued(agent, slot->hotKey) : 0);
    const GmCtlSkillImageTime recharge =
        skill ? GmSkillSlotRechargeTime(CharCliGetHotKeySkill(agent, slot->hotKey), ConstSkillGet(skill)->recharge)
              : GmCtlSkillImageTime{0, 0};
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, (uintptr_t)&recharge);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, !SkillIsUsableHere(skill));
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY,
                      FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_USE) && skill && GmSkillBarMapIsGame());
    GmSkillSlotTip(slot);
}

// Finds the physical key bound to this hot key and shows it on the icon. KEYS, one past the last
// key, means no label; it stays for an unbound hot key, for a slot without the use style and for
// an agent the player does not control. With several keys bound to it, the lowest key index wins.
void GmSkillSlotKeyLabel(const GmSkillSlotState* slot) {
    unsigned label = KEYS;
    if (FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_USE) && slot->agentId &&
        slot->agentId == CharCliAgentGetControlled()) {
        unsigned table[KEYS];
        FrameGetKeyRemapTable(KEYS, table);
        for (unsigned i = 0; i < KEYS; ++i) {
            if (table[i] == SKILL_BAR_KEY_BASE + slot->hotKey) {
                label = i;
                break;
            }
        }
    }
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_KEY, label);
}

// Does nothing until the slot has received a valid mode. GmSkillSlotCreate calls it while the mode
// is still out of range, and the bar's first mode message then sets the placement.
void GmSkillSlotTipPlacement(const GmSkillSlotState* slot) {
    if (slot->modeEdge >= SKILL_BAR_MODE_EDGES || slot->modeType >= SKILL_BAR_MODE_TYPES)
        return;
    const GmSkillBarModeRow& row = SKILL_BAR_MODES[slot->modeType][slot->modeEdge];
    FrameSetTipPlacement(slot->frameId, row.tipA, row.tipB, row.tipX, row.tipY);
}

// The darkening child: a solid dark quad over the icon.
int GmSkillSlotDarkenProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CONTENT) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 0x1)) {
            const uint32_t color = SKILL_BAR_DARKEN_COLOR;
            if (HGrMaterial solid = GrMaterialCreateSolidEx(&color, SKILL_BAR_DARKEN_MATERIAL_FLAGS, 0)) {
                const FramePointF texSize = {1, 1}, texPos = {0, 0};
                FrameSetContentModel(hdr->frameId, &record->frameRect, solid, &texSize, &texPos, 0, nullptr);
                // The material is made anew for each content message, and this closes the handle
                // taken above so that redraws do not pile them up.
                HandleClose(solid);
            }
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// Applies a darkening request, which counts only for slots that act as deck builder buttons. The
// early return on an unchanged state keeps a repeated request from creating a second child.
void GmSkillSlotSetDarkened(GmSkillSlotState* slot, uint32_t request) {
    const bool darkened = FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON) && request;
    if (darkened == slot->darkened)
        return;
    slot->darkened = darkened;
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED, darkened);
    if (darkened) {
        if (const unsigned child = FrameCreate(slot->frameId, SKILL_BAR_DARKEN_STYLES, GM_SKILL_SLOT_CHILD_DARKEN,
                                               GmSkillSlotDarkenProc, nullptr, nullptr)) {
            // The dark quad lies above the icon, layer 2 against 0, and would catch the clicks
            // meant for the slot if it kept any mouse flags.
            FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
            FrameSetLayer(child, 2);
        }
    } else if (const unsigned child = FrameGetChild(slot->frameId, GM_SKILL_SLOT_CHILD_DARKEN)) {
        FrameDestroy(child);
    }
}

// Asks by broadcast whether slots should be dark; a listener writes its answer through the
// pointer. With no answer the value stays 0 and the slot is not darkened. This lets a slot that
// gets its agent later catch up with a darkening that is already on.
void GmSkillSlotQueryDarkening(GmSkillSlotState* slot) {
    uint32_t answer = 0;
    FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN_QUERY, 0, (uintptr_t)&answer);
    GmSkillSlotSetDarkened(slot, answer);
}

// Re-reads the slot; true when the stored pair matched the client's.  A
// server update that raced the interface leaves a stale pair: the slot is
// brought back in step.
bool GmSkillSlotCheck(GmSkillSlotState* slot) {
    if (!slot->agentId)
        return true;
    uint32_t skill, copy;
    GmSkillSlotRead(slot, &skill, &copy);
    if (skill == slot->skillId && copy == slot->skillCopy)
        return true;
    LogMsg(LOG_SEVERITY_WARNING,
           "Skill bar: agent %u hot key %u showed skill %u copy %u, the client holds %u copy %u; resynced",
           slot->agentId, slot->hotKey, slot->skillId, slot->skillCopy, skill, copy);
    // The new pair is stored before the refresh because GmSkillSlotRefresh reads it from the slot,
    // not from arguments.
    slot->skillId = skill;
    slot->skillCopy = copy;
    GmSkillSlotRefresh(slot);
    return false;
}

// Builds a slot without an agent: state, icon, first refresh, then message registration. The agent
// arrives later through GM_SKILL_SLOT_MSG_SET_AGENT, and until then the slot shows empty and
// ignores the character messages.
void GmSkillSlotCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // The create parameter is the hot key itself.
    void* const* createParam = reinterpret_cast<void* const*>(param1);
    const uintptr_t hotKey = createParam ? (uintptr_t)*createParam : 0;
    // The remainder keeps the stored hot key in range even for a bad parameter, which is then
    // asserted: 9 is stored as 1.
    GmSkillSlotState* slot = new GmSkillSlotState{hdr->frameId, 0, (unsigned)(hotKey % CHAR_SKILL_HOTKEYS), false, 0, 0,
                                              SKILL_BAR_MODE_EDGES, SKILL_BAR_MODE_TYPES};
    if (hotKey >= CHAR_SKILL_HOTKEYS)
        AssertFail("hotKey < CHAR_SKILL_HOTKEYS", __FILE__, __LINE__);
    *hdr->param = slot;
    const unsigned id = hdr->frameId;
    if (const unsigned icon = FrameCreate(id, SKILL_BAR_ICON_STYLES, GM_SKILL_SLOT_CHILD_ICON, SkillImageProc, nullptr,
                                          nullptr)) {
        // The icon takes no mouse input, so presses, hovering and drops reach the slot frame,
        // whose procedure handles them.
        FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
        FrameSetLayer(icon, 0);
    }
    GmSkillSlotRefresh(slot);
    GmSkillSlotTipPlacement(slot);
    GmSkillSlotKeyLabel(slot);
    FrameSetMouseFlags(id, FRAME_MOUSE_DROP, 0);
    FrameRegisterMessage(id, FRAME_MSG_KEY_REMAP);
    if (hdr->styles & SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON)
        FrameRegisterMessage(id, FRAME_MSG_MOUSE_FOCUS);
    // Registers each id from the first to the last, so it relies on the character client's skill
    // messages being numbered in one run. GmSkillSlotProc lists the ids it passes on one by one; a
    // new message has to be added there as well.
    for (unsigned msg = CHAR_UI_SKILL_ADRENALINE_GAIN; msg <= CHAR_UI_SKILL_BAR; ++msg)
        FrameRegisterMessage(id, msg);
    FrameRegisterMessage(id, PREF_MSG_FLAG_CHANGED);
    FrameRegisterMessage(id, GM_SKILL_BAR_UI_DARKEN);
    FrameRegisterMessage(id, GM_SKILL_BAR_UI_HINT);
}

// The order matters: the new agent is stored first because the read, the refresh and the key label
// all use it, and the pair is read before the refresh shows it. Setting the same agent again does
// nothing; bar changes arrive by message instead.
void GmSkillSlotSetAgent(GmSkillSlotState* slot, uint32_t agent) {
    if (agent == slot->agentId)
        return;
    slot->agentId = agent;
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, agent);
    GmSkillSlotRead(slot, &slot->skillId, &slot->skillCopy);
    GmSkillSlotRefresh(slot);
    GmSkillSlotKeyLabel(slot);
    GmSkillSlotQueryDarkening(slot);
}

// Takes over the bar's mode by value, as the record lives on the sender's stack. Values out of
// range are refused, so after the first accepted message the stored mode can index the table.
void GmSkillSlotSetMode(GmSkillSlotState* slot, const GmSkillBarMode* mode) {
    if (!mode)
        return;
    if (mode->edge >= SKILL_BAR_MODE_EDGES) {
        AssertFail("msg.modeEdge < MODE_EDGES", __FILE__, __LINE__);
        return;
    }
    if (mode->type >= SKILL_BAR_MODE_TYPES) {
        AssertFail("msg.modeType < MODE_TYPES", __FILE__, __LINE__);
        return;
    }
    if (mode->edge == slot->modeEdge && mode->type == slot->modeType)
        return;
    slot->modeEdge = mode->edge;
    slot->modeType = mode->type;
    GmSkillSlotTipPlacement(slot);
}

// ---- slot: click and drag ----

void GmSkillSlotClick(GmSkillSlotState* slot, const FrameMouseRecord* mouse) {
    // A press of button 0 is tried against several meanings in a fixed order, and the first that
    // fits ends it: order to a hero, announcement, deck builder, use on a game map, and last the
    // start of a drag.
    if (!mouse || mouse->button != 0)
        return;
    const unsigned id = slot->frameId;
    const uint32_t agent = slot->agentId;
    // Brings the stored pair in step first, so that the skill used or dragged below is the one the
    // client holds now.
    GmSkillSlotCheck(slot);
    const bool hero = agent && CharCliFindHeroByAgent(agent) != nullptr;
    // For a filled hero slot, listeners are asked whether the order modifier is on. If one answers
    // with a value other than 0, the press becomes a hot key command and the skill is neither used
    // nor dragged.
    if (hero && slot->skillId) {
        uint32_t orderModifier = 0;
        FrameBroadcastMessage(GM_SKILL_BAR_UI_ORDER_MODIFIER_QUERY, 0, (uintptr_t)&orderModifier);
        if (orderModifier) {
            CharCliSendHotKeyCommand(agent, slot->hotKey);
            return;
        }
    }
    const uint32_t mapKind = MissionCliGetMap();
    if (agent && ChatIsAnnounceKeyDown() && mapKind == MISSION_MAP_OUTPOST) {
        CharCliSendAgentAction(SKILL_BAR_AGENT_ACTION_ANNOUNCE, agent);
        return;
    }
    if (FrameTestStyles(id, SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON)) {
        FrameBroadcastMessage(GM_SKILL_BAR_UI_OPEN_DECK_BUILDER, agent, 0);
        return;
    }
    if (FrameTestStyles(id, SKILL_SLOT_STYLE_USE)) {
        if (!slot->skillId)
            return;
        // On a game map a press on a usable slot ends here, whether or not a skill was used. On
        // other maps it falls through, so the same slot can be dragged.
        if (mapKind == MISSION_MAP_GAME) {
            if (hero) {
                // A hot key that is already queued is sent without a target; otherwise the hero
                // uses the skill on the target currently selected in the view.
                if (CharCliIsHotKeyQueued(agent, slot->hotKey))
                    CharCliUseHotKeySkill(agent, slot->hotKey);
                else
                    CharCliUseHotKeySkillOnTarget(agent, slot->hotKey, AgentViewGetTarget());
            } else if (agent == CharCliAgentGetControlled()) {
                GmSkillUseSlot(agent, slot->hotKey);
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "Skill bar: agent %u is neither the player nor a hero; not used", agent);
            }
            return;
        }
    }
    if (!slot->skillId)
        return;
    FrameSizeF size = {0, 0};
    // The drag picture is made as large as the icon on screen and held at its middle: an icon of
    // 50 by 50 is held at 25, 25.
    FrameGetViewport(GmSkillSlotIcon(slot), nullptr, &size, nullptr, nullptr);
    // No drag runs at a press: a drag frame still there is one that another
    // source left behind, and it would refuse this drag its own.
    if (!FrameGetGlobalCounter())
        FrameDragDestroyFrame();
    const unsigned dragFrame = FrameDragCreateFrame(0, SkillImageProc, nullptr, size.w, size.h, size.w / 2, size.h / 2);
    if (dragFrame)
        FrameSendMessage(dragFrame, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, slot->skillId, 0);
    // The source hot key travels with the skill, so the target can tell a move within the bar from
    // a skill brought in from elsewhere.
    const GmSkillDragData data = {slot->skillId, agent, slot->hotKey};
    FrameDragStart(id, mouse->button, 0, MOUSE_OP_DRAG_SKILL, &data, sizeof(data));
}

// Runs on the slot the drag started from. Here dropResult is the answer of the frame under the
// cursor as a plain value: anything but 0 shows the accept cursor, 0 the refusing cursor together
// with its second file.
void GmSkillSlotDragFeedback(const GmSkillSlotState* slot, const FrameDragRecord* record) {
    if (!record || record->kind != MOUSE_OP_DRAG_SKILL)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    if (record->dropResult) {
        ArchiveFileIdToPath(SKILL_BAR_CURSOR_ACCEPT, path);
        FrameSetCursorFile(slot->frameId, path, 0, 0);
    } else {
        ArchiveFileIdToPath(SKILL_BAR_CURSOR_REFUSE, path);
        FrameSetCursorFile(slot->frameId, path, 0, 0);
        ArchiveFileIdToPath(SKILL_BAR_CURSOR_REFUSE_NAME, path);
        FrameSetCursorFileName(slot->frameId, path);
    }
}

void GmSkillSlotDragEnd(const GmSkillSlotState* slot, const FrameDragRecord* record) {
    if (!record || record->kind != MOUSE_OP_DRAG_SKILL)
        return;
    // Dropped where nothing takes drops, or on a frame that answered 5
    // (the deck builder's window): the skill comes off the bar.  A
    // cancelled drag and a drop some frame refused keep it.
    const bool remove = record->dropResult == SKILL_BAR_DRAG_REMOVE ||
                        (FrameDragDroppedOnNothing() && !record->dropResult);
    // This only asks the client to clear the hot key. The slot keeps showing the skill until
    // CHAR_UI_SKILL_BAR reports the change.
    if (remove && slot->agentId)
        CharCliSetHotKeySkill(slot->agentId, slot->hotKey, 0, 0);
    // The icon that followed the cursor goes with the drag (left behind, it
    // would stay on screen and refuse the next drag its frame).
    FrameDragDestroyFrame();
    FrameReleaseCursor(slot->frameId);
    FrameCursorRefresh();
}

// Checks the kind before the cast, since other drags carry other data. Null tells the callers that
// the drag is none of theirs.
const GmSkillDragData* GmSkillSlotDragData(const FrameDragRecord* record) {
    if (!record || record->kind != MOUSE_OP_DRAG_SKILL || !record->data)
        return nullptr;
    return static_cast<const GmSkillDragData*>(record->data);
}

// A drop must come from the same agent and bring a different skill than the one shown. Outside an
// outpost, skills from elsewhere are refused, so there the bar can be rearranged but not given new
// skills.
bool GmSkillSlotAccepts(const GmSkillSlotState* slot, const GmSkillDragData* drag) {
    if (!slot->agentId || drag->agentId != slot->agentId || drag->skillId == slot->skillId)
        return false;
    return !(MissionCliGetMap() != MISSION_MAP_OUTPOST && drag->hotKey == GM_CTL_SKILL_DRAG_HOTKEY_NONE);
}

void GmSkillSlotDragOver(const GmSkillSlotState* slot, const FrameDragRecord* record) {
    const GmSkillDragData* drag = GmSkillSlotDragData(record);
    if (!drag)
        return;
    const bool accepted = GmSkillSlotAccepts(slot, drag);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14, accepted);
    // While a drag is over the slot, dropResult holds the address where the answer goes, unlike in
    // the feedback and end messages, which read it as the answer itself.
    if (int* effect = reinterpret_cast<int*>(record->dropResult))
        *effect = accepted ? (int)SKILL_BAR_DRAG_ACCEPT : 0;
}

void GmSkillSlotPlace(GmSkillSlotState* slot, uint32_t skill);

// Handles a dropped skill: one from outside the bar goes to GmSkillSlotPlace, one from another hot
// key is swapped with this slot. The checks before that reject incomplete records. The drop mark
// is removed on every path, including the rejected ones.
void GmSkillSlotDrop(GmSkillSlotState* slot, const FrameDragRecord* record) {
    const GmSkillDragData* drag = GmSkillSlotDragData(record);
    if (drag) {
        if (!slot->agentId)
            AssertFail("m_agentId", __FILE__, __LINE__);
        else if (!drag->skillId)
            AssertFail("mouseOp.skillId", __FILE__, __LINE__);
        else if (!drag->agentId)
            AssertFail("mouseOp.agentId", __FILE__, __LINE__);
        else if (drag->hotKey > CHAR_SKILL_HOTKEYS)
            AssertFail("mouseOp.hotKeyIndex <= CHAR_SKILL_HOTKEYS", __FILE__, __LINE__);
        else if (GmSkillSlotCheck(slot), drag->hotKey == GM_CTL_SKILL_DRAG_HOTKEY_NONE) {
            // The condition above has just resynced the slot through its comma expression, so this
            // compares with the client's current skill. GmSkillSlotPlace asserts when given the
            // skill already shown, so that case must stop here.
            if (drag->skillId != slot->skillId)
                GmSkillSlotPlace(slot, drag->skillId);
        } else {
            uint32_t skill = 0, copy = 0;
            // The bar may have changed during the drag, so the source hot key is read again and
            // swapped only if it still holds the dragged skill.
            CharCliGetSkillBarSlot(slot->agentId, drag->hotKey, &skill, &copy);
            if (skill == drag->skillId)
                CharCliSwapHotKeys(slot->agentId, drag->hotKey, slot->hotKey);
        }
    }
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14, 0);
}

// ---- slot: placing a skill from outside the bar ----

// The copies of a skill the slot's agent may have on its bar; 0 refuses.
uint32_t GmSkillSlotAllowedCopies(const GmSkillSlotState* slot, uint32_t skill, const ConstSkill* record) {
    const uint32_t agent = slot->agentId;
    if (agent == CharCliAgentGetControlled()) {
        // For the player, the starting number of copies comes from the character's skill data.
        // Special maps can then set it to exactly 1, whatever the character has.
        uint32_t n = CharCliGetSkillData(skill);
        const uint32_t mission = MissionCliGetMissionId();
        if (ConstMapIsSealedDeck(mission)) {
            // A seed of 0 skips the sealed deck rule. Otherwise the skill is looked for among the
            // picks for its own profession and then for profession 0, each time with its elite
            // flag.
            if (const unsigned seed = PrefGetValue(PREF_VALUE_SEALED_SEED)) {
                const bool elite = (record->flags & SKILL_FLAG_ELITE) != 0;
                if (ConstSealedDeckPickSkills(skill, seed, record->profession, elite) ||
                    ConstSealedDeckPickSkills(skill, seed, 0, elite))
                    n = 1;
            }
        }
        if (ConstMapIsGroup721(mission))
            n = 1;
        if (!n)
            LogMsg(LOG_SEVERITY_NOTE, "Skill bar: no copies of skill %u to place", skill);
        return n;
    }
    // A hero may have one copy of a skill the account has unlocked. Missing account data counts as
    // not unlocked, so nothing is placed before that data is there.
    if (CharCliFindHeroByAgent(agent)) {
        const TBitArray* unlocked = nullptr;
        AcctCliGetData(&unlocked);
        if (!unlocked || !BitArrayTest(unlocked, skill)) {
            LogMsg(LOG_SEVERITY_WARNING, "Skill bar: skill %u is not unlocked (unlockedSkills->BitTest(sourceSkillId)); "
                                         "not placed on hero agent %u", skill, agent);
            return 0;
        }
        return 1;
    }
    LogMsg(LOG_SEVERITY_WARNING, "Skill bar: agent %u is neither the player nor a hero; skill %u not placed", agent,
           skill);
    return 0;
}

void GmSkillSlotPlace(GmSkillSlotState* slot, uint32_t skill) {
    if (!skill) {
        AssertFail("sourceSkillId", __FILE__, __LINE__);
        return;
    }
    if (skill == slot->skillId) {
        AssertFail("sourceSkillId != m_skillId", __FILE__, __LINE__);
        return;
    }
    // Settles which skill is really placed, how many copies are allowed, which copy is free and
    // what has to leave the bar, and only then asks the client. Leaving at any earlier check
    // changes nothing on the bar.
    const ConstSkill* record = GmSkillGetRecord(skill, "GmSkillBarPlaceSkill");
    if (!record)
        return;
    // A skill marked as an alternate is replaced by its related skill. The record is fetched again
    // along with the id, because the copy rules below read the profession and the elite flag from
    // it.
    if (record->relatedSkill != SKILL_BAR_SKILL_NONE && (record->flags & SKILL_BAR_FLAG_ALTERNATE)) {
        const uint32_t alternate = record->relatedSkill;
        if (!(record = GmSkillGetRecord(alternate, "GmSkillBarPlaceSkill")))
            return;
        skill = alternate;
    }
    // Tested after the alternate step, so a related skill of 3068 also ends up as 411.
    if (skill == SKILL_BAR_SKILL_SWAPPED) {
        skill = SKILL_BAR_SKILL_SWAPPED_TO;
        record = ConstSkillGet(skill);
    }
    const uint32_t agent = slot->agentId;
    const uint32_t allowed = GmSkillSlotAllowedCopies(slot, skill, record);
    if (!allowed)
        return;

    // Bit n of used stands for copy n of this skill being on the bar. The skill ids are also
    // collected in bar for the conflict check below.
    uint32_t used = 0;
    unsigned hotKeyOfCopyZero = CHAR_SKILL_HOTKEYS;
    uint32_t bar[CHAR_SKILL_HOTKEYS] = {};
    // Runs from hot key 7 down to 0; testing before the decrement keeps the unsigned counter from
    // wrapping. Because later passes overwrite, the lowest hot key with copy 0 is the one
    // remembered.
    for (unsigned hotKey = CHAR_SKILL_HOTKEYS; hotKey-- > 0;) {
        uint32_t s = 0, copy = 0;
        CharCliGetSkillBarSlot(agent, hotKey, &s, &copy);
        // An id the tables do not know (from the server) is an empty key
        // here: it conflicts with nothing.
        if (s >= SKILL_BAR_SKILL_NONE) {
            LogMsg(LOG_SEVERITY_WARNING, "Skill bar: agent %u hot key %u holds skill %u; taken as empty", agent,
                   hotKey, s);
            s = 0;
        }
        bar[hotKey] = s;
        if (s != skill)
            continue;
        // Copy numbers of 32 and up do not fit the mask, and shifting by that much is undefined in
        // C++, so they are left out.
        if (copy < SKILL_BAR_COPIES_TRACKED)
            used |= 1u << copy;
        if (!copy)
            hotKeyOfCopyZero = hotKey;
    }
    // Finds the lowest copy number not in use: with copies 0 and 2 on the bar, used is binary 101
    // and the free copy is 1.
    uint32_t free = 0;
    while (free < SKILL_BAR_COPIES_TRACKED && (used >> free) & 1)
        ++free;

    uint32_t copy = free;
    // Copies are numbered from 0, so a free number equal to the allowed count means none is left.
    // With 2 allowed and copies 0 and 1 placed, free is 2.
    if (free >= allowed) {
        // Every allowed copy is on the bar: copy 0 moves here.
        if (hotKeyOfCopyZero == CHAR_SKILL_HOTKEYS) {
            LogMsg(LOG_SEVERITY_WARNING, "Skill bar: skill %u's copies are in use but copy 0 is not on the bar "
                                         "(CHAR_SKILL_HOTKEYS != hotKeyOfCopyZero); not placed", skill);
            return;
        }
        // The old hot key is cleared before the skill is set here, so that copy 0 is not asked for
        // on two hot keys at once.
        CharCliSetHotKeySkill(agent, hotKeyOfCopyZero, 0, 0);
        copy = 0;
    } else {
        // Bit n of the result names hot key n as holding a skill that cannot stay beside the new
        // one; a value of 4 clears hot key 2. The loop looks up removed skills in the bar array
        // read earlier, not in the client, whose slots it is clearing.
        const unsigned conflicts = ConstSkillCheckBar(skill, slot->hotKey, bar);
        for (unsigned hotKey = 0; hotKey < CHAR_SKILL_HOTKEYS; ++hotKey) {
            if (!((conflicts >> hotKey) & 1))
                continue;
            const uint32_t removed = bar[hotKey];
            CharCliSetHotKeySkill(agent, hotKey, 0, 0);
            if (removed >= SKILL_BAR_SKILL_NONE) {
                LogMsg(LOG_SEVERITY_WARNING, "Skill bar: cleared hot key %u held skill %u (removedSkill < SKILLS)",
                       hotKey, removed);
                continue;
            }
            const ConstSkill* removedRecord = ConstSkillGet(removed);
            // Some skills announce their removal: their name goes into a system chat line as a
            // coded text parameter.
            if (removedRecord->flags & SKILL_BAR_FLAG_NOTICE_ON_REMOVE) {
                const wchar_t* name = TextEncodeId(removedRecord->nameTextId);
                CommCliPostCodedText(COMM_TYPE_SYSTEM,
                                     TextEncodeIdArgs(SKILL_BAR_TEXT_REMOVED, (unsigned)TEXT_PARAM_CODED1, name, 0u));
            }
        }
    }
    CharCliSetHotKeySkill(agent, slot->hotKey, skill, copy);
}

// ---- slot: messages of the character client and the interface ----

void GmSkillSlotUiMessage(GmSkillSlotState* slot, unsigned msgId, uintptr_t param1) {
    // The cast alone reads nothing. In the three messages handled first, param1 is a plain number
    // or unused and must not be followed as a pointer; only after them are the words looked at.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    switch (msgId) {
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == SKILL_BAR_PREF_FLAG_NO_TIPS)
            GmSkillSlotTip(slot);
        return;
    case GM_SKILL_BAR_UI_DARKEN:
        GmSkillSlotSetDarkened(slot, (uint32_t)param1);
        return;
    case GM_SKILL_BAR_UI_HINT:
        if (param1 == SKILL_BAR_HINT_BASE + slot->hotKey && slot->agentId &&
            slot->agentId == CharCliAgentGetControlled())
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE, 0);
        return;
    default:
        break;
    }
    // The character client's messages: records whose first word is the agent.
    if (!words || !slot->agentId || words[0] != slot->agentId)
        return;
    if (msgId == CHAR_UI_SKILL_BAR) {
        // Reads the client directly instead of using GmSkillSlotCheck: a difference is expected
        // here and not worth a log entry, and the old skill is still needed for the comparison
        // below.
        uint32_t skill, copy;
        GmSkillSlotRead(slot, &skill, &copy);
        // The capture effect plays only on a game map and only when a different skill arrives. A
        // new copy number or an emptied slot is taken over without it.
        if (skill && skill != slot->skillId && GmSkillBarMapIsGame())
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE, 0);
        slot->skillId = skill;
        slot->skillCopy = copy;
        GmSkillSlotRefresh(slot);
        return;
    }
    // A stale pair is resynced (and refreshed) before the update applies.
    GmSkillSlotCheck(slot);
    switch (msgId) {
    case CHAR_UI_SKILL_ADRENALINE_GAIN: {
        const CharUiSkillAdrenalineGain* gain = reinterpret_cast<const CharUiSkillAdrenalineGain*>(param1);
        GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER, (uintptr_t)&gain->amount);
        break;
    }
    case CHAR_UI_SKILL_ADRENALINE:
        GmSkillSlotAdrenaline(slot);
        break;
    case CHAR_UI_SKILL_BAR_FLAG: {
        const CharUiSkillBarFlag* flag = reinterpret_cast<const CharUiSkillBarFlag*>(param1);
        // This message names a hot key, so the other seven slots of the agent ignore it. The tip
        // is rebuilt too, as a hero's hint follows the flag.
        if (flag->hotKey == slot->hotKey) {
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_0, flag->value != 0);
            GmSkillSlotTip(slot);
        }
        break;
    }
    case CHAR_UI_SKILL_PENDING:
    case CHAR_UI_SKILL_ACTIVE: {
        const CharUiSkillState* state = reinterpret_cast<const CharUiSkillState*>(param1);
        // These messages name a skill and its copy, not a hot key, so both must match; two slots
        // holding copies of one skill differ only in the copy number. The test for skillId keeps
        // an empty slot, stored as 0, 0, from matching a record of zeros.
        if (state->skill == slot->skillId && state->copy == slot->skillCopy && slot->skillId)
            GmSkillSlotSendIcon(slot,
                              msgId == CHAR_UI_SKILL_PENDING ? GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED
                                                             : GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_10,
                              state->value != 0);
        break;
    }
    case CHAR_UI_SKILL_RECHARGE: {
        const CharUiSkillRecharge* recharge = reinterpret_cast<const CharUiSkillRecharge*>(param1);
        if (recharge->skill == slot->skillId && recharge->copy == slot->skillCopy && slot->skillId) {
            // The message brings seconds ready for the icon, so it skips the conversion from
            // milliseconds that GmSkillSlotRefresh needs.
            const GmCtlSkillImageTime time = {recharge->seconds, recharge->full};
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, (uintptr_t)&time);
        }
        break;
    }
    default:
        break;
    }
}

// Decides by the whole bar, not by this slot: whenever the mouse is on a frame inside the bar,
// each of its deck builder slots lights up, so the bar looks like a single button.
void GmSkillSlotMouseFocus(const GmSkillSlotState* slot, uintptr_t param1) {
    const unsigned* newFrame = reinterpret_cast<const unsigned*>(param1);
    const unsigned bar = FrameGetParentId(slot->frameId);
    const bool over = newFrame && *newFrame && FrameIsAncestor(bar, *newFrame);
    GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8, over);
}

}  // namespace

// ---- grid and edge ----

GmSkillBarGrid GmSkillBarGetGrid(float w, float h, bool singleRow) {
    // A height of 0 or less would spoil the aspect below, so it yields one row of cells of size 0.
    if (h <= 0.0f)
        return GmSkillBarGrid{CHAR_SKILL_HOTKEYS, 1, 0.0f};
    if (singleRow) {
        // In a single row a cell is an eighth of the width, limited by the height: 400 by 100
        // gives cells of 50, 400 by 30 gives cells of 30.
        const float size = w / CHAR_SKILL_HOTKEYS;
        return GmSkillBarGrid{CHAR_SKILL_HOTKEYS, 1, h < size ? h : size};
    }
    const float aspect = w / h;
    unsigned columns = 1;
    float best = INFINITY;
    // A grid of d columns has 8 / d rows of square cells, so its aspect is d * d / 8: 0.125, 0.5,
    // 2 or 8. For 300 by 100 the aspect 3 is closest to 2, which gives 4 columns. On a tie the
    // smaller column count stays, as the comparison is strict.
    for (unsigned d = 1; d <= CHAR_SKILL_HOTKEYS; d *= 2) {
        const float diff = fabsf(aspect - (float)(d * d) / CHAR_SKILL_HOTKEYS);
        if (diff < best) {
            best = diff;
            columns = d;
        }
    }
    const unsigned rows = CHAR_SKILL_HOTKEYS / columns;
    // The cells are square and must fit both ways, so the smaller side counts: 300 by 100 with 4
    // columns and 2 rows allows 75 across but 50 down, and the size is 50.
    const float byH = h / (float)rows, byW = w / (float)columns;
    return GmSkillBarGrid{columns, rows, byH < byW ? byH : byW};
}

// A bar taller than wide lies along the left or right edge, any other along the bottom or top. Its
// centre is compared with the parent's, and an exact middle goes to the left or the bottom. A bar
// of 400 by 50 at y 10 in a parent 800 high has its centre at 35, below 400, so it is at the
// bottom.
unsigned GmSkillBarChooseEdge(const FramePlacedRecord* placement) {
    if (placement->width < placement->height)
        return placement->x + placement->width / 2 <= placement->parentWidth / 2 ? SKILL_BAR_MODE_EDGE_LEFT
                                                                                 : SKILL_BAR_MODE_EDGE_RIGHT;
    return placement->y + placement->height / 2 <= placement->parentHeight / 2 ? SKILL_BAR_MODE_EDGE_BOTTOM
                                                                               : SKILL_BAR_MODE_EDGE_TOP;
}

// ---- procedures ----

int GmSkillBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmSkillBarCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete GmSkillBarGetState(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (const GmSkillBarState* bar = GmSkillBarGetState(hdr))
            if (param1)
                GmSkillBarContent(bar, hdr->styles, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_PLACED:
        if (GmSkillBarState* bar = GmSkillBarGetState(hdr)) {
            if (param1) {
                const unsigned edge = GmSkillBarChooseEdge(reinterpret_cast<const FramePlacedRecord*>(param1));
                // Only the edge follows the position; the type chosen at creation is passed back
                // unchanged.
                if (edge != bar->modeEdge)
                    GmSkillBarSetMode(bar, edge, bar->modeType);
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const GmSkillBarState* bar = GmSkillBarGetState(hdr))
            if (param1)
                GmSkillBarLayout(bar, hdr->styles, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    // Answers with the size the grid really covers, not the space offered: for 300 by 100 that is
    // 4 * 50 by 2 * 50, so 200 by 100. It needs no bar state.
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            const GmSkillBarGrid grid = GmSkillBarGetGrid(query->availWidth, query->availHeight,
                                                          (hdr->styles & SKILL_BAR_STYLE_SINGLE_ROW) != 0);
            *query->result = FrameSizeF{grid.columns * grid.size, grid.rows * grid.size};
            return 1;
        }
        break;
    }
    case GM_SKILL_BAR_MSG_GET_ICON_SIZE:
        if (float* out = reinterpret_cast<float*>(param2)) {
            FrameSizeF size = {0, 0};
            // Slot 0 stands for all of them, since GmSkillBarLayout gives the slots one common
            // size.
            FrameGetViewport(FrameGetChild(hdr->frameId, 0), nullptr, &size, nullptr, nullptr);
            out[0] = size.w;
            out[1] = size.h;
        }
        return 1;
    case GM_SKILL_BAR_MSG_SET_AGENT:
        if (GmSkillBarState* bar = GmSkillBarGetState(hdr)) {
            // The agent is passed on only when it changes. The slots then read their skills
            // themselves.
            if (bar->agentId != (uint32_t)param1) {
                bar->agentId = (uint32_t)param1;
                for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
                    FrameSendMessage(FrameGetChild(hdr->frameId, i), GM_SKILL_SLOT_MSG_SET_AGENT, param1, 0);
            }
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmSkillSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    // Creation comes first because the state does not exist yet. Past the check below, each case
    // can rely on a slot, and a frame whose creation was refused falls back to the default
    // procedure.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        GmSkillSlotCreate(hdr, param1);
        return FrameDefProc(hdr, param1, param2);
    }
    GmSkillSlotState* slot = GmSkillSlotGetState(hdr);
    if (!slot)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete slot;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        GmSkillSlotClick(slot, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Deck builder slots are left out: their overlay follows the mouse over the whole bar in
        // GmSkillSlotMouseFocus, and this message would fight with it.
        if (!FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON))
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8, param1 && slot->skillId);
        break;
    case FRAME_MSG_DRAG_MOVE:
        GmSkillSlotDragFeedback(slot, reinterpret_cast<const FrameDragRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_END:
        GmSkillSlotDragEnd(slot, reinterpret_cast<const FrameDragRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_OVER:
        GmSkillSlotDragOver(slot, reinterpret_cast<const FrameDragRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_TARGET:
        // A param1 of 0 takes away the mark that GmSkillSlotDragOver put on the icon; without this
        // it would stay after a drag that moved on without dropping.
        if (!param1)
            GmSkillSlotSendIcon(slot, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14, 0);
        break;
    case FRAME_MSG_DROP:
        GmSkillSlotDrop(slot, reinterpret_cast<const FrameDragRecord*>(param1));
        break;
    case FRAME_MSG_KEY_REMAP:
        GmSkillSlotKeyLabel(slot);
        break;
    case FRAME_MSG_MOUSE_FOCUS:
        if (FrameTestStyles(slot->frameId, SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON))
            GmSkillSlotMouseFocus(slot, param1);
        break;
    case GM_SKILL_SLOT_MSG_SET_AGENT:
        GmSkillSlotSetAgent(slot, (uint32_t)param1);
        return 1;
    case GM_SKILL_SLOT_MSG_SET_MODE:
        GmSkillSlotSetMode(slot, reinterpret_cast<const GmSkillBarMode*>(param1));
        return 1;
    case CHAR_UI_SKILL_ADRENALINE_GAIN:
    case CHAR_UI_SKILL_ADRENALINE:
    case CHAR_UI_SKILL_BAR_FLAG:
    case CHAR_UI_SKILL_PENDING:
    case CHAR_UI_SKILL_ACTIVE:
    case CHAR_UI_SKILL_RECHARGE:
    case CHAR_UI_SKILL_BAR:
    case PREF_MSG_FLAG_CHANGED:
    case GM_SKILL_BAR_UI_DARKEN:
    case GM_SKILL_BAR_UI_HINT:
        GmSkillSlotUiMessage(slot, hdr->msgId, param1);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
