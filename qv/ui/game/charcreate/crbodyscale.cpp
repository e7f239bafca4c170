// The body-scale page.
//
// Each rendered frame the page asks the scene where the creation character
// stands on the screen and keeps the slider beside it: the slider is moved
// only when the character's top moved by more than a tenth, so small sways
// of the figure do not shake it, and it fades out while the extent is
// unknown (no model yet, or the character runs off the screen).
#include "qv/ui/game/charcreate/crbodyscale.h"

#include <math.h>

#include "base/rtl/file.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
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
const uint32_t BODY_LABEL_COLOR = 0xFFFFEAB8u;
const float BODY_FADE_SECONDS = 1.0f;
const float BODY_SHOW_SECONDS = 0.5f;
const float BODY_MOVE_FRACTION = 0.1f;
const float BODY_DIM_OPACITY = 0.2f;
const float BODY_SLIDER_DROP = 48.0f;
const float BODY_SLIDER_EXTRA = 32.0f;
const float BODY_MARKER_WIDTH = 32.0f;
const float BODY_MARKER_LEFT = 32.0f;
const float BODY_MARKER_RISE = 16.0f;
const float BODY_LABEL_RISE = 130.0f;
const float BODY_LABEL_LEFT = 144.0f;

int BodyMarkerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

void BodyPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frameId, &at, &size);
}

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

    CharCreateContext* m_context = nullptr;
    float m_lastTop = 0.0f;
    bool m_fadingOut = false;
};

void CBodyScale::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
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
            FrameCreate(id, BODY_SLIDER_STYLES, CR_BODY_CHILD_SLIDER, UiCtlSliderProc, &range, L"ScaleSlider"))
        CtlSliderSetRange(slider, &range);
    if (unsigned marker = FrameCreate(id, 0, CR_BODY_CHILD_MARKER, BodyMarkerProc, nullptr, L"SliderMarker"))
        FrameSetMouseFlags(marker, 0, 0xFFFFFFFFu);
    Refresh();
    FrameApplyForm(id, L"CharCreate-AppearanceBodyScale");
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
    if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGED && n->notifyId != CTL_SLIDER_NOTIFY_RELEASED)
        return;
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

void CBodyScale::OnRender(uintptr_t) {
    if (!m_context)
        return;
    const unsigned slider = Child(CR_BODY_CHILD_SLIDER);
    float extent[2] = {0.0f, 0.0f};
    FrameSendMessage(m_context->GetSceneFrame(), PREGAME_MSG_CREATION_EXTENT, 0, (uintptr_t)extent);
    const float bottom = extent[0], top = extent[1];
    if ((bottom == 0.0f && top == 0.0f) || top > 1.0f || bottom < -1.0f) {
        if (!m_fadingOut && FrameGetOpacity(slider) > 0.0f) {
            FrameFadeOpacity(slider, 1.0f, 0.0f, BODY_FADE_SECONDS, 0);
            m_fadingOut = true;
        }
        return;
    }
    const float opacity = FrameGetOpacity(slider);
    if (fabsf(top - m_lastTop) > BODY_MOVE_FRACTION * fabsf(m_lastTop) || opacity < BODY_DIM_OPACITY) {
        m_lastTop = top;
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
