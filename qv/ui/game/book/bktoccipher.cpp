// Book window: the page list of the model book and its page icon.  The
// list shows the pages of its range that the item held over the book can
// fill: the book answers the list's hover query with -1 while no item is
// held (the list is empty) and with the item once one was dropped (the
// pages whose loose page kind that item is).  The page icon shows the last
// listed page; the held item can be dragged from it.
#include "qv/ui/game/book/bktoc.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framemodel.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Filters a page range by the item held over the book and shows the result as entries, a note and
// a draggable page icon. PageListSet asks the parent for the hover item, BookPageListPages picks
// the pages, and the rows are the same BookContentsEntryProc frames that the table of contents
// uses. The icon keeps no copy of the hover item: it asks the list, which asks the book, whenever
// it is set, pressed or about to drag. An accepted drop travels the same way as a request to clear
// the hover. The list is refilled only by another BOOK_PAGE_MSG_SET.
enum : unsigned {
    // Ids 0, 2, 3 and 5 of the same frame are taken by the BOOK_LIST_CHILD values in the header.
    LIST_CHILD_RULE = 1,
    LIST_CHILD_HEADING = 4,
    LIST_MAX_PAGES = 32,
    ICON_CHILD_PICTURE = 0,
    ICON_ART = 2,
    // The icon's codes 6 and 7 have the same values as BOOK_TOC_NOTIFY_PUT_IN and
    // BOOK_TOC_NOTIFY_TURN. BookPageListProc tells them apart only by the child that sent them, so
    // its childId tests must stay.
    ICON_NOTIFY_DRAGGED = 6,
    ICON_NOTIFY_HOVER_QUERY = 7,
    // A squared distance, which saves a square root: the pointer has to move 3 units from the
    // press point.
    ICON_DRAG_MIN_SQ = 9,
    CURSOR_ACCEPT_FILE = 9075,
    CURSOR_REFUSE_FILE = 8957,
    CURSOR_REFUSE_NAMED_FILE = 89820,
};

struct PageList {
    BookTocDef def = {0, 0, 0};
};

struct PageIcon {
    unsigned page = 0;
    // The press point is meaningful only while pressed is true.
    float pressX = 0, pressY = 0;
    bool pressed = false;
};

// Shared by the list and the icon. The cast is unchecked, so each window procedure must ask for
// the type it allocated itself.
template <class T>
T* ListData(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// The answer comes back through the pointer in param2, so the parent has to write it before
// FrameNotify returns. If nobody answers, the result stays 0, which BookPageListPages takes as
// every page, not as no item.
uint32_t AskHover(unsigned frameId, unsigned notifyId) {
    uint32_t hover = 0;
    FrameNotify(frameId, notifyId, 0, (uintptr_t)&hover);
    return hover;
}

// Text that fails the check is replaced by the standard note, so the control never keeps the text
// of an earlier page.
void SetMlText(unsigned frameId, const wchar_t* coded) {
    if (!frameId)
        return;
    if (BookCodedOk(coded))
        CtlTextMlSetCodedText(frameId, coded);
    else
        CtlTextMlSetCodedText(frameId, TextEncodeId(BOOK_TEXT_LIST_NOTE));
}

// Creates the children with their standard texts. Heading, note and icon are brought up to date by
// PageListSet once a range is known.
void PageListCreate(unsigned id) {
    if (const unsigned h = FrameCreate(id, 256, LIST_CHILD_HEADING, BookTextHeading, nullptr, nullptr))
        CtlTextSetCodedText(h, TextEncodeId(BOOK_TEXT_TOC_TITLE));
    FrameCreate(id, BOOK_RULE_STYLE, LIST_CHILD_RULE, UiCtlSeparatorProc, nullptr, nullptr);
    if (const unsigned l = FrameCreate(id, 256, BOOK_LIST_CHILD_LABEL, BookTextBody, nullptr, nullptr))
        CtlTextMlSetCodedText(l, TextEncodeId(BOOK_TEXT_LIST_LABEL));
    if (const unsigned n = FrameCreate(id, 0, BOOK_LIST_CHILD_NOTE, BookTextBody, nullptr, nullptr))
        CtlTextMlSetCodedText(n, TextEncodeId(BOOK_TEXT_LIST_NOTE));
    FrameCreate(id, 256, BOOK_LIST_CHILD_ICON, BookPageIconProc, nullptr, nullptr);
    if (const unsigned view = FrameCreate(id, 0x20100, BOOK_LIST_CHILD_VIEW, BookView, nullptr, nullptr)) {
        // As in the contents page, the view holds the frame list as its content, and PageListSet
        // reaches it through CtlViewGetPage.
        CtlViewCreateContent(view, 0, CtlFrameListProc, nullptr);
        BookViewNoMouse(view);
    }
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
}

// Refills the list, then brings icon, note and label in line with the last listed page. The steps
// follow that order because the filter produces the page that the other children show.
void PageListSet(unsigned id, PageList* list, const BookTocDef* def) {
    list->def = *def;
    const unsigned view = FrameGetChild(id, BOOK_LIST_CHILD_VIEW);
    const unsigned items = view ? CtlViewGetPage(view) : 0;
    if (items)
        FrameSendMessage(items, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    // Asked once and kept for the whole update, so that the page filter and the note work from the
    // same answer.
    const uint32_t hover = AskHover(id, BOOK_LIST_NOTIFY_HOVER_QUERY);
    // Stricter than the table of contents: here min equal to max is rejected as well. The old
    // entries are gone by then, while icon, note and heading keep their earlier content.
    if (!(def->min < def->max)) {
        AssertFail("tocDef.pageRange.min < tocDef.pageRange.max", __FILE__, __LINE__);
        return;
    }
    unsigned pages[LIST_MAX_PAGES], count = 0, last = 0;
    BookPageListPages(def, hover, pages, &count, &last);
    // A missing frame list skips the entries only; the icon and the texts are still updated.
    for (unsigned i = 0; i < count && items; ++i) {
        unsigned entry = CtlFrameListGetItemFrameId(items, pages[i]);
        if (!entry)
            entry = CtlFrameListAddItem(items, 0, pages[i], BookContentsEntryProc, nullptr);
        if (entry)
            FrameSendMessage(entry, BOOK_PAGE_MSG_SET, pages[i], 0);
    }
    // With no page listed, last is the first page of the range, so the icon still has a page to
    // show. The icon asks for the hover item again while it handles this message.
    if (const unsigned icon = FrameGetChild(id, BOOK_LIST_CHILD_ICON))
        FrameSendMessage(icon, BOOK_PAGE_MSG_SET, last, 0);
    const unsigned note = FrameGetChild(id, BOOK_LIST_CHILD_NOTE);
    const unsigned label = FrameGetChild(id, BOOK_LIST_CHILD_LABEL);
    // Without a held item there is no page to describe, so the general note returns and the label
    // is hidden.
    if (hover == BOOK_HOVER_NONE) {
        if (note)
            CtlTextMlSetCodedText(note, TextEncodeId(BOOK_TEXT_LIST_NOTE));
        if (label)
            FrameShow(label, 0);
    } else {
        BookPageInfo info;
        BookGetPageInfo(last, &info);
        SetMlText(note, info.texts[3]);
        if (label)
            FrameShow(label, 1);
    }
    FrameSendMessage(id, BOOK_PAGE_MSG_SIDE, def->side, 0);
    if (const unsigned heading = FrameGetChild(id, LIST_CHILD_HEADING))
        BookSetText(heading, BookGetItemName());
    FrameRelayout(id);
}

// Stacks heading, rule, icon, note and label from the client height downwards in y and gives the
// list what remains. The order of the subtractions is the order on the page.
void PageListLayout(unsigned id, const FrameClientChangedRecord* r) {
    const float w = r->clientWidth, h = r->clientHeight;
    const float half = FrameTextStyleGetHeight(BOOK_TEXT_STYLE_SMALL) / 2;
    float y = h;
    const float hh = BookMeasureChild(id, LIST_CHILD_HEADING, w);
    y -= hh;
    BookPlace(id, LIST_CHILD_HEADING, 0, y, w, hh);
    const float rh = BookMeasureChild(id, LIST_CHILD_RULE, w);
    y -= rh;
    BookPlace(id, LIST_CHILD_RULE, 0, y, w, rh);
    y -= half;
    float iw = 0;
    const float ih = BookMeasureChild(id, BOOK_LIST_CHILD_ICON, w, &iw);
    y -= ih;
    BookPlace(id, BOOK_LIST_CHILD_ICON, (w - iw) / 2, y, iw, ih);
    y -= half;
    // The text column is inset 20 on the left and 10 on the right: a width of 300 gives a column
    // 270 wide. The icon above it is centred on the full width instead.
    const float x0 = 20, x1 = w - 10, bottom = 32, aw = x1 - x0;
    const float nh = BookMeasureChild(id, BOOK_LIST_CHILD_NOTE, aw);
    y -= nh;
    BookPlace(id, BOOK_LIST_CHILD_NOTE, x0, y, aw, nh);
    y -= half;
    const float lh = BookMeasureChild(id, BOOK_LIST_CHILD_LABEL, aw);
    // A label that measures no height takes no gap, which leaves more room for the list.
    if (lh > 0) {
        y -= lh;
        BookPlace(id, BOOK_LIST_CHILD_LABEL, x0, y, aw, lh);
        y -= half;
    }
    BookPlace(id, BOOK_LIST_CHILD_VIEW, x0, bottom, aw, y - bottom);
}

void PageIconCursor(unsigned id, const FrameDragRecord* d) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    // The drop result in the drag record picks the cursor, so the pointer shows during the move
    // whether a drop would be accepted.
    ArchiveFileIdToPath(d->dropResult ? CURSOR_ACCEPT_FILE : CURSOR_REFUSE_FILE, path);
    FrameSetCursorFileName(id, path);
    if (!d->dropResult) {
        ArchiveFileIdToPath(CURSOR_REFUSE_NAMED_FILE, path);
        FrameSetCursorFileName(id, path);
    }
}

// Shows one page's picture. The hover item is asked for on each set, since the same page looks
// different with and without a held item.
void PageIconSet(unsigned id, PageIcon* icon, unsigned page) {
    icon->page = page;
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    const uint32_t hover = AskHover(id, ICON_NOTIFY_HOVER_QUERY);
    // Half opacity needs both conditions: a page already in the book, or one with a held item, is
    // drawn in full.
    const bool dimmed = !info.present && hover == BOOK_HOVER_NONE;
    const unsigned pic = FrameGetChild(id, ICON_CHILD_PICTURE);
    // The tables may give a page no picture: the icon then shows its
    // background alone.
    const bool has = info.hasDef && info.def.fileId;
    if (pic) {
        if (has) {
            // The first field is the inverse of flag bit 0: flags of 3 give 0, flags of 2 give 1.
            // The record is a local, valid only during the send.
            const BookPictureDef d = {(info.def.flags & 1) ? 0u : 1u, info.def.fileId, 0, dimmed ? 1u : 0u};
            FrameSendMessage(pic, BOOK_PICTURE_MSG_SET, (uintptr_t)&d, 0);
        }
        FrameShow(pic, has);
    }
    FrameSetOpacity(id, dimmed ? 0.5f : 1.0f);
}

}  // namespace

// Collects the matching pages in ascending order and leaves the last one in last. The caller's
// array must have room for LIST_MAX_PAGES entries, since that is the only limit applied here.
void BookPageListPages(const BookTocDef* def, uint32_t hover, unsigned* pages, unsigned* count, unsigned* last) {
    const BookContext* context = BookContextGet();
    // Without a context only page 0 can be reached.
    const unsigned n = context ? context->bookDef.pageCount : 1;
    const unsigned first = def->min < n ? def->min : n;
    // Here max is included, unlike in TocSet. With 20 pages, a range of 4 to 7 covers pages 4, 5,
    // 6 and 7; with 7 pages it stops after page 6.
    const unsigned term = def->max + 1 < n ? def->max + 1 : n;
    *count = 0;
    *last = first;
    // Pages beyond the first 32 matches are dropped, which keeps the writes inside the caller's
    // array.
    for (unsigned p = first; p < term && *count < LIST_MAX_PAGES; ++p) {
        BookPageInfo info;
        BookGetPageInfo(p, &info);
        bool listed = hover == 0;
        // Walks the items of the page's loose kind, starting from 0 and feeding each result back
        // in, until the held item turns up or 0 ends the walk. Pages without a definition or a
        // loose kind are skipped, as no item could match them.
        if (!listed && hover != BOOK_HOVER_NONE && info.hasDef && info.def.looseKind != 0xFFFFFFFFu)
            for (unsigned item = ItemCliGetNextItem(info.def.looseKind, 0); item && !listed;
                 item = ItemCliGetNextItem(info.def.looseKind, item))
                listed = item == hover;
        if (listed) {
            pages[(*count)++] = p;
            *last = p;
        }
    }
}

int BookPageListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, BookPageBackProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    PageList* list = ListData<PageList>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The base class runs first, and returning its result keeps create from reaching it twice.
        const int result = FrameDefProc(hdr, param1, param2);
        if (hdr->param && !*hdr->param)
            *hdr->param = new PageList();
        PageListCreate(id);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            delete list;
            *hdr->param = nullptr;
        }
        break;
    case BOOK_PAGE_MSG_SET:
        if (list && param1)
            PageListSet(id, list, reinterpret_cast<const BookTocDef*>(param1));
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1)
            PageListLayout(id, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_CONTENT: {
        const int result = FrameDefProc(hdr, param1, param2);
        // The corner is left out for book type 1 and also when there is no context.
        const BookContext* context = BookContextGet();
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (list && (r->layerMask & 1) && context && context->bookType != 1 && list->def.side == 1)
                BookArtDrawCorner(id, false, &r->frameRect);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // The sender is checked before the code, because the icon and the entries use
            // overlapping numbers.
            if (n->childId == BOOK_LIST_CHILD_ICON) {
                if (n->notifyId == ICON_NOTIFY_HOVER_QUERY) {
                    // Relays the question one level up with the list's own code, then writes the
                    // answer into the word the icon supplied. The whole exchange completes inside
                    // the icon's FrameNotify call.
                    const uint32_t hover = AskHover(id, BOOK_LIST_NOTIFY_HOVER_QUERY);
                    if (uint32_t* answer = reinterpret_cast<uint32_t*>(n->param2))
                        *answer = hover;
                } else if (n->notifyId == ICON_NOTIFY_DRAGGED) {
                    FrameNotify(id, BOOK_LIST_NOTIFY_HOVER_CLEAR, 0, 0);
                }
            } else if (n->childId == BOOK_LIST_CHILD_VIEW && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
                // Unwraps the entry's notification from the list's; the inner childId is the page,
                // because pages are added under their own number.
                const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
                if (item->notifyId == BOOK_TOC_NOTIFY_PUT_IN || item->notifyId == BOOK_TOC_NOTIFY_TURN)
                    FrameNotify(id, item->notifyId, item->childId, 0);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int BookPageIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    PageIcon* icon = ListData<PageIcon>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param && !*hdr->param)
            *hdr->param = new PageIcon();
        // The picture gives up the mouse so that presses and moves reach the icon, which does the
        // drag tracking.
        if (const unsigned pic = FrameCreate(id, 256, ICON_CHILD_PICTURE, BookPictureProc, nullptr, nullptr))
            FrameSetMouseFlags(pic, 0, 0xFFFFFFFFu);
        break;
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            delete icon;
            *hdr->param = nullptr;
        }
        break;
    case BOOK_PAGE_MSG_SET:
        if (icon)
            PageIconSet(id, icon, (unsigned)param1);
        return 1;
    case FRAME_MSG_CONTENT:
        // The background is set only when its art is loaded; the message counts as handled either
        // way, so no default content is added.
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if ((r->layerMask & 1) && BookArtIsLoaded(ICON_ART))
                if (HGrMaterial m = BookArtGetMaterial(ICON_ART)) {
                    const FramePointF size = {1, 1}, pos = {0, 0};
                    FrameSetContentModel(id, &r->frameRect, m, &size, &pos, 0, nullptr);
                    // The material handle obtained above is released here once the model has been
                    // set.
                    HandleClose(m);
                }
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        // Only button 0 arms a drag, and only while the hover query does not answer
        // BOOK_HOVER_NONE.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && m->button == 0 && AskHover(id, ICON_NOTIFY_HOVER_QUERY) != BOOK_HOVER_NONE) {
                icon->pressX = m->x, icon->pressY = m->y;
                icon->pressed = true;
            }
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && icon->pressed) {
                const float dx = m->x - icon->pressX, dy = m->y - icon->pressY;
                // A move of 2 by 2 gives 8 and is ignored; 3 by 0 gives 9 and starts the drag.
                if (dx * dx + dy * dy >= ICON_DRAG_MIN_SQ) {
                    // Cleared before the drag begins, so one press starts at most one drag.
                    icon->pressed = false;
                    // Asked again because the held item may have changed since the press. An
                    // answer of 0 passes the press test but names no item, so it is refused here.
                    const uint32_t item = AskHover(id, ICON_NOTIFY_HOVER_QUERY);
                    if (item != BOOK_HOVER_NONE && item) {
                        GmCtlItemCreate create = {10, 0, item, 0};
                        // The last two numbers are half of 39 and 48, the middle of the image.
                        FrameDragCreateFrame(0, GmCtlItemImageProc, &create, 39, 48, 19.5f, 24);
                        // The payload is the item id itself stored in a pointer, not an address; a
                        // drop target must cast it back and never dereference it.
                        FrameDragStart(id, 0, 0, BOOK_DRAG_ITEM, (const void*)(uintptr_t)item, 0);
                    }
                }
            }
        break;
    case FRAME_MSG_BUTTON_UP:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && m->button == 0)
                icon->pressed = false;
        break;
    case FRAME_MSG_DRAG_END:
        // Only an accepted drop clears the hover item. After a refused one the book still holds it
        // and the user can drag again.
        if (const FrameDragRecord* d = reinterpret_cast<const FrameDragRecord*>(param1))
            if (d->dropResult)
                FrameNotify(id, ICON_NOTIFY_DRAGGED, 0, 0);
        // The cleanup runs for both outcomes, so neither the drag image nor the changed cursor
        // outlives the drag.
        FrameDragDestroyFrame();
        FrameCursorRefresh();
        FrameReleaseCursor(id);
        return 1;
    case FRAME_MSG_DRAG_MOVE:
        if (const FrameDragRecord* d = reinterpret_cast<const FrameDragRecord*>(param1))
            if (d->kind == BOOK_DRAG_ITEM)
                PageIconCursor(id, d);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        // Centres the 52 by 64 picture across the icon: a client width of 100 puts it at x 24.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            BookPlace(id, ICON_CHILD_PICTURE, (r->clientWidth - 52) / 2, 0, 52, 64);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {BOOK_ICON_SIZE, BOOK_ICON_SIZE};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
