// The per-frame and lifetime steps of the agent-view modules the manager
// runs whose own files do not exist yet (decals, footprints, combat music,
// mannequins).  Not built yet: each logs "not
// built" and does nothing; the collections add nothing.  Each moves to its
// module's file when that is built.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// The character view module's steps are in avcharview.h.
#include "qv/agentview/avcharview.h"
// Decals, footprints, combat music, mannequins.
void AvDecalLoadTextures();
void AvDecalUpdate(float elapsed);
void AvDecalShutdown();
void AvFootprintInitialize();
void AvFootprintCollect(TArray<HGrModel>* models);
void AvFootprintShutdown();
// One footprint at a foot position (kind 0..3: bit 0 the other foot).
struct MapPoint;
void AvFootprintAdd(const MapPoint& point, const MathVec3& foot, const MathVec2& facing, float scale, unsigned kind);
void AvMusicInitialize();
void AvMusicUpdate(float elapsed);
void AvMusicShutdown();
void MannequinDraw(const MathVec3& eye, float elapsed, TArray<HGrModel>* models);

// The gadget and item views.
#include "qv/agentview/avgadget.h"
#include "qv/agentview/avitem.h"

// Footprints and combat music that the character view calls (not built
// yet: each logs "not built").
void AvFootprintMarkTrail(float x, float y);
void AvMusicTrackCharacter(unsigned agentId, const MathVec3& position, uint32_t sequenceId);
void AvMusicUntrackCharacter(unsigned agentId);
void AvMusicNoteCombat();

// The operations of the mannequins, the map flags and the combat music
// that the agent-view API forwards to (not built yet: each logs "not
// built", changes nothing and answers 0).
void MannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* tints);
void MannequinRemove(unsigned index);
void MannequinSetPlacement(unsigned index, const float* position, const float* facing);
void FlagSet(unsigned flag, const MapPoint& point);
void FlagClear(unsigned flag);
void AvMusicPlayCue(unsigned cue);
