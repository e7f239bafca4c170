// Change-of-e-mail dialog.  The new address is checked locally before
// anything is sent; the password goes only to the request, and every copy
// of it the dialog makes is wiped once used.
#include "qv/ui/account/actctlchangeemail.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// Lets the user replace the account's e-mail address, driven by notifications from child frames
// and one posted answer. A change in an edit leads to UpdateSubmit; a click on the submit button
// leads to Submit, which checks the fields, puts up a wait child and sends the request. The answer
// comes back through OnPostedEvent, which tells the owner, shows an error box or simply gives the
// dialog back. The class has no data members: a wait child marks a running request, and a box
// child marks a refusal or an error waiting for the user.
enum : unsigned {
    CHANGEEMAIL_STR_TITLE = 310,
    STR_EMAIL1 = 312,
    STR_EMAIL2 = 313,
    STR_PASSWORD = 172,
    CHANGEEMAIL_STR_SUBMIT = 33,
    CHANGEEMAIL_STR_CANCEL = 24,
    STR_BAD_ADDRESS = 1276,
    STR_REPEAT_DIFFERS = 316,
    STR_SAME_ADDRESS = 317,
    TITLE_STYLES = 0x40000,
    PASSWORD_STYLES = 0x1000000,
    SUBMIT_STYLES = 0x224002,
    CHANGEEMAIL_CANCEL_STYLES = 0x222000,
    ADDRESS_CHARS = GC_ACCOUNT_NAME_CHARS,      // characters of an address
    READ_CHARS = 101,                            // buffers of the name and the repetition
    ADDRESS_RULES = 0,
    EVENT_CHANGE = GC_CODE_ACCOUNT_EMAIL,
    CHANGEEMAIL_RESULT_CANCELLED = 1,
    CANCEL_TYPE_CHANGE = 2,
};
const uint32_t LABEL_COLOR = 0xFFFFEAB8u;

struct ChangeEmailLabel {
    unsigned childId;
    const wchar_t* name;
    unsigned text;
};
const ChangeEmailLabel LABELS[] = {
    {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL1, L"TxtEmail1", STR_EMAIL1},
    {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL2, L"TxtEmail2", STR_EMAIL2},
    {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_PASS, L"TxtPass", STR_PASSWORD},
};
// OnCreate pairs this list by index with editNames and loops to 3, so order and length must stay
// in step with it. UpdateSubmit also walks it, so an edit added here becomes a field that must be
// filled.
const unsigned EDITS[] = {ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1, ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2,
                          ACT_CTL_CHANGE_EMAIL_CHILD_PASS};

// Child looks a frame up on each use, so no method holds a frame id that a destroyed box or wait
// child would leave stale.
class CChangeEmail : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnDestroy() override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;

private:
    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    void UpdateSubmit();
    void Submit();
    void Refuse(const wchar_t* codedText);
    void ClearPassword();
};

void CChangeEmail::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    // Zeroed first, so the title has a terminated string to show even if no name is written.
    wchar_t account[ADDRESS_CHARS + 1] = {};
    GcGetAccountName(account, ADDRESS_CHARS + 1);
    if (unsigned title = FrameCreate(id, TITLE_STYLES, ACT_CTL_CHANGE_EMAIL_CHILD_TITLE, CtlTextProc, nullptr,
                                     L"TxtTitle"))
        CtlTextSetCodedText(title, TextEncodeIdArgs(CHANGEEMAIL_STR_TITLE, TEXT_PARAM_STR1, account, 0));
    for (const ChangeEmailLabel& label : LABELS) {
        if (unsigned text = FrameCreate(id, 0, label.childId, CtlTextProc, nullptr, label.name)) {
            CtlTextSetCodedText(text, TextEncodeId(label.text));
            FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, LABEL_COLOR, 0);
        }
    }
    const wchar_t* editNames[] = {L"EditEmail1", L"EditEmail2", L"EditPass"};
    for (unsigned k = 0; k < 3; ++k) {
        // The password edit differs from the address edits in both its styles and its character
        // limit, so both are chosen from this flag.
        const bool password = EDITS[k] == ACT_CTL_CHANGE_EMAIL_CHILD_PASS;
        const unsigned edit =
            FrameCreate(id, password ? (unsigned)PASSWORD_STYLES : 0u, EDITS[k], UiCtlEditProc, nullptr, editNames[k]);
        if (edit)
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS,
                             password ? ACT_CTL_CHANGE_EMAIL_PASSWORD_CHARS : ADDRESS_CHARS + 1, 0);
    }
    if (unsigned submit = FrameCreate(id, SUBMIT_STYLES, ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT, UiCtlBtnProc, nullptr,
                                      L"BtnSubmit"))
        CtlBtnSetCodedText(submit, TextEncodeId(CHANGEEMAIL_STR_SUBMIT));
    if (unsigned cancel = FrameCreate(id, CHANGEEMAIL_CANCEL_STYLES, ACT_CTL_CHANGE_EMAIL_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                      L"BtnCancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(CHANGEEMAIL_STR_CANCEL));
    FrameApplyForm(id, L"ActCtlChangeEmail");
    FrameSetFocus(Child(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1));
}

// Empties the password edit while the child can still be looked up, so the typed password does not
// stay in it as the dialog goes away.
void CChangeEmail::OnDestroy() {
    ClearPassword();
}

void CChangeEmail::ClearPassword() {
    if (unsigned pass = Child(ACT_CTL_CHANGE_EMAIL_CHILD_PASS))
        CtlEditSetText(pass, L"");
}

// Enables the submit button when all three edits hold text. This tests length alone; whether the
// address is acceptable and the repeat matches is left to Submit.
void CChangeEmail::UpdateSubmit() {
    bool filled = true;
    for (unsigned child : EDITS) {
        // Reset for each edit, so a missing edit counts as empty and keeps the button disabled.
        // With lengths 12, 12 and 0, filled ends up false.
        uint32_t length = 0;
        if (unsigned edit = Child(child))
            FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(&length));
        filled = filled && length != 0;
    }
    FrameEnable(Child(ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT), filled);
}

// Shows the reason in the box child. The user's reply arrives in OnChildNotify, which enables the
// dialog again, so callers return right after this.
void CChangeEmail::Refuse(const wchar_t* codedText) {
    UiErrorCreateTextFrame(m_frameId, ACT_CTL_CHANGE_EMAIL_CHILD_BOX, codedText, false, false);
}

// Checks in a fixed order: address rules, difference from the current name, then the repeat. The
// first failure ends the attempt with a box, and the password is read only after all three pass.
void CChangeEmail::Submit() {
    const unsigned id = m_frameId;
    // The wait child exists while a request runs, so a second submit is dropped here before it can
    // change anything.
    if (Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT))
        return;
    // Stays disabled on every path below. A refusal is undone by the box's reply; a sent request
    // is undone in OnPostedEvent or by the reply to its error box, except on success, where the
    // owner is notified instead.
    FrameEnable(id, false);
    wchar_t address[ADDRESS_CHARS + 1] = {};
    CtlEditGetText(Child(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1), ADDRESS_CHARS + 1, address);
    wchar_t checked[ADDRESS_CHARS + 1] = {};
    // The checked copy serves the refusal text; the comparisons and the request use the address as
    // typed.
    if (GameNameValidateCopy(checked, address, ADDRESS_CHARS + 1, ADDRESS_RULES) != GAME_NAME_OK) {
        Refuse(TextEncodeIdArgs(STR_BAD_ADDRESS, TEXT_PARAM_STR1, checked, 0));
        return;
    }
    wchar_t current[READ_CHARS] = {};
    GcGetAccountName(current, READ_CHARS);
    // The comparison is exact, so an address that differs from the current one only in letter case
    // counts as a new one.
    if (!wcscmp(address, current)) {
        Refuse(TextEncodeId(STR_SAME_ADDRESS));
        return;
    }
    wchar_t repeated[READ_CHARS] = {};
    CtlEditGetText(Child(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2), READ_CHARS, repeated);
    if (wcscmp(address, repeated)) {
        Refuse(TextEncodeId(STR_REPEAT_DIFFERS));
        return;
    }
    // Read this late so that a refused attempt leaves no copy of the password on the stack.
    wchar_t password[ACT_CTL_CHANGE_EMAIL_PASSWORD_CHARS] = {};
    CtlEditGetText(Child(ACT_CTL_CHANGE_EMAIL_CHILD_PASS), ACT_CTL_CHANGE_EMAIL_PASSWORD_CHARS, password);
    // The wait child and the registration come before the request, so the busy mark and the route
    // for the answer are in place when it is sent. OnPostedEvent undoes both.
    FrameCreate(id, 0, ACT_CTL_CHANGE_EMAIL_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    GcAccountRequest02(address, password);
    // SecureZeroMemory is used because a plain memset of a local that is not read again may be
    // optimised away.
    SecureZeroMemory(password, sizeof(password));
}

void CChangeEmail::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    switch (n->childId) {
    case ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1:
    case ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2:
    case ACT_CTL_CHANGE_EMAIL_CHILD_PASS:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            UpdateSubmit();
        break;
    case ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Submit();
        break;
    case ACT_CTL_CHANGE_EMAIL_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, ACT_CTL_CHANGE_EMAIL_NOTIFY_CANCEL, 0, 0);
        break;
    case ACT_CTL_CHANGE_EMAIL_CHILD_WAIT:
        // Cancelling only asks for the request to be dropped. The wait child is disabled, so it
        // takes no second cancel, but it stays until the posted answer removes it and ends the
        // attempt.
        if (n->notifyId == 7) {
            FrameEnable(n->frameId, false);
            GcCancelRequests(CANCEL_TYPE_CHANGE);
        }
        break;
    case ACT_CTL_CHANGE_EMAIL_CHILD_BOX:
        if (n->notifyId == UI_ERROR_NOTIFY_ACCEPTED) {
            // The box destroys itself after notifying; the new submit must
            // not see it.
            FrameDestroy(n->frameId);
            FrameEnable(id, true);
            Submit();
        } else if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
            // Dismissing means the user wants to edit: the password must be typed again, while
            // both addresses stay. UpdateSubmit then brings the button in line with the emptied
            // field before the focus moves there.
            ClearPassword();
            FrameDestroy(n->frameId);
            FrameEnable(id, true);
            UpdateSubmit();
            FrameSetFocus(Child(ACT_CTL_CHANGE_EMAIL_CHILD_PASS));
        }
        break;
    default:
        break;
    }
}

// Ends the attempt that Submit started. Events with another code are ignored and leave the wait
// child and the registration in place.
void CChangeEmail::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted || posted->code != EVENT_CHANGE)
        return;
    const unsigned id = m_frameId;
    // Has to go before the dialog is used again, since Submit returns at once while this child
    // exists.
    if (unsigned wait = Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT))
        FrameDestroy(wait);
    FrameUnregisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    // The size is checked before the copy, which would otherwise read past a short answer. Such an
    // answer is logged and the user can try again without a box.
    if (!posted->data || posted->bytes < sizeof(GcAccountEmailResult)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActCtlChangeEmail: answer of %u bytes", posted->bytes);
        FrameEnable(id, true);
        return;
    }
    GcAccountEmailResult answer;
    // Copied so that the names can be terminated without writing to the posted data. The owner
    // gets a pointer to this local, which ends with the notification.
    memcpy(&answer, posted->data, sizeof(answer));
    answer.oldName[GC_ACCOUNT_NAME_CHARS - 1] = 0;
    answer.newName[GC_ACCOUNT_NAME_CHARS - 1] = 0;
    // Three outcomes: 0 notifies the owner and leaves the dialog disabled, the cancelled result
    // just enables it again, and any other value shows a box whose reply enables it.
    if (answer.error == 0)
        FrameNotify(id, ACT_CTL_CHANGE_EMAIL_NOTIFY_CHANGED, reinterpret_cast<uintptr_t>(&answer), 0);
    else if (answer.error == CHANGEEMAIL_RESULT_CANCELLED)
        FrameEnable(id, true);
    else
        UiErrorShow(id, ACT_CTL_CHANGE_EMAIL_CHILD_BOX, EVENT_CHANGE, &answer);
}

}  // namespace

int ActCtlChangeEmailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before an instance is involved: the class query names CtlDefDlgProc as the base,
    // and all other messages go to the CChangeEmail instance.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CChangeEmail>(hdr, param1, param2);
}
