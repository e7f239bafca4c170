// The cinematic script player: the camera timelines and the timed statements.
//
// Naming a sequence schedules its statements on four lists: angle keys,
// field-of-view keys, look-at keys and timed statements.  Each camera list's
// front is its current key; advancing the clock makes later keys current as
// they come due and blends from the current key toward the next one when
// that one asks for it (linear, or eased in or out).  Timed statements run in
// list order once due.
#include <math.h>
#include <string.h>

#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/cinematic/ciscript.h"
#include "qv/mission/cli/missioncli.h"

// Turns script statements into events with absolute times and plays them against one clock.
// PlaySequence fills the event lists, Advance moves the clock and updates the current angle, field
// of view and look-at point before it runs due statements, and GetCamera converts those three
// values into a camera position. The current values also seed the next sequence, so a new sequence
// continues from what is shown. The start camera has to be set before keys that return to it are
// resolved. Destroying the script undoes its lasting effects on sounds, characters and
// post-processing.
const float CINE_FOV_DEFAULT = 1.308997f;

namespace {

const double kCinePi = 3.14159265358979323846;
// ProcessFov accepts values from the minimum up to kCineFovMax, but GetCamera shows them only up
// to kCineFovShownMax. A key of 2.5 radians therefore stays in m_fov while the camera gets the
// default, 1.308997 radians or 75 degrees.
const float kCineFovMin = 0.5235988f;      // 30 degrees
const float kCineFovMax = 3.1415927f;
const float kCineFovShownMax = 2.3561945f; // 135 degrees

enum : unsigned {
    CINE_UI_FADE = 0x1000007B,
    CINE_UI_FLASH = 0x1000007C,
    CINE_UI_LETTERBOX = 0x10000070,
    CINE_UI_SHAKE = 0x10000071,
    CINE_UI_CAPTION = 0x10000076,
    CINE_UI_TITLE = 0x10000077,
};

float CineWrap(float angle) {
    // fmod keeps the sign of its argument and leaves less than one full turn, so a single
    // correction is enough. An angle of 4.0 becomes 4.0 - 6.283 = -2.283.
    double a = fmod((double)angle, 2.0 * kCinePi);
    if (a > kCinePi)
        a -= 2.0 * kCinePi;
    else if (a < -kCinePi)
        a += 2.0 * kCinePi;
    return (float)a;
}

// Event flags from a statement's options byte.
uint32_t CineFlags(uint32_t options, bool angle) {
    // Zero means no blend: the key before it is held until this one is due, and then the camera
    // cuts.
    if (!options)
        return 0;
    // Any nonzero byte asks for a blend. Bits 0x06 choose the yaw direction and count for angle
    // keys alone, and bits 0x18 choose the easing. For example, 0x0A on an angle key gives a
    // downward yaw (0x02) with ease in (0x08), while on a field-of-view key it gives just the ease
    // in.
    uint32_t flags = CINE_EVENT_BLEND;
    if (angle) {
        if ((options & 0x06) == 0x02)
            flags |= CINE_EVENT_YAW_DOWN;
        else if ((options & 0x06) == 0x04 || (options & 0x06) == 0x06)
            flags |= CINE_EVENT_YAW_UP;
    }
    if ((options & 0x18) == 0x08)
        flags |= CINE_EVENT_EASE_IN;
    else if ((options & 0x18) == 0x10 || (options & 0x18) == 0x18)
        flags |= CINE_EVENT_EASE_OUT;
    return flags;
}

// {colour, mode} of the screen colour table.
const uint32_t s_cineColors[10][2] = {
    {0xFF000000, 7}, {0x8C001803, 7}, {0x55000000, 7}, {0x23288CFF, 4}, {0x4600051E, 7},
    {0x14FF5500, 4}, {0x5AF00050, 4}, {0xFF5E2612, 7}, {0xF0FFFFFF, 4}, {0xFFFFFFFF, 4},
};

enum : unsigned {
    CINE_TEXT_SPEECH = 754,       // "%str1%: %str2%"-like speech line
    CINE_SPEECH_MS = 10000,
    CINE_SOUND_STOP_FADE_MS = 500,
    CINE_SOUND_SCALE_FADE_MS = 250,
};

// The second speech line of code 41, shown when the sound system calls back
// (one per process: the sound callback has no script).
TextWordArray s_cineSecondLine;

// A text from the server to nest in a coded string: it must be one
// well-formed coded string.
bool CineIsCoded(const wchar_t* text) {
    // The range passed to the parser includes the terminator. A null text counts as not coded, so
    // a result of GetPoolText can be tested here directly.
    return text && CParser::Validate(text, text + StrLen(text) + 1, false) != nullptr;
}

// The codes that Repeat schedules again. Each one is also accepted by CineIsTimed, and camera keys
// are left out, so a repeat never touches the three camera lists. Code 90 is included, which is
// what lets a group go round more than once.
bool CineIsRepeated(unsigned code) {
    switch (code) {
        case 1: case 10: case 11: case 12: case 34: case 40: case 41: case 50: case 51: case 54: case 55:
        case 56: case 57: case 58: case 76: case 89: case 90:
            return true;
        default:
            return false;
    }
}

// PlaySequence tests this after the camera codes. A code that is neither a camera key nor listed
// here is passed over without a log line, so a new case in Execute also needs its code here.
bool CineIsTimed(unsigned code) {
    return code == 1 || (code >= 10 && code <= 22) || code == 27 || code == 28 || code == 34 || code == 37 ||
           code == 40 || code == 41 || code == 44 || (code >= 50 && code <= 58) || code == 76 ||
           (code >= 82 && code <= 86) || code == 89 || code == 90;
}

}  // namespace

// Sets the current camera as well as the start camera, so it takes effect at once. The start field
// of view is the default whatever the game camera reported.
void CineScript::SetStartCamera(const CineAngle& angle, const MathVec3& lookAt) {
    m_startAngle = angle;
    m_startFov = CINE_FOV_DEFAULT;
    m_startLookAt = lookAt;
    m_angle = angle;
    m_fov = CINE_FOV_DEFAULT;
    m_lookAt = lookAt;
}

// Adds a sequence's events to whatever the lists still hold; it clears nothing. An unknown
// sequence number leaves the timeline as it was.
void CineScript::PlaySequence(unsigned sequence) {
    if (sequence >= m_sequences.Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic sequence %u is not in the script", sequence);
        return;
    }
    // Sequence 1 puts the clock at zero and asks for the game camera again, before any event time
    // is computed from the clock. If no camera answers, the earlier start camera stays.
    if (sequence == 1) {
        m_clock = 0;
        CineAngle angle;
        float fov;
        MathVec3 lookAt;
        if (CineCliGetGameCamera(&angle, &fov, &lookAt))
            SetStartCamera(angle, lookAt);
        m_state |= CINE_STATE_STARTED;
    }
    // Gives each sequence a new allowance for the events that Repeat may add.
    m_repeated = 0;
    // Pushes keys that hold the present camera at the present time, so that a first blending key
    // has something to blend from. The look key is marked resolved because it already carries its
    // point; otherwise ResolveLook would handle it as an unresolved event.
    if (sequence != 0) {
        m_angles.push_back({m_clock, 23, 0, m_angle});
        m_fovs.push_back({m_clock, 25, 0, m_fov, 0});
        m_looks.push_back({m_clock, 30, CINE_EVENT_RESOLVED, 0, 0, 0, m_lookAt});
    }
    const CineSequence& seq = m_sequences[sequence];
    // The second test ends the loop when a sequence's range runs past the statement table.
    for (unsigned i = seq.first; i < seq.first + seq.count && i < m_statements.Count(); ++i) {
        const CineStatement& st = m_statements[i];
        const unsigned code = st.words[0].u;
        // Word 3 is an offset in seconds from the moment the sequence was named. With the clock at
        // 12.5, an offset of 2.0 gives an event at 14.5.
        const float time = m_clock + st.words[3].f;
        if (code == 23 || code == 24) {
            CineAngle a = {st.words[4].f, st.words[5].f, st.words[6].f, st.words[7].u};
            m_angles.push_back({time, code, CineFlags(st.words[7].u, true), a});
        } else if (code == 25 || code == 26) {
            m_fovs.push_back({time, code, CineFlags(st.words[5].u, false), st.words[4].f, st.words[5].u});
        } else if (code >= 29 && code <= 33) {
            // Code 33 gets no blend flag, so the view cuts to the character when the key comes due
            // and then follows it. Code 29 may blend and carries the character flag, so its target
            // is looked up again during the blend.
            uint32_t flags = code == 33 ? CINE_EVENT_CHARACTER | CINE_EVENT_FOLLOW : CineFlags(st.words[5].u, false);
            if (code == 29)
                flags |= CINE_EVENT_CHARACTER;
            // m_lookAt is a placeholder until ResolveLook finds the real point. The tokens are
            // looked up then and not here, so a binding may arrive after the sequence was named.
            m_looks.push_back({time, code, flags, st.words[4].u, st.words[5].u, st.words[6].u, m_lookAt});
        } else if (CineIsTimed(code)) {
            if (m_timed.size() >= CINE_TIMED_MAX) {
                LogMsg(LOG_SEVERITY_WARNING, "Cinematic timeline full: statement %u dropped", code);
                // Skips this statement alone; camera keys further on in the sequence are still
                // scheduled.
                continue;
            }
            // Appended in script order and not sorted by time. Advance looks at the front alone,
            // so statements due at 5 and then 3 both run at 5.
            m_timed.push_back({time, code, st.words[1].u, {st.words[4], st.words[5], st.words[6]}});
        }
    }
    // These flags let Advance process a list. Once a list has a key it never runs empty during
    // playback, because the Process methods drop the front only while another key follows it.
    if (!m_angleCurrent && !m_angles.empty())
        m_angleCurrent = true;
    if (!m_fovCurrent && !m_fovs.empty())
        m_fovCurrent = true;
    if (!m_lookCurrent && !m_looks.empty())
        m_lookCurrent = true;
}

// Clears the timed list together with the camera keys, so that no waiting statement holds back the
// pending end, and returns the camera to its start values.
void CineScript::StopTimeline() {
    m_state |= CINE_STATE_END_PENDING;
    m_angles.clear();
    m_fovs.clear();
    m_looks.clear();
    m_timed.clear();
    m_angle = m_startAngle;
    m_fov = m_startFov;
    m_lookAt = m_startLookAt;
    m_angleCurrent = m_fovCurrent = m_lookCurrent = false;
}

float CineScript::Blend(float t1, float t2, uint32_t flags2) const {
    // Keys with equal times give 1, which avoids a division by zero and lands on the second key.
    float f = t2 == t1 ? 1.0f : (m_clock - t1) / (t2 - t1);
    if (f < 0)
        f = 0;
    else if (f > 1)
        f = 1;
    // Taking the cube starts slowly, and the approximate cube root starts quickly. A quarter of
    // the way through, 0.25 becomes about 0.016 with ease in and about 0.63 with ease out. Ease in
    // wins if both flags are set.
    if (flags2 & CINE_EVENT_EASE_IN)
        f = f * f * f;
    else if (flags2 & CINE_EVENT_EASE_OUT)
        f = powf(f, 0.333f);
    return f;
}

// Prepares two angle keys so that plain linear interpolation of yaw turns the wanted way. Both
// yaws are first brought into one turn; this also pulls back a yaw that an earlier pair had moved
// outside that range.
void CineScript::Normalize(AngleEvent* e1, AngleEvent* e2) const {
    for (AngleEvent* e : {e1, e2}) {
        if (e->code == 24) {
            e->code = 23;
            e->angle = m_startAngle;
        }
        e->angle.yaw = CineWrap(e->angle.yaw);
    }
    // Without a direction from the script, the shorter way round is chosen. From 3.0 to -3.0 the
    // difference is 6.0, more than pi, so yaw goes up.
    if (!(e2->flags & (CINE_EVENT_YAW_DOWN | CINE_EVENT_YAW_UP))) {
        const float y1 = e1->angle.yaw, y2 = e2->angle.yaw;
        if (y2 < y1)
            e2->flags |= (y1 - y2 > (float)kCinePi) ? CINE_EVENT_YAW_UP : CINE_EVENT_YAW_DOWN;
        else
            e2->flags |= (y2 - y1 > (float)kCinePi) ? CINE_EVENT_YAW_DOWN : CINE_EVENT_YAW_UP;
    }
    // Moves the second yaw by a full turn when it lies on the wrong side of the chosen direction.
    // In the example above -3.0 becomes 3.283, and the blend covers 0.283 instead of 6.0.
    if ((e2->flags & CINE_EVENT_YAW_UP) && e2->angle.yaw < e1->angle.yaw)
        e2->angle.yaw += (float)(2.0 * kCinePi);
    else if ((e2->flags & CINE_EVENT_YAW_DOWN) && e2->angle.yaw > e1->angle.yaw)
        e2->angle.yaw -= (float)(2.0 * kCinePi);
    e1->flags |= CINE_EVENT_RESOLVED;
    e2->flags |= CINE_EVENT_RESOLVED;
}

void CineScript::ProcessAngle() {
    // A long time step can pass several keys, so the loop catches up. It stops with one key left,
    // which keeps front() valid below and holds the last key's value.
    while (m_angles.size() >= 2 && m_clock >= m_angles[1].time) {
        m_angles.pop_front();
        m_angle = m_angles.front().angle;
    }
    AngleEvent* e1 = &m_angles.front();
    if (!(e1->flags & CINE_EVENT_RESOLVED)) {
        if (e1->code == 24) {
            e1->code = 23;
            e1->angle = m_startAngle;
        }
        // Assigns instead of adding, which drops the blend and yaw flags. They described the way
        // to this key and no longer matter once it is the starting point.
        e1->flags = CINE_EVENT_RESOLVED;
    }
    if (m_angles.size() >= 2 && (m_angles[1].flags & CINE_EVENT_BLEND)) {
        AngleEvent* e2 = &m_angles[1];
        // The front key was resolved above, so this runs once for each new next key. Running it
        // again on a shifted yaw would wrap the yaw back and undo the shift.
        if (!((e1->flags & CINE_EVENT_RESOLVED) && (e2->flags & CINE_EVENT_RESOLVED)))
            Normalize(e1, e2);
        const float f = Blend(e1->time, e2->time, e2->flags);
        m_angle.distance = e1->angle.distance + f * (e2->angle.distance - e1->angle.distance);
        m_angle.yaw = e1->angle.yaw + f * (e2->angle.yaw - e1->angle.yaw);
        m_angle.pitch = e1->angle.pitch + f * (e2->angle.pitch - e1->angle.pitch);
        m_angle.options = e2->angle.options;
    } else {
        m_angle = e1->angle;
    }
}

void CineScript::ProcessFov() {
    auto resolve = [this](FovEvent* e) {
        if (!(e->flags & CINE_EVENT_RESOLVED)) {
            // Code 26 means a return to the start field of view, whatever value the statement
            // carried.
            if (e->code == 26)
                e->fov = m_startFov;
            e->flags |= CINE_EVENT_RESOLVED;
        }
    };
    while (m_fovs.size() >= 2 && m_clock >= m_fovs[1].time) {
        m_fovs.pop_front();
        resolve(&m_fovs.front());
        m_fov = m_fovs.front().fov;
    }
    FovEvent* e1 = &m_fovs.front();
    resolve(e1);
    float fov = e1->fov;
    if (m_fovs.size() >= 2 && (m_fovs[1].flags & CINE_EVENT_BLEND)) {
        FovEvent* e2 = &m_fovs[1];
        resolve(e2);
        fov = e1->fov + Blend(e1->time, e2->time, e2->flags) * (e2->fov - e1->fov);
    }
    // Written as a negated range test so that a NaN, for which both comparisons are false, also
    // falls back to the default.
    if (!(fov >= kCineFovMin && fov <= kCineFovMax))
        fov = CINE_FOV_DEFAULT;
    m_fov = fov;
}

// Leaves the output alone when the token has no binding. The callers set it to 0 beforehand.
bool CineScript::BoundAgent(uint32_t token, uint32_t* outAgent) const {
    const CineBinding* binding = FindBinding(token);
    if (!binding)
        return false;
    *outAgent = binding->agentId;
    return true;
}

bool CineScript::AgentHeight(uint32_t agent, float* outHeight) const {
    if (!AgentViewIsAgentValid(agent))
        return false;
    *outHeight = AgentViewGetHeight(agent);
    return true;
}

// Codes 29 and 33 look at a character, 30 at a position token, 31 at a
// position token lowered by a character's height, 32 at the start point.
// An event whose character has no valid view stays unresolved and is tried
// again.
void CineScript::ResolveLook(LookEvent* e) {
    // Begins with the point now in use, so an event that fails to resolve holds the view still
    // instead of jumping.
    e->point = m_lookAt;
    switch (e->code) {
        case 29:
        case 33: {
            uint32_t agent = 0;
            if (!BoundAgent(e->token, &agent)) {
                LogMsg(LOG_SEVERITY_WARNING, "Character token %d unavailable for resolution", (int)e->token);
                break;
            }
            float h = 0;
            if (!AgentHeight(agent, &h))
                break;
            AgentViewGetPosition(&e->point, agent);
            // Subtracts three quarters of the height from z: a character of height 80 is looked at
            // 60 units below its position's z value. The flag is set after this, once the whole
            // lookup has succeeded.
            e->point.z -= 0.75f * h;
            e->flags |= CINE_EVENT_RESOLVED;
            break;
        }
        case 30:
        case 31: {
            const CineToken* token = FindToken(e->token);
            if (!token) {
                LogMsg(LOG_SEVERITY_WARNING, "Position token %d unavailable for resolution", (int)e->token);
                break;
            }
            float h = 0;
            // Code 31 subtracts the full height of a second token's character; for code 30, h
            // stays 0 and the point is the token itself.
            if (e->code == 31) {
                uint32_t agent = 0;
                if (!BoundAgent(e->token2, &agent)) {
                    LogMsg(LOG_SEVERITY_WARNING, "Relative token %d unavailable for resolution", (int)e->token2);
                    break;
                }
                if (!AgentHeight(agent, &h))
                    break;
            }
            e->point = {token->x, token->y, token->z - h};
            e->flags |= CINE_EVENT_RESOLVED;
            break;
        }
        case 32:
            e->point = m_startLookAt;
            e->flags |= CINE_EVENT_RESOLVED;
            break;
        default:
            break;
    }
}

void CineScript::ProcessLook() {
    while (m_looks.size() >= 2 && m_clock >= m_looks[1].time) {
        m_looks.pop_front();
        if (!(m_looks.front().flags & CINE_EVENT_RESOLVED))
            ResolveLook(&m_looks.front());
        m_lookAt = m_looks.front().point;
    }
    LookEvent* e1 = &m_looks.front();
    // A followed character is looked up on each call, and an unresolved key is tried again. A
    // resolved code 29 key at the front keeps the point found earlier.
    if (!(e1->flags & CINE_EVENT_RESOLVED) ||
        ((e1->flags & CINE_EVENT_CHARACTER) && (e1->flags & CINE_EVENT_FOLLOW)))
        ResolveLook(e1);
    const bool blending = m_looks.size() >= 2 && (m_looks[1].flags & CINE_EVENT_BLEND);
    // A followed character takes precedence over a blend: the view stays on it until the next key
    // is due.
    if (!blending || (e1->flags & CINE_EVENT_FOLLOW)) {
        m_lookAt = e1->point;
    } else {
        LookEvent* e2 = &m_looks[1];
        // Character targets are looked up again on each call so that the blend heads for a moving
        // character's present place. Position tokens do not move, so once is enough for them.
        if (!(e2->flags & CINE_EVENT_RESOLVED) || (e2->flags & CINE_EVENT_CHARACTER))
            ResolveLook(e2);
        const float f = Blend(e1->time, e2->time, e2->flags);
        m_lookAt.x = e1->point.x + f * (e2->point.x - e1->point.x);
        m_lookAt.y = e1->point.y + f * (e2->point.y - e1->point.y);
        m_lookAt.z = e1->point.z + f * (e2->point.z - e1->point.z);
    }
    if (blending)
        m_state |= CINE_STATE_LOOK_BLEND;
    else
        m_state &= ~CINE_STATE_LOOK_BLEND;
}

void CineScript::Advance(float timeStep) {
    // The camera lists come before the timed statements, so a statement that runs in this step
    // already finds the camera of the new time.
    m_clock += timeStep;
    if (m_angleCurrent && !m_angles.empty() && m_clock >= m_angles.front().time)
        ProcessAngle();
    if (m_fovCurrent && !m_fovs.empty() && m_clock >= m_fovs.front().time)
        ProcessFov();
    if (m_lookCurrent && !m_looks.empty() && m_clock >= m_looks.front().time)
        ProcessLook();
    while (!m_timed.empty() && m_clock >= m_timed.front().time) {
        // Copied before it is removed, because pop_front destroys the element and Execute can
        // insert into this same list through Repeat. Events added that way run in this loop too if
        // they are already due.
        const TimedEvent e = m_timed.front();
        m_timed.pop_front();
        Execute(e);
    }
}

void CineScript::GetCamera(MathVec3* outPosition, MathVec3* outLookAt, float* outFov) {
    const CineAngle& a = m_angle;
    // At distance zero the camera would sit on the point it looks at, with no viewing direction,
    // so the last computed position is used.
    if (a.distance == 0.0f) {
        LogMsg(LOG_SEVERITY_WARNING,
               "Cinematic Camera: mission=%d, t=%g, lookAt=(%g,%g,%g) cam=(%g,%g,%d) lookAtStart=(%g,%g,%g), "
               "flags=%x",
               (int)MissionCliGetMissionId(), (double)m_clock, (double)m_lookAt.x, (double)m_lookAt.y,
               (double)m_lookAt.z, (double)a.yaw, (double)a.pitch, (int)a.distance, (double)m_startLookAt.x,
               (double)m_startLookAt.y, (double)m_startLookAt.z, (unsigned)m_state);
        *outPosition = m_lastPosition;
    } else {
        // Undoes the conversion in CineCliGetGameCamera, where pitch is the arcsine of the negated
        // z part; hence the minus sign on z. At distance 100 with yaw and pitch 0, the camera
        // stands 100 units along x from the look-at point, and the height offset is subtracted
        // from z.
        const float d = a.distance;
        *outPosition = {m_lookAt.x + d * cosf(a.pitch) * cosf(a.yaw), m_lookAt.y + d * cosf(a.pitch) * sinf(a.yaw),
                        m_lookAt.z - d * sinf(a.pitch) - m_heightOffset};
        m_lastPosition = *outPosition;
    }
    *outLookAt = m_lookAt;
    *outFov = (m_fov >= kCineFovMin && m_fov <= kCineFovShownMax) ? m_fov : CINE_FOV_DEFAULT;
}

// Schedules the group of a code 90 statement again and passes on a reduced count. A count of 3
// gives three more rounds, whose code 90 copies carry 2, 1 and 0; the 0 ends it here.
void CineScript::Repeat(const TimedEvent& e) {
    const uint32_t n = e.words[0].u;
    if (!n)
        return;
    auto place = m_timed.begin();
    for (unsigned i = 0; i < m_statements.Count(); ++i) {
        const CineStatement& st = m_statements[i];
        const unsigned code = st.words[0].u;
        if (st.words[1].u != e.group || !CineIsRepeated(code))
            continue;
        // The list size alone would not stop a group that repeats without delay, because Advance
        // removes events as fast as they are added. m_repeated also limits the total added since
        // the last PlaySequence.
        if (m_timed.size() >= CINE_TIMED_MAX || m_repeated >= CINE_TIMED_MAX) {
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Cinematic timeline full: repeats stop");
            return;
        }
        ++m_repeated;
        // Times count from the event's own due time and not from the clock, so a late frame adds
        // no drift. With code 90 due at 20, an offset of 1.5 gives 21.5.
        TimedEvent added = {e.time + st.words[3].f, code, st.words[1].u, {st.words[4], st.words[5], st.words[6]}};
        if (code == 90)
            added.words[0].u = n - 1;
        // The search goes on from the previous insertion and never back, so the repeats keep their
        // script order even if a later statement has a smaller offset. Events of equal time go
        // behind those already there.
        while (place != m_timed.end() && place->time <= added.time)
            ++place;
        // insert may invalidate the old iterator, so its result replaces it.
        place = m_timed.insert(place, added);
        ++place;
    }
}

void CineScript::Execute(const TimedEvent& e) {
    // These three words are words 4 to 6 of the statement. Their meaning depends on the code:
    // milliseconds are divided by 1000 and percentages by 100 before use.
    const CineWord* w = e.words;
    switch (e.code) {
        case 1:
            break;
        case 10: {
            // Here and in the cases below, the broadcast gets the address of a local array, so a
            // receiver has to read the values during the call.
            const float v[1] = {(float)w[0].u / 1000.0f};
            FrameBroadcastMessage(CINE_UI_FADE, (uintptr_t)v, 0);
            break;
        }
        case 11: {
            const uint32_t v[3] = {0, 0xFF000000u, 7};
            const float seconds = (float)w[0].u * 0.001f;
            uint32_t words[3] = {0, v[1], v[2]};
            // Copies the bits of the float into an array of integers, since the receiver gets one
            // block of mixed 32-bit words. 1500 milliseconds is stored as the bits of 1.5.
            memcpy(&words[0], &seconds, 4);
            FrameBroadcastMessage(CINE_UI_FLASH, (uintptr_t)words, 0);
            break;
        }
        case 12: {
            const float seconds = (float)w[0].u * 0.001f;
            const unsigned entry = w[1].u;
            uint32_t words[3] = {0, 0xFF000000u, 7};
            memcpy(&words[0], &seconds, 4);
            // An entry outside the table keeps the defaults set above, which are the colour and
            // mode of code 11.
            if (entry < 10) {
                words[1] = s_cineColors[entry][0];
                words[2] = s_cineColors[entry][1];
            }
            FrameBroadcastMessage(CINE_UI_FLASH, (uintptr_t)words, 0);
            break;
        }
        case 21: {
            // A first word of 50 becomes 16.0, and a second word of 1500 becomes 1.5.
            const float v[2] = {(float)w[0].u / 100.0f * 32.0f, (float)w[1].u / 1000.0f};
            FrameBroadcastMessage(CINE_UI_LETTERBOX, (uintptr_t)v, 0);
            break;
        }
        case 22: {
            const float v[3] = {(float)w[0].u, (float)w[1].u / 100.0f, (float)w[2].u / 1000.0f};
            FrameBroadcastMessage(CINE_UI_SHAKE, (uintptr_t)v, 0);
            break;
        }
        case 28:
            m_heightOffset = 0;
            break;
        case 34: {
            const wchar_t* text = GetPoolText(w[0].u);
            if (!text)
                break;
            const uintptr_t v[2] = {(uintptr_t)text, (uintptr_t)(w[1].u * 1000)};
            FrameBroadcastMessage(CINE_UI_CAPTION, (uintptr_t)v, 0);
            break;
        }
        case 76: {
            const wchar_t* a = GetPoolText(w[0].u);
            const wchar_t* b = GetPoolText(w[1].u);
            if (!a || !b)
                break;
            const uintptr_t v[3] = {(uintptr_t)a, (uintptr_t)b, (uintptr_t)w[2].u};
            FrameBroadcastMessage(CINE_UI_TITLE, (uintptr_t)v, 0);
            break;
        }
        case 90:
            Repeat(e);
            break;
        case 13: {
            // Maps a script category to a sound type; category 2, for example, is type 3. Type 2
            // is left out, so this statement cannot change it.
            static const unsigned kTypes[CINE_SOUND_CATEGORIES] = {0, 1, 3, 4};
            // From the server: a category or volume outside the table is
            // logged and skipped.
            if (w[0].u >= CINE_SOUND_CATEGORIES || w[1].u > 100) {
                LogMsg(LOG_SEVERITY_WARNING, "Cinematic sound level: category %u, volume %u skipped", w[0].u,
                       w[1].u);
                break;
            }
            SoundSetTypeScale(kTypes[w[0].u], (float)w[1].u / 100.0f, w[2].u);
            // Tells EndSteps to put the saved volumes back when the cinematic ends.
            m_state |= CINE_STATE_SOUND_LEVELS;
            break;
        }
        // Codes 14, 16 and 18 have the file in their first word. Codes 15, 17 and 19 have a token
        // there, which moves file and volume along by one; the token is a position for 17 and a
        // character for 15 and 19.
        case 14:
            PlaySound(w[0].u, w[1].u, 1, nullptr, nullptr, false);
            break;
        case 16:
            PlaySound(w[0].u, w[1].u, 3, nullptr, nullptr, false);
            break;
        case 18:
            PlaySound(w[0].u, w[1].u, 4, nullptr, nullptr, false);
            break;
        case 15:
            PlaySound(w[1].u, w[2].u, 1, &w[0].u, nullptr, false);
            break;
        case 17:
            PlaySound(w[1].u, w[2].u, 1, nullptr, &w[0].u, false);
            break;
        case 19:
            PlaySound(w[1].u, w[2].u, 4, &w[0].u, nullptr, true);
            break;
        case 20:
            if (MapGetCurrent())
                MapEnvFade(w[0].u, w[1].u, (float)w[2].u / 1000.0f);
            break;
        case 27: {
            uint32_t agent = 0;
            if (!BoundAgent(w[0].u, &agent))
                break;
            float h = 0;
            if (AgentHeight(agent, &h))
                m_heightOffset = h - 80.0f;
            else
                LogMsg(LOG_SEVERITY_WARNING, "Character token %d invalid agent", (int)w[0].u);
            break;
        }
        case 40:
        case 41:
            PostSpeech(w[0].u, w[1].u, w[2].u, e.code == 41);
            break;
        case 82:
            PostProcFadeIn((float)w[0].u / 1000.0f);
            break;
        case 83:
            PostProcSetScalarTarget((float)w[0].u / 100.0f);
            break;
        case 84:
            PostProcSetPairTarget((float)w[0].u / 100.0f, (float)w[1].u / 100.0f);
            break;
        case 85:
            PostProcFadeOut((float)w[0].u / 1000.0f);
            break;
        case 86: {
            // Keeps the low 24 bits of the table colour; an entry outside the table gives 0.
            const uint32_t colour = w[2].u < 10 ? s_cineColors[w[2].u][0] & 0xFFFFFF : 0;
            PostProcSetTintTarget((float)w[0].u / 100.0f, colour, (float)w[1].u / 100.0f);
            break;
        }
        case 89:
            if (MapGetCurrent())
                MapSetTerrainUpdates(w[0].u != 0);
            break;
        default: {
            // The character statements: the agent of word 4's binding.
            uint32_t agent = 0;
            // Unknown codes reach this point too. An unbound token ends the statement without
            // effect.
            if (!BoundAgent(w[0].u, &agent))
                break;
            switch (e.code) {
                case 37:
                    AgentViewSetCharParam(agent, (float)w[1].u / 100.0f, w[2].u);
                    break;
                case 44:
                    AgentViewCharQueueFacing(agent, w[1].u);
                    break;
                case 50:
                case 51:
                    AgentViewCharPlaySequence(agent, w[1].u, e.code == 51, 0);
                    break;
                case 52:
                case 53:
                    if (!w[2].u)
                        LogMsg(LOG_SEVERITY_WARNING, e.code == 52
                                                         ? "CharacterAnimateOffset will choose a random animation "
                                                           "if offset is 0!"
                                                         : "CharacterAnimateLoopBeginOffset will choose a random "
                                                           "animation if offset is 0!");
                    AgentViewCharPlaySequence(agent, w[1].u, e.code == 53, w[2].u);
                    break;
                case 54:
                    AgentViewCharStopSequence(agent);
                    break;
                case 55:
                case 58:
                    AgentViewCharPlayAnim(agent, w[1].u, e.code == 58);
                    break;
                case 56:
                    AgentViewCharGetSeqValue(agent, w[1].u);
                    break;
                case 57:
                    AgentViewCharSetSeqValue(agent, w[1].u, (float)w[2].u / 100.0f);
                    break;
                default:
                    break;
            }
            break;
        }
    }
}

// Codes 14-19: the file's pseudo-path played at the character's view (when
// bound and valid), else at the position token (when it exists), else
// without a place.
void CineScript::PlaySound(uint32_t fileId, unsigned volume, unsigned flags, const uint32_t* charToken,
                           const uint32_t* positionToken, bool lipSync) {
    if (!fileId)
        return;
    uint32_t agent = 0;
    // Kept apart from the placement test because lip sync below needs the binding as well.
    const bool bound = charToken && BoundAgent(*charToken, &agent);
    bool placed = false;
    float place[3] = {0, 0, 0};
    if (bound && AgentViewIsAgentValid(agent)) {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        place[0] = p.x;
        place[1] = p.y;
        place[2] = p.z;
        placed = true;
    } else if (positionToken) {
        if (const CineToken* token = FindToken(*positionToken)) {
            place[0] = token->x;
            place[1] = token->y;
            place[2] = token->z;
            placed = true;
        }
    }
    // Of the callers in Execute only code 19 meets this: it passes a character token with flags 4.
    // Code 15 also has a character, but its flags of 1 fail the test.
    if (charToken && !(flags & 3))
        flags |= 0x10000;
    flags |= SND_FLAG_PRIORITY;
    wchar_t path[3];
    ArchiveFileIdToPath(fileId, path);
    if (!path[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic sound file %u is not an archive file", fileId);
        return;
    }
    HSound sound = placed ? SoundPlay3d(path, flags, place, 0.0f) : SoundPlay(path, flags);
    if (!sound)
        return;
    // A volume of 40 becomes 0.4; 100 and above leave the sound's own level alone.
    if (volume < 100)
        SoundSetHandleVolume(sound, (float)volume * 0.01f);
    // The handle stays open until the destructor stops and closes it, even if the sound has
    // finished by then.
    m_sounds.Add(sound);
    if (lipSync && bound) {
        AgentViewCharSetLipSync(agent, sound);
        // Remembered so that the destructor can stop lip sync for this agent.
        m_lipSynced.Add(agent);
    }
}

// Codes 40 and 41: the bound character's name and a pool text as speech
// (text 754); code 41 keeps the same line with a second pool text for the
// sound callback.  Names and texts come from the server: one that is not a
// well-formed coded string shows nothing.
void CineScript::PostSpeech(uint32_t token, uint32_t textOffset, uint32_t secondOffset, bool second) {
    const CineBinding* binding = FindBinding(token);
    if (!binding)
        return;
    const wchar_t* name = GetPoolText(binding->nameOffset);
    const wchar_t* text = GetPoolText(textOffset);
    // Both are tested before encoding, because they are nested in the coded line and a malformed
    // one would spoil the whole line.
    if (!CineIsCoded(name) || !CineIsCoded(text)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic speech of token %u: name or text is not a coded text", token);
        return;
    }
    TextWordArray line;
    TextEncodeIdArgsToBuffer(&line, CINE_TEXT_SPEECH, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED1 + 1, text, 0);
    const uintptr_t v[2] = {(uintptr_t)line.Ptr(), CINE_SPEECH_MS};
    // The line's buffer is freed when this method returns, so a receiver that keeps the caption
    // needs its own copy.
    FrameBroadcastMessage(CINE_UI_CAPTION, (uintptr_t)v, 0);
    if (!second)
        return;
    const wchar_t* next = GetPoolText(secondOffset);
    // Cleared before the check, so that a bad second text cannot leave an earlier speech's line
    // for the callback.
    s_cineSecondLine.Clear();
    if (!CineIsCoded(next)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cinematic speech of token %u: second text is not a coded text", token);
        return;
    }
    TextEncodeIdArgsToBuffer(&s_cineSecondLine, CINE_TEXT_SPEECH, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED1 + 1,
                             next, 0);
}

void CineScriptSoundCallback(unsigned) {
    // Nothing is shown until code 41 has stored a line. The line stays after it is shown, until
    // the next code 41 or the end of a script clears it.
    if (!s_cineSecondLine.Count() || !s_cineSecondLine[0])
        return;
    const uintptr_t v[2] = {(uintptr_t)s_cineSecondLine.Ptr(), CINE_SPEECH_MS};
    FrameBroadcastMessage(CINE_UI_CAPTION, (uintptr_t)v, 0);
}

// Lip sync is stopped before the sounds it follows are stopped and closed.
CineScript::~CineScript() {
    for (unsigned i = 0; i < m_lipSynced.Count(); ++i)
        AgentViewCharStopLipSync(m_lipSynced[i]);
    for (unsigned i = 0; i < m_sounds.Count(); ++i) {
        SoundStop(m_sounds[i], CINE_SOUND_STOP_FADE_MS);
        HandleClose(m_sounds[i]);
    }
    m_sounds.Clear();
    SoundSetVar(CINE_SOUND_VAR, 0);
    // Ends the callback before the second line it reads is cleared below.
    SoundUnregisterCallback(CINE_SOUND_CALLBACK_KEY);
    // Every bound character, whatever its token, gets its full opacity back.
    for (const auto& binding : m_bindings)
        AgentViewSetCharParam(binding.second.agentId, 1.0f, 0);
    m_angles.clear();
    m_fovs.clear();
    m_looks.clear();
    m_timed.clear();
    m_tokens.clear();
    m_bindings.clear();
    s_cineSecondLine.Clear();
    // Removes what codes 82 to 86 may have left on the screen, with a fade time of zero.
    PostProcFadeOut(0);
    // Covers each sound type and not just those code 13 can change, and brings the scales back
    // over 250 milliseconds.
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SoundSetTypeScale(type, 1.0f, CINE_SOUND_SCALE_FADE_MS);
}
