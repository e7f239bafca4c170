// The tournament list panel, the tournament list and its entries.
//
// The panel holds the heading, the close and view buttons and the list;
// the list holds a scrolling selectable frame list of entries (code = the
// tournament id, ordered by start time, equal start times by id) and the
// detail of the selected tournament.  A selection of a tournament that has
// gone counts as none.
#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    PANEL_TEXT_VIEW = 59774,
    PANEL_TEXT_CLOSE = 40,
    PANEL_TEXT_HEADING = 59773,
    PANEL_BUTTON_STYLE = 0x20100,
    PANEL_HEADING_STYLE = 0x100,
    LIST_DETAIL_STYLE = 0x300,
    LIST_VIEW_STYLE = 0x20000,
    LIST_STYLE = 0x18000,
    ENTRY_TEXT_STYLE = 0x20300,
    ENTRY_TEXT_NAME = 61756,
    ENTRY_TEXT_TAKING_PART = 65453,
    ENTRY_COLOR_NORMAL = 0xFFF0F0F0u,
    ENTRY_COLOR_SELECTED = 0xFFFFEAB8u,
    DETAIL_WIDTH = 260,
};

struct Panel {
    // Id of the tournament last reported by the list, or 0 for none. The view button is enabled
    // only while it is nonzero.
    uint32_t selected;
};

struct TournList {
    // Id of the selected tournament, or 0. TlListSelect is the one place that changes it, so the
    // detail and the panel hear of each change.
    uint32_t selected;
    // Ids with an entry in the list as of the last rebuild, in ascending order. Comparing them
    // with the next set shows which entries to remove.
    std::vector<uint32_t> ids;
};

template <class T>
T* TlStateOf(const FrameMsgHdr* hdr) {
    // Gives null both when there is no slot and when the slot is still empty, as it is before
    // create.
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

const MsnTournament* TlTourn(uint32_t id) {
    return static_cast<const MsnTournament*>(MissionCliGetTourn(id));
}

// ---- panel ----

void TlPanelCreate(const FrameMsgHdr* hdr) {
    *hdr->param = new (std::nothrow) Panel{0};
    const unsigned id = hdr->frameId;
    if (unsigned view = FrameCreate(id, PANEL_BUTTON_STYLE, ATN_PANEL_CHILD_VIEW, UiCtlBtnProc, nullptr, L"View")) {
        CtlBtnSetCodedText(view, TextEncodeId(PANEL_TEXT_VIEW));
        // Nothing is selected yet, so there is nothing to view.
        FrameEnable(view, 0);
    }
    if (unsigned close = FrameCreate(id, PANEL_BUTTON_STYLE, ATN_PANEL_CHILD_CLOSE, UiCtlBtnProc, nullptr, L"Close"))
        CtlBtnSetCodedText(close, TextEncodeId(PANEL_TEXT_CLOSE));
    if (unsigned heading = FrameCreate(id, PANEL_HEADING_STYLE, ATN_PANEL_CHILD_HEADING, CtlTextProc,
                                       const_cast<wchar_t*>(TextEncodeId(PANEL_TEXT_HEADING)), L"Heading"))
        FrameSetTextStyle(heading, 8);
    FrameCreate(id, 0, ATN_PANEL_CHILD_LIST, AtnTournListProc, nullptr, L"List");
}

void TlPanelNotify(unsigned id, Panel* p, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case ATN_PANEL_CHILD_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, ATN_PANEL_NOTIFY_CLOSE, 0, 0);
        break;
    case ATN_PANEL_CHILD_VIEW:
        // The id is checked as well as the click, so the owner never gets a view request for
        // tournament 0.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && p->selected)
            FrameNotify(id, ATN_PANEL_NOTIFY_VIEW, p->selected, 0);
        break;
    case ATN_PANEL_CHILD_LIST:
        if (n->notifyId == ATN_LIST_NOTIFY_ACTIVATED) {
            // Activating an entry is passed on as a click on the view button instead of raising
            // the notification here, so a disabled button holds it back too.
            if (unsigned view = FrameGetChild(id, ATN_PANEL_CHILD_VIEW))
                if (FrameIsEnabled(view))
                    FrameSendMessage(view, CTL_BTN_MSG_CLICK, 0, 0);
        } else if (n->notifyId == ATN_LIST_NOTIFY_SELECTED) {
            p->selected = (uint32_t)n->param1;
            // The list reports 0 when a selection ends or its tournament has gone, and that turns
            // the button off again.
            FrameEnable(FrameGetChild(id, ATN_PANEL_CHILD_VIEW), p->selected != 0);
        }
        break;
    default:
        break;
    }
}

void TlPanelLayout(unsigned id, float width, float height) {
    // Half a font height separates the parts. With size 600 by 400, font 12, heading 20 and button
    // 24, the close button starts at 480 and the view button at 354, ending at 474. The list spans
    // y 30 to 374, 6 below the heading at 380.
    const float f = FrameGetFontHeight(id);
    const float heading = AtnHeightOf(id, ATN_PANEL_CHILD_HEADING, width);
    AtnPlace(id, ATN_PANEL_CHILD_HEADING, 0, height - heading, width, heading);
    const float button = AtnHeightOf(id, ATN_PANEL_CHILD_CLOSE, 120);
    AtnPlace(id, ATN_PANEL_CHILD_CLOSE, width - 120, 0, 120, button);
    AtnPlace(id, ATN_PANEL_CHILD_VIEW, width - 240 - f / 2, 0, 120, button);
    AtnPlace(id, ATN_PANEL_CHILD_LIST, 0, button + f / 2, width, height - heading - button - f);
}

// ---- list ----

unsigned TlListFrame(unsigned id) {
    return FrameGetChild(id, ATN_LIST_CHILD_LIST);
}

bool TlBefore(uint32_t a, uint32_t b) {
    const MsnTournament* x = TlTourn(a);
    const MsnTournament* y = TlTourn(b);
    // A tournament that has gone counts as starting at 0 and sorts to the front. The id settles
    // equal times, so two different ids never compare as equal and the order stays stable between
    // rebuilds.
    const uint64_t sx = x ? x->startTime : 0, sy = y ? y->startTime : 0;
    return sx != sy ? sx < sy : a < b;
}

int TlSortEntries(unsigned itemA, unsigned itemB) {
    // The user data of an item must be its tournament id; TlListRebuild sets it before it sorts.
    const uint32_t a = FrameGetUserData(itemA), b = FrameGetUserData(itemB);
    return TlBefore(a, b) ? -1 : TlBefore(b, a) ? 1 : 0;
}

void TlListSelect(unsigned id, TournList* l, uint32_t t) {
    // An id whose tournament no longer exists is turned into 0, so the stored selection could be
    // looked up at the moment it was made.
    l->selected = t && TlTourn(t) ? t : 0;
    if (l->selected)
        if (unsigned detail = FrameGetChild(id, ATN_LIST_CHILD_DETAIL)) {
            // The id has to be set first, because the redraw reads it back from the detail's user
            // data.
            FrameSendMessage(detail, ATN_DETAIL_MSG_SET, l->selected, 0);
            FrameSendMessage(detail, ATN_DETAIL_MSG_REDRAW, 0, 0);
        }
    // Sent for 0 as well, since the panel depends on it to disable its view button.
    FrameNotify(id, ATN_LIST_NOTIFY_SELECTED, l->selected, 0);
}

void TlListCreate(const FrameMsgHdr* hdr) {
    *hdr->param = new (std::nothrow) TournList{0, {}};
    const unsigned id = hdr->frameId;
    FrameCreate(id, LIST_DETAIL_STYLE, ATN_LIST_CHILD_DETAIL, AtnTournDetailProc, nullptr, L"Detail");
    CtlViewCreate content = {LIST_STYLE, CtlFrameListSelectableProc, nullptr};
    if (unsigned view = FrameCreate(id, LIST_VIEW_STYLE, ATN_LIST_CHILD_LIST, UiCtlViewProc, &content, L"Entries")) {
        FramePushClass(view, UiCtlBorderProc, 0);
        // The comparison is handed to the view that hosts the list, the same frame id that the
        // later list calls use.
        CtlFrameListSetSortFunc(view, TlSortEntries);
    }
}

void TlListRebuild(unsigned id, TournList* l) {
    const unsigned list = TlListFrame(id);
    if (!list)
        return;
    // With no tournaments left the list is emptied in one go. The ids must be cleared with it, so
    // that the next filling counts as a first one and selects an entry.
    if (!MissionCliGetTournamentCount()) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        l->ids.clear();
        if (l->selected)
            TlListSelect(id, l, 0);
        return;
    }
    std::vector<const MsnTournament*> records;
    // The enumeration keeps its place in this cursor, which has to start at 0.
    unsigned cursor = 0;
    while (const MsnTournament* t = MissionCliEnumTournaments(&cursor))
        records.push_back(t);
    std::vector<uint32_t> now;
    for (const MsnTournament* t : records)
        now.push_back(MissionCliTournValue(t, 1));
    // The binary search below needs sorted ids. This is id order only; the order on screen comes
    // from the list's own sort.
    std::sort(now.begin(), now.end());
    // Noted before the ids are replaced, because the first selection further down depends on it.
    const bool wasEmpty = l->ids.empty();
    // Only the differences are applied, so entries that stay keep their frames. With old ids 3, 5,
    // 9 and new ids 5, 9, 12, entry 3 is removed here, and the next loop refreshes 5 and 9 and
    // adds 12.
    for (uint32_t old : l->ids)
        if (!std::binary_search(now.begin(), now.end(), old))
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, old, 0);
    for (const MsnTournament* t : records) {
        const uint32_t tid = MissionCliTournValue(t, 1);
        unsigned item = CtlFrameListGetItemFrameId(list, tid);
        if (!item)
            item = CtlFrameListAddItem(list, 0, tid, AtnTournEntryProc, nullptr);
        if (item) {
            // Set for existing items as well as new ones, since TlSortEntries knows an item only
            // by this value.
            FrameSetUserData(item, tid);
            FrameSendMessage(item, ATN_ENTRY_MSG_RECORD, (uintptr_t)t, 0);
        }
    }
    // New items are added before their user data is set, and a refreshed record may have another
    // start time, so sorting has to wait until all items are done.
    CtlFrameListSort(list);
    l->ids = now;
    // The selected tournament may be among those just removed; the panel must be told, or its view
    // button would stay enabled.
    if (l->selected && !TlTourn(l->selected))
        TlListSelect(id, l, 0);
    // Only a filling that starts from an empty list picks an entry; later rebuilds leave the
    // user's choice alone.
    if (wasEmpty && !now.empty()) {
        // The ids are in id order, so the earliest start has to be searched for. With starts 300,
        // 100 and 200 for ids 5, 9 and 12, the search ends at 9.
        uint32_t first = now[0];
        for (uint32_t t : now)
            if (TlBefore(t, first))
                first = t;
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SELECT, first, 0);
        TlListSelect(id, l, first);
    }
    // The selection may be unchanged while the tournament's data is not, so the detail is redrawn
    // on each such rebuild.
    if (unsigned detail = FrameGetChild(id, ATN_LIST_CHILD_DETAIL))
        FrameSendMessage(detail, ATN_DETAIL_MSG_REDRAW, 0, 0);
}

void TlListMark(unsigned id, const TournList* l) {
    const unsigned list = TlListFrame(id);
    // Goes by the ids of the last rebuild, so entries added later get their mark only when the
    // message is sent again. A nonzero instance means taking part.
    for (uint32_t t : l->ids)
        if (unsigned item = list ? CtlFrameListGetItemFrameId(list, t) : 0)
            FrameSendMessage(item, ATN_ENTRY_MSG_TAKING_PART, MissionCliGetTournInstance(t) != 0, 0);
}

void TlListNotify(unsigned id, TournList* l, const FrameNotifyRecord* n) {
    if (n->childId != ATN_LIST_CHILD_LIST)
        return;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        // A notification from an item arrives wrapped: param1 of the list's own record points to
        // the record the entry sent.
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (item && item->notifyId == ATN_ENTRY_NOTIFY_ACTIVATE)
            FrameNotify(id, ATN_LIST_NOTIFY_ACTIVATED, 0, 0);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
        // Losing the selection is handled as selecting 0, which keeps both cases on one path.
        TlListSelect(id, l, 0);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        TlListSelect(id, l, (uint32_t)n->param1);
    }
}

void TlListLayout(unsigned id, float width, float height) {
    // The detail takes at most half the width: at 800 it gets its full 260, at 400 only 200. With
    // a font height of 12 the list is left 800 - 260 - 6 = 534.
    const float detailWidth = width / 2 < DETAIL_WIDTH ? width / 2 : (float)DETAIL_WIDTH;
    const float f = FrameGetFontHeight(id);
    AtnPlace(id, ATN_LIST_CHILD_LIST, 0, 0, width - detailWidth - f / 2, height);
    AtnPlace(id, ATN_LIST_CHILD_DETAIL, width - detailWidth, 0, detailWidth, height);
}

// ---- entry ----

void TlEntryColor(unsigned id, bool selected) {
    // The selected look has two parts, the colour of the name and the state of the selection
    // frame; both are set together so they cannot disagree.
    if (unsigned name = FrameGetChild(id, ATN_ENTRY_CHILD_NAME))
        CtlTextSetColor(name, selected ? ENTRY_COLOR_SELECTED : ENTRY_COLOR_NORMAL);
    if (unsigned selection = FrameGetChild(id, ATN_ENTRY_CHILD_SELECTION))
        FrameSendMessage(selection, GM_CTL_SELECTION_MSG_SELECTED, selected ? 1 : 0, 0);
}

void TlEntryCreate(unsigned id) {
    if (unsigned name = FrameCreate(id, ENTRY_TEXT_STYLE, ATN_ENTRY_CHILD_NAME, CtlTextProc, nullptr, L"Name")) {
        FrameSendMessage(name, CTLTEXT_MSG_SET_STYLE, 64, 0);
        FrameSetMouseFlags(name, 0, ~0u);
    }
    if (unsigned selection =
            FrameCreate(id, 0, ATN_ENTRY_CHILD_SELECTION, GmCtlSelectionProc, nullptr, L"Selection")) {
        FrameSetLayer(selection, -1);
        FrameSetMouseFlags(selection, 0, ~0u);
    }
    // Gives the fresh entry its normal colour; without this the name would have no colour set
    // until the first selection message.
    TlEntryColor(id, false);
}

void TlEntrySetRecord(unsigned id, const MsnTournament* t) {
    if (!t)
        return;
    // Keeps the id in step with the record on each refresh, as the sort and the list look only at
    // the user data.
    FrameSetUserData(id, MissionCliTournValue(t, 1));
    if (unsigned name = FrameGetChild(id, ATN_ENTRY_CHILD_NAME))
        CtlTextSetCodedText(name, AtnTournTitle(t));
}

void TlEntryTakingPart(unsigned id, bool flag) {
    // The mark's frame exists only while the flag is set, so repeating the same flag does nothing.
    // TlEntryLayout goes by that existence as well.
    const unsigned mark = FrameGetChild(id, ATN_ENTRY_CHILD_TAKING_PART);
    if (flag && !mark) {
        if (unsigned text = FrameCreate(id, ENTRY_TEXT_STYLE, ATN_ENTRY_CHILD_TAKING_PART, CtlTextProc,
                                        const_cast<wchar_t*>(TextEncodeId(ENTRY_TEXT_TAKING_PART)), L"TakingPart")) {
            FrameSetTextStyle(text, 2);
            FrameSetMouseFlags(text, 0, ~0u);
        }
    } else if (!flag && mark) {
        FrameDestroy(mark);
    }
}

void TlEntryLayout(unsigned id, float width, float height) {
    AtnPlace(id, ATN_ENTRY_CHILD_SELECTION, 0, 0, width, height);
    const float f = FrameGetFontHeight(id);
    const bool mark = FrameGetChild(id, ATN_ENTRY_CHILD_TAKING_PART) != 0;
    // The mark takes a third of the width. At width 300 and font height 12 the name runs from 6 to
    // 294 without a mark; with one it ends at 194, where the mark starts, itself ending at 294.
    const float markWidth = mark ? width / 3 : 0;
    AtnPlace(id, ATN_ENTRY_CHILD_NAME, f / 2, 0, width - f - markWidth, height);
    AtnPlace(id, ATN_ENTRY_CHILD_TAKING_PART, width - markWidth - f / 2, 0, markWidth, height);
}

}  // namespace

const wchar_t* AtnTournTitle(const MsnTournament* t) {
    // The record is read without a check, so callers must pass a tournament that exists. The short
    // date is always that of the start time.
    const uint64_t fileTime = TimeSecondsToFileTime((unsigned)t->startTime);
    const std::wstring date = ConstTimeFormatDateShort(fileTime, false);
    return TextEncodeIdArgs(ENTRY_TEXT_NAME, (unsigned)TEXT_PARAM_CODED1, TextEncodeId(MissionCliTournGetNameText(t)),
                            (unsigned)TEXT_PARAM_CODED1 + 1, date.c_str(), 0u);
}

int AtnTournListPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    Panel* p = TlStateOf<Panel>(hdr);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!p)
            TlPanelCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case ATN_PANEL_MSG_REBUILD:
    case ATN_PANEL_MSG_MARK:
        // The message code is passed on unchanged, so the ATN_PANEL_ codes for rebuild and mark
        // must have the same values as the ATN_LIST_ codes the list answers to.
        if (unsigned list = FrameGetChild(id, ATN_PANEL_CHILD_LIST))
            FrameSendMessage(list, hdr->msgId, param1, param2);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (p) {
                // Once the state exists, child notifications all end here, whether or not
                // TlPanelNotify has a case for them.
                TlPanelNotify(id, p, n);
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TlPanelLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtnTournListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    TournList* l = TlStateOf<TournList>(hdr);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!l)
            TlListCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete l;
        *hdr->param = nullptr;
        break;
    case ATN_LIST_MSG_REBUILD:
        if (l)
            TlListRebuild(id, l);
        return 1;
    case ATN_LIST_MSG_MARK:
        if (l)
            TlListMark(id, l);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (l) {
                // Notifications of the detail child end here too; TlListNotify drops those that do
                // not come from the list.
                TlListNotify(id, l, n);
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TlListLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtnTournEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // An entry has no state object: its id is in the user data, and its mark is a child frame that
    // exists or not.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        TlEntryCreate(id);
        break;
    case ATN_ENTRY_MSG_RECORD:
        TlEntrySetRecord(id, reinterpret_cast<const MsnTournament*>(param1));
        return 1;
    case ATN_ENTRY_MSG_TAKING_PART:
        TlEntryTakingPart(id, param1 != 0);
        return 1;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        // The list sends these to its items as the selection moves, so the look follows the list
        // and not the click itself.
        TlEntryColor(id, hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        // The helper gets the two notification codes for selecting and activating; the activating
        // one comes back through TlListNotify.
        if (GmCtlSelectionRowButtonDown(id, param1, ATN_ENTRY_NOTIFY_SELECT, ATN_ENTRY_NOTIFY_ACTIVATE))
            return 1;
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Only passed on to the selection frame; the message still goes to the default handling
        // afterwards.
        if (unsigned selection = FrameGetChild(id, ATN_ENTRY_CHILD_SELECTION))
            FrameSendMessage(selection, GM_CTL_SELECTION_MSG_HOVER, param1, 0);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TlEntryLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (GmCtlSelectionRowSize(param1, ATN_ENTRY_HEIGHT))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
