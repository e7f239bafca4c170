// The agent view base.
#include "qv/agentview/avview.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/const/constskill.h"
#include "engine/text/text.h"

namespace {

// Below this angle TurnTowards stops stepping and takes the target direction directly.
const float AV_ONE_DEGREE = 0.017453292f;
// The speed is this rate times the angle left, so half a turn (3.14 rad) starts at about 20 rad/s.
// The minimum of 5 rad/s takes over once less than about 0.785 rad (45 degrees) is left.
const float AV_TURN_RATE = 6.3661976f;      // per radian of the turn left
const float AV_TURN_MIN_SPEED = 5.0f;
const float AV_NEAR_SQUARED = 2250000.0f;   // 1500 units
// The OR of UNDER_RAY, HOVER, TARGETED, SECONDARY and LABEL_MASK. One of these is enough to show
// the label at any distance.
const unsigned AV_LABEL_VISIBLE_FLAGS = 0x598;

// Hover is tested first, so a view that is both hovered and targeted gets -4.
int LabelPriority(unsigned flags) {
    if (flags & AV_FLAG_HOVER)
        return -4;
    if (flags & AV_FLAG_TARGETED)
        return -5;
    return -6;
}

MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return MathVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged instead of being divided by zero.
MathVec3 Normalized(const MathVec3& v) {
    float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? MathVec3{v.x / len, v.y / len, v.z / len} : v;
}

}  // namespace

// The infinite x and y in m_groundKey match no finite point, so the first GetGroundHeight call has
// to query the map. Up is negative z throughout this class: a higher point has a smaller z.
IAgentView::IAgentView(unsigned agentId, unsigned viewType)
    : m_agentId(agentId), m_groundOffset(0.0f), m_facingAngle(0.0f), m_facingDir{1.0f, 0.0f}, m_flags(0),
      m_plane(0), m_model(nullptr), m_groundNormal{0.0f, 0.0f, -1.0f}, m_opacity(255), m_maxOpacity(255),
      m_groundKey{INFINITY, INFINITY, 0xFFFFFFFFu, 0}, m_position{0.0f, 0.0f, 0.0f}, m_collectedCount(0),
      m_collectedFirst(0), m_scale(1.0f), m_ring(nullptr), m_viewType(viewType), m_velocity{0.0f, 0.0f, 0.0f},
      m_forward{1.0f, 0.0f, 0.0f}, m_up{0.0f, 0.0f, -1.0f} {
    // Radius() and Height() stay 0 until SetModel reads the model's size records.
    for (auto& pair : m_size)
        pair[0] = pair[1] = 0.0f;
    // With agent id 0 or an inactive agent the view keeps the defaults: at the origin, facing
    // along +x.
    if (agentId && AgentIsActive(agentId)) {
        AgentPoint point = AgentGetPosition(agentId);
        m_position = MathVec3{point.x, point.y, 0.0f};
        m_plane = point.plane;
        AgentVec2 velocity = AgentGetVelocity(agentId);
        m_velocity = MathVec3{velocity.x, velocity.y, 0.0f};
        AgentVec2 facing = AgentGetFacingVector(agentId);
        // A zero facing vector would give no direction for the angle and the model's forward, so
        // the default (1, 0) is kept.
        if (facing.x != 0.0f || facing.y != 0.0f)
            m_facingDir = MathVec2{facing.x, facing.y};
        m_facingAngle = atan2f(m_facingDir.y, m_facingDir.x);
        m_forward = MathVec3{m_facingDir.x, m_facingDir.y, 0.0f};
    }
    if (!ManagerSelectionEnabled())
        m_flags |= AV_FLAG_SUPPRESSED;
}

// Closes the model and ring the view still owns. Whether a label has to be removed is worked out
// from the flags, as no record is kept of what was posted.
IAgentView::~IAgentView() {
    if (m_selectLink.IsLinked())
        AssertFail("!m_selectLink.IsLinked()", __FILE__, __LINE__);
    if (m_model)
        HandleClose(m_model);
    CloseRing();
    bool visible, proximityOnly;
    LabelState(m_flags, &visible, &proximityOnly);
    if (visible)
        FrameBroadcastMessage(AV_UI_LABEL_REMOVED, m_agentId, 0);
    m_selectLink.Unlink();
    m_managerLink.Unlink();
}

// Default for views that don't override it: the same style whether targeted or not. CreateRing
// rejects an art at or past SELECT_ART.
void IAgentView::GetSelectStyle(bool, SelectStyle* style) {
    style->color = 0;
    style->art = 2;
}

// A zeroed label has text 0, which RefreshLabel takes as nothing to show, so a view without an
// override posts no label. Either pointer may be null.
void IAgentView::GetLabel(Label* primary, Label* secondary) {
    if (primary)
        *primary = Label();
    if (secondary)
        *secondary = Label();
}

bool IAgentView::TurnTowards(float x, float y, float elapsed) {
    // A zero vector has no angle; it is treated as facing +x.
    if (x == 0.0f && y == 0.0f)
        x = 1.0f;
    // An exact comparison is enough because the branch that reaches the target stores x and y
    // unchanged.
    if (x == m_facingDir.x && y == m_facingDir.y) {
        m_flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
        return false;
    }
    float target = atan2f(y, x);
    float delta = target - m_facingAngle;
    AvAngleWrap(&delta);
    float step = 0.0f;
    // The turn slows as it closes in: with 1 rad left the speed is 6.37 rad/s, so 0.1 s turns
    // 0.637 rad. With 0.5 rad left the minimum applies and 0.1 s completes the turn.
    if (fabsf(delta) >= AV_ONE_DEGREE) {
        float speed = delta * AV_TURN_RATE;
        if (delta > 0.0f && speed < AV_TURN_MIN_SPEED)
            speed = AV_TURN_MIN_SPEED;
        else if (delta < 0.0f && speed > -AV_TURN_MIN_SPEED)
            speed = -AV_TURN_MIN_SPEED;
        step = speed * elapsed;
    }
    // A step that would reach or pass the target snaps to it, so a long frame cannot swing the
    // facing beyond it.
    if (fabsf(step) >= fabsf(delta) || fabsf(delta) < AV_ONE_DEGREE) {
        // Reached: keep the agent's own vector so the next frame sees it.
        m_facingAngle = target;
        m_facingDir = MathVec2{x, y};
    } else {
        m_facingAngle += step;
        AvAngleWrap(&m_facingAngle);
        m_facingDir = MathVec2{cosf(m_facingAngle), sinf(m_facingAngle)};
    }
    // Written directly rather than through SetFlags, since the turn flags play no part in the
    // label state.
    m_flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
    m_flags |= delta > 0.0f ? AV_FLAG_TURN_POSITIVE : AV_FLAG_TURN_NEGATIVE;
    return true;
}

// Follows the agent: facing first, then position and ground, then the model, which is placed only
// if something changed. An inactive agent leaves the view as it last stood.
void IAgentView::Update(float elapsed) {
    if (!m_agentId || !AgentIsActive(m_agentId))
        return;
    AgentVec2 facing = AgentGetFacingVector(m_agentId);
    bool changed = TurnTowards(facing.x, facing.y, elapsed);

    AgentPoint point = AgentGetPosition(m_agentId);
    if (point.x != m_position.x || point.y != m_position.y) {
        AgentVec2 velocity = AgentGetVelocity(m_agentId);
        // Each moving update halves the gap to the agent's velocity: from 0 towards 100 it reads
        // 50, 75, 87.5. The smoothing is per update and does not depend on elapsed.
        m_velocity.x = (m_velocity.x + velocity.x) * 0.5f;
        m_velocity.y = (m_velocity.y + velocity.y) * 0.5f;
        m_position.x = point.x;
        m_position.y = point.y;
        m_plane = point.plane;
        m_position.z = GetGroundHeight(point.x, point.y, point.plane, 0, nullptr);
        // The agent has stopped. The velocity is cleared at once instead of averaged down. Off
        // plane 0 this branch runs on every update at rest, so a failed ground query there is
        // retried.
        changed = true;
    } else if (m_velocity.x != 0.0f || m_velocity.y != 0.0f || m_velocity.z != 0.0f || point.plane != 0) {
        m_velocity = MathVec3{0.0f, 0.0f, 0.0f};
        m_plane = point.plane;
        m_position.z = GetGroundHeight(point.x, point.y, point.plane, 0, nullptr);
        changed = true;
    }
    if (changed && m_model)
        PlaceModel();

    MathVec3 ref = ManagerGetReferencePoint();
    float dx = m_position.x - ref.x, dy = m_position.y - ref.y, dz = m_position.z - ref.z;
    // Squared lengths avoid a square root. The limit itself is outside: offsets of 900 and 1200 at
    // equal height give exactly 2250000, which is not near.
    bool isNear = dx * dx + dy * dy + dz * dz < AV_NEAR_SQUARED;
    // SetFlags also refreshes the label, so crossing the limit can show or hide a proximity label.
    if (isNear != ((m_flags & AV_FLAG_NEAR) != 0))
        SetFlags(AV_FLAG_NEAR, isNear);

    if (m_ring) {
        MapPoint at = {m_position.x, m_position.y, m_plane};
        MapOverlayUpdate(m_ring, &at, 0, &m_facingDir);
    }
}

// Uses the normal cached by the last successful GetGroundHeight, so the ground query has to come
// before placement.
void IAgentView::Orient(MathVec3* forward, MathVec3* up) const {
    *forward = MathVec3{m_facingDir.x, m_facingDir.y, 0.0f};
    *up = MathVec3{0.0f, 0.0f, -1.0f};
    bool lean = m_model && (ModelGetFileFlags(m_model) & 0x8);
    if (!(m_flags & AV_FLAG_GROUND_ALIGNED) && !lean)
        return;
    if (m_flags & AV_FLAG_GROUND_ALIGNED) {
        *up = m_groundNormal;
    } else {
        // Lean only along the facing.
        const MathVec3& n = m_groundNormal;
        // Projects the normal onto the facing and drops the sideways tilt. Facing (1, 0) with
        // normal (0.6, 0.48, -0.64) gives k = 0.6 and up (0.6, 0, -0.8).
        float f2 = forward->x * forward->x + forward->y * forward->y;
        float k = f2 > 0.0f ? (forward->x * n.x + forward->y * n.y) / f2 : 0.0f;
        MathVec3 p = {k * forward->x, k * forward->y, 0.0f};
        // The clamp keeps rounding from handing sqrtf a negative number.
        float rest = 1.0f - (p.x * p.x + p.y * p.y);
        *up = MathVec3{p.x, p.y, -sqrtf(rest > 0.0f ? rest : 0.0f)};
    }
    // Rebuilds forward at right angles to the tilted up while keeping its heading. Up (0.6, 0,
    // -0.8) and side (0, 1, 0) give forward (0.8, 0, 0.6), which points downhill because z grows
    // downwards.
    MathVec3 side = {-forward->y, forward->x, 0.0f};
    *forward = Normalized(Cross(*up, side));
}

// Callers make sure m_model is set; it is not tested here.
void IAgentView::PlaceModel() {
    Orient(&m_forward, &m_up);
    MathVec3 side = Normalized(Cross(m_forward, m_up));
    // With side, forward and up as the columns of a rotation, these two vectors are its y and z
    // rows, not axes themselves.
    MathVec3 second = {side.y, m_forward.y, m_up.y};
    MathVec3 third = {side.z, m_forward.z, m_up.z};
    ModelSetPositionUp(m_model, &m_position, &second, &third);
}

float IAgentView::GetGroundHeight(float x, float y, uint32_t plane, uint32_t word, MathVec3* normal) {
    // The cached result serves repeated calls for the same point. Off plane 0 a failed query is
    // also repeated for an unchanged key. The word is stored with the key but not compared.
    if (x != m_groundKey.x || y != m_groundKey.y || plane != m_groundKey.plane ||
        (plane != 0 && (m_flags & AV_FLAG_GROUND_FAILED))) {
        MapPoint point = {x, y, plane};
        float altitude = 0.0f;
        MathVec3 n = {0.0f, 0.0f, -1.0f};
        if (MapQueryAltitude(&point, Radius() * 0.25f, &altitude, &n)) {
            m_groundKey.x = x;
            m_groundKey.y = y;
            m_groundKey.plane = plane;
            m_groundKey.word = word;
            m_flags &= ~AV_FLAG_GROUND_FAILED;
            m_groundNormal = n;
            // One unit above the surface, as z falls upwards: altitude 100 gives 99.
            m_groundOffset = altitude - 1.0f;
        } else {
            // The key, offset and normal keep their last good values, so the caller gets the
            // previous ground height and not zero.
            m_flags |= AV_FLAG_GROUND_FAILED;
        }
    }
    if (normal)
        *normal = m_groundNormal;
    return m_groundOffset;
}

void IAgentView::FlushActions() {}

bool IAgentView::IntersectRay(const float origin[3], const float dir[3], float* distance) {
    // A fully faded view cannot be hit.
    if (!m_opacity)
        return false;
    return AvRayCylinder(m_position, Radius(), Height(), MathVec3{origin[0], origin[1], origin[2]},
                         MathVec3{dir[0], dir[1], dir[2]}, distance);
}

// The view type doubles as a bit set: mask 0x600 returns 0x200 for a gadget, 0x400 for an item and
// 0 for a character.
unsigned IAgentView::TestFlags(unsigned mask, float* weight) {
    if (weight)
        *weight = 0.0f;
    return mask & m_viewType;
}

void IAgentView::OnTrigger(CTrigger*) {}

void IAgentView::SetCinematicFade(bool on) {
    if (on)
        m_flags |= AV_FLAG_CINEMATIC_FADE;
    else
        m_flags &= ~AV_FLAG_CINEMATIC_FADE;
}

// Full opacity up to 4750 units, then a linear fall to 0 at 5000. With a ceiling of 200, d = 4875
// gives 200 - 100 = 100. The model is told only when the value changes.
void IAgentView::UpdateFadeAt(float d) {
    if (d > 5000.0f) {
        if (m_opacity) {
            m_opacity = 0;
            if (m_model)
                ModelSetOpacity(m_model, 0);
        }
        return;
    }
    // Cinematic mode lifts the ceiling to 255 whatever the maximum opacity, unless the cinematic
    // fade flag keeps m_maxOpacity in force.
    int ceiling = AgentViewIsCinematicMode() && !(m_flags & AV_FLAG_CINEMATIC_FADE) ? 255 : m_maxOpacity;
    int value = ceiling;
    if (d > 4750.0f) {
        value -= (int)lroundf((d - 4750.0f) * (float)ceiling / 250.0f);
        if (value < 0)
            value = 0;
    }
    if (value != m_opacity) {
        m_opacity = (uint8_t)value;
        if (m_model)
            ModelSetOpacity(m_model, m_opacity);
    }
}

// Suppression beats everything, then the flags that show a label at any distance, then proximity.
// For example 0x1020 is a proximity label, 0x10A0 (also targeted) a full one, and 0x1820 shows
// none.
void IAgentView::LabelState(unsigned flags, bool* visible, bool* proximityOnly) {
    if (flags & AV_FLAG_SUPPRESSED) {
        *visible = *proximityOnly = false;
    } else if (flags & AV_LABEL_VISIBLE_FLAGS) {
        *visible = true;
        *proximityOnly = false;
    } else {
        *visible = *proximityOnly = !(flags & AV_FLAG_NO_PROXIMITY_LABEL) && (flags & AV_FLAG_NEAR) &&
                                    (flags & AV_FLAG_NEAR_LABEL_MASK);
    }
}

void IAgentView::SetFlags(unsigned mask, bool on) {
    unsigned old = m_flags;
    // Stored before the refresh, so a GetLabel override reads the new flags.
    m_flags = on ? old | mask : old & ~mask;
    RefreshLabel(old, m_flags, false);
}

// Compares the label state of two flag words and posts at most one message. Force reposts a
// visible label whose flags did not change, for instance when its text did.
void IAgentView::RefreshLabel(unsigned oldFlags, unsigned newFlags, bool force) {
    if (oldFlags == newFlags && !force)
        return;
    bool oldVisible, oldProximity, newVisible, newProximity;
    LabelState(oldFlags, &oldVisible, &oldProximity);
    LabelState(newFlags, &newVisible, &newProximity);
    if (oldVisible && !newVisible) {
        FrameBroadcastMessage(AV_UI_LABEL_REMOVED, m_agentId, 0);
        return;
    }
    // A label that is not shown is neither added nor changed.
    if (!newVisible)
        return;
    int priority = LabelPriority(newFlags);
    // Flag changes that alter neither priority nor visibility post nothing, such as SECONDARY set
    // on a targeted view.
    if (!force && priority == LabelPriority(oldFlags) && oldVisible == newVisible && oldProximity == newProximity)
        return;
    Label primary, secondary;
    bool hover = (newFlags & AV_FLAG_HOVER) != 0;
    GetLabel(&primary, hover ? &secondary : nullptr);
    // GetLabel was given no secondary pointer in this case, so the record is still uninitialised
    // and must be cleared before it is copied into the message.
    if (!hover)
        secondary = Label();
    if (!primary.text)
        return;
    bool translucent = newProximity && !(newFlags & AV_FLAG_TARGETED);
    AvLabelMessage message;
    message.agentId = m_agentId;
    message.full = translucent && !primary.alwaysFull ? 0 : 1;
    message.full2 = message.full;
    message.text = primary.text;
    message.priority = priority;
    message.color = translucent ? primary.translucentColor : primary.color;
    message.word = primary.word;
    message.hover = hover ? 0x100 : 0;
    message.secondaryText = secondary.text;
    message.secondaryColor = secondary.color;
    message.secondaryWord = secondary.word;
    // The message lives on this stack frame, so its address is valid only during the broadcast.
    FrameBroadcastMessage(newVisible != oldVisible ? AV_UI_LABEL_ADDED : AV_UI_LABEL_CHANGED, (uintptr_t)&message, 0);
}

bool IAgentView::IsNearRay(const MathVec3& o, const MathVec3& d, float maxDistance, float k) const {
    if (!m_opacity)
        return false;
    float denom = -(d.x * d.x + d.y * d.y);
    if (denom == 0.0f)
        return false;       // a vertical ray passes no view sideways
    float dx = o.x - m_position.x, dy = o.y - m_position.y;
    float t = (d.x * dx + d.y * dy) / denom;
    if (t > maxDistance)
        return false;
    float r = t * k;
    if (r + Radius() < fabsf((d.x * dy - d.y * dx) / denom))
        return false;
    // The ray's height at that point. The top of the view is position.z - Height(): with z 0,
    // height 80 and r 10, heights from -90 to 10 are accepted.
    float h = t * d.z + o.z;
    return h >= m_position.z - Height() - r && h <= m_position.z + r;
}

// ---- model, scale, ground ----

void IAgentView::SetModel(HModel model) {
    // Duplicated before the old handle is closed, so passing the view's current model does not
    // lose it.
    HModel duplicate = model ? (HModel)HandleDuplicate(model) : nullptr;
    if (m_model)
        HandleClose(m_model);
    m_model = duplicate;
    if (!m_model)
        return;
    // The sizes are stored already scaled, which lets SetScale adjust them by a ratio alone.
    for (unsigned i = 0; i < 3; ++i) {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        ModelGetFilePoint(m_model, i, &a, &b, &c);
        m_size[i][0] = a * m_scale;
        m_size[i][1] = (b - c) * m_scale;
    }
    // Comes after the sizes, because the query uses Radius(), and before PlaceModel, which needs
    // the height and normal.
    m_position.z = GetGroundHeight(m_position.x, m_position.y, m_plane, 0, nullptr);
    PlaceModel();
    // UpdateFadeAt sends only changes, so a new model would otherwise miss the current fade.
    if (m_opacity != 255)
        ModelSetOpacity(m_model, m_opacity);
}

void IAgentView::ReleaseModel() {
    if (!m_model) {
        AssertFail("m_model", __FILE__, __LINE__);
        return;
    }
    // The handle passes to the manager; clearing m_model keeps the destructor from closing it as
    // well.
    ManagerDeferRelease(m_model);
    m_model = nullptr;
}

void IAgentView::SetScale(float scale, bool applyToModel) {
    if (scale == 0.0f)
        scale = 1.0f;
    // The sizes already include the old scale: going from 2 to 3 multiplies by 1.5, so radius 20
    // becomes 30. Mapping 0 to 1 also keeps this divisor from becoming zero.
    float factor = scale / m_scale;
    for (auto& pair : m_size) {
        pair[0] *= factor;
        pair[1] *= factor;
    }
    m_scale = scale;
    if (applyToModel && m_model)
        ModelSetScale(m_model, scale);
}

void IAgentView::SetGroundAligned(bool on) {
    if (on)
        m_flags |= AV_FLAG_GROUND_ALIGNED;
    else
        m_flags &= ~AV_FLAG_GROUND_ALIGNED;
    // Placed now, since Update would leave a resting model in its old pose.
    if (m_model)
        PlaceModel();
}

void IAgentView::UpdateFade() {
    UpdateFadeAt(AvSelectDistanceToEye(m_position));
}

void IAgentView::GetActionPoint(uint32_t key, MathVec3* point) const {
    if ((m_flags & AV_FLAG_PICKABLE) && m_model && AvUtilGetActionPoint(m_model, key, point))
        return;
    *point = MathVec3{m_position.x, m_position.y, m_position.z - Height() * 0.5f};
}

// The vertical part is the offset from the ground spread over 0.1 s, not m_velocity.z: 3 units
// above the ground gives -30.
void IAgentView::GetVelocity(MathVec3* out) {
    float ground = GetGroundHeight(m_position.x, m_position.y, m_plane, 0, nullptr);
    *out = MathVec3{m_velocity.x, m_velocity.y, (m_position.z - ground) / 0.1f};
}

bool IAgentView::TestRayModels(HGrModel model, const MathVec3& origin, const MathVec3& dir, float* distance) const {
    if (!m_opacity || !(m_flags & AV_FLAG_PICKABLE) || !model)
        return false;
    return GrModelIntersectRay(model, &origin, &dir, 0.01f, distance, 0) != 0;
}

// ---- hover, targets and rings ----

// The overlay takes its colour as bytes R, G, B, A from the low byte up.
static uint32_t AvRingColor(uint32_t argb) {
    // Swaps red and blue and keeps alpha and green: 0xFF112233 becomes 0xFF332211.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

void IAgentView::CreateRing(bool targeted) {
    if (!ManagerSelectionEnabled())
        return;
    // A view holds one ring at most, so the old one goes before its handle is overwritten.
    CloseRing();
    SelectStyle style = {0, 2};
    GetSelectStyle(targeted, &style);
    if (style.art >= SELECT_ART) {
        LogMsg(LOG_SEVERITY_WARNING, "CreateRing(agent %u): no ring art %u", m_agentId, style.art);
        return;
    }
    m_ring = AvSelectCreateRing(Radius(), style.art);
    if (!m_ring)
        return;
    // Positioned at once rather than waiting for the next Update.
    MapPoint at = {m_position.x, m_position.y, m_plane};
    MapOverlayUpdate(m_ring, &at, 0, &m_facingDir);
    MapOverlaySetColor(m_ring, AvRingColor(style.color));
}

void IAgentView::CloseRing() {
    if (m_ring) {
        HandleClose(m_ring);
        m_ring = nullptr;
    }
}

void IAgentView::SetHover(bool on) {
    // Ignoring repeats keeps a second call from adding the model effect twice.
    if (on == ((m_flags & AV_FLAG_HOVER) != 0))
        return;
    if (m_model && m_agentId != AgentViewGetSelectedAgent()) {
        if (on)
            ModelAddEffect(m_model, 5);
        else
            ModelRemoveEffect(m_model, 5);
    }
    // A targeted view keeps its target ring; hover changes only the model effect and label.
    if (!(m_flags & AV_FLAG_TARGETED)) {
        if (on)
            CreateRing(false);
        else
            CloseRing();
    }
    SetFlags(AV_FLAG_HOVER, on);
}

void IAgentView::SetTargeted(bool on) {
    if (on == ((m_flags & AV_FLAG_TARGETED) != 0))
        return;
    if (on) {
        // Closed here too, because CreateRing returns before closing anything when selection is
        // disabled.
        CloseRing();
        CreateRing(true);
        SetFlags(AV_FLAG_TARGETED, true);
    } else {
        SetFlags(AV_FLAG_TARGETED, false);
        CloseRing();
        // The cursor may still be on the view, so the hover ring returns.
        if (m_flags & AV_FLAG_HOVER)
            CreateRing(false);
    }
}

void IAgentView::SetSecondaryTarget(bool on) {
    // Affects the label only: it shows at any distance, and no ring is made.
    SetFlags(AV_FLAG_SECONDARY, on);
}

// ---- in-world texts ----

bool IAgentView::MayPostText() const {
    // Tests the maximum opacity, not the faded one; the distance limit is where the fade reaches
    // 0.
    return ManagerSelectionEnabled() && AvSelectDistanceToEye(m_position) < 5000.0f && m_maxOpacity >= 2;
}

void IAgentView::PostSpeech(unsigned kind, uintptr_t text, const uint32_t* color, uint32_t a, uint32_t b) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    if (!MayPostText())
        return;
    AvSpeechMessage message = {m_agentId, kind, text, color ? *color : 0u, a, b};
    FrameBroadcastMessage(AV_UI_TEXT_SPEECH, (uintptr_t)&message, 0);
}

void IAgentView::PostNumber(uint32_t a, uint32_t b, uint32_t c) {
    if (!MayPostText())
        return;
    // The record's order differs from the parameters: c comes second, b and a last. Text, skill id
    // and style stay 0.
    AvTextMessage message = {m_agentId, c, 0, 0, 0, 0, 0, 0, b, a};
    FrameBroadcastMessage(AV_UI_TEXT_NUMBER, (uintptr_t)&message, 0);
}

void IAgentView::PostSkillName(unsigned skillId, uint32_t a, uint32_t b, uint32_t c) {
    if (!MayPostText())
        return;
    // Checked before the table lookup.
    if (skillId >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "PostSkillName(agent %u, skill %u): no such skill", m_agentId, skillId);
        return;
    }
    const wchar_t* name = TextEncodeId(ConstSkillGet(skillId)->nameTextId);
    // Shares PostNumber's message id but carries a text, the skill id and a style of 1, or 2 when
    // a select hook is set.
    AvTextMessage message = {m_agentId, c, (uintptr_t)name, 0, 7, 0, skillId, ManagerGetSelectHook() ? 2u : 1u, b, a};
    FrameBroadcastMessage(AV_UI_TEXT_NUMBER, (uintptr_t)&message, 0);
}

void IAgentView::PostText(const void* p, uint32_t a, uint32_t b, uint32_t c) {
    if (!MayPostText())
        return;
    // Here a and b go into word3 and word4; the record's own trailing b and a stay 0.
    AvTextMessage message = {m_agentId, c, (uintptr_t)p, a, b, 0, 0, 0, 0, 0};
    FrameBroadcastMessage(AV_UI_TEXT_PLAIN, (uintptr_t)&message, 0);
}
