// Input-method candidate window.
//
// The window keeps no candidates of its own: each record of message 70
// shows or hides the ten slots, fills the shown ones with the page's
// strings and sets the page buttons, the scroll bar and the counter.  The
// input method keeps the page; the window only asks it to move (Page
// Down/Up for the buttons, command 4 for the scroll bar) and to select
// (command 3, then 2 to close).  The record comes from the system's input
// method, so a page longer than the ten slots is cut to the slots and
// logged once, never asserted.
#include "engine/controls/ctlime.h"

#include <stdio.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"

namespace {

// Ids 2 to 11 give 12 - 2 = 10 slots. Update cuts a longer page to this number, and the slot loops
// rely on the ids being consecutive.
const unsigned SLOTS = CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST;
const uint32_t BACKGROUND = 0x80000000u;

// Created in FRAME_MSG_CREATED and deleted in FRAME_MSG_DESTROY. Update writes it from each
// record; the size, layout and notification handlers read it back, as the record itself is not
// kept.
struct CandState {
    unsigned frameId;
    // Index in the whole list of the candidate in the first slot. Update and ScrollTo set it, and
    // OnNotify adds a slot's offset to it to find the clicked candidate.
    unsigned pageStart = 0;
    int highlighted = -1;       // child id of the highlighted slot, -1 none
    bool vertical = false;
};

void DeviceCommand(unsigned op, unsigned a, unsigned b) {
    GrDeviceImeCommand(nullptr, op, a, b);
}

const CtlImeOutputs DEFAULT_OUTPUTS = {DeviceCommand, OsInputKeyPageDown, OsInputKeyPageUp};
// One set of outputs shared by all candidate windows, not held per window.
CtlImeOutputs s_outputs = DEFAULT_OUTPUTS;
bool s_loggedLongPage = false;

// Gives null before FRAME_MSG_CREATED has stored the state and after FRAME_MSG_DESTROY has cleared
// it, so callers must check.
CandState* ImeCandState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CandState*>(*hdr->param) : nullptr;
}

// The default slot: a selectable text whose number is centred in its
// column.
int SlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Naming the selectable text as base class is what makes FrameDefProc below carry on with its
    // behaviour.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextSelectableProc);
        return 0;
    }
    if (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_NUMBER && param1) {
        // The flag is added to a local copy because the sender's record is const. The copy only
        // has to live until FrameDefProc returns.
        FrameTextRecord record = *reinterpret_cast<const FrameTextRecord*>(param1);
        record.value1 |= (int)FRAME_TEXT_CENTER;
        return FrameDefProc(hdr, reinterpret_cast<uintptr_t>(&record), param2);
    }
    return FrameDefProc(hdr, param1, param2);
}

// Sends message 71 to the window itself, so a derived class can overwrite the defaults before they
// are used. It is asked again for every creation, update, layout and measurement, so a derived
// class has to answer the same way each time or the sizes and positions will not agree.
CtlImeCandLayout GetLayout(unsigned frameId) {
    CtlImeCandLayout layout = {CtlBtnProc, CtlBtnProc, SlotProc, CtlScrollProc, CtlTextProc,
                               2.0f,       0.0f,       6.0f,     16.0f,         60.0f,       24.0f};
    FrameSendMessage(frameId, CTL_IMECAND_MSG_LAYOUT, 0, reinterpret_cast<uintptr_t>(&layout));
    return layout;
}

// Every child is created once and hidden. Later updates only show, hide and fill them, so paging
// never creates or destroys frames.
void CreateChildren(unsigned frameId) {
    CtlImeCandLayout layout = GetLayout(frameId);
    const unsigned hidden = FRAME_STYLE_HIDDEN;
    unsigned next = FrameCreate(frameId, 0x20000 | hidden, CTL_IMECAND_CHILD_NEXT, layout.nextProc, nullptr, nullptr);
    // The text goes only to the default button class. A class put in through message 71 has to
    // bring its own face.
    if (next && layout.nextProc == CtlBtnProc)
        CtlBtnSetText(next, L">");
    unsigned prev = FrameCreate(frameId, 0x20000 | hidden, CTL_IMECAND_CHILD_PREV, layout.prevProc, nullptr, nullptr);
    if (prev && layout.prevProc == CtlBtnProc)
        CtlBtnSetText(prev, L"<");
    for (unsigned id = CHILD_CANDIDATE_FIRST; id < CHILD_CANDIDATE_TERM; ++id)
        FrameCreate(frameId, 0x4300 | hidden, id, layout.slotProc, nullptr, nullptr);
    FrameCreate(frameId, hidden, CTL_IMECAND_CHILD_SCROLL, layout.scrollProc, nullptr, nullptr);
    FrameCreate(frameId, 0x90000 | hidden, CTL_IMECAND_CHILD_COUNTER, layout.counterProc, nullptr, nullptr);
}

// A child that could not be created is passed over, so the window works on with the ones it has.
void Show(unsigned frameId, unsigned childId, bool show) {
    if (unsigned child = FrameGetChild(frameId, childId))
        FrameShow(child, show ? 1 : 0);
}

void Enable(unsigned frameId, unsigned childId, bool enable) {
    if (unsigned child = FrameGetChild(frameId, childId))
        FrameEnable(child, enable ? 1 : 0);
}

// Applies one record in a fixed order: slots first, then the buttons, scroll bar and counter, then
// the highlight, and last the state and the relayout. The highlight has to follow the slot loop,
// because a slot must be selectable before it can be selected.
void Update(CandState* s, const FrameImeListRecord* list) {
    unsigned frameId = s->frameId;
    const unsigned* w = list->words;
    bool vertical = w[CTL_IMECAND_VERTICAL] != 0;
    unsigned count = w[CTL_IMECAND_COUNT];
    int selection = (int)w[CTL_IMECAND_SELECTION];
    unsigned pageStart = w[CTL_IMECAND_PAGE_START];
    unsigned pageSize = w[CTL_IMECAND_PAGE_SIZE];
    unsigned curPageSize = w[CTL_IMECAND_CUR_PAGE_SIZE];
    // Both sizes are cut separately. A record with a page of 12 and 11 shown ends up with 10 and
    // 10, so the loops and sums below stay within the slots.
    if (pageSize > SLOTS || curPageSize > SLOTS) {
        if (!s_loggedLongPage) {
            s_loggedLongPage = true;
            LogMsg(LOG_SEVERITY_WARNING, "Candidate window: a page of %u (%u shown) candidates; showing the first %u",
                   pageSize, curPageSize, SLOTS);
        }
        if (pageSize > SLOTS)
            pageSize = SLOTS;
        if (curPageSize > SLOTS)
            curPageSize = SLOTS;
    }
    // The "none" value (unsigned)-1 turns into -1 in the cast to int, so a sign test is enough.
    bool hasSelection = selection >= 0;
    CtlImeCandLayout layout = GetLayout(frameId);
    float labelWidth = vertical ? layout.vLabelWidth : layout.hLabelWidth;

    const wchar_t* next = static_cast<const wchar_t*>(list->data);
    for (unsigned i = 0; i < SLOTS; ++i) {
        unsigned slot = FrameGetChild(frameId, CHILD_CANDIDATE_FIRST + i);
        if (!slot)
            continue;
        // The full page size decides which slots are shown, the current page's size which are
        // enabled. With a page size of 9 and 3 candidates on the last page, nine slots are shown,
        // six of them disabled and without text, so the window keeps its slot count.
        FrameShow(slot, i < pageSize ? 1 : 0);
        bool enabled = i < curPageSize;
        FrameEnable(slot, enabled ? 1 : 0);
        FrameSendMessage(slot, CTL_TEXTSEL_MSG_SET_SELECTABLE, hasSelection ? 1 : 0, 0);
        // If the message led to the window's destruction, s was deleted with it in
        // FRAME_MSG_DESTROY and must not be touched again.
        if (!FrameIsValid(frameId))
            return;
        unsigned label = w[CTL_IMECAND_FIRST_LABEL] + i;
        // The tenth label is shown as a single digit: with a first label of 1, the slots read 1 to
        // 9 and then 0.
        CtlTextSelNumber number = {label == 10 ? 0 : (int)label, labelWidth};
        FrameSendMessage(slot, CTL_TEXTSEL_MSG_SET_NUMBER, reinterpret_cast<uintptr_t>(&number), 0);
        const wchar_t* text = nullptr;
        // Only enabled slots take a string, so the walk reads exactly as many strings as the
        // current page has (after the cut) and never runs past the last one. With null data all
        // texts stay null.
        if (enabled && next) {
            text = next;
            while (*next)
                ++next;
            ++next;
        }
        FrameSendMessage(slot, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
    }

    // Buttons belong to the horizontal list and the scroll bar to the vertical one. Without a
    // selection neither is shown.
    bool buttons = hasSelection && !vertical;
    Show(frameId, CTL_IMECAND_CHILD_NEXT, buttons);
    Show(frameId, CTL_IMECAND_CHILD_PREV, buttons);
    if (buttons) {
        // The sum is taken in 64 bits so that a large page start cannot wrap. Of 30 candidates, a
        // page at 18 with 9 shown gives 27 < 30 and enables the button; the page at 27 with 3
        // shown gives 30 and disables it.
        Enable(frameId, CTL_IMECAND_CHILD_NEXT, (uint64_t)pageStart + curPageSize < count);
        Enable(frameId, CTL_IMECAND_CHILD_PREV, pageStart != 0);
    }
    bool scroll = hasSelection && vertical;
    Show(frameId, CTL_IMECAND_CHILD_SCROLL, scroll);
    if (unsigned bar = scroll ? FrameGetChild(frameId, CTL_IMECAND_CHILD_SCROLL) : 0) {
        // The range holds candidate indexes, so its end is count - 1. The test for zero keeps an
        // empty list from wrapping to a huge end.
        CtlScrollRange range = {0, count ? (int32_t)(count - 1) : 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, pageSize, 0);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, pageStart, 0);
    }
    Show(frameId, CTL_IMECAND_CHILD_COUNTER, !vertical);
    if (unsigned counter = !vertical ? FrameGetChild(frameId, CTL_IMECAND_CHILD_COUNTER) : 0) {
        wchar_t text[32];
        // With a selection the counter shows the candidate's place: index 12 of 37 reads "13/37".
        // Without one it shows pages: start 18, page size 9 and 37 candidates read "3/5", the page
        // total being rounded up. A page size of zero leaves it empty and avoids the division.
        if (hasSelection)
            swprintf(text, 32, L"%u/%u", (unsigned)selection + 1, count);
        else if (pageSize)
            swprintf(text, 32, L"%u/%u", pageStart / pageSize + 1, (count + pageSize - 1) / pageSize);
        else
            text[0] = 0;
        CtlTextSetText(counter, text);
    }

    int highlighted = -1;
    // Testing against the page start first keeps the unsigned subtraction from wrapping. Selection
    // 12 on a page starting at 9 is offset 3, which is child id 5. A selection outside the page
    // highlights nothing.
    if (hasSelection && (unsigned)selection >= pageStart && (unsigned)selection - pageStart < curPageSize)
        highlighted = (int)(CHILD_CANDIDATE_FIRST + ((unsigned)selection - pageStart));
    // The comparison is between slots, not candidates: moving from candidate 3 to 12 with pages of
    // 9 stays in the same slot and sends nothing.
    if (highlighted != s->highlighted) {
        if (unsigned old = s->highlighted >= 0 ? FrameGetChild(frameId, (unsigned)s->highlighted) : 0) {
            // Losing the selection made the slot unselectable, which has
            // already taken its highlight.
            int selected = 0;
            FrameSendMessage(old, CTL_TEXTSEL_MSG_GET_SELECTED, 0, reinterpret_cast<uintptr_t>(&selected));
            if (selected)
                FrameSendMessage(old, CTL_TEXTSEL_MSG_DESELECT, 0, 0);
        }
        if (unsigned now = highlighted >= 0 ? FrameGetChild(frameId, (unsigned)highlighted) : 0)
            FrameSendMessage(now, CTL_TEXTSEL_MSG_SELECT, 0, 0);
        s->highlighted = highlighted;
    }
    if (vertical != s->vertical)
        FrameInvalidateRect(frameId);
    // Both fields must be set before the relayout, since ImeCandLayout and ImeCandSizeQuery choose
    // their direction from s->vertical.
    s->pageStart = pageStart;
    s->vertical = vertical;
    FrameRelayout(frameId);
}

// Moves the bar, then reads its position back, so that the page start kept here and the one sent
// to the input method are the value the bar really holds. Storing it at once lets a further scroll
// step start from the new place without waiting for the next record.
void ScrollTo(CandState* s, unsigned bar, int64_t start) {
    if (start < 0)
        start = 0;
    if (start > INT32_MAX)
        start = INT32_MAX;
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, (uintptr_t)start, 0);
    int pos = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, reinterpret_cast<uintptr_t>(&pos));
    s->pageStart = (unsigned)pos;
    s_outputs.command(DDI_IME_SELECT_CANDIDATE_PAGE, 0, (unsigned)pos);
}

void OnNotify(CandState* s, const FrameNotifyRecord* n) {
    // Child ids are unique only under one parent. A notification from a deeper frame could carry
    // the same id as a slot or button, so only direct children count.
    if (FrameGetParentId(n->frameId) != s->frameId)
        return;
    unsigned child = n->childId;
    if (child == CTL_IMECAND_CHILD_NEXT || child == CTL_IMECAND_CHILD_PREV) {
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            (child == CTL_IMECAND_CHILD_NEXT ? s_outputs.pageDown : s_outputs.pageUp)();
        return;
    }
    if (child >= CHILD_CANDIDATE_FIRST && child < CHILD_CANDIDATE_TERM) {
        if (n->notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATED) {
            // Slot id 4 on a page starting at 9 selects candidate 9 + 4 - 2 = 11. The selection
            // has to go out before the close, and nothing of s is read after the first command.
            s_outputs.command(DDI_IME_SELECT_CANDIDATE, 0, s->pageStart + child - CHILD_CANDIDATE_FIRST);
            s_outputs.command(DDI_IME_CLOSE_CANDIDATES, 0, 0);
        }
        return;
    }
    if (child != CTL_IMECAND_CHILD_SCROLL)
        return;
    int page = 0;
    FrameSendMessage(n->frameId, CTL_SCROLL_MSG_GET_SIZE, 0, reinterpret_cast<uintptr_t>(&page));
    // Signed 64 bits let a step back from 0 reach -1, which ScrollTo raises to 0; in unsigned it
    // would wrap to a huge start.
    int64_t start = s->pageStart;
    switch (n->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FWD: ScrollTo(s, n->frameId, start + 1); break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: ScrollTo(s, n->frameId, start - 1); break;
    // A page step is one short of the page, so one candidate stays in view: from 9 to 17 with a
    // page of 9, the old last candidate becomes the first.
    case CTL_SCROLL_NOTIFY_PAGE_FWD: ScrollTo(s, n->frameId, start + (page - 1)); break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: ScrollTo(s, n->frameId, start - (page - 1)); break;
    case CTL_SCROLL_NOTIFY_POS: ScrollTo(s, n->frameId, (int64_t)(intptr_t)n->param1); break;
    default: break;
    }
}

// The fixed children from the right edge, with the gap left of each.
struct Fixed {
    unsigned childId;
    float gap;
};
// Placement and measurement both go through this table, so gaps counted in the window's size are
// the same ones left between the children. The array order is the order from right to left.
void FixedChildren(const CtlImeCandLayout& layout, Fixed out[4]) {
    out[0] = {CTL_IMECAND_CHILD_COUNTER, layout.counterGap};
    out[1] = {CTL_IMECAND_CHILD_NEXT, 0.0f};
    out[2] = {CTL_IMECAND_CHILD_PREV, layout.prevGap};
    out[3] = {CTL_IMECAND_CHILD_SCROLL, layout.scrollGap};
}

// Places the fixed children from the right edge first; x ends up as the width left for the slots.
// With a width of 200, a counter 30 wide and buttons 14 wide, the default gaps put them at 170,
// 150 and 136 and leave 134.
void ImeCandLayout(CandState* s, float width, float height) {
    unsigned frameId = s->frameId;
    CtlImeCandLayout layout = GetLayout(frameId);
    Fixed fixed[4];
    FixedChildren(layout, fixed);
    float x = width;
    for (const Fixed& f : fixed) {
        unsigned child = FrameGetChild(frameId, f.childId);
        if (!child || !FrameIsShown(child))
            continue;
        FrameSizeF limits = {x, height};
        float w = FrameCalcDims(child, &limits).w;
        FramePointF pos = {x - w, 0.0f};
        FrameSizeF size = {w, height};
        FrameSetPlacement(child, &pos, &size);
        x -= w + f.gap;
        // Too narrow a window would make x negative, and x is the width limit for every child
        // placed after this.
        if (x < 0.0f)
            x = 0.0f;
    }
    float left = 0.0f, top = height;
    for (unsigned id = CHILD_CANDIDATE_FIRST; id < CHILD_CANDIDATE_TERM; ++id) {
        unsigned slot = FrameGetChild(frameId, id);
        if (!slot || !FrameIsShown(slot))
            continue;
        // Vertical coordinates grow upwards, so the first slot starts at the full height and each
        // next one goes below it.
        if (s->vertical) {
            FrameSizeF limits = {x, top};
            float h = FrameCalcDims(slot, &limits).h;
            FramePointF pos = {0.0f, top - h};
            FrameSizeF size = {x, h};
            FrameSetPlacement(slot, &pos, &size);
            top -= h;
        } else {
            FrameSizeF limits = {x - left > 0.0f ? x - left : 0.0f, height};
            float w = FrameCalcDims(slot, &limits).w;
            FramePointF pos = {left, 0.0f};
            FrameSizeF size = {w, height};
            FrameSetPlacement(slot, &pos, &size);
            left += w;
        }
    }
}

// Mirrors ImeCandLayout: a vertical list is as wide as its widest slot and as high as their sum, a
// horizontal one the other way round. Fixed children add width only. Two vertical slots 50 and 72
// wide with a bar of 12 measure 84 at the default gap.
void ImeCandSizeQuery(CandState* s, const FrameSizeQuery* q) {
    unsigned frameId = s->frameId;
    CtlImeCandLayout layout = GetLayout(frameId);
    FrameSizeF limits = {q->availWidth, q->availHeight};
    // The minimum width applies to the slots alone; the scroll bar is added on top of it.
    FrameSizeF result = {s->vertical ? layout.vMinWidth : 0.0f, 0.0f};
    for (unsigned id = CHILD_CANDIDATE_FIRST; id < CHILD_CANDIDATE_TERM; ++id) {
        unsigned slot = FrameGetChild(frameId, id);
        if (!slot || !FrameIsShown(slot))
            continue;
        FrameSizeF size = FrameCalcDims(slot, &limits);
        if (s->vertical) {
            if (size.w > result.w)
                result.w = size.w;
            result.h += size.h;
        } else {
            result.w += size.w;
            if (size.h > result.h)
                result.h = size.h;
        }
    }
    Fixed fixed[4];
    FixedChildren(layout, fixed);
    for (const Fixed& f : fixed) {
        unsigned child = FrameGetChild(frameId, f.childId);
        if (!child || !FrameIsShown(child))
            continue;
        float room = q->availWidth - result.w;
        FrameSizeF childLimits = {room > 0.0f ? room : 0.0f, q->availHeight};
        result.w += f.gap + FrameCalcDims(child, &childLimits).w;
    }
    *q->result = result;
}

void Draw(unsigned frameId, const FrameContentRecord* rec) {
    if (!(rec->layerMask & 0x1))
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&BACKGROUND, 0x3E0, 0);
    if (!material) {
        // Without the material the window goes on without its background; the candidates are child
        // frames and do not depend on it.
        LogMsg(LOG_SEVERITY_WARNING, "Candidate window %u: cannot create the background material", frameId);
        return;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    FrameSetContentModel(frameId, &rec->clientRect, material, &texSize, &texPos, 0, nullptr);
    HandleClose(material);
}

}  // namespace

void CtlImeSetOutputs(const CtlImeOutputs* outputs) {
    // The struct is copied, so the caller's may go away after the call. All three pointers must be
    // set, since they are called without a null test.
    s_outputs = outputs ? *outputs : DEFAULT_OUTPUTS;
    // Lets the long-page warning be logged again after each change of outputs.
    s_loggedLongPage = false;
}

// Messages that work without a state are answered in the first switch. The second runs only once
// the state exists; whatever it breaks out of still reaches FrameDefProc.
int CtlImeCandProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATED: {
        // The state slot must be there and empty. A filled one is left as it is, and no children
        // are created.
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return FrameDefProc(hdr, param1, param2);
        }
        CandState* s = new CandState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        // The state is stored before the children are created, so a message they cause in this
        // window already finds it.
        CreateChildren(hdr->frameId);
        return FrameDefProc(hdr, param1, param2);
    }
    case CTL_IMECAND_MSG_LAYOUT:
        // The defaults stand as the sender filled them; a derived class
        // answers before this.
        return 0;
    default:
        break;
    }
    CandState* s = ImeCandState(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (param1)
            Draw(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (param1)
            OnNotify(s, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            ImeCandLayout(s, r->clientWidth, r->clientHeight);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The base class answers first and the window's own size then overwrites its result, so
        // this order must stay.
        FrameDefProc(hdr, param1, param2);
        if (param1 && reinterpret_cast<const FrameSizeQuery*>(param1)->result)
            ImeCandSizeQuery(s, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case CTL_IME_MSG_UPDATE:
        if (!param1) {
            AssertFail("candidates", __FILE__, __LINE__);
            return 0;
        }
        Update(s, reinterpret_cast<const FrameImeListRecord*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
