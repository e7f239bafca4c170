// Book window: the frame the game view creates when a book item is used.
// It keeps the book context for the whole window, picks the presentation
// by the book's type and sends the player's changes to the game server.
#include "qv/ui/game/book/bkmain.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkbook.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/uictl.h"

namespace {

// Routes an opening request, item events and child notifications through one shared BookContext.
// BookOpen checks the item and its table entry, fills the context, and only then creates or reuses
// the single child that draws the book, so that child can read the context as soon as it gets its
// first message. Put-in and take-out requests travel the other way: BookOnNotify sends them out
// without touching the context. The new page mask arrives with a later item-changed event, which
// runs BookOpen again as a refresh.
const unsigned s_registered[] = {ITEM_UI_ITEM_PLACED, ITEM_UI_ITEM_REMOVED, ITEM_UI_313, ITEM_UI_ITEM_CHANGED,
                                 PREF_MSG_FLAG_CHANGED};

void BookPlaySound(unsigned soundFileId) {
    if (!soundFileId)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(soundFileId, path);
    AgentViewPlayCharSound(CharCliGetControlledAgent(), path, BOOK_SOUND_FLAGS);
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 1011 becomes 1010, 1000,
// then 0, giving 3.
unsigned CountBits(uint32_t v) {
    unsigned n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// Guards the page - 1 that callers send. pageCount is one more than the number of pages, so for a
// book of 5 pages it is 6: page 5 passes and page 6 fails.
bool CheckPage(const BookContext* context, unsigned page) {
    if (page == PAGE_INDEX_TOC) {
        AssertFail("pageIndex != PAGE_INDEX_TOC", __FILE__, __LINE__);
        return false;
    }
    if (!(page < context->bookDef.pageCount)) {
        AssertFail("pageIndex < context->bookDef.pageCount", __FILE__, __LINE__);
        return false;
    }
    return true;
}

void BookOnNotify(unsigned frameId, const FrameNotifyRecord* n) {
    BookContext* context = BookContextGet();
    if (!context || n->childId != BOOK_CHILD_PRESENT)
        return;
    const unsigned page = (unsigned)n->param1;
    switch (n->notifyId) {
    case BOOK_NOTIFY_CLOSE:
        FrameClose(frameId);
        break;
    case BOOK_NOTIFY_ACTION:
        if (context->itemId)
            ItemCliSendMsg108(context->itemId);
        break;
    case BOOK_NOTIFY_TAKE_OUT:
        // Pages are one-based in the window and zero-based in the request, so page 3 goes out as
        // 2. An item id of 0 means no book is bound and nothing is sent.
        if (context->itemId && CheckPage(context, page))
            ItemCliSendMoveToPage(context->itemId, page - 1, -1, (unsigned)-1);
        break;
    case BOOK_NOTIFY_PUT_IN:
        // The loose item is looked up first, so a page the player has no item for ends here
        // quietly, without reaching the assertions in CheckPage.
        if (const unsigned loose = context->itemId ? BookGetLooseItem(page) : 0)
            if (CheckPage(context, page))
                ItemCliSendCombine(context->itemId, loose, page - 1);
        break;
    default:
        break;
    }
}

}  // namespace

bool BookOpen(unsigned frameId, unsigned itemId, bool open, unsigned soundFileId) {
    BookContext* context = BookContextGet();
    if (!context)
        return false;
    // The book number and the page mask come from the server: a book the
    // tables do not hold is refused here, never passed on to them.
    const unsigned book = ItemCliValidate(itemId) ? ItemCliGetModifierA(itemId) : ITEM_BOOKS;
    // An item that fails validation was given ITEM_BOOKS as its number, so it is refused by this
    // same test. Every refusal returns before the context is written, which keeps a book already
    // on show intact.
    if (book >= ITEM_BOOKS) {
        LogMsg(LOG_SEVERITY_WARNING, "Book: item %u carries no book", itemId);
        return false;
    }
    // Only a real use toggles the window. A refresh passes open as false for this very item and
    // must get past this point to reload the mask.
    if (open && itemId == context->itemId) {
        FrameClose(frameId);
        return true;
    }
    const ConstItemBook* def = ConstItemGetBook(book);
    const unsigned type = def->data1;
    // The type must be in range before BookGetTypeProc receives it further down.
    if (def->index >= ITEM_BOOKS || type >= BOOK_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "Book: book %u of item %u is not in use (type %u)", book, itemId, type);
        return false;
    }
    BookPlaySound(soundFileId);
    // The page range is half-open: first 10 and end 15 give 5 pages. An empty or reversed range
    // gives 0 instead of wrapping to a huge unsigned count.
    const unsigned pages = def->end > def->first ? (unsigned)(def->end - def->first) : 0;
    // Bit n stands for page n + 1. The cut below treats 32 or more pages separately because
    // shifting a 32-bit value by 32 is undefined.
    uint32_t mask = ItemCliGetItemArgbB(itemId);
    // Bits past the book's pages name pages that do not exist: cut them.
    const uint32_t cut = pages >= 32 ? 0xFFFFFFFFu : (1u << pages) - 1;
    // With 5 pages the cut is 0x1F, so a mask of 0x3F is logged and then reduced to 0x1F. With no
    // pages the cut is 0 and no bit survives.
    if (mask & ~cut)
        LogMsg(LOG_SEVERITY_WARNING, "Book: item %u names pages beyond its book's %u (mask 0x%X)", itemId, pages,
               mask);
    mask &= cut;
    context->itemId = itemId;
    context->book = book;
    context->flags = def->data2;
    context->introTextId = def->textId;
    context->pictureFileId = def->data4;
    context->bookType = type;
    context->bookDef.pageCount = pages + 1;
    context->bookDef.pageMask = mask;
    ASSERT_MSG(CountBits(mask) <= context->bookDef.pageCount,
               "MathBitCount(context->bookDef.pageMask) <= context->bookDef.pageCount");

    const FRAMEPROC proc = BookGetTypeProc(type);
    const unsigned msg = open ? BOOK_MSG_PRESENT_OPEN : BOOK_MSG_PRESENT_CHANGED;
    unsigned present = FrameGetChild(frameId, BOOK_CHILD_PRESENT);
    // A child of the right class is kept along with its own state, such as a running animation. A
    // different type needs another procedure, so the old child is destroyed to free the child id.
    if (present && FrameHasClass(present, proc)) {
        FrameSendMessage(present, msg, 0, 0);
        return true;
    }
    if (present)
        FrameDestroy(present);
    present = FrameCreate(frameId, BOOK_PRESENT_STYLE, BOOK_CHILD_PRESENT, proc, nullptr, nullptr);
    if (present)
        FrameSendMessage(present, msg, 0, 0);
    return present != 0;
}

int BookMainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        BookContextCreate();
        for (unsigned msg : s_registered)
            FrameRegisterMessage(frameId, msg);
        UiCtlDlgRegisterKeys(frameId, true, true);
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        break;
    case FRAME_MSG_DESTROY:
        // Art loaded by the presentation is released here with the window, before the context
        // goes.
        BookArtRelease();
        BookContextDestroy();
        break;
    case FRAME_MSG_KEY_DOWN:
        if (const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1))
            if (key->key == FRAME_KEY_ESCAPE) {
                FrameClose(frameId);
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            BookOnNotify(frameId, n);
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (unsigned present = FrameGetChild(frameId, BOOK_CHILD_PRESENT)) {
                const FramePlacement placement = {FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM,
                                                  {0, 0, r->clientWidth, r->clientHeight}};
                FrameSetRect(present, &placement);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The window takes its size from the presentation. Without a child or a result pointer the
        // query falls through to the default handling.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (unsigned present = FrameGetChild(frameId, BOOK_CHILD_PRESENT))
                if (q->result) {
                    const FrameSizeF limits = {q->availWidth, q->availHeight};
                    *q->result = FrameCalcDims(present, &limits);
                    return 1;
                }
        break;
    case BOOK_MSG_OPEN:
        // If another book is already on show, a refused item leaves it there; the window closes
        // only when it has no child.
        if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1)) {
            // A book that cannot be shown leaves no empty window behind.
            if (!BookOpen(frameId, w[0], true, w[1]) && !FrameGetChild(frameId, BOOK_CHILD_PRESENT))
                FrameClose(frameId);
        }
        return 1;
    case ITEM_UI_ITEM_PLACED:
        if (unsigned present = FrameGetChild(frameId, BOOK_CHILD_PRESENT))
            FrameSendMessage(present, BOOK_MSG_PRESENT_INVENTORY, 0, 0);
        return 1;
    case ITEM_UI_ITEM_REMOVED:
        if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1)) {
            const BookContext* context = BookContextGet();
            // Losing the book itself closes the window. Any other item may have been a loose page,
            // so the presentation is told to look at the inventory again.
            if (context && w[1] == context->itemId)
                FrameClose(frameId);
            else if (unsigned present = FrameGetChild(frameId, BOOK_CHILD_PRESENT))
                FrameSendMessage(present, BOOK_MSG_PRESENT_INVENTORY, 0, 0);
        }
        return 1;
    case ITEM_UI_313:
        // The sound is optional, but the window closes even when the message carries no data.
        if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
            BookPlaySound(w[0]);
        FrameClose(frameId);
        return 1;
    case ITEM_UI_ITEM_CHANGED:
        if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1)) {
            const BookContext* context = BookContextGet();
            // Only the shown book is refreshed. Passing open as false and sound 0 keeps the
            // refresh from closing the window or playing a sound.
            if (context && context->itemId && w[0] == context->itemId)
                BookOpen(frameId, w[0], false, 0);
        }
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == BOOK_PREF_DISABLE_CLOSE)
            UiCtlDlgRegisterKeys(frameId, true, true);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
