// Guild invitations.
//
// The list shows the guild client's waiting invitations of one type and
// follows its invitation table (0x100000D3 added, 0x100000D4 removed).
// Accept and Decline start the guild transactions of the selected
// invitation; the item's frame user value holds the transaction pending
// for it, and an accept stays pending for the list's life once it
// succeeded (the guild client then drops the invitation or the window is
// rebuilt), so Accept cannot be pressed twice.  A failed result frees the
// buttons again.
//
// A guest invitation counts down its eight hours: the minutes the server
// said had passed when it arrived plus the time since then, refreshed
// every 30 seconds.
//
// The editor takes a name and starts the invitation of its type once the
// carried gold covers the cost and, where the type asks for it, the
// player confirmed.
#include "qv/ui/game/guild/guildinvitationlist.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ostimeconv.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/consttime.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctleditfocus.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/guild/guildcategory.h"
#include "qv/ui/game/guild/guildtransaction.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// Runs three frame classes behind the procs at the end: a list panel, the entry frames it puts
// into its frame list, and a one-line editor. The list is filled at creation from the guild
// client's enumeration and then kept current by window messages. An entry's item code is the
// invitation's slot, so selection, removal and GuildCliGetInviteEntry all work with the same
// number. Entries report clicks upward as notifications, and the list turns Accept and Decline
// into transactions whose failure returns through GUILD_WIN_MSG_TRANSACTION. The editor runs on
// its own and takes its cost, length limit, texts and transaction from the table behind
// GuildInviteGetDef.
enum : unsigned {
    GUILD_INVLIST_HEADER_STYLES = 0xA0000,
    GUILD_INVLIST_BUTTON_STYLES = 0x20000,
    GUILD_INVLIST_VIEW_STYLES = 0x20000,
    GUILD_INVLIST_LIST_STYLES = 0x18000,
    GUILD_INVITE_TEXT_STYLES = 0x80000,
    GUILD_INVITE_TIME_STYLES = 0x88000,
    GUILD_INVITE_SMALL_TEXT_STYLE = 2,
    GUILD_INVITE_TEXT_FLAGS = 16,
    // The enum is unsigned, so -1 is stored wrapped and has to be cast back to int when it is
    // handed to FrameSetLayer.
    GUILD_INVITE_SELECT_LAYER = (unsigned)-1,
    GUILD_INVITE_TIMER = 0,
    GUILD_INVEDIT_EDIT_STYLES = 0x92E000,
    GUILD_INVEDIT_GOLD_STYLES = 0x21000,
    GUILD_INVEDIT_BOX_STYLES = 0x254030,
    // Stands for "no text" in the invite table: a hint with this id is not set, and a confirmation
    // with this id is not asked for. An unknown invitation type also gets it as header and Accept
    // text.
    GUILD_INVITE_NO_TEXT = 100298,
    GUILD_INVITE_NOTIFY_ACTIVATED = 8,  // an entry double-clicked
    // Texts.
    GUILD_STR_DECLINE = 529,
    GUILD_STR_INVITER = 522,            // {7: inviter, 11: date}
    GUILD_STR_PLUS = 8,                 // {7: "+"}
    GUILD_INVITE_STR_YES = 25,
    GUILD_INVITE_STR_NO = 26,
};

// The label changes once a minute at the finest, so with this interval it lags by about half a
// minute at most.
constexpr float GUILD_INVITE_TIMER_SECONDS = 30.0f;
constexpr float GUILD_INVEDIT_BUTTON_WIDTH = 28.0f;
constexpr float GUILD_INVEDIT_GOLD_WIDTH = 80.0f;
constexpr float GUILD_INVEDIT_GAP = 4.0f;
constexpr uint32_t GUILD_INVITE_COLOR = 0xFFF0F0F0;
constexpr uint32_t GUILD_INVITE_COLOR_SELECTED = 0xFFFFEAB8;

// The row number is the invitation type, so the rows must stay in the order of the type values,
// here and in s_inviteListText. Both arrays have a fixed size: a row left out would compile and be
// filled with zeros.
const GuildInviteDef s_inviteDef[GUILD_INVITE_KINDS] = {
    {1000, 28231, 32, GUILD_INVITE_NO_TEXT, TRANSACTION_INVITE_GUILD, 523},
    {100, 28232, 20, GUILD_INVITE_NO_TEXT, TRANSACTION_INVITE_GUEST, 524},
    {100, 28233, 20, GUILD_INVITE_NO_TEXT, TRANSACTION_INVITE_MEMBER, 525},
};

// Text ids that differ by invitation type. Decline has no field because its button carries the
// same text for all types.
struct GuildInviteListText {
    unsigned header;
    unsigned accept;
};
const GuildInviteListText s_inviteListText[GUILD_INVITE_KINDS] = {{517, 528}, {530, 518}, {27727, 528}};

const wchar_t GUILD_FORM_INVLIST[] = L"GuildInvitationList";
const wchar_t GUILD_FORM_INVLIST_ACCEPT[] = L"GuildInvitationList-Accept";
const wchar_t GUILD_FORM_INVLIST_BOTH[] = L"GuildInvitationList-AcceptDecline";
const wchar_t GUILD_FORM_INVITATION[] = L"GuildInvitation";
const wchar_t GUILD_FORM_INVEDIT[] = L"GuildInviteEdit";
const wchar_t GUILD_FORM_INVEDIT_NO_GOLD[] = L"GuildInviteEdit-NoGold";

// OnClassMessage of the list has a case for each of these, so the array and that switch are to be
// changed together.
const unsigned s_inviteListMessages[] = {GUILD_WIN_MSG_RANK, GUILD_WIN_MSG_INVITE_ADDED, GUILD_WIN_MSG_INVITE_DROPPED,
                                         GUILD_WIN_MSG_TRANSACTION};

// Returns coded text, which is why the caller passes it as a TEXT_PARAM_CODED argument and not as
// a plain string.
const wchar_t* GuildInviteShortDate(uint32_t packed) {
    return ConstTimeFormatDateShort(OsPackedDateToFileTime(packed), true);
}

// ---- the list ----

class CGuildInvitationList : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool AcceptAllowed() const;
    // Says whether the type offers a decline at all, whatever is selected: membership does, an
    // alliance only in guild state 5, a guest invitation never. Where this is true AcceptAllowed
    // is true as well, and Refresh relies on that when it picks the form.
    bool DeclineAllowed() const { return m_type == GUILD_INVITE_TYPE_MEMBER || (m_type == GUILD_INVITE_TYPE_ALLIANCE &&
                                                                              GuildCliGetState() == 5); }
    void Add(const GuildInvitation* invite);
    void Refresh();
    void Accept();
    void Decline();
    void Failed(unsigned id);

    // Accept transaction in progress, 0 for none. It blocks Accept for the whole list whichever
    // entry is selected, while Decline looks only at the selected entry's user value. Accept sets
    // it and Failed clears it.
    unsigned m_acceptTransactionId = 0;
    // Set once at creation. An unknown value is kept as it came, so it must be compared with
    // GUILD_INVITE_KINDS before it indexes a table.
    unsigned m_type = 0;
};

// Depends on the type and the player's present situation, not on the selection. The answer can
// change while the list is open, so Refresh asks again each time instead of storing it.
bool CGuildInvitationList::AcceptAllowed() const {
    switch (m_type) {
    case GUILD_INVITE_TYPE_ALLIANCE: return GuildCliGetState() == 5;
    case GUILD_INVITE_TYPE_GUEST: return GuildWindowMapKind() != GUILD_MAP_KIND_NO_HALL_TRAVEL;
    default: return true;
    }
}

void CGuildInvitationList::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    // The type travels as the value of the creation parameter itself; it is not a pointer to be
    // followed.
    m_type = (unsigned)(uintptr_t)GuildCreateParam(param);
    const bool known = m_type < GUILD_INVITE_KINDS;
    if (!known)
        LogMsg(LOG_SEVERITY_WARNING, "GuildInvitationList: invitation type %u unknown", m_type);
    if (unsigned header = FrameCreate(id, GUILD_INVLIST_HEADER_STYLES, GUILD_INVITE_LIST_CHILD_HEADER, CtlTextProc,
                                      nullptr, L"TxtHeader"))
        CtlTextSetCodedText(header, TextEncodeId(known ? s_inviteListText[m_type].header : GUILD_INVITE_NO_TEXT));
    if (unsigned accept = FrameCreate(id, GUILD_INVLIST_BUTTON_STYLES, GUILD_INVITE_LIST_CHILD_ACCEPT, UiCtlBtnProc,
                                      nullptr, L"BtnAccept"))
        CtlBtnSetCodedText(accept, TextEncodeId(known ? s_inviteListText[m_type].accept : GUILD_INVITE_NO_TEXT));
    if (unsigned decline = FrameCreate(id, GUILD_INVLIST_BUTTON_STYLES, GUILD_INVITE_LIST_CHILD_DECLINE, UiCtlBtnProc,
                                       nullptr, L"BtnDecline"))
        CtlBtnSetCodedText(decline, TextEncodeId(GUILD_STR_DECLINE));
    // The view is created around the frame list: the panel's child is the view, and the list
    // functions are then called with the view's frame id.
    CtlViewCreate list = {GUILD_INVLIST_LIST_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, GUILD_INVLIST_VIEW_STYLES, GUILD_INVITE_LIST_CHILD_LIST, UiCtlViewProc, &list,
                                    L"ListInvites"))
        FramePushClass(view, UiCtlPanelProc, 0);
    for (unsigned msg : s_inviteListMessages)
        FrameRegisterMessage(id, msg);
    unsigned cursor = 0;
    // The cursor starts at 0 and is moved on by the call until it returns null. Invitations of
    // other types come through here too and are dropped by Add.
    for (const GuildInvitation* invite = GuildCliEnumInvites(&cursor); invite; invite = GuildCliEnumInvites(&cursor))
        Add(invite);
    // Needed even when nothing was added: it disables and hides the buttons as required and
    // applies the first form.
    Refresh();
}

// Serves both the first fill and GUILD_WIN_MSG_INVITE_ADDED, which is not limited to this list's
// type, so null and other kinds are ignored here. The slot becomes the item code, and the
// invitation pointer becomes the entry's creation parameter.
void CGuildInvitationList::Add(const GuildInvitation* invite) {
    if (!invite || invite->kind != m_type)
        return;
    CtlFrameListAddItem(Child(GUILD_INVITE_LIST_CHILD_LIST), 0, invite->slot, GuildInvitationProc,
                        const_cast<GuildInvitation*>(invite));
}

// Recomputes both buttons and the form from the current state, so it may be called at any time and
// as often as needed. Example: entry A is being accepted under id 7. With A selected both buttons
// are disabled, since its user value is 7. With entry B selected its user value is 0, so Decline
// is enabled where the type allows it, but Accept stays disabled because m_acceptTransactionId is
// still 7.
void CGuildInvitationList::Refresh() {
    const unsigned list = Child(GUILD_INVITE_LIST_CHILD_LIST);
    unsigned selected = 0;
    const bool hasSelection = list && CtlFrameListGetSelection(list, &selected);
    // A selected code without an item frame counts as no selection, which disables both buttons.
    const unsigned item = hasSelection ? CtlFrameListGetItemFrameId(list, selected) : 0;
    const unsigned pending = item ? FrameGetUserData(item) : 0;
    const bool accept = AcceptAllowed(), decline = DeclineAllowed();
    const unsigned acceptBtn = Child(GUILD_INVITE_LIST_CHILD_ACCEPT), declineBtn = Child(GUILD_INVITE_LIST_CHILD_DECLINE);
    FrameEnable(acceptBtn, accept && item && !pending && !m_acceptTransactionId);
    FrameEnable(declineBtn, decline && item && !pending);
    FrameShow(acceptBtn, accept);
    FrameShow(declineBtn, decline);
    // Decline is tested first because it implies accept, so that form has room for both buttons. A
    // guest list on a map without hall travel has neither and gets the plain form.
    FrameApplyForm(m_frameId, decline ? GUILD_FORM_INVLIST_BOTH : accept ? GUILD_FORM_INVLIST_ACCEPT
                                                                         : GUILD_FORM_INVLIST);
}

void CGuildInvitationList::Accept() {
    // Refresh disables the button while an accept is running, so arriving here with an id set
    // means the button state and the id no longer agree.
    if (m_acceptTransactionId) {
        AssertFail("!m_acceptTransactionId", __FILE__, __LINE__);
        return;
    }
    const unsigned list = Child(GUILD_INVITE_LIST_CHILD_LIST);
    unsigned index = 0;
    if (!list || !CtlFrameListGetSelection(list, &index))
        return;
    const GuildInvitation* invite = GuildCliGetInviteEntry(index);
    if (!invite) {
        // The invitation went while its item was still shown.
        LogMsg(LOG_SEVERITY_WARNING, "GuildInvitationList: invitation %u is gone", index);
        return;
    }
    // The guild client keeps no accepted flag of an invitation: a guest
    // invitation accepted before is accepted again by the server, whose
    // answer then lets the player travel.
    const unsigned type = m_type == GUILD_INVITE_TYPE_MEMBER ? TRANSACTION_ACCEPT_MEMBERSHIP : TRANSACTION_ACCEPT_INVITE;
    const unsigned id = GuildTransactionStart(type, index, invite->guildName);
    // The id is kept in two places: here to block further accepts, and on the item so that Failed
    // can find the entry. An id of 0 counts as nothing pending in both.
    m_acceptTransactionId = id;
    if (unsigned item = CtlFrameListGetItemFrameId(list, index))
        FrameSetUserData(item, id);
}

// Unlike Accept it keeps no id for the list, so declines of different entries may run side by
// side. A second decline of the same entry is prevented by the item's user value, which disables
// the button in Refresh.
void CGuildInvitationList::Decline() {
    const unsigned list = Child(GUILD_INVITE_LIST_CHILD_LIST);
    unsigned index = 0;
    if (!list || !CtlFrameListGetSelection(list, &index))
        return;
    const GuildInvitation* invite = GuildCliGetInviteEntry(index);
    if (!invite) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildInvitationList: invitation %u is gone", index);
        return;
    }
    const unsigned type = m_type == GUILD_INVITE_TYPE_MEMBER ? TRANSACTION_DECLINE_MEMBERSHIP
                                                             : TRANSACTION_DECLINE_INVITE;
    const unsigned id = GuildTransactionStart(type, index, invite->guildName);
    if (unsigned item = CtlFrameListGetItemFrameId(list, index))
        FrameSetUserData(item, id);
}

// Releases what waits for a failed transaction: first the list's accept id, then the entry that
// carries the id. The window message is not limited to transactions of this list; an id that
// matches nothing here changes no entry and merely leads to a refresh.
void CGuildInvitationList::Failed(unsigned id) {
    if (!id)
        return;
    if (m_acceptTransactionId == id)
        m_acceptTransactionId = 0;
    const unsigned list = Child(GUILD_INVITE_LIST_CHILD_LIST);
    unsigned frame = 0, code = 0;
    // With an empty list frame keeps its 0 and the loop is skipped.
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    while (frame) {
        if (FrameGetUserData(frame) == id) {
            FrameSetUserData(frame, 0);
            unsigned selected = 0;
            if (CtlFrameListGetSelection(list, &selected) && selected == code)
                Refresh();
            return;
        }
        const unsigned previous = code;
        // Reset before each step, so the loop ends when the call has no further item to write.
        frame = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, previous, &frame, &code);
    }
    // The accept of an item that is gone: the buttons follow the cleared id.
    Refresh();
}

void CGuildInvitationList::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case GUILD_INVITE_LIST_CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            // The list wraps what an entry sent: param1 of its own record points to the entry's
            // record, whose notifyId tells a double click from other notifications.
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (item && item->notifyId == GUILD_INVITE_NOTIFY_ACTIVATED) {
                const unsigned accept = Child(GUILD_INVITE_LIST_CHILD_ACCEPT);
                // A double click goes through the Accept button instead of calling Accept
                // directly, so it does nothing whenever the button is hidden or disabled. Accept
                // then works on the list's selection.
                if (FrameIsShown(accept) && FrameIsEnabled(accept))
                    CtlSend70(accept);
            }
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            Refresh();
        }
        break;
    case GUILD_INVITE_LIST_CHILD_ACCEPT:
        if (n->notifyId == FRAME_NOTIFY_EX) {
            Accept();
            // Accept only records the pending id; this call is what turns it into disabled
            // buttons. It does no harm when Accept returned early.
            Refresh();
        }
        break;
    case GUILD_INVITE_LIST_CHILD_DECLINE:
        if (n->notifyId == FRAME_NOTIFY_EX) {
            Decline();
            Refresh();
        }
        break;
    default:
        break;
    }
}

bool CGuildInvitationList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_RANK:
        Refresh();
        return true;
    case GUILD_WIN_MSG_INVITE_ADDED:
        Add(reinterpret_cast<const GuildInvitation*>(param1));
        Refresh();
        return true;
    case GUILD_WIN_MSG_INVITE_DROPPED: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        const unsigned list = Child(GUILD_INVITE_LIST_CHILD_LIST);
        // The first word is the slot of the dropped invitation. The message also comes for
        // invitations of other types, which have no item here and are passed over.
        if (words && CtlFrameListGetItemFrameId(list, words[0])) {
            // The item must go before the refresh, or Refresh would still find it selected and
            // enable the buttons for it.
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, words[0], 0);
            Refresh();
        }
        return true;
    }
    case GUILD_WIN_MSG_TRANSACTION: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        // The first word is the transaction id, the second its result, where nonzero means
        // failure. A success changes nothing here, so the pending ids stay set.
        if (words && words[1])
            Failed(words[0]);
        return false;
    }
    default:
        return false;
    }
}

// ---- an entry ----

class CGuildInvitation : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnMouseDown(uintptr_t param) override;
    void OnMouseOver(uintptr_t param) override;
    void OnTimer(uintptr_t) override;
    void OnSizeQuery(uintptr_t query) override {
        GuildEntryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query), 40.0f);
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ShowTime(bool force);

    // Slot of the invitation. The entry keeps this and not the pointer, and looks the invitation
    // up again for each time update, since it may have been dropped meanwhile.
    unsigned m_index = 0;
    // Last time shown, so that an unchanged label is not set again. The start values cannot come
    // out of the countdown.
    unsigned m_hours = ~0u, m_minutes = ~0u;
};

void CGuildInvitation::OnCreate(uintptr_t param) {
    const GuildInvitation* invite = reinterpret_cast<const GuildInvitation*>(GuildCreateParam(param));
    if (!invite) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned id = m_frameId;
    m_index = invite->slot;
    if (unsigned guild = FrameCreate(id, GUILD_INVITE_TEXT_STYLES, GUILD_INVITE_CHILD_GUILD, CtlTextProc, nullptr,
                                     L"TxtGuild")) {
        // Arguments follow as pairs of parameter id and value, closed by 0u. Leaving out the
        // terminator would make the call read past its arguments.
        CtlTextSetCodedText(guild, TextEncodeIdArgs(GUILD_STR_GUILD_NAME, (unsigned)TEXT_PARAM_STR1, invite->guildName,
                                                    (unsigned)(TEXT_PARAM_STR1 + 1), invite->guildTag, 0u));
        CtlSetValue75(guild, GUILD_INVITE_TEXT_FLAGS);
        CtlTextSetColor(guild, GUILD_INVITE_COLOR);
    }
    if (unsigned inviter = FrameCreate(id, GUILD_INVITE_TEXT_STYLES, GUILD_INVITE_CHILD_INVITER, CtlTextProc, nullptr,
                                       L"TxtInviter")) {
        FrameSetTextStyle(inviter, GUILD_INVITE_SMALL_TEXT_STYLE);
        CtlTextSetCodedText(inviter, TextEncodeIdArgs(GUILD_STR_INVITER, (unsigned)TEXT_PARAM_STR1, invite->inviterName,
                                                      (unsigned)(TEXT_PARAM_CODED1 + 1),
                                                      GuildInviteShortDate(invite->valueJ), 0u));
    }
    if (invite->kind == GUILD_INVITE_TYPE_GUEST) {
        if (unsigned time = FrameCreate(id, GUILD_INVITE_TIME_STYLES, GUILD_INVITE_CHILD_TIME, CtlTextProc, nullptr,
                                        L"TxtTime"))
            FrameSetTextStyle(time, GUILD_INVITE_SMALL_TEXT_STYLE);
        // Has to follow the creation of the time text, which ShowTime finds by its child code. It
        // is forced so that the label is filled whatever the stored values are.
        ShowTime(true);
        FrameSetTimer(id, GUILD_INVITE_TIMER, GUILD_INVITE_TIMER_SECONDS);
    }
    if (unsigned select = FrameCreate(id, 0, GUILD_INVITE_CHILD_SELECT, GmCtlSelectionProc, nullptr, L"Select"))
        FrameSetLayer(select, (int)GUILD_INVITE_SELECT_LAYER);
    FrameApplyForm(id, GUILD_FORM_INVITATION);
}

// Example with eight hours as 480 minutes: the server said 30 minutes had passed and 90000 ms have
// gone by since. 90000 / 60000 gives 1 whole minute, so elapsed is 31 and 449 minutes remain,
// shown as 8 hours.
void CGuildInvitation::ShowTime(bool force) {
    const GuildInvitation* invite = GuildCliGetInviteEntry(m_index);
    if (!invite)
        return;
    const uint32_t elapsed = invite->valueK + (TimeGetMs() - invite->timeReceived) / 60000u;
    unsigned hours = 0, minutes = 0;
    GuildInviteGuestTime(elapsed, &hours, &minutes);
    // While hours are shown minutes is 0, so the text is rebuilt once an hour and not at every
    // tick; in the last hour it follows the minutes.
    if (!force && hours == m_hours && minutes == m_minutes)
        return;
    m_hours = hours;
    m_minutes = minutes;
    const unsigned text = hours ? GUILD_STR_GUEST_HOURS : GUILD_STR_GUEST_MINUTES;
    CtlTextSetCodedText(Child(GUILD_INVITE_CHILD_TIME),
                        TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_NUM1, hours ? hours : minutes, 0u));
}

void CGuildInvitation::OnTimer(uintptr_t) {
    ShowTime(false);
    // Set anew at each tick, also when the time has run out. An expired entry shows 0 minutes and
    // is not removed here; that is left to the drop message.
    FrameSetTimer(m_frameId, GUILD_INVITE_TIMER, GUILD_INVITE_TIMER_SECONDS);
}

void CGuildInvitation::OnMouseDown(uintptr_t param) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
    if (!mouse || mouse->button != 0)
        return;
    // Bit 0 of the flag marks a double click. An ordinary press asks the list to select this
    // entry; the entry does not change its own look until the list answers with the selected
    // message.
    FrameNotify(m_frameId, (mouse->flag & 1) ? (unsigned)GUILD_INVITE_NOTIFY_ACTIVATED : (unsigned)CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
}

void CGuildInvitation::OnMouseOver(uintptr_t param) {
    FrameSendMessage(Child(GUILD_INVITE_CHILD_SELECT), GM_CTL_SELECTION_MSG_HOVER, param, 0);
}

// Takes only the list's selected and deselected messages. The name's colour and the selection
// frame are changed together so that they cannot disagree.
bool CGuildInvitation::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    const bool selected = hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED;
    if (!selected && hdr->msgId != CTL_FRAMELIST_ITEM_MSG_DESELECTED)
        return false;
    CtlTextSetColor(Child(GUILD_INVITE_CHILD_GUILD), selected ? GUILD_INVITE_COLOR_SELECTED : GUILD_INVITE_COLOR);
    FrameSendMessage(Child(GUILD_INVITE_CHILD_SELECT), GM_CTL_SELECTION_MSG_SELECTED, selected ? 1 : 0, 0);
    return true;
}

// ---- the editor ----

class CGuildInviteEdit : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override {
        GuildEntryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query), 28.0f);
    }
    void OnResized(uintptr_t record) override;

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Invite();
    void Send();

    unsigned m_type = 0;
};

void CGuildInviteEdit::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    m_type = (unsigned)(uintptr_t)GuildCreateParam(param);
    const GuildInviteDef* def = GuildInviteGetDef(m_type);
    // For an unknown type the editor stays without children and without a form.
    if (!def)
        return;
    if (unsigned button = FrameCreate(id, 0, GUILD_INVITE_EDIT_CHILD_BUTTON, UiCtlBtnProc, nullptr, L"BtnInvite")) {
        CtlBtnSetCodedText(button, TextEncodeIdArgs(GUILD_STR_PLUS, (unsigned)TEXT_PARAM_STR1, L"+", 0u));
        // The edit starts empty, and the button is enabled only by a change notification that
        // finds text in it.
        FrameEnable(button, false);
    }
    if (unsigned edit = FrameCreate(id, GUILD_INVEDIT_EDIT_STYLES, GUILD_INVITE_EDIT_CHILD_EDIT,
                                    GmCtlEditReleaseFocusProc, nullptr, L"EditInvite")) {
        // The same maxChars + 1 is used when the text is read back, so the limit and the read
        // buffer size agree.
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, def->maxChars + 1, 0);
        if (def->hintText != GUILD_INVITE_NO_TEXT)
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, reinterpret_cast<uintptr_t>(TextEncodeId(def->hintText)),
                             0);
    }
    // A type that costs nothing has no gold child at all; OnResized tests for the child and gives
    // its width to the edit.
    if (def->goldCost) {
        if (unsigned gold = FrameCreate(id, GUILD_INVEDIT_GOLD_STYLES, GUILD_INVITE_EDIT_CHILD_GOLD, GmGoldProc, nullptr,
                                        L"Gold"))
            FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, def->goldCost, 0);
        FrameApplyForm(id, GUILD_FORM_INVEDIT);
    } else {
        FrameApplyForm(id, GUILD_FORM_INVEDIT_NO_GOLD);
    }
    FrameSetMouseFlags(id, 0, ~0u);
}

// The edit takes the width the gold display and the button leave.
void CGuildInviteEdit::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    const float h = r->clientHeight;
    auto place = [](unsigned frame, float x, float w, float height) {
        if (!frame)
            return;
        const FramePointF pos = {x, 0.0f};
        const FrameSizeF size = {w > 0 ? w : 0, height};
        FrameSetPlacementEx(frame, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    // Laid out from the right edge. Example for a width of 300 with gold: the button is at 272,
    // gold at 272 - 84 = 188, and the edit is 184 wide, which leaves 4 between neighbours. Without
    // gold the edit is 268 wide. Below 116 with gold the edit's width would be negative, so place
    // cuts it to 0.
    float right = r->clientWidth - GUILD_INVEDIT_BUTTON_WIDTH;
    place(Child(GUILD_INVITE_EDIT_CHILD_BUTTON), right, GUILD_INVEDIT_BUTTON_WIDTH, h);
    if (unsigned gold = Child(GUILD_INVITE_EDIT_CHILD_GOLD)) {
        right -= GUILD_INVEDIT_GOLD_WIDTH + GUILD_INVEDIT_GAP;
        place(gold, right, GUILD_INVEDIT_GOLD_WIDTH, h);
    }
    place(Child(GUILD_INVITE_EDIT_CHILD_EDIT), 0.0f, right - GUILD_INVEDIT_GAP, h);
}

// Runs when the button is pressed: clears earlier messages, checks the gold, then either sends at
// once or opens the confirmation, whose answer arrives later in OnChildNotify.
void CGuildInviteEdit::Invite() {
    const GuildInviteDef* def = GuildInviteGetDef(m_type);
    if (!def)
        return;
    // An error or confirmation left from the last try would still occupy its child code, and an
    // old complaint would stay visible beside the new result.
    for (unsigned code : {(unsigned)GUILD_INVITE_EDIT_CHILD_ERROR, (unsigned)GUILD_INVITE_EDIT_CHILD_CONFIRM})
        if (unsigned old = Child(code))
            FrameDestroy(old);
    // Sized for the longest guild name. No row of s_inviteDef may have a maxChars above
    // GUILD_NAME_CHARS, or reading the text could run over this buffer and the one in Send.
    wchar_t name[GUILD_NAME_CHARS + 1] = {};
    CtlEditGetText(Child(GUILD_INVITE_EDIT_CHILD_EDIT), def->maxChars + 1, name);
    // Without the character's inventory (not yet sent) nothing is carried.
    const uint32_t carried = ItemCliHasLocalInventory() ? ItemCliGetGold() : 0;
    // The comparison also keeps the unsigned subtraction below from wrapping. Example: with a cost
    // of 100 and 40 carried, the message names 60 as missing.
    if (carried < def->goldCost) {
        const wchar_t* missing = ItemCliFormatGold(def->goldCost - carried, 0);
        UiErrorCreateTextFrame(m_frameId, GUILD_INVITE_EDIT_CHILD_ERROR,
                               TextEncodeIdArgs(def->shortGoldText, (unsigned)TEXT_PARAM_CODED1, missing,
                                                (unsigned)(TEXT_PARAM_STR1 + 1), name, 0u),
                               false, false);
        return;
    }
    if (!def->goldCost || def->confirmText == GUILD_INVITE_NO_TEXT) {
        Send();
        return;
    }
    const wchar_t* cost = ItemCliFormatGold(def->goldCost, 0);
    const unsigned box = FrameCreate(
        m_frameId, GUILD_INVEDIT_BOX_STYLES, GUILD_INVITE_EDIT_CHILD_CONFIRM, UiMsgBoxProc,
        const_cast<wchar_t*>(TextEncodeIdArgs(def->confirmText, (unsigned)TEXT_PARAM_CODED1, cost,
                                              (unsigned)(TEXT_PARAM_STR1 + 1), name, 0u)),
        L"ConfirmInvite");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_6, TextEncodeId(GUILD_INVITE_STR_YES));
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(GUILD_INVITE_STR_NO));
}

// Reached directly from Invite or from the Yes button. It reads the name from the edit itself, so
// that must happen before the edit is emptied.
void CGuildInviteEdit::Send() {
    const GuildInviteDef* def = GuildInviteGetDef(m_type);
    if (!def)
        return;
    const unsigned edit = Child(GUILD_INVITE_EDIT_CHILD_EDIT);
    wchar_t name[GUILD_NAME_CHARS + 1] = {};
    CtlEditGetText(edit, def->maxChars + 1, name);
    // The second argument depends on the transaction: here it is the address of the name, while
    // Accept and Decline pass the slot number.
    GuildTransactionStart(def->transaction, reinterpret_cast<uintptr_t>(name), name);
    CtlEditSetText(edit, L"");
    // With the edit emptied there is nothing left to invite, so the button goes back to its
    // initial state and a second press cannot send an empty name.
    FrameEnable(Child(GUILD_INVITE_EDIT_CHILD_BUTTON), false);
}

void CGuildInviteEdit::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case GUILD_INVITE_EDIT_CHILD_EDIT:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // Filled through the message's second parameter. It starts at 0, so the button stays
            // disabled if nothing is written.
            uint32_t length = 0;
            FrameSendMessage(Child(GUILD_INVITE_EDIT_CHILD_EDIT), CTL_EDIT_MSG_GET_LENGTH, 0,
                             reinterpret_cast<uintptr_t>(&length));
            FrameEnable(Child(GUILD_INVITE_EDIT_CHILD_BUTTON), length != 0);
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            const unsigned button = Child(GUILD_INVITE_EDIT_CHILD_BUTTON);
            // Enter acts through the button and is therefore ignored while the edit is empty.
            if (FrameIsEnabled(button))
                CtlSend70(button);
        }
        break;
    case GUILD_INVITE_EDIT_CHILD_BUTTON:
        if (n->notifyId == FRAME_NOTIFY_EX)
            Invite();
        break;
    case GUILD_INVITE_EDIT_CHILD_CONFIRM:
        // Button 6 is the one labelled Yes in Invite. Other answers start nothing and leave the
        // typed name in the edit.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6)
            Send();
        break;
    default:
        break;
    }
}

}  // namespace

// An unknown type raises an assertion and yields null, so callers must test the result before
// using it. The returned row belongs to the static table and is not to be freed.
const GuildInviteDef* GuildInviteGetDef(unsigned inviteType) {
    if (inviteType >= GUILD_INVITE_KINDS) {
        AssertFail("(unsigned)inviteType < arrsize(s_inviteDef)", __FILE__, __LINE__);
        return nullptr;
    }
    return &s_inviteDef[inviteType];
}

// Yields either hours or minutes, never both, and 0 for both once the time is up. Hours are
// rounded up: with 480 minutes in total, 419 elapsed leaves 61, and (61 + 59) / 60 gives 2 hours;
// 420 leaves 60 and gives 1 hour; 421 gives 59 minutes. Either output pointer may be null.
void GuildInviteGuestTime(uint32_t elapsedMinutes, unsigned* hours, unsigned* minutes) {
    // Tested before subtracting, since an elapsed time past the limit would otherwise wrap to a
    // huge remainder.
    const unsigned remaining = elapsedMinutes < GUILD_GUEST_MINUTES ? GUILD_GUEST_MINUTES - elapsedMinutes : 0;
    const unsigned h = remaining >= 60 ? (remaining + 59) / 60 : 0;
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = h ? 0 : remaining;
}

int GuildInvitationListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildInvitationList>(hdr, param1, param2);
}

// The creation parameter must point to a GuildInvitation; CGuildInvitationList::Add supplies it
// when it adds an item.
int GuildInvitationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildInvitation>(hdr, param1, param2);
}

// The creation parameter is the invitation type as a number, as for the list, and must be below
// GUILD_INVITE_KINDS for the editor to build its children.
int GuildInviteEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildInviteEdit>(hdr, param1, param2);
}
