// The party search window.
//
// Three pages (parties, heroes, henchmen) in a tab control, a status line,
// the own entry's advertise switch with its description and category, the
// language switch and a row of buttons.  The window keeps the selection of
// each list as the lists report it and, for the list on show, computes two
// masks over the nine action buttons (shown, disabled) from the selection
// and the player's standing: leading the party, an own board entry, the
// requests between the own entry and the selected one, the map's party
// size limit.  Buttons never act outside their list or without a
// selection; the party client drops requests the server would refuse.
//
// Advertising: posting an entry whose description and category match the
// own entry sends nothing; another category only sends the category
// change; anything else posts.  Nothing is sent when the window closes.
#include "qv/ui/game/party/ptsearch.h"

#include <initializer_list>
#include <new>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {
namespace search_window {

// Message ids at 0x10000000 and above reach OnGlobal through the window procedure's default
// branch. The two WINDOW ids, MSG_WHISPER and MSG_REPORT are broadcast from here instead, and
// Create does not register for them.
enum : unsigned {
    MSG_HENCHMAN_OFFERED = 0x10000036,
    MSG_HENCHMAN_WITHDRAWN = 0x10000037,
    MSG_HERO_ADDED = 0x10000039,
    MSG_PARTY_CHANGED = 0x10000112,
    MSG_PARTY_NOTICE = 0x10000117,
    MSG_PARTY_STATE = 0x10000120,
    MSG_SEARCH_RESET = 0x10000132,
    MSG_SEARCH_CHANGED = 0x10000134,
    MSG_SEARCH_INCOMING = 0x10000135,
    MSG_SEARCH_CLOSED = 0x10000136,
    MSG_SEARCH_OUTGOING = 0x10000137,
    MSG_PREF_CHANGED = 0x1000013F,
    MSG_SEARCH_CLOSED_WINDOW = 0x100001A5,
    MSG_SEARCH_OPENED_WINDOW = 0x100001A7,
    MSG_WHISPER = 0x10000090,
    MSG_REPORT = 0x1000006D,

    // The values from here to DESC_DEFAULT_CATEGORY are the private protocol between the window
    // and its description control: child ids inside the control, messages sent down to it and
    // notifications it raises. Both ends are in this file, so a changed number stays consistent as
    // long as both use the constant.
    DESC_CHILD_EDIT = 0,
    DESC_CHILD_CATEGORY = 1,
    DESC_MSG_GET_TEXT = 70,
    DESC_MSG_GET_LENGTH = 71,
    DESC_MSG_GET_CATEGORY = 72,
    DESC_MSG_RELOAD = 73,
    DESC_NOTIFY_ENTER = 6,
    DESC_NOTIFY_CATEGORY = 7,
    DESC_DEFAULT_CATEGORY = 1,

    MAP_FLAG_NO_HEROES = 0x4000000,
    MAP_TYPE_NO_SEARCH = 4,
    // First word of a MSG_PARTY_NOTICE record; these two values make the window read the own entry
    // again, and other notices are ignored.
    NOTICE_ENTRY_A = 62,
    NOTICE_ENTRY_B = 72,

    TEXT_STATUS_LEADER = 52135,
    TEXT_STATUS_OWN = 57317,
    TEXT_STATUS_OWN_EMPTY = 57764,
    TEXT_STATUS_OTHER = 57318,
    TEXT_STATUS_HEROES = 57769,
    TEXT_STATUS_HENCHMEN_LEADER = 57766,
    TEXT_STATUS_HENCHMEN = 57767,
    TEXT_LANGUAGE = 57829,
    TEXT_ADVERTISE = 53637,
    TEXT_HINT = 57316,

    BUTTON_STYLE = 0x20100,
    CHECK_STYLE = 0x8100,
    BUTTON_WIDTH = 100,
    ROW_HEIGHT = 24,
};

// Bit n of the masks stands for this child.
const unsigned MASK_CHILDREN[9] = {PT_SEARCH_CHILD_HERO_ADD, PT_SEARCH_CHILD_HENCHMAN_ADD, PT_SEARCH_CHILD_ACCEPT,
                                   PT_SEARCH_CHILD_DECLINE,  PT_SEARCH_CHILD_REQUEST,      PT_SEARCH_CHILD_REMOVE,
                                   PT_SEARCH_CHILD_WITHDRAW, PT_SEARCH_CHILD_WHISPER,      PT_SEARCH_CHILD_REPORT};

// Captions of the push buttons. Position here carries no meaning, unlike MASK_CHILDREN, where the
// index is the bit number; a new action button needs an entry in both tables and a larger loop
// bound in Buttons.
const struct {
    unsigned child, text;
} BUTTONS[] = {{PT_SEARCH_CHILD_ACCEPT, 1219},  {PT_SEARCH_CHILD_HENCHMAN_ADD, 57765},
               {PT_SEARCH_CHILD_HERO_ADD, 57768}, {PT_SEARCH_CHILD_DECLINE, 1220},
               {PT_SEARCH_CHILD_CLOSE, 40},       {PT_SEARCH_CHILD_REQUEST, 1210},
               {PT_SEARCH_CHILD_REMOVE, 1209},    {PT_SEARCH_CHILD_WITHDRAW, 1211},
               {PT_SEARCH_CHILD_WHISPER, 39926},  {PT_SEARCH_CHILD_REPORT, 77606}};

// Indexed by list number, so the order must follow the PT_SEARCH_LIST_ values: Create uses the
// same index as the page code that later comes back in the page notifications.
const struct {
    unsigned tab;
    FRAMEPROC proc;
} PAGES[PT_SEARCH_LISTS] = {{52140, PtSearchPartyListProc},
                            {52139, PtSearchHeroListProc},
                            {52138, PtSearchHenchmanListProc}};

// State of one open window, allocated on create and freed on destroy. selection holds one id per
// list, 0 meaning nothing selected: an entry id for parties, a hero id for heroes, an agent id for
// henchmen. activeList must stay below PT_SEARCH_LISTS because Tabs indexes with it unchecked.
// allowed is worked out once, at creation, and not refreshed.
struct PartySearch {
    unsigned frameId;
    uint32_t selection[PT_SEARCH_LISTS];
    unsigned activeList;
    unsigned partySize;
    bool allowed;
};

// Children are looked up by id on each use, so no child frame ids are stored that could go stale.
unsigned Child(const PartySearch* w, unsigned child) {
    return FrameGetChild(w->frameId, child);
}

// The leader test behind the advertise row, the henchman buttons and the request buttons;
// PartySearch keeps no copy, so each caller sees the current flag.
bool Leads() {
    return PartyCliGetFlagBit7() != 0;
}

// A map without mission data counts as not allowing search, as does one whose party limit is a
// single player.
bool MapAllowsSearch() {
    const ConstMission* mission = ConstMissionGet(MissionCliGetContext()->missionId);
    return mission && mission->type != MAP_TYPE_NO_SEARCH && mission->partyMax != 1 && mission->data9 != 1;
}

// Asks the tab control for the frame behind a page. The result starts at 0, so a page control that
// does not answer yields 0 and not a stray value.
unsigned PageFrame(const PartySearch* w, unsigned list) {
    unsigned frame = 0;
    FrameSendMessage(Child(w, PT_SEARCH_CHILD_PAGES), CTL_PAGE_MSG_FRAME, list, (uintptr_t)&frame);
    return frame;
}


// ---- buttons ----

void HeroButtons(uint32_t hero, unsigned* shown, unsigned* disabled) {
    *shown = *disabled = 0;
    // With both masks at 0, Buttons hides all nine action buttons.
    if (!hero)
        return;
    *shown = PT_SEARCH_BTN_HERO_ADD | PT_SEARCH_BTN_REMOVE;
    // Add and remove are both shown, and exactly one of them is disabled. A hero whose data has an
    // agent can only be removed; one with no data or no agent can only be added.
    const HeroData* data = CharCliFindHeroById(hero);
    *disabled = data && data->agent ? PT_SEARCH_BTN_HERO_ADD : PT_SEARCH_BTN_REMOVE;
}

// Same scheme as HeroButtons, but only a leader gets the buttons at all, and membership is decided
// by looking the agent up in the party's list.
void HenchmanButtons(uint32_t agent, unsigned* shown, unsigned* disabled) {
    *shown = *disabled = 0;
    if (!Leads() || !agent)
        return;
    *shown = PT_SEARCH_BTN_HENCHMAN_ADD | PT_SEARCH_BTN_REMOVE;
    // The lookup wants somewhere to write the position; only its found or not found result matters
    // here.
    unsigned position = 0;
    *disabled = PartyCliFindInPartyList2(0, agent, &position) ? PT_SEARCH_BTN_HENCHMAN_ADD : PT_SEARCH_BTN_REMOVE;
}

// Recomputes the action buttons from scratch, so it can be called after any change without knowing
// what changed. It reads the stored selection, which means callers must update w->selection and
// w->activeList first.
void Buttons(const PartySearch* w) {
    unsigned shown = 0, disabled = 0;
    const uint32_t selected = w->activeList < PT_SEARCH_LISTS ? w->selection[w->activeList] : 0;
    switch (w->activeList) {
    case PT_SEARCH_LIST_PARTIES: PtSearchPartyButtons(selected, &shown, &disabled); break;
    case PT_SEARCH_LIST_HEROES: HeroButtons(selected, &shown, &disabled); break;
    case PT_SEARCH_LIST_HENCHMEN: HenchmanButtons(selected, &shown, &disabled); break;
    default: break;
    }
    // Bit n of both masks drives MASK_CHILDREN[n]. With shown = 3 and disabled = 1, shown &
    // ~disabled is 2: bit 0 is visible but greyed, bit 1 is visible and usable, and the other
    // seven are hidden. The close button is in neither mask and keeps the visibility Create gave
    // it.
    for (unsigned bit = 0; bit < 9; ++bit) {
        const unsigned button = Child(w, MASK_CHILDREN[bit]);
        FrameShow(button, (shown >> bit) & 1);
        FrameEnable(button, ((shown & ~disabled) >> bit) & 1);
    }
    // Layout gives places only to visible buttons, so a change of visibility has to be followed by
    // a new layout or gaps and overlaps would remain.
    FrameRelayout(w->frameId);
}

// ---- status line and the own entry ----

const PartySearchEntry* OwnEntry() {
    // An own entry id of 0 means nothing is posted. The id can also be set while the entry lookup
    // gives null, so callers test the pointer before reading fields.
    const uint32_t own = PartyCliGetOwnSearchEntryId();
    return own ? PartyCliGetSearchEntry(own) : nullptr;
}

// Refreshes the status text, the advertise tick and the visibility of the advertise row. Buttons
// does not cover these, so events that change the leader or the own entry call both.
void Status(const PartySearch* w) {
    const wchar_t* leader = PtGetLeaderName(0);
    const wchar_t* text = nullptr;
    switch (w->activeList) {
    case PT_SEARCH_LIST_HEROES: text = TextEncodeId(TEXT_STATUS_HEROES); break;
    case PT_SEARCH_LIST_HENCHMEN:
        text = Leads() ? TextEncodeId(TEXT_STATUS_HENCHMEN_LEADER)
                       : TextEncodeIdArgs(TEXT_STATUS_HENCHMEN, TEXT_PARAM_STR1, leader ? leader : L"", 0);
        break;
    // On the parties page leadership wins over the own entry: a leader sees the leader text even
    // with an entry posted. Next comes the own entry's name and description, with a separate text
    // when the description is empty, and last the text that names the leader.
    default:
        if (Leads()) {
            text = TextEncodeId(TEXT_STATUS_LEADER);
        } else if (const PartySearchEntry* own = OwnEntry()) {
            text = TextEncodeIdArgs(own->description[0] ? TEXT_STATUS_OWN : TEXT_STATUS_OWN_EMPTY, TEXT_PARAM_STR1,
                                    own->name, TEXT_PARAM_STR1 + 1, own->description, 0);
        } else {
            text = TextEncodeIdArgs(TEXT_STATUS_OTHER, TEXT_PARAM_STR1, leader ? leader : L"", 0);
        }
        break;
    }
    CtlTextSetCodedText(Child(w, PT_SEARCH_CHILD_STATUS), text);
    // The tick mirrors whether an own entry is really there, so a click that led to no entry is
    // undone at the next refresh.
    FrameSendMessage(Child(w, PT_SEARCH_CHILD_ADVERTISE), CTL_BTN_MSG_SET_CHECKED, OwnEntry() ? 1 : 0, 0);
    const bool advertise = w->allowed && Leads();
    const unsigned description = Child(w, PT_SEARCH_CHILD_DESCRIPTION);
    // The description is reset only on the step from hidden to shown. Status runs on many events,
    // and a reload on each of them would wipe what the player is typing. This test must come
    // before the FrameShow below, which would make it false.
    if (advertise && !FrameIsShown(description))
        FrameSendMessage(description, DESC_MSG_RELOAD, 1, 0);
    FrameShow(Child(w, PT_SEARCH_CHILD_ADVERTISE), advertise);
    FrameShow(description, advertise);
}

// Sends the description control's content as the own entry. target is the entry a request is aimed
// at, or 0 for plain advertising.
void Post(const PartySearch* w, uint32_t target) {
    wchar_t text[PARTY_SEARCH_TEXT_CHARS + 1] = {};
    // Text and category have defaults before the control is asked, so a missing control results in
    // an empty description and category 1, not uninitialised data.
    uint32_t category = DESC_DEFAULT_CATEGORY;
    const unsigned description = Child(w, PT_SEARCH_CHILD_DESCRIPTION);
    FrameSendMessage(description, DESC_MSG_GET_TEXT, PARTY_SEARCH_TEXT_CHARS, (uintptr_t)text);
    FrameSendMessage(description, DESC_MSG_GET_CATEGORY, 0, (uintptr_t)&category);
    if (const PartySearchEntry* own = OwnEntry()) {
        // Same text as the posted entry: at most the category is sent. For an own entry of
        // category 1 and an unchanged text, choosing category 3 calls PartyCliSearchSetType(3),
        // and pressing enter again afterwards sends nothing once the entry reports 3. Target is
        // not used on this path; Press comes here with a target only when there is no own entry
        // id.
        if (wcsncmp(own->description, text, PARTY_SEARCH_TEXT_CHARS) == 0) {
            if (own->searchType != category)
                PartyCliSearchSetType(category);
            return;
        }
    }
    PartyCliSearchPost(category, text, target);
}

// ---- lists ----

void ShowList(PartySearch* w, unsigned list) {
    // Rejecting the number here keeps activeList a valid index for Tabs, Buttons and the selection
    // array.
    if (list >= PT_SEARCH_LISTS) {
        LogMsg(LOG_SEVERITY_WARNING, "PartySearch: list %u is unknown", list);
        return;
    }
    // The page is asked for its selection instead of relying on the stored one. It stays 0 if the
    // page does not answer, which clears a stale id.
    uint32_t selected = 0;
    FrameSendMessage(PageFrame(w, list), PT_SEARCH_LIST_MSG_SELECTION, 0, (uintptr_t)&selected);
    w->selection[list] = selected;
    // Remembered outside the window, so that Create can open the next window on the same page.
    if (GmContext* context = GmContextGet())
        context->partySearchTab = list;
    w->activeList = list;
    Buttons(w);
    Status(w);
}

// Decides which pages can be used now and moves away from the active one if it no longer can. Runs
// at creation and when heroes or henchmen come or go.
void Tabs(PartySearch* w) {
    const unsigned pages = Child(w, PT_SEARCH_CHILD_PAGES);
    bool enabled[PT_SEARCH_LISTS];
    enabled[PT_SEARCH_LIST_PARTIES] = w->allowed;
    enabled[PT_SEARCH_LIST_HEROES] = !(MissionCliGetCurrentMapFlags() & MAP_FLAG_NO_HEROES) && CharCliEnumHeroes2(0);
    // Only the first step of the enumeration is needed: a nonzero result means there is at least
    // one henchman to list.
    unsigned cursor = 0;
    enabled[PT_SEARCH_LIST_HENCHMEN] = CharCliEnumIntList(&cursor) != 0;
    for (unsigned list = 0; list < PT_SEARCH_LISTS; ++list)
        FrameSendMessage(pages, enabled[list] ? CTL_PAGE_MSG_ENABLE : CTL_PAGE_MSG_DISABLE, list, 0);
    if (enabled[w->activeList])
        return;
    // Tries the other pages in order, wrapping round. With three lists and list 1 active but
    // disabled, step 1 gives (1 + 1) % 3 = 2 and step 2 gives (1 + 2) % 3 = 0. If no page is
    // enabled, the active list is left as it was.
    for (unsigned step = 1; step < PT_SEARCH_LISTS; ++step) {
        const unsigned list = (w->activeList + step) % PT_SEARCH_LISTS;
        if (enabled[list]) {
            FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, list, 0);
            // Called directly so that selection, buttons and status follow at once, without
            // depending on the tab control to notify this window of a selection made by message.
            ShowList(w, list);
            return;
        }
    }
}

// Passes the party size without henchmen on to the pages, hidden ones included, so a page is
// already up to date when it is brought to the front.
void PartySize(PartySearch* w) {
    w->partySize = PtGetPartySizeNoHenchmen(0);
    for (unsigned list = 0; list < PT_SEARCH_LISTS; ++list)
        FrameSendMessage(PageFrame(w, list), PT_SEARCH_LIST_MSG_PARTY_SIZE, w->partySize, 0);
}

// Builds the children first and the state after them: Tabs and ShowList reach into the buttons,
// the status line and the pages, so these must exist by then. Messages are registered last, once
// the window can handle them. A child that fails to be created is skipped without stopping the
// rest.
void Create(PartySearch* w) {
    const unsigned id = w->frameId;
    if (const unsigned status = FrameCreate(id, 0x100, PT_SEARCH_CHILD_STATUS, CtlTextProc, nullptr, L"Status"))
        CtlTextSetCodedText(status, TextEncodeId(TEXT_STATUS_LEADER));
    if (const unsigned language =
            FrameCreate(id, CHECK_STYLE, PT_SEARCH_CHILD_LANGUAGE, UiCtlBtnProc, nullptr, L"Language")) {
        CtlBtnSetCodedText(language, TextEncodeId(TEXT_LANGUAGE));
        FrameSendMessage(language, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES) ? 1 : 0, 0);
        FrameShow(language, PtIsTerritory2());
    }
    if (const unsigned advertise =
            FrameCreate(id, CHECK_STYLE, PT_SEARCH_CHILD_ADVERTISE, UiCtlBtnProc, nullptr, L"Advertise"))
        CtlBtnSetCodedText(advertise, TextEncodeId(TEXT_ADVERTISE));
    FrameCreate(id, 0x100, PT_SEARCH_CHILD_DESCRIPTION, PtSearchDescriptionProc, nullptr, L"Description");
    for (const auto& b : BUTTONS)
        if (const unsigned button = FrameCreate(id, BUTTON_STYLE, b.child, UiCtlBtnProc, nullptr, nullptr)) {
            CtlBtnSetCodedText(button, TextEncodeId(b.text));
            // Action buttons start hidden and wait for Buttons to show them; close is visible from
            // the start.
            FrameShow(button, b.child == PT_SEARCH_CHILD_CLOSE);
        }
    if (const unsigned pages = FrameCreate(id, 0, PT_SEARCH_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages")) {
        // The loop index is also the page code, which OnNotify uses as the list number.
        for (unsigned list = 0; list < PT_SEARCH_LISTS; ++list) {
            // Where the map allows no search the parties page stays empty.
            CtlPageItem item = {TextEncodeId(PAGES[list].tab), 0, (int)list,
                                list == PT_SEARCH_LIST_PARTIES && !w->allowed ? nullptr : PAGES[list].proc,
                                nullptr};
            CtlPageAdd(pages, &item);
        }
    }
    const GmContext* context = GmContextGet();
    // A remembered page number out of range, or no game context, falls back to list 0. Tabs may
    // then still move on if that page is disabled, so the select message below uses w->activeList
    // and not the remembered number.
    w->activeList = context && context->partySearchTab < PT_SEARCH_LISTS ? context->partySearchTab : 0;
    Tabs(w);
    FrameSendMessage(Child(w, PT_SEARCH_CHILD_PAGES), CTL_PAGE_MSG_SELECT, w->activeList, 0);
    ShowList(w, w->activeList);
    PartySize(w);
    PtRegisterPartyMessages(id);
    for (unsigned msg : {MSG_HENCHMAN_OFFERED, MSG_HENCHMAN_WITHDRAWN, MSG_HERO_ADDED, MSG_PARTY_CHANGED,
                         MSG_PARTY_NOTICE, MSG_PARTY_STATE, MSG_SEARCH_RESET, MSG_SEARCH_CHANGED,
                         MSG_SEARCH_INCOMING, MSG_SEARCH_CLOSED, MSG_SEARCH_OUTGOING, MSG_PREF_CHANGED})
        FrameRegisterMessage(id, msg);
    FrameBroadcastMessage(MSG_SEARCH_OPENED_WINDOW, 0, 0);
}

// A button's action; the list must be the button's and have a selection.
void Press(PartySearch* w, unsigned child) {
    // Close needs neither a list nor a selection, so it is handled before those checks.
    if (child == PT_SEARCH_CHILD_CLOSE) {
        FrameClose(w->frameId);
        return;
    }
    // Each button belongs to one list, parties unless named below. Remove serves two: it counts as
    // a hero button on the heroes page and as a henchman button everywhere else, so on the parties
    // page it fails the check that follows.
    unsigned list = PT_SEARCH_LIST_PARTIES;
    if (child == PT_SEARCH_CHILD_HERO_ADD)
        list = PT_SEARCH_LIST_HEROES;
    else if (child == PT_SEARCH_CHILD_HENCHMAN_ADD)
        list = PT_SEARCH_LIST_HENCHMEN;
    else if (child == PT_SEARCH_CHILD_REMOVE)
        list = w->activeList == PT_SEARCH_LIST_HEROES ? PT_SEARCH_LIST_HEROES : PT_SEARCH_LIST_HENCHMEN;
    const uint32_t selected = w->selection[list];
    if (w->activeList != list || !selected) {
        LogMsg(LOG_SEVERITY_WARNING, "PartySearch: button %u without its list or a selection", child);
        return;
    }
    switch (child) {
    case PT_SEARCH_CHILD_ACCEPT: PartyCliSearchJoin(selected); break;
    // Declining an incoming request and withdrawing an outgoing one are the same call on the other
    // party's entry; the two buttons differ only in when PtSearchPartyButtons shows them.
    case PT_SEARCH_CHILD_DECLINE:
    case PT_SEARCH_CHILD_WITHDRAW: PartyCliSearchInvite(selected); break;
    // A request needs an own entry to come from. With one already posted it is sent straight away;
    // without one, the entry is posted with the selected party as its target, so both happen in
    // one step.
    case PT_SEARCH_CHILD_REQUEST:
        if (PartyCliGetOwnSearchEntryId())
            PartyCliSearchJoin(selected);
        else
            Post(w, selected);
        break;
    case PT_SEARCH_CHILD_HERO_ADD: CharCliSendHeroAdd(selected); break;
    case PT_SEARCH_CHILD_HENCHMAN_ADD: PartyCliSendInvite(selected); break;
    case PT_SEARCH_CHILD_REMOVE:
        if (list == PT_SEARCH_LIST_HEROES)
            CharCliSendHeroRemove(selected);
        else
            PartyCliSendKick(selected);
        break;
    case PT_SEARCH_CHILD_WHISPER:
    case PT_SEARCH_CHILD_REPORT:
        // The entry is looked up again because it may have gone since it was selected; then
        // nothing is broadcast.
        if (const PartySearchEntry* entry = PartyCliGetSearchEntry(selected)) {
            if (child == PT_SEARCH_CHILD_WHISPER) {
                FrameBroadcastMessage(MSG_WHISPER, (uintptr_t)entry->name, 0);
            } else {
                // The record lives on the stack and the name belongs to the entry, so a receiver
                // may use them only during the broadcast and must copy what it wants to keep.
                const uintptr_t record[2] = {0, (uintptr_t)entry->name};
                FrameBroadcastMessage(MSG_REPORT, (uintptr_t)record, 0);
            }
        }
        break;
    default: break;
    }
}

// The main button of a list, pressed by a double click.
void Activate(PartySearch* w, unsigned list) {
    // For each list, the candidates in order of preference. The first one both visible and enabled
    // is pressed: a double click on a party with an incoming request finds request hidden and
    // accepts, and one on a hero already added finds add disabled and removes.
    static const unsigned mains[PT_SEARCH_LISTS][2] = {{PT_SEARCH_CHILD_REQUEST, PT_SEARCH_CHILD_ACCEPT},
                                                       {PT_SEARCH_CHILD_HERO_ADD, PT_SEARCH_CHILD_REMOVE},
                                                       {PT_SEARCH_CHILD_HENCHMAN_ADD, PT_SEARCH_CHILD_REMOVE}};
    if (list >= PT_SEARCH_LISTS)
        return;
    for (unsigned child : mains[list]) {
        const unsigned button = Child(w, child);
        // Checking the button itself makes a double click obey the same rules as a click,
        // including the party size limit.
        if (FrameIsShown(button) && FrameIsEnabled(button)) {
            Press(w, child);
            return;
        }
    }
}

void OnNotify(PartySearch* w, const FrameNotifyRecord* n) {
    // Notifications from the tab control come in two kinds: its own change of page, and messages
    // from a list inside a page, wrapped in a CtlPageNotify whose pageCode says which list spoke.
    if (n->childId == PT_SEARCH_CHILD_PAGES) {
        if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            ShowList(w, (unsigned)n->param1);
        } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->param1) {
            const CtlPageNotify* p = reinterpret_cast<const CtlPageNotify*>(n->param1);
            // The sign is tested before the cast, since a negative code would turn into a huge
            // unsigned number.
            if (p->pageCode < 0 || (unsigned)p->pageCode >= PT_SEARCH_LISTS)
                return;
            const unsigned list = (unsigned)p->pageCode;
            if (p->notifyId == PT_SEARCH_LIST_NOTIFY_ACTIVATE) {
                Activate(w, list);
            } else if (p->notifyId == PT_SEARCH_LIST_NOTIFY_SELECT) {
                // A selection is stored even for a list that is not on show, but the buttons are
                // recomputed only if it changed and belongs to the visible list, as they depend on
                // nothing else here.
                const bool changed = w->selection[list] != (uint32_t)p->param1;
                w->selection[list] = (uint32_t)p->param1;
                if (changed && list == w->activeList)
                    Buttons(w);
            }
        }
        return;
    }
    switch (n->childId) {
    case PT_SEARCH_CHILD_LANGUAGE:
        // Only the preference is written here. The party list is refiltered when MSG_PREF_CHANGED
        // arrives, so a change made elsewhere takes the same path.
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PrefSetFlag(PT_SEARCH_PREF_ALL_LANGUAGES, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0);
        return;
    case PT_SEARCH_CHILD_ADVERTISE:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            Post(w, 0);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PartyCliSearchRequest();
        return;
    case PT_SEARCH_CHILD_DESCRIPTION:
        if (n->notifyId == DESC_NOTIFY_ENTER) {
            // Enter in the description means advertise, so the tick is set at once and not only
            // when the entry comes back.
            FrameSendMessage(Child(w, PT_SEARCH_CHILD_ADVERTISE), CTL_BTN_MSG_SET_CHECKED, 1, 0);
            Post(w, 0);
        } else if (n->notifyId == DESC_NOTIFY_CATEGORY) {
            uint32_t length = 0;
            FrameSendMessage(Child(w, PT_SEARCH_CHILD_DESCRIPTION), DESC_MSG_GET_LENGTH, 0, (uintptr_t)&length);
            // Choosing a category posts only if there is something to advertise: an entry already
            // up, or some text typed. With neither, the choice just stays in the control until the
            // next post.
            if (PartyCliGetOwnSearchEntryId() || length)
                Post(w, 0);
        }
        return;
    default:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childId <= PT_SEARCH_CHILD_REPORT)
            Press(w, n->childId);
        return;
    }
}

// Turns client events into the smallest refresh that covers them: Tabs for availability, Buttons
// for the action buttons, Status for the text and the advertise row. param1 has a different
// meaning for each message, so it is cast only inside the matching case.
void OnGlobal(PartySearch* w, unsigned msgId, uintptr_t param1) {
    switch (msgId) {
    case MSG_HENCHMAN_OFFERED:
    case MSG_HENCHMAN_WITHDRAWN:
    case MSG_HERO_ADDED: Tabs(w); break;
    case MSG_PARTY_NOTICE:
        if (const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1))
            if (record[0] == NOTICE_ENTRY_A || record[0] == NOTICE_ENTRY_B) {
                FrameSendMessage(Child(w, PT_SEARCH_CHILD_ADVERTISE), CTL_BTN_MSG_SET_CHECKED, OwnEntry() ? 1 : 0, 0);
                // Reload with 0 puts the own entry's text back into the control, replacing any
                // unsent typing.
                FrameSendMessage(Child(w, PT_SEARCH_CHILD_DESCRIPTION), DESC_MSG_RELOAD, 0, 0);
            }
        break;
    case MSG_PARTY_STATE:
    case MSG_SEARCH_RESET:
        Buttons(w);
        Status(w);
        break;
    case MSG_SEARCH_CHANGED:
        // The first word of this record is a pointer to the entry, unlike the three messages
        // below, where param1 points straight at an entry id. Selected and own entry are tested
        // separately, because one entry can be both.
        if (const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1))
            if (const PartySearchEntry* entry = reinterpret_cast<const PartySearchEntry*>(record[0])) {
                if (w->activeList == PT_SEARCH_LIST_PARTIES && entry->entryId == w->selection[0])
                    Buttons(w);
                if (entry->entryId == PartyCliGetOwnSearchEntryId())
                    Status(w);
            }
        break;
    case MSG_SEARCH_INCOMING:
    case MSG_SEARCH_CLOSED:
    case MSG_SEARCH_OUTGOING:
        if (const uint32_t* id = reinterpret_cast<const uint32_t*>(param1))
            if (w->activeList == PT_SEARCH_LIST_PARTIES && *id == w->selection[0])
                Buttons(w);
        break;
    case MSG_PREF_CHANGED:
        if (param1 == PT_SEARCH_PREF_ALL_LANGUAGES) {
            FrameSendMessage(Child(w, PT_SEARCH_CHILD_LANGUAGE), CTL_BTN_MSG_SET_CHECKED,
                             PrefGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES) ? 1 : 0, 0);
            // The filter is applied by the party list itself; this message only tells it that the
            // preference has changed.
            FrameSendMessage(PageFrame(w, PT_SEARCH_LIST_PARTIES), PT_SEARCH_LIST_MSG_FILTER, 0, 0);
        }
        break;
    case MSG_PARTY_CHANGED:
        Buttons(w);
        break;
    default:
        // Party messages were registered through PtRegisterPartyMessages, not by number, so they
        // are recognised by a call and not by a case. Only those whose first word is 0 are acted
        // on. The size goes out first, then buttons and status are redrawn.
        if (PtIsPartyMessage(msgId)) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            if (words && words[0] == 0) {
                PartySize(w);
                Buttons(w);
                Status(w);
            }
        }
        break;
    }
}

// Stacks the visible rows from the top, puts the buttons along the bottom and gives the pages what
// is left. A hidden row takes no height.
void Layout(const PartySearch* w, float width, float height) {
    float y = 0;
    auto place = [](unsigned frame, float x, float top, float wide, float high) {
        const FramePointF at = {x, top};
        // Negative sizes become 0, which matters for the pages when the window is lower than its
        // rows together.
        const FrameSizeF size = {wide > 0 ? wide : 0, high > 0 ? high : 0};
        FrameSetPlacement(frame, &at, &size);
    };
    place(Child(w, PT_SEARCH_CHILD_STATUS), 0, y, width, ROW_HEIGHT);
    y += ROW_HEIGHT;
    if (FrameIsShown(Child(w, PT_SEARCH_CHILD_ADVERTISE))) {
        place(Child(w, PT_SEARCH_CHILD_ADVERTISE), 0, y, 150, ROW_HEIGHT);
        place(Child(w, PT_SEARCH_CHILD_DESCRIPTION), 154, y, 400, ROW_HEIGHT);
        y += ROW_HEIGHT;
    }
    if (FrameIsShown(Child(w, PT_SEARCH_CHILD_LANGUAGE))) {
        place(Child(w, PT_SEARCH_CHILD_LANGUAGE), 0, y, width, ROW_HEIGHT);
        y += ROW_HEIGHT;
    }
    // At height 400 the button row starts at 376. With only the status row above, y is 24 and the
    // pages get 376 - 24 - 4 = 348; with the advertise and language rows too, y is 72 and they get
    // 300.
    const float buttons = height - ROW_HEIGHT;
    float left = 0, right = width;
    for (unsigned child : {PT_SEARCH_CHILD_WHISPER, PT_SEARCH_CHILD_REPORT}) {
        const unsigned frame = Child(w, child);
        if (FrameIsShown(frame)) {
            place(frame, left, buttons, BUTTON_WIDTH, ROW_HEIGHT);
            left += BUTTON_WIDTH + 2;
        }
    }
    // Filled from the right edge inwards, so the order here is right to left. At width 640 close
    // starts at 540, and the next visible button at 640 - 100 - 2 - 100 = 438. Hidden ones leave
    // no gap.
    for (unsigned child : {PT_SEARCH_CHILD_CLOSE, PT_SEARCH_CHILD_REMOVE, PT_SEARCH_CHILD_HENCHMAN_ADD,
                           PT_SEARCH_CHILD_HERO_ADD, PT_SEARCH_CHILD_REQUEST, PT_SEARCH_CHILD_WITHDRAW,
                           PT_SEARCH_CHILD_DECLINE, PT_SEARCH_CHILD_ACCEPT}) {
        const unsigned frame = Child(w, child);
        if (FrameIsShown(frame)) {
            right -= BUTTON_WIDTH;
            place(frame, right, buttons, BUTTON_WIDTH, ROW_HEIGHT);
            right -= 2;
        }
    }
    place(Child(w, PT_SEARCH_CHILD_PAGES), 0, y, width, buttons - y - 4);
}

// ---- description control ----

void DescriptionReload(unsigned frameId, unsigned flag) {
    const unsigned edit = FrameGetChild(frameId, DESC_CHILD_EDIT);
    const unsigned drop = FrameGetChild(frameId, DESC_CHILD_CATEGORY);
    unsigned category = DESC_DEFAULT_CATEGORY;
    if (const PartySearchEntry* own = OwnEntry()) {
        // One element longer than the copy and zeroed, so the text stays terminated even when
        // wcsncpy fills all PARTY_SEARCH_TEXT_CHARS.
        wchar_t text[PARTY_SEARCH_TEXT_CHARS + 1] = {};
        if (!flag)
            wcsncpy(text, own->description, PARTY_SEARCH_TEXT_CHARS);
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)text, 0);
        category = own->searchType;
    } else {
        if (flag)
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"", 0);
        // Without an own entry a plain reload keeps the player's valid choice of category. The
        // default is selected only when the control is being reset or nothing valid is selected
        // yet, as right after creation.
        const uint32_t current = CtlDropListGetSelection(drop);
        if (!flag && current < PT_SEARCH_CATEGORIES)
            return;
    }
    // The drop list is sorted by display order, so the category has to be turned into its position
    // first; a category that is not in that order leaves the selection alone.
    const int at = PtFindSearchOrder(category);
    if (at < 0) {
        LogMsg(LOG_SEVERITY_WARNING, "PartySearch: own entry's category %u is unknown", category);
        return;
    }
    CtlDropListSetSelection(drop, (unsigned)at);
}

}  // namespace search_window
}  // namespace
using namespace search_window;

// Masks for the selected entry. shown and disabled are built up step by step, and an early return
// keeps what has been set so far: a player who does not lead still gets whisper and report.
void PtSearchPartyButtons(uint32_t selected, unsigned* shown, unsigned* disabled) {
    *shown = *disabled = 0;
    const PartySearchEntry* entry = selected ? PartyCliGetSearchEntry(selected) : nullptr;
    if (!entry)
        return;
    const uint32_t own = PartyCliGetOwnSearchEntryId();
    *shown = PT_SEARCH_BTN_WHISPER;
    if (selected != own) {
        *shown |= PT_SEARCH_BTN_REPORT;
        // Report stays visible but greyed for an entry from another district.
        if ((int32_t)entry->districtNumber != MissionCliGetDistrictNumber())
            *disabled |= PT_SEARCH_BTN_REPORT;
    }
    if (!Leads())
        return;
    // The own entry shows just whisper, greyed; requests to oneself make no sense.
    if (selected == own) {
        *disabled |= PT_SEARCH_BTN_WHISPER;
        return;
    }
    const bool out = PartyCliSearchTest2(selected) != 0, in = PartyCliSearchTest(selected) != 0;
    // Joining must fit the map's limit. With 5 in the own party, valueH 4 and a limit of 8, 5 + 4
    // = 9 is over and accept or request is greyed; with valueH 3 the sum is 8 and still fits.
    // Decline and withdraw are not affected, as they add nobody.
    const bool over = PtGetPartySizeNoHenchmen(0) + entry->valueH > PtGetMissionPartyLimit();
    // Requests in both directions at once offer no further action, so only whisper and report
    // remain.
    if (out && in)
        return;
    if (out) {
        *shown |= PT_SEARCH_BTN_WITHDRAW;
    } else if (in) {
        *shown |= PT_SEARCH_BTN_ACCEPT | PT_SEARCH_BTN_DECLINE;
        if (over)
            *disabled |= PT_SEARCH_BTN_ACCEPT;
    } else {
        *shown |= PT_SEARCH_BTN_REQUEST;
        if (over)
            *disabled |= PT_SEARCH_BTN_REQUEST;
    }
}

// The description control: an edit field and a category drop list in one frame. It keeps no state
// of its own; the getters read the children directly and write through the pointer in param2,
// skipping the work when it is null.
int PtSearchDescriptionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (const unsigned edit = FrameCreate(hdr->frameId, 0x100, DESC_CHILD_EDIT, UiCtlEditProc, nullptr, L"Text")) {
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, PARTY_SEARCH_TEXT_CHARS + 1, 0);
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, (uintptr_t)TextEncodeId(TEXT_HINT), 0);
        }
        if (const unsigned drop =
                FrameCreate(hdr->frameId, 0x100, DESC_CHILD_CATEGORY, UiCtlDropListProc, nullptr, L"Category")) {
            // The category is stored as item data beside its text, so position n and category
            // value can differ; the getter below returns the data, not the position.
            for (unsigned n = 0; n < PT_SEARCH_CATEGORIES; ++n)
                CtlDropListAddItem(drop, TextEncodeId(PtGetSearchCategoryText(PtGetSearchOrder(n))),
                                   PtGetSearchOrder(n));
        }
        DescriptionReload(hdr->frameId, 0);
        return 0;
    }
    case DESC_MSG_GET_TEXT:
        if (wchar_t* out = reinterpret_cast<wchar_t*>(param2)) {
            // param1 is the capacity of the buffer. The text is emptied first, so the caller gets
            // a valid string even if the edit field does not answer, but with a capacity of 0
            // nothing may be written.
            if (param1)
                out[0] = 0;
            FrameSendMessage(FrameGetChild(hdr->frameId, DESC_CHILD_EDIT), CTL_EDIT_MSG_GET_TEXT, param1, param2);
        }
        return 0;
    case DESC_MSG_GET_LENGTH:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2)) {
            *out = 0;
            FrameSendMessage(FrameGetChild(hdr->frameId, DESC_CHILD_EDIT), CTL_EDIT_MSG_GET_LENGTH, 0, param2);
        }
        return 0;
    case DESC_MSG_GET_CATEGORY:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2)) {
            const unsigned drop = FrameGetChild(hdr->frameId, DESC_CHILD_CATEGORY);
            // The range test covers the case of no selection and then returns the default
            // category, so callers get a usable value either way.
            const uint32_t at = CtlDropListGetSelection(drop);
            *out = at < PT_SEARCH_CATEGORIES ? CtlDropListGetItemData(drop, at) : (uint32_t)DESC_DEFAULT_CATEGORY;
        }
        return 0;
    case DESC_MSG_RELOAD:
        DescriptionReload(hdr->frameId, (unsigned)param1);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (n->childId == DESC_CHILD_EDIT && n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
                // The edit field's event is passed on under the control's own notification number,
                // so the window needs to know nothing about the children in here.
                FrameNotify(hdr->frameId, DESC_NOTIFY_ENTER, 0, 0);
                return 0;
            }
            if (n->childId == DESC_CHILD_CATEGORY && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                uint32_t category = DESC_DEFAULT_CATEGORY;
                FrameSendMessage(hdr->frameId, DESC_MSG_GET_CATEGORY, 0, (uintptr_t)&category);
                FrameNotify(hdr->frameId, DESC_NOTIFY_CATEGORY, category, 0);
                return 0;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // Splits the width 60 to 40 with a gap of 4: a width of 400 gives an edit field of 240
            // and a drop list at 244 that is 156 wide. In a very narrow frame the drop list
            // shrinks to 0 and not below.
            const float half = c->clientWidth * 0.6f;
            const FramePointF editAt = {0, 0}, dropAt = {half + 4, 0};
            const FrameSizeF editSize = {half, c->clientHeight},
                             dropSize = {c->clientWidth > half + 4 ? c->clientWidth - half - 4 : 0, c->clientHeight};
            FrameSetPlacement(FrameGetChild(hdr->frameId, DESC_CHILD_EDIT), &editAt, &editSize);
            FrameSetPlacement(FrameGetChild(hdr->frameId, DESC_CHILD_CATEGORY), &dropAt, &dropSize);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmPartySearchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The window state hangs in the frame's parameter slot. It is null before creation and if the
    // allocation failed, so the cases below test w before using it.
    PartySearch* w = hdr->param ? static_cast<PartySearch*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            return 0;
        // Stored in the slot before Create runs, because creating children and selecting pages can
        // send notifications back to this procedure, which would otherwise find no state.
        w = new (std::nothrow) PartySearch{hdr->frameId, {}, 0, 0, MapAllowsSearch()};
        if (!w)
            return 0;
        *hdr->param = w;
        Create(w);
        return 0;
    case FRAME_MSG_DESTROY:
        // Broadcast while the state still exists, since this window may itself be reached by
        // messages sent during it. The slot is cleared after the delete so later messages find
        // null.
        FrameBroadcastMessage(MSG_SEARCH_CLOSED_WINDOW, 0, 0);
        delete w;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (w && param1) {
            OnNotify(w, reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 0;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (w)
                Layout(w, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Takes the space on offer but asks for at least 640 by 400: an offer of 500 by 700 gives
        // 640 by 700.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth > 640 ? q->availWidth : 640.0f,
                                        q->availHeight > 400 ? q->availHeight : 400.0f};
                return 0;
            }
        break;
    default:
        // Numbers from 0x10000000 up are the registered global messages. They end here and do not
        // go on to FrameDefProc, even when OnGlobal ignores them.
        if (w && hdr->msgId >= 0x10000000u) {
            OnGlobal(w, hdr->msgId, param1);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
