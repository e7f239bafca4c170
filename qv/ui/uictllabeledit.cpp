// Labelled edit.  The object holds only the layout the instance template
// wants; the two children are placed by hand when the client area changes:
// the label at the top left, centred vertically against the edit box, and
// the edit box filling the rest of the width half a font height to its
// right.
#include "qv/ui/uictllabeledit.h"

#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictlskin.h"

namespace {

// Two ranges drive the forwarding in UiCtlLabelEditProc: notifications 6 to 11 go up from the edit
// to the owner, messages 70 to 81 go down from the owner to the edit. Both ends are included.
enum : unsigned {
    LABELEDIT_CHILD_STYLES = 0x300,
    LABEL_TEXT_FLAGS = 16,
    FIRST_EDIT_NOTIFY = 6,
    LAST_EDIT_NOTIFY = 11,
    FIRST_EDIT_MSG = 70,
    LAST_EDIT_MSG = 81,
    LABEL_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH,   // 148
    EDIT_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH,                          // 48
};

// Adds no state: the children are looked up by child id whenever they are needed, so no frame id
// is kept that could go stale.
class CLabelEdit : public CCtlInstanceBase {};

// A null create record gives an edit with only the common child styles and a label without text.
void Create(unsigned frameId, const UiCtlLabelEditCreate* create) {
    const unsigned editStyles = create ? create->editStyles : 0;
    FrameCreate(frameId, editStyles | LABELEDIT_CHILD_STYLES, UI_CTL_LABELEDIT_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
    unsigned label =
        FrameCreate(frameId, LABELEDIT_CHILD_STYLES, UI_CTL_LABELEDIT_CHILD_LABEL, CtlTextMlProc, nullptr, nullptr);
    // The edit made above stays in place here; Layout does nothing while either child is absent.
    if (!label)
        return;
    if (create && create->labelText)
        CtlTextMlSetCodedText(label, create->labelText);
    FrameSendMessage(label, CTL_TEXTML_MSG_TEXT_FLAGS, LABEL_TEXT_FLAGS, 0);
    FrameSetMouseFlags(label, 0, ~0u);
    // Comes last, so the label already has its text and flags when the frame is laid out again.
    FrameRelayout(frameId);
}

// Only the shorter child is moved down, by half the height difference. With an edit 24 high and a
// label 16 high, the label starts at 4 and the edit at 0; with equal heights both start at 0.
void Layout(unsigned frameId, const FrameClientChangedRecord* changed) {
    if (!changed)
        return;
    const unsigned edit = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_EDIT);
    const unsigned label = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_LABEL);
    if (!edit || !label)
        return;
    const float editH = FrameGetSize(edit).h, labelH = FrameGetSize(label).h;
    const float w = changed->clientWidth, h = changed->clientHeight;
    FrameRectF r = {0, 0, w, h};
    if (editH > labelH)
        FrameMarginsOffset((editH - labelH) / 2, FRAME_MARGINS_TOP, &r);
    // Must run before rest is built: it takes the label's width off r, so r.x0 is then the label's
    // right edge.
    FrameSetMargins(label, LABEL_MARGINS, &r, nullptr);
    // The top restarts at 0 because r may carry the label's centring offset.
    FrameRectF rest = {r.x0, 0, w, h};
    if (labelH > editH)
        FrameMarginsOffset((labelH - editH) / 2, FRAME_MARGINS_TOP, &rest);
    // The gap follows the frame's font: a label ending at 60 with a font height of 16 puts the
    // edit's left edge at 68.
    FrameMarginsOffset(FrameGetFontHeight(frameId) / 2, FRAME_MARGINS_LEFT, &rest);
    FrameSetMargins(edit, EDIT_MARGINS, &rest, nullptr);
}

}  // namespace

int UiCtlLabelEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The instance template handles creation first; the children are added to the frame
        // afterwards.
        int result = CtlInstance<CLabelEdit>(hdr, param1, param2);
        // param1 points to a pointer to the create record, hence the second dereference; either
        // pointer may be null.
        void* const* createParam = reinterpret_cast<void* const*>(param1);
        Create(frameId, createParam ? static_cast<const UiCtlLabelEditCreate*>(*createParam) : nullptr);
        return result;
    }
    case FRAME_MSG_ENABLED:
        // The edit copies the state the frame now has; the label is not touched, and the message
        // still goes on to the instance template.
        if (unsigned edit = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_EDIT))
            FrameEnable(edit, FrameIsEnabled(frameId));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (n->childId == UI_CTL_LABELEDIT_CHILD_EDIT && n->notifyId >= FIRST_EDIT_NOTIFY &&
                n->notifyId <= LAST_EDIT_NOTIFY) {
                // Sent on under the same id and with both values unchanged, so the owner sees the
                // edit's notifications as coming from this frame. Anything from the label, or
                // outside the range, goes to the instance template.
                FrameNotify(frameId, n->notifyId, n->param1, n->param2);
                return 1;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        Layout(frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    // The default answer is computed first and then overwritten: the full available width and the
    // height of the taller child. A missing child counts as 0, so an edit of 24 without a label
    // gives 24.
    case FRAME_MSG_SIZE_QUERY: {
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            float editH = 0, labelH = 0;
            if (unsigned edit = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_EDIT))
                editH = FrameGetSize(edit).h;
            if (unsigned label = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_LABEL))
                labelH = FrameGetSize(label).h;
            *query->result = {query->availWidth, editH > labelH ? editH : labelH};
        }
        return result;
    }
    case UI_CTL_LABELEDIT_MSG_LABEL_SIZE:
        // param2 must point to two floats, width then height; both become 0 when there is no
        // label.
        if (float* size = reinterpret_cast<float*>(param2)) {
            FrameSizeF dims = {0, 0};
            if (unsigned label = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_LABEL))
                dims = FrameGetSize(label);
            size[0] = dims.w;
            size[1] = dims.h;
        }
        return 1;
    case UI_CTL_LABELEDIT_MSG_LABEL_COLOR:
        if (unsigned label = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_LABEL))
            FrameSendMessage(label, CTL_TEXTML_MSG_TEXT_COLOR, param1, 0);
        return 1;
    default:
        // Lets a caller use the frame as if it were the edit itself, with the edit's result handed
        // back, or 0 without an edit. The cases above are matched first.
        if (hdr->msgId >= FIRST_EDIT_MSG && hdr->msgId <= LAST_EDIT_MSG) {
            const unsigned edit = FrameGetChild(frameId, UI_CTL_LABELEDIT_CHILD_EDIT);
            return edit ? FrameSendMessage(edit, hdr->msgId, param1, param2) : 0;
        }
        break;
    }
    return CtlInstance<CLabelEdit>(hdr, param1, param2);
}

UiCtlPair UiCtlQueryPair(unsigned frameId) {
    // Zeroed beforehand, so a frame that does not answer the message yields a pair of zeros.
    float size[2] = {0, 0};
    FrameSendMessage(frameId, UI_CTL_LABELEDIT_MSG_LABEL_SIZE, 0, reinterpret_cast<uintptr_t>(size));
    return {size[0], size[1]};
}
