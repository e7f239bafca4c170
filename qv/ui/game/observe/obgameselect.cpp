// Observer game selection (obgameselect.h): the program-wide game picker,
// the window "ObserveSelect" and its auto-observe control.
//
// Fresh keys are candidates never picked; a pick moves a key from the
// fresh keys (its place taken by the last fresh key) to the end of the
// history.  With no fresh key left the cursor walks the history backwards;
// at its start the history is reshuffled once (only when it holds more
// than one key and the cursor was not already at its end) and the walk
// starts again from the end.
#include "qv/ui/game/observe/obgameselect.h"

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "engine/frame/framecontent.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlplace.h"
#include "qv/ui/game/observe/obgamelist.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uireconnect.h"

namespace {

// Runs the window that lists observable games, its auto-observe countdown, the heads-up element
// with the camera and hide switches, and the picker that chooses the next game. An answered
// request goes from the observe table into the list, and from the list's expanded and collapsed
// categories into the picker's candidates and exclusions. The observe button and an expired
// countdown both end in SelObserve, which sends a key and marks the request pending until the next
// answer. The picker is shared program-wide and outlives the window, so its history carries over
// when the window opens again.
struct ObGamePicker {
    // Candidates not picked so far. A key is either here or in history, not in both.
    std::vector<uint32_t> fresh;
    std::vector<uint32_t> excluded;     // sorted ascending
    // The key handed out last, 0 before the first pick. The history walk skips it, so the same
    // game does not come twice in a row.
    uint32_t current = 0;
    // Keys already handed out, in the order of their picks until a reshuffle.
    std::vector<uint32_t> history;
    // Position of the backward walk in history. It can equal the size after removals, which
    // ObGamePickerNext corrects.
    unsigned cursor = 0;
};

// Built on first use and kept until the program ends; ObGamePickerReset empties it.
ObGamePicker& Picker() {
    static ObGamePicker picker;
    return picker;
}

bool Contains(const uint32_t* keys, unsigned count, uint32_t key) {
    return std::find(keys, keys + count, key) != keys + count;
}

// A binary search, so it relies on the sort in ObGamePickerSetExcluded.
bool Excluded(const ObGamePicker& p, uint32_t key) {
    return std::binary_search(p.excluded.begin(), p.excluded.end(), key);
}

}  // namespace

// Goes down from the last slot and swaps each with one drawn from the whole range: with 3 keys,
// slots 2, 1 and 0 are swapped in turn with a random one of 0 to 2. A count of 0 runs no pass, so
// the modulo does not meet a zero.
void ObGamePickerShuffle(uint32_t* keys, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        std::swap(keys[count - 1 - i], keys[RandUnsigned() % count]);
}

// Reconciles the picker with the given keys instead of starting over: vanished keys leave, picked
// keys stay in the history, and unknown ones become fresh. A key given twice is added once,
// because the search already sees the first. A count of 0 empties both lists.
void ObGamePickerSetCandidates(const uint32_t* keys, unsigned count) {
    ObGamePicker& p = Picker();
    for (size_t i = 0; i < p.fresh.size();) {
        if (!Contains(keys, count, p.fresh[i])) {
            // The last key fills the gap, as order does not matter before the shuffle below. i
            // stays where it is, since the slot now holds a key not yet tested.
            p.fresh[i] = p.fresh.back();
            p.fresh.pop_back();
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < p.history.size();) {
        if (!Contains(keys, count, p.history[i])) {
            // Erased in place to keep the order of the walk. The cursor moves along with its key:
            // in {5, 6, 7} with the cursor at 2, removing 5 leaves {6, 7} and the cursor at 1,
            // still on 7.
            p.history.erase(p.history.begin() + i);
            if (i < p.cursor)
                --p.cursor;
        } else {
            ++i;
        }
    }
    for (unsigned k = 0; k < count; ++k)
        if (std::find(p.fresh.begin(), p.fresh.end(), keys[k]) == p.fresh.end() &&
            std::find(p.history.begin(), p.history.end(), keys[k]) == p.history.end())
            p.fresh.push_back(keys[k]);
    if (!p.fresh.empty())
        ObGamePickerShuffle(p.fresh.data(), (unsigned)p.fresh.size());
}

// Excluded keys are not taken out of fresh or history, merely passed over, so they can be picked
// again once the exclusion is lifted.
void ObGamePickerSetExcluded(const uint32_t* keys, unsigned count) {
    ObGamePicker& p = Picker();
    p.excluded.assign(keys, keys + count);
    std::sort(p.excluded.begin(), p.excluded.end());
}

// Gives 0 when nothing can be picked: there is no history, or its keys are excluded or the current
// one. Otherwise the key returned is also stored as current.
uint32_t ObGamePickerNext() {
    ObGamePicker& p = Picker();
    for (size_t i = 0; i < p.fresh.size(); ++i) {
        const uint32_t key = p.fresh[i];
        if (Excluded(p, key))
            continue;
        // With fresh {4, 9, 6} and 4 excluded, 9 is picked, 6 takes its slot, fresh becomes {4, 6}
        // and the history ends in 9.
        p.fresh[i] = p.fresh.back();
        p.fresh.pop_back();
        p.history.push_back(key);
        p.current = key;
        return key;
    }
    const unsigned n = (unsigned)p.history.size();
    if (n == 0)
        return 0;
    // Removals can leave the cursor one past the last key. The clamp keeps the reads below inside
    // the history.
    if (p.cursor >= n)
        p.cursor = n - 1;
    // Decided once, before the walk. With three keys and the cursor at 0 or 1 a reshuffle is
    // allowed; at 2 the walk is a full one already, and a single key has nothing to shuffle.
    bool reshuffle = n > 1 && p.cursor < n - 1;
    // Ends for certain: a pass either lowers the cursor, uses up the one reshuffle or returns.
    for (;;) {
        uint32_t key;
        if (p.cursor > 0) {
            --p.cursor;
            key = p.history[p.cursor];
        } else if (reshuffle) {
            p.cursor = n - 1;
            ObGamePickerShuffle(p.history.data(), n);
            reshuffle = false;
            // Read without stepping down first, so the last slot takes part in the new round.
            key = p.history[p.cursor];
        } else {
            // The start is reached with no reshuffle left. For a history of one key this is the
            // only test: {5} with 5 as the current key gives 0.
            key = p.history[0];
            if (key != p.current && !Excluded(p, key)) {
                p.current = key;
                return key;
            }
            return 0;
        }
        if (key != p.current && !Excluded(p, key)) {
            p.current = key;
            return key;
        }
    }
}

ObGamePickerState ObGamePickerGetState() {
    const ObGamePicker& p = Picker();
    return ObGamePickerState{p.fresh, p.excluded, p.history, p.current, p.cursor};
}

void ObGamePickerReset() {
    Picker() = ObGamePicker();
}

// ---- the window ----

namespace {

enum : unsigned {
    SEL_TEXT_HEADING = 831,
    SEL_TEXT_EXPLANATION = 832,
    SEL_TEXT_CLOSE = 40,
    SEL_TEXT_OBSERVE = 827,
    SEL_TEXT_STYLES = 0x100,
    SEL_VIEW_STYLES = 0x20000,
    SEL_BUTTON_STYLES = 0x20100,
    AUTO_CHECK_STYLES = 0x8300,
    AUTO_TEXT_STYLES = 0x24300,
    AUTO_TEXT_CHECK = 50512,
    AUTO_TEXT_COUNTDOWN = 50511,
    AUTO_TEXT_STYLE = 7,
};
const float SEL_BUTTON_WIDTH = 120.0f;

// Allocated in SelCreate, kept in the frame's param slot and deleted in FRAME_MSG_DESTROY.
struct SelectWindow {
    unsigned frameId;
    uint32_t flags;         // bit 0: an observe request is pending
    // Game key, 0 for none. It follows the list's notifications, and SelAutoExpired sets it to the
    // picked key.
    uint32_t selected;
};

struct AutoObserve {
    unsigned frameId;
    // Set to a negative number of seconds and advanced towards 0.
    UiTimer countdown;
    // True exactly while the frame is registered for FRAME_MSG_TICK by AutoStart.
    bool running;
};

unsigned SelList(unsigned id) {
    return FrameGetChild(id, OB_SELECT_CHILD_LIST);
}

// Sorted because SelRefresh searches the result by halves and spots duplicates as neighbours; the
// list itself answers in display order.
std::vector<uint32_t> ListKeys(unsigned id, unsigned mode) {
    std::vector<uint32_t> keys;
    FrameSendMessage(SelList(id), OB_LIST_MSG_KEYS, mode, (uintptr_t)&keys);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The button needs both a selected game and no pending request.
void SelUpdateObserve(SelectWindow* w) {
    FrameEnable(FrameGetChild(w->frameId, OB_SELECT_CHILD_OBSERVE), !(w->flags & 1) && w->selected != 0);
}

// Keys in collapsed categories are excluded, those in expanded ones are the candidates. Without
// candidates only the exclusions change, which is enough to pass over a category just closed; one
// just opened adds its new games at the next table answer.
void SelRefreshPicker(SelectWindow* w, bool withCandidates) {
    const std::vector<uint32_t> excluded = ListKeys(w->frameId, OB_KEYS_COLLAPSED);
    ObGamePickerSetExcluded(excluded.data(), (unsigned)excluded.size());
    if (withCandidates) {
        const std::vector<uint32_t> candidates = ListKeys(w->frameId, OB_KEYS_EXPANDED);
        ObGamePickerSetCandidates(candidates.data(), (unsigned)candidates.size());
    }
}

// Brings the list in line with the observe table by difference. With {3, 7} listed and {7, 9} in
// the table, 3 is removed, 9 is added and 7 is left alone, so its entry keeps its state.
void SelRefresh(SelectWindow* w) {
    const unsigned id = w->frameId;
    // The table was answered: a request the server ignored is not pending
    // any more.
    w->flags &= ~1u;
    const std::vector<uint32_t> listed = ListKeys(id, 0);
    std::vector<const MsnObservedGame*> games;
    for (unsigned i = 0, n = MissionCliGetObserveCount(); i < n; ++i)
        if (const MsnObservedGame* g = MissionCliGetObserveEntry(i))
            games.push_back(g);
    // Sorted by key so that tableKeys comes out ascending, as the binary search below needs.
    std::sort(games.begin(), games.end(),
              [](const MsnObservedGame* a, const MsnObservedGame* b) { return a->gameKey < b->gameKey; });
    std::vector<uint32_t> tableKeys;
    for (const MsnObservedGame* g : games)
        tableKeys.push_back(g->gameKey);
    uint32_t last = 0;
    for (uint32_t key : listed) {
        // Equal keys are neighbours after the sort, so a repeated one is handled once. As last
        // starts at 0, a key of 0 is skipped too.
        if (key == last)
            continue;
        last = key;
        const bool present = std::binary_search(tableKeys.begin(), tableKeys.end(), key);
        if (!present) {
            // Cleared before the removal is sent; the list may answer with a selection change of
            // its own.
            if (key == w->selected)
                w->selected = 0;
            FrameSendMessage(SelList(id), OB_LIST_MSG_REMOVE, key, 0);
        }
    }
    for (const MsnObservedGame* g : games)
        if (!std::binary_search(listed.begin(), listed.end(), g->gameKey))
            FrameSendMessage(SelList(id), OB_LIST_MSG_ADD, (uintptr_t)g, 0);
    // The picker is fed from the list's categories, so this waits until the removals and additions
    // are done.
    SelRefreshPicker(w, true);
    // A selection that is still valid is kept; otherwise the first game of the first category
    // takes its place, or 0 if the list is empty.
    if (!w->selected) {
        uint32_t key = 0;
        FrameSendMessage(SelList(id), OB_LIST_MSG_SELECT_FIRST, 0, (uintptr_t)&key);
        w->selected = key;
    }
    SelUpdateObserve(w);
    // List and explanation share one area in SelLayout, so just one of them is shown, depending on
    // whether there are games.
    FrameShow(SelList(id), !games.empty());
    FrameShow(FrameGetChild(id, OB_SELECT_CHILD_EXPLANATION), games.empty());
    FrameRelayout(id);
}

// Key 0 is ignored. The pending bit is set before the request goes out, and SelRefresh clears it
// with the next table answer.
void SelObserve(SelectWindow* w, uint32_t key) {
    if (!key)
        return;
    w->flags |= 1;
    FrameEnable(FrameGetChild(w->frameId, OB_SELECT_CHILD_OBSERVE), 0);
    MissionCliSendObserve(key);
}

// The picker can hold a key from an earlier answer, so the game is looked up before it is
// observed. When there is none, the countdown starts over and the picker is asked again after it.
void SelAutoExpired(SelectWindow* w) {
    const uint32_t key = ObGamePickerNext();
    if (key && MissionCliFindObservedGame(key)) {
        w->selected = key;
        SelObserve(w, key);
        return;
    }
    FrameSendMessage(FrameGetChild(w->frameId, OB_SELECT_CHILD_AUTO), OB_AUTO_MSG_RESTART, 0, 0);
}

// At least the height of the frame's font, so a text that is still empty keeps a line of its own.
// A missing frame takes no space.
float LineHeight(unsigned frame, float width) {
    if (!frame)
        return 0.0f;
    const FrameSizeF limits = {width, 0};
    return std::max(FrameCalcDims(frame, &limits).h, FrameGetFontHeight(frame));
}

// Negative sizes, as a window smaller than its rows would give, become 0.
void Place(unsigned child, float x, float y, float w, float h) {
    if (!child)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {std::max(0.0f, w), std::max(0.0f, h)};
    FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Stacks heading and auto-observe row down from the top and the buttons along the bottom; the list
// gets the rest. For 400 by 300 with rows of 20 and 30 and buttons of 24, the rows start at y 280
// and 250, the buttons at x 160 and 280, and the list at y 24 with a height of 226.
void SelLayout(unsigned id, float w, float h) {
    float top = h;
    for (unsigned child : {(unsigned)OB_SELECT_CHILD_HEADING, (unsigned)OB_SELECT_CHILD_AUTO}) {
        const unsigned f = FrameGetChild(id, child);
        const float lh = LineHeight(f, w);
        Place(f, 0, top - lh, w, lh);
        top -= lh;
    }
    const unsigned close = FrameGetChild(id, OB_SELECT_CHILD_CLOSE);
    const unsigned observe = FrameGetChild(id, OB_SELECT_CHILD_OBSERVE);
    // Both buttons get the height of the taller one so that they line up.
    const float bh = std::max(LineHeight(close, SEL_BUTTON_WIDTH), LineHeight(observe, SEL_BUTTON_WIDTH));
    Place(observe, w - SEL_BUTTON_WIDTH, 0, SEL_BUTTON_WIDTH, bh);
    Place(close, w - 2 * SEL_BUTTON_WIDTH, 0, SEL_BUTTON_WIDTH, bh);
    Place(SelList(id), 0, bh, w, top - bh);
    Place(FrameGetChild(id, OB_SELECT_CHILD_EXPLANATION), 0, bh, w, top - bh);
}

void SelCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    // Stored in the param slot before any child is created, so a notification raised during
    // creation finds the state in place.
    SelectWindow* w = new SelectWindow{id, 0, 0};
    *hdr->param = w;
    FrameCreate(id, SEL_TEXT_STYLES, OB_SELECT_CHILD_HEADING, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(SEL_TEXT_HEADING)), L"TxtHeading");
    CtlViewCreate content = {0, CtlTextProc, const_cast<wchar_t*>(TextEncodeId(SEL_TEXT_EXPLANATION))};
    FrameCreate(id, SEL_VIEW_STYLES, OB_SELECT_CHILD_EXPLANATION, UiCtlViewProc, &content, L"Explanation");
    FrameCreate(id, SEL_TEXT_STYLES, OB_SELECT_CHILD_AUTO, ObAutoObserveProc, nullptr, L"AutoObserve");
    if (const unsigned list = FrameCreate(id, 0, OB_SELECT_CHILD_LIST, ObGameListProc, nullptr, L"Games"))
        FrameShow(list, 0);
    for (unsigned child : {(unsigned)OB_SELECT_CHILD_CLOSE, (unsigned)OB_SELECT_CHILD_OBSERVE})
        if (const unsigned b = FrameCreate(id, SEL_BUTTON_STYLES, child, UiCtlBtnProc, nullptr,
                                           child == OB_SELECT_CHILD_CLOSE ? L"BtnClose" : L"BtnObserve"))
            CtlBtnSetCodedText(b, TextEncodeId(child == OB_SELECT_CHILD_CLOSE ? SEL_TEXT_CLOSE : SEL_TEXT_OBSERVE));
    FrameEnable(FrameGetChild(id, OB_SELECT_CHILD_OBSERVE), 0);
    // Registered before the request below, so that its answer cannot be missed.
    FrameRegisterMessage(id, MSN_OBSERVE_UI_LIST);
    FrameSetTimer(id, 0, (float)OB_SELECT_REFRESH_SECONDS);
    MissionCliRequestObserveList();
}

// ---- the auto-observe control ----

void AutoStart(AutoObserve* a) {
    // Runs from the negative length up to 0, which is why AutoTick tests for 0 or more. On a
    // running countdown this starts it over.
    UiTimerSet(&a->countdown, -(int)OB_AUTO_COUNTDOWN);
    // A restart while running must not register a second time, since AutoStop and AutoTick
    // unregister once.
    if (!a->running)
        FrameRegisterMessage(a->frameId, FRAME_MSG_TICK);
    a->running = true;
    unsigned text = FrameGetChild(a->frameId, OB_AUTO_CHILD_COUNTDOWN);
    // Created on the first start and reused by later ones; AutoStop destroys it.
    if (!text)
        text = FrameCreate(a->frameId, AUTO_TEXT_STYLES, OB_AUTO_CHILD_COUNTDOWN, CtlTextProc, nullptr, L"TxtCountdown");
    if (text) {
        FrameSetTextStyle(text, AUTO_TEXT_STYLE);
        const std::wstring time = UiTimerFormat(&a->countdown);
        CtlTextSetCodedText(text, TextEncodeIdArgs(AUTO_TEXT_COUNTDOWN, (unsigned)TEXT_PARAM_STR1, L" ",
                                                   (unsigned)TEXT_PARAM_CODED1, time.c_str(), 0u));
    }
    // Remembered so that the next window opens with the countdown already running.
    PrefSetFlag(OB_PREF_FLAG_AUTO_OBSERVE, 1);
}

// After an expiry the countdown is no longer registered, so the unregistering depends on running,
// while the text and the preference are reset in either case.
void AutoStop(AutoObserve* a) {
    if (const unsigned text = FrameGetChild(a->frameId, OB_AUTO_CHILD_COUNTDOWN))
        FrameDestroy(text);
    if (a->running)
        FrameUnregisterMessage(a->frameId, FRAME_MSG_TICK);
    a->running = false;
    PrefSetFlag(OB_PREF_FLAG_AUTO_OBSERVE, 0);
}

void AutoTick(AutoObserve* a, float step) {
    if (!a->running)
        return;
    bool changed = false;
    UiTimerAdvance(&a->countdown, step, &changed);
    // The text is rebuilt only when the timer reports a change, not on each tick.
    if (changed)
        if (const unsigned text = FrameGetChild(a->frameId, OB_AUTO_CHILD_COUNTDOWN)) {
            const std::wstring time = UiTimerFormat(&a->countdown);
            CtlTextSetCodedText(text, TextEncodeIdArgs(AUTO_TEXT_COUNTDOWN, (unsigned)TEXT_PARAM_STR1, L" ",
                                                       (unsigned)TEXT_PARAM_CODED1, time.c_str(), 0u));
        }
    // The countdown is stopped before the owner is notified. SelAutoExpired may answer with
    // OB_AUTO_MSG_RESTART, and AutoStart registers for ticks only when running is false; the other
    // way round, these lines would undo the restart.
    if (UiTimerGetSeconds(&a->countdown) >= 0) {
        FrameUnregisterMessage(a->frameId, FRAME_MSG_TICK);
        a->running = false;
        FrameNotify(a->frameId, OB_AUTO_NOTIFY_EXPIRED, 0, 0);
    }
}

}  // namespace

int GmObserveSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    SelectWindow* w = static_cast<SelectWindow*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (w) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        SelCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        // The timer goes first, before the state it belongs to is deleted.
        FrameKillTimer(id, 0);
        delete w;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_TIMER:
        MissionCliRequestObserveList();
        // Set again after each firing, so the table is requested at a steady interval while the
        // window is open.
        FrameSetTimer(id, 0, (float)OB_SELECT_REFRESH_SECONDS);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                SelLayout(id, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !w)
            break;
        if (n->childId == OB_SELECT_CHILD_OBSERVE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // A click that arrives while a request is pending sends nothing.
            if (!(w->flags & 1))
                SelObserve(w, w->selected);
        } else if (n->childId == OB_SELECT_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameClose(id);
        } else if (n->childId == OB_SELECT_CHILD_LIST) {
            if (n->notifyId == OB_LIST_NOTIFY_EXPANDED) {
                // Opening or closing a category changes what may be picked, not which games exist,
                // so the candidates are left alone.
                SelRefreshPicker(w, false);
            } else if (n->notifyId == OB_LIST_NOTIFY_DOUBLE) {
                // Handled as a click on the observe button, so a double click passes the same
                // pending test and observes the selected game.
                FrameSendMessage(FrameGetChild(id, OB_SELECT_CHILD_OBSERVE), CTL_BTN_MSG_CLICK, 0, 0);
            } else if (n->notifyId == OB_LIST_NOTIFY_SELECTED) {
                w->selected = (uint32_t)n->param1;
                SelUpdateObserve(w);
            }
        } else if (n->childId == OB_SELECT_CHILD_AUTO && n->notifyId == OB_AUTO_NOTIFY_EXPIRED) {
            SelAutoExpired(w);
        }
        break;
    }
    case MSN_OBSERVE_UI_LIST:
        if (w)
            SelRefresh(w);
        return 0;
    case OB_SELECT_MSG_STATE:
        // Without window state the caller's record is left as it was.
        if (ObSelectState* s = reinterpret_cast<ObSelectState*>(param2))
            if (w)
                *s = ObSelectState{(w->flags & 1) != 0, w->selected};
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ObAutoObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    AutoObserve* a = static_cast<AutoObserve*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (a) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        a = new AutoObserve{id, {0}, false};
        *hdr->param = a;
        // The stored preference sets the check mark and, when on, starts the countdown at once.
        const bool on = PrefGetFlag(OB_PREF_FLAG_AUTO_OBSERVE) != 0;
        if (const unsigned check = FrameCreate(id, AUTO_CHECK_STYLES, OB_AUTO_CHILD_CHECK, UiCtlBtnProc, nullptr,
                                               L"CheckAutoObserve")) {
            CtlBtnSetCodedText(check, TextEncodeId(AUTO_TEXT_CHECK));
            FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, on ? 1 : 0, 0);
        }
        if (on)
            AutoStart(a);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete a;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_TICK:
        if (const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1))
            if (a)
                AutoTick(a, step->step);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && a && n->childId == OB_AUTO_CHILD_CHECK) {
            // The check mark drives the countdown: checking starts it from its full length,
            // unchecking removes it with its text.
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
                AutoStart(a);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                AutoStop(a);
        }
        break;
    }
    case OB_AUTO_MSG_RESTART:
        if (a)
            AutoStart(a);
        return 0;
    case OB_AUTO_MSG_SECONDS:
        // Negative while counting down, so 12 seconds to go reads as -12; 0 without a control
        // state.
        if (int* out = reinterpret_cast<int*>(param2))
            *out = a ? UiTimerGetSeconds(&a->countdown) : 0;
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0) {
                const unsigned check = FrameGetChild(id, OB_AUTO_CHILD_CHECK);
                const unsigned text = FrameGetChild(id, OB_AUTO_CHILD_COUNTDOWN);
                // The countdown takes the right half once its text exists. At a width of 200 the
                // check box gets 100, or the full 200 while there is no text.
                const float tw = text ? r->clientWidth / 2 : 0.0f;
                Place(check, 0, 0, r->clientWidth - tw, r->clientHeight);
                Place(text, r->clientWidth - tw, 0, tw, r->clientHeight);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The height comes from the check box alone, so the row does not jump when the countdown
        // text appears or goes.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, LineHeight(FrameGetChild(id, OB_AUTO_CHILD_CHECK), q->availWidth)};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the heads-up element "ObserveAuto" ----

namespace {

enum : unsigned {
    HUD_CHECK_STYLES = 0x8300,
    HUD_HIDE_STYLES = 0x300,
    HUD_TEXT_CAMERA = 828,
    HUD_PANEL_PARAM = 4,
    HUD_WIDTH = 130,
};

// Sends the switch as a command, sets the camera mode and stores the preference together, so that
// the three agree. on is 0 or 1.
void HudSetCamera(unsigned on) {
    CharCliSendSimpleCommand(on);
    GmCamSetMode(OB_HUD_CAMERA_MODE, on);
    PrefSetFlag(OB_PREF_FLAG_AUTO_CAMERA, on);
}

}  // namespace

// Keeps no state of its own: the switches are read from the camera mode and the preferences at
// creation and written back on a toggle.
int GmObserveAutoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The panel background, then the fading panel's class: 70 %
        // opacity, full while the mouse is over the element.
        FramePushClass(id, UiCtlPanelProc, HUD_PANEL_PARAM);
        FramePushClass(id, UiCtlFadePanelProc, 0);
        if (const unsigned check =
                FrameCreate(id, HUD_CHECK_STYLES, OB_HUD_CHILD_CAMERA, UiCtlBtnProc, nullptr, L"CheckCamera")) {
            CtlBtnSetCodedText(check, TextEncodeId(HUD_TEXT_CAMERA));
            // Shown as checked only when the camera mode is active and the preference is set; a
            // leftover preference alone is not enough.
            const bool on = GmCamGetModeValue(OB_HUD_CAMERA_MODE) != 0 && PrefGetFlag(OB_PREF_FLAG_AUTO_CAMERA);
            FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, on ? 1 : 0, 0);
        }
        if (const unsigned hide =
                FrameCreate(id, HUD_HIDE_STYLES, OB_HUD_CHILD_HIDE_UI, UiCtlHideUiProc, nullptr, L"HideUi"))
            FrameSendMessage(hide, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(OB_PREF_FLAG_HIDE_UI) ? 1 : 0, 0);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Lets only the two toggle notifications through, so the line below can treat anything but
        // checked as off.
        if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
            break;
        const unsigned on = n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0;
        if (n->childId == OB_HUD_CHILD_CAMERA)
            HudSetCamera(on);
        else if (n->childId == OB_HUD_CHILD_HIDE_UI)
            PrefSetFlag(OB_PREF_FLAG_HIDE_UI, on);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0) {
                // The rows are stacked from the top edge down, each as high as it needs at the
                // client width.
                float top = r->clientHeight;
                for (unsigned child : {(unsigned)OB_HUD_CHILD_CAMERA, (unsigned)OB_HUD_CHILD_HIDE_UI}) {
                    const unsigned f = FrameGetChild(id, child);
                    const float lh = LineHeight(f, r->clientWidth);
                    Place(f, 0, top - lh, r->clientWidth, lh);
                    top -= lh;
                }
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // The width is fixed at 130 whatever is offered, and both rows are measured at it:
                // rows of 20 and 24 ask for 130 by 44.
                float h = 0;
                for (unsigned child : {(unsigned)OB_HUD_CHILD_CAMERA, (unsigned)OB_HUD_CHILD_HIDE_UI})
                    h += LineHeight(FrameGetChild(id, child), (float)HUD_WIDTH);
                *q->result = FrameSizeF{(float)HUD_WIDTH, h};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
