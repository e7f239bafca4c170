// Book window: the left and right page of a spread of the two-page book.
// Both have the page background as their base class; message 72 gives
// them their spread, whose page information they show.
#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

#include "base/rtl/handle.h"
#include "engine/frame/framemodel.h"

namespace {

// Child numbers are local to one page, so both sides start at 0 and LEFT_CHILD_TAKE_OUT equals
// RIGHT_CHILD_PUT_IN. Code that looks at a child number must therefore know the side as well. The
// BOOK_FLAG value is tested against the context's flags, the PAGE_FLAG values against a page
// definition's flags.
enum : unsigned {
    TEXT_TAKE_OUT = 69950,
    TEXT_ACTION = 31437,
    TEXT_MISSING_NOTE = 69949,
    TEXT_PUT_IN_LABEL = 69948,
    BOOK_FLAG_ACTION = 0x2,
    PAGE_FLAG_COMPOSITE = 0x1,
    PAGE_FLAG_ICON = 0x2,
    PAGE_FLAG_REMOVABLE = 0x4,
    BUTTON_STYLE = 0x20100,
    // Left page.
    LEFT_CHILD_TAKE_OUT = 0,
    LEFT_CHILD_ACTION = 1,
    LEFT_CHILD_RULE = 2,
    LEFT_CHILD_PICTURE = 3,
    LEFT_CHILD_TITLE = 4,
    // Right page.
    RIGHT_CHILD_PUT_IN = 0,
    RIGHT_CHILD_RULE = 1,
    RIGHT_CHILD_MISSING = 2,
    RIGHT_CHILD_BODY = 3,
    RIGHT_CHILD_PUT_IN_LABEL = 4,
    RIGHT_CHILD_TITLE = 5,
    RIGHT_CHILD_MISSING_NOTE = 6,
    RIGHT_CHILD_NUMBER = 7,
};

// State of one page frame, allocated on create and held in the frame's param slot until destroy. A
// spread of -1 means none has been set yet; only the right page uses missing.
struct SpreadPage {
    int spread = -1;
    bool missing = false;
};

// Null when the frame has no param slot or the slot is still empty, so handlers test the result
// before use.
SpreadPage* SpreadPageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SpreadPage*>(*hdr->param) : nullptr;
}

void SpreadShow(unsigned frameId, unsigned child, bool show) {
    if (unsigned f = FrameGetChild(frameId, child))
        FrameShow(f, show);
}

// A child that does not exist counts as hidden.
bool SpreadShown(unsigned frameId, unsigned child) {
    const unsigned f = FrameGetChild(frameId, child);
    return f && FrameIsShown(f);
}

unsigned SpreadButton(unsigned parent, unsigned child, unsigned textId) {
    const unsigned b = FrameCreate(parent, BUTTON_STYLE, child, UiCtlBtnProc, nullptr, nullptr);
    if (b)
        CtlBtnSetCodedText(b, TextEncodeId(textId));
    return b;
}

// Hides the title when the coded text is null or unusable. The old text then stays in the hidden
// control, so the text and the visibility have to be changed together here.
void SpreadSetTitle(unsigned frameId, unsigned child, const wchar_t* coded) {
    const unsigned f = FrameGetChild(frameId, child);
    if (!f)
        return;
    const bool has = BookCodedOk(coded);
    if (has)
        CtlTextSetCodedText(f, coded);
    FrameShow(f, has);
}

// ---- left page ----

void LeftCreate(unsigned id) {
    SpreadButton(id, LEFT_CHILD_TAKE_OUT, TEXT_TAKE_OUT);
    SpreadButton(id, LEFT_CHILD_ACTION, TEXT_ACTION);
    FrameCreate(id, 256, LEFT_CHILD_PICTURE, BookPictureProc, nullptr, nullptr);
    FrameCreate(id, 256, LEFT_CHILD_TITLE, BookTextTitle, nullptr, nullptr);
    FrameCreate(id, BOOK_RULE_STYLE, LEFT_CHILD_RULE, UiCtlSeparatorProc, nullptr, nullptr);
    // Side 0 is left, 1 is right. The page has no case of its own for this message, so it falls
    // through to the page background, which must already have been created by then.
    FrameSendMessage(id, BOOK_PAGE_MSG_SIDE, 0, 0);
}

void LeftSet(unsigned id, SpreadPage* p, int spread) {
    // Stored before the context check, so the page knows its spread even when there is no context
    // and its children are left as they were.
    p->spread = spread;
    const BookContext* context = BookContextGet();
    if (!context)
        return;
    if (const unsigned title = FrameGetChild(id, LEFT_CHILD_TITLE)) {
        BookSetText(title, BookGetItemName());
    }
    BookPageInfo info;
    BookGetPageInfo((unsigned)spread, &info);
    // All three are needed: the page is in the book, it has a definition, and that definition
    // names a file. Otherwise the picture control is hidden and keeps its last picture.
    const bool picture = info.present && info.hasDef && info.def.fileId;
    if (const unsigned pic = FrameGetChild(id, LEFT_CHILD_PICTURE)) {
        if (picture) {
            // Both flags go in inverted: a set COMPOSITE or ICON bit gives 0, a clear one gives 1.
            // A page with only ICON set yields {1, fileId, 0, 0}.
            const BookPictureDef d = {(info.def.flags & PAGE_FLAG_COMPOSITE) ? 0u : 1u, info.def.fileId,
                                      (info.def.flags & PAGE_FLAG_ICON) ? 0u : 1u, 0};
            FrameSendMessage(pic, BOOK_PICTURE_MSG_SET, (uintptr_t)&d, 0);
        }
        FrameShow(pic, picture);
    }
    // The sense is reversed here too: 1 reports that there is no picture.
    FrameSendMessage(id, BOOK_PAGE_MSG_PICTURE_FLAG, picture ? 0 : 1, 0);
    const bool takeOut = info.present && info.hasDef && (info.def.flags & PAGE_FLAG_REMOVABLE);
    if (takeOut != SpreadShown(id, LEFT_CHILD_TAKE_OUT)) {
        SpreadShow(id, LEFT_CHILD_TAKE_OUT, takeOut);
        FrameRelayout(id);
    }
    if (const unsigned action = FrameGetChild(id, LEFT_CHILD_ACTION)) {
        FrameShow(action, (context->flags & BOOK_FLAG_ACTION) != 0);
        // The button can be visible yet disabled: the book's flag decides whether it shows, and it
        // can be pressed only while the mission client's map is 0.
        FrameEnable(action, MissionCliGetMap() == 0);
    }
    FrameRelayout(id);
}

// Positions count up from the bottom edge. Title and rule are taken off the top, the buttons are
// stacked from 0, and the picture is centred in what is left. With h = 400, title 30, rule 10 and
// two buttons of 24, y ends at 360 and bottom at 48; a picture 200 high then sits at 48 + (312 -
// 200) / 2 = 104.
void LeftLayout(unsigned id, const FrameClientChangedRecord* r) {
    const float w = r->clientWidth, h = r->clientHeight;
    float y = h;
    const float titleH = BookMeasureChild(id, LEFT_CHILD_TITLE, w);
    y -= titleH;
    BookPlace(id, LEFT_CHILD_TITLE, 0, y, w, titleH);
    const float ruleH = BookMeasureChild(id, LEFT_CHILD_RULE, w);
    y -= ruleH;
    BookPlace(id, LEFT_CHILD_RULE, 0, y, w, ruleH);
    float bottom = 0;
    for (unsigned child : {LEFT_CHILD_TAKE_OUT, LEFT_CHILD_ACTION}) {
        float bw = 0;
        const float bh = BookMeasureButton(id, child, w, &bw);
        // A button that measures 0 takes no room, so the other one moves down into its place.
        if (bh > 0) {
            BookPlace(id, child, (w - bw) / 2, bottom, bw, bh);
            bottom += bh;
        }
    }
    float pw = 0;
    const float ph = BookMeasureChild(id, LEFT_CHILD_PICTURE, w, &pw);
    const float area = y - bottom;
    BookPlace(id, LEFT_CHILD_PICTURE, (w - pw) / 2, bottom + (area - ph) / 2, pw, ph);
}

// ---- right page ----

void RightCreate(unsigned id) {
    if (const unsigned view = FrameCreate(id, 0x20100, RIGHT_CHILD_BODY, BookView, nullptr, nullptr)) {
        // The text lives in a content page inside the view, which is why RightSet reaches it
        // through CtlViewGetPage and not as a direct child.
        CtlViewCreateContent(view, 0, BookTextBody, nullptr);
        BookViewNoMouse(view);
    }
    FrameCreate(id, 0, RIGHT_CHILD_TITLE, BookTextTitle, nullptr, nullptr);
    FrameCreate(id, BOOK_RULE_STYLE, RIGHT_CHILD_RULE, UiCtlSeparatorProc, nullptr, nullptr);
    if (const unsigned img = FrameCreate(id, 0, RIGHT_CHILD_MISSING, CtlImgProc, nullptr, nullptr)) {
        if (BookArtIsLoaded(5))
            if (HGrMaterial m = BookArtGetMaterial(5)) {
                CtlImgImage image = {};
                image.texSize = {101.0f / 128, 103.0f / 128};
                image.imageSize = {128, 128};
                image.material = m;
                FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&image, 0);
                // Closed only after the message has been sent, because the image record carries
                // this handle.
                HandleClose(m);
            }
    }
    if (const unsigned note = FrameCreate(id, 0, RIGHT_CHILD_MISSING_NOTE, BookTextTitle, nullptr, nullptr))
        CtlTextSetCodedText(note, TextEncodeId(TEXT_MISSING_NOTE));
    if (const unsigned b = FrameCreate(id, 0, RIGHT_CHILD_PUT_IN, BookIconButtonProc, nullptr, nullptr))
        FrameSendMessage(b, BOOK_ICONBTN_MSG_KIND, 4, 0);
    if (const unsigned l = FrameCreate(id, 0, RIGHT_CHILD_PUT_IN_LABEL, BookTextTitle, nullptr, nullptr))
        CtlTextSetCodedText(l, TextEncodeId(TEXT_PUT_IN_LABEL));
    FrameCreate(id, 0, RIGHT_CHILD_NUMBER, BookTextHeading, nullptr, nullptr);
    FrameSendMessage(id, BOOK_PAGE_MSG_SIDE, 1, 0);
}

// Reached through BOOK_PAGE_MSG_MISSING, which RightSet sends to its own frame after storing the
// new spread. The loose item lookup depends on that order.
void RightSetMissing(unsigned id, SpreadPage* p, bool missing) {
    p->missing = missing;
    // Putting a page in is offered only if the page is missing and a loose item exists for it.
    // Spread 0 and the unset -1 never offer it.
    const bool loose = missing && p->spread > 0 && BookGetLooseItem((unsigned)p->spread);
    SpreadShow(id, RIGHT_CHILD_PUT_IN, loose);
    SpreadShow(id, RIGHT_CHILD_PUT_IN_LABEL, loose);
    SpreadShow(id, RIGHT_CHILD_MISSING_NOTE, missing);
    SpreadShow(id, RIGHT_CHILD_MISSING, missing);
    SpreadShow(id, RIGHT_CHILD_RULE, !missing);
    // There is no matching branch that shows them again: RightSet has already decided whether body
    // and title have text, and showing them here would bring back empty controls.
    if (missing) {
        SpreadShow(id, RIGHT_CHILD_BODY, false);
        SpreadShow(id, RIGHT_CHILD_TITLE, false);
    }
    FrameRelayout(id);
}

void RightSet(unsigned id, SpreadPage* p, int spread) {
    // The initial -1 makes the first real spread count as a change. Setting the same spread again
    // refreshes the text but keeps the reader's scroll position.
    const bool changed = p->spread != spread;
    p->spread = spread;
    BookPageInfo info;
    BookGetPageInfo((unsigned)spread, &info);
    const wchar_t* body = info.texts[2];
    const bool hasBody = info.present && BookCodedOk(body);
    if (const unsigned view = FrameGetChild(id, RIGHT_CHILD_BODY)) {
        if (hasBody)
            if (const unsigned text = CtlViewGetPage(view))
                CtlTextMlSetCodedText(text, body);
        FrameShow(view, hasBody);
        if (changed)
            CtlViewSetScrollValue3(view, 0);
    }
    if (const unsigned number = FrameGetChild(id, RIGHT_CHILD_NUMBER))
        CtlTextSetCodedText(number, TextEncodeIdArgs(BOOK_TEXT_PAGE_NUMBER, 1, spread, 0));
    SpreadSetTitle(id, RIGHT_CHILD_TITLE, info.present ? BookGetPageTitle(&info) : nullptr);
    // Sent last, since for a missing page it hides body and title whatever was shown above. It
    // also does the relayout, so none is needed here.
    FrameSendMessage(id, BOOK_PAGE_MSG_MISSING, info.present ? 0 : 1, 0);
}

// Positions count up from the bottom edge, as on the left page. The page number is placed in both
// states; the rest depends on missing, and each branch places only the children its state can
// show.
void RightLayout(unsigned id, const SpreadPage* p, const FrameClientChangedRecord* r) {
    const float w = r->clientWidth, h = r->clientHeight;
    float nw = 0;
    const float nh = BookMeasureChild(id, RIGHT_CHILD_NUMBER, w, &nw);
    BookPlace(id, RIGHT_CHILD_NUMBER, (w - nw) / 2, 0, nw, nh);
    if (p->missing) {
        float y = h - 100;
        float iw = 0;
        const float ih = BookMeasureChild(id, RIGHT_CHILD_MISSING, w, &iw);
        y -= ih;
        BookPlace(id, RIGHT_CHILD_MISSING, (w - iw) / 2, y, iw, ih);
        float tw = 0;
        const float th = BookMeasureChild(id, RIGHT_CHILD_MISSING_NOTE, w, &tw);
        y -= 20 + th;
        BookPlace(id, RIGHT_CHILD_MISSING_NOTE, (w - tw) / 2, y, tw, th);
        float bw = 0, lw = 0;
        const float bh = BookMeasureChild(id, RIGHT_CHILD_PUT_IN, w, &bw);
        const float lh = BookMeasureChild(id, RIGHT_CHILD_PUT_IN_LABEL, w, &lw);
        const float rowH = bh > lh ? bh : lh;
        y -= 20 + rowH;
        // Button, gap of 10 and label are centred as one row. With w = 300, bw = 32 and lw = 100,
        // x0 is (300 - 142) / 2 = 79 and the label starts at 121. Within the row the lower of the
        // two is centred on the taller.
        const float x0 = (w - (bw + 10 + lw)) / 2;
        BookPlace(id, RIGHT_CHILD_PUT_IN, x0, y + (rowH - bh) / 2, bw, bh);
        BookPlace(id, RIGHT_CHILD_PUT_IN_LABEL, x0 + bw + 10, y + (rowH - lh) / 2, lw, lh);
        return;
    }
    float y = h;
    const float titleH = BookMeasureChild(id, RIGHT_CHILD_TITLE, w);
    y -= titleH;
    BookPlace(id, RIGHT_CHILD_TITLE, 0, y, w, titleH);
    const float ruleH = BookMeasureChild(id, RIGHT_CHILD_RULE, w);
    y -= ruleH;
    BookPlace(id, RIGHT_CHILD_RULE, 0, y, w, ruleH);
    y -= FrameTextStyleGetHeight(12) / 2;
    // The body fills the space between number and rule. With h = 600, title 30, rule 10, a text
    // height of 16 and a number 20 high, y is 552 and bottom is 52, so the body is 500 high.
    const float bottom = nh + 32;
    BookPlace(id, RIGHT_CHILD_BODY, 0, bottom, w, y - bottom);
}

// Spreads count from 0, so with a pageCount of 10 the last is 9. Without the test for >= 0, an
// unset -1 would wrap round to 0 and match a pageCount of 0.
bool IsLastSpread(const SpreadPage* p) {
    const BookContext* context = BookContextGet();
    return context && p->spread >= 0 && (unsigned)p->spread + 1 == context->bookDef.pageCount;
}

// Shared procedure of both pages; right picks the side. Cases that break go on to FrameDefProc and
// so to the page background, while those that return 1 keep the message from it.
int SpreadPageProc(bool right, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame id is looked at, because the query concerns the class and needs no
    // page state.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, BookPageBackProc);
        return 0;
    }
    const unsigned id = hdr->frameId;
    if (!id)
        return FrameDefProc(hdr, param1, param2);
    SpreadPage* p = SpreadPageGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The background is created first, as LeftCreate and RightCreate send it a message. The
        // state is also in place before any child exists.
        const int result = FrameDefProc(hdr, param1, param2);
        if (hdr->param && !*hdr->param)
            *hdr->param = new SpreadPage();
        // The page leaves the mouse to the book that turns it; its buttons
        // take their own.
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        if (right)
            RightCreate(id);
        else
            LeftCreate(id);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            // The slot is cleared after the delete so that a later message finds null instead of a
            // freed page.
            delete p;
            *hdr->param = nullptr;
        }
        break;
    case BOOK_PAGE_MSG_SET:
        if (p) {
            if (right)
                RightSet(id, p, (int)(intptr_t)param1);
            else
                LeftSet(id, p, (int)(intptr_t)param1);
        }
        return 1;
    case BOOK_PAGE_MSG_MISSING:     // = 70; the left page passes it to its background
        if (right && p) {
            RightSetMissing(id, p, param1 != 0);
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (p && param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (right)
                RightLayout(id, p, r);
            else
                LeftLayout(id, r);
        }
        break;
    case FRAME_MSG_CONTENT: {
        // The background draws first, so the corner lands on top of it. The right page of the last
        // spread gets no corner, as no spread follows.
        const int result = FrameDefProc(hdr, param1, param2);
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
            if (p && (r->layerMask & 1) && !(right && IsLastSpread(p)))
                BookArtDrawCorner(id, !right, &r->frameRect);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // Clicks are passed on to the parent as book notifications; the page itself changes
            // nothing. Only putting in carries the spread number. Other notifications from
            // children end here too, without reaching the background.
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && p) {
                if (right && n->childId == RIGHT_CHILD_PUT_IN)
                    FrameNotify(id, BOOK_PAGE_NOTIFY_PUT_IN, (uintptr_t)p->spread, 0);
                else if (!right && n->childId == LEFT_CHILD_TAKE_OUT)
                    FrameNotify(id, BOOK_PAGE_NOTIFY_TAKE_OUT, 0, 0);
                else if (!right && n->childId == LEFT_CHILD_ACTION)
                    FrameNotify(id, BOOK_PAGE_NOTIFY_ACTION, 0, 0);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

int BookLeftPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SpreadPageProc(false, hdr, param1, param2);
}

int BookRightPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return SpreadPageProc(true, hdr, param1, param2);
}
