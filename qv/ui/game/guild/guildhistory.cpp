// Guild status page: the message of the day above the guild's history.
//
// Officers and the leader edit the message of the day: Edit makes the text
// writable, Submit sends it (request 198, transaction id 0: the result
// needs no answer of the window) and Cancel shows the stored message again.
// While editing, messages of the day arriving from the server are not shown,
// so the text being typed is never overwritten; a demotion below officer
// cancels the editing.  Whether the panel is editing is the enabled state
// of Cancel.
//
// The history lists the guild's events, newest on top, and grows while the
// page is shown.  Events are other players' texts: one that is not a sound
// coded text is not shown.
#include "qv/ui/game/guild/guildhistory.h"

#include "base/os/win32/ostimeconv.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/consttime.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/controls/gmctleditfocus.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs the page's two panels, which GuildStatusProc creates and whose messages go to a controller
// object each. Both controllers fill themselves from the guild client's data in OnCreate and then
// register for the window messages that keep them current. In the message panel, keys and a
// demotion are turned into presses of Submit or Cancel, so clicks, keys and rank changes share the
// code in OnChildNotify. Show reads the editing state from the buttons, so the buttons must be
// switched before it is called.
enum : unsigned {
    GUILD_HISTORY_TITLE_STYLES = 0x80000,
    GUILD_HISTORY_TITLE_TEXT_STYLE = 8,
    GUILD_HISTORY_LIST_STYLES = 0x20000,
    GUILD_HISTORY_ITEM_INSET = 4,
    GUILD_MOTD_BUTTON_STYLES = 0x20000,
    GUILD_MOTD_EDIT_STYLES = 0x2E0000,
    GUILD_MOTD_AUTHOR_STYLES = 0xC8000,
    GUILD_MOTD_EDIT_RANK = 4,           // officers and the leader edit
    // Texts.
    GUILD_STR_HISTORY_TITLE = 577,
    GUILD_STR_HISTORY_EVENT = 31279,    // {10: date, 11: event}
    GUILD_STR_MOTD_TITLE = 580,
    GUILD_STR_MOTD_EDIT = 18,
    GUILD_STR_MOTD_SUBMIT = 23,
    GUILD_STR_MOTD_CANCEL = 24,
    GUILD_STR_MOTD_AUTHOR = 579,        // {7: author}
    GUILD_STR_MOTD_EDITING = 578,
    GUILD_STR_EMPTY = 0,
};

const wchar_t GUILD_FORM_STATUS[] = L"GuildStatus";
const wchar_t GUILD_FORM_MOTD[] = L"GuildMotd";
const wchar_t GUILD_FORM_HISTORY[] = L"GuildHistory";

// ---- history ----

int GuildHistoryEventProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Naming the text control as the class makes an entry a text control in which just the
        // client insets differ.
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CLIENT_INSETS: {
        // The default answer comes first and the inset is added to it at both vertical edges: a
        // default of 2 becomes 6.
        const int result = FrameDefProc(hdr, param1, param2);
        if (FrameRectF* r = reinterpret_cast<FrameRectF*>(param2)) {
            r->y0 += GUILD_HISTORY_ITEM_INSET;
            r->y1 += GUILD_HISTORY_ITEM_INSET;
        }
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

class CGuildHistory : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Add(const GuildEvent* event);
    // Advances for each event that passes validation, so codes are not reused within a panel and a
    // rejected event takes none.
    unsigned m_next = 1;    // item code of the next event
};

void CGuildHistory::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned title = FrameCreate(id, GUILD_HISTORY_TITLE_STYLES, GUILD_HISTORY_CHILD_TITLE, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(GUILD_STR_HISTORY_TITLE)), L"TxtTitle"))
        FrameSetTextStyle(title, GUILD_HISTORY_TITLE_TEXT_STYLE);
    CtlViewCreate list = {0, CtlFrameListProc, nullptr};
    FrameCreate(id, GUILD_HISTORY_LIST_STYLES, GUILD_HISTORY_CHILD_EVENTS, UiCtlViewProc, &list, L"ListEvents");
    FrameApplyForm(id, GUILD_FORM_HISTORY);
    // Stops at the first index without an event. Each Add puts its entry in front, so events 0, 1,
    // 2 end up listed as 2, 1, 0, and one arriving later goes above them.
    for (unsigned n = 0; const GuildEvent* event = GuildCliGetHistoryEvent(n); ++n)
        Add(event);
    FrameRegisterMessage(id, GUILD_WIN_MSG_HISTORY);
}

void CGuildHistory::Add(const GuildEvent* event) {
    // The text is embedded as a coded argument in a larger coded text below, so it has to be
    // checked before that text is built.
    if (!TextValidateCoded(event->text)) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildHistory: an event's text is not a valid coded text; not shown");
        return;
    }
    const wchar_t* date = ConstTimeFormatDateShort(OsPackedDateToFileTime(event->value), true);
    // The arguments are pairs of parameter id and value, ended by the 0; the two consecutive ids
    // fill the date and event slots of the string.
    const wchar_t* text = TextEncodeIdArgs(GUILD_STR_HISTORY_EVENT, (unsigned)TEXT_PARAM_CODED1, date,
                                           (unsigned)(TEXT_PARAM_CODED1 + 1), event->text, 0u);
    const unsigned list = FrameGetChild(m_frameId, GUILD_HISTORY_CHILD_EVENTS);
    const unsigned code = m_next++;
    // The item is moved to the front just when adding it succeeded; the code is used up either
    // way.
    if (CtlFrameListAddItem(list, 0, code, GuildHistoryEventProc, const_cast<wchar_t*>(text)))
        CtlFrameListMoveItem(list, code, CTL_FRAMELIST_REL_FIRST, 0);
}

bool CGuildHistory::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != GUILD_WIN_MSG_HISTORY)
        return false;
    // A message without an event is logged but still answered as handled.
    if (const GuildEvent* event = reinterpret_cast<const GuildEvent*>(param1))
        Add(event);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GuildHistory: an event message without its event");
    return true;
}

// ---- message of the day ----

class CGuildMotd : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Because this reads the button itself, enabling or disabling Cancel anywhere switches the
    // mode; there is no separate flag to keep in step.
    bool Editing() const { return FrameIsEnabled(Child(GUILD_MOTD_CHILD_CANCEL)); }
    void ShowButtons(bool shown);
    void Show(const wchar_t* text);
    void SetAuthor(const wchar_t* author);
    void LeaveEdit();
};

void CGuildMotd::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned title = FrameCreate(id, GUILD_HISTORY_TITLE_STYLES, GUILD_MOTD_CHILD_TITLE, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(GUILD_STR_MOTD_TITLE)), L"TxtTitle"))
        FrameSetTextStyle(title, GUILD_HISTORY_TITLE_TEXT_STYLE);
    const struct {
        unsigned code, text;
        const wchar_t* name;
    } buttons[] = {{GUILD_MOTD_CHILD_EDIT, GUILD_STR_MOTD_EDIT, L"BtnEdit"},
                   {GUILD_MOTD_CHILD_SUBMIT, GUILD_STR_MOTD_SUBMIT, L"BtnSubmit"},
                   {GUILD_MOTD_CHILD_CANCEL, GUILD_STR_MOTD_CANCEL, L"BtnCancel"}};
    for (const auto& b : buttons)
        if (unsigned button = FrameCreate(id, GUILD_MOTD_BUTTON_STYLES, b.code, UiCtlBtnProc, nullptr, b.name))
            CtlBtnSetCodedText(button, TextEncodeId(b.text));
    // The limit is one more than GUILD_MOTD_CHARS, the same size as the buffer Submit reads the
    // text into.
    if (unsigned edit = FrameCreate(id, GUILD_MOTD_EDIT_STYLES, GUILD_MOTD_CHILD_MESSAGE, GmCtlEditReleaseFocusProc,
                                    nullptr, L"EditMessage"))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, GUILD_MOTD_CHARS + 1, 0);
    FrameCreate(id, GUILD_MOTD_AUTHOR_STYLES, GUILD_MOTD_CHILD_AUTHOR, CtlTextProc, nullptr, L"TxtAuthor");
    FrameApplyForm(id, GUILD_FORM_MOTD);
    // Has to come before Show: until Cancel is disabled, Editing could answer true, and Show would
    // then make the text writable and take the focus.
    LeaveEdit();
    Show(GuildCliGetOwnGuildText());
    SetAuthor(GuildCliGetMotdAuthor());
    FrameRegisterMessage(id, GUILD_WIN_MSG_MOTD);
    FrameRegisterMessage(id, GUILD_WIN_MSG_RANK);
}

void CGuildMotd::ShowButtons(bool shown) {
    for (unsigned code : {(unsigned)GUILD_MOTD_CHILD_EDIT, (unsigned)GUILD_MOTD_CHILD_SUBMIT,
                          (unsigned)GUILD_MOTD_CHILD_CANCEL})
        FrameShow(Child(code), shown);
}

void CGuildMotd::Show(const wchar_t* text) {
    const unsigned edit = Child(GUILD_MOTD_CHILD_MESSAGE);
    // Null keeps what the edit control holds and just refreshes its read-only state and focus; an
    // empty string does replace the text.
    if (text)
        CtlEditSetText(edit, text);
    const bool editing = Editing();
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_READONLY, editing ? 0 : 1, 0);
    if (editing)
        FrameSetFocus(edit);
}

void CGuildMotd::SetAuthor(const wchar_t* author) {
    const unsigned text = Child(GUILD_MOTD_CHILD_AUTHOR);
    // A null and an empty name are treated alike, so the line is cleared rather than showing the
    // author text without a name.
    if (author && author[0])
        CtlTextSetCodedText(text, TextEncodeIdArgs(GUILD_STR_MOTD_AUTHOR, (unsigned)TEXT_PARAM_STR1, author, 0u));
    else
        CtlTextSetCodedText(text, TextEncodeId(GUILD_STR_EMPTY));
}

// Resets the buttons alone, to Edit enabled for rank 4 and up and to none shown below that.
// Callers follow it with Show and SetAuthor to bring the text and the author line into step.
void CGuildMotd::LeaveEdit() {
    const bool officer = GuildCliGetState() >= GUILD_MOTD_EDIT_RANK;
    ShowButtons(officer);
    FrameEnable(Child(GUILD_MOTD_CHILD_SUBMIT), false);
    FrameEnable(Child(GUILD_MOTD_CHILD_CANCEL), false);
    FrameEnable(Child(GUILD_MOTD_CHILD_EDIT), officer);
}

void CGuildMotd::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    // The keys are passed to the buttons instead of being handled here, so Enter and Escape take
    // the same path as a click.
    case GUILD_MOTD_CHILD_MESSAGE:
        if (n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            CtlSend70(Child(GUILD_MOTD_CHILD_SUBMIT));
        else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE)
            CtlSend70(Child(GUILD_MOTD_CHILD_CANCEL));
        break;
    case GUILD_MOTD_CHILD_EDIT:
        if (n->notifyId != FRAME_NOTIFY_EX)
            break;
        // The rank is checked again at the click. Below rank 4 Cancel is not enabled, so the Show
        // further down leaves the text read-only.
        if (GuildCliGetState() >= GUILD_MOTD_EDIT_RANK) {
            ShowButtons(true);
            FrameEnable(Child(GUILD_MOTD_CHILD_SUBMIT), true);
            FrameEnable(Child(GUILD_MOTD_CHILD_CANCEL), true);
        }
        FrameEnable(Child(GUILD_MOTD_CHILD_EDIT), false);
        // Null keeps the current message as the starting point of the edit. Cancel is already
        // enabled here, so the control becomes writable and gets the focus.
        Show(nullptr);
        CtlTextSetCodedText(Child(GUILD_MOTD_CHILD_AUTHOR), TextEncodeId(GUILD_STR_MOTD_EDITING));
        break;
    case GUILD_MOTD_CHILD_CANCEL:
        if (n->notifyId != FRAME_NOTIFY_EX)
            break;
        // What was typed is dropped by reading text and author back from the guild client, which
        // also brings in a message that arrived during the edit if the client holds it by then.
        LeaveEdit();
        Show(GuildCliGetOwnGuildText());
        SetAuthor(GuildCliGetMotdAuthor());
        break;
    case GUILD_MOTD_CHILD_SUBMIT: {
        if (n->notifyId != FRAME_NOTIFY_EX)
            break;
        // The zeroed buffer gives an empty, terminated text even if nothing is copied into it.
        wchar_t text[GUILD_MOTD_CHARS + 1] = {};
        CtlEditGetText(Child(GUILD_MOTD_CHILD_MESSAGE), GUILD_MOTD_CHARS + 1, text);
        GuildCliSendMsg198(text, 0);
        LeaveEdit();
        // The typed text stays in place, now read-only, and the player's own name is shown at once
        // instead of waiting for the server. An empty message gets no author line.
        Show(nullptr);
        SetAuthor(text[0] ? GuildCliGetOwnMemberName() : nullptr);
        break;
    }
    default:
        break;
    }
}

bool CGuildMotd::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_RANK: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        // The rank carried by the message wins; the client's state is the fallback when the
        // message has no data.
        const uint32_t rank = words ? words[0] : GuildCliGetState();
        // Going through Cancel restores the stored message as well as the buttons. This must
        // precede the lines below, which would disable Cancel and so lose the sign that an edit
        // was open.
        if (rank < GUILD_MOTD_EDIT_RANK && Editing())
            CtlSend70(Child(GUILD_MOTD_CHILD_CANCEL));
        const bool officer = rank >= GUILD_MOTD_EDIT_RANK;
        // Read anew because the Cancel handler ends the edit. With rank 4 during an edit, Submit
        // and Cancel stay enabled and Edit stays disabled; with rank 3, all three are hidden and
        // disabled.
        const bool editing = Editing();
        ShowButtons(officer);
        FrameEnable(Child(GUILD_MOTD_CHILD_SUBMIT), officer && editing);
        FrameEnable(Child(GUILD_MOTD_CHILD_CANCEL), officer && editing);
        FrameEnable(Child(GUILD_MOTD_CHILD_EDIT), officer && !editing);
        return true;
    }
    case GUILD_WIN_MSG_MOTD: {
        // Answered as handled although nothing is shown.
        if (Editing())
            return true;
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(param1);
        if (!words)
            return true;
        // The two words are pointers to text and author. A null text leaves the shown message
        // alone, while a null author clears the author line.
        Show(reinterpret_cast<const wchar_t*>(words[0]));
        SetAuthor(reinterpret_cast<const wchar_t*>(words[1]));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

int GuildStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != FRAME_MSG_CREATE)
        return FrameDefProc(hdr, param1, param2);
    // The default handling of the creation runs before any child is made, and its result is what
    // the caller gets even if a panel could not be created.
    const int result = FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    if (unsigned motd = FrameCreate(id, 0, GUILD_STATUS_CHILD_MOTD, GuildMotdProc, nullptr, L"MOTD"))
        FramePushClass(motd, UiCtlPanelProc, 0);
    if (unsigned history = FrameCreate(id, 0, GUILD_STATUS_CHILD_HISTORY, GuildHistoryProc, nullptr, L"History"))
        FramePushClass(history, UiCtlPanelProc, 0);
    // Applied last, once both named panels exist.
    FrameApplyForm(id, GUILD_FORM_STATUS);
    return result;
}

int GuildMotdProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildMotd>(hdr, param1, param2);
}

int GuildHistoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildHistory>(hdr, param1, param2);
}
