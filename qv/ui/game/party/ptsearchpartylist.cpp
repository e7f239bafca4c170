// The parties page of the party search window.
//
// The board is the party client's: every entry lives in the category its
// record names, categories shown in the order 1, 2, 0, 4, 3, each with a
// header that collapses it (the collapsed state is a preference flag).  An
// entry's row is found by its entry id, the item code in its category's
// list.  Within a category rows with open requests come first (both,
// outgoing, incoming, none), then by the board's sort key.  With territory
// 2 and preference 43 clear, parties of another language stay hidden until
// a request passes between them and the player; a category with nothing
// shown hides altogether.  A header row names the entries' columns over
// the categories, which scroll in the game's view.  Each entry carries a
// tool tip built by the entry's own procedure (style 0x1000): the leader,
// a line naming a pending request, then size, district and description.
// A press selects an entry, a double click (the press's flag) asks the
// window to press its main button.
//
// Descriptions are other players' text: they are run through the chat
// filter and shown as a literal parameter of a plain text, never as
// mark-up.  A category number above 4 is logged and the entry left out.
#include "qv/ui/game/party/ptsearch.h"

#include <initializer_list>
#include <new>
#include <string>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/chat/ctfilter.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {
namespace search_board {

// Shows the party-search board as three nested levels: the page, a scrolling list of categories,
// and in each category a selectable list of entry rows. Board messages from the client arrive at
// the page, which sends them down to a category and its rows; answers come back through a pointer
// in param2. Presses and selections go up as notifications, wrapped once more at each list, until
// the page tells the window. The page holds the one selection that counts and clears the list of
// the category that had it before. After a change to a category's shown rows, its visibility has
// to be worked out again from its count.
enum : unsigned {
    MSG_SEARCH_ADDED = 0x10000131,
    MSG_SEARCH_RESET = 0x10000132,
    MSG_SEARCH_REMOVED = 0x10000133,
    MSG_SEARCH_CHANGED = 0x10000134,
    MSG_SEARCH_INCOMING = 0x10000135,
    MSG_SEARCH_CLOSED = 0x10000136,
    MSG_SEARCH_OUTGOING = 0x10000137,

    CATEGORY_MSG_ADD = 70,
    CATEGORY_MSG_RESET = 72,
    CATEGORY_MSG_SIZES = 73,
    CATEGORY_MSG_COUNT = 75,
    CATEGORY_MSG_REMOVE = 76,
    CATEGORY_MSG_FIRST = 77,
    CATEGORY_MSG_REQUESTS = 78,
    CATEGORY_MSG_SELECT = 79,
    CATEGORY_MSG_FILTER = 81,
    CATEGORY_MSG_REFRESH = 82,
    CATEGORY_NOTIFY_SELECT = 7,
    CATEGORY_NOTIFY_ACTIVATE = 6,
    CATEGORY_NONE = 5,

    ENTRY_MSG_DESELECT = 70,
    ENTRY_MSG_SELECT = 71,
    ENTRY_MSG_REFRESH = 74,
    ENTRY_NOTIFY_PRESS = 7,
    ENTRY_NOTIFY_DOUBLE = 8,
    ENTRY_HEIGHT = 24,

    REQUEST_INCOMING = 0x1,
    REQUEST_OUTGOING = 0x2,

    TEXT_LEADER = 1222,
    TEXT_DESCRIPTION = 57736,
    TEXT_TIP_DESCRIPTION = 57775,
    TEXT_TIP_SIZE = 57778,
    TEXT_TIP_DISTRICT = 57776,
    TEXT_TIP_INCOMING = 57770,
    TEXT_TIP_OUTGOING = 57771,
    TEXT_TIP_BOTH = 57772,
    ENTRY_STYLE_TIP = 0x1000,               // the entry's tool tip
    ENTRY_CHILD_TIP_REQUESTS = 2,           // the tool tip's request line
    TIP_WIDTH = 400,
    TIP_TEXT_STYLE = 8,
    TEXT_DISTRICT_SAME_T2 = 57762,
    TEXT_DISTRICT_SAME = 52270,
    TEXT_DISTRICT_T2 = 57761,
    TEXT_DISTRICT = 52269,
    TEXT_OWN_FLAGGED = 64898,
    TEXT_OTHER_FLAGGED = 64056,
    TEXT_PLAIN = 8,

    COLOR_OWN = 0xFFA0A0A0,
    COLOR_OWN_SELECTED = 0xFFB4B4B4,
    COLOR_OTHER = 0xFFF0F0F0,
    COLOR_OTHER_SELECTED = 0xFFFFEAB8,
};

// Indexed by how the entry's party would fit with the own one: 0 below the limit, 1 exactly at it,
// 2 above it. The two arrays for a second number, further down, use the same index.
const unsigned SIZE_TEXTS[3] = {52271, 52272, 52273};

// The header row: text style 3, the columns' titles over the entries'.
enum : unsigned { HEADER_TEXT_STYLE = 3, HEADER_INDENT = 38 };
// The widths repeat those in EntryLayout and the two have to change together, or the titles no
// longer stand over their columns. The last width is not read, because that column takes the rest
// of the row.
const struct {
    unsigned text, style;
    float width;
} HEADER_COLUMNS[4] = {{47766, 0x82300, 200}, {47767, 0x84300, 50}, {47768, 0x84300, 60}, {47769, 0x82300, 0}};
const unsigned SIZE_TEXTS_SECOND[3] = {57788, 57790, 57792};
const unsigned SIZE_TEXTS_SECOND_TIP[3] = {57787, 57789, 57791};

// Asks the client afresh and packs the answer into two bits, giving 0 to 3. The icon index and the
// rank table both rely on this numbering.
unsigned Requests(unsigned entryId) {
    return (PartyCliSearchTest(entryId) ? REQUEST_INCOMING : 0u) |
           (PartyCliSearchTest2(entryId) ? REQUEST_OUTGOING : 0u);
}

// ---- board entry ----

// The request icons, shared by every board entry: incoming, outgoing, both.
HFrameImageList s_imageList;


// State of one board row or of its tool tip, both built by PtSearchPartyProc. It holds the entry
// id and not a record pointer, so each refresh looks the record up again and can notice that it is
// gone.
struct SearchParty {
    unsigned frameId;
    uint32_t searchId;
    // A copy of the request bits for drawing, renewed when the row is refreshed. Sorting and
    // filtering do not use it but ask the client through Requests.
    unsigned requests;
    bool selected;
    bool tip;                   // the tool-tip variant: no icon, no highlight, no colours
};

void EntryColour(const SearchParty* e) {
    if (e->tip)
        return;
    // The own entry is recognised by comparing ids at the time of drawing, so a row takes the
    // right colours at its next refresh if the own entry has changed.
    const bool own = e->searchId == PartyCliGetOwnSearchEntryId();
    const uint32_t colour = own ? (e->selected ? COLOR_OWN_SELECTED : COLOR_OWN)
                                : (e->selected ? COLOR_OTHER_SELECTED : COLOR_OTHER);
    for (unsigned child : {PT_SEARCH_ENTRY_CHILD_LEADER, PT_SEARCH_ENTRY_CHILD_SIZE,
                           PT_SEARCH_ENTRY_CHILD_DISTRICT, PT_SEARCH_ENTRY_CHILD_DESCRIPTION})
        CtlTextSetColor(FrameGetChild(e->frameId, child), colour);
}

// Adds the own party's size without henchmen to the entry's. With a limit of 8 and an own party of
// 3, an entry of 4 gives 7 and index 0, one of 5 gives 8 and index 1, one of 6 gives 9 and index
// 2. The own entry uses index 0, since adding the party to itself would be meaningless.
void EntryRefreshSize(const SearchParty* e, const PartySearchEntry* entry) {
    const unsigned limit = PtGetMissionPartyLimit();
    const unsigned sum = PtGetPartySizeNoHenchmen(0) + entry->valueH;
    const unsigned fit = e->searchId == PartyCliGetOwnSearchEntryId() || sum < limit ? 0 : sum == limit ? 1 : 2;
    // valueI of 0 selects the texts without a second number. Otherwise the list row and the tool
    // tip each have a wording of their own.
    const unsigned text = !entry->valueI ? SIZE_TEXTS[fit] : e->tip ? SIZE_TEXTS_SECOND_TIP[fit] : SIZE_TEXTS_SECOND[fit];
    const wchar_t* coded = TextEncodeIdArgs(text, TEXT_PARAM_NUM1, entry->valueH, TEXT_PARAM_NUM1 + 1, limit,
                                            TEXT_PARAM_NUM1 + 2, entry->valueI, 0);
    if (e->tip)
        coded = TextEncodeIdArgs(TEXT_TIP_SIZE, TEXT_PARAM_CODED1, coded, 0);
    CtlTextSetCodedText(FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_SIZE), coded);
}

// The tool tip's line naming a request between the player and this party.
void EntryTipRequests(const SearchParty* e, const PartySearchEntry* entry) {
    // Only the tool tip creates this child, so for a list row the lookup gives 0 and the call does
    // nothing.
    const unsigned line = FrameGetChild(e->frameId, ENTRY_CHILD_TIP_REQUESTS);
    if (!line)
        return;
    const unsigned text = e->requests == REQUEST_INCOMING   ? (unsigned)TEXT_TIP_INCOMING
                          : e->requests == REQUEST_OUTGOING ? (unsigned)TEXT_TIP_OUTGOING
                          : e->requests                     ? (unsigned)TEXT_TIP_BOTH
                                                            : 0u;
    if (text)
        CtlTextSetCodedText(line, TextEncodeIdArgs(text, TEXT_PARAM_STR1, entry->name, 0));
    // Hiding the line also removes it from the tip's height, because TipLayout skips hidden
    // children.
    FrameShow(line, text != 0);
}

// The list entry's tool tip: the same procedure builds it from the entry id.
void EntryAttachTip(const SearchParty* e) {
    // The tip variant gets no tip of its own. What is handed over is the address and size of the
    // id, unlike a list row, which gets the id as the pointer's value.
    if (!e->tip)
        FrameSetTip(e->frameId, ENTRY_STYLE_TIP, PtSearchPartyProc, &e->searchId, sizeof(e->searchId));
}

void EntryIcon(const SearchParty* e) {
    const unsigned icon = e->tip ? 0u : FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_ICON);
    if (!icon)
        return;
    // The bits 1, 2 and 3 become images 0, 1 and 2, the order incoming, outgoing, both. Without an
    // image list the icon's visibility still follows the requests.
    if (e->requests && s_imageList)
        CtlImageListSetImage(icon, s_imageList, (int)e->requests - 1);
    FrameShow(icon, e->requests != 0);
}

// Fills a row or a tip from the client's record. It draws the stored request bits, so callers have
// to renew those first; the create handler does so when it sets up the state.
void EntryRefresh(SearchParty* e) {
    EntryIcon(e);
    const PartySearchEntry* entry = PartyCliGetSearchEntry(e->searchId);
    // A row whose record has gone keeps the texts it had and stays until it is removed by its id.
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "PartySearch: board entry %u is gone", e->searchId);
        return;
    }
    const std::wstring professions = GmFormatProfessions(entry->valueJ, entry->valueK, (int)entry->valueL);
    CtlTextSetCodedText(FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_LEADER),
                        TextEncodeIdArgs(TEXT_LEADER, TEXT_PARAM_CODED1, professions.c_str(), TEXT_PARAM_STR1 + 1,
                                         entry->name, 0));
    EntryRefreshSize(e, entry);
    const bool own = e->searchId == PartyCliGetOwnSearchEntryId();
    const bool t2 = PtIsTerritory2();
    // The same district needs both the number and the region to match, so district 2 of another
    // region gets the ordinary text. The own entry gets that text too, wherever it stands.
    const bool same = !own && (int32_t)entry->districtNumber == MissionCliGetDistrictNumber() &&
                      entry->districtRegion == MissionCliGetDistrictRegion();
    const unsigned districtText = same ? (t2 ? TEXT_DISTRICT_SAME_T2 : TEXT_DISTRICT_SAME)
                                       : (t2 ? TEXT_DISTRICT_T2 : TEXT_DISTRICT);
    const wchar_t* district = TextEncodeIdArgs(districtText, TEXT_PARAM_NUM1, entry->districtNumber, 0);
    if (e->tip)
        district = TextEncodeIdArgs(TEXT_TIP_DISTRICT, TEXT_PARAM_CODED1, district, 0);
    CtlTextSetCodedText(FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_DISTRICT), district);
    EntryTipRequests(e, entry);
    // Another player's words: filtered, then a literal parameter of a
    // plain text, so nothing in them is read as mark-up.
    wchar_t description[PARTY_SEARCH_TEXT_CHARS + 1] = {};
    // wcsncpy writes no terminator when the source fills the whole count. The array is one
    // character longer and zeroed, so the copy ends properly even then.
    wcsncpy(description, entry->description, PARTY_SEARCH_TEXT_CHARS);
    // Works on the local copy, so the client's record keeps the words as they came and a later
    // change of the filter level can be applied to them.
    ChatFilterText(description, PrefGetChatFilterLevel());
    const unsigned descFrame = FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_DESCRIPTION);
    // Bit 0 of valueG. A flagged entry shows its line even when the description is empty.
    const bool flagged = entry->valueG & 1;
    if (description[0] || flagged) {
        // The outer text depends on whose entry it is and on the flag. For another party's flagged
        // entry PartyCliGetFlagBit4 picks between two neighbouring ids, 64056 or 64057.
        const unsigned outer = own ? (flagged ? TEXT_OWN_FLAGGED : TEXT_PLAIN)
                                   : (flagged ? TEXT_OTHER_FLAGGED + (PartyCliGetFlagBit4() ? 1 : 0) : TEXT_PLAIN);
        const wchar_t* inner = description[0] ? TextEncodeIdArgs(e->tip ? TEXT_TIP_DESCRIPTION : TEXT_DESCRIPTION,
                                                                 TEXT_PARAM_STR1, description, 0)
                                              : nullptr;
        CtlTextSetCodedText(descFrame, inner ? TextEncodeIdArgs(outer, TEXT_PARAM_CODED1, inner, 0)
                                             : TextEncodeId(outer));
        FrameShow(descFrame, 1);
    } else {
        FrameShow(descFrame, 0);
    }
    EntryColour(e);
    EntryAttachTip(e);
}

// The tool tip's lines from the top: the leader, the request line when
// there is one, a line's space, then size, district and description.
const unsigned TIP_STACK[] = {PT_SEARCH_ENTRY_CHILD_LEADER, ENTRY_CHILD_TIP_REQUESTS, 0,
                              PT_SEARCH_ENTRY_CHILD_SIZE, PT_SEARCH_ENTRY_CHILD_DISTRICT,
                              PT_SEARCH_ENTRY_CHILD_DESCRIPTION};

float TipLayout(unsigned frameId, float width, float top, bool place) {
    const FrameSizeF limits = {width, 0};
    float y = top;
    for (unsigned child : TIP_STACK) {
        // 0 in the stack stands for the blank space. It is also the icon's child id, which is free
        // for this because a tip has no icon.
        if (!child) {
            y -= FrameGetFontHeight(frameId);
            continue;
        }
        const unsigned frame = FrameGetChild(frameId, child);
        if (!frame || !FrameIsShown(frame))
            continue;
        // The height follows from the width, since texts wrap, so measuring and placing agree only
        // when both are given the same width.
        const float h = FrameCalcDims(frame, &limits).h;
        y -= h;
        if (place) {
            const FramePointF at = {0, y};
            const FrameSizeF size = {width, h};
            FrameSetPlacement(frame, &at, &size);
        }
    }
    return top - y;
}

// Builds the tip's children and then fills them. The refresh has to come after the creation,
// because it finds the texts by child id.
void TipCreate(SearchParty* e) {
    const unsigned id = e->frameId;
    if (const unsigned leader = FrameCreate(id, 0x300, PT_SEARCH_ENTRY_CHILD_LEADER, CtlTextProc, nullptr, nullptr))
        FrameSetTextStyle(leader, TIP_TEXT_STYLE);
    if (const unsigned line = FrameCreate(id, 0x300, ENTRY_CHILD_TIP_REQUESTS, CtlTextProc, nullptr, nullptr))
        FrameShow(line, 0);
    FrameCreate(id, 0x2300, PT_SEARCH_ENTRY_CHILD_SIZE, CtlTextProc, nullptr, nullptr);
    FrameCreate(id, 0x2300, PT_SEARCH_ENTRY_CHILD_DISTRICT, CtlTextProc, nullptr, nullptr);
    FrameCreate(id, 0x300, PT_SEARCH_ENTRY_CHILD_DESCRIPTION, CtlTextProc, nullptr, nullptr);
    EntryRefresh(e);
    FramePushClass(id, UiCtlTipProc, 0);
}

// Places icon and columns from left to right, 2 apart. In a row 500 wide the leader is at 38, the
// size at 240, the district at 292 and the description at 354 with 142 left. In one 280 wide the
// size is cut to 40, and the district and description get no width.
void EntryLayout(const SearchParty* e, float width, float height) {
    const float widths[] = {200, 50, 60};
    const unsigned children[] = {PT_SEARCH_ENTRY_CHILD_LEADER, PT_SEARCH_ENTRY_CHILD_SIZE,
                                 PT_SEARCH_ENTRY_CHILD_DISTRICT};
    const FramePointF iconAt = {4, 2};
    const FrameSizeF iconSize = {32, 16};
    FrameSetPlacement(FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_ICON), &iconAt, &iconSize);
    // The icon's margin, its width and a gap: 38, the same as HEADER_INDENT.
    float x = 4 + 32 + 2;
    for (unsigned n = 0; n < 3; ++n) {
        const float w = x + widths[n] > width ? (width > x ? width - x : 0) : widths[n];
        const FramePointF at = {x, 2};
        const FrameSizeF size = {w, height - 4};
        FrameSetPlacement(FrameGetChild(e->frameId, children[n]), &at, &size);
        x += w + 2;
    }
    const FramePointF at = {x, 2};
    const FrameSizeF size = {width > x + 4 ? width - x - 4 : 0, height - 4};
    FrameSetPlacement(FrameGetChild(e->frameId, PT_SEARCH_ENTRY_CHILD_DESCRIPTION), &at, &size);
}

// ---- category ----

struct SearchCategory {
    unsigned frameId;
    unsigned category;
    // All rows of the category, hidden ones included.
    unsigned countTotal;
    // The rows the language filter lets through. The page hides the category when this is 0, so it
    // has to change with each showing, hiding, adding and removing of a row. Collapsing the
    // category leaves it alone, and the header stays on screen.
    unsigned countUnfiltered;
};

unsigned CategoryList(const SearchCategory* c) {
    return FrameGetChild(c->frameId, PT_SEARCH_CATEGORY_CHILD_LIST);
}

void CategoryTitle(const SearchCategory* c) {
    const PtSearchCategoryBlock block = {c->frameId, c->category, c->countTotal, c->countUnfiltered};
    PtSearchCategorySetTitle(&block);
}

// The list passes item frames; an item's child id is its code, here the entry id. 1 means a goes
// after b. If either record is missing the answer is 0.
int CategorySort(unsigned itemA, unsigned itemB) {
    const PartySearchEntry* a = PartyCliGetSearchEntry(FrameGetChildId(itemA));
    const PartySearchEntry* b = PartyCliGetSearchEntry(FrameGetChildId(itemB));
    return a && b && PtSearchPartyCompare(a, b) ? 1 : 0;
}

// Applies the filter to one row; true when its shown state changed.
bool CategoryFilterOne(SearchCategory* c, unsigned entryId) {
    const unsigned list = CategoryList(c);
    const bool shown = !PtSearchPartyIsFiltered(PartyCliGetSearchEntry(entryId));
    // An unchanged row returns here, so filtering again any number of times moves the count only
    // when a row really changes.
    if (CtlFrameListIsItemShown(list, entryId) == shown)
        return false;
    CtlFrameListShowItem(list, entryId, shown);
    if (shown)
        ++c->countUnfiltered;
    else if (c->countUnfiltered)
        --c->countUnfiltered;
    return true;
}

// Adds one row and ignores an entry that is already listed. The total goes up only once the list
// has accepted the row.
void CategoryAdd(SearchCategory* c, unsigned entryId, bool title) {
    const unsigned list = CategoryList(c);
    if (!list || CtlFrameListGetItemFrameId(list, entryId))
        return;
    if (!CtlFrameListAddItem(list, 0, entryId, PtSearchPartyProc, (void*)(uintptr_t)entryId))
        return;
    ++c->countTotal;
    // A new row counts as shown, so only a filtered one needs a call. It is part of the total but
    // not of the unfiltered count.
    if (PtSearchPartyIsFiltered(PartyCliGetSearchEntry(entryId)))
        CtlFrameListShowItem(list, entryId, false);
    else
        ++c->countUnfiltered;
    if (title)
        CategoryTitle(c);
}

// Calls f with each row's frame and code, hidden rows included. The next row is looked up from the
// current code after f has run, so f must not remove the row it is given; hiding it is fine.
template <class F>
void CategoryEach(const SearchCategory* c, F f) {
    const unsigned list = CategoryList(c);
    unsigned item = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
    while (item) {
        const unsigned at = code;
        f(item, at);
        item = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
    }
}

void CategoryCreate(SearchCategory* c) {
    const unsigned id = c->frameId;
    const unsigned header = FrameCreate(id, 0x300, PT_SEARCH_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc,
                                        const_cast<wchar_t*>(TextEncodeId(PtGetSearchCategoryText(c->category))),
                                        nullptr);
    // The preference flag means collapsed, so a flag that is clear gives an open category. Header
    // and list are both set from this value and have to agree.
    const bool expanded = PrefGetFlag(PtSearchCategoryPrefFlag(c->category)) == 0;
    FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, expanded ? 1 : 0, 0);
    const unsigned list = FrameCreate(id, 0x4200, PT_SEARCH_CATEGORY_CHILD_LIST, CtlFrameListSelectableProc,
                                      nullptr, nullptr);
    CtlFrameListSetSortFunc(list, CategorySort);
    FrameShow(list, expanded ? 1 : 0);
}

const unsigned CATEGORY_STACK[] = {PT_SEARCH_CATEGORY_CHILD_HEADER, PT_SEARCH_CATEGORY_CHILD_LIST};

// ---- parties list ----

struct SearchPartyList {
    unsigned frameId;
    uint32_t selected;
    // CATEGORY_NONE while nothing is selected. Its value, 5, lies just past the category numbers 0
    // to 4, so it cannot be taken for a category.
    unsigned selectedCategory;
};

unsigned ListCategories(const SearchPartyList* l) {
    return FrameGetChild(l->frameId, PT_SEARCH_PARTIES_CHILD_CATEGORIES);
}

unsigned ListCategory(const SearchPartyList* l, unsigned category) {
    return CtlFrameListGetItemFrameId(ListCategories(l), category);
}

// Shows the category only while it has unfiltered rows. Needed after each message that may alter
// that count, or an empty header would stay or a filled category would remain hidden.
void ListVisibility(const SearchPartyList* l, unsigned category) {
    const unsigned frame = ListCategory(l, category);
    if (!frame)
        return;
    uint32_t count = 0;
    FrameSendMessage(frame, CATEGORY_MSG_COUNT, 0, (uintptr_t)&count);
    CtlFrameListShowItem(ListCategories(l), category, count != 0);
}

// Guards the category number of a board record before it is used to address a category; callers
// drop the entry when this is false.
bool ValidCategory(unsigned category) {
    if (category < PT_SEARCH_CATEGORIES)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "PartySearch: board category %u is unknown; the entry is not listed", category);
    return false;
}

void ListAdd(SearchPartyList* l, const PartySearchEntry* entry) {
    if (!entry || !ValidCategory(entry->searchType))
        return;
    FrameSendMessage(ListCategory(l, entry->searchType), CATEGORY_MSG_ADD, entry->entryId, 0);
    ListVisibility(l, entry->searchType);
}

// Tries every category instead of asking the record, because in ListChanged the record may already
// name the new category while the row is still in the old one. It stops at the first category that
// reports a removal.
void ListRemove(SearchPartyList* l, unsigned entryId) {
    for (unsigned category = 0; category < PT_SEARCH_CATEGORIES; ++category) {
        uint32_t removed = 0;
        FrameSendMessage(ListCategory(l, category), CATEGORY_MSG_REMOVE, entryId, (uintptr_t)&removed);
        if (removed) {
            ListVisibility(l, category);
            // The selection goes with the row, and the window is told 0 so that its buttons no
            // longer refer to this entry.
            if (l->selected == entryId) {
                l->selected = 0;
                l->selectedCategory = CATEGORY_NONE;
                FrameNotify(l->frameId, PT_SEARCH_LIST_NOTIFY_SELECT, 0, 0);
            }
            return;
        }
    }
}

void ListCreate(SearchPartyList* l) {
    FrameCreate(l->frameId, 0x300, PT_SEARCH_PARTIES_CHILD_HEADER, PtSearchPartyListHeaderProc, nullptr, L"Header");
    // The categories scroll in the game's view (its bar on the right);
    // frame-list messages sent to the view reach its content list.
    CtlViewCreate content = {0x300, CtlFrameListProc, nullptr};
    const unsigned categories = FrameCreate(l->frameId,
                                            0x300 | CTL_VIEW_STYLE_RIGHT_ALIGN | CTL_VIEW_STYLE_SCROLL_ON_RIGHT,
                                            PT_SEARCH_PARTIES_CHILD_CATEGORIES, UiCtlViewProc, &content, L"Parties");
    for (unsigned n = 0; n < PT_SEARCH_CATEGORIES; ++n) {
        const unsigned category = PtGetSearchOrder(n);
        CtlFrameListAddItem(categories, 0, category, PtSearchPartyCategoryProc, (void*)(uintptr_t)category);
        // Hidden until the entries have been counted below.
        CtlFrameListShowItem(categories, category, false);
    }
    // Entries are sent straight to their categories; visibility is settled once per category
    // afterwards instead of after each entry.
    unsigned cursor = 0;
    while (const PartySearchEntry* entry = PartyCliSearchEnum(&cursor))
        if (ValidCategory(entry->searchType))
            FrameSendMessage(ListCategory(l, entry->searchType), CATEGORY_MSG_ADD, entry->entryId, 0);
    for (unsigned category = 0; category < PT_SEARCH_CATEGORIES; ++category) {
        ListVisibility(l, category);
        // The first selection goes by category number, not by the order on screen, and takes the
        // first shown row. The request for it also selects that row in the category's list.
        if (!l->selected && CtlFrameListIsItemShown(categories, category)) {
            uint32_t first = 0;
            FrameSendMessage(ListCategory(l, category), CATEGORY_MSG_FIRST, 0, (uintptr_t)&first);
            if (first) {
                l->selected = first;
                l->selectedCategory = category;
            }
        }
    }
    // Relies on the seven search messages having consecutive ids, 0x10000131 to 0x10000137.
    for (unsigned msg = MSG_SEARCH_ADDED; msg <= MSG_SEARCH_OUTGOING; ++msg)
        FrameRegisterMessage(l->frameId, msg);
}

// Moves the page's selection. Each category has a list with a selection of its own, so the
// previous category has to be cleared, or two rows would look selected. The fields are written
// last, so the page ends up with the new entry whatever the two messages cause on the way. An
// entry id of 0 clears the selection.
void ListSelect(SearchPartyList* l, unsigned category, uint32_t entryId) {
    FrameSendMessage(ListCategory(l, category), CATEGORY_MSG_SELECT, entryId, 0);
    if (l->selectedCategory != CATEGORY_NONE && l->selectedCategory != category)
        FrameSendMessage(ListCategory(l, l->selectedCategory), CATEGORY_MSG_SELECT, 0, 0);
    l->selected = entryId;
    l->selectedCategory = entryId ? category : CATEGORY_NONE;
    FrameNotify(l->frameId, PT_SEARCH_LIST_NOTIFY_SELECT, entryId, 0);
}

// The record says which category holds the entry. The visibility is checked too, because a request
// can lift the language filter from the category's only row.
void ListRequests(SearchPartyList* l, unsigned entryId) {
    const PartySearchEntry* entry = PartyCliGetSearchEntry(entryId);
    if (!entry || !ValidCategory(entry->searchType))
        return;
    FrameSendMessage(ListCategory(l, entry->searchType), CATEGORY_MSG_REQUESTS, entryId, 0);
    ListVisibility(l, entry->searchType);
}

// The record's first word is the entry, its second a set of change bits. The row is refreshed
// where it is; it is removed and added again only when bit 4 is set or when its named category
// does not hold it. If entry 17 moves from category 1 to 3, category 3 answers 0, the row is taken
// out of 1 and added to 3.
void ListChanged(SearchPartyList* l, const uintptr_t* record) {
    const PartySearchEntry* entry = reinterpret_cast<const PartySearchEntry*>(record[0]);
    if (!entry || !ValidCategory(entry->searchType))
        return;
    uint32_t held = 0;
    FrameSendMessage(ListCategory(l, entry->searchType), CATEGORY_MSG_REFRESH, entry->entryId, (uintptr_t)&held);
    if ((record[1] & 4) || record[1] == 0 || !held) {
        if (!held || (record[1] & 4)) {
            // Kept because ListRemove clears the selection when it removes the selected row.
            // Afterwards the same entry is selected again, under its new category.
            const uint32_t keep = l->selected;
            ListRemove(l, entry->entryId);
            ListAdd(l, entry);
            if (keep == entry->entryId && !l->selected)
                ListSelect(l, entry->searchType, keep);
        }
    }
}

// Sends one message to all categories and then settles the visibility of each, which matters when
// the message is the filter.
void ListEachCategory(const SearchPartyList* l, unsigned msg, uintptr_t param1) {
    for (unsigned category = 0; category < PT_SEARCH_CATEGORIES; ++category) {
        FrameSendMessage(ListCategory(l, category), msg, param1, 0);
        ListVisibility(l, category);
    }
}

}  // namespace search_board
}  // namespace
using namespace search_board;

unsigned PtSearchCategoryPrefFlag(unsigned category) {
    static const unsigned flags[PT_SEARCH_CATEGORIES] = {39, 40, 41, 42, 38};
    if (category < PT_SEARCH_CATEGORIES)
        return flags[category];
    LogMsg(LOG_SEVERITY_WARNING, "PartySearch: no preference for category %u", category);
    return 0;
}

bool PtSearchPartyIsFiltered(const PartySearchEntry* entry) {
    // A missing record counts as filtered, so a row without one stays out of sight and out of the
    // unfiltered count.
    if (!entry)
        return true;
    // All four conditions have to hold to hide an entry, so a single request in either direction
    // is enough to keep a party of another language visible.
    return PtIsTerritory2() && Requests(entry->entryId) == 0 && !PrefGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES) &&
           entry->districtRegion != MissionCliGetDistrictRegion();
}

unsigned PtSearchPartyRank(unsigned entryId) {
    static const unsigned ranks[4] = {3, 2, 1, 0};  // by the request bits: none, incoming, outgoing, both
    return ranks[Requests(entryId)];
}

// An entry without requests has rank 3 and one with an incoming request rank 2, so 3 > 2 puts the
// first after the second. Only equal ranks get to valueM. Two equal entries give false both ways,
// as a sort needs.
bool PtSearchPartyCompare(const PartySearchEntry* a, const PartySearchEntry* b) {
    const unsigned ra = PtSearchPartyRank(a->entryId), rb = PtSearchPartyRank(b->entryId);
    if (ra != rb)
        return ra > rb;
    return a->valueM > b->valueM;
}

// Runs both the list row and its tool tip; ENTRY_STYLE_TIP in the frame's style tells them apart
// at creation. The tip has neither icon nor selection, and its size follows from its texts instead
// of the fixed row height.
int PtSearchPartyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SearchParty* e = hdr->param ? static_cast<SearchParty*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // One image list serves all rows. It is made when the class is registered and closed when
        // it is released, where it is also set to null so that a later registration makes it
        // again.
        if (!s_imageList) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(PT_SEARCH_ART_REQUEST_ICONS, path);
            s_imageList = FrameImageListCreate(2, 7, 0, Coord2u{32, 16}, Coord2u{128, 16}, path, 3);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_imageList)
            HandleClose(s_imageList);
        s_imageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        // A list entry is given the entry id itself, its tool tip a copy of
        // the 4-byte id.
        const bool tip = (hdr->styles & ENTRY_STYLE_TIP) != 0;
        const void* raw = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
        const uint32_t searchId =
            tip ? (raw ? *static_cast<const uint32_t*>(raw) : 0u) : (uint32_t)reinterpret_cast<uintptr_t>(raw);
        // The requests are read right here, so that the first refresh already draws the right icon
        // or request line.
        e = new (std::nothrow)
            SearchParty{hdr->frameId, searchId, Requests(searchId), false, (hdr->styles & ENTRY_STYLE_TIP) != 0};
        if (!e)
            return 0;
        *hdr->param = e;
        if (e->tip) {
            TipCreate(e);
            return 0;
        }
        if (const unsigned icon =
                FrameCreate(hdr->frameId, 0x300, PT_SEARCH_ENTRY_CHILD_ICON, CtlImageListProc, nullptr, nullptr)) {
            FrameSetMouseFlags(icon, 0, ~0u);
            FrameShow(icon, 0);
        }
        FrameCreate(hdr->frameId, 0x80300, PT_SEARCH_ENTRY_CHILD_LEADER, CtlTextProc, nullptr, nullptr);
        for (unsigned child : {PT_SEARCH_ENTRY_CHILD_SIZE, PT_SEARCH_ENTRY_CHILD_DISTRICT,
                               PT_SEARCH_ENTRY_CHILD_DESCRIPTION})
            if (const unsigned f = FrameCreate(hdr->frameId, 0x300, child, CtlTextProc, nullptr, nullptr))
                FrameSetMouseFlags(f, 0, ~0u);
        for (unsigned child : {PT_SEARCH_ENTRY_CHILD_LEADER})
            FrameSetMouseFlags(FrameGetChild(hdr->frameId, child), 0, ~0u);
        EntryRefresh(e);
        // Only list rows get this far; a tip has returned above and does not listen for this
        // message.
        FrameRegisterMessage(hdr->frameId, 0x1000013D);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete e;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case ENTRY_MSG_DESELECT:
    case ENTRY_MSG_SELECT:
        if (e) {
            e->selected = hdr->msgId == ENTRY_MSG_SELECT;
            EntryColour(e);
        }
        return 0;
    case ENTRY_MSG_REFRESH:
    case 0x1000013D:
        if (e) {
            // Has to come before the refresh, which draws the stored bits.
            e->requests = Requests(e->searchId);
            EntryRefresh(e);
        }
        return 0;
    case PT_SEARCH_ENTRY_MSG_REQUESTS:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = e ? e->requests : 0;
        return 0;
    case PT_SEARCH_ENTRY_MSG_FLAGS:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = e ? ((e->searchId == PartyCliGetOwnSearchEntryId() ? PT_SEARCH_ENTRY_IN_PARTY : 0u) |
                        (e->selected ? PT_SEARCH_ENTRY_SELECTED : 0u))
                     : 0;
        return 0;
    case FRAME_MSG_BUTTON_DOWN:
        // A left press selects; a double click (the press's flag) activates.
        GmCtlSelectionRowButtonDown(hdr->frameId, param1, ENTRY_NOTIFY_PRESS, ENTRY_NOTIFY_DOUBLE);
        return 0;
    case FRAME_MSG_PLACED:
        if (e && !e->tip) {
            // The tip opens away from the nearer screen edge.
            const FrameRectF rect = FrameGetRect(hdr->frameId);
            const FrameSizeF root = FrameGetRootSize();
            // Compares the row's centre with the middle of the screen. On a root 1600 wide, a row
            // from 900 to 1300 has its centre at 1100, beyond 800, and takes the first placement.
            if ((rect.x0 + rect.x1) / 2 > root.w / 2)
                FrameSetTipPlacement(hdr->frameId, 3, 12, 0, 0);
            else
                FrameSetTipPlacement(hdr->frameId, 5, 10, 0, 0);
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (e) {
                // The tip is laid out from its top edge downwards, so the client height is passed
                // as the starting point.
                if (e->tip)
                    TipLayout(hdr->frameId, c->clientWidth, c->clientHeight, true);
                else
                    EntryLayout(e, c->clientWidth, c->clientHeight);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                if (e && e->tip) {
                    // 400 wide, or less when less is offered: 300 available gives 300, while 1000
                    // or 0 gives 400. The same width is used to measure the lines.
                    const float width = q->availWidth > 0 && q->availWidth < (float)TIP_WIDTH ? q->availWidth : (float)TIP_WIDTH;
                    *q->result = FrameSizeF{width, TipLayout(hdr->frameId, width, 0, false)};
                    return 0;
                }
                *q->result = FrameSizeF{q->availWidth, (float)ENTRY_HEIGHT};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Keeps one category's rows and counts, and stands between the page and the list. It answers the
// page through param2 and adds its own number to a selection on the way up, so the page knows
// where the entry is.
int PtSearchPartyCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SearchCategory* c = hdr->param ? static_cast<SearchCategory*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        const unsigned category = (unsigned)reinterpret_cast<uintptr_t>(param1 ? *(void**)param1 : nullptr);
        c = new (std::nothrow) SearchCategory{hdr->frameId, category, 0, 0};
        if (!c)
            return 0;
        *hdr->param = c;
        CategoryCreate(c);
        CategoryTitle(c);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete c;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case CATEGORY_MSG_ADD:
        if (c)
            CategoryAdd(c, (unsigned)param1, true);
        return 0;
    case CATEGORY_MSG_RESET:
        if (c)
            CategoryEach(c, [](unsigned item, unsigned) { FrameSendMessage(item, ENTRY_MSG_REFRESH, 0, 0); });
        return 0;
    case CATEGORY_MSG_SIZES:
        if (c)
            CategoryEach(c, [](unsigned item, unsigned) { FrameSendMessage(item, ENTRY_MSG_REFRESH, 0, 0); });
        return 0;
    case CATEGORY_MSG_COUNT:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = c ? c->countUnfiltered : 0;
        return 0;
    case CATEGORY_MSG_REMOVE: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        const unsigned list = c ? CategoryList(c) : 0;
        const bool present = list && CtlFrameListGetItemFrameId(list, (unsigned)param1);
        if (present) {
            // Read before the removal, while the list still has the item. A hidden row was not in
            // the unfiltered count and must not be taken off it.
            const bool shown = CtlFrameListIsItemShown(list, (unsigned)param1);
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, param1, 0);
            if (c->countTotal)
                --c->countTotal;
            if (shown && c->countUnfiltered)
                --c->countUnfiltered;
            CategoryTitle(c);
        }
        if (out)
            *out = present ? 1 : 0;
        return 0;
    }
    // Finds the first row the filter shows, selects it and writes its code; 0 when there is no
    // such row.
    case CATEGORY_MSG_FIRST: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        unsigned item = 0, code = 0;
        if (c)
            CtlFrameListGetRelativeShownItem(CategoryList(c), CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        if (item && c)
            CtlFrameListSelectItem(CategoryList(c), code);
        if (out)
            *out = item ? code : 0;
        return 0;
    }
    case CATEGORY_MSG_REQUESTS:
        if (c) {
            const unsigned list = CategoryList(c);
            if (const unsigned item = CtlFrameListGetItemFrameId(list, (unsigned)param1)) {
                // A request changes the row's rank and may change whether it is filtered, so the
                // row is refreshed, given a new place, filtered again and the title renewed.
                FrameSendMessage(item, ENTRY_MSG_REFRESH, 0, 0);
                FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, param1, 0);
                CategoryFilterOne(c, (unsigned)param1);
                CategoryTitle(c);
            }
        }
        return 0;
    case CATEGORY_MSG_SELECT:
        if (c) {
            if (param1)
                CtlFrameListSelectItem(CategoryList(c), (unsigned)param1);
            else
                CtlFrameListClearSelection(CategoryList(c));
        }
        return 0;
    case CATEGORY_MSG_FILTER:
        if (c) {
            // Filtering hides rows but removes none, which lets the walk carry on from the code of
            // a row it has just hidden.
            CategoryEach(c, [c](unsigned, unsigned code) { CategoryFilterOne(c, code); });
            CategoryTitle(c);
        }
        return 0;
    // Reports whether the row is held here; ListChanged uses the 0 to notice that an entry has
    // moved to this category.
    case CATEGORY_MSG_REFRESH: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        const unsigned item = c ? CtlFrameListGetItemFrameId(CategoryList(c), (unsigned)param1) : 0;
        if (item)
            FrameSendMessage(item, ENTRY_MSG_REFRESH, 0, 0);
        if (out)
            *out = item ? 1 : 0;
        return 0;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (c && n->childId == PT_SEARCH_CATEGORY_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
                // The flag stores the collapsed state, the reverse of the header's open value.
                PrefSetFlag(PtSearchCategoryPrefFlag(c->category), n->param1 ? 0 : 1);
                FrameShow(CategoryList(c), n->param1 ? 1 : 0);
                // The parent is laid out again, not just this frame, because opening or closing
                // changes the category's height and moves those below it.
                FrameRelayout(FrameGetParentId(hdr->frameId));
                return 0;
            }
            // Everything from the list ends here. A selection goes up as category and entry id,
            // with 0 for a cleared one; from the rows' own notifications only the double click is
            // passed on.
            if (c && n->childId == PT_SEARCH_CATEGORY_CHILD_LIST) {
                if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
                    FrameNotify(hdr->frameId, CATEGORY_NOTIFY_SELECT, c->category, n->param1);
                else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED)
                    FrameNotify(hdr->frameId, CATEGORY_NOTIFY_SELECT, c->category, 0);
                else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1 &&
                         reinterpret_cast<const FrameNotifyRecord*>(n->param1)->notifyId == ENTRY_NOTIFY_DOUBLE)
                    FrameNotify(hdr->frameId, CATEGORY_NOTIFY_ACTIVATE, 0, 0);
                return 0;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (c)
                UiCtlGroupStack(c->frameId, CATEGORY_STACK, 2, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result && c) {
                // Uses the same stack as the placement above, so the height asked for matches what
                // header and list then fill.
                const float height = UiCtlGroupStackHeight(c->frameId, CATEGORY_STACK, 2, q->availWidth);
                *q->result = FrameSizeF{q->availWidth, height};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int PtSearchPartyListHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned id = hdr->frameId;
        // Set before any size is asked for, since the header's height is the height of this font
        // plus 6.
        FrameSetTextStyle(id, HEADER_TEXT_STYLE);
        if (const unsigned bar = FrameCreate(id, 0x300, PT_SEARCH_HEADER_CHILD_BAR, FrameDefProc, nullptr, L"Bar")) {
            FramePushClass(bar, UiCtlPanelProc, 0);
            FrameSetLayer(bar, -1);
            FrameSetMouseFlags(bar, 0, ~0u);
        }
        // The four titles take the consecutive child ids 1 to 4, and the layout below finds them
        // again by the same sum.
        for (unsigned n = 0; n < 4; ++n)
            if (const unsigned text = FrameCreate(id, HEADER_COLUMNS[n].style, PT_SEARCH_HEADER_CHILD_LEADER + n,
                                                  CtlTextProc, nullptr, nullptr)) {
                CtlTextSetCodedText(text, TextEncodeId(HEADER_COLUMNS[n].text));
                FrameSetMouseFlags(text, 0, ~0u);
            }
        return 0;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const FramePointF barAt = {0, 0};
            const FrameSizeF barSize = {r->clientWidth, r->clientHeight};
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_SEARCH_HEADER_CHILD_BAR), &barAt, &barSize);
            // The columns of the entries: after the icon's indent, 200, 50,
            // 60 and the rest, 2 apart, cut short where the row is narrower.
            float x = HEADER_INDENT;
            for (unsigned n = 0; n < 4; ++n) {
                // What is left to the right of x, never below 0. In a row 500 wide the titles
                // stand at 38, 240, 292 and 354, and the last gets the remaining 146.
                const float room = r->clientWidth > x ? r->clientWidth - x : 0;
                const float w = n < 3 && HEADER_COLUMNS[n].width < room ? HEADER_COLUMNS[n].width : room;
                const FramePointF at = {x, 0};
                const FrameSizeF size = {w, r->clientHeight};
                FrameSetPlacement(FrameGetChild(hdr->frameId, PT_SEARCH_HEADER_CHILD_LEADER + n), &at, &size);
                x += w + 2;
            }
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, FrameGetFontHeight(hdr->frameId) + 6};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The page's procedure, the only one of the three levels that listens for the board messages from
// 0x10000131 to 0x10000137. It turns each into a call on the category concerned or on all of them.
int PtSearchPartyListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SearchPartyList* l = hdr->param ? static_cast<SearchPartyList*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            return 0;
        l = new (std::nothrow) SearchPartyList{hdr->frameId, 0, CATEGORY_NONE};
        if (!l)
            return 0;
        *hdr->param = l;
        ListCreate(l);
        return 0;
    case FRAME_MSG_DESTROY:
        delete l;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_SEARCH_LIST_MSG_SELECTION:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = l ? l->selected : 0;
        return 0;
    case PT_SEARCH_LIST_MSG_PARTY_SIZE:
        if (l)
            ListEachCategory(l, CATEGORY_MSG_SIZES, param1);
        return 0;
    case PT_SEARCH_LIST_MSG_FILTER:
        if (l)
            ListEachCategory(l, CATEGORY_MSG_FILTER, 0);
        return 0;
    case MSG_SEARCH_ADDED:
        if (l)
            ListAdd(l, reinterpret_cast<const PartySearchEntry*>(param1));
        return 0;
    case MSG_SEARCH_RESET:
        // The rows are refreshed first and then filtered, each in a pass of its own over all
        // categories.
        if (l) {
            ListEachCategory(l, CATEGORY_MSG_RESET, 0);
            ListEachCategory(l, CATEGORY_MSG_FILTER, 0);
        }
        return 0;
    // Here param1 points to the entry id, while the added message passes the entry itself.
    case MSG_SEARCH_REMOVED:
        if (l && param1)
            ListRemove(l, *reinterpret_cast<const uint32_t*>(param1));
        return 0;
    case MSG_SEARCH_CHANGED:
        if (l && param1)
            ListChanged(l, reinterpret_cast<const uintptr_t*>(param1));
        return 0;
    // One handling serves all three, because the row asks the client for both request bits again
    // and does not need to know which of them changed.
    case MSG_SEARCH_INCOMING:
    case MSG_SEARCH_CLOSED:
    case MSG_SEARCH_OUTGOING:
        if (l && param1)
            ListRequests(l, *reinterpret_cast<const uint32_t*>(param1));
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (l && n->childId == PT_SEARCH_PARTIES_CHILD_CATEGORIES && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM &&
                n->param1) {
                const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
                // A cleared selection counts only when it comes from the category that holds the
                // current one. If the selection has moved from category 1 to 2, a late 0 from
                // category 1 is ignored and cannot erase the new entry.
                if (inner->notifyId == CATEGORY_NOTIFY_SELECT && inner->param1 < PT_SEARCH_CATEGORIES &&
                    (inner->param2 || l->selectedCategory == inner->param1))
                    ListSelect(l, (unsigned)inner->param1, (uint32_t)inner->param2);
                else if (inner->notifyId == CATEGORY_NOTIFY_ACTIVATE)
                    FrameNotify(hdr->frameId, PT_SEARCH_LIST_NOTIFY_ACTIVATE, 0, 0);
                return 0;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (l) {
                // The header row across the top, the categories' view under it.
                const unsigned header = FrameGetChild(l->frameId, PT_SEARCH_PARTIES_CHILD_HEADER);
                const FrameSizeF limits = {r->clientWidth, 0};
                // The header is asked for its height at this width and held to the client height,
                // so the view below gets a height of 0 at worst.
                float headerHeight = header ? FrameCalcDims(header, &limits).h : 0;
                if (headerHeight > r->clientHeight)
                    headerHeight = r->clientHeight;
                // y grows upwards, so the top row starts at the client height less its own. With a
                // client height of 300 and a header of 18, the header stands at 282 and the view
                // fills 0 to 282.
                const FramePointF headerAt = {0, r->clientHeight - headerHeight};
                const FrameSizeF headerSize = {r->clientWidth, headerHeight};
                FrameSetPlacement(header, &headerAt, &headerSize);
                const FramePointF at = {0, 0};
                const FrameSizeF size = {r->clientWidth, r->clientHeight - headerHeight};
                FrameSetPlacement(ListCategories(l), &at, &size);
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
