// The commander button: a check-box button drawn from a shared pair of
// images (off, on), with a highlight while the mouse is over it, and its
// agent's number as the label.  The row that owns it turns its toggling
// into the opening and closing of the commander window and sets it back
// when that window opens or closes by other means.
#include "qv/ui/game/party/ptagentcommanderbtn.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"

namespace {

// Adds its own pictures, label colours and fixed size to the standard button control, and passes
// whatever it does not handle to FrameDefProc. It stores nothing per button: the checked, hover
// and enabled states are asked for afresh at drawing time. The two image lists are shared between
// buttons, created when the class is registered and closed when it is released, so the custom
// drawing works only between those two messages. The functions after the procedure serve the
// owning row, which turns a toggle into a broadcast and sends the window's state back to the
// button.
enum : unsigned {
    COMMANDER_LAYER_HIGHLIGHT = 2,
    COMMANDER_TEXT_STYLE = 5,
    COMMANDER_COLOR_DISABLED = 0xFFA0A0A0,
    COMMANDER_COLOR_HOVER = 0xFFFFFF00,
    COMMANDER_COLOR_PLAIN = 0xFFFFFFFF,
};

const float COMMANDER_SIZE = 20.0f;

HFrameImageList s_imageList;
HFrameImageList s_highlightImageList;

// The archive id must become a path first, because FrameImageListCreate takes a path. `image` is
// the size of one picture and `dims` that of the whole art: 20 x 20 in 64 x 32, with `count` 2.
HFrameImageList CommanderList(unsigned art, unsigned a, unsigned b, unsigned c, Coord2u image, Coord2u dims,
                              unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(art, path);
    return FrameImageListCreate(a, b, c, image, dims, path, count);
}

}  // namespace

int PtCommanderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc, PT_COMMANDER_BUTTON_STYLE);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // An existing list is kept, since overwriting its handle would leave nothing to close it
        // by.
        if (!s_imageList)
            s_imageList = CommanderList(PT_COMMANDER_ART_BUTTON, 17, 7, 18, Coord2u{20, 20}, Coord2u{64, 32}, 2);
        if (!s_highlightImageList)
            s_highlightImageList =
                CommanderList(PT_COMMANDER_ART_HIGHLIGHT, 21, 14, 0x100000, Coord2u{32, 32}, Coord2u{32, 32}, 1);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        // Clearing each handle lets a later registration create the list again and makes drawing
        // skip it meanwhile.
        for (HFrameImageList* list : {&s_imageList, &s_highlightImageList}) {
            if (*list)
                HandleClose(*list);
            *list = nullptr;
        }
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1);
        if (e && e->element == 0 && s_imageList) {
            int on = 0;
            // `on` starts at 0, so the off picture is used if the message leaves it unwritten.
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&on);
            FrameAddContentModel(hdr->frameId, &e->rect, s_imageList, on ? 1 : 0, e->layer,
                                 reinterpret_cast<HGrModel*>(e->model));
            if (FrameIsMouseOver(hdr->frameId) && s_highlightImageList)
                FrameAddContentModel(hdr->frameId, &e->rect, s_highlightImageList, 0, COMMANDER_LAYER_HIGHLIGHT,
                                     nullptr);
            return 1;
        }
        break;
    }
    case CTL_BTN_MSG_DRAW_LABEL:
        if (const FrameTextRecord* t = reinterpret_cast<const FrameTextRecord*>(param1)) {
            // The label is changed in a copy, leaving the sender's record as it was. `rect` must
            // stay in scope until FrameDefProc returns, because the copy points to it.
            FrameTextRecord label = *t;
            FrameRectF rect = t->rect ? *t->rect : FrameRectF{0, 0, COMMANDER_SIZE, COMMANDER_SIZE};
            // The far corner moves in by one: the fallback 0, 0, 20, 20 becomes 0, 0, 19, 19.
            rect.x1 -= 1;
            rect.y1 -= 1;
            label.rect = &rect;
            // Disabled is tested first, so a disabled button keeps its grey label under the mouse.
            label.color = !FrameIsEnabled(hdr->frameId) ? COMMANDER_COLOR_DISABLED
                          : FrameIsMouseOver(hdr->frameId) ? COMMANDER_COLOR_HOVER
                                                           : COMMANDER_COLOR_PLAIN;
            label.style = COMMANDER_TEXT_STYLE;
            return FrameDefProc(hdr, (uintptr_t)&label, param2);
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Both the highlight and the label colour depend on the mouse, so entering or leaving
        // needs a redraw.
        FrameInvalidateRect(hdr->frameId);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{COMMANDER_SIZE, COMMANDER_SIZE};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void PtCommanderButtonSetNumber(unsigned frameId, unsigned number) {
    CtlBtnSetCodedText(frameId, TextEncodeIdArgs(PT_COMMANDER_TEXT_NUMBER, TEXT_PARAM_NUM1, number, 0));
}

bool PtCommanderButtonOnToggle(const FrameNotifyRecord* n, unsigned buttonChild, unsigned openMsg, unsigned closeMsg,
                               uintptr_t subject) {
    // The null test must come first. A false result lets the row go on to treat the notification
    // as something else.
    if (!n || n->childId != buttonChild ||
        (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
        return false;
    FrameBroadcastMessage(n->notifyId == CTL_BTN_NOTIFY_CHECKED ? openMsg : closeMsg, subject, 0);
    return true;
}

void PtCommanderButtonShowOpen(unsigned row, unsigned buttonChild, bool open) {
    // This only sends the check state to the button; the open and close broadcasts come from
    // PtCommanderButtonOnToggle alone.
    FrameSendMessage(FrameGetChild(row, buttonChild), CTL_BTN_MSG_SET_CHECKED, open ? 1 : 0, 0);
}
