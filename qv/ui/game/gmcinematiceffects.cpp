// Cinematic overlay (see gmcinematiceffects.h).
//
// The frame keeps one record: its id and the parameter of the last start.
// Everything else lives in its children, created and destroyed as the
// script player's messages come: the skip button and count exist between a
// start and an end, the bars while they are on, the subtitle until its
// timer runs out, and the fade overlay from its first fade until a fade-out
// ends.  The bars and the overlay are solid panels of this file: a quad over
// the whole panel drawn with the material the overlay hands them, so that a
// fade keeps the texture operation the script asked for.
//
// The messages come from the script player, which follows the server: an
// end, a count or a second start may arrive in a state the overlay did not
// expect (the frame created in the middle of a cinematic, a start repeated
// by the server).  Such a message is logged and applied to what exists; it
// never stops the program.
#include "qv/ui/game/gmcinematiceffects.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "qv/cinematic/cinecli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmlabel.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    CINE_SKIP_STYLES = 0x222100,
    CINE_BAR_STYLES = 0x100,
    CINE_FADE_STYLES = 0x80,
    CINE_COUNT_STYLES = 0x101,
    CINE_SUBTITLE_STYLES = 0x100,
    CINE_SUBTITLE_TEXT_STYLE = 11,
    CINE_SUBTITLE_TEXT_FLAGS = 16,
    CINE_STR_SKIP = 755,
    CINE_STR_SKIP_COUNT = 756,
    CINE_STR_TITLE = 47340,
    CINE_STR_SUBTITLE = 47341,
    CINE_TIMER_SUBTITLE = 0,
    CINE_COLOR_BLACK = 0xFF000000u,
    CINE_OP_BLEND = 7,
    CINE_SECOND_OP = 0x12,
    CINE_MATERIAL_FLAGS = 0x3E0,
    // Both the layerMask test and the draw call in GmCinePanelProc use this number, so the two
    // stay in step: layer 5 is tested as bit 1 << 5 = 0x20.
    CINE_PANEL_LAYER = 5,
};

// The children overlap, so the order of these four values matters: the skip button, count and
// subtitle lie inside the bars and must not be covered by them, and the title label is shown
// together with the full black overlay.
const int kCineLayerFade = -1;
const int kCineLayerLabel = 0;
const int kCineLayerBars = 1;
const int kCineLayerTexts = 2;
const float kCineTitleSeconds = 5000.0f;
const float kCineEndFadeSeconds = 0.5f;

// Child ids are not kept here; GmCineChild looks them up on each use. The size is 0 x 0 until the
// first FRAME_MSG_CLIENT_CHANGED, so children made earlier get a provisional placement that this
// message corrects.
struct GmCineRecord {
    unsigned frameId;
    // Zero selects the black screen with the title in GmCineStart, and makes GmCineEnd destroy the
    // label as well. It keeps its value after an end, until the next start.
    uintptr_t startParam;
    float width, height;    // the client size of the last layout
};

// ---- solid panels ----

struct GmCinePanel {
    // The panel's own reference, duplicated from the sender's handle and closed on replacement or
    // destruction. While it is null the panel draws nothing.
    HGrMaterial material = nullptr;
    FramePointF texSize = {1, 1};
    FramePointF texOrigin = {0, 0};
};

// Window procedure shared by the two bars and the fade overlay. The slot behind hdr->param holds
// the panel's state from create to destroy, and the other cases test it for null. Only the
// material message is answered here; create, destroy and content go on to FrameDefProc afterwards.
int GmCinePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    GmCinePanel* panel = hdr->param ? static_cast<GmCinePanel*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (hdr->param)
            *hdr->param = new GmCinePanel;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        break;
    case FRAME_MSG_DESTROY:
        if (panel) {
            HandleCloseSafe(panel->material);
            delete panel;
            *hdr->param = nullptr;
        }
        break;
    case GM_CINE_PANEL_MSG_SET_MATERIAL:
        if (panel && param1) {
            const GmCinePanelMaterial* m = reinterpret_cast<const GmCinePanelMaterial*>(param1);
            HGrMaterial old = panel->material;
            // The new handle is duplicated before the old one is closed. If the same material is
            // handed over again, closing first could release its last reference before it is taken
            // again.
            panel->material = m->material ? static_cast<HGrMaterial>(HandleDuplicate(m->material)) : nullptr;
            HandleCloseSafe(old);
            panel->texSize = m->texSize;
            panel->texOrigin = m->texOrigin;
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // Content is supplied only when the panel's layer is among those asked for. The quad takes
        // its size from the record, so a resized panel is filled without any size being stored.
        if (panel && panel->material && rec && (rec->layerMask & (1u << CINE_PANEL_LAYER))) {
            const FrameRectF quad = {0, 0, rec->width, rec->height};
            FrameSetContentModel(hdr->frameId, &quad, panel->material, &panel->texSize, &panel->texOrigin,
                                 CINE_PANEL_LAYER, nullptr);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Hands a material to a panel and drops the local handle.
void GmCineGiveMaterial(unsigned panel, HGrMaterial material) {
    // On a failed creation the panel is left as it was: a new one stays without a material and
    // draws nothing, an existing one keeps its former material.
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: cannot create a panel material");
        return;
    }
    const GmCinePanelMaterial m = {material, {1, 1}, {0, 0}};
    // The record is on the stack and the handle is closed on the next line, so the panel has to
    // take its duplicate before this call returns. The message must therefore be sent, not queued.
    FrameSendMessage(panel, GM_CINE_PANEL_MSG_SET_MATERIAL, (uintptr_t)&m, 0);
    HandleClose(material);
}

// ---- children ----

void GmCineLayout(GmCineRecord* r, float w, float h);

// Lays the children out again in the client size of the last layout
// (children made or resized after it).
void GmCineRelayout(GmCineRecord* r) {
    GmCineLayout(r, r->width, r->height);
}

// Returns 0 when the child does not exist, which is how the functions below learn the current
// state. Looking it up each time means that a child which has gone in the meantime, such as a
// subtitle after its timer, leaves no stale id behind.
unsigned GmCineChild(const GmCineRecord* r, unsigned code) {
    return FrameGetChild(r->frameId, code);
}

// The bottom bar alone stands for "bars are on": this function, GmCineHideBars and the key toggle
// all test only that child. A repeated request therefore returns at once, without a new layout.
void GmCineShowBars(GmCineRecord* r) {
    if (GmCineChild(r, GM_CINE_CHILD_BAR_BOTTOM))
        return;
    const unsigned bottom =
        FrameCreate(r->frameId, CINE_BAR_STYLES, GM_CINE_CHILD_BAR_BOTTOM, GmCinePanelProc, nullptr, nullptr);
    // A top bar without a bottom one (only this file makes them) would be a
    // fault here; the old one goes so that there is one pair.
    if (unsigned top = GmCineChild(r, GM_CINE_CHILD_IMAGE_BAR_TOP)) {
        AssertFail("!FrameGetChild(m_frameId, CHILD_IMAGE_BAR_TOP)", __FILE__, __LINE__);
        FrameDestroy(top);
    }
    const unsigned top =
        FrameCreate(r->frameId, CINE_BAR_STYLES, GM_CINE_CHILD_IMAGE_BAR_TOP, GmCinePanelProc, nullptr, nullptr);
    const uint32_t black = CINE_COLOR_BLACK;
    const unsigned bars[2] = {bottom, top};
    for (unsigned bar : bars) {
        // Either creation can fail on its own; the bar that was made is still set up.
        if (!bar)
            continue;
        FrameSetLayer(bar, kCineLayerBars);
        GmCineGiveMaterial(bar, GrMaterialCreateSolidEx(&black, CINE_MATERIAL_FLAGS, 0));
    }
    // The new bars have no placement yet. This call also places a skip button or count that
    // already exists.
    GmCineRelayout(r);
}

// With no bottom bar there is nothing to do, so a repeated "off" changes nothing. Otherwise both
// ids are fetched before anything is destroyed, and a missing top bar is logged without keeping
// the bottom one.
void GmCineHideBars(GmCineRecord* r) {
    const unsigned bottom = GmCineChild(r, GM_CINE_CHILD_BAR_BOTTOM);
    if (!bottom)
        return;
    const unsigned top = GmCineChild(r, GM_CINE_CHILD_IMAGE_BAR_TOP);
    if (!top)
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: bottom bar without a top bar (barTopFrameId)");
    FrameDestroy(bottom);
    if (top)
        FrameDestroy(top);
}

void GmCineRemoveSubtitle(GmCineRecord* r) {
    if (unsigned subtitle = GmCineChild(r, GM_CINE_CHILD_SUBTITLE))
        FrameDestroy(subtitle);
    // The timer belongs to the overlay frame, not to the subtitle, so destroying the child does
    // not stop it. Left running, a 3 second timer whose subtitle is replaced after 2 seconds could
    // remove the new one after only 1 second.
    FrameKillTimer(r->frameId, CINE_TIMER_SUBTITLE);
}

// The full-screen overlay, made when absent, with a material of the colour
// and texture operation; seconds <= 0 shows it at once.
void GmCineShowFade(GmCineRecord* r, uint32_t color, uint32_t textureOp, float seconds) {
    unsigned overlay = GmCineChild(r, GM_CINE_CHILD_FADE);
    // A later fade reuses the overlay and only swaps its material; creation, opacity and layer are
    // set up once per overlay.
    if (!overlay) {
        overlay = FrameCreate(r->frameId, CINE_FADE_STYLES, GM_CINE_CHILD_FADE, GmCinePanelProc, nullptr, nullptr);
        if (!overlay)
            return;
        // Starts transparent, so that the panel does not show before the fade below takes over its
        // opacity.
        FrameSetOpacity(overlay, 0);
        FrameSetLayer(overlay, kCineLayerFade);
    }
    HGrTexture texture = GrTextureCreateSolid(&color);
    if (texture) {
        // The colour reaches the panel as a solid texture rather than as a solid material, because
        // only the textured form takes a texture operation. If the texture cannot be made, the
        // fade still runs with the material the overlay already has, or with none.
        const uint32_t texFlags = CINE_SECOND_OP;
        GmCineGiveMaterial(overlay, GrMaterialCreate(1, &texture, &textureOp, &texFlags, nullptr, nullptr,
                                                     CINE_MATERIAL_FLAGS, 0));
        HandleClose(texture);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: cannot create the fade texture");
    }
    // Written as a negated comparison so that a NaN takes the immediate branch too, along with
    // zero and negative times.
    if (!(seconds > 0.0f)) {
        FrameSetOpacity(overlay, 1);
        FrameFadeOpacity(overlay, 1, 1, 0, 4);
    } else {
        // The fade begins at 0 even if the overlay was already visible, so a second fade-in starts
        // again from transparent.
        FrameFadeOpacity(overlay, 0, 1, seconds, 0);
    }
}

void GmCineHideFade(GmCineRecord* r, float seconds, unsigned options) {
    // Without an overlay nothing happens. A negative or NaN time becomes 0, so -1 ends the fade at
    // once and 0.5 takes half a second. The fade begins at full opacity whatever the present value
    // is.
    if (unsigned overlay = GmCineChild(r, GM_CINE_CHILD_FADE))
        FrameFadeOpacity(overlay, 1, 0, seconds > 0.0f ? seconds : 0.0f, options);
}

// Registers the bars key only while the player flag is set. It never unregisters, so a caller
// reacting to a flag change has to clear the old registrations first.
void GmCineRegisterKeys(GmCineRecord* r) {
    if (MissionCliGetPlayerFlagBit2())
        FrameRegisterKey(r->frameId, GM_CINE_KEY_BARS, GM_CINE_KEY_BARS_FLAGS);
}

void GmCineStart(GmCineRecord* r, uintptr_t param) {
    // The server may start a cinematic again without ending the first: the
    // children stay and the new parameter counts.
    if (GmCineChild(r, GM_CINE_CHILD_BUTTON_SKIP)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: started again without an end");
    } else if (unsigned skip = FrameCreate(r->frameId, CINE_SKIP_STYLES, GM_CINE_CHILD_BUTTON_SKIP, UiCtlBtnProc,
                                           nullptr, nullptr)) {
        CtlBtnSetCodedText(skip, TextEncodeId(CINE_STR_SKIP));
        FrameSetLayer(skip, kCineLayerTexts);
    }
    if (!GmCineChild(r, GM_CINE_CHILD_TEXT_SKIP_COUNT)) {
        if (unsigned count = FrameCreate(r->frameId, CINE_COUNT_STYLES, GM_CINE_CHILD_TEXT_SKIP_COUNT, CtlTextProc,
                                         nullptr, nullptr))
            FrameSetLayer(count, kCineLayerTexts);
    }
    GmCineShowBars(r);
    // A start without a parameter covers the screen in black at once and puts the title label over
    // it. With a parameter neither is made here; fades and labels then come only through their own
    // messages.
    if (!param) {
        GmCineShowFade(r, CINE_COLOR_BLACK, CINE_OP_BLEND, 0);
        GmLabelParams label = {};
        label.text = TextEncodeId(CINE_STR_TITLE);
        label.upperText = TextEncodeId(CINE_STR_SUBTITLE);
        label.useUpperStyle = 1;
        label.showSeconds = kCineTitleSeconds;
        label.color = 0xFFFFFFFFu;
        if (unsigned made = GmLabelCreate(r->frameId, GM_CINE_CHILD_LABEL, &label))
            FrameSetLayer(made, kCineLayerLabel);
    }
    r->startParam = param;
    // GmCineShowBars returns early when the bars were already up, so a button or count made above
    // may still need its placement.
    GmCineRelayout(r);
}

// Each child is checked by itself, so an end without a matching start still clears whatever is
// there. The fade overlay is not destroyed here but faded away over half a second.
void GmCineEnd(GmCineRecord* r) {
    if (unsigned skip = GmCineChild(r, GM_CINE_CHILD_BUTTON_SKIP))
        FrameDestroy(skip);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: ended without a skip button (skipFrameId)");
    if (unsigned count = GmCineChild(r, GM_CINE_CHILD_TEXT_SKIP_COUNT))
        FrameDestroy(count);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: ended without a skip count (skipCountFrameId)");
    GmCineHideBars(r);
    GmCineRemoveSubtitle(r);
    GmCineHideFade(r, kCineEndFadeSeconds, 1);
    // After a start with a nonzero parameter a label on screen is left alone. If no start was ever
    // seen the value is still 0, and the label goes too.
    if (!r->startParam) {
        if (unsigned label = GmCineChild(r, GM_CINE_CHILD_LABEL))
            FrameDestroy(label);
    }
}

void GmCineShowSkipCount(GmCineRecord* r, const GmCineSkipCount* c) {
    const unsigned text = GmCineChild(r, GM_CINE_CHILD_TEXT_SKIP_COUNT);
    if (!text) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic overlay: skip count %u/%u without its text (skipCountFrameId)",
               c->count, c->total);
        return;
    }
    // A count of 0 hides the text but still updates it, and the next nonzero count shows it again.
    // With count 2 and total 5 the string gets 2 as its first number and 5 as its second.
    FrameShow(text, c->count != 0);
    CtlTextSetCodedText(text, TextEncodeIdArgs(CINE_STR_SKIP_COUNT, TEXT_PARAM_NUM1, c->count,
                                               TEXT_PARAM_NUM1 + 1, c->total, 0));
    // Places the text by its present size. If its display text arrives later, the decoded
    // notification handled in GmCinematicEffectsProc causes another layout.
    GmCineRelayout(r);
}

void GmCineShowSubtitle(GmCineRecord* r, const GmCineSubtitle* s) {
    // Only one subtitle exists at a time: the old one and its timer go first, whatever time was
    // left.
    GmCineRemoveSubtitle(r);
    unsigned subtitle = GmCineChild(r, GM_CINE_CHILD_SUBTITLE);
    if (!subtitle) {
        subtitle = FrameCreate(r->frameId, CINE_SUBTITLE_STYLES, GM_CINE_CHILD_SUBTITLE, CtlTextMlProc, nullptr,
                               nullptr);
        if (!subtitle)
            return;
        FrameSetTextStyle(subtitle, CINE_SUBTITLE_TEXT_STYLE);
        FrameSendMessage(subtitle, CTL_TEXTML_MSG_TEXT_FLAGS, CINE_SUBTITLE_TEXT_FLAGS, 0);
        FrameSetLayer(subtitle, kCineLayerTexts);
    }
    CtlTextMlSetCodedText(subtitle, s->codedText);
    // The record gives milliseconds and the timer takes seconds: 2500 becomes 2.5. The cast comes
    // before the division, so fractions of a second are kept.
    FrameSetTimer(r->frameId, CINE_TIMER_SUBTITLE, (float)s->milliseconds / 1000.0f);
    GmCineRelayout(r);
}

void GmCineShowLabel(GmCineRecord* r, const GmCineLabel* l) {
    GmLabelParams label = {};
    label.text = l->text;
    label.upperText = l->secondText;
    label.useUpperStyle = 0;
    // Converted from milliseconds as for a subtitle: 4000 gives 4.0.
    label.showSeconds = (float)l->milliseconds / 1000.0f;
    label.color = 0xFFFFFFFFu;
    if (unsigned made = GmLabelCreate(r->frameId, GM_CINE_CHILD_LABEL, &label))
        FrameSetLayer(made, kCineLayerLabel);
}

// Child placement for a client of w x h (frame units from the bottom left).
void GmCineLayout(GmCineRecord* r, float w, float h) {
    r->width = w;
    r->height = h;
    // The bar height comes from the root viewport, as in GmCinematicBarsLayout, while widths and
    // positions come from the client size. The client size is the starting value, and stands if
    // the call writes nothing.
    FrameSizeF root = {w, h};
    FrameGetViewport(0, nullptr, &root, nullptr, nullptr);
    const float bar = GmCinematicBarHeight(root.w, root.h);
    const FrameSizeF barSize = {w, bar};
    if (unsigned bottom = GmCineChild(r, GM_CINE_CHILD_BAR_BOTTOM)) {
        const FramePointF at = {0, 0};
        FrameSetPlacement(bottom, &at, &barSize);
    }
    if (unsigned top = GmCineChild(r, GM_CINE_CHILD_IMAGE_BAR_TOP)) {
        // Positions count from the bottom, so the top bar starts one bar height below the upper
        // edge: for 1024 x 768 the bar is about 107.2 and starts at y = 660.8.
        const FramePointF at = {0, h - bar};
        FrameSetPlacement(top, &at, &barSize);
    }
    if (unsigned skip = GmCineChild(r, GM_CINE_CHILD_BUTTON_SKIP)) {
        const FrameSizeF size = FrameCalcDims(skip, &barSize);
        // Flush with the right edge, at the foot of the bottom bar. The size is measured with the
        // bar as the limit.
        const FramePointF at = {w - size.w, 0};
        FrameSetPlacement(skip, &at, &size);
    }
    if (unsigned count = GmCineChild(r, GM_CINE_CHILD_TEXT_SKIP_COUNT)) {
        const FrameSizeF size = FrameCalcDims(count, &barSize);
        // Centred in the top bar, whose middle lies half a bar below the upper edge.
        const FramePointF at = {w / 2 - size.w / 2, h - bar / 2 - size.h / 2};
        FrameSetPlacement(count, &at, &size);
    }
    if (unsigned subtitle = GmCineChild(r, GM_CINE_CHILD_SUBTITLE)) {
        // At most 80 percent of the width and one bar high, then centred in the bottom bar. For a
        // client 1024 wide the limit is 819.2.
        const FrameSizeF limits = {0.8f * w, bar};
        const FrameSizeF size = FrameCalcDims(subtitle, &limits);
        const FramePointF at = {w / 2 - size.w / 2, bar / 2 - size.h / 2};
        FrameSetPlacement(subtitle, &at, &size);
    }
}

// Messages that carry a record: a missing one is the sender's fault.
bool GmCineHasRecord(uintptr_t param1) {
    if (param1)
        return true;
    AssertFail("ptr", __FILE__, __LINE__);
    return false;
}

}  // namespace

// Returns the height of one bar, so that the picture between the two has the ratio 1.85 to 1,
// within limits. For 1024 x 768 the picture is 553.5 high, which leaves 214.5, or 107.2 per bar.
// Both bars together take at least 1/8 and at most 1/2 of the height: 1920 x 1080 would leave only
// 42.2, so the total is raised to 135 and each bar is 67.5.
float GmCinematicBarHeight(float width, float height) {
    float total = height - width / 1.85f;
    if (total > height / 2)
        total = height / 2;
    if (total < height / 8)
        total = height / 8;
    return total / 2;
}

// Gives the bars as margins, not as a rectangle: 1024 x 768 yields 0, 107.2, 0, 107.2. The values
// follow from the root viewport alone and are the same whether or not the bars are showing.
void GmCinematicBarsLayout(FrameRectF* out) {
    FrameSizeF root = {0, 0};
    FrameGetViewport(0, nullptr, &root, nullptr, nullptr);
    const float bar = GmCinematicBarHeight(root.w, root.h);
    *out = {0, bar, 0, bar};
}

// Creation and destruction manage the record; the other messages need it and go straight to
// FrameDefProc without it. In the inner switch a handled message returns at once, while a break
// there still leads to FrameDefProc.
int GmCinematicEffectsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    GmCineRecord* r = hdr->param ? static_cast<GmCineRecord*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            break;
        // A record already in the slot is kept; writing a new one over it would lose the only
        // pointer to the old.
        if (r) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            break;
        }
        r = new GmCineRecord{frameId, 0, 0, 0};
        *hdr->param = r;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        GmCineRegisterKeys(r);
        if (hdr->styles & GM_CINE_STYLE_BLACK)
            GmCineShowFade(r, CINE_COLOR_BLACK, CINE_OP_BLEND, 0);
        // This loop relies on the header numbering these ids without a gap. A message added
        // outside the range needs its own registration, like the ones below, as well as a case in
        // the inner switch.
        for (unsigned id = GM_CINE_UI_SKIP_COUNT; id <= GM_CINE_UI_BARS; ++id)
            FrameRegisterMessage(frameId, id);
        FrameRegisterMessage(frameId, GM_CINE_UI_SKIP_DISABLED);
        FrameRegisterMessage(frameId, GM_CINE_UI_ENDED);
        FrameRegisterMessage(frameId, GM_CINE_UI_FADE_OUT);
        FrameRegisterMessage(frameId, GM_CINE_UI_FADE_IN);
        FrameRegisterMessage(frameId, GM_CINE_UI_PLAYER_FLAGS);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    default:
        if (!r)
            break;
        switch (hdr->msgId) {
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            // The flag is tested again here as well as at registration, so a key press that
            // arrives after the flag was cleared does not switch the bars. Such a press, like
            // other keys, goes on to FrameDefProc.
            if (key && key->key == GM_CINE_KEY_BARS && MissionCliGetPlayerFlagBit2()) {
                if (GmCineChild(r, GM_CINE_CHILD_BAR_BOTTOM))
                    GmCineHideBars(r);
                else
                    GmCineShowBars(r);
                return 1;
            }
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (n && n->childId == GM_CINE_CHILD_BUTTON_SKIP && n->notifyId == FRAME_NOTIFY_EX) {
                // Disabled first: clicks that follow send nothing more.
                FrameEnable(n->frameId, 0);
                CineCliSendSkip();
                return 1;
            }
            // A text's display text arrived: its natural size changed.
            if (n && ((n->childId == GM_CINE_CHILD_TEXT_SKIP_COUNT && n->notifyId == CTLTEXT_NOTIFY_DECODED) ||
                      (n->childId == GM_CINE_CHILD_SUBTITLE && n->notifyId == CTL_TEXTML_NOTIFY_DECODED)))
                GmCineRelayout(r);
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            if (param1) {
                const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1);
                GmCineLayout(r, c->clientWidth, c->clientHeight);
            }
            break;
        // The overlay asks for all the space it is offered, so an offer of 1024 x 768 is returned
        // unchanged.
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (q && q->result)
                *q->result = {q->availWidth, q->availHeight};
            return 1;
        }
        case FRAME_MSG_TIMER: {
            const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
            if (t && t->code == CINE_TIMER_SUBTITLE)
                GmCineRemoveSubtitle(r);
            break;
        }
        case GM_CINE_UI_SKIP_COUNT:
            if (GmCineHasRecord(param1))
                GmCineShowSkipCount(r, reinterpret_cast<const GmCineSkipCount*>(param1));
            return 0;
        case GM_CINE_UI_STARTED:
            GmCineStart(r, param1);
            return 0;
        case GM_CINE_UI_SUBTITLE:
            if (GmCineHasRecord(param1))
                GmCineShowSubtitle(r, reinterpret_cast<const GmCineSubtitle*>(param1));
            return 0;
        case GM_CINE_UI_LABEL:
            if (GmCineHasRecord(param1))
                GmCineShowLabel(r, reinterpret_cast<const GmCineLabel*>(param1));
            return 0;
        case GM_CINE_UI_BARS:
            // The parameter is a plain switch, not a pointer: nonzero shows the bars, 0 hides
            // them.
            if (param1)
                GmCineShowBars(r);
            else
                GmCineHideBars(r);
            return 0;
        case GM_CINE_UI_ENDED:
            GmCineEnd(r);
            return 0;
        case GM_CINE_UI_SKIP_DISABLED:
            if (unsigned skip = GmCineChild(r, GM_CINE_CHILD_BUTTON_SKIP))
                FrameEnable(skip, 0);
            return 0;
        // "Out" and "in" refer to the overlay, not to the picture under it: this message makes the
        // overlay transparent, and GM_CINE_UI_FADE_IN makes it cover the screen. The parameter
        // points to the time in seconds as a float.
        case GM_CINE_UI_FADE_OUT:
            if (GmCineHasRecord(param1))
                GmCineHideFade(r, *reinterpret_cast<const float*>(param1), 0);
            return 0;
        case GM_CINE_UI_FADE_IN:
            if (GmCineHasRecord(param1)) {
                const GmCineFadeIn* f = reinterpret_cast<const GmCineFadeIn*>(param1);
                GmCineShowFade(r, f->color, f->textureOp, f->seconds);
            }
            return 0;
        case GM_CINE_UI_PLAYER_FLAGS:
            // Cleared first, so that the key disappears when the flag is now off and is not
            // registered a second time when it is still on.
            FrameClearKeyRegistrations(frameId);
            GmCineRegisterKeys(r);
            return 0;
        default:
            break;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
