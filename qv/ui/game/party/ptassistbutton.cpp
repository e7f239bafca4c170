// The assist button of a player row.
//
// Its two flags come from the row: bit 0 latest (the most recent call in
// the party), bit 1 right (the button sits on the right of its row); they
// choose one of four icons.  The label is the display name of the key
// bound to the assist action, drawn only on the latest call.
#include "qv/ui/game/party/ptassistbutton.h"

#include <wchar.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constkey.h"

namespace {

// Draws the assist icon and its key label on top of the standard button control. Each button has a
// heap record, held in the frame's parameter slot from create to destroy, while the icon list is
// shared and lives from class registration to release. The row's set messages change flags in the
// record, and a real change asks for a redraw, which reads the flags again to choose the icon and
// place the label. The label text is set at creation and on every key remap, even while it is not
// being shown.
enum : unsigned {
    ASSIST_LATEST = 0x1,
    ASSIST_RIGHT = 0x2,
    ASSIST_TEXT_NO_KEY = 1,
    ASSIST_TEXT_STYLE = 6,
};

struct PtAssistButton {
    unsigned frameId;
    unsigned flags;
};

HFrameImageList s_iconImageList;

// Latest adds 2 and right adds 1, so a latest button on the right gives 3 and a plain one on the
// left 0. The result must stay within the four pictures of the icon list.
unsigned AssistImage(const PtAssistButton* a) {
    return ((a->flags & ASSIST_LATEST) ? 2u : 0u) + ((a->flags & ASSIST_RIGHT) ? 1u : 0u);
}

// `osKey` is used only when the translation succeeds; with no key bound, a fixed text id supplies
// the label instead. Either way the result goes out as coded text.
void AssistSetKeyLabel(const PtAssistButton* a) {
    unsigned enumIndex = 0, osKey = 0;
    const wchar_t* label = FrameTranslateOsKey(PT_ASSIST_KEY_CONTROL, &enumIndex, &osKey)
                               ? ConstKeyGetDisplayName(osKey)
                               : TextEncodeId(ASSIST_TEXT_NO_KEY);
    FrameSendMessage(a->frameId, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)label, 0);
}

// Only the given bit changes, so the other flag survives. Setting ASSIST_RIGHT on flags 1 gives 3
// and a redraw; setting it again changes nothing and draws nothing.
void AssistSetFlag(PtAssistButton* a, unsigned flag, bool on) {
    const unsigned before = a->flags;
    a->flags = on ? (a->flags | flag) : (a->flags & ~flag);
    if (a->flags != before)
        FrameInvalidateRect(a->frameId);
}

}  // namespace

int PtAssistButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The record is null before creation, after destruction and when its allocation failed, which
    // is why the cases below test `a`.
    PtAssistButton* a = hdr->param ? static_cast<PtAssistButton*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        if (s_iconImageList) {
            AssertFail("!s_iconImageList", __FILE__, __LINE__);
            return 0;
        } else {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(PT_ASSIST_ART_ICONS, path);
            // Pictures of 32 x 16 in art of 64 x 32 make two columns and two rows, the four that
            // AssistImage numbers 0 to 3.
            s_iconImageList = FrameImageListCreate(2, 7, 18, Coord2u{32, 16}, Coord2u{64, 32}, path, 4);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_iconImageList)
            HandleClose(s_iconImageList);
        s_iconImageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        // The slot must exist and be empty, or the new record would have no home or would replace
        // one still owned.
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        // The base control handles creation first, so it is set up before the label is sent to it.
        const int result = FrameDefProc(hdr, param1, param2);
        a = new (std::nothrow) PtAssistButton{hdr->frameId, 0};
        if (!a)
            return result;
        *hdr->param = a;
        // The record is already in the slot here, because setting the label sends a message back
        // to this same frame.
        AssistSetKeyLabel(a);
        FrameRegisterMessage(a->frameId, FRAME_MSG_KEY_REMAP);
        return result;
    }
    case FRAME_MSG_DESTROY:
        // The slot is cleared before the base control sees the message, so later messages find no
        // record rather than a deleted one.
        delete a;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_KEY_REMAP:
        if (a)
            AssistSetKeyLabel(a);
        break;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1);
        if (a && e && e->element == 0 && s_iconImageList) {
            FrameRectF rect = e->rect;
            // Under the mouse the icon grows by a tenth on every side: 32 x 16 gains 3.2 and 1.6
            // each way and is drawn at 38.4 x 19.2.
            if (FrameIsMouseOver(a->frameId)) {
                const float dx = (rect.x1 - rect.x0) / 10, dy = (rect.y1 - rect.y0) / 10;
                rect = FrameRectF{rect.x0 - dx, rect.y0 - dy, rect.x1 + dx, rect.y1 + dy};
            }
            FrameAddContentModel(a->frameId, &rect, s_iconImageList, AssistImage(a), e->layer,
                                 reinterpret_cast<HGrModel*>(e->model));
            return 1;
        }
        break;
    }
    case CTL_BTN_MSG_DRAW_LABEL:
        // The key's name shows on the latest call only, and only when short,
        // in white beside the icon's arrow.
        if (a) {
            const FrameTextRecord* t = reinterpret_cast<const FrameTextRecord*>(param1);
            if (!(a->flags & ASSIST_LATEST) || !t || !t->text)
                return 0;
            // A name such as "F1" fits, while "Tab" is left out. Returning 0 here skips the base
            // control, so no label is drawn.
            const size_t chars = wcslen(t->text);
            if (chars < 1 || chars > 2)
                return 0;
            // Both boxes lie inside the button's 32 x 16 area: x runs from 12 to 32 on the right
            // and from 0 to 18 on the left.
            const FrameRectF rect = (a->flags & ASSIST_RIGHT) ? FrameRectF{12, 0, 32, 13} : FrameRectF{0, 0, 18, 13};
            FrameTextRecord label = *t;
            label.rect = &rect;
            label.color = 0xFFFFFFFFu;
            label.style = ASSIST_TEXT_STYLE;
            return FrameDefProc(hdr, (uintptr_t)&label, param2);
        }
        break;
    case PT_ASSIST_MSG_GET_RIGHT: {
        int* out = reinterpret_cast<int*>(param2);
        if (!out) {
            AssertFail("isRight", __FILE__, __LINE__);
            return 0;
        }
        *out = a && (a->flags & ASSIST_RIGHT) ? 1 : 0;
        return 0;
    }
    case PT_ASSIST_MSG_SET_RIGHT:
        if (a)
            AssistSetFlag(a, ASSIST_RIGHT, param1 != 0);
        return 0;
    case PT_ASSIST_MSG_SET_LATEST:
        if (a)
            AssistSetFlag(a, ASSIST_LATEST, param1 != 0);
        return 0;
    case PT_ASSIST_MSG_GET_IMAGE:
        // Without a record the answer is 0, which is also the number of a real icon.
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = a ? AssistImage(a) : 0;
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        // The icon's drawn size depends on the mouse, so the change needs a redraw.
        FrameInvalidateRect(hdr->frameId);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{32, 16};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned PtAssistButtonGetImage(unsigned frameId) {
    // Starting at 0 gives a defined result even if the frame does not answer the message.
    unsigned image = 0;
    FrameSendMessage(frameId, PT_ASSIST_MSG_GET_IMAGE, 0, (uintptr_t)&image);
    return image;
}
