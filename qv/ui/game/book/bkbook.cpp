// Book window: the presentations.  Each loads its type's art when its frame
// is created and answers the window's open, change and inventory messages.
#include "qv/ui/game/book/bkbook.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "qv/ui/game/book/bkpage.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/uictl.h"

namespace {

// Runs the icon board and the single sheet, and maps a book type to its presentation procedure.
// Both procedures offer each message to PresentCommon first, which loads the art on creation and
// answers the size query; the rest goes to their own switch and, where that does not return, on to
// FrameDefProc. The board forwards open, change and inventory messages to its grid, and the single
// sheet passes page 1 to its sheet child. User actions leave as notifications to the window, and
// the book itself is not changed here.
struct PresentSize {
    float w, h;
};
// Indexed by book type, so the order must match s_bookProc in BookGetTypeProc.
const PresentSize s_sizes[BOOK_TYPES] = {{512, 450}, {512, 490}, {256, 256}, {400, 500}};

// What every presentation shares: its art, its size and the messages that
// only need passing on.  Returns true when the message was handled.
bool PresentCommon(unsigned type, const FrameMsgHdr* hdr, uintptr_t param1, int* result) {
    *result = 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        BookArtLoad(type);
        // False lets the creation go on to the caller's switch, which makes the children after the
        // art is loaded.
        return false;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                q->result->w = s_sizes[type].w;
                q->result->h = s_sizes[type].h;
                return true;
            }
        return false;
    default:
        return false;
    }
}

}  // namespace

namespace {

enum : unsigned {
    ICONS_CHILD_IMAGE = 0,
    ICONS_IMAGE_FILE = 332773,
    ICONS_STYLE = 768,
    ICONS_DROP_ACCEPT = 3,
};

// The image comes first and the grid last. The grid is created even when the image frame or its
// texture fails, so the board still works without its background.
void IconsCreate(unsigned id) {
    if (unsigned image = FrameCreate(id, ICONS_STYLE, ICONS_CHILD_IMAGE, CtlImgProc, nullptr, nullptr)) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(ICONS_IMAGE_FILE, path);
        if (HGrTexture texture = GrTextureCreateFromFile(path, 48)) {
            const unsigned ops[1] = {7};
            const uint32_t flags[1] = {18};
            CtlImgImage img = {};
            // Full width but half the height of the texture is used for the 256 x 256 image.
            img.texSize = {1, 0.5f};
            img.imageSize = {256, 256};
            img.material = GrMaterialCreate(1, &texture, ops, flags, nullptr, nullptr, 992, 0);
            FrameSendMessage(image, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&img, 0);
            // The handles are closed only after the message has passed the material to the image
            // control. A material that could not be made is skipped, while the texture is closed
            // either way.
            if (img.material)
                HandleClose(img.material);
            HandleClose(texture);
        }
    }
    FrameCreate(id, ICONS_STYLE, BOOK_ICONS_CHILD_GRID, BookIconGridProc, nullptr, nullptr);
}

// The page an item dragged over the board fills while it is missing (0:
// none); with missingOnly clear, any page the item fills.
unsigned IconsDropPage(const FrameDragRecord* d, bool missingOnly) {
    // The kind is checked before the data is read, since only for this kind is the data taken as
    // an item id, held in the pointer value itself.
    if (!d || d->kind != BOOK_DRAG_ITEM)
        return 0;
    const int page = BookFindPageOfItem((unsigned)(uintptr_t)d->data);
    // Zero is rejected along with negative results, so the contents page, page 0, never takes an
    // item.
    if (page <= 0)
        return 0;
    if (missingOnly) {
        BookPageInfo info;
        BookGetPageInfo((unsigned)page, &info);
        if (info.present)
            return 0;
    }
    return (unsigned)page;
}

}  // namespace

int BookIconsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    int result = 0;
    // No row of the art table has the bit of type 2, so loading its art only frees the last book's
    // and leaves every slot null.
    if (PresentCommon(2, hdr, param1, &result))
        return result;
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FramePushClass(id, UiCtlDlgProc, BOOK_ICONS_DIALOG_FLAGS);
        FrameSetMouseFlags(id, 8, 0);
        IconsCreate(id);
        break;
    case FRAME_MSG_CLOSE_QUERY:
        // The dialog's close box closes the whole window, not the board.
        if (id) {
            if (int* veto = reinterpret_cast<int*>(param2))
                *veto = 1;
            FrameNotify(id, BOOK_NOTIFY_CLOSE, 0, 0);
            return 0;
        }
        break;
    case FRAME_MSG_DRAG_OVER:
        // The answer goes back through dropResult: 3 when the item fills a page that is still
        // missing, otherwise 0. A drag record without an answer slot is passed over.
        if (const FrameDragRecord* d = reinterpret_cast<const FrameDragRecord*>(param1))
            if (int* answer = reinterpret_cast<int*>(d->dropResult))
                *answer = IconsDropPage(d, true) ? (int)ICONS_DROP_ACCEPT : 0;
        return 1;
    case FRAME_MSG_DROP:
        // The drop does not ask whether the page is missing, so an item whose page is already
        // present also raises the notification. Page 0 means no match and raises nothing.
        if (const unsigned page = IconsDropPage(reinterpret_cast<const FrameDragRecord*>(param1), false))
            FrameNotify(id, BOOK_NOTIFY_PUT_IN, page, 0);
        return 1;
    case BOOK_MSG_PRESENT_OPEN:
        // Only opening sets the title; without an item name the old title stays.
        if (const wchar_t* name = BookGetItemName())
            FrameSetTitle(id, name);
        // fall through
    case BOOK_MSG_PRESENT_CHANGED:
    case BOOK_MSG_PRESENT_INVENTORY:
        if (unsigned grid = FrameGetChild(id, BOOK_ICONS_CHILD_GRID)) {
            FrameEnable(grid, 1);
            // All three presentation messages reach the grid as the open message, the one it
            // rebuilds on, so a change or an inventory update also replaces all the icons.
            FrameSendMessage(grid, BOOK_MSG_PRESENT_OPEN, 0, 0);
        }
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            BookPlace(id, ICONS_CHILD_IMAGE, 0, 0, r->clientWidth, r->clientHeight);
            if (unsigned grid = FrameGetChild(id, BOOK_ICONS_CHILD_GRID)) {
                const FrameSizeF limits = {r->clientWidth, r->clientHeight};
                // The grid is measured within the client area and then centred. Nine icons of 64 x
                // 64 make 192 x 192, which in a 256 x 256 client lies at (32, 32).
                const FrameSizeF size = FrameCalcDims(grid, &limits);
                const FramePointF at = {(r->clientWidth - size.w) / 2, (r->clientHeight - size.h) / 2};
                FrameSetPlacement(grid, &at, &size);
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

namespace {

enum : unsigned {
    SINGLE_CHILD_CLOSE = 0,
    SINGLE_CHILD_SHEET = 1,
    SHEET_CHILD_VIEW = 0,
    SHEET_ART = 7,
};

// The single sheet's page: art 7 over its rectangle and the first page's
// body in a view inset 80 at the top and bottom and 30 at the sides.
int BookSingleSheetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        if (const unsigned view = FrameCreate(id, 0x20100, SHEET_CHILD_VIEW, BookView, nullptr, nullptr))
            CtlViewCreateContent(view, 12, CtlTextMlProc, nullptr);
        break;
    case FRAME_MSG_CONTENT:
        // The art is drawn for layer bit 0 only. BookArtIsLoaded is asked first because
        // BookArtGetMaterial asserts on art that is not loaded; without the art the sheet simply
        // has no background.
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if ((r->layerMask & 1) && BookArtIsLoaded(SHEET_ART))
                if (HGrMaterial m = BookArtGetMaterial(SHEET_ART)) {
                    // The part of the 512 x 512 texture used, as fractions: 0.78125 by 0.9765625,
                    // which is 400 x 500 texels, the size of this presentation.
                    const FramePointF size = {400.0f / 512, 500.0f / 512}, pos = {0, 0};
                    FrameSetContentModel(id, &r->frameRect, m, &size, &pos, 0, nullptr);
                    // Closes the reference BookArtGetMaterial returned, which belongs to this
                    // code.
                    HandleClose(m);
                }
        return 1;
    case BOOK_PAGE_MSG_SET:
        if (const unsigned view = FrameGetChild(id, SHEET_CHILD_VIEW)) {
            BookPageInfo info;
            BookGetPageInfo((unsigned)param1, &info);
            // The body text decides whether the view is shown. Without a usable body the text
            // control keeps its old text, so the view has to be hidden.
            const bool has = BookCodedOk(info.texts[2]);
            if (has)
                if (const unsigned text = CtlViewGetPage(view))
                    CtlTextMlSetCodedText(text, info.texts[2]);
            FrameShow(view, has);
        }
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        // A client of 400 x 500 leaves a text view of 340 x 340 at (30, 80).
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            BookPlace(id, SHEET_CHILD_VIEW, 30, 80, r->clientWidth - 60, r->clientHeight - 160);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

int BookSingleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    int result = 0;
    if (PresentCommon(3, hdr, param1, &result))
        return result;
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (const unsigned close =
                FrameCreate(id, BOOK_BUTTON_STYLE_CLOSE, SINGLE_CHILD_CLOSE, BookButtonProc, nullptr, nullptr))
            FrameSetLayer(close, 0);
        if (const unsigned sheet = FrameCreate(id, 0, SINGLE_CHILD_SHEET, BookSingleSheetProc, nullptr, nullptr))
            FrameSetLayer(sheet, 1);
        break;
    case BOOK_MSG_PRESENT_OPEN:
    case BOOK_MSG_PRESENT_CHANGED:
        // Page 1 is the first real page, as page 0 is the table of contents. Opening and changing
        // are handled alike, since there is no page position to keep.
        if (const unsigned sheet = FrameGetChild(id, SINGLE_CHILD_SHEET))
            FrameSendMessage(sheet, BOOK_PAGE_MSG_SET, 1, 0);
        return 1;
    // Answered without touching the sheet; its page is set again only by the open and change
    // messages.
    case BOOK_MSG_PRESENT_INVENTORY:
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // Only a click on the close button is passed up. Other notifications from children are
            // consumed here as well.
            if (n->childId == SINGLE_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(id, BOOK_NOTIFY_CLOSE, 0, 0);
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            BookPlace(id, SINGLE_CHILD_CLOSE, 391, 450, 64, 36);
            BookPlace(id, SINGLE_CHILD_SHEET, 0, 0, r->clientWidth, r->clientHeight);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

FRAMEPROC BookGetTypeProc(unsigned bookType) {
    static const FRAMEPROC s_bookProc[BOOK_TYPES] = {BookPagesProc, BookModelProc, BookIconsProc, BookSingleProc};
    // A fresh context has BOOK_TYPE_NONE, which is 4 and therefore gives null; callers must check
    // for it before creating a frame.
    return bookType < BOOK_TYPES ? s_bookProc[bookType] : nullptr;
}
