// Heads-up display layout.
//
// An element is placed from its window preference: the preference's place
// bits become the frame's anchors (default 0x2 -> none 0x1, left 0x4 -> 0x2,
// bottom 0x8 -> 0x10, right 0x10 -> 0x8, top 0x20 -> 0x4) and its corners
// the frame's four numbers in the order x1, y2, x2, y1; the element is then
// shown or hidden for the layout (show type 3).  A default placement leaves
// the element where the view's form puts it.
#include "qv/ui/game/gmlayout.h"

#include "base/rtl/log.h"
#include "engine/frame/framerect.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmwindows.h"

namespace {

// Player layout: Bundle, Chat, Compass, DamageMonitor, StClock, District,
// DnStat, Effects, LevelProgress, MissionProgress, MissionStatus,
// NpcDialogue1, NpcDialogue2, Blurb, Hint, NotifyText, SkillBar,
// SkillMonitor, SkillUpkeep, SkillWarmup, StartMenuBar, StatEnergy,
// StatHealth, Target, BtnTrade, WeaponBar.
const uint32_t s_layoutPlayerCodes[GM_LAYOUT_PLAYER_ELEMENTS] = {
    11, 12, 13, 14, 15, 76, 77, 75, 79, 84, 85, 92, 93, 94, 95, 96, 101, 102, 103, 104, 110, 108, 109, 111, 112, 113,
};
const bool s_layoutPlayerAlways[GM_LAYOUT_PLAYER_ELEMENTS] = {
    true,  false, false, false, false, false, false, false, false, false, true,  false, false,
    false, false, false, false, false, false, false, true,  false, false, false, false, false,
};
const uint32_t s_layoutPlayerPrefs[GM_LAYOUT_PLAYER_ELEMENTS] = {
    3, 4, 7, 8, 6, 10, 11, 12, 29, 14, 15, 0, 1, 2, 13, 17, 20, 21, 23, 24, 26, 28, 30, 31, 33, 34,
};

// Observer layout: Chat, DamageMonitor, MissionStatus, ObserveAuto,
// ObservedPartiesHud, SkillMonitor, SkillWarmup, StartMenuBar, Target.
const uint32_t s_layoutObserverCodes[GM_LAYOUT_OBSERVER_ELEMENTS] = {12, 14, 85, 86, 88, 102, 104, 110, 111};
const bool s_layoutObserverAlways[GM_LAYOUT_OBSERVER_ELEMENTS] = {false, false, false, false, false,
                                                                  false, false, true,  false};
const uint32_t s_layoutObserverPrefs[GM_LAYOUT_OBSERVER_ELEMENTS] = {5, 9, 16, 18, 19, 22, 25, 27, 32};

UiCustomizeLayout GmLayoutCurrent(unsigned frame) {
    if (MissionCliIsObserver())
        return UiCustomizeLayout{frame, GM_LAYOUT_OBSERVER_ELEMENTS, s_layoutObserverCodes, s_layoutObserverAlways,
                                 s_layoutObserverPrefs, GM_VIEW_CODE_LAYOUT_PLACE};
    return UiCustomizeLayout{frame, GM_LAYOUT_PLAYER_ELEMENTS, s_layoutPlayerCodes, s_layoutPlayerAlways,
                             s_layoutPlayerPrefs, GM_VIEW_CODE_LAYOUT_PLACE};
}

}  // namespace

void GmViewGetLayout(unsigned frame, UiCustomizeLayout* record) {
    if (!record) {
        AssertFail("create", __FILE__, __LINE__);
        return;
    }
    *record = GmLayoutCurrent(frame);
}

void GmViewApplyLayoutElement(unsigned frame, unsigned index) {
    const UiCustomizeLayout layout = GmLayoutCurrent(frame);
    if (!(index < layout.count)) {
        AssertFail("customizeIndex < create.codeCount", __FILE__, __LINE__);
        return;
    }
    const unsigned code = layout.codes[index];
    const unsigned child = FrameGetChild(frame, code);
    if (!child)
        return;
    PrefWindow stored = {};
    PrefGetWindow(layout.prefs[index], &stored);
    PrefWindowPosition position = {};
    PrefWindowToPosition(&stored, &position);
    const FramePlacement placement = {position.flags, {position.p1, position.p2, position.p3, position.p4}};
    FrameSetRect(child, &placement);
    ControlSetShown(frame, code, layout.alwaysVisible[index] || (stored.flags & PREF_WINDOW_VISIBLE),
                    SHOW_TYPE_LAYOUT);
}

void GmLayoutApplyAll(unsigned frame) {
    const UiCustomizeLayout layout = GmLayoutCurrent(frame);
    for (unsigned i = 0; i < layout.count; ++i)
        GmViewApplyLayoutElement(frame, i);
}

void GmLayoutRegister(unsigned frame) {
    FrameRegisterMessage(frame, UI_MSG_CUSTOMIZE_COLLECT);
    FrameRegisterMessage(frame, PREF_MSG_WINDOW_CHANGED);
}

bool GmLayoutOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1, uintptr_t param2) {
    switch (msg) {
        case UI_MSG_CUSTOMIZE_COLLECT:
            GmViewGetLayout(frame, (UiCustomizeLayout*)param2);
            return true;
        case PREF_MSG_WINDOW_CHANGED: {
            // The preference of an element of the current mode, searched from
            // the last one down; any other preference changes nothing here.
            // Others may listen too: the message is not taken.
            const UiCustomizeLayout layout = GmLayoutCurrent(frame);
            for (unsigned i = layout.count; i-- > 0;)
                if (layout.prefs[i] == param1) {
                    GmViewApplyLayoutElement(frame, i);
                    break;
                }
            return false;
        }
        default:
            return false;
    }
}
