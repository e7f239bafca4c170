// Time-out box.  The frame's class data holds a copy of the base text; the
// count lives in the code of the frame timer, which is the number of
// seconds still left.  Each time the timer fires, the seconds elapsed since
// it was set (rounded, at most the seconds left) come off the count, so a
// frame that took several seconds lowers it by as many; the text shows the
// rest, and at zero the box raises notification 9 and destroys itself.
#include "qv/ui/dialog/dlgtimeout.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qv/ui/uictlskin.h"

namespace {

struct UiTimeoutProp {
    wchar_t* text;                      // the base text (coded string), owned
};

const unsigned TIMEOUT_STYLES = DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO;

UiTimeoutProp* Prop(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<UiTimeoutProp*>(*hdr->param) : nullptr;
}

void OnTimer(const FrameMsgHdr* hdr, const FrameTimerRecord* timer) {
    UiTimeoutProp* prop = Prop(hdr);
    if (!timer || !prop)
        return;
    unsigned left = timer->code;
    float elapsed = timer->elapsed > 0.0f ? timer->elapsed : 0.0f;
    unsigned gone = elapsed >= (float)left ? left : (unsigned)lrintf(elapsed);
    if (gone > left)
        gone = left;
    left -= gone;
    const wchar_t* base = prop->text ? prop->text : TextEncodeId(0);
    const wchar_t* text = TextEncodeIdArgs(UI_TIMEOUT_STR_COUNT, TEXT_PARAM_CODED1, base, TEXT_PARAM_NUM1, left, 0);
    FrameSendMessage(hdr->frameId, DLG_MSG_MSG_SET_TEXT, (uintptr_t)text, 0);
    if (!left) {
        unsigned frameId = hdr->frameId;
        FrameNotify(frameId, UI_TIMEOUT_NOTIFY_EXPIRED, 0, 0);
        if (FrameIsValid(frameId))
            FrameDestroy(frameId);
        return;
    }
    FrameSetTimer(hdr->frameId, left, 1.0f);
}

}  // namespace

int UiTimeoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            if (query->styles)
                *query->styles |= TIMEOUT_STYLES;
        }
        break;
    case FRAME_MSG_CREATE: {
        if (!hdr->param) {
            AssertFail("prop", __FILE__, __LINE__);
            break;
        }
        UiTimeoutProp* prop = static_cast<UiTimeoutProp*>(ALLOC(sizeof(UiTimeoutProp), MEM_FLAG_ZERO));
        *hdr->param = prop;
        if (!prop) {
            AssertFail("prop", __FILE__, __LINE__);
            break;
        }
        const wchar_t* text = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        if (text)
            prop->text = StrDup(text);
        break;
    }
    case FRAME_MSG_TIMER:
        OnTimer(hdr, reinterpret_cast<const FrameTimerRecord*>(param1));
        return 0;
    case FRAME_MSG_DESTROY:
        if (UiTimeoutProp* prop = Prop(hdr)) {
            FREE(prop->text);
            FREE(prop);
            *hdr->param = nullptr;
        }
        break;
    default:
        break;
    }
    return UiMsgBoxProc(hdr, param1, param2);
}

void UiTimeoutStart(unsigned frameId, unsigned seconds) {
    FrameSetTimer(frameId, seconds, 0.0f);
}
