// Bundle button (gmbundle.h).
//
// The element keeps the bundle value it shows (0 = none).  It follows the
// character client's broadcasts about agents taking a bundle in the hands
// (0x10000031 {agent, bundle}) and putting it away (0x10000032 {agent}),
// only for the controlled character: a value appearing fades the button in,
// a value going away disables it and fades it out, and a change from one
// bundle to another leaves the shown button alone.  The element itself
// takes no mouse input; only the button does, and a click asks the server
// to drop the bundle (game message 53, which the character client sends
// only while the controlled character holds one).
#include "qv/ui/game/gmbundle.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned { BUNDLE_BUTTON_STYLES = 0x20380 };

struct GmBundleState {
    unsigned frameId;
    uint32_t value;
};

unsigned BundleButton(const GmBundleState* s) {
    return FrameGetChild(s->frameId, GM_BUNDLE_CHILD_BUTTON);
}

void BundleHide(GmBundleState* s) {
    if (s->value) {
        if (unsigned button = BundleButton(s)) {
            FrameEnable(button, 0);
            FrameFadeOpacity(button, 1.0f, 0.0f, GM_BUNDLE_FADE_SECONDS, 0);
        }
    }
    s->value = 0;
}

void BundleApply(GmBundleState* s, uint32_t value) {
    if (!value) {
        BundleHide(s);
        return;
    }
    if (!s->value) {
        if (unsigned button = BundleButton(s)) {
            FrameEnable(button, 1);
            FrameFadeOpacity(button, 0.0f, 1.0f, GM_BUNDLE_FADE_SECONDS, 0);
        }
    }
    s->value = value;
}

bool BundleIsControlled(uint32_t agent) {
    return agent && agent == CharCliGetControlledAgent();
}

void BundleCreate(GmBundleState* s) {
    FrameSetMouseFlags(s->frameId, 0, ~0u);
    const unsigned button = FrameCreate(s->frameId, BUNDLE_BUTTON_STYLES, GM_BUNDLE_CHILD_BUTTON, UiCtlTipButtonProc,
                                        const_cast<wchar_t*>(TextEncodeId(GM_BUNDLE_TEXT)), L"BtnBundle");
    if (button) {
        FrameEnable(button, 0);
        FrameSetOpacity(button, 0.0f);
    }
    FrameRegisterMessage(s->frameId, CHAR_UI_BUNDLE_TAKEN);
    FrameRegisterMessage(s->frameId, CHAR_UI_BUNDLE_DROPPED);
    BundleApply(s, CharCliGetAgentActionValue(CharCliGetControlledAgent()));
}

void BundleSize(GmBundleState* s, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    FrameSizeF button = {0, 0};
    if (unsigned id = BundleButton(s)) {
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        button = FrameCalcDims(id, &limits);
    }
    q->result->w = q->availWidth > button.w ? q->availWidth : button.w;
    q->result->h = button.h;
}

}  // namespace

int GmBundleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    GmBundleState* s = hdr->param ? static_cast<GmBundleState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (!hdr->param || *hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                return 0;
            }
            s = new (std::nothrow) GmBundleState{hdr->frameId, 0};
            if (!s)
                return 0;
            *hdr->param = s;
            BundleCreate(s);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete s;
            if (hdr->param)
                *hdr->param = nullptr;
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (s && n && n->childId == GM_BUNDLE_CHILD_BUTTON && n->notifyId == UI_CTL_TIP_BUTTON_NOTIFY_CLICK) {
                CharCliCancelAction();
                return 0;
            }
            break;
        }
        case FRAME_MSG_SIZE_QUERY:
            if (s) {
                BundleSize(s, reinterpret_cast<const FrameSizeQuery*>(param1));
                return 0;
            }
            break;
        case CHAR_UI_BUNDLE_TAKEN: {
            const CharUiAgentItem* taken = reinterpret_cast<const CharUiAgentItem*>(param1);
            if (s && taken && BundleIsControlled(taken->agent))
                BundleApply(s, taken->item);
            return 0;
        }
        case CHAR_UI_BUNDLE_DROPPED: {
            const uint32_t* agent = reinterpret_cast<const uint32_t*>(param1);
            if (s && agent && BundleIsControlled(*agent))
                BundleHide(s);
            return 0;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
