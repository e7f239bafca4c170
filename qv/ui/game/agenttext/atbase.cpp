// Agent-text base: the object every kind derives from, the projection of
// its agent onto the game view, the text rectangle, the translucent
// background, the base frame procedure and the module's entry points.
//
// Data flow: the agent views broadcast create and remove messages; the game
// view passes them to AgentTextOnUiMessage, which makes each text a child of
// the game view (code = agent id + range base).  Each time step the game
// view sets the camera's view and projection matrices and calls
// AgentTextResolve, whose placement pass calls every text's UpdateRect:
// the agent's point is projected through those matrices, a text whose
// agent is behind the camera or off screen is hidden (never destroyed) and
// shows itself again when the agent comes back.  Texts are kept inside the
// view horizontally only; above or below it they are simply clipped.
#include "qv/ui/game/agenttext/atbase.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avapi.h"
#include "qv/ui/game/agenttext/atavoid.h"
#include "qv/ui/game/agenttext/atfloat.h"
#include "qv/ui/game/agenttext/atmodelnumber.h"
#include "qv/ui/game/agenttext/atmodeltext.h"
#include "qv/ui/game/agenttext/atmonolog.h"
#include "qv/ui/game/agenttext/atname.h"
#include "qv/ui/game/agenttext/atparty.h"

namespace {

// Black at alpha 0x40 (ordinary) and 0x80 (flag AT_FLAG_BACKGROUND_STRONG).
HGrMaterial s_backgroundMaterial[2];

const uint32_t AT_BASE_BACKGROUND_COLORS[2] = {0x40000000u, 0x80000000u};
const unsigned AT_BASE_MATERIAL_FLAGS = 0x3E0;
// Added to a measured size on each side's behalf.
const float AT_BASE_MARGIN = 3.0f;
// Hit slack around the name line of a text with a description.
const float AT_BASE_HIT_SLACK = 10.0f;

// The kinds' frame procedures, style and layer; every kind has its
// procedure.  Names take their layer from their record in their own create
// step.
struct AtBaseKindRow {
    const char* name;
    FRAMEPROC proc;
    unsigned rangeBase;
    unsigned style;
    int layer;
    bool replaces;      // one per agent: an older text goes first
    bool setsLayer;     // the game view sets the layer
};

const AtBaseKindRow AT_BASE_KINDS[AGENT_TEXT_KINDS] = {
    {"floating text", AtFloatProc, AGENT_TEXT_RANGE_FLOAT, 0, AGENT_TEXT_LAYER, false, true},
    {"floating number", AtModelNumberProc, AGENT_TEXT_RANGE_FLOAT, 0, AGENT_TEXT_LAYER, false, true},
    {"floating model text", AtModelTextProc, AGENT_TEXT_RANGE_FLOAT, 0, AGENT_TEXT_LAYER, false, true},
    {"speech balloon", AtMonologProc, AGENT_TEXT_RANGE_BALLOON, 0, AGENT_TEXT_LAYER, true, true},
    {"agent name", AtNameProc, AGENT_TEXT_RANGE_NAME, 0x100, AGENT_TEXT_LAYER, false, false},
    {"party tag", AtPartyProc, AGENT_TEXT_RANGE_PARTY, 0x100, AGENT_TEXT_LAYER, true, true},
};

FrameSizeF AtBaseMeasure(unsigned frameId) {
    const FrameSizeF zero = {0, 0};
    return FrameCalcDims(frameId, &zero);
}

// The game view's size: the client area of the text's parent.
FrameSizeF AtBaseViewSize(unsigned frameId) {
    FrameSizeF size = {0, 0};
    FrameGetViewport(frameId, nullptr, nullptr, &size, nullptr);
    return size;
}

bool AtBaseAgentIdFits(unsigned agentId, const char* what) {
    if (agentId < AGENT_TEXT_RANGE_SIZE)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Agent texts: %s for agent id 0x%x refused (ids lie below 0x%x)", what, agentId,
           (unsigned)AGENT_TEXT_RANGE_SIZE);
    return false;
}

bool AtBaseIsRangeBase(unsigned rangeBase) {
    return rangeBase == AGENT_TEXT_RANGE_FLOAT || rangeBase == AGENT_TEXT_RANGE_BALLOON ||
           rangeBase == AGENT_TEXT_RANGE_NAME || rangeBase == AGENT_TEXT_RANGE_PARTY;
}

// The first word of a create record, or a value that fails the range test.
unsigned AtBaseRecordAgent(uintptr_t record) {
    return record ? *reinterpret_cast<const uint32_t*>(record) : ~0u;
}

}  // namespace

// ---- the object ----

AtBase::AtBase(unsigned frameId) : m_frameId(frameId) {}

AtBase::~AtBase() = default;

bool AtBase::ProjectAnchor() {
    if (!AgentViewIsAgentValid(m_agent)) {
        Hide();
        return false;
    }
    MathVec3 point;
    AgentViewGetPosition(&point, m_agent);
    const float height = AgentViewGetHeight(m_agent);
    // The third axis grows downward: above the agent is a smaller value.
    if (m_flags & AT_FLAG_ANCHOR_TOP)
        point.z -= height + 12.0f;
    else if (m_flags & AT_FLAG_ANCHOR_UPPER)
        point.z -= 0.75f * height + 12.0f;
    else
        point.z += 2.0f;

    GrTransformPoints(GR_TRANSFORM_VIEW, 0, 1, &point);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, 0, 1, &point);
    const float w = point.z;
    if (w >= 0.0f) {
        const FramePointF normalized = {point.x / w, point.y / w};
        // Comparisons written so that a NaN (w = 0 at the eye) fails them.
        if (normalized.x >= -1.0f && normalized.x <= 1.0f && normalized.y >= -1.0f && normalized.y <= 1.0f) {
            if (m_flags & AT_FLAG_HIDDEN)
                Show();
            FrameMapNormalizedPoint(&m_anchor, FrameGetParentId(m_frameId), &normalized);
            return true;
        }
    }
    if (!(m_flags & AT_FLAG_HIDDEN))
        Hide();
    return false;
}

void AtBase::SetRectFromSize(float w, float h) {
    const float x = m_offset.x + m_anchor.x;
    const float y = m_offset.y + m_anchor.y;
    m_rect = FrameRectF{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
    const float viewWidth = AtBaseViewSize(m_frameId).w;
    if (m_rect.x1 > viewWidth - 1.0f) {
        const float shift = m_rect.x1 - (viewWidth - 1.0f);
        m_rect.x0 -= shift;
        m_rect.x1 -= shift;
    } else if (m_rect.x0 < 1.0f) {
        const float shift = 1.0f - m_rect.x0;
        m_rect.x0 += shift;
        m_rect.x1 += shift;
    }
    m_position = FramePointF{m_rect.x0, m_rect.y0};
}

void AtBase::UpdateRect() {
    if (!ProjectAnchor())
        return;
    const unsigned nameLine = FrameGetChild(m_frameId, 0);
    const FrameSizeF measured = AtBaseMeasure(nameLine ? nameLine : m_frameId);
    const float w = measured.w + AT_BASE_MARGIN;
    const float h = measured.h + AT_BASE_MARGIN;
    SetRectFromSize(w, h);
    if (nameLine) {
        // The rectangle covers the name line; the rest of the frame (a
        // description) hangs below it.
        const float frameHeight = AtBaseMeasure(m_frameId).h + AT_BASE_MARGIN;
        m_position.y = m_rect.y0 - (frameHeight - h);
    }
}

void AtBase::SetPosition() {
    FrameSetPosition(m_frameId, &m_position);
}

void AtBase::Hide() {
    m_flags |= AT_FLAG_HIDDEN;
    FrameShow(m_frameId, 0);
}

void AtBase::Show() {
    m_flags &= ~AT_FLAG_HIDDEN;
    FrameShow(m_frameId, 1);
}

// ---- base frame procedure ----

int AtBaseProc(AtBase* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const uint32_t flags = object ? object->m_flags : 0;
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record && (flags & AT_FLAG_BACKGROUND) && (record->layerMask & 0x1)) {
            HGrMaterial material = s_backgroundMaterial[(flags & AT_FLAG_BACKGROUND_STRONG) ? 1 : 0];
            if (material) {
                const FrameRectF quad = {0, 0, record->width, record->height};
                const FramePointF texSize = {1, 1};
                const FramePointF texPos = {0, 0};
                FrameSetContentModel(hdr->frameId, &quad, material, &texSize, &texPos, 0, nullptr);
            }
        }
        break;
    }
    case FRAME_MSG_HIT_CLIENT: {
        const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
        if (!hit || !hit->element)
            break;
        if (!(flags & AT_FLAG_INTERACTIVE)) {
            *hit->element = 0;
            return 1;
        }
        const unsigned description = FrameGetChild(hdr->frameId, 1);
        if (description && FrameIsShown(description)) {
            // Only the upper part, the name line, answers the mouse.
            const FrameSizeF name = AtBaseMeasure(FrameGetChild(hdr->frameId, 0));
            *hit->element = (hit->y > hit->height - (name.h + AT_BASE_HIT_SLACK) &&
                             hit->x < name.w + AT_BASE_HIT_SLACK)
                                ? 1
                                : 0;
        } else {
            *hit->element = 1;
        }
        return 1;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && (flags & AT_FLAG_INTERACTIVE) && mouse->button == 0 && AgentViewIsAgentValid(object->m_agent)) {
            AgentTextSelectMessage message = {AGENT_TEXT_SELECT_DUE_TO_CLICK, object->m_agent};
            if (mouse->flag & 0x1)
                message.flags |= AGENT_TEXT_SELECT_DBL_CLICK;
            FrameBroadcastMessage(AGENT_TEXT_MSG_SELECT, (uintptr_t)&message, 0);
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        if ((flags & AT_FLAG_INTERACTIVE) && AgentViewIsAgentValid(object->m_agent))
            FrameBroadcastMessage(AGENT_TEXT_MSG_HOVER, param1 ? object->m_agent : 0, 0);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- module ----

void AgentTextStartup() {
    ASSERT(!s_backgroundMaterial[0]);
    ASSERT(!s_backgroundMaterial[1]);
    for (unsigned i = 0; i < 2; ++i) {
        if (!s_backgroundMaterial[i])
            s_backgroundMaterial[i] = GrMaterialCreateSolidEx(&AT_BASE_BACKGROUND_COLORS[i], AT_BASE_MATERIAL_FLAGS, 0);
    }
    // Then the kinds' shared state, in this order: overlap avoidance, the
    // float list, the number glyphs, the spline table and the party icons
    // (each kind adds its call here as it is built).
    AvoidStartup();
    FloatStartup();
    NumbersStartup();
    FloatersStartup();
    AtPartyStartup();
}

void AgentTextShutdown() {
    ASSERT(s_backgroundMaterial[0]);
    ASSERT(s_backgroundMaterial[1]);
    for (HGrMaterial& material : s_backgroundMaterial) {
        if (material)
            HandleClose(material);
        material = nullptr;
    }
    AvoidShutdown();
    NumbersShutdown();
    AtPartyShutdown();
}

void AgentTextResolve() {
    AvoidResolve();
}

// ---- creation and removal ----

unsigned AgentTextCreateChild(unsigned gameView, unsigned rangeBase, unsigned agentId, FRAMEPROC proc,
                              unsigned style, int layer, const void* record) {
    if (!AtBaseAgentIdFits(agentId, "text"))
        return 0;
    if (!AtBaseIsRangeBase(rangeBase) || !proc) {
        AssertFail(!proc ? "proc" : "rangeBase", __FILE__, __LINE__);
        return 0;
    }
    const unsigned frameId =
        FrameCreate(gameView, style, agentId + rangeBase, proc, const_cast<void*>(record), nullptr);
    if (frameId)
        FrameSetLayer(frameId, layer);
    return frameId;
}

void AgentTextDestroy(unsigned gameView, unsigned rangeBase, unsigned agentId) {
    if (!AtBaseAgentIdFits(agentId, "removal"))
        return;
    const unsigned code = agentId + rangeBase;
    // Several floating texts may share one code: destroy until none is left.
    // A frame already being destroyed stays findable until its destruction
    // ends: stop when the same frame comes back.
    for (unsigned child, last = 0; (child = FrameGetChild(gameView, code)) != 0 && child != last; last = child)
        FrameDestroy(child);
}

unsigned AgentTextCreate(unsigned gameView, AgentTextKind kind, unsigned agentId, const void* record) {
    if (kind >= AGENT_TEXT_KINDS) {
        AssertFail("kind < AGENT_TEXT_KINDS", __FILE__, __LINE__);
        return 0;
    }
    const AtBaseKindRow& row = AT_BASE_KINDS[kind];
    if (!AtBaseAgentIdFits(agentId, row.name))
        return 0;
    if (row.replaces)
        AgentTextDestroy(gameView, row.rangeBase, agentId);
    const unsigned frameId = FrameCreate(gameView, row.style, agentId + row.rangeBase, row.proc,
                                         const_cast<void*>(record), nullptr);
    if (frameId && row.setsLayer)
        FrameSetLayer(frameId, row.layer);
    return frameId;
}

bool AgentTextOnUiMessage(unsigned gameView, unsigned msgId, uintptr_t param1) {
    switch (msgId) {
    case AGENT_TEXT_MSG_FLOAT_CREATE:
        AgentTextCreate(gameView, AGENT_TEXT_KIND_FLOAT, AtBaseRecordAgent(param1), (const void*)param1);
        return true;
    case AGENT_TEXT_MSG_NUMBER_CREATE:
        AgentTextCreate(gameView, AGENT_TEXT_KIND_NUMBER, AtBaseRecordAgent(param1), (const void*)param1);
        return true;
    case AGENT_TEXT_MSG_MODEL_TEXT_CREATE:
        AgentTextCreate(gameView, AGENT_TEXT_KIND_MODEL_TEXT, AtBaseRecordAgent(param1), (const void*)param1);
        return true;
    case AGENT_TEXT_MSG_FLOAT_REMOVE:
    case AGENT_TEXT_MSG_NUMBER_REMOVE:
    case AGENT_TEXT_MSG_MODEL_TEXT_REMOVE:
        AgentTextDestroy(gameView, AGENT_TEXT_RANGE_FLOAT, (unsigned)param1);
        return true;
    case AGENT_TEXT_MSG_BALLOON_CREATE:
        AgentTextCreate(gameView, AGENT_TEXT_KIND_BALLOON, AtBaseRecordAgent(param1), (const void*)param1);
        return true;
    case AGENT_TEXT_MSG_BALLOON_REMOVE:
        AgentTextDestroy(gameView, AGENT_TEXT_RANGE_BALLOON, (unsigned)param1);
        return true;
    case AGENT_TEXT_MSG_NAME_CREATE:
        AgentTextCreate(gameView, AGENT_TEXT_KIND_NAME, AtBaseRecordAgent(param1), (const void*)param1);
        return true;
    case AGENT_TEXT_MSG_NAME_REMOVE:
        AgentTextDestroy(gameView, AGENT_TEXT_RANGE_NAME, (unsigned)param1);
        return true;
    case AGENT_TEXT_MSG_NAME_CHANGED: {
        const unsigned agentId = AtBaseRecordAgent(param1);
        if (!AtBaseAgentIdFits(agentId, "name update"))
            return true;
        if (const unsigned name = FrameGetChild(gameView, agentId + AGENT_TEXT_RANGE_NAME))
            FrameSendMessage(name, AGENT_TEXT_MSG_NAME_UPDATE, param1, 0);
        return true;
    }
    default:
        return false;
    }
}
