// Book window: the two-page book (type 0).
//
// The book shows one spread of two pages; spread 0 is the table of
// contents, spread s (s >= 1) the book's page s.  A turn is drawn with two
// sheets (children 0 and 1): the back sheet shows the open spread
// (m_pageFront), the front sheet the spread being turned to, clipped along
// a fold that the position x drives.  x follows its target by the
// critically damped step: the mouse moves the target while a page element
// is grabbed, a release or a programmed turn sets it to 0 (forward) or 512
// (backward), and once x has settled on it BookTurnStep takes one page
// step.  A turn of several spreads restarts x at the edge for every step
// until m_pageTarget is reached; a jump of four or more spreads first
// lands at once three spreads before its end.
//
// Every tick the sheets are reassigned so that a sheet keeps the spread it
// shows where it can (its page frames are then not rebuilt): clipping is
// done by moving and sizing the sheets' page holders and shifting their
// content, never by swapping the sheets' contents at once.
#include "qv/ui/game/book/bkbook.h"

#include <math.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlinstance.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "qv/ui/game/book/bkart.h"
#include "qv/ui/game/book/bkcontext.h"
#include "qv/ui/game/book/bkpage.h"
#include "qv/ui/game/book/bktoc.h"
#include "qv/ui/uiapi.h"

namespace {

// Message numbers have a meaning only within one class: 70 is SHEET_MSG_DRAW_TURN for a sheet and
// SHADE_MSG_MIRROR for a shade, and SHEET_MSG_GET_PAGE equals PAGES_MSG_GET_TURN. The ids of the
// two sheets also serve as indexes into m_sheets, so they have to stay 0 and 1.
enum : unsigned {
    PAGES_CHILD_SHEET0 = 0,
    PAGES_CHILD_SHEET1 = 1,
    PAGES_CHILD_CLOSE = 2,
    PAGES_CHILD_TOC = 3,
    SHEET_CHILD_LEFT = 0,
    SHEET_CHILD_RIGHT = 1,
    SHEET_CHILD_SHADE_A = 2,
    SHEET_CHILD_SHADE_B = 3,
    SHEET_CHILD_TOC_LEFT = 4,
    SHEET_CHILD_TOC_RIGHT = 5,
    SHEET_MSG_DRAW_TURN = 70,       // param1: &SheetTurn
    SHEET_MSG_SET_PAGE = 71,        // param1: spread (int)
    SHEET_MSG_GET_PAGE = 0x7FFFFFF0,    // param2: int*
    SHADE_MSG_MIRROR = 70,
    PAGES_CURSOR_FILE = 134684,
    PAGES_MSG_GET_TURN = 0x7FFFFFF0,    // param2: const BookTurn** (tests)
    // Notifications of a sheet to the book.
    SHEET_NOTIFY_ACTION = 6,
    SHEET_NOTIFY_PUT_IN = 9,
    SHEET_NOTIFY_TAKE_OUT = 10,
    SHEET_NOTIFY_TOC_PUT_IN = 12,
    SHEET_NOTIFY_TOC_TURN = 13,
};

const float SPREAD_W = 512, SPREAD_H = 450;
// A drag smooths with the first time, a turn started by BookTurnTo with the second, shorter one.
const float TURN_SMOOTH = 0.15f, TURN_SMOOTH_PROGRAM = 0.1f;
// These are 0.35 and 0.65 of the spread's 512 units. A released fold has to be past its mark for
// the turn to go through.
const float TURN_BACKWARD_PAST = 179.2f, TURN_FORWARD_PAST = 332.8f;

struct Element {
    float x0, y0, x1, y1;
};
// The order matters: BookPageElementAt takes the first match, so the corners stand before the
// halves that contain them. The odd indexes lie on the right, which ForwardElement relies on. y
// grows upward.
const Element s_elements[PAGE_ELEMENTS] = {
    {0, 0, 64, 64},         // lower-left corner
    {448, 0, 512, 64},      // lower-right corner
    {0, 386, 64, 450},      // upper-left corner
    {448, 386, 512, 450},   // upper-right corner
    {0, 0, 256, 450},       // left half
    {256, 0, 512, 450},     // right half
};

void PlaySoundFile(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

bool ForwardElement(unsigned e) {
    return e == 1 || e == 3 || e == 5;
}

}  // namespace

// ---- turn ----

unsigned BookPageElementAt(float x, float y) {
    unsigned e = 0;
    // The upper bounds are excluded, so x = 256 belongs to the right half and x = 512 to nothing.
    // (10, 10) gives 0 and (100, 10) gives 4. Without a match the result is PAGE_ELEMENTS, the
    // value that also marks a turn with nothing grabbed.
    for (; e < PAGE_ELEMENTS; ++e) {
        const Element& r = s_elements[e];
        if (r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1)
            break;
    }
    ASSERT_MSG(e <= PAGE_ELEMENTS, "pageElement <= PAGE_ELEMENTS");
    return e;
}

float BookClampX(float x) {
    return x < 0 ? 0 : x > SPREAD_W ? SPREAD_W : x;
}

// Moves x and then takes at most one page step. There is no step while an element is grabbed,
// while x differs from its target, or when the target spread is open. From front 2 to target 4: x
// arrives at 0, front becomes 3, x restarts at 512 with spread 4 turning, and at the next arrival
// front is 4 and the turn ends.
void BookTurnStep(BookTurn* turn, float dt) {
    BookSmoothStep(&turn->x, &turn->velocity, turn->target, turn->smoothTime, dt, true);
    if (turn->m_pageTarget == turn->m_pageFront || turn->grabbed != PAGE_ELEMENTS || turn->x != turn->target)
        return;
    if (turn->m_pageFront < turn->m_pageTarget) {
        ++turn->m_pageFront;
        if (turn->m_pageFront == turn->m_pageTarget) {
            // x stays where it ended. The sheet that was turning now shows m_pageFront, so it
            // becomes the back sheet and is drawn at full width regardless of x.
            turn->turningPage = -1;
        } else {
            // At this edge the turning spread has no width, so the next one comes in out of sight.
            turn->x = SPREAD_W;
            turn->target = 0;
            turn->turningPage = turn->m_pageFront + 1;
            if (turn->flags & BOOK_TURN_FLAG_STEP_SOUND)
                PlaySoundFile(BOOK_SOUND_TURN);
        }
    } else {
        --turn->m_pageFront;
        if (turn->m_pageFront == turn->m_pageTarget) {
            turn->turningPage = -1;
        } else {
            turn->x = 0;
            turn->target = SPREAD_W;
            turn->turningPage = turn->m_pageFront - 1;
            if (turn->flags & BOOK_TURN_FLAG_STEP_SOUND)
                PlaySoundFile(BOOK_SOUND_TURN);
        }
    }
    ASSERT_MSG(turn->m_pageFront < (int)turn->m_pageCount, "m_pageFront < m_pageCount");
}

void BookTurnTo(BookTurn* turn, unsigned page, bool atOnce) {
    // A page outside the book leaves the turn untouched, including a grab or motion under way.
    if (!(page < turn->m_pageCount)) {
        AssertFail("pageIndex < m_pageCount", __FILE__, __LINE__);
        return;
    }
    // Read before target is changed below. A fold already moving keeps its x and goes on from
    // there; a fold at rest starts at the edge opposite its new target.
    const bool moving = turn->x != turn->target;
    turn->m_pageTarget = (int)page;
    // A programmed turn drops the grab, so later mouse moves and the release no longer affect it.
    turn->grabbed = PAGE_ELEMENTS;
    turn->smoothTime = TURN_SMOOTH_PROGRAM;
    if (atOnce) {
        // x on its target with turningPage at -1 is the state of rest: no spread is turning, and
        // the back sheet alone shows the page.
        turn->x = 0;
        turn->target = 0;
        turn->velocity = 0;
        turn->m_pageFront = (int)page;
        turn->turningPage = -1;
        turn->direction = BOOK_TURN_NONE;
        return;
    }
    const int front = turn->m_pageFront;
    if (front < (int)page) {
        turn->target = 0;
        if (!moving)
            turn->x = SPREAD_W;
        turn->direction = BOOK_TURN_FORWARD;
        turn->turningPage = front + 1;
    } else if ((int)page < front) {
        turn->target = SPREAD_W;
        if (!moving)
            turn->x = 0;
        turn->direction = BOOK_TURN_BACKWARD;
        turn->turningPage = front - 1;
    } else {
        return;
    }
    turn->flags &= ~BOOK_TURN_FLAG_STEP_SOUND;
    // One or two spreads sound now and, through the flag, again at each restart in BookTurnStep.
    // Three or more play the long sound once for the whole turn.
    const int distance = (int)page > front ? (int)page - front : front - (int)page;
    if (distance < 3) {
        turn->flags |= BOOK_TURN_FLAG_STEP_SOUND;
        PlaySoundFile(BOOK_SOUND_TURN);
    } else {
        PlaySoundFile(BOOK_SOUND_TURN_LONG);
    }
}

void BookTurnToNear(BookTurn* turn, unsigned page) {
    const int front = turn->m_pageFront;
    const int p = (int)page;
    // From spread 2 to 9, 9 >= 6 holds: the book lands on 6 and then turns to 7, 8 and 9. From 7
    // to 0 it lands on 3. The landing spread lies between the two, so it is within the book
    // whenever page is.
    if (p >= front + 4 || p <= front - 4) {
        BookTurnTo(turn, (unsigned)(p > front ? p - 3 : p + 3), true);
        turn->flags &= ~BOOK_TURN_FLAG_STEP_SOUND;
    }
    BookTurnTo(turn, page, false);
}

// Grabs the element under the point. It returns false and changes nothing when a page step is
// still due, when the point is off the spread, or when there is no spread on that side. A drag
// that was given up leaves m_pageTarget equal to m_pageFront, so a new press is accepted while the
// fold still slides back.
bool BookTurnPress(BookTurn* turn, float x, float y, unsigned nowMs) {
    if (turn->m_pageTarget != turn->m_pageFront || turn->m_pageFront < 0)
        return false;
    const unsigned e = BookPageElementAt(x, y);
    if (e == PAGE_ELEMENTS)
        return false;
    const bool forward = ForwardElement(e);
    if (forward) {
        if (!(turn->m_pageFront + 1 < (int)turn->m_pageCount))
            return false;
        // The fold starts at the page's edge and not under the mouse; target is set to the mouse
        // position below, and x catches up with it.
        turn->x = SPREAD_W;
        turn->turningPage = turn->m_pageFront + 1;
    } else {
        if (!(turn->m_pageFront > 0))
            return false;
        turn->x = 0;
        turn->turningPage = turn->m_pageFront - 1;
    }
    turn->velocity = 0;
    turn->smoothTime = TURN_SMOOTH;
    turn->target = BookClampX(x);
    turn->direction = forward ? BOOK_TURN_FORWARD : BOOK_TURN_BACKWARD;
    turn->grabbed = e;
    turn->pressX = x;
    turn->pressY = y;
    turn->pressMs = nowMs;
    return true;
}

void BookTurnMove(BookTurn* turn, float x) {
    // Without a grab the target belongs to a turn that runs by itself, and the mouse must not move
    // it.
    if (turn->grabbed != PAGE_ELEMENTS)
        turn->target = BookClampX(x);
}

void BookTurnRelease(BookTurn* turn, float x, float y, unsigned nowMs) {
    if (turn->grabbed == PAGE_ELEMENTS)
        return;
    unsigned r = BookPageElementAt(x, y);
    if (r == PAGE_ELEMENTS)
        r = x < 256 ? 4 : 5;
    // Releasing in the corner that was grabbed turns the page, so a click on a corner is enough.
    // Otherwise the position decides: a forward drag let go at 300 goes through, at 350 it does
    // not. A click on the left half at x = 200 also turns back, being past 179.2.
    const bool complete = (turn->grabbed <= 3 && r == turn->grabbed) ||
                          (turn->direction == BOOK_TURN_BACKWARD && x > TURN_BACKWARD_PAST) ||
                          (turn->direction == BOOK_TURN_FORWARD && x < TURN_FORWARD_PAST);
    const bool forward = turn->direction == BOOK_TURN_FORWARD;
    if (complete) {
        // Only the targets are set here. m_pageFront changes in BookTurnStep once x has arrived,
        // so the open spread stays on the back sheet until the fold has covered it.
        turn->m_pageTarget = forward ? turn->m_pageFront + 1 : turn->m_pageFront - 1;
        turn->target = forward ? 0 : SPREAD_W;
    } else {
        // With target and front equal BookTurnStep takes no step and only lets x slide back.
        // turningPage is kept, so the turning spread stays visible on its way back.
        turn->m_pageTarget = turn->m_pageFront;
        turn->target = forward ? SPREAD_W : 0;
    }
    ASSERT_MSG(turn->m_pageTarget < (int)turn->m_pageCount, "m_pageTarget < m_pageCount");
    // The unsigned difference stays right when the millisecond counter wraps. The slow sound is
    // also the one for a turn that is given up.
    PlaySoundFile(complete && nowMs - turn->pressMs < BOOK_TURN_SLOW_MS ? BOOK_SOUND_TURN : BOOK_SOUND_TURN_SLOW);
    turn->grabbed = PAGE_ELEMENTS;
}

// Picks the sheet for each role by what it shows already. While spread 3 turns to 4 the sheets
// show {3, 4}. When the step makes 4 the open spread and 5 the turning one, sheet 1 keeps 4 and
// becomes the back, and only sheet 0 gets new pages.
void BookTurnAssignSheets(const int sheetPages[2], int turningPage, int frontPage, unsigned* front,
                          unsigned* back) {
    unsigned a = 2, b = 2;
    for (unsigned i = 0; i < 2; ++i) {
        // An empty sheet shows -1 too, so without this test it would match when nothing is
        // turning.
        if (a == 2 && turningPage != -1 && sheetPages[i] == turningPage)
            a = i;
        if (b == 2 && sheetPages[i] == frontPage && i != a)
            b = i;
    }
    // A role without a match takes the sheet the other role left over. When neither matches, the
    // front gets sheet 0 and the back sheet 1.
    if (a == 2)
        a = b == 0 ? 1 : 0;
    if (b == 2)
        b = a == 0 ? 1 : 0;
    ASSERT_MSG(a != b, "sheetCodeFront != sheetCodeBack");
    *front = a;
    *back = b;
}

BookTocDef BookTocRange(unsigned pageCount, unsigned side) {
    const unsigned n = pageCount;
    // Caps the bounds at the spread count. With 15 spreads the sides get 1 to 10 and 10 to 15;
    // with 5 they get 1 to 5 and the empty 5 to 5. The contents begin at 1 because spread 0 is the
    // contents themselves.
    auto lim = [n](unsigned v) { return v < n ? v : n; };
    if (side == 0)
        return {lim(1), lim(10), 0};
    return {lim(10), lim(19), 1};
}

// ---- fold shading ----

namespace {

// Indexed by shade and not by frame, so the matching shades of both sheets share a value.
// SheetDrawTurn sends the value before each redraw of a strip.
float s_shadeMirror[2] = {0, 0};

int FoldShadeProc(unsigned which, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        break;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1)) {
            const unsigned art = which == 0 ? 8 : 9;
            if ((r->layerMask & 1) && BookArtIsLoaded(art))
                if (HGrMaterial m = BookArtGetMaterial(art)) {
                    FrameRectF rect = r->frameRect;
                    // Exchanging the x edges flips the art from left to right.
                    if (s_shadeMirror[which] != 0) {
                        const float t = rect.x0;
                        rect.x0 = rect.x1;
                        rect.x1 = t;
                    }
                    const FramePointF size = {1, 1}, pos = {0, 0};
                    FrameSetContentModel(hdr->frameId, &rect, m, &size, &pos, 0, nullptr);
                    HandleClose(m);
                }
        }
        return 1;
    case SHADE_MSG_MIRROR: {
        // The flag travels as an integer, so only whole values such as 0 and 1 survive the trip.
        const float v = (float)param1;
        if (v != s_shadeMirror[which]) {
            FrameInvalidate(hdr->frameId);
            s_shadeMirror[which] = v;
        }
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// A FRAMEPROC has no argument that could tell the shades apart, so each has its own thin
// procedure.
int BookFoldShadeProcA(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FoldShadeProc(0, hdr, param1, param2);
}

int BookFoldShadeProcB(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FoldShadeProc(1, hdr, param1, param2);
}

// ---- sheet ----

namespace {

// What Update sends to a sheet. With back set the sheet shows the open spread in full, and neither
// x nor direction is read.
struct SheetTurn {
    float x;
    unsigned back;
    unsigned direction;
};

// The spread last set, or -1 for a sheet without page frames.
struct Sheet {
    int spread = -1;
};

Sheet* SheetGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Sheet*>(*hdr->param) : nullptr;
}

// An existing holder is returned with its page, so going from one ordinary spread to another keeps
// the frames and only sends them the new number. content counts only when the holder is made; each
// child id therefore has to go with one page class.
unsigned SheetHolder(unsigned sheet, unsigned child, FRAMEPROC content) {
    unsigned holder = FrameGetChild(sheet, child);
    if (holder)
        return holder;
    holder = FrameCreate(sheet, FRAME_STYLE_CLIP, child, BookPageHolderProc, nullptr, nullptr);
    if (holder)
        BookHolderSetContent(holder, 0, content, nullptr);
    return holder;
}

void SheetDestroyChild(unsigned sheet, unsigned child) {
    if (unsigned f = FrameGetChild(sheet, child))
        FrameDestroy(f);
}

void SheetSetPage(unsigned sheet, int spread) {
    // An empty sheet loses all its page holders but keeps the shades, which live as long as the
    // sheet.
    if (spread < 0) {
        for (unsigned c : {SHEET_CHILD_LEFT, SHEET_CHILD_RIGHT, SHEET_CHILD_TOC_LEFT, SHEET_CHILD_TOC_RIGHT})
            SheetDestroyChild(sheet, c);
        return;
    }
    if (spread == 0) {
        SheetDestroyChild(sheet, SHEET_CHILD_LEFT);
        SheetDestroyChild(sheet, SHEET_CHILD_RIGHT);
        const unsigned left = SheetHolder(sheet, SHEET_CHILD_TOC_LEFT, BookContentsPageProc);
        const unsigned right = SheetHolder(sheet, SHEET_CHILD_TOC_RIGHT, BookContentsPageProc);
        FrameRelayout(sheet);
        const BookContext* context = BookContextGet();
        // Without a context the count of 1 makes both contents ranges empty, 1 to 1.
        const unsigned n = context ? context->bookDef.pageCount : 1;
        BookTocDef l = BookTocRange(n, 0), r = BookTocRange(n, 1);
        // l and r are gone when this function returns, so a contents page has to take what it
        // needs while it handles the message.
        if (left)
            FrameSendMessage(left, BOOK_PAGE_MSG_SET, (uintptr_t)&l, 0);
        if (right)
            FrameSendMessage(right, BOOK_PAGE_MSG_SET, (uintptr_t)&r, 0);
        return;
    }
    SheetDestroyChild(sheet, SHEET_CHILD_TOC_LEFT);
    SheetDestroyChild(sheet, SHEET_CHILD_TOC_RIGHT);
    const unsigned left = SheetHolder(sheet, SHEET_CHILD_LEFT, BookLeftPageProc);
    const unsigned right = SheetHolder(sheet, SHEET_CHILD_RIGHT, BookRightPageProc);
    FrameRelayout(sheet);
    if (left)
        FrameSendMessage(left, BOOK_PAGE_MSG_SET, (uintptr_t)spread, 0);
    if (right)
        FrameSendMessage(right, BOOK_PAGE_MSG_SET, (uintptr_t)spread, 0);
}

// Shows a vertical strip of a page. offsetX moves the page inside its holder: a holder 128 wide
// with the offset -128 shows the right half of the 256-unit page.
void SheetPlaceHolder(unsigned holder, float x, float w, float offsetX) {
    const FramePointF at = {x, 0};
    const FrameSizeF size = {w, SPREAD_H};
    FrameSetPlacement(holder, &at, &size);
    const FramePointF offset = {offsetX, 0};
    FrameSetChildOffset(holder, &offset);
}

void SheetDrawTurn(unsigned sheet, const SheetTurn* t) {
    unsigned left = FrameGetChild(sheet, SHEET_CHILD_LEFT);
    if (!left)
        left = FrameGetChild(sheet, SHEET_CHILD_TOC_LEFT);
    unsigned right = FrameGetChild(sheet, SHEET_CHILD_RIGHT);
    if (!right)
        right = FrameGetChild(sheet, SHEET_CHILD_TOC_RIGHT);
    const unsigned shadeA = FrameGetChild(sheet, SHEET_CHILD_SHADE_A);
    const unsigned shadeB = FrameGetChild(sheet, SHEET_CHILD_SHADE_B);
    // A sheet with the spread -1 has no holders, so the front sheet leaves here while nothing is
    // turning.
    if (!left || !right)
        return;
    // The back sheet shows both pages in full. It also hides its shades, because it may have been
    // the turning sheet, with shades visible, one tick before.
    if (t->back) {
        SheetPlaceHolder(left, 0.5f, BOOK_PAGE_W, 0);
        SheetPlaceHolder(right, BOOK_PAGE_W, BOOK_PAGE_W, 0);
        FrameShow(left, 1);
        FrameShow(right, 1);
        if (shadeA)
            FrameShow(shadeA, 0);
        if (shadeB)
            FrameShow(shadeB, 0);
        return;
    }
    if (t->direction == BOOK_TURN_NONE) {
        for (unsigned f : {left, right, shadeA, shadeB})
            if (f)
                FrameShow(f, 0);
        return;
    }
    const float x = t->x;
    float c, f, mirror;
    unsigned stripLeft, stripRight;
    // The turning spread covers the span from x to 512, and the fold f lies in its middle. At x =
    // 256, c is 128: the left page's first 128 units start at 256, the fold is at 384, and the
    // right page's last 128 units follow it. At x = 0 both pages have their full 256.
    if (t->direction == BOOK_TURN_FORWARD) {
        c = (SPREAD_W - x) / 2;
        SheetPlaceHolder(left, roundf(x) + 0.5f, roundf(c), 0);
        f = x + c;
        mirror = 1;
        stripLeft = shadeA;
        stripRight = shadeB;
    } else {
        // Backward, the covered span runs from 0 to x, so at x = 256 the fold is at 128. The
        // shades change sides, and the mirror flag is off.
        c = x / 2;
        SheetPlaceHolder(left, 0.5f, roundf(c), 0);
        f = c;
        mirror = 0;
        stripLeft = shadeB;
        stripRight = shadeA;
    }
    // The offset brings the outer part of the right page into the strip: -(256 - 128) = -128
    // halfway through, and 0 when the turn is complete.
    SheetPlaceHolder(right, roundf(f), roundf(c), -(BOOK_PAGE_W - c));
    // Strips of 8 units or less are hidden, which forward means x from 496 up. A forward turn that
    // is given up ends there, with its pages still built but out of sight.
    const bool shown = c > 8;
    FrameShow(left, shown);
    FrameShow(right, shown);
    // The shades meet at the fold and are as wide as the visible page strips, up to 128 units.
    const float width = c < 128 ? c : 128;
    float opacity = 1;
    // The shades fade out towards both edges. At x = 460 the opacity is (512 - 480) / 64 = 0.5,
    // and from 492 it is 0; on the other side it is full at 84 and 0 at 20. The clamp below
    // catches values outside 0 to 1.
    if (x + 20 > 448)
        opacity = (SPREAD_W - (x + 20)) / 64;
    else if (x - 20 < 64)
        opacity = (x - 20) / 64;
    opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
    const struct {
        unsigned frame;
        float x;
    } strips[2] = {{stripLeft, f - width + 0.5f}, {stripRight, f - 0.5f}};
    for (const auto& s : strips) {
        if (!s.frame)
            continue;
        FrameSendMessage(s.frame, SHADE_MSG_MIRROR, (uintptr_t)mirror, 0);
        const FramePointF at = {s.x, 0};
        const FrameSizeF size = {width, SPREAD_H};
        FrameSetPlacement(s.frame, &at, &size);
        FrameShow(s.frame, shown);
        FrameInvalidate(s.frame);
        FrameSetOpacity(s.frame, opacity);
    }
}

}  // namespace

int BookSheetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param)
            *hdr->param = new Sheet();
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        // The shades are created hidden and one layer up, so that they lie over the page holders,
        // which come and go later. SheetDrawTurn shows them.
        if (unsigned a = FrameCreate(id, FRAME_STYLE_HIDDEN, SHEET_CHILD_SHADE_A, BookFoldShadeProcA, nullptr,
                                     nullptr))
            FrameSetLayer(a, 1);
        if (unsigned b = FrameCreate(id, FRAME_STYLE_HIDDEN, SHEET_CHILD_SHADE_B, BookFoldShadeProcB, nullptr,
                                     nullptr))
            FrameSetLayer(b, 1);
        break;
    case FRAME_MSG_DESTROY:
        if (hdr->param) {
            delete SheetGet(hdr);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {SPREAD_W, SPREAD_H};
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // Page notifications are translated and not passed on, because the numbers clash: 6 is
            // the put-in of a page but SHEET_NOTIFY_ACTION from a sheet. The child id tells
            // ordinary pages from contents pages; other notifications are dropped.
            if (n->childId == SHEET_CHILD_LEFT || n->childId == SHEET_CHILD_RIGHT) {
                if (n->notifyId == BOOK_PAGE_NOTIFY_PUT_IN)
                    FrameNotify(id, SHEET_NOTIFY_PUT_IN, n->param1, 0);
                else if (n->notifyId == BOOK_PAGE_NOTIFY_ACTION)
                    FrameNotify(id, SHEET_NOTIFY_ACTION, 0, 0);
                else if (n->notifyId == BOOK_PAGE_NOTIFY_TAKE_OUT)
                    FrameNotify(id, SHEET_NOTIFY_TAKE_OUT, 0, 0);
            } else if (n->childId == SHEET_CHILD_TOC_LEFT || n->childId == SHEET_CHILD_TOC_RIGHT) {
                if (n->notifyId == BOOK_TOC_NOTIFY_PUT_IN)
                    FrameNotify(id, SHEET_NOTIFY_TOC_PUT_IN, n->param1, 0);
                else if (n->notifyId == BOOK_TOC_NOTIFY_TURN)
                    FrameNotify(id, SHEET_NOTIFY_TOC_TURN, n->param1, 0);
            }
            return 1;
        }
        break;
    case SHEET_MSG_DRAW_TURN:
        if (const SheetTurn* t = reinterpret_cast<const SheetTurn*>(param1))
            SheetDrawTurn(id, t);
        return 1;
    case SHEET_MSG_GET_PAGE:
        if (const Sheet* s = SheetGet(hdr))
            if (int* out = reinterpret_cast<int*>(param2))
                *out = s->spread;
        return 1;
    case SHEET_MSG_SET_PAGE:
        if (Sheet* s = SheetGet(hdr)) {
            // The cast through intptr_t brings back the sign, so the -1 of an empty sheet arrives
            // as -1.
            s->spread = (int)(intptr_t)param1;
            SheetSetPage(id, s->spread);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int BookSheetGetSpread(unsigned sheet) {
    int spread = -1;
    // The class is checked first because the same message number makes a book return a pointer.
    // Anything that is not a sheet gives -1.
    if (sheet && FrameHasClass(sheet, BookSheetProc))
        FrameSendMessage(sheet, SHEET_MSG_GET_PAGE, 0, (uintptr_t)&spread);
    return spread;
}

// ---- the book ----

namespace {

// The role and the spread a sheet was last given; Update compares against it to see what has
// changed.
struct SheetEntry {
    unsigned back;
    int spread;
};

// The object behind a BookPagesProc frame. Mouse input and the turning notifications change only
// m_turn; the next Update turns that into messages for the sheets and records in m_sheets what
// each one shows.
class CBookPages : public CCtlInstanceBase {
public:
    void Start() {
        BookArtLoad(0);
        const unsigned id = m_frameId;
        FrameCreate(id, 0, PAGES_CHILD_SHEET0, BookSheetProc, nullptr, nullptr);
        if (unsigned s1 = FrameCreate(id, 0, PAGES_CHILD_SHEET1, BookSheetProc, nullptr, nullptr))
            FrameSetLayer(s1, -1);
        if (unsigned c = FrameCreate(id, BOOK_BUTTON_STYLE_CLOSE, PAGES_CHILD_CLOSE, BookButtonProc, nullptr, nullptr))
            FrameSetLayer(c, 1);
        if (unsigned t = FrameCreate(id, BOOK_BUTTON_STYLE_TOC, PAGES_CHILD_TOC, BookButtonProc, nullptr, nullptr))
            FrameSetLayer(t, 1);
        // Turns move only by these ticks; without the registration a turn would start and then
        // stand still.
        FrameRegisterMessage(id, FRAME_MSG_TICK);
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(PAGES_CURSOR_FILE, path);
        FrameSetCursorFile(id, path, 7, 14);
    }

    // Sends each sheet the spread it has already, to make its pages take in changed data. For the
    // contents this works out the ranges again from the current spread count.
    void SendSheets() {
        for (unsigned i = 0; i < 2; ++i)
            if (unsigned s = FrameGetChild(m_frameId, i))
                FrameSendMessage(s, SHEET_MSG_SET_PAGE, (uintptr_t)(intptr_t)m_sheets[i].spread, 0);
    }

    void Open(int page) {
        const BookContext* context = BookContextGet();
        m_turn.m_pageCount = context ? context->bookDef.pageCount : 0;
        // -1 keeps the open spread and only refreshes the sheets.
        if (page != -1) {
            ASSERT_MSG(page < (int)m_turn.m_pageCount, "pageIndex < m_pageCount");
            if (page < (int)m_turn.m_pageCount) {
                BookTurnTo(&m_turn, (unsigned)page, true);
                m_turn.flags = 0;
                // A step of zero time assigns and draws the sheets at once instead of at the next
                // tick.
                Update(0);
            }
        }
        SendSheets();
    }

    void Update(float dt) {
        const BookContext* context = BookContextGet();
        // Does nothing without a valid book or before a spread is open, so the ticks may start
        // before the book does.
        if (!context || context->book >= ITEM_BOOKS || m_turn.m_pageFront < 0)
            return;
        BookTurnStep(&m_turn, dt);
        const int pages[2] = {m_sheets[0].spread, m_sheets[1].spread};
        unsigned a, b;
        BookTurnAssignSheets(pages, m_turn.turningPage, m_turn.m_pageFront, &a, &b);
        // In the order of the roles: first the turning spread, then the open one, to match
        // which[]. The turning entry is -1 at rest, which empties that sheet.
        const SheetEntry want[2] = {{0, m_turn.turningPage}, {1, m_turn.m_pageFront}};
        const unsigned which[2] = {a, b};
        for (unsigned k = 0; k < 2; ++k) {
            SheetEntry& e = m_sheets[which[k]];
            // Page frames are touched only when the sheet's spread changes, while the fold is sent
            // every time because x moves between ticks.
            const bool changed = e.spread != want[k].spread;
            e = want[k];
            const unsigned sheet = FrameGetChild(m_frameId, which[k]);
            if (!sheet)
                continue;
            if (changed)
                FrameSendMessage(sheet, SHEET_MSG_SET_PAGE, (uintptr_t)(intptr_t)e.spread, 0);
            // The sheets exchange roles when a turn completes, so their order has to be set again;
            // the turning sheet must lie over the open one.
            FrameSetLayer(sheet, k == 0 ? 0 : -1);
            const SheetTurn t = {m_turn.x, e.back, m_turn.direction};
            FrameSendMessage(sheet, SHEET_MSG_DRAW_TURN, (uintptr_t)&t, 0);
        }
    }

    void OnMouse(unsigned msg, const FrameMouseRecord* m) {
        // Only button 0 turns pages. Moves are let through whatever their button field says, and
        // the held button is asked for separately below.
        if (m->button != 0 && msg != FRAME_MSG_MOUSE_MOVE)
            return;
        if (msg == FRAME_MSG_BUTTON_DOWN)
            BookTurnPress(&m_turn, m->x, m->y, TimeGetMs());
        else if (msg == FRAME_MSG_MOUSE_MOVE) {
            if (FrameIsButtonDown(0))
                BookTurnMove(&m_turn, m->x);
        } else if (m_turn.grabbed != PAGE_ELEMENTS) {
            BookTurnRelease(&m_turn, m->x, m->y, TimeGetMs());
        }
    }

    void OnNotify(const FrameNotifyRecord* n) {
        if (n->childId == PAGES_CHILD_CLOSE) {
            if (n->notifyId == FRAME_NOTIFY_EX)
                FrameNotify(m_frameId, BOOK_NOTIFY_CLOSE, 0, 0);
            return;
        }
        if (n->childId == PAGES_CHILD_TOC) {
            if (n->notifyId == FRAME_NOTIFY_EX && m_turn.m_pageFront >= 0)
                BookTurnToNear(&m_turn, 0);
            return;
        }
        // From here on childId is 0 or 1 and can index m_sheets.
        if (n->childId > PAGES_CHILD_SHEET1)
            return;
        switch (n->notifyId) {
        case SHEET_NOTIFY_ACTION:
            FrameNotify(m_frameId, BOOK_NOTIFY_ACTION, 0, 0);
            break;
        case SHEET_NOTIFY_PUT_IN:
        case SHEET_NOTIFY_TOC_PUT_IN:
            FrameNotify(m_frameId, BOOK_NOTIFY_PUT_IN, n->param1, 0);
            break;
        case SHEET_NOTIFY_TAKE_OUT:
            // The page's notification carries no spread, so it is taken from the sheet that sent
            // it. During a turn that can be another spread than m_pageFront.
            FrameNotify(m_frameId, BOOK_NOTIFY_TAKE_OUT, (uintptr_t)m_sheets[n->childId].spread, 0);
            break;
        case SHEET_NOTIFY_TOC_TURN:
            // Compared at full width before the cast, so a number outside the book is ignored and
            // does not reach the assertion in BookTurnTo.
            if (m_turn.m_pageFront >= 0 && n->param1 < m_turn.m_pageCount)
                BookTurnToNear(&m_turn, (unsigned)n->param1);
            break;
        default:
            break;
        }
    }

    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override {
        (void)param1;
        switch (hdr->msgId) {
        case BOOK_MSG_PRESENT_OPEN:
            Open(0);
            break;
        case BOOK_MSG_PRESENT_CHANGED: {
            const BookContext* context = BookContextGet();
            m_turn.m_pageCount = context ? context->bookDef.pageCount : 0;
            // A book that lost spreads keeps its turn inside the new count.
            if (m_turn.m_pageFront >= (int)m_turn.m_pageCount || m_turn.m_pageTarget >= (int)m_turn.m_pageCount) {
                // With spread 6 open and the count falling from 8 to 5, the book goes back to the
                // contents at once. The target is tested as well, since a turn under way may be
                // heading beyond the new end.
                BookTurnTo(&m_turn, 0, true);
                Update(0);
            }
            SendSheets();
            break;
        }
        case BOOK_MSG_PRESENT_INVENTORY:
            SendSheets();
            break;
        case PAGES_MSG_GET_TURN:
            // Hands out the live state, not a copy; the pointer is good only as long as the book's
            // frame.
            if (const BookTurn** out = reinterpret_cast<const BookTurn**>(param2))
                *out = &m_turn;
            break;
        default:
            break;
        }
    }

    BookTurn m_turn;
    // Both sheets start empty, so the first Update with an open spread finds a change and fills
    // the back sheet.
    SheetEntry m_sheets[2] = {{1, -1}, {0, -1}};
};

// Null until the instance has been stored in the frame's slot, so messages that come before
// creation find no book.
CBookPages* PagesGet(const FrameMsgHdr* hdr) {
    return hdr->param && *hdr->param ? static_cast<CBookPages*>(CtlInstanceGetBase(hdr)) : nullptr;
}

}  // namespace

int BookPagesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // CtlInstance has to run first, since it creates the object; Start then builds the
        // children on a frame that has its instance.
        const int result = CtlInstance<CBookPages>(hdr, param1, param2);
        if (CBookPages* book = PagesGet(hdr))
            book->Start();
        return result;
    }
    CBookPages* book = hdr->frameId ? PagesGet(hdr) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {SPREAD_W, SPREAD_H};
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (book) {
            BookPlace(hdr->frameId, PAGES_CHILD_SHEET0, 0, 0, SPREAD_W, SPREAD_H);
            BookPlace(hdr->frameId, PAGES_CHILD_SHEET1, 0, 0, SPREAD_W, SPREAD_H);
            // The buttons hang over the sides of the spread. Close covers 506 to 570 and contents
            // -58 to 6, so each overlaps the pages by 6 units.
            BookPlace(hdr->frameId, PAGES_CHILD_CLOSE, 506, 380, 64, 36);
            BookPlace(hdr->frameId, PAGES_CHILD_TOC, -58, 380, 64, 36);
            return 1;
        }
        break;
    case FRAME_MSG_TICK:
        if (book) {
            const FrameTimeStepRecord* r = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            book->Update(r ? r->step : 0);
        }
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
    case FRAME_MSG_MOUSE_MOVE:
    case FRAME_MSG_BUTTON_UP:
        // Mouse messages go on to the common dispatch after the book has used them, whereas
        // notifications end here with 1.
        if (book && param1)
            book->OnMouse(hdr->msgId, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (book && param1) {
            book->OnNotify(reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 1;
        }
        break;
    default:
        break;
    }
    return CtlInstanceDispatch(hdr, param1, param2);
}

// Returns null for a frame of another class; the check is needed because a sheet answers the same
// message number with an int.
const BookTurn* BookPagesGetTurn(unsigned frameId) {
    const BookTurn* turn = nullptr;
    if (frameId && FrameHasClass(frameId, BookPagesProc))
        FrameSendMessage(frameId, PAGES_MSG_GET_TURN, 0, (uintptr_t)&turn);
    return turn;
}
