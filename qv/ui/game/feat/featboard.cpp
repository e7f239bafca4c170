// The feat board window and its category lists.
//
// The window holds the board's heading and a page control with one page
// per category (a scrolling view of a FeatListProc).  0x10000042 names the
// board (and the agent whose name becomes the title); the refresh asks the
// mission client for the board's selected category and restarts the 30 s
// timer; the client's answer 0x10000084 {board, category} rebuilds that
// category's list from its records.  Reports of another board are
// ignored.  A list adds one FeatEntryProc per record, keyed by rank.
#include "qv/ui/game/feat/featboard.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constfx.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

// FEAT_TEXT_NONE is what the two category text functions answer for a category out of range.
enum : unsigned {
    FEAT_TEXT_NONE = 100298,
    FEAT_HEADING_STYLE = 768,
    FEAT_PAGES_STYLE = 768,
    FEAT_PAGE_STYLE = 0x20000,
    FEAT_LIST_HEADING_STYLE = 0x24300,
    FEAT_LIST_STYLE = 0x4300,
    FEAT_LIST_ITEM_STYLE = 0,
};

// Counted from the latest refresh, whatever caused it, because BoardRefresh restarts the timer.
const float FEAT_REFRESH_SECONDS = 30.0f;

// One row per category: first the label of its page, then the heading above its list.
const unsigned s_featCategoryTexts[FEAT_CATEGORIES][2] = {{31715, 32232}, {31843, 32233}, {58890, 58891}};

// The window's state, owned through *hdr->param. A board equal to FEAT_BOARDS means that none has
// been named yet.
struct FeatBoard {
    unsigned frameId;
    unsigned board;
};

FeatBoard* BoardGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<FeatBoard*>(*hdr->param) : nullptr;
}

// The page codes are the category numbers, because BoardCreate adds each page under its category.
// The page control writes the current code through the pointer; without a page control, or with a
// negative code, category 0 is used.
unsigned BoardSelectedCategory(unsigned frameId) {
    int code = 0;
    if (unsigned pages = FrameGetChild(frameId, FEAT_BOARD_CHILD_PAGES))
        FrameSendMessage(pages, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
    return code < 0 ? 0 : (unsigned)code;
}

// The one path by which records are requested: on opening, on a page change and on the timer.
// Killing the timer first keeps the interval whole: a page change 12 s after a refresh puts the
// next timed one at 42 s, not 30 s.
void BoardRefresh(FeatBoard* b) {
    FrameKillTimer(b->frameId, FEAT_BOARD_TIMER);
    // A page can be selected before any board was named; then nothing is requested, but the timer
    // still starts.
    if (b->board < FEAT_BOARDS)
        MissionCliRequestFeatList(b->board, BoardSelectedCategory(b->frameId));
    FrameSetTimer(b->frameId, FEAT_BOARD_TIMER, FEAT_REFRESH_SECONDS);
}

void BoardCreate(const FrameMsgHdr* hdr) {
    // Starts with the first invalid board number, which blocks requests until BoardOpen sets a
    // real one.
    FeatBoard* b = new (std::nothrow) FeatBoard{hdr->frameId, FEAT_BOARDS};
    if (!b)
        return;
    *hdr->param = b;
    const unsigned id = hdr->frameId;
    FrameCreate(id, FEAT_HEADING_STYLE, FEAT_BOARD_CHILD_HEADING, CtlTextMlProc, nullptr, L"Heading");
    if (unsigned pages = FrameCreate(id, FEAT_PAGES_STYLE, FEAT_BOARD_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages")) {
        for (unsigned category = 0; category < FEAT_CATEGORIES; ++category) {
            // The category travels as the pointer value itself, not as an address; FeatListProc
            // turns it back into a number when it is created.
            CtlViewCreate content = {0, FeatListProc, (void*)(uintptr_t)category};
            CtlPageItem item = {TextEncodeId(FeatCategoryLabel(category)), FEAT_PAGE_STYLE, (int)category,
                                UiCtlViewProc, &content};
            CtlPageAdd(pages, &item);
        }
    }
    FrameRegisterMessage(id, FEAT_MSG_OPEN);
    FrameRegisterMessage(id, FEAT_MSG_LIST_DONE);
}

// The record holds the agent in word 0 and the board in word 1.
void BoardOpen(FeatBoard* b, const uint32_t* record) {
    if (!record)
        return;
    const unsigned board = record[1];
    // Checked before anything is stored, so a bad number leaves the board shown so far untouched.
    if (board >= FEAT_BOARDS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmFeatBoard: board %u is not a board", board);
        return;
    }
    // Must be set before BoardRefresh, which requests this board; BoardListDone also compares
    // answers against it.
    b->board = board;
    const uint32_t agent = record[0];
    // Without an agent, or when it is inactive or has no name, the title stays as it was.
    if (agent && AgentIsActive(agent))
        if (const wchar_t* name = CharCliGetAgentName(agent))
            FrameSetTitle(b->frameId, name);
    if (unsigned heading = FrameGetChild(b->frameId, FEAT_BOARD_CHILD_HEADING))
        CtlTextMlSetCodedText(heading, TextEncodeId(ConstFeatGet(board)->nameTextId));
    BoardRefresh(b);
}

// In the answer, a is the board and b the category.
void BoardListDone(FeatBoard* b, const MsnFeatListDone* done) {
    // Drops an answer that was requested for one board and arrives after another was opened.
    if (!done || done->a != b->board)
        return;
    const unsigned pages = FrameGetChild(b->frameId, FEAT_BOARD_CHILD_PAGES);
    // Looks up the list by the answer's category, not by the selected page, so an answer that
    // arrives after a page change still fills the list it belongs to.
    const unsigned list = pages ? CtlGetKeyValue74(pages, done->b) : 0;
    if (!list) {
        AssertFail("cycleListFrame", __FILE__, __LINE__);
        return;
    }
    // The answer is followed by the complete set of records, so the list is emptied first;
    // otherwise each refresh would add the same entries again.
    FrameSendMessage(list, FEAT_LIST_MSG_CLEAR, 0, 0);
    // The first null record ends the list; no count is needed.
    for (unsigned i = 0; const MsnFeatEntry* entry = MissionCliGetFeatRecord(done->a, done->b, i); ++i)
        FrameSendMessage(list, FEAT_LIST_MSG_ADD, (uintptr_t)entry, 0);
}

// A missing child measures 0 by 0, so the layout sums below work without special cases.
FrameSizeF BoardMeasure(unsigned parent, unsigned child, float width) {
    const unsigned frame = FrameGetChild(parent, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

void BoardPlace(unsigned parent, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(parent, child)) {
        const FramePointF at = {x, y};
        // Negative sizes become 0. With a client height of 40, a heading of 30 and a font height
        // of 14, the pages would otherwise get -4.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

// ---- a category's list ----

void BoardListCreate(const FrameMsgHdr* hdr, unsigned category) {
    const unsigned id = hdr->frameId;
    if (unsigned heading = FrameCreate(id, FEAT_LIST_HEADING_STYLE, FEAT_LIST_CHILD_HEADING, CtlTextProc,
                                       const_cast<wchar_t*>(TextEncodeId(FeatCategoryHeading(category))),
                                       L"Heading"))
        FrameSetTextStyle(heading, 8);
    // Starts empty; entries come later through FEAT_LIST_MSG_ADD.
    FrameCreate(id, FEAT_LIST_STYLE, FEAT_LIST_CHILD_LIST, CtlFrameListProc, nullptr, L"List");
}

}  // namespace

// Checks the range itself, so callers may pass any category number.
unsigned FeatCategoryLabel(unsigned category) {
    return category < FEAT_CATEGORIES ? s_featCategoryTexts[category][0] : (unsigned)FEAT_TEXT_NONE;
}

unsigned FeatCategoryHeading(unsigned category) {
    return category < FEAT_CATEGORIES ? s_featCategoryTexts[category][1] : (unsigned)FEAT_TEXT_NONE;
}

int GmFeatBoardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    FeatBoard* b = BoardGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // Refuses a second creation, since storing a new state over the old one would lose the
        // only pointer to it.
        if (b) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        BoardCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FEAT_MSG_OPEN:
        // This message carries its record in param1, while FEAT_MSG_LIST_DONE carries its own in
        // param2.
        if (b)
            BoardOpen(b, reinterpret_cast<const uint32_t*>(param1));
        return 1;
    case FEAT_MSG_LIST_DONE:
        if (b)
            BoardListDone(b, reinterpret_cast<const MsnFeatListDone*>(param2));     // {0, record}
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Requests the newly selected category at once instead of leaving the page to wait for the
        // timer.
        if (b && n && n->childId == FEAT_BOARD_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            BoardRefresh(b);
            return 1;
        }
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
        // Only the board's own timer refreshes, though every timer message is answered as handled.
        if (b && t && t->code == FEAT_BOARD_TIMER)
            BoardRefresh(b);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const unsigned id = hdr->frameId;
            const FrameSizeF heading = BoardMeasure(id, FEAT_BOARD_CHILD_HEADING, r->clientWidth);
            // y runs upwards, so the heading is placed at the top edge and the pages at 0. With a
            // client height of 400, a heading of 30 and a font height of 14, the heading starts at
            // 370 and the pages fill 0 to 356, leaving a gap of one text line.
            BoardPlace(id, FEAT_BOARD_CHILD_HEADING, 0, r->clientHeight - heading.h, r->clientWidth, heading.h);
            const float rest = r->clientHeight - heading.h - FrameGetFontHeight(id);
            BoardPlace(id, FEAT_BOARD_CHILD_PAGES, 0, 0, r->clientWidth, rest);
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        const FrameSizeF heading = BoardMeasure(hdr->frameId, FEAT_BOARD_CHILD_HEADING, q->availWidth);
        const FrameSizeF pages = BoardMeasure(hdr->frameId, FEAT_BOARD_CHILD_PAGES, q->availWidth);
        q->result->w = heading.w > pages.w ? heading.w : pages.w;
        // Adds the same one-line gap that the placement leaves between heading and pages.
        q->result->h = heading.h + FrameGetFontHeight(hdr->frameId) + pages.h;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Keeps no state of its own: the category is needed only for the heading at creation, and the
// entries live in the child list.
int FeatListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points at the slot holding the category number, so one read gives the number;
        // without a slot it is category 0.
        BoardListCreate(hdr, param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0);
        break;
    case FEAT_LIST_MSG_ADD: {
        const MsnFeatEntry* entry = reinterpret_cast<const MsnFeatEntry*>(param1);
        const unsigned list = FrameGetChild(id, FEAT_LIST_CHILD_LIST);
        if (!entry || !list)
            return 0;
        // The record's index serves as the item's key, and the record itself is the create
        // parameter of the entry.
        CtlFrameListAddItem(list, FEAT_LIST_ITEM_STYLE, entry->index, FeatEntryProc, const_cast<MsnFeatEntry*>(entry));
        FrameSetMouseFlags(list, 0, ~0u);
        return 1;
    }
    case FEAT_LIST_MSG_CLEAR:
        if (unsigned list = FrameGetChild(id, FEAT_LIST_CHILD_LIST))
            FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const FrameSizeF heading = BoardMeasure(id, FEAT_LIST_CHILD_HEADING, r->clientWidth);
            BoardPlace(id, FEAT_LIST_CHILD_HEADING, 0, r->clientHeight - heading.h, r->clientWidth, heading.h);
            const FrameSizeF list = BoardMeasure(id, FEAT_LIST_CHILD_LIST, r->clientWidth);
            // The list is never wider than the client area, and a narrower one is centred: 200 in
            // a width of 300 starts at x 50. Its upper edge touches the heading.
            const float w = list.w < r->clientWidth ? list.w : r->clientWidth;
            BoardPlace(id, FEAT_LIST_CHILD_LIST, (r->clientWidth - w) / 2, r->clientHeight - heading.h - list.h, w,
                  list.h);
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        const FrameSizeF heading = BoardMeasure(id, FEAT_LIST_CHILD_HEADING, q->availWidth);
        const FrameSizeF list = BoardMeasure(id, FEAT_LIST_CHILD_LIST, q->availWidth);
        // The wider of the two sets the width, while the heights add up because the list stands
        // directly under the heading.
        q->result->w = heading.w > list.w ? heading.w : list.w;
        q->result->h = heading.h + list.h;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
