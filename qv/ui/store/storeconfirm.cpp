// Store confirmation page: the order number and the charged amounts of a
// purchase, a button back to the store (notification 7: the store frame
// empties the cart) and one that leaves the store (notification 6).
#include "qv/ui/store/storeapi.h"

#include <wchar.h>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictlskin.h"

namespace {

// The child ids are the only link to the page's controls: no frame handles are kept, so each
// function looks its child up again by id.
enum : unsigned {
    CONFIRM_CHILD_BACK = 0,
    CONFIRM_CHILD_LEAVE = 1,
    CONFIRM_CHILD_NUMBER = 2,
    CONFIRM_CHILD_TOTALS = 3,
    CONFIRM_TEXT_NUMBER = 34894,
    CONFIRM_TEXT_BACK = 38394,
    CONFIRM_TEXT_LEAVE = 38393,
    CONFIRM_STYLE_CHILD = 0x300,
    CONFIRM_STYLE_BUTTON = 0x20300,
    // Used in both directions: this page receives it with the answer record and sends the same
    // number on to the totals panel.
    CONFIRM_MSG_SHOW = 70,
    CONFIRM_NOTIFY_LEAVE = 6,
    CONFIRM_NOTIFY_BACK = 7,
};

// Adds no state of its own; what the page shows lives in its child frames.
class CStoreConfirm : public CCtlInstanceBase {};

// Takes the top edge and subtracts the height, because positions count upwards from the bottom:
// top 250 with a height of 20 gives y = 230.
void StoreConfirmPlace(unsigned frame, float x, float top, FrameSizeF size) {
    FramePointF at = {x, top - size.h};
    FrameSetPlacement(frame, &at, &size);
}

// Measures a child within the given width. A child that does not exist counts as 0 by 0, so the
// sums in StoreConfirmArrange still work.
FrameSizeF StoreConfirmSize(unsigned frameId, unsigned child, float width) {
    const unsigned frame = FrameGetChild(frameId, child);
    FrameSizeF limits = {width, 0};
    return frame ? FrameCalcDims(frame, &limits) : FrameSizeF{0, 0};
}

// Serves both measuring and placing, so the two share the same child sizes. With place false
// nothing moves and height is not read; only the returned height matters.
float StoreConfirmArrange(unsigned frameId, float width, float height, bool place) {
    const float u = FrameGetFontHeight(frameId) / 2;
    const FrameSizeF line = StoreConfirmSize(frameId, CONFIRM_CHILD_NUMBER, width);
    const FrameSizeF totals = StoreConfirmSize(frameId, CONFIRM_CHILD_TOTALS, width);
    // Each button gets at most half the width, as the two stand side by side around the centre
    // line.
    const FrameSizeF back = StoreConfirmSize(frameId, CONFIRM_CHILD_BACK, width / 2);
    const FrameSizeF leave = StoreConfirmSize(frameId, CONFIRM_CHILD_LEAVE, width / 2);
    if (place) {
        float top = height - u;
        StoreConfirmPlace(FrameGetChild(frameId, CONFIRM_CHILD_NUMBER), (width - line.w) / 2, top, line);
        top -= line.h + 5 * u;
        StoreConfirmPlace(FrameGetChild(frameId, CONFIRM_CHILD_TOTALS), (width - totals.w) / 2, top, totals);
        top -= totals.h + 4 * u;
        // Back ends one u left of the centre and Leave starts one u right of it, which keeps a gap
        // of 2u whatever the button widths.
        StoreConfirmPlace(FrameGetChild(frameId, CONFIRM_CHILD_BACK), width / 2 - u - back.w, top, back);
        StoreConfirmPlace(FrameGetChild(frameId, CONFIRM_CHILD_LEAVE), width / 2 + u, top, leave);
    }
    return u + line.h + 4 * u + totals.h + 4 * u + back.h + 2 * u;
}

// Fills the page from the answer record. A null record leaves the text and figures as they were.
void StoreConfirmShow(unsigned frameId, const GcStoreFigures* answer) {
    if (!answer)
        return;
    // The order number is unsigned: all 32 bits as decimal digits.
    wchar_t printed[12];
    // The largest value, 4294967295, takes ten digits and a terminator, so twelve characters are
    // enough.
    swprintf(printed, 12, L"%u", answer->value3);
    if (unsigned line = FrameGetChild(frameId, CONFIRM_CHILD_NUMBER))
        CtlTextSetCodedText(line, TextEncodeIdArgs(CONFIRM_TEXT_NUMBER, TEXT_PARAM_STR1, printed, 0));
    // The panel receives the caller's pointer, so the record must stay valid during this call.
    if (unsigned totals = FrameGetChild(frameId, CONFIRM_CHILD_TOTALS))
        FrameSendMessage(totals, CONFIRM_MSG_SHOW, reinterpret_cast<uintptr_t>(answer), 0);
    // The new text can change the measured sizes, and the centring depends on them.
    FrameRelayout(frameId);
}

}  // namespace

int StoreConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStoreConfirm>(hdr, param1, param2);
        // The number line and totals start without content; CONFIRM_MSG_SHOW supplies it later.
        FrameCreate(frameId, CONFIRM_STYLE_CHILD, CONFIRM_CHILD_NUMBER, CtlTextProc, nullptr, nullptr);
        FrameCreate(frameId, CONFIRM_STYLE_CHILD, CONFIRM_CHILD_TOTALS, StoreTotalsProc, nullptr, nullptr);
        FrameCreate(frameId, CONFIRM_STYLE_BUTTON, CONFIRM_CHILD_BACK, UiCtlBtnProc,
                    (void*)TextEncodeId(CONFIRM_TEXT_BACK), nullptr);
        FrameCreate(frameId, CONFIRM_STYLE_BUTTON, CONFIRM_CHILD_LEAVE, UiCtlBtnProc,
                    (void*)TextEncodeId(CONFIRM_TEXT_LEAVE), nullptr);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Only clicks on the two buttons are consumed; other notifications go on to the
        // CtlInstance call at the end.
        if (n && n->notifyId == CTL_BTN_NOTIFY_CLICKED &&
            (n->childId == CONFIRM_CHILD_BACK || n->childId == CONFIRM_CHILD_LEAVE)) {
            StorePlaySound();
            FrameNotify(frameId, n->childId == CONFIRM_CHILD_BACK ? CONFIRM_NOTIFY_BACK : CONFIRM_NOTIFY_LEAVE, 0, 0);
            return 1;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StoreConfirmArrange(frameId, r->clientWidth, r->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // Accepts the whole offered width and reports the height the content needs at that width.
        if (query && query->result) {
            *query->result = FrameSizeF{query->availWidth, StoreConfirmArrange(frameId, query->availWidth, 0, false)};
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case CONFIRM_MSG_SHOW:
        // The answer record: the first parameter, or the second as the
        // store frame sends it.
        StoreConfirmShow(frameId, reinterpret_cast<const GcStoreFigures*>(param1 ? param1 : param2));
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreConfirm>(hdr, param1, param2);
}
