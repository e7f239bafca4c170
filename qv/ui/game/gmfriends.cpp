// The friends window.
//
// The list container holds the own-status header and five groups; every
// entry of the friend table lives in the group its category and status
// give (category 1 splits into online, group 0, and offline, group 1), so
// a status change moves it, and within a group entries sort by friend
// name without regard to case.  Groups 0 and 2 carry add fields for the
// friends and ignore lists; each is usable while its list is below its
// limit (100 friends, 20 ignored).  The limit is checked again whenever
// the fields are enabled again, so a full list's field stays disabled and
// no request past the limit goes out.  A group's expanded state is
// process-wide and outlives the window.
//
// An entry of the online, and of the two local, groups names the
// character beside the friend name when they differ and the map the
// friend is in; a map id the mission table does not hold is logged and
// left out.  Where a click on a row whispers (the online group) the name
// is enabled and lights up while the mouse is over its row.
//
// The window shows the list while the player is logged in to the login
// server, else the re-authentication frame; posted code 43 switches.
//
// Renaming an entry opens a small modal dialog over its group: the old name
// read-only, the new one checked as it is typed (characters the chat-text
// check rejects or the chat filter changes are marked and named in a
// warning, and the name cannot be confirmed), and the login server's
// answer closes it or shows why it failed.
#include "qv/ui/game/gmfriends.h"

#include <initializer_list>
#include <new>
#include <wchar.h>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/const/constfilter.h"
#include "net/gamelib/chattext.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/friend/friendapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmcharaction.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uireauth.h"

namespace {
namespace friends_window {

// The list container drives its groups with the four GROUP_MSG values: ADD carries an entry
// pointer, REMOVE a friend id, RESET whether to clear the field text, and LIMIT whether there is
// room. A group answers upward with GROUP_NOTIFY_ADD when a name is entered. Bits 0 to 5 of a
// group's flags are the actions its rows offer, indexed by action number, and the two FLAG_ADD
// bits above them choose its add field.
enum : unsigned {
    MSG_WHISPER = 0x10000090,
    GROUP_MSG_ADD = 70,
    GROUP_MSG_LIMIT = 71,
    GROUP_MSG_REMOVE = 72,
    GROUP_MSG_RESET = 73,
    GROUP_NOTIFY_ADD = 6,                   // value 1: the entered name
    FLAG_ACTIONS = 0x3F,
    FLAG_ADD_FRIEND = 0x40,
    FLAG_ADD_IGNORE = 0x80,
    TEXT_STATUS_LABEL = 490,
    TEXT_HINT_FRIEND = 497,
    TEXT_HINT_IGNORE = 498,
    TEXT_NAME_PAIR = 489,
    TEXT_PLAIN = 8,
    TEXT_STATUS_AWAY = 496,
    TEXT_STATUS_BUSY = 495,
    TEXT_MAP_SUFFIX = 2067,
    ROW_HEIGHT = 22,
    NAME_STYLE = 0xA0300,                   // centred vertically, one line
    COLOR_ONLINE = 0xFFFFEAB8,
    COLOR_OFFLINE = 0xFFA0A0A0,
    COLOR_OTHER = 0xFFF0F0F0,
    COLOR_HOVER = 0xFFFFF5DF,
    RENAME_STYLE = 0x30,
    RENAME_TEXT_RENAME = 445,
    RENAME_TEXT_CANCEL = 444,
    RENAME_TEXT_OLD = 87531,
    RENAME_TEXT_NEW = 87532,
    RENAME_TEXT_INVALID = 715,
    RENAME_TEXT_FILTERED = 1275,
    RENAME_WARNING_COLOR = 0xFFFC423B,
    RENAME_FIELD_WIDTH = 250,
    RENAME_FIELD_GAP = 10,
    RENAME_WARNING_GAP = 4,
    RENAME_WARNING_GAP_HIDDEN = 15,
    RENAME_BUTTON_WIDTH = 110,
    RENAME_BUTTON_GAP = 5,
};

// One line per group: the flags and the title text. For example 0x6D for group 0 is actions 0, 2,
// 3 and 5 plus the add-friend field, while 0xB2 for group 2 is actions 1, 4 and 5 plus the
// add-ignore field. Groups 0, 3 and 4 have bit 0, so their rows act on a click. The order has to
// agree with the numbers GmFriendsGroupOf returns.
const struct {
    unsigned flags, title;
} GROUPS[GM_FRIENDS_GROUPS] = {{0x6D, 486}, {0x2C, 487}, {0xB2, 488}, {0x0B, 59771}, {0x0B, 59772}};
// Texts in drop-down row order, not in status order, so index it with a row.
const unsigned STATUS_TEXTS[FRIEND_STATUSES] = {494, 491, 492, 493};
// Row to status. It is the inverse of STATUS_ROW, and the two must be changed together: row 1
// gives status 3, and status 3 gives row 1 again.
const unsigned ROW_STATUS[FRIEND_STATUSES] = {1, 3, 2, 0};
const unsigned STATUS_ROW[FRIEND_STATUSES] = {3, 0, 2, 1};

// Counts open windows only so that a second one can be logged; it does not stop the second one
// from being built.
unsigned s_instanceCount;
// One bit per group, set while the group is expanded; 0x1F starts all five open.
uint32_t s_expanded = 0x1F;

// ---- entry ----

struct FriendRow {
    unsigned frameId;
    unsigned group;
    uint32_t friendId;
    bool hovered;
};

// The name's colour by group; an enabled name (a group whose rows whisper
// on a click) lights up while the mouse is over its row.
void RowColour(const FriendRow* r) {
    // Called on every hover change as well as on fill, so a row whose name child does not exist is
    // simply left alone.
    const unsigned name = FrameGetChild(r->frameId, GM_FRIENDS_ENTRY_CHILD_NAME);
    if (!name)
        return;
    // Hover wins only over an enabled name. A row of the offline group has its name created
    // disabled, so it keeps the offline colour even with the mouse over it.
    const uint32_t colour = r->hovered && FrameIsEnabled(name) ? (uint32_t)COLOR_HOVER
                            : r->group == 0                    ? (uint32_t)COLOR_ONLINE
                            : r->group == 1                    ? (uint32_t)COLOR_OFFLINE
                                                               : (uint32_t)COLOR_OTHER;
    CtlTextSetColor(name, colour);
}

// The map a friend is in, after the name: the map's name text as the
// nested second parameter of the suffix text.  A map id the mission table
// does not hold comes from the login server and is logged, not looked up.
const wchar_t* RowMapSuffix(const wchar_t* text, const FriendEntry* e) {
    // Map id 0 means there is no map to show, and the text goes back unchanged.
    if (!e->mapId)
        return text;
    // The check has to come before ConstMissionGet below, since the id is used there to pick a
    // table record.
    if (e->mapId >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "Friends: entry %u is in map %u, which is unknown", e->friendId, e->mapId);
        return text;
    }
    // The first parameter is passed empty because the name is already in the text being appended
    // to; the map's name goes in as an encoded text, so it is resolved together with the outer
    // one.
    return TextAppendIdArgs(text, TEXT_MAP_SUFFIX, TEXT_PARAM_STR1, L"", TEXT_PARAM_CODED1 + 1,
                            TextEncodeId(ConstMissionGet(e->mapId)->nameTextId), 0);
}

// Fills the name and status children from the friend table. It runs at the end of the row's
// creation, since it needs both children in place; later changes reach the screen by the row being
// removed and added again.
void RowFill(const FriendRow* r) {
    const FriendEntry* e = FriendGetEntry(r->friendId);
    if (!e)
        return;
    // The offline group (1) and the ignore group (2) show the friend name alone, without character
    // or map.
    const bool withCharacter = r->group == 0 || r->group >= 3;
    // The comparison respects case, so a friend "ann" playing the character "Ann" is shown as a
    // pair, while identical names, or an empty character name, give the plain text.
    const wchar_t* text =
        withCharacter && e->characterName[0] && wcscmp(e->characterName, e->friendName) != 0
            ? TextEncodeIdArgs(TEXT_NAME_PAIR, TEXT_PARAM_STR1, e->friendName, TEXT_PARAM_STR1 + 1, e->characterName, 0)
            : TextEncodeIdArgs(TEXT_PLAIN, TEXT_PARAM_STR1, e->friendName, 0);
    if (withCharacter)
        text = RowMapSuffix(text, e);
    const unsigned name = FrameGetChild(r->frameId, GM_FRIENDS_ENTRY_CHILD_NAME);
    CtlTextSetCodedText(name, text);
    RowColour(r);
    const unsigned status = FrameGetChild(r->frameId, GM_FRIENDS_ENTRY_CHILD_STATUS);
    // Only statuses 2 and 3 have a text here. For the others statusText stays 0 and the status
    // child is hidden, so no stale or empty label takes its place.
    const unsigned statusText = e->status == 2 ? (unsigned)TEXT_STATUS_AWAY : e->status == 3 ? (unsigned)TEXT_STATUS_BUSY : 0u;
    if (statusText)
        CtlTextSetCodedText(status, TextEncodeId(statusText));
    FrameShow(status, statusText != 0);
}

// ---- group ----

struct FriendGroup {
    unsigned frameId;
    unsigned group;
};

unsigned Entries(const FriendGroup* g) {
    return FrameGetChild(g->frameId, GM_FRIENDS_GROUP_CHILD_ENTRIES);
}

// Sort callback for the rows. An item's child id is its friend id, because GROUP_MSG_ADD adds it
// under that id. It returns 1 only when the first name sorts strictly after the second; equal
// names, and items whose entry has left the table, give 0.
int CompareNames(unsigned itemA, unsigned itemB) {
    const FriendEntry* a = FriendGetEntry(FrameGetChildId(itemA));
    const FriendEntry* b = FriendGetEntry(FrameGetChildId(itemB));
    return a && b && StrCmpI(a->friendName, b->friendName) > 0 ? 1 : 0;
}

// Shows or hides the group's contents. A child is shown only when the group is expanded and the
// child is enabled, so the enabled state of an add field doubles as the limit check's result:
// callers must enable or disable the fields first and call this afterwards. A full list's field is
// therefore hidden, not just greyed.
void GroupShowItems(const FriendGroup* g) {
    const bool expanded = (s_expanded >> g->group) & 1;
    for (unsigned child : {GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE,
                           GM_FRIENDS_GROUP_CHILD_ENTRIES})
        if (const unsigned frame = FrameGetChild(g->frameId, child))
            FrameShow(frame, expanded && FrameIsEnabled(frame));
    FrameRelayout(g->frameId);
}

// Decides whether the group appears at all: it does when it has rows or an enabled add field.
// Whether it is expanded plays no part, so a collapsed group keeps its header. An empty offline
// group, which has no add field, disappears altogether.
void GroupShowSelf(const FriendGroup* g) {
    bool shown = !CtlFrameListIsEmpty(Entries(g));
    for (unsigned child : {GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE})
        if (const unsigned frame = FrameGetChild(g->frameId, child))
            shown = shown || FrameIsEnabled(frame);
    FrameShow(g->frameId, shown);
    // The parent is laid out again, not the group, because a group that appears, vanishes or
    // changes height shifts the others in the container.
    FrameRelayout(FrameGetParentId(g->frameId));
}

// Carries out an action chosen on a row. The number is checked against the group's flags again
// here, whatever the row sent. No row is touched directly: category changes and removals go to the
// friend functions, and the rows follow when the container handles the FRIEND_UI messages.
void GroupAction(const FriendGroup* g, uint32_t friendId, unsigned action) {
    if (action >= CHAR_ACTIONS || !((GROUPS[g->group].flags >> action) & 1))
        return;
    // The id comes from a row, and the entry may have left the table since that row was made, so
    // this case is logged and dropped.
    const FriendEntry* e = FriendGetEntry(friendId);
    if (!e) {
        LogMsg(LOG_SEVERITY_WARNING, "Friends: action %u on a missing entry %u", action, friendId);
        return;
    }
    switch (action) {
    case 0: FrameBroadcastMessage(MSG_WHISPER, (uintptr_t)e->characterName, 0); break;
    // Action 1 moves the entry to the friends and action 3 to the ignore list. Either way it stays
    // the same entry with another category.
    case 1: FriendSetCategory(friendId, 1); break;
    case 3: FriendSetCategory(friendId, 2); break;
    case 2:
    case 4: FriendRemove(friendId); break;
    default:
        // What remains is the rename action. An open dialog of this group is destroyed first,
        // because the new one uses the same child id and keeps the details of another entry.
        if (const unsigned old = FrameGetChild(g->frameId, GM_FRIENDS_GROUP_CHILD_RENAME))
            FrameDestroy(old);
        if (const unsigned dialog = FrameCreate(g->frameId, RENAME_STYLE, GM_FRIENDS_GROUP_CHILD_RENAME,
                                                GmFriendRenameProc, const_cast<FriendEntry*>(e), L"FriendRename"))
            FramePushClass(dialog, UiCtlDlgProc, 0);
        break;
    }
}

// Builds the header, the add field the flags ask for and the list of rows, then applies the
// remembered expanded state. GroupShowItems must come last, as it only affects children that
// exist.
void GroupCreate(FriendGroup* g) {
    const unsigned id = g->frameId;
    if (const unsigned header = FrameCreate(id, 0x300, GM_FRIENDS_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                                            const_cast<wchar_t*>(TextEncodeId(GROUPS[g->group].title)), nullptr))
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (s_expanded >> g->group) & 1, 0);
    const struct {
        unsigned flag, child, hint;
    } adds[] = {{FLAG_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, TEXT_HINT_FRIEND},
                {FLAG_ADD_IGNORE, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE, TEXT_HINT_IGNORE}};
    // In the current table each group has at most one of the two add flags, and groups 1, 3 and 4
    // have neither, so they get no field.
    for (const auto& a : adds)
        if (GROUPS[g->group].flags & a.flag)
            if (const unsigned edit = FrameCreate(id, 0x100, a.child, UiCtlEditProc, nullptr, nullptr)) {
                FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, FRIEND_NAME_CHARS + 1, 0);
                FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, (uintptr_t)TextEncodeId(a.hint), 0);
            }
    if (const unsigned list = FrameCreate(id, 0x300, GM_FRIENDS_GROUP_CHILD_ENTRIES, CtlFrameListProc, nullptr,
                                          nullptr))
        CtlFrameListSetSortFunc(list, CompareNames);
    GroupShowItems(g);
}

// Handles Enter in an add field: reads the name, tidies it and passes it to the list container,
// which decides between adding and moving. Enter on an empty field does nothing and leaves it
// enabled.
void GroupEntered(const FriendGroup* g, unsigned child) {
    const unsigned edit = FrameGetChild(g->frameId, child);
    wchar_t name[FRIEND_NAME_CHARS + 1] = {};
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, FRIEND_NAME_CHARS + 1, (uintptr_t)name);
    if (!name[0])
        return;
    GameNameNormalize(name);
    // The field stays disabled while the request is under way, so pressing Enter again cannot send
    // it twice. The container's Limits enables it again when an answer arrives, whether the add
    // succeeded or failed.
    FrameEnable(edit, false);
    // The name points into this function's own buffer, so a receiver must use or copy it before
    // the notification returns.
    FrameNotify(g->frameId, GROUP_NOTIFY_ADD, (uintptr_t)name, 0);
}

// The children to stack, in order. The calls that lay out and measure a group both pass the count
// 4 by hand, so a new child means changing those as well.
const unsigned GROUP_STACK[] = {GM_FRIENDS_GROUP_CHILD_HEADER, GM_FRIENDS_GROUP_CHILD_ADD_FRIEND,
                                GM_FRIENDS_GROUP_CHILD_ADD_IGNORE, GM_FRIENDS_GROUP_CHILD_ENTRIES};
// The status header followed by five further child ids, one for each group. The layout call passes
// the count 6 by hand.
const unsigned LIST_STACK[] = {GM_FRIENDS_LIST_CHILD_STATUS, 2, 3, 4, 5, 6};

// ---- list container ----

unsigned GroupFrame(unsigned listFrame, unsigned group) {
    return FrameGetChild(listFrame, GM_FRIENDS_GROUP_CODE_FIRST + group);
}

// Puts an entry into the group its category and status give. An entry with no group (-1) gets no
// row. Placing does not take the entry out of another group, so a move has to call
// RemoveEverywhere first.
void Place(unsigned listFrame, const FriendEntry* e) {
    const int group = GmFriendsGroupOf(e->category, e->status);
    if (group < 0)
        return;
    FrameSendMessage(GroupFrame(listFrame, (unsigned)group), GROUP_MSG_ADD, (uintptr_t)e, 0);
}

// Asks every group, because by the time a change is reported the entry already holds its new
// category and status and no longer tells which group its row is in. Groups without the row ignore
// the request.
void RemoveEverywhere(unsigned listFrame, uint32_t friendId) {
    for (unsigned group = 0; group < GM_FRIENDS_GROUPS; ++group)
        FrameSendMessage(GroupFrame(listFrame, group), GROUP_MSG_REMOVE, friendId, 0);
}

// The limits, then the add fields enabled again (cleared when asked): a
// full list's field stays disabled.
void Limits(unsigned listFrame, bool clear) {
    // The comparison is strict: with 99 friends there is room for one more, with 100 there is
    // none. Online and offline friends share category 1 and so count together.
    const bool friendsRoom = FriendGetCategoryCount(1) < GM_FRIENDS_FRIEND_LIMIT;
    const bool ignoreRoom = FriendGetCategoryCount(2) < GM_FRIENDS_IGNORE_LIMIT;
    for (unsigned group = 0; group < GM_FRIENDS_GROUPS; ++group) {
        const unsigned flags = GROUPS[group].flags;
        if (!(flags & (FLAG_ADD_FRIEND | FLAG_ADD_IGNORE)))
            continue;
        const unsigned frame = GroupFrame(listFrame, group);
        // RESET must go before LIMIT. RESET enables the field whatever the count is, and LIMIT
        // then disables it if the list is full and refreshes what is shown; in the other order a
        // full list's field would end up usable.
        FrameSendMessage(frame, GROUP_MSG_RESET, clear ? 1 : 0, 0);
        const bool room = (flags & FLAG_ADD_FRIEND) ? friendsRoom : ignoreRoom;
        FrameSendMessage(frame, GROUP_MSG_LIMIT, room ? 1 : 0, 0);
    }
}

// Builds the container in an order that matters: the group frames first, since placing an entry
// sends it to one of them, then the entries, then the limits, and last the registration for friend
// messages.
void ListCreate(unsigned frameId) {
    FrameCreate(frameId, 0x300, GM_FRIENDS_LIST_CHILD_STATUS, GmFriendsStatusProc, nullptr, L"Status");
    for (unsigned group = 0; group < GM_FRIENDS_GROUPS; ++group)
        FrameCreate(frameId, 0x300, GM_FRIENDS_GROUP_CODE_FIRST + group, GmFriendsGroupProc,
                    (void*)(uintptr_t)group, nullptr);
    // The cursor has to start at 0; FriendEnum advances it and returns null after the last entry.
    unsigned cursor = 0;
    while (const FriendEntry* e = FriendEnum(&cursor))
        Place(frameId, e);
    Limits(frameId, false);
    // Registers the whole range of message ids from FRIEND_UI_ADDED to FRIEND_UI_CHANGED, so it
    // depends on their numeric order. The renamed message is left out because the rename dialog
    // registers for it itself.
    for (unsigned msg = FRIEND_UI_ADDED; msg <= FRIEND_UI_CHANGED; ++msg)
        if (msg != FRIEND_UI_RENAMED)
            FrameRegisterMessage(frameId, msg);
}

// Creates exactly one of the two contents by the login state at this moment. It does not remove
// what is there, so a caller that switches must destroy the old children first.
void WindowContent(unsigned frameId) {
    if (GcIsLoggedIn())
        FrameCreate(frameId, 0x80, GM_FRIENDS_CHILD_LIST, GmFriendsListProc, nullptr, L"List");
    else
        FrameCreate(frameId, 0x80, GM_FRIENDS_CHILD_REAUTH, UiReauthProc, nullptr, L"Reauth");
    FrameRelayout(frameId);
}

// Gives the whole client area to whichever content exists; the loop tries both ids because only
// one of them is present at a time.
void FillArea(unsigned frameId, const FrameClientChangedRecord* c) {
    for (unsigned child : {GM_FRIENDS_CHILD_LIST, GM_FRIENDS_CHILD_REAUTH})
        if (const unsigned frame = FrameGetChild(frameId, child)) {
            const FramePointF at = {0, 0};
            const FrameSizeF size = {c->clientWidth, c->clientHeight};
            FrameSetPlacement(frame, &at, &size);
        }
}


// ---- rename dialog ----

struct FriendRenameState {
    unsigned frameId;
    wchar_t oldName[FRIEND_NAME_CHARS];
    uint8_t guid[16];
    bool filteredWarning;       // the warning shown says the filter changed the name
};

// A missing or hidden child counts as height 0, so the layout closes up over it.
float RenameChildHeight(unsigned child, float width) {
    if (!child || !FrameIsShown(child))
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(child, &limits).h;
}

// The column of the two labels and fields, the warning, then the buttons'
// row, from the top; the height it takes.
float RenameLayout(unsigned id, float top, bool place) {
    // y starts at the top and decreases, since positions grow upwards; put therefore places a
    // child's lower edge at y - h. With place false nothing is moved and only the height is worked
    // out, which lets the size query and the real layout share the same sums.
    float y = top;
    auto put = [&](unsigned child, float x, float w, float h) {
        if (place && child) {
            const FramePointF at = {x, y - h};
            const FrameSizeF size = {w, h};
            FrameSetPlacement(child, &at, &size);
        }
    };
    for (unsigned child : {GM_FRIEND_RENAME_CHILD_OLD_LABEL, GM_FRIEND_RENAME_CHILD_OLD_NAME,
                           GM_FRIEND_RENAME_CHILD_NEW_LABEL, GM_FRIEND_RENAME_CHILD_NEW_NAME}) {
        const unsigned frame = FrameGetChild(id, child);
        const float h = RenameChildHeight(frame, RENAME_FIELD_WIDTH);
        put(frame, 0, RENAME_FIELD_WIDTH, h);
        y -= h;
        // The extra gap goes after the old name only, separating the old label and field from the
        // new pair.
        if (child == GM_FRIEND_RENAME_CHILD_OLD_NAME)
            y -= RENAME_FIELD_GAP;
    }
    const unsigned warning = FrameGetChild(id, GM_FRIEND_RENAME_CHILD_WARNING);
    // A shown warning takes its own height plus 4 above and 4 below; a hidden one leaves a gap of
    // 15. With labels and fields 20 high each, buttons 24 high and no warning, the total is 4 * 20
    // + 10 + 15 + 24 = 129.
    if (warning && FrameIsShown(warning)) {
        y -= RENAME_WARNING_GAP;
        const float h = RenameChildHeight(warning, RENAME_FIELD_WIDTH);
        put(warning, 0, RENAME_FIELD_WIDTH, h);
        y -= h + RENAME_WARNING_GAP;
    } else {
        y -= RENAME_WARNING_GAP_HIDDEN;
    }
    const unsigned rename = FrameGetChild(id, GM_FRIEND_RENAME_CHILD_RENAME);
    const unsigned cancel = FrameGetChild(id, GM_FRIEND_RENAME_CHILD_CANCEL);
    const float hr = RenameChildHeight(rename, RENAME_BUTTON_WIDTH), hc = RenameChildHeight(cancel, RENAME_BUTTON_WIDTH);
    // Both buttons get the height of the taller one, so they line up.
    const float h = hr > hc ? hr : hc;
    // Centres the pair: (250 - 220 - 5) / 2 = 12.5, so the buttons start at 12.5 and 127.5 and the
    // second ends at 237.5. The subtraction is done in unsigned numbers before the division, so
    // the two buttons and their gap must not grow wider than the field, or it wraps round.
    const float left = (RENAME_FIELD_WIDTH - 2 * RENAME_BUTTON_WIDTH - RENAME_BUTTON_GAP) / 2.0f;
    put(rename, left, RENAME_BUTTON_WIDTH, h);
    put(cancel, left + RENAME_BUTTON_WIDTH + RENAME_BUTTON_GAP, RENAME_BUTTON_WIDTH, h);
    y -= h;
    // The distance travelled, which does not depend on top; a size query can therefore start from
    // 0 and let y go negative.
    return top - y;
}

// Shows the given text with the name filled in, or hides the warning when textId is 0, in which
// case name is not used and may be null. The dialog is laid out again because its height depends
// on the warning being shown.
void RenameWarning(FriendRenameState* r, unsigned textId, const wchar_t* name) {
    const unsigned warning = FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_WARNING);
    if (textId)
        CtlTextSetCodedText(warning, TextEncodeIdArgs(textId, TEXT_PARAM_STR1, name, 0));
    FrameShow(warning, textId != 0);
    FrameRelayout(r->frameId);
}

void RenameCreate(FriendRenameState* r, const FriendEntry* e) {
    const unsigned id = r->frameId;
    // Copies at most one character less than the array holds and relies on the array having been
    // zeroed at creation for the terminator; a longer name is cut.
    wcsncpy(r->oldName, e->friendName, FRIEND_NAME_CHARS - 1);
    memcpy(r->guid, e->guid, sizeof(r->guid));
    if (const unsigned rename =
            FrameCreate(id, 0x224000, GM_FRIEND_RENAME_CHILD_RENAME, UiCtlBtnProc, nullptr, L"Rename")) {
        CtlBtnSetCodedText(rename, TextEncodeId(RENAME_TEXT_RENAME));
        // Starts disabled because the new name is still empty; RenameChecked enables it once a
        // usable name has been typed.
        FrameEnable(rename, false);
    }
    if (const unsigned cancel =
            FrameCreate(id, 0x222000, GM_FRIEND_RENAME_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(RENAME_TEXT_CANCEL));
    if (const unsigned label = FrameCreate(id, 0, GM_FRIEND_RENAME_CHILD_OLD_LABEL, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(label, TextEncodeId(RENAME_TEXT_OLD));
    if (const unsigned old =
            FrameCreate(id, 0x200000, GM_FRIEND_RENAME_CHILD_OLD_NAME, UiCtlEditProc, nullptr, L"OldName")) {
        // The old name is shown from the dialog's own copy and made read-only after it has been
        // set.
        FrameSendMessage(old, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)r->oldName, 0);
        FrameSendMessage(old, CTL_EDIT_MSG_SET_READONLY, 1, 0);
    }
    if (const unsigned label = FrameCreate(id, 0, GM_FRIEND_RENAME_CHILD_NEW_LABEL, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(label, TextEncodeId(RENAME_TEXT_NEW));
    const unsigned edit =
        FrameCreate(id, 0x220000, GM_FRIEND_RENAME_CHILD_NEW_NAME, UiCtlEditProc, nullptr, L"NewName");
    if (const unsigned warning =
            FrameCreate(id, 0x300, GM_FRIEND_RENAME_CHILD_WARNING, CtlTextProc, nullptr, L"Warning")) {
        CtlTextSetColor(warning, RENAME_WARNING_COLOR);
        FrameShow(warning, false);
    }
    if (edit) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, FRIEND_NAME_CHARS + 1, 0);
        FrameSetFocus(edit);
    }
    // The answer to FriendRename arrives as this message, so the dialog must be registered before
    // the player can confirm.
    FrameRegisterMessage(id, FRIEND_UI_RENAMED);
}

// The new name as typed: marks where the chat-text check or the chat
// filter would change it, a warning naming why, and the rename button
// usable only for a non-empty name that neither changes.
void RenameChecked(FriendRenameState* r) {
    const unsigned edit = FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_NEW_NAME);
    wchar_t name[FRIEND_NAME_CHARS + 1] = {};
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, FRIEND_NAME_CHARS + 1, (uintptr_t)name);
    wchar_t copy[FRIEND_NAME_CHARS + 1] = {};
    unsigned failures = 0;
    // The check and then the filter work on a copy, leaving the typed text as it is. The failure
    // count is taken from the check alone, which is how the code below tells a rejected character
    // from a filtered word.
    ChatTextValidate(copy, name, FRIEND_NAME_CHARS, GcGetTerritory(), true, &failures);
    ConstFilterChatApply(copy, 1);
    const unsigned count = (unsigned)wcslen(name), copied = (unsigned)wcslen(copy);
    uint32_t marks[FRIEND_NAME_CHARS + 1] = {};
    bool differs = false;
    for (unsigned i = 0; i < count; ++i) {
        // The comparison goes position by position. If "ab#c" came back as "abc", position 2 would
        // be marked because 'c' is not '#', and position 3 because the copy has ended, so
        // everything after a dropped character may be marked too.
        marks[i] = (i >= copied || copy[i] != name[i]) ? 1u : 0u;
        differs = differs || marks[i];
    }
    // Also catches a copy longer than the typed name, where no single position need differ.
    differs = differs || copied != count;
    // With no difference the record has a count of 0 and no marks, which replaces marks left from
    // earlier typing. The marks otherwise point at a local array, so they are only good while the
    // message is being handled.
    const CtlEditMarks record = {differs ? count : 0u, differs ? marks : nullptr};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MARKS, (uintptr_t)&record, 0);
    const unsigned rename = FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_RENAME);
    const unsigned warning = FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_WARNING);
    if (!differs) {
        // Hides the warning only when one is showing, which saves laying out the dialog on every
        // keystroke.
        if (FrameIsShown(warning))
            RenameWarning(r, 0, nullptr);
        // An empty name equals its empty copy and so reaches this point without a warning; it
        // still must not be confirmed.
        FrameEnable(rename, name[0] != 0);
        return;
    }
    FrameEnable(rename, false);
    // A warning already shown for a rejected character stays as it is.
    if (FrameIsShown(warning) && !r->filteredWarning && failures)
        return;
    // Rejected characters take precedence: the filter text is used only when the check itself
    // found nothing. The flag remembers which kind is shown, so a filter warning gives way to an
    // invalid-character one as soon as a failure turns up, and is refreshed with the current name
    // on each further change.
    r->filteredWarning = failures == 0;
    RenameWarning(r, failures ? (unsigned)RENAME_TEXT_INVALID : (unsigned)RENAME_TEXT_FILTERED, name);
}

// Sends the rename request. The entry is looked up by guid at this moment, and if it has gone the
// failure is logged and the dialog stays open with its controls usable.
void RenameConfirmed(FriendRenameState* r) {
    const FriendEntry* e = FriendFindByRecord(r->guid);
    if (!e) {
        LogMsg(LOG_SEVERITY_WARNING, "Friends: the entry to rename is gone");
        return;
    }
    const unsigned edit = FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_NEW_NAME);
    wchar_t name[FRIEND_NAME_CHARS + 1] = {};
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, FRIEND_NAME_CHARS + 1, (uintptr_t)name);
    // The field and both buttons are locked until the answer comes, so the name cannot change, be
    // sent twice or be cancelled while the request is under way. RenameAnswered undoes this on
    // failure.
    for (unsigned child : {GM_FRIEND_RENAME_CHILD_NEW_NAME, GM_FRIEND_RENAME_CHILD_CANCEL,
                           GM_FRIEND_RENAME_CHILD_RENAME})
        FrameEnable(FrameGetChild(r->frameId, child), false);
    FriendRename(e->friendId, name);
}

// Handles the server's answer, a pair of values: the name and an error code, where 0 means
// success.
void RenameAnswered(FriendRenameState* r, const uintptr_t* record) {
    const wchar_t* name = reinterpret_cast<const wchar_t*>(record[0]);
    const unsigned error = (unsigned)record[1];
    if (!error) {
        // Destroying the frame leads to its destroy handler deleting r, so nothing may use r after
        // this call.
        FrameDestroy(r->frameId);
        return;
    }
    // Only the field and Cancel come back. The Rename button stays disabled until the text is
    // edited and RenameChecked accepts it, so the name that was just refused is not sent again
    // unchanged.
    FrameEnable(FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_NEW_NAME), true);
    FrameEnable(FrameGetChild(r->frameId, GM_FRIEND_RENAME_CHILD_CANCEL), true);
    r->filteredWarning = false;
    const unsigned textId = CommGetResultTextId(error);
    // An error without a text is logged, and the 0 passed on below then hides the warning instead
    // of showing an empty one.
    if (!textId)
        LogMsg(LOG_SEVERITY_WARNING, "Friends: renaming failed with error %u, which has no text", error);
    RenameWarning(r, textId, name ? name : L"");
}

}  // namespace friends_window
}  // namespace
using namespace friends_window;

// The one place that maps an entry to its group, used both to place entries and to set up rows.
// For category 1, statuses 1 to 3 are group 0 and anything else, unknown values included, is group
// 1: a friend with status 2 lands in 0, one with status 0 in 1. For the other categories status
// has no effect. The result -1 means no group, and callers must test for it before using it as an
// index.
int GmFriendsGroupOf(unsigned category, unsigned status) {
    switch (category) {
    case 1: return status >= 1 && status <= 3 ? 0 : 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case FRIEND_CATEGORY_NONE: return -1;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "Friends: category %u is unknown", category);
        return -1;
    }
}

// A status outside the table falls back to row 0, the row of status 1.
unsigned GmFriendsStatusRow(unsigned status) {
    return status < FRIEND_STATUSES ? STATUS_ROW[status] : 0;
}

unsigned GmFriendsRowStatus(unsigned row) {
    return row < FRIEND_STATUSES ? ROW_STATUS[row] : (unsigned)FRIEND_STATUS_ONLINE;
}

// One row: an actions button, the name and a status label. It handles no action itself but reports
// the chosen number to its parent, and the group looks up the entry and acts.
int GmFriendEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    FriendRow* r = hdr->param ? static_cast<FriendRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // On create, param1 points to the creation parameter, which is itself the entry pointer,
        // hence the two levels.
        const FriendEntry* e = param1 ? *reinterpret_cast<const FriendEntry* const*>(param1) : nullptr;
        if (!hdr->param || !e)
            return 0;
        const int group = GmFriendsGroupOf(e->category, e->status);
        // An entry without a group falls back to 0, so that the lookups in GROUPS below have a
        // valid index.
        r = new (std::nothrow) FriendRow{hdr->frameId, group < 0 ? 0u : (unsigned)group, e->friendId, false};
        if (!r)
            return 0;
        *hdr->param = r;
        // The mask drops the add-field bits, which are no row actions: group 0's 0x6D becomes
        // 0x2D. The record is a local one, handed over for the duration of the create call.
        GmCharActionCreate actions = {GROUPS[r->group].flags & FLAG_ACTIONS, e->friendName};
        FrameCreate(hdr->frameId, 0x300, GM_FRIENDS_ENTRY_CHILD_ACTIONS, GmCharActionProc, &actions, nullptr);
        // The name is enabled where a click on the row acts (bit 0).
        const unsigned nameStyle = NAME_STYLE | ((GROUPS[r->group].flags & 1) ? 0u : (unsigned)FRAME_STYLE_DISABLED);
        FrameSetMouseFlags(FrameCreate(hdr->frameId, nameStyle, GM_FRIENDS_ENTRY_CHILD_NAME, CtlTextProc, nullptr,
                                       nullptr),
                           0, ~0u);
        if (const unsigned status =
                FrameCreate(hdr->frameId, 0x300, GM_FRIENDS_ENTRY_CHILD_STATUS, CtlTextProc, nullptr, nullptr)) {
            FrameSetMouseFlags(status, 0, ~0u);
            CtlTextSetColor(status, COLOR_OTHER);
        }
        RowFill(r);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        // Clearing the slot after the delete means any later message finds null and skips the
        // row's state; r is null as well when creation failed, which delete accepts.
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // A left click is a shortcut for action 0, the whisper, in the groups that allow it; the 0
        // passed on is the action number.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (r && m->button == FRAME_MOUSE_BUTTON0 && (GROUPS[r->group].flags & 1))
                FrameNotify(hdr->frameId, GM_FRIENDS_ENTRY_NOTIFY_ACTION, 0, 0);
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        if (r) {
            r->hovered = param1 != 0;
            RowColour(r);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == GM_FRIENDS_ENTRY_CHILD_ACTIONS && n->notifyId == GM_CHAR_ACTION_NOTIFY_CHOSEN) {
                FrameNotify(hdr->frameId, GM_FRIENDS_ENTRY_NOTIFY_ACTION, n->param1, 0);
                return 0;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // The button takes the first 18 units, the name starts at 22 and the status takes the
            // last 80. The name's width leaves a gap of 2 before the status: at a width of 300 the
            // name runs from 22 to 218 and the status from 220. Below 104 the name gets width 0
            // instead of a negative one.
            const FramePointF buttonAt = {0, 2}, nameAt = {22, 2}, statusAt = {c->clientWidth - 80, 2};
            const FrameSizeF buttonSize = {18, 18}, nameSize = {c->clientWidth > 104 ? c->clientWidth - 104 : 0, 18},
                             statusSize = {80, 18};
            FrameSetPlacement(FrameGetChild(hdr->frameId, GM_FRIENDS_ENTRY_CHILD_ACTIONS), &buttonAt, &buttonSize);
            FrameSetPlacement(FrameGetChild(hdr->frameId, GM_FRIENDS_ENTRY_CHILD_NAME), &nameAt, &nameSize);
            FrameSetPlacement(FrameGetChild(hdr->frameId, GM_FRIENDS_ENTRY_CHILD_STATUS), &statusAt, &statusSize);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, (float)ROW_HEIGHT};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// One group of the list. It takes its orders from the container through the GROUP_MSG values and
// passes entered names up; row actions it carries out itself.
int GmFriendsGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    FriendGroup* g = hdr->param ? static_cast<FriendGroup*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        // The creation parameter is the group number stored as a pointer value, not an address. A
        // missing or out-of-range number becomes group 0.
        const unsigned group = (unsigned)(param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0);
        g = new (std::nothrow) FriendGroup{hdr->frameId, group < GM_FRIENDS_GROUPS ? group : 0u};
        if (!g)
            return 0;
        *hdr->param = g;
        GroupCreate(g);
        // A group just created has no rows, so one without an add field is hidden here until its
        // first entry arrives.
        GroupShowSelf(g);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete g;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case GROUP_MSG_ADD:
        if (g && param1) {
            const FriendEntry* e = reinterpret_cast<const FriendEntry*>(param1);
            // An entry already in the list is not added twice. The friend id serves as the item's
            // id, which the sort function, removal and row actions all rely on.
            if (!CtlFrameListGetItemFrameId(Entries(g), e->friendId))
                CtlFrameListAddItem(Entries(g), 0, e->friendId, GmFriendEntryProc, (void*)e);
            GroupShowSelf(g);
        }
        return 0;
    case GROUP_MSG_LIMIT:
        if (g) {
            // The field is enabled or disabled first, because both calls after the loop read that
            // state: one to show the field, the other to decide whether the group itself is shown.
            for (unsigned child : {GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE})
                if (const unsigned edit = FrameGetChild(g->frameId, child))
                    FrameEnable(edit, param1 != 0);
            GroupShowItems(g);
            GroupShowSelf(g);
        }
        return 0;
    case GROUP_MSG_REMOVE:
        if (g) {
            // Removal is sent to all groups, so not finding the row here is the normal case for
            // most of them.
            if (CtlFrameListGetItemFrameId(Entries(g), (unsigned)param1))
                FrameSendMessage(Entries(g), CTL_FRAMELIST_MSG_REMOVE, param1, 0);
            GroupShowSelf(g);
        }
        return 0;
    // Only enables the field and, if asked, empties it; what is visible is not updated until the
    // LIMIT message that the container sends next.
    case GROUP_MSG_RESET:
        if (g)
            for (unsigned child : {GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE})
                if (const unsigned edit = FrameGetChild(g->frameId, child)) {
                    FrameEnable(edit, true);
                    if (param1)
                        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"", 0);
                }
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (!g)
                break;
            if (n->childId == GM_FRIENDS_GROUP_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
                // Sets or clears this group's bit and leaves the others: closing group 2 with all
                // open turns 0x1F into 0x1B. Being process-wide, the value is read again when a
                // new window builds its groups.
                s_expanded = n->param1 ? s_expanded | (1u << g->group) : s_expanded & ~(1u << g->group);
                // The limit is checked again, so a full list's field stays disabled.
                const bool room = (GROUPS[g->group].flags & FLAG_ADD_IGNORE)
                                      ? FriendGetCategoryCount(2) < GM_FRIENDS_IGNORE_LIMIT
                                      : FriendGetCategoryCount(1) < GM_FRIENDS_FRIEND_LIMIT;
                // Must precede GroupShowItems, which shows a field only if it is enabled at that
                // point.
                for (unsigned child : {GM_FRIENDS_GROUP_CHILD_ADD_FRIEND, GM_FRIENDS_GROUP_CHILD_ADD_IGNORE})
                    if (const unsigned edit = FrameGetChild(g->frameId, child))
                        FrameEnable(edit, room);
                GroupShowItems(g);
                return 0;
            }
            if ((n->childId == GM_FRIENDS_GROUP_CHILD_ADD_FRIEND || n->childId == GM_FRIENDS_GROUP_CHILD_ADD_IGNORE) &&
                n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
                GroupEntered(g, n->childId);
                return 0;
            }
            if (n->childId == GM_FRIENDS_GROUP_CHILD_ENTRIES && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
                // The list wraps the row's own notification in its item notification, so the
                // action number is in the inner record. The row's frame yields the friend id,
                // since that is its child id.
                const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
                if (inner->notifyId == GM_FRIENDS_ENTRY_NOTIFY_ACTION)
                    GroupAction(g, FrameGetChildId(inner->frameId), (unsigned)inner->param1);
                return 0;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            UiCtlGroupStack(hdr->frameId, GROUP_STACK, 4, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // Measured with the same children as the layout above, so the height asked for
                // matches what is then placed.
                const float height = UiCtlGroupStackHeight(hdr->frameId, GROUP_STACK, 4, q->availWidth);
                *q->result = FrameSizeF{q->availWidth, height};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The header with the player's own character name, a label and the status list.
int GmFriendsStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (const unsigned name = FrameCreate(hdr->frameId, 0xA0000, 0, CtlTextProc, nullptr, L"CharName")) {
            const wchar_t* own = CharCliGetPlayerName(MissionCliGetContext()->playerId);
            CtlTextSetText(name, own ? own : L"");
            CtlTextSetColor(name, COLOR_ONLINE);
        }
        if (const unsigned label = FrameCreate(hdr->frameId, 0xA0000, 1, CtlTextProc, nullptr, L"StatusLabel"))
            CtlTextSetCodedText(label, TextEncodeId(TEXT_STATUS_LABEL));
        if (const unsigned list =
                FrameCreate(hdr->frameId, 0x100, GM_FRIENDS_STATUS_CHILD_LIST, UiCtlDropListProc, nullptr,
                            L"StatusList")) {
            // Rows are added in display order, each with the status it stands for.
            for (unsigned row = 0; row < FRIEND_STATUSES; ++row)
                CtlDropListAddItem(list, TextEncodeId(STATUS_TEXTS[row]), ROW_STATUS[row]);
            const unsigned status = FriendGetStatusValue();
            // An own status outside the table leaves the list without a selection made here.
            if (status < FRIEND_STATUSES)
                CtlDropListSetSelection(list, STATUS_ROW[status]);
        }
        return 0;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == GM_FRIENDS_STATUS_CHILD_LIST && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                // The notification gives a row, not a status, so it goes through ROW_STATUS:
                // choosing row 1 sets status 3. A row outside the table is ignored.
                if (n->param1 < FRIEND_STATUSES)
                    FriendSetPlayerStatus(ROW_STATUS[n->param1]);
                return 0;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // Three equal columns for the child ids 0 to 2; at a width of 300 they start at 0, 100
            // and 200.
            const float third = c->clientWidth / 3;
            for (unsigned child = 0; child < 3; ++child) {
                const FramePointF at = {third * child, 0};
                const FrameSizeF size = {third, c->clientHeight};
                FrameSetPlacement(FrameGetChild(hdr->frameId, child), &at, &size);
            }
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, 24.0f};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The container turns friend messages into row changes. Each of them ends in Limits, since any of
// them may have changed the counts or may be the answer an add field is waiting for.
int GmFriendsListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ListCreate(hdr->frameId);
        return 0;
    case FRIEND_UI_ADDED:
        // The fields are cleared even when no entry comes with the message, as the request has
        // gone through.
        if (param1)
            Place(hdr->frameId, reinterpret_cast<const FriendEntry*>(param1));
        Limits(hdr->frameId, true);
        return 0;
    case FRIEND_UI_ADD_FAILED:
        // The typed name is kept after a failure, so the player can correct it and try again.
        Limits(hdr->frameId, false);
        return 0;
    case FRIEND_UI_REMOVED:
        if (param1)
            RemoveEverywhere(hdr->frameId, *reinterpret_cast<const uint32_t*>(param1));
        Limits(hdr->frameId, true);
        return 0;
    case FRIEND_UI_CHANGED:
        if (const FriendChange* change = reinterpret_cast<const FriendChange*>(param1))
            if (change->entry) {
                // Removing and placing again serves every kind of change: the entry moves if its
                // group is different, and otherwise gets a fresh row with the new texts in its
                // sorted place.
                RemoveEverywhere(hdr->frameId, change->entry->friendId);
                Place(hdr->frameId, change->entry);
            }
        Limits(hdr->frameId, true);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // The subtraction is unsigned, so a child id below the first group's wraps to a huge
            // number and fails the range check along with ids past the last group.
            const unsigned group = n->childId - GM_FRIENDS_GROUP_CODE_FIRST;
            if (group < GM_FRIENDS_GROUPS && n->notifyId == GROUP_NOTIFY_ADD && n->param1) {
                // Group to category: the online and offline groups both stand for category 1, so
                // from there on the numbers are one behind, as in group 2 giving category 2 and
                // group 3 category 3.
                static const unsigned categories[GM_FRIENDS_GROUPS] = {1, 1, 2, 3, 4};
                const wchar_t* name = reinterpret_cast<const wchar_t*>(n->param1);
                // A name already in the table changes category instead of being added again, so
                // entering an ignored player in the friends field turns that entry into a friend.
                // The answer then arrives as a change, not as an addition.
                if (const FriendEntry* existing = FriendFindByName(name))
                    FriendSetCategory(existing->friendId, categories[group]);
                else
                    FriendAddByName(name, name, categories[group]);
                return 0;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            UiCtlGroupStack(hdr->frameId, LIST_STACK, 6, c->clientWidth, c->clientHeight);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The outer window. It holds no state of its own beyond the shared count and only chooses,
// replaces and sizes its content.
int GmFriendsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // Tests the count before raising it, so the first window passes silently.
        if (s_instanceCount++)
            LogMsg(LOG_SEVERITY_WARNING, "Friends: a second window is open");
        WindowContent(hdr->frameId);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_CLIENT_EVENT);
        return 0;
    case FRAME_MSG_DESTROY:
        // The check keeps the unsigned count from wrapping below 0.
        if (s_instanceCount)
            --s_instanceCount;
        break;
    case FRAME_MSG_CLIENT_EVENT:
        if (const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param1))
            if (posted->code == GM_FRIENDS_CONN_STATE_CODE) {
                // The old content goes entirely, including any rename dialog open inside a group,
                // and the new one is chosen by the login state as it is now, not by anything in
                // the posted record.
                FrameDestroyChildren(hdr->frameId);
                WindowContent(hdr->frameId);
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            FillArea(hdr->frameId, c);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The rename dialog, from typing through the request to the answer. Text changes are checked at
// once, Rename sends the name, and the dialog closes on Cancel or on a successful answer.
int GmFriendRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    FriendRenameState* r = hdr->param ? static_cast<FriendRenameState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The creation parameter is the entry pointer that GroupAction passed; it is used only
        // during creation, to copy from.
        const FriendEntry* e = param1 ? *reinterpret_cast<const FriendEntry* const*>(param1) : nullptr;
        if (!hdr->param || !e)
            return 0;
        // The empty braces zero both arrays, which RenameCreate needs for the old name's
        // terminator.
        r = new (std::nothrow) FriendRenameState{hdr->frameId, {}, {}, false};
        if (!r)
            return 0;
        *hdr->param = r;
        RenameCreate(r, e);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRIEND_UI_RENAMED:
        if (r && param1)
            RenameAnswered(r, reinterpret_cast<const uintptr_t*>(param1));
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (!r)
                break;
            if (n->childId == GM_FRIEND_RENAME_CHILD_NEW_NAME && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                RenameChecked(r);
                return 0;
            }
            if (n->childId == GM_FRIEND_RENAME_CHILD_RENAME && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                RenameConfirmed(r);
                return 0;
            }
            if (n->childId == GM_FRIEND_RENAME_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                // This frees the dialog's state through the destroy message, so the handler
                // returns straight away without touching r.
                FrameDestroy(hdr->frameId);
                return 0;
            }
        }
        break;
    // Lays out downwards from the upper edge, which is at clientHeight because y grows upwards.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            RenameLayout(hdr->frameId, c->clientHeight, true);
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{(float)RENAME_FIELD_WIDTH, RenameLayout(hdr->frameId, 0, false)};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
