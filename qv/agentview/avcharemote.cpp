// Character emotes and dances: action kind 5 plays a sequence chosen by id
// (an emote), with a prop model, a dance partner or a profession weapon
// linked for its length; kind 6 plays the gesture of the character's class
// and appearance, then a ghost.
//
// Dance partners are ghosts standing beside the dancer; the registry keeps
// at most one per agent, sorted by agent id, and the view carries
// CHAR_VIEW_FLAG_DANCE_GHOST while it has one.  The partner and the props
// (CHAR_VIEW_FLAG_SKILL_LINKS) end in the view's Update as soon as the
// animation is no longer 12 or 13.
#include <algorithm>
#include <math.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avghost.h"
#include "qv/char/cli/charcliquery.h"

namespace {

const uint32_t CHAR_EMOTE_DANCE = 0x43394F1Du;
// Played in place of CHAR_EMOTE_DANCE when neither a partner nor a prop could be had.
const uint32_t CHAR_EMOTE_PLAIN_DANCE = 0x31939CBBu;
// Inclusive: an animation of priority 0x20 still gives way to an emote, one of 0x21 does not.
const uint32_t CHAR_EMOTE_PRIORITY_MAX = 0x20;

// Flags of action kind 5 (P1).
enum : uint32_t {
    // Read only for sequences other than CHAR_EMOTE_DANCE; the partner and prop bits are read only
    // for that dance.
    CHAR_EMOTE_PROP_WEAPON = 0x1,
    CHAR_EMOTE_PARTNER = 0x2,
    CHAR_EMOTE_PROP = 0x4,
    CHAR_EMOTE_KEEP = 0x8,      // the loop and the partner go on
    CHAR_EMOTE_LOOP = 0x10,
};

struct CharEmoteDancer {
    unsigned agentId;
    ViewGhost* ghost;
};

// Sorted by agent id.
TArray<CharEmoteDancer> s_charEmoteDancers;

// The index of the agent's entry, or where it would go.
unsigned CharEmoteDancerSlot(unsigned agentId, bool* found) {
    const CharEmoteDancer* first = s_charEmoteDancers.Ptr();
    // With ids 3, 7 and 9 stored, id 7 gives slot 1 and found, id 8 gives slot 2 and not found. Id
    // 12 gives slot 3, equal to the count, so the bound must be tested before the entry is read.
    const CharEmoteDancer* at =
        std::lower_bound(first, first + s_charEmoteDancers.Count(), agentId,
                         [](const CharEmoteDancer& d, unsigned id) { return d.agentId < id; });
    const unsigned lo = (unsigned)(at - first);
    *found = lo < s_charEmoteDancers.Count() && s_charEmoteDancers[lo].agentId == agentId;
    return lo;
}

void CharEmoteRegisterDancer(unsigned agentId, ViewGhost* ghost) {
    bool found = false;
    const unsigned slot = CharEmoteDancerSlot(agentId, &found);
    if (found) {
        // Overwrites the pointer without destroying the former ghost. PlayEmoteSequence gets here
        // only after its lookup returned no ghost.
        s_charEmoteDancers[slot].ghost = ghost;
        return;
    }
    // Grows the array by one; the value added is only a placeholder until the shift is done.
    // Inserting 7 into 3, 9 goes 3, 9, 7, then 3, 9, 9, then 3, 7, 9. The shift runs from the end
    // so that no entry is overwritten before it is copied.
    s_charEmoteDancers.Add({agentId, ghost});
    for (unsigned i = s_charEmoteDancers.Count() - 1; i > slot; --i)
        s_charEmoteDancers[i] = s_charEmoteDancers[i - 1];
    s_charEmoteDancers[slot] = {agentId, ghost};
}

// The character record's class word (0 without a record).
unsigned CharEmoteClassWord(const IAgentView::CCharView* view) {
    const uint32_t* record = view->m_charId ? CharCliGetCharByClassId(view->m_charId) : nullptr;
    return record ? record[5] : 0;
}

// A result of 0 means no partner file, which the caller takes as a reason to fall back to the
// plain dance.
unsigned CharEmotePartnerFile(unsigned classWord, bool slot6) {
    switch (classWord) {
        case 7: return slot6 ? 193192 : 193187;
        case 8: return slot6 ? 193194 : 193193;
        default: return 0;
    }
}

unsigned CharEmoteWeaponFile(unsigned classWord) {
    switch (classWord) {
        case 1: return 144781;
        case 2: return 144782;
        case 4: return 144779;
        case 5: return 144776;
        case 6: return 175338;
        case 7: return 175337;
        case 8: return 175343;
        case 9: return 275022;
        case 10: return 275021;
        // Class 3 lands here too, as does 0 for a view without a character record.
        default: return 144780;
    }
}

// The gesture of a class word (1..10) with appearance bit 1 and 0.
const uint32_t CHAR_EMOTE_GESTURES[11][2] = {
    {0x3730E023u, 0x3730E023u},     // any other class
    {0x3730E013u, 0x3730E023u}, {0x3730E013u, 0x3730E013u}, {0x4EF90442u, 0x51A96BA6u},
    {0x352AB742u, 0x3730E013u}, {0x4FA342D5u, 0x352AB742u}, {0x51A96BB6u, 0x3730E013u},
    {0x3730E015u, 0x352AB742u}, {0x3730E015u, 0x3730E015u}, {0xD18C4B39u, 0xD18C4B3Au},
    {0xD559E6F2u, 0xD559E6F2u},
};

void CharEmoteLink(IAgentView::CCharView* view, unsigned kind, unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    view->AttachLinkObject(kind, 0, path, 1.0f, 3);
}

}  // namespace

uint32_t CharViewGestureSequence(unsigned classWord, bool slot6) {
    // Words outside 1..10 share row 0, which keeps the table index in range. Class 3 gives
    // 0x4EF90442 with slot6 and 0x51A96BA6 without it.
    const unsigned row = classWord >= 1 && classWord <= 10 ? classWord : 0;
    return CHAR_EMOTE_GESTURES[row][slot6 ? 0 : 1];
}

void IAgentView::CCharView::PlayEmote(ActionChar* action) {
    // An emote that comes during a higher priority animation is dropped, not postponed; the action
    // is freed either way.
    if (CharAnimPriority(m_animation) <= CHAR_EMOTE_PRIORITY_MAX)
        PlayEmoteSequence(action->payload[0], action->payload[1], action->payload[2]);
    FreeAction(action);
}

void IAgentView::CCharView::PlayEmoteSequence(uint32_t a, uint32_t flags, unsigned variant) {
    const bool loop = (flags & CHAR_EMOTE_LOOP) != 0;
    const unsigned animation = loop ? CHAR_ANIM_SEQUENCE_LOOP : CHAR_ANIM_SEQUENCE_ONCE;
    if (loop) {
        // Compares the requested id, before any swap for the plain dance, and leaves before
        // partner, links or animation are touched.
        if ((flags & CHAR_EMOTE_KEEP) && a == m_seqId)
            return;     // the same loop already plays
        if (!(flags & CHAR_EMOTE_KEEP))
            m_charFlags |= CHAR_VIEW_FLAG_SEQ_SCHEDULE;
    }
    // Must come before the dance branch, whose lookup would otherwise find the old partner and
    // reuse it. With CHAR_EMOTE_KEEP that reuse is what is wanted.
    if (!(flags & CHAR_EMOTE_KEEP) && (m_charFlags & CHAR_VIEW_FLAG_DANCE_GHOST))
        RemoveDanceGhost();

    // Two sources are used: p, the profession code, decides whether a partner or prop is allowed,
    // while c, the record's class word, picks the file. They can differ, so both are tested.
    const unsigned p = CharViewProfessionCode(this);
    const unsigned c = CharEmoteClassWord(this);
    const bool s = (m_charFlags & CHAR_VIEW_FLAG_SLOT6) != 0;
    uint32_t sequence = a;
    if (a == CHAR_EMOTE_DANCE) {
        bool partner = false;
        if ((flags & CHAR_EMOTE_PARTNER) && (p == 7 || p == 8) && !m_transformKind) {
            if (CharViewFindDanceGhost(m_agentId)) {
                partner = true;
            } else if (const unsigned file = CharEmotePartnerFile(c, s)) {
                wchar_t path[4];
                ArchiveFileIdToPath(file, path);
                // The partner starts at the dancer's position with the same sequence and is then
                // turned to the same facing.
                ViewGhost* dancer =
                    AvGhostCreateFromFile(path, CHAR_EMOTE_DANCE, INFINITY, &m_position, GHOST_FLAG_NO_WAIT);
                if (!dancer) {
                    LogMsg(LOG_SEVERITY_WARNING, "PlayEmote(agent %u): no dance partner of file %u", m_agentId,
                           file);
                } else {
                    const MathVec2 facing = FacingDirection();
                    AvGhostSetDirection(dancer, facing.x, facing.y);
                    CharEmoteRegisterDancer(m_agentId, dancer);
                    // Set only once the ghost is registered, since this flag is what makes the
                    // next emote call RemoveDanceGhost.
                    m_charFlags |= CHAR_VIEW_FLAG_DANCE_GHOST;
                    partner = true;
                }
            }
        }
        bool prop = false;
        // The links flag is tested so that a second prop is not attached while one is still
        // linked.
        if (!partner && (flags & CHAR_EMOTE_PROP) && (p == 9 || p == 10) && !m_transformKind &&
            !(m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS) && (c == 9 || c == 10)) {
            CharEmoteLink(this, 1, c == 9 ? 272500 : 272495);
            m_charFlags |= CHAR_VIEW_FLAG_SKILL_LINKS;
            prop = true;
        }
        // A failed ghost, a transformed character or a class without a file all end here.
        if (!partner && !prop)
            sequence = CHAR_EMOTE_PLAIN_DANCE;
    } else if ((flags & CHAR_EMOTE_PROP_WEAPON) && !m_transformKind && !(m_charFlags & CHAR_VIEW_FLAG_SKILL_LINKS)) {
        CharEmoteLink(this, 5, CharEmoteWeaponFile(c));
        m_charFlags |= CHAR_VIEW_FLAG_SKILL_LINKS;
    }

    const uint32_t index = m_model ? AvSeqPickVariant(m_model, sequence, variant) : SEQ_INDEX_UNDEFINED;
    // The model lacks the sequence, or there is no model: the view returns to its ordinary
    // animation. Links or a partner made above are not undone here.
    if (index == SEQ_INDEX_UNDEFINED)
        PlayAnimationById(this, ChooseAnimation(this));
    else
        PlayAnimation(this, animation, sequence, index, INFINITY);
}

void IAgentView::CCharView::PlayGesture(ActionChar* action) {
    const unsigned count = action->payload[1];
    const uint32_t sequence =
        CharViewGestureSequence(CharEmoteClassWord(this), (m_charFlags & CHAR_VIEW_FLAG_SLOT6) != 0);
    const uint32_t index = m_model ? AvSeqPickVariant(m_model, sequence, 0) : SEQ_INDEX_UNDEFINED;
    // Unlike an emote, a missing gesture leaves the current animation running, and the ghost below
    // still plays.
    if (index != SEQ_INDEX_UNDEFINED)
        PlayAnimation(this, CHAR_ANIM_SEQUENCE_ONCE, sequence, index, INFINITY);
    // 0 plays no ghost, 1 plays the first file and any higher count the second.
    if (count)
        PlayViewGhost(count == 1 ? 352171 : 352174, 0);
    FreeAction(action);
}

void IAgentView::CCharView::RemoveDanceGhost() {
    bool found = false;
    const unsigned slot = CharEmoteDancerSlot(m_agentId, &found);
    if (found) {
        // Destroyed before the shift, which overwrites the slot holding the only pointer the
        // registry has to it.
        AvGhostDestroy(s_charEmoteDancers[slot].ghost);
        for (unsigned i = slot + 1; i < s_charEmoteDancers.Count(); ++i)
            s_charEmoteDancers[i - 1] = s_charEmoteDancers[i];
        s_charEmoteDancers.Truncate(s_charEmoteDancers.Count() - 1);
    }
    // Cleared even when no entry was found, so flag and registry agree afterwards.
    m_charFlags &= ~CHAR_VIEW_FLAG_DANCE_GHOST;
}

ViewGhost* CharViewFindDanceGhost(unsigned agentId) {
    bool found = false;
    const unsigned slot = CharEmoteDancerSlot(agentId, &found);
    return found ? s_charEmoteDancers[slot].ghost : nullptr;
}

unsigned CharViewDanceCount() {
    return s_charEmoteDancers.Count();
}

void CharViewClearDances() {
    // Empties the registry alone; the views' flags stay set, which RemoveDanceGhost copes with by
    // accepting a missing entry.
    s_charEmoteDancers.Clear();
}
