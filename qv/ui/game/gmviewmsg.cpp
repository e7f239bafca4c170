// Game view UI messages.
//
// The client modules tell the game view what happened by broadcasting
// global UI messages; this file is the game view's answer to most of them:
// the windows it opens and closes (rows of the window table), the heads-up
// elements it feeds, the texts it posts to chat, the camera it steers and
// the requests it sends.  One table lists every message with its handler;
// registration walks the same table, so a message is handled exactly when
// it is registered.  Three messages follow the view's state rather than the
// table: the skill activity echo (registered by the game-master command
// 76), the party messages (0x10000112 while playing, 0x10000129 while
// observing) and the speech balloons (0x10000017, dropped while a
// cinematic runs).
//
// The records come from the modules, and through them most values come
// from a server: ids that index a table (skills, effect kinds, hero AI
// modes, commander slots) and records that must be known (heroes,
// commanders, pets, friends, guild members, search entries) are checked
// here, and what does not fit is logged and ignored rather than asserted.
#include "qv/ui/game/gmviewmsg.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/ui/game/gmselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctchatlog.h"
#include "qv/comm/commcli.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "engine/controls/ctlsend.h"
#include "engine/event/event.h"
#include "qv/friend/friendapi.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/item/cli/itemname.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atbase.h"
#include "qv/ui/game/agenttext/atmonolog.h"
#include "qv/ui/game/book/bkmain.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmcredits.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/gmitemsplit.h"
#include "qv/ui/game/gmhint.h"
#include "qv/ui/game/gmlabel.h"
#include "qv/ui/game/gmnotifytext.h"
#include "qv/ui/game/gmmatch.h"
#include "qv/ui/game/gmperson.h"
#include "qv/ui/game/gmpromotion.h"
#include "qv/ui/game/gmunlockblurb.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmagentdialogue.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/inventory/invsalvage.h"
#include "qv/ui/game/party/ptredirect.h"
#include "qv/ui/game/gmquestcomplete.h"
#include "qv/ui/game/score/scoresummary.h"
#include "qv/ui/game/vendor/vnbag.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uiicon.h"

namespace {

// The numbers from 70 up that are sent with FrameSendMessage belong to the receiving window, so
// equal values are unrelated. 70 hands a record to a vendor window, a tournament window or a
// commander window, but asks a pet window for its agent; 72 asks the trade window for its partner,
// but tells the inventory window that an item was used. Pick the constant by the window addressed,
// not by its value.
enum : unsigned {
    GM_MSG_MAP_OUTPOST = 0,
    GM_MSG_MAP_EXPLORABLE = 1,
    GM_MSG_MISSION_FLAG_NO_SPEECH = 0x40000,
    GM_MSG_MISSION_FLAG_PARTY_HIDE = 0x80000,
    GM_MSG_MISSION_NO_DECK = 212,
    GM_MSG_STAT_DECK = 9,
    GM_MSG_COMM_PARTY = 7,
    GM_MSG_COMM_SYSTEM = 10,
    GM_MSG_COMM_HERO = 11,
    GM_MSG_CHAT_ERROR = 7,
    GM_MSG_CHAT_ECHO = 5,
    GM_MSG_TEXT_PASS = 8,                // "%str1%"
    GM_MSG_TEXT_INACTIVE = 3,
    GM_MSG_TEXT_HERO_MODE = 1643,
    GM_MSG_TEXT_HERO_MODE_FIRST = 56359, // 56359-56361: the three AI modes
    GM_MSG_HERO_MODES = 3,
    GM_MSG_HERO_SPECIAL = 16,
    GM_MSG_TEXT_HERO_SPECIAL = 82876,
    GM_MSG_TEXT_HERO_SPECIAL_ARG = 82779,
    GM_MSG_TEXT_QUEST = 1735,
    GM_MSG_TEXT_SEARCH = 57793,
    GM_MSG_TEXT_GUILD_0 = 32919,
    GM_MSG_TEXT_GUILD_1 = 1844,
    GM_MSG_TEXT_GUILD_2 = 32920,
    GM_MSG_ALLEGIANCE_FOE = 3,
    GM_MSG_BALLOON_MS = 3000,
    GM_MSG_NAME_KIND_PARTY = 3,
    GM_MSG_NAME_KIND_TRADE = 4,
    GM_MSG_SOUND_TRADE = 134899,
    GM_MSG_SOUND_ERROR = 230194,
    GM_MSG_SOUND_DEATH_IN = 265625,
    GM_MSG_SOUND_DEATH_OUT = 265626,
    GM_MSG_SOUND_FLAGS = 0x41,
    GM_MSG_ERROR_STYLE = 0x24020,
    GM_MSG_ERROR_COLOUR = 0xFFFC423B,
    GM_MSG_ERROR_TEXT_STYLE = 8,
    GM_MSG_TIMER_ERROR = 0,
    GM_MSG_CREDITS_STYLE = 0x80,
    GM_MSG_BOOK_STYLE = 0x20,
    GM_MSG_SCORE_STYLE = 0x100,
    GM_MSG_UNLOCK_STYLE = 0x1000,
    GM_MSG_HINT_BOX_STYLE_0 = 816,
    GM_MSG_HINT_BOX_STYLE = 800,
    GM_MSG_HINT_BOX_MOUSE = 17,
    GM_MSG_QUEUE_TAKES = 77,
    GM_MSG_QUEUE_REMOVE = 74,
    GM_MSG_QUEUE_ADD = 75,
    GM_MSG_WINDOW_OPEN = 70,
    GM_MSG_TRADE_BUSY = 71,
    GM_MSG_TRADE_PARTNER = 72,
    GM_MSG_INVENTORY_USED = 72,
    GM_MSG_CHAT_INPUT = 75,
    GM_MSG_PET_AGENT = 70,
    GM_MSG_PARTY_FRAME = 89,
    GM_MSG_PREF_PARTY_SHOWN = 36,
    GM_MSG_PREF_ITEM_USED = 48,
    GM_MSG_PREF_PARTY_SEARCH = 73,
    // These two bound the child codes that GmMsgPetClose searches, both ends included: 48 to 55 is
    // eight codes. They are child codes, so GM_VIEW_CODE_FIRST_WINDOW is already counted in,
    // unlike the DLG_ rows used elsewhere. If the pet rows move in the window table, these two
    // have to move with them.
    GM_MSG_PET_CODE_FIRST = 48,
    GM_MSG_PET_CODE_LAST = 55,
    GM_MSG_BAG_PREF_NONE = 93,
    GM_MSG_ASK_PET = 0x100001AC,
    GM_MSG_UI_DECK_TOGGLE = 0x1000018D,
    GM_MSG_UI_ITEM_ICON = 0x1000017E,
    GM_MSG_NO_FORMULA = 1498,
    GM_MSG_ITEM_USE_QUESTION_STYLE = 0x254030,
    GM_MSG_TEXT_ITEM_NOT_USABLE = 2516,
    GM_MSG_TEXT_ITEM_USE_ASK = 31618,
    GM_MSG_TEXT_ITEM_USE_ASK_BOUND = 44178,
    GM_MSG_ITEM_USE_MODE_DIRECT = 3,
    GM_MSG_PREF_INV_AGGREGATE = 64,
    GM_MSG_UI_OBSERVE_ANSWER = 0x10000178,
    GM_MSG_UI_TRADE_AGENT = 0x100001A0,
    GM_MSG_SERVICE_NPC = 6,
    GM_MSG_SERVICE_BIG_FIRST = 8,
    GM_MSG_VENDOR_BIG_DLG_FLAG = 4,     // the dialog class flag of a large merchant window
    // An exclusive bound: GmMsgBalloon accepts agents 1 to 0xFFFFFF and refuses 0 and 0x1000000
    // upward.
    GM_MSG_AGENT_LIMIT = 0x1000000,
};

// View flags this file reads or changes (the rest are gmview.h's and
// gmviewkeys.h's).
enum : unsigned {
    // Set while a hover message names an agent and cleared when one names agent 0; see
    // GmMsgOnHoverTarget.
    GM_MSG_FLAG_HOVER_TARGET = 0x2,
    // Flipped by preference 23 in GmMsgOnPrefChanged.
    GM_MSG_FLAG_NO_GROUND_WALK = 0x400,
    // Flipped by preference 21 in GmMsgOnPrefChanged.
    GM_MSG_FLAG_CLICK_ONLY_SELECTS = 0x80,
};

// State the messages keep between them.
struct GmMsgState {
    // The agent of the NPC window opened last, written by the skill place, NPC and merchant
    // handlers. Closing a window through these handlers does not reset it, so it may name an agent
    // whose window is gone. GmMsgOnTargetsListChanged compares it with the target, and
    // GmViewMsgGetNpcAgent hands it out.
    unsigned npcAgent;
    // Despite its name, itemUseMode holds an item id. The mode proper is read from that item with
    // ItemCliGetItemMod606 when a use question arrives, so the id must be validated again at that
    // point.
    uint32_t itemUseItem, itemUseMode;      // 0x10000100: the item a kit was used on, the kit
    GmSalvageCreate salvage;                // the salvage window's record, kept while it is open
    // The slots are filled by different messages. 0x100001A1 {?, w1, w2, w3} writes slot 0 from
    // w2, slot 1 from w1 and slot 3 from w3; 0x10000106 writes slot 2 from its own w1. The upgrade
    // window receives this array by address, so the order of the slots is part of what it reads.
    uint32_t upgrade[4];                    // A, B, C, D: 0x100001A1, 0x10000106, 0x10000107
    uint32_t deckParam;                     // 0x1000018D's create parameter
    // Keeps unregister and register in pairs, so that a second start message, or an end without a
    // start, does not change the registration twice.
    bool balloonsOff;                       // 0x10000017 unregistered (cinematic)
    // Does for AgentViewSelectionDisable and AgentViewSelectionEnable what balloonsOff does for
    // the balloons: one disable is matched by one enable, however many cinematic messages arrive.
    bool selectionSuspended;
};
// One state for the whole process, reset by GmViewMsgRegister. Several windows get addresses
// inside it as their create parameter, which is why those records live here and not on a handler's
// stack.
GmMsgState s_gmMsg;

// The position of a row is the effect kind that arrives in the message, so rows must not be
// reordered or removed from the middle. Read it through GmViewScreenEffectGet, which checks the
// kind.
const GmViewScreenEffectRow s_gmMsgScreenEffects[GM_VIEW_SCREEN_EFFECTS] = {
    {0.6f, 1.01f, 0.015f, 3.4f, 2.0f, 0.75f, 0xFF005CFFu},
    {0.8f, 1.02f, 0.04f, 0.75757f, 1.0f, 0.0f, 0xFFFFFFFFu},
    {0.6f, 1.01f, 0.01f, 2.5757f, 0.5f, 1.0f, 0xFF439500u},
    {0.6f, 1.01f, 0.01f, 1.7575f, 0.5f, 1.0f, 0xFF7878FCu},
    {0.8f, 1.02f, 0.04f, 1.2f, 2.0f, 1.0f, 0xFF1CF0F8u},
    {0.9f, 1.04f, 0.04f, 0.75757f, 1.0f, 0.0f, 0xFFFFFFFFu},
    {0.7f, 1.04f, 0.02f, 1.6f, 1.0f, 0.75f, 0xFF125FEDu},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1.0f, 0xFF439500u},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1.0f, 0xFF7878FCu},
};

// Every handler has this form so that the table can call it blindly. param1 is either a pointer to
// the sender's record or a plain value such as an item or agent id, depending on the message.
// param2 is used by a few messages only: as a pointer for the answer, or as the new value of a
// preference.
typedef void (*GmMsgHandler)(unsigned view, unsigned msg, uintptr_t param1, uintptr_t param2);

// ---- helpers ----

const uint32_t* GmMsgWords(uintptr_t param) {
    // For records made of 32-bit words. There is no null check here, so callers test the result
    // before they index it. Records that carry pointers are read as uintptr_t words instead;
    // reading those through this helper would give wrong offsets where pointers are 64 bits wide.
    return (const uint32_t*)param;
}

bool GmMsgObserving() {
    return MissionCliIsObserver() != 0;
}

const ConstMission* GmMsgMission() {
    // The mission id is checked against the table size before the lookup, so the result can be
    // null. GmMsgMissionFlag reads that null as "flag not set", and the other callers test for it
    // themselves.
    const unsigned id = MissionCliGetMissionId();
    return id < MISSIONS ? ConstMissionGet(id) : nullptr;
}

bool GmMsgMissionFlag(unsigned flag) {
    const ConstMission* mission = GmMsgMission();
    return mission && (mission->flags & flag);
}

bool GmMsgLayoutHidden(unsigned view, unsigned code) {
    // Looks at the layout bit alone. An element hidden for another reason, such as SHOW_TYPE_OWN
    // or SHOW_TYPE_CINEMATIC, does not count as hidden here.
    return (ControlGetMask(view, code) & (1u << SHOW_TYPE_LAYOUT)) != 0;
}

void GmMsgPlaySound(unsigned fileId, unsigned flags) {
    wchar_t path[8];
    // The archive file id is turned into a path in a buffer of eight characters. The handle that
    // SoundPlay returns belongs to this function and is closed at once, since nothing here steers
    // the sound later; a null handle means there is nothing to close.
    ArchiveFileIdToPath(fileId, path);
    if (HSound sound = SoundPlay(path, flags))
        HandleClose(sound);
}

void GmMsgPlayUiSound(unsigned fileId) {
    wchar_t path[8];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

// Reopens a window: the old one goes, the row opens again with param.
unsigned GmMsgReopen(unsigned view, unsigned dialog, void* param) {
    // The old frame has to go first so that the window is built anew from param. Used for messages
    // whose new record replaces the one on show, such as a second announcement. Returns what
    // DialogShow returns, which callers treat as 0 when no window came up.
    if (unsigned old = DialogGetFrame(view, dialog))
        FrameDestroy(old);
    return DialogShow(view, dialog, true, param);
}

void GmMsgDestroyShown(unsigned view, unsigned dialog) {
    // Only a window that is shown at the moment is destroyed; one that exists but is hidden stays
    // as it is.
    if (unsigned window = DialogGetFrame(view, dialog))
        if (FrameIsShown(window))
            FrameDestroy(window);
}

// A speech balloon over an agent for a while (chat lines).
void GmMsgBalloon(unsigned view, uint32_t agent, const wchar_t* text, unsigned kind) {
    if (!agent || agent >= GM_MSG_AGENT_LIMIT || !text) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: no balloon for agent %u", agent);
        return;
    }
    const AtMonologRecord record = {agent, text, GM_MSG_BALLOON_MS, kind};
    // The agent's present balloon is removed first, so an agent has one balloon at a time and a
    // new line replaces the old one instead of stacking on it. The new line also gets the full
    // 3000 ms, whatever the old one had left.
    AgentTextDestroy(view, AGENT_TEXT_RANGE_BALLOON, agent);
    AgentTextCreate(view, AGENT_TEXT_KIND_BALLOON, agent, &record);
}

// Balloons for chat lines show except in explorable maps with the mission
// flag that keeps the world quiet.
bool GmMsgChatBalloonsAllowed() {
    // Both conditions must hold to silence the balloons: the flag has no effect in an outpost, and
    // an explorable map without the flag shows them. An unknown mission counts as having no flag,
    // so balloons stay on.
    return !(MissionCliGetMap() == GM_MSG_MAP_EXPLORABLE && GmMsgMissionFlag(GM_MSG_MISSION_FLAG_NO_SPEECH));
}

// The player's second name, cut before "(" or "[", into the friend list.
void GmMsgRememberPlayerName(uint32_t player, unsigned kind) {
    // Nothing is added when the player has no second name, or when cutting at the bracket leaves
    // nothing, as with a name that begins with "(" or "[". The cut name serves as both names of
    // the entry, and kind tells whether the player was met in a party (3) or in a trade (4).
    const wchar_t* alt = CharCliGetPlayerAltName(player);
    if (!alt || !alt[0])
        return;
    wchar_t name[FRIEND_NAME_CHARS];
    ChatCopyUntilBracket(name, alt, FRIEND_NAME_CHARS);
    if (name[0])
        FriendAddByName(name, name, kind);
}

// ---- windows ----

void GmMsgOnAnnouncement(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    GmMsgReopen(view, DLG_ANNOUNCEMENT, (void*)p);
}
void GmMsgOnInvAccount(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    GmMsgReopen(view, DLG_INV_ACCOUNT, (void*)p);
}
void GmMsgOnAutoTourn(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    DialogShow(view, DLG_AUTO_TOURN, true, (void*)p);
}
void GmMsgOnFeatBoard(unsigned view, unsigned msg, uintptr_t p, uintptr_t) {
    // A board that is open already is left untouched. A new one is created without a parameter and
    // then given the very message that opened it, under its own number, so the board reads p in
    // its message handler and not at creation.
    if (DialogGetFrame(view, DLG_FEAT_BOARD))
        return;
    if (unsigned board = DialogShow(view, DLG_FEAT_BOARD, true, nullptr))
        FrameSendMessage(board, msg, p, 0);
}
void GmMsgOnHairStyle(unsigned view, unsigned, uintptr_t, uintptr_t) {
    DialogShow(view, DLG_HAIR_STYLE, true, nullptr);
}
void GmMsgOnMercenaries(unsigned view, unsigned, uintptr_t, uintptr_t) {
    DialogShow(view, DLG_MERCENARY_ROSTER, true, nullptr);
}
void GmMsgOnItemIcons(unsigned, unsigned, uintptr_t, uintptr_t) {
    // Translates one message into another: whatever 0x10000045 carried is dropped, and the item
    // icon message goes out with a fixed 1.
    FrameBroadcastMessage(GM_MSG_UI_ITEM_ICON, 1, 0);
}
void GmMsgOnSkillCapture(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    // An offer naming no boss cannot be shown; the server still waits for
    // an answer, so it is refused at once.
    const CharUiListPairs* offer = (const CharUiListPairs*)p;
    if (!offer || !offer->count2 || !offer->values2) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: a skill capture offer without bosses, refused");
        // An offer that is refused also removes the window of an earlier offer. Otherwise the
        // player could still choose from a list that the refusal below has already answered.
        if (unsigned old = DialogGetFrame(view, DLG_SKILL_CAPTURE))
            FrameDestroy(old);
        CharCliSendMsg97();
        return;
    }
    GmMsgReopen(view, DLG_SKILL_CAPTURE, (void*)p);
}
void GmMsgOnVote(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    DialogShow(view, DLG_VOTE, true, (void*)p);
}
void GmMsgOnDeckOffer(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const ConstMission* mission = GmMsgMission();
    // p names the stat that changed, and only stat 9 matters here. Missions with the flag and
    // mission 212 are left out. The mission id is compared separately because mission may be null,
    // in which case the flag test is passed over.
    if (p != GM_MSG_STAT_DECK || (mission && (mission->flags & GM_MSG_MISSION_FLAG_NO_SPEECH)) ||
        MissionCliGetMissionId() == GM_MSG_MISSION_NO_DECK)
        return;
    // The message carries the stat's id but not its value, so the value is read here. Only 2 opens
    // the deck builder; any other value, higher ones included, opens nothing.
    if (CharCliGetStat(GM_MSG_STAT_DECK) == 2)
        DialogShow(view, DLG_DECK_BUILDER, true, nullptr);
}
void GmMsgOnAutoTournMessage(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    // Unlike GmMsgOnAutoTourn, which passes p as the create parameter, this opens the window
    // without one and then sends p as a message. That way p reaches the window whether it was open
    // before or not.
    if (unsigned window = DialogShow(view, DLG_AUTO_TOURN, true, nullptr))
        FrameSendMessage(window, GM_MSG_WINDOW_OPEN, p, 0);
}
void GmMsgOnDeckToggle(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    // The value is copied into s_gmMsg because the toggle passes a pointer. The address of the
    // local p would be invalid as soon as this handler returned.
    s_gmMsg.deckParam = (uint32_t)p;
    DialogToggle(view, DLG_DECK_BUILDER, &s_gmMsg.deckParam);
}
void GmMsgOnDye(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    DialogShow(view, DLG_DYE, true, (void*)p);
}
void GmMsgOnHelpGuide(unsigned view, unsigned, uintptr_t, uintptr_t) {
    DialogShow(view, DLG_HELP_GUIDE, true, nullptr);
}
void GmMsgOnPartySearchToggle(unsigned view, unsigned, uintptr_t, uintptr_t) {
    DialogToggle(view, DLG_PARTY_SEARCH, nullptr);
}
void GmMsgOnSalvageGone(unsigned view, unsigned, uintptr_t, uintptr_t) {
    GmMsgDestroyShown(view, DLG_SALVAGE);
}
void GmMsgOnUpgradeGone(unsigned view, unsigned, uintptr_t, uintptr_t) {
    GmMsgDestroyShown(view, DLG_INV_UPGRADE);
}
void GmMsgOnChatInput(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (unsigned chat = FrameGetChild(view, GM_VIEW_CODE_CHAT))
        FrameSendMessage(chat, GM_MSG_CHAT_INPUT, p, 0);
}

// ---- NPC windows ----

void GmMsgOnSkillPlace(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // NPC windows exclude each other, so the one that is open is closed before the new one is
    // shown. w[1] is then kept as the agent this window belongs to; choosing another target closes
    // the window again through GmMsgOnTargetsListChanged.
    DialogCloseNpcInteract(view);
    DialogShow(view, DLG_SKILL_PLACE, true, (void*)p);
    s_gmMsg.npcAgent = w[1];
}
void GmMsgOnNpcInteract(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiDialogEnd* rec = (const CharUiDialogEnd*)p;
    if (!rec)
        return;
    // The same message opens and closes. A record with text shows the window and remembers its
    // agent; one whose text is null or empty is the request to close, and npcAgent then keeps its
    // old value.
    if (rec->text && rec->text[0]) {
        DialogCloseNpcInteract(view);
        DialogShow(view, DLG_NPC_INTERACT, true, (void*)p);
        s_gmMsg.npcAgent = rec->agent;
    } else {
        DialogShow(view, DLG_NPC_INTERACT, false, nullptr);
    }
}
void GmMsgOnTargetsListChanged(unsigned view, unsigned, uintptr_t, uintptr_t) {
    // An NPC window lives as long as its NPC stays the target. With npcAgent 500, a list change
    // that leaves 500 as target keeps the window, while any other target, or none, closes it. The
    // walk yields in both cases.
    if (AgentViewGetTarget() != s_gmMsg.npcAgent)
        DialogCloseNpcInteract(view);
    GmWalkYield();
}
void GmMsgOnMerchant(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharMerchantOpenRecord* rec = (const CharMerchantOpenRecord*)p;
    if (!rec)
        return;
    // A service without a page opens no window.
    if (!VnGetPageDesc(rec->service)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMsgOnMerchant: service %u has no page, ignored", rec->service);
        return;
    }
    const bool npc = rec->service == GM_MSG_SERVICE_NPC;
    const unsigned dialog = npc ? DLG_VENDOR_NPC_INTERACT : DLG_VENDOR;
    // A record with a source begins a new interaction. One without a source continues the present
    // one: npcAgent is kept and an open window can be reused for the new page.
    if (rec->sourceValid) {
        // A new interaction: the window of the row starts afresh.
        s_gmMsg.npcAgent = rec->sourceAgent;
        DialogCloseNpcInteract(view);
        DialogShow(view, dialog, false, nullptr);
    }
    // One unsigned comparison covers services 8 and 9: 8 - 8 is 0 and 9 - 8 is 1, both below 2,
    // while 7 - 8 wraps round to a huge value and fails.
    const bool big = rec->service - GM_MSG_SERVICE_BIG_FIRST < 2;
    const wchar_t* const form = big ? L"GmView-Vendor-Big" : L"GmView-Vendor";
    unsigned window = DialogGetFrame(view, dialog);
    bool fresh = false;
    if (npc) {
        window = DialogShow(view, dialog, true, nullptr, form);
        fresh = true;
    } else if (!window) {
        window = DialogShow(view, dialog, true, nullptr, form);
        fresh = true;
    } else if (FrameGetUserData(window) || !big) {
        FrameSendMessage(window, GM_MSG_WINDOW_OPEN, p, 0);
        return;
    }
    if (!window)
        return;
    // Reached by new windows and by a small one that turns big. The mark set here is what the test
    // above reads when the next record arrives, so it must be set whenever the form changes.
    FrameSetUserData(window, big ? 1 : 0);
    FrameApplyForm(view, form);
    if (big) {
        FrameSetSubclassFlags(window, UiCtlDlgProc, GM_MSG_VENDOR_BIG_DLG_FLAG, ~CLASS_FLAG_DISPATCHABLE);
    } else {
        // Only the small form takes its place from the stored preference; the big one is placed by
        // its form. The row is tested because DialogGetRow can return null, and style 0 is used
        // then.
        DialogPlaceFromPref(window, GM_DLG_PREF_VENDOR, DialogGetRow(dialog) ? DialogGetRow(dialog)->dialogStyle : 0);
    }
    // The title is set once, when the window is created. A window converted from small to big
    // keeps the title it has. An agent without a view, or without a name, gives the fixed text 3
    // instead of a name.
    if (fresh) {
        const uint32_t agent = rec->sourceAgent;
        const wchar_t* name = AgentViewIsAgentValid(agent) ? CharCliGetAgentName(agent) : nullptr;
        FrameSetTitle(window, name ? TextEncodeIdArgs(GM_MSG_TEXT_PASS, TEXT_PARAM_STR1, name, 0)
                                      : TextEncodeId(GM_MSG_TEXT_INACTIVE));
    }
    // The record goes out last, when form, place and title are settled. It is the same message
    // that a reused window gets above, so the window fills its page in one way for both paths.
    FrameSendMessage(window, GM_MSG_WINDOW_OPEN, p, 0);
}

// ---- chat texts ----

void GmMsgOnNpcSpeech(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiNamedText* rec = (const CharUiNamedText*)p;
    if (!rec)
        return;
    // The kind picks the heads-up element: 0 goes to one, any other kind to the other. The choice
    // decides more than the place, because the layout can hide the two independently and a hidden
    // element sends the speech to chat instead.
    const unsigned code = rec->kind == 0 ? GM_VIEW_CODE_NPC_DIALOGUE2 : GM_VIEW_CODE_NPC_DIALOGUE1;
    if (!GmMsgLayoutHidden(view, code)) {
        const GmAgentDialogueRecord balloon = {rec->agent, rec->name, rec->text, rec->zero, rec->kind};
        GmAgentDialogueAdd(view, &balloon);
        return;
    }
    // The fallback when the layout hides the element: the speech goes out as a chat line of kind
    // 11, with text, speaker and agent kept. The record is a local, so receivers can use it only
    // while the broadcast runs.
    const CharUiCodedFromAgent line = {GM_MSG_COMM_HERO, rec->text, rec->name, rec->agent, 0};
    FrameBroadcastMessage(GM_VIEW_UI_CHAT_LINE, (uintptr_t)&line, 0);
}

void GmMsgOnSkillEcho(unsigned, unsigned msg, uintptr_t p, uintptr_t) {
    // Indexed by the distance of the message from the first echo message, so the order must follow
    // the message numbers: the third message of the range gives " was interrupted while using ".
    // The table sends four consecutive numbers here, one for each string; widening that range
    // needs a string for each new number. The blanks at the ends separate the verb from the names
    // around it.
    static const wchar_t* const GM_MSG_ECHO_VERBS[] = {L" executed ", L" used ", L" was interrupted while using ",
                                                       L" is warming up "};
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    const ConstSkill* skill = w[1] < SKILLS ? ConstSkillGet(w[1]) : nullptr;
    if (!skill) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: skill %u out of range, no echo", w[1]);
        return;
    }
    const wchar_t* name = AgentIsActive(w[0]) ? CharCliGetAgentName(w[0]) : nullptr;
    // The line is built in three coded pieces: actor, verb, skill name. The verbs are plain text,
    // so they go through text 8, which just passes its argument on, while the skill name is
    // appended by its text id. An actor without an active agent or a name shows as text 3.
    const wchar_t* text = name ? TextEncodeIdArgs(GM_MSG_TEXT_PASS, TEXT_PARAM_STR1, name, 0)
                               : TextEncodeId(GM_MSG_TEXT_INACTIVE);
    text = TextAppendIdArgs(text, GM_MSG_TEXT_PASS, TEXT_PARAM_STR1,
                            GM_MSG_ECHO_VERBS[msg - GM_VIEW_UI_SKILL_ECHO_FIRST], 0);
    text = TextAppendId(text, skill->nameTextId);
    const CommChatOutput out = {GM_MSG_CHAT_ECHO, text};
    FrameBroadcastMessage(GM_VIEW_UI_CHAT_OUTPUT, (uintptr_t)&out, 0);
}

void GmMsgOnHeroActivated(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const ActiveHero* hero = (const ActiveHero*)p;
    if (!hero)
        return;
    // The attribute reminder runs for each activated hero. The system text after it is posted for
    // hero 16 alone, and only in a mission that has the flag, so an unknown mission posts none.
    GmViewHeroAttributeReminder(hero);
    if (hero->hero == GM_MSG_HERO_SPECIAL && GmMsgMissionFlag(GM_MSG_MISSION_FLAG_NO_SPEECH))
        CommCliPostCodedText(GM_MSG_COMM_SYSTEM, TextEncodeIdArgs(GM_MSG_TEXT_HERO_SPECIAL, TEXT_PARAM_ID1,
                                                                  GM_MSG_TEXT_HERO_SPECIAL_ARG, 0));
}

void GmMsgOnHeroMode(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const ActiveHero* hero = (const ActiveHero*)p;
    if (!hero)
        return;
    // The mode is the server's: one past the three texts is refused.
    if (hero->aiMode >= GM_MSG_HERO_MODES) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: hero AI mode %u out of range, ignored", hero->aiMode);
        return;
    }
    // The mode's text id is found by offset: mode 0 gives 56359 and mode 2 gives 56361, which is
    // why the range check above has to come first. The hero's name is the first argument and the
    // encoded mode text the second. A missing name becomes an empty string, so the argument is
    // never null.
    const wchar_t* name = CharCliGetAgentName(hero->agent);
    CommCliPostCodedText(GM_MSG_COMM_HERO,
                         TextEncodeIdArgs(GM_MSG_TEXT_HERO_MODE, TEXT_PARAM_STR1, name ? name : L"",
                                          TEXT_PARAM_CODED1 + 1,
                                          TextEncodeId(GM_MSG_TEXT_HERO_MODE_FIRST + hero->aiMode), 0));
}

void GmMsgOnChatOutput(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CommChatOutput* out = (const CommChatOutput*)p;
    // Only output of type 7 is shown as a pop-up. Other types on the same message, such as the
    // type 5 lines that GmMsgOnSkillEcho broadcasts, are none of this handler's business.
    if (!out || out->commType != GM_MSG_CHAT_ERROR)
        return;
    // The timer belongs to the view and not to the text frame, so destroying the frame does not
    // stop it. Left running, it would expire on the time of the old text and cut the new one
    // short. It is killed before the create as well, so a failed create leaves no timer behind.
    if (unsigned old = FrameGetChild(view, GM_VIEW_CODE_ERROR_TEXT)) {
        FrameDestroy(old);
        FrameKillTimer(view, GM_MSG_TIMER_ERROR);
    }
    const unsigned text = FrameCreate(view, GM_MSG_ERROR_STYLE, GM_VIEW_CODE_ERROR_TEXT, CtlTextProc,
                                      (void*)out->codedText, L"TxtError");
    if (!text)
        return;
    FrameSetLayer(text, 1);
    FrameSetTextStyle(text, GM_MSG_ERROR_TEXT_STYLE);
    FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, GM_MSG_ERROR_COLOUR, 0);
    FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, GM_MSG_ERROR_TEXT_STYLE, 0);
    FrameSetTimer(view, GM_MSG_TIMER_ERROR, 1.5f);
    GmMsgPlayUiSound(GM_MSG_SOUND_ERROR);
    FrameApplyForm(view, L"GmView-Popup");
}

void GmMsgOnChatLine(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiCodedFromAgent* line = (const CharUiCodedFromAgent*)p;
    // Kinds 1 and 11 get a balloon, and only when the record's zero field is in fact 0. The sender
    // is given as an agent here, while GmMsgOnPlayerChatLine gets a player id.
    if (!line || (line->kind != 1 && line->kind != 11) || line->zero || !GmMsgChatBalloonsAllowed())
        return;
    GmMsgBalloon(view, line->agent, line->text, 0);
}

void GmMsgOnPlayerChatLine(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiCodedFromPlayer* line = (const CharUiCodedFromPlayer*)p;
    // Kind 3 is accepted here besides 1 and 11. The player has to be turned into an agent first;
    // when that gives 0 there is nobody on the map to hang the balloon on, and the line gets none.
    // The last argument, 1 instead of 0, marks a balloon that comes from a player line.
    if (!line || (line->kind != 1 && line->kind != 3 && line->kind != 11) || !GmMsgChatBalloonsAllowed())
        return;
    if (const uint32_t agent = CharCliGetPlayerAgentId(line->playerId))
        GmMsgBalloon(view, agent, line->text, 1);
}

void GmMsgOnPartyResult(unsigned, unsigned, uintptr_t p, uintptr_t) {
    // The record is read in pointer-sized words because its second word is a text pointer. A
    // result without a text posts nothing.
    const uintptr_t* w = (const uintptr_t*)p;
    if (w && w[1])
        CommCliPostCodedText(GM_MSG_COMM_PARTY, (const wchar_t*)w[1]);
}

void GmMsgOnQuestAdded(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // Cleared first, so a challenge that the lookup does not fill in has a null name and raises no
    // notice.
    CharChallengeOut quest = {};
    CharCliGetChallenge(w[0], &quest);
    if (quest.name && quest.name[0])
        FrameBroadcastMessage(GM_VIEW_UI_NOTIFY,
                              (uintptr_t)TextEncodeIdArgs(GM_MSG_TEXT_QUEST, TEXT_PARAM_STR1, quest.name, 0), 0);
}

void GmMsgOnSearchAsked(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    const PartySearchEntry* entry = w ? PartyCliGetSearchEntry(w[0]) : nullptr;
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: party search entry %u unknown, ignored", w ? w[0] : 0);
        return;
    }
    CommCliPostCodedText(GM_MSG_COMM_SYSTEM, TextEncodeIdArgs(GM_MSG_TEXT_SEARCH, TEXT_PARAM_STR1, entry->name, 0));
}

void GmMsgOnGuildNotice(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const GuildInvitation* notice = (const GuildInvitation*)p;
    if (!notice) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: guild notice without its record, ignored");
        return;
    }
    // The kinds differ in their arguments, not just in their text. Kind 0 takes the guild name
    // alone; kinds 1 and 2 take the tag first and the name second, so a translated text must use
    // the two in that order. Other kinds are passed over without a log line.
    switch (notice->kind) {
        case 0:
            CommCliPostCodedText(GM_MSG_COMM_SYSTEM, TextEncodeIdArgs(GM_MSG_TEXT_GUILD_0, TEXT_PARAM_STR1,
                                                                      notice->guildName, 0));
            break;
        case 1:
        case 2:
            CommCliPostCodedText(GM_MSG_COMM_SYSTEM,
                                 TextEncodeIdArgs(notice->kind == 1 ? GM_MSG_TEXT_GUILD_1 : GM_MSG_TEXT_GUILD_2,
                                                  TEXT_PARAM_STR1, notice->guildTag, TEXT_PARAM_STR1 + 1,
                                                  notice->guildName, 0));
            break;
        default:
            break;
    }
}

// ---- persons ----

void GmMsgOnFriendChanged(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const FriendChange* change = (const FriendChange*)p;
    if (!change || !change->entry) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: friend change without its record, ignored");
        return;
    }
    const FriendEntry* entry = change->entry;
    // Only entries of category 1 give a notice, and only when the status crosses zero. From 0 to 2
    // notes the friend one way, from 2 to 0 the other way, and from 1 to 2 does nothing. A change
    // from FRIEND_STATUS_UNKNOWN to 0 is skipped too, since no earlier status was known that could
    // have ended.
    if (entry->category != 1)
        return;
    if (change->oldStatus == 0 && entry->status)
        PersonNoteFriendType1(entry->friendName, entry->characterName);
    else if (change->oldStatus != 0 && change->oldStatus != FRIEND_STATUS_UNKNOWN && !entry->status)
        PersonNoteFriend(entry->friendName, entry->characterName);
}

void GmMsgOnGuildMember(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uintptr_t* w = (const uintptr_t*)p;
    const GuildMember* member = w ? (const GuildMember*)w[0] : nullptr;
    if (!member) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: guild member change without its record, ignored");
        return;
    }
    // The player's own entry is left out, recognised by comparing names because the record is
    // matched by name here and not by player id. Without a known own name the check is skipped and
    // the notice goes ahead.
    const wchar_t* own = CharCliGetPlayerAltName(MissionCliGetPlayerId());
    if (own && !StrCmp(member->name, own))
        return;
    const wchar_t* memberName = member->displayName[0] ? member->displayName : member->name;
    // w[2] is the earlier value of valueF, and a notice is given when it changes between zero and
    // nonzero. Old 0 and new 5 gives the first kind, old 5 and new 0 the second, and 5 to 7 gives
    // none.
    if (w[2] == 0 && member->valueF)
        PersonNoteGuildMemberType1(memberName, member->name);
    else if (w[2] != 0 && !member->valueF)
        PersonNoteGuildMember(memberName, member->name);
}

void GmMsgOnPlayerJoined(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uintptr_t* w = (const uintptr_t*)p;
    const PartyMember* member = w ? (const PartyMember*)w[1] : nullptr;
    if (!member)
        return;
    // A player without an agent is not remembered, and neither is the controlled agent itself, so
    // the player does not land in their own friend list.
    const uint32_t agent = CharCliGetPlayerAgentId(member->playerId);
    if (!agent || agent == CharCliGetControlledAgent())
        return;
    GmMsgRememberPlayerName(member->playerId, GM_MSG_NAME_KIND_PARTY);
}

// ---- camera and screen ----

void GmMsgOnBuffAdded(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uintptr_t* w = (const uintptr_t*)p;
    const BuffTarget* buff = w ? (const BuffTarget*)w[1] : nullptr;
    // The camera follows buffs of the controlled agent only, so those of other agents stop here.
    // The agent id sits in a pointer-sized word and is cut to 32 bits for the comparison.
    if (!buff || (uint32_t)w[0] != CharCliGetControlledAgent())
        return;
    GmCamAddBuff(GmCamBuff{buff->skill, buff->value, buff->buffId});
}
void GmMsgOnBuffRemoved(unsigned, unsigned, uintptr_t p, uintptr_t) {
    // The message carries the buff id alone. There is no agent to test, so the id goes to the
    // camera whether or not GmMsgOnBuffAdded passed that buff on.
    GmCamRemoveBuff((uint32_t)p);
}
void GmMsgOnMarker(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const AvMarkerMessage* marker = (const AvMarkerMessage*)p)
        GmCamSetMarker(marker->markerId);
}
void GmMsgOnJitter(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const CharUiFloatPair* pair = (const CharUiFloatPair*)p)
        GmCamSetJitter(pair->first, pair->second);
}
void GmMsgOnShake(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const float* v = (const float*)p)
        GmCamShake(v[0], v[1], v[2]);
}
void GmMsgOnShakeFromAgent(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const CharUiFloatTriple* rec = (const CharUiFloatTriple*)p;
    const unsigned from = GmCamGetAgent();
    if (!rec || !AgentViewIsAgentValid(from) || !AgentViewIsAgentValid(rec->agent))
        return;
    MathVec3 a, b;
    AgentViewGetPosition(&a, from);
    AgentViewGetPosition(&b, rec->agent);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // The shake weakens with distance by 0.0032 a unit. A strength of 8 at distance 1000 leaves 8
    // - 3.2 = 4.8, and at 2500 nothing is left. A result of zero or less is dropped, so a distant
    // event does not overwrite a shake that is still running. The distance is measured from the
    // agent the camera follows, in three dimensions.
    const float strength = rec->first - 0.0032f * sqrtf(dx * dx + dy * dy + dz * dz);
    if (strength > 0.0f)
        GmCamSetJitter(strength, rec->second);
}
void GmMsgOnShakeFromPoint(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const CharUiFloatPoint* rec = (const CharUiFloatPoint*)p;
    const unsigned from = GmCamGetAgent();
    if (!rec || !AgentViewIsAgentValid(from))
        return;
    // Works like the shake from an agent, but the record gives a point with x and y alone, so
    // height does not count. A strength of 5 at distance 500 leaves 5 - 1.6 = 3.4. Both agents
    // need a view in the other handler; here the camera's agent is the one to check.
    const AgentPoint a = AgentGetPosition(from);
    const float dx = a.x - rec->x, dy = a.y - rec->y;
    const float strength = rec->first - 0.0032f * sqrtf(dx * dx + dy * dy);
    if (strength > 0.0f)
        GmCamSetJitter(strength, rec->second);
}

void GmMsgOnScreenEffect(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const CharUiScaledValue* rec = (const CharUiScaledValue*)p;
    if (!rec || !PostProcIsEnabled())
        return;
    // Scale 0 ends the effect. It is tested before the kind, so the effect can be ended with any
    // kind in the record, even one that the table does not have.
    if (rec->scale == 0.0f) {
        PostProcFadeOut(1.0f);
        return;
    }
    // The kind comes from the server (or a game master's key): one past
    // the table is refused.
    const GmViewScreenEffectRow* row = GmViewScreenEffectGet(rec->value);
    if (!row) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: screen effect kind %u out of range, ignored", rec->value);
        return;
    }
    // Kind 0 follows the scale directly, the others its square, which keeps them weak at low
    // scales: 0.5 stays 0.5 for kind 0 but becomes 0.25 for kind 1.
    const float s = rec->value == 0 ? rec->scale : rec->scale * rec->scale;
    // The second value of the pair rests at 1 and not at 0, so its distance from 1 is what gets
    // scaled. A row value of 1.04 with s = 0.25 gives 0.04 * 0.25 + 1 = 1.01. Multiplying it
    // directly would give 0.26, far from its resting value. The colour and the last two wave
    // values are passed on unscaled.
    PostProcSetPairTarget(row->pair0 * s, (row->pair1 - 1.0f) * s + 1.0f);
    PostProcSetTintTarget(row->tint * s, row->colour, 1.0f);
    PostProcSetWaveTarget(row->wave0 * s, row->wave1, row->wave2);
    PostProcFadeIn(1.0f);
}

void GmMsgOnDeathStart(unsigned, unsigned, uintptr_t, uintptr_t) {
    // The camera changes for an observer as well; the dark tint and the sound are kept for a
    // player who takes part. GmMsgOnDeathEnd splits at the same point, so whatever is started past
    // the observer test has to be undone past it too.
    GmCamSetMode(GM_CAM_MODE_DEATH, 1);
    if (GmMsgObserving())
        return;
    PostProcFadeIn(4.0f);
    PostProcSetTintTarget(0.0f, 0xFF000000u, 0.4f);
    GmMsgPlaySound(GM_MSG_SOUND_DEATH_IN, GM_MSG_SOUND_FLAGS);
}
void GmMsgOnDeathEnd(unsigned, unsigned, uintptr_t, uintptr_t) {
    GmCamSetMode(GM_CAM_MODE_DEATH, 0);
    // Stops the auto run for observers too, as it stands before the observer test. A run begun
    // before the death therefore does not go on by itself afterwards.
    GmWalkStopAutoRun();
    if (GmMsgObserving())
        return;
    PostProcFadeOut(1.0f);
    GmMsgPlaySound(GM_MSG_SOUND_DEATH_OUT, GM_MSG_SOUND_FLAGS);
}

void GmMsgOnTargetChanged(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    const uint32_t agent = w[0];
    // The button is looked up first because it need not exist. It is hidden when there is no
    // target, when the target is not a player, is the player's own character or is a foe, or while
    // the open trade window answers that it is busy. A trade window that does not reply leaves
    // busy false.
    if (FrameGetChild(view, GM_VIEW_CODE_BTN_TRADE)) {
        bool busy = false;
        if (unsigned trade = DialogGetFrame(view, DLG_TRADE))
            busy = FrameSendMessage(trade, GM_MSG_TRADE_BUSY, 0, 0) != 0;
        const uint32_t player = agent ? AgentViewGetPlayerId(agent) : 0;
        const bool hide = !agent || !player || player == MissionCliGetPlayerId() ||
                          AgentViewGetAllegiance(agent) == GM_MSG_ALLEGIANCE_FOE || busy;
        ControlSetShown(view, GM_VIEW_CODE_BTN_TRADE, !hide, SHOW_TYPE_OWN);
    }
    // A new shown target is also the hovered one until the pointer moves.
    if (w[1]) {
        GmViewChangeFlags(0, GM_VIEW_FLAG_POINTER_MOVED);
        // Agent 0 is let through on purpose: it clears the hovered agent. Only a nonzero agent
        // without a view is refused and logged.
        if (!agent || AgentViewIsAgentValid(agent))
            AgentViewSetCursorAgent(agent);
        else
            LogMsg(LOG_SEVERITY_WARNING, "GmView: target %u has no view, not hovered", agent);
    }
    // This word releases the agent that the camera is looking at; agent 0 stands for none.
    if (w[5])
        GmCamSetLookAgent(0);
    // The examine mode works for game masters only. It describes the view's current target, asked
    // for anew, and not the agent in the record, so it is skipped when the view has no target by
    // then. The description is sent as chat, with the target as its second argument.
    if ((GmViewGetFlags() & GM_VIEW_FLAG_EXAMINE) && agent && MissionCliIsGameMaster())
        if (const unsigned target = AgentViewGetTarget()) {
            wchar_t text[GM_VIEW_EXAMINE_CHARS];
            GmViewFormatExamine(target, text, GM_VIEW_EXAMINE_CHARS);
            CommSendChat(text, target);
        }
}

void GmMsgOnHoverTarget(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t agent = (uint32_t)p;
    // Agent 0 ends the hover state but does not touch the manual target, which stays at the agent
    // set last. With an agent, the flag is set before the target call, so code that runs inside
    // that call sees the hover state already.
    if (agent) {
        GmViewChangeFlags(GM_MSG_FLAG_HOVER_TARGET, 0);
        AgentViewSetManualTarget(agent);
    } else {
        GmViewChangeFlags(0, GM_MSG_FLAG_HOVER_TARGET);
    }
}

// ---- cinematics and the mission label ----

void GmMsgOnCinematicStart(unsigned view, unsigned, uintptr_t, uintptr_t) {
    GmViewChangeFlags(0, GM_VIEW_FLAG_OPENING_CINEMATIC);
    FrameInvalidate(view);
    GmCamSetMode(GM_CAM_MODE_CINEMATIC, 1);
    // Both this guard and the one for the selection make a repeated start harmless.
    // GmMsgOnCinematicEnd undoes exactly the steps whose mark is set, so a new step that must be
    // undone needs a mark of its own or has to bear being repeated.
    if (!s_gmMsg.balloonsOff) {
        FrameUnregisterMessage(view, AGENT_TEXT_MSG_BALLOON_CREATE);
        s_gmMsg.balloonsOff = true;
    }
    GmWalkStopAutoRun();
    ControlSetShownRange(view, SHOW_TYPE_CINEMATIC, false);
    if (!s_gmMsg.selectionSuspended) {
        AgentViewSelectionDisable();
        s_gmMsg.selectionSuspended = true;
    }
    GmLabelClearAll();
}

void GmMsgOnCinematicEnd(unsigned view, unsigned, uintptr_t, uintptr_t) {
    GmCamSetMode(GM_CAM_MODE_CINEMATIC, 0);
    if (s_gmMsg.balloonsOff) {
        FrameRegisterMessage(view, AGENT_TEXT_MSG_BALLOON_CREATE);
        s_gmMsg.balloonsOff = false;
    }
    ControlSetShownRange(view, SHOW_TYPE_CINEMATIC, true);
    // The match elements are made once, at the first cinematic end. The flag keeps later
    // cinematics from creating them again.
    if (!(GmViewGetFlags() & GM_VIEW_FLAG_MATCH_CREATED)) {
        GmMatchCreate(view);
        GmViewChangeFlags(GM_VIEW_FLAG_MATCH_CREATED, 0);
    }
    if (s_gmMsg.selectionSuspended) {
        AgentViewSelectionEnable();
        s_gmMsg.selectionSuspended = false;
    }
    // The mission label waits for two things, the end of the cinematic and the end of the wait,
    // and the one that comes last shows it. If the wait is still on, this clears its own flag and
    // shows nothing; GmMsgOnLabelWaitOver then finds that flag gone and shows the label.
    if (GmViewGetFlags() & GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC) {
        GmViewChangeFlags(0, GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC);
        if (!(GmViewGetFlags() & GM_VIEW_FLAG_LABEL_WAITS))
            GmLabelShowMissionState(view);
    }
}

void GmMsgOnLabelWaitOver(unsigned view, unsigned, uintptr_t, uintptr_t) {
    // Two message numbers lead here, and the first to arrive clears the flag, so the second does
    // nothing and the label is not shown twice. While the cinematic flag is still set the label is
    // left to GmMsgOnCinematicEnd, which will find the wait already over.
    if (!(GmViewGetFlags() & GM_VIEW_FLAG_LABEL_WAITS))
        return;
    GmViewChangeFlags(0, GM_VIEW_FLAG_LABEL_WAITS);
    if (!(GmViewGetFlags() & GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC))
        GmLabelShowMissionState(view);
}

void GmMsgOnLabel(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiViewMessage* rec = (const CharUiViewMessage*)p;
    if (!rec)
        return;
    const GmLabelParams params = {rec->shortText, rec->text, rec->kind, rec->duration, rec->value};
    GmLabelCreate(view, 0, &params);
}

// ---- heads-up queues, credits, book, notices ----

void GmMsgOnCredits(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    // One roll at a time: a second message while one rolls is ignored.
    if (FrameGetChild(view, GM_VIEW_CODE_CREDITS))
        return;
    const uint32_t* w = GmMsgWords(p);
    // The roll is created without a parameter and gets its content through the fill message
    // afterwards. A message without a record fills it with 0. The layer of -4 is set before the
    // fill.
    const unsigned roll =
        FrameCreate(view, GM_MSG_CREDITS_STYLE, GM_VIEW_CODE_CREDITS, GmCreditsRollProc, nullptr, L"Credits");
    if (!roll)
        return;
    FrameSetLayer(roll, -4);
    FrameSendMessage(roll, GM_CREDITS_MSG_FILL, w ? w[0] : 0, 0);
}

// The text comes from the server: an empty one is logged, not queued.
void GmMsgOnNotify(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const wchar_t* text = (const wchar_t*)p;
    const unsigned queue = FrameGetChild(view, GM_VIEW_CODE_NOTIFY_TEXT);
    if (!queue)
        return;
    if (!text || !text[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: a notify text without text, ignored");
        return;
    }
    // The queue item gets the text pointer itself; no copy is made in this handler.
    UiFrameQueueEnqueue(queue, 0, 0, GmNotifyTextProc, (void*)text);
}

void GmMsgOnUnlockNotice(unsigned view, unsigned msg, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    // 0x100000C0 with a zero second word is dropped before the queue is touched, so it does not
    // create an empty one. The other unlock messages have no such test.
    if (!w || (msg == 0x100000C0 && !w[1]))
        return;
    unsigned queue = FrameGetChild(view, GM_VIEW_CODE_UNLOCK_BLURB);
    // The queue is made at the first unlock and found again by its child code afterwards, so
    // several unlocks line up in one place instead of covering each other.
    if (!queue) {
        UiFrameQueueParam param = {1};
        queue = FrameCreate(view, GM_MSG_UNLOCK_STYLE, GM_VIEW_CODE_UNLOCK_BLURB, UiFrameQueueProc, &param,
                            L"UnlockBlurb");
        if (!queue)
            return;
        FrameApplyForm(view, L"GmView-Popup");
    }
    // The message number alone tells the type. Of the four numbers that the table routes here,
    // 0x100000C1 is the one left over, and it falls to the skill type. A new number added to those
    // rows would also be taken for a skill unless it is given a branch here.
    const uint32_t type = msg == 0x100000BC   ? GM_UNLOCK_TYPE_HERO
                          : msg == 0x100000BE ? GM_UNLOCK_TYPE_ITEM
                          : msg == 0x100000C0 ? GM_UNLOCK_TYPE_MISSION
                                              : GM_UNLOCK_TYPE_SKILL;
    GmUnlock unlock = {type, w};
    UiFrameQueueEnqueue(queue, 0, 0, GmUnlockBlurbProc, &unlock);
}

void GmMsgOnDistrict(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (unsigned picker = FrameGetChild(view, GM_VIEW_CODE_DISTRICT)) {
        // The message brings the last field alone; mission, territory and region are read from the
        // client's present state to make up the full record.
        const UiDistrict d = {MissionCliGetMissionId(), GcGetTerritory(), MissionCliGetDistrictRegion(),
                              (uint32_t)p};
        FrameSendMessage(picker, UI_DISTRICT_MSG_SET, (uintptr_t)&d, 0);
    }
}

void GmMsgOnHint(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharUiHint* hint = (const CharUiHint*)p;
    const unsigned queue = FrameGetChild(view, GM_VIEW_CODE_HINT);
    // A hint that arrives while the layout hides the hint element is dropped, not saved up, so it
    // does not appear when the element is shown again later.
    if (!hint || !queue || GmMsgLayoutHidden(view, GM_VIEW_CODE_HINT))
        return;
    // Asks the queue whether it already holds this hint id. It starts at 0, so a queue that does
    // not answer counts as not having it. The same hint sent twice is thus queued once, and the id
    // is also what GmMsgOnHintRemove uses to take it out.
    unsigned item = 0;
    FrameSendMessage(queue, GM_MSG_QUEUE_TAKES, hint->hintId, (uintptr_t)&item);
    if (!item)
        UiFrameQueueEnqueue(queue, 0, hint->hintId, GmHintProc, (void*)hint);
}

void GmMsgOnHintRemove(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    const unsigned queue = FrameGetChild(view, GM_VIEW_CODE_HINT);
    if (w && queue && !GmMsgLayoutHidden(view, GM_VIEW_CODE_HINT))
        FrameSendMessage(queue, GM_MSG_QUEUE_REMOVE, w[0], 0);
}

void GmMsgOnBook(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    DialogCloseNpcInteract(view);
    unsigned book = FrameGetChild(view, GM_VIEW_CODE_BOOK);
    // The frame is built once and reused: later messages go straight to the open book with the new
    // p. NPC windows are closed first in both cases.
    if (!book) {
        book = FrameCreate(view, GM_MSG_BOOK_STYLE, GM_VIEW_CODE_BOOK, BookMainProc, nullptr, L"Book");
        if (!book)
            return;
        FrameApplyForm(view, L"GmView");
    }
    FrameSendMessage(book, BOOK_MSG_OPEN, p, 0);
}

// The first completion message creates the dialog and hands it the
// message; afterwards the dialog hears the messages itself.
void GmMsgOnCompletion(unsigned view, unsigned msg, uintptr_t p, uintptr_t) {
    if (FrameGetChild(view, GM_VIEW_CODE_COMPLETION))
        return;
    const unsigned dialog = FrameCreate(view, QUEST_COMPLETE_STYLE, GM_VIEW_CODE_COMPLETION, GmQuestCompleteProc,
                                        nullptr, L"QuestComplete");
    if (!dialog)
        return;
    FrameSetLayer(dialog, QUEST_COMPLETE_LAYER);
    FrameSendMessage(dialog, msg, p, 0);
}

void GmMsgOnScoreSummary(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (unsigned summary = FrameGetChild(view, GM_VIEW_CODE_SCORE_SUMMARY)) {
        // The texts reach the summary in two ways: an existing one gets them by message, a new one
        // as its create parameter. The procedure has to accept the same record from both.
        FrameSendMessage(summary, SCORE_SUMMARY_MSG_TEXTS, p, 0);
        return;
    }
    if (unsigned summary = FrameCreate(view, GM_MSG_SCORE_STYLE, GM_VIEW_CODE_SCORE_SUMMARY, ScoreSummaryProc,
                                       (void*)p, L"ScoreSummary"))
        FrameSetLayer(summary, 3);
}

void GmMsgOnHintBox(unsigned view, unsigned msg, uintptr_t p, uintptr_t) {
    const unsigned kind = msg - GM_VIEW_UI_HINT_BOX_FIRST;
    GmPromotionParam param = {kind, reinterpret_cast<const uint32_t*>(p)};
    // Asked before the old box is touched, so a box that may not be shown leaves the present one
    // standing. The kind is the distance from the first hint box message, and the three message
    // numbers in the table make it 0 to 2.
    if (!GmPromotionCanShow(&param))
        return;
    const unsigned old = FrameGetChild(view, GM_VIEW_CODE_HINT_BOX);
    if (old)
        FrameDestroy(old);
    // Kind 0 is a centred modal box (the frame system centres a modal pop-up,
    // which is where it is placed anyway); the others stand in the lower left
    // corner, which only a box that is not modal keeps.
    const unsigned box = FrameCreate(view, kind == 0 ? GM_MSG_HINT_BOX_STYLE_0 : GM_MSG_HINT_BOX_STYLE,
                                     GM_VIEW_CODE_HINT_BOX, GmPromotionProc, &param, L"HintBox");
    if (!box)
        return;
    FrameSetMouseFlags(box, GM_MSG_HINT_BOX_MOUSE, 0);
    FramePushClass(box, UiCtlHintProc, kind > 0 ? 5 : 4);
    // Only the first box fades in. One that replaces another appears at once, so the spot does not
    // go blank and fade up again with each message.
    if (!old)
        FrameFadeOpacity(box, 0.0f, 1.0f, 0.5f, 4);
    FrameSizeF size = {0, 0};
    FrameGetViewport(view, nullptr, &size, nullptr, nullptr);
    FramePointF at;
    // Positions are worked out from the viewport. At 1280 by 1000, a kind above 0 stands at x 25
    // and y 1000 - 128 - 70 = 802, and kind 0 at x (1280 - 350) / 2 = 465 and y (1000 - 128) / 2 =
    // 436. The figures 350 and 128 are fixed, so a box of another size is off by the difference.
    if (kind > 0)
        at = {25.0f, size.h - 128.0f - 70.0f};
    else
        at = {(size.w - 350.0f) / 2.0f, (size.h - 128.0f) / 2.0f};
    FrameSetPosition(box, &at);
}

void GmMsgOnErrorTextFrame(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uintptr_t* w = (const uintptr_t*)p;
    // A box is shown only while the party flag is set and only for a second word of 8; other
    // values are passed over in silence. The record holds a text pointer, hence the pointer-sized
    // words.
    if (!w || !PartyCliGetFlagBit7() || (uint32_t)w[1] != 8)
        return;
    // The text may be the server's own (party message 490): one that is not
    // a coded string shows no box.
    const wchar_t* text = (const wchar_t*)w[2];
    if (!text || !text[0] || !TextValidateCoded(text)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: entry result %u without a coded text, no box shown", (unsigned)w[0]);
        return;
    }
    // The result code 80 is the only one that changes how the box is made; other codes differ just
    // in their text.
    UiErrorCreateTextFrame(view, 6, text, (uint32_t)w[0] == 80, false);
}

// ---- items ----

void GmMsgOnBagPlaced(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // VnBagPrefFlag answers 93 when the placed bag has no preference flag. That value must not
    // reach PrefSetFlag, which would take it for a flag number.
    const unsigned flag = VnBagPrefFlag(w[1]);
    if (flag != GM_MSG_BAG_PREF_NONE)
        PrefSetFlag(flag, 1);
}
void GmMsgOnItemIcon(unsigned, unsigned msg, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    // The two messages carry the item differently: 0x100000EF points to a record with the item in
    // its second word, while the other passes the id itself as p. Reading p as a pointer in the
    // second case would follow an item id as an address.
    const unsigned item = msg == 0x100000EF ? (w ? w[1] : 0) : (uint32_t)p;
    if (!item)
        return;
    // Called for what the lookup does and not for its result, which is not used here.
    UiIconFind(item);
}
void GmMsgOnIconFlush(unsigned, unsigned, uintptr_t p, uintptr_t) {
    UiIconFlushItem((unsigned)p);
}
void GmMsgOnItemMsg128(unsigned, unsigned, uintptr_t, uintptr_t) {
    ItemCliSendMsg128();
}
void GmMsgOnItemUseMode(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const uint32_t* w = GmMsgWords(p)) {
        // Kept for the use question that follows in a message of its own (0x100000FB). Nothing is
        // decided here; GmMsgOnItemUseQuestion checks the kit before it relies on it.
        s_gmMsg.itemUseItem = w[0];
        s_gmMsg.itemUseMode = w[1];
    }
}
// Whether and how an item is used (0x100000FB {item, ...}), by its data
// flags and the use mode the server gave with 0x10000100.
void GmMsgOnItemUseQuestion(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w || !ItemCliValidate(w[0])) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: item use question for item %u that is not known, ignored", w ? w[0] : 0);
        return;
    }
    const uint32_t item = w[0];
    const uint32_t flags = ItemCliGetData(item).flags;
    // Two separate tests. An item is direct when it has a formula (anything but 1498) and neither
    // bit of 0x1100; it is notDirect when any bit of 0x4110000 is set. An item can be both at
    // once. With neither, it cannot be used: the player is told so and the server gets command
    // 127, the same reply that a declined question sends.
    const bool direct = ItemCliGetItemFormula(item) != GM_MSG_NO_FORMULA && !(flags & 0x1100);
    const bool notDirect = (flags & 0x4110000) != 0;
    if (!direct && !notDirect) {
        CommCliPostCodedText(GM_MSG_COMM_PARTY, TextEncodeId(GM_MSG_TEXT_ITEM_NOT_USABLE));
        ItemCliSendCmd127();
        return;
    }
    const uint32_t modeItem = s_gmMsg.itemUseMode;
    // The kit is checked again because it may be gone since 0x10000100 stored it. An absent or
    // unknown kit gives mode 0, which leads past the direct branch to the tests on the item
    // itself.
    const unsigned mode = modeItem && ItemCliValidate(modeItem) ? ItemCliGetItemMod606(modeItem) : 0;
    if (mode == GM_MSG_ITEM_USE_MODE_DIRECT) {
        // In mode 3 the kit acts without offering choices. An item without the bits of 0x420000 is
        // confirmed at once; one with either bit asks first, and a yes in GmViewMsgOnNotify sends
        // the same command 129.
        if (!(flags & 0x420000))
            ItemCliSendCmd129();
        else
            GmViewAskAboutItem(view, GM_VIEW_CODE_ITEM_USE_QUESTION1, GM_MSG_ITEM_USE_QUESTION_STYLE, item,
                               GM_MSG_TEXT_ITEM_USE_ASK);
        return;
    }
    // Outside mode 3, a direct item with none of these bits goes straight to the confirmation at
    // the end. Bit 0x800000 asks the second question, whose yes sends message 128. The rest get
    // the salvage window: flags 0x20000 on a direct item, for example, open it here, although in
    // mode 3 they would only raise the first question.
    if (!direct || (flags & (0x4110000 | 0x800000 | 0x420000))) {
        if (flags & 0x800000) {
            GmViewAskAboutItem(view, GM_VIEW_CODE_ITEM_USE_QUESTION2, GM_MSG_ITEM_USE_QUESTION_STYLE, item,
                               GM_MSG_TEXT_ITEM_USE_ASK_BOUND);
        } else {
            // The salvage offer: the question's item and its three options,
            // the item the kit was used on and the kit (0x10000100).
            s_gmMsg.salvage = GmSalvageCreate{w[0], {w[2], w[3], w[4]}, s_gmMsg.itemUseItem, s_gmMsg.itemUseMode};
            DialogShow(view, DLG_SALVAGE, true, &s_gmMsg.salvage);
        }
        return;
    }
    ItemCliSendCmd129();
}
void GmMsgOnItemUsed(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const unsigned item = (unsigned)p;
    // The preference is set until the first used item has been dealt with, so the inventory is
    // opened for the player just once.
    if (!PrefGetFlag(GM_MSG_PREF_ITEM_USED) || !item || !ItemCliValidate(item))
        return;
    const ConstMission* mission = GmMsgMission();
    const uint8_t type = ItemCliGetData(item).type;
    if (mission && mission->world == 1) {
        // Types 6 and 20 return before the preference is cleared at the end, so the next item gets
        // its chance. In a mission of another world no window opens, but the preference is cleared
        // all the same.
        if (type == 6 || type == 20)
            return;
        if (unsigned inventory = DialogShow(view, DLG_INVENTORY, true, nullptr))
            FrameSendMessage(inventory, GM_MSG_INVENTORY_USED, 0, 0);
    }
    PrefSetFlag(GM_MSG_PREF_ITEM_USED, 0);
}
void GmMsgOnSkillTome(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    // The open window goes before the record is checked, so a message that is refused still closes
    // the previous tome.
    if (unsigned old = DialogGetFrame(view, DLG_SKILL_TOME))
        FrameDestroy(old);
    if (!w || !w[0] || w[1] >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: tome item %u of profession %u opens no skill tome", w ? w[0] : 0,
               w ? w[1] : 0);
        return;
    }
    if (!ItemCliValidate(w[0]))
        return;
    // Static, because the window gets a pointer to these words, which must stay valid after this
    // handler returns. The next message overwrites them, which is why the old window was destroyed
    // above.
    static uint32_t s_gmMsgTome[3];
    s_gmMsgTome[0] = w[0], s_gmMsgTome[1] = w[1], s_gmMsgTome[2] = w[2];
    if (unsigned tome = DialogShow(view, DLG_SKILL_TOME, true, s_gmMsgTome))
        if (const wchar_t* name = ItemCliGetItemDetail(w[0], 0, 0))
            FrameSetTitle(tome, TextEncodeIdArgs(GM_MSG_TEXT_PASS, TEXT_PARAM_STR1, name, 0));
}
void GmMsgOnUpgradeAnswer(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const uint32_t* w = GmMsgWords(p)) {
        // Stored even when no upgrade is under way, so the window opened by 0x10000107 can see the
        // latest answer. Slot 3, filled by GmMsgOnUpgradeStart, is what tells that an upgrade was
        // started.
        s_gmMsg.upgrade[2] = w[1];
        // An answer with no upgrade under way (the server never started
        // one) has no upgrade item to send.
        if (!s_gmMsg.upgrade[3]) {
            LogMsg(LOG_SEVERITY_WARNING, "GmView: an upgrade answer without an upgrade under way, ignored");
            return;
        }
        ItemCliSendUpgrade(s_gmMsg.upgrade[1], s_gmMsg.upgrade[3]);
    }
}
void GmMsgOnUpgradeOpen(unsigned view, unsigned, uintptr_t, uintptr_t) {
    // The window receives the address of the shared array, not a snapshot, so later upgrade
    // messages change what it points to.
    DialogShow(view, DLG_INV_UPGRADE, true, s_gmMsg.upgrade);
}
void GmMsgOnUpgradeStart(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // The first step of an upgrade: it fills the slots that GmMsgOnUpgradeAnswer needs, then sends
    // the item in w[2] on to its own inventory. The slots are filled before anything is sent, so
    // an answer finds them ready.
    s_gmMsg.upgrade[0] = w[2];
    s_gmMsg.upgrade[1] = w[1];
    s_gmMsg.upgrade[3] = w[3];
    ItemCliSendToInventory(ItemCliGetItemInventoryId(w[2]), w[2]);
}
void GmMsgOnItemUseOnAgent(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w || !w[0] || !w[1]) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: item use on an agent without item or agent, ignored");
        return;
    }
    GmItemUseOnAgent(w[0], w[1]);
}

// ---- trade ----

void GmMsgOnTradeRequest(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // The request comes from the server: a second one while the trade
    // window is open changes nothing.
    if (DialogGetFrame(view, DLG_TRADE)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: trade request for player %u while trading, ignored", w[1]);
        return;
    }
    if (CharCliGetPlayerAgentId(w[1]))
        GmMsgRememberPlayerName(w[1], GM_MSG_NAME_KIND_TRADE);
    const wchar_t* form;
    // A first word of 0 means that the trade itself begins: the inventory opens beside it under
    // the same form and the trade button goes away. Any other value is a request still to be
    // answered, which gets a sound and the smaller prompt form without the inventory.
    if (w[0] == 0) {
        form = L"GmView-Trade";
        DialogShow(view, DLG_INVENTORY, true, nullptr, form);
        ControlSetShown(view, GM_VIEW_CODE_BTN_TRADE, false, SHOW_TYPE_OWN);
    } else {
        GmMsgPlayUiSound(GM_MSG_SOUND_TRADE);
        form = L"GmView-Trade-Prompt";
    }
    DialogShow(view, DLG_TRADE, true, (void*)p, form);
}

void GmMsgOnTradeWithAgent(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t agent = (uint32_t)p;
    if (!agent || !AgentViewIsAgentValid(agent)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: trade with agent %u that has no view, ignored", agent);
        return;
    }
    const unsigned trade = DialogGetFrame(view, DLG_TRADE);
    if (!trade) {
        CharCliSendMsg80(agent);
        return;
    }
    // The open trade window is asked for its partner. It answers with a player id, so the agent
    // has to be turned into one for the comparison. The same partner means that the player agrees
    // to the trade already on show, and the window is told so without a record.
    uint32_t partner = 0;
    FrameSendMessage(trade, GM_MSG_TRADE_PARTNER, 0, (uintptr_t)&partner);
    if (partner == AgentViewGetPlayerId(agent)) {
        FrameSendMessage(trade, GM_MSG_WINDOW_OPEN, 0, 0);
        return;
    }
    // Another partner: the open trade ends before the new request.
    FrameClose(trade);
    TradeCliLeave();
    CharCliSendMsg80(agent);
}

// ---- party ----

void GmMsgPartyFrameReopen(unsigned view, unsigned) {
    if (unsigned party = FrameGetChild(view, GM_MSG_PARTY_FRAME))
        FrameDestroy(party);
    GmViewPartyFrameOpen(view);
}

void GmMsgOnPartyChanged(unsigned view, unsigned msg, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    const unsigned party = w ? w[0] : 0;
    const uint32_t own = MissionCliGetPlayerId();
    // Party 0 gives a count of 0 and the loop is skipped. Entries that the lookup does not return
    // are passed over, and the player's own entry is left out, so the friend list receives the
    // companions only.
    for (unsigned n = 0, count = party ? PartyCliGetPartyMemberCount(party) : 0; n < count; ++n)
        if (const PartyMember* member = PartyCliGetPartyMember(party, n))
            if (member->playerId != own)
                GmMsgRememberPlayerName(member->playerId, GM_MSG_NAME_KIND_PARTY);
    // The frame is rebuilt only for a player who is in a party, but the hero commanders are
    // rebuilt in either case, since leaving a party can take heroes away as well.
    if (PartyCliGetOwnPartyId())
        GmMsgPartyFrameReopen(view, msg);
    GmHeroCommanderRebuild();
}

void GmMsgOnPartyObserved(unsigned view, unsigned msg, uintptr_t, uintptr_t) {
    GmMsgPartyFrameReopen(view, msg);
    // The frame is created first and hidden afterwards if preference 36 says so; the code must
    // exist before its shown state can be set.
    ControlSetShown(view, GM_MSG_PARTY_FRAME, PrefGetFlag(GM_MSG_PREF_PARTY_SHOWN) != 0, SHOW_TYPE_OWN);
    DialogShow(view, DLG_MAP_WINDOW, true, nullptr);
}

void GmMsgOnPartySelection(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (w && w[0] == 0 && PartyCliGetFlagBit7())
        DialogShow(view, DLG_PARTY_BATTLE, false, nullptr);
}

void GmMsgOnHeroAdded(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uintptr_t* w = (const uintptr_t*)p;
    const PartyHero* hero = w ? (const PartyHero*)w[1] : nullptr;
    if (!hero) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: hero added without its record, ignored");
        return;
    }
    // The skill list context gets the raw message record for any hero, while a commander is made
    // only for a hero that the player owns. valueC is the number under which the commander is
    // created.
    SkillListContextRefreshPlayerAgent((const void*)p);
    if (hero->ownerPlayerId == MissionCliGetPlayerId())
        GmHeroCommanderCreate(hero->valueC);
}

void GmMsgOnHeroRemoved(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w || w[2] != MissionCliGetPlayerId())
        return;
    // The broadcast has to come before the removal. The handler that closes the window finds it
    // through the commander's slot; once the commander is gone the lookup fails and the window
    // would stay open.
    FrameBroadcastMessage(GM_VIEW_UI_COMMANDER_CLOSED, w[3], 0);
    GmHeroCommanderRemove(w[3]);
}

void GmMsgOnPartyLock(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w || !w[0])
        return;
    // The stored state is changed along with the window, so the search window does not come back
    // from the preference while the party is locked.
    PrefSetWindowVisible(GM_MSG_PREF_PARTY_SEARCH, false);
    if (unsigned search = DialogGetFrame(view, DLG_PARTY_SEARCH))
        FrameDestroy(search);
}

void GmMsgOnPartyState(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    // In an outpost whose mission carries the flag, the party frame is shown for state 0 and
    // hidden for any other state. Elsewhere its visibility is left alone.
    if (MissionCliGetMap() == GM_MSG_MAP_OUTPOST && GmMsgMissionFlag(GM_MSG_MISSION_FLAG_PARTY_HIDE))
        ControlSetShown(view, GM_MSG_PARTY_FRAME, w[0] == 0, SHOW_TYPE_OWN);
    // The battle window opens here only when the other module's frame is absent. While that frame
    // exists, its own notification 6 opens the window instead, in GmViewMsgOnNotify, under the
    // same two party flags.
    if (w[0] == 0 && PartyCliGetFlagBit6() && !FrameGetChild(view, GM_VIEW_CODE_OTHER_MODULE) &&
        PartyCliGetFlagBit7())
        DialogShow(view, DLG_PARTY_BATTLE, true, nullptr);
}

void GmMsgOnPartyBattleShow(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    // A single message for both directions: p nonzero shows the window, 0 hides it. Without the
    // party flag neither happens.
    if (PartyCliGetFlagBit7())
        DialogShow(view, DLG_PARTY_BATTLE, p != 0, nullptr);
}

void GmMsgOnRedirect(unsigned view, unsigned, uintptr_t, uintptr_t) {
    if (unsigned old = FrameGetChild(view, GM_VIEW_CODE_REDIRECT))
        FrameDestroy(old);
    const unsigned popup = FrameCreate(view, 0, GM_VIEW_CODE_REDIRECT, PtRedirectProc, nullptr, L"DlgRedirect");
    if (!popup)
        return;
    FramePushClass(popup, UiCtlTipProc, 0);
    FrameSetLayer(popup, 2);
    FrameApplyForm(view, L"GmView-Popup");
}

// ---- commanders ----

// The commander of a hero whose slot has a window row; logged when none.
const GmHeroCommander* GmMsgCommander(uint32_t hero, bool quiet) {
    // quiet silences just the missing commander, which is an ordinary case for the toggle message.
    // A slot beyond the window rows is logged in any case. The slot is used directly as a row of
    // the window table, so the commander rows must stay the first ones there.
    const GmHeroCommander* commander = GmHeroCommanderFind(hero);
    if (!commander) {
        if (!quiet)
            LogMsg(LOG_SEVERITY_WARNING, "GmView: hero %u has no commander, ignored", hero);
        return nullptr;
    }
    if (commander->slotIndex >= DLG_AGENT_COMMANDERS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: commander slot %u of hero %u out of range, ignored", commander->slotIndex,
               hero);
        return nullptr;
    }
    return commander;
}

void GmMsgCommanderOpen(unsigned view, const GmHeroCommander* commander, uint32_t heroId) {
    // The window follows an agent, not a hero, so a hero that has no agent on the map cannot have
    // one opened. The agent is sent after the show, which also points an already open window at
    // the current agent.
    const HeroData* hero = CharCliFindHeroById(heroId);
    if (!hero || !hero->agent) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: hero %u has no agent, commander not opened", heroId);
        return;
    }
    if (unsigned window = DialogShow(view, commander->slotIndex, true, nullptr))
        FrameSendMessage(window, GM_MSG_WINDOW_OPEN, hero->agent, 0);
}

void GmMsgOnCommanderClosed(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (const GmHeroCommander* commander = GmMsgCommander((uint32_t)p, false))
        if (unsigned window = FrameGetChild(view, commander->slotIndex + GM_VIEW_CODE_FIRST_WINDOW))
            FrameClose(window);
}
void GmMsgOnCommanderOpened(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (const GmHeroCommander* commander = GmMsgCommander((uint32_t)p, false))
        GmMsgCommanderOpen(view, commander, (uint32_t)p);
}
void GmMsgOnCommanderToggled(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const GmHeroCommander* commander = GmMsgCommander((uint32_t)p, true);
    if (!commander)
        return;
    if (unsigned window = FrameGetChild(view, commander->slotIndex + GM_VIEW_CODE_FIRST_WINDOW))
        FrameClose(window);
    else
        GmMsgCommanderOpen(view, commander, (uint32_t)p);
}

// ---- pet commanders ----

// The row of a pet's commander window, DLG_COUNT when it has none.
unsigned GmMsgPetRow(const CharPetInfo* pet) {
    // The player's own pet has a fixed row. Any other pet belongs to one of the player's heroes
    // and takes the row at that hero's commander slot: slot 3 gives DLG_PET_COMMANDER_HERO0 + 3.
    if (pet->owner == CharCliGetControlledAgent())
        return DLG_PET_COMMANDER_PLAYER;
    for (unsigned i = 0; const ActiveHero* hero = CharCliEnumHeroes(i); ++i)
        if (hero->agent == pet->owner) {
            if (const GmHeroCommander* commander = GmMsgCommander(hero->hero, false))
                return DLG_PET_COMMANDER_HERO0 + commander->slotIndex;
            // The owner was found but has no usable commander. The commander lookup has logged
            // that already, so this returns without the message below, which is meant for an owner
            // who is no hero at all.
            return DLG_COUNT;
        }
    LogMsg(LOG_SEVERITY_WARNING, "GmView: owner %u of pet %u is no hero of the player", pet->owner, pet->agent);
    return DLG_COUNT;
}

const CharPetInfo* GmMsgPet(uintptr_t p) {
    const CharPetInfo* pet = (const CharPetInfo*)p;
    // The lookup only proves that the pet is still known; its result is thrown away. The caller's
    // own record is returned, so it stays valid no longer than the message that brought it.
    CharPetInfo found = {};
    if (!pet || !CharCliLookupAgentRecord(pet->agent, &found)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: pet %u unknown, ignored", pet ? pet->agent : 0);
        return nullptr;
    }
    return pet;
}

void GmMsgPetClose(unsigned view, uint32_t petAgent) {
    // Each open pet window is asked which agent it shows, instead of working out the row from the
    // owner. Closing therefore still works when the owner has lost the commander that GmMsgPetRow
    // would need. Agent starts at 0 for each window, so one that does not answer is no match.
    for (unsigned code = GM_MSG_PET_CODE_FIRST; code <= GM_MSG_PET_CODE_LAST; ++code)
        if (unsigned window = FrameGetChild(view, code)) {
            uint32_t agent = 0;
            FrameSendMessage(window, GM_MSG_PET_AGENT, 0, (uintptr_t)&agent);
            if (agent == petAgent) {
                FrameClose(window);
                return;
            }
        }
}

void GmMsgPetOpen(unsigned view, const CharPetInfo* pet) {
    const unsigned row = GmMsgPetRow(pet);
    if (row != DLG_COUNT)
        DialogShow(view, row, true, (void*)pet);
}

void GmMsgOnPetClose(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (const CharPetInfo* pet = GmMsgPet(p))
        GmMsgPetClose(view, pet->agent);
}
void GmMsgOnPetOpen(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (const CharPetInfo* pet = GmMsgPet(p))
        GmMsgPetOpen(view, pet);
}
void GmMsgOnPetToggle(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const CharPetInfo* pet = GmMsgPet(p);
    if (!pet)
        return;
    uint32_t answer = 0;
    // The state is asked by broadcast: a window that shows this pet is expected to write a nonzero
    // answer. Nobody answering leaves 0, which means that no window is open, and the toggle opens
    // one.
    FrameBroadcastMessage(GM_MSG_ASK_PET, p, (uintptr_t)&answer);
    if (!answer)
        GmMsgPetOpen(view, pet);
    else
        GmMsgPetClose(view, pet->agent);
}

// ---- template windows ----

// Template dialog index (server-free, but checked rather than asserted).
unsigned GmMsgTemplateRow(unsigned index) {
    // DLG_COUNT stands for "no such row" and is not a valid row itself, so callers test for it
    // before they use the result.
    if (index >= DLG_TEMPLATE_DIALOGS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: template window %u out of range, ignored", index);
        return DLG_COUNT;
    }
    return DialogFromTemplate(index);
}

void GmMsgOnTemplateClose(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const unsigned row = GmMsgTemplateRow((unsigned)p);
    if (row == DLG_COUNT)
        return;
    if (!DialogGetFrame(view, row)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: template window %u is not open", (unsigned)p);
        return;
    }
    DialogShow(view, row, false, nullptr);
}
void GmMsgOnTemplateAsk(unsigned view, unsigned, uintptr_t p, uintptr_t answer) {
    const unsigned row = GmMsgTemplateRow((unsigned)p);
    // The answer is written even when the index is out of range, as 0, so the sender does not read
    // back whatever its variable held before.
    if (answer)
        *(uint32_t*)answer = row != DLG_COUNT && DialogGetFrame(view, row) ? 1 : 0;
}
void GmMsgTemplateOpen(unsigned view, uint32_t choice, unsigned index0, unsigned index1, uintptr_t p) {
    // Choice 0 takes index0 and choice 1 index1: a load gives template rows 3 and 2, a save 6 and
    // 5. A window that is already open keeps its content; the new record is not passed to it.
    if (choice > 1) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: template choice %u out of range, ignored", choice);
        return;
    }
    const unsigned row = GmMsgTemplateRow(choice == 0 ? index0 : index1);
    if (row != DLG_COUNT && !DialogGetFrame(view, row))
        DialogShow(view, row, true, (void*)p);
}
void GmMsgOnTemplateLoad(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    // Loading is refused in explorable maps. Saving, further down, has no such limit.
    if (w && MissionCliGetMap() != GM_MSG_MAP_EXPLORABLE)
        GmMsgTemplateOpen(view, w[0], 3, 2, p);
}
void GmMsgOnTemplateManage(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (DialogGetFrame(view, DLG_TEMPLATES_MANAGE)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the template manager is open already");
        return;
    }
    DialogShow(view, DLG_TEMPLATES_MANAGE, true, (void*)p);
}
void GmMsgOnTemplateSave(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    if (const uint32_t* w = GmMsgWords(p))
        GmMsgTemplateOpen(view, w[0], 6, 5, p);
}
void GmMsgOnTemplateCode(unsigned view, unsigned, uintptr_t p, uintptr_t) {
    const uint32_t* w = GmMsgWords(p);
    if (!w)
        return;
    if (w[1] > 1) {
        LogMsg(LOG_SEVERITY_WARNING, "GmView: template choice %u out of range, ignored", w[1]);
        return;
    }
    // The choice runs against the index here: choice 0 opens template window 1 and choice 1 window
    // 0. The choice is in the second word of this record, not in the first as for load and save.
    // Unlike GmMsgTemplateOpen, an open window is destroyed and built again with the new record.
    const unsigned row = GmMsgTemplateRow(w[1] == 0 ? 1 : 0);
    if (unsigned old = DialogGetFrame(view, row))
        FrameDestroy(old);
    DialogShow(view, row, true, (void*)p);
}

// ---- preferences and answers ----

void GmMsgToggleFlag(unsigned flag) {
    // Flips the flag and takes no value, so it depends on exactly one call for each change of the
    // preference.
    if (GmViewGetFlags() & flag)
        GmViewChangeFlags(0, flag);
    else
        GmViewChangeFlags(flag, 0);
}

// The preferences broadcast a flag's change as (flag, value), not as a
// record.
void GmMsgOnPrefChanged(unsigned view, unsigned, uintptr_t flag, uintptr_t value) {
    const uint32_t w[2] = {(uint32_t)flag, (uint32_t)value};
    // Serves only by its address, as a pointer that is not null: it turns a selection hook or
    // filter on, and null turns it off. Its content is not read here.
    static char s_gmMsgPrefTag;
    switch (w[0]) {
        case 17: AgentViewSetSelectHook(w[1] ? &s_gmMsgPrefTag : nullptr); break;
        case 21: GmMsgToggleFlag(GM_MSG_FLAG_CLICK_ONLY_SELECTS); break;
        case 22: GmCamSetInvertY(w[1] != 0); break;
        case 23: GmMsgToggleFlag(GM_MSG_FLAG_NO_GROUND_WALK); break;
        case 57: AgentViewSetSelectFilter1(w[1] ? &s_gmMsgPrefTag : nullptr); break;
        case 58: AgentViewSetSelectFilter2(w[1] ? &s_gmMsgPrefTag : nullptr); break;
        case 59: GmViewApplyAgentMasks(); break;
        case 66: GmWalkSetDoubleTap(w[1] != 0); break;
        case 89:
        // The flag must be changed before the masks are applied, because the masks are to reflect
        // the new state. Preference 89 with value 1 sets group A, with 0 it clears it; 90 does the
        // same for group B.
        case 90: {
            const unsigned flag = w[0] == 89 ? GM_VIEW_FLAG_KIND_GROUP_A : GM_VIEW_FLAG_KIND_GROUP_B;
            GmViewChangeFlags(w[1] ? flag : 0, w[1] ? 0 : flag);
            GmViewApplyAgentMasks();
            break;
        }
        default: break;
    }
    (void)view;
}

void GmMsgOnActionsSuppressed(unsigned, unsigned, uintptr_t, uintptr_t answer) {
    // A question and not an event: the sender passes the address for the reply as the second
    // parameter and gets 1 or 0. A message without that address is ignored.
    if (answer)
        *(uint32_t*)answer = (GmViewGetFlags() & GM_VIEW_FLAG_ACTIONS_SUPPRESSED) ? 1 : 0;
}

void GmMsgOnAttribute(unsigned, unsigned, uintptr_t p, uintptr_t) {
    if (const CharUiAttribValue* v = (const CharUiAttribValue*)p)
        SkillListContextUpdateAttribute(v->agent, (uint32_t)v->value);
}
void GmMsgOnAttributeEntry(unsigned, unsigned, uintptr_t p, uintptr_t) {
    const CharUiAttribEntry* e = (const CharUiAttribEntry*)p;
    if (e && e->entry)
        SkillListContextUpdateAttribute(e->agent, *(const uint32_t*)e->entry);
}

// Keeps a message registered and reported as handled without doing anything for it. Without its
// row the dispatcher would return false for that number.
void GmMsgOnNothing(unsigned, unsigned, uintptr_t, uintptr_t) {}

// ---- child notifications ----

void GmMsgTradeButton(unsigned view, bool show) {
    ControlSetShown(view, GM_VIEW_CODE_BTN_TRADE, show, SHOW_TYPE_OWN);
}

bool GmMsgNotifyTrade(unsigned view, unsigned notification) {
    switch (notification) {
        case 3: {
            const unsigned target = AgentViewGetTarget();
            const uint32_t player = target ? AgentViewGetPlayerId(target) : 0;
            // The same conditions as in GmMsgOnTargetChanged, except that the trade window is not
            // asked whether it is busy: this notification comes from that window itself. The
            // target is read anew, as it may have changed during the trade.
            GmMsgTradeButton(view, player && player != MissionCliGetPlayerId() &&
                                       AgentViewGetAllegiance(target) != GM_MSG_ALLEGIANCE_FOE);
            return true;
        }
        case 6: GmViewNoteTrade(); return true;
        case 7:
            DialogShow(view, DLG_INVENTORY, true, nullptr, L"GmView-Trade");
            GmMsgTradeButton(view, false);
            return true;
        // Returning false lets the caller go on with its general rules, above all notification 1,
        // which closes the window.
        default: return false;
    }
}

}  // namespace

bool GmViewMsgOnNotify(unsigned view, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    const unsigned code = n->childId, notification = n->notifyId;
    // The trade window is asked first, ahead of the general close rule. The notifications it does
    // not know, 1 among them, fall through to the tests below.
    if (code == DLG_TRADE + GM_VIEW_CODE_FIRST_WINDOW && GmMsgNotifyTrade(view, notification))
        return true;
    // Notification 1 means close for each window of the table, so no case below needs to handle it
    // for a window code. Taking off the first window's code turns the child code back into its
    // table row.
    if (code >= GM_VIEW_CODE_FIRST_WINDOW && code <= GM_VIEW_CODE_LAST_WINDOW && notification == 1) {
        DialogShow(view, code - GM_VIEW_CODE_FIRST_WINDOW, false, nullptr);
        return true;
    }
    switch (code) {
        case DLG_INVENTORY + GM_VIEW_CODE_FIRST_WINDOW:
            switch (notification) {
                case 7:
                    // The preference is cleared together with the window, so that the aggregate
                    // view counts as closed by the player and is not merely gone for the moment.
                    PrefSetWindowVisible(GM_MSG_PREF_INV_AGGREGATE, false);
                    if (unsigned aggregate = DialogGetFrame(view, DLG_INV_AGGREGATE))
                        FrameDestroy(aggregate);
                    return true;
                case 8:
                    if (n->param2)
                        *(uint32_t*)n->param2 = DialogGetFrame(view, DLG_INV_AGGREGATE) ? 1 : 0;
                    return true;
                case 9: DialogToggle(view, DLG_INV_EQUIP_SET, nullptr); return true;
                case 10:
                    // The creation window opens only in an outpost and only for a character with
                    // the flag. The notification counts as handled in any case, so the refusal
                    // does not pass on to other code.
                    if (MissionCliGetMap() == GM_MSG_MAP_OUTPOST && CharCliIsControlledFlag11())
                        DialogToggle(view, DLG_PVP_ITEM_CREATE, nullptr);
                    return true;
                default: return false;
            }
        case DLG_INV_AGGREGATE + GM_VIEW_CODE_FIRST_WINDOW:
            if (notification == 2 || notification == 3) {
                // The aggregate window does not act by itself: its notifications 2 and 3 are
                // passed on to the inventory as messages 70 and 71, with both parameters. When the
                // inventory is closed they are dropped but still count as handled.
                if (unsigned inventory = DialogGetFrame(view, DLG_INVENTORY))
                    FrameSendMessage(inventory, notification == 2 ? 70 : 71, n->param1, n->param2);
                return true;
            }
            return false;
        case DLG_MAP_WINDOW + GM_VIEW_CODE_FIRST_WINDOW:
            if (notification != 6)
                return false;
            if (unsigned compass = FrameGetChild(view, GM_VIEW_CODE_COMPASS))
                FrameSendMessage(compass, 71, n->param1, 0);
            return true;
        case DLG_SELECT_MISSION + GM_VIEW_CODE_FIRST_WINDOW:
            if (notification == 3 || notification == 6) {
                if (unsigned party = FrameGetChild(view, GM_MSG_PARTY_FRAME)) {
                    if (notification == 3)
                        FrameSendMessage(party, 73, 0, 0);
                    else
                        FrameSendMessage(party, 71, n->param1, n->param2);
                }
                return true;
            }
            return false;
        case GM_VIEW_CODE_OTHER_MODULE:
            if (notification != 6)
                return false;
            // Counterpart of the test in GmMsgOnPartyState, which leaves the battle window to this
            // frame while the frame exists. Both party flags are needed for the window, but the
            // first alone is enough to notify the status element.
            if (PartyCliGetFlagBit6()) {
                if (PartyCliGetFlagBit7())
                    DialogShow(view, DLG_PARTY_BATTLE, true, nullptr);
                if (unsigned status = FrameGetChild(view, GM_VIEW_CODE_MISSION_STATUS))
                    if (unsigned item = CtlGetKeyValue72(status, 0))
                        FrameSendMessage(item, 70, 1, 0);
            }
            return true;
        case GM_VIEW_CODE_LEVEL_PROGRESS:
            if (notification != 6)
                return false;
            DialogShow(view, DLG_DECK_BUILDER, true, nullptr);
            return true;
        case GM_VIEW_CODE_OBSERVE_QUESTION:
            if (notification != 11)
                return false;
            FrameBroadcastMessage(GM_MSG_UI_OBSERVE_ANSWER, 0, 0);
            return true;
        case GM_VIEW_CODE_NOTIFY_TEXT:
            if (notification != 11)
                return false;
            // Notification 11 from the notice element ends the program's event loop, so nothing
            // else may reuse that notification number on this child code.
            EventQuit();
            return true;
        case GM_VIEW_CODE_ITEM_USE_QUESTION1:
        case GM_VIEW_CODE_ITEM_USE_QUESTION2:
            // Completes what GmMsgOnItemUseQuestion began. Notification 11 accepts: the first
            // question sends command 129, as a use without a question does, and the second sends
            // message 128. Notification 9 declines either one with command 127.
            if (notification == 11) {
                if (code == GM_VIEW_CODE_ITEM_USE_QUESTION1)
                    ItemCliSendCmd129();
                else
                    ItemCliSendMsg128();
                return true;
            }
            if (notification == 9) {
                ItemCliSendCmd127();
                return true;
            }
            return false;
        case GM_VIEW_CODE_ITEM_SPLIT_DROP:
            if (notification != GM_ITEM_SPLIT_NOTIFY_ANSWER)
                return false;
            // The server may have taken the stack while the dialog was open.
            if (ItemCliValidate((uint32_t)n->param1))
                CharCliSendMsg51OnGame((uint32_t)n->param1, (uint32_t)n->param2);
            return true;
        case GM_VIEW_CODE_ITEM_SPLIT_MOVE: {
            if (notification != GM_ITEM_SPLIT_NOTIFY_ANSWER)
                return false;
            // The target place is not part of the notification, so the dialog is asked for it
            // while it is still there. The record starts cleared. The stack is checked after that,
            // and a vanished one moves nothing, though the notification still counts as handled.
            GmItemSplitPlace place = {};
            FrameSendMessage(n->frameId, GM_ITEM_SPLIT_MSG_GET_PLACE, (uintptr_t)&place, 0);
            if (ItemCliValidate((uint32_t)n->param1))
                GmItemMove((uint32_t)n->param1, (uint32_t)n->param2, place.bag, place.slot);
            return true;
        }
        case GM_VIEW_CODE_GOLD_SPLIT:
            if (notification != 6)
                return false;
            CharCliSendMsg54((uint32_t)n->param1);
            return true;
        case GM_VIEW_CODE_BTN_TRADE:
            if (notification != 6)
                return false;
            // Goes through a broadcast instead of a direct call, so the button follows the same
            // path as other senders of this message, including the check for a missing target in
            // GmMsgOnTradeWithAgent.
            FrameBroadcastMessage(GM_MSG_UI_TRADE_AGENT, AgentViewGetTarget(), 0);
            return true;
        default:
            return false;
    }
}

namespace {

// ---- the table ----

struct GmMsgRow {
    // Both ends are included. A row with first equal to last covers a single message.
    unsigned first, last;
    GmMsgHandler handler;
    bool registered;            // false: registered by the view's state
};

// The dispatcher takes the first row that contains the message, so ranges must not overlap;
// otherwise the later row would be unreachable. Adding a message needs a row here and nothing
// else. Handlers that serve several numbers, such as the unlock, echo and hint box ones, tell them
// apart by msg, so a wider range must be matched in the handler.
const GmMsgRow s_gmMsgRows[] = {
    {0x1000000C, 0x1000000C, GmMsgOnNpcSpeech, true},
    {0x10000020, 0x10000020, GmMsgOnTargetChanged, true},
    {0x10000024, 0x10000027, GmMsgOnSkillEcho, false},
    {0x10000028, 0x10000028, GmMsgOnAnnouncement, true},
    {0x10000029, 0x10000029, GmMsgOnLabel, true},
    {0x1000002D, 0x1000002D, GmMsgOnAttribute, true},
    {0x10000030, 0x10000030, GmMsgOnAttributeEntry, true},
    {0x10000034, 0x10000034, GmMsgOnScreenEffect, true},
    {0x10000038, 0x10000038, GmMsgOnHeroActivated, true},
    {0x1000003A, 0x1000003A, GmMsgOnHeroMode, true},
    {0x10000040, 0x10000040, GmMsgOnInvAccount, true},
    {0x10000041, 0x10000041, GmMsgOnAutoTourn, true},
    {0x10000042, 0x10000042, GmMsgOnFeatBoard, true},
    {0x10000043, 0x10000043, GmMsgOnHairStyle, true},
    {0x10000044, 0x10000044, GmMsgOnMercenaries, true},
    {0x10000045, 0x10000045, GmMsgOnItemIcons, true},
    {0x1000004F, 0x1000004F, GmMsgOnTargetsListChanged, true},
    {0x10000052, 0x10000052, GmMsgOnSkillCapture, true},
    {0x10000055, 0x10000055, GmMsgOnBuffAdded, true},
    {0x10000057, 0x10000057, GmMsgOnBuffRemoved, true},
    {0x10000066, 0x10000066, GmMsgOnDeckOffer, true},
    {0x1000006D, 0x1000006D, GmMsgOnVote, true},
    {0x1000006F, 0x1000006F, GmMsgOnMarker, true},
    {0x10000070, 0x10000070, GmMsgOnJitter, true},
    {0x10000071, 0x10000071, GmMsgOnShake, true},
    {0x10000072, 0x10000072, GmMsgOnShakeFromAgent, true},
    {0x10000073, 0x10000073, GmMsgOnShakeFromPoint, true},
    {0x10000075, 0x10000075, GmMsgOnCinematicStart, true},
    {0x10000079, 0x10000079, GmMsgOnCinematicEnd, true},
    {0x1000007E, 0x1000007E, GmMsgOnChatOutput, true},
    {0x1000007F, 0x1000007F, GmMsgOnChatLine, true},
    {0x10000081, 0x10000081, GmMsgOnPlayerChatLine, true},
    {0x10000089, 0x10000089, GmMsgOnFriendChanged, true},
    {0x1000008B, 0x1000008B, GmMsgOnDeathStart, true},
    {0x1000008C, 0x1000008C, GmMsgOnDeathEnd, true},
    {0x10000090, 0x10000090, GmMsgOnChatInput, true},
    {0x10000097, 0x10000097, GmMsgOnCredits, true},
    {0x100000A0, 0x100000A0, GmMsgOnNotify, true},
    {0x100000A2, 0x100000A2, GmMsgOnNothing, true},
    {0x100000A3, 0x100000A3, GmMsgOnSkillPlace, true},
    {0x100000A4, 0x100000A4, GmMsgOnNpcInteract, true},
    {0x100000B3, 0x100000B3, GmMsgOnMerchant, true},
    {0x100000BC, 0x100000BC, GmMsgOnUnlockNotice, true},
    {0x100000BE, 0x100000BE, GmMsgOnUnlockNotice, true},
    {0x100000C0, 0x100000C1, GmMsgOnUnlockNotice, true},
    {0x100000C3, 0x100000C3, GmMsgOnDistrict, true},
    {0x100000C9, 0x100000CA, GmMsgOnLabelWaitOver, true},
    {0x100000D3, 0x100000D3, GmMsgOnGuildNotice, true},
    {0x100000D8, 0x100000D8, GmMsgOnGuildMember, true},
    {0x100000DF, 0x100000DF, GmMsgOnHint, true},
    {0x100000E0, 0x100000E0, GmMsgOnHintRemove, true},
    {0x100000E1, 0x100000E1, GmMsgOnBagPlaced, true},
    {0x100000EF, 0x100000EF, GmMsgOnItemIcon, true},
    {0x100000F2, 0x100000F2, GmMsgOnBook, true},
    {0x100000F4, 0x100000F4, GmMsgOnItemUsed, true},
    {0x100000F7, 0x100000F7, GmMsgOnItemIcon, true},
    {0x100000FB, 0x100000FB, GmMsgOnItemUseQuestion, true},
    {0x100000FC, 0x100000FC, GmMsgOnSalvageGone, true},
    {0x100000FE, 0x100000FF, GmMsgOnItemMsg128, true},
    {0x10000100, 0x10000100, GmMsgOnItemUseMode, true},
    {0x10000101, 0x10000101, GmMsgOnSkillTome, true},
    {0x10000104, 0x10000105, GmMsgOnIconFlush, true},
    {0x10000106, 0x10000106, GmMsgOnUpgradeAnswer, true},
    {0x10000107, 0x10000107, GmMsgOnUpgradeOpen, true},
    {0x10000108, 0x10000108, GmMsgOnUpgradeGone, true},
    {0x10000112, 0x10000112, GmMsgOnPartyChanged, false},
    {0x10000116, 0x10000116, GmMsgOnPartySelection, true},
    {0x10000117, 0x10000117, GmMsgOnPartyResult, true},
    {0x1000011C, 0x1000011C, GmMsgOnHeroAdded, true},
    {0x1000011D, 0x1000011D, GmMsgOnHeroRemoved, true},
    {0x10000121, 0x10000121, GmMsgOnPlayerJoined, true},
    {0x10000128, 0x10000128, GmMsgOnPartyLock, true},
    {0x10000129, 0x10000129, GmMsgOnPartyObserved, false},
    {0x1000012D, 0x1000012D, GmMsgOnRedirect, true},
    {0x1000012E, 0x1000012E, GmMsgOnPartyState, true},
    {0x10000135, 0x10000135, GmMsgOnSearchAsked, true},
    {0x10000138, 0x10000138, GmMsgOnErrorTextFrame, true},
    {0x1000013F, 0x1000013F, GmMsgOnPrefChanged, true},
    {0x10000144, 0x10000146, GmMsgOnHintBox, true},
    {0x10000149, 0x10000149, GmMsgOnQuestAdded, true},
    {0x10000150, 0x10000154, GmMsgOnCompletion, true},
    {0x10000158, 0x10000158, GmMsgOnScoreSummary, true},
    {0x10000160, 0x10000160, GmMsgOnTradeRequest, true},
    {0x10000185, 0x10000185, GmMsgOnHoverTarget, true},
    {0x10000187, 0x10000187, GmMsgOnAutoTournMessage, true},
    {0x1000018D, 0x1000018D, GmMsgOnDeckToggle, true},
    {0x10000190, 0x10000190, GmMsgOnDye, true},
    {0x10000196, 0x10000196, GmMsgOnHelpGuide, true},
    {0x10000197, 0x10000197, GmMsgOnCommanderClosed, true},
    {0x10000198, 0x10000198, GmMsgOnCommanderOpened, true},
    {0x10000199, 0x10000199, GmMsgOnCommanderToggled, true},
    {0x1000019B, 0x1000019B, GmMsgOnActionsSuppressed, true},
    {0x1000019D, 0x1000019D, GmMsgOnItemUseOnAgent, true},
    {0x100001A0, 0x100001A0, GmMsgOnTradeWithAgent, true},
    {0x100001A1, 0x100001A1, GmMsgOnUpgradeStart, true},
    {0x100001A3, 0x100001A3, GmMsgOnPartyBattleShow, true},
    {0x100001A8, 0x100001A8, GmMsgOnPartySearchToggle, true},
    {0x100001AA, 0x100001AA, GmMsgOnPetClose, true},
    {0x100001AD, 0x100001AD, GmMsgOnPetOpen, true},
    {0x100001AF, 0x100001AF, GmMsgOnPetToggle, true},
    {0x100001B4, 0x100001B4, GmMsgOnTemplateClose, true},
    {0x100001B5, 0x100001B5, GmMsgOnTemplateAsk, true},
    {0x100001B6, 0x100001B6, GmMsgOnTemplateLoad, true},
    {0x100001B7, 0x100001B7, GmMsgOnTemplateManage, true},
    {0x100001B8, 0x100001B8, GmMsgOnTemplateSave, true},
    {0x100001B9, 0x100001B9, GmMsgOnTemplateCode, true},
};

}  // namespace

const GmViewScreenEffectRow* GmViewScreenEffectGet(unsigned kind) {
    // Kinds are counted from 0, and a kind equal to GM_VIEW_SCREEN_EFFECTS is already out of
    // range. Callers must expect null. The row belongs to the static table and is not to be freed.
    return kind < GM_VIEW_SCREEN_EFFECTS ? &s_gmMsgScreenEffects[kind] : nullptr;
}

void GmViewMsgRegister(unsigned view) {
    // Starts a view with nothing left over from the one before: no remembered NPC, kit or upgrade,
    // and both cinematic marks off. It must run before messages arrive, since later it would wipe
    // records that open windows still point to.
    s_gmMsg = GmMsgState();
    for (const GmMsgRow& row : s_gmMsgRows)
        if (row.registered)
            for (unsigned msg = row.first; msg <= row.last; ++msg)
                FrameRegisterMessage(view, msg);
    // Exactly one of the two party messages is registered, decided once at this moment. Both have
    // rows in the table, so the dispatcher could handle either; registration alone keeps the other
    // one from arriving.
    FrameRegisterMessage(view, GmMsgObserving() ? GM_VIEW_UI_PARTY_OBSERVED : GM_VIEW_UI_PARTY_CHANGED);
}

bool GmViewMsgOnUiMessage(unsigned view, unsigned msg, uintptr_t param1, uintptr_t param2) {
    // The registered mark is not looked at here, so a message registered later by the view's state
    // finds its handler without any change to the table. False means that no row covers the number
    // and the caller may deal with it. True says only that a handler ran, even if it refused the
    // record.
    for (const GmMsgRow& row : s_gmMsgRows)
        if (msg >= row.first && msg <= row.last) {
            row.handler(view, msg, param1, param2);
            return true;
        }
    return false;
}

unsigned GmViewMsgGetNpcAgent() {
    return s_gmMsg.npcAgent;
}
