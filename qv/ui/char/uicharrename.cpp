// Character rename and paid rename dialogs.
#include "qv/ui/char/uicharrename.h"

#include <string.h>
#include <wchar.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/ui/char/uichardialog.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlnamecreator.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// Text ids, frame styles, layout sizes and limits shared by both dialogs. RENAME_RESULT_CANCELLED
// is compared with the error field of an answer, and RENAME_TYPED_MAX counts wide characters
// including the terminating zero.
enum : unsigned {
    RENAME_STR_CANCEL = 444,
    RENAME_STR_ACCEPT = 445,
    RENAME_STR_TEXT = 446,
    PAID_STR_TEXT = 87530,
    PAID_STR_RETYPE = 87531,
    PAID_STR_NEW = 87532,
    PAID_STR_LEFT = 87734,
    PAID_STR_NONE_LEFT = 87733,
    PAID_STR_MATCH = 87736,
    PAID_STR_NO_MATCH = 87735,
    PAID_STR_CONFIRM = 87755,
    PAID_STR_CONFIRM_YES = 25,
    PAID_STR_CONFIRM_NO = 26,
    RENAME_CANCEL_STYLES = 0x222300,
    RENAME_ACCEPT_STYLES = 0x224300,
    RENAME_CHILD_STYLES = 0x300,
    PAID_RETYPE_STYLES = 0x2C300,
    PAID_MARK_TEXT_STYLES = 0x20300,
    PAID_CONFIRM_STYLES = 0x254000,
    RENAME_MAX_WIDTH = 450,
    RENAME_BUTTON_WIDTH = 100,
    PAID_RETYPE_WIDTH = 250,
    PAID_MARK_SIZE = 32,
    PAID_MARK_DROP = 8,
    RENAME_RESULT_CANCELLED = 1,
    RENAME_TYPED_MAX = 256,
};

// The create parameter is the address of a pointer to the name, not the name itself, so it is
// dereferenced once. A zero parameter yields null.
const wchar_t* RenameCreateName(uintptr_t param1) {
    return param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
}

// Returns 0 when the frame could not be created; the text is set only on a real button. Clicks
// come back to the parent's OnChildNotify under childId.
unsigned RenameButton(unsigned parent, unsigned styles, unsigned childId, unsigned text) {
    const unsigned button = FrameCreate(parent, styles, childId, UiCtlBtnProc, nullptr, nullptr);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

// The name the creator holds (20 characters).
void RenameCreatorName(unsigned creator, wchar_t name[UI_CHAR_NAME_CHARS]) {
    // Cleared first so that a missing creator yields an empty name instead of stack garbage.
    memset(name, 0, UI_CHAR_NAME_CHARS * sizeof(wchar_t));
    if (creator)
        FrameSendMessage(creator, UI_NAME_CREATOR_MSG_GET_NAME, UI_CHAR_NAME_CHARS, (uintptr_t)name);
    // The last element is forced to zero whatever the creator wrote, so callers can hand the
    // buffer to wcscmp without reading past its end.
    name[UI_CHAR_NAME_CHARS - 1] = 0;
}

// Asks the creator for its own verdict on the name. The flag starts at 0, so a missing creator, or
// one that leaves the flag alone, counts as not valid.
bool RenameCreatorValid(unsigned creator) {
    uint32_t valid = 0;
    if (creator)
        FrameSendMessage(creator, UI_NAME_CREATOR_MSG_IS_VALID, 0, (uintptr_t)&valid);
    return valid != 0;
}

// The buttons at the bottom, cancel then accept from the right, at least
// 100 wide; returns the height they take.
float RenameLayoutButtons(unsigned id, float w) {
    // Places both buttons at y 0, the bottom edge. With w 450 cancel starts at x 350 and accept at
    // x 250, so they touch without a gap. The taller of the two heights is returned.
    const unsigned cancel = FrameGetChild(id, UI_CHAR_RENAME_CHILD_CANCEL);
    const unsigned accept = FrameGetChild(id, UI_CHAR_RENAME_CHILD_ACCEPT);
    const float hc = UiCharDialogChildHeight(cancel, RENAME_BUTTON_WIDTH);
    const float ha = UiCharDialogChildHeight(accept, RENAME_BUTTON_WIDTH);
    UiCharDialogPlace(cancel, w - RENAME_BUTTON_WIDTH, 0, RENAME_BUTTON_WIDTH, hc);
    UiCharDialogPlace(accept, w - 2 * RENAME_BUTTON_WIDTH, 0, RENAME_BUTTON_WIDTH, ha);
    return hc > ha ? hc : ha;
}

// The answer of a rename request (codes 37 and 203), checked against the
// names this dialog asked for.  False (logged) for an answer that is too
// short or names other characters: it is not this dialog's.
bool RenameReadResult(const FramePostedRecord* posted, const wchar_t* oldName, unsigned creator,
                      GcCharRenameResult* result) {
    // The size is tested before the copy so that memcpy cannot read past the posted data. A longer
    // answer is accepted and only its leading sizeof(*result) bytes are used.
    if (!posted->data || posted->bytes < sizeof(*result)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharRename: answer %u of %u bytes", posted->code, posted->bytes);
        return false;
    }
    memcpy(result, posted->data, sizeof(*result));
    // The dialog keeps no copy of the name it sent, so the creator is asked again. This works only
    // while the creator still holds that name, which is why it is disabled along with the dialog
    // during a request.
    wchar_t asked[UI_CHAR_NAME_CHARS];
    RenameCreatorName(creator, asked);
    // A non-zero compare means the names differ. Both must agree, since an answer to another
    // rename can carry the same code.
    if (UiCharNameCompare(result->oldName, oldName) || UiCharNameCompare(result->newName, asked)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharRename: answer %u names other characters; ignored", posted->code);
        return false;
    }
    return true;
}

// Both dialogs' handling of their request's answer (code 37 or 203): the
// wait box goes and the dialog is enabled again; an error is shown; a
// rename is announced (a paid one counted first) and the dialog closes.
void RenameOnAnswer(unsigned id, const FramePostedRecord* posted, unsigned code, const wchar_t* oldName,
                    unsigned creatorChild, bool paid) {
    // Events with another code are left alone, so the wait box stays up and the dialog stays
    // disabled until its own answer arrives.
    if (!posted || posted->code != code)
        return;
    GcCharRenameResult result;
    // Must come before any change of state: a rejected answer may belong to someone else and must
    // not end this dialog's wait.
    if (!RenameReadResult(posted, oldName, FrameGetChild(id, creatorChild), &result))
        return;
    if (unsigned wait = FrameGetChild(id, UI_CHAR_RENAME_CHILD_WAIT))
        FrameDestroy(wait);
    FrameEnable(id, true);
    // A cancelled request is not shown as an error. The dialog stays open and enabled with the
    // typed name, ready for another try.
    if (result.error == RENAME_RESULT_CANCELLED)
        return;
    // The dialog also survives an error, so the player can pick another name and accept again.
    if (result.error) {
        UiErrorShow(id, UI_CHAR_RENAME_CHILD_ERROR, code, &result);
        return;
    }
    // The record is local and holds its own copies of the names, so it stays valid through the
    // notification even if a receiver destroys the dialog and with it the memory behind oldName.
    UiCharRenameRecord record;
    UiCharNameCopy(record.oldName, UI_CHAR_NAME_CHARS, oldName, UI_CHAR_NAME_CHARS);
    UiCharNameCopy(record.newName, UI_CHAR_NAME_CHARS, result.newName, UI_CHAR_NAME_CHARS);
    // Counted before the notification goes out, so the use is already booked when a receiver
    // reacts to the rename.
    if (paid)
        GcCountPaidRename();
    FrameNotify(id, UI_CHAR_RENAME_NOTIFY_RENAMED, (uintptr_t)&record, 0);
    // A receiver of the notification may already have destroyed the dialog, so the id is tested
    // again before use.
    if (FrameIsValid(id))
        FrameDestroy(id);
}

// ---- rename dialog --------------------------------------------------------------

class CUiCharRename : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnEnableChanged(uintptr_t enabled) override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    // Recomputes which buttons can be clicked from the current state of the frame and the creator;
    // nothing is cached, so it can be called at any time.
    void UpdateButtons();
    // One routine both measures (place false) and positions (place true), so the size asked for
    // and the layout follow the same order of children. clientHeight matters only when placing.
    float Stack(float w, bool place, float clientHeight = 0);

    // Set once in OnCreate. It is the old name in the request, the name an answer must carry, and
    // the name the new one must differ from.
    wchar_t m_oldCharacterName[UI_CHAR_NAME_CHARS] = {};
};

// Copies the old name first because the text below is built from it, then creates the children.
// UpdateButtons comes last, as it reads the creator and sets the state of buttons that must exist
// by then.
void CUiCharRename::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    UiCharNameCopy(m_oldCharacterName, UI_CHAR_NAME_CHARS, RenameCreateName(param), UI_CHAR_NAME_CHARS);
    RenameButton(id, RENAME_CANCEL_STYLES, UI_CHAR_RENAME_CHILD_CANCEL, RENAME_STR_CANCEL);
    RenameButton(id, RENAME_ACCEPT_STYLES, UI_CHAR_RENAME_CHILD_ACCEPT, RENAME_STR_ACCEPT);
    const unsigned creator = FrameCreate(id, RENAME_CHILD_STYLES, UI_CHAR_RENAME_CHILD_CREATOR, UiCtlNameCreatorProc,
                                         (void*)(uintptr_t)UI_NAME_CREATOR_CHARACTER, nullptr);
    if (unsigned text = FrameCreate(id, RENAME_CHILD_STYLES, UI_CHAR_RENAME_CHILD_TEXT, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(text, TextEncodeIdArgs(RENAME_STR_TEXT, TEXT_PARAM_STR1, m_oldCharacterName, 0));
    // Focus goes to the creator's edit field so typing can start at once, or to the creator itself
    // when it has no such child.
    if (creator)
        FrameSetFocus(FrameGetChild(creator, UI_NAME_CREATOR_CHILD_EDIT) ? FrameGetChild(creator, UI_NAME_CREATOR_CHILD_EDIT)
                                                                         : creator);
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    UpdateButtons();
}

void CUiCharRename::UpdateButtons() {
    const unsigned id = m_frameId;
    const bool enabled = FrameIsEnabled(id);
    FrameEnable(FrameGetChild(id, UI_CHAR_RENAME_CHILD_CANCEL), enabled);
    const unsigned creator = FrameGetChild(id, UI_CHAR_RENAME_CHILD_CREATOR);
    wchar_t name[UI_CHAR_NAME_CHARS];
    RenameCreatorName(creator, name);
    // Accept needs an enabled dialog, a name the creator calls valid, and a real change. The
    // comparison is exact, so a name that differs only in case counts as changed here.
    FrameEnable(FrameGetChild(id, UI_CHAR_RENAME_CHILD_ACCEPT),
                enabled && RenameCreatorValid(creator) && wcscmp(name, m_oldCharacterName) != 0);
}

// The argument is ignored and the state read back from the frame. The creator follows the dialog,
// which keeps the requested name fixed until the answer is checked against it.
void CUiCharRename::OnEnableChanged(uintptr_t) {
    FrameEnable(FrameGetChild(m_frameId, UI_CHAR_RENAME_CHILD_CREATOR), FrameIsEnabled(m_frameId));
    UpdateButtons();
}

// Routes the children's notifications: cancel closes, accept sends, a finished name check
// refreshes the buttons, and the wait box's button withdraws the request.
void CUiCharRename::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    if (n->childId == UI_CHAR_RENAME_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        FrameNotify(id, UI_CHAR_RENAME_NOTIFY_CANCELLED, 0, 0);
        // The parent may have destroyed the dialog while handling the notification, so it is
        // destroyed here only if it still exists.
        if (FrameIsValid(id))
            FrameDestroy(id);
    } else if (n->childId == UI_CHAR_RENAME_CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        wchar_t name[UI_CHAR_NAME_CHARS];
        RenameCreatorName(FrameGetChild(id, UI_CHAR_RENAME_CHILD_CREATOR), name);
        // Disabled before the request is sent, so a second click on accept cannot start a second
        // one. RenameOnAnswer enables the dialog again.
        FrameEnable(id, false);
        // The wait box is created only when none is there, so there is at most one under its child
        // id.
        if (!FrameGetChild(id, UI_CHAR_RENAME_CHILD_WAIT))
            FrameCreate(id, 0, UI_CHAR_RENAME_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
        GcRenameCharacter(m_oldCharacterName, name);
    } else if (n->childId == UI_CHAR_RENAME_CHILD_CREATOR && n->notifyId == UI_NAME_CREATOR_NOTIFY_CHECKED) {
        UpdateButtons();
    } else if (n->childId == UI_CHAR_RENAME_CHILD_WAIT && n->notifyId == DLG_MSG_NOTIFY_BTN_2) {
        // Only the request is withdrawn here. Removing the wait box and enabling the dialog is
        // left to RenameOnAnswer, which runs when an answer comes in.
        GcCancelRequests(GC_TYPE_CHAR_RENAME);
    }
}

void CUiCharRename::OnPostedEvent(uintptr_t param) {
    RenameOnAnswer(m_frameId, reinterpret_cast<const FramePostedRecord*>(param), GC_CODE_CHAR_RENAME,
                   m_oldCharacterName, UI_CHAR_RENAME_CHILD_CREATOR, false);
}

// The text on top, the name creator one font height below it, the buttons
// at the bottom.
float CUiCharRename::Stack(float w, bool place, float clientHeight) {
    // y counts upward from the bottom edge, so a child's position is the top line minus its
    // height. With clientHeight 200, text 40, font 16 and creator 30 high, the text goes to y 160
    // and the creator to 114.
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id);
    const unsigned text = FrameGetChild(id, UI_CHAR_RENAME_CHILD_TEXT);
    const unsigned creator = FrameGetChild(id, UI_CHAR_RENAME_CHILD_CREATOR);
    const float ht = UiCharDialogChildHeight(text, w), hc = UiCharDialogChildHeight(creator, w);
    const float hb = place ? RenameLayoutButtons(id, w)
                           : UiCharDialogChildHeight(FrameGetChild(id, UI_CHAR_RENAME_CHILD_ACCEPT),
                                                     RENAME_BUTTON_WIDTH);
    // The second font height is the space between creator and buttons. With the heights above and
    // buttons of 24 the total is 40 + 16 + 30 + 16 + 24 = 126.
    const float total = ht + f + hc + f + hb;
    if (place) {
        UiCharDialogPlace(text, 0, clientHeight - ht, w, ht);
        UiCharDialogPlace(creator, 0, clientHeight - ht - f - hc, w, hc);
    }
    return total;
}

void CUiCharRename::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    // An empty client area is skipped, leaving the children where they were.
    if (record && record->clientWidth > 0 && record->clientHeight > 0)
        Stack(record->clientWidth, true, record->clientHeight);
}

void CUiCharRename::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    // A width of zero or less is taken as no limit. 300 available gives 300, while 0 or 600 gives
    // 450. The height is then measured for that width, as the text may wrap.
    float w = query->availWidth > 0 && query->availWidth < RENAME_MAX_WIDTH ? query->availWidth : (float)RENAME_MAX_WIDTH;
    *query->result = {w, Stack(w, false)};
}

// ---- paid rename dialog ---------------------------------------------------------

HFrameImageList s_paidImageList;

// Dialog for a paid rename. Beyond the plain one it demands that the old name be retyped, that a
// rename is left on the account, and that a confirmation box is answered before the request goes
// out. Its marks come from s_paidImageList, which all instances share and UiCharPaidRenameProc
// creates and closes.
class CUiCharPaidRename : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnEnableChanged(uintptr_t enabled) override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    void UpdateState();
    // True when the text in the retype field, once normalized, is exactly the old name.
    bool RetypedMatches() const;
    float Stack(float w, bool place, float clientHeight = 0);

    wchar_t m_oldCharacterName[UI_CHAR_NAME_CHARS] = {};
};

unsigned PaidText(unsigned parent, unsigned styles, unsigned childId, FRAMEPROC proc) {
    return FrameCreate(parent, styles, childId, proc, nullptr, nullptr);
}

// The create data lives on this stack frame, so it is good only for the duration of FrameCreate.
// The image list must exist by now; class registration sets it up before a dialog is created.
unsigned PaidMark(unsigned parent, unsigned childId, int image) {
    CtlImageListImage create = {s_paidImageList, image};
    return FrameCreate(parent, RENAME_CHILD_STYLES, childId, CtlImageListProc, &create, nullptr);
}

void CUiCharPaidRename::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    UiCharNameCopy(m_oldCharacterName, UI_CHAR_NAME_CHARS, RenameCreateName(param), UI_CHAR_NAME_CHARS);
    // Read once so that the text, the mark and the row beside it show the same number. UpdateState
    // asks again when it decides about accept.
    const unsigned left = UiCharPaidRenamesLeft();
    RenameButton(id, RENAME_CANCEL_STYLES, UI_CHAR_RENAME_CHILD_CANCEL, RENAME_STR_CANCEL);
    RenameButton(id, RENAME_ACCEPT_STYLES, UI_CHAR_RENAME_CHILD_ACCEPT, RENAME_STR_ACCEPT);
    const unsigned retype =
        FrameCreate(id, PAID_RETYPE_STYLES, UI_CHAR_PAID_CHILD_RETYPE, UiCtlEditProc, nullptr, nullptr);
    FrameCreate(id, RENAME_CHILD_STYLES, UI_CHAR_PAID_CHILD_CREATOR, UiCtlNameCreatorProc,
                (void*)(uintptr_t)UI_NAME_CREATOR_CHARACTER, nullptr);
    if (unsigned text = PaidText(id, RENAME_CHILD_STYLES, UI_CHAR_PAID_CHILD_TEXT, CtlTextMlProc))
        CtlTextMlSetCodedText(text, TextEncodeIdArgs(PAID_STR_TEXT, TEXT_PARAM_STR1, m_oldCharacterName,
                                                     TEXT_PARAM_NUM1, left, 0));
    if (unsigned text = PaidText(id, RENAME_CHILD_STYLES, UI_CHAR_PAID_CHILD_RETYPE_LABEL, CtlTextProc))
        CtlTextSetCodedText(text, TextEncodeId(PAID_STR_RETYPE));
    if (unsigned text = PaidText(id, RENAME_CHILD_STYLES, UI_CHAR_PAID_CHILD_NEW_LABEL, CtlTextProc))
        CtlTextSetCodedText(text, TextEncodeId(PAID_STR_NEW));
    // With no rename left the dialog still opens, but shows the warning mark and the matching
    // text, and UpdateState keeps accept disabled.
    PaidMark(id, UI_CHAR_PAID_CHILD_LEFT_MARK, left ? UI_CHAR_PAID_MARK_MATCH : UI_CHAR_PAID_MARK_WARNING);
    if (unsigned text = PaidText(id, PAID_MARK_TEXT_STYLES, UI_CHAR_PAID_CHILD_LEFT_TEXT, CtlTextProc))
        CtlTextSetCodedText(text, TextEncodeId(left ? PAID_STR_LEFT : PAID_STR_NONE_LEFT));
    // Mark and text of the match row get starting values here; the UpdateState call at the end
    // replaces them when the dialog is enabled.
    PaidMark(id, UI_CHAR_PAID_CHILD_MATCH_MARK, UI_CHAR_PAID_MARK_WARNING);
    if (unsigned text = PaidText(id, PAID_MARK_TEXT_STYLES, UI_CHAR_PAID_CHILD_MATCH_TEXT, CtlTextProc))
        CtlTextSetCodedText(text, TextEncodeId(PAID_STR_NEW));
    // The old name has to be retyped first, so the focus starts there and not in the name creator.
    if (retype)
        FrameSetFocus(retype);
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    UpdateState();
}

bool CUiCharPaidRename::RetypedMatches() const {
    const unsigned retype = FrameGetChild(m_frameId, UI_CHAR_PAID_CHILD_RETYPE);
    if (!retype)
        return false;
    uint32_t length = 0;
    FrameSendMessage(retype, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    // Text of 256 characters or more is refused before it is fetched; 255 still fits together with
    // its terminating zero.
    if (length >= RENAME_TYPED_MAX)
        return false;
    wchar_t typed[RENAME_TYPED_MAX] = {};
    CtlEditGetText(retype, RENAME_TYPED_MAX, typed);
    // Only the typed text is normalized; the stored name is compared as it was given. What is left
    // after normalizing must agree exactly, including case.
    GameNameNormalize(typed);
    return wcscmp(typed, m_oldCharacterName) == 0;
}

// Brings the match row and both buttons in line with the current input. While the dialog is
// disabled the match row keeps its last look, and matched stays false, so accept is off.
void CUiCharPaidRename::UpdateState() {
    const unsigned id = m_frameId;
    const bool enabled = FrameIsEnabled(id);
    FrameEnable(FrameGetChild(id, UI_CHAR_RENAME_CHILD_CANCEL), enabled);
    bool matched = false;
    if (enabled) {
        matched = RetypedMatches();
        CtlImageListSetImage(FrameGetChild(id, UI_CHAR_PAID_CHILD_MATCH_MARK), s_paidImageList,
                             matched ? UI_CHAR_PAID_MARK_MATCH : UI_CHAR_PAID_MARK_WARNING);
        if (unsigned text = FrameGetChild(id, UI_CHAR_PAID_CHILD_MATCH_TEXT))
            CtlTextSetCodedText(text, TextEncodeId(matched ? PAID_STR_MATCH : PAID_STR_NO_MATCH));
    }
    const unsigned creator = FrameGetChild(id, UI_CHAR_PAID_CHILD_CREATOR);
    wchar_t name[UI_CHAR_NAME_CHARS];
    RenameCreatorName(creator, name);
    // All of these must hold together. A correct retype and a valid new name are not enough when
    // UiCharPaidRenamesLeft is 0, and the count is read at each update, not taken from OnCreate.
    FrameEnable(FrameGetChild(id, UI_CHAR_RENAME_CHILD_ACCEPT),
                enabled && matched && RenameCreatorValid(creator) && wcscmp(name, m_oldCharacterName) != 0 &&
                    UiCharPaidRenamesLeft() != 0);
}

// As in the plain dialog, the creator follows the dialog's state so the requested name cannot
// change under a running request. UpdateState then handles the buttons.
void CUiCharPaidRename::OnEnableChanged(uintptr_t) {
    FrameEnable(FrameGetChild(m_frameId, UI_CHAR_PAID_CHILD_CREATOR), FrameIsEnabled(m_frameId));
    UpdateState();
}

void CUiCharPaidRename::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    switch (n->childId) {
    case UI_CHAR_RENAME_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(id, UI_CHAR_RENAME_NOTIFY_CANCELLED, 0, 0);
            if (FrameIsValid(id))
                FrameDestroy(id);
        }
        break;
    case UI_CHAR_RENAME_CHILD_ACCEPT:
        // Accept sends nothing yet; it only opens the confirmation box, and not a second one while
        // the first exists.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && !FrameGetChild(id, UI_CHAR_PAID_CHILD_CONFIRM)) {
            const unsigned box = FrameCreate(id, PAID_CONFIRM_STYLES, UI_CHAR_PAID_CHILD_CONFIRM, UiMsgBoxProc,
                                             const_cast<wchar_t*>(TextEncodeId(PAID_STR_CONFIRM)), nullptr);
            if (box) {
                // The dialog class and the labels are added only to a box that was created. Label
                // 6 belongs to the button whose notification starts the request below.
                FramePushClass(box, UiCtlDlgProc, 0);
                FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(PAID_STR_CONFIRM_YES), 0);
                FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(PAID_STR_CONFIRM_NO), 0);
            }
        }
        break;
    case UI_CHAR_PAID_CHILD_RETYPE:
    case UI_CHAR_PAID_CHILD_CREATOR:
        // Both inputs lead to the same refresh, since accept depends on the retyped name and on
        // the new one together.
        if (n->notifyId == 6)
            UpdateState();
        break;
    case UI_CHAR_PAID_CHILD_CONFIRM:
        // Only the confirming button acts here. The new name is read at this moment, not when
        // accept was clicked, and then the order is as in the plain dialog: disable, wait box,
        // request.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6) {
            wchar_t name[UI_CHAR_NAME_CHARS];
            RenameCreatorName(FrameGetChild(id, UI_CHAR_PAID_CHILD_CREATOR), name);
            FrameEnable(id, false);
            if (!FrameGetChild(id, UI_CHAR_RENAME_CHILD_WAIT))
                FrameCreate(id, 0, UI_CHAR_RENAME_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
            GcRenameCharacterPaid(m_oldCharacterName, name);
        }
        break;
    case UI_CHAR_RENAME_CHILD_WAIT:
        // Paid requests are withdrawn under the same request type as plain ones.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_2)
            GcCancelRequests(GC_TYPE_CHAR_RENAME);
        break;
    default:
        break;
    }
}

// Same handling as the plain dialog, but with the paid answer code, this dialog's own creator
// child, and the flag that books the used rename.
void CUiCharPaidRename::OnPostedEvent(uintptr_t param) {
    RenameOnAnswer(m_frameId, reinterpret_cast<const FramePostedRecord*>(param), GC_CODE_CHAR_RENAME_PAID,
                   m_oldCharacterName, UI_CHAR_PAID_CHILD_CREATOR, true);
}

// Top to bottom, half a font height apart: the text; the renames-left row
// (the mark 32 wide, 8 lower, its text to the right); the retype label; the
// retype edit (250 wide); the match row; the new-name label; the name
// creator; the buttons at the bottom.
float CUiCharPaidRename::Stack(float w, bool place, float clientHeight) {
    const unsigned id = m_frameId;
    // Measuring starts from 0 and placing from the client height; y runs downward from there in
    // both cases, so the same steps serve both.
    const float gap = FrameGetFontHeight(id) / 2;
    const float top = place ? clientHeight : 0;
    float y = top;
    // Takes one child at the given width, puts its bottom edge at y - h, and moves y below it by
    // its height and one gap.
    auto line = [&](unsigned child, float width) {
        const unsigned frame = FrameGetChild(id, child);
        const float h = UiCharDialogChildHeight(frame, width);
        if (place)
            UiCharDialogPlace(frame, 0, y - h, width, h);
        y -= h + gap;
    };
    // Puts a mark and its text side by side. With w 450 the text is 418 wide; if it is 20 high the
    // row still counts 32, the mark's height. From y 400 the text goes to 380 and the mark to 360.
    // The 8 by which the mark hangs lower is not part of the row's height, so it reaches into the
    // gap.
    auto row = [&](unsigned mark, unsigned text) {
        const unsigned textFrame = FrameGetChild(id, text);
        // In a panel narrower than the mark the text width becomes 0 instead of negative.
        const float tw = w - PAID_MARK_SIZE > 0 ? w - PAID_MARK_SIZE : 0;
        const float th = UiCharDialogChildHeight(textFrame, tw);
        const float h = th > PAID_MARK_SIZE ? th : (float)PAID_MARK_SIZE;
        if (place) {
            UiCharDialogPlace(FrameGetChild(id, mark), 0, y - PAID_MARK_SIZE - PAID_MARK_DROP, PAID_MARK_SIZE,
                        PAID_MARK_SIZE);
            UiCharDialogPlace(textFrame, PAID_MARK_SIZE, y - th, tw, th);
        }
        y -= h + gap;
    };
    line(UI_CHAR_PAID_CHILD_TEXT, w);
    row(UI_CHAR_PAID_CHILD_LEFT_MARK, UI_CHAR_PAID_CHILD_LEFT_TEXT);
    line(UI_CHAR_PAID_CHILD_RETYPE_LABEL, w);
    // The edit shrinks with a narrow panel: 200 gives 200, 450 gives 250.
    line(UI_CHAR_PAID_CHILD_RETYPE, w < PAID_RETYPE_WIDTH ? w : (float)PAID_RETYPE_WIDTH);
    row(UI_CHAR_PAID_CHILD_MATCH_MARK, UI_CHAR_PAID_CHILD_MATCH_TEXT);
    line(UI_CHAR_PAID_CHILD_NEW_LABEL, w);
    line(UI_CHAR_PAID_CHILD_CREATOR, w);
    const float hb = place ? RenameLayoutButtons(id, w)
                           : UiCharDialogChildHeight(FrameGetChild(id, UI_CHAR_RENAME_CHILD_ACCEPT),
                                                     RENAME_BUTTON_WIDTH);
    // The distance covered so far plus the buttons. Seven entries 200 high in total with a gap of
    // 8 leave y at -256 when measuring; with buttons of 24 the result is 280. The gap after the
    // creator separates it from the buttons.
    return top - y + hb;
}

void CUiCharPaidRename::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (record && record->clientWidth > 0 && record->clientHeight > 0)
        Stack(record->clientWidth, true, record->clientHeight);
}

void CUiCharPaidRename::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    // The same width rule as in the plain dialog, so both ask for at most 450.
    float w = query->availWidth > 0 && query->availWidth < RENAME_MAX_WIDTH ? query->availWidth : (float)RENAME_MAX_WIDTH;
    *query->result = {w, Stack(w, false)};
}

}  // namespace

// Purchased renames minus used ones, held at 0. With 5 bought and 2 used it gives 3; with 1 bought
// and 2 used the unsigned subtraction would wrap to a huge number, hence the test first.
unsigned UiCharPaidRenamesLeft() {
    const unsigned bought = GcGetAccountFeature(UI_CHAR_PAID_FEATURE_RENAMES);
    const unsigned used = GcGetRenamesUsed();
    return bought > used ? bought - used : 0;
}

// The class query is answered here with CtlDefDlgProc as the base class, without going through a
// dialog object; every other message goes to the CUiCharRename instance.
int UiCharRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CUiCharRename>(hdr, param1, param2);
}

// Handles the messages that concern the class as a whole, including the shared image list, and
// passes the rest to the instance of the frame.
int UiCharPaidRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // The test keeps an existing list, so a repeated registration does not overwrite the
        // handle and leak it.
        if (!s_paidImageList) {
            wchar_t path[4];
            ArchiveFileIdToPath(UI_CHAR_PAID_ART_MARKS, path);
            s_paidImageList = FrameImageListCreate(0, 7, 26, Coord2u{PAID_MARK_SIZE, PAID_MARK_SIZE},
                                                   Coord2u{64, 64}, path, 4);
        }
        return 0;
    // Closes the list that registration created. The handle is cleared afterwards so that it is
    // not closed twice and a later registration builds a new list.
    case FRAME_MSG_CLASS_RELEASED:
        if (s_paidImageList) {
            HandleClose(s_paidImageList);
            s_paidImageList = nullptr;
        }
        return 0;
    default:
        return UiCtlInstance<CUiCharPaidRename>(hdr, param1, param2);
    }
}
