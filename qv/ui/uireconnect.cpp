// Countdown timer of the pre-game windows.
//
// The record is one float of seconds so that windows can add the frame
// time straight into it; what they show is the value rounded down, and
// they redraw only when that whole number moves.
#include "qv/ui/uireconnect.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

// Keeps a float count of seconds and runs a modal question dialog whose Yes button can be held
// back by that count. UiReconnectProc makes a CUiReconnect for the frame on creation and lets
// Build add the children; with a countdown, Build sets the timer to -3, disables Yes and registers
// the tick message. Ticks then go through Tick, which advances the timer, rewrites the text when
// the whole second moves and, at 0, enables Yes and unregisters the tick. The answers leave as
// notifications, and the icon list is shared by the dialogs from class registration to release.
void UiTimerSet(UiTimer* timer, int seconds) {
    timer->seconds = (float)seconds;
}

// Floor, not truncation: -0.2 gives -1, so a countdown reads 0 only once the value has really got
// there, while a plain cast would give 0 up to a second early.
int UiTimerGetSeconds(const UiTimer* timer) {
    return MathFloorToInt(timer->seconds);
}

// Compares the floors from before and after: -2.1 plus 0.2 goes from -3 to -2 and reports a
// change, -2.9 plus 0.2 stays at -3 and does not. changed may be null.
void UiTimerAdvance(UiTimer* timer, float delta, bool* changed) {
    int before = UiTimerGetSeconds(timer);
    timer->seconds += delta;
    if (changed)
        *changed = UiTimerGetSeconds(timer) != before;
}

const wchar_t* UiTimerFormat(const UiTimer* timer) {
    int seconds = UiTimerGetSeconds(timer);
    // In 64 bits so that the most negative value has an absolute value.
    long long whole = llabs((long long)seconds);
    // Five digits and the terminator fill the six characters; the remainder is at most 59, so four
    // are enough for it. A timer at -75 gives 75, then 01 and 15.
    wchar_t minutes[6];
    wchar_t rest[4];
    // At most five digits of minutes; a longer count keeps its last five.
    swprintf(minutes, 6, L"%02i", (int)((whole / 60) % 100000));
    swprintf(rest, 4, L"%02i", (int)(whole % 60));
    return TextEncodeIdArgs(UI_TIMER_TEXT_ID, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR1 + 1, rest, 0);
}

// ---- the reconnect dialog ---------------------------------------------------

namespace {

enum : unsigned {
    RECONNECT_YES_STYLES = 0x224000,
    RECONNECT_NO_STYLES = 0x222000,
    RECONNECT_TEXT_STYLES = 0x20000,
    RECONNECT_TIMER_STYLES = 0x28000,
    RECONNECT_ICON_IMAGE = 1,
    RECONNECT_ICON_SIZE = 64,
    RECONNECT_ART_WIDTH = 256,
    RECONNECT_ICON_IMAGES = 3,
    RECONNECT_LIST_TEX_OP = 7,
    RECONNECT_CLASS_STYLES = 0x10,      // modal
};

// The dialog class's icons, made when the class is registered.
HFrameImageList s_imageList;

class CUiReconnect : public CCtlInstanceBase {
public:
    void Build(const UiReconnectParam* param);
    void Tick(float seconds);

private:
    UiTimer m_countdown = {0.0f};
};

void CUiReconnect::Build(const UiReconnectParam* param) {
    const unsigned id = m_frameId;
    FramePushClass(id, UiCtlDlgProc, 0);
    if (unsigned yes = FrameCreate(id, RECONNECT_YES_STYLES, UI_RECONNECT_CHILD_YES, UiCtlBtnProc, nullptr, L"BtnYes"))
        CtlBtnSetCodedText(yes, TextEncodeId(UI_RECONNECT_STR_YES));
    if (unsigned no = FrameCreate(id, RECONNECT_NO_STYLES, UI_RECONNECT_CHILD_NO, UiCtlBtnProc, nullptr, L"BtnNo"))
        CtlBtnSetCodedText(no, TextEncodeId(UI_RECONNECT_STR_NO));
    const unsigned text =
        FrameCreate(id, RECONNECT_TEXT_STYLES, UI_RECONNECT_CHILD_TEXT, CtlTextMlProc, nullptr, L"TxtMessage");
    if (text && param->text)
        CtlTextMlSetCodedText(text, param->text);
    CtlImageListImage icon = {s_imageList, RECONNECT_ICON_IMAGE};
    FrameCreate(id, 0, UI_RECONNECT_CHILD_ICON, CtlImageListProc, &icon, L"ImgIcon");
    if (param->countdown) {
        // The constant is unsigned, so it is cast before the minus. Starting at -3.0 the floors
        // run -3, -2, -1, which the text shows as 3, 2 and 1 for a second each.
        UiTimerSet(&m_countdown, -(int)UI_RECONNECT_COUNTDOWN_SECONDS);
        FrameEnable(FrameGetChild(id, UI_RECONNECT_CHILD_YES), 0);
        if (unsigned timer =
                FrameCreate(id, RECONNECT_TIMER_STYLES, UI_RECONNECT_CHILD_TIMER, CtlTextProc, nullptr, L"TxtTimer"))
            CtlTextSetCodedText(timer, UiTimerFormat(&m_countdown));
        // Ticks are asked for just when there is a countdown; without one Yes is not disabled and
        // no timer child is made.
        FrameRegisterMessage(id, FRAME_MSG_TICK);
    }
    // The form comes after the children, the optional timer among them.
    FrameApplyForm(id, L"DlgReconnect");
    BuildLayout(&m_layout);
}

// The countdown ends once the whole seconds reach 0, however long the
// step: a late frame of several seconds ends it at once.
void CUiReconnect::Tick(float seconds) {
    const unsigned id = m_frameId;
    bool changed = false;
    UiTimerAdvance(&m_countdown, seconds, &changed);
    if (UiTimerGetSeconds(&m_countdown) >= 0) {
        if (unsigned timer = FrameGetChild(id, UI_RECONNECT_CHILD_TIMER))
            FrameDestroy(timer);
        FrameEnable(FrameGetChild(id, UI_RECONNECT_CHILD_YES), 1);
        // With the message unregistered the end runs once; another tick would find the value at 0
        // or above and end the countdown again.
        FrameUnregisterMessage(id, FRAME_MSG_TICK);
    } else if (changed) {
        if (unsigned timer = FrameGetChild(id, UI_RECONNECT_CHILD_TIMER))
            CtlTextSetCodedText(timer, UiTimerFormat(&m_countdown));
    }
}

}  // namespace

int UiReconnectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Adds its bit to the styles already there; both the query and its styles pointer may be
        // null.
        if (const FrameClassQuery* query = reinterpret_cast<const FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= RECONNECT_CLASS_STYLES;
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_REGISTERED: {
        ASSERT_MSG(!s_imageList, "!s_imageList");
        if (!s_imageList) {
            wchar_t path[4];
            ArchiveFileIdToPath(UI_RECONNECT_ICON_ART, path);
            s_imageList = FrameImageListCreate(0, RECONNECT_LIST_TEX_OP, 0, Coord2u{RECONNECT_ICON_SIZE, RECONNECT_ICON_SIZE},
                                               Coord2u{RECONNECT_ART_WIDTH, RECONNECT_ICON_SIZE}, path,
                                               RECONNECT_ICON_IMAGES);
        }
        return 0;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_imageList) {
            HandleClose(s_imageList);
            // Clearing the handle lets a later registration make the list anew instead of meeting
            // the assertion.
            s_imageList = nullptr;
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // param1 points at a slot that holds the creator's pointer, hence the two steps to reach
        // the parameter.
        void* const* slot = reinterpret_cast<void* const*>(param1);
        const UiReconnectParam* param = slot ? static_cast<const UiReconnectParam*>(*slot) : nullptr;
        // Without a parameter the dialog still comes up, answerable and
        // without a text, so that its creator's road goes on.
        const UiReconnectParam empty = {0, nullptr};
        if (!param) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            param = &empty;
        }
        // Build runs after CtlInstance has handled the creation, and just when hdr->param then
        // holds an instance.
        int result = CtlInstance<CUiReconnect>(hdr, param1, param2);
        if (hdr->param && *hdr->param)
            CtlInstanceGet<CUiReconnect>(hdr)->Build(param);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // These lines only report the answer; they do not close the dialog.
        if (n && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == UI_RECONNECT_CHILD_YES)
                FrameNotify(hdr->frameId, UI_RECONNECT_NOTIFY_YES, 0, 0);
            else if (n->childId == UI_RECONNECT_CHILD_NO)
                FrameNotify(hdr->frameId, UI_RECONNECT_NOTIFY_NO, 0, 0);
        }
        return CtlInstanceDispatch(hdr, param1, param2);
    }
    case FRAME_MSG_TICK: {
        const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
        if (step && hdr->param && *hdr->param)
            CtlInstanceGet<CUiReconnect>(hdr)->Tick(step->step);
        return CtlInstanceDispatch(hdr, param1, param2);
    }
    default:
        return CtlInstance<CUiReconnect>(hdr, param1, param2);
    }
}
