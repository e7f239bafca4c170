// Tool-tip frames.
//
// Both kinds are closable tool tips holding one mark-up text (child 0).
// The text tip shows the coded text it was created with.  The factory tip
// builds a content object from its create record, registers for the
// global messages the object watches, hands it every other message and
// sets the text again whenever the object says it changed.  Either kind
// answers a size query with the width it may take (200, 600 or 400 at
// most, by style) and the text's height at that width.
#include "qv/ui/uitip.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    TIP_TEXT_CHILD = 0,
    TIP_TEXT_STYLES = 640,
    WATCHED_CHUNK = 64,
};

unsigned TipCreateText(unsigned frameId, const wchar_t* coded) {
    unsigned child = FrameCreate(frameId, TIP_TEXT_STYLES, TIP_TEXT_CHILD, CtlTextMlProc, (void*)coded, nullptr);
    if (child)
        FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
    return child;
}

float WidthLimit(unsigned styles) {
    if (styles & UI_TIP_STYLE_NARROW)
        return 200.0f;
    if (styles & UI_TIP_STYLE_WIDE)
        return 600.0f;
    return 400.0f;
}

void SizeQuery(const FrameMsgHdr* hdr, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    float limit = WidthLimit(hdr->styles);
    float width = query->availWidth < limit ? query->availWidth : limit;
    // The answer is the client area's; the frame system adds the tip's
    // borders.
    float height = 0;
    if (unsigned text = FrameGetChild(hdr->frameId, TIP_TEXT_CHILD)) {
        FrameSizeF limits = {width, query->availHeight};
        height = FrameCalcDims(text, &limits).h;
    }
    query->result->w = width;
    query->result->h = height;
}

bool BaseQuery(uintptr_t param1) {
    FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1);
    if (!query)
        return false;
    query->baseProc = UiCtlTipProc;
    query->baseFlags = UI_TIP_FLAG_CLOSE;
    return true;
}

}  // namespace

int UiTipTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        BaseQuery(param1);
        return 0;
    case FRAME_MSG_CREATE: {
        const wchar_t* coded = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        TipCreateText(hdr->frameId, coded);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        SizeQuery(hdr, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiTipFactoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    IUiTipContent** slot = reinterpret_cast<IUiTipContent**>(hdr->param);
    if (!hdr->frameId || !slot)    // class-wide messages
        return hdr->msgId == FRAME_MSG_CLASS_QUERY ? (BaseQuery(param1), 0) : FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        BaseQuery(param1);
        return 0;
    case FRAME_MSG_CREATE: {
        *slot = nullptr;
        const UiTipCreateParam* param =
            param1 ? *reinterpret_cast<const UiTipCreateParam* const*>(param1) : nullptr;
        if (!param) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        if (!param->factory) {
            AssertFail("createParam.factory", __FILE__, __LINE__);
            break;
        }
        IUiTipContent* content = param->factory(param);
        if (!content) {
            LogMsg(LOG_SEVERITY_WARNING, "Tool tip %u: its factory made no content", hdr->frameId);
            break;
        }
        *slot = content;
        TipCreateText(hdr->frameId, content->Text());
        TArray<unsigned> watched(WATCHED_CHUNK);
        content->WatchedMessages(&watched);
        for (unsigned msgId : watched)
            FrameRegisterMessage(hdr->frameId, msgId);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (*slot) {
            (*slot)->Delete(1);
            *slot = nullptr;
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        SizeQuery(hdr, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    default:
        if (*slot) {
            int result = 0;
            if ((*slot)->Message(hdr, param1, &result)) {
                if (unsigned text = FrameGetChild(hdr->frameId, TIP_TEXT_CHILD))
                    CtlTextMlSetCodedText(text, (*slot)->Text());
            }
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
