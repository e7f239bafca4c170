// Floating texts and the float list.
//
// A floating text is created hidden with its text in a model text control
// (child 2), placed at its agent 15 units below the anchor 12 units over the
// agent's head, and stepped sideways off the floaters already there.  Every
// time step it rises by its row's speed, fades in over the first part of
// its travel and out over the last, and destroys itself in the first step
// that carries it past its travel; while its agent is off screen it keeps
// rising hidden, so it ends on time wherever the camera looks.
//
// The float list holds every floating text and model floater in creation
// order; it is only read when a new floater is placed.  A floater leaves the
// list when its frame is destroyed.
#include "qv/ui/game/agenttext/atfloat.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framesys.h"

const AtFloatTiming AT_FLOAT_TIMING[AT_FLOAT_TIMINGS] = {
    {50.0f, 40.0f, 0.05f, 0.5f},
    {50.0f, 25.0f, 0.25f, 0.75f},
};

namespace {

TList<AtFloat> s_floatList(LINK_OFFSET(AtFloat, m_floatLink));
// The side of the next sideways step: true = left.
bool s_floatSideLeft;

// Value 16 of the text control's class message 75.
const uintptr_t AT_FLOAT_TEXT_VALUE = 16;

bool AtFloatOverlap(const FrameRectF& a, const FrameRectF& b) {
    return (a.x0 > b.x0 ? a.x0 : b.x0) < (a.x1 < b.x1 ? a.x1 : b.x1) &&
           (a.y0 > b.y0 ? a.y0 : b.y0) < (a.y1 < b.y1 ? a.y1 : b.y1);
}

}  // namespace

unsigned AtFloatAlpha(const AtFloatTiming& timing, float f) {
    if (f < timing.fadeIn)
        return MathRoundToUnsigned(255.0f * f / timing.fadeIn);
    if (f > timing.fadeOut)
        return MathRoundToUnsigned(255.0f * (1.0f - f) / (1.0f - timing.fadeOut));
    return 255;
}

void FloatStartup() {
    s_floatSideLeft = false;
}

TList<AtFloat>& FloatList() {
    return s_floatList;
}

// ---- the object ----

AtFloat::AtFloat(unsigned frameId) : AtBase(frameId) {}

AtFloat::~AtFloat() {
    m_floatLink.Unlink();
}

void AtFloat::LinkFloat() {
    s_floatList.LinkTail(this);
}

void AtFloat::SideStep(float gap) {
    s_floatSideLeft = !s_floatSideLeft;
    const float direction = s_floatSideLeft ? -1.0f : 1.0f;
    bool moved = false;
    for (AtFloat* e = s_floatList.Head(); e;) {
        if (e == this || !AtFloatOverlap(e->m_rect, m_rect)) {
            e = s_floatList.Next(e);
            continue;
        }
        const float d = (m_rect.x1 - e->m_rect.x0) * direction;
        m_offset.x += d;
        m_rect.x0 += d;
        m_rect.x1 += d;
        m_position.x = m_rect.x0;
        moved = true;
        e = s_floatList.Head();
    }
    // The rectangle follows the gap at the next update.
    if (moved)
        m_offset.x += gap * direction;
}

void AtFloat::Create(const void* record) {
    const AtFloatRecord* r = static_cast<const AtFloatRecord*>(record);
    m_kind = r->kind;
    m_agent = r->agentId;
    m_offset.y = AT_FLOAT_START_OFFSET;
    m_scale = 1.0f;
    m_color = r->color;
    m_row = r->timed ? 0 : 1;

    const unsigned text = FrameCreate(m_frameId, AT_FLOAT_TEXT_STYLE, AT_FLOAT_TEXT_CHILD, CtlTextProc, nullptr,
                                      nullptr);
    if (text) {
        CtlSetValue74(text, m_color);
        if (r->codedText)
            CtlTextSetCodedText(text, reinterpret_cast<const wchar_t*>(r->codedText));
        else
            LogMsg(LOG_SEVERITY_WARNING, "Agent texts: floating text for agent %u without a text", m_agent);
        CtlSetValue75(text, AT_FLOAT_TEXT_VALUE);
        FrameSetTextStyle(text, (int)r->textStyle);
    }

    m_flags |= AT_FLAG_ANCHOR_TOP;
    UpdateRect();
    SetPosition();
    SideStep(AT_FLOAT_SIDE_GAP);
    Hide();

    FrameRegisterMessage(m_frameId, FRAME_MSG_TIME_STEP);
    LinkFloat();
    FrameEnable(m_frameId, 0);
}

FrameSizeF AtFloat::SizeQuery(const FrameSizeQuery* query) {
    const unsigned text = FrameGetChild(m_frameId, AT_FLOAT_TEXT_CHILD);
    if (!text)
        return FrameSizeF{0, 0};
    const FrameSizeF proposal = {query ? query->availWidth : 0.0f, query ? query->availHeight : 0.0f};
    return FrameCalcDims(text, &proposal);
}

void AtFloat::Update(float dt) {
    const AtFloatTiming& timing = AT_FLOAT_TIMING[m_row];
    m_offset.y += timing.speed * dt;
    const float travelled = m_offset.y - AT_FLOAT_START_OFFSET;
    if (timing.travel < travelled) {
        FrameDestroy(m_frameId);
        return;
    }
    const unsigned alpha = AtFloatAlpha(timing, travelled / timing.travel);
    m_color = (m_color & 0x00FFFFFFu) | (uint32_t)alpha << 24;
    // The text control draws its glyphs in the text's colour already and
    // multiplies them by the model colour: that carries the fade only, or
    // the colour would be applied twice (darkened to its square).
    if (const unsigned text = FrameGetChild(m_frameId, AT_FLOAT_TEXT_CHILD))
        FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, (m_color & 0xFF000000u) | 0x00FFFFFFu, 0);
    UpdateRect();
    SetPosition();
}

// ---- frame procedures ----

int AtFloatCommonProc(AtFloat* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_DESTROY && hdr->param) {
        if (!object)
            AssertFail("node", __FILE__, __LINE__);
        delete object;
        *hdr->param = nullptr;
        object = nullptr;
    }
    return AtBaseProc(object, hdr, param1, param2);
}

int AtFloatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtFloat* object = static_cast<AtFloat*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const void* record = param1 ? *reinterpret_cast<const void* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        object = new (std::nothrow) AtFloat(hdr->frameId);
        if (!object)
            break;
        *hdr->param = object;
        object->Create(record);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (object && param1) {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (query->result)
                *query->result = object->SizeQuery(query);
            return 1;
        }
        break;
    case FRAME_MSG_TIME_STEP:
        // Update may destroy the frame and the object with it.
        if (object && param1)
            object->Update(reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    return AtFloatCommonProc(object, hdr, param1, param2);
}
