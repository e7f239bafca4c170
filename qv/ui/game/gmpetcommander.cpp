// Pet commander window (gmpetcommander.h).
//
// The window keeps the pet's agent, the AI mode the server last reported
// and the target the pet is locked onto (0 none).  While a target is
// locked, mode reports are not taken over and the attack button (mode 0)
// shows selected; a second click on it with the same target releases the
// lock and sends the last reported mode again.  The buttons ask the window
// through notifications 6-9.
//
// 0x100001AB (window closed) goes out on every destruction of the window,
// also when the pet left (0x1000004A): the party window's minion row would
// otherwise keep its toggle on for a window that is gone.
#include "qv/ui/game/gmpetcommander.h"

#include <math.h>
#include <string.h>
#include <wchar.h>

#include <new>
#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/gmagentcommander.h"
#include "qv/ui/game/gmeffect.h"
#include "qv/ui/uitip.h"

namespace {

// PET_PIXELS_WIDTH and PET_PIXELS_HEIGHT are the size the window reports for FRAME_MSG_SIZE_QUERY.
// PetWindowLayout turns that height of 56 into buttons of exactly PET_IMAGE_SIDE, so the three
// values belong together.
enum : unsigned {
    PET_BUTTONS = 3,
    PET_IMAGE_SIDE = 32,
    PET_BUTTON_STYLE = 0x100,
    PET_DOLL_STYLE = 0x2000,
    PET_EFFECTS_STYLE = 0x4100,
    PET_HEALTH_STYLE = 0xA0100,
    PET_UPKEEP_STYLE = 0x6100,
    PET_TEXT_NO_NAME = 704,
    PET_TIP_LOCKED = 56286,
    PET_TIP_TARGET = 56285,
    PET_TIP_NO_TARGET = 56287,
    PET_PIXELS_WIDTH = 220,
    PET_PIXELS_HEIGHT = 56,
};

// Fixed tips by mode (mode 0 shows its changing tip, this one only when
// that yields nothing) and the icon pair of each mode.
const unsigned PET_MODE_TIPS[PET_BUTTONS] = {58774, 58775, 58776};
// Icon number of each mode. ButtonDraw doubles it and adds 1 for the selected look, so mode 2 uses
// image 4 plain and image 5 selected.
const unsigned AI_MODE_ICONS[PET_BUTTONS] = {0, 1, 2};

// Shared by the buttons of every open pet window: opened when the button class is registered and
// closed when it is released, not per button.
GmAgentCommanderAiArt s_buttonArt;

// Allocated in WindowCreate, held in the frame's param slot and deleted on FRAME_MSG_DESTROY.
struct PetWindow {
    unsigned frameId;
    uint32_t pet;
    // Kept below CHAR_AI_MODES by both places that store a report. While a target is locked it
    // keeps the mode from before the lock, which is what releasing the lock goes back to.
    uint32_t aiMode;        // as last reported
    // Written from two sides: at once by a button click (NOTIFY_SET_TARGET), and by the
    // CHAR_UI_PET_PAIR report.
    uint32_t lockedTarget;  // 0 none
};

// A button holds no copy of the pet, the lock or the current mode; it asks the window each time.
// The three tip fields remember what the present tip was built from, so that ButtonSetTip can skip
// equal requests.
struct PetButton {
    unsigned frameId;
    uint32_t aiMode;
    uint32_t tipText;       // id of the tip shown, 0 none
    uint32_t tipFirst, tipSecond;
};

// Yields null when the frame has no param slot, and also when the slot is still empty or its
// allocation failed, so handlers test the result before using it.
template <class T>
T* StateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// ---- the window ----

void WindowSend(unsigned id, unsigned child, unsigned msg, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    // The child is looked up by its code on each send; if it does not exist the message is dropped
    // silently.
    if (unsigned frame = FrameGetChild(id, child))
        FrameSendMessage(frame, msg, p1, p2);
}

// A repaint is enough to bring a button up to date: ButtonDraw asks the window for the mode to
// show and then refreshes the tip as well.
void WindowInvalidateButtons(unsigned id) {
    for (unsigned b = 0; b < PET_BUTTONS; ++b)
        if (unsigned button = FrameGetChild(id, GM_PET_COMMANDER_CHILD_BUTTON0 + b))
            FrameInvalidate(button);
}

// Builds the title from the commander number and the pet's name. The number comes from whoever
// answers the broadcast by writing through the pointer, and stays 0 if nobody does. A missing
// record, a null name and an empty name all lead to text 704.
void WindowTitle(const PetWindow* w) {
    uint32_t number = 0;
    FrameBroadcastMessage(GM_PET_COMMANDER_UI_NUMBER, w->pet, (uintptr_t)&number);
    CharPetInfo record = {};
    const bool known = CharCliLookupAgentRecord(w->pet, &record) != 0 && record.name && record.name[0];
    std::wstring name = known ? record.name : TextEncodeId(PET_TEXT_NO_NAME);
    FrameSetTitle(w->frameId, TextEncodeIdArgs(GM_PET_COMMANDER_TEXT_TITLE, (unsigned)TEXT_PARAM_NUM1, number,
                                               (unsigned)TEXT_PARAM_CODED1, name.c_str(), 0u));
    FrameInvalidate(w->frameId);
}

// The state goes into the param slot before any child is created, because the buttons ask this
// window for the pet while handling FRAME_MSG_CREATED. If the allocation fails the children still
// exist, but they are given no agent and the window registers for no messages.
void WindowCreate(const FrameMsgHdr* hdr, const CharPetInfo* create) {
    const unsigned id = hdr->frameId;
    PetWindow* w = new (std::nothrow) PetWindow{id, create ? create->agent : 0, 0, 0};
    *hdr->param = w;
    // The mode itself travels as the pointer value of the create parameter; nothing is pointed to.
    // The button reads it back from the address in its param1.
    for (uintptr_t mode = 0; mode < PET_BUTTONS; ++mode)
        FrameCreate(id, PET_BUTTON_STYLE, GM_PET_COMMANDER_CHILD_BUTTON0 + (unsigned)mode, GmPetCommanderButtonProc,
                    (void*)mode, L"AiMode");
    GmAgentCommanderCreateDoll(id, GM_PET_COMMANDER_CHILD_DOLL, PET_DOLL_STYLE);
    FrameCreate(id, PET_EFFECTS_STYLE, GM_PET_COMMANDER_CHILD_EFFECTS, GmEffectMonitorProc, nullptr, L"Effects");
    GmAgentCommanderCreateStatusBar(id, GM_PET_COMMANDER_CHILD_HEALTH, PET_HEALTH_STYLE);
    FrameCreate(id, PET_UPKEEP_STYLE, GM_PET_COMMANDER_CHILD_UPKEEP, GmEffectMonitorProc, nullptr, L"Upkeep");
    if (!w)
        return;
    if (!w->pet)
        LogMsg(LOG_SEVERITY_WARNING, "GmPetCommander: opened without a pet");
    for (unsigned child : {(unsigned)GM_PET_COMMANDER_CHILD_EFFECTS, (unsigned)GM_PET_COMMANDER_CHILD_HEALTH,
                           (unsigned)GM_PET_COMMANDER_CHILD_UPKEEP})
        WindowSend(id, child, GM_EFFECT_MSG_SET_AGENT, w->pet);
    GmAgentCommanderDollShow(id, GM_PET_COMMANDER_CHILD_DOLL, w->pet);
    WindowTitle(w);
    CharPetInfo record = {};
    // A mode outside the range is stored as 0, since ButtonDraw asserts on a mode of CHAR_AI_MODES
    // or more.
    if (CharCliLookupAgentRecord(w->pet, &record))
        w->aiMode = record.aiMode < CHAR_AI_MODES ? record.aiMode : 0;
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmPetCommander: pet %u has no record", w->pet);
    for (unsigned msg : {(unsigned)CHAR_UI_PET_RENAME, (unsigned)CHAR_UI_PET_REMOVE, (unsigned)CHAR_UI_PET_AI_MODE,
                         (unsigned)CHAR_UI_PET_PAIR, (unsigned)GM_PET_COMMANDER_UI_IS_OPEN})
        FrameRegisterMessage(id, msg);
    // Sent last, when the title and mode are filled in and the window already answers IS_OPEN, so
    // a listener that queries back gets a complete window.
    FrameBroadcastMessage(GM_PET_COMMANDER_UI_OPENED, w->pet, 0);
}

// Coordinates grow upwards: top is the larger y, and children are placed by their lower left
// corner. For 220 x 56 the doll takes 56 x 56 at x 3, the buttons are 32 wide at x 59, 91 and 123
// with y 22, and the health bar fills 161 x 18 at (59, 2).
void PetWindowLayout(unsigned id, float width, float height) {
    // Written as a negated comparison so that a NaN size is turned away together with zero and
    // negative ones.
    if (!(width > 0) || !(height > 0))
        return;
    float left = 3, bottom = 0, top = height;
    // The doll: a square of the full height in the top left corner.
    const float doll = top - bottom;
    GmAgentCommanderPlace(id, GM_PET_COMMANDER_CHILD_DOLL, left, top - doll, doll, doll);
    left += doll;
    const float besideDoll = left;
    bottom += 2;
    top -= 2;
    // 20 units stay free below the buttons for the gap of 2 and the health bar. With a client
    // height under 24 the difference would be negative, so the side is held at 0.
    const float side = fmaxf(0, top - bottom - 20);
    for (unsigned b = 0; b < PET_BUTTONS; ++b)
        GmAgentCommanderPlace(id, GM_PET_COMMANDER_CHILD_BUTTON0 + b, left + b * side, top - side, side, side);
    top -= side + 2;
    GmAgentCommanderPlace(id, GM_PET_COMMANDER_CHILD_HEALTH, besideDoll, bottom, width - besideDoll, top - bottom);
    GmAgentCommanderPlaceEffects(id, GM_PET_COMMANDER_CHILD_UPKEEP, 26, GM_PET_COMMANDER_CHILD_EFFECTS, 26);
}

// Answers the three buttons, whose child codes are 0 to 2; notifications from other children get
// 0. An answer of 0 also means "not handled": the window procedure then passes the message on to
// FrameDefProc.
int WindowNotify(PetWindow* w, const FrameNotifyRecord* n) {
    if (n->childId >= PET_BUTTONS)
        return 0;
    switch (n->notifyId) {
    case GM_PET_COMMANDER_NOTIFY_PET: return (int)w->pet;
    // Two questions in one. With param1 set (drawing) a lock counts as mode 0, so the attack
    // button shows selected; with param1 zero (releasing) the reported mode comes back. With mode
    // 2 reported and a target locked, the answers are 0 and 2.
    case GM_PET_COMMANDER_NOTIFY_MODE: return (int)(w->lockedTarget && n->param1 ? 0 : w->aiMode);
    case GM_PET_COMMANDER_NOTIFY_TARGET: return (int)w->lockedTarget;
    case GM_PET_COMMANDER_NOTIFY_SET_TARGET:
        w->lockedTarget = (uint32_t)n->param1;
        WindowInvalidateButtons(w->frameId);
        return 1;
    default: return 0;
    }
}

// Depending on the message, p1 is either the agent id itself or a pointer to a CharUiPetValue, so
// value may be dereferenced only in the AI_MODE and PAIR cases. Known messages return true even
// when they concern another pet.
bool WindowUiMessage(PetWindow* w, unsigned msg, uintptr_t p1, uintptr_t p2) {
    const CharUiPetValue* value = reinterpret_cast<const CharUiPetValue*>(p1);
    switch (msg) {
    case CHAR_UI_PET_REMOVE:
        // Destroying the frame leads to FRAME_MSG_DESTROY, which deletes w, so nothing here may
        // touch w afterwards.
        if ((uint32_t)p1 == w->pet)
            FrameDestroy(w->frameId);
        return true;
    case CHAR_UI_PET_AI_MODE:
        if (value && value->agent == w->pet) {
            // Taking over a report during a lock would overwrite the mode that the release has to
            // restore.
            if (!w->lockedTarget && value->value < CHAR_AI_MODES)
                w->aiMode = value->value;
            WindowInvalidateButtons(w->frameId);
        }
        return true;
    case CHAR_UI_PET_PAIR:
        if (value && value->agent == w->pet) {
            // A value of 0 ends the lock; from then on mode reports are stored again.
            w->lockedTarget = value->value;
            WindowInvalidateButtons(w->frameId);
        }
        return true;
    case CHAR_UI_PET_RENAME:
        if ((uint32_t)p1 == w->pet)
            WindowTitle(w);
        return true;
    case GM_PET_COMMANDER_UI_IS_OPEN:
        // A window of another pet leaves the flag alone, so several windows can hear one broadcast
        // without undoing each other's answer. The asker has to clear the flag beforehand.
        if ((uint32_t)p1 == w->pet && p2)
            *reinterpret_cast<uint32_t*>(p2) = 1;
        return true;
    default: return false;
    }
}

// ---- the AI-mode buttons ----

int Ask(unsigned button, unsigned notify, uintptr_t p1 = 0) {
    // Reaches WindowNotify through the window's FRAME_MSG_NOTIFY_CHILD. Agent ids come back as
    // int, and callers cast them to uint32_t again.
    return FrameNotify(button, notify, p1, 0);
}

// A name for a tip: the agent's when it has a character view, else 704.
std::wstring AgentTipName(uint32_t agent) {
    const wchar_t* name = AgentViewGetType(agent) == AGENT_VIEW_TYPE_CHAR ? CharCliGetAgentName(agent) : nullptr;
    return name ? name : TextEncodeId(PET_TEXT_NO_NAME);
}

// Runs on every draw, so it returns early when text and agents are unchanged and the frame still
// has its tip. Names are looked up just for the three changing tips of mode 0; other ids are
// encoded without arguments.
void ButtonSetTip(PetButton* b, unsigned text, uint32_t first, uint32_t second) {
    if (text == b->tipText && first == b->tipFirst && second == b->tipSecond && FrameHasTip(b->frameId))
        return;
    b->tipText = text;
    b->tipFirst = first;
    b->tipSecond = second;
    std::wstring tip;
    if (text == PET_TIP_NO_TARGET || text == PET_TIP_LOCKED || text == PET_TIP_TARGET) {
        const std::wstring a = AgentTipName(first);
        CharPetInfo record = {};
        // The name in the pet's record is preferred; the agent's general name stands in when the
        // record is missing or its name is empty.
        const std::wstring petName = CharCliLookupAgentRecord(first, &record) && record.name && record.name[0]
                                         ? std::wstring(record.name)
                                         : a;
        if (text == PET_TIP_NO_TARGET) {
            tip = TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, petName.c_str(), 0u);
        } else {
            const std::wstring targetName = AgentTipName(second);
            tip = TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_CODED1, petName.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                   targetName.c_str(), 0u);
        }
    } else {
        tip = TextEncodeId(text);
    }
    // The size is in bytes and includes the terminating zero, hence the + 1 before the
    // multiplication.
    FrameSetTip(b->frameId, 0, UiTipTextProc, tip.c_str(), (unsigned)((tip.size() + 1) * sizeof(wchar_t)));
}

// Modes other than 0 have a fixed tip. For mode 0 a locked pet comes first, then an attackable
// player target, then the "no target" text. The lock is read from the pet's record here, not from
// the window's lockedTarget.
void ButtonTip(PetButton* b) {
    if (b->aiMode != 0) {
        ButtonSetTip(b, PET_MODE_TIPS[b->aiMode], 0, 0);
        return;
    }
    const uint32_t pet = (uint32_t)Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_PET);
    if (!pet) {
        if (b->tipText)
            FrameClearTip(b->frameId);
        // Forgetting the id makes the next ButtonSetTip build the tip anew. Without a record,
        // further down, the present tip simply stays.
        b->tipText = 0;
        return;
    }
    CharPetInfo record = {};
    if (!CharCliLookupAgentRecord(pet, &record))
        return;
    const uint32_t target = AgentViewGetTarget();
    if (record.pairValue)
        ButtonSetTip(b, PET_TIP_LOCKED, pet, record.pairValue);
    else if (GmAgentCommanderIsAttackable(target))
        ButtonSetTip(b, PET_TIP_TARGET, pet, target);
    else
        ButtonSetTip(b, PET_TIP_NO_TARGET, pet, 0);
}

// Called for the mode 0 button alone. A pet with a locked target keeps the button enabled even
// when the player has nothing attackable selected, so that the lock can still be released.
void ButtonEnable(PetButton* b) {
    const uint32_t pet = (uint32_t)Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_PET);
    CharPetInfo record = {};
    const bool enabled = pet && CharCliLookupAgentRecord(pet, &record) &&
                         (record.pairValue || GmAgentCommanderIsAttackable(AgentViewGetTarget()));
    FrameEnable(b->frameId, enabled ? 1 : 0);
}

void ButtonDraw(PetButton* b, const FrameContentRecord* r) {
    // Stays -1 when bit 0 of the layer mask is clear or the window's answer is out of range.
    // Otherwise the index is twice the icon plus 1 if selected: mode 1 gives 2 or 3.
    int image = -1;
    if (r->layerMask & 1) {
        const int shown = Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_MODE, 1);
        // The cast to unsigned lets one comparison catch negative answers too.
        if ((unsigned)shown >= CHAR_AI_MODES)
            AssertFail("petAiMode != CHAR_AI_MODES", __FILE__, __LINE__);
        else
            image = ((unsigned)shown == b->aiMode ? 1 : 0) + 2 * (int)AI_MODE_ICONS[b->aiMode];
    }
    GmAgentCommanderAiArtDraw(s_buttonArt, b->frameId, r, r->clientRect, image);
    ButtonTip(b);
}

// Mode 0 locks the pet onto the player's target; any other mode sends target 0 and so releases a
// lock. Say mode 2 was last reported and target 40 is selected: the first click sends pair 40 and
// mode 0, the second finds 40 already locked and sends pair 0 and mode 2. With no target selected,
// mode 0 acts like the second click.
void ButtonClick(PetButton* b) {
    const uint32_t pet = (uint32_t)Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_PET);
    if (!pet)
        return;
    uint32_t mode = b->aiMode, target = 0;
    if (mode == 0) {
        target = AgentViewGetTarget();
        const uint32_t locked = (uint32_t)Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_TARGET);
        if (!target || target == locked) {
            const int last = Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_MODE, 0);
            if ((unsigned)last >= CHAR_AI_MODES) {
                AssertFail("petAiMode != CHAR_AI_MODES", __FILE__, __LINE__);
                return;
            }
            mode = (uint32_t)last;
            target = 0;
        }
    }
    if (!FrameIsValid(b->frameId))
        return;
    // The window learns the new lock before the commands go out. A report of mode 0 that follows
    // then meets the lock and does not replace the mode to return to; on release the lock is
    // already gone, so the next report is taken over.
    Ask(b->frameId, GM_PET_COMMANDER_NOTIFY_SET_TARGET, target);
    CharCliSendAgentPair(pet, target);
    CharCliSetAiMode(pet, mode);
}

}  // namespace

int GmPetCommanderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PetWindow* w = StateOf<PetWindow>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            break;
        // param1 is the address of the create parameter, not the parameter itself, hence the extra
        // dereference to reach the pet's record.
        WindowCreate(hdr, param1 ? *reinterpret_cast<const CharPetInfo* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        if (w) {
            // Has to come before the delete, as the message carries the pet's id from the state.
            FrameBroadcastMessage(GM_PET_COMMANDER_UI_CLOSED, w->pet, 0);
            delete w;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (w && param1)
            if (const int answer = WindowNotify(w, reinterpret_cast<const FrameNotifyRecord*>(param1)))
                return answer;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            PetWindowLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                q->result->w = PET_PIXELS_WIDTH;
                q->result->h = PET_PIXELS_HEIGHT;
                return 1;
            }
        }
        break;
    case GM_PET_COMMANDER_MSG_PET:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = w ? w->pet : 0;
        return 1;
    default:
        // The global messages registered in WindowCreate arrive here under their own ids; whatever
        // WindowUiMessage does not know goes to FrameDefProc.
        if (w && WindowUiMessage(w, hdr->msgId, param1, param2))
            return 1;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmPetCommanderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PetButton* b = StateOf<PetButton>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // A class message, not one for a particular button: it touches the shared art and leaves b
        // unused.
        GmAgentCommanderAiArtOpen(&s_buttonArt, GM_PET_COMMANDER_ART_BUTTONS, GM_PET_COMMANDER_ART_HIGHLIGHT);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        GmAgentCommanderAiArtClose(&s_buttonArt);
        break;
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            break;
        uintptr_t mode = param1 ? (uintptr_t)*reinterpret_cast<void* const*>(param1) : 0;
        if (mode >= CHAR_AI_MODES) {
            AssertFail("m_aiMode < CHAR_AI_MODES", __FILE__, __LINE__);
            mode = 0;
        }
        b = new (std::nothrow) PetButton{hdr->frameId, (uint32_t)mode, 0, 0, 0};
        *hdr->param = b;
        // Of the three buttons, just this one depends on the player's target, both for its tip and
        // for being enabled.
        if (b && mode == 0)
            FrameRegisterMessage(hdr->frameId, AV_UI_TARGETS_CHANGED);
        break;
    }
    case FRAME_MSG_CREATED:
        if (b) {
            if (b->aiMode == 0)
                ButtonEnable(b);
            ButtonTip(b);
        }
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (b && param1)
            ButtonDraw(b, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Other mouse buttons go on to FrameDefProc; a handled click returns 1.
        if (b && m && m->button == 0) {
            ButtonClick(b);
            return 1;
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                q->result->w = PET_IMAGE_SIDE;
                q->result->h = PET_IMAGE_SIDE;
                return 1;
            }
        }
        break;
    case GM_PET_COMMANDER_BUTTON_MSG_CLICK:
        if (b)
            ButtonClick(b);
        return 1;
    case AV_UI_TARGETS_CHANGED:
        // Selecting another target can change whether the button is enabled, and which tip it
        // shows, so both are worked out again before the repaint.
        if (b && b->aiMode == 0) {
            ButtonEnable(b);
            ButtonTip(b);
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
