// Combat music: the weighing, the calm and combat decision, the music
// state and variables, the cue table and the tracked characters.
//
// Every frame AvMusicUpdate adds the elapsed time to three clocks: the
// recompute timer (a weighing once it reaches a second), the quiet time
// (since the player's side last fought, AvMusicNoteCombat) and, while the
// music state is 1 or 3, the music clock that the tracked characters expire
// on.  The weighing asks the manager for the character views of the
// player's side (mask 0x1F981) and the hostile ones (0x1F808) and divides
// the hostile levels, weighted by distance from the camera eye and by their
// glow, by the levels of the side.  The decision turns the combat flag on
// or off; the music state itself lives in the sound interface, which the
// music's scripts read, so the flag only moves the state between 0 (calm)
// and 2 (combat) and leaves the states 1 and 3 the server's cues set alone.
//
// Tracked characters are 28 records, each on the free list or on the list
// of its category (oldest first) and in a table by agent id; a category
// holds at most 4, and a fifth pushes out its oldest.
#include "qv/agentview/avmusic.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/const/constfx.h"

namespace {

const float MUSIC_RECOMPUTE_SECONDS = 1.0f;
const float MUSIC_QUIET_END = 30.0f;            // no fight for this long ends combat without an alert
const float MUSIC_QUIET_FADED = 5.0f;           // ... or this long once the threat has faded
const float MUSIC_INTENSITY_START = 0.5f;
const float MUSIC_INTENSITY_FADED = 0.1f;
const float MUSIC_INTENSITY_INTENSE = 1.5f;
const float MUSIC_INTENSITY_LET_GO = 0.2f;      // the scripts' callback
const float MUSIC_THREAT_RANGE = 2400.0f;
const float MUSIC_THREAT_NEAR = 1200.0f;
const float MUSIC_TRACK_RANGE = 1800.0f;
const float MUSIC_TRACK_SECONDS = 12.0f;
const unsigned MUSIC_MASK_SIDE = 0x1F981;
const unsigned MUSIC_MASK_THREAT = 0x1F808;
const uint8_t MUSIC_LEVEL_NONE = 255;
const int MUSIC_STATE_CALM = 0;
const int MUSIC_STATE_COMBAT = 2;

struct MusicSequence {
    uint32_t id;
    unsigned category;
};
const MusicSequence MUSIC_SEQUENCES[] = {
    {0x363540B9, 0}, {0x303BDCAA, 1}, {0x31939CBB, 2}, {0x43394F1D, 2},
    {0x36B83630, 3}, {0x31D95054, 4}, {0xBD7C136B, 5}, {0x9D210D0E, 6},
};

struct MusicTrack : THashTableNode<MusicTrack, THashKeyVal<unsigned>> {
    unsigned category;
    float expiry;               // on the music clock
    TLink<MusicTrack> link;     // free list or its category's list
};

struct MusicState {
    float recompute = 0.0f;
    float intensity = 0.0f;
    uint32_t combat = 0;
    float quiet = MUSIC_QUIET_END;
    float clock = 0.0f;
    bool glowingFoe = false;
    unsigned strength = 1;
    unsigned threat = 0;
    MusicTrack records[AV_MUSIC_TRACKED];
    TList<MusicTrack> freeList{LINK_OFFSET(MusicTrack, link)};
    TList<MusicTrack> categories[AV_MUSIC_CATEGORIES];
    unsigned counts[AV_MUSIC_CATEGORIES] = {};
    THashTable<MusicTrack, THashKeyVal<unsigned>> table;
    TArray<unsigned> enumeration;

    MusicState() {
        for (TList<MusicTrack>& list : categories)
            list.SetLinkOffset(LINK_OFFSET(MusicTrack, link));
    }
};

MusicState& MusicGet() {
    static MusicState s;
    return s;
}

bool MusicStateTracks(int state) {
    return state == 1 || state == 3;
}

void MusicRelease(MusicTrack* record) {
    MusicState& s = MusicGet();
    s.table.Unlink(record);
    if (record->category < AV_MUSIC_CATEGORIES && s.counts[record->category])
        --s.counts[record->category];
    s.freeList.LinkTail(record);
}

void MusicReleaseAll() {
    MusicState& s = MusicGet();
    for (unsigned c = 0; c < AV_MUSIC_CATEGORIES; ++c)
        while (MusicTrack* record = s.categories[c].Head())
            MusicRelease(record);
}

// The character view of an enumerated agent (the masks name character
// views only).
IAgentView::CCharView* MusicCharView(unsigned agentId) {
    IAgentView* view = ManagerFindAgent(agentId);
    if (!view || view->ViewType() != AGENT_VIEW_TYPE_CHAR) {
        AssertFail("charAgent", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<IAgentView::CCharView*>(view);
}

// A level the server never reported weighs nothing (its 255 would count as
// a level-255 character).
unsigned MusicLevel(const IAgentView::CCharView* view) {
    const uint8_t level = view->m_dataVisible.level;
    return level == MUSIC_LEVEL_NONE ? 0u : level;
}

void MusicWeigh() {
    MusicState& s = MusicGet();
    unsigned total = 0;
    s.enumeration.Truncate(0);
    AgentViewEnumAgents(MUSIC_MASK_SIDE, &s.enumeration);
    for (unsigned i = 0; i < s.enumeration.Count(); ++i) {
        const IAgentView::CCharView* view = MusicCharView(s.enumeration.Ptr()[i]);
        if (view && (view->m_charFlags & CHAR_VIEW_FLAG_COUNTED))
            total += MusicLevel(view);
    }
    s.strength = total < 2 ? 1 : total;

    unsigned threat = 0;
    s.enumeration.Truncate(0);
    AgentViewEnumAgents(MUSIC_MASK_THREAT, &s.enumeration);
    for (unsigned i = 0; i < s.enumeration.Count(); ++i) {
        const IAgentView::CCharView* view = MusicCharView(s.enumeration.Ptr()[i]);
        if (!view)
            continue;
        const float d = AvSelectDistanceToEye(view->Position());
        if (!(d < MUSIC_THREAT_RANGE))
            continue;
        unsigned weight = MusicLevel(view);
        const bool glows = (view->m_charFlags & CHAR_VIEW_FLAG_GLOW) != 0;
        if (glows) {
            weight *= 4;
            s.glowingFoe = true;
        }
        if (d > MUSIC_THREAT_NEAR)
            weight /= 3;
        threat += weight;
    }
    s.threat = threat;
    s.intensity = (float)threat / (float)s.strength;
}

}  // namespace

int AvMusicSequenceCategory(uint32_t sequenceId) {
    for (const MusicSequence& k : MUSIC_SEQUENCES)
        if (k.id == sequenceId)
            return (int)k.category;
    return -1;
}

void AvMusicInitialize() {
    MusicState& s = MusicGet();
    MusicReleaseAll();
    s.table.Destroy();
    s.freeList.UnlinkAll();
    for (unsigned c = 0; c < AV_MUSIC_CATEGORIES; ++c) {
        s.categories[c].UnlinkAll();
        s.counts[c] = 0;
    }
    for (MusicTrack& record : s.records) {
        record.SetValue(0);
        record.category = 0;
        record.expiry = 0.0f;
        s.freeList.LinkTail(&record);
    }
    s.quiet = MUSIC_QUIET_END;
    s.recompute = 0.0f;
    s.intensity = 0.0f;
    s.combat = 0;
    s.clock = 0.0f;
    s.glowingFoe = false;
    s.strength = 1;
    s.threat = 0;
    s.enumeration.Reserve(64);
    SoundRegisterCallback(AvMusicCombatCallback, AV_MUSIC_CALLBACK_KEY, 0);
}

void AvMusicShutdown() {
    MusicState& s = MusicGet();
    SoundUnregisterCallback(AV_MUSIC_CALLBACK_KEY);
    s.enumeration.Clear();
    MusicReleaseAll();
    s.table.Destroy();
}

void AvMusicUpdate(float elapsed) {
    MusicState& s = MusicGet();
    s.glowingFoe = false;
    s.recompute += elapsed;
    if (AvMapGetKind() == 0) {
        s.intensity = 0.0f;
    } else if (s.recompute >= MUSIC_RECOMPUTE_SECONDS) {
        s.recompute = 0.0f;
        MusicWeigh();
    }
    s.quiet += elapsed;

    if (s.combat) {
        if ((!ManagerAnyAlert() && s.quiet >= MUSIC_QUIET_END) ||
            (s.intensity <= MUSIC_INTENSITY_FADED && s.quiet >= MUSIC_QUIET_FADED))
            s.combat = 0;
    } else if (ManagerAnyAlert() && s.quiet < MUSIC_QUIET_END && s.intensity >= MUSIC_INTENSITY_START) {
        s.combat = 1;
    }

    const int state = SoundGetMusicState();
    if (s.combat) {
        if (state == MUSIC_STATE_CALM) {
            SoundSetVar(AV_MUSIC_VAR_GLOWING_FOE, 0);
            SoundSetVar(AV_MUSIC_VAR_INTENSE, 0);
            SoundSetMusicState(MUSIC_STATE_COMBAT, 0);
        }
    } else if (state == MUSIC_STATE_COMBAT) {
        SoundSetVar(AV_MUSIC_VAR_GLOWING_FOE, s.glowingFoe ? 1 : 0);
        SoundSetVar(AV_MUSIC_VAR_INTENSE, s.intensity >= MUSIC_INTENSITY_INTENSE ? 1 : 0);
        SoundSetMusicState(MUSIC_STATE_CALM, 0);
    }
    SoundSetVar(AV_MUSIC_VAR_COMBAT, (int)s.combat);

    if (MusicStateTracks(SoundGetMusicState())) {
        s.clock += elapsed;
        for (unsigned c = 0; c < AV_MUSIC_CATEGORIES; ++c) {
            while (MusicTrack* oldest = s.categories[c].Head()) {
                if (oldest->expiry > s.clock)
                    break;
                MusicRelease(oldest);
            }
        }
    } else {
        MusicReleaseAll();
    }
}

void AvMusicNoteCombat() {
    MusicGet().quiet = 0.0f;
}

void AvMusicPlayCue(unsigned cue) {
    if (cue >= AV_MUSIC_CUES) {
        LogMsg(LOG_SEVERITY_NOTE, "AvMusicPlayCue(%u): no such cue; ignored", cue);
        return;
    }
    uint32_t state = 0, value = 0;
    ConstSoundGetEffect(cue, &state, &value);
    SoundSetMusicState((int)state, (int)value);
}

void AvMusicTrackCharacter(unsigned agentId, const MathVec3& position, uint32_t sequenceId) {
    MusicState& s = MusicGet();
    if (!MusicStateTracks(SoundGetMusicState()))
        return;
    const int category = AvMusicSequenceCategory(sequenceId);
    if (category < 0)
        return;
    if (AvSelectDistanceToEye(position) > MUSIC_TRACK_RANGE)
        return;
    if (s.counts[category] >= AV_MUSIC_TRACKED_PER_CATEGORY)
        MusicRelease(s.categories[category].Head());
    if (MusicTrack* same = s.table.Find(agentId))
        MusicRelease(same);
    MusicTrack* record = s.freeList.Head();
    if (!record)
        return;
    record->SetValue(agentId);
    record->category = (unsigned)category;
    record->expiry = s.clock + MUSIC_TRACK_SECONDS;
    s.categories[category].LinkTail(record);
    s.table.Add(record);
    ++s.counts[category];
}

void AvMusicUntrackCharacter(unsigned agentId) {
    if (MusicTrack* record = MusicGet().table.Find(agentId))
        MusicRelease(record);
}

void AvMusicCombatCallback(unsigned) {
    MusicState& s = MusicGet();
    if (s.combat && SoundGetMusicState() == MUSIC_STATE_COMBAT && s.intensity <= MUSIC_INTENSITY_LET_GO) {
        s.combat = 0;
        SoundSetMusicState(MUSIC_STATE_CALM, 0);
    }
}

void AvMusicGetStatus(AvMusicStatus* status) {
    const MusicState& s = MusicGet();
    status->intensity = s.intensity;
    status->quietTime = s.quiet;
    status->musicClock = s.clock;
    status->combat = s.combat != 0;
    status->glowingFoe = s.glowingFoe;
    status->strength = s.strength;
    status->threat = s.threat;
    for (unsigned c = 0; c < AV_MUSIC_CATEGORIES; ++c)
        status->counts[c] = s.counts[c];
    status->freeRecords = s.freeList.Count();
}

unsigned AvMusicGetTracked(unsigned category, unsigned* agents, unsigned max) {
    const MusicState& s = MusicGet();
    if (category >= AV_MUSIC_CATEGORIES)
        return 0;
    unsigned n = 0;
    for (const MusicTrack* r = s.categories[category].Head(); r; r = s.categories[category].Next(r), ++n)
        if (n < max)
            agents[n] = r->GetValue();
    return n;
}
