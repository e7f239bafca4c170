// The heroes and henchmen pages of the party search window.
//
// Heroes: the account's heroes grouped by primary profession (1 to 10, in
// hero-table order within one; profession 0 is not listed), a hero the
// account gains later goes to the end.  Henchmen: the outpost's offered
// henchmen (the character client's listed agents) in list order.  Each
// entry marks whether it is in the own party; the marks follow the hero
// and henchman messages of the own party only.
#include "qv/ui/game/party/ptsearch.h"

#include <initializer_list>
#include <new>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmpartyutil.h"

namespace {
namespace search_members {

// Runs the heroes page and the henchmen page, each a single selectable frame list whose rows share
// one row procedure, told by a flag whether its code is a hero id or a henchman's agent id. A
// client message reaches the page, which finds the row by its item code and sends it an in-party
// message; the row keeps that state in its flags and redraws itself from them. A press travels the
// other way, from the row through the list's notification to the page, which passes it on to the
// window. Rows have to be in the list before marks are set, because a mark is kept only in its
// row.
enum : unsigned {
    MSG_HENCHMAN_OFFERED = 0x10000036,
    MSG_HENCHMAN_WITHDRAWN = 0x10000037,
    MSG_HERO_JOINED = 0x10000038,
    MSG_HERO_ADDED = 0x10000039,
    MSG_HERO_LEFT = 0x1000003B,
    MSG_PARTY_CHANGED = 0x10000112,

    MEMBER_MSG_DESELECT = 70,
    MEMBER_MSG_SELECT = 71,
    MEMBER_MSG_IN_PARTY = 73,
    MEMBER_NOTIFY_PRESS = 7,
    MEMBER_NOTIFY_DOUBLE = 8,
    MEMBER_HEIGHT = 24,
    LIST_CHILD = 0,

    TEXT_NAME = 1222,
    TEXT_IN_PARTY = 57760,
    HERO_PROFESSIONS = 10,

    COLOR_IN = 0xFFA0A0A0,
    COLOR_IN_SELECTED = 0xFFB4B4B4,
    COLOR_OUT = 0xFFF0F0F0,
    COLOR_OUT_SELECTED = 0xFFFFEAB8,
};

// State of one row, allocated when the frame is created and freed when it is destroyed. The
// pointer lives in the frame's own slot (hdr->param), so each handler has to cope with a null one.
// The code is the hero id or the agent id and equals the row's item code in the list.
struct SearchMember {
    unsigned frameId;
    uint32_t code;
    // PT_SEARCH_ENTRY_IN_PARTY and PT_SEARCH_ENTRY_SELECTED, which change independently of each
    // other. PT_SEARCH_ENTRY_MSG_FLAGS hands this value out as it is.
    unsigned flags;
    bool hero;
};

// Colours both texts from the flags, so it has to run again after each flag change. With flags 0x2
// (selected, not in the party) the name gets COLOR_OUT_SELECTED; with 0x3 it gets
// COLOR_IN_SELECTED, the same as the in-party text.
void MemberColour(const SearchMember* m) {
    const bool in = m->flags & PT_SEARCH_ENTRY_IN_PARTY, sel = m->flags & PT_SEARCH_ENTRY_SELECTED;
    CtlTextSetColor(FrameGetChild(m->frameId, PT_SEARCH_MEMBER_CHILD_NAME),
                    in ? (sel ? COLOR_IN_SELECTED : COLOR_IN) : (sel ? COLOR_OUT_SELECTED : COLOR_OUT));
    CtlTextSetColor(FrameGetChild(m->frameId, PT_SEARCH_MEMBER_CHILD_IN_PARTY), sel ? COLOR_IN_SELECTED : COLOR_IN);
}

// Fills the name label once, from the create message; the later messages of the row change marks
// and colours only.
void MemberName(const SearchMember* m) {
    const unsigned label = FrameGetChild(m->frameId, PT_SEARCH_MEMBER_CHILD_NAME);
    if (m->hero) {
        const HeroData* hero = CharCliFindHeroById(m->code);
        // Without a record the label is left without a text, but the row stays in the list under
        // its code.
        if (!hero) {
            LogMsg(LOG_SEVERITY_WARNING, "PartySearch: hero %u has no record", m->code);
            return;
        }
        const std::wstring professions = GmFormatProfessions(
            hero->values[HERO_VALUE_PRIMARY], hero->values[HERO_VALUE_SECONDARY], (int)hero->level);
        const ConstHero* constant = ConstHeroGet(hero->hero);
        // A hero's own name goes in as a plain string parameter, the default name as a coded text
        // from the constant table. A hero with neither falls back to text id 1.
        CtlTextSetCodedText(label, hero->name[0]
                                       ? TextEncodeIdArgs(TEXT_NAME, TEXT_PARAM_CODED1, professions.c_str(),
                                                          TEXT_PARAM_STR1 + 1, hero->name, 0)
                                       : TextEncodeIdArgs(TEXT_NAME, TEXT_PARAM_CODED1, professions.c_str(),
                                                          TEXT_PARAM_CODED1 + 1,
                                                          TextEncodeId(constant ? constant->textIds[0] : 1u), 0));
        return;
    }
    const std::wstring professions = GmAgentFormatProfession(m->code, true);
    const wchar_t* name = CharCliGetAgentName(m->code);
    CtlTextSetCodedText(label, TextEncodeIdArgs(TEXT_NAME, TEXT_PARAM_CODED1, professions.c_str(),
                                                TEXT_PARAM_CODED1 + 1, name ? name : TextEncodeId(1), 0));
}

// The procedure of both kinds of row; the hero flag is stored at creation and decides only how the
// name is looked up.
int MemberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, bool hero) {
    SearchMember* m = hdr->param ? static_cast<SearchMember*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        // param1 points at a slot holding the creation argument. The pages cast the code itself to
        // a pointer there, so the pointer's value is the code and must not be dereferenced.
        const uint32_t code = (uint32_t)reinterpret_cast<uintptr_t>(param1 ? *(void**)param1 : nullptr);
        // When the allocation fails the row stays without children, and the handlers below see a
        // null state and do nothing.
        m = new (std::nothrow) SearchMember{hdr->frameId, code, 0, hero};
        if (!m)
            return 0;
        *hdr->param = m;
        FrameSetMouseFlags(FrameCreate(hdr->frameId, 0x80300, PT_SEARCH_MEMBER_CHILD_NAME, CtlTextProc, nullptr,
                                       nullptr),
                           0, ~0u);
        if (const unsigned in = FrameCreate(hdr->frameId, 0x80300, PT_SEARCH_MEMBER_CHILD_IN_PARTY, CtlTextProc,
                                            nullptr, nullptr)) {
            FrameSetMouseFlags(in, 0, ~0u);
            CtlTextSetCodedText(in, TextEncodeId(TEXT_IN_PARTY));
            // Hidden at first to agree with the initial flags of 0; MEMBER_MSG_IN_PARTY is what
            // shows it.
            FrameShow(in, 0);
        }
        if (const unsigned highlight = FrameCreate(hdr->frameId, 0x300, PT_SEARCH_MEMBER_CHILD_HIGHLIGHT,
                                                   GmCtlSelectionProc, nullptr, L"Selection")) {
            FrameSetLayer(highlight, -1);
            FrameSetMouseFlags(highlight, 0, ~0u);
        }
        // Both calls look the labels up by child id, so they have to follow the creation of the
        // children.
        MemberName(m);
        MemberColour(m);
        return 0;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameSendMessage(FrameGetChild(hdr->frameId, PT_SEARCH_MEMBER_CHILD_HIGHLIGHT), GM_CTL_SELECTION_MSG_HOVER,
                         param1, 0);
        break;
    case FRAME_MSG_DESTROY:
        delete m;
        // The slot is cleared after the delete so that a message arriving later finds null instead
        // of a freed row.
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case MEMBER_MSG_DESELECT:
    case MEMBER_MSG_SELECT:
        if (m) {
            // Touches the selected bit alone, so a row keeps its in-party mark when the selection
            // moves away.
            m->flags = hdr->msgId == MEMBER_MSG_SELECT ? m->flags | PT_SEARCH_ENTRY_SELECTED
                                                       : m->flags & ~PT_SEARCH_ENTRY_SELECTED;
            MemberColour(m);
            FrameSendMessage(FrameGetChild(m->frameId, PT_SEARCH_MEMBER_CHILD_HIGHLIGHT),
                             GM_CTL_SELECTION_MSG_SELECTED, hdr->msgId == MEMBER_MSG_SELECT ? 1 : 0, 0);
        }
        return 0;
    case MEMBER_MSG_IN_PARTY:
        if (m) {
            m->flags = param1 ? m->flags | PT_SEARCH_ENTRY_IN_PARTY : m->flags & ~PT_SEARCH_ENTRY_IN_PARTY;
            FrameShow(FrameGetChild(m->frameId, PT_SEARCH_MEMBER_CHILD_IN_PARTY), param1 ? 1 : 0);
            MemberColour(m);
            // The name's width depends on whether the in-party text is shown, so the row is laid
            // out again after the text has been switched.
            FrameRelayout(hdr->frameId);
        }
        return 0;
    case PT_SEARCH_ENTRY_MSG_FLAGS:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = m ? m->flags : 0;
        return 0;
    case FRAME_MSG_BUTTON_DOWN:
        // A left press selects; a double click (the press's flag) activates.
        GmCtlSelectionRowButtonDown(hdr->frameId, param1, MEMBER_NOTIFY_PRESS, MEMBER_NOTIFY_DOUBLE);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const unsigned in = FrameGetChild(hdr->frameId, PT_SEARCH_MEMBER_CHILD_IN_PARTY);
            // The in-party text takes 100 units only while it is shown. In a row 300 wide and 24
            // high the name then gets 300 - 8 - 100 = 192 at x 4 and the text stands at 196; with
            // the text hidden the name gets 292. Both are 16 high, and a row of 108 or less leaves
            // the name no width.
            const float inWidth = in && FrameIsShown(in) ? 100.0f : 0.0f;
            const float inner = c->clientWidth > 8 + inWidth ? c->clientWidth - 8 - inWidth : 0;
            const FramePointF nameAt = {4, 4};
            const FrameSizeF nameSize = {inner, c->clientHeight > 8 ? c->clientHeight - 8 : 0};
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_SEARCH_MEMBER_CHILD_NAME), &nameAt, &nameSize);
            const FramePointF rowAt = {0, 0};
            const FrameSizeF rowSize = {c->clientWidth, c->clientHeight};
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_SEARCH_MEMBER_CHILD_HIGHLIGHT), &rowAt, &rowSize);
            if (inWidth) {
                const FramePointF inAt = {4 + inner, 4};
                const FrameSizeF inSize = {inWidth, nameSize.h};
                FrameSetPlacement(in, &inAt, &inSize);
            }
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, (float)MEMBER_HEIGHT};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned ListOf(unsigned frameId) {
    return FrameGetChild(frameId, LIST_CHILD);
}

// Sets or clears one row's mark. A code without a row is logged, so callers for which that is an
// ordinary case look the row up first, as the henchman handlers do.
void Mark(unsigned frameId, uint32_t code, unsigned inParty) {
    if (const unsigned item = CtlFrameListGetItemFrameId(ListOf(frameId), code))
        FrameSendMessage(item, MEMBER_MSG_IN_PARTY, inParty, 0);
    else
        LogMsg(LOG_SEVERITY_WARNING, "PartySearch: no entry %u to mark", code);
}

// Walks the list from each item to the one after it, using item codes as the position.
void MarkAll(unsigned frameId, unsigned inParty) {
    const unsigned list = ListOf(frameId);
    unsigned item = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
    while (item) {
        FrameSendMessage(item, MEMBER_MSG_IN_PARTY, inParty, 0);
        const unsigned at = code;
        // Zeroed before the next step so that the loop ends when the call finds no following item
        // and leaves the variable alone.
        item = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
    }
}

// Rebuilds the marks from the client's active heroes. All are cleared first, which is how a hero
// who has left loses the mark without a message of its own.
void HeroMarks(unsigned frameId) {
    MarkAll(frameId, 0);
    for (unsigned n = 0; const ActiveHero* active = CharCliEnumHeroes(n); ++n)
        Mark(frameId, active->hero, 1);
}

// The same rebuild for party 0, the own party. Henchmen in the party that this page does not list
// are passed over silently.
void HenchmanMarks(unsigned frameId) {
    MarkAll(frameId, 0);
    for (unsigned n = 0, count = PartyCliGetPartyList2Count(0); n < count; ++n)
        if (const PartyHenchman* h = PartyCliGetPartyList2Entry(0, n))
            if (CtlFrameListGetItemFrameId(ListOf(frameId), h->agentId))
                Mark(frameId, h->agentId, 1);
}

// The list's notifications passed on to the page: a selection as 7 with
// the item code (0 when cleared), an entry's double click as 6.
bool PassOn(const FrameMsgHdr* hdr, uintptr_t param1) {
    // Returns true for every notification of the list child, so none of them reaches the default
    // procedure, whether or not the window is told.
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
    if (!n || n->childId != LIST_CHILD)
        return false;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        // An item notification wraps the row's own: here param1 points to the inner record, while
        // in the selected notification below it is the item code itself. A single press is not
        // forwarded from here; the window hears of it through the selection.
        const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (inner && inner->notifyId == MEMBER_NOTIFY_DOUBLE)
            FrameNotify(hdr->frameId, PT_SEARCH_LIST_NOTIFY_ACTIVATE, 0, 0);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
        FrameNotify(hdr->frameId, PT_SEARCH_LIST_NOTIFY_SELECT, n->param1, 0);
    else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED)
        FrameNotify(hdr->frameId, PT_SEARCH_LIST_NOTIFY_SELECT, 0, 0);
    return true;
}

// Messages handled alike by both pages. True means answered; the size change places the list but
// returns false, so the caller still runs the default procedure.
bool ListCommon(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case PT_SEARCH_LIST_MSG_SELECTION:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2)) {
            unsigned code = 0;
            *out = CtlFrameListGetSelection(ListOf(hdr->frameId), &code) ? code : 0;
        }
        return true;
    // Taken without effect, since these rows show nothing that depends on the party's size.
    case PT_SEARCH_LIST_MSG_PARTY_SIZE:
        return true;
    case FRAME_MSG_NOTIFY_CHILD:
        return PassOn(hdr, param1);
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const FramePointF at = {0, 0};
            const FrameSizeF size = {c->clientWidth, c->clientHeight};
            FrameSetPlacement(ListOf(hdr->frameId), &at, &size);
        }
        return false;
    default:
        return false;
    }
}

}  // namespace search_members
}  // namespace
using namespace search_members;

int PtSearchHeroProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return MemberProc(hdr, param1, param2, true);
}

int PtSearchHenchmanProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return MemberProc(hdr, param1, param2, false);
}

int PtSearchHeroListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned list = FrameCreate(hdr->frameId, 0x300, LIST_CHILD, CtlFrameListSelectableProc, nullptr, nullptr);
        // One pass over all heroes per profession gives the grouping without a sort function.
        // Heroes with the primary professions 3, 1, 3 are added as 1, 3, 3, and the two with 3
        // keep their table order.
        for (unsigned profession = 1; profession <= HERO_PROFESSIONS; ++profession)
            for (unsigned n = 0; const HeroData* hero = CharCliEnumHeroes2(n); ++n)
                if (hero->values[HERO_VALUE_PRIMARY] == profession)
                    CtlFrameListAddItem(list, 0, hero->hero, PtSearchHeroProc, (void*)(uintptr_t)hero->hero);
        // Only after the rows are there: a mark for a missing row would be logged and lost.
        HeroMarks(hdr->frameId);
        for (unsigned msg : {MSG_HERO_JOINED, MSG_HERO_LEFT, MSG_HERO_ADDED, MSG_PARTY_CHANGED})
            FrameRegisterMessage(hdr->frameId, msg);
        return 0;
    }
    case MSG_HERO_JOINED:
    case MSG_HERO_LEFT:
        if (const ActiveHero* active = reinterpret_cast<const ActiveHero*>(param1))
            Mark(hdr->frameId, active->hero, hdr->msgId == MSG_HERO_JOINED ? 1 : 0);
        return 0;
    case MSG_HERO_ADDED:
        // A hero already listed is left alone, so a repeated message adds no second row. A new row
        // is unmarked, so its mark is set at once, taken from whether the record has an agent.
        if (const HeroData* hero = reinterpret_cast<const HeroData*>(param1))
            if (!CtlFrameListGetItemFrameId(ListOf(hdr->frameId), hero->hero))
                if (const unsigned item = CtlFrameListAddItem(ListOf(hdr->frameId), 0, hero->hero, PtSearchHeroProc,
                                                              (void*)(uintptr_t)hero->hero))
                    FrameSendMessage(item, MEMBER_MSG_IN_PARTY, hero->agent ? 1 : 0, 0);
        return 0;
    case MSG_PARTY_CHANGED:
        HeroMarks(hdr->frameId);
        return 0;
    default:
        if (ListCommon(hdr, param1, param2))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int PtSearchHenchmanListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned list = FrameCreate(hdr->frameId, 0x300, LIST_CHILD, CtlFrameListSelectableProc, nullptr, nullptr);
        // The enumeration keeps its place in the cursor and ends at agent id 0.
        unsigned cursor = 0;
        while (const uint32_t agent = CharCliEnumIntList(&cursor))
            CtlFrameListAddItem(list, 0, agent, PtSearchHenchmanProc, (void*)(uintptr_t)agent);
        HenchmanMarks(hdr->frameId);
        for (unsigned msg : {MSG_HENCHMAN_OFFERED, MSG_HENCHMAN_WITHDRAWN, MSG_PARTY_CHANGED})
            FrameRegisterMessage(hdr->frameId, msg);
        PtRegisterPartyMessages(hdr->frameId);
        return 0;
    }
    case MSG_HENCHMAN_OFFERED:
        if (const uint32_t* agent = reinterpret_cast<const uint32_t*>(param1))
            if (!CtlFrameListGetItemFrameId(ListOf(hdr->frameId), *agent)) {
                CtlFrameListAddItem(ListOf(hdr->frameId), 0, *agent, PtSearchHenchmanProc, (void*)(uintptr_t)*agent);
                // A henchman can be in the own party already when the offer arrives, so the new
                // row is checked against the party list. The position is only an output the call
                // asks for.
                unsigned position = 0;
                if (PartyCliFindInPartyList2(0, *agent, &position))
                    Mark(hdr->frameId, *agent, 1);
            }
        return 0;
    case MSG_HENCHMAN_WITHDRAWN:
        if (const uint32_t* agent = reinterpret_cast<const uint32_t*>(param1)) {
            if (CtlFrameListGetItemFrameId(ListOf(hdr->frameId), *agent))
                FrameSendMessage(ListOf(hdr->frameId), CTL_FRAMELIST_MSG_REMOVE, *agent, 0);
            else
                LogMsg(LOG_SEVERITY_WARNING, "PartySearch: henchman %u to remove is not listed", *agent);
        }
        return 0;
    case MSG_PARTY_CHANGED:
        HenchmanMarks(hdr->frameId);
        return 0;
    // The record is read in two ways: the party id as a 32-bit word at its start, the entry as the
    // second pointer-sized word. On a 64-bit build that pointer lies at byte 8, not 4. Other
    // parties' messages and henchmen not listed here are ignored.
    case PT_MSG_HENCHMAN_ADDED:
        // {party, henchman entry}: the party id is the first 32-bit word.
        if (const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1))
            if (*reinterpret_cast<const uint32_t*>(param1) == 0 && record[1]) {
                const uint32_t agent = reinterpret_cast<const PartyHenchman*>(record[1])->agentId;
                if (CtlFrameListGetItemFrameId(ListOf(hdr->frameId), agent))
                    Mark(hdr->frameId, agent, 1);
            }
        return 0;
    // Unlike the record of an added henchman, this one holds two 32-bit words, so the agent id is
    // at byte 4.
    case PT_MSG_HENCHMAN_REMOVED:
        // {party, agent id} as 32-bit words.
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1))
            if (words[0] == 0 && CtlFrameListGetItemFrameId(ListOf(hdr->frameId), words[1]))
                Mark(hdr->frameId, words[1], 0);
        return 0;
    case PT_MSG_HENCHMEN_CLEARED:
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1))
            if (words[0] == 0)
                MarkAll(hdr->frameId, 0);
        return 0;
    default:
        // PtRegisterPartyMessages can bring in party messages that have no case above; they end
        // here instead of going on to the shared handling.
        if (PtIsPartyMessage(hdr->msgId))
            return 0;
        if (ListCommon(hdr, param1, param2))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
