// Page elements of the store, character creation and account pages, and
// the smoothing step of the UI's model views.
//
// The buttons and the warning are classes over the button skin and the
// text control: each answers the class query with its base, adds its
// style bits and gives its caption as the default create parameter (a
// form that names a caption of its own keeps it).  The logo and the top
// bar draw one piece of art as their content.
#include "qv/ui/uipage.h"

#include "base/rtl/file.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    STRING_CANCEL = 24,
    STRING_PREV = 27,
    STRING_NEXT = 28,
    STRING_CHECKOUT = 37736,
    STRING_WARNING = 40542,
    STRING_LOGO = 33141,
    BTN_STYLE_CANCEL = 0x2000,
    BTN_STYLE_DEFAULT = 0x4000,
    BTN_STYLE_PAGE = 0x20000,
    ART_BLEND = 7,
    ART_FLAGS = 18,
    LOGO_LAYER = 1,
    TOPBAR_LAYER = 0,
    LOGO_TEXT_STYLES = 0x4300,
    LOGO_TEXT_STYLE = 7,
    LOGO_TEXT_VALUE = 64,
    LOGO_TEXT_COLOR = 0xFFFFFFFFu,
};

// The class query of a page element: base, style bits and the default
// create parameter (the caption).
int PageElement(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, FRAMEPROC base, unsigned styles,
                unsigned caption) {
    if (hdr->msgId != FRAME_MSG_CLASS_QUERY)
        return FrameDefProc(hdr, param1, param2);
    FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1);
    if (!query)
        return 0;
    query->baseProc = base;
    if (query->styles)
        *query->styles |= styles;
    query->baseCreateParam = query->createParam ? query->createParam : (void*)TextEncodeId(caption);
    return 0;
}

void PageDrawArt(const FrameMsgHdr* hdr, uintptr_t param1, unsigned art, Coord2u dims, unsigned layer) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
    if (!record || !(record->layerMask & (1u << layer)))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(art, path);
    FrameSetContentArt(hdr->frameId, &record->frameRect, path, dims, FramePointF{0, 0},
                       FramePointF{(float)dims.x, (float)dims.y}, ART_BLEND, ART_FLAGS, layer, nullptr);
}

}  // namespace

int UiPageBtnCancelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageElement(hdr, param1, param2, UiCtlBtnProc, BTN_STYLE_CANCEL | BTN_STYLE_PAGE, STRING_CANCEL);
}

int UiPageBtnNextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageElement(hdr, param1, param2, UiCtlBtnProc, BTN_STYLE_DEFAULT | BTN_STYLE_PAGE, STRING_NEXT);
}

int UiPageBtnPrevProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageElement(hdr, param1, param2, UiCtlBtnProc, BTN_STYLE_CANCEL | BTN_STYLE_PAGE, STRING_PREV);
}

int UiPageBtnCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageElement(hdr, param1, param2, UiCtlBtnProc, BTN_STYLE_DEFAULT | BTN_STYLE_PAGE, STRING_CHECKOUT);
}

int UiPageWarningProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return PageElement(hdr, param1, param2, CtlTextProc, 0, STRING_WARNING);
}

int UiPageLogoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        unsigned text = FrameCreate(hdr->frameId, LOGO_TEXT_STYLES | FRAME_STYLE_FILL_PARENT, UI_PAGE_LOGO_CHILD_TEXT,
                                    CtlTextProc, (void*)TextEncodeId(STRING_LOGO), nullptr);
        if (text) {
            FrameSetMouseFlags(text, 0, 0xFFFFFFFFu);
            FrameSetTextStyle(text, LOGO_TEXT_STYLE);
            CtlSetValue74(text, LOGO_TEXT_COLOR);
            CtlSetValue75(text, LOGO_TEXT_VALUE);
        }
        return result;
    }
    case FRAME_MSG_CONTENT:
        FrameBroadcastMessage(UI_MSG_PAGE_LOGO_BUILT, 0, 0);
        PageDrawArt(hdr, param1, UI_PAGE_ART_LOGO, Coord2u{512, 128}, LOGO_LAYER);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0) {
            FrameNotify(hdr->frameId, UI_PAGE_LOGO_NOTIFY, 0, 0);
            StorePlaySound();
        }
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiPageTopBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        PageDrawArt(hdr, param1, UI_PAGE_ART_TOPBAR, Coord2u{256, 8}, TOPBAR_LAYER);
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- smoothing ----

void UiSmoothDampStep(UiSmoothDamp* damp, float dt) {
    const float omega = 2.0f / damp->smoothTime;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    for (unsigned i = 0; i < 3; ++i) {
        const float change = damp->current[i] - damp->target[i];
        const float temp = (damp->velocity[i] + omega * change) * dt;
        damp->current[i] = damp->target[i] + (change + temp) * k;
        damp->velocity[i] = (damp->velocity[i] - omega * temp) * k;
    }
}
