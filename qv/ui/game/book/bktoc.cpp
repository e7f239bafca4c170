// Book window: the table of contents of the two-page book.  Spread 0 holds
// one contents page a side; each lists a range of window pages as entries
// (an icon button that puts a carried loose page in, the title as a link
// that turns to the page, a dotted leader and the page number).  An empty
// range shows the book's picture and introduction instead.  The list is
// emptied and refilled on every message 72; an entry is looked up by its
// page code before it is added, so each page has one entry.
#include "qv/ui/game/book/bktoc.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/game/book/bkbook.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/uictlsmall.h"

// Turns a page range into a column of clickable entries and passes the clicks back up as page
// numbers. BookContentsPageProc receives the range in BOOK_PAGE_MSG_SET, and TocSet fills the
// frame list with BookContentsEntryProc frames, sending each one its page under the same message
// id. A click on an icon or title climbs from the entry through the list to the contents page,
// which notifies its own parent. State hangs on each frame's parameter slot, allocated on create
// and freed on destroy, so a set message has to fall between the two. Both set paths end in a
// relayout, because the layout code depends on which children are shown.
const wchar_t BOOK_TOC_LEADER[] = L" . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";

namespace {

// These child ids share one number space with BOOK_TOC_CHILD_LIST, which is 2 in the header. A new
// child of the contents page needs a number outside 0 to 4.
enum : unsigned {
    TOC_CHILD_RULE = 0,
    TOC_CHILD_PICTURE = 1,
    TOC_CHILD_INTRO = 3,
    TOC_CHILD_HEADING = 4,
    // The TEXT_TYPE values tag the argument that follows them in TextEncodeIdArgs, so tag and C++
    // type have to agree: an unsigned page after the number tag, a wide string after the literal
    // tag.
    TEXT_TYPE_NUMBER = 1,
    TEXT_TYPE_LITERAL = 7,
    COLOR_LINK = 0xFF054B50,
    COLOR_LINK_HOVER = 0xFF09828B,
    ENTRY_MOUSE_FLAGS = 17,
};

// The vertical gap used under the rule and under the picture, read from the text style at each
// layout so that it follows the font.
float TocHalf() {
    return FrameTextStyleGetHeight(BOOK_TEXT_STYLE_SMALL) / 2;
}

// ---- entry ----

struct TocEntry {
    unsigned page = 0;
};

// Two cases give null here: the frame has no slot, or its slot is not filled yet, as during
// create. Handlers that use the entry test for null instead of assuming that create has run.
TocEntry* TocEntryGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TocEntry*>(*hdr->param) : nullptr;
}

// Builds the row without knowing its page. Only the leader gets its text here, since the dots are
// the same for each page; title, number and icon wait for TocEntrySet.
void TocEntryCreate(unsigned id) {
    if (const unsigned link = FrameCreate(id, 0, BOOK_ENTRY_CHILD_TITLE, CtlTextBtnProc, nullptr, nullptr)) {
        FrameSendMessage(link, CTL_TEXTBTN_MSG_SET_COLOR, COLOR_LINK, 0);
        FrameSendMessage(link, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, COLOR_LINK_HOVER, 0);
    }
    if (const unsigned leader =
            FrameCreate(id, CTLTEXT_STYLE_SINGLE_LINE, BOOK_ENTRY_CHILD_LEADER, BookTextSmall, nullptr, nullptr))
        CtlTextSetCodedText(leader,
                            TextEncodeIdArgs(BOOK_TOC_TEXT_LEADER, TEXT_TYPE_LITERAL, BOOK_TOC_LEADER, 0));
    FrameCreate(id, 768, BOOK_ENTRY_CHILD_NUMBER, BookTextSmall, nullptr, nullptr);
    FrameCreate(id, 0x20300, BOOK_ENTRY_CHILD_ICON, BookIconButtonProc, nullptr, nullptr);
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
}

// Derives the whole row from the page number, so it can run again on an existing entry. It only
// ever hides the leader; showing it is decided in TocEntryLayout, which knows the widths.
void TocEntrySet(unsigned id, TocEntry* e, unsigned page) {
    e->page = page;
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    const BookContext* context = BookContextGet();
    // Without a context the row is treated as belonging to a numbered book.
    const bool modelBook = context && context->bookType == 1;
    unsigned kind, state;
    bool enabled;
    BookContentsEntryIcon(page, &kind, &state, &enabled);
    if (const unsigned icon = FrameGetChild(id, BOOK_ENTRY_CHILD_ICON)) {
        FrameSendMessage(icon, BOOK_ICONBTN_MSG_KIND, kind, 0);
        FrameSendMessage(icon, BOOK_ICONBTN_MSG_STATE, state, 0);
        FrameEnable(icon, enabled);
        // The mouse flags change together with the enabled state, in both directions, because the
        // same icon may go from enabled to disabled when the entry is set again.
        if (enabled)
            FrameSetMouseFlags(icon, ENTRY_MOUSE_FLAGS, 0);
        else
            FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
    }
    const unsigned number = FrameGetChild(id, BOOK_ENTRY_CHILD_NUMBER);
    if (number) {
        // The hidden state matters as much as the text: TocEntryLayout reads it to decide whether
        // to reserve room for a number and a leader.
        if (!modelBook)
            CtlTextSetCodedText(number, TextEncodeIdArgs(BOOK_TEXT_PAGE_NUMBER, TEXT_TYPE_NUMBER, page, 0));
        FrameShow(number, !modelBook);
    }
    if (modelBook)
        if (const unsigned leader = FrameGetChild(id, BOOK_ENTRY_CHILD_LEADER))
            FrameShow(leader, false);
    if (const unsigned link = FrameGetChild(id, BOOK_ENTRY_CHILD_TITLE)) {
        const wchar_t* title = BookGetPageTitle(&info);
        // An unusable title hides the link, so text from an earlier set cannot stay visible or be
        // clicked.
        const bool has = BookCodedOk(title);
        if (has)
            CtlTextBtnSetCodedText(link, title);
        FrameShow(link, has);
    }
    FrameRelayout(id);
}

// Places icon, title, leader and number on one line, each centred vertically. For example, with
// width 300, icon 20, number 16 and font height 12, the title starts at 22, the number box is 20
// wide at 280, and title and leader must end by 274. A title 100 wide then puts the leader at 128
// with width 146.
void TocEntryLayout(unsigned id, const FrameClientChangedRecord* r) {
    const float w = r->clientWidth, h = r->clientHeight;
    const float font = FrameTextStyleGetHeight(BOOK_TEXT_STYLE_SMALL);
    float iw = 0;
    const float ih = BookMeasureChild(id, BOOK_ENTRY_CHILD_ICON, w, &iw);
    BookPlace(id, BOOK_ENTRY_CHILD_ICON, 0, (h - ih) / 2, iw, ih);
    float x = iw + 2;
    const unsigned number = FrameGetChild(id, BOOK_ENTRY_CHILD_NUMBER);
    // In the model book the number is hidden, so the title may run to the full width.
    const bool numbered = number && FrameIsShown(number);
    float nw = 0;
    const float nh = BookMeasureChild(id, BOOK_ENTRY_CHILD_NUMBER, w, &nw);
    float end = w;
    if (numbered) {
        nw += 4;
        end = w - nw;
        BookPlace(id, BOOK_ENTRY_CHILD_NUMBER, end, (h - nh) / 2, nw, nh);
        end -= font / 2;
    }
    float tw = 0;
    const float th = BookMeasureChild(id, BOOK_ENTRY_CHILD_TITLE, end - x, &tw);
    // A title wider than the room left is cut to that room, so it cannot run into the number.
    if (tw > end - x)
        tw = end - x;
    BookPlace(id, BOOK_ENTRY_CHILD_TITLE, x, (h - th) / 2, tw, th);
    if (const unsigned leader = FrameGetChild(id, BOOK_ENTRY_CHILD_LEADER)) {
        // The leader fills the space between the icon and the number.
        const float x0 = x + tw + font / 2;
        // This is the room for title and leader together, not what the title leaves over. The
        // second test, on end - x0, covers that: in the example above a title 250 wide puts x0 at
        // 278, past the end at 274, and the leader is hidden.
        const float space = end - x;
        const bool shown = numbered && space > 2 * font && end - x0 > 0;
        FrameShow(leader, shown);
        if (shown) {
            const float lh = BookMeasureChild(id, BOOK_ENTRY_CHILD_LEADER, end - x0);
            BookPlace(id, BOOK_ENTRY_CHILD_LEADER, x0, (h - lh) / 2, end - x0, lh);
        }
    }
}

// ---- contents page ----

struct Toc {
    BookTocDef def = {0, 0, 0};
};

Toc* TocGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Toc*>(*hdr->param) : nullptr;
}

void TocCreate(unsigned id) {
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    FrameCreate(id, 0x24000, TOC_CHILD_INTRO, BookTextTitle, nullptr, nullptr);
    FrameCreate(id, 256, TOC_CHILD_PICTURE, BookPictureProc, nullptr, nullptr);
    // A starting text only; TocSet puts the item's name here.
    if (const unsigned heading = FrameCreate(id, 256, TOC_CHILD_HEADING, BookTextHeading, nullptr, nullptr))
        CtlTextSetCodedText(heading, TextEncodeId(BOOK_TEXT_TOC_TITLE));
    FrameCreate(id, BOOK_RULE_STYLE, TOC_CHILD_RULE, UiCtlSeparatorProc, nullptr, nullptr);
    // The child with the list id is a scroll view, and the frame list is that view's content. Code
    // that wants the list itself goes through BookContentsGetList.
    if (const unsigned view = FrameCreate(id, 0x20100, BOOK_TOC_CHILD_LIST, BookView, nullptr, nullptr)) {
        CtlViewCreateContent(view, 0, CtlFrameListProc, nullptr);
        BookViewNoMouse(view);
    }
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
}

// Shows a new range, with max exclusive: 3 to 6 gives entries for pages 3, 4 and 5. The definition
// is copied, so the caller's record need not outlive the message.
void TocSet(unsigned id, Toc* t, const BookTocDef* def) {
    t->def = *def;
    const bool empty = def->min == def->max;
    // The switch in BookContentsPageProc has no case for this message, so it goes on to
    // FrameDefProc and the page background class.
    FrameSendMessage(id, BOOK_PAGE_MSG_SIDE, def->side, 0);
    const BookContext* context = BookContextGet();
    bool relayout = false;
    if (const unsigned pic = FrameGetChild(id, TOC_CHILD_PICTURE)) {
        const bool show = empty && context && context->pictureFileId;
        if (show) {
            // The record is a local passed by address, so the receiver may use it only during the
            // send.
            const BookPictureDef d = {1, context->pictureFileId, 1, 0};
            FrameSendMessage(pic, BOOK_PICTURE_MSG_SET, (uintptr_t)&d, 0);
        }
        relayout |= show != FrameIsShown(pic);
        FrameShow(pic, show);
    }
    const unsigned list = BookContentsGetList(id);
    if (list) {
        // Clearing comes before the range test, so an empty or inverted range also removes the old
        // entries.
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        if (!(def->min <= def->max)) {
            AssertFail("tocDef.pageRange.min <= tocDef.pageRange.max", __FILE__, __LINE__);
        } else {
            // The page number doubles as the item id. That makes the lookup by page possible, and
            // it is also how a click later reports its page.
            for (unsigned p = def->min; p < def->max; ++p) {
                unsigned entry = CtlFrameListGetItemFrameId(list, p);
                if (!entry)
                    entry = CtlFrameListAddItem(list, 0, p, BookContentsEntryProc, nullptr);
                if (entry)
                    FrameSendMessage(entry, BOOK_PAGE_MSG_SET, p, 0);
            }
        }
    }
    if (const unsigned view = FrameGetChild(id, BOOK_TOC_CHILD_LIST))
        FrameShow(view, !empty);
    if (const unsigned intro = FrameGetChild(id, TOC_CHILD_INTRO)) {
        // Picture and introduction are decided separately; an empty range may show one, both or
        // neither.
        const bool show = empty && context && context->introTextId != BOOK_TEXT_NO_INTRO;
        if (show)
            CtlTextSetCodedText(intro, TextEncodeId(context->introTextId));
        FrameShow(intro, show);
    }
    if (const unsigned heading = FrameGetChild(id, TOC_CHILD_HEADING)) {
        BookSetText(heading, BookGetItemName());
    }
    (void)relayout;
    FrameRelayout(id);
}

// Stacks from the client height downwards in y. With height 400, heading 20, rule 4 and small text
// 12, y reaches 370, and a shown list gets 338 units starting at 32.
void TocLayout(unsigned id, const FrameClientChangedRecord* r) {
    const float w = r->clientWidth, h = r->clientHeight;
    float y = h;
    const float hh = BookMeasureChild(id, TOC_CHILD_HEADING, w);
    y -= hh;
    BookPlace(id, TOC_CHILD_HEADING, 0, y, w, hh);
    const float rh = BookMeasureChild(id, TOC_CHILD_RULE, w);
    y -= rh;
    BookPlace(id, TOC_CHILD_RULE, 0, y, w, rh);
    y -= TocHalf();
    const unsigned view = FrameGetChild(id, BOOK_TOC_CHILD_LIST);
    // A shown list takes all the remaining space, so picture and introduction need no place. This
    // relies on TocSet having set the visibility before its relayout.
    if (view && FrameIsShown(view)) {
        BookPlace(id, BOOK_TOC_CHILD_LIST, 0, 32, w, y - 32);
        return;
    }
    float pw = 0;
    const float ph = BookMeasureChild(id, TOC_CHILD_PICTURE, w, &pw);
    // A picture that measures no height takes no gap either, and the introduction moves up into
    // its place.
    if (ph > 0) {
        y -= ph;
        BookPlace(id, TOC_CHILD_PICTURE, (w - pw) / 2, y, pw, ph);
        y -= TocHalf();
    }
    BookPlace(id, TOC_CHILD_INTRO, 0, 0, w, y);
}

}  // namespace

// A page already present is tested first, so its button stays disabled even when a loose copy is
// carried too.
void BookContentsEntryIcon(unsigned page, unsigned* kind, unsigned* state, bool* enabled) {
    BookPageInfo info;
    BookGetPageInfo(page, &info);
    const BookContext* context = BookContextGet();
    if (info.present) {
        *kind = 3, *state = 0, *enabled = false;
    } else if (info.looseItem) {
        *kind = context && context->bookType == 1 ? 2 : 4;
        *state = BOOK_ICONBTN_STATE_MOUSE;
        *enabled = true;
    } else {
        *kind = BOOK_ICONBTN_KIND_NONE, *state = BOOK_ICONBTN_STATE_MOUSE, *enabled = false;
    }
}

unsigned BookContentsGetList(unsigned page) {
    const unsigned view = FrameGetChild(page, BOOK_TOC_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

int BookContentsEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    TocEntry* e = TocEntryGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The slot is filled only when it is empty, so an existing entry is not overwritten and
        // lost.
        if (hdr->param && !*hdr->param)
            *hdr->param = new TocEntry();
        TocEntryCreate(id);
        break;
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            // Deleting a null entry is harmless, and clearing the slot makes any later message see
            // no entry.
            delete e;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* r = reinterpret_cast<FrameRectF*>(param2)) {
            *r = {0, 4, 0, 4};
            return 1;
        }
        break;
    // Here param1 is the page number itself; the contents page takes a pointer under the same
    // message id.
    case BOOK_PAGE_MSG_SET:
        if (e)
            TocEntrySet(id, e, (unsigned)param1);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1)
            TocEntryLayout(id, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                float h = 0;
                // The tallest child sets the row height, and the added 8 covers the insets of 4
                // above and 4 below. A tallest child of 24 gives 32. The leader is left out, as it
                // is text in the same small style.
                for (unsigned c : {BOOK_ENTRY_CHILD_ICON, BOOK_ENTRY_CHILD_TITLE, BOOK_ENTRY_CHILD_NUMBER}) {
                    const float ch = BookMeasureChild(id, c, q->availWidth);
                    h = ch > h ? ch : h;
                }
                *q->result = {q->availWidth, h + 8};
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // The entry sends no page number of its own; the list identifies it by its item id.
            if (e && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                if (n->childId == BOOK_ENTRY_CHILD_ICON)
                    FrameNotify(id, BOOK_TOC_NOTIFY_PUT_IN, 0, 0);
                else if (n->childId == BOOK_ENTRY_CHILD_TITLE)
                    FrameNotify(id, BOOK_TOC_NOTIFY_TURN, 0, 0);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int BookContentsPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame id test, so the class query works without a frame.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, BookPageBackProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    Toc* t = TocGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The base class handles create first, and its result is returned directly so that it does
        // not see the message a second time.
        const int result = FrameDefProc(hdr, param1, param2);
        if (hdr->param && !*hdr->param)
            *hdr->param = new Toc();
        TocCreate(id);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            delete t;
            *hdr->param = nullptr;
        }
        break;
    case BOOK_PAGE_MSG_SET:
        if (t && param1)
            TocSet(id, t, reinterpret_cast<const BookTocDef*>(param1));
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1)
            TocLayout(id, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_CONTENT: {
        // The default content goes in first and the corner is added after it, only for side 1 and
        // only when layer bit 0 is requested.
        const int result = FrameDefProc(hdr, param1, param2);
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (t && (r->layerMask & 1) && t->def.side == 1)
                BookArtDrawCorner(id, false, &r->frameRect);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // The list's item notification: {item frame, code, the item's id}.
            if (n->childId == BOOK_TOC_CHILD_LIST && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
                // The list wraps the entry's notification in its own. The inner record's childId
                // is the item id, hence the page, and only the two known codes are passed on.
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
