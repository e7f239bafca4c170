// The core-action menu.
//
// The frame keeps one target: an agent, a decoded name, or one of two
// values; setting one clears the others, and a new non-empty target makes
// the menu (child 0, the client's drop menu) refill itself when it is open.
// The menu asks for its items every time it opens (notification 6); the
// list is worked out then from the target agent's view, so it always
// reflects the agent's state at that moment.  Only an agent target lists
// actions: names and values, like an agent without a view, list the empty
// placeholder.
//
// World actions.  Six actions (0 attack, 1 walk to or talk, 2 and 3, 4 the
// UI broadcast, 5 the gadget action) are core actions 24-29; core action 3
// is the general action appended to every non-empty list.  Which world
// actions a target offers, and which one is its default (listed first), is
// decided here for the menu and for the world selection of the game view
// (GmCoreActionGetDefaultWorldAction); both carry an action out through
// GmCoreActionPerformWorldAction.
//
// A target can lose its view between the list and the choice: the choice
// then does nothing (logged).  Names longer than a record holds are cut.
#include "qv/ui/game/gmcoreaction.h"

#include <cmath>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapparams.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/uictldropmenu.h"

namespace {

// The agent flag cuts the offer from either side: a character target that carries it offers only
// action 1 (plus action 4 when it qualifies), and a controlled agent that carries it gets no world
// actions in the menu at all.
enum : uint32_t {
    CORE_ACTION_AGENT_FLAG = 0x10,          // agent-view flag tested on both sides
    CORE_ACTION_WEAPON_BIT = 0x2000000,     // bit 25 of the item's flag word
    CORE_ACTION_MENU_STYLE = 128,
};

// Only the general action and world actions 0 and 1 have named texts. World actions 2 to 5 take
// consecutive ids from 38892 on, computed in CoreActionText, so their texts must stay in action
// order.
enum : unsigned {
    CORE_ACTION_TEXT_GENERAL = 38888,
    CORE_ACTION_TEXT_WORLD_0 = 38887,
    CORE_ACTION_TEXT_WORLD_1_CHAR = 38890,
    CORE_ACTION_TEXT_WORLD_1 = 38891,
    CORE_ACTION_TEXT_NONE = 38889,
};

// The world actions after the default one, in display order.
const unsigned CORE_ACTION_DISPLAY_ORDER[WORLD_ACTIONS] = {0, 3, 5, 1, 2, 4};

// Colours of the standard elements 1-5.
const uint32_t CORE_ACTION_ELEMENT_COLOR[5] = {0xFF404040u, 0xFF808080u, 0x80FFFFFFu, 0x808080FFu, 0x8080FF80u};

// One record per frame, allocated on the create message and deleted on destroy. At most one of the
// agent, the name and the two values is non-empty at a time; CoreActionSetTarget keeps it so by
// clearing the rest with each change.
struct CoreActionRecord {
    unsigned frameId;
    uint32_t targetAgent;
    wchar_t targetName[CORE_ACTION_NAME_MAX];
    uint32_t valueA;
    uint32_t valueB;
};

// Id 0 means no agent and is turned away before the manager is asked.
bool CoreActionHasView(unsigned agentId) {
    return agentId && ManagerFindAgent(agentId) != nullptr;
}

bool CoreActionAgentFlag(unsigned agentId) {
    return (AgentViewGetFlags(agentId) & CORE_ACTION_AGENT_FLAG) != 0;
}

// The world actions a target offers (bits) and its default action.
void CoreActionWorldActions(unsigned agentId, uint32_t* bits, unsigned* defaultAction) {
    // The target's type decides first, then the flag, then the allegiance. Each branch assigns the
    // whole set, so a new branch must name every action it offers. A default that is a real action
    // must also be in the set.
    const unsigned kind = AgentViewGetType(agentId);
    // Targets that are not characters get 7, a value no allegiance branch matches, and which also
    // passes the "not 3" test for action 4 at the end.
    const unsigned allegiance = kind == AGENT_VIEW_TYPE_CHAR ? AgentViewGetAllegiance(agentId) : 7;
    uint32_t set;
    unsigned first;
    if (kind == AGENT_VIEW_TYPE_GADGET) {
        set = (1u << 1) | (1u << 5);
        first = 5;
    } else if (kind == AGENT_VIEW_TYPE_ITEM) {
        set = (1u << 1) | (1u << 3);
        first = 3;
    } else if (kind != AGENT_VIEW_TYPE_CHAR) {
        // No default here, but action 1 stays in the set: the menu still lists it, while the world
        // selection gets WORLD_ACTION_NONE.
        set = 1u << 1;
        first = WORLD_ACTION_NONE;
    } else if (CoreActionAgentFlag(agentId)) {
        // Tested before the allegiance, so a flagged character never offers action 0, whatever its
        // allegiance and the weapon held.
        set = 1u << 1;
        first = 1;
    } else if (allegiance < 1 || allegiance > 6) {
        set = 1u << 1;
        first = WORLD_ACTION_NONE;
    } else if (allegiance == 2 || allegiance == 3) {
        // With a suitable weapon the set is bits 0 and 1 (value 3) and the default is 0; without
        // one only bit 1 remains (value 2) and action 1 moves up to be the default.
        const bool weapon = GmCoreActionWeaponAllowsAttack();
        set = weapon ? (1u << 0) | (1u << 1) : 1u << 1;
        first = weapon ? 0 : 1;
    } else if (allegiance == 6) {
        set = (1u << 1) | (1u << 2);
        first = 2;
    } else {
        // Allegiances 1, 4 and 5 end up here. Action 2 needs both the map value 0 and the
        // character flag; otherwise action 1 is all that is offered.
        const bool talk = MissionCliGetMap() == 0 && AgentViewIsCharFlag4(agentId);
        set = talk ? (1u << 1) | (1u << 2) : 1u << 1;
        first = talk ? 2 : 1;
    }
    // This comes after the chain because the branches assign the set rather than add to it. Action
    // 4 is only ever an extra, never the default.
    if (AgentViewGetPlayerId(agentId) && allegiance != 3)
        set |= 1u << 4;
    *bits = set;
    *defaultAction = first;
}

const wchar_t* CoreActionText(unsigned action, unsigned agentId) {
    switch (action) {
        case CORE_ACTION_GENERAL: return TextEncodeId(CORE_ACTION_TEXT_GENERAL);
        case CORE_ACTION_WORLD_FIRST: return TextEncodeId(CORE_ACTION_TEXT_WORLD_0);
        case CORE_ACTION_WORLD_FIRST + 1:
            // The same test picks between walking and acting on the agent in GmCoreActionPerform.
            // Change both together, or the entry's text will no longer match what the choice does.
            return TextEncodeId(AgentViewGetType(agentId) == AGENT_VIEW_TYPE_CHAR && !CoreActionAgentFlag(agentId)
                                    ? CORE_ACTION_TEXT_WORLD_1_CHAR
                                    : CORE_ACTION_TEXT_WORLD_1);
        // Action 26 gives 38892 and action 29 gives 38895. Callers pass only numbers from
        // GmCoreActionList, so nothing below 26 other than the cases above arrives here.
        default: return TextEncodeId(38892 + (action - (CORE_ACTION_WORLD_FIRST + 2)));
    }
}

// Null before the record is created, after it is deleted and when its allocation failed, so every
// handler has to test the result.
CoreActionRecord* CoreActionGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CoreActionRecord*>(*hdr->param) : nullptr;
}

// Sets one target and clears the others; a new non-empty target refills
// the menu.
void CoreActionSetTarget(CoreActionRecord* r, unsigned msgId, uintptr_t param1) {
    bool changed = false, empty = true;
    switch (msgId) {
        case GM_CORE_ACTION_MSG_SET_AGENT: {
            uint32_t agent = (uint32_t)param1;
            // An agent without a view is treated like id 0: the old target is cleared and, the new
            // one being empty, no refill follows.
            if (agent && !CoreActionHasView(agent)) {
                LogMsg(LOG_SEVERITY_WARNING, "GmCoreAction: agent %u has no view; no target", agent);
                agent = 0;
            }
            changed = agent != r->targetAgent;
            empty = agent == 0;
            r->targetAgent = agent;
            r->targetName[0] = 0;
            r->valueA = r->valueB = 0;
            break;
        }
        case GM_CORE_ACTION_MSG_SET_NAME: {
            const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
            // The name is cut into a local copy before the comparison. An overlong name sent twice
            // therefore compares equal the second time and causes no refill. The zeroed array also
            // turns a null name into the empty one.
            wchar_t copy[CORE_ACTION_NAME_MAX] = {0};
            if (name) {
                // The last place is kept for the terminator, so a name of exactly
                // CORE_ACTION_NAME_MAX characters is already one too long.
                if (StrLen(name) >= CORE_ACTION_NAME_MAX)
                    LogMsg(LOG_SEVERITY_WARNING, "GmCoreAction: a target name of %u characters is cut to %u",
                           StrLen(name), CORE_ACTION_NAME_MAX - 1);
                StrCopy(copy, name, CORE_ACTION_NAME_MAX);
            }
            changed = StrCmp(copy, r->targetName) != 0;
            empty = copy[0] == 0;
            StrCopy(r->targetName, copy, CORE_ACTION_NAME_MAX);
            r->targetAgent = 0;
            r->valueA = r->valueB = 0;
            break;
        }
        case GM_CORE_ACTION_MSG_SET_VALUE_A:
        case GM_CORE_ACTION_MSG_SET_VALUE_B: {
            // The slot is a reference into the record, so the order matters: compare with the old
            // value, clear both values, then store. Clearing last would wipe the new value. With
            // value A at 5, sending 5 as value B counts as a change, because B held 0, and leaves
            // A at 0.
            uint32_t& slot = msgId == GM_CORE_ACTION_MSG_SET_VALUE_A ? r->valueA : r->valueB;
            const uint32_t value = (uint32_t)param1;
            changed = value != slot;
            empty = value == 0;
            r->targetAgent = 0;
            r->targetName[0] = 0;
            r->valueA = r->valueB = 0;
            slot = value;
            break;
        }
        default: return;
    }
    // Clearing the target sends no refill, so an open list can outlast its target; a choice made
    // from it then stops at the target test in the notification handler.
    if (changed && !empty)
        FrameSendMessage(FrameGetChild(r->frameId, GM_CORE_ACTION_CHILD_MENU), UI_DROPMENU_MSG_REFILL, 0, 0);
}

// The array has room for all six world actions plus the general one, the longest list
// GmCoreActionList can write. A name or value target leaves the agent at 0, which yields a count
// of 0 and so the placeholder.
void CoreActionFill(CoreActionRecord* r, unsigned menu) {
    unsigned actions[WORLD_ACTIONS + 1];
    const unsigned count = GmCoreActionList(r->targetAgent, actions);
    for (unsigned i = 0; i < count; ++i) {
        const UiDropMenuEntry entry = {actions[i], {nullptr, nullptr, nullptr, CoreActionText(actions[i], r->targetAgent)}};
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, (uintptr_t)&entry, 0);
    }
    if (!count) {
        const UiDropMenuEntry entry = {CORE_ACTION_PLACEHOLDER, {nullptr, nullptr, nullptr, TextEncodeId(CORE_ACTION_TEXT_NONE)}};
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD_DISABLED, (uintptr_t)&entry, 0);
    }
}

// Message 1: a solid rectangle in the element's colour.
void CoreActionDrawElement(unsigned frameId, const FrameElementRecord* element) {
    // The element number is used as index minus one into the colour table, so element 1 reads
    // entry 0 and element 5 entry 4; anything outside that range draws nothing.
    if (!element || element->element < 1 || element->element > 5 || element->layer >= FRAME_CONTENT_LAYERS)
        return;
    Frame* frame = FrameFind(frameId);
    if (!frame)
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&CORE_ACTION_ELEMENT_COLOR[element->element - 1], 0x3E0, 0);
    if (!material)
        return;
    FrameRectF rect = element->rect;
    FrameSnapRectToPixel(&rect);
    const float texPos[2] = {0.0f, 0.0f}, texEnd[2] = {1.0f, 1.0f};
    HGrModel model = FrameModelQuad(&rect, texPos, texEnd, material);
    // Closed before the model is tested, so the material handle is released whether or not the
    // quad was built.
    HandleClose(material);
    if (!model)
        return;
    GrTransformLoadIdentity(2);
    GrModelStoreWorldTransform(model, 0);
    // Until the frame's content accepts the model it belongs to this function, which must close it
    // on failure. Afterwards the handle is only reported through the element, and only on this
    // successful path.
    if (!FrameContentAddModels(frame, 1, &model, element->layer, true)) {
        HandleClose(model);
        return;
    }
    if (element->model)
        *element->model = model;
}

}  // namespace

// ---- the rules ----

bool GmCoreActionWeaponAllowsAttack() {
    // Every missing piece of information counts as "no attack": no local inventory, nothing
    // equipped in slot 0, an item that does not validate, or a controlled agent whose action value
    // is not 0. Only after these tests are the item's flags read.
    if (!ItemCliHasLocalInventory())
        return false;
    unsigned shown = 0;
    const unsigned item = ItemCliGetEquippedItem(ItemCliGetLocalInventoryId(), 0, &shown);
    if (!item || !ItemCliValidate(item))
        return false;
    if (CharCliGetAgentActionValue(CharCliAgentGetControlled()) != 0)
        return false;
    return (ItemCliGetData(item).flags & CORE_ACTION_WEAPON_BIT) != 0;
}

// WORLD_ACTION_NONE is a normal answer even for an agent with a view, so callers must test for it.
// The observer and controlled-agent tests belong to GmCoreActionList and are not made here.
unsigned GmCoreActionGetDefaultWorldAction(unsigned agentId) {
    if (!CoreActionHasView(agentId))
        return WORLD_ACTION_NONE;
    uint32_t bits;
    unsigned first;
    CoreActionWorldActions(agentId, &bits, &first);
    return first;
}

// The caller's array must hold WORLD_ACTIONS + 1 entries. For a target of allegiance 2 with a
// player id and a suitable weapon, the set is bits 0, 1 and 4 with default 0, and the list becomes
// 24, 25, 28, 3.
unsigned GmCoreActionList(unsigned agentId, unsigned* actions) {
    if (!CoreActionHasView(agentId) || MissionCliIsObserver())
        return 0;
    unsigned count = 0;
    const unsigned controlled = CharCliAgentGetControlled();
    // The controlled agent itself, or any target while the controlled agent is flagged, gets the
    // general action alone. Without a controlled agent the flag is not asked for and world actions
    // are listed.
    if (agentId != controlled && !(controlled && CoreActionAgentFlag(controlled))) {
        uint32_t bits;
        unsigned first;
        CoreActionWorldActions(agentId, &bits, &first);
        if (first < WORLD_ACTIONS) {
            actions[count++] = CORE_ACTION_WORLD_FIRST + first;
            // Removing the default from the set keeps it from being listed a second time below,
            // which also keeps the list within the caller's array.
            bits &= ~(1u << first);
        }
        for (unsigned action : CORE_ACTION_DISPLAY_ORDER)
            if (bits & (1u << action))
                actions[count++] = CORE_ACTION_WORLD_FIRST + action;
    }
    actions[count++] = CORE_ACTION_GENERAL;
    return count;
}

void GmCoreActionPerformWorldAction(unsigned worldAction, unsigned agentId, bool chat) {
    // Checked before the offset is added, because afterwards an out-of-range world action could
    // pass for some other core action.
    if (worldAction >= WORLD_ACTIONS) {
        AssertFail("action < WORLD_ACTIONS", __FILE__, __LINE__);
        return;
    }
    GmCoreActionPerform(CORE_ACTION_WORLD_FIRST + worldAction, agentId, chat);
}

// Only the number's range and the target's view are tested here; which actions suit a target is
// settled beforehand by CoreActionWorldActions.
void GmCoreActionPerform(unsigned coreAction, unsigned agentId, bool chat) {
    if (coreAction >= CORE_ACTIONS) {
        AssertFail("action < CORE_ACTIONS", __FILE__, __LINE__);
        return;
    }
    if (!CoreActionHasView(agentId)) {
        // The target went away between the list and the choice.
        LogMsg(LOG_SEVERITY_NOTE, "GmCoreAction: action %u on agent %u, which has no view: nothing done", coreAction,
               agentId);
        return;
    }
    const uint32_t value = chat ? 1 : 0;
    switch (coreAction) {
        case CORE_ACTION_GENERAL:
            // A known agent with the flag gets agent action 0; all other targets get 10.
            CharCliSendAgentAction(AgentViewIsKnown(agentId) && CoreActionAgentFlag(agentId) ? 0 : 10, agentId);
            break;
        case CORE_ACTION_WORLD_FIRST + 0:
            CharCliSendActionValue(agentId, value);
            // Attacking the automatically chosen target turns it into the manual one.
            if (agentId == AgentViewGetAutoTarget())
                AgentViewSetManualTarget(agentId);
            break;
        case CORE_ACTION_WORLD_FIRST + 1:
            if (AgentViewGetType(agentId) != AGENT_VIEW_TYPE_CHAR || CoreActionAgentFlag(agentId)) {
                // A view whose agent left the world has no position to walk to.
                const AgentPoint p = AgentIsActive(agentId) ? AgentGetPosition(agentId) : AgentPointInvalid();
                // This also catches the invalid point chosen above for an inactive agent, so no
                // walk is started towards a meaningless position.
                if (std::isfinite(p.x) && std::isfinite(p.y))
                    GmWalkToPoint(MapPoint{p.x, p.y, p.plane});
                else
                    LogMsg(LOG_SEVERITY_NOTE, "GmCoreAction: agent %u has no position to walk to", agentId);
            } else {
                CharCliSendActionOnAgent(agentId);
                // This request carries no chat value, so the announcement goes out as a separate
                // agent action. The walking branch ignores the chat argument.
                if (chat)
                    CharCliSendAgentAction(3, agentId);
            }
            break;
        case CORE_ACTION_WORLD_FIRST + 2: CharCliSendActionOnAgent64(agentId, value); break;
        case CORE_ACTION_WORLD_FIRST + 3: CharCliSendActionOnAgent70(agentId, value); break;
        case CORE_ACTION_WORLD_FIRST + 4:
            // Nothing is sent through the character client here: the action is left to whichever
            // frames handle the broadcast, and the chat argument is not passed on.
            FrameBroadcastMessage(GM_CORE_ACTION_UI_WORLD_ACTION_4, agentId, 0);
            break;
        case CORE_ACTION_WORLD_FIRST + 5: CharCliSendActionOnAgentB(agentId, value); break;
        // Reached by numbers below CORE_ACTIONS that are neither the general action nor one of the
        // six world actions.
        default:
            AssertFail("No valid case for switch variable 'action'", __FILE__, __LINE__);
            break;
    }
}

// ---- the frame procedures ----

int GmCoreActionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
            return 0;
        case FRAME_MSG_DRAW_ELEMENT:
            CoreActionDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1));
            return 1;
        default:
            return FrameDefProc(hdr, param1, param2);
    }
}

int GmCoreActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT:
            CoreActionDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1));
            return 1;
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                break;
            }
            // The parentheses zero the record, so a new frame starts without a target. If the
            // allocation fails, no menu is created either, and the later handlers find a null
            // record.
            CoreActionRecord* r = new (std::nothrow) CoreActionRecord();
            if (!r)
                break;
            r->frameId = hdr->frameId;
            *hdr->param = r;
            // Static because the menu is given its address; all core-action frames share this one
            // value.
            static uint32_t s_coreActionButtonValue = 0;
            UiDropMenuCreate create = {GmCoreActionItemProc, &s_coreActionButtonValue};
            FrameCreate(hdr->frameId, CORE_ACTION_MENU_STYLE, GM_CORE_ACTION_CHILD_MENU, UiCtlDropMenuProc, &create,
                        nullptr);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (CoreActionRecord* r = CoreActionGet(hdr)) {
                delete r;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            CoreActionRecord* r = CoreActionGet(hdr);
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (!r || !n || n->childId != GM_CORE_ACTION_CHILD_MENU)
                break;
            // The list is built afresh for each request, and the entries go to the frame that
            // asked.
            if (n->notifyId == UI_DROPMENU_NOTIFY_FILL) {
                CoreActionFill(r, n->frameId);
                return 1;
            }
            if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
                const unsigned action = (unsigned)n->param1;
                if (action == CORE_ACTION_PLACEHOLDER)
                    return 1;
                // The menu should only return numbers that CoreActionFill gave it, so anything
                // else is a programming error and is asserted, not performed.
                if (action != CORE_ACTION_GENERAL &&
                    (action < CORE_ACTION_WORLD_FIRST || action >= CORE_ACTION_WORLD_FIRST + WORLD_ACTIONS)) {
                    AssertFail("action == CORE_ACTION_GENERAL || IsWorldAction(action)", __FILE__, __LINE__);
                    return 1;
                }
                // The choice acts on the target held now, not on the one the list was built for.
                // That target may have been cleared, or replaced by a name or value, in the
                // meantime.
                if (!r->targetAgent) {
                    LogMsg(LOG_SEVERITY_NOTE, "GmCoreAction: action %u without a target agent", action);
                    return 1;
                }
                GmCoreActionPerform(action, r->targetAgent, ChatIsAnnounceKeyDown());
                return 1;
            }
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (query && query->result) {
                // The frame is exactly as large as its menu wants to be within the available
                // space, and has size zero when the menu child does not exist.
                const unsigned menu = FrameGetChild(hdr->frameId, GM_CORE_ACTION_CHILD_MENU);
                const FrameSizeF limits = {query->availWidth, query->availHeight};
                *query->result = menu ? FrameCalcDims(menu, &limits) : FrameSizeF{0, 0};
            }
            return 1;
        }
        case GM_CORE_ACTION_MSG_SET_AGENT:
        case GM_CORE_ACTION_MSG_SET_NAME:
        case GM_CORE_ACTION_MSG_SET_VALUE_A:
        case GM_CORE_ACTION_MSG_SET_VALUE_B:
            if (CoreActionRecord* r = CoreActionGet(hdr))
                CoreActionSetTarget(r, hdr->msgId, param1);
            return 1;
        default:
            break;
    }
    // Create, destroy and notifications not handled above also arrive here by their breaks, so the
    // default procedure still sees them; on destroy the record is already gone by then.
    return FrameDefProc(hdr, param1, param2);
}
