// The deck builder window and its attribute panel.
//
// The window's one piece of state is the agent it shows.  The roster
// (child 4) chooses it: at creation the window preselects the agent of its
// create parameter (a hero's bar asked for the window) and takes the
// roster's answer; later the roster's notification 6 changes it.  Every
// change passes the agent on to the attribute panel, the skill area and
// the template menu, refills the secondary-profession list, sets the title
// and broadcasts 0x1000018B so that the skill bars mark the edited one;
// closing broadcasts 0x1000018B with 0.
//
// The profession list only asks: a choice sends the secondary profession
// to the game server, and the list changes when the character client
// reports the change (0x1000004E).  What the server reports is never
// asserted on: a primary profession equal to the secondary one, or no item
// for the secondary, leaves the list without a selection and a log line.
//
// A skill dragged from a bar slot and let go over the window, in a map of
// kind 0, is answered 5: the slot then takes the skill off the bar.
#include "qv/ui/game/gmdeckbuilder.h"

#include <algorithm>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/attributes/attriblist.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/gmdeckskills.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/game/gmposseroster.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Runs two frame classes, the window and the attribute panel inside it, each with a small state
// record that is created and destroyed with its frame. DeckCreate builds the children, after which
// DeckSetAgent carries each change of agent to them and DeckLayout stacks them from the top down.
// Children are looked up by id at each use, so one that could not be made is passed over. The
// panel holds its own copy of the agent to match server reports against. Whether its list is open
// is kept in a preference flag, and the flag's change message is what shows or hides the list and
// makes both frames lay out again.
enum : unsigned {
    DECK_CHILD_STYLE = 0x100,
    DECK_SEPARATOR_STYLE = 0x300,
    DECK_ATTRIB_LIST_STYLE = 0x1300,
    DECK_ATTRIB_HEADER_STYLE = 0x300,
    DECK_LABEL_COLOUR = 0xFFFFEAB8u,
    DECK_LABEL_VALUE = 16,
    DECK_LABEL_TEXT_STYLE = 8,
    DECK_TEXT_NONE = 3,
    DECK_PROFESSIONS = 11,
    DECK_PROFESSIONS_ALL = 0x7FF,
    DECK_DROP_REMOVE = 5,
    DECK_TEMPLATE_TYPE_SKILL = 0,
};

// An agent of 0 means that none is shown. DeckSetAgent is the place to change it, since a direct
// write would leave the children, the title and the skill bars on the old agent.
struct DeckWindow {
    unsigned frameId;
    uint32_t agent;
};

// The agent here is a copy that arrives by GM_DECK_ATTRIB_MSG_SET_AGENT. It must follow the
// window's, because attribute reports for other agents are dropped by comparing with it.
struct DeckAttribPanel {
    unsigned frameId;
    uint32_t agent;
};

// Gates both ways of changing the build from this window: the profession list is enabled, and a
// dropped skill accepted, while this is true.
bool DeckOutpost() { return MissionCliGetMap() == 0; }

// A missing child is skipped silently and the message is not kept for later, so the receiver has
// to exist before the call.
void DeckSend(unsigned frameId, unsigned child, unsigned msg, uintptr_t p1, uintptr_t p2 = 0) {
    if (unsigned f = FrameGetChild(frameId, child))
        FrameSendMessage(f, msg, p1, p2);
}

// ---- profession list ----

void DeckFillProfessions(const DeckWindow* w) {
    const unsigned list = FrameGetChild(w->frameId, GM_DECK_CHILD_PROFESSIONS);
    if (!list)
        return;
    // The list is rebuilt from nothing on each call; server reports bring the code here again for
    // the same agent, and without the clear the items would double.
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    unsigned items = 0;
    if (w->agent) {
        const uint32_t p = CharCliGetPrimaryProfession(w->agent);
        const uint32_t s = CharCliGetSecondaryProfession(w->agent);
        const ActiveHero* hero = CharCliFindHeroByAgent(w->agent);
        // Bit n of the mask stands for profession n. A hero gets 0x7FF, that is bits 0 to 10, so
        // all 11 numbers pass; other agents get the mask the character client holds for them.
        const uint32_t allowed = hero ? (uint32_t)DECK_PROFESSIONS_ALL : CharCliFindSkillEntry3(w->agent);
        const HeroData* heroData = hero ? CharCliFindHeroById(hero->hero) : nullptr;
        for (unsigned n = 0; n < DECK_PROFESSIONS; ++n) {
            // The current secondary is listed whatever the mask says, even when it is 0. The
            // others need their bit set and must be neither 0 nor the primary. With primary 1,
            // secondary 0 and mask 0x0E, items 0, 2 and 3 are added; once the secondary is 2,
            // items 2 and 3 remain.
            if (n != s && (n == 0 || n == p || !(allowed & (1u << n))))
                continue;
            const wchar_t* text;
            // The primary comes from the server, so its range is tested before its name is looked
            // up. Item 0 has no second profession to name and shows the primary alone.
            if (n)
                text = TextEncodeIdArgs(GM_DECK_TEXT_PROFESSION_PAIR, (unsigned)TEXT_PARAM_CODED1,
                                        TextEncodeId(p < DECK_PROFESSIONS ? ConstCharGetProfessionName(p)
                                                                          : DECK_TEXT_NONE),
                                        (unsigned)TEXT_PARAM_CODED1 + 1, TextEncodeId(ConstCharGetProfessionName(n)),
                                        0u);
            else
                text = TextEncodeId(p && p < DECK_PROFESSIONS ? ConstCharGetProfessionName(p) : DECK_TEXT_NONE);
            // A hero without a data record gets the plain suffix, the same as one whose flags are
            // 0.
            if (hero)
                text = TextAppendId(text, heroData && heroData->flags ? GM_DECK_TEXT_HERO_FLAGGED
                                                                       : GM_DECK_TEXT_HERO_PLAIN);
            // The profession number travels as the item's data. Both the search below and the
            // handler of the player's choice read it back from there.
            CtlDropListAddItem(list, text, n);
            ++items;
        }
        if (p == s) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "Deck builder: agent %u has profession %u as primary and secondary "
                   "(agentPrimaryProf != agentSecondaryProf); no profession selected",
                   w->agent, p);
        } else {
            // An item's index is not its profession number, because skipped professions leave no
            // gap: with items 2 and 3, profession 2 sits at index 0. The search therefore compares
            // item data.
            unsigned found = CTL_DROPLIST_INDEX_NULL;
            for (unsigned i = items; i-- > 0;) {
                if (CtlDropListGetItemData(list, i) == s) {
                    found = i;
                    break;
                }
            }
            if (found == CTL_DROPLIST_INDEX_NULL)
                LogMsg(LOG_SEVERITY_WARNING,
                       "Deck builder: no profession item for agent %u's secondary profession %u (entryIndex)",
                       w->agent, s);
            else
                CtlSetValue81(list, found);
        }
    }
    // One item would be just the current state, so a choice needs at least two. Without an agent
    // the count stays 0 and the list is disabled.
    FrameEnable(list, DeckOutpost() && items >= 2);
}

// ---- agent ----

void DeckSetAgent(DeckWindow* w, uint32_t agent) {
    // Nothing is sent again for the agent already shown. DeckCreate relies on this when it passes
    // on the roster's answer, and sets the title itself if there is no agent.
    if (agent == w->agent)
        return;
    // Stored before anything else, because DeckFillProfessions reads the agent from the window and
    // a query that arrives during the broadcast below is answered from it.
    w->agent = agent;
    const unsigned id = w->frameId;
    DeckSend(id, GM_DECK_CHILD_ATTRIBS, GM_DECK_ATTRIB_MSG_SET_AGENT, agent);
    DeckSend(id, GM_DECK_CHILD_SKILLS, GM_DECK_SKILLS_MSG_SET_AGENT, agent);
    DeckSend(id, GM_DECK_CHILD_TEMPLATES, TEMPLATES_MENU_MSG_SET_AGENT, agent);
    DeckFillProfessions(w);
    const wchar_t* title =
        TextEncodeId(MissionCliIsCurrentMapType5() ? GM_DECK_TEXT_TITLE_TYPE5 : GM_DECK_TEXT_TITLE);
    const unsigned roster = FrameGetChild(id, GM_DECK_CHILD_ROSTER);
    // The agent's name is added only beside a visible roster. On a map of type 5 the roster is
    // hidden, so the window keeps its plain title.
    if (agent && roster && FrameIsShown(roster)) {
        const wchar_t* name = CharCliGetAgentName(agent);
        // The plain title becomes the first argument of the longer one, with the name as the
        // second; an agent without a name gets the placeholder text.
        title = TextEncodeIdArgs(GM_DECK_TEXT_TITLE_AGENT, (unsigned)TEXT_PARAM_CODED1, title,
                                 (unsigned)TEXT_PARAM_CODED1 + 1, name ? name : TextEncodeId(DECK_TEXT_NONE), 0u);
    }
    FrameSetTitle(id, title);
    FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN, agent, 0);
}

// ---- layout ----

// A rectangle squeezed past its edges (a window smaller than its content)
// is placed as an empty one at its remaining edge.
void DeckClamp(FrameRectF* r) {
    // The lower edges stay and the upper ones move: {10, 0, 4, 20} becomes {10, 0, 10, 20}.
    r->x1 = std::max(r->x0, r->x1);
    r->y1 = std::max(r->y0, r->y1);
}

// The rectangle is clamped in place and handed on by address, so that with
// FRAME_MARGINS_TAKE_HEIGHT the space used comes off it and the next control starts below.
void DeckPlace(unsigned frame, unsigned flags, FrameRectF* rect) {
    DeckClamp(rect);
    FrameMarginsParams params = {};
    FrameSetMargins(frame, flags, rect, &params);
}

// Tests the id first, so a child that was not created counts as hidden.
bool DeckShown(unsigned frame) { return frame && FrameIsShown(frame); }

// Works down from the top edge, y1, which drops as each band is placed. Hidden bands take no
// space: on a map of type 5 the skill area is the one child left visible and gets the whole client
// area.
void DeckLayout(const DeckWindow* w, float width, float height) {
    const unsigned id = w->frameId;
    FrameRectF r = {0, 0, width, height};
    const unsigned roster = FrameGetChild(id, GM_DECK_CHILD_ROSTER);
    const unsigned separator = FrameGetChild(id, GM_DECK_CHILD_SEPARATOR);
    const unsigned top = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT;
    if (DeckShown(roster) || DeckShown(separator)) {
        if (roster)
            DeckPlace(roster, top, &r);
        // A gap of 3 between the roster and the separator.
        r.y1 -= 3;
        if (separator)
            DeckPlace(separator, top, &r);
    }
    const unsigned list = FrameGetChild(id, GM_DECK_CHILD_PROFESSIONS);
    const unsigned label = FrameGetChild(id, GM_DECK_CHILD_PROFESSION_LABEL);
    const unsigned menu = FrameGetChild(id, GM_DECK_CHILD_TEMPLATES);
    if (DeckShown(list) || DeckShown(label) || DeckShown(menu)) {
        // Zero limits ask for each control's natural size; a missing control measures 0 by 0 and
        // so does not raise the row.
        const FrameSizeF none = {0, 0};
        const FrameSizeF l = list ? FrameCalcDims(list, &none) : none;
        const FrameSizeF t = label ? FrameCalcDims(label, &none) : none;
        const FrameSizeF m = menu ? FrameCalcDims(menu, &none) : none;
        const float rowH = std::max(l.h, std::max(t.h, m.h));
        // The row runs menu, label, list, with gaps of 1, 10 and 5. With a menu 20 wide and a
        // label 60 wide, the label starts at 31 and the list at 96; in a window 300 wide the list
        // gets the remaining 204.
        const float mx = r.x0 + 1, tx = mx + m.w + 10, lx = tx + t.w + 5;
        // Keeps the list's width above zero when the menu and label already fill the row.
        const float lw = std::max(0.000001f, r.x1 - lx);
        auto put = [&](unsigned f, float x, float fw, float fh) {
            if (!f)
                return;
            // Centres each control in the row. With the top at 400, a row of 24 and a control of
            // 20, it spans 378 to 398, 2 units from either edge of the row. The placement works on
            // a copy, so the row's height is taken off r once, after all three.
            const float y = r.y1 - rowH / 2 - fh / 2;
            FrameRectF at = {x, y, x + fw, y + fh};
            DeckPlace(f, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &at);
        };
        put(menu, mx, m.w, m.h);
        put(label, tx, t.w, t.h);
        put(list, lx, lw, l.h);
        r.y1 -= rowH;
    }
    const unsigned attribs = FrameGetChild(id, GM_DECK_CHILD_ATTRIBS);
    if (DeckShown(attribs)) {
        // The panel's height depends on whether its list is open, which is why the panel asks this
        // window for a new layout when that changes.
        DeckPlace(attribs, top, &r);
        r.y1 -= 6;
    }
    const unsigned skills = FrameGetChild(id, GM_DECK_CHILD_SKILLS);
    // Placed last because it fills what the other bands have left.
    if (DeckShown(skills))
        DeckPlace(skills, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r);
}

// ---- window ----

void DeckCreate(const FrameMsgHdr* hdr, const uint32_t* preselect) {
    DeckWindow* w = GmHairStyleCreateState<DeckWindow>(hdr);
    if (!w)
        return;
    const unsigned id = hdr->frameId;
    FrameSetMouseFlags(id, FRAME_MOUSE_DROP, 0);
    const bool type5 = MissionCliIsCurrentMapType5();
    // On a map of type 5 the child is hidden but still exists, so it goes on receiving the agent
    // like the others. The id is returned unchanged for the setup that follows.
    auto made = [type5](unsigned f) {
        if (f && type5)
            FrameShow(f, 0);
        return f;
    };
    if (unsigned panel = made(FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_ATTRIBS, GmDeckBuilderAttribPanelProc,
                                          nullptr, L"Attributes")))
        FramePushClass(panel, UiCtlBorderProc, 0);
    made(FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_PROFESSIONS, UiCtlDropListProc, nullptr, L"Professions"));
    if (unsigned menu = made(FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_TEMPLATES, TemplatesStorageMenuProc,
                                         nullptr, L"Templates")))
        FrameSendMessage(menu, TEMPLATES_MENU_MSG_SET_TYPE, DECK_TEMPLATE_TYPE_SKILL, 0);
    made(FrameCreate(id, DECK_SEPARATOR_STYLE, GM_DECK_CHILD_SEPARATOR, UiCtlSeparatorProc, nullptr, L"Separator"));
    if (unsigned label = made(FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_PROFESSION_LABEL, CtlTextProc,
                                          (void*)TextEncodeId(GM_DECK_TEXT_PROFESSION_LABEL), L"ProfessionLabel"))) {
        CtlTextSetColor(label, DECK_LABEL_COLOUR);
        CtlSetValue75(label, DECK_LABEL_VALUE);
        FrameSetTextStyle(label, DECK_LABEL_TEXT_STYLE);
    }
    const unsigned roster =
        made(FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_ROSTER, GmPosseRosterProc, nullptr, L"Roster"));
    // Created without the hiding helper: the skills stay visible on a map of type 5.
    FrameCreate(id, DECK_CHILD_STYLE, GM_DECK_CHILD_SKILLS, GmDeckBuilderSkillAreaProc, nullptr, L"Skills");
    // The first agent is set after all children exist. DeckSend drops messages to missing
    // children, and DeckSetAgent would not repeat them for the same agent.
    if (roster) {
        // The preselected agent is a request; the roster's own answer decides what the window
        // shows. If the selection already reached DeckSetAgent through a notification, the call
        // below returns at once.
        if (preselect && *preselect)
            FrameSendMessage(roster, POSSE_MSG_SELECT, *preselect, 0);
        uint32_t selected = 0;
        FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, (uintptr_t)&selected, 0);
        DeckSetAgent(w, selected);
    }
    // The reminder flag is cleared once the attribute panel is really in view, so opening the
    // window on a map of type 5 leaves it alone.
    if (DeckShown(FrameGetChild(id, GM_DECK_CHILD_ATTRIBS)))
        PrefSetFlag(GM_DECK_PREF_FLAG_POINTS_REMINDER, 0);
    // DeckSetAgent does nothing when the roster answers 0 or is missing, so the title would
    // otherwise stay unset.
    if (!w->agent)
        FrameSetTitle(id, TextEncodeId(type5 ? GM_DECK_TEXT_TITLE_TYPE5 : GM_DECK_TEXT_TITLE));
    FrameRegisterMessage(id, CHAR_UI_PROFESSION_BITS);
    FrameRegisterMessage(id, CHAR_UI_PROFESSION);
    FrameRegisterMessage(id, GM_SKILL_BAR_UI_DARKEN_QUERY);
}

void DeckDragOver(const DeckWindow* w, const FrameDragRecord* record) {
    (void)w;
    // Without all of these there is either no skill being dragged or nowhere to write the answer.
    if (!record || record->kind != MOUSE_OP_DRAG_SKILL || !record->data || !record->dropResult)
        return;
    const GmSkillDragData* drag = static_cast<const GmSkillDragData*>(record->data);
    // A drag that did not start at a bar slot carries GM_CTL_SKILL_DRAG_HOTKEY_NONE and leaves the
    // drop result as it was.
    if (drag->hotKey != GM_CTL_SKILL_DRAG_HOTKEY_NONE && DeckOutpost())
        *reinterpret_cast<int*>(record->dropResult) = DECK_DROP_REMOVE;
}

}  // namespace

int GmDeckBuilderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DeckWindow* w = GmHairStyleStateOf<DeckWindow>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        DeckCreate(hdr, param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        if (w) {
            // The agent is cleared and the broadcast sent while the state still exists, because a
            // receiver may send its query back to this window during the call.
            w->agent = 0;
            FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN, 0, 0);
        }
        GmHairStyleDestroyState<DeckWindow>(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DRAG_OVER:
        if (w)
            DeckDragOver(w, reinterpret_cast<const FrameDragRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (w && n->childId == GM_DECK_CHILD_PROFESSIONS && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED &&
                w->agent) {
                const unsigned list = FrameGetChild(w->frameId, GM_DECK_CHILD_PROFESSIONS);
                // The notification gives an item index, which is turned into a profession through
                // the item's data: with items 2 and 3, index 1 sends profession 3. The shown agent
                // is not touched here.
                CharCliSendTemplateApply(w->agent, CtlDropListGetItemData(list, (unsigned)n->param1));
            } else if (w && n->childId == GM_DECK_CHILD_ROSTER && n->notifyId == POSSE_NOTIFY_SELECTED) {
                // An agent of 0 is accepted too: it empties the profession list and brings back
                // the plain title.
                DeckSetAgent(w, (uint32_t)n->param1);
            }
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        if (w && param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            DeckLayout(w, r->clientWidth, r->clientHeight);
        }
        return FrameDefProc(hdr, param1, param2);
    case CHAR_UI_PROFESSION_BITS:
    case CHAR_UI_PROFESSION:
        // param1 points to a record that begins with the agent id. Reports about other agents are
        // handled without touching the list.
        if (w && param1 && *reinterpret_cast<const uint32_t*>(param1) == w->agent)
            DeckFillProfessions(w);
        return 1;
    // param2 is the address for the answer. The return value is 1 whether or not an answer was
    // written, so the sender should preset its variable to tell the cases apart.
    case GM_SKILL_BAR_UI_DARKEN_QUERY:
        if (!w || !hdr->frameId)
            return 1;
        if (!param2) {
            LogMsg(LOG_SEVERITY_WARNING, "Deck builder: agent query without an answer address (agentId)");
            return 1;
        }
        if (FrameIsDestroying(w->frameId)) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "Deck builder: agent query while the window is destroyed (!FrameIsDestroying); not answered");
            return 1;
        }
        *reinterpret_cast<uint32_t*>(param2) = w->agent;
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- attribute panel ----

namespace {

void PanelHeading(const DeckAttribPanel* a) {
    // An agent the server gave no attributes yet shows no figures (the
    // character client asserts on such an agent).
    const bool figures = a->agent && AttribHasState(a->agent);
    // Having no agent is normal and is not logged; an agent still waiting for its attributes is.
    // The heading is built again when an attribute report for that agent arrives.
    if (a->agent && !figures)
        LogMsg(LOG_SEVERITY_NOTE, "Deck builder: agent %u has no attribute state yet", a->agent);
    // The heading takes two numbers, the attribute points and the attribute info value, in that
    // order. Both are read only after the state check above has passed.
    const wchar_t* heading =
        figures ? TextEncodeIdArgs(GM_DECK_TEXT_ATTRIB_HEADING, (unsigned)TEXT_PARAM_NUM1,
                                    (unsigned)CharCliGetAttributePoints(a->agent), (unsigned)TEXT_PARAM_NUM1 + 1,
                                    (unsigned)CharCliGetAttributeInfo(a->agent), 0u)
                 : TextEncodeId(DECK_TEXT_NONE);
    DeckSend(a->frameId, GM_DECK_ATTRIB_CHILD_HEADER, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (uintptr_t)heading);
}

// Places the header and the shown list, each at the height it asks for
// at the panel's width; with `occupied` only measures.
void PanelLayout(const DeckAttribPanel* a, float width, float height, FrameSizeF* occupied) {
    // Measuring and placing run through the same steps, so the height reported to the window
    // matches the space the controls later take.
    FrameRectF r = {0, 0, width, height};
    const unsigned header = FrameGetChild(a->frameId, GM_DECK_ATTRIB_CHILD_HEADER);
    const unsigned list = FrameGetChild(a->frameId, GM_DECK_ATTRIB_CHILD_LIST);
    const unsigned headerFlags = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT;
    const unsigned listFlags = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT;
    auto place = [&](unsigned frame, unsigned flags, bool fillWidth) {
        // The panel's width is the limit and 0 leaves the height open, so a control may grow as
        // tall as its content needs at that width.
        const FrameSizeF limits = {width, 0};
        const FrameSizeF natural = FrameCalcDims(frame, &limits);
        FrameMarginsParams p = {};
        p.inputMask = fillWidth ? 0x8u : 0x9u;
        // In a panel 200 wide, a natural width of 120 is kept, 260 is cut to 200, and 0 becomes
        // the full 200.
        p.width = std::min(natural.w > 0 ? natural.w : width, width);
        // A control without a size of its own takes one line of its text.
        p.height = std::max(natural.h, FrameGetFontHeight(frame));
        // The header may have used up the rectangle already, so it is clamped again before each
        // control.
        DeckClamp(&r);
        if (occupied)
            FrameSetMarginsOccupied(frame, flags, &r, occupied, &p);
        else
            FrameSetMargins(frame, flags, &r, &p);
    };
    if (header)
        place(header, headerFlags, true);
    // A closed list adds no height, and the panel shrinks to its header. The list comes second so
    // that it lands below the header.
    if (list && FrameIsShown(list))
        place(list, listFlags, false);
}

void PanelCreate(const FrameMsgHdr* hdr) {
    DeckAttribPanel* a = GmHairStyleCreateState<DeckAttribPanel>(hdr);
    if (!a)
        return;
    const unsigned id = hdr->frameId;
    // One reading of the preference sets both the list's visibility and the header's open mark, so
    // the two agree from the start.
    const unsigned open = PrefGetFlag(GM_DECK_PREF_FLAG_ATTRIBS);
    if (unsigned list = FrameCreate(id, DECK_ATTRIB_LIST_STYLE, GM_DECK_ATTRIB_CHILD_LIST, GmAttribListProc, nullptr,
                                    L"AttribList"))
        FrameShow(list, open != 0);
    const wchar_t* name = TextEncodeId(DECK_TEXT_NONE);
    if (unsigned header = FrameCreate(id, DECK_ATTRIB_HEADER_STYLE, GM_DECK_ATTRIB_CHILD_HEADER, UiCtlGroupHeaderProc,
                                      (void*)name, L"Header"))
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, open, 0);
    // Replaces the placeholder name given above. It finds the header by child id, so it must run
    // after the header was created.
    PanelHeading(a);
    FrameRegisterMessage(id, CHAR_UI_ATTRIB_POINTS);
    FrameRegisterMessage(id, CHAR_UI_ATTRIB_TOTAL);
    FrameRegisterMessage(id, PREF_MSG_FLAG_CHANGED);
}

}  // namespace

int GmDeckBuilderAttribPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DeckAttribPanel* a = GmHairStyleStateOf<DeckAttribPanel>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        PanelCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<DeckAttribPanel>(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // A click on the header just stores the new state. The list reacts to the preference
            // message further down, so a change of the flag made elsewhere has the same effect on
            // it.
            if (n->childId == GM_DECK_ATTRIB_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN)
                PrefSetFlag(GM_DECK_PREF_FLAG_ATTRIBS, (unsigned)n->param1);
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        if (a && param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            PanelLayout(a, r->clientWidth, r->clientHeight, nullptr);
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY:
        if (a && param1) {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            // Starts at zero, so a panel without any visible control answers an empty size.
            FrameSizeF occupied = {0, 0};
            PanelLayout(a, q->availWidth, q->availHeight, &occupied);
            if (q->result)
                *q->result = occupied;
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    case GM_DECK_ATTRIB_MSG_SET_AGENT:
        // The window's agent reaches the list through this panel. An agent already shown is
        // ignored, which spares the heading and the list a rebuild.
        if (a && a->agent != (uint32_t)param1) {
            a->agent = (uint32_t)param1;
            PanelHeading(a);
            DeckSend(a->frameId, GM_DECK_ATTRIB_CHILD_LIST, GM_ATTRIB_LIST_MSG_SET_AGENT, param1);
        }
        return 1;
    case CHAR_UI_ATTRIB_POINTS:
    case CHAR_UI_ATTRIB_TOTAL:
        // param1 points to a record whose first value is the agent id; a report for another agent
        // leaves the heading alone.
        if (a && param1 && *reinterpret_cast<const uint32_t*>(param1) == a->agent)
            PanelHeading(a);
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        // param1 is the flag's number and param2 its new value; changes of other preferences
        // arrive here too and are ignored.
        if (a && param1 == GM_DECK_PREF_FLAG_ATTRIBS) {
            if (unsigned list = FrameGetChild(a->frameId, GM_DECK_ATTRIB_CHILD_LIST))
                FrameShow(list, param2 != 0);
            // The panel arranges its own children for the new state first, and the parent then
            // measures and places it again.
            FrameInvalidate(a->frameId);
            FrameRelayout(a->frameId);
            // The panel's height changed: the window places it again.
            FrameRelayout(FrameGetParentId(a->frameId));
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
