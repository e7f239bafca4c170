// World selection and item actions of the game view.
//
// A left press over the world picks the agent under the pointer and
// broadcasts the selection (0x100000B1), which every selection in the
// interface goes through: the agent becomes the manual target, the
// selection is reported to the server when the rules of the game-UI API
// allow it, and the interaction follows: the agent's default world action
// as the core-action menu defines and performs it.  Without an agent under
// the pointer the press walks to the ground.  The right and middle buttons
// start mouse look.
//
// Items dropped on the world are dropped at once unless a trade is open or
// ended less than a minute ago (a question first); stacks ask for the
// count.
#include "qv/ui/game/gmselect.h"

#include <math.h>

#include <initializer_list>

#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/cinematic/cinecli.h"
#include "qv/const/constmission.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmcoreaction.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/gmitemsplit.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    GM_SELECT_VIEW_ACTIONS_SUPPRESSED = 0x10000,    // view flag: control 208 held
    GM_SELECT_AGENT_FLAG_10 = 0x10,                 // agent-view flag of an agent that is not itself
    GM_SELECT_PICK_OBSERVING = 0x40026DB,
    GM_SELECT_PICK = 0x60026DB,
    GM_SELECT_PICK_CAMERA = 219,
    GM_SELECT_MODIFIERS_ALL = 7,
    GM_SELECT_MISSION_NO_GROUND_WALK = 467,
    GM_SELECT_ALLEGIANCE_FOE = 3,
    GM_SELECT_ALLEGIANCE_LAST_FRIENDLY = 5,
    GM_SELECT_MISSION_TYPE_HINT_A = 7,
    GM_SELECT_MISSION_TYPE_HINT_B = 11,
    GM_SELECT_MISSION_NO_HINT = 0x40000,
    GM_SELECT_HINT_CLICKS = 5,
    GM_SELECT_HINT_ID = 0x10000000,
    GM_SELECT_HINT_VALUE2 = 18,
    GM_SELECT_ACTION_GENERAL = 0,                   // agent action of a known agent with flag 0x10
    GM_SELECT_ACTION_GENERAL_OTHER = 10,
    GM_SELECT_QUESTION_STYLE = 0x94000,             // yes and no, icon 0
    GM_SELECT_SPLIT_STYLES = 48,
    GM_SELECT_TRADE_MSG_BUSY = 71,                  // asks the trade window whether it is busy
    GM_SELECT_CODE_TRADE = DLG_TRADE + GM_VIEW_CODE_FIRST_WINDOW,
};

float s_selectHintClicks;

bool GmSelectObserving() {
    return MissionCliIsObserver() != 0;
}

// Whether the agent has a view (it may not be active in the agent engine).
bool GmSelectHasView(unsigned agent) {
    return agent && ManagerFindAgent(agent) != nullptr;
}

bool GmSelectSuppressed() {
    return (GmViewGetFlags() & GM_SELECT_VIEW_ACTIONS_SUPPRESSED) != 0;
}

// The world action an interaction performs, WORLD_ACTION_NONE for none.
unsigned GmSelectChooseAction(unsigned agent, unsigned mode, bool singleClick) {
    if (GmSelectSuppressed() || (singleClick && (GmViewGetFlags() & GM_VIEW_FLAG_CLICK_ONLY_SELECTS)))
        return WORLD_ACTION_NONE;
    const unsigned controlled = CharCliGetControlledAgent();
    if (!controlled || (AgentViewGetFlags(controlled) & GM_SELECT_AGENT_FLAG_10) || agent == controlled)
        return WORLD_ACTION_NONE;
    unsigned action = GmCoreActionGetDefaultWorldAction(agent);
    // A single click on a character that is not hostile only selects it.
    if (singleClick && AgentViewGetType(agent) == AGENT_VIEW_TYPE_CHAR) {
        const unsigned allegiance = AgentViewGetAllegiance(agent);
        if (allegiance >= 1 && allegiance <= GM_SELECT_ALLEGIANCE_LAST_FRIENDLY &&
            allegiance != GM_SELECT_ALLEGIANCE_FOE)
            action = WORLD_ACTION_NONE;
    }
    // The interact key goes to whatever it would otherwise act on.
    if (mode == GM_VIEW_INTERACT_KEY && action < WORLD_ACTIONS && action != 1 && action != 4)
        action = 1;
    return action;
}

// Quick attack clicks in the maps that teach them give a hint.
void GmSelectCountAttackClick(unsigned frame) {
    const unsigned missionId = MissionCliGetMissionId();
    if (missionId >= MISSIONS)
        return;
    const ConstMission* mission = ConstMissionGet(missionId);
    if (!mission || (mission->type != GM_SELECT_MISSION_TYPE_HINT_A && mission->type != GM_SELECT_MISSION_TYPE_HINT_B) ||
        (mission->flags & GM_SELECT_MISSION_NO_HINT))
        return;
    s_selectHintClicks += 1.0f;
    if (s_selectHintClicks < (float)GM_SELECT_HINT_CLICKS)
        return;
    if (!(frame && (ControlGetMask(frame, GM_VIEW_CODE_HINT) & (1u << SHOW_TYPE_LAYOUT)))) {
        const CharUiHint hint = {GM_SELECT_HINT_ID, TextEncodeId(GM_SELECT_HINT_TEXT), 0, GM_SELECT_HINT_MS,
                                 GM_SELECT_HINT_VALUE2};
        FrameBroadcastMessage(CHAR_UI_HINT, (uintptr_t)&hint, 0);
    }
    s_selectHintClicks = 0.0f;
}

}  // namespace

// A yes-or-no question about an item, named in the text: the box keeps the
// item as its user value; its notifications 11 (yes) and 9 (no) go to the
// view's child handling under `code`.
unsigned GmViewAskAboutItem(unsigned frame, unsigned code, uint32_t styles, uint32_t item, unsigned textId) {
    if (unsigned old = FrameGetChild(frame, code))
        FrameDestroy(old);
    // The name needs the item's detail, which the server may not have sent.
    const wchar_t* name = ItemCliIsDetailHigh(item) ? ItemCliGetItemDetail(item, 0, 0) : nullptr;
    const wchar_t* text = TextEncodeIdArgs(textId, TEXT_PARAM_CODED1, name ? name : TextEncodeId(0), 0);
    const unsigned box = FrameCreate(frame, styles, code, UiMsgBoxProc, (void*)text, L"ItemQuestion");
    if (!box) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the question %u about item %u was not created", code, item);
        return 0;
    }
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(GM_SELECT_TEXT_YES), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(GM_SELECT_TEXT_NO), 0);
    FrameSetUserData(box, item);
    return box;
}


void GmViewMouseDown(unsigned frame, const FrameMouseRecord* rec, const MathVec2& point) {
    if (!rec)
        return;
    if ((GmViewGetFlags() & GM_VIEW_FLAG_MISSION_MAP) || CineCliIsRunning())
        return;
    const bool observing = GmSelectObserving();
    const unsigned held = rec->buttonState;
    if ((rec->button == 1 && !(held & 0x4)) || (rec->button == 2 && !(held & 0x2))) {
        GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, 1);
        FrameBeginMouseLook(rec->button);
    }
    if (rec->button == 0) {
        if (held == 1 && isfinite(point.x) && isfinite(point.y)) {
            DialogCloseNpcInteract(frame);
            FrameSetFocus(0);
            const GmWalkScreenPoint screen = {(point.x + 1.0f) * 0.5f, (point.y + 1.0f) * 0.5f};
            if ((rec->modifiers & GM_SELECT_MODIFIERS_ALL) == GM_SELECT_MODIFIERS_ALL &&
                MissionCliGetPlayerFlagBit2()) {
                if (const unsigned agent = AgentViewPickAgent(GM_SELECT_PICK_CAMERA, point))
                    GmCamSetAgent(agent);
            } else if (const unsigned agent =
                           AgentViewPickAgent(observing ? GM_SELECT_PICK_OBSERVING : GM_SELECT_PICK, point)) {
                const UiMsgGameSelect select = {
                    (rec->flag & 1) ? UiMsgGameSelect::FLAG_DBL_CLICK | UiMsgGameSelect::FLAG_DUE_TO_CLICK
                                    : (uint32_t)UiMsgGameSelect::FLAG_DUE_TO_CLICK,
                    agent};
                FrameBroadcastMessage(GM_VIEW_UI_SELECT_AGENT, (uintptr_t)&select, 0);
            } else if (!observing && !(GmViewGetFlags() & (GM_VIEW_FLAG_NO_GROUND_WALK | GM_SELECT_VIEW_ACTIONS_SUPPRESSED)) &&
                       MissionCliGetMissionId() != GM_SELECT_MISSION_NO_GROUND_WALK) {
                GmCamNoteClickMove();
                GmWalkClickMove(screen);
            }
        } else if (!observing) {
            DialogCloseNpcInteract(frame);
            GmWalkCancelClick();
        }
    }
    if (!observing)
        GmWalkButtons(held, true);
}

void GmViewSelectAgent(unsigned agent, uint32_t player, unsigned selectFlags) {
    if (GmSelectHasView(agent))
        AgentViewSetManualTarget(agent);
    if (!GmSelectSuppressed()) {
        if (player && GmMaySendPlayerSelect(player))
            CharCliSendMsg75(player);
        else if (GmMaySendAgentSelect(agent))
            CharCliSendMsg73(agent);
    }
    if (selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
        GmCamNoteAgentClick();
    if (!(selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT))
        GmViewInteract(agent, GM_VIEW_INTERACT_DEFAULT, selectFlags);
}

void GmViewInteract(unsigned agent, unsigned mode, unsigned selectFlags) {
    if (selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT) {
        AssertFail("!(selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT)", __FILE__, __LINE__);
        return;
    }
    if ((selectFlags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)) {
        AssertFail("!( (selectFlags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(selectFlags & "
                   "UiMsgGameSelect::FLAG_DUE_TO_CLICK) )",
                   __FILE__, __LINE__);
        return;
    }
    if (!GmSelectHasView(agent) || GmSelectObserving())
        return;
    const bool singleClick = (selectFlags & 3) == UiMsgGameSelect::FLAG_DUE_TO_CLICK;
    const unsigned action = GmSelectChooseAction(agent, mode, singleClick);
    // Holding the chat's announce key counts as acting from the chat (the
    // action is announced); a single click never does.
    const bool chat = !singleClick && ChatIsAnnounceKeyDown();
    if (action >= WORLD_ACTIONS) {
        if (singleClick || !chat)
            return;
        const bool general = AgentViewIsKnown(agent) && (AgentViewGetFlags(agent) & GM_SELECT_AGENT_FLAG_10);
        CharCliSendAgentAction(general ? GM_SELECT_ACTION_GENERAL : GM_SELECT_ACTION_GENERAL_OTHER, agent);
        return;
    }
    if (action == 0)
        GmSelectCountAttackClick(GmViewGetFrame());
    if (selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
        GmCamNoteAgentClick();
    GmCoreActionPerformWorldAction(action, agent, chat);
}

unsigned GmViewOpenItemSplit(unsigned frame, unsigned code, uint32_t item, unsigned buttonText, unsigned promptText) {
    // One split dialog of a kind at a time: a new one replaces the old.
    if (unsigned old = FrameGetChild(frame, code))
        FrameDestroy(old);
    const GmItemSplitCreate create = {item, TextEncodeId(buttonText), TextEncodeId(promptText)};
    const unsigned dialog = FrameCreate(frame, GM_SELECT_SPLIT_STYLES, code, GmItemSplitProc, (void*)&create,
                                        code == GM_VIEW_CODE_ITEM_SPLIT_DROP ? L"ItemSplitDrop" : L"ItemSplitMove");
    if (!dialog) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the split dialog for item %u was not created", item);
        return 0;
    }
    FramePushClass(dialog, UiCtlDlgProc, 0);
    return dialog;
}

void GmViewDropItem(uint32_t item) {
    const unsigned frame = GmViewGetFrame();
    if (!frame)
        return;
    // The server may have taken the item between the drag and the drop.
    if (!ItemCliValidate(item)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmViewDropItem: item %u is not known, nothing dropped", item);
        return;
    }
    if (ItemCliGetItemQuantity(item) > 1) {
        GmViewOpenItemSplit(frame, GM_VIEW_CODE_ITEM_SPLIT_DROP, item, GM_SELECT_TEXT_SPLIT_DROP_TITLE,
                            GM_SELECT_TEXT_SPLIT_DROP_PROMPT);
        return;
    }
    const unsigned trade = FrameGetChild(frame, GM_SELECT_CODE_TRADE);
    if (trade && FrameSendMessage(trade, GM_SELECT_TRADE_MSG_BUSY, 0, 0) != 0) {
        GmViewAskAboutItem(frame, GM_VIEW_CODE_ITEM_DROP_QUESTION, GM_SELECT_QUESTION_STYLE, item,
                           GM_SELECT_TEXT_DROP_TRADE_BUSY);
        return;
    }
    if (TimeGetMs() - GmViewGetLastTradeTime() < GM_SELECT_RECENT_TRADE_MS) {
        GmViewAskAboutItem(frame, GM_VIEW_CODE_ITEM_DROP_QUESTION, GM_SELECT_QUESTION_STYLE, item,
                           GM_SELECT_TEXT_DROP_TRADE_RECENT);
        return;
    }
    CharCliSendMsg51(item);
}

void GmViewMoveItem(const GmViewItemMoveRecord* record) {
    if (!record)
        return;
    if (!ItemCliValidate(record->item)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmViewMoveItem: item %u is not known, nothing moved", record->item);
        return;
    }
    if (record->split) {
        const unsigned frame = GmViewGetFrame();
        if (!frame)
            return;
        if (unsigned dialog = GmViewOpenItemSplit(frame, GM_VIEW_CODE_ITEM_SPLIT_MOVE, record->item,
                                                  GM_SELECT_TEXT_SPLIT_MOVE_TITLE, GM_SELECT_TEXT_SPLIT_MOVE_PROMPT)) {
            const GmItemSplitPlace place = {record->bag, record->slot};
            FrameSendMessage(dialog, GM_ITEM_SPLIT_MSG_SET_PLACE, (uintptr_t)&place, 0);
        }
        return;
    }
    GmItemMove(record->item, ItemCliGetItemQuantity(record->item), record->bag, record->slot);
}

void GmSelectRegister(unsigned frame) {
    for (unsigned msg : {(unsigned)GM_VIEW_UI_SELECT_AGENT, (unsigned)GM_VIEW_UI_SELECT_PLAYER,
                         (unsigned)GM_VIEW_UI_ITEM_MOVE})
        FrameRegisterMessage(frame, msg);
}

bool GmSelectOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1) {
    (void)frame;
    switch (msg) {
        case GM_VIEW_UI_SELECT_AGENT:
            if (const UiMsgGameSelect* select = (const UiMsgGameSelect*)param1)
                GmViewSelectAgent(select->id, AgentViewGetPlayerId(select->id), select->flags);
            return true;
        case GM_VIEW_UI_SELECT_PLAYER:
            if (const UiMsgGameSelect* select = (const UiMsgGameSelect*)param1) {
                // The player comes from a party list the server sent: one the
                // client has no character for ends here.
                const uint32_t agent = select->id ? CharCliGetPlayerAgentId(select->id) : 0;
                if (!agent) {
                    LogMsg(LOG_SEVERITY_WARNING, "GmView: player %u to select has no character", select->id);
                    return true;
                }
                GmViewSelectAgent(agent, select->id, select->flags);
            }
            return true;
        case GM_VIEW_UI_ITEM_MOVE:
            GmViewMoveItem((const GmViewItemMoveRecord*)param1);
            return true;
        default:
            return false;
    }
}

bool GmSelectOnNotify(unsigned frame, unsigned code, unsigned notification, uintptr_t data) {
    (void)data;
    if (code == GM_VIEW_CODE_ITEM_DROP_QUESTION) {
        if (notification == DLG_MSG_NOTIFY_BTN_6)
            if (const unsigned box = FrameGetChild(frame, code))
                CharCliSendMsg51(FrameGetUserData(box));
        return true;
    }
    return false;
}

void GmSelectReset() {
    s_selectHintClicks = 0.0f;
}

void GmSelectTick(float seconds) {
    s_selectHintClicks -= seconds;
    if (s_selectHintClicks < 0.0f)
        s_selectHintClicks = 0.0f;
}

float GmSelectGetHintClicks() {
    return s_selectHintClicks;
}
