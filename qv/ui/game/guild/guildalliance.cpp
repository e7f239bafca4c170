// Guild alliance page.
//
// The list groups the alliance's guilds by standing (leader, members,
// invited), each category ordered by guild name; the leader of the leading
// guild also sees the invited category, with the alliance invitation
// editor, while it is empty.  The buttons follow the selected guild, the
// player's rank and the guild hall the player is in; one transaction at a
// time: while one is pending the buttons that act on the selection stay
// disabled.  A guild the guild client holds no name for shows its title
// without name and tag.
#include "qv/ui/game/guild/guildalliance.h"

#include <wchar.h>

#include <algorithm>

#include "base/os/win32/ostimeconv.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/consttime.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/guild/guildcategory.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/guild/guildinvitationlist.h"
#include "qv/ui/game/guild/guildtransaction.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitabard.h"

namespace {

// Runs the alliance page as four nested controls: a page with its buttons, a list of categories, a
// category for a standing, and an entry for a guild. Guild client records travel down by frame
// messages, and a click travels back up as notifications, each level turning the child's code into
// its own. Message numbers from 70 up are reused at every level with another meaning, so a message
// must go to the right kind of frame. Guild index 0 means no guild or no selection throughout. An
// action runs from a button through a confirmation box to a transaction, whose id locks the
// buttons until its message arrives.
enum : unsigned {
    GUILD_ALLY_LIST_STYLES = 0x100,
    GUILD_ALLY_TABARD_STYLES = 0x6100,
    GUILD_ALLY_BUTTON_STYLES = 0x20100,
    GUILD_ALLY_BOX_STYLES = 0x254030,
    GUILD_ALLY_TEXT_STYLES = 0x80000,
    GUILD_ALLY_SMALL_TEXT_STYLE = 2,
    GUILD_ALLY_TITLE_TEXT_STYLE = 7,
    GUILD_ALLY_TEXT_FLAGS = 16,
    GUILD_ALLY_FACTION_NONE = 4,
    GUILD_ALLY_STATUS_TABARD = 20,
    GUILD_ALLY_LEADER_RANK = 5,
    // Notifications.
    GUILD_ALLY_ENTRY_NOTIFY_ACTIVATED = 8,
    GUILD_ALLY_CAT_NOTIFY_SELECTED = 7,
    GUILD_ALLY_CAT_NOTIFY_ACTIVATED = 8,
    GUILD_ALLY_CAT_NOTIFY_GUILD = 9,        // {guild index}
    GUILD_ALLY_LIST_NOTIFY_ACTIVATED = 6,
    GUILD_ALLY_LIST_NOTIFY_SELECTED = 7,    // {guild index}
    // List messages.
    GUILD_ALLY_LIST_MSG_ADD = 70,           // param1 const GuildAllianceRecord*
    GUILD_ALLY_LIST_MSG_REMOVE = 71,        // param1 guild index
    GUILD_ALLY_LIST_MSG_UPDATE = 72,        // param1 const GuildAllianceRecord*
    GUILD_ALLY_LIST_MSG_CLEAR = 73,
    GUILD_ALLY_LIST_MSG_WANT_INVITED = 74,  // param1 flag
    GUILD_ALLY_LIST_MSG_SELECTION = 75,     // param2 uint32_t*
    // Category messages.
    GUILD_ALLY_CAT_MSG_CLEAR_SELECTION = 70,
    GUILD_ALLY_CAT_MSG_ADD = 72,            // param1 record
    GUILD_ALLY_CAT_MSG_IS_EMPTY = 73,       // param2 uint32_t*
    GUILD_ALLY_CAT_MSG_REMOVE = 74,         // param1 guild index, param2 uint32_t*
    GUILD_ALLY_CAT_MSG_SELECTION = 75,      // param2 uint32_t*
    GUILD_ALLY_CAT_MSG_UPDATE = 76,         // param1 record, param2 uint32_t*
    // Entry messages.
    GUILD_ALLY_ENTRY_MSG_DESELECT = 70,
    GUILD_ALLY_ENTRY_MSG_SELECT = 71,
    GUILD_ALLY_ENTRY_MSG_SHOW = 72,         // param1 record
    // Texts.
    GUILD_ALLY_STR_NONE = 100298,
    GUILD_ALLY_STR_TITLE_COUNT = 33692,     // {10: title, 1: count}
    GUILD_ALLY_STR_REMOVE = 507,
    GUILD_ALLY_STR_LEAVE = 565,
    GUILD_ALLY_STR_CANCEL = 509,
    GUILD_ALLY_STR_TRAVEL = 508,
    GUILD_ALLY_STR_CONFIRM_REMOVE = 612,    // {7: guild}
    GUILD_ALLY_STR_CONFIRM_LEAVE = 597,
    GUILD_ALLY_STR_CONFIRM_CANCEL = 1850,   // {7: guild}
    GUILD_ALLY_STR_FACTION = 34456,         // {1: points}
    GUILD_ALLY_STR_INVITED_ON = 31678,      // {10: date}
    GUILD_ALLY_STR_JOINED_ON = 566,         // {10: date}
    GUILD_ALLY_STR_NOTE_NOT_LEADER = 33164,
    GUILD_ALLY_STR_NOTE_NO_TABARD = 33165,
    GUILD_ALLY_STR_NOTE_NO_FACTION = 33162,
    GUILD_ALLY_STR_NOTE = 514,
    GUILD_ALLY_STR_YES = 25,
    GUILD_ALLY_STR_NO = 26,
};

constexpr uint32_t GUILD_ALLY_COLOR = 0xFFF0F0F0;
constexpr uint32_t GUILD_ALLY_COLOR_SELECTED = 0xFFFFEAB8;
constexpr float GUILD_ALLY_TABARD_SIZE = 64.0f;
// Used only halved, as the least width of a button: one that measures 40 wide is still placed 75
// wide.
constexpr float GUILD_ALLY_BUTTON_WIDTH = 150.0f;
constexpr float GUILD_ALLY_MARGIN = 4.0f;

// The second form is applied when the pane of incoming invitations is created and the first when
// that pane is destroyed; the third lays out the named parts of one guild entry.
const wchar_t GUILD_FORM_ALLIANCE[] = L"GuildAlliance";
const wchar_t GUILD_FORM_ALLIANCE_INVITES[] = L"GuildAlliance-IncomingInvites";
const wchar_t GUILD_FORM_ALLIANCE_MEMBER[] = L"GuildAllianceMember";

// Broadcasts the page registers for; each has its case in CGuildAlliance::OnClassMessage, so a
// case added there needs its message here too.
const unsigned s_allianceMessages[] = {
    GUILD_WIN_MSG_ALLIANCE_ADDED, GUILD_WIN_MSG_ALLIANCE_REMOVED, GUILD_WIN_MSG_ALLIANCE_EMPTIED,
    GUILD_WIN_MSG_RANK,           GUILD_WIN_MSG_ALLIANCE_GUILD,   GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED,
    GUILD_WIN_MSG_INVITE_ADDED,   GUILD_WIN_MSG_INVITE_DROPPED,   GUILD_WIN_MSG_TRANSACTION,
};

// A guild's name and tag; null for the own guild's slot 0 and for a guild
// the guild client does not hold.
const wchar_t* GuildAllyName(unsigned guild) {
    return guild ? GuildCliGetGuildName(guild) : nullptr;
}
const wchar_t* GuildAllyTag(unsigned guild) {
    return guild ? GuildCliGetTag(guild) : nullptr;
}

// Decides whether the list keeps an empty invited category. An observer never counts as leader
// here, even when the guild client reports a leader.
bool GuildAllyLeaderFlag() {
    return GuildCliIsLeader() && !MissionCliIsObserver();
}

const GuildTabard* GuildAllyTabard(unsigned guild) {
    return guild ? GuildCliGetGuildTabard(guild) : nullptr;
}

// A null design hides the frame instead of drawing an empty shield. The show record lives on the
// stack for the length of the call, so its address must not outlive the message.
void GuildAllyShowTabard(unsigned frame, const GuildTabard* design) {
    if (design) {
        const UiTabardShow show = {0, design};
        FrameSendMessage(frame, UI_TABARD_MSG_SHOW, reinterpret_cast<uintptr_t>(&show), 0);
    }
    FrameShow(frame, design != nullptr);
}

// Works from the child ids alone because entries are added to their list with the guild index as
// code. The answer is 1 when A belongs after B and 0 otherwise, not a three-way result; at most
// GUILD_NAME_CHARS characters are compared.
int GuildAllySortByName(unsigned itemA, unsigned itemB) {
    const wchar_t* a = GuildAllyName(FrameGetChildId(itemA));
    const wchar_t* b = GuildAllyName(FrameGetChildId(itemB));
    if (!a || !b)
        return 0;
    return wcsncmp(a, b, GUILD_NAME_CHARS) > 0;
}

// Coordinates run from the bottom left corner, so a larger y is higher up. A part that was never
// created (frame 0) is skipped, and a size that comes out negative in a very small window becomes
// 0.
void GuildAllyPlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF pos = {x, y};
    const FrameSizeF size = {std::max(0.0f, w), std::max(0.0f, h)};
    FrameSetPlacementEx(frame, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// ---- the page ----

class CGuildAlliance : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // Answers 0 for a part that was not created; callers use that to test for the optional
    // buttons, the invitation pane and the confirmation box.
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned List() const { return Child(GUILD_ALLIANCE_CHILD_LIST); }
    // Recomputes the state of every button from scratch, so it can be called after any change of
    // selection, rank, standing or transaction.
    void Buttons();
    void Invitations();
    void DrawTabard();
    void Confirm(unsigned kind);
    void Start(unsigned kind);
    void Press(unsigned code);

    // The page's copy of the list's selection, 0 for none. It follows the list's selected
    // notification, except when the alliance is emptied, where the page resets it itself.
    unsigned m_selectedGuildId = 0;
    // The id of the running transaction, 0 for none. Start sets it and the transaction message
    // with the same id clears it.
    unsigned m_transactionId = 0;
};

// The list has to exist before the records are sent, and the records go in before the invited
// category is asked for. The buttons get a first state without a selection and a second one only
// if the list already reports a selected guild.
void CGuildAlliance::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    FrameCreate(id, GUILD_ALLY_LIST_STYLES, GUILD_ALLIANCE_CHILD_LIST, GuildAllianceListProc, nullptr, nullptr);
    if (unsigned tabard =
            FrameCreate(id, GUILD_ALLY_TABARD_STYLES, GUILD_ALLIANCE_CHILD_TABARD, UiTabardProc, nullptr, nullptr))
        FrameSetLayer(tabard, -1);
    // A button that is not wanted is not created at all. Since Buttons, Press and OnResized look
    // buttons up by code, they simply pass over it; the answer is taken once, when the page is
    // created.
    struct {
        unsigned code, text;
        bool wanted;
    } const buttons[] = {
        {GUILD_ALLIANCE_CHILD_CANCEL, GUILD_ALLY_STR_CANCEL, true},
        {GUILD_ALLIANCE_CHILD_REMOVE, GUILD_ALLY_STR_REMOVE, true},
        {GUILD_ALLIANCE_CHILD_LEAVE, GUILD_ALLY_STR_LEAVE, true},
        {GUILD_ALLIANCE_CHILD_LEAVE_HALL, GUILD_STR_LEAVE_HALL, GuildWindowLeavesHall()},
        {GUILD_ALLIANCE_CHILD_TRAVEL, GUILD_ALLY_STR_TRAVEL, GuildWindowMapKind() != GUILD_MAP_KIND_NO_HALL_TRAVEL},
    };
    for (const auto& b : buttons)
        if (b.wanted)
            if (unsigned button = FrameCreate(id, GUILD_ALLY_BUTTON_STYLES, b.code, UiCtlBtnProc, nullptr, nullptr))
                CtlBtnSetCodedText(button, TextEncodeId(b.text));
    const unsigned list = List();
    // Passing null starts the walk and passing the last record gets the next one, until null ends
    // it. An entry reads the record while it is handled and keeps just the guild index, not the
    // pointer.
    for (const GuildAllianceRecord* r = GuildCliEnumAlliance(nullptr); r; r = GuildCliEnumAlliance(r))
        FrameSendMessage(list, GUILD_ALLY_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(r), 0);
    FrameSendMessage(list, GUILD_ALLY_LIST_MSG_WANT_INVITED, GuildAllyLeaderFlag() ? 1 : 0, 0);
    Buttons();
    Invitations();
    uint32_t selected = 0;
    FrameSendMessage(list, GUILD_ALLY_LIST_MSG_SELECTION, 0, reinterpret_cast<uintptr_t>(&selected));
    if (selected != m_selectedGuildId) {
        m_selectedGuildId = selected;
        Buttons();
    }
    DrawTabard();
    // Registered last, when the list and the buttons that the message handlers look up are in
    // place.
    for (unsigned msg : s_allianceMessages)
        FrameRegisterMessage(id, msg);
}

void CGuildAlliance::Buttons() {
    const uint32_t own = GuildCliGetOwnGuildIndex();
    const unsigned sel = m_selectedGuildId;
    const bool L = GuildCliIsLeader() != 0;
    // S is the gate for every button below: without a selection, or while a transaction runs, all
    // of them are disabled, though they may stay visible.
    const bool S = sel && !m_transactionId;
    const bool O = sel && sel == own;
    // b is the standing of the selected guild in the alliance and c its status value. Both are 0
    // without a selection, which enables nothing because S is false then.
    const uint32_t b = sel ? GuildCliGetGuildEntryValue(sel) : 0;
    const uint32_t c = sel ? GuildCliGetGuildStatus(sel) : 0;
    const uint32_t r = GuildCliGetState();
    const bool I = b == GUILD_STANDING_INVITED;
    // The leave-hall button exists only if the page was created where the player can leave a hall,
    // so its presence doubles as that flag.
    const bool hall = Child(GUILD_ALLIANCE_CHILD_LEAVE_HALL) != 0;
    // A hidden button is also disabled, so that neither a click nor Press can set it off.
    auto set = [this](unsigned code, bool shown, bool enabled) {
        if (unsigned button = Child(code)) {
            FrameShow(button, shown);
            FrameEnable(button, shown && enabled);
        }
    };
    set(GUILD_ALLIANCE_CHILD_REMOVE, L && !O && !I, S);
    set(GUILD_ALLIANCE_CHILD_LEAVE, O && r == GUILD_ALLY_LEADER_RANK, S && b != GUILD_STANDING_LEADER);
    set(GUILD_ALLIANCE_CHILD_LEAVE_HALL, O, S);
    set(GUILD_ALLIANCE_CHILD_CANCEL, L && I, S);
    set(GUILD_ALLIANCE_CHILD_TRAVEL, !(hall && O), S && c >= GUILD_STATUS_HALL && !I);
    FrameInvalidate(m_frameId);
}

// Creates or destroys the pane of incoming alliance invitations to match the count. Calling it
// when nothing changed keeps the pane as it is and only lays the page out again.
void CGuildAlliance::Invitations() {
    const bool waiting = GuildCliGetInviteCount(GUILD_INVITE_TYPE_ALLIANCE) != 0;
    const unsigned existing = Child(GUILD_ALLIANCE_CHILD_INVITES);
    if (waiting && !existing) {
        FrameCreate(m_frameId, 0, GUILD_ALLIANCE_CHILD_INVITES, GuildInvitationListProc,
                    reinterpret_cast<void*>((uintptr_t)GUILD_INVITE_TYPE_ALLIANCE), L"InviteList");
        FrameApplyForm(m_frameId, GUILD_FORM_ALLIANCE_INVITES);
    } else if (!waiting && existing) {
        FrameDestroy(existing);
        FrameApplyForm(m_frameId, GUILD_FORM_ALLIANCE);
    }
    FrameRelayout(m_frameId);
}

// The page shows the tabard of the leading guild, not of the selected one. Without a leading guild
// or a design the frame is hidden, which gives its room to the list at the next layout.
void CGuildAlliance::DrawTabard() {
    GuildAllyShowTabard(Child(GUILD_ALLIANCE_CHILD_TABARD), GuildAllyTabard(GuildCliGetLeadingGuild()));
}

// Asks before acting. The box keeps the transaction kind as its user data, and the Yes button
// hands it to Start; the No button starts nothing.
void CGuildAlliance::Confirm(unsigned kind) {
    if (!m_selectedGuildId || m_transactionId) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: a button pressed without a selection or while one is pending");
        return;
    }
    const wchar_t* name = GuildAllyName(m_selectedGuildId);
    unsigned textId = GUILD_ALLY_STR_CONFIRM_LEAVE;
    if (kind == TRANSACTION_REMOVE_GUILD)
        textId = GUILD_ALLY_STR_CONFIRM_REMOVE;
    else if (kind == TRANSACTION_CANCEL_GUILD_INVITE)
        textId = GUILD_ALLY_STR_CONFIRM_CANCEL;
    // The question about leaving names no guild. The other two take the selected guild's name, and
    // fall back to the text without arguments when there is none.
    const wchar_t* text = textId != GUILD_ALLY_STR_CONFIRM_LEAVE && name
                              ? TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_STR1, name, 0u)
                              : TextEncodeId(textId);
    // Only one box can hold this child code, so a question still open is dropped before the next
    // is created.
    if (unsigned old = Child(GUILD_ALLIANCE_CHILD_CONFIRM))
        FrameDestroy(old);
    const unsigned box = FrameCreate(m_frameId, GUILD_ALLY_BOX_STYLES, GUILD_ALLIANCE_CHILD_CONFIRM, UiMsgBoxProc,
                                     const_cast<wchar_t*>(text), L"ConfirmAlliance");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_6, TextEncodeId(GUILD_ALLY_STR_YES));
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(GUILD_ALLY_STR_NO));
    // Read back in OnChildNotify when the Yes button reports; without it Start would not know
    // which of the three actions was confirmed.
    FrameSetUserData(box, kind);
}

// Turns the confirmed kind into a transaction and locks the buttons by keeping its id. A second
// start while one is pending asserts and changes nothing.
void CGuildAlliance::Start(unsigned kind) {
    if (m_transactionId) {
        AssertFail("!m_transactionId", __FILE__, __LINE__);
        return;
    }
    const unsigned sel = m_selectedGuildId;
    if (!sel)
        return;
    const wchar_t* name = GuildAllyName(sel);
    unsigned id = 0;
    switch (kind) {
    case TRANSACTION_REMOVE_GUILD:
        id = GuildTransactionStart(kind, sel, name);
        break;
    case TRANSACTION_LEAVE_ALLIANCE:
        // Leaving concerns the player's own guild, so the target is 0 and the name passed is that
        // of the leading guild.
        id = GuildTransactionStart(kind, 0, GuildAllyName(GuildCliGetLeadingGuild()));
        break;
    case TRANSACTION_CANCEL_GUILD_INVITE:
        // An invitation is cancelled by guild name, not by index: the name itself is the
        // transaction's target, so a guild without one cannot be handled here.
        if (!name) {
            LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: guild %u has no name to cancel its invitation by", sel);
            return;
        }
        id = GuildTransactionStart(kind, reinterpret_cast<uintptr_t>(name), name);
        break;
    default:
        AssertFail("No valid case for switch variable 'transaction'", __FILE__, __LINE__);
        return;
    }
    // An id of 0 counts as nothing pending, so the buttons then stay usable. Otherwise Buttons
    // disables them until the transaction message brings the same id.
    m_transactionId = id;
    Buttons();
}

// Acts as a click on the button, but only if the button could be clicked now. Activating an entry
// therefore follows the same rules as the buttons, without testing them again.
void CGuildAlliance::Press(unsigned code) {
    if (unsigned button = Child(code))
        if (FrameIsShown(button) && FrameIsEnabled(button))
            CtlSend70(button);
}

void CGuildAlliance::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case GUILD_ALLIANCE_CHILD_LIST:
        if (n->notifyId == GUILD_ALLY_LIST_NOTIFY_ACTIVATED) {
            // An activated entry leaves the hall when that button is showing, which Buttons allows
            // for the own guild only; in any other case it travels. The notification carries no
            // guild, so the page's current selection counts.
            const unsigned hall = Child(GUILD_ALLIANCE_CHILD_LEAVE_HALL);
            Press(hall && FrameIsShown(hall) ? (unsigned)GUILD_ALLIANCE_CHILD_LEAVE_HALL
                                             : (unsigned)GUILD_ALLIANCE_CHILD_TRAVEL);
        } else if (n->notifyId == GUILD_ALLY_LIST_NOTIFY_SELECTED && n->param1 != m_selectedGuildId) {
            // A repeat of the same selection is filtered out by the test above. A parameter of 0
            // means the selected guild left the list, and disables the buttons.
            m_selectedGuildId = (unsigned)n->param1;
            Buttons();
        }
        break;
    case GUILD_ALLIANCE_CHILD_REMOVE:
        if (n->notifyId == FRAME_NOTIFY_EX)
            Confirm(TRANSACTION_REMOVE_GUILD);
        break;
    case GUILD_ALLIANCE_CHILD_LEAVE:
        if (n->notifyId == FRAME_NOTIFY_EX)
            Confirm(TRANSACTION_LEAVE_ALLIANCE);
        break;
    case GUILD_ALLIANCE_CHILD_CANCEL:
        if (n->notifyId == FRAME_NOTIFY_EX)
            Confirm(TRANSACTION_CANCEL_GUILD_INVITE);
        break;
    case GUILD_ALLIANCE_CHILD_LEAVE_HALL:
        if (n->notifyId == FRAME_NOTIFY_EX)
            FrameBroadcastMessage(GUILD_WIN_MSG_LEAVE_HALL, 0, 0);
        break;
    case GUILD_ALLIANCE_CHILD_TRAVEL:
        if (n->notifyId == FRAME_NOTIFY_EX) {
            // Travel goes by the guild's entry from the guild client, not by its index, so the
            // entry has to be found before anything is broadcast.
            const uint8_t* key = m_selectedGuildId ? GuildCliGetGuildEntry(m_selectedGuildId) : nullptr;
            if (key)
                FrameBroadcastMessage(GUILD_WIN_MSG_TRAVEL_HALL, reinterpret_cast<uintptr_t>(key), 0);
            else
                LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: no guild identifier to travel to");
        }
        break;
    case GUILD_ALLIANCE_CHILD_CONFIRM:
        // The box is still a child at this point, so its user data can be read; it holds the kind
        // that Confirm stored.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6)
            Start(FrameGetUserData(Child(GUILD_ALLIANCE_CHILD_CONFIRM)));
        break;
    default:
        break;
    }
}

void CGuildAlliance::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    // With a client area of 600 by 400 and two shown buttons of 150 by 24, the buttons start at x
    // 450 and 296, and bottom is 28. An invitation pane gets 372 * 0.4 = 148.8 of height, so the
    // list starts at 180.8 and is 219.2 high. A shown tabard takes 68 from the list's width,
    // leaving 532.
    const float W = r->clientWidth, H = r->clientHeight;
    // The shown buttons in a row along the bottom, from the right.
    float x = W, row = 0;
    for (unsigned code : {(unsigned)GUILD_ALLIANCE_CHILD_TRAVEL, (unsigned)GUILD_ALLIANCE_CHILD_LEAVE_HALL,
                          (unsigned)GUILD_ALLIANCE_CHILD_LEAVE, (unsigned)GUILD_ALLIANCE_CHILD_REMOVE,
                          (unsigned)GUILD_ALLIANCE_CHILD_CANCEL}) {
        const unsigned button = Child(code);
        // Hidden buttons take no room, so the row closes up; with none shown, row stays 0 and just
        // the margin remains below the list.
        if (!button || !FrameIsShown(button))
            continue;
        const FrameSizeF size = FrameCalcDims(button, nullptr);
        const float w = std::max(size.w, GUILD_ALLY_BUTTON_WIDTH * 0.5f);
        x -= w;
        GuildAllyPlace(button, x, 0, w, size.h);
        x -= GUILD_ALLY_MARGIN;
        row = std::max(row, size.h);
    }
    const float bottom = row + GUILD_ALLY_MARGIN;
    float listBottom = bottom;
    if (unsigned invites = Child(GUILD_ALLIANCE_CHILD_INVITES)) {
        const float h = (H - bottom) * 0.4f;
        GuildAllyPlace(invites, 0, bottom, W, h);
        listBottom += h + GUILD_ALLY_MARGIN;
    }
    const unsigned tabard = Child(GUILD_ALLIANCE_CHILD_TABARD);
    const float tabardRoom = tabard && FrameIsShown(tabard) ? GUILD_ALLY_TABARD_SIZE + GUILD_ALLY_MARGIN : 0.0f;
    GuildAllyPlace(tabard, W - GUILD_ALLY_TABARD_SIZE, H - GUILD_ALLY_TABARD_SIZE, GUILD_ALLY_TABARD_SIZE,
                   GUILD_ALLY_TABARD_SIZE);
    GuildAllyPlace(List(), 0, listBottom, W - tabardRoom, H - listBottom);
}

// The list is updated first and the buttons after it, because removing a guild from the list can
// change the selection by a notification sent back to the page during the call.
bool CGuildAlliance::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    const unsigned list = List();
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_ALLIANCE_ADDED: {
        const GuildAllianceRecord* r = reinterpret_cast<const GuildAllianceRecord*>(param1);
        if (!r) {
            LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: an alliance message without its entry");
            return false;
        }
        FrameSendMessage(list, GUILD_ALLY_LIST_MSG_ADD, param1, 0);
        // When the own guild's entry arrives, its standing may have changed what the player can
        // do, so the invited category is asked for or given up again.
        if (r->guildIndex && r->guildIndex == GuildCliGetOwnGuildIndex()) {
            FrameSendMessage(list, GUILD_ALLY_LIST_MSG_WANT_INVITED, GuildAllyLeaderFlag() ? 1 : 0, 0);
            Buttons();
        }
        if (r->kind == GUILD_STANDING_LEADER)
            DrawTabard();
        Buttons();
        return false;
    }
    case GUILD_WIN_MSG_ALLIANCE_REMOVED:
        // The first word is the guild index. If that guild was selected, the list reports
        // selection 0 and the page updates its buttons from there.
        if (words)
            FrameSendMessage(list, GUILD_ALLY_LIST_MSG_REMOVE, words[0], 0);
        return false;
    case GUILD_WIN_MSG_ALLIANCE_EMPTIED:
        // Clearing the list resets its selection without a notification, unlike removing a single
        // guild, so the page must drop its own copy here.
        m_selectedGuildId = 0;
        FrameSendMessage(list, GUILD_ALLY_LIST_MSG_CLEAR, 0, 0);
        Buttons();
        return true;
    case GUILD_WIN_MSG_RANK:
        // A change of rank can give or take leadership, and with it both the empty invited
        // category and the leader's buttons.
        FrameSendMessage(list, GUILD_ALLY_LIST_MSG_WANT_INVITED, GuildAllyLeaderFlag() ? 1 : 0, 0);
        Buttons();
        return false;
    case GUILD_WIN_MSG_ALLIANCE_GUILD:
    case GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED:
        if (words && words[0] && words[0] == GuildCliGetLeadingGuild())
            DrawTabard();
        return false;
    case GUILD_WIN_MSG_INVITE_ADDED: {
        const GuildInvitation* invite = reinterpret_cast<const GuildInvitation*>(param1);
        // Only the step from none to one invitation creates the pane. Later ones find it there:
        // with a count of 2 nothing is done here.
        if (invite && invite->kind == GUILD_INVITE_TYPE_ALLIANCE &&
            GuildCliGetInviteCount(GUILD_INVITE_TYPE_ALLIANCE) == 1)
            Invitations();
        return false;
    }
    case GUILD_WIN_MSG_INVITE_DROPPED:
        if (!GuildCliGetInviteCount(GUILD_INVITE_TYPE_ALLIANCE))
            Invitations();
        return false;
    case GUILD_WIN_MSG_TRANSACTION:
        // The id must not be 0, since 0 is also the idle value and a message with 0 would match a
        // page with nothing pending. Other transactions' messages are ignored.
        if (words && words[0] && words[0] == m_transactionId) {
            m_transactionId = 0;
            Buttons();
        }
        return false;
    default:
        return false;
    }
}

// ---- the alliance list ----

class CGuildAllianceList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned View() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_LIST_CHILD_VIEW); }
    // A category's code in the view is its standing, so this lookup needs no table of its own; it
    // answers 0 while that category is absent.
    unsigned Category(unsigned standing) const { return CtlFrameListGetItemFrameId(View(), standing); }
    unsigned MakeCategory(unsigned standing);
    void Add(const GuildAllianceRecord* r);
    bool Remove(unsigned guild);
    void DropIfEmpty(unsigned standing);

    // The selected guild across all categories, 0 for none. Every category has a selection of its
    // own, and this is the one value the page sees.
    unsigned m_selected = 0;
    // Bit 0 keeps the invited category in place while it is empty; no other bit is used.
    unsigned m_flags = 0;
};

void CGuildAllianceList::OnCreate(uintptr_t) {
    GuildCategoryListCreate(m_frameId);
}

// Answers the existing category if there is one, so callers can ask for it freely. It is 0 only
// when the item could not be created.
unsigned CGuildAllianceList::MakeCategory(unsigned standing) {
    if (unsigned existing = Category(standing))
        return existing;
    const unsigned view = View();
    const unsigned item = CtlFrameListAddItem(view, 0, standing, GuildAllianceCategoryProc,
                                              reinterpret_cast<void*>((uintptr_t)standing));
    if (!item)
        return 0;
    // The value falls as the standing rises: standing 1 gives 0xFFFFFFFE and standing 2 gives
    // 0xFFFFFFFD. It is set before the view is told to place the item again.
    FrameSetUserData(item, ~standing);
    FrameSendMessage(view, CTL_FRAMELIST_MSG_REPLACE, standing, 0);
    return item;
}

// Also serves as the update, since a guild must appear in one category at most. An invited guild
// that becomes a member is found under its old standing, removed there and added under the new
// one; the old category goes if that leaves it empty.
void CGuildAllianceList::Add(const GuildAllianceRecord* r) {
    if (!r)
        return;
    if (!r->guildIndex) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: an alliance entry for a guild outside the guild table");
        return;
    }
    // An entry already shown changed: the update moves it where it belongs.
    for (unsigned standing = 0; standing <= GUILD_STANDING_LEADER; ++standing)
        if (unsigned category = Category(standing))
            if (CtlFrameListGetItemFrameId(FrameGetChild(category, GUILD_CATEGORY_CHILD_LIST), r->guildIndex)) {
                // Same standing, so the entry is refreshed where it is. This keeps the selection,
                // which a removal and a new entry would lose.
                if (standing == r->kind) {
                    uint32_t success = 0;
                    FrameSendMessage(category, GUILD_ALLY_CAT_MSG_UPDATE, reinterpret_cast<uintptr_t>(r),
                                     reinterpret_cast<uintptr_t>(&success));
                    return;
                }
                // If this guild was selected, the page is told that nothing is selected. The
                // search ends here because the removal may have destroyed the category just looked
                // at.
                Remove(r->guildIndex);
                break;
            }
    if (unsigned category = MakeCategory(r->kind))
        FrameSendMessage(category, GUILD_ALLY_CAT_MSG_ADD, reinterpret_cast<uintptr_t>(r), 0);
}

void CGuildAllianceList::DropIfEmpty(unsigned standing) {
    const unsigned category = Category(standing);
    // With bit 0 set the invited category stays, as it carries the invitation editor the leader
    // needs before anyone is invited.
    if (!category || (standing == GUILD_STANDING_INVITED && (m_flags & 1)))
        return;
    uint32_t empty = 0;
    FrameSendMessage(category, GUILD_ALLY_CAT_MSG_IS_EMPTY, 0, reinterpret_cast<uintptr_t>(&empty));
    if (empty)
        FrameSendMessage(View(), CTL_FRAMELIST_MSG_REMOVE, standing, 0);
}

// Asks each category in turn, because the caller knows the guild but not its standing. The loops
// over standings rely on GUILD_STANDING_LEADER being the highest one.
bool CGuildAllianceList::Remove(unsigned guild) {
    for (unsigned standing = 0; standing <= GUILD_STANDING_LEADER; ++standing) {
        const unsigned category = Category(standing);
        if (!category)
            continue;
        uint32_t removed = 0;
        FrameSendMessage(category, GUILD_ALLY_CAT_MSG_REMOVE, guild, reinterpret_cast<uintptr_t>(&removed));
        if (!removed)
            continue;
        // The selection is reset before the page is notified, so a query during the notification
        // already gets 0.
        if (m_selected == guild) {
            m_selected = 0;
            FrameNotify(m_frameId, GUILD_ALLY_LIST_NOTIFY_SELECTED, 0, 0);
        }
        DropIfEmpty(standing);
        return true;
    }
    return false;
}

void CGuildAllianceList::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n || n->childId != GUILD_CATEGORY_LIST_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
        return;
    // The view wraps the category's own notification: the outer record names the view, and its
    // first parameter points to the record with the category's code and the guild.
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    if (!item)
        return;
    if (item->notifyId == GUILD_ALLY_CAT_NOTIFY_ACTIVATED) {
        FrameNotify(m_frameId, GUILD_ALLY_LIST_NOTIFY_ACTIVATED, 0, 0);
    } else if (item->notifyId == GUILD_ALLY_CAT_NOTIFY_GUILD) {
        m_selected = (unsigned)item->param1;
        // The category becomes the view's selected item before the page hears of the guild, so the
        // highlight and the buttons agree by the time the notification returns.
        CtlFrameListSelectItem(View(), item->childId);
        FrameNotify(m_frameId, GUILD_ALLY_LIST_NOTIFY_SELECTED, m_selected, 0);
    }
}

bool CGuildAllianceList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case GUILD_ALLY_LIST_MSG_ADD:
    case GUILD_ALLY_LIST_MSG_UPDATE:
        Add(reinterpret_cast<const GuildAllianceRecord*>(param1));
        return true;
    case GUILD_ALLY_LIST_MSG_REMOVE:
        Remove((unsigned)param1);
        return true;
    case GUILD_ALLY_LIST_MSG_CLEAR:
        m_selected = 0;
        CtlFrameListClearSelection(View());
        // This takes away all categories, the invited one included, so it is built anew below if
        // it has to stay while empty.
        FrameSendMessage(View(), CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        if (m_flags & 1)
            MakeCategory(GUILD_STANDING_INVITED);
        return true;
    case GUILD_ALLY_LIST_MSG_WANT_INVITED:
        if (param1) {
            m_flags |= 1;
            MakeCategory(GUILD_STANDING_INVITED);
        } else {
            // The bit must be cleared before DropIfEmpty, which would otherwise keep the category.
            // One that still holds invited guilds remains until the last of them is removed.
            m_flags &= ~1u;
            DropIfEmpty(GUILD_STANDING_INVITED);
        }
        return true;
    case GUILD_ALLY_LIST_MSG_SELECTION:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = m_selected;
        return true;
    default:
        return false;
    }
}

// ---- an alliance category ----

class CGuildAllianceCategory : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned List() const { return Child(GUILD_CATEGORY_CHILD_LIST); }
    void Title();
    void NoteAndEditor();

    // Entries added and not yet removed. The title shows it and the list asks for it to decide
    // whether the category can go, so it must change with every item added or removed.
    unsigned m_count = 0;
    unsigned m_standing = 0;
};

void CGuildAllianceCategory::OnCreate(uintptr_t param) {
    // The creation parameter is the standing itself, not a pointer to it.
    m_standing = (unsigned)(uintptr_t)GuildCreateParam(param);
    const GuildContext* context = GuildContextGet();
    // One bit for each standing, set while collapsed: standing 2 is bit value 4. The test against
    // 32 keeps the shift within the word, and without a context the category starts open.
    const bool collapsed = context && m_standing < 32 && (context->collapsedAllianceCategories & (1u << m_standing));
    GuildCategoryCreateParts(m_frameId, GuildAllySortByName, collapsed);
    Title();
    // Only the invited category has the note and the editor, so only it listens for changes of
    // rank, faction, status and the own guild's entry.
    if (m_standing == GUILD_STANDING_INVITED) {
        NoteAndEditor();
        for (unsigned msg : {(unsigned)GUILD_WIN_MSG_ALLIANCE_ADDED, (unsigned)GUILD_WIN_MSG_RANK,
                             (unsigned)GUILD_WIN_MSG_FACTION, (unsigned)GUILD_WIN_MSG_STATUS})
            FrameRegisterMessage(m_frameId, msg);
    }
    // Done last, so that a note and an editor created just above are hidden along with the other
    // parts.
    if (collapsed)
        GuildCategoryShowParts(m_frameId, false);
}

void CGuildAllianceCategory::Title() {
    unsigned title = GUILD_ALLY_STR_NONE;
    switch (m_standing) {
    case GUILD_STANDING_LEADER: title = 504; break;
    case GUILD_STANDING_MEMBER: title = 505; break;
    case GUILD_STANDING_INVITED: title = 506; break;
    default: break;
    }
    const wchar_t* text = TextEncodeId(title);
    // The count appears from two guilds on; an empty category or one with a single guild shows the
    // bare title.
    if (m_count >= 2)
        text = TextEncodeIdArgs(GUILD_ALLY_STR_TITLE_COUNT, (unsigned)TEXT_PARAM_CODED1, text,
                                (unsigned)TEXT_PARAM_NUM1, m_count, 0u);
    FrameSendMessage(Child(GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_NAME,
                     reinterpret_cast<uintptr_t>(text), 0);
}

// Picks the note for the first condition the player's guild fails, in the order leader, status,
// faction. A leader at status 19 gets the tabard note, and the faction is not considered until
// that is met.
void CGuildAllianceCategory::NoteAndEditor() {
    const bool observer = MissionCliIsObserver() != 0;
    const bool leader = GuildCliIsLeader() != 0;
    const uint32_t status = GuildCliGetGuildStatus(0);
    // Starting from the no-faction value means the guild counts as unaligned unless the call fills
    // in something else. Index 0 asks for the player's own guild.
    uint32_t faction = GUILD_ALLY_FACTION_NONE, points = 0;
    GuildCliGetGuildFaction(0, &faction, &points);
    unsigned note = 0;
    if (!observer) {
        if (!leader)
            note = GUILD_ALLY_STR_NOTE_NOT_LEADER;
        else if (status < GUILD_ALLY_STATUS_TABARD)
            note = GUILD_ALLY_STR_NOTE_NO_TABARD;
        else if (faction == GUILD_ALLY_FACTION_NONE)
            note = GUILD_ALLY_STR_NOTE_NO_FACTION;
        else
            note = GUILD_ALLY_STR_NOTE;
    }
    GuildCategorySetNote(m_frameId, note);
    // True in exactly the case that chose GUILD_ALLY_STR_NOTE above, so that note and the editor
    // appear together; the two sets of conditions must be changed together.
    const bool editor = !observer && leader && status >= GUILD_ALLY_STATUS_TABARD && faction != GUILD_ALLY_FACTION_NONE;
    const unsigned existing = Child(GUILD_CATEGORY_CHILD_EDITOR);
    if (editor && !existing) {
        if (unsigned edit = FrameCreate(m_frameId, GUILD_CATEGORY_STYLES, GUILD_CATEGORY_CHILD_EDITOR,
                                        GuildInviteEditProc,
                                        reinterpret_cast<void*>((uintptr_t)GUILD_INVITE_TYPE_ALLIANCE), nullptr)) {
            // The editor can become available while the category is collapsed, so it takes its
            // visibility from the header. If the header gives no answer, it is shown.
            int open = 1;
            FrameSendMessage(Child(GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_IS_OPEN, 0,
                             reinterpret_cast<uintptr_t>(&open));
            FrameShow(edit, open != 0);
        }
    } else if (!editor && existing) {
        FrameDestroy(existing);
    }
    FrameRelayout(m_frameId);
}

void CGuildAllianceCategory::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == GUILD_CATEGORY_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
        if (GuildContext* context = GuildContextGet()) {
            if (m_standing < 32) {
                // The header reports its new state, nonzero for open. The choice is kept in the
                // guild context, from which OnCreate reads it when the category is built again.
                if (n->param1)
                    context->collapsedAllianceCategories &= ~(1u << m_standing);
                else
                    context->collapsedAllianceCategories |= 1u << m_standing;
            }
        }
        GuildCategoryShowParts(m_frameId, n->param1 != 0);
        return;
    }
    if (n->childId != GUILD_CATEGORY_CHILD_LIST)
        return;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (item && item->notifyId == GUILD_ALLY_ENTRY_NOTIFY_ACTIVATED)
            FrameNotify(m_frameId, GUILD_ALLY_CAT_NOTIFY_ACTIVATED, 0, 0);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        // The frame id is copied because a handler of the first notification may destroy this
        // category; the object must not be touched again before FrameIsValid confirms the frame.
        const unsigned id = m_frameId;
        FrameNotify(id, GUILD_ALLY_CAT_NOTIFY_SELECTED, 0, 0);
        if (FrameIsValid(id))
            FrameNotify(id, GUILD_ALLY_CAT_NOTIFY_GUILD, n->param1, 0);
    }
}

void CGuildAllianceCategory::OnSizeQuery(uintptr_t query) {
    GuildCategoryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query));
}

void CGuildAllianceCategory::OnResized(uintptr_t record) {
    GuildCategoryLayout(m_frameId, reinterpret_cast<const FrameClientChangedRecord*>(record));
}

bool CGuildAllianceCategory::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    uint32_t* out = reinterpret_cast<uint32_t*>(param2);
    const unsigned list = List();
    switch (hdr->msgId) {
    case GUILD_ALLY_CAT_MSG_CLEAR_SELECTION:
        CtlFrameListClearSelection(list);
        return true;
    case GUILD_ALLY_CAT_MSG_ADD: {
        const GuildAllianceRecord* r = reinterpret_cast<const GuildAllianceRecord*>(param1);
        // The guild index becomes the item's code, which the removal, the update, the selection
        // and the sorting all depend on. The count rises only if the item was really created.
        if (r && CtlFrameListAddItem(list, 0, r->guildIndex, GuildAllianceMemberProc,
                                     const_cast<GuildAllianceRecord*>(r))) {
            ++m_count;
            Title();
        }
        return true;
    }
    case GUILD_ALLY_CAT_MSG_IS_EMPTY:
        if (out)
            *out = m_count == 0;
        return true;
    case GUILD_ALLY_CAT_MSG_REMOVE: {
        // Looked up before the removal so that the answer tells the list whether this category
        // held the guild; a guild it does not hold leaves the count and title alone.
        const bool present = CtlFrameListGetItemFrameId(list, (unsigned)param1) != 0;
        if (present) {
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, param1, 0);
            if (m_count)
                --m_count;
            else
                LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: category %u removes a guild it did not count",
                       m_standing);
            Title();
        }
        if (out)
            *out = present;
        return true;
    }
    case GUILD_ALLY_CAT_MSG_SELECTION: {
        unsigned code = 0;
        const bool selected = CtlFrameListGetSelection(list, &code);
        if (out)
            *out = selected ? code : 0;
        return true;
    }
    case GUILD_ALLY_CAT_MSG_UPDATE: {
        const GuildAllianceRecord* r = reinterpret_cast<const GuildAllianceRecord*>(param1);
        const unsigned entry = r ? CtlFrameListGetItemFrameId(list, r->guildIndex) : 0;
        if (entry) {
            // The entry takes in the new record first, and then the list places the item again by
            // the updated data.
            FrameSendMessage(entry, GUILD_ALLY_ENTRY_MSG_SHOW, param1, 0);
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, r->guildIndex, 0);
        }
        if (out)
            *out = entry != 0;
        return true;
    }
    case GUILD_WIN_MSG_ALLIANCE_ADDED: {
        const GuildAllianceRecord* r = reinterpret_cast<const GuildAllianceRecord*>(param1);
        // Of all entries only the own guild's matters to the note and the editor. These broadcasts
        // answer false, unlike the category's own messages.
        if (r && r->guildIndex && r->guildIndex == GuildCliGetOwnGuildIndex())
            NoteAndEditor();
        return false;
    }
    case GUILD_WIN_MSG_RANK:
    case GUILD_WIN_MSG_FACTION:
    case GUILD_WIN_MSG_STATUS:
        NoteAndEditor();
        return false;
    default:
        return false;
    }
}

// ---- an alliance member entry ----

class CGuildAllianceMember : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnMouseDown(uintptr_t param) override;
    void OnMouseOver(uintptr_t param) override;
    void OnSizeQuery(uintptr_t query) override {
        GuildEntryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query), 40.0f);
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Show(const GuildAllianceRecord* r);
    void Values();

    // The one thing an entry remembers of its record; tabard, points, name and tag are fetched by
    // it when needed.
    unsigned m_guild = 0;
};

void CGuildAllianceMember::OnCreate(uintptr_t param) {
    const GuildAllianceRecord* r = reinterpret_cast<const GuildAllianceRecord*>(GuildCreateParam(param));
    const unsigned id = m_frameId;
    // Hidden until a design is known, so a guild without one leaves no blank tabard in the entry.
    if (unsigned tabard = FrameCreate(id, 0, GUILD_ALLIANCE_MEMBER_CHILD_TABARD, UiTabardProc, nullptr, L"Tabard"))
        FrameShow(tabard, false);
    struct {
        unsigned code, style;
        const wchar_t* name;
    } const texts[] = {
        {GUILD_ALLIANCE_MEMBER_CHILD_FACTION, GUILD_ALLY_SMALL_TEXT_STYLE, L"TxtFaction"},
        {GUILD_ALLIANCE_MEMBER_CHILD_TITLE, GUILD_ALLY_TITLE_TEXT_STYLE, L"TxtTitle"},
        {GUILD_ALLIANCE_MEMBER_CHILD_DATE, GUILD_ALLY_SMALL_TEXT_STYLE, L"TxtJoinDate"},
    };
    for (const auto& t : texts)
        if (unsigned text = FrameCreate(id, GUILD_ALLY_TEXT_STYLES, t.code, CtlTextProc, nullptr, t.name)) {
            FrameSetTextStyle(text, (int)t.style);
            CtlSetValue75(text, GUILD_ALLY_TEXT_FLAGS);
        }
    CtlTextSetColor(Child(GUILD_ALLIANCE_MEMBER_CHILD_TITLE), GUILD_ALLY_COLOR);
    if (unsigned select = FrameCreate(id, 0, GUILD_ALLIANCE_MEMBER_CHILD_SELECT, GmCtlSelectionProc, nullptr,
                                      L"Selection"))
        FrameSetLayer(select, -1);
    // The form is applied once all the named parts exist, and before Show fills them.
    FrameApplyForm(id, GUILD_FORM_ALLIANCE_MEMBER);
    Show(r);
    FrameRegisterMessage(id, GUILD_WIN_MSG_ALLIANCE_GUILD);
    FrameRegisterMessage(id, GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED);
}

// Kept apart from Show so that the guild messages, which bring an index and no alliance record,
// can refresh the points and the tabard. The faction is fetched only because the call returns
// both; without a guild the points are 0.
void CGuildAllianceMember::Values() {
    uint32_t faction = GUILD_ALLY_FACTION_NONE, points = 0;
    if (m_guild)
        GuildCliGetGuildFaction(m_guild, &faction, &points);
    CtlTextSetCodedText(Child(GUILD_ALLIANCE_MEMBER_CHILD_FACTION),
                        TextEncodeIdArgs(GUILD_ALLY_STR_FACTION, (unsigned)TEXT_PARAM_NUM1, points, 0u));
    GuildAllyShowTabard(Child(GUILD_ALLIANCE_MEMBER_CHILD_TABARD), GuildAllyTabard(m_guild));
}

void CGuildAllianceMember::Show(const GuildAllianceRecord* r) {
    if (!r)
        return;
    // Set before Values, which reads it to look up the points and the tabard.
    m_guild = r->guildIndex;
    Values();
    const unsigned date = Child(GUILD_ALLIANCE_MEMBER_CHILD_DATE);
    // The value is a packed date. For an invited guild it is shown as the day of the invitation,
    // for the others as the day of joining; 0 means no date and hides the line.
    if (r->value) {
        const unsigned textId = r->kind == GUILD_STANDING_INVITED ? (unsigned)GUILD_ALLY_STR_INVITED_ON
                                                                  : (unsigned)GUILD_ALLY_STR_JOINED_ON;
        const wchar_t* when = ConstTimeFormatDateShort(OsPackedDateToFileTime(r->value), true);
        CtlTextSetCodedText(date, TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_CODED1, when, 0u));
    }
    FrameShow(date, r->value != 0);
    const wchar_t* name = GuildAllyName(m_guild);
    const wchar_t* tag = GuildAllyTag(m_guild);
    const unsigned title = Child(GUILD_ALLIANCE_MEMBER_CHILD_TITLE);
    if (name && tag) {
        CtlTextSetCodedText(title, TextEncodeIdArgs(GUILD_STR_GUILD_NAME, (unsigned)TEXT_PARAM_STR1, name,
                                                    (unsigned)(TEXT_PARAM_STR1 + 1), tag, 0u));
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "GuildAlliance: no name or tag for guild %u", m_guild);
        CtlTextSetCodedText(title, TextEncodeId(GUILD_STR_GUILD_NAME));
    }
}

void CGuildAllianceMember::OnMouseDown(uintptr_t param) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
    if (!mouse || mouse->button != 0)
        return;
    const unsigned id = m_frameId;
    // Selection comes before activation because activation carries no guild: the page acts on
    // whatever is selected, which must be this entry by then. The selection's handlers may destroy
    // the entry, hence the check before the second notification.
    FrameNotify(id, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
    if ((mouse->flag & 1) && FrameIsValid(id))
        FrameNotify(id, GUILD_ALLY_ENTRY_NOTIFY_ACTIVATED, 0, 0);
}

void CGuildAllianceMember::OnMouseOver(uintptr_t param) {
    FrameSendMessage(Child(GUILD_ALLIANCE_MEMBER_CHILD_SELECT), GM_CTL_SELECTION_MSG_HOVER, param, 0);
}

bool CGuildAllianceMember::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case GUILD_ALLY_ENTRY_MSG_DESELECT:
    // Selection is shown twice, by the colour of the title and by the frame behind the entry, and
    // both have to change together.
    case GUILD_ALLY_ENTRY_MSG_SELECT: {
        const bool selected = hdr->msgId == GUILD_ALLY_ENTRY_MSG_SELECT;
        CtlTextSetColor(Child(GUILD_ALLIANCE_MEMBER_CHILD_TITLE), selected ? GUILD_ALLY_COLOR_SELECTED : GUILD_ALLY_COLOR);
        FrameSendMessage(Child(GUILD_ALLIANCE_MEMBER_CHILD_SELECT), GM_CTL_SELECTION_MSG_SELECTED, selected ? 1 : 0, 0);
        return true;
    }
    case GUILD_ALLY_ENTRY_MSG_SHOW:
        Show(reinterpret_cast<const GuildAllianceRecord*>(param1));
        return true;
    case GUILD_WIN_MSG_ALLIANCE_GUILD:
    case GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        // Every entry receives these broadcasts, so each one refreshes only when the first word is
        // its own guild.
        if (words && words[0] == m_guild)
            Values();
        return false;
    }
    default:
        return false;
    }
}

}  // namespace

// The classes are local to this source, so other code reaches them only through these four
// procedures. The page creates the list by its procedure, the list its categories and a category
// its entries, which is why all four are visible outside the namespace.
int GuildAllianceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildAlliance>(hdr, param1, param2);
}

int GuildAllianceListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildAllianceList>(hdr, param1, param2);
}

int GuildAllianceCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildAllianceCategory>(hdr, param1, param2);
}

int GuildAllianceMemberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildAllianceMember>(hdr, param1, param2);
}
