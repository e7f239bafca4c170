// Mission progress bars.
//
// The element follows the mission client's progress entries: 0x100000AC
// makes (or revives) the entry's item and fades it in over 0.2 s,
// 0x100000AD fades it out over 0.4 s and lets it go, and 0x100000AE makes
// the item and its bar read the entry again.  The item is the bar and, for
// horizontal bars, the entry's text above it, with the entry's tool tip.
//
// The element stacks its items away from the screen edge it is nearest
// to: a wide element lays horizontal bars one above the other (3 apart),
// a tall one vertical bars side by side (2 apart).
//
// A bar shows round(v x 2048) of its entry's progress value v, clamped to
// 0..1 (a server value outside the range shows an empty or a full bar).  In
// mission 467 the bar moves towards the value on a critically damped
// spring of 0.5 s instead of jumping.  An entry that is gone when the item
// or bar reads it (a removal racing a change) takes its item away, logged.
#include "qv/ui/game/gmmissionprogress.h"

#include <math.h>
#include <wchar.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/text/textcoded.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uitip.h"

namespace {

// The style words go to FrameCreate. The two tip pairs mirror each other: ItemSetTipPlacement
// passes anchor 12 with place 10 for an item in the left half of the screen and anchor 10 with
// place 12 for one in the right half.
enum : unsigned {
    PROGRESS_ITEM_STYLE = 0x100,
    PROGRESS_BAR_STYLE = 0x300,
    PROGRESS_TEXT_STYLE = 0x80300,
    PROGRESS_METER_STYLE = 0x80,
    PROGRESS_ITEM_ART = 143005,
    PROGRESS_ITEM_ART_SIZE = 32,
    PROGRESS_ART_TEX_OP = 7,
    PROGRESS_TIP_ANCHOR_LEFT = 12,
    PROGRESS_TIP_PLACE_LEFT = 10,
    PROGRESS_TIP_ANCHOR = 10,
    PROGRESS_TIP_PLACE = 12,
};

const float PROGRESS_FADE_IN = 0.2f;
const float PROGRESS_FADE_OUT = 0.4f;
const float PROGRESS_BAR_THICK = 16.0f;
const float PROGRESS_BAR_MIN = 150.0f;
const float PROGRESS_ROW_GAP = 3.0f;
const float PROGRESS_COLUMN_GAP = 2.0f;
const double PROGRESS_SMOOTH_SECONDS = 0.5;
// Both size queries test an offered dimension against this value. Anything at or above it counts
// as not offered and is treated as 0, so the item or bar falls back to a natural size instead of
// growing to the limit.
const float PROGRESS_UNLIMITED = 100000.0f;    // the frame system's "no limit"

// The default, neither lower nor left, means the upper right. An item created with it already has
// the matching tip placement, so the first FRAME_MSG_PLACED changes something only when the frame
// sits elsewhere.
struct ProgressPlace {
    bool lower = false;
    bool left = false;
};

// Lower and left half of the screen for a frame's rectangle.
ProgressPlace PlaceOf(unsigned frameId, const FramePlacedRecord* r) {
    // The frame's centre is mapped to the screen and compared with the middle of the root frame.
    // The vertical axis grows upwards, so a small y is the lower half. The comparisons are strict:
    // a centre exactly in the middle counts as upper and right.
    const FramePointF centre = {r->width / 2, r->height / 2};
    FramePointF screen = centre;
    FrameMapPoint(&screen, frameId, &centre, 0);
    const FrameSizeF root = FrameGetRootSize();
    ProgressPlace p;
    p.lower = screen.y < root.h / 2;
    p.left = root.w / 2 > screen.x;
    return p;
}

// FRAME_MSG_CREATE hands over the address of the slot holding the creation parameter, hence the
// double indirection. A null slot address or a null record gives entry id 0. The id is copied out,
// so no caller keeps a pointer into the creator's record.
uint32_t EntryIdOf(uintptr_t createParam) {
    // The create parameter points at {entry id}.
    const uint32_t* record = createParam ? *reinterpret_cast<const uint32_t* const*>(createParam) : nullptr;
    return record ? record[0] : 0;
}

// ---- bar ----

struct ProgressBar {
    unsigned frameId = 0;
    uint32_t entryId = 0;
    unsigned orientation = 0;
    // Fixed at creation from the mission id. It decides whether BarRefresh moves the meter
    // directly or sets a target for the tick handler.
    bool smooth = false;
    // Progress values on the 0..1 scale, not meter positions; they are used by the spring. They
    // start at 0, so a smooth bar grows from empty to its first target.
    double shown = 0, target = 0, velocity = 0;
};

// The value is a fraction, which GmMissionProgressPosition clamps and scales. Without a meter
// child the call does nothing, so callers need no check of their own.
void BarSetPosition(ProgressBar* b, float value) {
    if (unsigned meter = FrameGetChild(b->frameId, MISSION_PROGRESS_BAR_CHILD_METER))
        FrameSendMessage(meter, CTL_PROGRESS_MSG_SET_CURR, GmMissionProgressPosition(value), 0);
}

// False when the entry is gone: the bar is destroyed then, unless it is
// being created (its item is not kept either, see ElementAdded).
bool BarRefresh(ProgressBar* b, bool creating) {
    MsnProgressEntry entry = {};
    if (!MissionCliGetProgressEntry(b->entryId, &entry)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionProgress: entry %u is gone; its bar is removed", b->entryId);
        // Destroying the frame leads to the FRAME_MSG_DESTROY case, which deletes the ProgressBar.
        // Nothing may use b after this line, and callers must treat false as "b may be gone".
        if (!creating)
            FrameDestroy(b->frameId);
        return false;
    }
    const unsigned meter = FrameGetChild(b->frameId, MISSION_PROGRESS_BAR_CHILD_METER);
    if (!b->smooth) {
        BarSetPosition(b, entry.fill);
        if (meter) {
            // The meter counts in positions, so the rate is scaled like the value: 0.25 per unit
            // of time becomes 512 positions. It is sent by address because the message parameter
            // is an integer; the address is that of a local and holds good just for the call.
            const float rate = entry.rate * (float)MISSION_PROGRESS_RANGE;
            FrameSendMessage(meter, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&rate, 0);
        }
    } else {
        // A smooth bar takes over the new target alone; the next ticks carry it there. Sending the
        // shown value again leaves the meter where the spring has brought it, and no rate is sent
        // because the spring supplies the movement.
        b->target = entry.fill;
        BarSetPosition(b, (float)b->shown);
    }
    if (meter) {
        FrameSendMessage(meter, UI_CTL_PROGRESS_METER_MSG_RATE_ARROWS, (uintptr_t)(intptr_t)entry.value, 0);
        // Both colours are passed as addresses inside the local entry, so the meter has to read
        // them before the call returns.
        FrameSendMessage(meter, UI_CTL_PROGRESS_METER_MSG_FILL_COLOR, (uintptr_t)&entry.word1, 0);
        FrameSendMessage(meter, UI_CTL_PROGRESS_METER_MSG_BORDER_COLOR, (uintptr_t)&entry.word2, 0);
    }
    return true;
}

// ---- item ----

struct ProgressItem {
    unsigned frameId = 0;
    uint32_t entryId = 0;
    unsigned orientation = 0;
    ProgressPlace place;
};

// The item's text: a text control with client insets of its own.
int ProgressTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        // Names the text control as the class beneath this one. ItemRefresh relies on that when it
        // calls the CtlText functions on the child.
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlTextProc);
            return 0;
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                *insets = FrameRectF{5, 2, 5, 5};
                return 1;
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Has to run again whenever the item crosses the vertical middle of the screen, because the
// placement is stored in the frame system and does not follow the item's own place field.
void ItemSetTipPlacement(ProgressItem* it) {
    if (it->place.left)
        FrameSetTipPlacement(it->frameId, PROGRESS_TIP_ANCHOR_LEFT, PROGRESS_TIP_PLACE_LEFT, 0, 0);
    else
        FrameSetTipPlacement(it->frameId, PROGRESS_TIP_ANCHOR, PROGRESS_TIP_PLACE, 0, 0);
}

// False when the entry is gone: the item is destroyed then, unless it is
// being created (ElementAdded removes it).
bool ItemRefresh(ProgressItem* it, bool creating) {
    MsnProgressEntry entry = {};
    if (!MissionCliGetProgressEntry(it->entryId, &entry)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionProgress: entry %u is gone; its item is removed", it->entryId);
        // During creation the frame is left alone, since it is still inside its FrameCreate call.
        // ElementAdded asks for the entry again afterwards and destroys the item there.
        if (!creating)
            FrameDestroy(it->frameId);
        return false;
    }
    // The server's texts: malformed ones are left out.
    const bool content = entry.text1 && entry.text1[0] && TextValidateCoded(entry.text1);
    // Each text is checked on its own, so a malformed tip does not cost the item its visible text,
    // and the other way round. A null or empty text is simply absent and is not logged.
    const bool tip = entry.text2 && entry.text2[0] && TextValidateCoded(entry.text2);
    if ((entry.text1 && entry.text1[0] && !content) || (entry.text2 && entry.text2[0] && !tip))
        LogMsg(LOG_SEVERITY_WARNING, "MissionProgress: entry %u has a malformed text, left out", it->entryId);
    if (unsigned text = FrameGetChild(it->frameId, MISSION_PROGRESS_ITEM_CHILD_TEXT)) {
        // A missing or malformed text clears the control, so the text of an earlier state of the
        // entry does not stay on show.
        if (content)
            CtlTextSetCodedText(text, entry.text1);
        else
            CtlTextSetText(text, L"");
    }
    if (tip)
        FrameSetTip(it->frameId, 0, UiTipTextProc, entry.text2,
                    (unsigned)((wcslen(entry.text2) + 1) * sizeof(wchar_t)));
    // A changed text can change the item's height, which the bar's share of the client area
    // depends on.
    FrameRelayout(it->frameId);
    return true;
}

// The element sends the orientation to its items in every layout pass, so an unchanged value must
// return early. Otherwise each pass would ask for another layout from inside itself. On a change
// the bar is told first, then the text is hidden or shown, and the relayout comes last so that it
// sees both.
void ItemSetOrientation(ProgressItem* it, unsigned orientation) {
    if (!(orientation < MISSION_PROGRESS_ORIENTATIONS)) {
        AssertFail("orientation < MISSION_PROGRESS_ORIENTATIONS", __FILE__, __LINE__);
        return;
    }
    if (orientation == it->orientation)
        return;
    it->orientation = orientation;
    if (unsigned bar = FrameGetChild(it->frameId, MISSION_PROGRESS_ITEM_CHILD_BAR))
        FrameSendMessage(bar, MISSION_PROGRESS_MSG_ORIENTATION, orientation, 0);
    if (unsigned text = FrameGetChild(it->frameId, MISSION_PROGRESS_ITEM_CHILD_TEXT))
        FrameShow(text, orientation == 0);
    FrameInvalidate(it->frameId);
    FrameRelayout(it->frameId);
}

// A limit of 0 in one direction leaves that direction to the child: the size queries here answer
// with their natural size when they find 0.
FrameSizeF Measure(unsigned frame, float w, float h) {
    const FrameSizeF limits = {w, h};
    return FrameCalcDims(frame, &limits);
}

// ---- element ----

struct ProgressElement {
    unsigned frameId = 0;
    ProgressPlace place;
};

// The entry id doubles as the item's child code, which is how a later add or remove finds it. An
// existing item, such as one still fading out, is used again instead of being created twice.
void ElementAdded(ProgressElement* e, uintptr_t param) {
    const uint32_t* record = reinterpret_cast<const uint32_t*>(param);
    if (!record)
        return;
    unsigned item = FrameGetChild(e->frameId, record[0]);
    if (!item)
        item = FrameCreate(e->frameId, PROGRESS_ITEM_STYLE, record[0], MissionProgressItemProc, (void*)record,
                           L"ProgressItem");
    if (!item || !FrameIsValid(item))
        return;
    // The entry is read here just to learn whether it exists. The item's create handler cannot
    // report a failed ItemRefresh, so an item whose entry has gone would otherwise stay on screen
    // empty.
    MsnProgressEntry entry = {};
    if (!MissionCliGetProgressEntry(record[0], &entry)) {
        // Gone before it was read (logged by the item).
        FrameDestroy(item);
        return;
    }
    // Opacity is set to 0 before the fade starts, so the item is not drawn at full strength first.
    FrameSetOpacity(item, 0.0f);
    FrameFadeOpacity(item, 0.0f, 1.0f, PROGRESS_FADE_IN, 0);
    FrameRelayout(e->frameId);
}

void ElementRemoved(ProgressElement* e, uintptr_t param) {
    const uint32_t* record = reinterpret_cast<const uint32_t*>(param);
    if (!record)
        return;
    // A removal for an entry without an item is ignored. Until the fade has run out the item is
    // still a child, so it goes on taking its place in ElementLayout and the others do not move up
    // yet.
    if (unsigned item = FrameGetChild(e->frameId, record[0]))
        FrameFadeOpacity(item, 1.0f, 0.0f, PROGRESS_FADE_OUT, FRAME_FADE_DESTROY);
}

// Items are stacked in child order from the edge named by e->place, with coordinates running from
// the lower left. With H = 100 and two items 20 high, a lower element places them at y 0 and 23,
// an upper one at 80 and 57. A square area counts as tall.
void ElementLayout(ProgressElement* e, float W, float H) {
    const bool wide = H < W;
    float along = 0;
    for (unsigned item = FrameGetRelation(e->frameId, FRAME_REL_CHILD_FIRST, 0); item;
         item = FrameGetRelation(e->frameId, FRAME_REL_CHILD_NEXT, item)) {
        // The orientation must be sent before the item is measured, because its size query answers
        // differently for each orientation.
        FrameSendMessage(item, MISSION_PROGRESS_MSG_ORIENTATION, wide ? 0 : 1, 0);
        const FrameSizeF size = wide ? Measure(item, W, 0) : Measure(item, 0, H);
        FramePointF at;
        if (wide) {
            at.x = e->place.left ? 0 : W - size.w;
            at.y = e->place.lower ? along : H - size.h - along;
            along += size.h + PROGRESS_ROW_GAP;
        } else {
            // Vertical bars grow inwards from the side edge. With W = 100 and bars 16 wide they
            // land at x 0 and 18 on the left, or at 84 and 66 on the right.
            at.x = e->place.left ? along : W - size.w - along;
            at.y = e->place.lower ? 0 : H - size.h;
            along += size.w + PROGRESS_COLUMN_GAP;
        }
        FrameSetPlacement(item, &at, &size);
    }
}

}  // namespace

unsigned GmMissionProgressPosition(float value) {
    // The comparison is written so that a NaN fails it and gives 0. Values of 1 and above give
    // 2048; 0.3 gives 614.4, which rounds to 614.
    const float v = value > 0 ? (value < 1 ? value : 1.0f) : 0.0f;
    return (unsigned)lroundf(v * (float)MISSION_PROGRESS_RANGE);
}

// dt is in seconds. The cubic in the denominator approximates exp(x), so k stays between 0 and 1
// for any dt of 0 or more and a long frame does not make the spring run away. With dt 0 nothing
// changes.
void GmMissionProgressSmooth(double* shown, double* velocity, double target, double dt) {
    const double omega = 2.0 / PROGRESS_SMOOTH_SECONDS;
    const double x = omega * dt;
    const double k = 1.0 / (1.0 + x + x * x / 2.0 + x * x * x / 6.0);
    // Worked example from rest, shown 0, target 1, dt 0.1: omega is 4, x 0.4 and k about 0.671.
    // Then d is -1 and g is -0.4, so shown becomes 1 - 0.671 x 1.4, about 0.061, and velocity
    // about 1.07.
    const double d = *shown - target;
    const double g = (*velocity + omega * d) * dt;
    *shown = target + k * (d + g);
    *velocity = k * (*velocity - omega * g);
}

int MissionProgressBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ProgressBar* b = static_cast<ProgressBar*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (b)
                break;
            // If the allocation fails the frame's slot stays null. The handlers below therefore
            // check b before using it, and the frame lives on without content.
            b = new (std::nothrow) ProgressBar();
            if (!b)
                break;
            *hdr->param = b;
            const unsigned id = hdr->frameId;
            b->frameId = id;
            b->entryId = EntryIdOf(param1);
            b->smooth = MissionCliGetMissionId() == MISSION_PROGRESS_SMOOTH_MISSION;
            // The meter must exist and know its range before BarRefresh runs at the end of this
            // case, since BarRefresh looks it up as a child and sends positions on the 0..2048
            // scale.
            if (unsigned meter = FrameCreate(id, PROGRESS_METER_STYLE, MISSION_PROGRESS_BAR_CHILD_METER,
                                             UiCtlProgressMeterProc, nullptr, L"Meter"))
                FrameSendMessage(meter, CTL_PROGRESS_MSG_SET_MAX, MISSION_PROGRESS_RANGE, 0);
            // Ticks are asked for just by a smooth bar, so the others cost nothing per frame.
            if (b->smooth)
                FrameRegisterMessage(id, FRAME_MSG_TICK);
            FrameRegisterMessage(id, MISSION_PROGRESS_UI_CHANGED);
            BarRefresh(b, true);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete b;
            *hdr->param = nullptr;
            break;
        case MISSION_PROGRESS_MSG_ORIENTATION:
            // The bar stores the orientation without asking for a layout. The item, which sent it,
            // does that for both of them.
            if (b)
                b->orientation = (unsigned)param1;
            return 1;
        case MISSION_PROGRESS_UI_CHANGED: {
            const uint32_t* record = reinterpret_cast<const uint32_t*>(param2);
            // The change message names one entry, but every bar that has registered for it must
            // expect it, so the id is compared first. After BarRefresh b may be deleted and is not
            // used again.
            if (b && record && record[0] == b->entryId)
                BarRefresh(b, false);
            return 1;
        }
        case FRAME_MSG_TICK: {
            const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
            if (b && b->smooth && step) {
                // The step goes on after the target is reached; the meter position then simply
                // repeats. The tick is also passed on to the default handler.
                GmMissionProgressSmooth(&b->shown, &b->velocity, b->target, step->step);
                BarSetPosition(b, (float)b->shown);
            }
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (unsigned meter = FrameGetChild(hdr->frameId, MISSION_PROGRESS_BAR_CHILD_METER)) {
                    const FramePointF at = {0, 0};
                    const FrameSizeF size = {r->clientWidth, r->clientHeight};
                    FrameSetPlacement(meter, &at, &size);
                }
            return 1;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !b)
                break;
            // Along its length the bar takes what is offered, but at least 150; across it is 16.
            // An offer of 400 to a horizontal bar gives 400 x 16, no offer gives 150 x 16.
            const float w = q->availWidth < PROGRESS_UNLIMITED ? q->availWidth : 0.0f;
            const float h = q->availHeight < PROGRESS_UNLIMITED ? q->availHeight : 0.0f;
            if (b->orientation == 0)
                *q->result = {w > PROGRESS_BAR_MIN ? w : PROGRESS_BAR_MIN, PROGRESS_BAR_THICK};
            else
                *q->result = {PROGRESS_BAR_THICK, h > PROGRESS_BAR_MIN ? h : PROGRESS_BAR_MIN};
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int MissionProgressItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ProgressItem* it = static_cast<ProgressItem*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (it)
                break;
            it = new (std::nothrow) ProgressItem();
            if (!it)
                break;
            *hdr->param = it;
            const unsigned id = hdr->frameId;
            it->frameId = id;
            it->entryId = EntryIdOf(param1);
            // The record is a local array. That is enough because the bar copies the id into its
            // own entryId in its create handler and keeps no pointer to it.
            const uint32_t record[1] = {it->entryId};
            FrameCreate(id, PROGRESS_BAR_STYLE, MISSION_PROGRESS_ITEM_CHILD_BAR, MissionProgressBarProc,
                        (void*)record, L"Bar");
            if (unsigned text = FrameCreate(id, PROGRESS_TEXT_STYLE, MISSION_PROGRESS_ITEM_CHILD_TEXT,
                                            ProgressTextProc, nullptr, L"Text"))
                (void)text;
            // This is the placement for the right half, matching the default ProgressPlace. The
            // FRAME_MSG_PLACED case corrects it once the item is known to lie on the left.
            FrameSetTipPlacement(id, PROGRESS_TIP_ANCHOR, PROGRESS_TIP_PLACE, 0, 0);
            // Runs after both children exist, because it fills the text child. The result is not
            // used here: ElementAdded repeats the check.
            ItemRefresh(it, true);
            FrameRegisterMessage(id, MISSION_PROGRESS_UI_CHANGED);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete it;
            *hdr->param = nullptr;
            break;
        case MISSION_PROGRESS_MSG_ORIENTATION:
            if (it)
                ItemSetOrientation(it, (unsigned)param1);
            return 1;
        case MISSION_PROGRESS_UI_CHANGED: {
            const uint32_t* record = reinterpret_cast<const uint32_t*>(param2);
            if (it && record && record[0] == it->entryId)
                ItemRefresh(it, false);
            return 1;
        }
        case FRAME_MSG_PLACED:
            if (const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(param1))
                if (it) {
                    const ProgressPlace p = PlaceOf(it->frameId, r);
                    // Comparing first keeps every small move from setting the tip and redrawing;
                    // work is done just when the centre changes halves.
                    if (p.lower != it->place.lower || p.left != it->place.left) {
                        it->place = p;
                        ItemSetTipPlacement(it);
                        FrameInvalidate(it->frameId);
                    }
                }
            break;
        case FRAME_MSG_CONTENT:
            if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1))
                if (r->layerMask & 0x1) {
                    wchar_t path[ARCHIVE_PATH_CHARS];
                    ArchiveFileIdToPath(PROGRESS_ITEM_ART, path);
                    FrameAddContentArt(hdr->frameId, &r->frameRect, path,
                                       Coord2u{PROGRESS_ITEM_ART_SIZE, PROGRESS_ITEM_ART_SIZE}, PROGRESS_ART_TEX_OP, 0,
                                       0, nullptr);
                }
            break;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (!r || !it)
                return 1;
            const float w = r->clientWidth, h = r->clientHeight;
            const unsigned bar = FrameGetChild(hdr->frameId, MISSION_PROGRESS_ITEM_CHILD_BAR);
            const unsigned text = FrameGetChild(hdr->frameId, MISSION_PROGRESS_ITEM_CHILD_TEXT);
            // The text sits at the top edge and the bar takes the rest below it. In a client area
            // of 200 x 36 with a text 20 high, the text goes to y 16 and the bar gets 200 x 16 at
            // y 0.
            float top = h;
            if (it->orientation == 0 && text) {
                const FrameSizeF size = Measure(text, w, 0);
                const FramePointF at = {0, h - size.h};
                FrameSetPlacement(text, &at, &size);
                top -= size.h;
            }
            if (bar) {
                const FramePointF at = {0, 0};
                // A text taller than the client area would leave a negative height, so the bar's
                // height stops at 0.
                const FrameSizeF size = {w, top > 0 ? top : 0};
                FrameSetPlacement(bar, &at, &size);
            }
            return 1;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !it)
                break;
            const unsigned bar = FrameGetChild(hdr->frameId, MISSION_PROGRESS_ITEM_CHILD_BAR);
            const unsigned text = FrameGetChild(hdr->frameId, MISSION_PROGRESS_ITEM_CHILD_TEXT);
            const float w = q->availWidth < PROGRESS_UNLIMITED ? q->availWidth : 0.0f;
            const float h = q->availHeight < PROGRESS_UNLIMITED ? q->availHeight : 0.0f;
            if (it->orientation == 0) {
                // Horizontal: the text is measured at the offered width, as it may wrap there, and
                // its height is added to the bar's. A text 20 high over a bar of 16 gives 36.
                // Without an offered width the bar's natural width is used.
                const float th = text ? Measure(text, w, 0).h : 0.0f;
                const FrameSizeF b = bar ? Measure(bar, w, 0) : FrameSizeF{w, 0};
                *q->result = {w > 0 ? w : b.w, th + b.h};
            } else {
                // Vertical: the hidden text is left out, so the item is exactly as wide as its
                // bar.
                const FrameSizeF b = bar ? Measure(bar, 0, h) : FrameSizeF{0, h};
                *q->result = {b.w, h > 0 ? h : b.h};
            }
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMissionProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ProgressElement* e = static_cast<ProgressElement*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (e)
                break;
            e = new (std::nothrow) ProgressElement();
            if (!e)
                break;
            *hdr->param = e;
            e->frameId = hdr->frameId;
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            FrameRegisterMessage(hdr->frameId, MISSION_PROGRESS_UI_ADDED);
            FrameRegisterMessage(hdr->frameId, MISSION_PROGRESS_UI_REMOVED);
            break;
        case FRAME_MSG_DESTROY:
            delete e;
            *hdr->param = nullptr;
            break;
        case MISSION_PROGRESS_UI_ADDED:
            if (e)
                ElementAdded(e, param2);
            return 1;
        case MISSION_PROGRESS_UI_REMOVED:
            if (e)
                ElementRemoved(e, param2);
            return 1;
        case FRAME_MSG_PLACED:
            if (const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(param1))
                if (e) {
                    const ProgressPlace p = PlaceOf(e->frameId, r);
                    // The halves decide from which edge ElementLayout stacks, so a change needs a
                    // new layout as well as a redraw.
                    if (p.lower != e->place.lower || p.left != e->place.left) {
                        e->place = p;
                        FrameInvalidate(e->frameId);
                        FrameRelayout(e->frameId);
                    }
                }
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (e)
                    ElementLayout(e, r->clientWidth, r->clientHeight);
            return 1;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result)
                break;
            *q->result = {q->availWidth, q->availHeight};
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
