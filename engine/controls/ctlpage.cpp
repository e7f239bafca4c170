// Page control.
//
// Children of the control are pages (child id = page code, 0 or more) and
// their tab buttons (child id = ~page code).  The current page is shown
// and its tab checked and raised; the others are hidden.  Tabs and pages
// take the looks the control's metrics (message 78, answered by a skin)
// name: the tab class is pushed on every tab button and the page class on
// every page, and each remembers the index of its pushed class in its user
// data so that a change of look (a second page arriving under
// CTL_PAGE_STYLE_HIDE_SINGLE_TAB) can replace it.
//
// PageLayout: without CTL_PAGE_STYLE_WRAP the tabs share one row and are
// capped at a common width c found so that the capped widths plus gaps fit
// the row; with it they keep their widths and wrap into further rows
// downwards.  The page takes what is left below the rows.
#include "engine/controls/ctlpage.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"

namespace {

// Larger than any real tab width, so the first pass of the squeeze measures tabs uncapped, and a
// wrapping control, which never lowers the cap, keeps their full widths.
const float PAGE_UNLIMITED = 3.0e38f;

// One per control: allocated on the create message, kept in the frame's param slot and deleted on
// destroy.
struct PageState {
    unsigned frameId;
    int code = -1;          // current page, -1 none
    // Kept between layouts because the size query has to reserve height for the rows before the
    // next layout counts them. Never below 1, so rows - 1 cannot wrap around.
    unsigned rows = 1;      // tab rows of the last layout
};

// Null before the create message has stored the state and again after destroy has cleared it; the
// procedure then falls back to the default handling.
PageState* PageStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<PageState*>(*hdr->param) : nullptr;
}

// Counts hidden tabs too. A single tab that is hidden must still count, or adding a second page
// would look like adding the first.
unsigned TabCount(unsigned frameId) {
    unsigned n = 0;
    for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c))
        if (IsBtnCode((int)FrameGetChildId(c)))
            ++n;
    return n;
}

// True for no tabs as well as for one, so an empty control reserves no row either.
bool SingleTab(unsigned frameId, unsigned styles) {
    return (styles & CTL_PAGE_STYLE_HIDE_SINGLE_TAB) && TabCount(frameId) <= 1;
}

// Asks the control's own class chain. The structure is filled with defaults first, so whatever no
// class overwrites stays usable: no pushed classes, a gap of 1 and rows 20 high.
CtlPageMetrics GetMetrics(unsigned frameId, bool single) {
    CtlPageMetrics m = {nullptr, nullptr, 0.0f, 1.0f, 0.0f, 20.0f, 0.0f};
    FrameSendMessage(frameId, CTL_PAGE_MSG_METRICS, single ? 1 : 0, reinterpret_cast<uintptr_t>(&m));
    return m;
}

// Returns 0 for a negative code. Without the test, code -3 would find the tab of page 2, since
// tabs and pages share one set of child ids.
unsigned PageFrame(unsigned frameId, int code) {
    return code < 0 ? 0 : FrameGetChild(frameId, (unsigned)code);
}

// Page 2 has its tab under ~2, which reads as -3. The test matters for -1, the "none" code: ~(-1)
// is 0 and would return page 0 instead of a tab.
unsigned TabFrame(unsigned frameId, int code) {
    return code < 0 ? 0 : FrameGetChild(frameId, ~(unsigned)code);
}

void Dirty(unsigned frameId) {
    FrameInvalidate(frameId);
    FrameInvalidateRect(frameId);
}

// Moves the selection from s->code to code. The enabled state of the tab is not looked at, so a
// message can select a page whose tab is disabled. Choosing the current page again does nothing
// and notifies nobody.
void PageSelect(PageState* s, unsigned styles, int code, bool fromTab) {
    if (code == s->code)
        return;
    unsigned frameId = s->frameId;
    // s->code still holds the old page here and must until its page and tab have been reset. On
    // the first selection it is -1, both lookups give 0 and nothing is hidden.
    if (unsigned old = PageFrame(frameId, s->code))
        FrameShow(old, 0);
    if (unsigned tab = TabFrame(frameId, s->code)) {
        CtlSetValue71(tab, 0);
        FrameSetLayer(tab, -1);
    }
    if (unsigned page = PageFrame(frameId, code))
        FrameShow(page, 1);
    if (unsigned tab = TabFrame(frameId, code)) {
        CtlSetValue71(tab, 1);
        FrameSetLayer(tab, 1);
    }
    Dirty(frameId);
    // Only under these styles does the control's wanted size depend on which page is current;
    // otherwise it is the largest of all pages and a switch leaves it alone.
    if (styles & (CTL_PAGE_STYLE_CURRENT_HEIGHT | CTL_PAGE_STYLE_CURRENT_WIDTH))
        FrameRelayout(frameId);
    s->code = code;
    // Only a click on a tab is reported; selection by message or by the first added page is
    // silent. The notice comes after s->code is set, so a listener that asks for the current code
    // gets the new one, and the state is not touched afterwards.
    if (fromTab)
        FrameNotify(frameId, CTL_PAGE_NOTIFY_SELECTED, (uintptr_t)(intptr_t)code, 0);
}

// Marks "no class pushed". A separate value is needed because 0 may be an index like any other.
enum : unsigned { NO_LOOK = 0xFFFFFFFFu };

// Pushes (or replaces) the look's class on a tab or page; the user data
// keeps the index of the pushed class, NO_LOOK when none was pushed.
void ApplyLook(unsigned frameId, FRAMEPROC proc, bool replace) {
    // A new frame's user data has not been written by this code yet, so it is read only when
    // replacing. A frame that got no class earlier holds NO_LOOK, and a class named later is
    // pushed instead of replaced.
    unsigned index = replace ? FrameGetUserData(frameId) : NO_LOOK;
    if (index != NO_LOOK && proc) {
        FrameReplaceClass(frameId, index, proc, 0);
        return;
    }
    FrameSetUserData(frameId, proc ? FramePushClass(frameId, proc, 0) : NO_LOOK);
}

// Creates the page and its tab as a pair and returns the page frame, or 0 for a negative code, a
// code in use or a failed creation.
unsigned AddPage(PageState* s, unsigned styles, const CtlPageItem* item) {
    if (IsBtnCode(item->code)) {
        AssertFail("!IsBtnCode(item.code)", __FILE__, __LINE__);
        return 0;
    }
    unsigned frameId = s->frameId;
    if (FrameGetChild(frameId, (unsigned)item->code)) {
        LogMsg(1, "CtlPage: page code %d already used", item->code);
        return 0;
    }
    // Created hidden: only PageSelect shows a page, so one added beside a current page stays out
    // of sight until chosen.
    unsigned page = FrameCreate(frameId, item->styles | FRAME_STYLE_LAYOUT_PARENT | FRAME_STYLE_HIDDEN,
                                (unsigned)item->code, item->proc, item->createParam, nullptr);
    if (!page)
        return 0;
    const wchar_t* text = item->tabText;
    unsigned tab = FrameCreate(frameId, FRAME_STYLE_QUEUE_PARENT | CTL_BTN_STYLE_CLICK_ON_PRESS,
                               ~(unsigned)item->code, CtlBtnProc, (void*)text, nullptr);
    if (!tab) {
        // A page without a tab could not be reached by clicking, so the pair is undone as a whole.
        FrameDestroy(page);
        return 0;
    }
    FrameSetLayer(tab, -1);
    bool hideSingle = (styles & CTL_PAGE_STYLE_HIDE_SINGLE_TAB) != 0;
    // Counted after the new tab exists, so the first page gives 1 and takes the single-tab look,
    // while the second gives 2 and takes the look for several.
    unsigned tabs = TabCount(frameId);
    CtlPageMetrics m = GetMetrics(frameId, hideSingle && tabs <= 1);
    ApplyLook(tab, m.tabProc, false);
    ApplyLook(page, m.pageProc, false);
    // The first page becomes current at once. Its tab is hidden after the selection when a lone
    // tab should not show.
    if (s->code < 0) {
        PageSelect(s, styles, item->code, false);
        if (hideSingle)
            FrameShow(tab, 0);
    } else if (hideSingle) {
        // The row appears: every earlier tab and page takes the look of a
        // control with several tabs.
        for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c)) {
            // The new pair already got its classes above; replacing them here would be needless.
            if (c == tab || c == page)
                continue;
            bool isTab = IsBtnCode((int)FrameGetChildId(c));
            ApplyLook(c, isTab ? m.tabProc : m.pageProc, true);
            if (isTab)
                FrameShow(c, 1);
        }
    }
    Dirty(frameId);
    FrameRelayout(frameId);
    return page;
}

// Places the tabs, then gives the pages the rest. The origin is at the bottom left: with a height
// of 200 and rows of 20, the first row lies at y 180, a second at 160, and the pages fill from 0
// up to the lowest row less the page gap.
void PageLayout(PageState* s, unsigned styles, float width, float height) {
    unsigned frameId = s->frameId;
    bool single = SingleTab(frameId, styles);
    CtlPageMetrics m = GetMetrics(frameId, single);
    bool wrap = (styles & CTL_PAGE_STYLE_WRAP) != 0;
    float pageHeight = height;
    if (!single) {
        // Wanted widths of the shown tabs.
        float cap = PAGE_UNLIMITED;
        if (!wrap) {
            float avail = width - m.rowStart;
            if (avail < 0.0f)
                avail = 0.0f;
            // Lowers the cap one distinct width at a time, widest first. Tabs of 50, 100 and 150
            // with a gap of 1 and 240 available: the total of 303 is too wide, and the cap goes to
            // 150, then 100. The total is now 253, the next width below is 50, and the share 240 /
            // 3 = 80 exceeds it, so the cap becomes 80 and the tabs end up 50, 80 and 80.
            for (;;) {
                float total = 0.0f, below = 0.0f;
                unsigned count = 0;
                for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
                     c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c)) {
                    if (!IsBtnCode((int)FrameGetChildId(c)) || !FrameIsShown(c))
                        continue;
                    float w = FrameGetSize(c).w;
                    float capped = w < cap ? w : cap;
                    // Every tab carries a gap, the last one included; the wrap test below counts
                    // the same way.
                    total += capped + m.tabGap;
                    if (capped < cap && capped > below)
                        below = capped;
                    ++count;
                }
                if (!count || total <= avail)
                    break;
                // No capped width lies below c (every tab already at the
                // cap): the share a / count is the cap.
                if (avail / (float)count > below) {
                    cap = avail / (float)count;
                    break;
                }
                cap = below;
            }
        }
        float x = m.rowStart, y = height - m.rowHeight;
        unsigned rows = 1;
        for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c)) {
            if (!IsBtnCode((int)FrameGetChildId(c)))
                continue;
            float w = FrameGetSize(c).w;
            if (w > cap)
                w = cap;
            // Applied after the cap, so the minimum wins where the two conflict.
            if (w < m.minTabWidth)
                w = m.minTabWidth;
            // With width 100, gap 1 and tabs of 40, the third would end at 82 + 41 = 123 and
            // starts a new row. The test on x keeps a tab wider than the control in the row it
            // starts, instead of leaving an empty row above it.
            if (wrap && x + w + m.tabGap > width && x > m.rowStart) {
                x = m.rowStart;
                y -= m.rowHeight;
                ++rows;
            }
            FramePointF pos = {x, y};
            FrameSizeF size = {w, m.rowHeight};
            FrameSetPlacement(c, &pos, &size);
            x += w + m.tabGap;
        }
        pageHeight = y - m.pageGap;
        if (pageHeight < 0.0f)
            pageHeight = 0.0f;
        // The size query relies on the row count, so a change asks for another layout. The count
        // is stored first; a repeat that finds the same number of rows asks no more.
        if (wrap && rows != s->rows) {
            s->rows = rows;
            FrameRelayout(frameId);
        }
    }
    for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c)) {
        if (IsBtnCode((int)FrameGetChildId(c)))
            continue;
        // All pages get the same rectangle, hidden ones too, so a page is already in place when
        // PageSelect shows it.
        FramePointF pos = {0.0f, 0.0f};
        FrameSizeF size = {width, pageHeight};
        FrameSetPlacement(c, &pos, &size);
    }
}

// Wants the largest width and height over all pages, hidden ones included, so switching pages does
// not resize the control. The current-page styles then override one or both dimensions.
void PageSizeQuery(PageState* s, unsigned styles, const FrameSizeQuery* q) {
    unsigned frameId = s->frameId;
    bool single = SingleTab(frameId, styles);
    CtlPageMetrics m = GetMetrics(frameId, single);
    FrameSizeF limits = {q->availWidth, q->availHeight};
    FrameSizeF result = {0.0f, 0.0f};
    for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c)) {
        if (IsBtnCode((int)FrameGetChildId(c)))
            continue;
        FrameSizeF size = FrameCalcDims(c, &limits);
        if (size.w > result.w)
            result.w = size.w;
        if (size.h > result.h)
            result.h = size.h;
    }
    if (unsigned current = PageFrame(frameId, s->code)) {
        FrameSizeF size = FrameCalcDims(current, &limits);
        if (styles & CTL_PAGE_STYLE_CURRENT_HEIGHT)
            result.h = size.h;
        if (styles & CTL_PAGE_STYLE_CURRENT_WIDTH)
            result.w = size.w;
    }
    if (!single) {
        // Uses the rows of the last layout: a page 100 high under three wrapped rows of 20 asks
        // for 100 + 20 + 40 = 160.
        result.h += m.rowHeight;
        if (styles & CTL_PAGE_STYLE_WRAP)
            result.h += m.rowHeight * (float)(s->rows - 1);
    }
    *q->result = result;
}

// T is deduced from the value and fixes the type written through param2, so the value passed must
// have exactly the type the message promises its caller.
template <class T>
void PageOut(uintptr_t param2, const char* what, T value) {
    if (!param2) {
        AssertFail(what, __FILE__, __LINE__);
        return;
    }
    *reinterpret_cast<T*>(param2) = value;
}

// The enabled state lives on the tab button alone; the page frame is not touched. A code without a
// tab is ignored.
void EnableTab(PageState* s, int code, bool enable) {
    if (IsBtnCode(code)) {
        AssertFail("!IsBtnCode(pageCode)", __FILE__, __LINE__);
        return;
    }
    if (unsigned tab = TabFrame(s->frameId, code))
        FrameEnable(tab, enable ? 1 : 0);
}

}  // namespace

int CtlPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the state is looked up, since it needs none.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        PageState* s = new PageState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    PageState* s = PageStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned styles = hdr->styles;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // The slot is cleared so that later messages find no state; the destroy message itself
        // still goes on to the default procedure.
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            PageLayout(s, styles, r->clientWidth, r->clientHeight);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The default runs first, so the size worked out here is the one that stands.
        FrameDefProc(hdr, param1, param2);
        if (param1 && reinterpret_cast<const FrameSizeQuery*>(param1)->result)
            PageSizeQuery(s, styles, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Only direct children count: the id of a deeper frame means nothing here and would be
        // mistaken for a page or tab code.
        if (!n || FrameGetParentId(n->frameId) != hdr->frameId)
            break;
        int code = (int)n->childId;
        if (IsBtnCode(code)) {
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                PageSelect(s, styles, (int)~n->childId, true);
        } else if (n->notifyId >= FRAME_NOTIFY_EX) {
            // The record lives on the stack, so a receiver may use the pointer only during the
            // notification.
            CtlPageNotify relay = {code, n->notifyId, n->param1};
            FrameNotify(hdr->frameId, CTL_PAGE_NOTIFY_PAGE, reinterpret_cast<uintptr_t>(&relay), 0);
        }
        break;
    }
    case CTL_PAGE_MSG_ADD: {
        unsigned page = param1 ? AddPage(s, styles, reinterpret_cast<const CtlPageItem*>(param1)) : 0;
        // The output is optional here, unlike in the query messages, and receives 0 when the page
        // could not be added.
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = page;
        return 0;
    }
    case CTL_PAGE_MSG_DISABLE:
        EnableTab(s, (int)(intptr_t)param1, false);
        return 0;
    case CTL_PAGE_MSG_ENABLE:
        EnableTab(s, (int)(intptr_t)param1, true);
        return 0;
    case CTL_PAGE_MSG_CURRENT:
        PageOut(param2, "code", s->code);
        return 0;
    case CTL_PAGE_MSG_FRAME: {
        int code = (int)(intptr_t)param1;
        if (IsBtnCode(code)) {
            AssertFail("!IsBtnCode(pageCode)", __FILE__, __LINE__);
            return 0;
        }
        // An unused code of 0 or more yields frame 0 without an assertion; a negative one leaves
        // the output unwritten.
        PageOut(param2, "itemFrame", PageFrame(hdr->frameId, code));
        return 0;
    }
    case CTL_PAGE_MSG_PAGE_CODE: {
        int code = (int)(intptr_t)param1;
        if (!IsBtnCode(code)) {
            AssertFail("IsBtnCode(btnCode)", __FILE__, __LINE__);
            return 0;
        }
        // Complement is its own inverse: tab code -3 gives page 2.
        PageOut(param2, "pageCode", ~code);
        return 0;
    }
    case CTL_PAGE_MSG_ENABLED: {
        int code = (int)(intptr_t)param1;
        unsigned tab = TabFrame(hdr->frameId, code);
        // Catches negative codes as well as unknown ones, since TabFrame returns 0 for both.
        if (!tab) {
            AssertFail("btnFrame", __FILE__, __LINE__);
            return 0;
        }
        // The cast makes PageOut write an unsigned, as the message's callers expect.
        PageOut(param2, "isEnabled", (unsigned)(FrameIsEnabled(tab) ? 1 : 0));
        return 0;
    }
    case CTL_PAGE_MSG_SELECT: {
        int code = (int)(intptr_t)param1;
        if (IsBtnCode(code)) {
            AssertFail("!IsBtnCode(code)", __FILE__, __LINE__);
            return 0;
        }
        PageSelect(s, styles, code, false);
        return 0;
    }
    case CTL_PAGE_MSG_METRICS:
        // The defaults stand as the caller filled them; a skin answers
        // before this.
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned CtlPageAdd(unsigned frameId, const CtlPageItem* item) {
    if (!item) {
        AssertFail("item", __FILE__, __LINE__);
        return 0;
    }
    // Stays 0 if nothing answers the message, so the caller sees a failure, not a stray value.
    unsigned page = 0;
    FrameSendMessage(frameId, CTL_PAGE_MSG_ADD, reinterpret_cast<uintptr_t>(item), reinterpret_cast<uintptr_t>(&page));
    return page;
}

void CtlPageEnable(unsigned frameId, int pageCode) {
    FrameSendMessage(frameId, CTL_PAGE_MSG_ENABLE, (uintptr_t)(intptr_t)pageCode, 0);
}
