// E-mail validation error dialog.  Its three choices are links of mark-up
// texts; the resend is a request of its own with a network-wait box, and a
// failed resend shows the error box, from which the player may try again.
#include "qv/ui/account/actdlgvalidationerror.h"

#include <string.h>

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actlayout.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

enum : unsigned {
    STR_TEXT = 334,
    STR_CHANGE = 335,
    STR_RESEND = 336,
    STR_CONTINUE = 337,
    VALIDATIONERROR_STR_CANCEL = 24,
    VALIDATIONERROR_TEXT_STYLES = 0x20300,
    LINK_STYLES = 0x300,
    CANCEL_STYLES = 0x222300,
    EVENT_RESEND = GC_CODE_ACCOUNT_03,
    RESULT_CANCELLED = 1,
    // The resend is request 03: cancelling its wait cancels that request.
    CANCEL_TYPE_RESEND = 3,
    VALIDATIONERROR_BUTTON_WIDTH = 120,
};
const uint32_t LINK_TEXT_COLOR = 0xFFF0F0F0u;
const uint32_t LINK_COLOR = 0xFFFFEAB8u;
const uint32_t LINK_HOVER_COLOR = 0xFFFFF5DFu;
// Paired by position with LINK_TEXTS, so both must keep the same order and length. The order is
// also that of the links on screen, from top to bottom.
const unsigned LINKS[] = {ACT_DLG_VALIDATION_CHILD_CHANGE, ACT_DLG_VALIDATION_CHILD_RESEND,
                          ACT_DLG_VALIDATION_CHILD_CONTINUE};
const unsigned LINK_TEXTS[] = {STR_CHANGE, STR_RESEND, STR_CONTINUE};

// The create message carries the address of a slot holding the parameter, not the parameter
// itself; a null address gives null.
void* ValidationErrorCreateParam(uintptr_t param1) {
    void* const* slot = reinterpret_cast<void* const*>(param1);
    return slot ? *slot : nullptr;
}

// The handlers share one request cycle: Resend disables the dialog, opens the wait box and sends
// the request, and OnPostedEvent undoes this when the answer comes. The wait box child is the mark
// of a running request. The other choices are just passed to the owner as notifications.
class CValidationError : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnPostedEvent(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    void Resend();

    // The player cancelled the resend's wait.  An answer posted before the
    // cancel reached the request still arrives; a failure then only gives
    // the dialog back.
    bool m_cancelled = false;
};

void CValidationError::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    const ActDlgLoginResult* login = static_cast<const ActDlgLoginResult*>(ValidationErrorCreateParam(param));
    // Zeroed, so without a login result the text is built with an empty address. The copy below
    // takes the whole accountName array, so this buffer must never be smaller than that.
    wchar_t email[GC_ACCOUNT_NAME_CHARS + 1] = {};
    if (!login || !login->login) {
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgValidationError: no login result");
    } else {
        // An unexpected status is only logged; the dialog is built all the same.
        if (!ActDlgValidationErrorWanted(login->emailStatus))
            LogMsg(LOG_SEVERITY_WARNING, "ActDlgValidationError: e-mail status %u", login->emailStatus);
        memcpy(email, login->login->accountName, sizeof(login->login->accountName));
    }
    if (unsigned text = FrameCreate(id, VALIDATIONERROR_TEXT_STYLES, ACT_DLG_VALIDATION_CHILD_TEXT, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(text, TextEncodeIdArgs(STR_TEXT, TEXT_PARAM_STR1, email, 0));
    for (unsigned k = 0; k < sizeof(LINKS) / sizeof(LINKS[0]); ++k) {
        const unsigned link = FrameCreate(id, LINK_STYLES, LINKS[k], CtlTextMlProc, nullptr, nullptr);
        // A link that can't be created is skipped and the others still appear.
        if (!link)
            continue;
        CtlTextMlSetCodedText(link, TextEncodeId(LINK_TEXTS[k]));
        FrameSendMessage(link, CTL_TEXTML_MSG_TEXT_COLOR, LINK_TEXT_COLOR, 0);
        FrameSendMessage(link, CTL_TEXTML_MSG_LINK_COLOR, LINK_COLOR, 0);
        FrameSendMessage(link, CTL_TEXTML_MSG_LINK_HOVER_COLOR, LINK_HOVER_COLOR, 0);
    }
    if (unsigned cancel = FrameCreate(id, CANCEL_STYLES, ACT_DLG_VALIDATION_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                      nullptr))
        CtlBtnSetCodedText(cancel, TextEncodeId(VALIDATIONERROR_STR_CANCEL));
}

void CValidationError::Resend() {
    const unsigned id = m_frameId;
    // Both the link and the error box lead here; a request that is still waiting is not sent
    // twice.
    if (FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_WAIT))
        return;
    // A cancel belongs to one request. Left set, it would hide a real failure of this one.
    m_cancelled = false;
    FrameEnable(id, false);
    FrameCreate(id, 0, ACT_DLG_VALIDATION_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    // Registered before the request goes out, so that an early answer is not missed.
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    GcAccountRequest03();
}

void CValidationError::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    const unsigned id = m_frameId;
    switch (n->childId) {
    case ACT_DLG_VALIDATION_CHILD_CHANGE:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
            FrameNotify(id, ACT_DLG_VALIDATION_NOTIFY_CHANGE, 0, 0);
        break;
    case ACT_DLG_VALIDATION_CHILD_RESEND:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
            Resend();
        break;
    case ACT_DLG_VALIDATION_CHILD_CONTINUE:
        if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
            FrameNotify(id, ACT_DLG_VALIDATION_NOTIFY_CONTINUE, 0, 0);
        break;
    case ACT_DLG_VALIDATION_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, ACT_DLG_VALIDATION_NOTIFY_CANCEL, 0, 0);
        break;
    case ACT_DLG_VALIDATION_CHILD_ERROR:
        // The dialog is still disabled from the failed request. Trying again keeps it so and
        // starts a new wait, while dismissing gives it back to the player.
        if (n->notifyId == UI_ERROR_NOTIFY_ACCEPTED)
            Resend();
        else if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED)
            FrameEnable(id, true);
        break;
    case ACT_DLG_VALIDATION_CHILD_WAIT:
        if (n->notifyId == 7) {
            // The wait box can't be used again but stays until the answer arrives, which also
            // blocks another resend meanwhile.
            FrameEnable(n->frameId, false);
            // Set before the cancel call, so that an answer caused by that call already finds it.
            m_cancelled = true;
            GcCancelRequests(CANCEL_TYPE_RESEND);
        }
        break;
    default:
        break;
    }
}

void CValidationError::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    // Other events are ignored and leave the wait and the registration as they are.
    if (!posted || posted->code != EVENT_RESEND)
        return;
    const unsigned id = m_frameId;
    // One answer ends the wait, whether it is good, bad or unreadable.
    FrameUnregisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    if (unsigned wait = FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_WAIT))
        FrameDestroy(wait);
    uint32_t error = 0;
    // Too short to hold an error number: the player gets the dialog back without an error box.
    if (!posted->data || posted->bytes < sizeof(error)) {
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgValidationError: answer of %u bytes", posted->bytes);
        FrameEnable(id, true);
        return;
    }
    memcpy(&error, posted->data, sizeof(error));
    // Success is tested first and wins over a cancel: if the request went through before the
    // cancel took effect, the owner is still told so. After a cancel, another error is not shown.
    // In the success case the dialog stays disabled and is left to the owner.
    if (error == 0)
        FrameNotify(id, ACT_DLG_VALIDATION_NOTIFY_RESENT, 0, 0);
    else if (error == RESULT_CANCELLED || m_cancelled)
        FrameEnable(id, true);
    else
        UiErrorShow(id, ACT_DLG_VALIDATION_CHILD_ERROR, EVENT_RESEND, &error);
}

// Text 0 at the top, the three links below it one font height apart, the
// button at the bottom.
void CValidationError::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!record)
        return;
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id);
    const float w = record->clientWidth;
    // Heights count from the bottom, so y starts at the top edge and falls. With a client height
    // of 300, a font height of 16 and a text 40 high, the text sits at 260; a first link 16 high
    // then goes to 300 - 40 - 16 - 16 = 228.
    float y = record->clientHeight;
    const unsigned text = FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_TEXT);
    float h = ActNaturalHeight(text, w);
    ActPlace(text, 0, y - h, w, h);
    y -= h;
    for (unsigned child : LINKS) {
        const unsigned link = FrameGetChild(id, child);
        y -= f;
        h = ActNaturalHeight(link, w);
        ActPlace(link, 0, y - h, w, h);
        y -= h;
    }
    const unsigned cancel = FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_CANCEL);
    h = ActNaturalHeight(cancel, VALIDATIONERROR_BUTTON_WIDTH);
    // Centred at a fixed width: in a client width of 400 it starts at (400 - 120) / 2 = 140. It is
    // placed from the bottom edge, independently of y.
    ActPlace(cancel, (w - VALIDATIONERROR_BUTTON_WIDTH) / 2, 0, VALIDATIONERROR_BUTTON_WIDTH, h);
}

void CValidationError::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id);
    // Without a usable width, 400 is assumed, because the height of the texts depends on the width
    // they wrap to.
    const float w = query->availWidth > 0 ? query->availWidth : 400;
    // Must add up the same pieces that OnResized places, or the button runs into the links. With a
    // text of 40, links of 16, a button of 24 and a font height of 16 the sum is 40 + 3 * 32 + 40
    // = 176.
    float h = ActNaturalHeight(FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_TEXT), w);
    for (unsigned child : LINKS)
        h += f + ActNaturalHeight(FrameGetChild(id, child), w);
    h += f + ActNaturalHeight(FrameGetChild(id, ACT_DLG_VALIDATION_CHILD_CANCEL), VALIDATIONERROR_BUTTON_WIDTH);
    *query->result = {w, h};
}

}  // namespace

int ActDlgValidationErrorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered here without the object, as CValidationError has no handler for it; the other
    // messages go through UiCtlInstance to the class.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CValidationError>(hdr, param1, param2);
}
