// Guild roster.
//
// The member list holds one collapsible category per rank, ordered leader,
// officers, members, invited, guests; each category lists its members
// online first by name, then offline ones by the time since they were last
// online, and counts them in its title.  The list follows the guild
// client's member table: additions, removals and updates in place (an
// update re-places the member and adjusts the counts; a changed rank moves
// it to the category of its new rank).  A category's collapsed state is
// kept in the guild window context.
//
// A member entry shows the character name and the online state or the
// time since the member was last online (refreshed every 60 seconds), a
// tool tip with details (refreshed every 30 seconds while open) and a menu
// of what the player's rank allows on that member; every choice but the
// whisper is confirmed before its guild transaction starts.
//
// Member records come from the server: a rank out of range or a member the
// guild client no longer holds is logged and skipped, and a category's
// counts never wrap.
#include "qv/ui/game/guild/guildroster.h"

#include <wchar.h>

#include "base/os/win32/ostimeconv.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/consttime.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/guild/guildcategory.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/guild/guildinvitationlist.h"
#include "qv/ui/game/guild/guildtransaction.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitabard.h"

namespace {

// The notify codes travel up from an entry through its category to the member list, and the
// GUILD_MCAT_MSG codes travel down from the member list to a category. Each level has its own
// numbering, so 8 means "activated" from both an entry and a category, while the member list
// reports the same event as 6.
enum : unsigned {
    GUILD_ROSTER_TABARD_STYLES = 0x6000,
    // Kept as unsigned for the enum and cast back to int where FrameSetLayer takes it, so the
    // layer set is -1.
    GUILD_ROSTER_TABARD_LAYER = (unsigned)-1,
    GUILD_ROSTER_TIMER = 0,
    GUILD_MEMBER_TEXT_STYLES = 0x80300,
    GUILD_MEMBER_TEXT_FLAGS = 16,
    GUILD_MEMBER_MENU_STYLES = 0x300,
    GUILD_MEMBER_BOX_STYLES = 0x294030,
    GUILD_MEMBER_TIP_TIMER = 0,
    GUILD_MEMBER_TIP_CHILDREN = 6,
    // Marks a menu without entries so far. The sections in use are 0 to 3, so this value must stay
    // apart from them or the first entry would be taken for a change of section.
    GUILD_MEMBER_NO_SECTION = 4,
    // Shares one number range with the transaction kinds, since both arrive as the chosen menu
    // action. It must differ from every transaction kind offered in the menu; Choose tests it
    // before it looks in s_rosterConfirm.
    GUILD_MEMBER_ACTION_WHISPER = 19,
    GUILD_MEMBER_NOTIFY_ACTIVATED = 8,
    GUILD_CATEGORY_NOTIFY_SELECTED = 7,     // raised by a category: its selection changed
    GUILD_CATEGORY_NOTIFY_ACTIVATED = 8,
    GUILD_CATEGORY_NOTIFY_MEMBER = 9,       // {member id}
    GUILD_MEMBER_LIST_NOTIFY_ACTIVATED = 6,
    GUILD_MEMBER_LIST_NOTIFY_SELECTED = 7,  // {member id}
    // Category messages.
    GUILD_MCAT_MSG_CLEAR_SELECTION = 70,
    GUILD_MCAT_MSG_IS_EMPTY = 72,           // param2 uint32_t*
    GUILD_MCAT_MSG_ADD = 73,                // param1 member
    // Adds like GUILD_MCAT_MSG_ADD but leaves the title as it is. After a batch the sender has to
    // send GUILD_MCAT_MSG_TITLE, or the header keeps its old counts.
    GUILD_MCAT_MSG_ADD_BATCH = 74,          // param1 member
    GUILD_MCAT_MSG_TITLE = 75,
    GUILD_MCAT_MSG_REMOVE = 76,             // param1 member id, param2 uint32_t* removed
    GUILD_MCAT_MSG_UPDATE = 77,             // param1 member, param2 uint32_t* success
    GUILD_MCAT_MSG_SELECTION = 78,          // param2 uint32_t* member id
    GUILD_MCAT_MSG_TIME = 79,               // param1 time
    // Ranks.
    GUILD_RANK_INVITED = 1,
    // The numeric order of the ranks carries meaning: permission checks compare with < and >=, so
    // invited < guest < member < officer < leader must hold. The value also indexes
    // s_rosterCategories and serves as the item code of a category in the list.
    GUILD_RANK_GUEST = 2,
    GUILD_RANK_MEMBER = 3,
    GUILD_RANK_OFFICER = 4,
    GUILD_RANK_LEADER = 5,
    GUILD_PLAYER_FLAG_OBSERVER = 1,
    // Texts.
    GUILD_STR_NO_TEXT = 100298,
    GUILD_STR_TITLE_COUNTS = 35880,         // {10: title, 1: online, 2: total}
    GUILD_STR_TITLE_TOTAL = 33692,          // {10: title, 1: total}
    GUILD_STR_NOTE_INVITED_LOW = 36693,
    GUILD_STR_NOTE_INVITED = 516,
    GUILD_STR_NOTE_GUESTS_LOW = 36694,
    GUILD_STR_NOTE_GUESTS_NO_HALL = 36695,
    GUILD_STR_NOTE_GUESTS = 515,
    GUILD_STR_OFFLINE = 493,
    GUILD_STR_NAME = 8,                     // {7: name}
    GUILD_STR_TIP_OTHER_NAME = 559,         // {7: name}
    GUILD_STR_TIP_INVITED = 553,            // {10: date}
    GUILD_STR_TIP_JOINED = 554,             // {10: date}
    GUILD_STR_TIP_THIRD = 555,              // {7: third name}
    GUILD_STR_TIP_LAST_ONLINE = 38395,      // {10: status, 11: elapsed}
    GUILD_STR_TIP_STATUS = 557,             // {10: status}
    GUILD_ROSTER_STR_YES = 25,
    GUILD_ROSTER_STR_NO = 26,
};

constexpr float GUILD_ROSTER_TIME_SECONDS = 60.0f;

// The member entries' menu buttons draw from one image list, made with the
// first entry and released with the last: cell 0 enabled, cell 2 disabled.
enum : unsigned {
    GUILD_MEMBER_MENU_ART = 151338,         // 64 x 32: cells of 32 x 16
    GUILD_MEMBER_MENU_WIDTH = 32,
    GUILD_MEMBER_MENU_HEIGHT = 16,
    GUILD_MEMBER_MENU_FORMAT = 19,
    GUILD_MEMBER_MENU_TEX_OP = 7,
    GUILD_MEMBER_MENU_TEX_FLAGS = 18,
    GUILD_MEMBER_MENU_CELLS = 3,
    GUILD_MEMBER_MENU_CELL_ENABLED = 0,
    GUILD_MEMBER_MENU_CELL_DISABLED = 2,
};
// Shared by all member entries and owned by the acquire and release pair below. It may be null
// while entries exist, when its creation failed, so the drawing code tests it.
HFrameImageList s_backgroundImageList;
unsigned s_guildMemberEntryCount;

// Counts every caller but creates the list only on the step from 0 to 1. If that creation fails
// the count stays raised, so later entries do not try again; the next attempt comes after the
// count has returned to 0.
void GuildMemberImagesAcquire() {
    if (s_guildMemberEntryCount++)
        return;
    // With a count of 0 the list should be null. If one is still there it is kept and used, as
    // creating another would lose the handle of the first.
    if (s_backgroundImageList) {
        AssertFail("!s_backgroundImageList", __FILE__, __LINE__);
        return;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GUILD_MEMBER_MENU_ART, path);
    s_backgroundImageList = FrameImageListCreate(
        GUILD_MEMBER_MENU_FORMAT, GUILD_MEMBER_MENU_TEX_OP, GUILD_MEMBER_MENU_TEX_FLAGS,
        Coord2u{GUILD_MEMBER_MENU_WIDTH, GUILD_MEMBER_MENU_HEIGHT},
        Coord2u{2 * GUILD_MEMBER_MENU_WIDTH, 2 * GUILD_MEMBER_MENU_HEIGHT}, path, GUILD_MEMBER_MENU_CELLS);
    if (!s_backgroundImageList)
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: no image list from art %u; the menu buttons draw nothing",
               (unsigned)GUILD_MEMBER_MENU_ART);
}

// Counterpart of GuildMemberImagesAcquire, to be called once for each acquire. A call at count 0
// returns at once, so the unsigned count does not wrap; with three entries the counts run 3, 2, 1,
// 0 and the last step closes the list.
void GuildMemberImagesRelease() {
    if (!s_guildMemberEntryCount || --s_guildMemberEntryCount)
        return;
    if (s_backgroundImageList)
        HandleClose(s_backgroundImageList);
    // Cleared so that the next acquire starts from null and does not run into the assertion there.
    s_backgroundImageList = nullptr;
}

// The menu button of a member entry: the drop menu's button in the image
// list's cells.
int GuildMemberMenuButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Names the drop menu's button as the base class, so what this procedure passes on is
        // handled as for that button.
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = {(float)GUILD_MEMBER_MENU_WIDTH, (float)GUILD_MEMBER_MENU_HEIGHT};
        return 1;
    }
    // The picture depends on the enabled state, so a change of state has to redraw the button
    // before the default handling goes on.
    case FRAME_MSG_ENABLED:
        FrameInvalidate(hdr->frameId);
        break;
    // Both background elements, open and closed, draw the same cell; only the enabled state
    // selects between cell 0 and cell 2. The message counts as handled for other elements and for
    // a missing image list too, so nothing is drawn in those cases.
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && (element->element == UiCtlDropMenuButton::ELEMENT_OPEN_BACK ||
                        element->element == UiCtlDropMenuButton::ELEMENT_CLOSED_BACK) &&
            s_backgroundImageList)
            FrameAddContentModel(hdr->frameId, &element->rect, s_backgroundImageList,
                                 FrameIsEnabled(hdr->frameId) ? (unsigned)GUILD_MEMBER_MENU_CELL_ENABLED
                                                              : (unsigned)GUILD_MEMBER_MENU_CELL_DISABLED,
                                 element->layer, reinterpret_cast<HGrModel*>(element->model));
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
constexpr float GUILD_MEMBER_TIP_SECONDS = 30.0f;

const wchar_t GUILD_FORM_ROSTER[] = L"GuildRoster";
const wchar_t GUILD_FORM_MEMBER[] = L"GuildMember";

// The messages for which the roster page registers itself. Each one needs a case in
// CGuildRoster::OnClassMessage.
const unsigned s_rosterMessages[] = {GUILD_WIN_MSG_MEMBER_ADDED, GUILD_WIN_MSG_MEMBER_REMOVED,
                                     GUILD_WIN_MSG_MEMBER_UPDATED, GUILD_WIN_MSG_RANK,
                                     GUILD_WIN_MSG_ALLIANCE_GUILD};

// One row per rank, indexed by the rank itself. The sort key is the category's place from the top:
// leader (rank 5) has 0, officer 1, member 2, invited (rank 1) 3 and guest (rank 2) 4, so the last
// two do not follow the rank order.
struct GuildRosterCategoryDef {
    unsigned sortKey;
    unsigned title;
};
// By rank; rank 0 (none) sorts last without a title.
const GuildRosterCategoryDef s_rosterCategories[GUILD_RANKS] = {
    {5, GUILD_STR_NO_TEXT}, {3, 35881}, {4, 36692}, {2, 36696}, {1, 36699}, {0, 36697},
};

// Confirmation texts by action (transaction kind); with the character name
// unless noted.
struct GuildRosterConfirm {
    unsigned action, text;
    bool named;
};
// Every transaction that Fill offers as an enabled entry needs a row here, because Choose logs and
// drops an action it does not find. The rows that are not named concern the whole guild or the
// player, not the entry's member.
const GuildRosterConfirm s_rosterConfirm[] = {
    {TRANSACTION_DEMOTE, 608, true},       {TRANSACTION_PASS_LEADERSHIP, 609, true},
    {TRANSACTION_DISBAND, 640, false},     {TRANSACTION_REMOVE_GUEST, 611, true},
    {TRANSACTION_KICK_MEMBER, 613, true},  {TRANSACTION_LEAVE_GUILD, 614, false},
    {TRANSACTION_PROMOTE, 615, true},      {TRANSACTION_CANCEL_MEMBER_INVITE, 616, true},
};

bool GuildRosterObserver() {
    return MissionCliIsObserver() != 0;
}

// The member of an id, or null with a log line: the guild client dropped
// a member that is still shown.
const GuildMember* GuildRosterMember(unsigned memberId) {
    const GuildMember* member = GuildCliGetMember(memberId);
    if (!member)
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: member %u is not in the guild client's table", memberId);
    return member;
}

// Has to pass before a rank is used as a category code or as an index into s_rosterCategories.
// With the leader at 5 as the highest rank, a member record with rank 6 is logged and left out.
bool GuildRosterRankValid(const GuildMember* member) {
    if (!member) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: a member message without its member");
        return false;
    }
    if (member->rank >= GUILD_RANKS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: member rank %u out of range; skipped", member->rank);
        return false;
    }
    return true;
}

// An offline time of 0 minutes stands for "not known", not for "just left".
bool GuildRosterOfflineKnown(const GuildMember* m) {
    return m->valueE != 0;
}

// The elapsed offline time as (unit, count); unit 1, count 0 when unknown.
void GuildRosterOffline(const GuildMember* m, unsigned now, unsigned* unit, unsigned* count) {
    if (!GuildRosterOfflineKnown(m)) {
        *unit = TIME_UNIT_MINUTES;
        *count = 0;
        return;
    }
    // valueE holds the minutes offline at the moment of timeStamp, and the milliseconds since then
    // are added on top. Example: valueE 5, timeStamp 10000 and now 130000 give 120 + 300 = 420
    // seconds. The unsigned subtraction stays right when the millisecond clock wraps once between
    // the two.
    const unsigned seconds = (now - m->timeStamp) / 1000u + m->valueE * 60u;
    TimeSplitDuration(seconds, unit, count);
}

// Any value outside 1 to 3, thus also 0, reads as offline.
unsigned GuildRosterStatusText(uint32_t online) {
    switch (online) {
    case 1: return 494;
    case 2: return 492;
    case 3: return 491;
    default: return GUILD_STR_OFFLINE;
    }
}

const wchar_t* GuildRosterDate(uint32_t packed) {
    return ConstTimeFormatDateShort(OsPackedDateToFileTime(packed), true);
}

// Sort callback of a category's list. It gets frame ids and finds the members through the child
// ids, which works because AddMember uses the member's slot as the item code. It returns 1 if A
// belongs after B; a missing member compares as 0 and moves nothing.
int GuildRosterMemberSort(unsigned itemA, unsigned itemB) {
    const GuildMember* a = GuildCliGetMember(FrameGetChildId(itemA));
    const GuildMember* b = GuildCliGetMember(FrameGetChildId(itemB));
    if (!a || !b) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: sorting a member the guild client no longer holds");
        return 0;
    }
    return GuildMemberAfter(a, b, TimeGetMs()) ? 1 : 0;
}

// ---- the roster page ----

class CGuildRoster : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnTimer(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void WantInvited();
    void DrawTabard();
};

void CGuildRoster::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    FrameCreate(id, 0, GUILD_ROSTER_CHILD_MEMBERS, GuildMemberListProc, nullptr, L"Members");
    if (unsigned tabard =
            FrameCreate(id, GUILD_ROSTER_TABARD_STYLES, GUILD_ROSTER_CHILD_TABARD, UiTabardProc, nullptr, L"Tabard"))
        FrameSetLayer(tabard, (int)GUILD_ROSTER_TABARD_LAYER);
    FrameApplyForm(id, GUILD_FORM_ROSTER);
    const unsigned members = Child(GUILD_ROSTER_CHILD_MEMBERS);
    unsigned cursor = 0;
    // The members go in as a batch so the titles are not rebuilt for every one of them; the
    // GUILD_MEMBER_LIST_MSG_TITLES message after the loop writes the final counts once.
    for (const GuildMember* m = GuildCliEnumMembers(&cursor); m; m = GuildCliEnumMembers(&cursor))
        FrameSendMessage(members, GUILD_MEMBER_LIST_MSG_ADD_BATCH, reinterpret_cast<uintptr_t>(m), 0);
    FrameSendMessage(members, GUILD_MEMBER_LIST_MSG_TITLES, 0, 0);
    // Follows the filling, so invited and guest categories that already hold members are found and
    // kept, and only the absent ones are made.
    WantInvited();
    DrawTabard();
    for (unsigned msg : s_rosterMessages)
        FrameRegisterMessage(id, msg);
    FrameSetTimer(id, GUILD_ROSTER_TIMER, GUILD_ROSTER_TIME_SECONDS);
}

// Decides whether the invited and guest categories stay visible while empty. Officers and leaders
// need them there because those categories carry the invitation editor; observers and lower ranks
// see them only with members inside.
void CGuildRoster::WantInvited() {
    const bool wanted = !GuildRosterObserver() && GuildCliGetState() >= GUILD_RANK_OFFICER;
    FrameSendMessage(Child(GUILD_ROSTER_CHILD_MEMBERS), GUILD_MEMBER_LIST_MSG_WANT_INVITED, wanted ? 1 : 0, 0);
}

// Index 0 asks for the own guild's design. Without a design the tabard frame is hidden, so an
// earlier one does not stay on screen.
void CGuildRoster::DrawTabard() {
    const unsigned tabard = Child(GUILD_ROSTER_CHILD_TABARD);
    const GuildTabard* design = GuildCliGetGuildTabard(0);
    if (design) {
        const UiTabardShow show = {0, design};
        FrameSendMessage(tabard, UI_TABARD_MSG_SHOW, reinterpret_cast<uintptr_t>(&show), 0);
    }
    FrameShow(tabard, design != nullptr);
}

void CGuildRoster::OnTimer(uintptr_t) {
    FrameSendMessage(Child(GUILD_ROSTER_CHILD_MEMBERS), GUILD_MEMBER_LIST_MSG_TIME, 0, 0);
    // Set again on every run to keep the refresh going; the same is done in the tool tip.
    FrameSetTimer(m_frameId, GUILD_ROSTER_TIMER, GUILD_ROSTER_TIME_SECONDS);
}

bool CGuildRoster::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    const unsigned members = Child(GUILD_ROSTER_CHILD_MEMBERS);
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_RANK:
        WantInvited();
        return false;
    // The record starts with a guild index. Only a change of the own guild concerns this tabard,
    // and index 0 is ruled out first so that it cannot match an own index of 0.
    case GUILD_WIN_MSG_ALLIANCE_GUILD: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        if (words && words[0] && words[0] == GuildCliGetOwnGuildIndex())
            DrawTabard();
        return false;
    }
    case GUILD_WIN_MSG_MEMBER_ADDED:
        if (param1)
            FrameSendMessage(members, GUILD_MEMBER_LIST_MSG_ADD, param1, 0);
        else
            LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: member added without its member");
        return true;
    // The three member messages differ in their parameter: an addition passes the member pointer
    // itself, a removal a record of 32-bit words with the member id first, and an update a record
    // of pointer-sized words with the member pointer first.
    case GUILD_WIN_MSG_MEMBER_REMOVED:
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1))
            FrameSendMessage(members, GUILD_MEMBER_LIST_MSG_REMOVE, words[0], 0);
        return true;
    case GUILD_WIN_MSG_MEMBER_UPDATED: {
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(param1);
        if (words && words[0])
            FrameSendMessage(members, GUILD_MEMBER_LIST_MSG_UPDATE, words[0], 0);
        else
            LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: member updated without its member");
        return true;
    }
    default:
        return false;
    }
}

// ---- the member list ----

class CGuildMemberList : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned View() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_LIST_CHILD_VIEW); }
    unsigned Category(unsigned rank) const { return CtlFrameListGetItemFrameId(View(), rank); }
    unsigned MakeCategory(unsigned rank);
    void Add(const GuildMember* m, unsigned msg);
    void Remove(unsigned memberId);
    void DropIfEmpty(unsigned rank);
    void SetWanted(bool wanted);
    unsigned Selection();

    // Member id of the selection last reported, 0 for none.
    unsigned m_selected = 0;
    // Bit 0: the invited and guest categories are wanted even when empty.
    unsigned m_flags = 0;
};

void CGuildMemberList::OnCreate(uintptr_t) {
    GuildCategoryListCreate(m_frameId);
}

// Returns the category of the rank, making it if needed, or 0 if the list cannot add it. Calling
// it again for the same rank is harmless.
unsigned CGuildMemberList::MakeCategory(unsigned rank) {
    const unsigned view = View();
    if (unsigned existing = Category(rank))
        return existing;
    const unsigned item =
        CtlFrameListAddItem(view, 0, rank, GuildMemberCategoryProc, reinterpret_cast<void*>((uintptr_t)rank));
    if (!item)
        return 0;
    // The sort key can be set only once the item exists, so the item was added without it. The
    // REPLACE message then puts the category in its place by that key; without it the category
    // would stay where it was added.
    FrameSetUserData(item, rank < GUILD_RANKS ? s_rosterCategories[rank].sortKey : GUILD_RANKS - 1);
    FrameSendMessage(view, CTL_FRAMELIST_MSG_REPLACE, rank, 0);
    return item;
}

// Shared by the single and the batch addition; msg decides whether the category rewrites its title
// afterwards.
void CGuildMemberList::Add(const GuildMember* m, unsigned msg) {
    if (!GuildRosterRankValid(m))
        return;
    if (unsigned category = MakeCategory(m->rank))
        FrameSendMessage(category, msg, reinterpret_cast<uintptr_t>(m), 0);
}

void CGuildMemberList::DropIfEmpty(unsigned rank) {
    const unsigned category = Category(rank);
    if (!category)
        return;
    // Wanted categories survive being empty, otherwise the invitation editor would vanish with the
    // last invited member or guest.
    if ((rank == GUILD_RANK_INVITED || rank == GUILD_RANK_GUEST) && (m_flags & 1))
        return;
    uint32_t empty = 0;
    FrameSendMessage(category, GUILD_MCAT_MSG_IS_EMPTY, 0, reinterpret_cast<uintptr_t>(&empty));
    if (empty)
        FrameSendMessage(View(), CTL_FRAMELIST_MSG_REMOVE, rank, 0);
}

// Tries the categories one after another, since only the id is known and the member's record may
// already show another rank or be gone. The first category that reports a removal ends the search.
void CGuildMemberList::Remove(unsigned memberId) {
    for (unsigned rank = 0; rank < GUILD_RANKS; ++rank) {
        const unsigned category = Category(rank);
        if (!category)
            continue;
        uint32_t removed = 0;
        FrameSendMessage(category, GUILD_MCAT_MSG_REMOVE, memberId, reinterpret_cast<uintptr_t>(&removed));
        if (!removed)
            continue;
        // The selection must not name a member who has left the list, so it is reset and the
        // listener is told with id 0.
        if (m_selected == memberId) {
            m_selected = 0;
            FrameNotify(m_frameId, GUILD_MEMBER_LIST_NOTIFY_SELECTED, 0, 0);
        }
        DropIfEmpty(rank);
        return;
    }
}

// On withdrawal the flag is cleared before DropIfEmpty runs, because that method keeps both
// categories as long as the flag is set. Categories with members stay in either case.
void CGuildMemberList::SetWanted(bool wanted) {
    if (wanted) {
        m_flags |= 1;
        MakeCategory(GUILD_RANK_INVITED);
        MakeCategory(GUILD_RANK_GUEST);
    } else {
        m_flags &= ~1u;
        DropIfEmpty(GUILD_RANK_INVITED);
        DropIfEmpty(GUILD_RANK_GUEST);
    }
}

// Asks the categories from top to bottom and takes the first that has a selected member. It also
// brings m_selected and the selected category of the view into line with the answer.
unsigned CGuildMemberList::Selection() {
    const unsigned view = View();
    unsigned frame = 0, code = 0;
    CtlFrameListGetRelativeItem(view, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    while (frame) {
        uint32_t member = 0;
        FrameSendMessage(frame, GUILD_MCAT_MSG_SELECTION, 0, reinterpret_cast<uintptr_t>(&member));
        if (member) {
            m_selected = member;
            CtlFrameListSelectItem(view, code);
            return member;
        }
        const unsigned previous = code;
        // Cleared before every step so that the loop ends when no further item is delivered.
        frame = 0;
        CtlFrameListGetRelativeItem(view, CTL_FRAMELIST_REL_AFTER, previous, &frame, &code);
    }
    return 0;
}

void CGuildMemberList::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n || n->childId != GUILD_CATEGORY_LIST_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
        return;
    // The view wraps a category's own notification in its item notification, so the inner record
    // has to be unpacked. Its childId is the category's item code, that is, its rank.
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    if (!item)
        return;
    if (item->notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED) {
        FrameNotify(m_frameId, GUILD_MEMBER_LIST_NOTIFY_ACTIVATED, 0, 0);
    } else if (item->notifyId == GUILD_CATEGORY_NOTIFY_MEMBER) {
        // Selecting the category in the view as well keeps the outer list's selection at the
        // category that holds the chosen member.
        m_selected = (unsigned)item->param1;
        CtlFrameListSelectItem(View(), item->childId);
        FrameNotify(m_frameId, GUILD_MEMBER_LIST_NOTIFY_SELECTED, m_selected, 0);
    }
}

bool CGuildMemberList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case GUILD_MEMBER_LIST_MSG_ADD:
        Add(reinterpret_cast<const GuildMember*>(param1), GUILD_MCAT_MSG_ADD);
        return true;
    case GUILD_MEMBER_LIST_MSG_ADD_BATCH:
        Add(reinterpret_cast<const GuildMember*>(param1), GUILD_MCAT_MSG_ADD_BATCH);
        return true;
    case GUILD_MEMBER_LIST_MSG_TITLES:
        for (unsigned rank = 0; rank < GUILD_RANKS; ++rank)
            if (unsigned category = Category(rank))
                FrameSendMessage(category, GUILD_MCAT_MSG_TITLE, 0, 0);
        return true;
    case GUILD_MEMBER_LIST_MSG_REMOVE:
        Remove((unsigned)param1);
        return true;
    case GUILD_MEMBER_LIST_MSG_UPDATE: {
        const GuildMember* m = reinterpret_cast<const GuildMember*>(param1);
        if (!GuildRosterRankValid(m))
            return true;
        uint32_t success = 0;
        // The category is looked up by the rank in the new record. If the member is already there
        // it is updated in place. After a change of rank that category is missing or does not know
        // the slot, so success stays 0.
        if (unsigned category = Category(m->rank))
            FrameSendMessage(category, GUILD_MCAT_MSG_UPDATE, param1, reinterpret_cast<uintptr_t>(&success));
        if (!success) {
            // Moves the member: Remove searches all categories by slot and Add places it by its
            // new rank. For a member promoted from 3 to 4, the officers' category fails the
            // update, the entry leaves category 3 and a new one is made in category 4. If it was
            // selected, the selection is cleared.
            Remove(m->slot);
            Add(m, GUILD_MCAT_MSG_ADD);
        }
        return true;
    }
    case GUILD_MEMBER_LIST_MSG_CLEAR_SELECTION:
        m_selected = 0;
        CtlFrameListClearSelection(View());
        return true;
    case GUILD_MEMBER_LIST_MSG_WANT_INVITED:
        SetWanted(param1 != 0);
        return true;
    case GUILD_MEMBER_LIST_MSG_SELECTION: {
        const unsigned member = Selection();
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = member;
        return true;
    }
    case GUILD_MEMBER_LIST_MSG_TIME: {
        // Read once and passed to all categories, so every entry computes its offline time from
        // the same moment.
        const unsigned now = TimeGetMs();
        for (unsigned rank = 0; rank < GUILD_RANKS; ++rank)
            if (unsigned category = Category(rank))
                FrameSendMessage(category, GUILD_MCAT_MSG_TIME, now, 0);
        return true;
    }
    default:
        return false;
    }
}

// ---- a member category ----

class CGuildMemberCategory : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned List() const { return Child(GUILD_CATEGORY_CHILD_LIST); }
    void Title();
    void NoteAndEditor();
    bool AddMember(const GuildMember* m);
    bool RemoveMember(unsigned memberId);
    bool Update(const GuildMember* m);

    unsigned m_countTotal = 0;
    unsigned m_countOnline = 0;
    // The rank this category stands for, handed over as the create parameter.
    unsigned m_category = 0;
};

void CGuildMemberCategory::OnCreate(uintptr_t param) {
    m_category = (unsigned)(uintptr_t)GuildCreateParam(param);
    const GuildContext* context = GuildContextGet();
    // One bit per rank, set when collapsed: guests (rank 2) use the value 4. The test against 32
    // keeps the shift within the width of the mask.
    const bool collapsed = context && m_category < 32 && (context->collapsedMemberCategories & (1u << m_category));
    GuildCategoryCreateParts(m_frameId, GuildRosterMemberSort, collapsed);
    Title();
    NoteAndEditor();
    // Only these two categories have a note and an editor that depend on the player's rank and the
    // guild's status, so the others do not register.
    if (m_category == GUILD_RANK_INVITED || m_category == GUILD_RANK_GUEST) {
        FrameRegisterMessage(m_frameId, GUILD_WIN_MSG_RANK);
        FrameRegisterMessage(m_frameId, GUILD_WIN_MSG_STATUS);
    }
    // Done last because NoteAndEditor may just have added the editor, which is one of the parts to
    // hide.
    if (collapsed)
        GuildCategoryShowParts(m_frameId, false);
}

// Invited members have no online state and show only a total; the leader's category shows no
// counts at all; the others show online and total. With 3 of 12 members online the values passed
// are 3 and 12. An empty category shows its bare title.
void CGuildMemberCategory::Title() {
    const unsigned title = m_category < GUILD_RANKS ? s_rosterCategories[m_category].title : GUILD_STR_NO_TEXT;
    const wchar_t* text = TextEncodeId(title);
    if (m_category == GUILD_RANK_INVITED) {
        if (m_countTotal)
            text = TextEncodeIdArgs(GUILD_STR_TITLE_TOTAL, (unsigned)TEXT_PARAM_CODED1, text, (unsigned)TEXT_PARAM_NUM1,
                                    m_countTotal, 0u);
    } else if (m_category != GUILD_RANK_LEADER && m_countTotal) {
        text = TextEncodeIdArgs(GUILD_STR_TITLE_COUNTS, (unsigned)TEXT_PARAM_CODED1, text, (unsigned)TEXT_PARAM_NUM1,
                                m_countOnline, (unsigned)(TEXT_PARAM_NUM1 + 1), m_countTotal, 0u);
    }
    FrameSendMessage(Child(GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_NAME,
                     reinterpret_cast<uintptr_t>(text), 0);
}

// Can run any number of times: it compares the wanted state with the existing editor and creates
// or destroys it only on a difference. Observers get note 0 and no editor.
void CGuildMemberCategory::NoteAndEditor() {
    if (m_category != GUILD_RANK_INVITED && m_category != GUILD_RANK_GUEST)
        return;
    const bool observer = GuildRosterObserver();
    const uint32_t rank = GuildCliGetState();
    const uint32_t status = GuildCliGetGuildStatus(0);
    unsigned note = 0;
    bool editor = false;
    if (!observer) {
        if (m_category == GUILD_RANK_INVITED) {
            note = rank < GUILD_RANK_OFFICER ? (unsigned)GUILD_STR_NOTE_INVITED_LOW : (unsigned)GUILD_STR_NOTE_INVITED;
            editor = rank > GUILD_RANK_MEMBER;
        } else {
            // The low rank is tested first, so a player who may not invite gets that note even in
            // a guild without a hall. The note about the missing hall is left for officers and
            // leaders.
            note = rank <= GUILD_RANK_MEMBER ? (unsigned)GUILD_STR_NOTE_GUESTS_LOW
                   : status < GUILD_STATUS_HALL ? (unsigned)GUILD_STR_NOTE_GUESTS_NO_HALL
                                                : (unsigned)GUILD_STR_NOTE_GUESTS;
            editor = rank >= GUILD_RANK_OFFICER && status >= GUILD_STATUS_HALL;
        }
    }
    GuildCategorySetNote(m_frameId, note);
    const unsigned existing = Child(GUILD_CATEGORY_CHILD_EDITOR);
    if (editor && !existing) {
        const uintptr_t type = m_category == GUILD_RANK_INVITED ? GUILD_INVITE_TYPE_MEMBER : GUILD_INVITE_TYPE_GUEST;
        if (unsigned edit = FrameCreate(m_frameId, GUILD_CATEGORY_STYLES, GUILD_CATEGORY_CHILD_EDITOR,
                                        GuildInviteEditProc, reinterpret_cast<void*>(type), nullptr)) {
            // A new editor has to follow the header's state or it would show inside a collapsed
            // category. The value starts as open, which holds if the header does not answer.
            int open = 1;
            FrameSendMessage(Child(GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_IS_OPEN, 0,
                             reinterpret_cast<uintptr_t>(&open));
            FrameShow(edit, open != 0);
        }
    } else if (!editor && existing) {
        FrameDestroy(existing);
    }
    FrameRelayout(m_frameId);
}

// Counts the member only after the list has accepted the item, so a failed creation leaves the
// counts right. The title is left to the caller, which allows the batch addition to write it once
// at the end.
bool CGuildMemberCategory::AddMember(const GuildMember* m) {
    if (!m)
        return false;
    if (!CtlFrameListAddItem(List(), 0, m->slot, GuildMemberProc, const_cast<GuildMember*>(m)))
        return false;
    ++m_countTotal;
    if (m->valueG)
        ++m_countOnline;
    return true;
}

bool CGuildMemberCategory::RemoveMember(unsigned memberId) {
    const unsigned list = List();
    const unsigned entry = CtlFrameListGetItemFrameId(list, memberId);
    if (!entry)
        return false;
    // The entry's own shown state is asked, not the member record, because that state is what was
    // counted; the record may be newer or gone. It has to happen before the removal destroys the
    // entry.
    uint32_t online = 0;
    FrameSendMessage(entry, GUILD_MEMBER_MSG_GET_ONLINE, 0, reinterpret_cast<uintptr_t>(&online));
    FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, memberId, 0);
    if (m_countTotal)
        --m_countTotal;
    else
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: category %u removes a member it did not count", m_category);
    if (online && m_countOnline)
        --m_countOnline;
    // Keeps the rule online <= total even if the entry's state and the count had drifted apart.
    if (m_countOnline > m_countTotal)
        m_countOnline = m_countTotal;
    Title();
    return true;
}

bool CGuildMemberCategory::Update(const GuildMember* m) {
    const unsigned list = List();
    const unsigned entry = m ? CtlFrameListGetItemFrameId(list, m->slot) : 0;
    if (!entry)
        return false;
    // Has to be read before GUILD_MEMBER_MSG_SHOW, which overwrites the entry's state with the new
    // one. The difference between the two decides how the online count changes: 0 to 2 adds one, 1
    // to 3 leaves it.
    uint32_t wasOnline = 0;
    FrameSendMessage(entry, GUILD_MEMBER_MSG_GET_ONLINE, 0, reinterpret_cast<uintptr_t>(&wasOnline));
    FrameSendMessage(entry, GUILD_MEMBER_MSG_SHOW, reinterpret_cast<uintptr_t>(m), 0);
    // The name or online state may have changed, so the entry is put in its sorted place again.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, m->slot, 0);
    const bool online = m->valueG != 0;
    if (online && !wasOnline) {
        if (m_countOnline < m_countTotal)
            ++m_countOnline;
        else
            LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: category %u has more members online than members",
                   m_category);
    } else if (!online && wasOnline && m_countOnline) {
        --m_countOnline;
    }
    Title();
    return true;
}

void CGuildMemberCategory::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == GUILD_CATEGORY_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
        // The choice is stored in the shared context so that OnCreate can restore it when the
        // category is made again. A param1 other than 0 means the header was opened, which clears
        // the bit.
        if (GuildContext* context = GuildContextGet()) {
            if (m_category < 32) {
                if (n->param1)
                    context->collapsedMemberCategories &= ~(1u << m_category);
                else
                    context->collapsedMemberCategories |= 1u << m_category;
            }
        }
        GuildCategoryShowParts(m_frameId, n->param1 != 0);
        return;
    }
    if (n->childId != GUILD_CATEGORY_CHILD_LIST)
        return;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (item && item->notifyId == GUILD_MEMBER_NOTIFY_ACTIVATED)
            FrameNotify(m_frameId, GUILD_CATEGORY_NOTIFY_ACTIVATED, 0, 0);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        // The id is kept in a local because a listener may destroy this frame during the first
        // notification; after that, members of this object must not be touched until FrameIsValid
        // has confirmed the frame.
        const unsigned id = m_frameId;
        FrameNotify(id, GUILD_CATEGORY_NOTIFY_SELECTED, 0, 0);
        if (FrameIsValid(id))
            FrameNotify(id, GUILD_CATEGORY_NOTIFY_MEMBER, n->param1, 0);
    }
}

void CGuildMemberCategory::OnSizeQuery(uintptr_t query) {
    GuildCategoryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query));
}

void CGuildMemberCategory::OnResized(uintptr_t record) {
    GuildCategoryLayout(m_frameId, reinterpret_cast<const FrameClientChangedRecord*>(record));
}

bool CGuildMemberCategory::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    uint32_t* out = reinterpret_cast<uint32_t*>(param2);
    switch (hdr->msgId) {
    case GUILD_MCAT_MSG_CLEAR_SELECTION:
        CtlFrameListClearSelection(List());
        return true;
    // Empty requires both a total of 0 and an empty list, so a category with a wrong count is not
    // dropped while it still shows entries.
    case GUILD_MCAT_MSG_IS_EMPTY:
        if (out)
            *out = m_countTotal == 0 && CtlFrameListIsEmpty(List());
        return true;
    case GUILD_MCAT_MSG_ADD:
        if (AddMember(reinterpret_cast<const GuildMember*>(param1)))
            Title();
        return true;
    case GUILD_MCAT_MSG_ADD_BATCH:
        AddMember(reinterpret_cast<const GuildMember*>(param1));
        return true;
    case GUILD_MCAT_MSG_TITLE:
        Title();
        return true;
    case GUILD_MCAT_MSG_REMOVE: {
        const bool removed = RemoveMember((unsigned)param1);
        if (out)
            *out = removed;
        return true;
    }
    case GUILD_MCAT_MSG_UPDATE: {
        const bool success = Update(reinterpret_cast<const GuildMember*>(param1));
        if (out)
            *out = success;
        return true;
    }
    case GUILD_MCAT_MSG_SELECTION: {
        unsigned code = 0;
        const bool selected = CtlFrameListGetSelection(List(), &code);
        if (out)
            *out = selected ? code : 0;
        return true;
    }
    // The entries are refreshed first and the list sorted once afterwards. The walk goes from code
    // to code, so no frame id is needed after its step.
    case GUILD_MCAT_MSG_TIME: {
        const unsigned list = List();
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            FrameSendMessage(frame, GUILD_MEMBER_MSG_TIME, param1, 0);
            const unsigned previous = code;
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, previous, &frame, &code);
        }
        // The times changed the order of the offline members.
        CtlFrameListSort(list);
        return true;
    }
    case GUILD_WIN_MSG_RANK:
    case GUILD_WIN_MSG_STATUS:
        NoteAndEditor();
        return false;
    default:
        return false;
    }
}

// ---- a member entry ----

class CGuildMemberEntry : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnDestroy() override { GuildMemberImagesRelease(); }
    void OnChildNotify(uintptr_t record) override;
    void OnMouseDown(uintptr_t param) override;
    void OnSizeQuery(uintptr_t query) override {
        GuildEntryMeasure(m_frameId, reinterpret_cast<const FrameSizeQuery*>(query), 22.0f);
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool IsOwn(const GuildMember* m) const;
    void Enable(const GuildMember* m);
    void Status(const GuildMember* m, unsigned now, bool force);
    void Fill(unsigned menu);
    void AddEntry(unsigned menu, unsigned section, unsigned action, const wchar_t* text, bool enabled);
    void Choose(unsigned action);
    void Confirmed();

    // Offline time as last shown. All ones means nothing has been shown so far.
    unsigned m_unit = ~0u, m_count = ~0u;
    unsigned m_memberId = 0;
    unsigned m_section = GUILD_MEMBER_NO_SECTION;
    // ~0u until the first Status call; it is reported to the category as 0, so an entry that was
    // never filled does not count as online.
    uint32_t m_online = ~0u;
    // The transaction waiting for confirmation, 0 for none.
    unsigned m_action = 0;
};

const uint32_t s_guildMemberMenuValue = 0;

void CGuildMemberEntry::OnCreate(uintptr_t param) {
    // Comes before any return, because OnDestroy releases in every case; an entry without its
    // member would otherwise release a reference it does not hold.
    GuildMemberImagesAcquire();
    const GuildMember* m = reinterpret_cast<const GuildMember*>(GuildCreateParam(param));
    if (!m) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: a member entry without its member");
        return;
    }
    const unsigned id = m_frameId;
    if (unsigned name = FrameCreate(id, GUILD_MEMBER_TEXT_STYLES, GUILD_MEMBER_CHILD_NAME, CtlTextProc, nullptr,
                                    L"TxtName")) {
        if (m->rank != GUILD_RANK_INVITED)
            CtlTextSetColor(name, GUILD_MEMBER_COLOR_ONLINE);
        CtlSetValue75(name, GUILD_MEMBER_TEXT_FLAGS);
    }
    // Invited members get no status text, and Status relies on its absence. The rank cannot change
    // under a living entry, as a new rank makes the list remove it and create another.
    if (m->rank != GUILD_RANK_INVITED)
        if (unsigned status = FrameCreate(id, GUILD_MEMBER_TEXT_STYLES, GUILD_MEMBER_CHILD_STATUS, CtlTextProc, nullptr,
                                          L"TxtStatus"))
            CtlSetValue75(status, GUILD_MEMBER_TEXT_FLAGS);
    const UiDropMenuCreate menu = {GuildMemberMenuButtonProc, const_cast<uint32_t*>(&s_guildMemberMenuValue)};
    FrameCreate(id, GUILD_MEMBER_MENU_STYLES, GUILD_MEMBER_CHILD_MENU, UiCtlDropMenuProc,
                const_cast<UiDropMenuCreate*>(&menu), L"BtnMenu");
    const uint32_t memberId = m->slot;
    FrameSetTip(id, 0, GuildMemberTipProc, &memberId, sizeof(memberId));
    m_memberId = m->slot;
    CtlTextSetText(Child(GUILD_MEMBER_CHILD_NAME), m->displayName);
    Enable(m);
    Status(m, TimeGetMs(), true);
    FrameApplyForm(id, GUILD_FORM_MEMBER);
    FrameRegisterMessage(id, GUILD_WIN_MSG_RANK);
}

// Compares display names, at most GUILD_MEMBER_NAME_CHARS characters. Without an own name no entry
// counts as the player's.
bool CGuildMemberEntry::IsOwn(const GuildMember* m) const {
    const wchar_t* own = GuildCliGetOwnMemberName();
    return own && wcsncmp(own, m->displayName, GUILD_MEMBER_NAME_CHARS) == 0;
}

// The menu opens for an online member, for a lower ranked one if the player is at least an
// officer, and for the player's own entry. An officer (4) can thus open it on an offline member
// (3), but not on another offline officer (4).
void CGuildMemberEntry::Enable(const GuildMember* m) {
    const uint32_t rank = GuildCliGetState();
    const bool enabled = m->valueG || (rank >= GUILD_RANK_OFFICER && rank > m->rank) || IsOwn(m);
    FrameEnable(Child(GUILD_MEMBER_CHILD_MENU), enabled);
}

void CGuildMemberEntry::Status(const GuildMember* m, unsigned now, bool force) {
    unsigned unit = 0, count = 0;
    GuildRosterOffline(m, now, &unit, &count);
    // While a member is online the offline unit and count are ignored, since they are not shown.
    // An offline member is redrawn only when the displayed unit or count differs, so most ticks
    // touch no text.
    const bool changed = force || m->valueG != m_online || (!m->valueG && (unit != m_unit || count != m_count));
    if (!changed)
        return;
    // Stored before the test for the status child, so an invited member's entry also reports a
    // proper online state.
    m_online = m->valueG;
    m_unit = unit;
    m_count = count;
    const unsigned status = Child(GUILD_MEMBER_CHILD_STATUS);
    if (!status)
        return;
    const wchar_t* text;
    uint32_t color;
    if (m->valueG) {
        text = TextEncodeId(GuildRosterStatusText(m->valueG));
        color = GUILD_MEMBER_COLOR_ONLINE;
    } else {
        // A count of 0, which an unknown offline time gives, falls back to the plain offline text.
        text = count ? ConstTimeFormatElapsedUnit(ConstElapsedDesc{unit, count}) : TextEncodeId(GUILD_STR_OFFLINE);
        color = GUILD_MEMBER_COLOR_OFFLINE;
    }
    CtlTextSetCodedText(status, text);
    CtlTextSetColor(status, color);
    CtlTextSetColor(Child(GUILD_MEMBER_CHILD_NAME), color);
}

// Entries have to be added grouped by section. A custom entry goes between two neighbours of
// different sections and none comes before the first: whisper (0), promote (2) and kick (2) get
// exactly one, after the whisper.
void CGuildMemberEntry::AddEntry(unsigned menu, unsigned section, unsigned action, const wchar_t* text,
                                 bool enabled) {
    if (m_section != GUILD_MEMBER_NO_SECTION && m_section != section)
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD_CUSTOM, 0, 0);
    m_section = section;
    const UiDropMenuEntry entry = {action, {nullptr, nullptr, nullptr, text}};
    FrameSendMessage(menu, enabled ? (unsigned)UI_DROPMENU_MSG_ADD : (unsigned)UI_DROPMENU_MSG_ADD_DISABLED,
                     reinterpret_cast<uintptr_t>(&entry), 0);
}

// Whether the own guild's alliance holds a guild besides the own.
bool GuildRosterAllianceHasOther() {
    const uint32_t own = GuildCliGetOwnGuildIndex();
    for (const GuildAllianceRecord* r = GuildCliEnumAlliance(nullptr); r; r = GuildCliEnumAlliance(r))
        if (r->guildIndex != own)
            return true;
    return false;
}

// Runs each time the menu asks to be filled, so it reflects the ranks and online state of that
// moment. The player's own entry offers only disbanding or leaving and ends there; other entries
// build up from whisper to the actions the rank allows.
void CGuildMemberEntry::Fill(unsigned menu) {
    const GuildMember* m = GuildRosterMember(m_memberId);
    if (!m)
        return;
    // Reset for every filling, or the section left from the last one would put a custom entry at
    // the top.
    m_section = GUILD_MEMBER_NO_SECTION;
    const uint32_t rank = GuildCliGetState();
    const wchar_t* name = m->displayName;
    auto named = [name](unsigned text) {
        return TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_STR1, name, 0u);
    };
    if (IsOwn(m)) {
        const wchar_t* guild = GuildCliGetGuildName(0);
        auto guildNamed = [guild](unsigned text) {
            return TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_STR1, guild ? guild : L"", 0u);
        };
        // A leader cannot leave, only disband, and the entry is enabled only without other guilds
        // in the alliance under GuildCliIsLeader and with a rank sum of at most 1. The disabled
        // variants stay visible with a text of their own.
        if (rank == GUILD_RANK_LEADER) {
            if (GuildCliIsLeader() && GuildRosterAllianceHasOther())
                AddEntry(menu, 3, TRANSACTION_DISBAND, guildNamed(1852), false);
            else if (GuildCliSumRanks() > 1)
                AddEntry(menu, 3, TRANSACTION_DISBAND, guildNamed(641), false);
            else
                AddEntry(menu, 3, TRANSACTION_DISBAND, TextEncodeId(567), true);
        } else if (rank == GUILD_RANK_MEMBER || rank == GUILD_RANK_OFFICER) {
            AddEntry(menu, 3, TRANSACTION_LEAVE_GUILD, TextEncodeId(564), true);
        }
        return;
    }
    if (m->valueG)
        AddEntry(menu, 0, GUILD_MEMBER_ACTION_WHISPER, named(443), true);
    // Members, guests and invited players can do no more than whisper.
    if (rank <= GUILD_RANK_MEMBER)
        return;
    if (m->rank == GUILD_RANK_INVITED) {
        AddEntry(menu, 1, TRANSACTION_CANCEL_MEMBER_INVITE, named(548), true);
        return;
    }
    if (m->rank == GUILD_RANK_MEMBER)
        AddEntry(menu, 2, TRANSACTION_PROMOTE, named(568), true);
    // Only lower ranks can be removed. A leader (5) on an online officer (4) gets whisper, kick,
    // pass leadership and demote; an officer on an online member (3) gets whisper, promote and
    // kick; an officer on another officer gets the whisper alone.
    if (m->rank < rank) {
        if (m->rank == GUILD_RANK_GUEST)
            AddEntry(menu, 2, TRANSACTION_REMOVE_GUEST, named(563), true);
        else if (m->rank == GUILD_RANK_MEMBER || m->rank == GUILD_RANK_OFFICER)
            AddEntry(menu, 2, TRANSACTION_KICK_MEMBER, named(562), true);
    }
    // Leadership can go to members and officers, not to guests or invited players.
    if (rank == GUILD_RANK_LEADER && m->rank > GUILD_RANK_GUEST) {
        AddEntry(menu, 2, TRANSACTION_PASS_LEADERSHIP, named(561), true);
        if (m->rank == GUILD_RANK_OFFICER)
            AddEntry(menu, 2, TRANSACTION_DEMOTE, named(560), true);
    }
}

void CGuildMemberEntry::Choose(unsigned action) {
    // Looked up again, since the member may have gone, or gone offline, while the menu was open.
    const GuildMember* m = GuildRosterMember(m_memberId);
    if (!m)
        return;
    if (action == GUILD_MEMBER_ACTION_WHISPER) {
        if (m->valueG)
            FrameBroadcastMessage(GUILD_WIN_MSG_WHISPER, reinterpret_cast<uintptr_t>(m->displayName), 0);
        return;
    }
    const GuildRosterConfirm* confirm = nullptr;
    for (const GuildRosterConfirm& c : s_rosterConfirm)
        if (c.action == action)
            confirm = &c;
    if (!confirm) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: menu action %u unknown", action);
        return;
    }
    // Remembered here because the answer of the box comes later in OnChildNotify, without the
    // action.
    m_action = action;
    // One child code serves all confirmations, so a box still open from an earlier choice is
    // removed first. Its answer would otherwise be taken for the new action.
    if (unsigned old = Child(GUILD_MEMBER_CHILD_CONFIRM))
        FrameDestroy(old);
    const wchar_t* text = confirm->named
                              ? TextEncodeIdArgs(confirm->text, (unsigned)TEXT_PARAM_STR1, m->displayName, 0u)
                              : TextEncodeId(confirm->text);
    const unsigned box = FrameCreate(m_frameId, GUILD_MEMBER_BOX_STYLES, GUILD_MEMBER_CHILD_CONFIRM, UiMsgBoxProc,
                                     const_cast<wchar_t*>(text), L"ConfirmMember");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_6, TextEncodeId(GUILD_ROSTER_STR_YES));
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(GUILD_ROSTER_STR_NO));
}

// Runs on Yes. The action is taken and cleared first, so a second notification from the same box
// finds 0 and starts nothing.
void CGuildMemberEntry::Confirmed() {
    const unsigned action = m_action;
    m_action = 0;
    if (!action)
        return;
    // These two concern the whole guild or the player, so they carry the guild's name and need no
    // member record.
    if (action == TRANSACTION_DISBAND || action == TRANSACTION_LEAVE_GUILD) {
        GuildTransactionStart(action, 0, GuildCliGetGuildName(0));
        return;
    }
    const GuildMember* m = GuildRosterMember(m_memberId);
    if (!m)
        return;
    // The request copies the name: the member may go before the answer.
    wchar_t name[GUILD_MEMBER_NAME_CHARS + 1] = {};
    // The request takes the member's name, not the display name seen in the menu and the
    // confirmation. The buffer is one character longer than the copy and starts zeroed, so even a
    // name of full length is terminated.
    wcsncpy(name, m->name, GUILD_MEMBER_NAME_CHARS);
    GuildTransactionStart(action, reinterpret_cast<uintptr_t>(name), name);
}

void CGuildMemberEntry::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == GUILD_MEMBER_CHILD_MENU) {
        if (n->notifyId == UI_DROPMENU_NOTIFY_FILL)
            Fill(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_MENU));
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
            Choose((unsigned)n->param1);
    } else if (n->childId == GUILD_MEMBER_CHILD_CONFIRM) {
        // Button 4 is No and button 6 is Yes, matching the texts set in Choose.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_4)
            m_action = 0;
        else if (n->notifyId == DLG_MSG_NOTIFY_BTN_6)
            Confirmed();
    }
}

void CGuildMemberEntry::OnMouseDown(uintptr_t param) {
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param);
    if (!mouse || mouse->button != 0)
        return;
    // Kept in a local because the selection notification may destroy the entry; the id can still
    // be tested afterwards while the object cannot.
    const unsigned id = m_frameId;
    FrameNotify(id, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
    if (!(mouse->flag & 1) || !FrameIsValid(id))
        return;
    FrameNotify(id, GUILD_MEMBER_NOTIFY_ACTIVATED, 0, 0);
    // Only an entry last shown as online starts a whisper; both 0 and the initial ~0u are ruled
    // out.
    if (m_online && m_online != ~0u)
        if (const GuildMember* m = GuildRosterMember(m_memberId))
            FrameBroadcastMessage(GUILD_WIN_MSG_WHISPER, reinterpret_cast<uintptr_t>(m->displayName), 0);
}

bool CGuildMemberEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case GUILD_MEMBER_MSG_GET_ONLINE:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = m_online == ~0u ? 0 : m_online;
        return true;
    // Forces the status text, since the record changed and not merely the time. The timed refresh
    // below does not force it.
    case GUILD_MEMBER_MSG_SHOW: {
        const GuildMember* m = reinterpret_cast<const GuildMember*>(param1);
        if (!m)
            return true;
        CtlTextSetText(Child(GUILD_MEMBER_CHILD_NAME), m->displayName);
        Enable(m);
        Status(m, TimeGetMs(), true);
        return true;
    }
    case GUILD_MEMBER_MSG_TIME:
        if (const GuildMember* m = GuildRosterMember(m_memberId))
            Status(m, (unsigned)param1, false);
        return true;
    // The player's own rank changed, which can allow or forbid the menu for an offline member.
    case GUILD_WIN_MSG_RANK:
        if (const GuildMember* m = GuildRosterMember(m_memberId))
            Enable(m);
        return false;
    default:
        return false;
    }
}

// ---- the member tool tip ----

class CGuildMemberTip : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnTimer(uintptr_t) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Draw();
    unsigned m_memberId = 0;
};

constexpr float GUILD_MEMBER_TIP_INSET = 2.0f;

// The create parameter points to the member id that the entry handed to FrameSetTip. The value is
// read here at once, and the member is looked up by it on each drawing.
void CGuildMemberTip::OnCreate(uintptr_t param) {
    const uint32_t* memberId = reinterpret_cast<const uint32_t*>(GuildCreateParam(param));
    m_memberId = memberId ? *memberId : 0;
    for (unsigned code = 0; code < GUILD_MEMBER_TIP_CHILDREN; ++code)
        FrameCreate(m_frameId, 0, code, CtlTextProc, nullptr, nullptr);
    Draw();
    FrameRegisterMessage(m_frameId, GUILD_WIN_MSG_MEMBER_UPDATED);
    FrameSetTimer(m_frameId, GUILD_MEMBER_TIP_TIMER, GUILD_MEMBER_TIP_SECONDS);
}

void CGuildMemberTip::Draw() {
    // If the member is gone, the tip keeps its last texts.
    const GuildMember* m = GuildRosterMember(m_memberId);
    if (!m)
        return;
    const unsigned id = m_frameId;
    // A null text hides the line and leaves its old content, which is replaced before the line is
    // shown again.
    auto set = [id](unsigned code, const wchar_t* text) {
        const unsigned child = FrameGetChild(id, code);
        FrameShow(child, text != nullptr);
        if (text)
            CtlTextSetCodedText(child, text);
    };
    set(0, TextEncodeIdArgs(GUILD_STR_NAME, (unsigned)TEXT_PARAM_STR1, m->displayName, 0u));
    set(1, wcsncmp(m->name, m->displayName, GUILD_MEMBER_NAME_CHARS)
               ? TextEncodeIdArgs(GUILD_STR_TIP_OTHER_NAME, (unsigned)TEXT_PARAM_STR1, m->name, 0u)
               : nullptr);
    // For invited players and guests valueF is shown as the date of the invitation, for the others
    // as the date of joining. The former get no title or status line.
    const bool guest = m->rank == GUILD_RANK_INVITED || m->rank == GUILD_RANK_GUEST;
    set(2, TextEncodeIdArgs(guest ? (unsigned)GUILD_STR_TIP_INVITED : (unsigned)GUILD_STR_TIP_JOINED,
                            (unsigned)TEXT_PARAM_CODED1, GuildRosterDate(m->valueF), 0u));
    set(3, TextEncodeIdArgs(GUILD_STR_TIP_THIRD, (unsigned)TEXT_PARAM_STR1, m->thirdName, 0u));
    if (guest) {
        set(4, nullptr);
        set(5, nullptr);
    } else {
        // Titles are other players' texts: shown only when sound.
        const bool titled = m->text[0] && TextValidateCoded(m->text);
        // An empty title is normal and hides the line silently; only a title that fails the
        // validation is logged.
        if (m->text[0] && !titled)
            LogMsg(LOG_SEVERITY_WARNING, "GuildRoster: member %u's title is not a valid coded text", m_memberId);
        set(4, titled ? m->text : nullptr);
        const wchar_t* status = TextEncodeId(GuildRosterStatusText(m->valueG));
        // Uses the same sum as GuildRosterOffline but passes whole seconds to the formatter, so
        // the tip can be finer than the entry's single unit.
        if (GuildRosterOfflineKnown(m)) {
            const unsigned seconds = (TimeGetMs() - m->timeStamp) / 1000u + m->valueE * 60u;
            set(5, TextEncodeIdArgs(GUILD_STR_TIP_LAST_ONLINE, (unsigned)TEXT_PARAM_CODED1, status,
                                    (unsigned)(TEXT_PARAM_CODED1 + 1), ConstTimeFormatElapsedSecs(seconds), 0u));
        } else {
            set(5, TextEncodeIdArgs(GUILD_STR_TIP_STATUS, (unsigned)TEXT_PARAM_CODED1, status, 0u));
        }
    }
    // Lines may have appeared, vanished or changed length, so the tip has to be measured and laid
    // out again.
    FrameRelayout(id);
}

void CGuildMemberTip::OnTimer(uintptr_t) {
    Draw();
    FrameSetTimer(m_frameId, GUILD_MEMBER_TIP_TIMER, GUILD_MEMBER_TIP_SECONDS);
}

// The width is that of the widest shown line; the height adds 2 above and 2 below each line. Two
// lines of height 16 give 2 * (16 + 4) = 40.
void CGuildMemberTip::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    FrameSizeF result = {0.0f, 0.0f};
    for (unsigned code = 0; code < GUILD_MEMBER_TIP_CHILDREN; ++code) {
        const unsigned child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        const FrameSizeF size = FrameCalcDims(child, nullptr);
        result.w = size.w > result.w ? size.w : result.w;
        result.h += size.h + 2 * GUILD_MEMBER_TIP_INSET;
    }
    *query->result = result;
}

void CGuildMemberTip::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    // Positions are measured from the bottom edge, so the layout starts at the client height and
    // works down. With a height of 40 and two lines of 16 the first is placed at 40 - 18 = 22 and
    // the second at 20 - 18 = 2, which leaves the lower inset of 2.
    float top = r->clientHeight;
    for (unsigned code = 0; code < GUILD_MEMBER_TIP_CHILDREN; ++code) {
        const unsigned child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        // Measured within the real client width, as a text that has to wrap needs more height than
        // in the free measuring.
        const FrameSizeF limits = {r->clientWidth, 0.0f};
        const float h = FrameCalcDims(child, &limits).h;
        top -= h + GUILD_MEMBER_TIP_INSET;
        const FramePointF pos = {0.0f, top};
        const FrameSizeF size = {r->clientWidth, h};
        FrameSetPlacementEx(child, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        top -= GUILD_MEMBER_TIP_INSET;
    }
}

bool CGuildMemberTip::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != GUILD_WIN_MSG_MEMBER_UPDATED)
        return false;
    const uintptr_t* words = reinterpret_cast<const uintptr_t*>(param1);
    const GuildMember* m = words ? reinterpret_cast<const GuildMember*>(words[0]) : nullptr;
    if (m && m->slot == m_memberId) {
        Draw();
        // Starts the full interval anew, as the tip has just been refreshed.
        FrameSetTimer(m_frameId, GUILD_MEMBER_TIP_TIMER, GUILD_MEMBER_TIP_SECONDS);
    }
    return false;
}

}  // namespace

// True if a belongs after b; both must be non-null. It is a strict order: two equal members return
// false both ways, as a sort needs. Names are compared by character value, so upper and lower case
// differ.
bool GuildMemberAfter(const GuildMember* a, const GuildMember* b, unsigned now) {
    const bool aOnline = a->valueG != 0, bOnline = b->valueG != 0;
    if (aOnline != bOnline)
        return !aOnline;
    // Computed up front because it decides among online members and also breaks every tie among
    // offline ones.
    const int byName = wcsncmp(a->displayName, b->displayName, GUILD_MEMBER_NAME_CHARS);
    if (aOnline)
        return byName > 0;
    const bool aKnown = GuildRosterOfflineKnown(a), bKnown = GuildRosterOfflineKnown(b);
    if (aKnown && bKnown) {
        unsigned aUnit, aCount, bUnit, bCount;
        // Compares the split unit and count, not the seconds, with the same now for both. Members
        // whose entries show the same elapsed time are therefore ordered by name, and their order
        // does not depend on differences nobody can see.
        GuildRosterOffline(a, now, &aUnit, &aCount);
        GuildRosterOffline(b, now, &bUnit, &bCount);
        if (aUnit != bUnit)
            return aUnit > bUnit;
        if (aCount != bCount)
            return aCount > bCount;
        return byName > 0;
    }
    // Members with an unknown offline time go to the end, after all with a known one.
    if (aKnown != bKnown)
        return !aKnown;
    return byName > 0;
}

int GuildRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildRoster>(hdr, param1, param2);
}

int GuildMemberListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildMemberList>(hdr, param1, param2);
}

int GuildMemberCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildMemberCategory>(hdr, param1, param2);
}

int GuildMemberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildMemberEntry>(hdr, param1, param2);
}

int GuildMemberTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        // Answered before the instance code so that the tip builds on the common tool tip class;
        // all other messages reach CGuildMemberTip.
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    }
    return UiCtlInstance<CGuildMemberTip>(hdr, param1, param2);
}
