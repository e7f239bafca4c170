// Skill progress control and its flashes.  The control keeps the skill,
// whether the bar stands above the icon, and the icon's rectangle, over
// which the flashes are placed when they start.  The bar is the client's
// action progress bar: the control gives it a range in milliseconds and a
// fill rate of 1000 per second, so the bar fills over the activation.
#include "qv/ui/game/controls/gmctlskillprogress.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/uictlprogress.h"

namespace {

enum : unsigned {
    GM_PROGRESS_CHILD_STYLES = 0x100,
    GM_PROGRESS_SKIN_RESET = 0,
    GM_PROGRESS_SKIN_DONE = 2,
    GM_PROGRESS_SKIN_RUNNING = 3,
    GM_PROGRESS_TIP_ANCHOR = 3,
    GM_PROGRESS_TIP_ABOVE = 3,
    GM_PROGRESS_TIP_BELOW = 10,
    GM_FLASH_TIMER = 0,
    // A bit index as well as a layer number: the content handler tests 1 << 5 = 0x20 in the layer
    // mask before it draws.
    GM_FLASH_LAYER = 5,
    GM_FLASH_TEX_OP = 4,
    GM_FLASH_FADE_IN_FROM_ZERO = 4,
    GM_FLASH_FADE_DESTROY = 1,
};
const float GM_PROGRESS_WIDE_RATIO = 1.2f;

// Allocated on create and deleted on destroy, with the pointer kept in the frame's param slot. The
// icon rectangle is kept even while no flash exists, because a flash can start between two layouts
// and must be placed at once.
struct GmProgressState {
    unsigned frameId;
    uint32_t skillId;
    bool barAbove;
    FrameRectF iconRect;
};

// Look of one flash, found by its child id. Times are in seconds. The fade-out starts when the
// fade-in ends, so the first entry lasts 0.2 + 1.1 = 1.3 s and the glow 1.3 + 2.5 = 3.8 s.
struct GmFlashLook {
    unsigned child;
    uint32_t art;
    float fadeIn, opacity, fadeOut;
    int layer;
};
const GmFlashLook GM_FLASH_LOOKS[] = {
    {GM_CTL_SKILL_PROGRESS_CHILD_FLASH_DONE, 155927, 0.2f, 0.8f, 1.1f, 4},
    {GM_CTL_SKILL_PROGRESS_CHILD_FLASH_STOP, 155929, 0.2f, 1.0f, 0.7f, 3},
    {GM_CTL_SKILL_PROGRESS_CHILD_FLASH_GLOW, 155931, 1.3f, 0.7f, 2.5f, 2},
};

GmProgressState* GmProgressGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmProgressState*>(*hdr->param) : nullptr;
}

// The style bit is negative: a control created without it has an icon. Flashes lie over the icon,
// so a control without one shows none.
bool GmProgressHasIcon(const FrameMsgHdr* hdr) {
    return !(hdr->styles & GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON);
}

unsigned GmProgressBar(unsigned frameId) { return FrameGetChild(frameId, GM_CTL_SKILL_PROGRESS_CHILD_BAR); }

// Turns corners into position and size. Frame id 0, a child that does not exist, is skipped, which
// lets the layout pass on FrameGetChild results unchecked.
void GmProgressPlaceRect(unsigned frameId, const FrameRectF& rect) {
    if (!frameId)
        return;
    const FramePointF position = {rect.x0, rect.y0};
    const FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
    FrameSetPlacement(frameId, &position, &size);
}

void GmProgressFlash(const FrameMsgHdr* hdr, unsigned child) {
    if (!GmProgressHasIcon(hdr))
        return;
    const GmProgressState* state = GmProgressGet(hdr);
    for (const GmFlashLook& look : GM_FLASH_LOOKS) {
        if (look.child != child)
            continue;
        // Flashes of one kind share a child id, so one still fading is destroyed before its
        // successor takes the id. Repeated flashes restart and do not pile up.
        if (const unsigned old = FrameGetChild(hdr->frameId, child))
            FrameDestroy(old);
        // This record lives on the stack. The flash procedure takes its own copy during
        // FrameCreate, since its timer and drawing need the values after this function has
        // returned.
        GmCtlSkillFlashCreate create = {look.art, 16, 16, {8.0f, 4.0f, 8.0f, 4.0f}, look.fadeIn, look.opacity,
                                        look.fadeOut};
        const unsigned flash =
            FrameCreate(hdr->frameId, GM_PROGRESS_CHILD_STYLES, child, GmCtlSkillFlashProc, &create, nullptr);
        FrameSetLayer(flash, look.layer);
        if (state)
            GmProgressPlaceRect(flash, state->iconRect);
    }
}

// The state must be in the param slot before messages that need it arrive; the handlers read it
// from there and tolerate its absence. A slot already filled means a second create, which is
// refused so that the first state is not leaked.
void GmProgressCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    GmProgressState* state = new GmProgressState{hdr->frameId, 0, false, {0, 0, 0, 0}};
    *hdr->param = state;
    if (GmProgressHasIcon(hdr))
        FrameCreate(hdr->frameId, 0, GM_CTL_SKILL_PROGRESS_CHILD_ICON, SkillImageProc, nullptr, nullptr);
    const unsigned bar = FrameCreate(hdr->frameId, GM_PROGRESS_CHILD_STYLES, GM_CTL_SKILL_PROGRESS_CHILD_BAR,
                                     UiCtlProgressActionProc, nullptr, nullptr);
    if (bar) {
        FrameSetLayer(bar, 0);
        FrameSetMouseFlags(bar, 0, 0xFFFFFFFFu);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, GM_PROGRESS_SKIN_RUNNING, 0);
    }
}

// Setting the same skill again returns early. An id without a record is treated as skill 0: the
// image is sent 0, the tip is removed, the label falls back to text id 1, and GET_SKILL later
// reports 0.
void GmProgressSetSkill(const FrameMsgHdr* hdr, uint32_t skill) {
    GmProgressState* state = GmProgressGet(hdr);
    if (!state || state->skillId == skill)
        return;
    // Skill ids come from the server's activation messages.
    const ConstSkill* record = skill ? GmSkillGetRecord(skill, "GmCtlSkillProgressProc") : nullptr;
    if (skill && !record)
        skill = 0;
    if (GmProgressHasIcon(hdr)) {
        const unsigned icon = FrameGetChild(hdr->frameId, GM_CTL_SKILL_PROGRESS_CHILD_ICON);
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
        if (icon && skill) {
            const TipSkillMsgCreate tip = {skill, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
            FrameSetTip(icon, 0, GmTipSkillProc, &tip, sizeof(tip));
        } else if (icon) {
            FrameClearTip(icon);
        }
    }
    FrameSendMessage(GmProgressBar(hdr->frameId), CTL_PROGRESS_MSG_SET_LABEL,
                     (uintptr_t)TextEncodeId(record ? record->nameTextId : 1), 0);
    state->skillId = skill;
}

// Restarts the bar from zero. Rates travel as the address of a float, because the message
// parameter is an integer. A null pointer counts as 0 s and takes the refused path.
void GmProgressStart(const FrameMsgHdr* hdr, const float* seconds) {
    const unsigned bar = GmProgressBar(hdr->frameId);
    const float s = seconds ? *seconds : 0.0f;
    const uint32_t range = GmCtlSkillProgressRange(s);
    if (!range) {
        // The activation time is the server's: an empty bar that does not
        // run rather than a range the bar cannot hold.
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillProgressProc: start of %g s refused; the bar stays empty", (double)s);
        // The maximum is 1, not 0, so the empty bar still has a valid range, 0 of 1. Rate 0 also
        // halts a bar left running by an earlier start.
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, 1, 0);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, 0, 0);
        const float stop = 0.0f;
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&stop, 0);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, GM_PROGRESS_SKIN_RUNNING, 0);
        return;
    }
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, range, 0);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, 0, 0);
    const float rate = (float)GM_CTL_SKILL_PROGRESS_RATE;
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&rate, 0);
    FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, GM_PROGRESS_SKIN_RUNNING, 0);
}

// Places icon, bar, live flashes and tip from the client size. The icon is a square of the shorter
// side, and y grows upwards, so its rectangle ends at the top edge h. The icon rectangle is stored
// first, since the flashes and the tip offset are taken from it.
void GmProgressLayout(const FrameMsgHdr* hdr, const FrameClientChangedRecord* record) {
    GmProgressState* state = GmProgressGet(hdr);
    if (!record || !state)
        return;
    const float w = record->clientWidth, h = record->clientHeight;
    const bool wide = GmCtlSkillProgressIsWide(w, h);
    const float s = w < h ? w : h;
    const bool hasIcon = GmProgressHasIcon(hdr);
    const unsigned icon = hasIcon ? FrameGetChild(hdr->frameId, GM_CTL_SKILL_PROGRESS_CHILD_ICON) : 0;
    state->iconRect = FrameRectF{0, h - s, s, h};
    if (hasIcon)
        GmProgressPlaceRect(icon, state->iconRect);

    const unsigned bar = GmProgressBar(hdr->frameId);
    const FrameSizeF zero = {0, 0};
    // The bar's own preferred height, measured with no size constraint; without a bar it is 0.
    const float b = bar ? FrameCalcDims(bar, &zero).h : 0.0f;
    FrameRectF barRect;
    // Wide: the bar fills the width beside the icon, centred and no taller than the client. At 200
    // x 40 with b = 16, the icon spans x 0 to 40 and the bar x 40 to 200, y 12 to 28.
    if (wide) {
        const float x = hasIcon ? s : 0.0f;
        const float height = b < h ? b : h;
        const float y = (h - height) / 2;
        barRect = FrameRectF{x, y, w, y + height};
    } else {
        // Otherwise the bar is as wide as the icon and lies against its upper or lower edge, which
        // can be outside the client area. At 50 x 50 with b = 10 it spans y 50 to 60 above, or -10
        // to 0 below.
        const float y = state->barAbove ? h : h - s - b;
        barRect = FrameRectF{0, y, s, y + b};
    }
    GmProgressPlaceRect(bar, barRect);
    // Flashes already running follow the icon when the control is resized; kinds not showing give
    // id 0 and are skipped.
    for (const GmFlashLook& look : GM_FLASH_LOOKS)
        GmProgressPlaceRect(FrameGetChild(hdr->frameId, look.child), state->iconRect);
    if (icon) {
        const float offsetX = barRect.x0 - state->iconRect.x0;
        // The tip has to clear the bar, so its offset goes to the bar's far edge: in the 50 x 50
        // example 50 + 10 = 60 above, and -10 below.
        const float offsetY = barRect.y0 - state->iconRect.y0 + (state->barAbove ? b : 0.0f);
        FrameSetTipPlacement(icon, GM_PROGRESS_TIP_ANCHOR, state->barAbove ? GM_PROGRESS_TIP_ABOVE : GM_PROGRESS_TIP_BELOW,
                             offsetX, offsetY);
    }
}

// Chooses the bar's side from the control's place on screen: with its centre in the lower half the
// bar goes above the icon, otherwise below. A redraw is requested when the side flips, not on each
// move.
void GmProgressPlaced(const FrameMsgHdr* hdr, const FramePlacedRecord* record) {
    GmProgressState* state = GmProgressGet(hdr);
    if (!record || !state)
        return;
    const FramePointF centre = {record->width / 2, record->height / 2};
    FramePointF mapped = {0, 0};
    FrameMapPoint(&mapped, hdr->frameId, &centre, 0);
    const bool above = mapped.y < FrameGetRootSize().h / 2;
    if (above != state->barAbove) {
        state->barAbove = above;
        FrameInvalidateRect(hdr->frameId);
    }
}

// Passes two child events on to the owner, parameters unchanged: mouse events from any child as
// FRAME_NOTIFY_EX + 1, and the bar's stop as FRAME_NOTIFY_EX. Other notifications end here.
void GmProgressChildNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* record) {
    if (!record)
        return;
    if (record->notifyId == FRAME_NOTIFY_MOUSE)
        FrameNotify(hdr->frameId, FRAME_NOTIFY_EX + 1, record->param1, record->param2);
    else if (record->notifyId == CTL_PROGRESS_NOTIFY_STOPPED && record->childId == GM_CTL_SKILL_PROGRESS_CHILD_BAR)
        FrameNotify(hdr->frameId, FRAME_NOTIFY_EX, record->param1, record->param2);
}

GmCtlSkillFlashCreate* GmFlashGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmCtlSkillFlashCreate*>(*hdr->param) : nullptr;
}

}  // namespace

// Converts seconds to the bar's range, with 0 meaning "refused": NaN, infinity, zero and negative
// times. Rounding up gives every accepted time at least 1, so 0.0004 s is not mistaken for a
// refusal; 1.5 s gives 1500.
uint32_t GmCtlSkillProgressRange(float seconds) {
    if (!isfinite(seconds) || !(seconds > 0.0f))
        return 0;
    const double range = ceil((double)seconds * GM_CTL_SKILL_PROGRESS_RATE);
    // Clamped before the cast, because converting a double too large for uint32_t is undefined
    // behaviour.
    return range >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)range;
}

// Wide from a ratio of 1.2 up: 120 x 100 is wide, 110 x 100 is not. A height of 0 is handled apart
// to avoid the division.
bool GmCtlSkillProgressIsWide(float width, float height) {
    return height > 0.0f ? width / height >= GM_PROGRESS_WIDE_RATIO : width > 0.0f;
}

// Frame events that end in break go on to FrameDefProc; the control's own messages return a result
// directly.
int GmCtlSkillProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmProgressCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete GmProgressGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        GmProgressChildNotify(hdr, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case FRAME_MSG_PLACED:
        GmProgressPlaced(hdr, reinterpret_cast<const FramePlacedRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        GmProgressLayout(hdr, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case GM_CTL_SKILL_PROGRESS_MSG_FLASH:
    case GM_CTL_SKILL_PROGRESS_MSG_FLASH_FULL: {
        GmProgressFlash(hdr, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_DONE);
        const unsigned bar = GmProgressBar(hdr->frameId);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, GM_PROGRESS_SKIN_DONE, 0);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_FLASH1, 0, 0);
        // The full variant sets 1 of 1, which shows a full bar whatever range the last start had
        // set.
        if (hdr->msgId == GM_CTL_SKILL_PROGRESS_MSG_FLASH_FULL) {
            FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, 1, 0);
            FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, 1, 0);
        }
        return 1;
    }
    case GM_CTL_SKILL_PROGRESS_MSG_RESET: {
        const unsigned bar = GmProgressBar(hdr->frameId);
        const float stop = 0.0f;
        // The rate goes to 0 first so the bar stops advancing while the flashes play; its value
        // and range are not touched here.
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_RATE, (uintptr_t)&stop, 0);
        GmProgressFlash(hdr, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_STOP);
        GmProgressFlash(hdr, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_GLOW);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, GM_PROGRESS_SKIN_RESET, 0);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_FLASH0, 0, 0);
        return 1;
    }
    case GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        if (!out) {
            AssertFail("skillId", __FILE__, __LINE__);
            return 0;
        }
        const GmProgressState* state = GmProgressGet(hdr);
        *out = state ? state->skillId : 0;
        return 1;
    }
    case GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL:
        GmProgressSetSkill(hdr, (uint32_t)param1);
        return 1;
    case GM_CTL_SKILL_PROGRESS_MSG_START:
        GmProgressStart(hdr, reinterpret_cast<const float*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- flash ----

int GmCtlSkillFlashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // On create, param1 points to a slot that holds the creation pointer, hence the double
        // indirection.
        const GmCtlSkillFlashCreate* create =
            param1 ? *reinterpret_cast<const GmCtlSkillFlashCreate* const*>(param1) : nullptr;
        if (!create) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        if (!create->artFileId) {
            AssertFail("createParam.artworkStaticFilename", __FILE__, __LINE__);
            break;
        }
        // Owned by the frame until FRAME_MSG_DESTROY. After a failed check above there is no copy,
        // so the timer and content handlers test for null.
        GmCtlSkillFlashCreate* copy = new GmCtlSkillFlashCreate(*create);
        *hdr->param = copy;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameFadeOpacity(hdr->frameId, 0.0f, copy->opacity, copy->fadeInSeconds, GM_FLASH_FADE_IN_FROM_ZERO);
        // The timer runs for the length of the fade-in and then starts the fade-out. An infinite
        // fade-out time sets no timer, so such a flash stays until its frame is destroyed.
        if (!isinf(copy->fadeOutSeconds))
            FrameSetTimer(hdr->frameId, GM_FLASH_TIMER, copy->fadeInSeconds);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete GmFlashGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        const GmCtlSkillFlashCreate* flash = GmFlashGet(hdr);
        // Fades from the opacity reached so far, not from the configured one, so there is no jump
        // if the fade-in has not quite finished.
        if (timer && timer->code == GM_FLASH_TIMER && flash)
            FrameFadeOpacity(hdr->frameId, FrameGetOpacity(hdr->frameId), 0.0f, flash->fadeOutSeconds,
                             GM_FLASH_FADE_DESTROY);
        break;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        const GmCtlSkillFlashCreate* flash = GmFlashGet(hdr);
        // Content is supplied when the mask asks for this flash's layer; requests for other layers
        // pass straight to the default procedure.
        if (record && flash && (record->layerMask & (1u << GM_FLASH_LAYER))) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(flash->artFileId, path);
            const FrameBordersF borders = {flash->margins[0], flash->margins[1], flash->margins[2],
                                           flash->margins[3]};
            FrameSetContentArtRect(hdr->frameId, &record->frameRect, borders, path,
                                   Coord2u{flash->artWidth, flash->artHeight}, GM_FLASH_TEX_OP, 0, GM_FLASH_LAYER,
                                   nullptr);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
