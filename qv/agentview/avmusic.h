// Combat music: the agent views move the music between its calm and its
// combat state.  Once a second the hostile characters near the camera are
// weighed against the strength of the player's side; combat music starts
// when the side is on alert, has fought within 30 seconds and the threat is
// at least half its strength, and ends after 30 quiet seconds without an
// alert, or 5 once the threat has fallen to a tenth.  The music itself is
// the sound interface's: this module only sets the music state, three sound
// variables the music's scripts read, and answers one sound callback.  It
// also keeps, for the music's scripts, a short-lived record of the player
// characters that play a tracked sequence near the camera.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

enum : uint32_t {
    AV_MUSIC_VAR_GLOWING_FOE = 0xCCBDD8BD,  // a glowing foe was seen
    AV_MUSIC_VAR_INTENSE = 0x44F40CE5,      // intensity at least 1.5
    AV_MUSIC_VAR_COMBAT = 0x8F249BB0,       // combat music wanted
    AV_MUSIC_CALLBACK_KEY = 0x4F262824,
};

enum : unsigned {
    AV_MUSIC_CATEGORIES = 7,
    AV_MUSIC_TRACKED = 28,                  // records in all
    AV_MUSIC_TRACKED_PER_CATEGORY = 4,
    AV_MUSIC_CUES = 23,                     // cues 0..22
};

// The layer's lifetime and frame.
void AvMusicInitialize();
void AvMusicUpdate(float elapsed);
void AvMusicShutdown();

// A hit between a counted character of the player's side and one that is
// not: the quiet time starts again.
void AvMusicNoteCombat();
// The server's music cue 0..22 (larger ones are logged and ignored).
void AvMusicPlayCue(unsigned cue);

// A player character's tracked animation starts (kept 12 s on the music
// clock, only while the music state is 1 or 3 and within 1800 units of the
// camera eye) or ends.
void AvMusicTrackCharacter(unsigned agentId, const MathVec3& position, uint32_t sequenceId);
void AvMusicUntrackCharacter(unsigned agentId);

// The procedure the music's scripts call under AV_MUSIC_CALLBACK_KEY: combat
// music that plays at an intensity of 0.2 or less is let go.
void AvMusicCombatCallback(unsigned user);

// The category of a tracked sequence, or -1 when it is not tracked.
int AvMusicSequenceCategory(uint32_t sequenceId);

// State for tests and diagnostics.
struct AvMusicStatus {
    float intensity;
    float quietTime;
    float musicClock;
    bool combat;
    bool glowingFoe;            // seen by this frame's weighing
    unsigned strength;          // of the last weighing
    unsigned threat;
    unsigned counts[AV_MUSIC_CATEGORIES];
    unsigned freeRecords;
};
void AvMusicGetStatus(AvMusicStatus* status);
// The tracked agents of a category, oldest first (up to max); the count.
unsigned AvMusicGetTracked(unsigned category, unsigned* agents, unsigned max);
