// The body-scale page.
//
// Each rendered frame the page asks the scene where the creation character
// stands on the screen and keeps the slider beside it: the slider is moved
// only when the character's top moved by more than a tenth, so small sways
// of the figure do not shake it, and it fades out while the extent is
// unknown (no model yet, or the character runs off the screen).
#include "qv/ui/game/charcreate/crbodyscale.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    BODY_LABEL_STYLES = 0x24000,
    BODY_LABEL_TEXT_STYLE = 8,
    BODY_LABEL_VALUE = 16,
    BODY_SLIDER_STYLES = CTL_SLIDER_STYLE_VERTICAL,
};
// Packed as alpha, red, green, blue, top byte first: 0xFF is full alpha.
const uint32_t BODY_LABEL_COLOR = 0xFFFFEAB8u;
const float BODY_FADE_SECONDS = 1.0f;
const float BODY_SHOW_SECONDS = 0.5f;
// Measured against the top at the last placement: with that at 0.5, the new top must differ by
// more than 0.05. With it at 0, as at the start, any nonzero top counts as a move.
const float BODY_MOVE_FRACTION = 0.1f;
const float BODY_DIM_OPACITY = 0.2f;
const float BODY_SLIDER_DROP = 48.0f;
const float BODY_SLIDER_EXTRA = 32.0f;
const float BODY_MARKER_WIDTH = 32.0f;
const float BODY_MARKER_LEFT = 32.0f;
const float BODY_MARKER_RISE = 16.0f;
const float BODY_LABEL_RISE = 130.0f;
const float BODY_LABEL_LEFT = 144.0f;
// The peak shift to either side: with art 32 wide, 0.011021 * 32 is about 0.35 of a texel.
const float BODY_THUMB_SWAY = 0.011021f;     // texture widths
const float BODY_THUMB_RATE = 5.737337f;     // radians a second
enum : unsigned { BODY_THUMB_BLEND = 7 };
// The sway repeats every 2 pi / rate seconds; the clock wraps there so it
// keeps its precision.
const float BODY_THUMB_PERIOD = 6.2831853f / BODY_THUMB_RATE;

// The slider of the page: the game's slider whose thumb art sways along
// its first texture axis (the page sends the shift every rendered frame).
struct BodySliderState {
    float shift = 0.0f;         // texture shift, in widths of the thumb art
    // Zero until the first draw of the thumb; the shift message then has no layer to redraw and
    // only stores its value.
    unsigned thumbLayer = 0;    // content layer the thumb was drawn on
};

// Builds on the game's slider by naming its procedure in the class query, then takes over only the
// thumb's drawing and the two shift messages. Everything else goes to FrameDefProc. The state
// hangs on the frame's param slot from create to destroy, so each use tests it for null.
int BodySliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    BodySliderState* state = hdr->param ? static_cast<BodySliderState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlSliderProc);
        return 0;
    case FRAME_MSG_CREATE:
        if (hdr->param)
            *hdr->param = new BodySliderState();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        if (state) {
            // The slot is cleared with the delete, so a message arriving after this finds null and
            // not a freed state.
            delete state;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        // Other elements of the slider, and a thumb without state, keep their normal drawing; only
        // the thumb is answered with 1 here.
        if (!state || !element || element->element != CTL_SLIDER_ELEMENT_THUMB)
            return FrameDefProc(hdr, param1, param2);
        state->thumbLayer = element->layer;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(FrameIsEnabled(hdr->frameId) ? UI_ART_SLIDER_THUMB : UI_ART_SLIDER_THUMB_DISABLED, path);
        const float art = CR_BODY_THUMB_ART;
        // The stored shift is in widths of the art, so it is scaled by 32 to match the art's own
        // size passed beside it.
        FrameSetContentArt(hdr->frameId, &element->rect, path, Coord2u{CR_BODY_THUMB_ART, CR_BODY_THUMB_ART},
                           FramePointF{state->shift * art, 0}, FramePointF{art, art}, BODY_THUMB_BLEND, 0,
                           element->layer, reinterpret_cast<HGrModel*>(element->model));
        return 1;
    }
    case CR_BODY_SLIDER_MSG_SHIFT:
        if (state) {
            // The message carries the float's bit pattern in the low 32 bits of param1. Copying
            // the bytes keeps the fraction, where a numeric cast would turn a value such as 0.01
            // into an unrelated number.
            float shift;
            const uint32_t bits = (uint32_t)param1;
            memcpy(&shift, &bits, sizeof(shift));
            // An equal shift costs no redraw. A new one marks only the thumb's layer: layer 5
            // gives the mask 32.
            if (shift != state->shift) {
                state->shift = shift;
                if (state->thumbLayer)
                    FrameInvalidateLayers(hdr->frameId, 1u << state->thumbLayer);
            }
        }
        return 0;
    case CR_BODY_SLIDER_MSG_GET_SHIFT:
        if (state && param2)
            *reinterpret_cast<float*>(param2) = state->shift;
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int BodyMarkerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

// Takes a zero frame id quietly, so callers can pass the result of a child lookup without testing
// it.
void BodyPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frameId, &at, &size);
}

// The height itself lives in the context: the slider's notifications write it there, and Refresh
// copies it back to the slider after changes from elsewhere. Placement is separate and driven by
// OnRender alone, which also feeds the thumb's sway.
class CBodyScale : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnShowChanged(uintptr_t shown) override;
    void OnResized(uintptr_t) override { Refresh(); }
    void OnRender(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void Refresh() const;
    void Place(float bottom, float top);

    // Borrowed: nothing here frees it. It stays null when the page was created without a
    // parameter, and the handlers that need it then do nothing.
    CharCreateContext* m_context = nullptr;
    // The top at the last placement, not in the last frame, so a slow drift adds up: from 0.50, a
    // step to 0.53 is ignored, but 0.56 moves the slider.
    float m_lastTop = 0.0f;
    float m_seconds = 0.0f;     // rendered time, for the thumb's sway
    // Set when a fade-out starts and cleared when the slider is shown again, so the fade is not
    // restarted in every rendered frame.
    bool m_fadingOut = false;
};

void CBodyScale::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    // The parameter is the address of a slot that holds the context pointer, hence the two steps,
    // each of which may be null.
    void* const* slot = reinterpret_cast<void* const*>(param);
    m_context = slot ? static_cast<CharCreateContext*>(*slot) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (unsigned label = FrameCreate(id, BODY_LABEL_STYLES, CR_BODY_CHILD_LABEL, CtlTextProc, nullptr, L"Label")) {
        CtlTextSetCodedText(label, TextEncodeId(CR_BODY_STR_LABEL));
        FrameSetTextStyle(label, BODY_LABEL_TEXT_STYLE);
        FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, BODY_LABEL_COLOR, 0);
        FrameSendMessage(label, CTLTEXT_MSG_SET_STYLE, BODY_LABEL_VALUE, 0);
        FrameSetMouseFlags(label, 0, 0xFFFFFFFFu);
    }
    CtlSliderRange range = {CR_BODY_SCALE_MIN, CR_BODY_SCALE_MAX};
    if (unsigned slider =
            FrameCreate(id, BODY_SLIDER_STYLES, CR_BODY_CHILD_SLIDER, BodySliderProc, &range, L"ScaleSlider"))
        CtlSliderSetRange(slider, &range);
    if (unsigned marker = FrameCreate(id, 0, CR_BODY_CHILD_MARKER, BodyMarkerProc, nullptr, L"SliderMarker"))
        FrameSetMouseFlags(marker, 0, 0xFFFFFFFFu);
    // Has to follow the creation of the slider, which it looks up by child id; earlier, the value
    // would reach no one.
    Refresh();
    FrameApplyForm(id, L"CharCreate-AppearanceBodyScale");
    // The render message drives OnRender; the other three end in OnClassMessage, which reloads the
    // slider.
    static const unsigned messages[] = {FRAME_MSG_RENDER, CR_MSG_APPEARANCE, CR_MSG_SEX, CR_MSG_PROFESSION};
    for (unsigned msg : messages)
        FrameRegisterMessage(id, msg);
}

void CBodyScale::Refresh() const {
    if (!m_context)
        return;
    if (unsigned slider = Child(CR_BODY_CHILD_SLIDER))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE,
                         (uintptr_t)(intptr_t)m_context->GetAppearanceProperty(CHAR_SLOT_HEIGHT), 0);
}

void CBodyScale::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId != CR_BODY_CHILD_SLIDER)
        return;
    // Both a change and the release store the value and play the sound.
    if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGED && n->notifyId != CTL_SLIDER_NOTIFY_RELEASED)
        return;
    // The value passes through a signed 32-bit type, so a height of -3 is handed over as
    // 0xFFFFFFFD.
    m_context->SetAppearanceProperty(CHAR_SLOT_HEIGHT, (unsigned)(int32_t)n->param1);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CR_BODY_SOUND_SCALE, path);
    UiPlaySound(path, false);
}

void CBodyScale::OnShowChanged(uintptr_t shown) {
    if (!shown)
        return;
    FrameFadeOpacity(m_frameId, 0.0f, 1.0f, BODY_SHOW_SECONDS, 0);
    Refresh();
}

// Takes the character's bottom and top in normalized screen height and maps them to this frame's
// units. If they map to 100 and 500, the slider starts at 52 with height 432, and the marker at 68
// with height 400. The slider fills the left half of the page; the label is only moved and keeps
// its size.
void CBodyScale::Place(float bottom, float top) {
    const FrameRectF client = FrameGetClientRect(m_frameId);
    const float w = client.x1 - client.x0;
    FramePointF low = {0, 0}, high = {0, 0};
    const FramePointF nLow = {0.0f, bottom}, nHigh = {0.0f, top};
    FrameMapNormalizedPoint(&low, m_frameId, &nLow);
    FrameMapNormalizedPoint(&high, m_frameId, &nHigh);
    const float centre = w / 2;
    const float sliderY = low.y - BODY_SLIDER_DROP;
    const float sliderH = high.y - low.y + BODY_SLIDER_EXTRA;
    BodyPlace(Child(CR_BODY_CHILD_SLIDER), 0.0f, sliderY, centre, sliderH);
    BodyPlace(Child(CR_BODY_CHILD_MARKER), centre - BODY_MARKER_LEFT, sliderY + BODY_MARKER_RISE, BODY_MARKER_WIDTH,
              sliderH - BODY_SLIDER_EXTRA);
    if (unsigned label = Child(CR_BODY_CHILD_LABEL)) {
        const FrameSizeF size = FrameGetSize(label);
        BodyPlace(label, centre - BODY_LABEL_LEFT, sliderY + BODY_LABEL_RISE, size.w, size.h);
    }
}

void CBodyScale::OnRender(uintptr_t param) {
    if (!m_context)
        return;
    const unsigned slider = Child(CR_BODY_CHILD_SLIDER);
    // A missing record leaves the clock standing. The wrap falls on a whole period of about 1.095
    // seconds, so the sine runs on without a jump.
    if (const FrameRenderRecord* record = reinterpret_cast<const FrameRenderRecord*>(param))
        m_seconds = fmodf(m_seconds + record->elapsed, BODY_THUMB_PERIOD);
    const float shift = BODY_THUMB_SWAY * sinf(BODY_THUMB_RATE * m_seconds);
    uint32_t bits;
    memcpy(&bits, &shift, sizeof(bits));
    // Sent before the extent is checked, so the thumb keeps swaying through the early return
    // below.
    if (slider)
        FrameSendMessage(slider, CR_BODY_SLIDER_MSG_SHIFT, bits, 0);
    // Zeroed first, so if the scene leaves it unwritten it reads as the unknown extent tested
    // below.
    float extent[2] = {0.0f, 0.0f};
    FrameSendMessage(m_context->GetSceneFrame(), PREGAME_MSG_CREATION_EXTENT, 0, (uintptr_t)extent);
    const float bottom = extent[0], top = extent[1];
    // The screen runs from -1 to 1: a top of 1.05 or a bottom of -1.2 counts as off the screen,
    // while exactly 1 or -1 still passes.
    if ((bottom == 0.0f && top == 0.0f) || top > 1.0f || bottom < -1.0f) {
        if (!m_fadingOut && FrameGetOpacity(slider) > 0.0f) {
            FrameFadeOpacity(slider, 1.0f, 0.0f, BODY_FADE_SECONDS, 0);
            m_fadingOut = true;
        }
        return;
    }
    const float opacity = FrameGetOpacity(slider);
    // The opacity test brings back a slider that has faded below 0.2 even if the character returns
    // with its top unchanged.
    if (fabsf(top - m_lastTop) > BODY_MOVE_FRACTION * fabsf(m_lastTop) || opacity < BODY_DIM_OPACITY) {
        m_lastTop = top;
        // Starts from the present opacity, so a slider caught halfway through a fade brightens
        // without a jump.
        if (m_fadingOut || opacity < 1.0f)
            FrameFadeOpacity(slider, opacity, 1.0f, BODY_FADE_SECONDS, 0);
        m_fadingOut = false;
        Place(bottom, top);
    }
}

bool CBodyScale::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    switch (hdr->msgId) {
    case CR_MSG_APPEARANCE:
    case CR_MSG_SEX:
    case CR_MSG_PROFESSION:
        Refresh();
        return true;
    default:
        return false;
    }
}

}  // namespace

int CrBodyScaleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CBodyScale>(hdr, param1, param2);
}
