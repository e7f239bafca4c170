// The party list of the party view: a scrolling list of up to two party
// categories (codes 0, 1, 2) under a header of column titles, or a text
// when the instance has no parties; and the header itself.
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/autotourn/atnviewparties.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

#include <new>
#include <wchar.h>

namespace {

enum : unsigned {
    PLIST_VIEW_STYLE = 0x20000,
    PLIST_EMPTY_STYLE = 0x100,
    PLIST_TEXT_EMPTY_SIGNUP = 61758,
    PLIST_TEXT_EMPTY = 61759,
    HEADER_TITLE_STYLE = 0x84000,
    HEADER_NAME_STYLE = 0x82000,
};

// Kept across refills: ATN_PLIST_MSG_SET fills the two ids, ATN_PLIST_MSG_ORDER the order, and
// PlListRefill works out the state anew each time.
struct PartyList {
    uint32_t instance;
    uint32_t order;
    uint32_t tournId;
    unsigned state;
};

// Header columns: child, text, tip (the name column's for type 1 first).
const unsigned s_headerColumns[5][3] = {
    {1, 59851, 61752}, {2, 59850, 61750}, {3, 59853, 61751}, {4, 59852, 61753}, {5, 61754, 61755},
};

unsigned PlListView(unsigned id) {
    return FrameGetChild(id, ATN_PLIST_CHILD_VIEW);
}

void PlListCreate(const FrameMsgHdr* hdr) {
    *hdr->param = new (std::nothrow) PartyList{0, ATN_ORDER_MATCHES, 0, 0};
    const unsigned id = hdr->frameId;
    // The view hosts a frame list, and the code below addresses the list's messages and calls to
    // the view's own frame id.
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    if (unsigned view = FrameCreate(id, PLIST_VIEW_STYLE, ATN_PLIST_CHILD_VIEW, UiCtlViewProc, &content, L"Parties")) {
        FramePushClass(view, UiCtlBorderProc, 0);
        CtlViewCreateHeader(view, 0, AtnPartyHeaderProc, nullptr);
    }
    // Stays hidden until a refill finds no parties.
    if (unsigned empty = FrameCreate(id, PLIST_EMPTY_STYLE, ATN_PLIST_CHILD_EMPTY, CtlTextMlProc, nullptr, L"Empty"))
        FrameShow(empty, 0);
}

unsigned PlCategoryItem(unsigned view, unsigned category, unsigned state) {
    // The category doubles as the item code, so a second call finds the item already there.
    // ATN_CAT_MSG_SET goes only to a new item and reaches it before its first row.
    unsigned item = CtlFrameListGetItemFrameId(view, category);
    if (!item) {
        item = CtlFrameListAddItem(view, 0, category, AtnPartyCategoryProc, nullptr);
        if (item)
            FrameSendMessage(item, ATN_CAT_MSG_SET, category, state);
    }
    return item;
}

void PlAddCategory(unsigned view, const PartyList* l, unsigned category, bool matches,
                 const std::vector<const MsnTournMatch*>& records, const std::vector<AtnParty>& parties) {
    // The two vectors run in parallel: the rows are built from parties, and row.party then indexes
    // records. A category without rows is never added, so no heading stands over nothing.
    const std::vector<AtnRow> rows = AtnBuildRows(parties, category, matches);
    if (rows.empty())
        return;
    const unsigned item = PlCategoryItem(view, category, l->state);
    if (!item)
        return;
    for (const AtnRow& row : rows) {
        // The record lives on the stack for one send. The category passes the pointer on to the
        // row, which makes its texts from it before the send returns.
        const AtnRowRecord record = {l->state, category, row.kind, records[row.party]};
        FrameSendMessage(item, ATN_CAT_MSG_ROW, (uintptr_t)&record, 0);
    }
}

void PlListRefill(unsigned id, PartyList* l) {
    const unsigned view = PlListView(id);
    if (!view)
        return;
    // The categories are made again from nothing on each refill; whether they are open comes back
    // from the preference flags.
    FrameSendMessage(view, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    const MsnTournament* tourn = static_cast<const MsnTournament*>(MissionCliGetTourn(l->tournId));
    // A tournament that has gone counts as having no parties and state 0, which leads to the empty
    // text below.
    const unsigned count = tourn ? MissionCliGetTournamentValue(l->tournId, l->instance) : 0;
    l->state = tourn ? AtnTournStateOf(tourn) : 0;
    // Rows in state 0 belong to category 0 and show only a name, so the column titles would head
    // nothing.
    FrameSendMessage(view, CTL_VIEW_MSG_SHOW_HEADER, count && l->state, 0);
    std::vector<const MsnTournMatch*> records;
    std::vector<AtnParty> parties;
    for (unsigned n = 0; n < count; ++n) {
        const MsnTournMatch* party = MissionCliGetTournamentEntry(l->tournId, l->instance, n);
        // A missing entry ends the walk: if entry 2 of 5 is null, only entries 0 and 1 are listed.
        if (!party)
            break;
        records.push_back(party);
        parties.push_back({MissionCliTournPartyGetOpponent(party), MissionCliTournPartyGetStatusCode(party),
                           MissionCliTournPartyGetFlag(party)});
    }
    const bool matches = l->order == ATN_ORDER_MATCHES;
    if (!records.empty()) {
        // The state picks the categories: 0 shows category 0, 1 shows category 1, 2 shows both 1
        // and 2, and the rest show category 2. Match order is withheld from category 0 and, in
        // state 2, from category 2, whatever order was chosen.
        switch (l->state) {
        case 0:
            PlAddCategory(view, l, 0, false, records, parties);
            break;
        case 1:
            PlAddCategory(view, l, 1, matches, records, parties);
            break;
        case 2:
            PlAddCategory(view, l, 1, matches, records, parties);
            PlAddCategory(view, l, 2, false, records, parties);
            break;
        default:
            PlAddCategory(view, l, 2, matches, records, parties);
            break;
        }
    }
    const unsigned empty = FrameGetChild(id, ATN_PLIST_CHILD_EMPTY);
    // The view and the empty text take turns. The test is on the records gathered, not on the
    // count reported.
    FrameShow(view, !records.empty());
    if (empty) {
        if (records.empty())
            CtlTextMlSetCodedText(empty, TextEncodeId(l->state ? PLIST_TEXT_EMPTY : PLIST_TEXT_EMPTY_SIGNUP));
        FrameShow(empty, records.empty());
    }
}

void PlHeaderCreate(unsigned id) {
    FrameSetTextStyle(id, 3);
    for (const auto& column : s_headerColumns) {
        const unsigned frame = FrameCreate(id, column[0] == 2 ? HEADER_NAME_STYLE : HEADER_TITLE_STYLE, column[0],
                                           CtlTextProc, const_cast<wchar_t*>(TextEncodeId(column[1])), L"Title");
        if (!frame)
            continue;
        const wchar_t* tip = TextEncodeId(column[2]);
        // The size is in bytes and includes the terminator: a tip of 10 characters takes 11 *
        // sizeof(wchar_t).
        FrameSetTip(frame, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
        FrameSetTipPlacement(frame, 10, 3, 0, 0);
    }
}

void PlHeaderSetType(unsigned id, uint32_t type) {
    const unsigned name = FrameGetChild(id, 2);
    if (!name)
        return;
    // The header outlives a change of tournament, so both cases set text and tip. Going from type
    // 1 to another type brings back 59850 and 61750, the pair PlHeaderCreate started with.
    CtlTextSetCodedText(name, TextEncodeId(type == 1 ? 59849 : 59850));
    const wchar_t* tip = TextEncodeId(type == 1 ? 61749 : 61750);
    FrameSetTip(name, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
}

}  // namespace

// The columns of a row and of the header, after an inset: 1 (40), name
// (the rest), 3 (80), 2 (80), 4 (100) for a row; the header the same.
void AtnPartyColumns(unsigned id, float width, float height, float inset, const unsigned children[5]) {
    // With inset 4 and width 500 the name gets 500 - 8 - 300 = 192, and the columns start at 4,
    // 44, 236, 316 and 396. A row of the same width has the same starts from the third column on,
    // so this table and the one in PcRowLayout must change together.
    const float widths[5] = {40, 0, 80, 80, 100};
    const float fixed = 40 + 80 + 80 + 100;
    float x = inset;
    for (unsigned i = 0; i < 5; ++i) {
        const float w = i == 1 ? width - 2 * inset - fixed : widths[i];
        AtnPlace(id, children[i], x, 0, w, height);
        // A name width below zero adds nothing, so the later columns do not slide back over the
        // first.
        x += w > 0 ? w : 0;
    }
}

int AtnPartyListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    PartyList* l = hdr->param ? static_cast<PartyList*>(*hdr->param) : nullptr;
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!l)
            PlListCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete l;
        *hdr->param = nullptr;
        break;
    case ATN_PLIST_MSG_REFILL:
        if (l)
            PlListRefill(id, l);
        return 1;
    case ATN_PLIST_MSG_SET:
        if (l) {
            // Choosing a tournament empties the view at once, but the new rows arrive only with
            // ATN_PLIST_MSG_REFILL.
            l->tournId = (uint32_t)param1;
            l->instance = (uint32_t)param2;
            if (unsigned view = PlListView(id)) {
                FrameSendMessage(view, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
                const MsnTournament* tourn = static_cast<const MsnTournament*>(MissionCliGetTourn(l->tournId));
                if (unsigned header = CtlViewGetHeader(view))
                    FrameSendMessage(header, ATN_HEADER_MSG_TYPE, MissionCliTournGetType(tourn), 0);
            }
        }
        return 1;
    case ATN_PLIST_MSG_ORDER:
        // Only stored; the rows on show keep their order until the next refill.
        if (l)
            l->order = (uint32_t)param1;
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // Both children get the whole area, since a refill shows one and hides the other.
            AtnPlace(id, ATN_PLIST_CHILD_VIEW, 0, 0, r->clientWidth, r->clientHeight);
            AtnPlace(id, ATN_PLIST_CHILD_EMPTY, 0, 0, r->clientWidth, r->clientHeight);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtnPartyHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The header keeps no state of its own, so unlike the list it does not ask for a parameter
    // slot.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        PlHeaderCreate(id);
        break;
    case ATN_HEADER_MSG_TYPE:
        PlHeaderSetType(id, (uint32_t)param1);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            static const unsigned s_children[5] = {1, 2, 3, 4, 5};
            AtnPartyColumns(id, r->clientWidth, r->clientHeight, 4, s_children);
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        // The height follows the font: a font height of 14 gives a header of 20.
        if (GmCtlSelectionRowSize(param1, FrameGetFontHeight(id) + 6))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
