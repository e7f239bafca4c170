// The appearance picker (see crappearancepick.h).
//
// Children: 0 the background art, 1 the label, 2 the selection ring, 3..18
// the heads.  A head is a doll control showing the character's current
// appearance word with the picker's property replaced by its candidate's
// value (and the height at its top, so every head is framed alike); it
// grows a little while the pointer is over it or while it is the current
// value, and fades in and out with the picker.
//
// The picker listens to the creation context: a change of its own property
// moves the selection; a change of another property (not the profession or
// the height, which no head shows) rebuilds the heads one per timer step;
// a change of sex, chapter or profession changes the candidates themselves,
// so the heads are refreshed at once and the picker is laid out again.
#include "qv/ui/game/charcreate/crappearancepick.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/random.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/char/chardata.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Shows the candidates of one appearance property as a grid of small dolls and writes the chosen
// one to the creation context. CrPick belongs to the picker frame and CrPickHead to each head;
// both are zeroed heap blocks that hang in the frame's user slot and are freed on destruction. A
// click or an arrow key only calls SetAppearanceProperty; the ring and the raised head follow when
// CR_MSG_APPEARANCE reaches the picker. Counts and current choices are computed from the context
// at each use. Changes that come while the picker is closed are kept as flags, and CrPickActivate
// works them off on opening.
enum : unsigned {
    CRPICK_KEY_DOWN = 28,
    CRPICK_KEY_LEFT = 29,
    CRPICK_KEY_RIGHT = 30,
    CRPICK_KEY_UP = 31,
    CRPICK_KEY_FLAGS = FRAME_KEY_ANY_MODS,
    CRPICK_HEAD_STYLES = 0x18200,
    CRPICK_LABEL_TEXT_STYLE = 8,
    CRPICK_LABEL_STYLE_VALUE = 16,
    CRPICK_LABEL_COLOUR = 0xFFFFEAB8u,
    CRPICK_ART_HEAD = 164435,
    CRPICK_ART_LABEL = 164439,
    CRPICK_ART_BACKGROUND = 164437,
    CRPICK_SOUND_CLICK = 175330,
    CRPICK_ART_TEX_OP = 7,
    CRPICK_HEAD_TIMER_FADE = 0,
    CRPICK_STATE_APPEARANCE = 3,
    CRPICK_MSG_CONTEXT_7 = 0x20000007,     // a context change that changes the candidates
};

const float CRPICK_SPRING_SECONDS = 0.075f;
const float CRPICK_FADE_SECONDS = 0.5f;
// Both the timer interval of a head's fade and the time assumed for a step whose timer record
// gives none.
const float CRPICK_FADE_STEP = 0.01666f;
// Opacity of a closed picker's background, which stays faintly visible while its heads and ring
// fade out fully.
const float CRPICK_BACKGROUND_DIM = 0.1f;
const float CRPICK_RING_SIZE = 85.1f;
const float CRPICK_RING_DX = -8.1f;
const float CRPICK_RING_DY = -7.1f;
// Added on each side, so the art is 5 units wider and higher than the head's client area.
const float CRPICK_HEAD_ART_GROW = 2.5f;
const float CRPICK_FREEZE_MAX = 2.0f;

// Label text by property (face type, hair colour, hair style; skin colour).
unsigned CrPickLabelText(unsigned property) {
    switch (property) {
    case CHAR_SLOT_FACE: return 419;
    case CHAR_SLOT_HAIR_COLOR: return 416;
    case CHAR_SLOT_HAIR_STYLE: return 415;
    case CHAR_SLOT_SKIN_COLOR: return 417;
    default: return 0;
    }
}

// ---- candidates ----

struct CrPickCandidates {
    unsigned race, sex, profession;
};

CrPickCandidates CrPickCharacter(const CharCreateContext* context) {
    return {(unsigned)context->GetAppearanceProperty(CHAR_SLOT_RACE),
            (unsigned)context->GetAppearanceProperty(CHAR_SLOT_SEX),
            (unsigned)context->GetAppearanceProperty(CHAR_SLOT_PROFESSION)};
}

unsigned CrPickCount(const CharCreateContext* context, unsigned property) {
    const CrPickCandidates c = CrPickCharacter(context);
    const unsigned n = CrAppearanceChoiceCount(property, c.race, c.sex, c.profession);
    // Limited to the heads that exist, so indexes below the count always stay within the head
    // children.
    return n < CR_PICK_HEADS ? n : (unsigned)CR_PICK_HEADS;
}

unsigned CrPickCurrent(const CharCreateContext* context, unsigned property) {
    const CrPickCandidates c = CrPickCharacter(context);
    // The result can lie at or beyond CrPickCount, for instance when the current value is not
    // among the candidates; callers compare it with the count before using it as a cell.
    return CrAppearanceValueToChoice(property, (unsigned)context->GetAppearanceProperty(property), c.race, c.sex,
                                     c.profession);
}

// The word a head shows: the current word with the property replaced by
// the candidate's value and the height at all ones.
uint32_t CrPickWord(const CharCreateContext* context, unsigned property, unsigned index) {
    const CrPickCandidates c = CrPickCharacter(context);
    const uint32_t value = CrAppearanceChoiceToValue(property, index, c.race, c.sex, c.profession);
    uint32_t word = context->GetAppearance();
    // Packing all ones yields the property's bit mask. If a property held bits 8 to 11, the mask
    // would be 0xF00, and value 3 would turn the word 0x1725 into 0x1025 here and 0x1325 on the
    // next line. Without the clearing, old and new bits would mix.
    word &= ~CharDataAppearancePack(property, 0xFFFFFFFFu);
    word |= CharDataAppearancePack(property, value);
    // Needs no clearing first, as all bits of the field become ones.
    word |= CharDataAppearancePack(CHAR_SLOT_HEIGHT, 0xFFFFFFFFu);
    return word;
}

void CrPickPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {w, h};
    FrameSetPlacement(frameId, &at, &size);
}

// The client height of a child's parent (the picker's, for a head or the
// ring).
float CrPickParentHeight(unsigned childId) {
    FrameSizeF parent = {0, 0};
    FrameGetViewport(childId, nullptr, nullptr, &parent, nullptr);
    return parent.h;
}

void CrPickPlayClick() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CRPICK_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

// ---- the heads ----

struct CrPickHeadParam {
    CharCreateContext* context;
    unsigned property;
    unsigned index;
};

// The springs carry the head's size and the shift of its corner; CrPickHeadRaise sets only their
// targets, and each tick moves the current values. The fade runs from fadeFrom to fadeTo as
// fadePos goes from 0 to 1.
struct CrPickHead {
    CharCreateContext* context;
    unsigned property;
    unsigned index;
    MathSpring size;
    MathSpring offset;
    float fadeFrom, fadeTo, fadeLength, fadePos;
    bool selected;
    // The rectangle last handed to the frame system, kept to avoid placing a resting head again in
    // each tick.
    FrameRectF placed;
};

CrPickHead* CrPickHeadGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CrPickHead*>(*hdr->param) : nullptr;
}

void CrPickHeadRaise(unsigned frameId, CrPickHead* head, bool raised) {
    head->size.target = raised ? CR_PICK_HEAD_SIZE_HOVER : CR_PICK_HEAD_SIZE;
    head->offset.target = raised ? CR_PICK_HEAD_OFFSET_HOVER : 0.0f;
    // A raised head overlaps its neighbours and therefore lies one layer above them; the
    // background is on layer 0 and the ring on layer 4.
    FrameSetLayer(frameId, raised ? 2 : 1);
}

// The head at its cell, grown around the cell's middle by the springs.
void CrPickHeadPlace(unsigned frameId, CrPickHead* head) {
    const FramePointF cell = CrAppearancePickCellPos(head->index, CrPickParentHeight(frameId));
    const float off = head->offset.current;
    const float side = head->size.current;
    // The middle stays put only while the offset is half of the growth: a head going from 60 to 70
    // needs an offset of 5. Anyone changing the hover size has to change the hover offset with it.
    const FrameRectF rect = {cell.x - off, cell.y - off, cell.x - off + side, cell.y - off + side};
    // Once the springs rest this leaves early. The cell depends on the picker's height, so after a
    // new layout the comparison fails and the head moves on its next tick.
    if (rect.x0 == head->placed.x0 && rect.y0 == head->placed.y0 && rect.x1 == head->placed.x1 &&
        rect.y1 == head->placed.y1)
        return;
    head->placed = rect;
    CrPickPlace(frameId, rect.x0, rect.y0, side, side);
}

void CrPickHeadCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The create message's param1 points to a slot that holds the parameter pointer, hence the
    // double indirection.
    const CrPickHeadParam* param = param1 ? *reinterpret_cast<const CrPickHeadParam* const*>(param1) : nullptr;
    // A slot already filled would lose its block if it were overwritten, so a second create is
    // refused.
    if (!hdr->param || *hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return;
    }
    if (!param || !param->context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // Zeroing leaves the head unselected. If the allocation fails the user slot stays null, which
    // is why the message cases test head first.
    CrPickHead* head = static_cast<CrPickHead*>(ALLOC(sizeof(CrPickHead), MEM_FLAG_ZERO));
    if (!head)
        return;
    head->context = param->context;
    head->property = param->property;
    head->index = param->index;
    head->size = {CRPICK_SPRING_SECONDS, CR_PICK_HEAD_SIZE, CR_PICK_HEAD_SIZE, 0.0f};
    // Same time constant as the size spring, so offset and size keep their proportion during the
    // movement and not just at its ends.
    head->offset = {CRPICK_SPRING_SECONDS, 0.0f, 0.0f, 0.0f};
    head->fadeLength = CRPICK_FADE_SECONDS;
    head->fadePos = 0.5f;
    // All edges equal means a side of 0, which no visible head has, so the first tick always
    // places the head.
    head->placed = {-1.0f, -1.0f, -1.0f, -1.0f};
    *hdr->param = head;
    // Placement happens only in the tick; without it the head would never get its cell.
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
    FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_APPEARANCE,
                     CrPickWord(head->context, head->property, head->index), 0);
}

void CrPickHeadFadeStart(unsigned frameId, CrPickHead* head, const CrPickHeadFade* fade) {
    head->fadeFrom = fade->from;
    head->fadeTo = fade->to;
    head->fadeLength = fade->seconds > 0.0f ? fade->seconds : 0.0f;
    // From where the opacity stands now, so a fade that turns continues
    // smoothly.
    float pos = 1.0f;
    // An opening head at opacity 0.4 starts at position 0.4 of its fade from 0 to 1. If it turns
    // to close, the position becomes (0.4 - 1) / (0 - 1) = 0.6, so nothing jumps. Equal ends would
    // divide by zero and count as finished.
    if (fade->to != fade->from)
        pos = (FrameGetOpacity(frameId) - fade->from) / (fade->to - fade->from);
    head->fadePos = pos < 0.0f ? 0.0f : pos > 1.0f ? 1.0f : pos;
    // Set even when the position is already 1, because the step also applies the final opacity and
    // hides a faded head.
    FrameSetTimer(frameId, CRPICK_HEAD_TIMER_FADE, CRPICK_FADE_STEP);
}

void CrPickHeadFadeStep(unsigned frameId, CrPickHead* head, float elapsed) {
    if (head->fadeLength > 0.0f)
        head->fadePos += elapsed / head->fadeLength;
    else
        head->fadePos = 1.0f;
    if (head->fadePos > 1.0f)
        head->fadePos = 1.0f;
    // The figure is drawn by the doll, which takes the opacity itself.
    const float opacity = head->fadeFrom + (head->fadeTo - head->fadeFrom) * head->fadePos;
    FrameSetOpacity(frameId, opacity);
    FrameSendMessage(frameId, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
    // The message may have destroyed the frame, and the head with it, so the head must not be read
    // before this test.
    if (!FrameIsValid(frameId))
        return;
    // The timer is set again for each step; not setting it is what ends the fade.
    if (head->fadePos < 1.0f)
        FrameSetTimer(frameId, CRPICK_HEAD_TIMER_FADE, CRPICK_FADE_STEP);
    else if (opacity <= 0.0f)
        FrameShow(frameId, 0);      // faded out: a figure made meanwhile stays unseen
}

int CrPickHeadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    CrPickHead* head = CrPickHeadGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Names the doll class as the base, which is what lets a head take the GM_DOLL messages.
        FrameAnswerClassQuery(param1, GmDollProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The doll beneath is created first, since CrPickHeadCreate sends it an appearance word
        // straight away.
        const int result = FrameDefProc(hdr, param1, param2);
        CrPickHeadCreate(hdr, param1);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (head) {
            FREE(head);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 1)) {
            FrameRectF rect = record->clientRect;
            rect.x0 -= CRPICK_HEAD_ART_GROW;
            rect.y0 -= CRPICK_HEAD_ART_GROW;
            rect.x1 += CRPICK_HEAD_ART_GROW;
            rect.y1 += CRPICK_HEAD_ART_GROW;
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CRPICK_ART_HEAD, path);
            FrameSetContentArt(id, &rect, path, Coord2u{64, 64}, FramePointF{0, 0}, FramePointF{64, 64},
                               CRPICK_ART_TEX_OP, 0, 0, nullptr);
        }
        break;
    }
    case FRAME_MSG_BUTTON_DOWN:
        if (head) {
            // Passes the candidate's index. The selected flag is not touched here; it changes when
            // the picker answers the context's message.
            head->context->SetAppearanceProperty(head->property, head->index);
            CrPickPlayClick();
        }
        return 1;
    case FRAME_MSG_MOUSE_OVER:
        // The selected head ignores the pointer, as it would otherwise shrink when the pointer
        // leaves it.
        if (head && !head->selected)
            CrPickHeadRaise(id, head, param1 != 0);
        break;
    case CR_PICK_HEAD_MSG_SELECTED:
        // Acts on a real change only. CrPickUpdate sends the flag to the heads again and again,
        // and a repeated "not selected" would lower the head under the pointer.
        if (head && head->selected != (param1 != 0)) {
            head->selected = param1 != 0;
            CrPickHeadRaise(id, head, head->selected);
        }
        return 1;
    case FRAME_MSG_TICK:
        if (head) {
            const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            const float dt = step ? step->step : 0.0f;
            MathSpringDamp1(&head->size, dt);
            MathSpringDamp1(&head->offset, dt);
            CrPickHeadPlace(id, head);
        }
        break;
    case CR_PICK_HEAD_MSG_FADE:
        if (head && param1)
            CrPickHeadFadeStart(id, head, reinterpret_cast<const CrPickHeadFade*>(param1));
        return 1;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        // Timers with other codes go on to the doll class.
        if (head && timer && timer->code == CRPICK_HEAD_TIMER_FADE) {
            CrPickHeadFadeStep(id, head, timer->elapsed > 0.0f ? timer->elapsed : CRPICK_FADE_STEP);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- art classes ----

// On the label: its banner art reaching left of the text and down.
int CrPickLabelArtProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 1)) {
            FrameRectF rect = record->clientRect;
            rect.x0 -= 5;
            // Y grows upwards, so lowering both edges by 8 moves the banner down without changing
            // its height, while x0 alone makes it 5 wider to the left.
            rect.y0 -= 8;
            rect.y1 -= 8;
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CRPICK_ART_LABEL, path);
            FrameSetContentArt(hdr->frameId, &rect, path, Coord2u{256, 64}, FramePointF{0, 0},
                               FramePointF{256, 64}, CRPICK_ART_TEX_OP, 0, 0, nullptr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {0, 0, 0, 0};
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int CrPickBackgroundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (record->layerMask & 1)) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CRPICK_ART_BACKGROUND, path);
            FrameAddContentArt(hdr->frameId, &record->clientRect, path, Coord2u{128, 128}, CRPICK_ART_TEX_OP, 0, 0,
                               nullptr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {13, 10, 11, 13};
        return 1;
    case FRAME_MSG_HIT_NONCLIENT:
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the picker ----

struct CrPick {
    CharCreateContext* context;
    unsigned frameId;
    unsigned property;
    // The layout number from the group's table, sent to each head's doll as its focus and in its
    // mode.
    unsigned preset;
    // Whether the picker is open. It is recorded in other states too and takes effect when the
    // appearance state returns.
    unsigned active;
    unsigned state;
    // Number of heads already served by the running refill, and so the index of the next one.
    unsigned loaded;
    // A property other than the picker's own has changed: the words are stale, the candidates are
    // not. The heads are refilled one by one.
    bool reload;
    // The candidates themselves may have changed; the heads are all updated in one go.
    bool refresh;
};

CrPick* CrPickGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CrPick*>(*hdr->param) : nullptr;
}

unsigned CrPickCell(const CrPick* pick, unsigned index) {
    return FrameGetChild(pick->frameId, CR_PICK_CHILD_HEAD_FIRST + index);
}

void CrPickHideFrom(const CrPick* pick, unsigned n) {
    for (unsigned i = n; i < CR_PICK_HEADS; ++i)
        if (unsigned cell = CrPickCell(pick, i))
            FrameShow(cell, 0);
}

void CrPickPlaceRing(const CrPick* pick) {
    const unsigned ring = FrameGetChild(pick->frameId, CR_PICK_CHILD_SELECTION);
    const unsigned n = CrPickCount(pick->context, pick->property);
    const unsigned c = CrPickCurrent(pick->context, pick->property);
    // A current value without a cell leaves the ring where it was.
    if (!ring || c >= n)
        return;
    const FramePointF cell = CrAppearancePickCellPos(c, CrPickParentHeight(ring));
    CrPickPlace(ring, cell.x + CRPICK_RING_DX, cell.y + CRPICK_RING_DY, CRPICK_RING_SIZE, CRPICK_RING_SIZE);
}

// The heads' selected flags and the ring; with words, each head's word too.
void CrPickUpdate(CrPick* pick, bool words) {
    const unsigned n = CrPickCount(pick->context, pick->property);
    const unsigned c = CrPickCurrent(pick->context, pick->property);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned cell = CrPickCell(pick, i);
        if (!cell)
            continue;
        if (words)
            FrameSendMessage(cell, GM_DOLL_MSG_SET_APPEARANCE, CrPickWord(pick->context, pick->property, i), 0);
        FrameSendMessage(cell, CR_PICK_HEAD_MSG_SELECTED, i == c ? 1 : 0, 0);
    }
    CrPickPlaceRing(pick);
    // The count can shrink with another character, and the heads left over must not keep showing
    // candidates that are gone.
    CrPickHideFrom(pick, n);
}

void CrPickRefresh(CrPick* pick) {
    pick->refresh = false;
    CrPickUpdate(pick, true);
}

void CrPickFillNext(CrPick* pick) {
    const unsigned n = CrPickCount(pick->context, pick->property);
    // Ends the refill. With 5 candidates the first head is served at once and four more by timer
    // steps; the timer set along with the fifth finds nothing left and sets no other.
    if (pick->loaded >= n)
        return;
    FrameSetTimer(pick->frameId, CR_PICK_TIMER_FILL, CR_PICK_FILL_SECONDS);
    if (unsigned cell = CrPickCell(pick, pick->loaded))
        FrameSendMessage(cell, GM_DOLL_MSG_SET_APPEARANCE,
                         CrPickWord(pick->context, pick->property, pick->loaded), 0);
    // Counted even when the head is missing, so a gap cannot stall the refill.
    ++pick->loaded;
}

void CrPickReload(CrPick* pick) {
    pick->reload = false;
    // Stops the timer of a refill still under way, so that restarting from head 0 does not leave
    // an old step pending.
    FrameKillTimer(pick->frameId, CR_PICK_TIMER_FILL);
    pick->loaded = 0;
    CrPickFillNext(pick);
}

void CrPickFade(unsigned frameId, float from, float to) {
    if (frameId)
        FrameFadeOpacity(frameId, from, to, CRPICK_FADE_SECONDS, 0);
}

void CrPickActivate(CrPick* pick, unsigned active) {
    // Stored before the state test, so an open or close request made in another state is not lost:
    // CR_MSG_STATE replays it.
    pick->active = active;
    if (pick->state != CRPICK_STATE_APPEARANCE)
        return;
    const unsigned n = CrPickCount(pick->context, pick->property);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned cell = CrPickCell(pick, i);
        if (!cell)
            continue;
        if (active) {
            const CrPickHeadFade fade = {0.0f, 1.0f, CRPICK_FADE_SECONDS};
            FrameSendMessage(cell, CR_PICK_HEAD_MSG_FADE, (uintptr_t)&fade, 0);
            FrameShow(cell, 1);
            // Drawn separately for each head, so the heads do not all get the same value.
            const float freeze = RandFloatRange(0.0f, CRPICK_FREEZE_MAX);
            FrameSendMessage(cell, GM_DOLL_MSG_FREEZE, (uintptr_t)&freeze, 0);
        } else {
            const CrPickHeadFade fade = {1.0f, 0.0f, CRPICK_FADE_SECONDS};
            // The head stays shown during its fade; CrPickHeadFadeStep hides it once the opacity
            // reaches 0.
            FrameSendMessage(cell, CR_PICK_HEAD_MSG_FADE, (uintptr_t)&fade, 0);
        }
    }
    CrPickHideFrom(pick, n);
    const unsigned background = FrameGetChild(pick->frameId, CR_PICK_CHILD_BACKGROUND);
    const unsigned ring = FrameGetChild(pick->frameId, CR_PICK_CHILD_SELECTION);
    if (!active) {
        CrPickFade(background, 1.0f, CRPICK_BACKGROUND_DIM);
        CrPickFade(ring, 1.0f, 0.0f);
        return;
    }
    // While the picker was closed, messages only raised these flags; the work they stand for is
    // done now.
    if (pick->refresh)
        CrPickRefresh(pick);
    if (pick->reload)
        CrPickReload(pick);
    CrPickFade(background, CRPICK_BACKGROUND_DIM, 1.0f);
    CrPickFade(ring, 0.0f, 1.0f);
    // Brings the keyboard focus along, so the arrow keys go to the picker just opened.
    FrameSetFocus(pick->frameId);
}

void CrPickCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    const CrAppearancePickParam* param =
        param1 ? *reinterpret_cast<const CrAppearancePickParam* const*>(param1) : nullptr;
    if (!hdr->param || *hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return;
    }
    if (!param || !param->context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // Zeroing makes the picker start closed, with no refill or refresh due.
    CrPick* pick = static_cast<CrPick*>(ALLOC(sizeof(CrPick), MEM_FLAG_ZERO));
    if (!pick)
        return;
    pick->context = param->context;
    pick->frameId = id;
    pick->property = param->property;
    pick->preset = param->layout;
    // Taken for granted, not read from the context: the group opens a picker right after creating
    // it, and CrPickActivate would do nothing but store the request in any other state.
    pick->state = CRPICK_STATE_APPEARANCE;
    *hdr->param = pick;

    if (unsigned label = FrameCreate(id, 0, CR_PICK_CHILD_LABEL, CtlTextProc, nullptr, L"Label")) {
        CtlTextSetCodedText(label, TextEncodeId(CrPickLabelText(pick->property)));
        FrameSetTextStyle(label, CRPICK_LABEL_TEXT_STYLE);
        FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, CRPICK_LABEL_COLOUR, 0);
        FrameSendMessage(label, CTLTEXT_MSG_SET_STYLE, CRPICK_LABEL_STYLE_VALUE, 0);
        // Lies on top of the text class, adding the banner while other messages still pass through
        // to the text.
        FramePushClass(label, CrPickLabelArtProc, 0);
    }
    // All heads are made whatever the present count is, since a change of character can ask for
    // more of them later. They stay hidden until the picker opens.
    for (unsigned i = 0; i < CR_PICK_HEADS; ++i) {
        wchar_t name[16];
        StrPrintf(name, 16, L"Face%d", (int)(i + 1));
        CrPickHeadParam headParam = {pick->context, pick->property, i};
        const unsigned cell =
            FrameCreate(id, CRPICK_HEAD_STYLES, CR_PICK_CHILD_HEAD_FIRST + i, CrPickHeadProc, &headParam, name);
        if (!cell)
            continue;
        FrameSetLayer(cell, 1);
        FrameSendMessage(cell, GM_DOLL_MSG_SET_FOCUS, pick->preset, 1);
        // As 32 bits, -16 is 0xFFFFFFF0: all parts but the lowest four bits. The step through
        // uint32_t keeps the upper half of a 64-bit parameter zero.
        FrameSendMessage(cell, GM_DOLL_MSG_SET_PART_MASK, (uintptr_t)(uint32_t)-16, 0);
        const GmDollMode mode = {0, 0, pick->preset};
        FrameSendMessage(cell, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
        FrameShow(cell, 0);
        FrameInvalidate(cell);
    }
    if (unsigned background = FrameCreate(id, 0, CR_PICK_CHILD_BACKGROUND, CrPickBackgroundProc, nullptr,
                                          L"Background")) {
        FrameSetLayer(background, 0);
        // Matches the closed look, from which the opening fade starts.
        FrameSetOpacity(background, CRPICK_BACKGROUND_DIM);
    }
    if (unsigned ring = FrameCreate(id, 0, CR_PICK_CHILD_SELECTION, UiCtlAnimSelectionProc, nullptr,
                                    L"Selection")) {
        FrameSetOpacity(ring, 0.0f);
        // Above even a raised head on layer 2, so the ring is never covered.
        FrameSetLayer(ring, 4);
        FrameSetMouseFlags(ring, 0, ~0u);
    }
    static const unsigned messages[] = {CR_MSG_APPEARANCE, CR_MSG_SEX, CR_MSG_CHAPTER,
                                        CR_MSG_PROFESSION, CRPICK_MSG_CONTEXT_7, CR_MSG_STATE};
    for (unsigned msg : messages)
        FrameRegisterMessage(id, msg);
    FrameApplyForm(id, L"CharCreate-AppearancePick");
    // The head of the current value starts raised (not always the first:
    // the page is made after the state change that would move it).
    CrPickUpdate(pick, false);
    // Relies on the four key codes being consecutive; FRAME_MSG_KEY_DOWN tests the same range.
    for (unsigned key = CRPICK_KEY_DOWN; key <= CRPICK_KEY_UP; ++key)
        FrameRegisterKey(id, key, CRPICK_KEY_FLAGS);
}

void CrPickKey(CrPick* pick, unsigned key) {
    const unsigned n = CrPickCount(pick->context, pick->property);
    const unsigned c = CrPickCurrent(pick->context, pick->property);
    const unsigned next = CrAppearancePickMove(key, c, n);
    // Nothing is written when the move leads nowhere, as with a single candidate or none.
    if (next != c && next < n)
        pick->context->SetAppearanceProperty(pick->property, next);
}

void CrPickSizeQuery(const CrPick* pick, const FrameSizeQuery* query) {
    const float height = CrAppearancePickHeight(CrPickCount(pick->context, pick->property));
    // The background is sized in the same step as the answer, so both follow one count of
    // candidates.
    CrPickPlace(FrameGetChild(pick->frameId, CR_PICK_CHILD_BACKGROUND), 0, 0, CR_PICK_WIDTH, height);
    if (query && query->result)
        *query->result = {CR_PICK_WIDTH, height};
}

}  // namespace

FramePointF CrAppearancePickCellPos(unsigned index, float pickerHeight) {
    // Cells run left to right in rows of four, with row 0 at the top and y measured from the
    // bottom. Index 5 is column 1 of row 1, so its y is the picker's height less two steps and the
    // top margin.
    return {(float)(index % 4) * CR_PICK_CELL_STEP + CR_PICK_CELL_LEFT,
            pickerHeight - (float)(index / 4 + 1) * CR_PICK_CELL_STEP - CR_PICK_CELL_TOP};
}

unsigned CrAppearancePickMove(unsigned key, unsigned c, unsigned n) {
    if (!n)
        return c;
    if (c >= n)
        c = 0;      // a value outside the candidates: from the first one
    switch (key) {
    case CRPICK_KEY_DOWN:
        // Past the last row the move wraps to the top of the same column: with 10 candidates, 5
        // goes to 9, but 7 would reach 11 and goes to 3.
        return c + 4 >= n ? c % 4 : c + 4;
    case CRPICK_KEY_LEFT:
        return c == 0 ? n - 1 : c - 1;
    case CRPICK_KEY_RIGHT:
        return c + 1 >= n ? 0 : c + 1;
    case CRPICK_KEY_UP: {
        if (c >= 4)
            return c - 4;
        // Wraps to the last row of the same column, or one row higher where that row is too short.
        // With 10 candidates, 1 goes to 1 + 12 - 4 = 9, while 3 gives 11, which does not exist,
        // and ends at 7. A single row leads back to c itself.
        unsigned up = c + (n + 3) / 4 * 4 - 4;
        if (up >= n)
            up -= 4;
        return up;
    }
    default:
        return c;
    }
}

float CrAppearancePickHeight(unsigned n) {
    // Rounds up to whole rows: 10 candidates take 3 rows, 0 take none and leave just the 27 units.
    return (float)((n + 3) / 4) * CR_PICK_CELL_STEP + 27.0f;
}

int CrAppearancePickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CrPick* pick = CrPickGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameDefProc(hdr, param1, param2);
        CrPickCreate(hdr, param1);
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (pick) {
            FREE(pick);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (!pick || !key || key->key < CRPICK_KEY_DOWN || key->key > CRPICK_KEY_UP)
            break;
        // A closed picker still swallows the arrow keys but does not move the selection.
        if (pick->active)
            CrPickKey(pick, key->key);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        // The base handles the new size first; the ring's y then follows from the new height.
        const int result = FrameDefProc(hdr, param1, param2);
        if (pick)
            CrPickPlaceRing(pick);
        return result;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (!pick)
            break;
        CrPickSizeQuery(pick, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (pick && timer && timer->code == CR_PICK_TIMER_FILL) {
            CrPickFillNext(pick);
            return 1;
        }
        break;
    }
    case CR_PICK_MSG_OPEN:
        if (pick)
            CrPickActivate(pick, param1 ? 1u : 0u);
        return 1;
    case CR_MSG_APPEARANCE:
        if (!pick)
            return 0;
        // The message carries the changed property. Each head replaces the picker's own property
        // anyway, so its word stays right and only the selection moves.
        if (param1 == pick->property) {
            CrPickUpdate(pick, false);
        } else if (param1 != CHAR_SLOT_HEIGHT && param1 != CHAR_SLOT_PROFESSION) {
            // Set even when the picker is closed, so that the next opening refills the heads; an
            // open picker does it now.
            pick->reload = true;
            if (pick->active)
                CrPickReload(pick);
        }
        return 0;
    case CR_MSG_SEX:
    case CR_MSG_CHAPTER:
    case CR_MSG_PROFESSION:
    case CRPICK_MSG_CONTEXT_7:
        if (!pick)
            return 0;
        pick->refresh = true;
        // The number of rows may differ now, so the size has to be queried again, closed or not.
        FrameRelayout(pick->frameId);
        if (pick->active)
            CrPickRefresh(pick);
        return 0;
    case CR_MSG_STATE:
        if (!pick)
            return 0;
        pick->state = pick->context->GetState();
        if (pick->state == CRPICK_STATE_APPEARANCE) {
            // Replays the stored open or closed request, which CrPickActivate only recorded while
            // another state was on.
            CrPickActivate(pick, pick->active);
            CrPickUpdate(pick, false);
            const unsigned n = CrPickCount(pick->context, pick->property);
            for (unsigned i = 0; i < n; ++i)
                if (unsigned cell = CrPickCell(pick, i))
                    FrameInvalidate(cell);
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
