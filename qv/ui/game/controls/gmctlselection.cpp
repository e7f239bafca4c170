// Selection highlight control.  The two states live in the class data slot
// itself (no allocation): bit 0x1 hover, 0x2 selected.
#include "qv/ui/game/controls/gmctlselection.h"

#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uiart.h"

namespace {

// The values are bits of a pointer-sized integer because the data slot that holds them is a void
// pointer. The slot must never be dereferenced or freed.
enum : uintptr_t { STATE_HOVER = 0x1, STATE_SELECTED = 0x2 };

uintptr_t State(const FrameMsgHdr* hdr) {
    return hdr->param ? reinterpret_cast<uintptr_t>(*hdr->param) : 0;
}

// Changes one bit and keeps the other. A message that repeats the current state returns early and
// causes no redraw.
void SetState(const FrameMsgHdr* hdr, uintptr_t bit, bool on) {
    if (!hdr->param)
        return;
    const uintptr_t old = State(hdr);
    const uintptr_t now = on ? (old | bit) : (old & ~bit);
    if (now == old)
        return;
    *hdr->param = reinterpret_cast<void*>(now);
    FrameInvalidate(hdr->frameId);
}

}  // namespace

int GmCtlSelectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // Run at creation so that the highlight leaves the mouse to the item it lies on.
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & (1u << GM_CTL_SELECTION_LAYER))) {
            const uintptr_t state = State(hdr);
            // Both states are passed on separately, so the art routine decides how a row looks
            // that is selected and under the mouse at once.
            UiArtDrawHighlight(hdr->frameId, &record->frameRect, GM_CTL_SELECTION_LAYER,
                               (state & STATE_SELECTED) != 0, (state & STATE_HOVER) != 0, nullptr);
        }
        break;
    }
    case GM_CTL_SELECTION_MSG_HOVER:
        SetState(hdr, STATE_HOVER, param1 != 0);
        return 1;
    case GM_CTL_SELECTION_MSG_SELECTED:
        SetState(hdr, STATE_SELECTED, param1 != 0);
        return 1;
    case GM_CTL_SELECTION_MSG_GET_STATE:
        // Returns 0 to 3; 3 means hover and selected together.
        return (int)State(hdr);
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

bool GmCtlSelectionRowButtonDown(unsigned row, uintptr_t param1, unsigned notifySelect, unsigned notifyActivate) {
    const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
    if (!m || m->button != 0)
        return false;
    FrameNotify(row, notifySelect, 0, 0);
    // The receiver of the first notification may destroy the row, so its validity is tested after
    // that call and before the second.
    if (FrameIsValid(row) && (m->flag & 1))
        FrameNotify(row, notifyActivate, 0, 0);
    return true;
}

bool GmCtlSelectionRowSize(uintptr_t param1, float height) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
    if (!q || !q->result)
        return false;
    // The width offered is taken in full; only the height is the caller's choice.
    q->result->w = q->availWidth;
    q->result->h = height;
    return true;
}
