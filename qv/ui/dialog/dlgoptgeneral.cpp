// The options class of the root frame, the Options window and its general
// page.  Pages whose code lives elsewhere are hosted as tabs; the tab shown
// last is remembered while the program runs.
#include "qv/ui/dialog/dlgoptgeneral.h"

#include <initializer_list>
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/controls/ctl.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constkey.h"
#include "qv/lang/langapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgcustomize.h"
#include "qv/ui/dialog/dlgkey.h"
#include "qv/ui/dialog/dlgoptgr.h"
#include "qv/ui/dialog/dlgoptsound.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uilanguage.h"

namespace {

// Registering and unregistering a key both pass these flags, so the pairs in UiOptionsRootProc's
// create and destroy cases match.
const unsigned KEY_FLAGS = FRAME_KEY_ANY_MODS;
const unsigned s_keys[] = {UI_OPTIONS_KEY_CUSTOMIZE, UI_OPTIONS_KEY_TOGGLE, UI_OPTIONS_KEY_QUIT};
const unsigned s_msgs[] = {UI_MSG_OPTIONS_CLOSE, UI_MSG_OPTIONS_QUIT, UI_MSG_OPTIONS_TOGGLE};

// Written by OnTabShown and read when the next window is built. It is a plain static, so it
// survives closing the window but not ending the program.
unsigned s_rememberedTab = UI_OPTIONS_TAB_GENERAL;
// The "keep windows from closing" flag, which the dialog frame's Escape
// follows.
const unsigned OPTIONS_FLAG_DISABLE_CLOSE = 69;

// A child that is not there gives id 0 and is skipped, so this works with both, one or neither of
// the two open.
void CloseAll(unsigned root) {
    for (unsigned child : {UI_OPTIONS_CHILD_QUIT, UI_OPTIONS_CHILD_WINDOW})
        if (unsigned id = FrameGetChild(root, child))
            FrameDestroy(id);
}

// ---- opening and closing ----

// Escape closes the window even while an edit field under it (the login's)
// has the keyboard focus, which takes every key otherwise: the window's
// Escape is a preferred registration beside the dialog frame's own, and
// like it is off while the "keep windows from closing" flag is set.
void OptionsRegisterEscape(unsigned window) {
    // Runs once when Toggle has built the window and again whenever the flag changes, so it sets
    // the registration from the flag's present value instead of tracking the earlier one.
    if (PrefGetFlag(OPTIONS_FLAG_DISABLE_CLOSE))
        FrameUnregisterKey(window, FRAME_KEY_ESCAPE, FRAME_KEY_PREFERRED);
    else
        FrameRegisterKey(window, FRAME_KEY_ESCAPE, FRAME_KEY_PREFERRED);
}

// In a game both keys work, and the customize key asks for the Customize tab. Outside a game only
// the toggle key works, and it adds the pregame style that disables the game-only tabs. These
// state tests come before the look for an open window, so a key that is refused here does not
// close one either.
void Toggle(unsigned root, unsigned key) {
    const unsigned state = UiGetState();
    if (state == UI_STATE_LOADING || state == UI_STATE_NONE)
        return;
    unsigned style;
    if (state == UI_STATE_GAME)
        style = key == UI_OPTIONS_KEY_CUSTOMIZE ? UI_OPTIONS_STYLE | UI_OPTIONS_STYLE_CUSTOMIZE : UI_OPTIONS_STYLE;
    else if (key == UI_OPTIONS_KEY_TOGGLE)
        style = UI_OPTIONS_STYLE | UI_OPTIONS_STYLE_PREGAME;
    else
        return;
    // Either key closes an open window, whichever key opened it. Pressing the customize key while
    // the general page is showing therefore closes the window and does not switch tabs.
    if (unsigned old = FrameGetChild(root, UI_OPTIONS_CHILD_WINDOW)) {
        FrameDestroy(old);
        return;
    }
    // The style bits chosen above are the only thing handed to the window. WindowCreate,
    // WindowPref and OnTabShown read them back from the frame.
    const unsigned window = FrameCreate(root, style, UI_OPTIONS_CHILD_WINDOW, UiOptionsProc, nullptr, L"Options");
    if (!window) {
        LogMsg(LOG_SEVERITY_WARNING, "UiOptionsRootProc: the Options window could not be created");
        return;
    }
    FramePushClass(window, UiCtlDlgProc, UI_OPTIONS_DLG_STYLE);
    FrameSetTitle(window, TextEncodeId(UI_OPTIONS_STR_TITLE));
    // The key that opens the window shows beside its title.
    unsigned next = 0, osKey = 0;
    // It is always the toggle key that is shown, even when the customize key opened the window. If
    // the key has no translation the title stays without one.
    if (FrameTranslateOsKey(UI_OPTIONS_KEY_TOGGLE, &next, &osKey))
        FrameSetHotkey(window, ConstKeyGetDisplayName(osKey));
    // The form is applied to the root, so the window must already exist as its child. The
    // placement check that follows depends on what the form has done.
    FrameApplyForm(root, L"UiOptions");
    // Without a place in the form and a stored one the window would fill
    // the screen (its pages take all the room offered) and take every click.
    if (UiCtlDlgPlaceUnplaced(window, UI_OPTIONS_DLG_STYLE))
        LogMsg(LOG_SEVERITY_NOTE, "UiOptionsRootProc: the form \"UiOptions\" does not place the window; centred");
    OptionsRegisterEscape(window);
}

// A box that is already open is replaced, so a repeated request gives buttons that fit the current
// state. In a game there are three answers: 6 quits, 4 goes to the login, 2 stays. Elsewhere there
// are two: 6 quits and 4 stays.
void Quit(unsigned root) {
    const unsigned state = UiGetState();
    if (state == UI_STATE_ACCOUNT_EDIT || state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING ||
        state == UI_STATE_GAME_LEAVING)
        return;
    const bool game = state == UI_STATE_GAME;
    if (unsigned old = FrameGetChild(root, UI_OPTIONS_CHILD_QUIT))
        FrameDestroy(old);
    const unsigned styles = UI_OPTIONS_QUIT_STYLE | (game ? (unsigned)UI_OPTIONS_QUIT_STYLE_GAME : 0u);
    const unsigned box = FrameCreate(root, styles, UI_OPTIONS_CHILD_QUIT, UiMsgBoxProc,
                                     (void*)TextEncodeId(UI_OPTIONS_STR_QUIT), nullptr);
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_6, TextEncodeId(UI_OPTIONS_STR_QUIT_YES));
    if (game) {
        DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(UI_OPTIONS_STR_QUIT_LOGIN));
        DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_2, TextEncodeId(UI_OPTIONS_STR_QUIT_NO));
    } else {
        DlgMsgSetButtonText(box, DLG_MSG_CHILD_BTN_4, TextEncodeId(UI_OPTIONS_STR_QUIT_NO));
    }
}

// Leaving the switch with break only closes the box, while a return from the default case keeps it
// open. The meaning of button 4 depends on the state when the answer arrives, and must agree with
// the labels that Quit gave the buttons.
void OnQuitChoice(unsigned root, unsigned notifyId) {
    const unsigned state = UiGetState();
    if (state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING || state == UI_STATE_GAME_LEAVING)
        return;
    const bool game = state == UI_STATE_GAME;
    const unsigned box = FrameGetChild(root, UI_OPTIONS_CHILD_QUIT);
    // The second number is 1 only for the in-game "to the login" answer; quitting sends {1, 0} and
    // the login choice sends {1, 1}. The array is a local, so the address that is broadcast is
    // good only until this function returns.
    uint32_t leave[2] = {1, 0};
    switch (notifyId) {
        case DLG_MSG_NOTIFY_BTN_2:
            break;
        case DLG_MSG_NOTIFY_BTN_4:
            // Outside a game button 4 carries the "no" label, so it just closes the box. In a game
            // it falls through and shares the leaving steps of button 6.
            if (!game)
                break;
            leave[1] = 1;
            [[fallthrough]];
        case DLG_MSG_NOTIFY_BTN_6:
            if (box)
                FrameDestroy(box);
            if (leave[1])
                MissionCliResetComputedValues();
            FrameBroadcastMessage(UI_MSG_LEAVE_REQUEST, 0, (uintptr_t)leave);
            // Looked up only after the broadcast: if a receiver has already removed the window,
            // the id is 0 and nothing is destroyed twice.
            if (unsigned window = FrameGetChild(root, UI_OPTIONS_CHILD_WINDOW))
                FrameDestroy(window);
            return;
        default:
            return;
    }
    if (box)
        FrameDestroy(box);
}

// ---- the window ----

// A page that scrolls sits in a scrolling view whose content is a frame
// list holding the page as its only item: the list asks the page how tall
// it is at the view's width, and the view scrolls what does not fit.
struct TabEntry {
    unsigned label;
    FRAMEPROC proc;
    // When the window has the pregame style, such a tab gets FrameDefProc in place of its own
    // procedure and is disabled, so the page's code does not run without a game.
    bool gameOnly;
    bool scrolls;
};

// A row's index is the tab's number. It is given to the page control as the item's code and used
// in the select, enable and disable messages, so the rows must stay in the order of the
// UI_OPTIONS_TAB_ constants.
const TabEntry s_tabs[UI_OPTIONS_TABS] = {
    {38697, UiOptGeneralProc, false, true},
    {38700, UiOptGraphicsProc, false, true},
    {38701, UiOptSoundProc, false, true},
    {38699, UiOptKeysProc, true, false},
    {38698, UiOptCustomizeProc, true, false},
};

// The window keeps one placement for use in a game and another for use outside it. Loading and
// saving both choose through this function, so they cannot disagree about which one belongs to the
// frame.
unsigned WindowPref(unsigned frameId) {
    return FrameTestStyles(frameId, UI_OPTIONS_STYLE_PREGAME) ? UI_OPTIONS_PREF_WINDOW_PREGAME
                                                               : UI_OPTIONS_PREF_WINDOW;
}

// The broadcast carries 1 for the Customize tab and 0 for the others. OnTabShown sends the same
// message when the page control reports a selection, so receivers have to accept a value they
// already have.
void ShowTab(unsigned tabs, unsigned tab) {
    FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, tab, 0);
    FrameBroadcastMessage(UI_MSG_OPTIONS_CUSTOMIZING, tab == UI_OPTIONS_TAB_CUSTOMIZE ? 1 : 0, 0);
}

void WindowCreate(unsigned frameId) {
    // Testing against all bits yields the frame's whole style word, which is then examined bit by
    // bit below.
    const unsigned styles = FrameTestStyles(frameId, ~0u);
    const bool pregame = (styles & UI_OPTIONS_STYLE_PREGAME) != 0;
    if (unsigned version = FrameCreate(frameId, 0, UI_OPTIONS_CHILD_VERSION, CtlTextProc, nullptr, nullptr)) {
        FrameSendMessage(version, CTLTEXT_MSG_SET_CODED_TEXT,
                         (uintptr_t)TextEncodeIdArgs(UI_OPTIONS_STR_VERSION, TEXT_PARAM_NUM1, AppGetBuild(),
                                                     TEXT_PARAM_STR1, L"Qv", 0),
                         0);
        FrameSetTextStyle(version, 16);
    }
    // Without the page control there is nothing to show, so the function stops here, and the
    // stored placement is not restored either.
    const unsigned tabs = FrameCreate(frameId, 0, UI_OPTIONS_CHILD_TABS, UiCtlPageProc, nullptr, nullptr);
    if (!tabs)
        return;
    for (unsigned k = 0; k < UI_OPTIONS_TABS; ++k) {
        const bool none = pregame && s_tabs[k].gameOnly;
        CtlPageItem item = {TextEncodeId(s_tabs[k].label), 0, (int)k, none ? FrameDefProc : s_tabs[k].proc,
                            nullptr};
        // The item holds a pointer to this local, so it has to stay in scope until CtlPageAdd
        // returns. Declaring it in the loop body also gives each tab a fresh one.
        CtlViewCreate view = {0, CtlFrameListProc, nullptr};
        const bool scrolls = s_tabs[k].scrolls && !none;
        if (scrolls) {
            item.styles = CTL_VIEW_STYLE_SCROLL_ON_RIGHT;
            item.proc = UiCtlViewProc;
            item.createParam = &view;
        }
        const unsigned page = CtlPageAdd(tabs, &item);
        // For a scrolling tab the page control got only the view. The real page procedure goes in
        // here, as the single item of the frame list inside that view. A failure is logged and
        // leaves the tab empty, and the other tabs are still built.
        if (scrolls) {
            const unsigned list = page ? CtlViewGetPage(page) : 0;
            if (!list || !CtlFrameListAddItem(list, 0, UI_OPTIONS_PAGE_ITEM, s_tabs[k].proc, nullptr))
                LogMsg(LOG_SEVERITY_WARNING, "UiOptionsProc: no page for tab %u", k);
        }
        if (none)
            FrameSendMessage(tabs, CTL_PAGE_MSG_DISABLE, k, 0);
    }
    // The remembered tab may be disabled in this window. If the key page, tab 3, was last shown in
    // a game and the window is now opened before one, the query leaves enabled at 0 and the
    // general page is chosen. The customize style skips the query because Toggle sets it only in a
    // game.
    unsigned tab = s_rememberedTab;
    if (styles & UI_OPTIONS_STYLE_CUSTOMIZE) {
        tab = UI_OPTIONS_TAB_CUSTOMIZE;
    } else {
        unsigned enabled = 0;
        FrameSendMessage(tabs, CTL_PAGE_MSG_ENABLED, tab, (uintptr_t)&enabled);
        if (!enabled)
            tab = UI_OPTIONS_TAB_GENERAL;
    }
    ShowTab(tabs, tab);

    // SavePlacement writes the flags as 12 or 13, so only those two mark a rectangle that a user's
    // move or resize has stored. Any other value, such as the zero set here, leaves the window's
    // place to the form and to Toggle's centring.
    PrefWindow stored = {};
    PrefGetWindow(WindowPref(frameId), &stored);
    if (stored.flags == 12 || stored.flags == 13) {
        // Left and bottom edges, as the preference keeps them.
        FramePlacement placement = {FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM,
                                    {stored.x1, stored.y1, stored.x2, stored.y2}};
        FrameSetRect(frameId, &placement);
    }
}

// The size of a frame's client area: its rectangle less the insets that
// its classes report (left, bottom, right, top).
FrameSizeF ClientSize(unsigned frameId) {
    FrameSizeF size = {0, 0};
    FrameGetViewport(frameId, nullptr, &size, nullptr, nullptr);
    const FrameRectF insets = FrameGetClientRect(frameId);
    // The rectangle returned holds four insets, not two corners, so opposite sides are added
    // together. A frame 400 wide with insets of 10 on the left and right has a client width of
    // 380. Insets larger than the frame give 0, never a negative size.
    const float w = size.w - insets.x0 - insets.x1, h = size.h - insets.y0 - insets.y1;
    return {w > 0 ? w : 0, h > 0 ? h : 0};
}

// Stores the window's rectangle (left, bottom, right, top in its parent's
// client area) in its preference.
void SavePlacement(unsigned frameId) {
    const unsigned pref = WindowPref(frameId);
    FramePointF at = {0, 0};
    FrameSizeF size = {0, 0};
    FrameGetViewport(frameId, &at, &size, nullptr, nullptr);
    // The preference keeps two corners, not a corner and a size: a window at (100, 50) measuring
    // 400 by 300 is stored as 100, 50, 500, 350. The low flag bit repeats the visibility already
    // stored, so moving the window does not change it.
    PrefWindow window = {12u | (PrefGetWindowVisible(pref) ? 1u : 0u), at.x, at.y, at.x + size.w, at.y + size.h};
    PrefSetWindow(pref, &window);
}

// Heights count upward from the bottom edge. With a client height of 400 the version line takes
// 382 to 400 and the tabs take 0 to 382. A client lower than the line gives the tabs no height.
void WindowLayout(unsigned frameId, const FrameClientChangedRecord* client) {
    if (!client)
        return;
    const float w = client->clientWidth, h = client->clientHeight;
    const float line = 18;
    if (unsigned version = FrameGetChild(frameId, UI_OPTIONS_CHILD_VERSION)) {
        FramePointF at = {0, h - line};
        FrameSizeF size = {w, line};
        FrameSetPlacement(version, &at, &size);
    }
    if (unsigned tabs = FrameGetChild(frameId, UI_OPTIONS_CHILD_TABS)) {
        FramePointF at = {0, 0};
        FrameSizeF size = {w, h > line ? h - line : 0};
        FrameSetPlacement(tabs, &at, &size);
    }
}

// A window opened by the customize key does not touch the remembered tab, even if the user clicks
// through other tabs in it. The next ordinary opening returns to the tab used before.
void OnTabShown(unsigned frameId, unsigned tab) {
    if (!FrameTestStyles(frameId, UI_OPTIONS_STYLE_CUSTOMIZE))
        s_rememberedTab = tab;
    FrameBroadcastMessage(UI_MSG_OPTIONS_CUSTOMIZING, tab == UI_OPTIONS_TAB_CUSTOMIZE ? 1 : 0, 0);
}

}  // namespace

unsigned UiOptionsGetRememberedTab() {
    return s_rememberedTab;
}

// The cases only add to the frame's default handling: each one ends with break, so the message
// still reaches FrameDefProc. The keys and messages registered at creation are taken back from the
// same two tables at destruction, so a new entry there needs no further change here.
int UiOptionsRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            for (unsigned key : s_keys)
                FrameRegisterKey(hdr->frameId, key, KEY_FLAGS);
            for (unsigned msg : s_msgs)
                FrameRegisterMessage(hdr->frameId, msg);
            break;
        case FRAME_MSG_DESTROY:
            for (unsigned key : s_keys)
                FrameUnregisterKey(hdr->frameId, key, KEY_FLAGS);
            for (unsigned msg : s_msgs)
                FrameUnregisterMessage(hdr->frameId, msg);
            break;
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            if (!key)
                break;
            if (key->key == UI_OPTIONS_KEY_QUIT)
                Quit(hdr->frameId);
            else if (key->key == UI_OPTIONS_KEY_TOGGLE || key->key == UI_OPTIONS_KEY_CUSTOMIZE)
                Toggle(hdr->frameId, key->key);
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1);
            // Both the child id and the frame id must match. Quit can replace the box with a new
            // one under the same child id, and an answer from the old box must not act on the new
            // one.
            if (notify && notify->childId == UI_OPTIONS_CHILD_QUIT &&
                notify->frameId == FrameGetChild(hdr->frameId, UI_OPTIONS_CHILD_QUIT))
                OnQuitChoice(hdr->frameId, notify->notifyId);
            break;
        }
        case UI_MSG_OPTIONS_QUIT:
            Quit(hdr->frameId);
            break;
        case UI_MSG_OPTIONS_TOGGLE:
            // The message stands for a press of the toggle key, so it closes an open window, obeys
            // the same state tests and never asks for the Customize tab.
            Toggle(hdr->frameId, UI_OPTIONS_KEY_TOGGLE);
            break;
        case UI_MSG_OPTIONS_CLOSE:
            CloseAll(hdr->frameId);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiOptionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            WindowCreate(hdr->frameId);
            break;
        // The general page's check box 24 edits this same flag, so the Escape registration has to
        // follow it while the window is open.
        case PREF_MSG_FLAG_CHANGED:
            if (param1 == OPTIONS_FLAG_DISABLE_CLOSE)
                OptionsRegisterEscape(hdr->frameId);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            WindowLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
            break;
        // The placement is written when a move or resize ends, not at every step of the drag.
        case FRAME_MSG_MOVE_END:
        case FRAME_MSG_SIZE_END:
            SavePlacement(hdr->frameId);
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (notify && notify->childId == UI_OPTIONS_CHILD_TABS && notify->notifyId == CTL_PAGE_NOTIFY_SELECTED)
                OnTabShown(hdr->frameId, (unsigned)notify->param1);
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the general page ----

namespace {

// The child ids of the check boxes, lists, sliders, labels and heading (29) all belong to one
// frame and must not collide. They identify the sender in OnChildNotify and the frame to place in
// Layout. Position on the page comes from the order of the table, not from the id.
struct CheckEntry {
    unsigned child;
    const wchar_t* name;
    unsigned label;
    unsigned flag;
    // Set where the box says the opposite of the stored flag. For box 7, flag 23 at 0 shows a
    // checked box, and unchecking it stores 1. The same comparison, value != inverted, converts in
    // both directions.
    bool inverted;
};

// In layout order; the Korean-ratings box (child 9) comes last and only
// for home territory 1.
const CheckEntry s_checks[] = {
    {5, L"CheckCompassLock", 78871, 92, false},
    {7, L"CheckMouseDisableWalk", 1393, 23, true},
    {8, L"CheckMouseInvertVertical", 1394, 22, false},
    {23, L"CheckWalkDoubleTap", 1415, 66, false},
    {6, L"CheckMouseDisableAction", 1392, 21, true},
    {21, L"CheckTargetHighlight", 1405, 59, false},
    {24, L"CheckWindowDisableClose", 55111, 69, false},
    {14, L"CheckSkillHotkeyDisableTip", 55110, 52, false},
    {13, L"CheckSkillEffectDisableTip", 55297, 51, false},
    {25, L"CheckFloaterSkillShowText", 56289, 17, false},
    {19, L"CheckTargetEnableAutoForCombat", 73529, 57, false},
    {20, L"CheckTargetEnableAutoForNonCombat", 73530, 58, false},
    {22, L"CheckTargetTagDistanceFadeEnable", 78225, 60, true},
    {10, L"CheckSkillDescriptionUseConciseText", 76863, 50, false},
    {11, L"CheckIgnoreNonFriendWhispers", 100269, 85, false},
    {12, L"CheckChatTimestamps", 100271, 86, false},
    {15, L"CheckInventoryCollapseBags", 100286, 87, false},
    {16, L"CheckInventoryShowRarity", 100287, 88, false},
    {17, L"CheckNameplatesShowOther", 1476, 89, false},
    {18, L"CheckNameplatesShowTargets", 1478, 90, false},
    {9, L"CheckShowKoreanRatings", 73953, 18, false},
};

// Another row in this table or the slider table is created and counted automatically, but Layout
// has its own lists of child ids and needs the new pair as well.
struct ListEntry {
    unsigned labelChild, listChild;
    const wchar_t* labelName;
    const wchar_t* listName;
    unsigned label;
};

const ListEntry s_lists[] = {
    {0, UI_OPTGEN_CHILD_LANG_LIST, L"LanguagesText", L"LanguagesDropList", 1377},
    {1, UI_OPTGEN_CHILD_AUDIO_LIST, L"LanguagesAudioText", L"LanguagesAudioDropList", 56290},
    {2, UI_OPTGEN_CHILD_FILTER_LIST, L"FilterText", L"FilterDropList", 1378},
    {3, UI_OPTGEN_CHILD_CLOCK_LIST, L"ClockText", L"ClockDropList", 78873},
};

struct SliderEntry {
    unsigned labelChild, sliderChild;
    const wchar_t* labelName;
    const wchar_t* sliderName;
    unsigned label;
    unsigned value;
    // Handed to the slider by address when it is created. The tables are static, so the pointer
    // stays good for as long as the slider exists.
    CtlSliderRange range;
};

const SliderEntry s_sliders[] = {
    {26, UI_OPTGEN_CHILD_FLOATER_SLIDER, L"FloaterScaleLabel", L"FloaterScaleSlider", 31686, PREF_VALUE_FLOATER_SCALE,
     {0, 100}},
    {27, UI_OPTGEN_CHILD_FOV_SLIDER, L"CameraFovLabel", L"CameraFovSlider", 100272, PREF_VALUE_CAMERA_FOV, {50, 100}},
    {28, UI_OPTGEN_CHILD_ROTATE_SLIDER, L"CameraRotateLabel", L"CameraRotateSlider", 100273,
     PREF_VALUE_CAMERA_ROTATION_SPEED, {25, 175}},
};

const unsigned OPTGENERAL_CHILD_HEADER = 29;
const unsigned OPTGENERAL_STR_HEADER = 38702;
const unsigned s_filterItems[] = {1379, 1380, 1381};
const unsigned s_clockItems[] = {78874, 78875, 78876};
const unsigned FLAG_AUDIO_FOLLOWS = PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT;
// FillLanguages leaves this language number out of both language lists, whether or not it is
// available.
const unsigned LANG_EXCLUDED = 7;
const float OPTGENERAL_ROW = 24, OPTGENERAL_SPACING = 3, OPTGENERAL_LABEL_GAP = 10, OPTGENERAL_MIN_LABEL = 120;

// OnCreate builds the controls from the three tables and asks for the name of each language in its
// own tongue. The two language lists stay disabled until the last name has arrived through
// OnTextDecoded. From then on every change passes through OnChildNotify, which stores it at once,
// so the page has no apply step.
class COptGeneral : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnTextDecoded(uintptr_t param) override;
    void OnLanguageChanged(uintptr_t) override;
    void OnResized(uintptr_t) override { Layout(); }
    void OnSizeQuery(uintptr_t param) override;
    void OnTimer(uintptr_t) override { Layout(); }

private:
    unsigned Child(unsigned id) const { return FrameGetChild(m_frameId, id); }
    void FillLanguages();
    void AddLanguageItem(unsigned list, unsigned language);
    void OnTextLanguage(unsigned list, unsigned index);
    void OnAudioLanguage(unsigned list, unsigned index);
    void ShowRefusal(unsigned language, unsigned reason);
    unsigned FindItem(unsigned list, uint32_t data) const;
    bool NamesReady() const;
    void Layout();

    // Indexed by language number, the same number that is used as the slot of the decode request.
    // An entry is empty until its text arrives.
    std::wstring m_native[UI_OPTGEN_LANGUAGES];
    unsigned m_decoded = 0;
};

void SetLabel(unsigned frameId, unsigned child, const wchar_t* name, unsigned label) {
    if (unsigned text = FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, child, CtlTextProc, nullptr, name))
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(label), 0);
}

// Items are added in the order of their values, so index and stored value are the same number.
// OnChildNotify relies on this and stores the selected index directly, so reordering the items
// would change the meaning of saved settings. A stored value above 2 selects the last item: 5
// becomes 2.
void FillFixedList(unsigned list, const unsigned (&items)[3], unsigned selected) {
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    for (unsigned k = 0; k < 3; ++k)
        CtlDropListAddItem(list, TextEncodeId(items[k]), k);
    CtlDropListSetSelection(list, selected > 2 ? 2 : selected);
}

void COptGeneral::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    if (unsigned header = FrameCreate(id, 0, OPTGENERAL_CHILD_HEADER, CtlTextProc, nullptr, L"HeaderText")) {
        FrameSendMessage(header, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(OPTGENERAL_STR_HEADER), 0);
        FrameSetTextStyle(header, 8);
    }
    const bool korean = GcGetHomeTerritory() == 1;
    for (const ListEntry& l : s_lists) {
        SetLabel(id, l.labelChild, l.labelName, l.label);
        FrameCreate(id, CTL_STYLE_TABSTOP, l.listChild, UiCtlDropListProc, nullptr, l.listName);
    }
    // These are enabled again by OnTextDecoded once all names are known.
    FrameEnable(Child(UI_OPTGEN_CHILD_LANG_LIST), 0);
    FrameEnable(Child(UI_OPTGEN_CHILD_AUDIO_LIST), 0);
    for (const CheckEntry& c : s_checks) {
        // When this box is not created, Layout and OnSizeQuery find no child 9 and leave no gap
        // for it.
        if (c.child == 9 && !korean)
            continue;
        const unsigned box = FrameCreate(id, CTL_BTN_STYLE_CHECK, c.child, UiCtlBtnProc, nullptr, c.name);
        if (!box)
            continue;
        CtlBtnSetCodedText(box, TextEncodeId(c.label));
        const bool set = PrefGetFlag(c.flag) != 0;
        FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, set != c.inverted ? 1 : 0, 0);
    }
    for (const SliderEntry& s : s_sliders) {
        SetLabel(id, s.labelChild, s.labelName, s.label);
        if (unsigned slider = FrameCreate(id, 0, s.sliderChild, UiCtlSliderProc, (void*)&s.range, s.sliderName))
            FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)PrefGetValue(s.value), 0);
    }
    // The parameter may be null, which disables nothing. The list is filled below even when
    // disabled, so it still shows the level in force.
    const uint32_t* disableFilter = reinterpret_cast<const uint32_t*>(param);
    const unsigned territory = GcGetHomeTerritory();
    if (territory == 5 || territory == 6 || (disableFilter && *disableFilter))
        FrameEnable(Child(UI_OPTGEN_CHILD_FILTER_LIST), 0);

    // Each language's own name, in that language.
    const unsigned current = TextGetLanguage();
    // The text language is shared by the whole program, and each request is made while language k
    // is set. No early return may be added between this loop and the restoring call after it, or
    // the program would stay in another language. The unsigned counter is tested before it is
    // lowered, so the loop runs down to 0 and stops.
    for (unsigned k = UI_OPTGEN_LANGUAGES; k-- > 0;) {
        TextSetLanguage(k);
        FrameDecodeText(id, TextEncodeId(LangGetTextId(k)), k);
    }
    TextSetLanguage(current);

    FillFixedList(Child(UI_OPTGEN_CHILD_CLOCK_LIST), s_clockItems, PrefGetValue(PREF_VALUE_CLOCK_MODE));
    FillFixedList(Child(UI_OPTGEN_CHILD_FILTER_LIST), s_filterItems, PrefGetChatFilterLevel());
    // Native names may not have arrived yet, and AddLanguageItem then uses the plain name alone.
    // OnTextDecoded fills the lists again when the names are complete.
    FillLanguages();
    Layout();
}

// A string of fewer than two characters counts as a name that has not arrived.
bool COptGeneral::NamesReady() const {
    for (const std::wstring& name : m_native)
        if (name.size() < 2)
            return false;
    return true;
}

void COptGeneral::AddLanguageItem(unsigned list, unsigned language) {
    const wchar_t* text = TextEncodeId(LangGetTextId(language));
    // The native name is added only for languages other than the current one, where both names
    // would read the same. The range test stands before the array access because the language
    // number comes from the caller. The number itself is stored as the item's data, since an
    // item's index says nothing about its language.
    if (language != UiGetLanguage(LANGUAGE_USE_TEXT) && language < UI_OPTGEN_LANGUAGES &&
        m_native[language].size() >= 2)
        text = TextEncodeIdArgs(UI_OPTIONS_STR_LANG_NATIVE, TEXT_PARAM_CODED1, text, TEXT_PARAM_STR1 + 1,
                                m_native[language].c_str(), 0);
    CtlDropListAddItem(list, text, language);
}

// Returns the first item whose data matches, or CTL_DROPLIST_INDEX_NULL, which callers must test
// for before selecting.
unsigned COptGeneral::FindItem(unsigned list, uint32_t data) const {
    const unsigned count = CtlDropListGetCount(list);
    for (unsigned k = 0; k < count; ++k)
        if (CtlDropListGetItemData(list, k) == data)
            return k;
    return CTL_DROPLIST_INDEX_NULL;
}

void COptGeneral::FillLanguages() {
    const unsigned text = Child(UI_OPTGEN_CHILD_LANG_LIST), audio = Child(UI_OPTGEN_CHILD_AUDIO_LIST);
    if (!text || !audio)
        return;
    FrameSendMessage(text, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    FrameSendMessage(audio, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    // This item has to stay first. The selection below and the rollback in OnAudioLanguage both
    // address it as index 0.
    CtlDropListAddItem(audio, TextEncodeId(UI_OPTIONS_STR_AUDIO_FOLLOWS), UI_OPTGEN_AUDIO_FOLLOWS);
    const unsigned count = LangGetEnumCount() < LANG_ENUM_COUNT ? LangGetEnumCount() : LANG_ENUM_COUNT;
    for (unsigned k = 0; k < count; ++k) {
        const unsigned language = LangGetEnum(k);
        if (language == LANG_EXCLUDED)
            continue;
        unsigned reason = 0;
        // Only languages that can be used now are offered, so the two lists may differ in length
        // and order. The reason is not needed here; it matters only when a choice is refused
        // later.
        if (UiLanguageIsAvailable(language, LANGUAGE_USE_TEXT, &reason))
            AddLanguageItem(text, language);
        if (LangIsValid(language) && UiLanguageIsAvailable(language, LANGUAGE_USE_AUDIO, &reason))
            AddLanguageItem(audio, language);
    }
    // If the language in use is not among the items, the list is left without a selection being
    // set.
    const unsigned textItem = FindItem(text, UiGetLanguage(LANGUAGE_USE_TEXT));
    if (textItem != CTL_DROPLIST_INDEX_NULL)
        CtlDropListSetSelection(text, textItem);
    const unsigned audioItem = PrefGetFlag(FLAG_AUDIO_FOLLOWS) ? 0 : FindItem(audio, UiGetLanguage(LANGUAGE_USE_AUDIO));
    if (audioItem != CTL_DROPLIST_INDEX_NULL)
        CtlDropListSetSelection(audio, audioItem);
}

// Only two of the reasons have a text; for any other the choice is reverted without a message.
void COptGeneral::ShowRefusal(unsigned language, unsigned reason) {
    unsigned str;
    if (reason == LANGUAGE_REASON_HOME_TERRITORY_ONLY)
        str = UI_OPTIONS_STR_LANG_REFUSED;
    else if (reason == LANGUAGE_REASON_STORE)
        str = UI_OPTIONS_STR_LANG_STORE;
    else
        return;
    // Climbs parent by parent until a frame has none, so the error text hangs on the topmost frame
    // and not inside the scrolling page.
    unsigned root = m_frameId;
    for (unsigned parent; (parent = FrameGetParentId(root)) != 0;)
        root = parent;
    UiErrorCreateTextFrame(root, 0,
                           TextEncodeIdArgs(str, TEXT_PARAM_CODED1, TextEncodeId(LangGetTextId(language)), 0),
                           false, false);
}

void COptGeneral::OnTextLanguage(unsigned list, unsigned index) {
    const unsigned language = CtlDropListGetItemData(list, index);
    // Choosing the current language again does nothing. This also ends the matter if putting a
    // selection back in code raises a notification.
    if (language == UiGetLanguage(LANGUAGE_USE_TEXT))
        return;
    unsigned reason = 0;
    if (UiLanguageTrySet(language, LANGUAGE_USE_TEXT, &reason)) {
        // While the audio follows the text, a successful change is passed on to it. The result is
        // not examined, so a refusal for the audio alone shows no message.
        if (PrefGetFlag(FLAG_AUDIO_FOLLOWS))
            UiLanguageTrySet(language, LANGUAGE_USE_AUDIO, &reason);
        return;
    }
    // The list already shows the refused choice, so it is set back to the language still in use
    // before the message appears.
    const unsigned back = FindItem(list, UiGetLanguage(LANGUAGE_USE_TEXT));
    if (back != CTL_DROPLIST_INDEX_NULL)
        CtlDropListSetSelection(list, back);
    ShowRefusal(language, reason);
}

// The list mixes the "follow the text" item with real languages, so one choice can change the
// flag, the audio language or both. With text 0 and audio 2, choosing "follow" sets the flag and
// asks for language 0; if that is refused, the flag is cleared and the list returns to 2.
void COptGeneral::OnAudioLanguage(unsigned list, unsigned index) {
    const uint32_t data = CtlDropListGetItemData(list, index);
    const bool follow = data == UI_OPTGEN_AUDIO_FOLLOWS;
    const bool wasFollowing = PrefGetFlag(FLAG_AUDIO_FOLLOWS) != 0;
    if (follow == wasFollowing && follow)
        return;
    PrefSetFlag(FLAG_AUDIO_FOLLOWS, follow ? 1 : 0);
    const unsigned wanted = follow ? UiGetLanguage(LANGUAGE_USE_TEXT) : data;
    // The flag alone was the change: the audio language wanted is already in use, so there is
    // nothing to set and nothing that could be refused.
    if (wanted == UiGetLanguage(LANGUAGE_USE_AUDIO))
        return;
    unsigned reason = 0;
    if (UiLanguageTrySet(wanted, LANGUAGE_USE_AUDIO, &reason))
        return;
    // The flag was written before the attempt, so a refusal must restore it along with the
    // selection, from the state noted at the start.
    if (wasFollowing) {
        PrefSetFlag(FLAG_AUDIO_FOLLOWS, 1);
        CtlDropListSetSelection(list, 0);
    } else {
        PrefSetFlag(FLAG_AUDIO_FOLLOWS, 0);
        const unsigned back = FindItem(list, UiGetLanguage(LANGUAGE_USE_AUDIO));
        if (back != CTL_DROPLIST_INDEX_NULL)
            CtlDropListSetSelection(list, back);
    }
    ShowRefusal(wanted, reason);
}

// The sender's child id is looked up in the check boxes, then the sliders, then the lists. A check
// box's notification ends here whatever it says, while a slider's counts only on release, so
// dragging does not write the preference at every step.
void COptGeneral::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!notify)
        return;
    if (notify->notifyId == FRAME_NOTIFY_LAYOUT) {
        // Layout measures and moves the children, so it runs from the timer and not from within a
        // child's own notification.
        FrameSetTimer(m_frameId, 0, 0);
        return;
    }
    const unsigned child = notify->childId;
    for (const CheckEntry& c : s_checks) {
        if (c.child != child)
            continue;
        if (notify->notifyId == CTL_BTN_NOTIFY_CHECKED || notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
            const bool checked = notify->notifyId == CTL_BTN_NOTIFY_CHECKED;
            PrefSetFlag(c.flag, checked != c.inverted ? 1 : 0);
        }
        return;
    }
    for (const SliderEntry& s : s_sliders) {
        if (s.sliderChild != child || notify->notifyId != CTL_SLIDER_NOTIFY_RELEASED)
            continue;
        const unsigned value = (unsigned)notify->param1;
        PrefSetValue(s.value, value);
        // The two camera settings are also passed to the running camera, so they take effect at
        // once. The rotation speed is stored in percent and handed on as a factor: the slider's
        // ends, 25 and 175, become 0.25 and 1.75.
        if (s.value == PREF_VALUE_CAMERA_FOV)
            GmCamSetFov((float)value);
        else if (s.value == PREF_VALUE_CAMERA_ROTATION_SPEED)
            GmCamSetRotationSpeed(value / 100.0f);
        return;
    }
    if (notify->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
        return;
    const unsigned index = (unsigned)notify->param1;
    switch (child) {
        case UI_OPTGEN_CHILD_CLOCK_LIST:
            PrefSetValue(PREF_VALUE_CLOCK_MODE, index);
            break;
        case UI_OPTGEN_CHILD_FILTER_LIST:
            PrefSetChatFilterLevel(index);
            FrameBroadcastMessage(UI_MSG_CHAT_FILTER_CHANGED, index, 0);
            break;
        case UI_OPTGEN_CHILD_LANG_LIST:
            OnTextLanguage(notify->frameId, index);
            break;
        case UI_OPTGEN_CHILD_AUDIO_LIST:
            OnAudioLanguage(notify->frameId, index);
            break;
        default:
            break;
    }
}

void COptGeneral::OnTextDecoded(uintptr_t param) {
    const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param);
    // The slot becomes an array index below, so a text decoded for anything else is dropped here.
    if (!decoded || decoded->slot >= UI_OPTGEN_LANGUAGES)
        return;
    // Readiness is compared before and after storing the name, so the lists are enabled and
    // refilled by the name that completes the set, in whatever order the names arrive. Later texts
    // only replace their entry.
    const bool wasReady = NamesReady();
    m_native[decoded->slot] = decoded->text ? decoded->text : L"";
    ++m_decoded;
    if (!wasReady && NamesReady()) {
        FrameEnable(Child(UI_OPTGEN_CHILD_LANG_LIST), 1);
        FrameEnable(Child(UI_OPTGEN_CHILD_AUDIO_LIST), 1);
        FillLanguages();
    }
}

void COptGeneral::OnLanguageChanged(uintptr_t) {
    // The current language carries no native name, so a change of language alters the items
    // themselves, and the labels may need a column of another width.
    FillLanguages();
    Layout();
}

// As wide as offered, as tall as the heading, the rows and the check boxes.
void COptGeneral::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    // Must count the same rows that Layout places: one heading, four lists and three sliders make
    // 8, plus the check boxes that exist. Without box 9 that is 28 rows of 27 units, or 756; with
    // it, 29 rows, or 783.
    unsigned rows = 1 + sizeof(s_lists) / sizeof(s_lists[0]) + sizeof(s_sliders) / sizeof(s_sliders[0]);
    for (const CheckEntry& c : s_checks)
        if (Child(c.child))
            ++rows;
    query->result->w = query->availWidth > 0 ? query->availWidth : OPTGENERAL_MIN_LABEL * 3;
    query->result->h = rows * (OPTGENERAL_ROW + OPTGENERAL_SPACING);
}

// A label column as wide as the widest label, then one row per setting,
// top down, and the check boxes under them.
void COptGeneral::Layout() {
    const unsigned id = m_frameId;
    const FrameSizeF client = ClientSize(id);
    const float width = client.w;
    float column = OPTGENERAL_MIN_LABEL;
    // The column never gets narrower than 120. A label 150 wide makes it 160, the gap included,
    // while one of 100 leaves it at 120.
    for (unsigned label : {0u, 1u, 2u, 3u, 26u, 27u, 28u})
        if (unsigned frame = Child(label)) {
            FrameSizeF limits = {width, OPTGENERAL_ROW};
            const FrameSizeF dims = FrameCalcDims(frame, &limits);
            if (dims.w + OPTGENERAL_LABEL_GAP > column)
                column = dims.w + OPTGENERAL_LABEL_GAP;
        }
    const unsigned rows[][2] = {{0, 30}, {1, 31}, {2, 32}, {3, 4}, {26, 33}, {27, 34}, {28, 35}};
    // y is the top edge of the next row, and coordinates grow upward. The lambda captures it by
    // reference, so each call uses the value after the last subtraction. With a height of 756 the
    // heading sits at 732 and the first list at 705.
    float y = client.h;
    auto place = [&](unsigned child, float x, float w) {
        if (unsigned frame = Child(child)) {
            FramePointF at = {x, y - OPTGENERAL_ROW};
            FrameSizeF size = {w > 0 ? w : 0, OPTGENERAL_ROW};
            FrameSetPlacement(frame, &at, &size);
        }
    };
    place(OPTGENERAL_CHILD_HEADER, 0, width);
    y -= OPTGENERAL_ROW + OPTGENERAL_SPACING;
    for (const auto& row : rows) {
        place(row[0], 0, column);
        place(row[1], column, width - column);
        y -= OPTGENERAL_ROW + OPTGENERAL_SPACING;
    }
    for (const CheckEntry& c : s_checks) {
        // A box that was not created is passed over before y moves, so the boxes after it close
        // up.
        if (!Child(c.child))
            continue;
        place(c.child, 0, width);
        y -= OPTGENERAL_ROW + OPTGENERAL_SPACING;
    }
}

}  // namespace

// The page has to register for the language message itself, and does so before the control object
// handles creation. Without the registration OnLanguageChanged would not hear of a change made
// elsewhere.
int UiOptGeneralProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
    else if (hdr->msgId == FRAME_MSG_DESTROY)
        FrameUnregisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
    return UiCtlInstance<COptGeneral>(hdr, param1, param2);
}
