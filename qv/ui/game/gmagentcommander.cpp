// Agent commander window (gmagentcommander.h).
//
// The window keeps the agent it commands (0 until the game view sends 70).
// Its AI-mode buttons show the hero's current mode selected and send game
// message 23; its target button locks the hero onto the player's target
// (24), releases the lock (24 with 0) or drops a carried bundle (25, or 53
// for the controlled character).  Retitling follows the hero's roster
// position, level and professions.
#include "qv/ui/game/gmagentcommander.h"

#include <math.h>
#include <wchar.h>

#include <new>
#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    CMD_IMAGE_SIDE = 32,
    CMD_HIGHLIGHT_LAYER = 5,
    CMD_BUTTON_STYLE = 0x100,
    CMD_DOLL_STYLE = 0x2000,
    CMD_EFFECTS_STYLE = 0x4100,
    CMD_SKILL_BAR_STYLE = 0x14100,
    CMD_SKILL_BAR_STYLE_TOWN = 0x16100,
    CMD_ENERGY_STYLE = 0x90100,
    CMD_HEALTH_STYLE = 0xA0100,
    CMD_UPKEEP_STYLE = 0x6100,
    CMD_MAP_TOWN = 0,
    CMD_MAP_GAME = 1,
    CMD_TEXT_NO_NAME = 704,
    CMD_TIP_BUNDLE = 57912,
    CMD_TIP_LOCKED = 56286,
    CMD_TIP_TARGET = 56285,
    CMD_TIP_NO_TARGET = 56287,
    CMD_NOTIFY_CLOSED = 6,
    CMD_NOTIFY_CREATED = 7,
    CMD_UI_LEVEL = 0x10000014,
    CMD_UI_PROFESSIONS = 0x1000001D,
    CMD_PIXELS_WIDTH = 300,
    CMD_PIXELS_HEIGHT = 96,
};

// Indexed by AI mode. The range check on GM_AGENT_COMMANDER_BUTTON_MSG_MODE is what keeps the
// index valid.
const unsigned CMD_AI_TIPS[CHAR_AI_MODES] = {44156, 44157, 44158};

// These three hold class-wide art, shared by the buttons of a class and not owned by any single
// one.
GmAgentCommanderAiArt s_aiArt;
HFrameImageList s_targetImageList;
HFrameImageList s_targetHighlightImageList;

// Held in the window frame's parameter slot from creation to destruction. The children keep their
// own copy of the agent, which WindowSetAgent brings up to date.
struct CommanderWindow {
    unsigned frameId;
    uint32_t agent;
};

// aiMode is fixed by the button's place in the row and sent once after creation. The hero's
// current mode is not stored here; AiDraw reads it at each redraw.
struct AiButton {
    unsigned frameId;
    uint32_t agent;
    uint32_t aiMode;
};

// Just the agent: bundle, lock and player's target are looked up afresh each time they matter, so
// no copy can go stale.
struct TargetButton {
    unsigned frameId;
    uint32_t agent;
};

template <class T>
T* StateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

HFrameImageList ImageList(unsigned file, unsigned format, unsigned texOp, unsigned texFlags, Coord2u art,
                          unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    return FrameImageListCreate(format, texOp, texFlags, Coord2u{CMD_IMAGE_SIDE, CMD_IMAGE_SIDE}, art, path, count);
}

// Nulls the handle after closing, so a second call does nothing.
void CloseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

// The first word of a broadcast record (an agent id), 0 without one.
uint32_t FirstWord(uintptr_t p) {
    return p ? *reinterpret_cast<const uint32_t*>(p) : 0;
}
// The second word (the agent of a hero record).
uint32_t SecondWord(uintptr_t p) {
    return p ? reinterpret_cast<const uint32_t*>(p)[1] : 0;
}

// Falls back to the no-name text for agent 0, for an agent without a character view and for a null
// or empty name. The result is a copy, so a caller can hold two names at once.
std::wstring NameOf(uint32_t agent) {
    const wchar_t* name = agent && AgentViewGetType(agent) == AGENT_VIEW_TYPE_CHAR ? CharCliGetAgentName(agent)
                                                                                  : nullptr;
    return name && name[0] ? name : TextEncodeId(CMD_TEXT_NO_NAME);
}

void SetTextTip(unsigned frameId, const std::wstring& tip) {
    // The size is in bytes and includes the closing zero: with 2-byte characters, a coded string
    // of 5 takes 12 bytes.
    FrameSetTip(frameId, 0, UiTipTextProc, tip.c_str(), (unsigned)((tip.size() + 1) * sizeof(wchar_t)));
}

// A 32 x 32 square centred in the content rectangle.
FrameRectF Centred(const FrameRectF& r) {
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, h = CMD_IMAGE_SIDE / 2.0f;
    return FrameRectF{cx - h, cy - h, cx + h, cy + h};
}

// Image `image` of `list` on layer 0 (none when negative) and the highlight
// on its layer while the mouse is over the button.
void DrawImage(unsigned frameId, const FrameContentRecord* r, const FrameRectF& rect, HFrameImageList list,
               int image, HFrameImageList highlight) {
    // The layer mask says which layers are being rebuilt, so the image and the highlight are added
    // independently. The highlight depends on the mouse, which is why both button procedures
    // invalidate on FRAME_MSG_MOUSE_OVER.
    if ((r->layerMask & 1) && image >= 0 && list)
        FrameAddContentModel(frameId, &rect, list, (unsigned)image, 0, nullptr);
    if ((r->layerMask & (1u << CMD_HIGHLIGHT_LAYER)) && FrameIsMouseOver(frameId) && highlight)
        FrameAddContentModel(frameId, &rect, highlight, 0, CMD_HIGHLIGHT_LAYER, nullptr);
}

// True for a record with button 0, false for other buttons and for no record. Both button
// procedures apply it to FRAME_MSG_BUTTON_DOWN.
bool IsMouseRelease(uintptr_t p1) {
    const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(p1);
    return m && m->button == 0;
}

// ---- the window ----

void Send(unsigned id, unsigned child, unsigned msg, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    if (unsigned frame = FrameGetChild(id, child))
        FrameSendMessage(frame, msg, p1, p2);
}

// Builds the title from scratch out of the current profession, name and roster position. With no
// agent the title is left as it is.
void WindowTitle(const CommanderWindow* w) {
    if (!w->agent)
        return;
    const std::wstring profession = GmAgentFormatProfession(w->agent, true);
    const std::wstring name = NameOf(w->agent);
    const ActiveHero* hero = CharCliFindHeroByAgent(w->agent);
    const GmHeroCommander* commander = hero ? GmHeroCommanderFind(hero->hero) : nullptr;
    // A hero without a commander record is logged and gets the plain title, because the roster
    // number comes from that record.
    if (hero && !commander)
        LogMsg(LOG_SEVERITY_WARNING, "GmAgentCommander: hero %u has no commander record", hero->hero);
    std::wstring title;
    if (commander)
        title = TextEncodeIdArgs(GM_AGENT_COMMANDER_TEXT_TITLE_HERO, (unsigned)TEXT_PARAM_NUM1,
                                 commander->rosterIndex + 1, (unsigned)TEXT_PARAM_CODED1, profession.c_str(),
                                 (unsigned)TEXT_PARAM_CODED1 + 1, name.c_str(), 0u);
    else
        title = TextEncodeIdArgs(GM_AGENT_COMMANDER_TEXT_TITLE, (unsigned)TEXT_PARAM_CODED1, profession.c_str(),
                                 (unsigned)TEXT_PARAM_CODED1 + 1, name.c_str(), 0u);
    FrameSetTitle(w->frameId, title.c_str());
}

// Builds all the children with no agent; they get one when WindowSetAgent runs. If the state
// cannot be allocated the slot holds null, and the procedure checks for that before using it.
void WindowCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    CommanderWindow* w = new (std::nothrow) CommanderWindow{id, 0};
    *hdr->param = w;
    // The mode is sent after creation because the buttons get no creation parameter. Mode 0
    // changes nothing, as a new button already has it.
    for (uintptr_t mode = 0; mode < CHAR_AI_MODES; ++mode)
        if (unsigned button = FrameCreate(id, CMD_BUTTON_STYLE, GM_AGENT_COMMANDER_CHILD_BUTTON0 + (unsigned)mode,
                                          GmAgentCommanderAiButtonProc, nullptr, L"AiMode"))
            FrameSendMessage(button, GM_AGENT_COMMANDER_BUTTON_MSG_MODE, mode, 0);
    GmAgentCommanderCreateDoll(id, GM_AGENT_COMMANDER_CHILD_DOLL, CMD_DOLL_STYLE);
    FrameCreate(id, CMD_EFFECTS_STYLE, GM_AGENT_COMMANDER_CHILD_EFFECTS, GmEffectMonitorProc, nullptr, L"Effects");
    // The style is chosen once from the map type; a window that stays open does not revise it.
    FrameCreate(id, MissionCliGetMap() != CMD_MAP_TOWN ? CMD_SKILL_BAR_STYLE : CMD_SKILL_BAR_STYLE_TOWN,
                GM_AGENT_COMMANDER_CHILD_SKILL_BAR, GmSkillBarProc, nullptr, L"SkillBar");
    GmAgentCommanderCreateStatusBar(id, GM_AGENT_COMMANDER_CHILD_ENERGY, CMD_ENERGY_STYLE);
    GmAgentCommanderCreateStatusBar(id, GM_AGENT_COMMANDER_CHILD_HEALTH, CMD_HEALTH_STYLE);
    FrameCreate(id, CMD_BUTTON_STYLE, GM_AGENT_COMMANDER_CHILD_TARGET, GmAgentCommanderTargetButtonProc, nullptr,
                L"Target");
    FrameCreate(id, CMD_UPKEEP_STYLE, GM_AGENT_COMMANDER_CHILD_UPKEEP, GmEffectMonitorProc, nullptr, L"Upkeep");
    // These are the messages WindowUiMessage answers. A new broadcast needs an entry in both
    // places.
    for (unsigned msg : {(unsigned)CMD_UI_LEVEL, (unsigned)CMD_UI_PROFESSIONS, (unsigned)CHAR_UI_NPC_RENAMED,
                         (unsigned)GM_AGENT_COMMANDER_UI_IS_OPEN, (unsigned)GM_HERO_COMMANDER_UI_RENUMBERED})
        FrameRegisterMessage(id, msg);
    // Sent last, so the receiver finds the children and registrations in place.
    FrameNotify(id, CMD_NOTIFY_CREATED, 0, 0);
}

void WindowSetAgent(CommanderWindow* w, uint32_t agent) {
    // A repeated agent stops here, so the children are not reset and GM_AGENT_COMMANDER_UI_OPENED
    // is not broadcast again.
    if (agent == w->agent)
        return;
    // Stored before anything else, because WindowTitle reads the agent from the state.
    w->agent = agent;
    const unsigned id = w->frameId;
    WindowTitle(w);
    Send(id, GM_AGENT_COMMANDER_CHILD_EFFECTS, GM_EFFECT_MSG_SET_AGENT, agent);
    Send(id, GM_AGENT_COMMANDER_CHILD_SKILL_BAR, GM_SKILL_BAR_MSG_SET_AGENT, agent);
    for (unsigned child : {(unsigned)GM_AGENT_COMMANDER_CHILD_ENERGY, (unsigned)GM_AGENT_COMMANDER_CHILD_HEALTH,
                           (unsigned)GM_AGENT_COMMANDER_CHILD_UPKEEP, (unsigned)GM_AGENT_COMMANDER_CHILD_TARGET})
        Send(id, child, GM_AGENT_COMMANDER_MSG_AGENT, agent);
    for (unsigned b = 0; b < CHAR_AI_MODES; ++b)
        Send(id, GM_AGENT_COMMANDER_CHILD_BUTTON0 + b, GM_AGENT_COMMANDER_BUTTON_MSG_AGENT, agent);
    GmAgentCommanderDollShow(id, GM_AGENT_COMMANDER_CHILD_DOLL, agent);
    // Broadcast after the children have the agent, so listeners see a window that is already set
    // up.
    FrameBroadcastMessage(GM_AGENT_COMMANDER_UI_OPENED, agent, 0);
}

// Works upwards from the bottom edge, y being a child's lower edge. The skill bar's height b is
// found first because everything above starts from it. For 300 x 96 and b = 40, the doll is 96 -
// 43 = 53 square, the AI buttons 45 square, and each status bar 24.5 high.
void WindowLayout(unsigned id, float width, float height) {
    if (!(width > 0) || !(height > 0))
        return;
    // The target button in the bottom left corner, the skill bar beside it.
    float left = 0;
    const float a = CMD_IMAGE_SIDE;
    GmAgentCommanderPlace(id, GM_AGENT_COMMANDER_CHILD_TARGET, left, 0, a, a);
    left += a + 2;
    float b = 0;
    if (unsigned bar = FrameGetChild(id, GM_AGENT_COMMANDER_CHILD_SKILL_BAR)) {
        const FrameSizeF limits = {fmaxf(0, width - left), 0};
        // The bar's height is measured for the width it will really get, next to the target
        // button.
        b = FrameCalcDims(bar, &limits).h;
        GmAgentCommanderPlace(id, GM_AGENT_COMMANDER_CHILD_SKILL_BAR, left, 0, width - left, b);
    }
    // Above them: the doll, the AI-mode buttons from the right, the bars.
    float bottom = fmaxf(a, b) + 3, top = height, right = width;
    left = 3;
    const float doll = fmaxf(0, top - bottom);
    GmAgentCommanderPlace(id, GM_AGENT_COMMANDER_CHILD_DOLL, left, top - doll, doll, doll);
    left += doll;
    bottom += 2;
    top -= 2;
    const float side = fmaxf(0, top - bottom - 4);
    for (unsigned n = 0; n < CHAR_AI_MODES; ++n) {
        // Goes from the last mode to the first because the buttons are placed from the right edge
        // inwards; on screen they read in mode order from the left.
        const unsigned button = GM_AGENT_COMMANDER_CHILD_BUTTON0 + (CHAR_AI_MODES - 1 - n);
        right -= side;
        GmAgentCommanderPlace(id, button, right, top - side, side, side);
    }
    left += 4;
    right -= 2;
    // The bars share the height equally, health above energy, between the doll and the leftmost AI
    // button.
    const float half = fmaxf(0, top - bottom) / 2;
    GmAgentCommanderPlace(id, GM_AGENT_COMMANDER_CHILD_HEALTH, left, bottom + half, right - left, half);
    GmAgentCommanderPlace(id, GM_AGENT_COMMANDER_CHILD_ENERGY, left, bottom, right - left, half);
    GmAgentCommanderPlaceEffects(id, GM_AGENT_COMMANDER_CHILD_UPKEEP, fminf(b, 26), GM_AGENT_COMMANDER_CHILD_EFFECTS,
                                 b);
}

// True means the message was dealt with and must not go on to FrameDefProc, even if it concerned
// another agent.
bool WindowUiMessage(CommanderWindow* w, unsigned msg, uintptr_t p1, uintptr_t p2) {
    switch (msg) {
    case CMD_UI_LEVEL:
    case CMD_UI_PROFESSIONS:
    case CHAR_UI_NPC_RENAMED:
        // These messages carry a pointer to a record that begins with the agent id; the two cases
        // below carry the id itself in p1.
        if (w->agent && FirstWord(p1) == w->agent)
            WindowTitle(w);
        return true;
    case GM_HERO_COMMANDER_UI_RENUMBERED:
        if (w->agent && (uint32_t)p1 == w->agent)
            WindowTitle(w);
        return true;
    case GM_AGENT_COMMANDER_UI_IS_OPEN:
        // Writes 1 if this window commands the agent and otherwise leaves the word alone, so a
        // window that does not match cannot erase another's answer. The asker has to set the word
        // to 0 first.
        if (w->agent && (uint32_t)p1 == w->agent && p2)
            *reinterpret_cast<uint32_t*>(p2) = 1;
        return true;
    default: return false;
    }
}

// ---- AI-mode buttons ----

void AiSetTip(AiButton* b) {
    SetTextTip(b->frameId, TextEncodeId(CMD_AI_TIPS[b->aiMode]));
}

void AiDraw(AiButton* b, const FrameContentRecord* r) {
    const ActiveHero* hero = b->agent ? CharCliFindHeroByAgent(b->agent) : nullptr;
    // Each mode has two neighbouring images, plain then selected: mode 1 draws image 2, or 3 when
    // it is the hero's current mode. Without a hero the plain one is used.
    const unsigned selected = hero && hero->aiMode == b->aiMode ? 1 : 0;
    GmAgentCommanderAiArtDraw(s_aiArt, b->frameId, r, Centred(r->frameRect), (int)(selected + 2 * b->aiMode));
}

// ---- target button ----

const ActiveHero* TargetHero(const TargetButton* t) {
    return t->agent ? CharCliFindHeroByAgent(t->agent) : nullptr;
}

// Needs the CMD_MAP_GAME map and a hero, plus something to act on: a carried bundle, an existing
// lock or an attackable player's target.
bool TargetEnabled(const TargetButton* t) {
    if (MissionCliGetMap() != CMD_MAP_GAME)
        return false;
    const ActiveHero* hero = TargetHero(t);
    if (!hero)
        return false;
    return CharCliGetAgentActionValue(t->agent) != 0 || hero->pairValue != 0 ||
           GmAgentCommanderIsAttackable(AgentViewGetTarget());
}

// Tests the bundle, then the lock, then the target, the same precedence as TargetDraw and
// TargetClick, so text, image and action agree. A change in one belongs in all three.
void TargetTip(const TargetButton* t) {
    const ActiveHero* hero = TargetHero(t);
    if (!hero) {
        FrameClearTip(t->frameId);
        return;
    }
    const std::wstring heroName = NameOf(t->agent);
    std::wstring second;
    unsigned text;
    if (const uint32_t bundle = CharCliGetAgentActionValue(t->agent)) {
        text = CMD_TIP_BUNDLE;
        // The bundle's name only once the item client holds its details
        // (the hands may report it first).
        const wchar_t* item =
            ItemCliValidate(bundle) && ItemCliIsDetailHigh(bundle) ? ItemCliGetItemDetail(bundle, 0, 0) : nullptr;
        // The tip still appears while the item's name is unknown, with the no-name text in its
        // place.
        second = item && item[0] ? item : TextEncodeId(CMD_TEXT_NO_NAME);
    } else if (MissionCliGetMap() == CMD_MAP_TOWN) {
        text = GM_AGENT_COMMANDER_TIP_TOWN;
    } else if (hero->pairValue) {
        text = CMD_TIP_LOCKED;
        second = NameOf(hero->pairValue);
    } else if (GmAgentCommanderIsAttackable(AgentViewGetTarget())) {
        text = CMD_TIP_TARGET;
        second = NameOf(AgentViewGetTarget());
    } else {
        text = CMD_TIP_NO_TARGET;
    }
    // The text is always given two coded strings. The town and no-target cases have no second
    // name, so text 1 fills the place.
    SetTextTip(t->frameId, TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, heroName.c_str(),
                                            (unsigned)TEXT_PARAM_CODED1 + 1,
                                            second.empty() ? TextEncodeId(1) : second.c_str(), 0u));
}

// The enabled state is set along with the redraw request because TargetDraw picks its image from
// it.
void TargetRefresh(TargetButton* t) {
    FrameEnable(t->frameId, TargetEnabled(t) ? 1 : 0);
    TargetTip(t);
    FrameInvalidate(t->frameId);
}

void TargetDraw(TargetButton* t, const FrameContentRecord* r) {
    // Image 2 is the disabled button; enabled ones use 3 for a bundle, 1 for a lock and 0 when
    // neither applies.
    unsigned image = 2;
    if (FrameIsEnabled(t->frameId)) {
        const ActiveHero* hero = TargetHero(t);
        image = CharCliGetAgentActionValue(t->agent) ? 3 : hero && hero->pairValue ? 1 : 0;
    }
    DrawImage(t->frameId, r, Centred(r->frameRect), s_targetImageList, (int)image, s_targetHighlightImageList);
}

void TargetClick(TargetButton* t) {
    if (!t->agent)
        return;
    // A carried bundle comes before the lock: the first click drops it, and a further one can
    // change the lock.
    if (CharCliGetAgentActionValue(t->agent)) {
        if (t->agent == CharCliGetControlledAgent())
            CharCliCancelAction();
        else
            CharCliSendMsg25(t->agent);
    } else {
        const ActiveHero* hero = TargetHero(t);
        if (!hero) {
            LogMsg(LOG_SEVERITY_WARNING, "GmAgentCommander: agent %u is no hero, no target sent", t->agent);
            return;
        }
        // One call serves both directions: with a lock set it sends 0 to release it, without one
        // it sends the player's current target.
        CharCliSendAgentPair(t->agent, hero->pairValue ? 0 : AgentViewGetTarget());
    }
    FrameInvalidate(t->frameId);
}

}  // namespace

// ---- shared helpers ----

void GmAgentCommanderAiArtOpen(GmAgentCommanderAiArt* art, unsigned modesFile, unsigned highlightFile) {
    art->modes = ImageList(modesFile, 2, 7, 18, Coord2u{128, 64}, 2 * CHAR_AI_MODES);
    art->highlight = ImageList(highlightFile, 21, 14, 0x100000, Coord2u{32, 32}, 1);
}

void GmAgentCommanderAiArtClose(GmAgentCommanderAiArt* art) {
    CloseList(&art->modes);
    CloseList(&art->highlight);
}

void GmAgentCommanderAiArtDraw(const GmAgentCommanderAiArt& art, unsigned frameId, const FrameContentRecord* r,
                               const FrameRectF& rect, int image) {
    DrawImage(frameId, r, rect, art.modes, image, art.highlight);
}

// The active and view-type tests come before the allegiance is asked for, so agent 0, inactive
// agents and views that are not characters give false.
bool GmAgentCommanderIsAttackable(uint32_t agent) {
    if (!agent || !AgentIsActive(agent) || AgentViewGetType(agent) != AGENT_VIEW_TYPE_CHAR)
        return false;
    const unsigned allegiance = AgentViewGetAllegiance(agent);
    return allegiance == 2 || allegiance == 3;
}

void GmAgentCommanderCreateDoll(unsigned window, unsigned child, unsigned style) {
    if (unsigned doll = FrameCreate(window, style, child, GmAgentDollProc, nullptr, L"Doll")) {
        const GmDollMode mode = {0, 0, 14};
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_VIEW, (uintptr_t)&mode, 0);
    }
}

// The style alone decides what the bar is called: with the energy bit it is named StatEnergy,
// otherwise StatHealth.
void GmAgentCommanderCreateStatusBar(unsigned window, unsigned child, unsigned style) {
    FrameCreate(window, style, child, GmAgentStatusProc, nullptr,
                (style & AGENT_STATUS_STYLE_SHOW_ENERGY) ? L"StatEnergy" : L"StatHealth");
}

// Clamps negative sizes to 0, so WindowLayout can pass plain differences in a window too small for
// its contents.
void GmAgentCommanderPlace(unsigned window, unsigned child, float x, float y, float w, float h) {
    const unsigned frame = FrameGetChild(window, child);
    if (!frame)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frame, &at, &size);
}

void GmAgentCommanderDollShow(unsigned window, unsigned child, uint32_t agent) {
    const unsigned doll = FrameGetChild(window, child);
    if (!doll)
        return;
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, agent, 0);
    const AgentDollPose pose = {3, 1};
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_POSE, (uintptr_t)&pose, 0);
}

// Stacks the two effect monitors below the window's lower edge, hence the negative y. With heights
// 26 and 40 the first is placed at -9 - 26 = -35, and the second at -38 - 40 = -78, a gap of 3
// apart.
void GmAgentCommanderPlaceEffects(unsigned window, unsigned first, float firstLimit, unsigned second,
                                  float secondLimit) {
    float top = -9;
    for (const auto& pair : {std::make_pair(first, firstLimit), std::make_pair(second, secondLimit)}) {
        const unsigned monitor = FrameGetChild(window, pair.first);
        // A missing monitor takes no space, so the other one moves up to its place.
        if (!monitor)
            continue;
        const float limit = pair.second;
        // The limit is sent before the monitor is measured, so that the size below can reflect it.
        // The message carries the address of a local, valid just for this pass of the loop.
        FrameSendMessage(monitor, GM_EFFECT_MSG_SET_SIZE_LIMIT, (uintptr_t)&limit, 0);
        const FrameSizeF limits = {0, 0};
        const FrameSizeF size = FrameCalcDims(monitor, &limits);
        const FramePointF at = {0, top - size.h};
        FrameSetPlacement(monitor, &at, &size);
        top -= size.h + 3;
    }
}

// ---- procedures ----

int GmAgentCommanderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CommanderWindow* w = StateOf<CommanderWindow>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param)
            WindowCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete w;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    // Listeners learn which agent's window is closing while the state still exists; it is deleted
    // later, on FRAME_MSG_DESTROY.
    case FRAME_MSG_CLOSE_QUERY:
        if (w)
            FrameBroadcastMessage(GM_AGENT_COMMANDER_UI_CLOSED, w->agent, 0);
        FrameNotify(hdr->frameId, CMD_NOTIFY_CLOSED, 0, 0);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            WindowLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The window asks for a fixed 300 x 96; the effect monitors hang outside that and are not
        // counted.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                q->result->w = CMD_PIXELS_WIDTH;
                q->result->h = CMD_PIXELS_HEIGHT;
                return 1;
            }
        }
        break;
    case GM_AGENT_COMMANDER_MSG_AGENT:
        if (w)
            WindowSetAgent(w, (uint32_t)param1);
        return 1;
    default:
        // Broadcasts arrive as ordinary messages, so whatever has no case above is offered to
        // WindowUiMessage before the default procedure.
        if (w && WindowUiMessage(w, hdr->msgId, param1, param2))
            return 1;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAgentCommanderAiButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    AiButton* b = StateOf<AiButton>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        GmAgentCommanderAiArtOpen(&s_aiArt, GM_AGENT_COMMANDER_ART_AI, GM_AGENT_COMMANDER_ART_HIGHLIGHT);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        GmAgentCommanderAiArtClose(&s_aiArt);
        break;
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            break;
        b = new (std::nothrow) AiButton{hdr->frameId, 0, 0};
        *hdr->param = b;
        FrameRegisterMessage(hdr->frameId, CHAR_UI_HERO_AI_MODE);
        // The tip for mode 0 is set at once, because the later mode message returns early for a
        // button that already has that mode.
        if (b)
            AiSetTip(b);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (b && param1)
            AiDraw(b, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (b && IsMouseRelease(param1)) {
            // Sends the request without touching the display; the selection moves when
            // CHAR_UI_HERO_AI_MODE reports the hero's new mode.
            if (b->agent && CharCliFindHeroByAgent(b->agent))
                CharCliSetAiMode(b->agent, b->aiMode);
            return 1;
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    case GM_AGENT_COMMANDER_BUTTON_MSG_AGENT:
        if (b && b->agent != (uint32_t)param1) {
            b->agent = (uint32_t)param1;
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    case GM_AGENT_COMMANDER_BUTTON_MSG_MODE:
        // Rejected before it is stored, since the mode indexes the tip table and the image list.
        if (param1 >= CHAR_AI_MODES) {
            AssertFail("aiMode < CHAR_AI_MODES", __FILE__, __LINE__);
            return 1;
        }
        if (b && b->aiMode != (uint32_t)param1) {
            b->aiMode = (uint32_t)param1;
            AiSetTip(b);
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    case CHAR_UI_HERO_AI_MODE:
        // The agent is the second word of this record, unlike the level and profession records,
        // where it comes first.
        if (b && b->agent && SecondWord(param1) == b->agent)
            FrameInvalidate(hdr->frameId);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAgentCommanderTargetButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    TargetButton* t = StateOf<TargetButton>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        s_targetImageList = ImageList(GM_AGENT_COMMANDER_ART_TARGET, 2, 7, 18, Coord2u{128, 32}, 4);
        // The same highlight art as the AI buttons but a separate handle, so each class can
        // release its own without affecting the other.
        s_targetHighlightImageList =
            ImageList(GM_AGENT_COMMANDER_ART_HIGHLIGHT, 21, 14, 0x100000, Coord2u{32, 32}, 1);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        CloseList(&s_targetImageList);
        CloseList(&s_targetHighlightImageList);
        break;
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            break;
        t = new (std::nothrow) TargetButton{hdr->frameId, 0};
        *hdr->param = t;
        for (unsigned msg : {(unsigned)AV_UI_VIEW_CREATED, (unsigned)AV_UI_TARGETS_CHANGED,
                             (unsigned)CHAR_UI_BUNDLE_TAKEN, (unsigned)CHAR_UI_BUNDLE_DROPPED,
                             (unsigned)CHAR_UI_HERO_PAIR})
            FrameRegisterMessage(hdr->frameId, msg);
        // A new button has no agent and so nothing to act on; it stays disabled until
        // TargetRefresh finds otherwise.
        if (t)
            FrameEnable(hdr->frameId, 0);
        break;
    case FRAME_MSG_DESTROY:
        delete t;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (t && param1)
            TargetDraw(t, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (t && IsMouseRelease(param1)) {
            TargetClick(t);
            return 1;
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    case GM_AGENT_COMMANDER_MSG_AGENT:
        if (t && t->agent != (uint32_t)param1) {
            t->agent = (uint32_t)param1;
            TargetRefresh(t);
        }
        return 1;
    case AV_UI_VIEW_CREATED:
        if (t) {
            const ActiveHero* hero = TargetHero(t);
            // The locked agent's view has just appeared, so NameOf may now find a name where it
            // gave the no-name text before. Image and enabled state do not depend on that, so just
            // the tip is rebuilt.
            if (hero && hero->pairValue && hero->pairValue == (uint32_t)param1)
                TargetTip(t);
        }
        return 1;
    case AV_UI_TARGETS_CHANGED:
        // No agent test here: the player's target matters to the target button of every commander
        // window.
        if (t)
            TargetRefresh(t);
        return 1;
    case CHAR_UI_BUNDLE_TAKEN:
    case CHAR_UI_BUNDLE_DROPPED:
        if (t && t->agent && FirstWord(param1) == t->agent)
            TargetRefresh(t);
        return 1;
    case CHAR_UI_HERO_PAIR:
        // Brings image, tip and enabled state up to date after a lock was set or released,
        // including one sent by TargetClick.
        if (t && t->agent && SecondWord(param1) == t->agent)
            TargetRefresh(t);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
