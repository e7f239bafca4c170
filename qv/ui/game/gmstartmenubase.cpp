// Start menu, its rules.
//
// Every item is a constant row; whether the player may use it now follows
// from its condition flags against the current map (kind, mission record,
// mission flags), the player's flags (observer, game master, flag bit 2),
// the score table and, for party search, the own party.  The list of the
// button, the icons on the screen and the game view's key commands all ask
// these rules and run the items through GmStartMenuPerform, so a disabled
// item is refused the same way from everywhere.
//
// Icons: each item has a window preference; its flag 0x2 (the default
// placement of a preference) means the icon is not on the screen, so an
// icon appears only once the player has dragged the item out of the list.
// A dropped icon is anchored to the nearest edge or to the centre on each
// axis, so that it keeps its distance to that edge when the view changes
// size, and the preference keeps that placement across game views.
#include "qv/ui/game/gmstartmenubase.h"

#include <math.h>

#include "base/rtl/log.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charcliscore.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmstartmenuicon.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    START_MENU_MAP_OUTPOST = 0,
    START_MENU_MAP_GAME = 1,
    START_MENU_MISSION_FLAG_40000 = 0x40000,
    START_MENU_MISSION_FLAG_80000 = 0x80000,
    START_MENU_MISSION_WORD3_4 = 4,
    START_MENU_TEXT_DECK_TYPE5 = 78943,
    START_MENU_ICON_STYLE = 0,
    // Notifications of the button and the icons to the game view.
    START_MENU_NOTIFY_ICON_CLICK = 6,
    // The button and the icons both send 9 with different meanings: from the button it puts an
    // icon down, from an icon it takes one off. GmStartMenuOnNotify therefore has to look at
    // childId before notifyId.
    START_MENU_NOTIFY_DRAGGED_OUT = 9,
    START_MENU_NOTIFY_CHOSEN = 10,
    START_MENU_NOTIFY_ICON_REMOVED = 9,
    START_MENU_NOTIFY_ICON_MOVED = 11,
};

// The row number is the item number; the columns are key control, text, flags, icon preference and
// icon image. Items 10 and 11 share key 194 and preference 45, items 13 and 14 key 191 and
// preference 47. Their flags keep the two of a pair from being shown together: 10 hides while
// observing and 11 needs it, 13 needs map kind 1 and 14 kind 0. A new row that reuses a preference
// needs the same kind of split, or two icons would claim one stored placement.
const GmStartMenuItemDef START_MENU_TABLE[START_MENU_ITEMS] = {
    {184, 843, 0x48, 35, 2},    {138, 844, 0x48, 36, 0},   {143, 35893, 0x40, 37, 3},  {135, 846, 0, 38, 9},
    {185, 847, 0, 39, 8},       {186, 848, 0, 40, 7},      {228, 69098, 0, 41, 17},    {139, 849, 0x48, 42, 1},
    {140, 850, 0, 43, 6},       {182, 851, 0x4, 44, 12},   {194, 852, 0x480, 45, 14},  {194, 853, 0x100, 45, 15},
    {141, 854, 0, 46, 11},      {191, 855, 0x10, 47, 13},  {191, 47732, 0x1200, 47, 13}, {142, 856, 0x40, 49, 5},
    {189, 1151, 0x2000, 50, 10},
};

const unsigned S = START_MENU_SEPARATOR;
// The 17 items, each once, and three separators fill the 20 places, so a new item needs a place
// here as well as its row above.
const unsigned START_MENU_ORDER[START_MENU_ORDER_PLACES] = {3, 12, 6, S, 16, 13, 14, 5, 4, S,
                                                           10, 11, 9, 8, S, 15, 2, 0, 7, 1};

// START_MENU_ITEMS doubles as the value for no item, so it fails here too. Callers test the answer
// and return their own neutral value.
bool StartMenuCheck(unsigned item) {
    if (item < START_MENU_ITEMS)
        return true;
    AssertFail("item < START_MENU_ITEMS", __FILE__, __LINE__);
    return false;
}

bool StartMenuObserving() {
    return MissionCliIsObserver() != 0;
}

bool StartMenuGame40000() {
    return MissionCliGetMap() == START_MENU_MAP_GAME &&
           (MissionCliGetCurrentMapFlags() & START_MENU_MISSION_FLAG_40000);
}

bool StartMenuHasScore() {
    // The entry's column may be 0: the cursor tells whether one was found.
    unsigned cursor = 0;
    CharCliGetScoreEntry(&cursor);
    return cursor != 0;
}

// The window-table row an item toggles, DLG_COUNT for the other actions.
unsigned StartMenuRow(unsigned item) {
    switch (item) {
        case START_MENU_INV_AGGREGATE: return DLG_INV_AGGREGATE;
        case START_MENU_ATTRIBUTES: return DLG_ATTRIBUTES;
        case START_MENU_DECK_BUILDER: return DLG_DECK_BUILDER;
        case START_MENU_FRIENDS: return DLG_FRIENDS;
        case START_MENU_GUILD: return DLG_GUILD;
        case START_MENU_HELP_GUIDE: return DLG_HELP_GUIDE;
        case START_MENU_INVENTORY: return DLG_INVENTORY;
        case START_MENU_MAP_WINDOW: return DLG_MAP_WINDOW;
        case START_MENU_OBSERVE_SELECT: return DLG_OBSERVE_SELECT;
        case START_MENU_PARTY_SEARCH: return DLG_PARTY_SEARCH;
        case START_MENU_QUEST: return DLG_QUEST;
        case START_MENU_SCORE_CHART: return DLG_SCORE_CHART;
        // Items 3, 8, 11, 12 and 13 end here and are run by the switch in GmStartMenuPerform. An
        // item missing from both switches would be accepted and do nothing.
        default: return DLG_COUNT;
    }
}

unsigned StartMenuNewIcon(unsigned item, unsigned view, unsigned code) {
    // The child code is what identifies an icon, so the old holder goes before the new one is
    // made. If creation then fails, the view has no icon under that code.
    if (unsigned old = FrameGetChild(view, code))
        FrameDestroy(old);
    // The item travels as a number inside the create pointer, not as an address, and
    // StartIconCreate reads it back. The new icon has no placement yet; both callers set one.
    const unsigned icon = FrameCreate(view, START_MENU_ICON_STYLE, code, GmStartMenuIconProc,
                                      (void*)(uintptr_t)item, L"StartMenuIcon");
    if (!icon)
        LogMsg(LOG_SEVERITY_WARNING, "GmStartMenu: the icon of item %u was not created", item);
    return icon;
}

}  // namespace

const GmStartMenuItemDef* GmStartMenuGetItem(unsigned item) {
    return StartMenuCheck(item) ? &START_MENU_TABLE[item] : nullptr;
}

const unsigned* GmStartMenuGetOrder() {
    return START_MENU_ORDER;
}

unsigned GmStartMenuGetText(unsigned item) {
    if (!StartMenuCheck(item))
        return 0;
    // This text depends on the map's type alone, whereas START_MENU_FLAG_NOT_TYPE5_GAME also asks
    // for map kind 1.
    if (item == START_MENU_DECK_BUILDER && MissionCliIsCurrentMapType5())
        return START_MENU_TEXT_DECK_TYPE5;
    return START_MENU_TABLE[item].textId;
}

bool GmStartMenuIsItemShown(unsigned item) {
    if (!StartMenuCheck(item))
        return false;
    // A flag can only take the item away, so a row with no flag of this group is shown everywhere.
    // Item 14 has 0x1200: 0x200 hides it unless the map kind is 0, while 0x1000 is left to
    // GmStartMenuIsItemUsable.
    const unsigned flags = START_MENU_TABLE[item].flags;
    if ((flags & START_MENU_FLAG_PLAYER_BIT2) && !MissionCliGetPlayerFlagBit2())
        return false;
    if ((flags & START_MENU_FLAG_PLAYER_BIT2_OR_GM) && !MissionCliGetPlayerFlagBit2() && !MissionCliIsGameMaster())
        return false;
    if ((flags & START_MENU_FLAG_GAME_MAP) && MissionCliGetMap() != START_MENU_MAP_GAME)
        return false;
    if ((flags & START_MENU_FLAG_OUTPOST) && MissionCliGetMap() != START_MENU_MAP_OUTPOST)
        return false;
    if ((flags & START_MENU_FLAG_OBSERVING) && !StartMenuObserving())
        return false;
    if ((flags & START_MENU_FLAG_HIDE_OBSERVING) && StartMenuObserving())
        return false;
    return true;
}

bool GmStartMenuIsItemUsable(unsigned item) {
    if (!StartMenuCheck(item))
        return false;
    // These flags do not hide the item. Item 10 has 0x480: outside observing, 0x80 lets it be
    // shown, but on a map of kind 1 the bit 0x400 makes it unusable, so it is shown and disabled.
    const unsigned flags = START_MENU_TABLE[item].flags;
    if ((flags & START_MENU_FLAG_USE_GAME_40000) && !StartMenuGame40000())
        return false;
    if ((flags & START_MENU_FLAG_USE_OUTPOST) && MissionCliGetMap() != START_MENU_MAP_OUTPOST)
        return false;
    if ((flags & START_MENU_FLAG_NOT_OBSERVING) && StartMenuObserving())
        return false;
    if ((flags & START_MENU_FLAG_NOT_TYPE4) && MissionCliGetCurrentMapWord3() == START_MENU_MISSION_WORD3_4)
        return false;
    if ((flags & START_MENU_FLAG_NO_80000) && (MissionCliGetCurrentMapFlags() & START_MENU_MISSION_FLAG_80000))
        return false;
    // Either condition is enough, and the score table is asked only when the map does not qualify
    // by itself.
    if ((flags & START_MENU_FLAG_SCORES) && !StartMenuGame40000() && !StartMenuHasScore())
        return false;
    if ((flags & START_MENU_FLAG_NOT_TYPE5_GAME) && MissionCliGetMap() == START_MENU_MAP_GAME &&
        MissionCliIsCurrentMapType5())
        return false;
    return true;
}

bool GmStartMenuIsItemEnabled(unsigned item) {
    if (!GmStartMenuIsItemShown(item) || !GmStartMenuIsItemUsable(item))
        return false;
    // The need for an own party is tested here and not in GmStartMenuIsItemUsable, so code that
    // wants to know whether an item can run must ask this method.
    return item != START_MENU_PARTY_SEARCH || PartyCliGetOwnPartyId() != 0;
}

void GmStartMenuGetKey(unsigned item, unsigned* outControl, unsigned* outKeyCode) {
    // Control 0 stands for no control: an item out of range yields control 0 and
    // START_MENU_NO_KEY, and no translation is tried.
    const unsigned control = StartMenuCheck(item) ? START_MENU_TABLE[item].keyControl : 0;
    unsigned enumIndex = 0, osKey = 0;
    const bool bound = control && FrameTranslateOsKey(control, &enumIndex, &osKey);
    if (outControl)
        *outControl = control;
    if (outKeyCode)
        *outKeyCode = bound ? osKey : (unsigned)START_MENU_NO_KEY;
}

unsigned GmStartMenuFindByKey(unsigned control, unsigned* cursor) {
    unsigned seen = 0;
    for (unsigned item = 0; item < START_MENU_ITEMS; ++item) {
        if (START_MENU_TABLE[item].keyControl != control)
            continue;
        // seen numbers the matches of this pass from 0, and the cursor is how many were handed out
        // before. With control 191 a cursor of 0 gives item 13, 1 gives item 14, and 2 finds
        // nothing, so 17 comes back and the cursor stays. The caller starts at 0 and keeps to one
        // control.
        if (seen++ == *cursor) {
            ++*cursor;
            return item;
        }
    }
    return START_MENU_ITEMS;
}

bool GmStartMenuKeyIsDisabled(unsigned control) {
    unsigned cursor = 0, item;
    bool any = false;
    while ((item = GmStartMenuFindByKey(control, &cursor)) < START_MENU_ITEMS) {
        if (GmStartMenuIsItemEnabled(item))
            return false;
        any = true;
    }
    // A control that belongs to no item leaves any false, so its key is not reported as disabled.
    return any;
}

bool GmStartMenuPerform(unsigned view, unsigned item) {
    if (!StartMenuCheck(item) || !GmStartMenuIsItemEnabled(item))
        return false;
    const unsigned row = StartMenuRow(item);
    if (row < DLG_COUNT) {
        DialogToggle(view, row, nullptr);
        return true;
    }
    switch (item) {
        case START_MENU_OPTIONS: FrameBroadcastMessage(START_MENU_UI_OPTIONS, 0, 0); break;
        case START_MENU_CLOSE: FrameBroadcastMessage(START_MENU_UI_CLOSE, 0, 0); break;
        case START_MENU_MISSION_MAP: GmViewMissionMapToggle(view); break;
        case START_MENU_OBSERVE_QUESTION: GmViewObserveQuestion(view); break;
        case START_MENU_PARTY: GmViewPartyWindowToggle(view); break;
        default: break;
    }
    // True says that the item was enabled and its action was called, not that the action
    // succeeded.
    return true;
}

// ---- icons ----

bool GmStartMenuIconIsShown(unsigned item) {
    if (!StartMenuCheck(item))
        return false;
    PrefWindow pref = {};
    PrefGetWindow(START_MENU_TABLE[item].iconPref, &pref);
    return !(pref.flags & START_MENU_ICON_PREF_REMOVED);
}

unsigned GmStartMenuCreateIcon(unsigned item, unsigned view, unsigned code) {
    if (!StartMenuCheck(item))
        return 0;
    const unsigned icon = StartMenuNewIcon(item, view, code);
    // The stored rectangle is the icon's whole placement, its size included.
    if (icon)
        DialogPlaceFromPref(icon, START_MENU_TABLE[item].iconPref, UI_DLG_STYLE_SIZE_WIDTH | UI_DLG_STYLE_SIZE_HEIGHT);
    return icon;
}

void GmStartMenuCreateIcons(unsigned view) {
    // The test comes before the decrement, so the body sees 16 down to 0 and the unsigned counter
    // is not used after it wraps.
    for (unsigned item = START_MENU_ITEMS; item-- > 0;) {
        const unsigned code = item + START_MENU_ICON_CODE_BASE;
        // The shown test also settles shared preferences: an icon stored under 47 passes
        // GmStartMenuIconIsShown for items 13 and 14, and the map kind lets at most one through. A
        // taken code is skipped, so a repeated call adds only missing icons.
        if (GmStartMenuIsItemShown(item) && GmStartMenuIconIsShown(item) && !FrameGetChild(view, code))
            GmStartMenuCreateIcon(item, view, code);
    }
}

// An icon of 24 x 24 dropped at (750, 10) in a view of 800 x 600 is 750 from the left, 26 from the
// right and 362 from the centre, and 10 from the bottom, 566 from the top and 278 from the centre,
// so it is anchored right and bottom.
unsigned GmStartMenuDropAnchors(float x, float y, float w, float h, float vw, float vh) {
    unsigned anchors = 0;
    // Horizontally: the left edge, the right edge or the centre, whichever
    // is nearest.
    const float left = fabsf(x), right = fabsf(x + w - vw), centreX = fabsf(x + w / 2 - vw / 2);
    const float nearX = left <= right ? left : right;
    // The negated comparison gives a tie between centre and edge to the edge. A tie between the
    // edges goes to the left, and vertically to the top.
    if (!(centreX < nearX))
        anchors |= left <= right ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT;
    // Vertically, with y upwards: the bottom edge is y = 0.
    const float bottom = fabsf(y), top = fabsf(y + h - vh), centreY = fabsf(y + h / 2 - vh / 2);
    const float nearY = top <= bottom ? top : bottom;
    if (!(centreY < nearY))
        anchors |= top <= bottom ? FRAME_PLACE_TOP : FRAME_PLACE_BOTTOM;
    return anchors;
}

unsigned GmStartMenuDropIcon(unsigned item, unsigned view, unsigned code, const FramePointF& point) {
    if (!StartMenuCheck(item))
        return 0;
    const unsigned icon = StartMenuNewIcon(item, view, code);
    if (!icon)
        return 0;
    const FrameSizeF size = {GM_START_MENU_ICON_SIZE, GM_START_MENU_ICON_SIZE};
    FrameSizeF viewSize = {};  // as laid out: the view answers no size query
    FrameGetViewport(view, nullptr, &viewSize, nullptr, nullptr);
    const unsigned anchors = GmStartMenuDropAnchors(point.x, point.y, size.w, size.h, viewSize.w, viewSize.h);
    FrameSetPlacementEx(icon, &point, &size, anchors);
    FramePlacement placement = {};
    // The placement is read back after it was set, so that the preference receives the anchors and
    // values the frame now holds instead of the raw drop point.
    FrameGetPosition(icon, &placement);
    const PrefWindowPosition position = {placement.flags, placement.p[0], placement.p[1], placement.p[2],
                                         placement.p[3]};
    const unsigned pref = START_MENU_TABLE[item].iconPref;
    PrefWindow record = {};
    PrefGetWindowPlacement(pref, &position, &record);
    // Bits other than these are dropped, START_MENU_ICON_PREF_REMOVED included; if that one stayed
    // set, the icon would be left out the next time the icons are made.
    record.flags = PREF_WINDOW_VISIBLE | (record.flags & (PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM |
                                                          PREF_WINDOW_PLACE_RIGHT | PREF_WINDOW_PLACE_TOP));
    PrefSetWindow(pref, &record);
    return icon;
}

void GmStartMenuRemoveIcon(unsigned item, unsigned view, unsigned code) {
    if (!StartMenuCheck(item))
        return;
    if (unsigned icon = FrameGetChild(view, code))
        FrameDestroy(icon);
    // The zeroed rectangle forgets the old place. With a shared preference, as for items 10 and
    // 11, the icon of the other item is marked as removed too.
    const PrefWindow removed = {PREF_WINDOW_VISIBLE | START_MENU_ICON_PREF_REMOVED, 0, 0, 0, 0};
    PrefSetWindow(START_MENU_TABLE[item].iconPref, &removed);
}

bool GmStartMenuOnNotify(unsigned view, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    if (n->childId == GM_VIEW_CODE_START_MENU_BAR) {
        if (n->notifyId == START_MENU_NOTIFY_DRAGGED_OUT) {
            const GmStartMenuDrop* drop = (const GmStartMenuDrop*)n->param1;
            // A null drop or an item out of range is ignored without an assertion and still counts
            // as handled.
            if (drop && drop->item < START_MENU_ITEMS)
                GmStartMenuDropIcon(drop->item, view, drop->item + START_MENU_ICON_CODE_BASE, drop->point);
            return true;
        }
        if (n->notifyId == START_MENU_NOTIFY_CHOSEN) {
            GmStartMenuPerform(view, (unsigned)n->param1);
            return true;
        }
        return false;
    }
    if (n->childId < START_MENU_ICON_CODE_BASE || n->childId >= START_MENU_ICON_CODE_BASE + START_MENU_ITEMS)
        return false;
    const unsigned item = n->childId - START_MENU_ICON_CODE_BASE;
    switch (n->notifyId) {
        case START_MENU_NOTIFY_ICON_CLICK:
            GmStartMenuPerform(view, item);
            return true;
        case START_MENU_NOTIFY_ICON_REMOVED:
            GmStartMenuRemoveIcon(item, view, n->childId);
            return true;
        case START_MENU_NOTIFY_ICON_MOVED:
            // The icon that sent this is replaced during the call, so the point must not live in
            // that icon's state; StartIconDragEnd passes one from its stack.
            if (const FramePointF* point = (const FramePointF*)n->param1)
                GmStartMenuDropIcon(item, view, n->childId, *point);
            return true;
        default:
            return false;
    }
}
