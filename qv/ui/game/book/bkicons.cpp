// Book window: the board of page icons (book type 2).  The grid is a frame
// list whose items are the book's pages 1 .. count - 1, placed three to a
// row from the top; it is rebuilt completely on every message 70.  Each
// icon shows its page's picture, dimmed while the page is missing, with
// the page's title or its carried loose page item as the tool tip.  A
// present page that may be taken out is dragged out of the board as a
// drag of kind 1 carrying {book item, page - 1}.
#include "qv/ui/game/book/bkbook.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/uitip.h"

namespace {

// Shows the pages of the open book as icon frames and turns a press and move on one into a page
// drag. The open message makes the grid clear its frame list and add the icons, each of which
// receives its page number by BOOK_PAGE_MSG_SET. The list calls GridPlace and GridSize for its
// layout, and both use the row arithmetic of the two public grid functions. An icon stores only
// its page number and press state; whether the page is present or removable is asked again through
// BookGetPageInfo when it is needed.
enum : unsigned {
    ICON_CHILD_BACK = 0,
    ICON_BACK_FILE = 332775,
    ICON_STYLE = 768,
    ICON_DRAG_MIN_SQ = 9,
    PAGE_FLAG_COMPOSITE_BIT = 0x1,
    PAGE_FLAG_REMOVABLE_BIT = 0x4,
    CURSOR_ACCEPT = 9075,
    CURSOR_REFUSE = 8957,
    CURSOR_REFUSE_NAMED = 89820,
    ITEM_TIP_FLAGS = 255,
};

// State of one icon, allocated on the frame's create message, kept in its param slot and deleted
// on destroy. Page 0 means that no page has been set yet, and pressed is true only after a press
// on a page that can be taken out.
struct Icon {
    unsigned page = 0;
    float pressX = 0, pressY = 0;
    bool pressed = false;
};

// Null when the frame has no param slot or the slot is still empty, so every user of the result
// checks it.
Icon* IconGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Icon*>(*hdr->param) : nullptr;
}

void IconSetPicture(unsigned frameId, unsigned page) {
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    const unsigned pic = FrameGetChild(frameId, BOOK_ICON_CHILD_PICTURE);
    if (pic) {
        // A page without a picture shows none (its background stays).
        const bool has = info.hasDef && info.def.fileId;
        if (has) {
            // The first value is 0 for a composite texture and 1 otherwise; the last is 1 for a
            // missing page. Flags of 5 (composite and removable) on a present page give 0 and 0.
            const BookPictureDef d = {(info.def.flags & PAGE_FLAG_COMPOSITE_BIT) ? 0u : 1u, info.def.fileId, 0,
                                      info.present ? 0u : 1u};
            FrameSendMessage(pic, BOOK_PICTURE_MSG_SET, (uintptr_t)&d, 0);
        }
        FrameShow(pic, has);
    }
    // Set on the icon frame itself, and also when the page has no picture, so a missing page is
    // dimmed either way.
    FrameSetOpacity(frameId, info.present ? 1.0f : 0.5f);
}

// Stores the page, then refreshes the picture and the tip. The tip is chosen in order: the title
// of a present page, else the loose page item, else none.
void IconSet(unsigned frameId, Icon* icon, unsigned page) {
    icon->page = page;
    IconSetPicture(frameId, page);
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    const wchar_t* title = BookGetPageTitle(&info);
    if (info.present && BookCodedOk(title)) {
        unsigned bytes = 0;
        // Counts the title's bytes up to its terminator, which the tip call then adds. With
        // two-byte characters a title of five gives 10, and 12 bytes are passed.
        while (title[bytes / sizeof(wchar_t)])
            bytes += sizeof(wchar_t);
        FrameSetTip(frameId, 0, UiTipTextProc, title, bytes + sizeof(wchar_t));
    } else if (info.looseItem) {
        // Reached for a missing page, and also for a present one whose title is not usable.
        const GmTipItemCreate tip = {info.looseItem, ITEM_TIP_FLAGS};
        FrameSetTip(frameId, 0, GmTipItemProc, &tip, sizeof(tip));
    } else {
        // An icon can be given another page, so a tip from the earlier one must be removed.
        FrameClearTip(frameId);
    }
}

void IconCursor(unsigned frameId, const FrameDragRecord* d) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    if (d->dropResult) {
        ArchiveFileIdToPath(CURSOR_ACCEPT, path);
        FrameSetCursorFileName(frameId, path);
    } else {
        ArchiveFileIdToPath(CURSOR_REFUSE, path);
        FrameSetCursorFileName(frameId, path);
        ArchiveFileIdToPath(CURSOR_REFUSE_NAMED, path);
        FrameSetCursorFileName(frameId, path);
    }
}

// ---- grid ----

void GridPlace(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    // The first item is read for the size below, so an empty list has to leave here.
    if (!items || !items->Count() || !record)
        return;
    // Every icon is placed with the size of the first, which keeps the rows and columns even.
    const FrameSizeF size = FrameGetSize((*items)[0]);
    for (unsigned i = 0; i < items->Count(); ++i) {
        const FramePointF at = BookIconGridPosition(i, size.w, size.h, record->clientHeight);
        FrameSetPlacement((*items)[i], &at, &size);
    }
}

void GridSize(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    // Stands in for the item size while the list is empty, so the grid can be measured before any
    // icon exists.
    FrameSizeF item = {BOOK_ICON_SIZE, BOOK_ICON_SIZE};
    if (items && items->Count())
        item = FrameGetSize((*items)[0]);
    // Without a context the count is 1, the contents page alone, which measures as three columns
    // wide and no rows high.
    const BookContext* context = BookContextGet();
    *query->result = BookIconGridMeasure(context ? context->bookDef.pageCount : 1, item.w, item.h);
}

void GridRebuild(unsigned frameId) {
    const unsigned list = FrameGetChild(frameId, 0);
    if (!list)
        return;
    // The old icons go first, because the new ones are added under their page numbers and the book
    // may now have fewer pages.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    const BookContext* context = BookContextGet();
    const unsigned count = context ? context->bookDef.pageCount : 1;
    // The count includes the contents page 0, which gets no icon: a count of 10 makes icons for
    // pages 1 to 9.
    for (unsigned page = 1; page < count; ++page)
        if (unsigned item = CtlFrameListAddItem(list, ICON_STYLE, page, BookIconProc, nullptr))
            FrameSendMessage(item, BOOK_PAGE_MSG_SET, page, 0);
    // Done after the last icon is added, so that the new layout takes in the whole set.
    FrameRelayout(frameId);
}

}  // namespace

FrameSizeF BookIconGridMeasure(unsigned pageCount, float w, float h) {
    // The test keeps a count of 0 from wrapping round to a huge unsigned number.
    const unsigned icons = pageCount > 1 ? pageCount - 1 : 0;
    // Rounds up to whole rows: a count of 8 has 7 icons, (7 + 2) / 3 is 3 rows, and 64 x 64 items
    // then measure 192 x 192.
    const unsigned rows = (icons + BOOK_ICON_GRID_PER_ROW - 1) / BOOK_ICON_GRID_PER_ROW;
    return {BOOK_ICON_GRID_PER_ROW * w, rows * h};
}

FramePointF BookIconGridPosition(unsigned i, float w, float h, float listHeight) {
    const unsigned row = i / BOOK_ICON_GRID_PER_ROW, column = i % BOOK_ICON_GRID_PER_ROW;
    // Positions count up from the bottom, so the first row is placed one item below the list's
    // top. In a list 192 high with 64 x 64 items, item 4 is in row 1, column 1 and lies at (64,
    // 64).
    return {column * w, listHeight - h - row * h};
}

bool BookIconStartDrag(unsigned iconFrame, unsigned page) {
    const BookContext* context = BookContextGet();
    // Refuses the contents page, pages beyond the book and a context without a book item, since
    // the payload has to name the item the page comes from.
    if (!context || !context->itemId || page == PAGE_INDEX_TOC || page >= context->bookDef.pageCount)
        return false;
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    // Asked again although the press already checked it, because the page's state may have changed
    // since, and because this function can be called directly.
    if (!info.present || !info.hasDef || !(info.def.flags & PAGE_FLAG_REMOVABLE_BIT))
        return false;
    const unsigned ghost = FrameDragCreateFrame(0, BookPictureProc, nullptr, BOOK_ICON_SIZE, BOOK_ICON_SIZE,
                                                BOOK_ICON_SIZE / 2.0f, BOOK_ICON_SIZE / 2.0f);
    // A ghost that was not created, or a page without a picture file, does not stop the drag; it
    // only goes without the picture.
    if (ghost && info.def.fileId) {
        const BookPictureDef d = {(info.def.flags & PAGE_FLAG_COMPOSITE_BIT) ? 0u : 1u, info.def.fileId, 0, 0};
        FrameSendMessage(ghost, BOOK_PICTURE_MSG_SET, (uintptr_t)&d, 0);
    }
    // The payload counts pages from 0 without the contents: window page 3 travels as 2, the same
    // numbering as the bits of pageMask.
    const BookPageDrag payload = {context->itemId, page - 1};
    FrameDragStart(iconFrame, 0, 0, BOOK_DRAG_PAGE, &payload, sizeof(payload));
    return true;
}

unsigned BookIconGetPage(unsigned iconFrame) {
    unsigned page = 0;
    // The class is checked first because another kind of frame may give this message number a
    // different meaning. If nothing writes the page, it stays 0.
    if (iconFrame && FrameHasClass(iconFrame, BookIconProc))
        FrameSendMessage(iconFrame, BOOK_PAGE_MSG_SET + 1, 0, (uintptr_t)&page);
    return page;
}

int BookIconGridProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (unsigned list = FrameCreate(id, ICON_STYLE, 0, CtlFrameListProc, nullptr, nullptr)) {
            // The handlers travel as plain integers, so the compiler cannot check them; their
            // signatures must stay as the frame list calls them.
            FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)GridPlace, 0);
            FrameSendMessage(list, CTL_FRAMELIST_MSG_MEASURE_HANDLER, (uintptr_t)GridSize, 0);
        }
        break;
    case BOOK_MSG_PRESENT_OPEN:
        GridRebuild(id);
        return 1;
    // The list fills the whole grid, so the height GridPlace receives is that of the grid.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            BookPlace(id, 0, 0, 0, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // The grid has no size of its own: the question goes to the list, whose measure
                // handler GridSize works it out from the page count.
                const unsigned list = FrameGetChild(id, 0);
                const FrameSizeF limits = {q->availWidth, q->availHeight};
                *q->result = list ? FrameCalcDims(list, &limits) : FrameSizeF{0, 0};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int BookIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    // Read before the switch, so during the create message it is still null even after the new
    // state has been stored.
    Icon* icon = IconGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // An already filled slot is kept, so a repeated create does not leak the first state.
        if (hdr->param && !*hdr->param)
            *hdr->param = new Icon();
        if (unsigned back = FrameCreate(id, ICON_STYLE, ICON_CHILD_BACK, CtlImgProc, nullptr, nullptr)) {
            FrameSetLayer(back, 0);
            FrameSetMouseFlags(back, 0, 0xFFFFFFFFu);
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(ICON_BACK_FILE, path);
            if (HGrTexture texture = GrTextureCreateFromFile(path, 48)) {
                const unsigned ops[1] = {7};
                const uint32_t flags[1] = {18};
                CtlImgImage image = {};
                image.texSize = {1, 1};
                image.imageSize = {BOOK_ICON_SIZE, BOOK_ICON_SIZE};
                image.material = GrMaterialCreate(1, &texture, ops, flags, nullptr, nullptr, 992, 0);
                FrameSendMessage(back, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
                // Both handles are closed only after the image control has received the message
                // that carries the material.
                if (image.material)
                    HandleClose(image.material);
                HandleClose(texture);
            }
        }
        if (unsigned pic = FrameCreate(id, ICON_STYLE, BOOK_ICON_CHILD_PICTURE, BookPictureProc, nullptr, nullptr)) {
            FrameSetLayer(pic, 1);
            FrameSetMouseFlags(pic, 0, 0xFFFFFFFFu);
        }
        break;
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            delete icon;
            *hdr->param = nullptr;
        }
        break;
    case BOOK_PAGE_MSG_SET:
        if (icon)
            IconSet(id, icon, (unsigned)param1);
        return 1;
    case BOOK_PAGE_MSG_SET + 1:     // the page shown (tests)
        if (icon && param2)
            *reinterpret_cast<unsigned*>(param2) = icon->page;
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && m->button == 0) {
                BookPageInfo info;
                BookGetPageInfo(icon->page, &info);
                // A press on a missing or fixed page is not recorded, so moving the mouse
                // afterwards cannot start a drag.
                if (info.present && info.hasDef && (info.def.flags & PAGE_FLAG_REMOVABLE_BIT)) {
                    icon->pressX = m->x, icon->pressY = m->y;
                    icon->pressed = true;
                }
            }
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && icon->pressed) {
                const float dx = m->x - icon->pressX, dy = m->y - icon->pressY;
                // Compares squared distances, which avoids a square root; 9 stands for a distance
                // of 3. A move by (2, 2) gives 8 and does nothing, while (3, 0) gives 9 and starts
                // the drag.
                if (dx * dx + dy * dy >= ICON_DRAG_MIN_SQ) {
                    // Cleared before the drag starts, so later moves do not start a second one. If
                    // the drag is refused, a new press is needed.
                    icon->pressed = false;
                    BookIconStartDrag(id, icon->page);
                }
            }
        break;
    case FRAME_MSG_BUTTON_UP:
        // A release before the distance is reached ends the press and remains a plain click.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (icon && m->button == 0)
                icon->pressed = false;
        break;
    case FRAME_MSG_DRAG_END:
        // Removes the ghost frame made in BookIconStartDrag, then has the cursor refreshed, as
        // IconCursor changed it during the drag.
        FrameDragDestroyFrame();
        FrameCursorRefresh();
        return 1;
    case FRAME_MSG_DRAG_MOVE:
        // Only page drags change the cursor; other kinds are answered without effect.
        if (const FrameDragRecord* d = reinterpret_cast<const FrameDragRecord*>(param1))
            if (d->kind == BOOK_DRAG_PAGE)
                IconCursor(id, d);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {BOOK_ICON_SIZE, BOOK_ICON_SIZE};
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        // Background and picture both fill the icon; their layers, 0 and 1, were set at creation.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            BookPlace(id, ICON_CHILD_BACK, 0, 0, r->clientWidth, r->clientHeight);
            BookPlace(id, BOOK_ICON_CHILD_PICTURE, 0, 0, r->clientWidth, r->clientHeight);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
