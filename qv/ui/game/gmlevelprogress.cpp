// The level progress bar.
//
// The element holds the stat bar (child 1) and, while preference flag 49
// is set, a hint balloon (child 0) that points new players at it.  The bar
// shows the experience within the current level's range, redrawn on the
// character client's stat broadcasts (experience without text, the level
// with text); the element's placement decides whether the bar runs across
// or up and on which side of it the hint sits.  A click on the bar makes
// the controlled character the manual target (and announces it while the
// announce key is down); the hint's close raises notification 6, which the
// game view answers.
//
// The range comes from the experience curve; the end of the top level is
// tested before any comparison, and an experience outside its range (a
// value of the server) is clamped rather than asserted on.
#include "qv/ui/game/gmlevelprogress.h"

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uictlsmall.h"

namespace {

// The two LEVEL_STAT numbers serve twice: as the index given to CharCliGetStat and as the param1
// that CHAR_UI_STAT_CHANGED is compared with, so both uses must keep the same numbering.
enum : unsigned {
    LEVEL_BAR_STYLE = 0x10080,
    LEVEL_BAR_MOUSE = 17,
    LEVEL_BAR_SKIN = 4,
    LEVEL_HINT_STYLE = 0x20120,
    LEVEL_STAT_EXPERIENCE = 0,
    LEVEL_STAT_LEVEL = 9,
    LEVEL_ACTION_ANNOUNCE = 2,
};

const float LEVEL_BAR_RATIO = 0.08f;
const float LEVEL_BAR_MIN = 4.0f;

// Lives in the frame's param slot from LevelCreate to FRAME_MSG_DESTROY. The three marks are the
// last placement LevelPlaced saw; they steer only the balloon's position in LevelLayout, never the
// bar's.
struct LevelProgress {
    unsigned frameId;
    bool vertical, above, right;
};

LevelProgress* LevelGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<LevelProgress*>(*hdr->param) : nullptr;
}

// The hint balloon: a mark-up text in the hint panel's look; a click on it
// closes it (notification 6 to the element).
int LevelHintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answering the class query makes the mark-up text control the base class, which is what lets
    // LevelCreateHint set a coded text on this frame.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlTextMlProc);
        return 0;
    }
    if (hdr->frameId && hdr->msgId == FRAME_MSG_BUTTON_DOWN) {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Button 0 is taken and goes no further; other buttons fall through to the default
        // handling. The balloon does not destroy itself here: LevelNotify clears the preference
        // flag, and the flag's change message removes it.
        if (m && m->button == 0) {
            FrameNotify(hdr->frameId, GM_LEVEL_PROGRESS_NOTIFY_HINT, 0, 0);
            return 1;
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

void LevelCreateHint(unsigned frameId) {
    // The flag can be set again while the balloon is up, for instance by a second level gained, so
    // an existing child is kept instead of creating a duplicate.
    if (FrameGetChild(frameId, GM_LEVEL_PROGRESS_CHILD_HINT))
        return;
    const unsigned hint =
        FrameCreate(frameId, LEVEL_HINT_STYLE, GM_LEVEL_PROGRESS_CHILD_HINT, LevelHintProc, nullptr, L"Hint");
    if (!hint)
        return;
    FramePushClass(hint, UiCtlHintProc, UI_CTL_HINT_CLOSABLE);
    CtlTextMlSetCodedText(hint, TextEncodeId(GM_LEVEL_PROGRESS_TEXT_HINT));
    // A new balloon has no position of its own until LevelLayout measures and places it, so the
    // element asks for another layout.
    FrameRelayout(frameId);
}

void LevelDestroyHint(unsigned frameId) {
    if (unsigned hint = FrameGetChild(frameId, GM_LEVEL_PROGRESS_CHILD_HINT))
        FrameDestroy(hint);
}

void LevelRefresh(unsigned frameId, bool withText) {
    const unsigned bar = FrameGetChild(frameId, GM_LEVEL_PROGRESS_CHILD_BAR);
    if (!bar)
        return;
    const uint32_t experience = CharCliGetStat(LEVEL_STAT_EXPERIENCE);
    uint32_t start = 0, end = 0;
    CharDataExperienceGetSkillRange(experience, &start, &end);
    // Starts as a full bar of 1 of 1; GmLevelProgressRange overwrites both values on each of its
    // paths. Experience 1500 in a level of 1000..3000 gives max 2000 and value 500, a quarter of
    // the bar.
    uint32_t max = 1, value = 1;
    GmLevelProgressRange(experience, start, end, &max, &value);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, max, 0);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, value, 0);
    // The label depends on the level alone, so experience changes skip encoding it again. The
    // encoder's arguments are type and value pairs closed by 0u.
    if (withText)
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_LABEL,
                         (uintptr_t)TextEncodeIdArgs(GM_LEVEL_PROGRESS_TEXT_LEVEL, (unsigned)TEXT_PARAM_NUM1,
                                                     (unsigned)CharCliGetStat(LEVEL_STAT_LEVEL), 0u),
                         0);
}

void LevelCreate(const FrameMsgHdr* hdr) {
    // The state is stored in the slot before any child exists, because messages that reach
    // GmLevelProgressProc while the children are made look it up there. If the allocation fails
    // the slot stays null and the element has neither bar nor hint.
    LevelProgress* s = new (std::nothrow) LevelProgress{hdr->frameId, false, false, false};
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    // The element itself gives up all its mouse flags and only the bar gets some back, so the area
    // around the bar does not catch clicks.
    FrameSetMouseFlags(id, 0, ~0u);
    if (unsigned bar = FrameCreate(id, LEVEL_BAR_STYLE, GM_LEVEL_PROGRESS_CHILD_BAR, UiCtlProgressStatProc, nullptr,
                                   L"Bar")) {
        FrameSetMouseFlags(bar, LEVEL_BAR_MOUSE, ~(unsigned)LEVEL_BAR_MOUSE);
        FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, LEVEL_BAR_SKIN, 0);
    }
    if (PrefGetFlag(GM_LEVEL_PROGRESS_PREF_HINT))
        LevelCreateHint(id);
    // The first refresh includes the text, since the bar has no label yet and the next level
    // broadcast may be far off.
    LevelRefresh(id, true);
    // The casts give the braced list a single element type; a range-for over enumerators of
    // different enum types would not compile.
    for (unsigned msg : {(unsigned)CHAR_UI_ATTRIB_POINTS, (unsigned)CHAR_UI_STAT_CHANGED,
                         (unsigned)PREF_MSG_FLAG_CHANGED})
        FrameRegisterMessage(id, msg);
}

void LevelNotify(LevelProgress* s, const FrameNotifyRecord* n) {
    // The balloon's click arrives as a child's notification and is raised again in the element's
    // own name, so the element's parent hears it too.
    if (n->childId == GM_LEVEL_PROGRESS_CHILD_HINT && n->notifyId == GM_LEVEL_PROGRESS_NOTIFY_HINT) {
        const unsigned id = s->frameId;
        FrameNotify(id, GM_LEVEL_PROGRESS_NOTIFY_HINT, 0, 0);
        // A listener may destroy the element during the notification, and the state s with it.
        // That is why the id was copied first, and why it is checked before anything else is done.
        if (FrameIsValid(id))
            PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 0);
        return;
    }
    if (n->childId == GM_LEVEL_PROGRESS_CHILD_BAR && n->notifyId == FRAME_NOTIFY_MOUSE && n->param1 == 0) {
        const uint32_t agent = CharCliGetControlledAgent();
        // There may be no controlled character, or its agent may not be in the view yet; neither
        // can be made a target, so the click does nothing.
        if (!agent || !AgentViewIsAgentValid(agent))
            return;
        AgentViewSetManualTarget(agent);
        if (ChatIsAnnounceKeyDown())
            CharCliSendAgentAction(LEVEL_ACTION_ANNOUNCE, agent);
    }
}

void LevelPlaced(LevelProgress* s, const FramePlacedRecord* r) {
    // Must agree with GmLevelProgressSize, which also treats a square as horizontal.
    const bool vertical = r->height > r->width;
    // Compares centres, with y growing upwards. In a parent of 1000 x 800, an element of 200 x 16
    // at (700, 20) has its centre at (800, 28): right is true as 500 < 800, and above is true as
    // 400 > 28, so the balloon goes over the bar and lines up with its right end.
    const bool above = r->parentHeight / 2 > r->y + r->height / 2;
    const bool right = r->parentWidth / 2 < r->x + r->width / 2;
    // Relayout may cause another placement message; stopping when nothing changed keeps the two
    // from feeding each other.
    if (vertical == s->vertical && above == s->above && right == s->right)
        return;
    s->vertical = vertical;
    s->above = above;
    s->right = right;
    FrameInvalidateRect(s->frameId);
    FrameRelayout(s->frameId);
}

void LevelLayout(LevelProgress* s, float width, float height) {
    const unsigned id = s->frameId;
    if (unsigned bar = FrameGetChild(id, GM_LEVEL_PROGRESS_CHILD_BAR)) {
        const FramePointF at = {0, 0};
        const FrameSizeF size = {width, height};
        FrameSetPlacement(bar, &at, &size);
    }
    const unsigned hint = FrameGetChild(id, GM_LEVEL_PROGRESS_CHILD_HINT);
    if (!hint)
        return;
    const FrameSizeF limits = {0, 0};
    FrameSizeF size = FrameCalcDims(hint, &limits);
    FramePointF at = {0, 0};
    // Beside a vertical bar the balloon keeps its measured width and is centred on the bar; x goes
    // negative when it is the wider of the two.
    if (s->vertical) {
        at.x = width / 2 - size.w / 2;
    } else {
        // Over a horizontal bar the balloon is at least as wide as the bar. With a bar of 200, a
        // balloon of 150 grows to 200 and sits at x 0; one of 300 sits at -100 on the right half
        // of the screen, so it extends inwards, and at 0 on the left half.
        if (size.w < width)
            size.w = width;
        at.x = s->right ? width - size.w : 0;
    }
    // Leaves one unit between balloon and bar: the balloon starts at height + 1 above it, or ends
    // at -1 below it. Either way it lies outside the element's own rectangle.
    at.y = s->above ? height + 1 : -1 - size.h;
    FrameSetPlacement(hint, &at, &size);
}

}  // namespace

void GmLevelProgressRange(uint32_t experience, uint32_t start, uint32_t end, uint32_t* max, uint32_t* value) {
    if (end == GM_LEVEL_PROGRESS_TOP) {
        *max = *value = 1;
        return;
    }
    // An empty range would give a maximum of 0, and a reversed one would wrap in the unsigned
    // subtraction below.
    if (end <= start) {
        LogMsg(LOG_SEVERITY_WARNING, "GmLevelProgress: empty level range %u..%u", start, end);
        *max = *value = 1;
        return;
    }
    // With 1000..3000, an experience of 900 becomes 1000 (value 0) and 3500 becomes 3000 (value
    // 2000 of 2000). Without the clamp 900 - 1000 would wrap to a huge value. An experience equal
    // to end is accepted and fills the bar.
    if (experience < start || experience > end) {
        LogMsg(LOG_SEVERITY_WARNING, "GmLevelProgress: experience %u outside %u..%u, clamped", experience, start,
               end);
        experience = experience < start ? start : end;
    }
    *max = end - start;
    *value = experience - start;
}

void GmLevelProgressSize(float width, float height, float* outWidth, float* outHeight) {
    *outWidth = width;
    *outHeight = height;
    // 300 x 40 gives a height of 24; 600 x 40 would want 48 and is held to 40. The minimum is
    // applied last, so 30 x 30 gives 4 rather than 2.4.
    if (height <= width) {
        const float h = LEVEL_BAR_RATIO * width < height ? LEVEL_BAR_RATIO * width : height;
        *outHeight = h > LEVEL_BAR_MIN ? h : LEVEL_BAR_MIN;
    } else {
        const float w = LEVEL_BAR_RATIO * height < width ? LEVEL_BAR_RATIO * height : width;
        *outWidth = w > LEVEL_BAR_MIN ? w : LEVEL_BAR_MIN;
    }
}

int GmLevelProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    LevelProgress* s = LevelGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A filled slot at creation means the message came twice; creating again would leak the
        // first state and try to make the children anew.
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        LevelCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (s) {
                // With a state, every child notification counts as handled, including those
                // LevelNotify ignores.
                LevelNotify(s, n);
                return 1;
            }
        break;
    case FRAME_MSG_PLACED:
        if (const FramePlacedRecord* r = reinterpret_cast<const FramePlacedRecord*>(param1))
            if (s)
                LevelPlaced(s, r);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                LevelLayout(s, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        GmLevelProgressSize(q->availWidth, q->availHeight, &q->result->w, &q->result->h);
        return 1;
    }
    case CHAR_UI_ATTRIB_POINTS:
        // Once no attribute points are left to spend the hint has done its job; clearing the flag
        // closes the balloon.
        if (const CharUiAttribValue* record = reinterpret_cast<const CharUiAttribValue*>(param1))
            if (record->value == 0)
                PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 0);
        return 1;
    case CHAR_UI_STAT_CHANGED:
        if (param1 == LEVEL_STAT_EXPERIENCE) {
            LevelRefresh(hdr->frameId, false);
        } else if (param1 == LEVEL_STAT_LEVEL) {
            LevelRefresh(hdr->frameId, true);
            // Each level change turns the hint on again, even if the player closed it before.
            PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 1);
        }
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == GM_LEVEL_PROGRESS_PREF_HINT) {
            // Creation and removal follow the flag, so whichever code changes the preference, the
            // balloon stays in step with it. param2 is the flag's new value.
            if (param2)
                LevelCreateHint(hdr->frameId);
            else
                LevelDestroyHint(hdr->frameId);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
