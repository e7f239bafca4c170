// Effects monitor (gmeffect.h): the container of the effect icons.
//
// The container follows one agent.  Setting the agent rebuilds every icon
// from the character client's records; afterwards the client's messages
// add icons (a new effect, a pending value, a morale change, a maintained
// buff in upkeep mode) and the icons update or remove themselves, telling
// the container by notification: 6 re-sorts and pops the icon, 7 destroys
// it.
//
// Icons stand in sort groups (mission progress, morale, pending value,
// maintained effects, then the skill effects by skill type); within a
// group in the order of their last activation, so a renewed effect moves to
// its group's end and pops again.  An icon's group is kept as its frame's
// user value, 14 meaning not yet sorted.
//
// Layout: square icons of s = max(1, min(W, H, limit)) in lines along the
// longer side, filling from the corner nearest the screen's edge (the
// placement bits: right half, lower half, taller than wide).
//
// Ids come from the server: a skill or buff id that has no child code
// (0x1000000 and more) or a skill without a record is refused with a log
// line; nothing the server sends reaches an assertion.
#include "qv/ui/game/gmeffect.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/gmhelpguide.h"

namespace {

// A container frame turns an agent's effect records into child icons, where the child id says what
// an icon stands for and so prevents duplicates. Both the full rebuild and the single client
// messages go through the same add functions, which end in EffMonAddIcon and then EffMonActivate,
// where the sort position is found. No list of icons is kept: sibling order is the display order,
// and layout, counting and placement walk the children afresh. The style bit for upkeep decides
// which kinds of record are taken at all.
enum : unsigned {
    EFFMON_ICON_STYLES = 0x300,
    EFFMON_ICON_STYLES_SMALL = 0x1300,
    EFFMON_CODE_TERM = GM_EFFECT_CHILD_UPKEEP_TERM,
    EFFMON_ID_LIMIT = GM_EFFECT_CHILD_SKILL_TERM - GM_EFFECT_CHILD_SKILL_FIRST,   // 0x1000000
    EFFMON_SKILL_TYPE_NO_HELP = 8,
    EFFMON_SKILL_TYPE_TERM = 30,
};

struct EffMon {
    unsigned frameId;
    unsigned styles;
    uint32_t agent;
    // Largest side of an icon; EffMonLayout and the size query both use it, so they agree on the
    // icon size.
    float limit;
    // Rises with each new or activated icon, so the latest one gets the highest layer and its pop
    // is drawn over its neighbours.
    unsigned layer;
    unsigned placement;
    unsigned creating;      // the child code being created: its notifications wait
};

EffMon* EffMonGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<EffMon*>(*hdr->param) : nullptr;
}

bool EffMonUpkeep(const EffMon* m) {
    return (m->styles & GM_EFFECT_STYLE_UPKEEP) != 0;
}

// Mission, morale and pending value have fixed codes, upkeep icons share group 3, and for the rest
// the skill's type decides. A skill without a record counts as type 0, which has no group: it is
// logged and returns the unsorted value, which places it behind the others.
unsigned EffMonGroupOfCode(unsigned code) {
    switch (code) {
    case GM_EFFECT_CHILD_MISSION:
        return 0;
    case GM_EFFECT_CHILD_MORALE:
        return 1;
    case GM_EFFECT_CHILD_PENDING:
        return 2;
    default:
        break;
    }
    if (code >= GM_EFFECT_CHILD_UPKEEP_FIRST && code < GM_EFFECT_CHILD_UPKEEP_TERM)
        return 3;
    if (code >= GM_EFFECT_CHILD_SKILL_FIRST && code < GM_EFFECT_CHILD_SKILL_TERM) {
        const unsigned skill = code - GM_EFFECT_CHILD_SKILL_FIRST;
        const ConstSkill* record = GmSkillGetRecord(skill, "GmEffect::ActivateEffect");
        const unsigned type = record ? record->type : 0;
        const unsigned group = GmEffectSortGroup(type);
        if (group == GM_EFFECT_GROUP_UNSORTED)
            LogMsg(LOG_SEVERITY_WARNING,
                   "GmEffect::ActivateEffect() ERROR: Skill type %u could not be assigned to a sort group. (Skill: "
                   "%u) \n PLEASE REPORT THIS ERROR IN THE FORUMS!",
                   type, skill);
        return group;
    }
    AssertFail("effectCode && effectCode < CTL_EFFECT_UPKEEP_TERM", __FILE__, __LINE__);
    return GM_EFFECT_GROUP_UNSORTED;
}

void EffMonLayout(EffMon* m, float w, float h);

// Lays the icons out again at the container's size (an icon came, went or
// moved; the container's own size did not change).
void EffMonRelayout(EffMon* m) {
    FrameInvalidateRect(m->frameId);
    const FrameRectF client = FrameGetClientRect(m->frameId);
    EffMonLayout(m, client.x1 - client.x0, client.y1 - client.y0);
}

// Moves an icon to the end of its group and lets it pop. With siblings of groups 1, 4, 4, 9 and
// the first 4 renewed, the first greater group is the 9, so the icon goes in before it and ends up
// behind the other 4.
void EffMonActivate(EffMon* m, unsigned child) {
    bool newlySorted = false;
    unsigned group = FrameGetUserData(child);
    // The group is worked out once and then kept on the frame; later activations only read it.
    if (group == GM_EFFECT_GROUP_UNSORTED) {
        group = EffMonGroupOfCode(FrameGetChildId(child));
        FrameSetUserData(child, group);
        newlySorted = true;
    }
    unsigned q = 0;
    for (unsigned c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, c)) {
        if (c != child && FrameGetChildId(c) < EFFMON_CODE_TERM && FrameGetUserData(c) > group) {
            q = c;
            break;
        }
    }
    const unsigned next = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, child);
    // Equal means that the icon already stands where it belongs. An icon sorted earlier then
    // returns with no message and no new layer; a new one still needs a layout, because it has no
    // position yet.
    if (next != q) {
        FrameSetSiblingOrder(child, 1, q);     // before q, or at the end
        EffMonRelayout(m);
    } else if (!newlySorted) {
        return;
    } else {
        EffMonRelayout(m);      // a new icon takes its place
    }
    FrameSendMessage(child, GM_EFFECT_ICON_MSG_ACTIVATE, 0, 0);
    FrameSetLayer(child, (int)m->layer++);
}

// Creates an icon and gives it placement, group and position. Callers must first make sure that
// the code is free. The create record is a temporary of the caller and ends with the call, so an
// icon procedure has to copy what it wants to keep.
unsigned EffMonAddIcon(EffMon* m, unsigned code, FRAMEPROC proc, const GmEffectIconCreate& create) {
    if (FrameGetChild(m->frameId, code)) {
        AssertFail("!FrameGetChild(ThisFrame(), effectCode)", __FILE__, __LINE__);
        return 0;
    }
    const unsigned styles = (m->styles & GM_EFFECT_STYLE_SMALL) ? EFFMON_ICON_STYLES_SMALL : EFFMON_ICON_STYLES;
    // While this is set, EffMonChildNotify ignores the new icon. A notification sent during its
    // creation would otherwise sort it before its user value says unsorted.
    m->creating = code;
    const unsigned child = FrameCreate(m->frameId, styles, code, proc, (void*)&create, nullptr);
    m->creating = 0;
    if (!child)
        return 0;
    FrameSetLayer(child, (int)m->layer++);
    FrameSendMessage(child, GM_EFFECT_ICON_MSG_PLACEMENT, m->placement, 0);
    // Has to come before EffMonActivate, which computes a group only when it finds this value.
    // Being put last among the siblings gives the icon a known start for the comparison there.
    FrameSetUserData(child, GM_EFFECT_GROUP_UNSORTED);
    FrameSetSiblingOrder(child, 1, 0);
    EffMonActivate(m, child);
    return child;
}

void EffMonAddSkillEffect(EffMon* m, const BuffTarget* effect) {
    if (!effect)
        return;
    // Handled before the record lookup, because this id gets its own child code and icon procedure
    // and not one computed from the skill.
    if (effect->skill == GM_EFFECT_SKILL_MISSION) {
        if (!FrameGetChild(m->frameId, GM_EFFECT_CHILD_MISSION))
            EffMonAddIcon(m, GM_EFFECT_CHILD_MISSION, GmEffectMissionIconProc, {m->agent, 0, 0, 0, 0, 0});
        return;
    }
    // The limit is tested before the lookup and keeps the child code in its range: a skill of
    // 0x1000000 would land exactly on GM_EFFECT_CHILD_SKILL_TERM.
    const ConstSkill* record =
        effect->skill < EFFMON_ID_LIMIT ? GmSkillGetRecord(effect->skill, "GmEffect::AddSkillEffect") : nullptr;
    if (!effect->skill || !record) {
        LogMsg(LOG_SEVERITY_WARNING, "GmEffect::AddSkillEffect: skill %u on agent %u has no icon, refused",
               effect->skill, m->agent);
        return;
    }
    const unsigned code = GM_EFFECT_CHILD_SKILL_FIRST + effect->skill;
    // One icon serves all effects of a skill. Only a newly made icon is handed the effect as its
    // first instance; for an icon already there nothing is sent from here.
    if (!FrameGetChild(m->frameId, code)) {
        if (const unsigned icon =
                EffMonAddIcon(m, code, GmEffectSkillIconProc, {m->agent, effect->skill, 0, 0, 0, 0}))
            FrameSendMessage(icon, GM_EFFECT_ICON_MSG_FIRST_INSTANCE, (uintptr_t)effect, 0);
    }
    if (record->type != EFFMON_SKILL_TYPE_NO_HELP)
        HelpGuideShowSkill(effect->skill);
}

void EffMonAddUpkeep(EffMon* m, const BuffSource* buff) {
    if (!buff)
        return;
    if (!buff->buffId || buff->buffId >= EFFMON_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "GmEffect::AddUpkeep: buff %u of agent %u has no icon, refused", buff->buffId,
               m->agent);
        return;
    }
    // The code is built from the buff id and not from the skill, so two maintained buffs of the
    // same skill get an icon each.
    const unsigned code = GM_EFFECT_CHILD_UPKEEP_FIRST + buff->buffId;
    // A repeated record is logged and dropped here, before it could reach the assertion in
    // EffMonAddIcon.
    if (FrameGetChild(m->frameId, code)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmEffect::AddUpkeep: buff %u of agent %u is shown already", buff->buffId,
               m->agent);
        return;
    }
    EffMonAddIcon(m, code, GmEffectUpkeepIconProc,
                  {m->agent, buff->skill, buff->skill, buff->value, buff->buffId, buff->otherAgent});
}

void EffMonAddPending(EffMon* m) {
    if (!m->agent) {
        AssertFail("m_agentId", __FILE__, __LINE__);
        return;
    }
    if (CharCliFindKeyValue(m->agent) && !FrameGetChild(m->frameId, GM_EFFECT_CHILD_PENDING))
        EffMonAddIcon(m, GM_EFFECT_CHILD_PENDING, GmEffectPendingIconProc, {m->agent, 0, 0, 0, 0, 0});
}

void EffMonAddMorale(EffMon* m) {
    if (!m->agent) {
        AssertFail("m_agentId", __FILE__, __LINE__);
        return;
    }
    const uint32_t key = CharCliFindMorale(m->agent);
    // No record reads 0, the same as neutral (100).
    if (key && key != 100 && !FrameGetChild(m->frameId, GM_EFFECT_CHILD_MORALE))
        EffMonAddIcon(m, GM_EFFECT_CHILD_MORALE, GmEffectMoraleIconProc, {m->agent, 0, 0, 0, 0, 0});
}

// Setting the same agent again does nothing. A new one is stored before the icons are added, since
// the add functions read m->agent, and agent 0 leaves the container empty.
void EffMonSetAgent(EffMon* m, uint32_t agent) {
    if (agent == m->agent)
        return;
    m->agent = agent;
    FrameDestroyChildren(m->frameId);
    if (!agent)
        return;
    // Passed by address so that each call can move it to the next record; the loop ends at the
    // first null.
    unsigned cursor = 0;
    if (EffMonUpkeep(m)) {
        while (const BuffSource* buff = CharCliGetEffectEntry(agent, &cursor))
            EffMonAddUpkeep(m, buff);
        return;
    }
    EffMonAddPending(m);
    EffMonAddMorale(m);
    while (const BuffTarget* effect = CharCliTestEffectEntry(agent, &cursor))
        EffMonAddSkillEffect(m, effect);
}

void EffMonLayout(EffMon* m, float w, float h) {
    // A side of at least 1 keeps the divisions below valid for a container of size zero.
    const float s = fmaxf(1.0f, fminf(fminf(w, h), m->limit));
    const bool vertical = h > w;
    const bool right = m->placement & GM_EFFECT_PLACE_RIGHT, lower = m->placement & GM_EFFECT_PLACE_LOWER;
    // Vertical positions grow upward: the lower half starts at 0 and adds lines upward, the upper
    // half starts at h - s and goes down. For 100 by 70 with a limit of 32 and no placement bits,
    // three icons stand at y 38 and the fourth wraps to x 0, y 6.
    const float x0 = right ? w - s : 0.0f, dx = right ? -s : s;
    const float y0 = lower ? 0.0f : h - s, dy = lower ? s : -s;
    const unsigned perLine = (unsigned)floorf((vertical ? h : w) / s);
    const unsigned lines = (unsigned)floorf((vertical ? w : h) / s);
    float x = x0, y = y0;
    unsigned inLine = 0;
    const FrameSizeF size = {s, s};
    for (unsigned c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, c)) {
        // An icon being destroyed takes no place, so the rest close up at once.
        if (FrameGetChildId(c) >= EFFMON_CODE_TERM || FrameIsDestroying(c))
            continue;
        const FramePointF at = {x, y};
        FrameSetPlacement(c, &at, &size);
        ++inLine;
        if (vertical)
            y += dy;
        else
            x += dx;
        // With room for one line only there is no wrapping: surplus icons run on past the
        // container's end instead of lying on top of the first ones.
        if (lines > 1 && inLine >= perLine) {
            inLine = 0;
            if (vertical) {
                y = y0;
                x += dx;
            } else {
                x = x0;
                y += dy;
            }
        }
    }
}

// Compares the container's centre, mapped to the root frame, with the middle of the screen. A
// centre exactly on the middle counts as right but not as lower. Icons are told only when a bit
// changed; icons made later get the bits in EffMonAddIcon.
void EffMonUpdatePlacement(EffMon* m) {
    FramePointF origin = {0, 0};
    FrameSizeF size = {0, 0};
    FrameGetViewport(m->frameId, &origin, &size, nullptr, nullptr);
    const FramePointF centre = {size.w / 2, size.h / 2};
    FramePointF mapped = {0, 0};
    FrameMapPoint(&mapped, m->frameId, &centre, 0);
    const FrameSizeF root = FrameGetRootSize();
    unsigned bits = 0;
    if (mapped.x >= root.w / 2)
        bits |= GM_EFFECT_PLACE_RIGHT;
    if (mapped.y < root.h / 2)
        bits |= GM_EFFECT_PLACE_LOWER;
    if (size.w < size.h)
        bits |= GM_EFFECT_PLACE_TALL;
    if (bits == m->placement)
        return;
    m->placement = bits;
    for (unsigned c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, c))
        if (FrameGetChildId(c) < EFFMON_CODE_TERM)
            FrameSendMessage(c, GM_EFFECT_ICON_MSG_PLACEMENT, bits, 0);
    FrameInvalidateRect(m->frameId);
}

// Uses the same filter as EffMonLayout, so the size asked for matches the icons that will be laid
// out.
unsigned EffMonIconCount(const EffMon* m) {
    unsigned n = 0;
    for (unsigned c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelation(m->frameId, FRAME_REL_CHILD_NEXT, c))
        if (FrameGetChildId(c) < EFFMON_CODE_TERM && !FrameIsDestroying(c))
            ++n;
    return n;
}

void EffMonChildNotify(EffMon* m, const FrameNotifyRecord* n) {
    // Children with codes from EFFMON_CODE_TERM upward are not effect icons and must not be sorted
    // or removed here.
    if (!n || n->childId >= EFFMON_CODE_TERM || n->childId == m->creating)
        return;
    const unsigned child = FrameGetChild(m->frameId, n->childId);
    if (!child)
        return;
    if (n->notifyId == GM_EFFECT_NOTIFY_ACTIVATE)
        EffMonActivate(m, child);
    else if (n->notifyId == GM_EFFECT_NOTIFY_REMOVE) {
        FrameDestroy(child);
        // Follows the destruction so that the layout no longer gives the icon a place.
        EffMonRelayout(m);
    }
}

}  // namespace

// Listed types have a group each, 4 to 12; the other types from 1 to 29 share group 13. Type 0 and
// types from 30 upward have no group.
unsigned GmEffectSortGroup(unsigned skillType) {
    switch (skillType) {
    case 8:
        return 4;
    case 4:
        return 5;
    case 22:
        return 6;
    case 5:
        return 7;
    case 10:
        return 8;
    case 3:
        return 9;
    case 19:
        return 10;
    case 12:
        return 11;
    case 6:
        return 12;
    default:
        return skillType >= 1 && skillType < EFFMON_SKILL_TYPE_TERM ? 13u : (unsigned)GM_EFFECT_GROUP_UNSORTED;
    }
}

// Computes the space for n icons within the offered size. For 200 by 70, limit 32 and n 5, s is 32
// and b is 2 lines; m is 2 and k is (5 + 1) / 2 = 3 icons a line, so the result after the swap is
// 96 by 64.
void GmEffectSizeQuery(float w, float h, float limit, unsigned n, float* outW, float* outH) {
    const float s = fmaxf(1.0f, fminf(fminf(w, h), limit));
    const bool horizontal = h <= w;
    const unsigned a = (unsigned)floorf((horizontal ? w : h) / s);
    unsigned b = (unsigned)floorf((horizontal ? h : w) / s);
    // Across the lines the proposal may hold less than one icon: one line.
    if (b < 1)
        b = 1;
    const unsigned m = b < n ? b : n;
    // Rounds up, so an odd icon still gets its column. If a line has room for one icon only, k is
    // 1 whatever n is.
    const unsigned k = a > 1 ? (n + b - 1) / b : 1;
    float rw = s * (float)m, rh = s * (float)k;
    if (horizontal) {
        const float t = rw;
        rw = rh, rh = t;
    }
    *outW = rw;
    *outH = rh;
}

int GmEffectMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    // Creation is dealt with before the state is fetched, since there is none yet. The four
    // registered messages are what lets icons appear between two agent changes.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            return FrameDefProc(hdr, param1, param2);
        }
        *hdr->param = new EffMon{hdr->frameId, hdr->styles, 0, GM_EFFECT_SIZE_LIMIT, 0, 0, 0};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_KEY_VALUE);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_MORALE);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_TARGET_ADD);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_BUFF_SOURCE_ADD);
        return FrameDefProc(hdr, param1, param2);
    }
    EffMon* m = EffMonGet(hdr);
    if (!m)
        return FrameDefProc(hdr, param1, param2);
    // Read from every message's header, so mode and icon size follow a change of the frame's
    // styles.
    m->styles = hdr->styles;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete m;
        *hdr->param = nullptr;
        break;
    case GM_EFFECT_MSG_SET_AGENT:
        EffMonSetAgent(m, (uint32_t)param1);
        return 1;
    case GM_EFFECT_MSG_SET_SIZE_LIMIT:
        // The limit comes by address, as a float is not passed in the integer parameter. An
        // unchanged value causes no new layout.
        if (const float* limit = reinterpret_cast<const float*>(param1)) {
            if (*limit != m->limit) {
                m->limit = *limit;
                EffMonRelayout(m);
            }
        }
        return 1;
    case CHAR_UI_KEY_VALUE:
        // The client's messages cover all agents, so each is compared with the one shown; upkeep
        // mode takes none of the pending, morale and skill records.
        if (param1 && m->agent && !EffMonUpkeep(m) && reinterpret_cast<const CharKeyValue*>(param1)->key == m->agent)
            EffMonAddPending(m);
        return 0;
    case CHAR_UI_MORALE:
        if (param1 && m->agent && !EffMonUpkeep(m) && reinterpret_cast<const uintptr_t*>(param1)[0] == m->agent)
            EffMonAddMorale(m);
        return 0;
    case CHAR_UI_BUFF_TARGET_ADD: {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param1);
        // The record is two words, the agent and a pointer to the effect; a null pointer is turned
        // away in the add function.
        if (r && m->agent && !EffMonUpkeep(m) && r[0] == m->agent)
            EffMonAddSkillEffect(m, reinterpret_cast<const BuffTarget*>(r[1]));
        return 0;
    }
    case CHAR_UI_BUFF_SOURCE_ADD: {
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param1);
        if (r && m->agent && EffMonUpkeep(m) && r[0] == m->agent)
            EffMonAddUpkeep(m, reinterpret_cast<const BuffSource*>(r[1]));
        return 0;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        EffMonChildNotify(m, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case FRAME_MSG_PLACED:
        EffMonUpdatePlacement(m);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            EffMonLayout(m, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        // In fixed-size mode the whole offer is taken and the number of icons has no influence;
        // otherwise the size follows the icons and is asked for through EffMonIconCount.
        if (hdr->styles & GM_EFFECT_STYLE_FIXED_SIZE)
            *q->result = {q->availWidth, q->availHeight};
        else
            GmEffectSizeQuery(q->availWidth, q->availHeight, m->limit, EffMonIconCount(m), &q->result->w,
                              &q->result->h);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
