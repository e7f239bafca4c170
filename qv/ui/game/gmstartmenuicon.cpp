// Start-menu icon.
//
// The icons share one image list (72 images of 24 x 24 in the 256 x 256
// art file 143781), made by the first icon and released by the last; an
// item's four images start at its icon image x 4: +1 while hovered,
// focused or highlighted by the list, +2 while pushed.  The button control
// underneath gives the click (notification 6); the icon adds the drag that
// moves it or takes it off the screen.
#include "qv/ui/game/gmstartmenuicon.h"

#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/ui/game/gmstartmenubase.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    START_ICON_CLASS_STYLES = 0x20000,
    START_ICON_LAYER = 2,
    START_ICON_TEX_OP = 7,
    START_ICON_TEX_FLAGS = 18,
    START_ICON_FORMAT = 17,
    START_ICON_ART_SIDE = 256,
    START_ICON_MSG_STATE = 0x7F01,      // private: param2 receives the image drawn
};
// The square of 8 units, so that StartIconMove can compare without a square root.
const float START_ICON_DRAG_DISTANCE_SQ = 64.0f;
const float START_ICON_DRAG_SCALE = 0.875f;
// Half of the icon's 24 units: taken off the pointer position, it puts the icon's middle under the
// pointer.
const float START_ICON_GRAB = 12.0f;

HFrameImageList s_icons;
// Counts the icons that have a state, drag pictures included, and so the users of s_icons.
unsigned s_instanceCount;

// The frame's parameter slot owns this from FRAME_MSG_CREATE to FRAME_MSG_DESTROY. press is in the
// icon's own units, and dragging is set only while pressed is.
struct StartIconState {
    FramePointF press = {0, 0};
    bool dragging = false;
    bool pressed = false;
    unsigned frame = 0;
    unsigned imageBase = 0;
    unsigned item = START_MENU_ITEMS;
    bool highlight = false;
    unsigned drawn = 0;
};

StartIconState* StartIconGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<StartIconState*>(*hdr->param) : nullptr;
}

void StartIconAcquire() {
    // The count rises even when no list comes out of it, so that each StartIconRelease has its
    // match; StartIconDraw then skips the picture.
    if (s_instanceCount++ == 0) {
        if (s_icons) {
            AssertFail("!s_icons", __FILE__, __LINE__);
            return;
        }
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_START_MENU_ICON_ART, path);
        s_icons = FrameImageListCreate(START_ICON_FORMAT, START_ICON_TEX_OP, START_ICON_TEX_FLAGS,
                                       Coord2u{GM_START_MENU_ICON_SIZE, GM_START_MENU_ICON_SIZE},
                                       Coord2u{START_ICON_ART_SIDE, START_ICON_ART_SIDE}, path,
                                       GM_START_MENU_ICON_IMAGES);
    }
}

void StartIconRelease() {
    // The first test keeps an unmatched call from wrapping the unsigned count.
    if (s_instanceCount && --s_instanceCount == 0 && s_icons) {
        HandleClose(s_icons);
        s_icons = nullptr;
    }
}

unsigned StartIconImage(const StartIconState* s) {
    const bool lit = FrameIsMouseOver(s->frame) || FrameHasFocus(s->frame);
    // Item 8 has icon image 6, so its base is 24: 25 when lit, 26 when pushed, 27 when both. The
    // highest icon image, 17, ends at 71, the last of the 72.
    unsigned image = s->imageBase + ((lit || s->highlight) ? 1 : 0);
    if (CtlGetValue73(s->frame))
        image += 2;
    return image;
}

void StartIconDraw(StartIconState* s, const FrameContentRecord* record) {
    s->drawn = StartIconImage(s);
    if (!(record->layerMask & (1u << START_ICON_LAYER)) || !s_icons)
        return;
    // The picture takes the frame's own size, so the smaller drag picture can use the same images.
    const FrameRectF rect = {0, 0, record->width, record->height};
    FrameAddContentModel(s->frame, &rect, s_icons, s->drawn, START_ICON_LAYER, nullptr);
}

void StartIconCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    if (!hdr->param || *hdr->param)
        return;
    StartIconState* s = new (std::nothrow) StartIconState();
    if (!s)
        return;
    s->frame = hdr->frameId;
    // param1 points to the create parameter, and that pointer's value is itself the item number,
    // so it must not be dereferenced a second time.
    const unsigned item = param1 ? (unsigned)(uintptr_t) * (void* const*)param1 : START_MENU_ITEMS;
    if (item >= START_MENU_ITEMS) {
        // Icons are made by the start menu itself; an item past the table
        // draws nothing.
        LogMsg(LOG_SEVERITY_WARNING, "GmStartMenuIcon: item %u out of range", item);
    } else {
        s->item = item;
        s->imageBase = GmStartMenuGetItem(item)->iconImage * 4;
    }
    *hdr->param = s;
    // Acquired only once the state is stored, because FRAME_MSG_DESTROY releases only for a frame
    // that has a state.
    StartIconAcquire();
    if (s->item < START_MENU_ITEMS && !(hdr->styles & GM_START_MENU_ICON_STYLE_NO_TIP)) {
        const wchar_t* text = TextEncodeId(GmStartMenuGetText(s->item));
        FrameSetTip(s->frame, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
    }
}

void StartIconMove(StartIconState* s, const FrameMouseRecord* m) {
    if (!s->pressed || s->dragging || !(m->buttonState & FRAME_MOUSE_BUTTON0))
        return;
    const float dx = m->x - s->press.x, dy = m->y - s->press.y;
    // A move of (5, 6) gives 61 and may still end as a click; (6, 6) gives 72 and starts the drag.
    if (dx * dx + dy * dy < START_ICON_DRAG_DISTANCE_SQ)
        return;
    s->dragging = true;
    if (!FrameGetGlobalCounter())
        FrameDragDestroyFrame();
    const float side = GM_START_MENU_ICON_SIZE * START_ICON_DRAG_SCALE;
    // The picture under the pointer is a second frame of this same class, 24 x 0.875 = 21 units
    // wide and held at its middle, 10.5. Its style keeps it from setting a tip.
    FrameDragCreateFrame(GM_START_MENU_ICON_STYLE_NO_TIP, GmStartMenuIconProc, (void*)(uintptr_t)s->item, side, side,
                         side / 2, side / 2);
    FrameDragStart(s->frame, 0, 0, GM_START_MENU_DRAG_ICON, (void*)(uintptr_t)s->item, 0);
}

void StartIconDragEnd(StartIconState* s, const FrameDragRecord* rec) {
    // Both flags are cleared before the kind is looked at, so that however the drag ended the next
    // press starts afresh.
    s->dragging = false;
    s->pressed = false;
    // The picture that followed the pointer goes with the drag.
    FrameDragDestroyFrame();
    if (rec->kind != GM_START_MENU_DRAG_ICON)
        return;
    // The drop result decides: the icon kind moves the icon, the list item kind or a drop on
    // nothing removes it, and any other result leaves it where it was.
    const int result = (int)rec->dropResult;
    if (result == (int)GM_START_MENU_DRAG_ICON) {
        // Dropped on the game view: the icon's new lower-left corner there.
        const FramePointF corner = {rec->x - START_ICON_GRAB, rec->y - START_ICON_GRAB};
        FramePointF inView = corner;
        FrameMapPoint(&inView, s->frame, &corner, GmViewGetFrame());
        // GmStartMenuOnNotify replaces the icon in answer to this, and the removal below destroys
        // it, so s may be gone afterwards and must not be touched.
        FrameNotify(s->frame, GM_START_MENU_NOTIFY_MOVED, (uintptr_t)&inView, 0);
    } else if (result == (int)GM_START_MENU_DRAG_ITEM || FrameDragDroppedOnNothing()) {
        FrameNotify(s->frame, GM_START_MENU_NOTIFY_REMOVED, 0, 0);
    }
}

}  // namespace

int GmStartMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, UiCtlBtnProc, START_ICON_CLASS_STYLES);
            // The icon's own parameter is its item; the button below it
            // takes a coded label, and an icon has none.
            if (FrameClassQuery* query = (FrameClassQuery*)param1)
                query->baseCreateParam = nullptr;
            return 0;
        case FRAME_MSG_CREATE:
            // Creation goes on to the second switch and from there to FrameDefProc, so the button
            // below is created too.
            StartIconCreate(hdr, param1);
            break;
        case FRAME_MSG_DESTROY:
            if (StartIconState* s = StartIconGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
                StartIconRelease();
            }
            break;
        default:
            break;
    }
    StartIconState* s = StartIconGet(hdr);
    // This holds after FRAME_MSG_DESTROY and when the state could not be allocated; the cases
    // below may therefore rely on s.
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT:
            // The icon is its own picture: no button face under it.
            return 1;
        case FRAME_MSG_CLIENT_INSETS:
            // Nor the face's border: the picture fills the icon.
            if (FrameRectF* insets = (FrameRectF*)param2)
                *insets = FrameRectF{0, 0, 0, 0};
            return 1;
        case FRAME_MSG_CONTENT:
            if (param1)
                StartIconDraw(s, (const FrameContentRecord*)param1);
            return 1;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = (const FrameSizeQuery*)param1)
                if (q->result)
                    *q->result = FrameSizeF{GM_START_MENU_ICON_SIZE, GM_START_MENU_ICON_SIZE};
            return 1;
        case FRAME_MSG_BUTTON_DOWN:
            if (const FrameMouseRecord* m = (const FrameMouseRecord*)param1)
                if (m->button == 0) {
                    s->press = FramePointF{m->x, m->y};
                    s->pressed = true;
                    s->dragging = false;
                }
            FrameInvalidate(s->frame);
            // The press is only noted here; the button still has to see the message to give the
            // click.
            break;
        case FRAME_MSG_BUTTON_UP:
            // The flags stay set here, since StartIconDragEnd clears them when FRAME_MSG_DRAG_END
            // arrives.
            if (s->dragging)
                return 1;   // the drag ends it: no click
            s->pressed = false;
            FrameInvalidate(s->frame);
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (param1)
                StartIconMove(s, (const FrameMouseRecord*)param1);
            break;
        case FRAME_MSG_DRAG_END:
            if (param1)
                StartIconDragEnd(s, (const FrameDragRecord*)param1);
            return 1;
        case FRAME_MSG_MOUSE_OVER:
            // The game view hears of hovering only from icons made with this style, while the
            // redraw is needed for all of them.
            if (hdr->styles & GM_START_MENU_ICON_STYLE_CURSOR)
                FrameNotify(s->frame, GM_START_MENU_NOTIFY_OVER, param1, 0);
            FrameInvalidate(s->frame);
            break;
        case GM_START_MENU_ICON_MSG_HIGHLIGHT:
            s->highlight = param1 != 0;
            FrameInvalidate(s->frame);
            return 1;
        case START_ICON_MSG_STATE:
            // The image is worked out anew instead of taken from drawn, so the answer is right
            // even before the next redraw.
            if (param2)
                *(unsigned*)param2 = StartIconImage(s);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned GmStartMenuIconImage(unsigned frameId) {
    unsigned image = ~0u;
    // The message number is private to this class, hence the class test first. A frame that is
    // invalid, of another class or without a state leaves the answer at ~0u.
    if (FrameIsValid(frameId) && FrameHasClass(frameId, GmStartMenuIconProc))
        FrameSendMessage(frameId, START_ICON_MSG_STATE, 0, (uintptr_t)&image);
    return image;
}
