// Book window: the page panel over a model (book type 1).
//
// A three-dimensional model of a book fills the frame; over it a panel
// shows either the page list (while the book holds no page) or the page
// view (the highest page in the book).  Putting a page in or taking it out
// closes the panel: the model plays its closing sequence and the panel's
// opening value s springs to 0 (critically damped, smoothing time 1.0 s,
// no snapping).  Once s is below 0.1 and the content matches the book
// again (a shown page while the book holds one, none while it holds none),
// the panel reopens from 0.1 with the other content.  The panel's width
// follows s: the edge strip grows over the last quarter, the page holder
// over the rest, both clipped by their child offsets.
#include "qv/ui/game/book/bkbook.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctlmodel.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/game/book/bktoc.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Runs the panel as a small state machine in CBookModel, driven by ticks and by the page mask in
// the shared book context. A put-in or take-out closes the panel, notifies the parent and records
// the expected page in m_shownPage. Tick then waits until the mask agrees with that expectation
// before it swaps the two holders and opens again. Place turns the opening value into positions on
// each tick and resize. BookModelProc feeds frame messages to the instance, while
// BookModelPageProc is the separate content of the view holder and reports its button upwards.
enum : unsigned {
    MODEL_STYLE = 320,
    MODEL_LAYER = 3,
    STRIP_ART = 1,
    MODEL_MSG_GET_STATE = 0x7FFFFFF0,   // param2: BookModelState*
    VIEW_MSG_ENABLE = 73,
    VIEW_NOTIFY_TAKE_OUT = 9,
    MODEL_DROP_ACCEPT = 3,
    TEXT_TAKE_OUT_LABEL = 69950,
    // Page view children.
    MPAGE_CHILD_BUTTON = 0,
    MPAGE_CHILD_RULE = 1,
    MPAGE_CHILD_BODY = 2,
    MPAGE_CHILD_TITLE = 4,
};

// PANEL_REOPEN is both the threshold the closing panel must fall below and the value it restarts
// from, so the turn from closing to opening shows no visible jump.
const float PANEL_SMOOTH = 1.0f, PANEL_REOPEN = 0.1f;
const float PANEL_W = 512, PANEL_H = 490;
const BookTocDef LIST_RANGE = {1, 9, 1};

// One instance belongs to one panel frame. The children are looked up by id at each use instead of
// being stored, so a child that could not be created is simply skipped.
class CBookModel : public CCtlInstanceBase {
public:
    // Needs m_frameId, so BookModelProc calls it only after the instance has been created.
    void Start() {
        const unsigned id = m_frameId;
        // The art has to be loaded before the strip below asks for its material; otherwise the
        // strip stays without an image.
        BookArtLoad(1);
        if (const unsigned model = FrameCreate(id, MODEL_STYLE, BOOK_MODEL_CHILD_MODEL, Ctl3dModelProc, nullptr,
                                               nullptr)) {
            FrameSetLayer(model, MODEL_LAYER);
            // The model is the panel's backdrop: presses and drops over it
            // belong to the panel and its pages.
            FrameSetMouseFlags(model, 0, 0xFFFFFFFFu);
            const MathVec3 eye = {0, 39.5f, 0}, dir = {1, -1, -1};
            Ctl3dModelSetEye(model, &eye);
            Ctl3dModelSetLight(model, &dir, 0xFFFFFF, 0.75f, 0xFFFFFF, 0.1f);
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(BOOK_MODEL_FILE, path);
            Ctl3dModelSetModel(model, path);
        }
        if (const unsigned strip = FrameCreate(id, 0, BOOK_MODEL_CHILD_STRIP, CtlImgProc, nullptr, nullptr)) {
            FrameSetLayer(strip, 1);
            FrameSetMouseFlags(strip, 0, 0xFFFFFFFFu);
            if (BookArtIsLoaded(STRIP_ART))
                if (HGrMaterial m = BookArtGetMaterial(STRIP_ART)) {
                    CtlImgImage image = {};
                    // Texture size is given as a fraction: the full width, and 450 of 512 rows,
                    // about 0.88 of the height.
                    image.texSize = {128.0f / 128, 450.0f / 512};
                    image.imageSize = {128, 450};
                    image.material = m;
                    FrameSendMessage(strip, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
                    // The material handle obtained above is closed here, after the message that
                    // hands it to the strip. Closing it earlier would pass on a closed handle.
                    HandleClose(m);
                }
        }
        if (const unsigned close =
                FrameCreate(id, BOOK_BUTTON_STYLE_CLOSE, BOOK_MODEL_CHILD_CLOSE, BookButtonProc, nullptr, nullptr))
            FrameSetLayer(close, 2);
        const struct {
            unsigned child;
            FRAMEPROC content;
        } holders[2] = {{BOOK_MODEL_CHILD_LIST, BookPageListProc}, {BOOK_MODEL_CHILD_VIEW, BookModelPageProc}};
        // Both holders start hidden and share the same place in the panel. ShowContent later
        // decides which one is visible.
        for (const auto& h : holders)
            if (const unsigned holder =
                    FrameCreate(id, FRAME_STYLE_HIDDEN | FRAME_STYLE_CLIP, h.child, BookPageHolderProc, nullptr, nullptr)) {
                FrameSetLayer(holder, 0);
                BookHolderSetContent(holder, 0, h.content, nullptr);
            }
        // Without the tick the spring would never move and a closed panel would never reopen.
        FrameRegisterMessage(id, FRAME_MSG_TICK);
        FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
        FrameSetMouseFlags(id, FRAME_MOUSE_DROP, 0);
        FrameFadeOpacity(id, 0, 1, 0.5f, 4);
    }

    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }

    void Send(unsigned child, unsigned msg, uintptr_t param1) {
        if (const unsigned f = Child(child))
            FrameSendMessage(f, msg, param1, 0);
    }

    // The range sent never changes. Repeating it is how the list is made to look again after the
    // hover item or the inventory has changed.
    void ListRefresh() {
        BookTocDef range = LIST_RANGE;
        Send(BOOK_MODEL_CHILD_LIST, BOOK_PAGE_MSG_SET, (uintptr_t)&range);
    }

    // A missing context counts as an empty book, which leads to the page list.
    uint32_t Mask() const {
        const BookContext* context = BookContextGet();
        return context ? context->bookDef.pageMask : 0;
    }

    // Only starts the closing: Tick moves s towards the new target. Clearing m_open arms the
    // reopening test, and disabling both contents keeps the player from sending a second request
    // while the first is under way.
    void ClosePanel() {
        if (const unsigned model = Child(BOOK_MODEL_CHILD_MODEL))
            Ctl3dModelPlaySequence(model, BOOK_MODEL_SEQUENCE_CLOSE, BOOK_MODEL_SEQUENCE_FLAGS);
        m_target = 0;
        m_open = false;
        Send(BOOK_MODEL_CHILD_VIEW, VIEW_MSG_ENABLE, 0);
        if (const unsigned list = Child(BOOK_MODEL_CHILD_LIST))
            FrameEnable(list, 0);
    }

    // Updates the content but not which holder is visible, so a change that arrives while the
    // panel is closing does not swap pages in view of the player. An empty book also resets
    // m_shownPage, which lets the list match in Tick.
    void Show() {
        if (Mask()) {
            Send(BOOK_MODEL_CHILD_VIEW, BOOK_PAGE_MSG_SET, m_shownPage);
        } else {
            m_shownPage = 0;
            ListRefresh();
        }
    }

    // Exactly one content is meant to be visible: the view when any page bit is set, otherwise the
    // list. Place relies on this to choose the holder it lays out.
    void ShowContent() {
        const bool view = Mask() != 0;
        if (const unsigned f = Child(BOOK_MODEL_CHILD_VIEW))
            FrameShow(f, view);
        if (const unsigned f = Child(BOOK_MODEL_CHILD_LIST))
            FrameShow(f, !view);
    }

    // The highest set bit picks the page: mask 0x15 has bits 0, 2 and 4, so page 5 is shown.
    // m_shownPage must be set before Show, which sends it to the view.
    void Open() {
        if (const uint32_t mask = Mask())
            m_shownPage = MathHighBitPos(mask) + 1;
        Show();
        ShowContent();
    }

    // The page an item held over the book fills, 0 when none.
    unsigned ItemPage(const FrameDragRecord* d) const {
        if (!d || d->kind != BOOK_DRAG_ITEM)
            return 0;
        // The lookup result is signed, so zero and negative results are both folded into 0,
        // meaning no page.
        const int page = BookFindPageOfItem((unsigned)(uintptr_t)d->data);
        return page > 0 ? (unsigned)page : 0;
    }

    // Accepts an item only while the book is empty, the item belongs to one of its pages, that
    // page is not present yet, and the item is not the one already dropped. Any other case answers
    // 0.
    int DragOver(const FrameDragRecord* d) const {
        const uint32_t item = d ? (uint32_t)(uintptr_t)d->data : 0;
        const unsigned page = ItemPage(d);
        if (!page || Mask() || item == m_hover)
            return 0;
        BookPageInfo info;
        BookGetPageInfo(page, &info);
        return info.present ? 0 : (int)MODEL_DROP_ACCEPT;
    }

    // Dropping does not put the page in yet. It remembers the item and refreshes the list, which
    // can ask for it by notification; the request goes out when the list reports a put-in or a
    // turn.
    void Drop(const FrameDragRecord* d) {
        const uint32_t item = d ? (uint32_t)(uintptr_t)d->data : 0;
        if (item != m_hover && ItemPage(d)) {
            m_hover = item;
            ListRefresh();
        }
    }

    void OnNotify(const FrameNotifyRecord* n) {
        switch (n->childId) {
        case BOOK_MODEL_CHILD_CLOSE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(m_frameId, BOOK_NOTIFY_CLOSE, 0, 0);
            break;
        case BOOK_MODEL_CHILD_LIST:
            if (n->notifyId == BOOK_TOC_NOTIFY_PUT_IN || n->notifyId == BOOK_TOC_NOTIFY_TURN) {
                const unsigned page = (unsigned)n->param1;
                ClosePanel();
                FrameNotify(m_frameId, BOOK_NOTIFY_PUT_IN, page, 0);
                // The expected page is recorded before the mask changes, which holds the panel
                // shut. For page 4, m_shownPage is 4 while the mask is still 0, so Tick sees no
                // match until the mask becomes 0x8.
                m_shownPage = page;
                Send(BOOK_MODEL_CHILD_VIEW, BOOK_PAGE_MSG_SET, page);
            } else if (n->notifyId == BOOK_LIST_NOTIFY_HOVER_QUERY) {
                // The list gets the dropped item from here through the pointer in param2; a null
                // pointer leaves the query unanswered.
                if (uint32_t* answer = reinterpret_cast<uint32_t*>(n->param2))
                    *answer = m_hover;
            } else if (n->notifyId == BOOK_LIST_NOTIFY_HOVER_CLEAR) {
                m_hover = BOOK_HOVER_NONE;
            }
            break;
        case BOOK_MODEL_CHILD_VIEW:
            if (n->notifyId == VIEW_NOTIFY_TAKE_OUT) {
                ClosePanel();
                // The notification must go out before m_shownPage is cleared, since the view does
                // not say which page it showed. Afterwards 0 against a mask that still holds the
                // page keeps the panel shut until the book is empty.
                FrameNotify(m_frameId, BOOK_NOTIFY_TAKE_OUT, m_shownPage, 0);
                m_hover = BOOK_HOVER_NONE;
                m_shownPage = 0;
                ListRefresh();
            }
            break;
        default:
            break;
        }
    }

    // The order matters: the spring moves first, then the reopening test may replace s and swap
    // the contents, and Place lays out the result in the same tick.
    void Tick(float dt) {
        BookSmoothStep(&m_s, &m_velocity, m_target, PANEL_SMOOTH, dt, false);
        // Compares only whether a page is expected with whether the book holds one; it does not
        // compare page numbers.
        const bool matches = (m_shownPage && Mask()) || (!m_shownPage && !Mask());
        if (!m_open && m_s < PANEL_REOPEN && matches) {
            m_target = 1;
            m_s = PANEL_REOPEN;
            // The spring was still moving towards 0. Clearing its velocity keeps that motion from
            // pulling the panel below 0.1 as it starts to open.
            m_velocity = 0;
            m_open = true;
            ShowContent();
            Send(BOOK_MODEL_CHILD_VIEW, VIEW_MSG_ENABLE, 1);
            if (const unsigned list = Child(BOOK_MODEL_CHILD_LIST))
                FrameEnable(list, 1);
        }
        Place();
    }

    void Place() {
        const FrameRectF r = FrameGetClientRect(m_frameId);
        // A frame that has no size yet is laid out as 512 by 490, so the widths below are never
        // zero or negative from the start.
        const float W = r.x1 - r.x0 > 0 ? r.x1 - r.x0 : PANEL_W, H = r.y1 - r.y0 > 0 ? r.y1 - r.y0 : PANEL_H;
        const float s = m_s;
        // Stays 0 up to s = 0.75 and reaches 1 at s = 1. At s = 0.875 it is 0.5, so on a width of
        // 512 the strip is 64 wide.
        float t = 4 * (s - 0.75f);
        t = t > 0 ? t : 0;
        const float stripW = 0.25f * W * t;
        // Covers the first three quarters of s: 0.375 gives 0.5, and 0.75 gives the full holder
        // width. The strip therefore starts to grow only once the holder is complete.
        const float A = s > 0.75f ? 1 : s * 1.3333334f;
        const unsigned list = Child(BOOK_MODEL_CHILD_LIST);
        // Only the visible holder is placed, so after a swap ShowContent has to run before Place.
        const unsigned holder = list && FrameIsShown(list) ? list : Child(BOOK_MODEL_CHILD_VIEW);
        const float hx = 0.25f * W + stripW - 0.5f, hw = 0.75f * W * A;
        if (holder) {
            const FramePointF at = {hx, 20};
            const FrameSizeF size = {hw, H - 40};
            FrameSetPlacement(holder, &at, &size);
            // Shifts the content left by the part of the width that is not open. On a width of 512
            // with A = 0.5 the holder is 192 wide and the shift is -192, so its right half shows
            // and the page slides instead of being squeezed.
            const FramePointF offset = {-(1 - A) * 0.75f * W, 0};
            FrameSetChildOffset(holder, &offset);
        }
        if (const unsigned strip = Child(BOOK_MODEL_CHILD_STRIP)) {
            const FramePointF at = {0.25f * W, 20};
            const FrameSizeF size = {stripW, H - 40};
            FrameSetPlacement(strip, &at, &size);
            const FramePointF offset = {-0.25f * W * (1 - s), 0};
            FrameSetChildOffset(strip, &offset);
            // A very thin strip is hidden: t reaches 0.1 at s = 0.775.
            FrameShow(strip, t >= 0.1f);
        }
        if (const unsigned close = Child(BOOK_MODEL_CHILD_CLOSE)) {
            // Tied to the holder's right edge, so the button travels with the panel as it opens
            // and closes.
            const FramePointF at = {hx + hw - 139, 400};
            FrameSetPosition(close, &at);
        }
    }

    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override {
        switch (hdr->msgId) {
        // Opening picks the page and swaps the holders at once, while a change only updates the
        // content and leaves the swap to Tick.
        case BOOK_MSG_PRESENT_OPEN:
            Open();
            break;
        case BOOK_MSG_PRESENT_CHANGED:
            Show();
            break;
        case BOOK_MSG_PRESENT_INVENTORY:
            ListRefresh();
            break;
        case ITEM_UI_ITEM_REMOVED:
            if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
                if (m_hover != BOOK_HOVER_NONE && w[1] == m_hover) {
                    m_hover = BOOK_HOVER_NONE;
                    ListRefresh();
                }
            break;
        case MODEL_MSG_GET_STATE:
            if (BookModelState* out = reinterpret_cast<BookModelState*>(param2))
                *out = {m_s, m_target, m_velocity, m_open, m_shownPage, m_hover};
            break;
        default:
            break;
        }
    }

    uint32_t m_hover = BOOK_HOVER_NONE;
    // One-based page number; 0 stands for the page list.
    unsigned m_shownPage = 0;
    // Value and target both start at 1, so a new panel appears fully open and the spring rests
    // until the first ClosePanel.
    float m_s = 1, m_target = 1, m_velocity = 0;
    bool m_open = true;
};

// Returns null until the frame has an instance stored, so callers must check the result; messages
// can reach the procedure without one.
CBookModel* ModelGet(const FrameMsgHdr* hdr) {
    return hdr->frameId && hdr->param && *hdr->param ? static_cast<CBookModel*>(CtlInstanceGetBase(hdr)) : nullptr;
}

}  // namespace

int BookModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        const int result = CtlInstance<CBookModel>(hdr, param1, param2);
        if (CBookModel* panel = ModelGet(hdr))
            panel->Start();
        return result;
    }
    CBookModel* panel = ModelGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {PANEL_W, PANEL_H};
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (panel) {
                // The model always fills the whole frame, whatever the opening value; only the
                // panel parts depend on s.
                BookPlace(hdr->frameId, BOOK_MODEL_CHILD_MODEL, 0, 0, r->clientWidth, r->clientHeight);
                panel->Place();
                return 1;
            }
        break;
    case FRAME_MSG_TICK:
        if (panel) {
            const FrameTimeStepRecord* t = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            panel->Tick(t ? t->step : 0);
        }
        return 1;
    case FRAME_MSG_DRAG_OVER:
        // The answer is written even without a panel, as 0, so the sender does not read a leftover
        // value.
        if (const FrameDragRecord* d = reinterpret_cast<const FrameDragRecord*>(param1))
            if (int* answer = reinterpret_cast<int*>(d->dropResult))
                *answer = panel ? panel->DragOver(d) : 0;
        return 1;
    case FRAME_MSG_DROP:
        if (panel)
            panel->Drop(reinterpret_cast<const FrameDragRecord*>(param1));
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (panel && param1) {
            panel->OnNotify(reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 1;
        }
        break;
    default:
        break;
    }
    return CtlInstanceDispatch(hdr, param1, param2);
}

bool BookModelGetState(unsigned frameId, BookModelState* out) {
    // The state message is private to this class, so a frame of another class is turned away first
    // and out is left as it was.
    if (!frameId || !FrameHasClass(frameId, BookModelProc))
        return false;
    FrameSendMessage(frameId, MODEL_MSG_GET_STATE, 0, (uintptr_t)out);
    return true;
}

// ---- the model book's page view ----

int BookModelPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame id is checked, so the query also works when the header carries no
    // frame.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, BookPageBackProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        if (const unsigned view = FrameCreate(id, 0x20100, MPAGE_CHILD_BODY, BookView, nullptr, nullptr)) {
            CtlViewCreateContent(view, 12, CtlTextMlProc, nullptr);
            BookViewNoMouse(view);
        }
        FrameCreate(id, 13, MPAGE_CHILD_TITLE, CtlTextProc, nullptr, nullptr);
        FrameCreate(id, BOOK_RULE_STYLE, MPAGE_CHILD_RULE, UiCtlSeparatorProc, nullptr, nullptr);
        if (const unsigned b = FrameCreate(id, 0, MPAGE_CHILD_BUTTON, UiCtlBtnProc, nullptr, nullptr))
            CtlBtnSetCodedText(b, TextEncodeId(TEXT_TAKE_OUT_LABEL));
        FrameSendMessage(id, BOOK_PAGE_MSG_SIDE, 1, 0);
        return result;
    }
    case BOOK_PAGE_MSG_SET: {
        BookPageInfo info;
        BookGetPageInfo((unsigned)param1, &info);
        if (const unsigned view = FrameGetChild(id, MPAGE_CHILD_BODY)) {
            // A page without usable body text hides the view, so the text of the previous page
            // cannot stay on screen.
            const bool has = BookCodedOk(info.texts[2]);
            if (has)
                if (const unsigned text = CtlViewGetPage(view))
                    CtlTextMlSetCodedText(text, info.texts[2]);
            FrameShow(view, has);
        }
        if (const unsigned title = FrameGetChild(id, MPAGE_CHILD_TITLE)) {
            const wchar_t* t = BookGetPageTitle(&info);
            const bool has = BookCodedOk(t);
            if (has)
                CtlTextSetCodedText(title, t);
            FrameShow(title, has);
        }
        // The layout is built from measured heights, and the new title may need a different one,
        // so the children are placed again.
        FrameRelayout(id);
        return 1;
    }
    // Touches only the take-out button: ClosePanel disables it and Tick enables it when the panel
    // reopens.
    case VIEW_MSG_ENABLE:
        if (const unsigned b = FrameGetChild(id, MPAGE_CHILD_BUTTON))
            FrameEnable(b, param1 != 0);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (n->childId == MPAGE_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(id, VIEW_NOTIFY_TAKE_OUT, 0, 0);
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const float w = r->clientWidth, h = r->clientHeight;
            float y = h;
            const float th = BookMeasureChild(id, MPAGE_CHILD_TITLE, w);
            y -= th;
            BookPlace(id, MPAGE_CHILD_TITLE, 0, y, w, th);
            const float rh = BookMeasureChild(id, MPAGE_CHILD_RULE, w);
            y -= rh;
            BookPlace(id, MPAGE_CHILD_RULE, 0, y, w, rh);
            y -= FrameTextStyleGetHeight(BOOK_TEXT_STYLE_SMALL);
            float bw = 0;
            // The measured width comes back through bw and centres the button at the bottom edge:
            // 100 wide in 384 starts at 142. The body needs the button's height, so it is placed
            // last.
            const float bh = BookMeasureButton(id, MPAGE_CHILD_BUTTON, w, &bw);
            BookPlace(id, MPAGE_CHILD_BUTTON, (w - bw) / 2, 0, bw, bh);
            BookPlace(id, MPAGE_CHILD_BODY, 0, bh, w, y - bh);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
