// The layout-customization page.
//
// On creation the page asks the game view for its customizable windows
// (UI_MSG_CUSTOMIZE_COLLECT), keeps each window's placement as it was then,
// and puts a hidden placement frame over every window; the Options window
// shows and hides the frames with its customize tab (UI_MSG_CUSTOMIZE_SHOW).
// The frames store every move in the windows' placement preferences; the
// page only listens to those changes (PREF_MSG_WINDOW_CHANGED) to keep its
// two buttons and the windows' visibility check buttons right:
// restore defaults is enabled while some window is off its default
// placement, undo while some window differs from its opening placement.
// When the page goes it ends the customization (UI_MSG_CUSTOMIZE_ENDED),
// on which the placement frames destroy themselves.
#include "qv/ui/dialog/dlgcustomize.h"

#include <math.h>

#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictlskin.h"

namespace {

const unsigned HEADING_STYLE = 8;
const float COLUMN_WIDTH = 210.0f;
const float BUTTON_WIDTH = 140.0f;
const float ROW = 24.0f;
const float TEXT_HEIGHT = 54.0f;
const float GAP = 6.0f;

struct Entry {
    uint32_t code;      // the window under the layout frame
    uint32_t pref;      // its window preference
    PrefWindow saved;   // its placement when the page opened
};

struct Page {
    unsigned frameId = 0;
    unsigned layoutFrame = 0;   // the game view: the windows' and placement frames' parent
    unsigned placeBase = 0;
    std::vector<Entry> entries;
};

// Check buttons of the window list carry the entry index + 1 as item code.
unsigned ItemCode(size_t index) {
    return (unsigned)index + 1;
}

unsigned WindowList(const Page* page) {
    unsigned list = 0;
    if (unsigned view = FrameGetChild(page->frameId, UI_CUSTOMIZE_CHILD_WINDOWS))
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    return list;
}

void Enable(const Page* page, unsigned childId, bool enable) {
    if (unsigned child = FrameGetChild(page->frameId, childId))
        FrameEnable(child, enable ? 1 : 0);
}

// Placements compare by flags and their rectangles in whole units.
bool SamePlacement(const PrefWindow& a, const PrefWindow& b) {
    return a.flags == b.flags && lroundf(a.x1) == lroundf(b.x1) && lroundf(a.y1) == lroundf(b.y1) &&
           lroundf(a.x2) == lroundf(b.x2) && lroundf(a.y2) == lroundf(b.y2);
}

bool AnyOffDefault(const Page* page) {
    for (const Entry& e : page->entries)
        if (!PrefIsWindowDefault(e.pref))
            return true;
    return false;
}

bool AnyMoved(const Page* page) {
    for (const Entry& e : page->entries) {
        PrefWindow now;
        PrefGetWindow(e.pref, &now);
        if (!SamePlacement(now, e.saved))
            return true;
    }
    return false;
}

// The game view's answer; an answer that names tables it does not give
// counts as no windows.
bool Collect(UiCustomizeLayout* layout) {
    *layout = UiCustomizeLayout{};
    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_COLLECT, 0, (uintptr_t)layout);
    if (!layout->count)
        return false;
    if (!layout->codes || !layout->prefs || !FrameIsValid(layout->frameId)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiOptCustomizeProc: the customizable windows came without their tables");
        return false;
    }
    return true;
}

unsigned CreateText(unsigned parent, unsigned childId, unsigned stringId) {
    unsigned text = FrameCreate(parent, 0, childId, CtlTextProc, nullptr, nullptr);
    if (text)
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
    return text;
}

void CreateButton(unsigned parent, unsigned childId, unsigned stringId) {
    if (unsigned button = FrameCreate(parent, 0, childId, UiCtlBtnProc, nullptr, nullptr))
        FrameSendMessage(button, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
}

Page* Create(unsigned frameId) {
    Page* page = new Page;
    page->frameId = frameId;

    CreateButton(frameId, UI_CUSTOMIZE_CHILD_DEFAULTS, UI_CUSTOMIZE_STR_DEFAULTS);
    CreateButton(frameId, UI_CUSTOMIZE_CHILD_UNDO, UI_CUSTOMIZE_STR_UNDO);
    Enable(page, UI_CUSTOMIZE_CHILD_UNDO, false);
    CreateText(frameId, UI_CUSTOMIZE_CHILD_TEXT_A, UI_CUSTOMIZE_STR_TEXT_A);
    CreateText(frameId, UI_CUSTOMIZE_CHILD_TEXT_B, UI_CUSTOMIZE_STR_TEXT_B);
    if (unsigned heading = CreateText(frameId, UI_CUSTOMIZE_CHILD_HEADING, UI_CUSTOMIZE_STR_HEADING))
        FrameSendMessage(heading, CTLTEXT_MSG_SET_STYLE, HEADING_STYLE, 0);
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    FrameCreate(frameId, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, UI_CUSTOMIZE_CHILD_WINDOWS, UiCtlViewProc, &content,
                nullptr);

    UiCustomizeLayout layout;
    if (Collect(&layout)) {
        page->layoutFrame = layout.frameId;
        page->placeBase = layout.placeBase;
        page->entries.resize(layout.count);
        for (uint32_t k = 0; k < layout.count; ++k) {
            Entry& e = page->entries[k];
            e.code = layout.codes[k];
            e.pref = layout.prefs[k];
            PrefGetWindow(e.pref, &e.saved);
        }
    }

    // A visibility check button for every window there is that may be hidden.
    const unsigned list = WindowList(page);
    for (size_t k = 0; list && k < page->entries.size(); ++k) {
        const Entry& e = page->entries[k];
        const unsigned window = FrameGetChild(page->layoutFrame, e.code);
        if (!window || (layout.alwaysVisible && layout.alwaysVisible[k]))
            continue;
        const unsigned item = CtlFrameListAddItem(list, CTL_BTN_STYLE_CHECK, ItemCode(k), UiCtlBtnProc, nullptr);
        if (!item)
            continue;
        const wchar_t* title = FrameGetTitle(window);
        FrameSendMessage(item, CTL_BTN_MSG_SET_TEXT, (uintptr_t)(title ? title : L""), 0);
        FrameSendMessage(item, CTL_BTN_MSG_SET_CHECKED, PrefGetWindowVisible(e.pref) ? 1 : 0, 0);
    }

    // The placement frames stay hidden until the customize tab shows.
    for (size_t k = 0; k < page->entries.size(); ++k) {
        UiCtlPlaceParam param = {page->entries[k].code, page->entries[k].pref};
        if (!FrameCreate(page->layoutFrame, FRAME_STYLE_HIDDEN, page->placeBase + (unsigned)k, UiCtlPlaceProc,
                         &param, nullptr))
            LogMsg(LOG_SEVERITY_WARNING, "UiOptCustomizeProc: no placement frame for window %u",
                   page->entries[k].code);
    }

    Enable(page, UI_CUSTOMIZE_CHILD_DEFAULTS, AnyOffDefault(page));
    FrameRegisterMessage(frameId, PREF_MSG_WINDOW_CHANGED);
    return page;
}

void WindowChanged(Page* page, unsigned pref, const PrefWindow* record) {
    for (size_t k = page->entries.size(); k-- > 0;) {
        if (page->entries[k].pref != pref)
            continue;
        Enable(page, UI_CUSTOMIZE_CHILD_DEFAULTS, AnyOffDefault(page));
        Enable(page, UI_CUSTOMIZE_CHILD_UNDO, AnyMoved(page));
        if (record)
            if (unsigned item = CtlFrameListGetItemFrameId(WindowList(page), ItemCode(k)))
                FrameSendMessage(item, CTL_BTN_MSG_SET_CHECKED, (record->flags & PREF_WINDOW_VISIBLE) ? 1 : 0, 0);
        return;
    }
}

void RestoreDefaults(Page* page) {
    for (size_t k = page->entries.size(); k-- > 0;)
        PrefResetWindow(page->entries[k].pref);
    Enable(page, UI_CUSTOMIZE_CHILD_DEFAULTS, false);
}

void Undo(Page* page) {
    for (const Entry& e : page->entries)
        PrefSetWindow(e.pref, &e.saved);
    Enable(page, UI_CUSTOMIZE_CHILD_UNDO, false);
}

// A window's check button was toggled.
void VisibilityToggled(Page* page, const FrameNotifyRecord* item) {
    if (!item || (item->notifyId != CTL_BTN_NOTIFY_CHECKED && item->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
        return;
    const unsigned index = item->childId - 1;
    if (item->childId == 0 || index >= page->entries.size())
        return;
    PrefSetWindowVisible(page->entries[index].pref, item->notifyId == CTL_BTN_NOTIFY_CHECKED);
}

void ChildNotified(Page* page, const FrameNotifyRecord* n) {
    if (!n)
        return;
    switch (n->childId) {
    case UI_CUSTOMIZE_CHILD_DEFAULTS:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            RestoreDefaults(page);
        break;
    case UI_CUSTOMIZE_CHILD_UNDO:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Undo(page);
        break;
    case UI_CUSTOMIZE_CHILD_WINDOWS:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM)
            VisibilityToggled(page, reinterpret_cast<const FrameNotifyRecord*>(n->param1));
        break;
    default:
        break;
    }
}

// The heading on top; the two texts and the buttons in a column over the
// right-hand part (the whole width when the page is narrower); the window
// list in the rest.
void Layout(const Page* page, const FrameClientChangedRecord* rec) {
    if (!rec)
        return;
    const float w = rec->clientWidth, h = rec->clientHeight;
    auto place = [&](unsigned childId, float x, float top, float width, float height) {
        if (unsigned child = FrameGetChild(page->frameId, childId)) {
            FramePointF at = {x, h - top - height};
            FrameSizeF size = {width > 0 ? width : 0, height > 0 ? height : 0};
            FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
    };
    place(UI_CUSTOMIZE_CHILD_HEADING, 0, 0, w, ROW);
    const bool narrow = w < COLUMN_WIDTH;
    const float cx = narrow ? 0 : w - COLUMN_WIDTH, cw = narrow ? w : COLUMN_WIDTH;
    const float bx = cx + (cw > BUTTON_WIDTH ? (cw - BUTTON_WIDTH) / 2 : 0);
    const float bw = cw < BUTTON_WIDTH ? cw : BUTTON_WIDTH;
    float y = ROW + GAP;
    place(UI_CUSTOMIZE_CHILD_TEXT_A, cx, y, cw, TEXT_HEIGHT);
    y += TEXT_HEIGHT + GAP;
    place(UI_CUSTOMIZE_CHILD_DEFAULTS, bx, y, bw, ROW);
    y += ROW + 2 * GAP;
    place(UI_CUSTOMIZE_CHILD_TEXT_B, cx, y, cw, TEXT_HEIGHT);
    y += TEXT_HEIGHT + GAP;
    place(UI_CUSTOMIZE_CHILD_UNDO, bx, y, bw, ROW);
    y += ROW + GAP;
    if (narrow)
        place(UI_CUSTOMIZE_CHILD_WINDOWS, 0, y, w, h - y);
    else
        place(UI_CUSTOMIZE_CHILD_WINDOWS, 0, ROW + GAP, cx - GAP, h - ROW - GAP);
}

}  // namespace

int UiOptCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    Page* page = hdr->param ? static_cast<Page*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param && !page)
            *hdr->param = Create(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (page)
            Layout(page, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (page)
            ChildNotified(page, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case PREF_MSG_WINDOW_CHANGED:
        if (page)
            WindowChanged(page, (unsigned)param1, reinterpret_cast<const PrefWindow*>(param2));
        break;
    case FRAME_MSG_DESTROY:
        FrameBroadcastMessage(UI_MSG_CUSTOMIZE_ENDED, 0, 0);
        if (page) {
            *hdr->param = nullptr;
            delete page;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
